#include "platform/system/Desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace Desktop {
namespace {
std::optional<CRect> g_testArea;
}

CRect WorkArea()
{
    if (g_testArea)
        return *g_testArea;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return CRect(screen->availableGeometry());
}

void SetWorkAreaForTesting(std::optional<CRect> area)
{
    g_testArea = area;
}

} // namespace Desktop
