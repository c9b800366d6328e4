/*
 * Builds the "Counter Options" panel, which has two check boxes, and settings bars for counter
 * windows with a count-up, count-down or alarm timer, or with none. The counter bars with a timer
 * put the options panel ahead of their timer panels. Clicking a box sends both boxes' states to
 * the counter that the tool frame currently shows. Changing a bar's target fills the boxes from
 * that counter's model. RegisterCounterBars registers the bar factories by control id, and
 * OfferKeyToCounterWindow passes key presses to a counter window.
 */
#include "timers/CounterBars.h"

#include "platform/system/UiServices.h"
#include "shell/KestrumPane.h"
#include "shell/SheetHost.h"
#include "timers/AdvCounterWnd.h"

CCounterOptionsWnd::CCounterOptionsWnd() { SetTitle(QStringLiteral("Counter Options")); }

int CCounterOptionsWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    // Both boxes start 36 high; Layout resizes them to their wrapped labels.
    if (!m_lock.Create(QStringLiteral("Lock counter keyboard keys when timer is stopped, paused, or ended"),
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 200, 36), this, IDC_COUNTER_LOCK) ||
        !m_reverse.Create(QStringLiteral("Reverse increase/decrease keyboard keys (useful for some laser-pointers)"),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 200, 36), this, IDC_COUNTER_REVERSE))
        return -1;
    return 0;
}

void CCounterOptionsWnd::Layout(int width)
{
    if (!IsWindow())
        return;
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    // Boxes are stacked from 10 below the caption, with 10 pixels after each.
    int y = GetCaptionHeight() + 10;
    for (CStandardCheckBox* box : {&m_lock, &m_reverse}) {
        // A hidden box is skipped without advancing y, so a box after it moves up into its place.
        if (box == &m_lock ? m_bHideLock : m_bHideReverse) {
            box->ShowWindow(SW_HIDE);
            continue;
        }
        box->ShowWindow(SW_SHOWNA);
        // Sized to its label, word-wrapped within the panel.
        const CPoint at(10, y);
        // The wrap width never drops below 40: at panel width 30, width-22 is 8, so 40 is used.
        box->SizeToText(std::max(40, width - 22), &at, DT_LEFT | DT_WORDBREAK);
        y += box->GetClientRect().Height() + 10;
    }
    // The panel's height is y, which includes the 10-pixel gap after the last visible box.
    SetWindowPos(nullptr, 0, 0, width, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCounterOptionsWnd::SetHidden(bool hideLock, bool hideReverse)
{
    m_bHideLock = hideLock;
    m_bHideReverse = hideReverse;
    // Lays out again at the current width so the hide takes effect at once.
    Layout(width());
}

void CCounterOptionsWnd::SetOptions(bool lock, bool reverse)
{
    m_reverse.SetCheck(reverse);
    // Each box is invalidated so its new mark is drawn.
    m_reverse.Invalidate();
    m_lock.SetCheck(lock);
    m_lock.Invalidate();
}

BOOL CCounterOptionsWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_COUNTER_LOCK || id == IDC_COUNTER_REVERSE) {
        IToolWindowFrame* frame = GetToolWindowFrame();
        // The counter is taken from the frame's current window, not from the bar's target, and
        // both marks are sent together whichever box was clicked. With no frame or no counter
        // nothing changes, but the command is still consumed.
        if (auto* counter = frame ? dynamic_cast<CAdvCounterWnd*>(frame->GetCurrentWindow()) : nullptr)
            counter->SetCounterOptions(m_lock.GetCheck(), m_reverse.GetCheck());
        return TRUE;
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

void ShowCounterOptions(CCounterOptionsWnd& panel, CWnd* target)
{
    // A target that is not a counter leaves the boxes as they were.
    if (auto* counter = dynamic_cast<CAdvCounterWnd*>(target))
        panel.SetOptions(counter->Model().LocksLapKeys(), counter->Model().ReversesLapKeys());
}

namespace {
template <class Bar>
int CreateOptions(Bar* bar, CCounterOptionsWnd& options)
{
    // The options panel is created as a child of the bar with id 9, and the result is returned as
    // an OnCreate value: 0 on success, -1 on failure.
    return options.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 100), bar, 9) ? 0 : -1;
}
} // namespace

