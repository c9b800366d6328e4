/*
 * Runs the "Alerted Timers" dialog, which lists the alerts a sheet's timers raised in a checkable
 * eight-column list and can send the e-mails and texts of the checked rows. FillFromPastAlerts
 * turns each alert entry into a row that points back at its entry, so the alerts must outlive the
 * rows. The list keeps m_nSelectedCount, the total e-mails plus texts of the checked rows, and
 * pushes it to the dialog's label through m_pDialog, which the dialog's constructor sets before
 * any filling. SendChecked stages the checked jobs, asks the user, and on Yes marks those rows
 * sent. LayoutControls stacks the buttons from the bottom up and gives the list what is left.
 */
#include "alerts/PastAlertsDlg.h"

#include "alerts/DialogHelp.h"
#include "alerts/EmailViewMan.h"
#include "shell/DialogArt.h"
#include "shell/TimeText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Column 0 is the unnamed check column with a fixed width; its index is the one CanChangeCheck and
// the check tests rely on. The other seven columns follow the cell order built in
// FillFromPastAlerts.
const CListColumn kColumns[8] = {
    {20, QString(), LCF_CHECK | LCF_FIXED | LCF_SORTABLE}, {140, QStringLiteral("Date & Time"), LCF_SORTABLE},
    {105, QStringLiteral("Timer Type"), LCF_SORTABLE},     {90, QStringLiteral("Step (Cycle)"), LCF_SORTABLE},
    {100, QStringLiteral("Step Title"), LCF_SORTABLE},     {80, QStringLiteral("Lap"), LCF_SORTABLE},
    {80, QStringLiteral("Frequency"), LCF_SORTABLE},       {80, QStringLiteral("Emails/Texts"), LCF_SORTABLE},
};

// The header text here is replaced in OnInitDialog by PastAlertsHeader, and every position is
// recomputed by LayoutControls, so the coordinates below matter only until the first layout.
const DialogTemplate kPastAlertsTemplate{
    "Alerted Timers",
    510,
    200,
    {
        {DialogItem::LText, IDC_PAST_HEADER,
         "There were %d alerts since this Kestrum sheet was last saved. Only a maximum of the first %d alerts for "
         "each timer were checked.",
         7, 7, 496, 18},
        {DialogItem::CText, IDC_PAST_SELECTION, "<Num notifications selected>", 7, 120, 496, 8},
        {DialogItem::PushButton, IDC_PAST_CHECK_ALL, "Check All", 190, 132, 60, 14},
        {DialogItem::PushButton, IDC_PAST_UNCHECK_ALL, "Uncheck All", 260, 132, 60, 14},
        {DialogItem::PushButton, IDC_PAST_CONFIGURE, "Configure Email Settings...", 200, 150, 110, 14},
        {DialogItem::DefPushButton, IDOK, "Dismiss", 140, 176, 110, 14},
        {DialogItem::PushButton, IDC_PAST_SEND, "Send Emails/Texts of Checked...", 260, 176, 130, 14},
    },
};

// The first entry is the popup that ShowRowMenu takes with GetSubMenu(0). OnCommand forwards only
// ids from ID_PAST_CHECK_TIMER to ID_PAST_SORT_TITLE_DOWN, so a new item needs an id inside that
// range.
const MenuTableItem kMenu[] = {
    {0, "Past Alerts", MF_POPUP},
    {ID_PAST_CHECK_TIMER, "Check All Alerts from this Timer", 0},
    {ID_PAST_UNCHECK_TIMER, "Uncheck All Alerts from this Timer", 0},
    {0, nullptr, MF_SEPARATOR},
    {ID_PAST_SORT_TITLE_UP, "Sort Based on Timer Title (Asending)", 0},
    {ID_PAST_SORT_TITLE_DOWN, "Sort Based on Timer Title (Descending)", 0},
    {0, nullptr, MF_END},
};

