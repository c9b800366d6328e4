/*
 * Runs the Lap Settings dialog for one timer window. LapSettingsTables::From copies the timer
 * model's per-key counts, notes, in-use flags and reset flag. The list control turns these into
 * one row per lap key and keeps the key itself in each row's item pointer. Picking a row calls
 * back into the dialog, which copies that row into the Use box, the count field and the note
 * field, and edits in those fields are written straight back into the row's cells. On OK the rows
 * are read back into tables and applied to the model, and the timer and the laps pane are
 * refreshed.
 */
#include "timers/LapSettingsExDlg.h"

#include "controls/UpDownEdit.h"
#include "platform/system/PlatformControls.h"
#include "shell/DialogArt.h"
#include "shell/SheetHost.h"
#include "timers/AdvCounterWnd.h"
#include "timers/LapContainer.h"
#include "timers/TimerWnd.h"

#include <QKeyEvent>
#include <QPixmap>

namespace {

constexpr int IDC_STATIC = -1;
// ParseCount and the count field's validator both keep counts within plus or minus this.
constexpr int kCountLimit = 999999999;
// The dialog is never made smaller than this.
constexpr int kMinWidth = 650, kMinHeight = 350;
// Ids of the two labels and the help text, used inside this dialog only so Layout can find and
// move them.
constexpr int IDC_LAPSET_COUNT_LABEL = 1224, IDC_LAPSET_NOTE_LABEL = 1225, IDC_LAPSET_HELP = 1227;
// Where 'B' and 'P' sit in the key table; they are never lap keys.
constexpr size_t kKeyIndexB = 'B' - 54;
constexpr size_t kKeyIndexP = 'P' - 54;

// Positions and sizes are in dialog units. The list is not in the template but is made in
// OnInitDialog, and the count edit is a placeholder that CreateCountField replaces.
const DialogTemplate kLapSettingsTemplate{
    "Lap Settings",
    407,
    178,
    {
        {DialogItem::LText, IDC_STATIC, "Lap Settings For:", 7, 9, 56, 8},
        {DialogItem::EditText, IDC_LAPSET_TITLE, "", 67, 7, 272, 14, ES_READONLY},
        {DialogItem::Picture, IDC_LAPSET_PICTURE, "", 346, 7, 53, 49},
        {DialogItem::CheckBox, IDC_LAPSET_RESET, "Reset laps when timer/step/cycle starts", 7, 27, 143, 10},
        {DialogItem::CheckBox, IDC_LAPSET_USE, "Use", 189, 44, 200, 10},
        {DialogItem::LText, IDC_LAPSET_COUNT_LABEL, "Current Lap:", 190, 63, 42, 8},
        {DialogItem::EditText, IDC_LAPSET_COUNT, "", 241, 61, 53, 14},
        {DialogItem::LText, IDC_LAPSET_NOTE_LABEL, "Default Note:", 190, 81, 44, 8},
        {DialogItem::EditText, IDC_LAPSET_NOTE, "", 241, 79, 159, 14},
        {DialogItem::LText, IDC_LAPSET_HELP,
         "Press Ctrl+Up and Ctrl+Down to navigate the list.\n\nSpace bar laps are always enabled.\n\nLaps can be "
         "associated with any letter or number on the keyboard, except for 'P' and 'B'.",
         190, 99, 210, 53},
        {DialogItem::PushButton, IDC_LAPSET_CHECK_ALL, "Check All", 189, 157, 50, 14},
        {DialogItem::PushButton, IDC_LAPSET_UNCHECK_ALL, "Uncheck All", 242, 157, 50, 14},
        {DialogItem::DefPushButton, IDOK, "OK", 296, 157, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 350, 157, 50, 14},
    },
};

// Column 0 holds the check box. Columns 1 to 3 show the key, its count and its default note, which
// are the cells FillRows writes and ReadRows reads.
const CListColumn kColumns[4] = {
    {20, QString(), LCF_CHECK | LCF_FIXED},
    {40, QStringLiteral("ID"), LCF_SORTABLE},
    {55, QStringLiteral("Lap #"), LCF_RIGHT | LCF_SORTABLE},
    {225, QStringLiteral("Default Note"), LCF_SORTABLE},
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// A count typed in the field: a signed whole number within the counts' range.
bool ParseCount(const QString& text, int& out)
{
    bool ok = false;
    // Surrounding spaces are dropped and the text is read as 64-bit, so a long number fails the
    // range test instead of wrapping. For example " -12 " gives -12, while "1000000000" and "1.5"
    // return false and leave out unchanged.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < -kCountLimit || v > kCountLimit)
        return false;
    out = int(v);
    return true;
}

} // namespace

// --- Tables --------------------------------------------------------------------------------

LapSettingsTables LapSettingsTables::From(const CTimerModel& m)
{
    LapSettingsTables t;
    t.counts = m.GetLapCounts();
    t.notes = m.GetDefaultNotes();
    t.enabled = m.GetKeysInUse();
    t.resetOnStart = m.ResetsLapsWhenStarted();
    return t;
}

bool LapSettingsTables::ApplyTo(CTimerModel& m) const
{
    // The model gets a copy with slot 0 forced in use and the 'B' and 'P' slots forced out,
    // whatever the rows said.
    std::array<int, 37> use = enabled;
    use[0] = 1;
    use[kKeyIndexB] = 0;
    use[kKeyIndexP] = 0;
    const bool reset = resetOnStart != 0;
    // The comparison is made before the setters run, because after them the model would always
    // match.
    const bool changed = m.GetLapCounts() != counts || m.GetDefaultNotes() != notes || m.GetKeysInUse() != use ||
                         m.ResetsLapsWhenStarted() != reset;
    m.SetResetLapsWhenStarted(reset);
    m.SetLapCounts(counts);
    m.SetDefaultNotes(notes);
    m.SetKeysInUse(use);
    return changed;
}

// --- List ----------------------------------------------------------------------------------

CLapSettingsListCtrl::CLapSettingsListCtrl()
{
    m_strTitle = QStringLiteral("Lap Settings");
    m_bPlain = 1;
    m_bCollapsible = 0;
    m_bTwoLineRows = 0;
    m_bColourBoxes = 0;
    m_bScrollsItself = 1;
    SetColumnCount(4);
    SetColumns(kColumns);
}

void CLapSettingsListCtrl::FillRows(const LapSettingsTables& t)
{
    // Starts from no rows, so a second call replaces the rows instead of adding to them.
    RemoveAllRows();
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        const char16_t key = LapKeyAt(i);
        // Keys that the lap table does not map to an index get no row.
        if (LapKeyIndex(key) < 0)
            continue;
        CKestrumListEntry row(4);
        // The key code itself is stored in the row's item pointer, and GetRowKey casts it back.
        row.m_pItem = reinterpret_cast<void*>(quintptr(key));
        // Slot 0 shows checked even when its enabled flag is 0, which matches ApplyTo forcing it
        // on.
        row.m_cells[0] = t.enabled[size_t(i)] || i == 0 ? QStringLiteral("C") : QStringLiteral("U");
        FormatLapKey(key, row.m_cells[1]);
        row.m_cells[2] = QString::number(t.counts[size_t(i)]);
        row.m_cells[3] = t.notes[size_t(i)];
        InsertRow(-2, row);
    }
    // Layout and scroll bar are refreshed only once the control exists.
    if (IsWindow()) {
        RefreshLayout();
        UpdateScrollBar();
    }
}

