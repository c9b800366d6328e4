/*
 * The tool window of count-up, count-down and alarm timers. A CTimerModel does the timing, and
 * this window acts as the model's effects: it turns the model's callbacks into Qt signals, window
 * timers, button placement, popped mirror rows, list rows and settings bar updates. Commands,
 * keys, window timers and the ribbon slider reach the model through OnCommand, HandleKey, OnTimer
 * and OnTimerSlider. LoadRecords keeps the tick suspended while it reads; the tick then resumes
 * here or, on a sheet load, through the sheet's restartTicks hook. RegisterTimerWindows adds the
 * factory entry that creates and connects these windows.
 */
#include "timers/TimerWnd.h"

#include "core/EmailThread.h"
#include "controls/RichEditCtrl.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "core/ModeFile.h"
#include "platform/base/Clock.h"
#include "platform/system/PlatformControls.h"
#include "platform/framework/App.h"
#include "platform/framework/Frame.h"
#include "platform/system/Taskbar.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/SheetHost.h"
#include "shell/SheetLoadHooks.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/AlarmPanels.h"
#include "timers/CountDownPanels.h"
#include "timers/CountUpDateWnd.h"
#include "timers/TimerSheetWiring.h"

#include <QMetaMethod>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// Command id, tooltip and image index of one timer button.
struct ButtonSpec {
    UINT id;
    const char* tip;
    int image;
};
// The order must match the buttons array in OnCreate (play, pause, reset, previous, next), since
// both are walked by the same index.
const ButtonSpec kButtons[5] = {{ID_TIMER_PLAY, "Play (P)", 0},
                                {ID_TIMER_PAUSE, "Pause (P)", 2},
                                {ID_TIMER_RESET, "Return To Start (Backspace)", 1},
                                {ID_TIMER_PREVIOUS, "Previous Step/Cycle (Left)", 4},
                                {ID_TIMER_NEXT, "Next Step/Cycle (Right)", 3}};

// The same settings object serves as both sources of the model.
TimerSettingsSources TimerSourcesOf(const CAppSettings& settings) { return {&settings, &settings}; }

// Counts the ControlsChanged calls that got past the early return; ButtonPlacements reads it.
int g_buttonPlacements = 0;

} // namespace

void RegisterTimerWindows(CAppSettings& settings, TimerWndConnector connect)
{
    WndClassEntry entry;
    entry.create = [connect, &settings](int kind) -> CBaseWnd* {
        // Only kinds from KIND_COUNT_UP to KIND_ALARM get a window; any other kind gives null.
        if (kind < KIND_COUNT_UP || kind > KIND_ALARM)
            return nullptr;
        auto* wnd = new CTimerWnd(kind, settings);
        // The connector, when given, runs on each new window right after construction.
        if (connect)
            connect(*wnd);
        return wnd;
    };
    entry.prepareNew = [](CBaseWnd* w, bool startTimer) {
        if (auto* t = dynamic_cast<CTimerWnd*>(w); t && startTimer)
            StartNewTimer(*t);
    };
    entry.clearLaps = [](CBaseWnd* w) {
        if (auto* t = dynamic_cast<CTimerWnd*>(w)) {
            // A log that goes is a change of the sheet, to be saved.
            const bool hadRecords = !t->Model().GetRecords().empty();
            t->Model().ClearLaps();
            if (hadRecords)
                t->MarkModified(MOD_LAP_RECORDED);
        }
    };
    WndFactory::Register(WT_TIMER, entry);
}

void StartNewTimer(CTimerWnd& wnd) { wnd.Model().StartNew(); }

bool OfferKeyToTimerWindow(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    auto* timer = dynamic_cast<CTimerWnd*>(current);
    if (!timer)
        return false;
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    // Lays out lParam as WM_KEYDOWN does: the repeat count in the low 16 bits and the flags in the
    // high 16. Flags 0x4000 therefore set bit 30, which HandleKey reads as a repeated key.
    msg.lParam = LPARAM(repeat & 0xFFFF) | (LPARAM(flags & 0xFFFF) << 16);
    return timer->HandleKey(msg);
}