// Turns a difference into -1, 0 or 1 for the comparisons; doubles let both integer and frequency
// differences pass through it.
int Sign(double v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
// Whole milliseconds of a time, so two times compare with a single subtraction; 3 s and 250 ms
// give 3250.
int64_t Ms(const CMsTime& t) { return t.seconds * 1000 + t.milliseconds; }

// The number at the start of a cell, after optional white space, or 0 when there is none. "12"
// gives 12, while an empty cell and kSent both give 0 and so sort together.
int LeadingNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
    const auto m = digits.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The list's title order: a leading number first (by value, numbered titles
// before the others), then the title text without regard to case.
int CompareTitles(const CKestrumListEntry& a, const CKestrumListEntry& b)
{
    const int na = CKestrumListModel::ParseLeadingNumber(a.m_strTitle);
    const int nb = CKestrumListModel::ParseLeadingNumber(b.m_strTitle);
    // A title with a leading number and one without never reach the numeric test: the numbered one
    // comes first in ascending order.
    if ((na >= 0) != (nb >= 0))
        return na >= 0 ? -1 : 1;
    if (na != nb)
        return na < nb ? -1 : 1;
    return Sign(QString::compare(a.SortKey(), b.SortKey()));
}

// The child's rectangle in the parent's client coordinates, which is what MoveWindow takes in
// LayoutControls.
CRect ItemRect(CWnd* parent, CWnd* child)
{
    CRect r = child->GetWindowRect();
    parent->ScreenToClient(&r);
    return r;
}

} // namespace

// A counter wraps the kind in "Counter (...)". A kind other than the two named ones gives an empty
// type, and "Counter ()" when it is a counter.
QString PastAlertTypeText(const CPastAlertRecord& r)
{
    QString type = r.m_timerKind == CPastAlertRecord::CountDown   ? QStringLiteral("Count Down Timer")
                   : r.m_timerKind == CPastAlertRecord::AlarmKind ? QStringLiteral("Alarm Timer")
                                                                  : QString();
    return r.m_counter ? QStringLiteral("Counter (") + type + QStringLiteral(")") : type;
}

// Step and cycle are stored zero-based and shown one-based: step 0 of 3 in cycle 1 of 2 reads "1/3
// (2/2)". Only count-down timers have steps.
QString PastAlertStepText(const CPastAlertRecord& r)
{
    if (r.m_timerKind != CPastAlertRecord::CountDown)
        return {};
    return QStringLiteral("%1/%2 (%3/%4)").arg(r.m_step + 1).arg(r.m_stepCount).arg(r.m_cycle + 1).arg(r.m_cycleCount);
}

// A frequency is shown only for a positive elapsed time. For example, 0.5 becomes "0.50000". Zero
// or negative elapsed time shows "--", but the raw m_frequency is still what column 6 sorts on.
QString PastAlertFrequencyText(const CPastAlertRecord& r)
{
    const bool positive = r.m_elapsed.seconds > 0 || (r.m_elapsed.seconds == 0 && r.m_elapsed.milliseconds > 0);
    return positive ? QString::asprintf("%0.5f", r.m_frequency) : QStringLiteral("--");
}

// --- CPastAlertsListCtrl ----------------------------------------------------------------

CPastAlertsListCtrl::CPastAlertsListCtrl()
{
    // Two-line rows put each timer's title and colour box above its cells; the title is what
    // CompareTitles sorts on.
    m_bColourBoxes = 1;
    m_bTwoLineRows = 1; // the timer's title with its colour box above the cells
    m_bKeyboard = 1;
    m_bScrollsItself = 1;
    m_bCollapsible = 0;
    SetTitle(QStringLiteral("Alerts Since Last Save"));
    SetColumnCount(8);
    SetColumns(kColumns);
}

