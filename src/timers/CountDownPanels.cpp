/*
 * Provides the count-down settings bar: one panel lists a timer's count-down steps as rows, and a
 * second panel holds the notifiers. Each row edits its step's title, time parts, cycles and flags,
 * and commits them to the timer's model when the focus leaves the row's fields, when a button is
 * pressed or when the row is cleared. The Alerts button edits the step's alert through
 * CAlarmSoundSettingsDlg. Dragging a row posts its moves to the panel, which moves the row,
 * reorders the steps through the model and slides the other rows with a CWindowAnimator, scrolling
 * the bar near its edges. The panel hooks the sequence's callbacks so that rows follow renumbered
 * and freed steps, and it drops its rows when its timer's window closes.
 */
#include "timers/CountDownPanels.h"

#include "foundation/ColourTable.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/Accessible.h"
#include "platform/system/LoopOwner.h"
#include "shell/AppSettings.h"
#include "shell/KestrumPane.h"
#include "shell/SheetHost.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/HistoryContainer.h"
#include "timers/TimerWnd.h"

#include <QPainter>

namespace {

// Colour-table entries of a row.
constexpr int kColourRow = 27, kColourRowCurrent = 28, kColourRowDragged = 29, kColourRowDraggedCurrent = 30;
constexpr int kColourCurrentMark = 31, kColourTabFill = 32, kColourTabLine = 33, kColourEdgeLine = 34;
constexpr int kColourStepCount = 40;
constexpr int kColourNumberField = 8, kColourNumberFieldFocused = 9;
constexpr UINT_PTR kDragScrollTimer = 1;

// "Cycles:" is painted in the gap between these two x positions, and the cycles field starts at
// the second.
constexpr int kCyclesLabelLeft = 10, kCyclesFieldLeft = 60;
// Labels for the first five number fields, days through tenths. They are painted under the fields
// and also used as the fields' accessible names.
const char* const kPartLabels[5] = {"days", "hours", "mins", "secs", "1/10s"};

// A 13-pixel Arial, bold for the step number in the row's tab.
QFont LabelFont(bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(bold);
    return f;
}

} // namespace

// Gives the scroll amount for a cursor above `top` or at or below `bottom`, and 0 inside. Division
// truncates toward zero, so a cursor 4 px above gives 0, 12 px above gives −2, and 12 px below
// gives 2.
int StepDragScrollStep(int cursorY, int top, int bottom)
{
    if (cursorY < top)
        return (cursorY - top) / 5;
    if (cursorY >= bottom)
        return (cursorY - bottom) / 5;
    return 0;
}

// Rounds a row's top to the nearest slot. An offset above the rows counts as 0, a remainder of
// more than half a pitch rounds up, and the result is clamped to the last row. With a pitch of
// 100, an offset of 251 gives 3 and 250 gives 2; a rowCount of 0 gives 0.
int StepRowIndexAt(int top, int rowsTop, int rowCount)
{
    const int offset = std::max(0, top - rowsTop);
    int index = offset / STEP_ROW_PITCH;
    if (offset % STEP_ROW_PITCH > STEP_ROW_PITCH / 2)
        ++index;
    return std::max(0, std::min(index, rowCount - 1));
}

// For example "Currently 1 step", and "Currently 0 steps" or "Currently 3 steps".
QString StepCountText(int count) { return QString::asprintf("Currently %d step%s", count, count == 1 ? "" : "s"); }

// --- Row -------------------------------------------------------------------------------------

CCountDownInfoCtrl::CCountDownInfoCtrl(CTimerWnd* timer, CCountDownEntry* entry) : m_timer(timer), m_pEntry(entry)
{
    // A row made without a step appends a new step to the model, with an alert built from the
    // model's defaults.
    if (!m_pEntry && timer) {
        CCountDownStep step;
        step.m_alert = CSoundFlashInfo(timer->Model().Defaults());
        m_pEntry = timer->Model().AppendStep(step);
    }
    // The back-pointer lets code that holds only a step, such as the panel's loop command, reach
    // its row.
    if (m_pEntry)
        m_pEntry->row = this;
}

CCountDownInfoCtrl::~CCountDownInfoCtrl()
{
    // The pointer is cleared only while it still names this row, so a newer row for the same step
    // keeps its link.
    if (m_pEntry && m_timer && m_pEntry->row == this)
        m_pEntry->row = nullptr;
}

BOOL CCountDownInfoCtrl::Create(CWnd* parent, const CRect& rect)
{
    return CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, rect, parent, 0);
}

int CCountDownInfoCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_title.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), this, IDC_STEP_TITLE))
        return -1;
    // Field ids run from IDC_STEP_DAYS upward: index 5 is cycles and 0–4 are the time parts. Field
    // maps ids back by the same offset. Cycles are limited to the STEP_CYCLES range and the parts
    // to 0..STEP_PART_MAX, with no decimals or signs.
    for (int i = 0; i < 6; ++i) {
        CUpDownNumberEdit& f = m_numbers[size_t(i)];
        if (!f.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 35, 20), this, IDC_STEP_DAYS + UINT(i)))
            return -1;
        if (CNumberValidator* v = f.GetNumberValidator()) {
            v->m_bAllowDecimal = false;
            v->m_bAllowSign = false;
            v->m_dMinimum = i == 5 ? STEP_CYCLES_MIN : 0;
            v->m_dMaximum = i == 5 ? STEP_CYCLES_MAX : STEP_PART_MAX;
        }
        f.SetColours(kColourNumberField, kColourNumberFieldFocused, FALSE);
    }
    // The row paints its labels; the fields carry them as their names.
    SetFieldName(&m_title, QStringLiteral("Title"));
    for (int i = 0; i < 5; ++i)
        SetFieldName(&m_numbers[size_t(i)], QString::fromLatin1(kPartLabels[i]));
    SetFieldName(&m_numbers[5], QStringLiteral("Cycles"));
    m_remove.setAccessibleName(QStringLiteral("Remove Step"));
    m_tabOrder.Add(&m_title);
    for (CUpDownNumberEdit& f : m_numbers)
        m_tabOrder.Add(&f);
    m_tabOrder.SetOwner(this);
    if (!m_pause.Create(QStringLiteral("Pause after each cycle"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 18), this,
                        IDC_STEP_PAUSE) ||
        !m_send.Create(QStringLiteral("Send texts and emails"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 18), this,
                       IDC_STEP_SEND) ||
        !m_begin.Create(QStringLiteral("Begin Step"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 105, 25), this,
                        IDC_STEP_BEGIN) ||
        !m_alerts.Create(QStringLiteral("Alerts..."), WS_CHILD | WS_VISIBLE, CRect(0, 0, 105, 25), this,
                         IDC_STEP_ALERTS) ||
        !m_remove.Create(QStringLiteral("X"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), this, IDC_STEP_REMOVE))
        return -1;
    // After the fields, the row's check boxes and buttons as they stand;
    // the remove button last.
    for (CStandardButton* b :
         std::initializer_list<CStandardButton*>{&m_pause, &m_send, &m_begin, &m_alerts, &m_remove})
        m_tabOrder.Add(b);
    // Hubs first, then the values and the layout; both of the latter need the child controls
    // created above.
    JoinHubs(true);
    FillFromStep();
    LayoutRow();
    return 0;
}

// The title and the six number fields are found by id directly; any other id goes through the
// usual child lookup.
CWnd* CCountDownInfoCtrl::Field(UINT id)
{
    if (id == IDC_STEP_TITLE)
        return &m_title;
    if (id >= IDC_STEP_DAYS && id <= IDC_STEP_CYCLES)
        return &m_numbers[size_t(id - IDC_STEP_DAYS)];
    return GetDlgItem(int(id));
}

// m_bFilling makes the EN_CHANGE notices caused by these SetWindowText calls neither mark an edit
// nor commit. The fields then match the step, so no edit is pending.
void CCountDownInfoCtrl::FillFromStep()
{
    if (!m_pEntry || !IsWindow())
        return;
    m_bFilling = true;
    const CCountDownStep& s = m_pEntry->step;
    m_title.SetWindowText(s.m_strTitle);
    const int values[6] = {s.m_nDays, s.m_nHours, s.m_nMinutes, s.m_nSeconds, s.m_nTenths, s.m_nCycles};
    for (int i = 0; i < 6; ++i)
        m_numbers[size_t(i)].SetWindowText(QString::number(values[i]));
    m_pause.SetCheck(s.m_nPauseAfterCycle);
    m_send.SetCheck(s.m_nSendNotifications);
    m_bFilling = false;
    m_bEdited = false;
}

// Starts from the stored step so that what the row does not show, such as the alert and the index,
// carries over. Text that is not a number gives 0 through toInt, and each value is then clamped to
// its field's range.
CCountDownStep CCountDownInfoCtrl::ReadStep() const
{
    CCountDownStep s;
    if (m_pEntry)
        s = m_pEntry->step;
    s.m_strTitle = m_title.GetWindowText();
    int* parts[6] = {&s.m_nDays, &s.m_nHours, &s.m_nMinutes, &s.m_nSeconds, &s.m_nTenths, &s.m_nCycles};
    for (int i = 0; i < 6; ++i) {
        const int lo = i == 5 ? STEP_CYCLES_MIN : 0, hi = i == 5 ? STEP_CYCLES_MAX : STEP_PART_MAX;
        *parts[i] = std::clamp(m_numbers[size_t(i)].GetWindowText().toInt(), lo, hi);
    }
    s.m_nPauseAfterCycle = m_pause.GetCheck();
    s.m_nSendNotifications = m_send.GetCheck();
    s.Invalidate();
    return s;
}

// Does nothing while the row is being filled, or once its timer or step is gone. The model hears
// of the step only when something differs: the fields, the title, or the alert when one is given.
void CCountDownInfoCtrl::CommitStep(const CSoundFlashInfo* alert)
{
    if (!IsWindow() || !m_timer || !m_pEntry || m_bFilling)
        return;
    m_bEdited = false;
    CCountDownStep s = ReadStep();
    if (alert)
        s.m_alert = *alert;
    if (s == m_pEntry->step && s.m_strTitle == m_pEntry->step.m_strTitle &&
        (!alert || *alert == m_pEntry->step.m_alert))
        return;
    m_timer->Model().OnStepChanged(m_pEntry, s);
    m_timer->InvalidateDisplay();
}

