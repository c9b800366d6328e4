/*
 * Keeps a list of windows, one row per window, in step with each window's own record of its row
 * index. A row stores the window pointer as its item, and m_guards maps that pointer to a guarded
 * handle of the window, so a row whose window was destroyed is never handed out by GetRowWnd. Each
 * insertion, removal and move renumbers the rows it shifted, and a window that reports itself
 * current takes the selection with it to its new row.
 */
#include "controls/WndListCtrl.h"

#include "platform/system/Wnd.h"

CWndListCtrl::CWndListCtrl()
{
    SetTitle(QStringLiteral("NONE"));
    m_bTwoLineRows = 1;
    m_bColourBoxes = 1;
    m_bPlain = 1;
    m_bScrollsItself = 1;
    m_bKeyboard = 1;
}

CWndListCtrl::~CWndListCtrl() = default;

IListedWnd* CWndListCtrl::GetRowWnd(int row) const
{
    if (!IsValidRow(row))
        return nullptr;
    auto* wnd = static_cast<IListedWnd*>(GetEntry(row).m_pItem);
    if (!wnd)
        return nullptr;
    // A window that went away without leaving its list is never handed out.
    const auto it = m_guards.find(wnd);
    // The item pointer alone cannot tell a live window from a destroyed one; the QPointer becomes
    // null when its window goes, and a pointer with no guard at all is refused too.
    if (it == m_guards.end() || it->second.isNull())
        return nullptr;
    return wnd;
}

void CWndListCtrl::RenumberRows(int from, int to)
{
    // Clamped on both ends: a negative from starts at row 0, a to past the last row stops at the
    // last, and rows without a live window are skipped.
    for (int i = std::max(0, from); i <= to && i < GetRowCount(); ++i)
        if (IListedWnd* wnd = GetRowWnd(i))
            wnd->SetRowIndex(i);
}

void CWndListCtrl::AddWnd(IListedWnd* wnd)
{
    if (!wnd)
        return;
    const bool current = wnd->IsListedCurrent();
    // The selection is cleared before the insertion and set on the new row after it, because the
    // sorted insertion can put the row at any index.
    if (current)
        SetCurSel(-1, 0, 0, 0);
    CKestrumListEntry row(GetColumnCount());
    row.m_pItem = wnd;
    row.m_crBox = wnd->GetListColour();
    row.m_strTitle = wnd->GetListTitle();
    m_guards[wnd] = wnd->ListedWindow();
    const int index = InsertEntry(-1, row, 0);
    wnd->SetRowIndex(index);
    if (current)
        SetCurSel(index, 0, 0, 0);
    // The insertion shifts every later row down one: inserting at 2 in a list of 5 moves old rows
    // 2..4 to 3..5, which are renumbered here.
    RenumberRows(index + 1, GetRowCount() - 1);
    EnsureVisible(GetCurrentRow(), 0);
    UpdateScrollBar();
}

void CWndListCtrl::RemoveWnd(IListedWnd* wnd)
{
    if (!wnd)
        return;
    int index = wnd->GetRowIndex();
    // Trust the row index only when it points at the window's own row.
    if (!IsValidRow(index) || GetEntry(index).m_pItem != wnd) {
        index = -1;
        for (int i = 0; i < GetRowCount(); ++i)
            if (GetEntry(i).m_pItem == wnd) {
                index = i;
                break;
            }
    }
    // The guard is dropped even when no row holds the window.
    m_guards.erase(wnd);
    if (index < 0)
        return;
    DeleteEntry(index, 1);
    wnd->SetRowIndex(-1);
    // The rows after the deleted one moved up one, so renumbering starts at the deleted row's own
    // index.
    RenumberRows(index, GetRowCount() - 1);
    ShowCurSel();
}

void CWndListCtrl::UpdateWndRow(IListedWnd* wnd, const CKestrumListEntry& row)
{
    if (!wnd)
        return;
    const int index = wnd->GetRowIndex();
    if (!IsValidRow(index) || GetEntry(index).m_pItem != wnd)
        return;
    CKestrumListEntry& entry = EntryAt(index);
    const int numberKey = entry.m_nNumberKey;
    const QString title = entry.m_strTitle;
    // The whole entry is replaced, then the item, number key and title are put back, since those
    // decide the row's place in the sorted order.
    entry = row;
    entry.m_pItem = wnd;
    entry.m_nNumberKey = numberKey;
    // The title changes only through UpdateWndTitle, which keeps the order.
    entry.m_strTitle = title;
    // Cells are grown to the column count so each column has a cell; a longer row keeps its extra
    // cells.
    if (entry.GetCellCount() < GetColumnCount())
        entry.m_cells.resize(static_cast<size_t>(GetColumnCount()));
    InvalidateRow(index);
}

void CWndListCtrl::UpdateWndTitle(IListedWnd* wnd)
{
    if (!wnd)
        return;
    const int index = wnd->GetRowIndex();
    if (!IsValidRow(index) || GetEntry(index).m_pItem != wnd)
        return;
    SetEntryTitle(index, wnd->GetListTitle());
}

void CWndListCtrl::OnRowMoved(int row)
{
    if (IListedWnd* wnd = GetRowWnd(row)) {
        // A current window takes the selection to the row it moved to before it learns its new
        // index.
        if (wnd->IsListedCurrent())
            SetCurSel(row, 0, 0, 0);
        wnd->SetRowIndex(row);
    }
    InvalidateRow(row);
}
