#pragma once
// Connects the timer windows with the sheet view: the view's state and
// alerted counts (for each window) and the steps of a sheet load (catch-up
// of the timers with the time that passed while the sheet was closed, reset
// when the user does not resume them, the ticks started again; once at
// start-up).
#include <functional>

class CLapData;
class CTimerWnd;
class IPastAlertCollector;
class CWimbrellTimerView;
struct CPastAlertRecord;
struct CPastAlertSource;

// The sheet load's timer steps (catch-up, reset, tick restart, past alerts).
void InstallTimerLoadHooks();
// The timer's state and alert changes reach its sheet's counts.
void ConnectTimerToSheet(CTimerWnd& timer);

// What the sheet's past alerts keep of a timer window and of one of its
// records: copies, so that nothing points into the timer's log.
CPastAlertSource PastAlertSourceOf(const CTimerWnd& wnd);
CPastAlertRecord PastAlertRecordOf(const CTimerWnd& wnd, const CLapData& record);
// The number of count-down and alarm alerts the sheet's last catch-up found.
int SheetPastAlertCount(const CWimbrellTimerView& view);

// Ends of the timer missed while the program stood still: `record` records
// them into the sheet's past alerts (a new list, unless one is up or about
// to come up), and the list is offered once the tick is over.
void CollectMissedEndsIntoSheet(CTimerWnd& wnd, const std::function<void(IPastAlertCollector&)>& record);
