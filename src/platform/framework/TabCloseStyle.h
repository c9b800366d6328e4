#pragma once
// The style of the frame's document tabs: the application's kind of style,
// with the tab's close button given the same pictures as the application's
// style gives it, read as the PNG pictures they are. Qt's own reading first
// asks every image-format plug-in whether it knows the file, loading each of
// them (and their libraries) on the way to the first picture of the window.
//
// User-interface thread only.
#include <QProxyStyle>

class CTabCloseStyle : public QProxyStyle {
    Q_OBJECT

public:
    CTabCloseStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The style for every frame's tabs, made when first asked for; it lives
    // as long as the process.
    static CTabCloseStyle* Shared();

private:
    mutable QIcon m_close;
};