bool IsCountDownTimerWindow(const CWnd* wnd)
{
    const auto* timer = dynamic_cast<const CTimerWnd*>(wnd);
    return timer && timer->Model().GetKind() == KIND_COUNT_DOWN;
}

CTimerWnd::CTimerWnd(int kind, CAppSettings& settings)
    : m_model(std::make_unique<CTimerModel>(kind, this, TimerSourcesOf(settings))), m_player(settings),
      m_settings(settings)
{
    m_strCaption = QStringLiteral("Timer");
    m_bCanPop = 1;
    SetTypeAndKind(WT_TIMER, kind);
}

CTimerWnd::~CTimerWnd()
{
    if (IsWindow())
        DestroyWindow();
}

// ---- creation and destruction ----

int CTimerWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CBaseWnd::OnCreate(cs) == -1)
        return -1;
    const UINT msTimer = WM_TIMER_MS_CHANGED;
    // The window's own hub carries the single event WM_TIMER_MS_CHANGED, which SetShowMilliseconds
    // broadcasts.
    m_hub.SetEvents(&msTimer, 1);
    if (CNotifyHub* app = GetAppHub())
        app->Subscribe(this, APP_EVENT_CLOCK_CHANGED);
    m_settings.GetHub().Subscribe(this, SETTINGS_EVENT_DATE_FORMAT);
    // Any button that fails to be created fails the whole creation with -1.
    CCustomButton* buttons[5] = {&m_play, &m_pause, &m_reset, &m_previous, &m_next};
    for (int i = 0; i < 5; ++i) {
        if (!buttons[i]->Create(QString::fromLatin1(kButtons[i].tip), this, kButtons[i].id, kButtons[i].image))
            return -1;
    }
    // A window read with its sheet gets its texts, and its list row, once
    // its records are read.
    const bool read = ReadWithItsSheet();
    // While set, ControlsChanged returns early, so the buttons wait until LoadRecords places them
    // from the records read.
    m_bButtonsAwaitRecords = read;
    m_model->Initialise(read ? CTimerModel::Origin::Records : CTimerModel::Origin::Defaults);
    if (GetRowIndex() >= 0 && !read)
        RefreshListEntry(); // the list row shows the first texts
    return 0;
}

void CTimerWnd::OnDestroy()
{
    // Mirrors OnCreate: the model shuts down, the two hub subscriptions are dropped, then the base
    // class is torn down.
    m_model->Shutdown();
    if (CNotifyHub* app = GetAppHub())
        app->Unsubscribe(this, APP_EVENT_CLOCK_CHANGED);
    m_settings.GetHub().Unsubscribe(this, SETTINGS_EVENT_DATE_FORMAT);
    CBaseWnd::OnDestroy();
}

// ---- virtual operations of the tool window ----

int CTimerWnd::GetHelpId()
{
    switch (m_model->GetKind()) {
    case KIND_COUNT_UP: return HELP_COUNT_UP_TIMER;
    case KIND_COUNT_DOWN: return HELP_COUNT_DOWN_TIMER;
    case KIND_ALARM: return HELP_ALARM_TIMER;
    default: return 0;
    }
}

int CTimerWnd::GetSettingsBarId()
{
    switch (m_model->GetKind()) {
    case KIND_COUNT_UP: return BAR_COUNT_UP;
    case KIND_COUNT_DOWN: return BAR_COUNT_DOWN;
    case KIND_ALARM: return BAR_ALARM;
    default: return BAR_NONE;
    }
}

void CTimerWnd::UpdatePopupLabels()
{
    if (!m_model)
        return;
    // The mirror draws the labels of the timer's kind (CTimerModel::MirrorLabels).
    RepaintPopup();
}

void CTimerWnd::LayoutControls(int redraw)
{
    // The model updates its controls without a redraw; the base layout then applies the caller's
    // redraw flag.
    m_model->UpdateControls(false);
    CBaseWnd::LayoutControls(redraw);
}

int CTimerWnd::MakeCurrent()
{
    const int made = CBaseWnd::MakeCurrent();
    if (made) {
        m_model->UpdateDisplay(m_model->GetShownTime(), false, true);
        InvalidateDisplay();
    }
    return made;
}

