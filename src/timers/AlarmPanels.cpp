/*
 * Implements the alarm's settings bar: a calendar whose bold days and weekday flags describe the
 * alarm, a date panel with weekday boxes and a time selector, a panel that opens the alerts
 * dialog, and the bar that carries field changes into the current alarm timer. Calendar and box
 * changes travel upward as WM_DATE_SELECTION_CHANGED, and time entries as WM_APPLY_TIME_ENTRY; the
 * date panel forwards both to the bar, whose ApplyToTimer reads the fields. LoadFromTimer fills
 * the fields from the timer and records them in m_shown. ApplyToTimer then changes the alarm only
 * when the fields differ from that record.
 */
#include "timers/AlarmPanels.h"

#include "core/AlarmCalendar.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "shell/AppSettings.h"
#include "shell/KestrumPane.h"
#include "shell/SheetHost.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/CounterBars.h"
#include "timers/CountDownPanels.h"
#include "timers/CountUpDateWnd.h"
#include "timers/TimerWnd.h"

namespace {

// The boxes in their order of creation: Monday .. Sunday.
const char* const kBoxNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// Where each box sits: (column, row) for Monday .. Sunday.
const int kBoxPlace[7][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}};
// Layout puts the two box columns 100 pixels apart and the rows one box height apart.
constexpr int kBoxWidth = 90;
constexpr int kBoxHeight = 18;

// The frame's current window, or null when there is no frame or that window is not a timer.
CTimerWnd* CurrentTimerWindow()
{
    IToolWindowFrame* frame = GetToolWindowFrame();
    return frame ? dynamic_cast<CTimerWnd*>(frame->GetCurrentWindow()) : nullptr;
}

// The local calendar date of now; the time of day is read and dropped.
CivilDate Today()
{
    CivilDate d;
    int h, m, s;
    LocalDateOf(CMsTime::Now().seconds, d, h, m, s);
    return d;
}

// The alarm that a calendar day and a time of day make. A time that the
// clock skips that day (a spring-forward change) is the moment of the change,
// and a time it shows twice (a fall-back change) its first showing, as a
// repeating alarm takes them; fields out of range give the zero time.
CMsTime AlarmAt(const CivilDate& day, int hour, int minute, int second, int milliseconds)
{
    CMsTime t;
    t.SetDateTime(day.year, day.month, day.day, hour, minute, second, milliseconds);
    // SetDateTime leaves the seconds at zero for out-of-range fields, so only a valid time is
    // resolved again through LocalInstant; the milliseconds stay as SetDateTime set them.
    if (t.seconds != 0)
        t.seconds = LocalInstant(CivilFromDays(DaysFromCivil(day)), hour, minute, second);
    return t;
}

} // namespace

// Boxes 320..326 run Monday..Sunday, so Monday gives (0+1)%7 = 1 and Sunday gives 7%7 = 0; any
// other id gives -1.
int WeekdayOfBox(UINT id)
{
    return id >= IDC_ALARM_MONDAY && id <= IDC_ALARM_SUNDAY ? int(id - IDC_ALARM_MONDAY + 1) % 7 : -1;
}

// Each nonzero flag sets its bit: Monday and Friday (indices 1 and 5) give 2 + 32 = 34. A mask of
// 0 means no weekday repeats.
int WeekdayMask(const std::array<int, 7>& flags)
{
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (flags[size_t(i)])
            mask |= 1 << i;
    return mask;
}

// --- Calendar ---------------------------------------------------------------------------------

void CAlarmCal::SetAlarmDate(const CivilDate& date, const int* weekdays)
{
    // Flags are reduced to 0 or 1, and null leaves them all cleared; HasWeekdays follows from the
    // mask, so all-zero flags count as none.
    m_weekdays.fill(0);
    if (weekdays)
        for (int i = 0; i < 7; ++i)
            m_weekdays[size_t(i)] = weekdays[i] ? 1 : 0;
    m_bHasWeekdays = WeekdayMask(m_weekdays) != 0;
    m_date = date.year < 1970 ? Today() : date;
    RefreshDayStates();
}

void CAlarmCal::SetWeekday(int index, int value)
{
    if (index < 0 || index > 6)
        return;
    m_weekdays[size_t(index)] = value ? 1 : 0;
    // SetAlarmDate clears m_weekdays before it reads the flags it is given, so it must get a copy;
    // passing m_weekdays.data() directly would read back all zeros.
    std::array<int, 7> flags = m_weekdays;
    SetAlarmDate(m_date, flags.data());
}

