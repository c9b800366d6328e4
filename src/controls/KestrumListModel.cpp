/*
 * Holds the rows and columns of a list and the arithmetic the list window paints and scrolls by.
 * Rows live as entry pointers in CListRowStore, and every insertion, removal, move or sort also
 * moves m_nCurrentRow so that it stays on the same row. m_bTitleOrdered records that the rows
 * stand in title order, so that FindInsertPos may binary-search. Explicit insert positions,
 * sorting, moves and writable access through EntryAt or RowAt clear it, and emptying the list sets
 * it again. Geometry methods read m_nHeaderBottom, m_nRowsAreaHeight and the scroll positions,
 * which the window has to keep current.
 */
#include "controls/KestrumListModel.h"

#include "platform/base/Messages.h"

#include <algorithm>
#include <numeric>

namespace {

// Only leading whitespace is dropped; trailing whitespace stays. A text with nothing to drop is
// returned as it is, without making a copy by mid.
QString WithoutLeadingSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i == 0 ? text : text.mid(i);
}

// Ordinal comparison over the 16-bit characters, -1, 0 or 1.
int CompareOrdinal(const QString& a, const QString& b)
{
    // compare() may return any negative or positive number, so the result is folded to -1, 0 or 1
    // for callers that test for exactly -1.
    const int r = QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

// --- CKestrumListEntry -------------------------------------------------------

CKestrumListEntry::CKestrumListEntry(int cellCount) : m_cells(static_cast<size_t>(std::max(0, cellCount))) {}

bool CKestrumListEntry::IsChecked(int column) const
{
    // Only the exact text "C" counts as checked; a column out of range counts as unchecked.
    return column >= 0 && column < GetCellCount() && m_cells[column] == QLatin1String("C");
}

void CKestrumListEntry::ToggleCheckText(int column)
{
    if (column < 0 || column >= GetCellCount())
        return;
    // A cell holding any text other than "C" becomes "C", so a cell with an unexpected text turns
    // checked on its first toggle.
    m_cells[column] = IsChecked(column) ? QStringLiteral("U") : QStringLiteral("C");
}

// The key is the title without leading whitespace, in upper case, and it is rebuilt only when the
// title changed. For example, "  abc" gives "ABC". The pointer test lets a title that still shares
// its data with the remembered copy skip the full string comparison.
const QString& CKestrumListEntry::SortKey() const
{
    // A title that still shares the remembered text is unchanged.
    const bool same = m_keyValid && m_keySource.size() == m_strTitle.size() &&
                      (m_keySource.constData() == m_strTitle.constData() || m_keySource == m_strTitle);
    if (!same) {
        m_keySource = m_strTitle;
        m_key = WithoutLeadingSpace(m_strTitle).toUpper();
        m_keyValid = true;
    }
    return m_key;
}

// --- CListRowStore ------------------------------------------------------------------

void CListRowStore::permute(const std::vector<int>& order)
{
    // order[i] is the old index of the row that lands at i. Only pointers move, so entries keep
    // their addresses.
    std::vector<CKestrumListEntry*> sorted;
    sorted.reserve(m_rows.size());
    for (int old : order)
        sorted.push_back(m_rows[static_cast<size_t>(old)]);
    m_rows.swap(sorted);
}

void CListRowStore::move(int from, int to)
{
    // Rotating by one place shifts the rows between from and to by one. For example, [a,b,c,d]
    // with from 1 and to 3 becomes [a,c,d,b], and with from 3 and to 1 it becomes [a,d,b,c].
    if (from < to)
        std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
    else
        std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
}

// --- CKestrumListModel: hooks and columns ---------------------------------------

CKestrumListModel::CKestrumListModel() = default;
CKestrumListModel::~CKestrumListModel() = default;

// By default every pair of rows compares equal, so the stable sort keeps the current order. Every
// check change is allowed, and nothing is notified.
int CKestrumListModel::CompareRows(int, int) { return 0; }
int CKestrumListModel::CanChangeCheck(int, int, int) { return 1; }
void CKestrumListModel::OnCheckChanged(int, int, int) {}

void CKestrumListModel::SetColumnCount(int n)
{
    // A negative count gives no columns. Every column, and its preferred width, is reset.
    n = std::max(0, n);
    m_columns.assign(static_cast<size_t>(n), CListColumn{});
    m_preferredWidths.assign(static_cast<size_t>(n), kDefaultColumnWidth);
}

void CKestrumListModel::SetColumns(const CListColumn* columns)
{
    if (!columns)
        return;
    // Exactly GetColumnCount() entries are read, so the caller's array must hold that many. Each
    // given width also becomes the column's preferred width, which FitColumnWidths shrinks towards
    // first and grows towards last.
    for (int i = 0; i < GetColumnCount(); ++i) {
        m_columns[i] = columns[i];
        m_preferredWidths[i] = columns[i].width;
    }
}

void CKestrumListModel::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[column].width = width;
}

