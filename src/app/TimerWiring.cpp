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
#include "shell/WndFactory.h"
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

} // namespace

CTimerWiring::CTimerWiring(CWimbrellTimerApp& app, CKestrumServices& services)
    : m_app(app), m_services(services)
{
    m_history = std::make_unique<CHistoryContainer>();
    HistoryHubs().settings = &app.GetSettings().GetHub();
    RegisterHistoryStore(m_history.get());
    InstallTimerLoadHooks();
    m_laps = std::make_unique<CLapContainer>();
    RegisterLapsPane(m_laps.get());
    RegisterTimerBars();
    const auto connect = [this](CTimerWnd& wnd) { Connect(wnd); };
    RegisterCounterWindows(connect);
    CAlarmSoundSettingsDlg::SetSettingsSource(&app.GetSettings());
    // The notification panels: the account they check, and where
    // "configure" leads.
    CTimerNotifyWnd::SetEmailSettings(&services.EmailSettings());
    CTimerNotifyWnd::SetConfigureHandler([] {
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowEmailAccountDialog();
    });
    RegisterTimerWindows(connect);
    InstallSheetPoppedWindows();
    CSheetCommands::SetTimerControlProvider(ControlFor);
}

CTimerWiring::~CTimerWiring()
{
    CSheetCommands::SetTimerControlProvider(nullptr);
    g_controls.clear();
    // The factory's timer and counter classes connect through this object.
    WndFactory::Register(WT_TIMER, {});
    WndFactory::Register(WT_COUNTER, {});
    CTimerNotifyWnd::SetConfigureHandler({});
    CTimerNotifyWnd::SetEmailSettings(nullptr);
    CAlarmSoundSettingsDlg::SetSettingsSource(nullptr);
    RegisterLapsPane(nullptr);
    if (m_laps->GetSafeHwnd())
        m_laps->DestroyWindow();
    m_laps.reset();
    RegisterHistoryStore(nullptr);
    HistoryHubs() = HistoryHubSet{};
    if (m_history->GetSafeHwnd())
        m_history->DestroyWindow();
    m_history.reset();
}

// A new timer or counter window: its account and settings, and its signals
// to the sheet, the notification queues, the main frame and the panes.
void CTimerWiring::Connect(CTimerWnd& wnd)
{
    ConnectTimerToSheet(wnd);
    wnd.SetSettingsHub(&m_app.GetSettings().GetHub());
    wnd.SetAccount(&m_services.EmailSettings().HostInfo());
    // A notification job joins the queue of the window's sheet (made on first use).
    QObject::connect(
        &wnd, &CTimerWnd::notificationReady, &wnd,
        [services = &m_services](CTimerWnd* timer, CEmailThread* job, const CMsTime& due, CMsTime& lastDue) {
            const void* sheet = SheetKey(timer);
            if (CEmailViewMan* queue = sheet ? services->QueueFor(sheet) : nullptr)
                queue->AddEmail(job, due, timer, timer->WindowId(), lastDue);
            else
                delete job;
        },
        Qt::DirectConnection);
    QObject::connect(&wnd, &CTimerWnd::messagePosted, &wnd, [](const QString& text) {
        if (CMainFrame* frame = GetMainFrame())
            frame->PostMessage(WM_SHOW_POSTED_MESSAGE, 0, kPostedMessageStyle, QVariant(text));
    });
    QObject::connect(&wnd, &CTimerWnd::progressChanged, &wnd, [](double fraction, bool alerted, bool paused) {
        g_timerProgress.fraction = fraction;
        g_timerProgress.alerting = alerted;
        g_timerProgress.paused = paused;
        CTimerSliderWnd::UpdateAll();
    });
    QObject::connect(&wnd, &CTimerWnd::historyRecordAdded, m_history.get(), &CHistoryContainer::AddRecord);
    QObject::connect(&wnd, &CTimerWnd::historyPrecisionChanged, m_history.get(),
                     qOverload<CWnd*>(&CHistoryContainer::RefreshWindowEntries));
    ConnectLapsPane(wnd, *m_laps);
}


bool CKestrumServices::OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    // A counter is a timer window that counts keys of its own first.
    return OfferKeyToCounterWindow(current, key, repeat, flags) || OfferKeyToTimerWindow(current, key, repeat, flags);
}

bool CKestrumServices::IsCountDownTimer(CWnd* wnd) const { return IsCountDownTimerWindow(wnd); }

void CKestrumServices::ShowDefaultAlertSettings(CWnd* parent) { CAlarmSoundSettingsDlg::EditDefaults(parent); }