// Rebuilds every row from the alerts and recounts the selection from zero. A null alerts pointer
// leaves an empty list with a zero count.
void CPastAlertsListCtrl::FillFromPastAlerts(CPastAlerts* alerts, const CTimeTextSettings& timeTexts)
{
    m_pAlerts = alerts;
    m_nSelectedCount = 0;
    RemoveAllRows();
    if (alerts) {
        for (const auto& entry : alerts->Entries()) {
            // Only alert entries become rows, so the header's count in OnInitDialog is the number
            // of alerts, not of entries.
            if (!entry->IsAlert())
                continue;
            const CPastAlertRecord& r = entry->m_record;
            CKestrumListEntry e(8);
            // The row keeps a raw pointer into the alerts' own entry. EntryOf and SendChecked
            // follow it later.
            e.m_pItem = entry.get();
            e.m_strTitle = entry->m_source.m_title;
            e.m_crBox = entry->m_source.m_colour;
            QString when;
            FormatDateTime(r.m_showMs ? 1 : 0, r.m_time, when, 0, timeTexts);
            const bool countDown = r.m_timerKind == CPastAlertRecord::CountDown;
            e.m_cells = {QStringLiteral("C"),
                         when,
                         PastAlertTypeText(r),
                         PastAlertStepText(r),
                         countDown ? r.m_stepTitle : QString(),
                         QString::number(r.m_lap),
                         PastAlertFrequencyText(r),
                         entry->m_job ? QString::number(JobCount(entry.get())) : QString()};
            // The job count of every new row is added, so the count treats all rows as checked
            // when the list is filled.
            m_nSelectedCount += JobCount(entry.get());
            InsertRow(-2, e);
        }
    }
    if (m_pDialog)
        m_pDialog->UpdateSelectionLabel();
    // New rows are sorted by column 1, date and time, through CompareRows.
    SortRows(1);
    // Header, scroll bar and painting are refreshed only once the list's window exists.
    if (GetSafeHwnd()) {
        UpdateHeader();
        UpdateScrollBar();
        RedrawList(0);
    }
}

// Keeps m_nSelectedCount in step with a user's check change and always allows it. Only a real
// change in column 0 counts: unchecking a row with 2 e-mails and 1 text lowers the count by 3. A
// row whose job was sent has a job count of 0, so it changes nothing.
int CPastAlertsListCtrl::CanChangeCheck(int row, int column, int newState)
{
    if (column == 0 && IsValidRow(row) && (GetEntry(row).IsChecked(0) ? 1 : 0) != (newState ? 1 : 0)) {
        m_nSelectedCount += (newState ? 1 : -1) * JobCount(EntryOf(row));
        if (m_pDialog)
            m_pDialog->UpdateSelectionLabel();
    }
    return 1;
}

// Checks or unchecks every row whose alert came from the given timer window. Rows are matched by
// the window pointer, not by the title.
void CPastAlertsListCtrl::SetChecksOfWindow(const CWnd* wnd, int checked)
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (EntryOf(row) && EntryOf(row)->m_source.m_pWnd == wnd)
            SetCheckCell(checked, row);
    if (m_pDialog)
        m_pDialog->UpdateSelectionLabel();
    if (GetSafeHwnd())
        RedrawList(1);
}

// A nonzero m_nTitleSortMode overrides the sort column. It is multiplied by SortSign, so the
// menu's direction is relative to the list's current direction.
int CPastAlertsListCtrl::CompareRows(int a, int b)
{
    const CKestrumListEntry& ea = GetEntry(a);
    const CKestrumListEntry& eb = GetEntry(b);
    if (m_nTitleSortMode != 0) {
        return CompareTitles(ea, eb) * m_nTitleSortMode * SortSign();
    }
    const CPastAlertsEntry* pa = static_cast<const CPastAlertsEntry*>(ea.m_pItem);
    const CPastAlertsEntry* pb = static_cast<const CPastAlertsEntry*>(eb.m_pItem);
    const CPastAlertRecord& ra = pa->m_record;
    const CPastAlertRecord& rb = pb->m_record;
    switch (GetSortColumn()) {
    // Unchecked rows come before checked ones in ascending order.
    case 0: {
        const bool ca = ea.IsChecked(0), cb = eb.IsChecked(0);
        return ca == cb ? 0 : ca ? 1 : -1;
    }
    case 1: return Sign(double(Ms(ra.m_time) - Ms(rb.m_time)));
    case 2: return Sign(QString::compare(ea.m_cells[2], eb.m_cells[2]));
    // The step decides, and the cycle only breaks ties between equal steps.
    case 3: return ra.m_step != rb.m_step ? Sign(ra.m_step - rb.m_step) : Sign(ra.m_cycle - rb.m_cycle);
    case 4: return Sign(QString::compare(ea.m_cells[4], eb.m_cells[4]));
    case 5: return Sign(ra.m_lap - rb.m_lap);
    case 6: return Sign(ra.m_frequency - rb.m_frequency);
    // Counts are compared as numbers, so "10" comes after "9". Empty cells and kSent count as 0.
    case 7: return Sign(LeadingNumber(ea.m_cells[7]) - LeadingNumber(eb.m_cells[7]));
    default: return 0;
    }
}

