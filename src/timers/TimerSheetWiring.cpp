/*
 * Wires timer windows to their sheet view. ViewOf finds the view through the timer's sheet host.
 * ConnectTimerToSheet forwards state and alert signals to the view's counts. Missed ends, both in
 * a running sheet and in the catch-up of a sheet load, reach the sheet's CPastAlerts through a
 * collector that copies each record. InstallTimerLoadHooks fills the load hooks; the catch-up hook
 * leaves every tick suspended, and only restartTicks resumes them.
 */
#include "timers/TimerSheetWiring.h"

#include "core/EmailThread.h"
#include "alerts/PastAlerts.h"
#include "shell/AppSettings.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QPointer>
#include <QTimer>
#include <vector>

namespace {

// Hands what one timer records while it catches up to the sheet's past
// alerts: a copy of each record with the window's id, title and colour (the
// timer may delete its records later), and the job prepared for an end.
class CTimerPastAlertCollector final : public IPastAlertCollector {
public:
    CTimerPastAlertCollector(CPastAlerts& alerts, const CTimerWnd& wnd) : m_alerts(alerts), m_wnd(wnd) {}
    void Add(CLapData* record) override
    {
        if (record)
            m_alerts.Add(PastAlertSourceOf(m_wnd), PastAlertRecordOf(m_wnd, *record));
    }
    void AttachJob(CEmailThread* job) override { m_alerts.AttachJob(job); }

private:
    CPastAlerts& m_alerts;
    const CTimerWnd& m_wnd;
};

// A null window, or a host that is not a CWimbrellTimerView, gives null, and callers then leave
// the view alone.
CWimbrellTimerView* ViewOf(CTimerWnd* wnd)
{
    return wnd ? dynamic_cast<CWimbrellTimerView*>(wnd->GetSheetHost()) : nullptr;
}

template <class F>
void ForEachTimer(CWimbrellTimerView& view, F f)
{
    // The list is held by value, so the loop walks a snapshot; windows that are not CTimerWnd are
    // skipped.
    const std::vector<CBaseWnd*> windows = view.Collection().GetWindows();
    for (CBaseWnd* w : windows)
        if (auto* t = dynamic_cast<CTimerWnd*>(w))
            f(*t);
}

} // namespace

CPastAlertSource PastAlertSourceOf(const CTimerWnd& wnd)
{
    CPastAlertSource source;
    source.m_pWnd = &wnd;
    source.m_wndId = wnd.WindowId();
    source.m_title = wnd.GetTitleText();
    source.m_colour = wnd.GetIconColor();
    return source;
}

CPastAlertRecord PastAlertRecordOf(const CTimerWnd& wnd, const CLapData& record)
{
    const int kind = wnd.Model().GetKind();
    CPastAlertRecord r;
    r.m_action = record.m_nKind;
    r.m_time = record.m_time;
    r.m_showMs = record.m_nShowMs != 0;
    // Count-down and alarm keep their own kinds; any other kind, count-up included, is recorded as
    // OtherKind.
    r.m_timerKind = kind == KIND_COUNT_DOWN ? CPastAlertRecord::CountDown
                    : kind == KIND_ALARM    ? CPastAlertRecord::AlarmKind
                                            : CPastAlertRecord::OtherKind;
    r.m_counter = wnd.GetWndType() == WT_COUNTER;
    r.m_step = record.m_nStepIndex;
    r.m_stepCount = record.m_nStepCount;
    r.m_cycle = record.m_nCycleIndex;
    r.m_cycleCount = record.m_nCycleCount;
    r.m_stepTitle = record.m_strStepTitle;
    r.m_lap = record.m_nLapNumber;
    r.m_frequency = record.m_dFrequency;
    r.m_elapsed = record.m_elapsed;
    return r;
}

int SheetPastAlertCount(const CWimbrellTimerView& view) { return SheetPastAlerts(&view).GetAlertCount(); }

