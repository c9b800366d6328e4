/*
 * Runs a one-row time entry made of five child edit fields (hour, minute, second, tenths and an
 * AM/PM list), with the label, colons and point painted between them. OnCreate builds and
 * configures the fields and subscribes to host events. Layout places the fields. SetTime and
 * SetTimeOfDay fill the fields without change notices, and GetTime reads them back. ApplyFormat
 * switches between 12- and 24-hour display and shows or hides tenths, converting the hour already
 * shown; WindowProc calls it when the date-format setting or the attached timer's millisecond
 * choice changes. The timer is held both as an interface pointer and as a QPointer, so the code
 * can tell when its window has gone.
 */
#include "controls/TimeSelectorWnd.h"

#include "controls/ControlHost.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "foundation/TabOrderList.h"
#include "platform/base/Clock.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Accessible.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

CTimeSelectorWnd::CTimeSelectorWnd() = default;

CTimeSelectorWnd::~CTimeSelectorWnd()
{
    // A window that still exists is destroyed here, so OnDestroy's unsubscriptions run while the
    // field members still exist.
    if (IsWindow())
        DestroyWindow();
}

BOOL CTimeSelectorWnd::Create(CWnd* parent)
{
    // The rectangle starts empty; Layout later gives the window its width and its height of 20.
    return CWnd::Create(QString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent,
                        static_cast<UINT>(-1));
}

int CTimeSelectorWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    ModifyStyleEx(0, WS_EX_COMPOSITED);
    // The 24-hour flag is read once here; ApplyFormat later compares the host's setting against it
    // to detect a change.
    m_b24Hour = ControlHost().Is24HourFormat() ? 1 : 0;
    // The selector subscribes to the date-format event only when the host reports at least two
    // settings events. m_bSubscribedSettings records this, so OnDestroy unsubscribes only when a
    // subscription was made.
    if (ControlHost().SettingsEventCount() >= 2) {
        ControlHost().SubscribeSettingsEvent(this, SETTINGS_EVENT_DATE_FORMAT);
        m_bSubscribedSettings = true;
    }
    // Paired with the UnsubscribeAppEvent(this, 0) in OnDestroy.
    ControlHost().SubscribeAppEvent(this, 0);

    const DWORD style = WS_CHILD | WS_BORDER;
    // If any field fails to create, the whole creation fails with -1.
    if (!m_hour.Create(QString(), style, CRect(), this, IDC_HOUR) ||
        !m_minute.Create(QString(), style, CRect(), this, IDC_MINUTE) ||
        !m_second.Create(QString(), style, CRect(), this, IDC_SECOND) ||
        !m_tenths.Create(QString(), style, CRect(), this, IDC_TENTHS) ||
        !m_ampm.Create(QString(), style, CRect(), this, IDC_AMPM))
        return -1;
    SetFieldName(&m_hour, QStringLiteral("Hour"));
    SetFieldName(&m_minute, QStringLiteral("Minute"));
    SetFieldName(&m_second, QStringLiteral("Second"));
    SetFieldName(&m_tenths, QStringLiteral("Tenths of a second"));
    SetFieldName(&m_ampm, QStringLiteral("AM/PM"));
    m_hour.SetAlignment(Qt::AlignRight);
    m_minute.SetAlignment(Qt::AlignLeft);
    m_second.SetAlignment(Qt::AlignLeft);
    m_tenths.SetAlignment(Qt::AlignLeft);
    m_ampm.SetAlignment(Qt::AlignHCenter);
    for (CCustomRichEditCtrl* f :
         {static_cast<CCustomRichEditCtrl*>(&m_hour), static_cast<CCustomRichEditCtrl*>(&m_minute),
          static_cast<CCustomRichEditCtrl*>(&m_second), static_cast<CCustomRichEditCtrl*>(&m_tenths),
          static_cast<CCustomRichEditCtrl*>(&m_ampm)})
        f->SetColours(8, 9, FALSE);
    // AM is index 0 and PM is index 1; SetTimeOfDay and ApplyFormat rely on this order when they
    // set m_nCurrent from a pm flag.
    m_ampm.AddString(QStringLiteral("AM"));
    m_ampm.AddString(QStringLiteral("PM"));
    // Notices are suspended so that showing the first string does not report a change while the
    // selector is being built.
    m_ampm.SuspendChangeNotifications(true);
    m_ampm.ShowCurrent();
    m_ampm.SuspendChangeNotifications(false);

    // The hour range follows the mode: 0..23 in 24-hour mode, 1..12 in 12-hour mode.
    SetHourRange(m_b24Hour);
    for (CUpDownNumberEdit* f : {&m_minute, &m_second}) {
        f->GetNumberValidator()->m_dMinimum = 0;
        f->GetNumberValidator()->m_dMaximum = 59;
    }
    m_tenths.GetNumberValidator()->m_dMinimum = 0;
    m_tenths.GetNumberValidator()->m_dMaximum = 9;
    // With wrapping on, stepping past an end of the range goes round to the other end, as
    // CUpDownNumberEdit::Step describes.
    for (CUpDownNumberEdit* f : {&m_hour, &m_minute, &m_second, &m_tenths}) {
        f->GetNumberValidator()->m_bAllowSign = false;
        f->GetNumberValidator()->m_bAllowDecimal = false;
        f->SetWrap(1);
    }
    m_hour.SetMaxLength(2);
    m_minute.SetMaxLength(2);
    m_second.SetMaxLength(2);
    m_tenths.SetMaxLength(1);
    m_ampm.SetMaxLength(2);
    // The hour starts without leading zeros, while the other fields are padded (for example "09").
    // ApplyFormat switches the hour's padding whenever the mode changes.
    m_hour.SetLeadingZeros(0);
    m_minute.SetLeadingZeros(1);
    m_second.SetLeadingZeros(1);
    m_tenths.SetLeadingZeros(1);
    return 0;
}