void CCountDownInfoCtrl::LayoutRow()
{
    if (!IsWindow())
        return;
    const int w = width();
    // Without a timer, the tenths field is shown.
    const bool tenths = !m_timer || m_timer->Model().ShowsMilliseconds();
    m_remove.SetWindowPos(nullptr, w - 28, 6, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    m_title.SetWindowPos(nullptr, 88, 10, std::max(40, w - 88 - 34), 20, SWP_NOZORDER | SWP_NOACTIVATE);
    // The fields are 35 px wide with tenths and 46 px without, 10 px apart from x = 48: with
    // tenths at 48, 93, 138, 183 and 228; without them at 48, 104, 160 and 216, with tenths
    // hidden.
    const int fw = tenths ? 35 : 46;
    int x = 48;
    for (int i = 0; i < 5; ++i) {
        CUpDownNumberEdit& f = m_numbers[size_t(i)];
        if (i == 4 && !tenths) {
            f.ShowWindow(SW_HIDE);
            continue;
        }
        f.ShowWindow(SW_SHOWNA);
        f.SetWindowPos(nullptr, x, 44, fw, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        x += fw + 10;
    }
    // "Cycles:" starts at the row's edge, under the step number, so that the
    // two check boxes to its right have room for their whole labels.
    m_numbers[5].SetWindowPos(nullptr, kCyclesFieldLeft, 88, 40, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    // That is 60 + 40 + 10 = 110: the check boxes start 10 px right of the cycles field.
    const int boxesLeft = kCyclesFieldLeft + 40 + 10;
    m_pause.SetWindowPos(nullptr, boxesLeft, 80, std::max(60, w - boxesLeft - 5), 18, SWP_NOZORDER | SWP_NOACTIVATE);
    m_send.SetWindowPos(nullptr, boxesLeft, 100, std::max(60, w - boxesLeft - 5), 18, SWP_NOZORDER | SWP_NOACTIVATE);
    m_begin.SetWindowPos(nullptr, 10, 126, 105, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    m_alerts.SetWindowPos(nullptr, 125, 126, 105, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    update();
}

void CCountDownInfoCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool current = m_pEntry && m_timer && m_timer->Model().GetSequence().GetCurrent() == m_pEntry;
    // The row's fill depends on whether it is being dragged and whether its step is the sequence's
    // current one.
    const int colour = m_bDragging ? (current ? kColourRowDraggedCurrent : kColourRowDragged)
                                   : (current ? kColourRowCurrent : kColourRow);
    p.fillRect(rect(), KitQColor(colour));
    p.setPen(KitQColor(kColourEdgeLine));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(KitQColor(kColourTabFill));
    p.setPen(KitQColor(kColourTabLine));
    const QRect tab(10, 10, 30, 20);
    p.drawRoundedRect(tab, 3, 3);
    p.setFont(LabelFont(true));
    p.setPen(Qt::black);
    // Steps are numbered from 1 in the tab; a row without a step shows 0.
    p.drawText(tab, Qt::AlignCenter, QString::number(m_pEntry ? m_pEntry->step.m_nIndex + 1 : 0));
    if (current) {
        p.setBrush(KitQColor(kColourCurrentMark));
        p.setPen(Qt::NoPen);
        const QPointF tri[3] = {{15, 34}, {35, 34}, {25, 44}};
        p.drawPolygon(tri, 3);
    }
    p.setFont(LabelFont());
    p.setPen(Qt::black);
    p.drawText(QRect(48, 10, 38, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Title:"));
    p.drawText(QRect(kCyclesLabelLeft, 88, kCyclesFieldLeft - kCyclesLabelLeft, 20), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Cycles:"));
    const bool tenths = !m_timer || m_timer->Model().ShowsMilliseconds();
    for (int i = 0; i < 5; ++i) {
        if (i == 4 && !tenths)
            continue;
        const QRect r = m_numbers[size_t(i)].geometry();
        p.drawText(QRect(r.left() - 4, r.bottom() + 2, r.width() + 8, 14), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(kPartLabels[i]));
        if (i == 0 || i == 4)
            continue;
        // ":" between hours, minutes and seconds, "." before tenths.
        p.drawText(QRect(r.left() - 10, r.top(), 10, r.height()), Qt::AlignCenter,
                   i == 4 ? QStringLiteral(".") : QStringLiteral(":"));
    }
    // The "." before tenths is drawn here, only when that field is shown.
    if (tenths) {
        const QRect r = m_numbers[4].geometry();
        p.drawText(QRect(r.left() - 10, r.top(), 10, r.height()), Qt::AlignCenter, QStringLiteral("."));
    }
}

// Joining subscribes to window-closed notices from the app hub, date-format notices from the
// timer's settings hub, and the timer's own hub. The hubs that were joined are remembered so that
// leaving reaches the same ones. The row joins in OnCreate and leaves on WM_DESTROY.
void CCountDownInfoCtrl::JoinHubs(bool join)
{
    if (join) {
        if (CNotifyHub* hub = HistoryHubs().app)
            hub->Subscribe(this, APP_EVENT_WINDOW_CLOSED);
        m_pSettingsHub = m_timer ? &m_timer->SettingsHub() : nullptr;
        if (m_pSettingsHub)
            m_pSettingsHub->Subscribe(this, SETTINGS_EVENT_DATE_FORMAT);
        m_timerHub = m_timer;
        if (m_timerHub)
            m_timerHub->Hub().Subscribe(this, HUB_SOLE_EVENT);
        return;
    }
    if (CNotifyHub* hub = HistoryHubs().app)
        hub->Unsubscribe(this, APP_EVENT_WINDOW_CLOSED);
    if (m_pSettingsHub)
        m_pSettingsHub->Unsubscribe(this, SETTINGS_EVENT_DATE_FORMAT);
    m_pSettingsHub = nullptr;
    if (m_timerHub)
        m_timerHub->Hub().Unsubscribe(this, HUB_SOLE_EVENT);
    m_timerHub = nullptr;
}

BOOL CCountDownInfoCtrl::PreTranslateMessage(MSG* msg)
{
    // Tab and Shift+Tab go round the row's own fields; with Ctrl the key is left alone.
    if (m_tabOrder.HandleTabKey(msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

bool CCountDownInfoCtrl::IsOwnField(HWND wnd) const
{
    // The notice names the window by its handle, which may be gone by now.
    for (const CWnd* w = CWnd::FromHandle(wnd); w; w = w->GetParent())
        if (w == &m_title ||
            std::any_of(m_numbers.begin(), m_numbers.end(), [w](const CUpDownNumberEdit& f) { return w == &f; }))
            return true;
    return false;
}

void CCountDownInfoCtrl::OnAlerts()
{
    if (!m_pEntry || !m_timer)
        return;
    // The dialog is named after the step as the row shows it: what is being
    // typed in the row goes to the step first.
    CommitStep(nullptr);
    const CCountDownStep& s = m_pEntry->step;
    CAlarmSoundSettingsDlg dlg(this, m_timer->Settings());
    // For example "Step 2: Warm up", or "Step 2: <No Title>" for an untitled step; the same text
    // fills the dialog's title field.
    dlg.m_strCaption = QString::asprintf("Step %d: ", s.m_nIndex + 1) +
                       (s.m_strTitle.isEmpty() ? QStringLiteral("<No Title>") : s.m_strTitle);
    dlg.m_strTitle = dlg.m_strCaption;
    dlg.SetFrom(s.m_alert);
    // Ends with the timer (its sheet closed while the dialog was up); the step goes with it.
    const CLoopOwnerWatch panel(this);
    // The timer's window can close during the modal loop, which clears m_timer and m_pEntry, or
    // the row itself can go; any of these drops the result.
    if (dlg.DoModalFor(m_timer) != IDOK || !panel || !m_timer || !m_pEntry)
        return;
    const CSoundFlashInfo alert = dlg.Result();
    // Commits the fields again together with the new alert, so the model receives one change.
    CommitStep(&alert);
}

BOOL CCountDownInfoCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Typing in any field only marks an edit as pending; the commit waits for the focus to leave
    // the row's fields.
    if (HIWORD(wParam) == EN_CHANGE) {
        if (!m_bFilling)
            m_bEdited = true;
        return TRUE;
    }
    switch (id) {
    case IDC_STEP_REMOVE:
        if (m_timer && m_pEntry) {
            CCountDownEntry* entry = m_pEntry;
            // The row forgets its step before the model removes it, so nothing in the row touches
            // the removed entry.
            m_pEntry = nullptr;
            m_timer->Model().OnStepRemoved(entry);
            m_timer->InvalidateDisplay();
        }
        // The panel takes the row out; it is deleted once this handler has returned.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_STEPROW_REMOVED, reinterpret_cast<WPARAM>(this), 0);
        return TRUE;
    case IDC_STEP_BEGIN:
        if (m_timer && m_pEntry) {
            // The step begins with what is typed in the row; the parent is repainted so that the
            // current-step marks move.
            CommitStep(nullptr);
            m_timer->Model().SelectStep(m_pEntry);
            m_timer->Model().BeginStep();
            m_timer->Play();
            if (CWnd* parent = GetParent())
                parent->Invalidate();
        }
        return TRUE;
    case IDC_STEP_ALERTS: OnAlerts(); return TRUE;
    case IDC_STEP_PAUSE:
    // The check boxes take effect at once.
    case IDC_STEP_SEND: CommitStep(nullptr); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
    }
}

void CCountDownInfoCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Capture keeps the mouse moves coming to this row while it is dragged. raise puts it above
    // the rows it passes. The panel notes where the drag started and stops animating this row.
    SetCapture();
    m_bDragging = true;
    m_nGrabY = point.y;
    m_nMovesOnTheWay = 0;
    raise();
    update();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_STEPROW_DRAG_BEGIN, reinterpret_cast<WPARAM>(this), 0);
    CWnd::OnLButtonDown(flags, point);
}

void CCountDownInfoCtrl::OnMouseMove(UINT flags, CPoint point)
{
    // Posted with the row's handle, which no later window takes: a move that
    // arrives after the row has gone finds no row. Moves still on their way
    // are left out, so that the row ends under the pointer however many of
    // them come at once.
    if (m_bDragging && CWnd::GetCapture() == this)
        if (CWnd* parent = GetParent()) {
            const int offset = point.y - m_nGrabY - m_nMovesOnTheWay;
            if (offset != 0) {
                // For example: grab at y 10 and a move to 25 post 15. A move to 30 before the
                // first arrives posts only 30 − 10 − 15 = 5.
                m_nMovesOnTheWay += offset;
                parent->PostMessage(WM_STEPROW_DRAG_MOVE, reinterpret_cast<WPARAM>(GetSafeHwnd()), LPARAM(offset));
            }
        }
    CWnd::OnMouseMove(flags, point);
}

// Returns false once the drag has ended, so the panel drops moves that arrive late; DRAG_END
// applies them instead through TakeMovesOnTheWay.
bool CCountDownInfoCtrl::MoveArrived(int offset)
{
    if (!m_bDragging)
        return false;
    m_nMovesOnTheWay -= offset;
    return true;
}

int CCountDownInfoCtrl::TakeMovesOnTheWay()
{
    // Hands the moves still on their way to the panel and clears them, so none is applied twice.
    const int offset = m_nMovesOnTheWay;
    m_nMovesOnTheWay = 0;
    return offset;
}

void CCountDownInfoCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // Releasing the capture is what ends the drag, through OnCaptureChanged.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

void CCountDownInfoCtrl::OnCaptureChanged(CWnd* newCapture)
{
    // Any loss of the capture ends the drag, whether from a release or from another window taking
    // the mouse. The notice is sent, so the panel places the row before this returns.
    if (m_bDragging) {
        m_bDragging = false;
        update();
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_STEPROW_DRAG_END, reinterpret_cast<WPARAM>(this), -1);
    }
    CWnd::OnCaptureChanged(newCapture);
}

void CCountDownInfoCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Scrolls the sheet to the row's timer window and highlights it.
    if (m_timer)
        if (ISheetHost* host = m_timer->GetSheetHost())
            host->ScrollToWindow(m_timer.data(), SCROLL_HIGHLIGHT);
    CWnd::OnLButtonDblClk(flags, point);
}

LRESULT CCountDownInfoCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Commits only when the focus went outside the row's own fields.
    case WM_EDIT_FOCUS_LOST:
        // Leaving for another field of the row keeps the entry open.
        if (!IsOwnField(reinterpret_cast<HWND>(wParam)))
            CommitStep(nullptr);
        return 0;
    case WM_SHEETWND_CLOSED:
        // The timer is gone: the row drops it, its step and the timer-hub subscription, so no
        // later commit reaches them. The settings hub is left on WM_DESTROY.
        if (m_timer && reinterpret_cast<CWnd*>(lParam) == m_timer.data()) {
            if (m_timerHub)
                m_timerHub->Hub().Unsubscribe(this, HUB_SOLE_EVENT);
            m_timerHub = nullptr;
            m_timer = nullptr;
            m_pEntry = nullptr;
        }
        return 0;
    case WM_FORMAT_CHANGED:
        if (wParam == SETTINGS_EVENT_DATE_FORMAT) {
            LayoutRow();
            Invalidate();
        }
        return 0;
    case WM_TIMER_MS_CHANGED:
        // The tenths field shows only while the timer shows milliseconds.
        LayoutRow();
        return 0;
    case WM_QUERY_BACKGROUND: {
        // The check boxes take the row's background.
        const bool current = m_pEntry && m_timer && m_timer->Model().GetSequence().GetCurrent() == m_pEntry;
        // The colour is written through the pointer in wParam when one is given; the dragged
        // colours are not used here.
        if (wParam)
            *reinterpret_cast<COLORREF*>(wParam) = KitColour(current ? kColourRowCurrent : kColourRow);
        return 1;
    }
    // Leaves the hubs, then lets the base class handle the destroy.
    case WM_DESTROY: JoinHubs(false); break;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

// --- Panel -----------------------------------------------------------------------------------

CCountDownDurationCtrl::CCountDownDurationCtrl() { SetTitle(QStringLiteral("Count Down Settings")); }

CCountDownDurationCtrl::~CCountDownDurationCtrl()
{
    m_animator.Stop();
    // Pending typing is committed before the rows are deleted.
    ClearRows(true);
}

int CCountDownDurationCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_loop.Create(QStringLiteral("Loop to start at end"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 160, 18),
                       this, IDC_DURATION_LOOP) ||
        !m_add.Create(QStringLiteral("Add Step"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 25), this,
                      IDC_DURATION_ADD))
        return -1;
    m_animator.SetOwner(this);
    // Rows start at m_nRowsTop, one STEP_ROW_PITCH apart, at x 0; Layout updates the top.
    m_animator.SetGeometry(0, m_nRowsTop, STEP_ROW_PITCH);
    // A closed timer takes its rows with it.
    m_pAppHub = GetAppHub();
    if (m_pAppHub)
        m_pAppHub->Subscribe(this, APP_EVENT_WINDOW_CLOSED);
    return 0;
}

void CCountDownDurationCtrl::OnDestroy()
{
    if (m_pAppHub)
        m_pAppHub->Unsubscribe(this, APP_EVENT_WINDOW_CLOSED);
    m_pAppHub = nullptr;
    m_animator.Stop();
    CKestrumWnd::OnDestroy();
}

// The sequence's callbacks are cleared first so that they cannot reach deleted rows. Pending edits
// are committed only when asked; the timer-closed path passes false. Each row is destroyed and
// deleted at once.
void CCountDownDurationCtrl::ClearRows(bool commit)
{
    if (m_timer) {
        CCountDownSequence& seq = m_timer->Model().GetSequence();
        seq.m_onIndexChanged = nullptr;
        seq.m_onEntryGone = nullptr;
    }
    for (CCountDownInfoCtrl* row : m_rows) {
        m_animator.Remove(row);
        // A field left by a click that switches timers still holds its
        // typing: the focus-lost notice would reach a row already gone.
        if (commit && row->HasPendingEdit())
            row->CommitStep(nullptr);
        if (row->IsWindow())
            row->DestroyWindow();
        delete row;
    }
    m_rows.clear();
}

// A linear search that returns −1 for a row the panel no longer holds; the message handlers use it
// to check that a row pointer is still one of theirs.
int CCountDownDurationCtrl::IndexOf(const CCountDownInfoCtrl* row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == row)
            return int(i);
    return -1;
}

void CCountDownDurationCtrl::SetTimer(CTimerWnd* timer, bool force)
{
    // The loop box follows the timer even when the rows are kept.
    if (timer)
        m_loop.SetCheck(timer->Model().GetSequence().GetLoop());
    // The same timer with rows already built keeps them unless `force` is set.
    if (!force && !m_rows.empty() && timer == m_timer.data())
        return;
    ClearRows(true);
    m_timer = timer;
    if (timer && IsWindow()) {
        CCountDownSequence& seq = timer->Model().GetSequence();
        // Renumbered steps: their rows slide to their new places.
        seq.m_onIndexChanged = [this](CCountDownEntry*) { PlaceRows(true); };
        // A row never keeps a step the sequence freed (cleared or reloaded).
        seq.m_onEntryGone = [this](CCountDownEntry* gone) {
            for (CCountDownInfoCtrl* row : m_rows)
                if (row->Entry() == gone) {
                    row->ForgetStep();
                    row->update();
                }
        };
        // One row per step, in sequence order; each row links itself to its step.
        for (CCountDownEntry* e = seq.GetFirst(); e; e = e->next) {
            auto* row = new CCountDownInfoCtrl(timer, e);
            row->Create(this, CRect(0, 0, m_nWidth, STEP_ROW_HEIGHT));
            m_rows.push_back(row);
        }
    }
    Layout(m_nWidth);
    // The bar adjusts to the panel's new height.
    NotifyBar();
}

void CCountDownDurationCtrl::RepaintRows()
{
    for (CCountDownInfoCtrl* row : m_rows)
        row->update();
    Invalidate();
}

void CCountDownDurationCtrl::NotifyBar()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_PANEL_LAYOUT_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

void CCountDownDurationCtrl::PlaceRows(bool slide)
{
    // Rows stand in sequence order: their steps' indices.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](CCountDownInfoCtrl* a, CCountDownInfoCtrl* b) {
        // Rows without a step sort last, and stable_sort keeps their order among themselves.
        const int ia = a->Entry() ? a->Entry()->step.m_nIndex : INT_MAX;
        const int ib = b->Entry() ? b->Entry()->step.m_nIndex : INT_MAX;
        return ia < ib;
    });
    for (size_t i = 0; i < m_rows.size(); ++i) {
        CCountDownInfoCtrl* row = m_rows[i];
        // The row held by the mouse is skipped, whether it slides or jumps.
        if (CWnd::GetCapture() == row)
            continue; // the dragged row follows the mouse
        if (slide) {
            m_animator.MoveTo(row, int(i));
        } else if (!m_animator.IsMoving(row)) {
            // Row i jumps to m_nRowsTop + STEP_ROW_PITCH × i unless the animator is still moving
            // it.
            row->SetWindowPos(nullptr, 0, m_nRowsTop + STEP_ROW_PITCH * int(i), m_nWidth, STEP_ROW_HEIGHT,
                              SWP_NOZORDER | SWP_NOACTIVATE);
            row->update();
        }
    }
}