std::vector<uint32_t> CAlarmCal::GetDayStates(int year, int month, int count)
{
    // Weekday flags reach the day states only while at least one is set; otherwise only the alarm
    // date is marked.
    return ComputeDayStates(year, month, count, m_date, m_bHasWeekdays ? m_weekdays.data() : nullptr);
}

void CAlarmCal::OnSelect(const CivilDate& date)
{
    // A chosen date makes the alarm a one-time alarm.
    SetAlarmDate(date, nullptr);
    // The date panel syncs its boxes on this message and passes it to the bar, which applies it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DATE_SELECTION_CHANGED, 0, 0);
}

void CAlarmCal::OnLButtonDown(UINT flags, CPoint point)
{
    // Capture keeps the release coming to the calendar even off the window, so a heading press is
    // always ended in OnLButtonUp.
    m_bHeadingPress = HitTest(point).part == HIT_DAY_HEADING;
    if (m_bHeadingPress)
        SetCapture();
    CInfoWndCal::OnLButtonDown(flags, point);
}

void CAlarmCal::OnLButtonUp(UINT flags, CPoint point)
{
    // Toggles the weekday under the release point, which need not be the heading that was pressed;
    // a release off any heading toggles nothing.
    if (m_bHeadingPress && CWnd::GetCapture() == this) {
        ReleaseCapture();
        const Hit hit = HitTest(point);
        if (hit.part == HIT_DAY_HEADING) {
            SetWeekday(hit.weekday, !m_weekdays[size_t(hit.weekday)]);
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_DATE_SELECTION_CHANGED, 0, 0);
        }
    }
    // Cleared on every release, and the base handler always runs as well.
    m_bHeadingPress = false;
    CInfoWndCal::OnLButtonUp(flags, point);
}

// --- Alarm Date & Time ---------------------------------------------------------------------------

CAlarmDateWnd::CAlarmDateWnd() : m_time(std::make_unique<CTimeSelectorWnd>())
{
    SetTitle(QStringLiteral("Alarm Date & Time"));
    m_time->m_strLabel = QStringLiteral("Alarm Time:");
}

CAlarmDateWnd::~CAlarmDateWnd() = default;

int CAlarmDateWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_cal.Create(this, IDC_ALARM_CALENDAR))
        return -1;
    for (int i = 0; i < 7; ++i) {
        // Boxes are created Monday..Sunday with ids 320..326 but stored by weekday index, so
        // Monday lands at index 1 and Sunday at 0.
        CStandardCheckBox& box = m_boxes[size_t(WeekdayOfBox(IDC_ALARM_MONDAY + UINT(i)))];
        if (!box.Create(QString::fromLatin1(kBoxNames[i]), WS_CHILD | WS_VISIBLE, CRect(0, 0, kBoxWidth, kBoxHeight),
                        this, IDC_ALARM_MONDAY + UINT(i)))
            return -1;
    }
    if (!m_time->Create(this))
        return -1;
    // In the order they stand: the calendar, the weekdays under "Every:"
    // (Monday to Sunday, down the columns), then the time fields.
    m_tabOrder.Add(&m_cal);
    for (int i = 0; i < 7; ++i)
        m_tabOrder.Add(&m_boxes[size_t(WeekdayOfBox(IDC_ALARM_MONDAY + UINT(i)))]);
    m_time->AppendTabStops(m_tabOrder);
    m_tabOrder.SetOwner(this);
    return 0;
}

BOOL CAlarmDateWnd::PreTranslateMessage(MSG* msg)
{
    // The tab order list takes Tab first, moving focus across the calendar, boxes and time fields.
    if (m_tabOrder.HandleTabKey(msg))
        return TRUE;
    return CKestrumWnd::PreTranslateMessage(msg);
}