void CTimeSelectorWnd::OnDestroy()
{
    // The settings unsubscription runs only when OnCreate actually subscribed.
    if (m_bSubscribedSettings)
        ControlHost().UnsubscribeSettingsEvent(this, 1);
    m_bSubscribedSettings = false;
    ControlHost().UnsubscribeAppEvent(this, 0);
    // Detaches from any timer, unsubscribing its millisecond notices if the timer's window still
    // exists.
    Attach(nullptr);
    CWnd::OnDestroy();
}

void CTimeSelectorWnd::SetHourRange(int twentyFourHour)
{
    // Does nothing when the hour field has no validator.
    if (!m_hour.GetNumberValidator())
        return;
    CNumberValidator* v = m_hour.GetNumberValidator();
    v->m_bAllowSign = false;
    v->m_dMinimum = twentyFourHour ? 0 : 1;
    v->m_dMaximum = twentyFourHour ? 23 : 12;
}

// Lays the row out from L, the label's width in the bold font. For example, with left offset 0, L
// = 40 and gap g, the hour sits at 40+g, the minute at 70+g and the second at 100+g; each field is
// 24 wide on a 30 pixel stride, leaving room for a colon. With tenths, the tenths field sits at
// 130+g (17 wide) and AM/PM at 153+g; without tenths, AM/PM sits at 130+g.
int CTimeSelectorWnd::Layout(int width)
{
    const int L = QFontMetrics(g_fontLabelBold.GetQFont()).horizontalAdvance(m_strLabel);
    m_nRowWidth = TimeSelectorRowWidth(L, m_bShowTenths, m_b24Hour);
    // Centres the row in the given width. For example, width 300 and row 200 give an offset of 50.
    m_nLeftOffset = (width - m_nRowWidth) / 2;
    int x = m_nLeftOffset + L + kLabelGap;
    m_hour.MoveWindow(x, 0, 24, 20);
    x += 30;
    m_minute.MoveWindow(x, 0, 24, 20);
    x += 30;
    m_second.MoveWindow(x, 0, 24, 20);
    m_hour.ShowWindow(SW_SHOWNA);
    m_minute.ShowWindow(SW_SHOWNA);
    m_second.ShowWindow(SW_SHOWNA);
    if (m_bShowTenths) {
        x += 30;
        m_tenths.MoveWindow(x, 0, 17, 20);
        m_tenths.ShowWindow(SW_SHOWNA);
        x += 23;
    } else {
        m_tenths.ShowWindow(SW_HIDE);
        x += 30;
    }
    // AM/PM is always positioned, but it is shown only in 12-hour mode.
    m_ampm.MoveWindow(x, 0, 30, 20);
    m_ampm.ShowWindow(m_b24Hour ? SW_HIDE : SW_SHOWNA);
    for (CCustomRichEditCtrl* f :
         {static_cast<CCustomRichEditCtrl*>(&m_hour), static_cast<CCustomRichEditCtrl*>(&m_minute),
          static_cast<CCustomRichEditCtrl*>(&m_second), static_cast<CCustomRichEditCtrl*>(&m_tenths),
          static_cast<CCustomRichEditCtrl*>(&m_ampm)})
        SetEditTextRect(f, 5);
    // Sets only the size (the given width by 20), keeping the current position and z-order.
    SetWindowPos(nullptr, 0, 0, width, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 20;
}

void CTimeSelectorWnd::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    // Paints the background, then the bold label left of the hour, then colons between the fields.
    // The point before tenths is drawn only when tenths are shown.
    p->fillRect(GetClientRect().ToQRect(), KitQColor(35));
    p->setPen(KitQColor(5));
    p->setFont(g_fontLabelBold.GetQFont());
    DrawLabelLeftOf(*p, &m_hour, m_strLabel);
    p->setFont(g_fontLabel.GetQFont());
    DrawLabelBetween(*p, &m_hour, &m_minute, QStringLiteral(":"));
    DrawLabelBetween(*p, &m_minute, &m_second, QStringLiteral(":"));
    if (m_bShowTenths)
        DrawLabelBetween(*p, &m_second, &m_tenths, QStringLiteral("."));
}