void CTimerWnd::SetShowMilliseconds(bool show)
{
    m_model->SetShowMilliseconds(show);
    // The window goes out as lParam, so each subscriber can tell which timer changed its
    // milliseconds setting.
    m_hub.Broadcast(HUB_SOLE_EVENT, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
}

CNotifyHub& CTimerWnd::SettingsHub() const { return m_settings.GetHub(); }

void CTimerWnd::SetTickSuspended(bool suspended) { m_model->SetTickSuspended(suspended); }

bool CTimerWnd::SaveRecords(CControlFile& file, QString* error)
{
    if (!CBaseWnd::SaveRecords(file, error))
        return false;
    ISheetHost* host = GetSheetHost();
    // The model is told whether the host replicates, and reads it only when the base records were
    // saved.
    return m_model->SaveRecords(file, host && host->IsReplicating(), error);
}

bool CTimerWnd::LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error)
{
    // The tick stays suspended through the whole read; it is resumed below only outside
    // replication and sheet loads.
    m_model->SetTickSuspended(true);
    if (!CBaseWnd::LoadRecords(file, progressDialog, error)) {
        // The buttons show what stands, read or not.
        if (std::exchange(m_bButtonsAwaitRecords, false))
            ControlsChanged(false);
        return false;
    }
    // The timer's records place the buttons as they are read.
    m_bButtonsAwaitRecords = false;
    TimerLoadContext ctx;
    // Without a view, the saved and load times are both now, so the load counts no time as having
    // passed.
    ctx.savedAt = ctx.loadBegan = CMsTime::Now();
    ISheetHost* host = GetSheetHost();
    ctx.replicating = host && host->IsReplicating();
    auto* view = dynamic_cast<CWimbrellTimerView*>(host);
    ctx.preserveStatus = view ? view->PreservesReplicaStatus() : m_settings.preserveReplicateStatus();
    if (view) {
        ctx.savedAt = view->GetSavedTime();
        ctx.loadBegan = view->GetLoadTime();
        if (!ctx.countLoadedPlaying) {
            QPointer<CWimbrellTimerView> guard(view);
            // Each timer loaded running is counted at the view; the guard drops the count once the
            // view is gone.
            ctx.countLoadedPlaying = [guard] {
                if (guard)
                    guard->AddRunningTimer();
            };
        }
    }
    // On a sheet load the view catches the timers up and starts their ticks
    // once every window is loaded; anywhere else the tick starts now.
    const bool sheetRestarts = view && !ctx.replicating && GetSheetLoadHooks().restartTicks;
    const bool read = m_model->LoadRecords(file, ctx, error);
    if (!read)
        ControlsChanged(false); // a reading cut short places them for what it applied
    // While replicating, the tick is left suspended here.
    if (!ctx.replicating && !sheetRestarts)
        SetTickSuspended(false);
    ShowSettingsBar(1);
    return read;
}

bool CTimerWnd::IsCommandButtonDisabled(unsigned command) const
{
    switch (command) {
    case ID_TIMER_PLAY: return !m_model->CanPlay();
    case ID_TIMER_PAUSE: return !m_model->CanPause();
    case ID_TIMER_RESET: return !m_model->CanReset();
    case ID_TIMER_PREVIOUS: return !m_model->CanPreviousCycle();
    case ID_TIMER_NEXT: return !m_model->CanNextCycle();
    case ID_TIMER_END_ALERT: return !m_model->IsAlerted();
    default: return false;
    }
}

// ---- messages ----

void CTimerWnd::OnTimer(UINT_PTR id)
{
    // The flash timer drives the alert flashing and the tick timer the time display; any other id
    // goes to the base class.
    if (id == kTimerFlashTimer) {
        m_model->FlashStep();
        return;
    }
    if (id == kTimerTickTimer) {
        m_model->OnTick();
        return;
    }
    CBaseWnd::OnTimer(id);
}

