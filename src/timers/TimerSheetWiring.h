#pragma once
// Connects the timer windows with the sheet view: the view's state and
// alerted counts, the times a load needs, and the steps of a sheet load
// (catch-up of the timers with the time that passed while the sheet was
// closed, reset when the user does not resume them, the ticks started
// again). Called once at start-up.
class CWimbrellTimerView;
class IPastAlertCollector;

// The sheet load's timer steps (catch-up, reset, tick restart, past alerts).
void InstallTimerLoadHooks();
// The same, and the view's state and alerted counts where the timer
// services do not have them yet.
void InstallTimerSheetWiring();

// The catch-up collector of a sheet until the past-alerts list of the sheet
// takes it over: the ends found while the sheet was closed, with their jobs.
IPastAlertCollector* SheetPastAlerts(const CWimbrellTimerView& view);
int SheetPastAlertCount(const CWimbrellTimerView& view);
