#include "platform/system/IconWithoutPictures.h"

#include <QIconEngine>
#include <QPixmap>
#include <QWidget>

namespace {

class NoPicturesIconEngine : public QIconEngine {
public:
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize&, QIcon::Mode, QIcon::State) override { return {}; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
    // Not null, or the window would fall back to the application's icon.
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new NoPicturesIconEngine; }
};

} // namespace

QIcon IconWithoutPictures() { return QIcon(new NoPicturesIconEngine); }

bool HoldIconWithoutPictures(QWidget* window)
{
    if (window->parentWidget())
        return false;
    if (!window->windowHandle()) {
        // Makes the QWindow (as a native widget's is), not yet the window
        // system's window.
        window->setAttribute(Qt::WA_NativeWindow);
        window->setAttribute(Qt::WA_NativeWindow, false);
    }
    window->setWindowIcon(IconWithoutPictures());
    return true;
}
