#pragma once
// What a sheet load asks of the timers and of the past alerts, which live in
// libraries above the shell. Each is optional: without it the step does
// nothing. Registered once at start-up by the libraries that provide them.
#include <functional>

enum class WndResult : int;

class CWimbrellTimerView;

struct SheetLoadHooks {
    // Every timer window catches up with the time that passed while the
    // sheet was closed; its alerts go to the sheet's past alerts.
    std::function<void(CWimbrellTimerView&)> catchUpTimers;
    // Running count-downs are reset and alarms recomputed.
    std::function<void(CWimbrellTimerView&)> resetTimers;
    // Every timer window's display tick is started again.
    std::function<void(CWimbrellTimerView&)> restartTicks;
    // The sheet's past alerts: emptied before the timers catch up; the
    // number of alarm and count-down alerts; the past-alerts dialog.
    std::function<void(CWimbrellTimerView&)> clearPastAlerts;
    std::function<int(CWimbrellTimerView&)> pastAlertCount;
    std::function<void(CWimbrellTimerView&)> showPastAlerts;
};

void SetSheetLoadHooks(SheetLoadHooks hooks);
const SheetLoadHooks& GetSheetLoadHooks();

// What the main frame shows of a sheet; each is optional.
struct SheetFrameHooks {
    // The tab label (title, modified mark) of the sheet changed.
    std::function<void(CWimbrellTimerView&)> refreshTabLabel;
    // The number of windows, the five state counts.
    std::function<void(CWimbrellTimerView&)> updateWindowCount;
    std::function<void(CWimbrellTimerView&)> updateStateCounts;
    // The ribbon's background and icon colour buttons show the sheet's
    // colour and its current window's (not while windows load).
    std::function<void(CWimbrellTimerView&)> updateRibbonColors;
    // A window could not be added (the code of the collection).
    std::function<void(CWimbrellTimerView&, WndResult)> showAddError;
    // A sheet view was created or is being destroyed (its notification
    // queue is made and released here).
    std::function<void(CWimbrellTimerView&)> sheetCreated;
    std::function<void(CWimbrellTimerView&)> sheetDestroyed;
};

void SetSheetFrameHooks(SheetFrameHooks hooks);
const SheetFrameHooks& GetSheetFrameHooks();