void CAlarmDateWnd::Layout(int width)
{
    if (!IsWindow())
        return;
    // Collapsed, the base layout alone applies and none of the controls below is placed.
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    const int top = GetCaptionHeight() + 1;
    // The calendar spans the width less 10-pixel margins, never narrower than its minimum width.
    m_cal.SetWindowPos(nullptr, 10, top, std::max(CInfoWndCal::kMinWidth, width - 20), CInfoWndCal::MinHeight(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // Centers a 180-pixel block: width 300 gives left 60, so the Monday column sits at x 60 and
    // the Friday column at x 160.
    const int left = std::max(10, (width - 180) / 2);
    const int firstRow = top + CInfoWndCal::MinHeight() + 28;
    int thursdayBottom = firstRow;
    for (int i = 0; i < 7; ++i) {
        const int x = left + kBoxPlace[i][0] * 100;
        const int y = firstRow + kBoxPlace[i][1] * kBoxHeight;
        m_boxes[size_t(WeekdayOfBox(IDC_ALARM_MONDAY + UINT(i)))].SetWindowPos(nullptr, x, y, kBoxWidth, kBoxHeight,
                                                                               SWP_NOZORDER | SWP_NOACTIVATE);
        // Thursday, in row 3, has the lowest bottom, firstRow + 4 × 18; the time selector goes 10
        // pixels below it.
        thursdayBottom = std::max(thursdayBottom, y + kBoxHeight);
    }
    m_nEveryX = left;
    // The "Every:" label painted in OnPaint sits 20 pixels above the first box row.
    m_nEveryY = firstRow - 20;
    const int selectorHeight = m_time->Layout(width - 20);
    m_time->SetWindowPos(nullptr, 10, thursdayBottom + 10, width - 20, selectorHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The panel's height ends 10 pixels below the time selector.
    SetWindowPos(nullptr, 0, 0, width, thursdayBottom + selectorHeight + 20,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAlarmDateWnd::SyncWeekdayBoxes()
{
    for (int i = 0; i < 7; ++i) {
        // Boxes are indexed by weekday, as the calendar's flags are; with no weekdays every box is
        // unchecked.
        m_boxes[size_t(i)].SetCheck(m_cal.HasWeekdays() && m_cal.Weekdays()[size_t(i)]);
        m_boxes[size_t(i)].Invalidate();
    }
}

void CAlarmDateWnd::OnPaint()
{
    CPaintDC dc(this);
    EraseBelowCaption(&dc);
    DrawCaption(&dc);
    dc.SelectObject(&g_fontLabelBold);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(m_nEveryX, m_nEveryY, QStringLiteral("Every:"));
}

// A weekday box's check state becomes the calendar's flag for that weekday, and the change goes
// straight to the bar; other commands go to the base.
BOOL CAlarmDateWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const int weekday = WeekdayOfBox(id);
    if (weekday >= 0) {
        m_cal.SetWeekday(weekday, m_boxes[size_t(weekday)].GetCheck());
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_DATE_SELECTION_CHANGED, 0, 0);
        return TRUE;
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

LRESULT CAlarmDateWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Reached from the calendar's notices; the boxes follow its flags before the bar applies the
    // change.
    if (msg == WM_DATE_SELECTION_CHANGED) {
        SyncWeekdayBoxes();
        if (CWnd* parent = GetParent())
            return parent->SendMessage(msg, wParam, lParam);
        return 0;
    }
    if (msg == WM_APPLY_TIME_ENTRY) {
        if (CWnd* parent = GetParent())
            return parent->SendMessage(msg, wParam, lParam);
        return 0;
    }
    return CKestrumWnd::WindowProc(msg, wParam, lParam);
}

// --- Other Settings ------------------------------------------------------------------------------

CAlarmOtherSettingsWnd::CAlarmOtherSettingsWnd() { SetTitle(QStringLiteral("Other Settings")); }

int CAlarmOtherSettingsWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    return m_alerts.Create(QStringLiteral("Alerts..."), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 105, 25), this,
                           ID_ALARM_ALERTS)
               ? 0
               : -1;
}

void CAlarmOtherSettingsWnd::Layout(int width)
{
    if (!IsWindow())
        return;
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    // Centers the 105-pixel button, clamped to 10-pixel margins: width 100 gives left 10 and right
    // 90, a button 80 wide.
    const int left = std::max(10, (width - 105) / 2);
    const int right = std::min(width - 10, (width - 105) / 2 + 105);
    m_alerts.SetWindowPos(nullptr, left, GetCaptionHeight() + 10, std::max(0, right - left), 25,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(nullptr, 0, 0, width, GetCaptionHeight() + 45, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAlarmOtherSettingsWnd::OnAlerts()
{
    // The QPointer goes null if the timer is destroyed while the modal dialog is up, which the
    // check after DoModalFor relies on.
    const QPointer<CTimerWnd> timer = CurrentTimerWindow();
    if (!timer)
        return;
    const CSoundFlashInfo info = timer->Model().GetAlertSettings();
    CAlarmSoundSettingsDlg dlg(this, timer->Settings());
    dlg.m_strTitle = timer->GetTitleText().isEmpty() ? QStringLiteral("<No Title>") : timer->GetTitleText();
    dlg.SetFrom(info);
    // Ends with the timer (its sheet closed while the dialog was up).
    if (dlg.DoModalFor(timer) != IDOK || !timer)
        return;
    const CSoundFlashInfo result = dlg.Result();
    // Settings the user left unchanged do not mark the timer as modified.
    if (result != info) {
        timer->Model().SetAlertSettings(result);
        timer->MarkModified(MOD_TIMER_SETTINGS);
    }
}

BOOL CAlarmOtherSettingsWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_ALARM_ALERTS) {
        OnAlerts();
        return TRUE;
    }
    return CKestrumWnd::OnCommand(wParam, lParam);
}

// --- Bar -----------------------------------------------------------------------------------------

CAlarmBar::CAlarmBar()
{
    m_strTitle = QStringLiteral("Alarm Settings");
    m_nControlId = ALARM_BAR_ID;
}

void CAlarmBar::RegisterPanels()
{
    m_panels.push_back(&m_date);
    m_panels.push_back(&m_other);
    m_panels.push_back(&m_notify);
}

int CAlarmBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    // The three panels get child ids 1 to 3; the notification panel builds itself through
    // CreatePanel.
    if (!m_date.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 300), this, 1))
        return -1;
    if (!m_other.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 60), this, 2))
        return -1;
    return m_notify.CreatePanel(this, 3) ? 0 : -1;
}

