/*
 * Gives the desktop work area, from a test override or the primary screen, and passes screen
 * changes on to a callback.
 */
#include "platform/system/Desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace Desktop {
namespace {
std::optional<CRect> g_testArea;
}

CRect WorkArea()
{
    // The test area wins over any screen.
    if (g_testArea)
        return *g_testArea;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return CRect(screen->availableGeometry());
}

void SetWorkAreaForTesting(std::optional<CRect> area) { g_testArea = area; }

void WatchWorkArea(QObject* context, const std::function<void()>& changed)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Needs a GUI application; with no context or an empty callback nothing is watched.
    if (!app || !context || !changed)
        return;
    // Queued: a screen being removed is still listed while its signal runs.
    const auto watch = [context, changed](QScreen* screen) {
        // Bound to context, so the connection ends when context is destroyed.
        QObject::connect(
            screen, &QScreen::availableGeometryChanged, context, [changed](const QRect&) { changed(); },
            Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(
        app, &QGuiApplication::screenAdded, context,
        [watch, changed](QScreen* screen) {
            // A new screen is watched for later changes and also reported at once.
            watch(screen);
            changed();
        },
        Qt::QueuedConnection);
    QObject::connect(
        app, &QGuiApplication::screenRemoved, context, [changed](QScreen*) { changed(); }, Qt::QueuedConnection);
}

} // namespace Desktop