void CLapSettingsListCtrl::ReadRows(LapSettingsTables& t) const
{
    // All tables are cleared first, so a key with no row comes back with count 0, an empty note
    // and not in use.
    t.counts.fill(0);
    t.notes.fill(QString());
    t.enabled.fill(0);
    for (int r = 0; r < GetRowCount(); ++r) {
        const int i = LapKeyIndex(GetRowKey(r));
        if (i < 0)
            continue;
        const CKestrumListEntry& e = GetEntry(r);
        int count = 0;
        // A count that fails to parse is stored as 0.
        ParseCount(e.m_cells[2], count);
        t.counts[size_t(i)] = count;
        t.notes[size_t(i)] = e.m_cells[3];
        t.enabled[size_t(i)] = e.IsChecked(0) ? 1 : 0;
    }
}

char16_t CLapSettingsListCtrl::GetRowKey(int row) const
{
    // An invalid row gives key 0.
    return IsValidRow(row) ? char16_t(reinterpret_cast<quintptr>(GetEntry(row).m_pItem)) : char16_t(0);
}

int CLapSettingsListCtrl::FindKeyRow(char16_t key) const
{
    for (int i = 0; i < GetRowCount(); ++i)
        if (GetRowKey(i) == key)
            return i;
    return -1;
}