void CAlarmBar::SetTargetWnd(CWnd* target)
{
    // Still pointing at the old target, ApplyToTimer hands any pending edits to it before the bar
    // switches; after the switch they would reach the new one.
    if (m_pTargetWnd && m_pTargetWnd != target)
        ApplyToTimer(false);
    CBarBaseWnd::SetTargetWnd(target);
    m_notify.SetNotifiers(dynamic_cast<CTimerWnd*>(target));
    if (auto* timer = dynamic_cast<CTimerWnd*>(target))
        LoadFromTimer(timer);
}

void CAlarmBar::LoadFromTimer(CTimerWnd* timer)
{
    if (!timer || timer != dynamic_cast<CTimerWnd*>(m_pTargetWnd))
        return;
    const CTimerModel& m = timer->Model();
    // The alarm's next end, as the timer hands it to its bar; none yet: now.
    CMsTime shown = m.GetNextEnd();
    if (shown.seconds == 0 && shown.milliseconds == 0)
        shown = CMsTime::Now();
    CivilDate date;
    int h = 0, mi = 0, s = 0;
    LocalDateOf(shown.seconds, date, h, mi, s);
    // The guard is held while the fields are filled, then the layout is recalculated once.
    m_bRelayoutGuard = 1;
    std::array<int, 7> flags = m.GetWeekdays();
    // Weekday flags are shown only when the model repeats on weekdays and at least one flag is
    // set.
    const bool weekdays = m.RepeatsOnWeekdays() && WeekdayMask(flags);
    m_date.Calendar().SetAlarmDate(date, weekdays ? flags.data() : nullptr);
    m_date.SyncWeekdayBoxes();
    m_date.Calendar().SetSelection(m_date.Calendar().AlarmDate());
    m_date.TimeSelector().SetTime(timer, shown.seconds, shown.milliseconds);
    // Recording the freshly filled fields makes the next ApplyToTimer a no-op until the user edits
    // something.
    m_shown = ReadFields();
    m_bRelayoutGuard = 0;
    RecalcLayout();
}

void CAlarmBar::ShowNextAlarmDay(CTimerWnd* timer)
{
    if (!timer || timer != dynamic_cast<CTimerWnd*>(m_pTargetWnd))
        return;
    CivilDate date;
    int h = 0, mi = 0, s = 0;
    if (!LocalDateOf(timer->Model().GetNextEnd().seconds, date, h, mi, s))
        return;
    CAlarmCal& cal = m_date.Calendar();
    const std::array<int, 7> flags = cal.Weekdays();
    cal.SetAlarmDate(date, cal.HasWeekdays() ? flags.data() : nullptr);
    cal.SetSelection(cal.AlarmDate());
    // The fields as shown are now on that day: a time being typed in them
    // still differs and reaches the alarm when it is left.
    CivilDate shownDay;
    // Moves the recorded time to the new day with the same time of day, so the fields read on that
    // day still match m_shown.
    if (LocalDateOf(m_shown.time.seconds, shownDay, h, mi, s))
        m_shown.time = AlarmAt(date, h, mi, s, m_shown.time.milliseconds);
}

