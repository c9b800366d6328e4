#pragma once
// One category's row of panels in the ribbon. When the row is narrower than
// its panels, panels collapse from the right into one button each (the
// panel's title under its first image); a click on that button drops the
// whole panel down below it, and a command from the dropped panel closes it.
// Collapsed, every panel fits: the row asks no more than its buttons' width.
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QToolButton;

class CRibbonPage : public QWidget {
    Q_OBJECT

public:
    explicit CRibbonPage(QWidget* parent);

    // Adds a panel at the right end; the page owns its box from now on.
    void AddPanel(QWidget* box, const QString& title, const QIcon& icon);
    // Call once every panel is added.
    void Finish();

    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    bool IsCollapsed(int panel) const;
    QToolButton* CollapsedButton(int panel) const;
    QWidget* PanelBox(int panel) const;
    // Drops a collapsed panel down below its button; the popup, or null when
    // the panel is shown in the row.
    QWidget* OpenPanel(int panel);
    // Closes the dropped panel, if one is open.
    void ClosePanel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Panel {
        QWidget* box = nullptr;
        QToolButton* button = nullptr;
        QWidget* separator = nullptr;
        bool collapsed = false;
    };
    void Fit(int width);
    void ReturnBox();
    int Extra() const;

    QHBoxLayout* m_layout = nullptr;
    std::vector<Panel> m_panels;
    QPointer<QFrame> m_popup;
    int m_openPanel = -1;
    bool m_fitting = false;
};
