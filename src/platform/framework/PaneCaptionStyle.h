#pragma once
// The style of the frame's docking panes: the caption bar filled with the
// look's caption colour, its title in the look's caption text colour, 5 px
// above and below the text and 8 px before it. Everything else, the pane's
// buttons and frame included, is drawn by the application's style.
//
// Set on the dock widgets alone (a widget's own style does not pass to the
// widgets inside it), so the panes' contents keep the application's style.
//
// User-interface thread only.
#include <QColor>
#include <QProxyStyle>

#include <memory>

class CPaneCaptionStyle : public QProxyStyle {
    Q_OBJECT

public:
    CPaneCaptionStyle();
    ~CPaneCaptionStyle() override;

    void SetColors(const QColor& caption, const QColor& text);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    // The buttons are placed by a style of the application's kind that is
    // not wrapped, so they stand where the application's style puts them.
    std::unique_ptr<QStyle> m_plain;
    QColor m_caption;
    QColor m_text;
};