BOOL CTimerWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_TIMER_PLAY: m_model->Play(nullptr, true); return TRUE;
    case ID_TIMER_PAUSE: m_model->Pause(nullptr); return TRUE;
    case ID_TIMER_RESET: m_model->Reset(true); return TRUE;
    case ID_TIMER_PREVIOUS: m_model->PreviousCycle(); return TRUE;
    case ID_TIMER_NEXT: m_model->NextCycle(true, true); return TRUE;
    case ID_TIMER_END_ALERT: m_model->EndAlert(); return TRUE;
    case ID_TIMER_SHOW_MS: SetShowMilliseconds(!m_model->ShowsMilliseconds()); return TRUE;
    case ID_TIMER_SLIDER: OnTimerSlider(lParam); return TRUE;
    default: return CBaseWnd::OnCommand(wParam, lParam);
    }
}

// The ribbon's slider moved: a current count-down goes to the slider's
// fraction of its duration, held there while the thumb is pressed.
void CTimerWnd::OnTimerSlider(LPARAM sliderHandle)
{
    const auto* slider = dynamic_cast<CTimerSliderWnd*>(CWnd::FromHandle(reinterpret_cast<HWND>(sliderHandle)));
    const int type = GetWndType();
    if (slider && !IsCurrent() && slider->GetNotifyState() == CTimerSliderWnd::Released) {
        // Another window became current while the thumb was held: the drag
        // ends where it left this timer, not where the thumb was let go.
        m_model->EndSliderDrag();
        return;
    }
    // Only the current window of timer or counter type, running a count-down, follows the slider.
    if (!slider || !IsCurrent() || (type != WT_TIMER && type != WT_COUNTER) || m_model->GetKind() != KIND_COUNT_DOWN)
        return;
    // The second argument is true while the thumb is still held, so the model keeps the position
    // held until release.
    m_model->SetSliderPosition(slider->GetFraction(), slider->GetNotifyState() != CTimerSliderWnd::Released);
}

BOOL CTimerWnd::PreTranslateMessage(MSG* msg)
{
    // A left press anywhere that passes through here ends a pending alert first; the press is then
    // processed as usual.
    if (msg->message == WM_LBUTTONDOWN && m_model->IsAlerted())
        m_model->EndAlert();
    return CBaseWnd::PreTranslateMessage(msg);
}

LRESULT CTimerWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // lParam carries the clock change in milliseconds.
    case WM_CLOCK_CHANGED: m_model->OnClockChanged(CMsTimeSpan::FromMilliseconds(int64_t(lParam))); return 0;
    case WM_FORMAT_CHANGED:
        if (wParam == SETTINGS_EVENT_DATE_FORMAT) {
            m_model->UpdateDurationFromSteps();
            InvalidateDisplay();
        }
        return 0;
    case WM_SHEETWND_REFRESH:
        Activate(1);
        // A nonzero wParam also ends the alert after activating the window.
        if (wParam)
            m_model->EndAlert();
        return 0;
    case WM_TIMER_WENT_OFF: OnTimerWentOff(MessagePayload().toString()); return 0;
    default: return CBaseWnd::WindowProc(msg, wParam, lParam);
    }
}