void CTimeSelectorWnd::Attach(ITimerMsSource* timer)
{
    // Nothing to do when this timer is already attached and its window still exists. A timer whose
    // QObject has gone is subscribed again.
    if (timer == m_pTimer && m_timerObject)
        return;
    // The old timer is unsubscribed only while its QObject still exists (the QPointer is not
    // null).
    if (m_pTimer && m_timerObject)
        m_pTimer->UnsubscribeMsChanged(this);
    m_pTimer = timer;
    // m_timerObject becomes null once the timer's object is destroyed; WindowProc and SetTimeOfDay
    // test it before using m_pTimer.
    m_timerObject = dynamic_cast<QObject*>(timer);
    if (m_pTimer)
        m_pTimer->SubscribeMsChanged(this);
}

// Sets a field's text with change notices suspended, so text set by the program is not reported as
// the user's entry.
void CTimeSelectorWnd::SetFieldQuietly(CCustomRichEditCtrl& field, const QString& text)
{
    field.SuspendChangeNotifications(true);
    field.SetWindowText(text);
    field.SuspendChangeNotifications(false);
}

void CTimeSelectorWnd::SetTime(ITimerMsSource* timer, int64_t seconds, int milliseconds)
{
    // A moment of 0 seconds and 0 ms means now. For example, 0 seconds with 500 ms is kept and
    // shows the epoch's local time.
    if (seconds == 0 && milliseconds == 0) {
        const ClockReading now = ClockNow();
        seconds = now.seconds;
        milliseconds = now.milliseconds;
    }
    // fromSecsSinceEpoch gives local time, so time() is the local time of day. The milliseconds
    // are carried over separately.
    const QTime local = QDateTime::fromSecsSinceEpoch(seconds).time();
    CTimeOfDay t;
    t.hour = local.hour();
    t.minute = local.minute();
    t.second = local.second();
    t.milliseconds = milliseconds;
    SetTimeOfDay(timer, t);
}

void CTimeSelectorWnd::SetTimeOfDay(ITimerMsSource* timer, const CTimeOfDay& t)
{
    // This must be computed before Attach, because Attach replaces m_pTimer.
    const bool changed = timer != m_pTimer || !m_timerObject;
    Attach(timer);
    const CTwelveHour h12 = ToTwelveHour(t.hour);
    // In 12-hour mode the hour shown comes from ToTwelveHour. The AM/PM index is set in both
    // modes, so the hidden field stays consistent if the mode later switches.
    SetFieldQuietly(m_hour, FormatSpinNumber(m_b24Hour ? t.hour : h12.hour, m_hour.GetLeadingZeros(), 2));
    m_ampm.m_nCurrent = h12.pm ? 1 : 0;
    m_ampm.SuspendChangeNotifications(true);
    m_ampm.ShowCurrent();
    m_ampm.SetSel(-1, 0);
    m_ampm.SuspendChangeNotifications(false);
    SetFieldQuietly(m_minute, FormatSpinNumber(t.minute, true, 2));
    SetFieldQuietly(m_second, FormatSpinNumber(t.second, true, 2));
    // Tenths are truncated: for example, 750 ms shows as 7.
    SetFieldQuietly(m_tenths, FormatSpinNumber(t.milliseconds / 100, true, 1));
    // The timer's millisecond choice is applied only when the attached timer changed and a timer
    // is present.
    if (changed && m_pTimer)
        ApplyFormat(m_pTimer->GetShowMilliseconds() ? 1 : 0);
}

CTimeOfDay CTimeSelectorWnd::GetTime() const
{
    CTimeOfDay t;
    // In 12-hour mode, the hour is combined with the AM/PM field's text: only exactly "PM" counts
    // as afternoon.
    int hour = static_cast<int>(m_hour.GetNumber());
    if (!m_b24Hour)
        hour = FromTwelveHour(hour, m_ampm.GetWindowText() == QLatin1String("PM"));
    // Tenths become milliseconds: for example, 7 gives 700.
    t.milliseconds = static_cast<int>(m_tenths.GetNumber()) * 100;
    const double minute = m_minute.GetNumber();
    const double second = m_second.GetNumber();
    // Minute and second are checked here because a field's text can be out of range while it is
    // being typed. An invalid result still carries the milliseconds, but not the hour, minute or
    // second.
    if (minute < 0 || minute > 59 || second < 0 || second > 59) {
        t.valid = false;
        return t;
    }
    t.hour = hour;
    t.minute = static_cast<int>(minute);
    t.second = static_cast<int>(second);
    return t;
}

