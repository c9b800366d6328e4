#include "app/TimerWiring.h"

#include "app/KestrumServices.h"
#include "app/SheetAccess.h"
#include "alerts/EmailFrame.h"
#include "platform/system/Taskbar.h"
#include "shell/MainFrame.h"
#include "shell/SheetCommands.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerApp.h"
#include "timers/TimerModel.h"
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
    void Reset(bool notify) override { M().Reset(notify); }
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

void WireTimerWindows(CWimbrellTimerApp& app, CKestrumServices& services)
{
    TimerSheetServices s;
    s.stateChanged = [](CTimerWnd* wnd, int oldState, int newState) { SheetTimerStateChanged(wnd, oldState, newState); };
    s.alertedChanged = [](CTimerWnd* wnd, bool alerted) { SheetAlertedChanged(wnd, alerted); };
    s.account = [&services] { return &services.EmailSettings().HostInfo(); };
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
    RegisterTimerWindows();
    CSheetCommands::SetTimerControlProvider(ControlFor);
}

void UnwireTimerWindows()
{
    CSheetCommands::SetTimerControlProvider(nullptr);
    g_controls.clear();
    SetTimerSheetServices(TimerSheetServices{});
}

bool CKestrumServices::OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    return OfferKeyToTimerWindow(current, key, repeat, flags);
}

bool CKestrumServices::IsCountDownTimer(CWnd* wnd) const { return IsCountDownTimerWindow(wnd); }