void CTimerWnd::OnTimerWentOff(const QString& text)
{
    // Owned by the timer: closing the timer (or its sheet) while the
    // question is up takes the question away with it.
    QPointer<CTimerWnd> guard(this);
    // The message box is modal, so the window may be destroyed before it returns; the guard is
    // checked after it.
    const int answer = MessageBox(this, text, ApplicationCaption(), MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES || !guard)
        return;
    if (ISheetHost* host = GetSheetHost()) {
        host->BringSheetToFront();
        // The guard is checked again, since bringing the sheet to front runs between the two
        // checks.
        if (guard)
            host->ScrollToWindow(this, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
}

bool CTimerWnd::OwnsKeyboard() const
{
    CWnd* focus = CWnd::GetFocus();
    // With no focus anywhere, keys go to the timer.
    if (!focus)
        return true;
    const auto inside = [](const CWnd* w, const CWnd* ancestor) {
        for (const CWnd* p = w; p; p = p->GetParent())
            if (p == ancestor)
                return true;
        return false;
    };
    // A rich edit or combo box outside this window keeps its typing.
    if (!inside(focus, this) && (dynamic_cast<CCustomRichEditCtrl*>(focus) || dynamic_cast<CComboBox*>(focus)))
        return false;
    // The main frame's panes leave keys to the current timer (their text
    // fields are held back above).
    if (const IToolWindowFrame* frame = GetToolWindowFrame(); frame && frame->IsInPanes(focus))
        return true;
    // The window's own title field, while it has focus, keeps its typing too.
    if (IsTitleFieldMade() && focus == GetTitleField())
        return false;
    const CWnd* view = GetParent();
    // Any other focus gives the keys to the timer only when it lies within the view.
    return view && inside(focus, view);
}

bool CTimerWnd::HandleKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    // Keys held with Ctrl or Alt are left to shortcuts.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return false;
    if (!OwnsKeyboard())
        return false;
    CWnd* focus = CWnd::GetFocus();
    // A child of this window that holds focus, other than the window itself, keeps its keys.
    if (focus && focus != this && IsChild(focus))
        return false;
    // Bit 30 of lParam, the previous key state, marks an auto-repeated press.
    const bool repeat = (msg.lParam & (LPARAM(1) << 30)) != 0;
    return m_model->HandleKey(UINT(msg.wParam), GetKeyState(VK_SHIFT) < 0, repeat);
}

bool CTimerWnd::ExportLaps(bool toFile)
{
    const bool counter = GetWndType() == WT_COUNTER;
    if (!toFile) {
        // The clipboard export shows the laps as of now; if the clipboard cannot be opened, the
        // user is told and false is returned.
        if (!SetClipboardText(m_model->BuildLapCsv(CMsTime::Now()))) {
            MessageBox(this, QStringLiteral("Kestrum could not open the clipboard. The data were not copied."),
                       QStringLiteral("Clipboard Error"), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        return true;
    }
    const QString prefix = counter ? QStringLiteral("Counter") : QStringLiteral("Laps");
    ISheetHost* host = GetSheetHost();
    // A host supplies the suggested file name; without one, MakeExportFileName builds it from the
    // prefix and title.
    CFileDialog dlg(FALSE, QStringLiteral("csv"),
                    host ? host->GetExportFileName(prefix, GetTitleText())
                         : MakeExportFileName(prefix, GetTitleText(), {}),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    QStringLiteral("Comma Separated Values (Excel) (*.csv)|*.csv|All Files (*.*)|*.*||"), this);
    if (dlg.DoModal() != IDOK)
        return false;
    // The timer went on while the dialog was open: the export shows it as it
    // is now, with what it logged meanwhile.
    const QString csv = m_model->BuildLapCsv(CMsTime::Now());
    QString error;
    // The CSV text is written in the local 8-bit encoding.
    const bool ok = CModeFile::SaveBytes(dlg.GetPathName(), csv.toLocal8Bit(), &error);
    if (!ok) {
        MessageBox(this, QStringLiteral("%1\n%2\n\nYour data have not been saved.").arg(dlg.GetPathName(), error),
                   ApplicationCaption(), MB_OK | MB_ICONEXCLAMATION);
    }
    return ok;
}

// ---- effects of the model ----

void CTimerWnd::StateChanged(int oldState, int newState)
{
    // No state signal goes out once the window is destroyed.
    if (IsWindow())
        emit stateChanged(this, oldState, newState);
}

CNotifierList& CTimerWnd::Notifiers() { return m_model->Notifiers(); }

void CTimerWnd::MarkModified(int reason)
{
    // While m_bQuiet is set, no change reaches the sheet as a modification.
    if (m_bQuiet)
        return;
    if (ISheetHost* host = GetSheetHost())
        host->MarkModified(reason);
}

void CTimerWnd::AlertedChanged(bool alerted) { emit alertedChanged(this, alerted); }

bool CTimerWnd::IsCurrentWindow() const { return IsCurrent(); }

int64_t CTimerWnd::WindowId() const { return int64_t(GetWndId().Value()); }

void CTimerWnd::SetTickTimer(int delayMs, const CMsTime& from)
{
    // The delay is kept even without a window; a negative delay stops the tick timer.
    m_nTickDelay = delayMs;
    if (!IsWindow())
        return;
    if (delayMs < 0) {
        KillTimer(kTimerTickTimer);
        return;
    }
    // Armed for the boundary itself, not for a delay counted from now: the
    // time spent since `from` was read makes the tick no later. A `from` in
    // the future (a play or start time set ahead) counts from now.
    const int64_t fromMs = std::min(from.seconds * 1000 + from.milliseconds, ClockNow().TotalMilliseconds());
    SetPreciseTimer(kTimerTickTimer, MonotonicDeadlineNs(ClockReading::FromMilliseconds(fromMs + delayMs)));
}

void CTimerWnd::CountUpStartChanged(const CMsTime& start)
{
    // The settings bar showing this timer shows its new start at once.
    IToolWindowFrame* frame = GetToolWindowFrame();
    CKestrumPane* pane = frame ? frame->GetSettingsPane() : nullptr;
    auto* bar = pane ? dynamic_cast<CCountUpBar*>(pane->FindBar(GetSettingsBarId())) : nullptr;
    if (bar && bar->GetTargetWnd() == this)
        bar->SetStartTime(start);
}

void CTimerWnd::CollectMissedEnds(const std::function<void(IPastAlertCollector&)>& record)
{
    CollectMissedEndsIntoSheet(*this, record);
}

void CTimerWnd::AlarmMovedOn(const CMsTime&)
{
    // The settings bar showing this alarm shows the day it goes off next.
    IToolWindowFrame* frame = GetToolWindowFrame();
    CKestrumPane* pane = frame ? frame->GetSettingsPane() : nullptr;
    auto* bar = pane ? dynamic_cast<CAlarmBar*>(pane->FindBar(GetSettingsBarId())) : nullptr;
    if (bar && bar->GetTargetWnd() == this)
        bar->ShowNextAlarmDay(this);
}

void CTimerWnd::SetFlashTimer(bool run)
{
    if (!IsWindow())
        return;
    if (run)
        SetTimer(kTimerFlashTimer, FLASH_TIMER_MS);
    else
        KillTimer(kTimerFlashTimer);
}

void CTimerWnd::FillListCells(CKestrumListEntry& row)
{
    // At most seven cells are filled; a shorter row gets only its own cells.
    const size_t cells = std::min(row.m_cells.size(), size_t(7));
    for (size_t i = 0; i < cells; ++i)
        row.m_cells[i] = m_model->Text(int(i));
}

void CTimerWnd::DisplayChanged(bool refreshListRow)
{
    // The mirror texts and progress are cached in the window and pushed to the popped row when one
    // exists.
    for (int i = 0; i < 6; ++i)
        m_popupTexts[i] = m_model->MirrorText(i);
    m_dPopupProgress = m_model->Progress();
    if (m_pPopChild)
        m_pPopChild->SetMirrorTexts(m_popupTexts, m_dPopupProgress);
    if (refreshListRow && IsWindow())
        RefreshListEntry();
    RedrawChangedDisplay();
}

void CTimerWnd::FlashChanged()
{
    InvalidateDisplay();
    if (IsWindow())
        UpdateWindow();
    RepaintPopup();
}

void CTimerWnd::StepRowsChanged()
{
    // The settings bar's rows mark the current step.
    if (CCountDownBar* bar = CCountDownBar::ShowingTimer(this))
        bar->DurationPanel().RepaintRows();
}

void CTimerWnd::ControlsChanged(bool redraw)
{
    // Nothing is placed before the buttons exist, nor while they wait for the records.
    if (!IsWindow() || !m_play.IsWindow() || m_bButtonsAwaitRecords)
        return;
    ++g_buttonPlacements;
    const TimerButtons& b = m_model->Buttons();
    const CRect d = DisplayRect();
    const auto place = [this](CCustomButton& button, const TimerButton& spec, const CRect* rect, int row) {
        PlaceControl(&button, rect, row, spec.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW,
                     spec.enabled ? CCustomButton::Normal : CCustomButton::Disabled);
    };
    const bool expanded = GetExpandState() == EXPAND_FULL;
    // Previous and Next sit to the right of the display rectangle, each 23 px wide and 20 px high,
    // starting 9 px and 36 px past its right edge.
    const CRect prev(d.right + 9, d.top + 23, d.right + 32, d.top + 43);
    const CRect next(d.right + 36, d.top + 23, d.right + 59, d.top + 43);
    TimerButton p = b.previous, n = b.next;
    // Previous and Next are shown only in the full expand state, whatever the model says.
    p.shown = p.shown && expanded;
    n.shown = n.shown && expanded;
    place(m_previous, p, &prev, 0);
    place(m_next, n, &next, 0);
    // A fully expanded count-down puts Reset on row 2; otherwise it takes the model's row.
    const int resetRow = m_model->GetKind() == KIND_COUNT_DOWN && expanded ? 2 : b.reset.row;
    place(m_reset, b.reset, nullptr, resetRow);
    place(m_play, b.play, nullptr, 0);
    place(m_pause, b.pause, nullptr, 0);
    // Only the reset button's text depends on the kind; an alarm keeps whatever text it has.
    if (m_model->GetKind() == KIND_COUNT_UP)
        m_reset.SetWindowText(QStringLiteral("Reset (Backspace)"));
    else if (m_model->GetKind() == KIND_COUNT_DOWN)
        m_reset.SetWindowText(QStringLiteral("Return to Start (Backspace)"));
    // The mirror in the popped window shows the same buttons.
    if (m_pPopChild)
        m_pPopChild->RepaintMirror();
    if (redraw)
        InvalidateDisplay();
}

int CTimerWnd::ButtonPlacements() { return g_buttonPlacements; }

void CTimerWnd::SetAlertingMarks(bool on)
{
    if (m_bAlertingMarks == on)
        return;
    m_bAlertingMarks = on;
    if (IsWindow())
        RefreshListEntry();
}

void CTimerWnd::FlashTaskbar()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        Taskbar::FlashWindow(app->m_pMainWnd);
}

void CTimerWnd::ShowBubble(const QString& title, const QString& text)
{
    ShowNotifyBubble(title, text, this, m_settings);
}

void CTimerWnd::PlaySound(const CSoundFlashInfo& settings)
{
    QString error;
    if (!m_player.PlayAlert(settings, m_model->Defaults(), &error))
        emit soundFailed(error);
}

// Posted rather than asked at once, so the question comes up after the model's call returns,
// through WM_TIMER_WENT_OFF.
void CTimerWnd::AskQuestion(const QString& text) { PostMessage(WM_TIMER_WENT_OFF, 0, 0, QVariant(text)); }

const CSmtpHostInfo* CTimerWnd::Account() const { return m_pAccount; }

void CTimerWnd::QueueJob(CEmailThread* job, const CMsTime& due, CMsTime& lastDue)
{
    // With no receiver connected, the job is deleted here, since no slot would take it.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CTimerWnd::notificationReady))) {
        delete job;
        return;
    }
    emit notificationReady(this, job, due, lastDue);
}

void CTimerWnd::PostMessageText(const QString& text) { emit messagePosted(text); }

void CTimerWnd::RecordAdded(CLapData* record)
{
    // A null record emits nothing.
    if (record)
        emit lapRecordAdded(this, record);
}

void CTimerWnd::LapsChanged()
{
    // A window read with its sheet has its log from the file and no pane
    // shows it yet: the laps pane shows the window the sheet makes current
    // once every window is read, and filling it for each window read in
    // between is work nobody sees. (A copy made by replication is shown as
    // it is made.)
    if (ReadWithItsSheet())
        return;
    emit lapsChanged(this);
}

bool CTimerWnd::ReadWithItsSheet() const
{
    const ISheetHost* host = GetSheetHost();
    // True only while the host loads a sheet and does not replicate.
    return host && host->IsLoading() && !host->IsReplicating();
}

void CTimerWnd::SliderChanged(double fraction, bool alerted, bool paused)
{
    emit progressChanged(fraction, alerted, paused);
}