int CKestrumListModel::GetTotalColumnWidth() const
{
    int total = 0;
    for (const CListColumn& c : m_columns)
        total += c.width;
    return total;
}

int CKestrumListModel::GetColumnLeft(int column) const
{
    int x = 0;
    // A column past the last one gets the total width of all columns.
    for (int i = 0; i < column && i < GetColumnCount(); ++i)
        x += m_columns[i].width;
    return x;
}

int CKestrumListModel::GetFirstCheckColumn() const
{
    for (int i = 0; i < GetColumnCount(); ++i) {
        if (m_columns[i].flags & LCF_CHECK)
            return i;
    }
    return -1;
}

// Makes the column widths add up to width, changing only columns from `from` onwards except in the
// last resort. For example, with widths 100,100,100, preferred widths 80 each, captions 50 each
// (assuming the minimum is below 50) and a width of 200: pass 0 brings all three to 80 (total
// 240). Pass 1 takes the third to 50 and the second to 70, giving 80,70,50.
void CKestrumListModel::FitColumnWidths(int width, int from)
{
    const int n = GetColumnCount();
    if (n == 0)
        return;
    from = std::clamp(from, 0, n - 1);
    int total = GetTotalColumnWidth();
    if (total == width)
        return;
    if (total > width) {
        // First towards the preferred widths, then towards the captions'
        // widths (no caption is cut while another column has room to give),
        // then towards the minimum.
        auto passFloor = [&](int pass, int i) {
            if (pass == 0)
                return m_preferredWidths[i];
            if (pass == 1 && i < static_cast<int>(m_captionWidths.size()))
                return std::max(kMinColumnWidth, m_captionWidths[i]);
            return kMinColumnWidth;
        };
        for (int pass = 0; pass < 3 && total > width; ++pass) {
            for (int i = n - 1; i >= from && total > width; --i) {
                int& w = m_columns[i].width;
                // Taking the smaller of floor and w keeps a column that is already under its floor
                // from being widened while shrinking.
                const int floor = std::min(passFloor(pass, i), w);
                const int newWidth = std::max(w - (total - width), floor);
                total += newWidth - w;
                w = newWidth;
            }
        }
        // When every column from `from` on is at its floor, the column just before `from` (column
        // 0 when from is 0) gives up the rest, down to the minimum. The total can still exceed
        // width after this.
        if (total > width) {
            int& w = m_columns[from == 0 ? 0 : from - 1].width;
            const int newWidth = std::max(w - (total - width), std::min(kMinColumnWidth, w));
            w = newWidth;
        }
        return;
    }
    // First every caption whole, then towards the preferred widths.
    for (int pass = 0; pass < 2 && total < width; ++pass) {
        for (int i = from; i < n && total < width; ++i) {
            int& w = m_columns[i].width;
            // A column whose caption width was not measured grows straight towards its preferred
            // width.
            const int ceiling = pass == 0 && i < static_cast<int>(m_captionWidths.size())
                                    ? std::min(m_captionWidths[i], m_preferredWidths[i])
                                    : m_preferredWidths[i];
            if (w >= ceiling)
                continue;
            const int newWidth = std::min(ceiling, w + (width - total));
            total += newWidth - w;
            w = newWidth;
        }
    }
    if (total < width)
        m_columns[n - 1].width += width - total;
}