CAlarmBar::FieldsAlarm CAlarmBar::ReadFields()
{
    FieldsAlarm fields;
    const CivilDate d = m_date.Calendar().AlarmDate();
    const CTimeOfDay t = m_date.TimeSelector().GetTime();
    fields.time = AlarmAt(d, t.hour, t.minute, t.second, t.milliseconds);
    fields.weekdays = m_date.Calendar().Weekdays();
    fields.hasWeekdays = m_date.Calendar().HasWeekdays();
    return fields;
}

void CAlarmBar::ApplyToTimer(bool refresh)
{
    auto* timer = dynamic_cast<CTimerWnd*>(m_pTargetWnd);
    if (!timer)
        return;
    // Only what the user changed reaches the alarm: fields left as they were
    // shown (a time field passed through, the bar going on to another
    // window) leave the alarm and its sheet alone.
    const FieldsAlarm fields = ReadFields();
    if (fields == m_shown)
        return;
    // Recorded before the alarm is set, so a repeated notice with the same fields changes nothing.
    m_shown = fields;
    timer->MarkModified(MOD_TIMER_SETTINGS);
    CMsTime at = fields.time;
    if (fields.hasWeekdays) {
        // The time of day typed is what repeats: when the clock skips it on
        // the day shown, it is taken from the day before, which shows it.
        const CTimeOfDay typed = m_date.TimeSelector().GetTime();
        CivilDate day;
        int h = 0, mi = 0, s = 0;
        // When the resolved time's clock reading differs from the typed one, the clock skipped
        // that time on the shown day.
        if (!at.IsZero() && LocalDateOf(at.seconds, day, h, mi, s) &&
            (h != typed.hour || mi != typed.minute || s != typed.second))
            at = AlarmAt(CivilFromDays(DaysFromCivil(m_date.Calendar().AlarmDate()) - 1), typed.hour, typed.minute,
                         typed.second, typed.milliseconds);
    } else if (!at.IsZero()) {
        // A one-time alarm goes off the next time the clock shows its time:
        // in the repeated hour, the second showing once the first has passed.
        at = LocalInstantAhead(at, CMsTime::Now());
    }
    // Weekday flags reach the model only for a repeating alarm; null makes it a one-time alarm.
    timer->Model().SetAlarm(at, fields.hasWeekdays ? fields.weekdays.data() : nullptr);
    timer->InvalidateDisplay();
    if (refresh) {
        CivilDate nd;
        int h, mi, s;
        // The calendar moves to the date of the fields' own time, not to the adjusted time handed
        // to the model.
        LocalDateOf(fields.time.seconds, nd, h, mi, s);
        m_date.Calendar().SetAlarmDate(nd, fields.hasWeekdays ? fields.weekdays.data() : nullptr);
        m_date.SyncWeekdayBoxes();
    }
}

LRESULT CAlarmBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // A time entry applies without moving the calendar; a date or weekday change applies and
    // refreshes it.
    case WM_APPLY_TIME_ENTRY: ApplyToTimer(false); return 0;
    case WM_DATE_SELECTION_CHANGED: ApplyToTimer(true); return 0;
    // Returning 1 tells the system the background is handled, so the bar does no erase of its own.
    case WM_ERASEBKGND: return 1;
    default: return CBarBaseWnd::WindowProc(msg, wParam, lParam);
    }
}

void RegisterTimerBars(const NotifyPanelConnector& connect)
{
    // The alarm and count-down bars get the notification panel through the connector; the count-up
    // bar is made without one.
    CKestrumPane::RegisterBar(ALARM_BAR_ID,
                              [connect] { return WithNotifyPanel(std::make_unique<CAlarmBar>(), connect); });
    CKestrumPane::RegisterBar(COUNTUP_BAR_ID, [] { return std::make_unique<CCountUpBar>(); });
    CKestrumPane::RegisterBar(COUNTDOWN_BAR_ID,
                              [connect] { return WithNotifyPanel(std::make_unique<CCountDownBar>(), connect); });
    RegisterCounterBars(connect);
}
