/*
 * Lets the user choose a count-up timer's start date on a calendar and its time of day in a time
 * selector, and writes that start into the timer. CCountUpDateWnd holds the calendar, the selector
 * and two start buttons, and passes date, time-entry and button messages up to its parent, the
 * CCountUpBar. The bar treats each of those messages as a user edit and applies it to the timer.
 * The bar also remembers the window the panel was filled for (m_shown) and what the panel read
 * back after filling (m_panelShown). When the target window changes, it uses these to apply a
 * pending edit to the old window before refilling the panel from the new one.
 */
#include "timers/CountUpDateWnd.h"

#include "controls/RichEditCtrl.h"
#include "core/AlarmCalendar.h"
#include "foundation/KestrumMessages.h"
#include "shell/SheetHost.h"
#include "timers/TimerWnd.h"

namespace {

// Keeps only the local calendar date of the time's seconds; the hour, minute and second that
// LocalDateOf also yields are discarded.
CivilDate DateOf(const CMsTime& t)
{
    CivilDate d;
    int h, m, s;
    LocalDateOf(t.seconds, d, h, m, s);
    return d;
}

} // namespace

// The states come from ComputeDayStates around m_bold, the date last selected here or set by
// SetStartDate, so RefreshDayStates has to follow any change to m_bold.
std::vector<uint32_t> CStartDateCal::GetDayStates(int year, int month, int count)
{
    return ComputeDayStates(year, month, count, m_bold, nullptr);
}

void CStartDateCal::OnSelect(const CivilDate& date)
{
    // m_bold changes before the refresh so the redrawn states already use the new date.
    m_bold = date;
    RefreshDayStates();
    // SendMessage is synchronous: the panel forwards the message to the bar, which applies the new
    // start before OnSelect returns.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DATE_SELECTION_CHANGED, 0, 0);
}

CCountUpDateWnd::CCountUpDateWnd() : m_time(std::make_unique<CTimeSelectorWnd>())
{
    SetTitle(QStringLiteral("Start Date & Time"));
    // The label is set here, before OnCreate creates the selector window.
    m_time->m_strLabel = QStringLiteral("Start Time:");
}

CCountUpDateWnd::~CCountUpDateWnd() = default;

int CCountUpDateWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    // Any failure (base, calendar, selector or either button) returns -1 so creation is aborted;
    // the 160x25 button rects are replaced by Layout.
    if (!m_cal.Create(this, 1) || !m_time->Create(this))
        return -1;
    if (!m_specified.Create(QStringLiteral("Start at Specified Time"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 25),
                            this, ID_COUNTUP_START_SPECIFIED) ||
        !m_now.Create(QStringLiteral("Start at Current Time"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 25), this,
                      ID_COUNTUP_START_NOW))
        return -1;
    // In the order they stand: the calendar, the time fields below it, then
    // the two buttons under them.
    m_tabOrder.Add(&m_cal);
    m_time->AppendTabStops(m_tabOrder);
    m_tabOrder.Add(&m_specified);
    m_tabOrder.Add(&m_now);
    m_tabOrder.SetOwner(this);
    return 0;
}

BOOL CCountUpDateWnd::PreTranslateMessage(MSG* msg)
{
    // A Tab key that the list handles is consumed here, so the base class never sees it.
    if (m_tabOrder.HandleTabKey(msg))
        return TRUE;
    return CKestrumWnd::PreTranslateMessage(msg);
}