void CKestrumListModel::ResizeColumnWidth(int column, int x, int width)
{
    const int n = GetColumnCount();
    // The last column has no divider of its own, so it cannot be dragged, and an index out of
    // range is ignored.
    if (column < 0 || column >= n - 1)
        return;
    m_columns[column].width = std::max(kMinColumnWidth, x - GetColumnLeft(column));
    // The column before the columns after it is the dragged one: it gives
    // back what the others cannot.
    FitColumnWidths(width, column + 1);
}

int CKestrumListModel::HitDivider(int x) const
{
    int edge = 0;
    for (int i = 0; i + 1 < GetColumnCount(); ++i) {
        edge += m_columns[i].width;
        // A divider is grabbed within 3 pixels on either side of an edge. Columns marked LCF_FIXED
        // are skipped, and where bands overlap the leftmost match wins.
        if (!(m_columns[i].flags & LCF_FIXED) && x >= edge - 3 && x <= edge + 3)
            return i;
    }
    return -1;
}

int CKestrumListModel::ColumnAt(int x) const
{
    const int n = GetColumnCount();
    int edge = 0;
    for (int i = 0; i + 1 < n; ++i) {
        edge += m_columns[i].width;
        if (x < edge)
            return i;
    }
    // An x to the right of every edge falls to the last column, and an x to the left of all of
    // them falls to column 0. With no columns the result is -1.
    return n - 1;
}

// --- Rows ------------------------------------------------------------------------

CKestrumListEntry& CKestrumListModel::EntryAt(int row)
{
    // The caller gets a writable entry and may change its title, so title order can no longer be
    // assumed.
    m_bTitleOrdered = false;
    return WithTexts(*m_rows[row]);
}

CKestrumListEntry& CKestrumListModel::RowAt(int row)
{
    m_bTitleOrdered = false;
    return *m_rows[row];
}

void CKestrumListModel::MakePendingTexts(CKestrumListEntry&) const {}

int CKestrumListModel::InsertRow(int position, CKestrumListEntry entry)
{
    auto copy = std::make_unique<CKestrumListEntry>(std::move(entry));
    const int count = GetRowCount();
    int index;
    if (position == -1) {
        int key = -1;
        index = FindInsertPos(copy->m_strTitle, -1, key);
        copy->m_nNumberKey = key;
    } else {
        index = position == -2 ? count : std::clamp(position, 0, count);
        m_bTitleOrdered = false;
    }
    m_rows.insert(index, std::move(copy));
    // Inserting at or before the current row pushes it down by one.
    if (m_nCurrentRow >= index)
        ++m_nCurrentRow;
    return index;
}

bool CKestrumListModel::RemoveRow(int row)
{
    if (!IsValidRow(row))
        return false;
    m_rows.erase(row);
    if (m_nCurrentRow == row)
        m_nCurrentRow = -1;
    else if (m_nCurrentRow > row)
        --m_nCurrentRow;
    // An empty list is trivially in title order.
    if (m_rows.empty())
        m_bTitleOrdered = true;
    return true;
}

void CKestrumListModel::RemoveAllRows()
{
    m_nCurrentRow = -1;
    m_rows.clear();
    m_bTitleOrdered = true;
}

void CKestrumListModel::MoveRow(int from, int to)
{
    if (!IsValidRow(from) || !IsValidRow(to) || from == to)
        return;
    m_rows.move(from, to);
    m_bTitleOrdered = false;
    // The current row stays on its row.
    const int current = m_nCurrentRow;
    if (current == from)
        m_nCurrentRow = to;
    else if (current != -1) {
        if (from < current && to >= current)
            --m_nCurrentRow;
        else if (from > current && to <= current)
            ++m_nCurrentRow;
    }
}

bool CKestrumListModel::SetCell(int row, int column, const QString& text)
{
    // Rows may differ in cell count, so the column is checked against this row's own cells.
    if (!IsValidRow(row) || column < 0 || column >= m_rows[row]->GetCellCount())
        return false;
    WithTexts(*m_rows[row]).m_cells[column] = text;
    return true;
}