void CLapSettingsListCtrl::SetCurSel(int row, int ensureVisible, int repaint, int smooth)
{
    // Every selection change, whether from the mouse, the keyboard or the dialog's own calls, is
    // reported through onCurrentChanged, so the dialog's fields follow the row.
    CKestrumListCtrl::SetCurSel(row, ensureVisible, repaint, smooth);
    if (onCurrentChanged)
        onCurrentChanged();
}

void CLapSettingsListCtrl::Sort(int column, int refresh)
{
    // The current key is taken before sorting so that the selection follows that key to its new
    // position instead of staying on the old row number.
    const char16_t key = GetRowKey(GetCurrentRow());
    CKestrumListCtrl::Sort(column, refresh);
    const int row = FindKeyRow(key);
    if (row >= 0)
        SetCurSel(row, 1, 1, 0);
}

void CLapSettingsListCtrl::ToggleCheck(int row, int column)
{
    CKestrumListCtrl::ToggleCheck(row, column);
    // Selecting the toggled row makes the dialog's Use box show its new state.
    SetCurSel(row, 1, 1, 0);
}

int CLapSettingsListCtrl::CanChangeCheck(int row, int, int newState)
{
    // Checking any row is allowed, and so is unchecking any key but the space bar.
    if (newState || GetRowKey(row) != u' ')
        return 1;
    // The space bar is always in use.
    if (GetCurrentRow() != row)
        SetCurSel(row, 1, 1, 0);
    // The refusal leaves the space bar checked, and its row is now current, so its disabled Use
    // box is what the user sees.
    return 0;
}

int CLapSettingsListCtrl::CompareRows(int a, int b)
{
    const CKestrumListEntry& x = GetEntry(a);
    const CKestrumListEntry& y = GetEntry(b);
    // Column 0 orders unchecked before checked. Column 1 orders by key code, column 2 by parsed
    // count (an unparseable count counts as 0), and column 3 by QString's ordering of the note
    // text.
    switch (GetSortColumn()) {
    case 0: return Sign(int(x.IsChecked(0)) - int(y.IsChecked(0)));
    case 1: return Sign(int(GetRowKey(a)) - int(GetRowKey(b)));
    case 2: {
        int p = 0, q = 0;
        ParseCount(x.m_cells[2], p);
        ParseCount(y.m_cells[2], q);
        return Sign(p < q ? -1 : (p > q ? 1 : 0));
    }
    case 3: return x.m_cells[3] < y.m_cells[3] ? -1 : (y.m_cells[3] < x.m_cells[3] ? 1 : 0);
    default: return 0;
    }
}

// --- Dialog --------------------------------------------------------------------------------

CLapSettingsExDlg::CLapSettingsExDlg(CTimerWnd* timer, char16_t selectKey, CWnd* parent)
    : CDialogEx(&kLapSettingsTemplate, parent), m_count(std::make_unique<CUpDownNumberEdit>()), m_pTimer(timer),
      m_selectKey(selectKey)
{
}

CLapSettingsExDlg::~CLapSettingsExDlg() = default;