// Nothing happens without a host or when the host does not confirm the SMTP set-up.
void CPastAlertsListCtrl::SendChecked(IPastAlertsHost* host)
{
    if (!host || !host->ConfirmSmtpConfiguration())
        return;
    CEmailViewMan* queue = host->Queue();
    // Copies of the checked jobs wait apart from the sheet's queue until the
    // user agrees. Yes sends them with every job the queue holds, all at
    // once; No drops only the copies, never the queue's own jobs.
    CStagedNotifications staged;
    for (int row = 0; row < GetRowCount(); ++row) {
        CPastAlertsEntry* e = EntryOf(row);
        if (GetEntry(row).IsChecked(0) && e && e->m_job)
            staged.Add(*e->m_job, e->m_source.m_pWnd, e->m_source.m_wndId);
    }
    // The number of staged notifications. Zero means no checked row still holds a job.
    const int d = staged.NotificationCount();
    // A null queue or a No answer falls through to DropAll below, the same path as an empty
    // selection.
    if (d != 0 && queue &&
        AfxMessageBox(PastAlertsQuestion(d, staged.MessageCountWith(*queue)), MB_ICONQUESTION | MB_YESNO) == IDYES) {
        staged.SendAllWith(*queue);
        // All checked jobs were handed over, so nothing is left selected.
        m_nSelectedCount = 0;
        if (m_pDialog)
            m_pDialog->UpdateSelectionLabel();
        for (int row = 0; row < GetRowCount(); ++row) {
            CPastAlertsEntry* entry = EntryOf(row);
            // Each row that was sent shows kSent and loses its job. A second send skips it, and
            // its check no longer adds to the count.
            if (GetEntry(row).IsChecked(0) && entry && entry->m_job) {
                SetCell(row, 7, QString::fromLatin1(kSent));
                entry->m_job.reset();
            }
        }
        if (GetSafeHwnd())
            RedrawList(1);
        return;
    }
    // The user is told only when nothing was staged; a No answer or a missing queue passes
    // silently.
    staged.DropAll();
    if (d == 0)
        AfxMessageBox(QStringLiteral("There are no SMS/email messages to send."), MB_ICONINFORMATION | MB_OK);
}

void CPastAlertsListCtrl::ShowRowMenu(int row, CPoint screenPoint)
{
    CMenu menu = CMenu::FromTable(kMenu, sizeof kMenu / sizeof kMenu[0]);
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // A click below the last row gives -1. The per-timer items are greyed because no timer is
    // under the pointer.
    if (row < 0) {
        popup->EnableMenuItem(ID_PAST_CHECK_TIMER, MF_BYCOMMAND | MF_GRAYED);
        popup->EnableMenuItem(ID_PAST_UNCHECK_TIMER, MF_BYCOMMAND | MF_GRAYED);
    }
    // 0 when the list ended (its sheet closed) while the menu was up.
    const UINT id = UINT(popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPoint.x, screenPoint.y, this));
    // TPM_RETURNCMD returns the chosen id instead of posting a command, so the choice is handled
    // here directly.
    if (id)
        OnMenuCommand(id);
}

void CPastAlertsListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // Geometry is brought up to date before m_nHeaderBottom is read. Clicks on the header show no
    // menu.
    SyncGeometry();
    if (point.y < m_nHeaderBottom)
        return;
    const int row = RowAtY(point.y);
    // The clicked row is selected first, because the per-timer commands act on GetCurrentRow.
    if (row >= 0) {
        SetCurSel(row, 1, 1, 0);
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowRowMenu(row, screen);
}