void CTimeSelectorWnd::ApplyFormat(int showTenths)
{
    const int want24 = ControlHost().Is24HourFormat() ? 1 : 0;
    const bool modeChanged = want24 != m_b24Hour;
    // On a mode change, the hour already shown is converted. To 24-hour, it is combined with AM/PM
    // and padded to two digits. To 12-hour, it is split into an unpadded hour and an AM/PM index.
    // Notices on both fields are suspended during the conversion, and m_b24Hour is updated only
    // after it.
    if (modeChanged) {
        SetHourRange(want24);
        m_hour.SuspendChangeNotifications(true);
        m_ampm.SuspendChangeNotifications(true);
        const int shown = static_cast<int>(m_hour.GetNumber());
        if (want24) {
            const int h = FromTwelveHour(shown, m_ampm.GetWindowText() == QLatin1String("PM"));
            m_hour.SetLeadingZeros(1);
            m_hour.SetWindowText(FormatSpinNumber(h, true, 2));
        } else {
            const CTwelveHour h12 = ToTwelveHour(shown);
            m_ampm.m_nCurrent = h12.pm ? 1 : 0;
            m_ampm.ShowCurrent();
            m_ampm.SetSel(-1, 0);
            m_hour.SetLeadingZeros(0);
            m_hour.SetWindowText(FormatSpinNumber(h12.hour, false, 2));
        }
        m_hour.SuspendChangeNotifications(false);
        m_ampm.SuspendChangeNotifications(false);
        m_b24Hour = want24;
    }
    // Normalised to 0 or 1 before comparing, so any non-zero value counts as "show".
    const bool tenthsChanged = (showTenths ? 1 : 0) != m_bShowTenths;
    m_bShowTenths = showTenths ? 1 : 0;
    // The layout is redone and the window repainted only when the mode or the tenths visibility
    // actually changed.
    if (modeChanged || tenthsChanged) {
        Layout(GetClientRect().Width());
        RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

void CTimeSelectorWnd::AppendTabStops(CTabOrderList& list)
{
    // Makes every field a tab stop and adds them in left-to-right order, hidden ones included.
    for (CWnd* f : {static_cast<CWnd*>(&m_hour), static_cast<CWnd*>(&m_minute), static_cast<CWnd*>(&m_second),
                    static_cast<CWnd*>(&m_tenths), static_cast<CWnd*>(&m_ampm)}) {
        f->ModifyStyle(0, WS_TABSTOP);
        list.Add(f);
    }
}

bool CTimeSelectorWnd::IsOwnField(HWND wnd) const
{
    // A null handle never matches a field.
    if (!wnd)
        return false;
    for (const CWnd* f :
         {static_cast<const CWnd*>(&m_hour), static_cast<const CWnd*>(&m_minute), static_cast<const CWnd*>(&m_second),
          static_cast<const CWnd*>(&m_tenths), static_cast<const CWnd*>(&m_ampm)})
        if (f->GetSafeHwnd() == wnd)
            return true;
    return false;
}

BOOL CTimeSelectorWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_HOUR:
    case IDC_MINUTE:
    case IDC_SECOND:
    case IDC_TENTHS:
    // Returning TRUE consumes the fields' notices here; any other command goes to the base
    // handler.
    case IDC_AMPM: return TRUE; // change notices of the fields stay here
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CTimeSelectorWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_FORMAT_CHANGED:
        // Only the date-format event matters; the current tenths choice is kept.
        if (wParam == SETTINGS_EVENT_DATE_FORMAT)
            ApplyFormat(m_bShowTenths);
        return 0;
    case WM_TIMER_MS_CHANGED:
        // Re-reads the attached timer's millisecond choice, but only while the timer's window
        // exists.
        if (m_pTimer && m_timerObject)
            ApplyFormat(m_pTimer->GetShowMilliseconds() ? 1 : 0);
        return 0;
    case WM_SHEETWND_CLOSED:
        // lParam: the closing window itself (compared, never used).
        if (m_pTimer && dynamic_cast<CWnd*>(m_pTimer) == reinterpret_cast<CWnd*>(lParam))
            Attach(nullptr);
        return 0;
    case WM_EDIT_FOCUS_LOST: {
        CWnd* parent = GetParent();
        CWnd* grand = parent ? parent->GetParent() : nullptr;
        // wParam is compared as a window handle against the five fields. If it is none of them,
        // the grandparent is asked to apply the entry; moving focus between the selector's own
        // fields does not trigger this.
        if (grand && !IsOwnField(reinterpret_cast<HWND>(wParam)))
            grand->SendMessage(WM_APPLY_TIME_ENTRY, 0, 0);
        return 0;
    }
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}
