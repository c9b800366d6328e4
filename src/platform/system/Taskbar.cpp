/*
 * Keeps the taskbar progress state in file-scope variables, and after every change Publish works
 * out what the entry shows. It sends the launcher-entry signal on the session bus, or a test bus,
 * only when that differs from the last send. g_shown doubles as the record tests read, including
 * the counts of signals and flashes.
 */
#include "platform/system/Taskbar.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWidget>
#include <cmath>

#include <optional>

namespace Taskbar {
namespace {

int g_state = TBPF_NOPROGRESS;
double g_fraction = 0.0;
Shown g_shown;
bool g_sentOnce = false;
std::optional<QDBusConnection> g_testBus;

QDBusConnection Bus() { return g_testBus ? *g_testBus : QDBusConnection::sessionBus(); }

// Docks draw the bar in whole percents: a change below one percent is not sent,
// so a count-down ticking every 100 ms sends at most once a percent.
int Percent(double fraction) { return int(std::lround(fraction * 100.0)); }

void Publish()
{
    Shown next = g_shown;
    next.visible = g_state != TBPF_NOPROGRESS;
    next.progress = g_state == TBPF_INDETERMINATE ? 0.0 : g_fraction;
    next.urgent = g_state == TBPF_ERROR;
    // The first call always goes out. After that, with visibility and urgency unchanged, a move
    // inside one percent is dropped, and so is any progress change while the bar is hidden: 0.421
    // then 0.424 both round to 42 and are sent once.
    if (g_sentOnce && next.visible == g_shown.visible && next.urgent == g_shown.urgent &&
        (Percent(next.progress) == Percent(g_shown.progress) || !next.visible))
        return;
    // g_shown is updated before the bus is checked, so without a bus it still records what would
    // have been shown, and g_sentOnce stays false so the next Publish sends again.
    g_shown.visible = next.visible;
    g_shown.progress = next.progress;
    g_shown.urgent = next.urgent;
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/kestrum"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), g_shown.progress);
    properties.insert(QStringLiteral("progress-visible"), g_shown.visible);
    properties.insert(QStringLiteral("urgent"), g_shown.urgent);
    signal << ApplicationUri() << properties;
    if (bus.send(signal)) {
        g_sentOnce = true;
        ++g_shown.signalsSent;
    }
}

} // namespace

void FlashWindow(QWidget* window)
{
    if (!window)
        return;
    ++g_shown.flashes;
    QApplication::alert(window->window(), 0);
}

void SetProgressState(int state)
{
    // Unknown states are ignored, leaving the entry as it was.
    switch (state) {
    case TBPF_NOPROGRESS:
    case TBPF_INDETERMINATE:
    case TBPF_NORMAL:
    case TBPF_ERROR:
    case TBPF_PAUSED:
        g_state = state;
        Publish();
        break;
    default: break;
    }
}

void SetProgressValue(uint64_t completed, uint64_t total)
{
    // A zero total gives no fraction, so the call changes nothing.
    if (total == 0)
        return;
    // 3 of 8 gives 0.375; completed at or past total gives 1.0.
    g_fraction = completed >= total ? 1.0 : double(completed) / double(total);
    if (g_state == TBPF_NOPROGRESS || g_state == TBPF_INDETERMINATE)
        g_state = TBPF_NORMAL; // a value shows the bar, as on the platform
    Publish();
}

Shown ShownForTesting() { return g_shown; }

QString ApplicationUri()
{
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty())
        name = QStringLiteral("kestrum");
    if (!name.endsWith(QLatin1String(".desktop")))
        name += QLatin1String(".desktop");
    return QStringLiteral("application://") + name;
}

void SetBusForTesting(const QDBusConnection* bus)
{
    if (bus)
        g_testBus = *bus;
    else
        g_testBus.reset();
}

void ResetForTesting()
{
    g_state = TBPF_NOPROGRESS;
    g_fraction = 0.0;
    g_shown = Shown{};
    g_sentOnce = false;
}

} // namespace Taskbar
