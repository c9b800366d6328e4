#include "app/TimerWiring.h"

#include "app/KestrumServices.h"
#include "app/SheetAccess.h"
#include "alerts/EmailFrame.h"
#include "alerts/TimerNotifyWnd.h"
#include "alerts/EmailViewMan.h"
#include "platform/system/Taskbar.h"
#include "shell/MainFrame.h"
#include "shell/SheetCommands.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerApp.h"
#include "timers/AdvCounterWnd.h"
#include "timers/AlarmPanels.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/CounterBars.h"
#include "timers/HistoryContainer.h"
#include "timers/LapContainer.h"
#include "timers/PoppedWindowAdapter.h"
#include "core/TimerModel.h"
#include "timers/TimerSheetWiring.h"
#include "timers/TimerWnd.h"

#include <QPointer>

#include <map>
#include <memory>

namespace {

// The sheet commands' view of a timer window.
class TimerControl final : public ITimerControl {
public:
    explicit TimerControl(CTimerWnd* wnd) : m_wnd(wnd) {}
    bool Alive() const { return !m_wnd.isNull(); }
    CTimerModel& M() const { return m_wnd->Model(); }
    int GetTimerKind() const override { return M().m_nKind; }
    bool CanPlay() const override { return M().CanPlay(); }
    bool CanPause() const override { return M().CanPause(); }
    bool CanReset() const override { return M().CanReset(); }
    bool IsAlerted() const override { return m_wnd->IsAlerted(); }
    bool ShowsMilliseconds() const override { return m_wnd->ShowsMilliseconds(); }
    void Play(const CMsTime* at) override { M().Play(at, true); }
    void Pause(const CMsTime* at) override { M().Pause(at); }
    void Reset(bool refreshControls) override { M().Reset(refreshControls); }
    void EndAlert() override { m_wnd->EndAlert(); }
    void SetShowMilliseconds(bool show) override { m_wnd->SetShowMilliseconds(show); }
    void SetBatchStart(const CMsTime& at) override { M().SetAlarm(at, nullptr); }
    void SetSliderPosition(double fraction, bool dragging) override { M().SetSliderPosition(fraction, dragging); }

private:
    QPointer<CTimerWnd> m_wnd;
};

std::map<CBaseWnd*, std::unique_ptr<TimerControl>> g_controls;
// The history pane: made before the main frame, which makes it a tab of the
// lists pane; it outlives the frame.
std::unique_ptr<CHistoryContainer> g_history;
std::unique_ptr<CLapContainer> g_laps;

ITimerControl* ControlFor(CBaseWnd* wnd)
{
    auto* timer = dynamic_cast<CTimerWnd*>(wnd);
    if (!timer) return nullptr;
    // Forget the adapters of windows that are gone.
    for (auto it = g_controls.begin(); it != g_controls.end();)
        it = it->second->Alive() ? std::next(it) : g_controls.erase(it);
    auto& slot = g_controls[wnd];
    if (!slot) slot = std::make_unique<TimerControl>(timer);
    return slot.get();
}

// A new timer or counter window's records reach the history and laps panes.
void ConnectTimerWindow(CTimerWnd& wnd)
{
    if (g_history) {
        QObject::connect(&wnd, &CTimerWnd::historyRecordAdded, g_history.get(), &CHistoryContainer::AddRecord);
        QObject::connect(&wnd, &CTimerWnd::historyPrecisionChanged, g_history.get(),
                         qOverload<CWnd*>(&CHistoryContainer::RefreshWindowEntries));
    }
    if (g_laps)
        ConnectLapsPane(wnd, *g_laps);
}

} // namespace

void WireTimerWindows(CWimbrellTimerApp& app, CKestrumServices& services)
{
    TimerSheetServices s;
    s.stateChanged = [](CTimerWnd* wnd, int oldState, int newState) { SheetTimerStateChanged(wnd, oldState, newState); };
    s.alertedChanged = [](CTimerWnd* wnd, bool alerted) { SheetAlertedChanged(wnd, alerted); };
    s.account = [&services] { return &services.EmailSettings().HostInfo(); };
    // A notification job joins the queue of the window's sheet (made on first use).
    s.queueJob = [&services](CTimerWnd* wnd, CEmailThread* job, const CMsTime& due, CMsTime& lastDue) {
        const void* sheet = SheetKey(wnd);
        CEmailViewMan* queue = sheet ? services.QueueFor(sheet) : nullptr;
        if (!queue) return false;
        queue->AddEmail(job, due, wnd, wnd->WindowId(), lastDue);
        return true;
    };
    s.postMessage = [](const QString& text) {
        if (CMainFrame* frame = GetMainFrame())
            frame->PostMessage(WM_SHOW_POSTED_MESSAGE, 0, kPostedMessageStyle, QVariant(text));
    };
    s.sliderChanged = [](double fraction, bool alerted, bool paused) {
        g_timerProgress.fraction = fraction;
        g_timerProgress.alerting = alerted;
        g_timerProgress.paused = paused;
        CTimerSliderWnd::UpdateAll();
    };
    s.flashTaskbar = [] {
        if (CMainFrame* frame = GetMainFrame()) Taskbar::FlashWindow(frame);
    };
    s.loadContext = [](CTimerWnd* wnd) {
        TimerLoadContext c;
        SheetLoadTimes(wnd, c.savedAt, c.loadBegan);
        return c;
    };
    s.settingsHub = &app.GetSettings().GetHub();
    SetTimerSheetServices(s);
    g_history = std::make_unique<CHistoryContainer>();
    HistoryHubs().settings = &app.GetSettings().GetHub();
    RegisterHistoryStore(g_history.get());
    InstallTimerLoadHooks();
    g_laps = std::make_unique<CLapContainer>();
    RegisterLapsPane(g_laps.get());
    RegisterTimerBars();
    RegisterCounterWindows(ConnectTimerWindow);
    CAlarmSoundSettingsDlg::SetSettingsSource(&app.GetSettings());
    // The notification panels: the account they check, and where
    // "configure" leads.
    CTimerNotifyWnd::SetEmailSettings(&services.EmailSettings());
    CTimerNotifyWnd::SetConfigureHandler([] {
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowEmailAccountDialog();
    });
    RegisterTimerWindows(ConnectTimerWindow);
    InstallSheetPoppedWindows();
    CSheetCommands::SetTimerControlProvider(ControlFor);
}

void UnwireTimerWindows()
{
    CSheetCommands::SetTimerControlProvider(nullptr);
    g_controls.clear();
    CTimerNotifyWnd::SetConfigureHandler({});
    CTimerNotifyWnd::SetEmailSettings(nullptr);
    CAlarmSoundSettingsDlg::SetSettingsSource(nullptr);
    RegisterLapsPane(nullptr);
    if (g_laps && g_laps->GetSafeHwnd())
        g_laps->DestroyWindow();
    g_laps.reset();
    RegisterHistoryStore(nullptr);
    HistoryHubs() = HistoryHubSet{};
    if (g_history && g_history->GetSafeHwnd())
        g_history->DestroyWindow();
    g_history.reset();
    SetTimerSheetServices(TimerSheetServices{});
}

bool CKestrumServices::OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    // A counter is a timer window that counts keys of its own first.
    return OfferKeyToCounterWindow(current, key, repeat, flags) || OfferKeyToTimerWindow(current, key, repeat, flags);
}

bool CKestrumServices::IsCountDownTimer(CWnd* wnd) const { return IsCountDownTimerWindow(wnd); }

void CKestrumServices::ShowDefaultAlertSettings(CWnd* parent) { CAlarmSoundSettingsDlg::EditDefaults(parent); }
