#include "app/TimerWiring.h"

#include "app/KestrumServices.h"
#include "app/SheetAccess.h"
#include "alerts/EmailFrame.h"
#include "alerts/TimerNotifyWnd.h"
#include "alerts/EmailViewMan.h"
#include "shell/MainFrame.h"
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

#include <memory>

CTimerWiring::CTimerWiring(CWimbrellTimerApp& app, CKestrumServices& services) : m_services(services)
{
    m_history = std::make_unique<CHistoryContainer>(app.GetSettings());
    HistoryHubs().settings = &app.GetSettings().GetHub();
    RegisterHistoryStore(m_history.get());
    InstallTimerLoadHooks();
    m_laps = std::make_unique<CLapContainer>(app.GetSettings());
    RegisterLapsPane(m_laps.get());
    RegisterTimerBars([this](CTimerNotifyWnd& panel) { ConnectNotifyPanel(panel); });
    const auto connect = [this](CTimerWnd& wnd) { Connect(wnd); };
    RegisterCounterWindows(app.GetSettings(), connect);
    RegisterTimerWindows(app.GetSettings(), connect);
    InstallSheetPoppedWindows();
}

CTimerWiring::~CTimerWiring()
{
    // The factory's timer and counter classes connect through this object.
    WndFactory::Register(WT_TIMER, {});
    WndFactory::Register(WT_COUNTER, {});
    // The settings bars' notification panels connect through this object.
    RegisterTimerBars();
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
    CEmailSettings& email = m_services.EmailSettings();
    wnd.SetAccount(&email.HostInfo(), [&email] { return email.IsPasswordPending(); });
    // A notification job joins the queue of the window's sheet (made on first use).
    QObject::connect(
        &wnd, &CTimerWnd::notificationReady, &wnd,
        [services = &m_services](CTimerWnd* timer, CEmailThread* job, const CMsTime& due, CMsTime& lastDue) {
            std::unique_ptr<CEmailThread> owned(job);
            const CWimbrellTimerView* sheet = SheetKey(timer);
            if (CEmailViewMan* queue = sheet ? services->QueueFor(sheet) : nullptr)
                queue->AddEmail(std::move(owned), due, timer, timer->WindowId(), lastDue);
        },
        Qt::DirectConnection);
    const auto tell = [](const QString& text) {
        if (CMainFrame* frame = GetMainFrame())
            frame->PostMessage(WM_SHOW_POSTED_MESSAGE, 0, kPostedMessageStyle, QVariant(text));
    };
    QObject::connect(&wnd, &CTimerWnd::messagePosted, &wnd, tell);
    // A sound that cannot be played is told once: the alerts that follow
    // (other timers going off at the same moment, a looping count-down)
    // still flash, show their bubbles and ask, without a box each.
    QObject::connect(&wnd, &CTimerWnd::soundFailed, &wnd, [tell, told = m_soundFailuresTold](const QString& text) {
        if (told->contains(text))
            return;
        told->insert(text);
        tell(text);
    });
    QObject::connect(&wnd, &CTimerWnd::progressChanged, &wnd, [](double fraction, bool alerted, bool paused) {
        CMainFrame* frame = GetMainFrame();
        if (!frame)
            return;
        TimerProgress& progress = frame->GetTimerProgress();
        progress = {alerted, paused, fraction};
        CTimerSliderWnd::UpdateAll(progress);
    });
    // The history of the window's sheet takes the records it keeps, and its
    // rows of the window follow the shown precision.
    CHistoryContainer* history = m_history.get();
    QObject::connect(&wnd.Model(), &CTimerModel::historyRecordAdded, history,
                     [history, timer = &wnd](const CLapData& record) { history->AddRecord(timer, record); });
    QObject::connect(&wnd.Model(), &CTimerModel::precisionChanged, history,
                     [history, timer = &wnd] { history->RefreshWindowEntries(static_cast<CWnd*>(timer)); });
    ConnectLapsPane(wnd, *m_laps);
}

// A new notification panel of a timer's settings bar: the account it
// reports on, and "Configure..." opens the account dialog.
void CTimerWiring::ConnectNotifyPanel(CTimerNotifyWnd& panel)
{
    panel.SetEmailSettings(&m_services.EmailSettings());
    QObject::connect(&panel, &CTimerNotifyWnd::configureRequested, &panel, [] {
        if (CMainFrame* frame = GetMainFrame())
            frame->ShowEmailAccountDialog();
    });
}

bool CKestrumServices::OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    // A counter is a timer window that counts keys of its own first.
    return OfferKeyToCounterWindow(current, key, repeat, flags) || OfferKeyToTimerWindow(current, key, repeat, flags);
}

bool CKestrumServices::IsCountDownTimer(CWnd* wnd) const { return IsCountDownTimerWindow(wnd); }

void CKestrumServices::ShowDefaultAlertSettings(CWnd* parent)
{
    CAlarmSoundSettingsDlg::EditDefaults(parent, m_settings);
}