int CKestrumListModel::SetRowTitle(int row, const QString& title)
{
    if (!IsValidRow(row))
        return -1;
    const bool ordered = m_bTitleOrdered;
    int key = -1;
    // The row itself is skipped while searching. The position found counts the row as still
    // present, so a position after it drops by one once it is taken out. For example, with rows
    // A,C,E, renaming row 0 to "D" finds 2, lowers it to 1, and gives C,D,E.
    int pos = FindInsertPos(title, row, key);
    CKestrumListEntry& entry = *m_rows[row];
    entry.m_strTitle = title;
    entry.m_nNumberKey = key;
    if (pos > row)
        --pos;
    if (pos != row) {
        MoveRow(row, pos);
        // Moving a row to its title place keeps any existing title order, which MoveRow would
        // otherwise mark as lost.
        m_bTitleOrdered = ordered;
    }
    return pos;
}

// --- Title order -------------------------------------------------------------------

int CKestrumListModel::ParseLeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    int number = 0;
    int digits = 0;
    // At most 8 digits are read, so the number stays within int and any further digits are
    // ignored. For example, " 12ab" gives 12, and "ab" gives -1.
    for (; i < text.size() && digits < 8; ++i, ++digits) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c - u'0');
    }
    return digits == 0 ? -1 : number;
}

// Returns -1 when the title goes before the row. Titles with a leading number come before all
// titles without one, ordered by number and then by key. For example, "3 b" goes before a row
// whose key is 10.
int CKestrumListModel::CompareTitleWithRow(const QString& title, int numberKey, int row) const
{
    const QString key = title.trimmed().toUpper();
    const CKestrumListEntry& entry = *m_rows[row];
    if (numberKey == -1)
        return entry.m_nNumberKey == -1 ? CompareOrdinal(key, entry.SortKey()) : 1;
    if (entry.m_nNumberKey == -1 || entry.m_nNumberKey > numberKey)
        return -1;
    if (entry.m_nNumberKey < numberKey)
        return 1;
    return CompareOrdinal(key, entry.SortKey());
}