void CPastAlertsListCtrl::OnMenuCommand(UINT id)
{
    switch (id) {
    case ID_PAST_CHECK_TIMER:
    case ID_PAST_UNCHECK_TIMER: {
        const int row = GetCurrentRow();
        if (IsValidRow(row) && EntryOf(row))
            SetChecksOfWindow(EntryOf(row)->m_source.m_pWnd, id == ID_PAST_CHECK_TIMER ? 1 : 0);
        break;
    }
    case ID_PAST_SORT_TITLE_UP:
    case ID_PAST_SORT_TITLE_DOWN:
        // The title mode is on only while SortRows runs and is then reset, so later header clicks
        // sort by columns again.
        m_nTitleSortMode = id == ID_PAST_SORT_TITLE_UP ? 1 : -1;
        SortRows(GetSortColumn());
        m_nTitleSortMode = 0;
        if (GetSafeHwnd())
            RedrawList(1);
        break;
    default: break;
    }
}

BOOL CPastAlertsListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The four menu ids are consecutive, so one range test catches them all. Any other command
    // goes to the base list.
    if (id >= ID_PAST_CHECK_TIMER && id <= ID_PAST_SORT_TITLE_DOWN) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CKestrumListCtrl::OnCommand(wParam, lParam);
}

// --- CPastAlertsDlg ---------------------------------------------------------------------

CPastAlertsDlg::CPastAlertsDlg(CPastAlerts* alerts, IPastAlertsHost* host, CWnd* parent)
    : CDialogEx(&kPastAlertsTemplate, parent), m_pAlerts(alerts), m_pHost(host)
{
    // The list reaches the dialog through this pointer, both to update the label and to refresh it
    // while filling.
    m_list.m_pDialog = this;
}

BOOL CPastAlertsDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    SetResizable(true);
    setMinimumSize(kMinWidth, kMinHeight);
    // A window narrower than the minimum is widened to 760, and its height becomes at least 350
    // (kMinHeight plus 100).
    if (width() < kMinWidth)
        resize(kMinWidth, std::max(height(), kMinHeight + 100));
    // The rectangle is only a placeholder; LayoutControls sets the real one. If creation fails,
    // initialisation stops.
    if (!m_list.Create(QStringLiteral("Alerts Since Last Save"), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       CRect(0, 0, 100, 100), this, IDC_PAST_LIST))
        return FALSE;
    // Without a host the dates are formatted with default time text settings.
    m_list.FillFromPastAlerts(m_pAlerts, m_pHost ? m_pHost->TimeTextSettings() : CTimeTextSettings{});
    UpdateSelectionLabel();
    SetDlgItemText(IDC_PAST_HEADER, PastAlertsHeader(m_list.GetRowCount(), CPastAlerts::kMaxPerTimer));
    LayoutControls();
    return TRUE;
}

void CPastAlertsDlg::UpdateSelectionLabel()
{
    // The Send button is usable only while the count is nonzero.
    SetDlgItemText(IDC_PAST_SELECTION, QStringLiteral("%1 notifications selected").arg(m_list.m_nSelectedCount));
    if (CWnd* send = GetDlgItem(IDC_PAST_SEND))
        send->EnableWindow(m_list.m_nSelectedCount != 0);
}