bool CLapSettingsExDlg::CreateCountField()
{
    // An up/down number field takes the place of the template's plain edit.
    CWnd* placeholder = GetDlgItem(IDC_LAPSET_COUNT);
    // Without the template's edit there is nothing to size from, and OnInitDialog stops early.
    if (!placeholder)
        return false;
    const QRect r = placeholder->geometry();
    // QRect's right and bottom are the last pixels inside it, so 1 is added to make the CRect
    // cover the same area. For example, left 10 and width 50 give right() 59, so the CRect's right
    // edge is 60.
    if (!m_count->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER,
                         CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), this, IDC_LAPSET_COUNT))
        return false;
    // The field takes a sign but no decimal point, within the same range as ParseCount.
    if (CNumberValidator* v = m_count->GetNumberValidator()) {
        v->m_bAllowSign = true;
        v->m_bAllowDecimal = false;
        v->m_dMinimum = -kCountLimit;
        v->m_dMaximum = kCountLimit;
    }
    m_count->setFont(placeholder->font());
    // The keyboard visits the fields' input lines; the window that holds one
    // hands its focus on to it. The count goes where the placeholder was,
    // its window with its line: a holding window left behind, after the
    // buttons, would take Tab from "Cancel" on to the count.
    const auto focusTaker = [](QWidget* w) { return w->focusProxy() ? w->focusProxy() : w; };
    QWidget* line = focusTaker(m_count.get());
    const Qt::FocusPolicy policy = m_count->focusPolicy();
    // While the order is set, the proxy is cleared and the policy is TabFocus. This chains the
    // holding window itself after the placeholder's focus taker, with its line right after it. The
    // policy and proxy are then restored.
    m_count->setFocusProxy(nullptr);
    m_count->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(focusTaker(placeholder), m_count.get());
    QWidget::setTabOrder(m_count.get(), line);
    m_count->setFocusPolicy(policy);
    m_count->setFocusProxy(line);
    // The placeholder is destroyed only now because it was the anchor for the new tab order.
    placeholder->DestroyWindow();
    return true;
}

BOOL CLapSettingsExDlg::OnInitDialog()
{
    setWindowIcon(DialogWindowIcon());
    if (!CreateCountField())
        return FALSE;
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_LAPSET_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    // The list fills the gap the template leaves, given in dialog units, and its fixed height
    // starts as that rectangle's height.
    const CRect listRect(CDialog::DialogToPixels(7, 44, 170, 127));
    if (!m_list.Create(QStringLiteral("Lap Settings"), WS_CHILD | WS_VISIBLE, listRect, this, IDC_LAPSET_LIST))
        return FALSE;
    m_list.m_nFixedHeight = listRect.Height();
    // Set before FillRows and the first SetCurSel so that the first selection already fills the
    // fields.
    m_list.onCurrentChanged = [this] { ShowCurrentRow(); };
    // With no timer the list stays empty and the title blank.
    if (m_pTimer) {
        SetDlgItemText(IDC_LAPSET_TITLE, m_pTimer->GetTitleText());
        const LapSettingsTables t = LapSettingsTables::From(m_pTimer->Model());
        CheckDlgButton(IDC_LAPSET_RESET, t.resetOnStart ? BST_CHECKED : BST_UNCHECKED);
        m_list.FillRows(t);
    }
    // The template may come out smaller than the minimum, so the dialog is grown before the first
    // Layout.
    SetResizable(true);
    setMinimumSize(kMinWidth, kMinHeight);
    if (width() < kMinWidth || height() < kMinHeight)
        resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
    Layout();
    m_list.FitColumns(0);
    m_list.UpdateScrollBar();
    const int row = m_list.FindKeyRow(m_selectKey);
    // The key the caller asked for is selected, and when it has no row, row 0 is.
    m_list.SetCurSel(row >= 0 ? row : 0, 1, 1, 0);
    // The current row put the focus on its count: it stays there.
    return FALSE;
}

void CLapSettingsExDlg::ShowCurrentRow()
{
    const int row = m_list.GetCurrentRow();
    // Nothing is shown without a valid row or before the dialog exists.
    if (!m_list.IsValidRow(row) || !IsWindow())
        return;
    const CKestrumListEntry& e = m_list.GetEntry(row);
    const char16_t key = m_list.GetRowKey(row);
    // For example, a row for 'A' reads "Use ", then its key cell, then " (A on Keyboard)". The
    // space bar's row says it is always enabled instead.
    const QString text = key == u' '
                             ? QStringLiteral("Use ") + e.m_cells[1] + QStringLiteral(" (Space Bar - Always Enabled)")
                             : QStringLiteral("Use ") + e.m_cells[1] + QStringLiteral(" (") + QChar(key) +
                                   QStringLiteral(" on Keyboard)");
    // While m_bFilling is set, OnCommand ignores the EN_CHANGE notices these writes raise, so
    // showing a row does not write its own text back into it.
    m_bFilling = true;
    SetDlgItemText(IDC_LAPSET_USE, text);
    if (CWnd* use = GetDlgItem(IDC_LAPSET_USE))
        use->EnableWindow(key != u' ');
    CheckDlgButton(IDC_LAPSET_USE, e.IsChecked(0) ? BST_CHECKED : BST_UNCHECKED);
    m_count->SetWindowText(e.m_cells[2]);
    SetDlgItemText(IDC_LAPSET_NOTE, e.m_cells[3]);
    m_bFilling = false;
    auto* note = GetDlgItemAs<CEdit>(IDC_LAPSET_NOTE);
    // If the note field has the focus, it keeps it with its text selected. Otherwise the count
    // takes the focus with its text selected, ready to be typed over.
    if (note && CWnd::GetFocus() == note) {
        note->SetSel(0, -1);
    } else {
        m_count->SetSel(0, -1);
        m_count->SetFocus();
    }
}