int CKestrumListModel::FindInsertPos(const QString& title, int skipRow, int& numberKey) const
{
    const QString key = title.trimmed().toUpper();
    // numberKey is an output: the caller stores it with the entry.
    numberKey = ParseLeadingNumber(key);
    // Compares the prepared key with a row, as CompareTitleWithRow does.
    auto before = [&](int row) {
        const CKestrumListEntry& entry = *m_rows[row];
        if (numberKey == -1)
            return entry.m_nNumberKey == -1 && CompareOrdinal(key, entry.SortKey()) < 0;
        if (entry.m_nNumberKey == -1 || entry.m_nNumberKey > numberKey)
            return true;
        if (entry.m_nNumberKey < numberKey)
            return false;
        return CompareOrdinal(key, entry.SortKey()) < 0;
    };
    const int count = GetRowCount();
    if (m_bTitleOrdered) {
        // The rows stand in title order, so the first row that the title
        // sorts before is found by halving over the rows without skipRow.
        const bool skips = IsValidRow(skipRow);
        // With skipRow removed, search index k maps to the physical row k+1 from skipRow on. For
        // example, with 5 rows and skipRow 2, indices 0..3 map to rows 0, 1, 3 and 4.
        auto physical = [&](int k) { return skips && k >= skipRow ? k + 1 : k; };
        int lo = 0, hi = skips ? count - 1 : count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (before(physical(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        // Running past every searched row means the title goes after all rows, at index count.
        return lo == (skips ? count - 1 : count) ? count : physical(lo);
    }
    // Without known order, the first row the title sorts before is taken. Equal rows compare as
    // not-before, so a new title goes after its equals.
    int i = 0;
    for (; i < count; ++i) {
        if (i == skipRow)
            continue;
        if (before(i))
            break;
    }
    return i;
}

// --- Sorting ------------------------------------------------------------------------

void CKestrumListModel::SortRows(int column)
{
    // The sort column is recorded even when there is nothing to sort. A negative SortSign()
    // reverses the order.
    m_nSortColumn = column;
    if (column == -1 || m_rows.size() < 2)
        return;
    const int sign = SortSign();
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Only indices are sorted, so CompareRows sees the rows at their old indices throughout; they
    // are reordered once, by permute.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareRows(a, b) * sign < 0; });
    int current = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == m_nCurrentRow)
            current = static_cast<int>(i);
    }
    m_rows.permute(order);
    m_nCurrentRow = current;
    m_bTitleOrdered = false;
}

int CKestrumListModel::ResortRow(int row)
{
    Q_ASSERT(IsValidRow(row));
    if (!IsValidRow(row) || m_nSortColumn == -1)
        return 0;
    const int sign = SortSign();
    const int count = GetRowCount();
    int target = -1;
    for (int d = 0; d < count; ++d) {
        // The test is for exactly -1, so CompareRows must answer -1, 0 or 1. The first row this
        // one must precede gives the target, lowered by one when it lies after the row, since the
        // row is taken out first.
        if (d != row && CompareRows(row, d) * sign == -1) {
            target = d > row ? d - 1 : d;
            break;
        }
    }
    // A row that precedes no other row goes last. Nothing happens if it is already last.
    if (target == -1) {
        if (row == count - 1)
            return 0;
        target = count - 1;
    }
    MoveRow(row, target);
    return 1;
}

// --- Check cells ---------------------------------------------------------------------

int CKestrumListModel::ToggleCheckCell(int row, int column)
{
    Q_ASSERT(IsValidRow(row));
    if (!IsValidRow(row))
        return 0;
    // CanChangeCheck is asked with the state the cell will have, and OnCheckChanged is told the
    // state it ended with.
    const int newState = WithTexts(*m_rows[row]).IsChecked(column) ? 0 : 1;
    if (!CanChangeCheck(row, column, newState))
        return 0;
    m_rows[row]->ToggleCheckText(column);
    OnCheckChanged(row, column, m_rows[row]->IsChecked(column) ? 1 : 0);
    return 1;
}

int CKestrumListModel::SetCheckCell(int check, int row)
{
    Q_ASSERT(IsValidRow(row));
    // This always works on cell 0, whatever column is the first check column. The hooks run even
    // when the state does not change.
    if (!IsValidRow(row) || m_rows[row]->GetCellCount() < 1)
        return 0;
    check = check ? 1 : 0;
    if (!CanChangeCheck(row, 0, check))
        return 0;
    WithTexts(*m_rows[row]).m_cells[0] = check ? QStringLiteral("C") : QStringLiteral("U");
    OnCheckChanged(row, 0, check);
    return 1;
}

void CKestrumListModel::CheckAllCells(int check)
{
    // Each row is asked on its own, so rows that refuse keep their state.
    for (int row = 0; row < GetRowCount(); ++row)
        SetCheckCell(check, row);
}

int CKestrumListModel::ToggleFirstCheckCell(int row)
{
    const int column = GetFirstCheckColumn();
    if (column < 0)
        return 0;
    return ToggleCheckCell(row, column);
}

// --- Row dragging ----------------------------------------------------------------------

int CKestrumListModel::DropRowAt(int source, int dropPosition)
{
    // dropPosition is a gap, from 0 (before the first row) to count (after the last). For example,
    // with source 2, gap 4 gives target 3, while gaps 2 and 3 leave the row where it is and return
    // -1.
    if (!IsValidRow(source) || dropPosition < 0 || dropPosition > GetRowCount())
        return -1;
    const int target = dropPosition > source ? dropPosition - 1 : dropPosition;
    if (target == source)
        return -1;
    MoveRow(source, target);
    return target;
}

// --- Geometry and scrolling ---------------------------------------------------------------

int CKestrumListModel::GetMaxScrollPos() const
{
    // For example, with 20-pixel rows, 10 rows and a rows area 101 pixels high: 200 - 101 + 1 =
    // 100.
    return std::max(0, GetRowHeight() * GetRowCount() - m_nRowsAreaHeight + 1);
}

void CKestrumListModel::ClampScrollPos() { m_nScrollPos = std::clamp(m_nScrollPos, 0, GetMaxScrollPos()); }

int CKestrumListModel::FirstVisibleRow() const
{
    const int rh = std::max(1, GetRowHeight());
    // The pending smooth-scroll distance counts as already scrolled. For example, with a position
    // of 45, a pending distance of 15 and 20-pixel rows, this gives row 3.
    return std::clamp((m_nScrollPos + m_nPendingScroll) / rh, 0, GetRowCount());
}

int CKestrumListModel::FirstFullyVisibleRow() const
{
    int row = FirstVisibleRow();
    // A row partly covered by the header is not fully visible.
    if (GetRowTop(row) < m_nHeaderBottom)
        ++row;
    return row;
}

int CKestrumListModel::LastFullyVisibleRow() const
{
    const int rh = std::max(1, GetRowHeight());
    const int bottom = GetRowsAreaBottom();
    int row = (m_nScrollPos + bottom - m_nHeaderBottom) / rh;
    if (GetRowTop(row) + rh > bottom)
        --row;
    // The clamp gives 0 for an empty list.
    return std::clamp(row, 0, std::max(0, GetRowCount() - 1));
}

int CKestrumListModel::GetRowsPerPage() const
{
    const int rh = std::max(1, GetRowHeight());
    // A partly shown row counts as a row. For example, a 95-pixel area with 20-pixel rows gives 5.
    return (m_nRowsAreaHeight + rh - 1) / rh;
}

int CKestrumListModel::RowAtY(int y) const
{
    if (y < m_nHeaderBottom)
        return -1;
    // y is in client coordinates. The result is -1 above the header and below the last row.
    const int row = (y + m_nScrollPos - m_nHeaderBottom) / std::max(1, GetRowHeight());
    return IsValidRow(row) ? row : -1;
}

int CKestrumListModel::DropPositionAtY(int y) const
{
    const int rh = std::max(1, GetRowHeight());
    // Adding half a row rounds to the nearest gap. For example, with 20-pixel rows, no scroll and
    // the header ending at 30, y 55 gives (10 + 25) / 20 = 1, the gap after row 0.
    const int pos = (rh / 2 + m_nScrollPos + y - m_nHeaderBottom) / rh;
    return std::clamp(pos, 0, LastFullyVisibleRow() + 1);
}

int CKestrumListModel::KeyTargetRow(UINT vk, bool* moves) const
{
    const int current = m_nCurrentRow;
    if (moves)
        *moves = false;
    int target = current;
    switch (vk) {
    // Page keys move one row less than a page.
    case VK_PRIOR: target = current - GetRowsPerPage() + 1; break;
    case VK_NEXT: target = current + GetRowsPerPage() - 1; break;
    case VK_END: target = GetRowCount() - 1; break;
    case VK_HOME: target = 0; break;
    case VK_LEFT:
    case VK_UP: target = current - 1; break;
    case VK_RIGHT:
    case VK_DOWN: target = current + 1; break;
    default: return current;
    }
    if (target == current)
        return current;
    if (moves)
        *moves = true;
    // With no current row (-1), Down or Right goes to row 0, and Up or Left clamps to row 0. In an
    // empty list the result is -1.
    return GetRowCount() == 0 ? -1 : std::clamp(target, 0, GetRowCount() - 1);
}

int CKestrumListModel::SmoothScrollStep(int pending)
{
    if (pending == 0)
        return 0;
    // Each tick takes 40% of what remains, truncated towards zero, but at least one pixel. For
    // example, 100 pending moves 40, then 24 of the 60 left, and at 2 pending moves 1.
    int step = static_cast<int>(pending / 2.5);
    if (step == 0)
        step = pending > 0 ? 1 : -1;
    return step;
}

int CKestrumListModel::TakeWheelDistance(int delta)
{
    // One wheel notch (delta 120) gives -1200, which is 10 pixels upwards. The sign is flipped so
    // that rolling the wheel forward scrolls back.
    const int tenths = -10 * delta; // pixels x 120
    // Turning the wheel the other way drops the remainder left from the earlier direction.
    if ((tenths > 0 && m_nWheelRest < 0) || (tenths < 0 && m_nWheelRest > 0))
        m_nWheelRest = 0;
    m_nWheelRest += tenths;
    const int distance = m_nWheelRest / WHEEL_DELTA;
    // The remainder is kept, so small deltas add up. For example, a delta of 30 scrolls 2 pixels
    // and keeps -60, and a second delta of 30 then scrolls 3 pixels and keeps 0.
    m_nWheelRest -= distance * WHEEL_DELTA;
    return distance;
}
