#pragma once
// The rows and columns of an owner-drawn list, without its window: the
// column table, the rows (held by value), the sorted insert by title, sorting,
// check cells, the current row, the fitting of column widths, and the row
// geometry and scrolling arithmetic that the window paints and scrolls by.
//
// CKestrumListCtrl derives from this class; a derived list customises the
// comparison and the check hooks through the virtual operations below.
#include "platform/system/Geometry.h"
#include "platform/base/Messages.h"

#include <any>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

// Column flags.
inline constexpr int LCF_RIGHT = 1;    // text right-aligned (cells and caption)
inline constexpr int LCF_SORTABLE = 2; // a click on the header sorts by it
inline constexpr int LCF_FIXED = 4;    // no divider after it, not resizable
inline constexpr int LCF_CHECK = 8;    // check-box column

struct CListColumn {
    int width = 160;
    QString caption;
    int flags = 0;
};

// One row.
class CKestrumListEntry {
public:
    CKestrumListEntry() = default;
    explicit CKestrumListEntry(int cellCount);

    void* m_pItem = nullptr;      // what the row stands for, not owned
    // A value the row owns, typed (a history row's record): it goes with the
    // row, and copies of the row share it.
    std::any m_value;
    std::vector<QString> m_cells; // one text per column
    int m_nSpanColumn = -1;       // -1 normal row, else the spanning column
    int m_bHideColourBox = 0;
    int m_nNumberKey = -1; // leading number of the title, -1 none
    int m_bHighlighted = 0;
    QString m_strTitle;
    COLORREF m_crBox = 0xFFFFFF;
    // The cells are still to be made (MakePendingTexts) when the row is first read.
    bool m_bTextsPending = false;

    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    // True when the cell holds exactly "C".
    bool IsChecked(int column) const;
    // "C" becomes "U"; anything else becomes "C". A column without a cell is
    // left alone.
    void ToggleCheckText(int column);

    // The title as rows compare it: leading white space removed, upper case.
    // Cached; recomputed whenever the title changed.
    const QString& SortKey() const;

private:
    mutable QString m_keySource;
    mutable QString m_key;
    mutable bool m_keyValid = false;
};

// The rows of a list: each row in its own block, owned here, so that
// inserting and moving rows shifts pointers only.
class CListRowStore {
public:
    CListRowStore() = default;
    ~CListRowStore() { clear(); }
    CListRowStore(const CListRowStore&) = delete;
    CListRowStore& operator=(const CListRowStore&) = delete;

    int size() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    CKestrumListEntry* operator[](int i) const { return m_rows[static_cast<size_t>(i)]; }
    void reserve(int n) { m_rows.reserve(static_cast<size_t>(std::max(0, n))); }
    void insert(int index, std::unique_ptr<CKestrumListEntry> row)
    {
        m_rows.insert(m_rows.begin() + index, row.get());
        (void)row.release(); // the store owns it now; released only once the insert held
    }
    void erase(int index)
    {
        delete m_rows[static_cast<size_t>(index)];
        m_rows.erase(m_rows.begin() + index);
    }
    void clear()
    {
        for (CKestrumListEntry* row : m_rows)
            delete row;
        m_rows.clear();
    }
    // Reorders the rows; order[i] is the old index of the row that goes to i.
    void permute(const std::vector<int>& order);
    // Moves row `from` to index `to`, the rows between shifting by one.
    void move(int from, int to);

private:
    std::vector<CKestrumListEntry*> m_rows;
};

class CKestrumListModel {
public:
    static constexpr int kMinColumnWidth = 20;
    static constexpr int kDefaultColumnWidth = 160;

    CKestrumListModel();
    virtual ~CKestrumListModel();
    CKestrumListModel(const CKestrumListModel&) = delete;
    CKestrumListModel& operator=(const CKestrumListModel&) = delete;

    // --- Hooks of derived lists ------------------------------------------------
    // -1 when row a sorts before row b, 0 when equal, 1 after (ascending).
    virtual int CompareRows(int a, int b);
    // Makes the cells of a row added with m_bTextsPending set; a list with many rows
    // nobody may look at leaves them until the row is painted, measured or read.
    virtual void MakePendingTexts(CKestrumListEntry& entry) const;
    virtual int CanChangeCheck(int row, int column, int newState);
    virtual void OnCheckChanged(int row, int column, int newState);

