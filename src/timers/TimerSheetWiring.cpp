#include "timers/TimerSheetWiring.h"

#include "alerts/EmailThread.h"
#include "shell/AppSettings.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// The ends a sheet's timers found while it was closed.
class CollectedAlerts : public IPastAlertCollector {
public:
    ~CollectedAlerts() override { Clear(); }
    void Add(CLapData* record) override { m_records.push_back(record); }
    void AttachJob(CEmailThread* job) override { m_jobs.push_back(job); }
    void Clear()
    {
        for (CEmailThread* job : m_jobs)
            delete job;
        m_jobs.clear();
        m_records.clear();
    }
    int Count() const { return int(m_records.size()); }

private:
    std::vector<CLapData*> m_records; // owned by their timers
    std::vector<CEmailThread*> m_jobs;
};

std::map<const CWimbrellTimerView*, std::unique_ptr<CollectedAlerts>>& Collected()
{
    static std::map<const CWimbrellTimerView*, std::unique_ptr<CollectedAlerts>> map;
    return map;
}

CollectedAlerts& CollectedFor(const CWimbrellTimerView& view)
{
    auto& slot = Collected()[&view];
    if (!slot)
        slot = std::make_unique<CollectedAlerts>();
    return *slot;
}

CWimbrellTimerView* ViewOf(CTimerWnd* wnd)
{
    return wnd ? dynamic_cast<CWimbrellTimerView*>(wnd->GetSheetHost()) : nullptr;
}

template <class F> void ForEachTimer(CWimbrellTimerView& view, F f)
{
    const std::vector<CBaseWnd*> windows = view.Collection().GetWindows();
    for (CBaseWnd* w : windows)
        if (auto* t = dynamic_cast<CTimerWnd*>(w))
            f(*t);
}

} // namespace

IPastAlertCollector* SheetPastAlerts(const CWimbrellTimerView& view)
{
    return &CollectedFor(view);
}

int SheetPastAlertCount(const CWimbrellTimerView& view)
{
    auto it = Collected().find(&view);
    return it == Collected().end() ? 0 : it->second->Count();
}

void InstallTimerSheetWiring()
{
    TimerSheetServices& s = GetTimerSheetServices();
    if (!s.stateChanged)
        s.stateChanged = [](CTimerWnd* w, int oldState, int newState) {
            if (CWimbrellTimerView* view = ViewOf(w))
                view->OnTimerStateChanged(oldState, newState);
        };
    if (!s.alertedChanged)
        s.alertedChanged = [](CTimerWnd* w, bool alerted) {
            if (CWimbrellTimerView* view = ViewOf(w))
                view->RaiseAlertedCount(alerted ? 1 : -1);
        };
    InstallTimerLoadHooks();
}

void InstallTimerLoadHooks()
{
    SheetLoadHooks hooks = GetSheetLoadHooks();
    hooks.clearPastAlerts = [](CWimbrellTimerView& view) { CollectedFor(view).Clear(); };
    hooks.pastAlertCount = [](CWimbrellTimerView& view) { return SheetPastAlertCount(view); };
    hooks.catchUpTimers = [](CWimbrellTimerView& view) {
        CollectedAlerts& collected = CollectedFor(view);
        collected.Clear();
        ForEachTimer(view, [&](CTimerWnd& t) {
            t.SetTickSuspended(true);
            t.SetPastAlertCollector(&collected);
            t.CheckEnd();
            t.SetPastAlertCollector(nullptr);
        });
    };
    hooks.resetTimers = [](CWimbrellTimerView& view) {
        ForEachTimer(view, [](CTimerWnd& t) {
            CTimerModel& m = t.Model();
            if (m.m_nKind == KIND_COUNT_DOWN && (m.m_nState == TIMER_PLAYING || m.m_nState == TIMER_PAUSED))
                m.ResetState(true);
            else if (m.m_nKind == KIND_ALARM)
                m.UpdateAlarmState(CMsTime::Now(), false);
        });
    };
    hooks.restartTicks = [](CWimbrellTimerView& view) {
        ForEachTimer(view, [](CTimerWnd& t) { t.SetTickSuspended(false); });
    };
    SetSheetLoadHooks(hooks);
}