CCountUpCounterBar::CCountUpCounterBar()
{
    m_strTitle = QStringLiteral("Counter with Count Up Timer");
    // 368 is the id this bar is registered under in RegisterCounterBars.
    m_nControlId = 368;
}
void CCountUpCounterBar::RegisterPanels()
{
    // Pushed before the base's panels so the options come first in the bar.
    m_panels.push_back(&m_options);
    CCountUpBar::RegisterPanels();
}
int CCountUpCounterBar::OnCreate(LPCREATESTRUCT cs)
{
    // The options panel is created only after the base bar has been created.
    return CCountUpBar::OnCreate(cs) == -1 ? -1 : CreateOptions(this, m_options);
}
void CCountUpCounterBar::SetTargetWnd(CWnd* target)
{
    // The base fills its timer panels first; the options are filled from the same target
    // afterwards.
    CCountUpBar::SetTargetWnd(target);
    ShowCounterOptions(m_options, target);
}

CCountDownCounterBar::CCountDownCounterBar()
{
    m_strTitle = QStringLiteral("Counter with Count Down Timer");
    m_nControlId = 369;
}
void CCountDownCounterBar::RegisterPanels()
{
    m_panels.push_back(&m_options);
    CCountDownBar::RegisterPanels();
}
int CCountDownCounterBar::OnCreate(LPCREATESTRUCT cs)
{
    return CCountDownBar::OnCreate(cs) == -1 ? -1 : CreateOptions(this, m_options);
}
void CCountDownCounterBar::SetTargetWnd(CWnd* target)
{
    CCountDownBar::SetTargetWnd(target);
    ShowCounterOptions(m_options, target);
}

CAlarmCounterBar::CAlarmCounterBar()
{
    m_strTitle = QStringLiteral("Counter with Alarm Timer");
    m_nControlId = 455;
}
void CAlarmCounterBar::RegisterPanels()
{
    // A counter's alarm offers no "Alerts...": Other Settings is not stacked.
    m_panels.push_back(&m_options);
    // CAlarmBar::RegisterPanels is not called; the alarm panels are listed here directly.
    m_panels.push_back(&m_date);
    m_panels.push_back(&m_notify);
}
int CAlarmCounterBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CAlarmBar::OnCreate(cs) == -1)
        return -1;
    // m_other is created by the base but is not registered here, so it is hidden.
    m_other.ShowWindow(SW_HIDE);
    return CreateOptions(this, m_options);
}
void CAlarmCounterBar::SetTargetWnd(CWnd* target)
{
    CAlarmBar::SetTargetWnd(target);
    ShowCounterOptions(m_options, target);
}

CNoTimerOptionsBar::CNoTimerOptionsBar() : CNoTimerCounterBar(std::make_unique<CCounterOptionsWnd>()) {}
void CNoTimerOptionsBar::SetTargetWnd(CWnd* target)
{
    CNoTimerCounterBar::SetTargetWnd(target);
    // The cast holds because the constructor passed a CCounterOptionsWnd as the base's options
    // panel.
    ShowCounterOptions(static_cast<CCounterOptionsWnd&>(*m_pOptions), target);
}

void RegisterCounterBars(const NotifyPanelConnector& connect)
{
    CKestrumPane::RegisterBar(368, [] { return std::make_unique<CCountUpCounterBar>(); });
    // Only the count-down and alarm counter bars are passed through WithNotifyPanel, so `connect`
    // reaches only their notification panels.
    CKestrumPane::RegisterBar(369,
                              [connect] { return WithNotifyPanel(std::make_unique<CCountDownCounterBar>(), connect); });
    CKestrumPane::RegisterBar(455,
                              [connect] { return WithNotifyPanel(std::make_unique<CAlarmCounterBar>(), connect); });
    CKestrumPane::RegisterBar(378, [] { return std::make_unique<CNoTimerOptionsBar>(); });
}

bool OfferKeyToCounterWindow(CWnd* current, UINT key, UINT repeat, UINT flags)
{
    auto* counter = dynamic_cast<CAdvCounterWnd*>(current);
    // Returning false for a non-counter lets the caller offer the key elsewhere.
    if (!counter)
        return false;
    (void)repeat;
    const bool autoRepeat = (flags & 0x4000) != 0; // bit 30 of the key message's lParam
    // The high bit of GetKeyState means the key is down; Alt is VK_MENU.
    const bool ctrlOrAlt = (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000);
    return counter->HandleCounterKey(key, GetKeyState(VK_SHIFT) & 0x8000, ctrlOrAlt, autoRepeat);
}