void CCountDownDurationCtrl::Layout(int width)
{
    // The width is kept even before the window exists, so the first layout uses it.
    m_nWidth = width;
    if (!IsWindow())
        return;
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    // The loop box sits 10 px below the caption, Add 7 px below the box, and the rows 9 px below
    // Add's 25 px. For example, a 20 px caption and an 18 px box give the box y 30, Add y 55 and
    // rows from 89.
    const CPoint loopAt(10, GetCaptionHeight() + 10);
    m_loop.SizeToText(-1, &loopAt, 0);
    const int addTop = loopAt.y + m_loop.height() + 7;
    m_add.SetWindowPos(nullptr, 10, addTop, 80, 25, SWP_NOZORDER | SWP_NOACTIVATE);
    m_nRowsTop = addTop + 25 + 9;
    m_animator.SetGeometry(0, m_nRowsTop, STEP_ROW_PITCH);
    for (CCountDownInfoCtrl* row : m_rows)
        if (row->width() != width) {
            row->SetWindowPos(nullptr, 0, 0, width, STEP_ROW_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            row->LayoutRow();
        }
    PlaceRows(false);
    // The panel's height fits every row's slot plus 1 px.
    SetWindowPos(nullptr, 0, 0, width, m_nRowsTop + STEP_ROW_PITCH * int(m_rows.size()) + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
}

void CCountDownDurationCtrl::AddStep()
{
    if (!m_timer || !IsWindow())
        return;
    // The constructor appends the new step to the model.
    auto* row = new CCountDownInfoCtrl(m_timer.data(), nullptr);
    // The new row comes out from under the one before it and slides to its place.
    const int index = int(m_rows.size());
    // The new row starts at the slot before its own (slot 0 for the first row) and slides to its
    // slot.
    const int from = m_nRowsTop + STEP_ROW_PITCH * std::max(0, index - 1);
    row->Create(this, CRect(0, from, m_nWidth, from + STEP_ROW_HEIGHT));
    m_rows.push_back(row);
    m_animator.MoveTo(row, index);
    m_timer->MarkModified(MOD_TIMER_SETTINGS);
    Layout(m_nWidth);
    NotifyBar();
    m_rows.front()->LayoutRow();
    // A first step becomes the selected step.
    if (m_rows.size() == 1 && row->Entry()) {
        m_timer->Model().SelectStep(row->Entry());
        row->update();
    }
    m_timer->InvalidateDisplay();
    if (CWnd* title = row->Field(IDC_STEP_TITLE))
        title->SetFocus();
}

void CCountDownDurationCtrl::OnPaint()
{
    CPaintDC dc(this);
    EraseBelowCaption(&dc);
    DrawCaption(&dc);
    dc.SelectObject(&g_fontLabel);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(KitColour(kColourStepCount));
    const CRect add = m_add.GetWindowRect();
    CRect r = add;
    ScreenToClient(&r);
    // The step count is drawn 10 px right of Add and 5 px below its top.
    dc.TextOut(r.right + 10, r.top + 5, StepCountText(int(m_rows.size())));
}

BOOL CCountDownDurationCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_DURATION_ADD: AddStep(); return TRUE;
    case IDC_DURATION_LOOP:
        if (m_timer) {
            CCountDownSequence& seq = m_timer->Model().GetSequence();
            // Only a real change of the flag marks the timer as modified and re-lays out its
            // controls.
            if (seq.GetLoop() != m_loop.GetCheck()) {
                seq.SetLoop(m_loop.GetCheck());
                m_timer->MarkModified(MOD_TIMER_SETTINGS);
                // Next and Previous follow the loop flag.
                m_timer->LayoutControls(1);
                m_timer->InvalidateDisplay();
            }
            if (CCountDownEntry* cur = seq.GetCurrent())
                if (auto* row = static_cast<CCountDownInfoCtrl*>(cur->row))
                    row->CommitStep(nullptr);
        }
        return TRUE;
    default: return CKestrumWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CCountDownDurationCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // For the sent row messages wParam is the row itself; DRAG_MOVE carries a handle instead.
    auto* row = reinterpret_cast<CCountDownInfoCtrl*>(wParam);
    switch (msg) {
    case WM_STEPROW_REMOVED: {
        const int i = IndexOf(row);
        // A row the panel no longer holds is ignored.
        if (i < 0)
            return 0;
        m_animator.Remove(row);
        m_rows.erase(m_rows.begin() + i);
        // Deleted after the row's own handler has returned.
        row->DestroyWindow();
        // The row is still inside its own OnCommand, so its deletion waits until that returns.
        row->deleteLater();
        if (m_timer)
            m_timer->MarkModified(MOD_TIMER_SETTINGS);
        if (m_rows.size() == 1)
            m_rows.front()->LayoutRow();
        Layout(m_nWidth);
        NotifyBar();
        return 0;
    }
    case WM_STEPROW_DRAG_BEGIN:
        m_nDragStartIndex = IndexOf(row);
        m_dragRow = row;
        m_animator.Remove(row);
        // The scroll timer is started only when it is not already running.
        if (!IsTimerRunning(kDragScrollTimer))
            CWnd::SetTimer(kDragScrollTimer, kStepDragScrollMs, nullptr);
        return 0;
    case WM_STEPROW_DRAG_MOVE: {
        // Posted: wParam is the row's handle; the row may have gone, or its
        // drag ended, since.
        auto* moved = dynamic_cast<CCountDownInfoCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        // The handle must still name one of the panel's rows, with its drag still going.
        if (moved && IndexOf(moved) >= 0 && moved->MoveArrived(int(lParam)))
            MoveDraggedRow(moved, int(lParam));
        return 0;
    }
    case WM_STEPROW_DRAG_END: {
        StopDragScroll();
        if (IndexOf(row) < 0)
            return 0;
        // Moves made before the release and still on their way count now.
        if (const int late = row->TakeMovesOnTheWay())
            MoveDraggedRow(row, late);
        CRect c = row->GetWindowRect();
        ScreenToClient(&c);
        // The drop slot comes from where the row now stands; the model reorders only if that
        // differs from the step's index, and then every row slides to its place.
        const int index = StepRowIndexAt(c.top, m_nRowsTop, int(m_rows.size()));
        if (m_timer && row->Entry() && index != row->Entry()->step.m_nIndex)
            m_timer->Model().OnStepsMoved(row->Entry(), index);
        m_nDragStartIndex = -1;
        PlaceRows(true);
        return 0;
    }
    case WM_SHEETWND_CLOSED:
        if (m_timer && reinterpret_cast<CWnd*>(lParam) == m_timer.data()) {
            // The timer is going, so nothing is committed to it.
            ClearRows(false);
            m_timer = nullptr;
            Layout(m_nWidth);
            NotifyBar();
        }
        return 0;
    default: return CKestrumWnd::WindowProc(msg, wParam, lParam);
    }
}

void CCountDownDurationCtrl::MoveDraggedRow(CCountDownInfoCtrl* row, int offset)
{
    CRect c = row->GetWindowRect();
    ScreenToClient(&c);
    // The top is clamped between the first slot and 2 px below the lowest place where a whole row
    // fits; a panel too short for that keeps the first slot.
    const int maxTop = height() - STEP_ROW_HEIGHT + 2;
    const int top = std::clamp(int(c.top) + offset, m_nRowsTop, std::max(m_nRowsTop, maxTop));
    row->SetWindowPos(nullptr, 0, top, m_nWidth, STEP_ROW_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    const int index = StepRowIndexAt(top, m_nRowsTop, int(m_rows.size()));
    // Crossing into another slot reorders the steps at once, and the other rows slide around the
    // captured row.
    if (m_timer && row->Entry() && index != row->Entry()->step.m_nIndex) {
        m_timer->Model().OnStepsMoved(row->Entry(), index);
        PlaceRows(true);
    }
}

void CCountDownDurationCtrl::OnTimer(UINT_PTR id)
{
    if (id == kDragScrollTimer)
        DragScrollTick();
    else if (id == CWindowAnimator::kTimerId)
        m_animator.Step();
    else
        CKestrumWnd::OnTimer(id);
}

void CCountDownDurationCtrl::DragScrollTick()
{
    CCountDownInfoCtrl* row = m_dragRow.data();
    // The scrolling stops once the dragged row is gone, has ended its drag, or has left the panel.
    if (!row || !row->IsDragging() || IndexOf(row) < 0) {
        StopDragScroll();
        return;
    }
    auto* bar = dynamic_cast<CBarBaseWnd*>(GetParent());
    if (!bar)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    CPoint inBar = cursor;
    bar->ScreenToClient(&inBar);
    const CRect area = bar->GetClientRect();
    // The cursor is measured against the bar's client area; no scroll at the bar's end leaves the
    // row where it is.
    const int step = StepDragScrollStep(inBar.y, area.top, area.bottom);
    if (step == 0)
        return;
    const int before = bar->GetScrollPos();
    bar->ScrollBy(step);
    if (bar->GetScrollPos() == before)
        return;
    // The rows moved with the bar under a still cursor: the dragged row
    // follows the cursor as a mouse move would take it.
    CPoint inRow = cursor;
    row->ScreenToClient(&inRow);
    // The same offset a mouse move would post, applied directly.
    MoveDraggedRow(row, inRow.y - row->GrabY() - row->MovesOnTheWay());
}

void CCountDownDurationCtrl::StopDragScroll()
{
    // Also forgets the dragged row, so a tick that still arrives stops at once.
    if (IsTimerRunning(kDragScrollTimer))
        KillTimer(kDragScrollTimer);
    m_dragRow = nullptr;
}

// --- Bar -------------------------------------------------------------------------------------

CCountDownBar::CCountDownBar()
{
    m_strTitle = QStringLiteral("Count Down Timer Settings");
    m_nControlId = COUNTDOWN_BAR_ID;
}

void CCountDownBar::RegisterPanels()
{
    // Duration panel first, then the notifier panel.
    m_panels.push_back(&m_duration);
    m_panels.push_back(&m_notify);
}

int CCountDownBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_duration.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 300, 100), this, 0))
        return -1;
    return m_notify.CreatePanel(this, 1) ? 0 : -1;
}