BOOL CLapSettingsExDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const int row = m_list.GetCurrentRow();
    switch (id) {
    case IDC_LAPSET_COUNT:
        // Field edits go straight into the current row's cells, and OK builds the tables from the
        // rows alone.
        if (code == EN_CHANGE && !m_bFilling && m_list.IsValidRow(row)) {
            int v = 0;
            // A refused entry (out of range, a decimal point) keeps the count as it was.
            if (ParseCount(m_count->GetWindowText(), v))
                m_list.SetCellText(row, 2, QString::number(v));
            // The notice counts as handled even when the text is refused, as with a lone "-", so
            // the base class never sees it.
            return TRUE;
        }
        break;
    case IDC_LAPSET_NOTE:
        if (code == EN_CHANGE && !m_bFilling && m_list.IsValidRow(row)) {
            m_list.SetCellText(row, 3, GetDlgItemText(IDC_LAPSET_NOTE));
            return TRUE;
        }
        break;
    case IDC_LAPSET_USE:
        if (code == BN_CLICKED && m_list.IsValidRow(row)) {
            // The box's new state becomes the row's check, and the list is redrawn to show it.
            m_list.SetCheck(IsDlgButtonChecked(IDC_LAPSET_USE) == BST_CHECKED, row);
            m_list.RedrawList(1);
            return TRUE;
        }
        break;
    case IDC_LAPSET_CHECK_ALL:
    case IDC_LAPSET_UNCHECK_ALL:
        m_list.CheckAll(id == IDC_LAPSET_CHECK_ALL);
        // The current row's fields are refreshed so the Use box shows the new check.
        ShowCurrentRow();
        return TRUE;
    default: break;
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CLapSettingsExDlg::PreTranslateMessage(MSG* msg)
{
    // Ctrl+Up and Ctrl+Down move the selection from whichever control has the focus. The high bit
    // of GetKeyState means Ctrl is held down.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN) &&
        (GetKeyState(VK_CONTROL) & 0x8000)) {
        const int last = m_list.GetRowCount() - 1;
        int row = m_list.GetCurrentRow() + (msg->wParam == VK_UP ? -1 : 1);
        // The row stays within range: Up on row 0 stays at 0, and with no rows last is -1 and the
        // row becomes 0.
        row = std::clamp(row, 0, std::max(0, last));
        m_list.SetCurSel(row, 1, 1, 0);
        // The key is consumed so the focused field does not also act on it.
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CLapSettingsExDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    Layout();
}

void CLapSettingsExDlg::Layout()
{
    CWnd* picture = GetDlgItem(IDC_LAPSET_PICTURE);
    CWnd* title = GetDlgItem(IDC_LAPSET_TITLE);
    CWnd* note = GetDlgItem(IDC_LAPSET_NOTE);
    CWnd* noteLabel = GetDlgItem(IDC_LAPSET_NOTE_LABEL);
    CWnd* countLabel = GetDlgItem(IDC_LAPSET_COUNT_LABEL);
    CWnd* use = GetDlgItem(IDC_LAPSET_USE);
    CWnd* help = GetDlgItem(IDC_LAPSET_HELP);
    CWnd* buttons[4] = {GetDlgItem(IDCANCEL), GetDlgItem(IDOK), GetDlgItem(IDC_LAPSET_UNCHECK_ALL),
                        GetDlgItem(IDC_LAPSET_CHECK_ALL)};
    // Returns while any control is missing, for example before CreateCountField has made the count
    // field.
    if (!picture || !title || !note || !noteLabel || !countLabel || !use || !help || !m_count->IsWindow() ||
        std::any_of(std::begin(buttons), std::end(buttons), [](CWnd* b) { return !b; }))
        return;
    const int w = width(), h = height();
    const auto place = [](CWnd* c, int x, int y, int cx, int cy) {
        c->SetWindowPos(nullptr, x, y, std::max(0, cx), std::max(0, cy), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const QRect pic = picture->geometry();
    // The right-hand controls are anchored to the right edge with 10-pixel margins and keep their
    // size and top, while the title stretches up to the picture.
    place(picture, w - 10 - pic.width(), pic.top(), pic.width(), pic.height());
    const QRect t = title->geometry();
    place(title, t.left(), t.top(), w - 10 - pic.width() - 10 - t.left(), t.height());
    const QRect n = note->geometry();
    const int noteLeft = w - 10 - n.width();
    place(note, noteLeft, n.top(), n.width(), n.height());
    const QRect nl = noteLabel->geometry();
    // For example, a width of 700 and a note 200 wide put the note at 490. A label 60 wide then
    // starts at 420, and the count label, Use box and help text share that left edge.
    const int labelLeft = noteLeft - 10 - nl.width();
    place(noteLabel, labelLeft, nl.top(), nl.width(), nl.height());
    const QRect c = m_count->geometry();
    place(m_count.get(), noteLeft, c.top(), c.width(), c.height());
    for (CWnd* wnd : {countLabel, use}) {
        const QRect r = wnd->geometry();
        place(wnd, labelLeft, r.top(), r.width(), r.height());
    }
    const QRect hr = help->geometry();
    place(help, labelLeft, hr.top(), w - 10 - labelLeft, hr.height());
    // All four buttons take Cancel's size and sit 10 pixels from the bottom. They are placed right
    // to left (Cancel, OK, Uncheck All, Check All) with 6 pixels between them.
    const QRect cancel = buttons[0]->geometry();
    int right = w - 10;
    for (CWnd* b : buttons) {
        place(b, right - cancel.width(), h - 10 - cancel.height(), cancel.width(), cancel.height());
        right -= cancel.width() + 6;
    }
    if (m_list.IsWindow()) {
        const int top = use->geometry().top();
        // The list runs from the Use box's top to 10 pixels above the bottom, and from x 10 to 24
        // pixels left of the labels. With labelLeft 420 it is 386 wide.
        const int listHeight = h - 10 - top;
        // Fixed before the move: the list lays out its scroll bar for the new height.
        m_list.m_nFixedHeight = listHeight;
        place(&m_list, 10, top, labelLeft - 24 - 10, listHeight);
        m_list.RefreshLayout();
        m_list.UpdateScrollBar();
    }
    update();
}

void CLapSettingsExDlg::OnOK()
{
    if (m_pTimer) {
        LapSettingsTables t;
        // Edits were already written into the rows, so the tables come from them, and ApplyTo
        // forces slot 0 on and 'B' and 'P' off.
        m_list.ReadRows(t);
        t.resetOnStart = IsDlgButtonChecked(IDC_LAPSET_RESET) == BST_CHECKED ? 1 : 0;
        // Kept with the sheet: a change that is not marked would be lost on save.
        if (t.ApplyTo(m_pTimer->Model()))
            m_pTimer->MarkModified(MOD_TIMER_SETTINGS);
        // A counter shows its new count.
        if (auto* counter = dynamic_cast<CAdvCounterWnd*>(m_pTimer))
            counter->ShowCount();
        m_pTimer->InvalidateDisplay();
        if (CLapContainer* pane = GetLapContainer()) {
            // The info list is refilled only when it shows this timer.
            if (pane->GetInfoList().GetTimer() == m_pTimer)
                pane->GetInfoList().SetTimer(m_pTimer, 1, 1);
            // The laps title counts the plain laps: a count set here shows at once.
            const int kind = m_pTimer->GetWndKind();
            // The lap list is looked up only once it has been made for this kind, and its caption
            // is redrawn only when it shows this timer.
            if (pane->IsLapListMade(kind))
                if (CLapListCtrl* list = pane->GetLapList(kind); list && list->GetTimer() == m_pTimer)
                    list->UpdateCaption();
        }
    }
    CDialogEx::OnOK();
}
