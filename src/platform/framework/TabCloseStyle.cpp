#include "platform/framework/TabCloseStyle.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>

namespace {

// A new style of the application's kind (Fusion when that kind cannot be made again).
QStyle* AppStyleKind()
{
    QStyle* style = QStyleFactory::create(QApplication::style()->name());
    return style ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

// The close-tab pictures of Qt's common style, with the mode and state each
// stands for, in the order that style adds them.
struct ClosePicture {
    const char* file;
    QIcon::Mode mode;
    QIcon::State state;
};
constexpr ClosePicture kClosePictures[] = {
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-16.png", QIcon::Normal, QIcon::Off},
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-32.png", QIcon::Normal, QIcon::Off},
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-down-16.png", QIcon::Normal, QIcon::On},
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-down-32.png", QIcon::Normal, QIcon::On},
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-hover-16.png", QIcon::Active, QIcon::Off},
    {":/qt-project.org/styles/commonstyle/images/standardbutton-closetab-hover-32.png", QIcon::Active, QIcon::Off},
};

} // namespace

CTabCloseStyle::CTabCloseStyle() : QProxyStyle(AppStyleKind()) {}

QIcon CTabCloseStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_TabCloseButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    if (m_close.isNull()) {
        for (const ClosePicture& p : kClosePictures) {
            QImageReader reader(QString::fromLatin1(p.file), "png");
            reader.setAutoDetectImageFormat(false);
            const QPixmap picture = QPixmap::fromImage(reader.read());
            if (picture.isNull()) // not where this Qt keeps them: the base style's own
                return m_close = QProxyStyle::standardIcon(icon, option, widget);
            m_close.addPixmap(picture, p.mode, p.state);
        }
    }
    return m_close;
}

CTabCloseStyle* CTabCloseStyle::Shared()
{
    // Never deleted: the tabs of a frame being destroyed may ask it for
    // pictures until their last moment.
    static CTabCloseStyle* style = new CTabCloseStyle;
    return style;
}