void CollectMissedEndsIntoSheet(CTimerWnd& wnd, const std::function<void(IPastAlertCollector&)>& record)
{
    CWimbrellTimerView* view = ViewOf(&wnd);
    // Without a sheet view the records go to the timer's base ITimerEffects handling, not to any
    // past-alert list.
    if (!view) {
        wnd.ITimerEffects::CollectMissedEnds(record);
        return;
    }
    CPastAlerts& alerts = SheetPastAlerts(view);
    // What a list showed before has been seen.
    if (!alerts.IsShown() && !alerts.IsOffered())
        alerts.RemoveAll();
    CTimerPastAlertCollector collector(alerts, wnd);
    record(collector);
    // A list that is up lists them again when it closes.
    if (alerts.GetAlertCount() == 0 || alerts.IsShown() || alerts.IsOffered())
        return;
    // Marking the list offered makes a second timer's missed ends in the same tick append to it,
    // rather than clear it, and schedule no second offer.
    alerts.SetOffered(true);
    const QPointer<CWimbrellTimerView> alive(view);
    // A zero-delay shot runs once the current event is handled. With the view as context, Qt drops
    // it if the view goes first, and `alive` checks again inside.
    QTimer::singleShot(0, view, [alive] {
        if (!alive)
            return;
        // The offered mark is cleared before the list is shown, so later missed ends start a new
        // offer.
        SheetPastAlerts(alive).SetOffered(false);
        const auto show = GetSheetLoadHooks().showPastAlerts;
        if (show && SheetPastAlertCount(*alive) > 0)
            show(*alive);
    });
}

void ConnectTimerToSheet(CTimerWnd& timer)
{
    QObject::connect(&timer, &CTimerWnd::stateChanged, [](CTimerWnd* w, int oldState, int newState) {
        if (CWimbrellTimerView* view = ViewOf(w))
            view->OnTimerStateChanged(oldState, newState);
    });
    QObject::connect(&timer, &CTimerWnd::alertedChanged, [](CTimerWnd* w, bool alerted) {
        if (CWimbrellTimerView* view = ViewOf(w))
            view->RaiseAlertedCount(alerted ? 1 : -1);
    });
}

void InstallTimerLoadHooks()
{
    SheetLoadHooks hooks = GetSheetLoadHooks();
    hooks.clearPastAlerts = [](CWimbrellTimerView& view) { SheetPastAlerts(&view).RemoveAll(); };
    hooks.pastAlertCount = [](CWimbrellTimerView& view) { return SheetPastAlertCount(view); };
    hooks.catchUpTimers = [](CWimbrellTimerView& view) {
        CPastAlerts& alerts = SheetPastAlerts(&view);
        alerts.RemoveAll();
        ForEachTimer(view, [&](CTimerWnd& t) {
            CTimerPastAlertCollector collector(alerts, t);
            // The tick is suspended before CheckEnd and left so; restartTicks resumes it. The
            // collector lives on the stack, so its pointer is cleared before the loop body ends.
            t.SetTickSuspended(true);
            t.SetPastAlertCollector(&collector);
            t.CheckEnd();
            t.SetPastAlertCollector(nullptr);
        });
    };
    hooks.resetTimers = [](CWimbrellTimerView& view) {
        // Only a count-down that was running starts over; a paused one keeps
        // its place. Alarms work out their state from the time now.
        ForEachTimer(view, [](CTimerWnd& t) {
            CTimerModel& m = t.Model();
            // CanReset is checked first, so a running count-down that cannot reset keeps its
            // state.
            if (m.GetKind() == KIND_COUNT_DOWN && m.GetState() == TIMER_PLAYING && m.CanReset())
                m.Reset(true);
            if (m.GetKind() == KIND_ALARM)
                m.UpdateAlarmState(CMsTime::Now(), false);
        });
    };
    hooks.restartTicks = [](CWimbrellTimerView& view) {
        ForEachTimer(view, [](CTimerWnd& t) { t.SetTickSuspended(false); });
    };
    SetSheetLoadHooks(hooks);
}