void CCountUpDateWnd::Layout(int width)
{
    if (!IsWindow())
        return;
    // A collapsed panel keeps only the base layout; its child controls are not moved.
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    const int top = GetCaptionHeight() + 1;
    // Example at width 300: the calendar goes to x 10, is max(kMinWidth, 280) wide, and is
    // MinHeight()+10 tall just below the caption.
    const int calHeight = CInfoWndCal::MinHeight() + 10;
    m_cal.SetWindowPos(nullptr, 10, top, std::max(CInfoWndCal::kMinWidth, width - 20), calHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    m_cal.Invalidate();
    const int selectorTop = top + calHeight + 10;
    // The selector reports the height it needs for the given width, so it is laid out before it is
    // positioned.
    const int selectorHeight = m_time->Layout(width - 20);
    m_time->SetWindowPos(nullptr, 10, selectorTop, width - 20, selectorHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    int x = (width - 160) / 2, w = 160;
    // Buttons are 160 wide and centred; at width 170, x would be 5, so they become 150 wide with
    // 10-pixel margins instead.
    if (x <= 9) {
        x = 10;
        w = width - 20;
    }
    const int first = selectorTop + selectorHeight + 10;
    m_specified.SetWindowPos(nullptr, x, first, w, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    m_now.SetWindowPos(nullptr, x, first + 30, w, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    // The panel ends 65 below the first button: two 25-high buttons 30 apart, plus 10 below the
    // second.
    SetWindowPos(nullptr, 0, 0, width, first + 65, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCountUpDateWnd::SetStartDate(const CMsTime& time, ITimerMsSource* timer)
{
    // A time of exactly zero seconds and zero milliseconds counts as unset and shows the current
    // time.
    const CMsTime t = time.seconds == 0 && time.milliseconds == 0 ? CMsTime::Now() : time;
    // Stored so GetStartTime can recognise fields that still show this instant.
    m_shown = t;
    m_cal.m_bold = DateOf(t);
    m_cal.SetSelection(m_cal.m_bold);
    m_cal.RefreshDayStates();
    // The timer, if given, decides how the tenths are shown.
    m_time->SetTime(timer, t.seconds, t.milliseconds);
}

CMsTime CCountUpDateWnd::GetStartTime() const
{
    const CivilDate d = m_cal.Selection();
    const CTimeOfDay t = m_time->GetTime();
    CMsTime out;
    // The entered milliseconds are reduced with TenthsOf, so the result carries what the fields
    // can show.
    out.SetDateTime(d.year, d.month, d.day, t.hour, t.minute, t.second, TenthsOf(t.milliseconds));
    if (out.seconds == 0)
        return out; // fields out of range
    // While the fields show what the panel was filled with, the start stays
    // that instant (in the repeated hour of a fall-back change one wall time
    // is two instants). Another entry is when the clock last showed it.
    CivilDate shownDay;
    int h = 0, m = 0, s = 0;
    // The match uses day numbers from DaysFromCivil plus h/m/s. On a match only the seconds come
    // from m_shown, while the milliseconds stay those entered. Example: if the panel was filled
    // with the second 01:30:00 of a fall-back day and left unchanged, that second instant is kept,
    // not whichever one SetDateTime chose.
    if (LocalDateOf(m_shown.seconds, shownDay, h, m, s) && DaysFromCivil(shownDay) == DaysFromCivil(d) && h == t.hour &&
        m == t.minute && s == t.second)
        out.seconds = m_shown.seconds;
    else
        out = LocalInstantSince(d, t.hour, t.minute, t.second, out.milliseconds, CMsTime::Now());
    return out;
}

BOOL CCountUpDateWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Both buttons map to one WM_COUNTUP_START_MODE message, with COUNTUP_START_GIVEN or
    // COUNTUP_START_NOW in wParam. The command counts as handled even without a parent.
    const UINT id = LOWORD(wParam);
    if (id == ID_COUNTUP_START_SPECIFIED || id == ID_COUNTUP_START_NOW) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COUNTUP_START_MODE, id == ID_COUNTUP_START_SPECIFIED ? COUNTUP_START_GIVEN : COUNTUP_START_NOW, 0);
        return TRUE;
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

LRESULT CCountUpDateWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The calendar's date notification and the selector's time entry arrive here because this
    // panel is their parent. They go on to the bar, and the bar's return value is passed back;
    // with no parent the result is 0.
    if (msg == WM_DATE_SELECTION_CHANGED || msg == WM_APPLY_TIME_ENTRY) {
        if (CWnd* parent = GetParent())
            return parent->SendMessage(msg, wParam, lParam);
        return 0;
    }
    return CKestrumWnd::WindowProc(msg, wParam, lParam);
}

// --- Bar -------------------------------------------------------------------------------------

CCountUpBar::CCountUpBar()
{
    m_strTitle = QStringLiteral("Count Up Settings");
    // COUNTUP_BAR_ID is 365.
    m_nControlId = COUNTUP_BAR_ID;
}

// Only the date panel is registered for this bar.
void CCountUpBar::RegisterPanels() { m_panels.push_back(&m_date); }

int CCountUpBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    // The panel is a bordered child with control id 0; its 200x300 rect is replaced once it is
    // laid out.
    return m_date.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 300), this, 0) ? 0 : -1;
}

void CCountUpBar::SetTargetWnd(CWnd* target)
{
    // m_shown is a QPointer, so a window destroyed since it was shown reads as null and nothing is
    // committed or applied to it.
    if (m_shown && m_shown.data() != target) {
        // A time field still being typed in gives its entry first, as
        // leaving it does.
        if (auto* field = dynamic_cast<CCustomRichEditCtrl*>(CWnd::GetFocus()); field && m_date.IsChild(field))
            field->CommitEntry();
        // A field left by the click that chose the other window tells the
        // bar only afterwards: a date and time that differ from those the
        // panel was filled with are the user's edit all the same.
        if (m_date.GetStartTime() != m_panelShown)
            m_bEdited = true;
    }
    // Only an edit the user made reaches the window it was made for, and
    // only while that window exists: switching windows changes nothing.
    if (m_shown && m_shown.data() != target && m_bEdited)
        ApplyStartTime();
    // Cleared whether or not an edit was applied, so an edit never carries over to the next
    // window.
    m_bEdited = false;
    CBarBaseWnd::SetTargetWnd(target);
    // Updated only after ApplyStartTime has used the old window.
    m_shown = target;
    // A target that is not a timer leaves the panel showing what it had.
    if (auto* timer = dynamic_cast<CTimerWnd*>(target))
        SetStartTime(timer->Model().GetStartTime());
}

void CCountUpBar::SetStartTime(const CMsTime& time)
{
    // Reads m_pTargetWnd, which the base SetTargetWnd sets, so this must run after that call.
    auto* timer = dynamic_cast<CTimerWnd*>(m_pTargetWnd);
    if (!timer)
        return;
    m_start = time;
    m_date.SetStartDate(time, timer);
    // Read back from the panel (tenths, and now for a zero time) so SetTargetWnd compares against
    // what the fields actually show, not against the raw start.
    m_panelShown = m_date.GetStartTime();
}

void CCountUpBar::ApplyStartTime()
{
    // Writes to m_shown, the window the panel's values were filled for, rather than the bar's
    // current target.
    auto* timer = dynamic_cast<CTimerWnd*>(m_shown.data());
    if (!timer)
        return;
    const CMsTime start = m_date.GetStartTime();
    // The panel shows tenths: an unchanged entry leaves the timer alone.
    if (start.seconds == m_start.seconds && start.milliseconds == TenthsOf(m_start.milliseconds))
        return;
    m_start = start;
    m_panelShown = start;
    // Sets the model first, then marks the settings modified and redraws the timer's display.
    timer->Model().SetStartTime(m_start);
    timer->MarkModified(MOD_TIMER_SETTINGS);
    timer->InvalidateDisplay();
    m_bEdited = false;
}

void CCountUpBar::OnStartMode(bool specified)
{
    auto* timer = dynamic_cast<CTimerWnd*>(m_shown.data());
    if (!timer)
        return;
    // Either mode resets the timer first, so it restarts from a clean state.
    timer->Reset();
    if (specified) {
        const CMsTime start = m_date.GetStartTime();
        // The specified start goes into both RestartTiming and Play, and also becomes the model's
        // stored start time.
        timer->Model().RestartTiming(true, &start);
        timer->Model().SetStartTime(start);
        timer->MarkModified(MOD_TIMER_SETTINGS);
        timer->Model().Play(&start, false);
    } else {
        timer->MarkModified(MOD_TIMER_SETTINGS);
        timer->Play();
    }
    m_bEdited = false;
    // The panel is refilled from the model's start, so after "Start at Current Time" it shows the
    // instant the timer actually started.
    SetStartTime(timer->Model().GetStartTime());
}

LRESULT CCountUpBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_APPLY_TIME_ENTRY:
    case WM_DATE_SELECTION_CHANGED:
        // Each date pick or time entry counts as a user edit and is applied at once.
        m_bEdited = true;
        ApplyStartTime();
        return 0;
    case WM_COUNTUP_START_MODE: OnStartMode(wParam == COUNTUP_START_GIVEN); return 0;
    default: return CBarBaseWnd::WindowProc(msg, wParam, lParam);
    }
}
