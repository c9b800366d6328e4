/*
 * Lists one row for each lap key the shown timer has in use, storing the key itself in the row's
 * item pointer and the key's lap count and default note as cells. SetTimer builds or refreshes the
 * rows from the timer model and then sorts them; SetLapCount changes a single count and moves that
 * row only when the list is sorted by count. Create loads the sort column and direction from the
 * settings, and every call to the Sort override writes them back. The right-click menu and a
 * double-click both lead to EditKey, which opens the lap settings dialog for the list's timer.
 */
#include "timers/LapInfoListCtrl.h"

#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "timers/LapSettingsExDlg.h"
#include "timers/TimerWnd.h"

#include <QCursor>

namespace {

const CListColumn kInfoColumns[3] = {
    {40, QStringLiteral("ID"), LCF_SORTABLE},
    {50, QStringLiteral("Lap #"), LCF_RIGHT | LCF_SORTABLE},
    {140, QStringLiteral("Default Note"), LCF_SORTABLE},
};

const MenuTableItem kInfoMenu[] = {{ID_LAPINFO_EDIT, "Edit...", 0}};

// Reduces a difference to -1, 0 or 1, so CompareRows returns only those values.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The leading decimal number of a cell, as a plain text-to-integer conversion reads it.
int LeadingInt(const QString& s)
{
    // Skips leading whitespace and reads an optional sign, then reads digits until the first
    // non-digit. For example, "  -42 laps" gives -42, and a cell with no digits gives 0. Digits
    // that come after the value reaches INT32_MAX are not added.
    int i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        if (v < INT32_MAX)
            v = v * 10 + (s[i].unicode() - u'0');
    return int(neg ? -v : v);
}

} // namespace

CLapInfoListCtrl::CLapInfoListCtrl(CAppSettings& settings) : m_settings(settings)
{
    m_strTitle = QStringLiteral("Lap Info");
    m_bPlain = 1;
    m_bCollapsible = 0;
    m_bTwoLineRows = 0;
    m_bColourBoxes = 0;
    m_bScrollsItself = 1;
    m_bKeyboard = 1; // its rows are reached and walked by the keys as well
    SetColumnCount(3);
    SetColumns(kInfoColumns);
}

int CLapInfoListCtrl::Create(CWnd* parent)
{
    if (!CWnd::Create(m_strTitle, WS_CHILD, CRect(0, 0, 0, 0), parent, 1))
        return 0;
    // The saved order is set before the first sort, and that sort goes through the Sort override,
    // which stores the order again.
    SetAscending(m_settings.lapInfoSortAscending());
    Sort(m_settings.lapInfoSortColumn(), 1);
    UpdateScrollBar();
    return 1;
}

char16_t CLapInfoListCtrl::GetRowKey(int row) const
{
    // The key was stored as an integer cast to the item pointer, so it is cast back here. An
    // invalid row gives 0.
    return IsValidRow(row) ? char16_t(reinterpret_cast<quintptr>(GetEntry(row).m_pItem)) : char16_t(0);
}

int CLapInfoListCtrl::FindKeyRow(char16_t key) const
{
    // A linear search that returns -1 when no row holds the key.
    for (int i = 0; i < GetRowCount(); ++i)
        if (GetRowKey(i) == key)
            return i;
    return -1;
}

void CLapInfoListCtrl::SetTimer(CTimerWnd* timer, int force, int rebuild)
{
    if (timer == m_timer.data() && !force)
        return;
    const bool changed = timer != m_timer.data();
    m_timer = timer;
    if (changed || rebuild) {
        DeleteAllEntries(0);
        if (timer) {
            const CTimerModel& m = timer->Model();
            // Rows are added in key table order, and only for keys the model marks as in use.
            // Index i selects the matching entries in the lap count and default note arrays.
            for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
                if (!m.GetKeysInUse()[size_t(i)])
                    continue;
                const char16_t key = LapKeyAt(i);
                if (LapKeyIndex(key) < 0)
                    continue; // 'B' and 'P' never have a row
                CKestrumListEntry row(3);
                row.m_pItem = reinterpret_cast<void*>(quintptr(key));
                FormatLapKey(key, row.m_cells[0]);
                row.m_cells[1] = QString::number(m.GetLapCounts()[size_t(i)]);
                row.m_cells[2] = m.GetDefaultNotes()[size_t(i)];
                InsertRow(-2, row);
            }
        }
    } else if (timer) {
        const CTimerModel& m = timer->Model();
        for (int r = 0; r < GetRowCount(); ++r) {
            // This is the refresh path, so no rows are added or removed. A key enabled since the
            // last build gets a row only with rebuild.
            const int i = LapKeyIndex(GetRowKey(r));
            if (i < 0)
                continue;
            EntryAt(r).m_cells[1] = QString::number(m.GetLapCounts()[size_t(i)]);
            EntryAt(r).m_cells[2] = m.GetDefaultNotes()[size_t(i)];
        }
    } else {
        // Reached when force is given and both the old and new timer are null. The rows are
        // cleared.
        DeleteAllEntries(0);
    }
    // A fresh build is left in insertion order when sorting by ID ascending. The base Sort is
    // called so the settings are not written again.
    if (!(GetSortColumn() == 0 && IsAscending()))
        CKestrumListCtrl::Sort(GetSortColumn(), 1);
    // Before Create, only the entries are kept; scrolling and painting wait for the window.
    if (IsWindow()) {
        UpdateScrollBar();
        RedrawList(1);
    }
}

