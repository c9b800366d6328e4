#pragma once
// The main window's taskbar entry: flashing it and showing a progress bar.
//
// Flash asks the desktop to draw attention to the window (QApplication::alert)
// until the user activates it. Progress goes to docks and panels that listen
// for the LauncherEntry signal on the session bus:
//     com.canonical.Unity.LauncherEntry.Update("application://kestrum.desktop",
//         {"progress": double, "progress-visible": bool, "urgent": bool})
// The signal goes out only when what it shows changes (the progress by a whole percent). Without a session bus
// nothing is sent and nothing fails.
//
// User-interface thread only.
#include <QString>

#include <cstdint>

class QWidget;
class QDBusConnection;

namespace Taskbar {

// The progress states of a taskbar entry.
enum ProgressState : int {
    TBPF_NOPROGRESS = 0,
    TBPF_INDETERMINATE = 0x1,
    TBPF_NORMAL = 0x2,
    TBPF_ERROR = 0x4, // shown as an urgent entry
    TBPF_PAUSED = 0x8,
};

void FlashWindow(QWidget* window);

void SetProgressState(int state);
void SetProgressValue(uint64_t completed, uint64_t total);

// What the entry shows now, as last sent (or as it would have been sent).
struct Shown {
    bool visible = false;
    double progress = 0.0; // 0..1
    bool urgent = false;
    int signalsSent = 0;
    int flashes = 0;
};
Shown ShownForTesting();

// The desktop entry the signal names, "kestrum.desktop" unless the
// application set its desktop file name.
QString ApplicationUri();

// Tests: send on `bus` instead of the session bus; nullptr restores it.
void SetBusForTesting(const QDBusConnection* bus);
// Tests: forget what was shown (state, counters).
void ResetForTesting();

} // namespace Taskbar