    // --- Columns -----------------------------------------------------------------
    // n columns of width 160 (also their preferred width), no caption, no flags.
    void SetColumnCount(int n);
    // Copies width, caption and flags of the first column-count records; each
    // width also becomes the preferred width.
    void SetColumns(const CListColumn* columns);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const CListColumn& GetColumn(int column) const { return m_columns[column]; }
    int GetPreferredWidth(int column) const { return m_preferredWidths[column]; }
    void SetColumnWidth(int column, int width);
    int GetTotalColumnWidth() const;
    // Left edge of a column (the sum of the widths before it).
    int GetColumnLeft(int column) const;
    // The first check-box column, -1 when none.
    int GetFirstCheckColumn() const;
    // Makes the columns fill `width`, shrinking from the last column down to
    // `from` (towards the preferred widths first, then towards the widths
    // that show their captions whole, then towards 20) or growing from `from`
    // up to the preferred widths, the last column taking the rest.
    void FitColumnWidths(int width, int from);
    // The least width of each column that shows its caption whole, as the
    // list measures it in its header font (none: 20 for every column).
    void SetCaptionWidths(std::vector<int> widths) { m_captionWidths = std::move(widths); }
    // Gives `column` the width x - its left edge (at least 20) and re-fits the
    // columns after it to `width`. The last column is not resizable.
    void ResizeColumnWidth(int column, int x, int width);
    // The column whose divider lies within 3 pixels of x, -1 when none (the
    // last column and fixed columns have no divider).
    int HitDivider(int x) const;
    // The column under x, the last one taking everything to the right; -1
    // without columns.
    int ColumnAt(int x) const;

    // --- Rows ----------------------------------------------------------------------
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    bool IsValidRow(int row) const { return row >= 0 && row < GetRowCount(); }
    const CKestrumListEntry& GetEntry(int row) const { return WithTexts(*m_rows[row]); }
    // Changing a row directly may change its place in the title order.
    CKestrumListEntry& EntryAt(int row);
    // The row as it stands, its pending cells not made: for its item, title and colour box.
    CKestrumListEntry& RowAt(int row);
    void* ItemAt(int row) const { return m_rows[row]->m_pItem; }
    const std::any& ValueAt(int row) const { return m_rows[row]->m_value; }
    // Position -1 inserts by title (setting the copy's number key), -2
    // appends, anything else is clamped to 0..row count. A current row at or
    // after the index moves along. Returns the index.
    int InsertRow(int position, CKestrumListEntry entry);
    // Room for n rows in all, so that appending that many moves nothing.
    void ReserveRows(int n) { m_rows.reserve(n); }
    // Removes a row; false for an index out of range. The current row is
    // cleared when it was removed and follows its row when it lay after it.
    bool RemoveRow(int row);
    void RemoveAllRows();
    // Moves a row to index `to` (as if removed and inserted there); the rows
    // in between shift by one. The current row stays on its row.
    void MoveRow(int from, int to);
    // Sets a cell's text; false for a row or column out of range.
    bool SetCell(int row, int column, const QString& text);
    // Gives a row a new title and moves it to its place in the title order
    // (the current row stays on its row). Returns the new index (the old one when it stays), -1 when out of range.
    int SetRowTitle(int row, const QString& title);

    // --- Title order ----------------------------------------------------------------
    // The number formed by the first (at most 8) digits of the text after its
    // leading white space, -1 when it does not start with a digit.
    static int ParseLeadingNumber(const QString& text);
    // Where a row with this title goes: before the first row (skipRow passed
    // over) that the title sorts before. numberKey receives the title's number.
    int FindInsertPos(const QString& title, int skipRow, int& numberKey) const;
    // -1 when the title sorts before the row; else 0 (equal) or 1 (after).
    int CompareTitleWithRow(const QString& title, int numberKey, int row) const;