// Works upward from the client bottom, keeping in a the highest top placed so far. The dialog's
// controls must exist; if one is missing, nothing moves.
void CPastAlertsDlg::LayoutControls()
{
    CWnd* dismiss = GetDlgItem(IDOK);
    CWnd* send = GetDlgItem(IDC_PAST_SEND);
    CWnd* configure = GetDlgItem(IDC_PAST_CONFIGURE);
    CWnd* check = GetDlgItem(IDC_PAST_CHECK_ALL);
    CWnd* uncheck = GetDlgItem(IDC_PAST_UNCHECK_ALL);
    CWnd* label = GetDlgItem(IDC_PAST_SELECTION);
    CWnd* header = GetDlgItem(IDC_PAST_HEADER);
    if (!dismiss || !send || !configure || !check || !uncheck || !label || !header)
        return;
    const CRect client = GetClientRect();
    const int cw = client.Width();
    int a = client.bottom;
    // Places a control by its bottom edge, keeps its size, and returns its new top.
    auto put = [this](CWnd* w, int left, int bottom) {
        const CRect r = ItemRect(this, w);
        w->MoveWindow(left, bottom - r.Height(), r.Width(), r.Height());
        return bottom - r.Height();
    };
    const int dw = ItemRect(this, dismiss).Width();
    // The pair sits 10 above the bottom, 6 apart around the centre. With cw 800, Dismiss ends at x
    // 397 and Send starts at 403.
    int top = std::min(put(dismiss, (cw - 6) / 2 - dw, a - 10), put(send, (cw + 6) / 2, a - 10));
    a = std::min(a, top);
    a = std::min(a, put(configure, (cw - ItemRect(this, configure).Width()) / 2, a - 6));
    const int kw = ItemRect(this, check).Width();
    top = std::min(put(check, (cw - 6) / 2 - kw, a - 6), put(uncheck, (cw + 6) / 2, a - 6));
    a = std::min(a, top);
    const CRect lr = ItemRect(this, label);
    label->MoveWindow(10, a - 10 - lr.Height(), cw - 20, lr.Height());
    // The list ends 10 above the selection label. The header keeps its top, and the list starts 10
    // below it.
    const int listBottom = a - 10 - lr.Height();
    const CRect hr = ItemRect(this, header);
    header->MoveWindow(10, hr.top, cw - 20, hr.Height());
    if (m_list.GetSafeHwnd()) {
        const int listTop = hr.bottom + 10;
        const int listWidth = std::max(0, cw - 20);
        const int listHeight = std::max(0, listBottom - 10 - listTop);
        // The fixed height is the header's and the rows' alone: the list's
        // caption above them and the line below them come on top, and the
        // list would grow over the selection label by as much.
        m_list.m_nFixedHeight = listHeight;
        // Measures how far the list's full height goes past its window and shrinks the fixed
        // height by that much. With listHeight 300 and a measured 340, extra is 40 and the fixed
        // height 260.
        const int extra = std::max(0, m_list.HeightForWidth(listWidth) - listHeight);
        m_list.m_nFixedHeight = std::max(0, listHeight - extra);
        m_list.MoveWindow(10, listTop, listWidth, listHeight);
        m_list.Layout(listWidth);
        m_list.FitColumns(0);
        m_list.RefreshLayout();
    }
    RedrawWindow();
}

void CPastAlertsDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    LayoutControls();
}

BOOL CPastAlertsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_PAST_CHECK_ALL:
        case IDC_PAST_UNCHECK_ALL:
            // The label is refreshed here because the change does not come from single check
            // clicks.
            m_list.CheckAll(LOWORD(wParam) == IDC_PAST_CHECK_ALL ? 1 : 0);
            UpdateSelectionLabel();
            return TRUE;
        case IDC_PAST_SEND: m_list.SendChecked(m_pHost); return TRUE;
        case IDC_PAST_CONFIGURE:
            if (m_pHost)
                m_pHost->ShowEmailAccountDialog();
            return TRUE;
        default: break;
        }
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CPastAlertsDlg::PreTranslateMessage(MSG* msg)
{
    // F1 is routed to help before the dialog's own handling.
    if (RouteF1ToHelp(this, msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CPastAlertsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Shows this dialog's own help page.
    if (msg == WM_COMMANDHELP) {
        ShowDialogHelp(IDD_PAST_ALERTS);
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}

void ShowPastAlertsDialog(CPastAlerts& alerts, IPastAlertsHost* host, CWnd* parent)
{
    // The dialog lives on the stack and keeps a pointer to the alerts only while DoModal runs.
    CPastAlertsDlg dlg(&alerts, host, parent);
    dlg.DoModal();
}