void CLapInfoListCtrl::SetLapCount(char16_t key, int count)
{
    if (LapKeyIndex(key) < 0)
        return;
    const int row = FindKeyRow(key);
    if (row < 0)
        return;
    SetCell(row, 1, QString::number(count));
    // Only a count-sorted list can need the row to move. ResortEntry reports whether it did.
    const int moved = GetSortColumn() == 1 ? ResortEntry(row) : 0;
    if (!IsWindow())
        return;
    if (moved)
        RedrawList(1);
    else
        InvalidateRow(FindKeyRow(key));
}

void CLapInfoListCtrl::EditKey(int row)
{
    if (!m_timer)
        return;
    // A negative row passes key 0 to the dialog.
    CLapSettingsExDlg dlg(m_timer.data(), row < 0 ? char16_t(0) : GetRowKey(row), this);
    dlg.DoModalFor(m_timer.data()); // ends with the timer
}

void CLapInfoListCtrl::OnRowClick(int row, int left)
{
    SetCurSel(row, 1, 1, 1);
    if (left)
        return;
    // The row is kept for OnCommand, in case the command arrives as a message instead of as the
    // menu's return value.
    m_nMenuRow = GetCurrentRow();
    const QPoint at = QCursor::pos();
    const QPointer<CTimerWnd> timer = m_timer;
    // 0 when the list ended while the menu was up; a timer closed (or another
    // chosen) meanwhile takes no command meant for the one the menu was for.
    const int id = CMenu::FromTable(kInfoMenu, std::size(kInfoMenu))
                       .TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this);
    // Edit runs only if the same timer is still shown after the modal menu closes.
    if (id == int(ID_LAPINFO_EDIT) && timer && timer == m_timer)
        EditKey(m_nMenuRow);
}

void CLapInfoListCtrl::OnRowDblClk(int row) { EditKey(row); }

int CLapInfoListCtrl::CompareRows(int a, int b)
{
    // The key decides ties in every sorted column. Column 1 compares numbers, so "10" sorts after
    // "9", which a text comparison would not do.
    const int keys = Sign(int(GetRowKey(a)) - int(GetRowKey(b)));
    switch (GetSortColumn()) {
    case 0: return keys;
    case 1: {
        const int c = Sign(LeadingInt(GetEntry(a).m_cells[1]) - LeadingInt(GetEntry(b).m_cells[1]));
        return c ? c : keys;
    }
    case 2: {
        const QString& x = GetEntry(a).m_cells[2];
        const QString& y = GetEntry(b).m_cells[2];
        // QString's less-than compares UTF-16 code units, so this order is case-sensitive.
        const int c = x < y ? -1 : (y < x ? 1 : 0);
        return c ? c : keys;
    }
    default: return 0;
    }
}

void CLapInfoListCtrl::Sort(int column, int refresh)
{
    CKestrumListCtrl::Sort(column, refresh);
    // The order is stored after every sort, including user header clicks, so it is restored at the
    // next Create.
    m_settings.setLapInfoSortColumn(GetSortColumn());
    m_settings.setLapInfoSortAscending(IsAscending());
}

BOOL CLapInfoListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Handles the edit command when it comes through WM_COMMAND and not through the tracked menu's
    // return value.
    if (LOWORD(wParam) == ID_LAPINFO_EDIT) {
        EditKey(m_nMenuRow);
        return TRUE;
    }
    return CKestrumListCtrl::OnCommand(wParam, lParam);
}