    // --- Sorting --------------------------------------------------------------------
    int GetSortColumn() const { return m_nSortColumn; }
    int IsAscending() const { return m_bAscending; }
    void SetAscending(int ascending) { m_bAscending = ascending ? 1 : 0; }
    // Records the sort column and, unless it is -1, orders the rows by
    // CompareRows (reversed when descending). Rows that compare equal keep
    // their order; the current row stays on its row.
    void SortRows(int column);
    // Moves one changed row to its place among the others. 1 when the caller
    // must repaint all rows, 0 when only that row (no sort column, or it stays
    // last). An invalid row is ignored with 0.
    int ResortRow(int row);

    // --- Check cells -------------------------------------------------------------------
    // The hooks decide; the cell toggles and OnCheckChanged follows. Returns
    // whether the cell changed. An invalid row is ignored.
    int ToggleCheckCell(int row, int column);
    // Column 0 becomes "C" or "U" when CanChangeCheck allows.
    int SetCheckCell(int check, int row);
    void CheckAllCells(int check);
    // Toggles the first check-box column, when there is one.
    int ToggleFirstCheckCell(int row);

    // --- Current row ------------------------------------------------------------------
    int GetCurrentRow() const { return m_nCurrentRow; }
    // A row out of range becomes -1.
    void SetCurrentRow(int row) { m_nCurrentRow = IsValidRow(row) ? row : -1; }

    // --- Row dragging --------------------------------------------------------------------
    // Moves the source row to the gap before `dropPosition` (0..row count); the
    // current row stays on the same row. Returns the source row's new index,
    // or -1 when nothing moves (drop onto its own place, or out of range).
    int DropRowAt(int source, int dropPosition);

    // --- Row geometry and scrolling -----------------------------------------------------
    // Set by the window whenever its geometry changes.
    int m_nLineHeight = 16;
    int m_bTwoLineRows = 0;
    int m_nHeaderBottom = 0;   // client y of the header's bottom edge
    int m_nRowsAreaHeight = 0; // including the line below the last row
    int m_nScrollPos = 0;
    int m_nPendingScroll = 0;

    int GetRowHeight() const { return m_bTwoLineRows ? 2 * m_nLineHeight : m_nLineHeight; }
    int GetRowsAreaBottom() const { return m_nHeaderBottom + m_nRowsAreaHeight; }
    int GetRowTop(int row) const { return m_nHeaderBottom + GetRowHeight() * row - m_nScrollPos; }
    int GetMaxScrollPos() const;
    void ClampScrollPos();
    int FirstVisibleRow() const;
    int FirstFullyVisibleRow() const;
    int LastFullyVisibleRow() const;
    int GetRowsPerPage() const;
    // The row at a client y below the header, -1 when there is none.
    int RowAtY(int y) const;
    // The gap nearest a client y inside the rows area during a row drag.
    int DropPositionAtY(int y) const;
    // The row that a navigation key leads to from the current row, clamped
    // to the rows; the current row itself when the key does not move (or is
    // not a navigation key). *moves tells whether the key aimed elsewhere
    // than the current row (before clamping). Virtual-key codes.
    int KeyTargetRow(UINT vk, bool* moves = nullptr) const;
    // One smooth-scrolling tick: the part of the pending distance covered
    // now (40 %, at least one pixel, towards zero).
    static int SmoothScrollStep(int pending);
    // The pixels a wheel rotation scrolls (10 per notch of 120, up for a
    // positive delta). Steps smaller than a pixel add up across calls and a
    // change of direction starts afresh.
    int TakeWheelDistance(int delta);

protected:
    int SortSign() const { return m_bAscending ? 1 : -1; }

    std::vector<CListColumn> m_columns;
    std::vector<int> m_preferredWidths;
    std::vector<int> m_captionWidths; // what each caption needs; may be empty
    // The row with its cells made.
    CKestrumListEntry& WithTexts(CKestrumListEntry& entry) const
    {
        if (entry.m_bTextsPending) {
            entry.m_bTextsPending = false;
            MakePendingTexts(entry);
        }
        return entry;
    }
    CListRowStore m_rows;
    int m_nCurrentRow = -1;
    int m_nSortColumn = -1;
    int m_bAscending = 1;
    int m_nWheelRest = 0;

private:
    // True while every row stands in title order (each inserted by title);
    // the sorted insert may then search by halving.
    bool m_bTitleOrdered = true;
};