// Returns the settings bar only while it shows this very timer, and null for a null timer or when
// the pane or the bar is missing.
CCountDownBar* CCountDownBar::ShowingTimer(CTimerWnd* timer)
{
    IToolWindowFrame* frame = timer ? GetToolWindowFrame() : nullptr;
    CKestrumPane* pane = frame ? frame->GetSettingsPane() : nullptr;
    auto* bar = pane ? dynamic_cast<CCountDownBar*>(pane->FindBar(timer->GetSettingsBarId())) : nullptr;
    return bar && bar->DurationPanel().Timer() == timer ? bar : nullptr;
}

void CCountDownBar::SetTargetWnd(CWnd* target)
{
    CBarBaseWnd::SetTargetWnd(target);
    // A new target rebinds the panels without a forced rebuild.
    ShowTimer(false);
}

void CCountDownBar::ShowTimer(bool force)
{
    auto* timer = dynamic_cast<CTimerWnd*>(m_pTargetWnd);
    // The guard is 1 while both panels are updated; the bar's layout is recalculated once
    // afterwards. A target that is not a timer clears both panels.
    m_bRelayoutGuard = 1;
    m_duration.SetTimer(timer, force);
    m_notify.SetNotifiers(timer);
    m_bRelayoutGuard = 0;
    RecalcLayout();
}
