/*
 * A collapsible list panel: a caption with the row count, a header of column captions, rows of
 * cells (optionally a title line above each row's cells), an optional footer and a vertical scroll
 * bar of its own. Most methods first call SyncGeometry, which caches the header bottom, header
 * rectangle and rows-area height that painting, hit tests and invalidation then read. Row changes
 * go through the row helpers and are followed by caption, scroll-bar and repaint updates that
 * invalidate only what changed where they can. Painting rebuilds the header and row-background
 * pictures only when UpdateHeaderImages has marked them due, then composes each visible row in a
 * kept row buffer and copies it to the window. Mouse input runs through ClickRoutine to column
 * resizing, check toggling, row clicks and drags, or header sorting; smooth scrolling and drag
 * auto-scrolling are driven by two timers.
 */
#include "controls/KestrumListCtrl.h"

#include "foundation/KestrumMessages.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/PlatformControls.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <algorithm>

namespace {

// Only the width the bar is created with; later code reads the bar's own client width instead.
constexpr int kScrollBarWidth = 17;
// Side of the square cut from the check image, and of the hit box a click must land in (the ±6
// offsets elsewhere are half of it).
constexpr int kCheckImageSize = 12;
// Where the list draws nothing (a new off-screen picture's colour).
constexpr COLORREF kUncoveredColour = 0x000000;

} // namespace

CKestrumListCtrl::CKestrumListCtrl() = default;

CKestrumListCtrl::~CKestrumListCtrl() = default;

// --- The panel's operations -----------------------------------------------------------

void CKestrumListCtrl::Layout(int width)
{
    // A collapsed list is laid out like any panel; the height rule of HeightForWidth applies only
    // when expanded.
    if (!m_bExpanded) {
        CKestrumWnd::Layout(width);
        return;
    }
    // The cached header and rows-area measures are refreshed before the size changes, so the
    // invalidation and painting that follow read current values.
    SyncGeometry();
    const int oldHeight = height();
    const int newHeight = HeightForWidth(width);
    // Grown or shrunk for its rows alone, the list keeps what stands above
    // the rows' end (invalidated where the rows changed); what moves with
    // the bottom -- the line below the rows, the footer, the border -- is
    // repainted.
    const bool keepTop = m_bResizingForRows && isVisible() && width == this->width() && newHeight != oldHeight;
    // WA_StaticContents makes Qt repaint only the newly exposed area on a resize; it is set just
    // around SetWindowPos so every other resize repaints the whole window.
    if (keepTop)
        setAttribute(Qt::WA_StaticContents, true);
    // Only the size changes; position and stacking order are kept, and no redraw is asked for
    // here.
    SetWindowPos(nullptr, 0, 0, width, newHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    if (keepTop) {
        setAttribute(Qt::WA_StaticContents, false);
        // Example: height 200 grows to 240 with no footer (BelowRowsHeight 1): the strip from 200
        // - 1 - 1 = 198 to 240 is repainted, covering the old bottom line and the new space.
        const CRect bottom(0, std::min(oldHeight, newHeight) - BelowRowsHeight() - 1, width, newHeight);
        InvalidateRect(&bottom, FALSE);
    }
}

// The height depends on rows, not width; -1 for a collapsed list tells the caller it has no
// list-specific height.
int CKestrumListCtrl::HeightForWidth(int /*width*/) const
{
    if (!m_bExpanded)
        return -1;
    return HeaderBottom() + RowsAreaHeight() + BelowRowsHeight();
}

// One pixel for the line under the rows without a footer; with a footer, its height plus 2 (a
// footer of 20 gives 22).
int CKestrumListCtrl::BelowRowsHeight() const { return m_nFooterHeight + (m_nFooterHeight != 0 ? 2 : 1); }

void CKestrumListCtrl::UpdateCaption()
{
    // The caption is the title followed by the row count, e.g. a title "Files" with 3 rows gives
    // "Files (3)".
    m_strCaption = m_strTitle + QStringLiteral(" (%1)").arg(GetRowCount());
    // Before the window exists only the string is kept; the window text and the caption area are
    // updated once it does.
    if (IsWindow()) {
        SetWindowText(m_strCaption);
        InvalidateRect(&m_rcCaption, FALSE);
    }
}

QString CKestrumListCtrl::AccessibleName() const
{
    const QString title = AccessibleLabelText(m_strTitle);
    // Falls back to the base panel's name when the title yields no label text.
    return title.isEmpty() ? CKestrumWnd::AccessibleName() : title;
}

AccessiblePart CKestrumListCtrl::AccessiblePartAt(int row) const
{
    AccessiblePart part;
    // The role is set before the row is checked, so an invalid row still yields a list item, with
    // no name or rectangle.
    part.role = QAccessible::ListItem;
    if (!IsValidRow(row))
        return part;
    const CKestrumListEntry& entry = GetEntry(row);
    // The title, then each text cell once (two-line rows repeat theirs).
    QStringList texts;
    if (!entry.m_strTitle.trimmed().isEmpty())
        texts << entry.m_strTitle.trimmed();
    for (int c = 0; c < entry.GetCellCount(); ++c) {
        const QString cell = entry.m_cells[size_t(c)].trimmed();
        // Check columns add no text, and texts.contains drops repeats: a title "A" with cells "A"
        // and "B" is named "A, B".
        const bool check = c < GetColumnCount() && (GetColumn(c).flags & LCF_CHECK);
        if (!check && !cell.isEmpty() && !texts.contains(cell))
            texts << cell;
    }
    part.name = texts.join(QStringLiteral(", "));
    const int top = GetRowTop(row);
    part.rect = QRect(0, top, width(), GetRowHeight());
    // Off screen when the row ends at or above the header bottom or starts at or below the
    // rows-area bottom.
    if (top + GetRowHeight() <= m_nHeaderBottom || top >= GetRowsAreaBottom())
        part.state.offscreen = true;
    part.state.selectable = m_bRowsSelectable != 0;
    part.state.selected = row == GetCurrentRow();
    part.state.focusable = m_bKeyboard != 0;
    // Focused only when the row is the current one and the list itself has the keyboard focus.
    part.state.focused = part.state.selected && hasFocus();
    const int check = GetFirstCheckColumn();
    // Checkable only when the entry has a cell at the first check column.
    if (check >= 0 && check < entry.GetCellCount()) {
        part.state.checkable = true;
        part.state.checked = entry.IsChecked(check);
    }
    return part;
}

// --- Operations derived lists customise ---------------------------------------------------

void CKestrumListCtrl::OnRowClick(int row, int /*left*/)
{
    // A click makes the row current, scrolls it into view smoothly and repaints it; a drag starts
    // only when CanDragRow allows it.
    SetCurSel(row, 1, 1, 1);
    if (CanDragRow(row))
        BeginDrag(row);
}

// The base list does nothing on a double-click, on a click below the rows, and never allows a
// drag.
void CKestrumListCtrl::OnRowDblClk(int) {}
void CKestrumListCtrl::OnEmptyClick(int) {}
int CKestrumListCtrl::CanDragRow(int) { return 0; }

void CKestrumListCtrl::ToggleCheck(int row, int column)
{
    Q_ASSERT(IsValidRow(row));
    // Repainted only when ToggleCheckCell reports a change.
    if (ToggleCheckCell(row, column))
        InvalidateRow(row);
}

void CKestrumListCtrl::DropRow()
{
    // The drop position is cleared right after the move so DropBandRect yields nothing and the
    // band is gone from the full redraw.
    DropRowAt(m_nDragSource, m_nDropPosition);
    m_nDropPosition = -1;
    // Reapplies the current row without scrolling or repainting it; the full redraw follows.
    SetCurSel(GetCurrentRow(), 0, 0, 0);
    RedrawList(1);
}

void CKestrumListCtrl::Sort(int column, int refresh)
{
    // With refresh 0 the header and rows are left for the caller to repaint, as ReplaceAllEntries
    // does.
    SortRows(column);
    if (refresh) {
        UpdateHeader();
        RedrawList(1);
    }
}

void CKestrumListCtrl::SetCurSel(int row, int ensureVisible, int repaint, int smooth)
{
    // While a drag holds the mouse capture the current row is frozen, so nothing moves it under
    // the dragged row.
    if (IsDragging() && CWnd::GetCapture() == this)
        return;
    // The old row is invalidated before the change and the new one after, so both are repainted; a
    // row of -1 yields an empty area and nothing is invalidated.
    if (repaint)
        InvalidateRow(GetCurrentRow());
    const int before = GetCurrentRow();
    SetCurrentRow(row);
    if (repaint)
        InvalidateRow(GetCurrentRow());
    if (ensureVisible)
        EnsureVisible(GetCurrentRow(), smooth);
    // The keys move the focus from row to row: a screen reader follows it.
    if (hasFocus() && GetCurrentRow() != before && GetCurrentRow() != -1)
        NotifyAccessiblePartFocused(this, GetCurrentRow());
}

void CKestrumListCtrl::DrawBackground(CDC* dc)
{
    const CRect client = GetClientRect();
    const int captionBottom = GetCaptionHeight();
    // The gap between caption and header is filled only when there is one.
    if (m_nHeaderGap > 0)
        dc->FillSolidRect(CRect(0, captionBottom, client.right, captionBottom + m_nHeaderGap), KitColour(35));
    CRect footer;
    GetFooterRect(&footer);
    // The footer rectangle is empty when m_nFooterHeight is 0, and nothing is filled then.
    if (!footer.IsRectEmpty())
        dc->FillSolidRect(footer, KitColour(35));
}

void CKestrumListCtrl::DeleteAllEntries(int updateScrollBar)
{
    // The current row is cleared first so no index outlives the rows; nothing here invalidates the
    // rows, so the caller repaints.
    SetCurrentRow(-1);
    RemoveAllRows();
    UpdateCaption();
    m_nScrollPos = 0;
    SyncGeometry();
    if (updateScrollBar)
        UpdateScrollBar();
}

namespace {

// Whether two rows are drawn alike but for the texts of their cells (neither
// current); a row whose texts are still to be made counts as different.
bool FramedAlike(const CKestrumListEntry& a, const CKestrumListEntry& b)
{
    // Both rows must have a span column of -1: a row with a spanning cell is never compared cell
    // by cell and is repainted whole.
    return !a.m_bTextsPending && !b.m_bTextsPending && a.m_cells.size() == b.m_cells.size() &&
           a.m_strTitle == b.m_strTitle && a.m_nSpanColumn == b.m_nSpanColumn && a.m_nSpanColumn == -1 &&
           a.m_bHideColourBox == b.m_bHideColourBox && a.m_bHighlighted == b.m_bHighlighted && a.m_crBox == b.m_crBox;
}

} // namespace

CRect CKestrumListCtrl::CellArea(int row, int column) const
{
    // An empty rectangle for an invalid row or column, or before the window exists.
    if (!IsValidRow(row) || !IsWindow() || column < 0 || column >= GetColumnCount())
        return CRect();
    CRect list;
    GetListRect(&list, 1);
    const int left = GetColumnLeft(column);
    // The last column reaches the list's right edge (scroll bar excluded).
    const int right = column == GetColumnCount() - 1 ? list.right : left + GetColumn(column).width;
    // In two-line rows the cells stand on the second line, below the title.
    const int top = GetRowTop(row) + (m_bTwoLineRows ? m_nLineHeight : 0);
    // Clipped to the list width and to the band between header bottom and rows-area bottom; what
    // is left empty becomes CRect() so it adds nothing to a region.
    const CRect r(std::max(left, list.left), std::max(top, m_nHeaderBottom), std::min(right, list.right),
                  std::min(GetRowTop(row) + GetRowHeight(), GetRowsAreaBottom()));
    return r.IsRectEmpty() ? CRect() : r;
}

void CKestrumListCtrl::ReplaceAllEntries(const std::vector<CKestrumListEntry>& entries)
{
    // What each row showed, to repaint only the rows that change.
    std::vector<CKestrumListEntry> shown;
    // The copy of every row is taken before the rows are removed, to compare against the new ones.
    shown.reserve(static_cast<size_t>(GetRowCount()));
    for (int row = 0; row < GetRowCount(); ++row)
        shown.push_back(RowAt(row));
    const int wasCurrent = GetCurrentRow();
    const int wasScrolledTo = m_nScrollPos;

    // The current row is cleared and not restored; its old index is used only to repaint that row.
    SetCurrentRow(-1);
    RemoveAllRows();
    m_nScrollPos = 0;
    for (const CKestrumListEntry& entry : entries)
        InsertRow(-2, entry);
    // Re-sorted by the column already sorted on, without a repaint, since the invalidation below
    // decides what to repaint.
    if (GetSortColumn() >= 0)
        Sort(GetSortColumn(), 0);
    UpdateCaption();
    UpdateScrollBar();
    const bool headerChanged = UpdateHeaderImages();
    // A changed header, or a list that was scrolled (the scroll reset moved every row), is
    // invalidated whole: row-by-row comparison would miss rows that moved.
    if (headerChanged || wasScrolledTo != 0) {
        RedrawList(0);
        return;
    }
    // The changed rows and cells are gathered first: neighbouring cells join
    // into one area, and each area is handed to the window once.
    QRegion changed;
    const int common = std::min(static_cast<int>(shown.size()), GetRowCount());
    // Example: 5 rows replaced by 3: common is 3, and the area from the top of row 3 down to the
    // list bottom is repainted to clear rows 3 and 4.
    if (common != GetRowCount() || common != static_cast<int>(shown.size())) {
        // The rows that came or went, down to the line below the last row.
        CRect list;
        GetListRect(&list, 0);
        // The area never starts above the header bottom.
        list.top = std::max(GetRowTop(common), m_nHeaderBottom);
        if (!list.IsRectEmpty())
            changed += list.ToQRect();
    }
    for (int row = 0; row < common; ++row) {
        const CKestrumListEntry& before = shown[static_cast<size_t>(row)];
        const CKestrumListEntry& now = RowAt(row);
        // The previously current row is always repainted, since its highlight is gone.
        if (row == wasCurrent || !FramedAlike(before, now)) {
            changed += RowArea(row).ToQRect();
            continue;
        }
        // Rows drawn alike repaint only the cells whose text differs.
        for (int column = 0; column < now.GetCellCount(); ++column)
            if (before.m_cells[static_cast<size_t>(column)] != now.m_cells[static_cast<size_t>(column)])
                changed += CellArea(row, column).ToQRect();
    }
    // Iterating the region yields its merged, non-overlapping rectangles, so each area is
    // invalidated once.
    for (const QRect& area : changed) {
        const CRect r(area);
        InvalidateRect(&r, FALSE);
    }
}

void CKestrumListCtrl::DeleteEntry(int row, int updateScrollBar)
{
    // An invalid row is ignored.
    if (!IsValidRow(row))
        return;
    const bool wasCurrent = row == GetCurrentRow();
    RemoveRow(row);
    // Deleting the current row clears the selection through SetCurSel.
    if (wasCurrent)
        SetCurSel(-1, 0, 0, 0);
    SyncGeometry();
    // After a row is gone, the scroll position is kept within the smaller range.
    ClampScrollPos();
    if (updateScrollBar)
        UpdateScrollBar();
    RedrawList(1);
    UpdateCaption();
}

// --- Columns and rows -----------------------------------------------------------------------

void CKestrumListCtrl::FitColumns(int from)
{
    // FitColumns redraws now; FitColumnsToWidth only updates the header.
    FitColumnsToWidth(from);
    RedrawList(1);
}

void CKestrumListCtrl::FitColumnsToWidth(int from)
{
    CRect list;
    GetListRect(&list, 0);
    // Caption widths are measured first, then the columns are fitted to the full list width,
    // scroll bar area included.
    MeasureCaptions();
    FitColumnWidths(list.Width(), from);
    UpdateHeader();
}

int CKestrumListCtrl::InsertEntry(int position, const CKestrumListEntry& entry, int ensureVisible)
{
    // The index InsertRow returns is the one made visible and returned.
    const int index = InsertRow(position, entry);
    UpdateCaption();
    SyncGeometry();
    if (ensureVisible)
        EnsureVisible(index, 0);
    UpdateScrollBar();
    // Invalidated only; the paint is left to the event loop.
    RedrawList(0);
    return index;
}

void CKestrumListCtrl::SetCellText(int row, int column, const QString& text)
{
    // Repainted only when SetCell reports a change.
    if (SetCell(row, column, text))
        InvalidateRow(row);
}

void CKestrumListCtrl::SetEntryTitle(int row, const QString& title)
{
    if (!IsValidRow(row))
        return;
    // SetRowTitle returns the row's index after the title change; it differs from row when the row
    // moved.
    const int index = SetRowTitle(row, title);
    if (index == row) {
        InvalidateRow(row);
    } else {
        // Every row between the old and the new place has a new index.
        for (int i = std::min(row, index); i <= std::max(row, index); ++i)
            OnRowMoved(i);
        RedrawList(0);
    }
    // The current row is kept in view after any move.
    EnsureVisible(GetCurrentRow(), 0);
}

// The base list only repaints a moved row.
void CKestrumListCtrl::OnRowMoved(int row) { InvalidateRow(row); }

int CKestrumListCtrl::ResortEntry(int row)
{
    Q_ASSERT(IsValidRow(row));
    // The assertion guards debug builds only; the row's new index is returned.
    return ResortRow(row);
}

void CKestrumListCtrl::SetCheck(int check, int row)
{
    // Note the argument order: the check state comes first, then the row.
    if (SetCheckCell(check, row))
        InvalidateRow(row);
}

void CKestrumListCtrl::CheckAll(int check)
{
    // Every check cell changes, so the whole list is redrawn at once.
    CheckAllCells(check);
    RedrawList(1);
}

void CKestrumListCtrl::ToggleFirstCheck(int row)
{
    // Nothing happens when no column is a check column.
    if (GetFirstCheckColumn() >= 0 && ToggleFirstCheckCell(row))
        InvalidateRow(row);
}

// --- Geometry ------------------------------------------------------------------------------

void CKestrumListCtrl::SyncGeometry()
{
    // Width 0 before the window exists.
    const int width = IsWindow() ? GetClientRect().Width() : 0;
    m_nHeaderBottom = HeaderBottom();
    m_rcHeader = CRect(0, m_nHeaderBottom - (m_nLineHeight + 1), width, m_nHeaderBottom);
    m_nRowsAreaHeight = RowsAreaHeight();
}

// The added pixel is the header's bottom line.
int CKestrumListCtrl::HeaderBottom() const { return GetCaptionHeight() + m_nHeaderGap + m_nLineHeight + 1; }

int CKestrumListCtrl::RowsAreaHeight() const
{
    // A fixed height counts the header line: 100 with a line of 18 leaves 81 for rows, never less
    // than 0.
    if (m_nFixedHeight != -1)
        return std::max(0, m_nFixedHeight - (m_nLineHeight + 1));
    // m_nMaxRows caps the rows that take space, -1 meaning all; the added pixel is the line under
    // the rows. Three rows of 18 give 55.
    return GetRowHeight() * (m_nMaxRows != -1 ? m_nMaxRows : GetRowCount()) + 1;
}

bool CKestrumListCtrl::IsScrollBarShown() const
{
    return m_pScrollBar && m_pScrollBar->IsWindow() && !m_pScrollBar->isHidden();
}

void CKestrumListCtrl::GetListRect(CRect* rect, int lessScrollBar) const
{
    // The list rectangle runs from the header top, header included, to the rows-area bottom.
    const int width = IsWindow() ? GetClientRect().Width() : 0;
    *rect = CRect(0, m_rcHeader.top, width, GetRowsAreaBottom());
    // With lessScrollBar the width of a shown scroll bar is taken off the right.
    if (lessScrollBar && IsScrollBarShown())
        rect->right -= m_pScrollBar->GetClientRect().Width();
}

void CKestrumListCtrl::GetFooterRect(CRect* rect) const
{
    const int width = IsWindow() ? GetClientRect().Width() : 0;
    // The footer starts one pixel below the rows area, leaving the separator line OnPaint draws at
    // footer.top - 1.
    const int top = GetRowsAreaBottom() + 1;
    *rect = CRect(0, top, width, top + m_nFooterHeight);
}

CRect CKestrumListCtrl::RowArea(int row) const
{
    if (!IsValidRow(row) || !IsWindow())
        return CRect();
    CRect list;
    GetListRect(&list, 1);
    const int top = GetRowTop(row);
    // Partly scrolled-off rows yield only the part between header bottom and rows-area bottom.
    const CRect r(list.left, std::max(top, m_nHeaderBottom), list.right,
                  std::min(top + GetRowHeight(), GetRowsAreaBottom()));
    return r.IsRectEmpty() ? CRect() : r;
}

void CKestrumListCtrl::InvalidateRow(int row)
{
    const CRect r = RowArea(row);
    if (!r.IsRectEmpty())
        InvalidateRect(&r, FALSE);
}

void CKestrumListCtrl::RedrawList(int now)
{
    // Nothing is invalidated before the window exists.
    if (!IsWindow())
        return;
    CRect list;
    GetListRect(&list, 0);
    InvalidateRect(&list, FALSE);
    // With now set, UpdateWindow paints at once instead of waiting for the event loop.
    if (now)
        UpdateWindow();
}

void CKestrumListCtrl::UpdateScrollBar()
{
    // Geometry and position are brought up to date before the maximum is read.
    SyncGeometry();
    ClampScrollPos();
    if (!m_pScrollBar || !m_pScrollBar->IsWindow())
        return;
    const int maxPos = GetMaxScrollPos();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = 0;
    info.nMax = maxPos;
    // No page size: the range is only the range of positions.
    info.nPage = 0;
    // The thumb shows where a smooth scroll will end, not where it stands now.
    info.nPos = std::min(m_nScrollPos + m_nPendingScroll, maxPos);
    m_pScrollBar->SetScrollInfo(&info, TRUE);
    const bool wasShown = IsScrollBarShown();
    // The bar is shown only when there is something to scroll; showing or hiding it changes the
    // list width, so the header is redone.
    const bool show = maxPos > 0;
    if (show != wasShown) {
        m_pScrollBar->ShowScrollBar(show);
        UpdateHeader();
    }
}

// --- Scrolling ------------------------------------------------------------------------------

void CKestrumListCtrl::ScrollBy(int distance, int smooth)
{
    SyncGeometry();
    if (smooth && IsWindowVisible()) {
        // Example: position 30, maximum 100, nothing pending, distance 90: clamp(120, 0, 100) - 30
        // leaves 70 pending, so position plus pending never leaves 0..maximum.
        m_nPendingScroll += distance;
        const int end = GetMaxScrollPos();
        m_nPendingScroll = std::clamp(m_nScrollPos + m_nPendingScroll, 0, end) - m_nScrollPos;
        // The timer is started only once; OnTimer consumes the pending distance in steps.
        if (!m_nSmoothTimer)
            m_nSmoothTimer = SetTimer(kSmoothTimer, 30);
        return;
    }
    // An immediate scroll is clamped by UpdateScrollBar through ClampScrollPos.
    m_nScrollPos += distance;
    UpdateScrollBar();
    RedrawList(1);
}

void CKestrumListCtrl::ScrollToRow(int row, int updateScrollBar, int smooth)
{
    SyncGeometry();
    // The row may be the count itself, one past the last; the target is that row's top, and
    // ClampScrollPos limits it.
    row = std::clamp(row, 0, GetRowCount());
    const int target = GetRowHeight() * row;
    if (smooth) {
        // Pending distance is dropped so ScrollBy measures from the current position to the
        // target.
        m_nPendingScroll = 0;
        ScrollBy(target - m_nScrollPos, smooth);
        return;
    }
    m_nScrollPos = target;
    ClampScrollPos();
    if (updateScrollBar)
        UpdateScrollBar();
}

void CKestrumListCtrl::EnsureVisible(int row, int smooth)
{
    // Ignored for an invalid row, while a drag holds the capture, and when collapsed.
    if (!IsValidRow(row) || (IsDragging() && CWnd::GetCapture() == this) || !m_bExpanded)
        return;
    SyncGeometry();
    const int rh = GetRowHeight();
    const int y = GetRowTop(row);
    const bool above = y < m_nHeaderBottom;
    const bool below = y + rh > GetRowsAreaBottom();
    // A list that scrolls itself moves its own rows; otherwise the parent is asked to scroll.
    if (m_bScrollsItself) {
        int target = m_nScrollPos;
        if (above)
            target = rh * row;
        else if (below)
            target = (row + 1) * rh - (GetRowsAreaBottom() - m_nHeaderBottom) + 1;
        target = std::max(0, target);
        // Nothing is done when the scroll already stands or is heading there.
        if (target == m_nScrollPos + m_nPendingScroll)
            return;
        if (smooth) {
            // The distance is taken from the pending destination, not from where the list stands
            // now.
            ScrollBy(target - m_nPendingScroll - m_nScrollPos, 1);
        } else {
            m_nScrollPos = target;
            m_nPendingScroll = 0;
            UpdateScrollBar();
            RedrawList(1);
        }
        return;
    }
    CWnd* parent = GetParent();
    // The parent is asked only when the list is shown in a bar and the row is out of view.
    if (!parent || !m_bShownInBar || (!above && !below))
        return;
    // Sends the row's top when it is above, or how far its bottom lies past the parent's height
    // when below, with the list's window handle.
    const int wParam = above ? y : y + rh - parent->GetClientRect().Height();
    parent->SendMessage(WM_SCROLL_INTO_VIEW, static_cast<WPARAM>(static_cast<intptr_t>(wParam)),
                        HandleToLParam(GetSafeHwnd()));
}

void CKestrumListCtrl::ShowCurSel()
{
    CWnd* parent = GetParent();
    // Parent repainting is held off while the row is brought into view and the layout message is
    // handled, then turned back on.
    if (parent)
        parent->SetRedraw(FALSE);
    EnsureVisible(GetCurrentRow(), 0);
    if (parent) {
        parent->SendMessage(WM_PANEL_LAYOUT_CHANGED, 0, 0);
        parent->SetRedraw(TRUE);
    }
    RedrawList(1);
}

int CKestrumListCtrl::SetMargins(int headerGap, int footerHeight, int notify)
{
    // Worked out before the new margins are stored, so the comparison is with the old ones.
    const int changed = headerGap != m_nHeaderGap || footerHeight != m_nFooterHeight;
    m_nHeaderGap = headerGap;
    m_nFooterHeight = footerHeight;
    // Relayout and the parent's notice happen only when a margin changed, notify was asked for,
    // and the window exists.
    if (changed && notify && IsWindow()) {
        Layout(GetClientRect().Width());
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_PANEL_LAYOUT_CHANGED, 0, 0);
    }
    return changed;
}

void CKestrumListCtrl::RefreshLayout()
{
    UpdateCaption();
    UpdateScrollBar();
    CWnd* parent = GetParent();
    // Repaints are left to the event loop: the layout changes while the user types, and
    // painting here would flush the pane at every keystroke. Whatever moved or
    // was uncovered in the parent is repainted by the move itself.
    if (parent)
        parent->SendMessage(WM_BAR_RECALC_LAYOUT, 0, 0);
    // The whole list and the scroll bar are invalidated, not painted.
    Invalidate(TRUE);
    if (m_pScrollBar && m_pScrollBar->IsWindow())
        m_pScrollBar->Invalidate(TRUE);
}

void CKestrumListCtrl::RefreshLayoutForRows()
{
    CWnd* parent = GetParent();
    // Without a parent the full refresh is done instead.
    if (!parent) {
        RefreshLayout();
        return;
    }
    UpdateCaption();
    UpdateScrollBar();
    // The flag is up only during the synchronous SendMessage, so the Layout it causes keeps the
    // list's top and repaints only the bottom.
    m_bResizingForRows = true;
    parent->SendMessage(WM_BAR_RECALC_LAYOUT, 0, 0);
    m_bResizingForRows = false;
}

void CKestrumListCtrl::ResizeColumn(int column, int x)
{
    // The last column takes the remaining width and cannot be resized, and invalid columns are
    // ignored.
    if (column < 0 || column >= GetColumnCount() - 1)
        return;
    MeasureCaptions();
    ResizeColumnWidth(column, x, GetClientRect().Width());
    UpdateHeader();
    RedrawList(1);
}

// --- Header and row images -------------------------------------------------------------------

void CKestrumListCtrl::UpdateHeader()
{
    // The list is invalidated even when the header picture did not change.
    UpdateHeaderImages();
    if (IsWindow()) {
        CRect list;
        GetListRect(&list, 0);
        InvalidateRect(&list, FALSE);
    }
}

bool CKestrumListCtrl::UpdateHeaderImages()
{
    SyncGeometry();
    CRect list;
    GetListRect(&list, 0);
    // At least 1 so the pictures have a size even for a list with no width.
    const int width = std::max(1, list.Width());
    const int headerWidth = std::max(1, m_rcHeader.Width());
    // Rows changing under an unchanged header (typing into a window whose
    // breakdown this list shows) keep the images drawn last time.
    CListHeaderLook look = HeaderLook(width, headerWidth);
    // False when the look is unchanged and the pictures are either already due or exist; a null
    // header picture always forces a rebuild.
    if (look == m_headerLook && (m_headerImagesDue || !m_bmpHeader.GetImage().isNull()))
        return false;
    m_headerLook = std::move(look);
    m_headerImagesDue = true;
    return true;
}

void CKestrumListCtrl::DrawHeaderImages()
{
    // The pictures are rebuilt lazily, in OnPaint, only once per change of look.
    if (!m_headerImagesDue)
        return;
    m_headerImagesDue = false;
    CRect list;
    GetListRect(&list, 0);
    const int width = std::max(1, list.Width());
    const int lh = m_nLineHeight;
    const int rh = GetRowHeight();
    const int headerWidth = std::max(1, m_rcHeader.Width());
    // The row buffer has the list's width and one row's height, matching what BuildRowImage draws.
    m_sizeRowBuffer = CSize(width, rh);
    m_bmpRowBackground.CreateCompatibleBitmap(nullptr, width, rh);
    m_bmpRowBuffer.CreateCompatibleBitmap(nullptr, width, rh);
    m_bmpHeader.CreateCompatibleBitmap(nullptr, headerWidth, m_rcHeader.Height());

    CDC back;
    back.CreateCompatibleDC(nullptr);
    back.SelectObject(&m_bmpRowBackground);
    // In two-line rows the title line and the cell line are filled separately.
    const int cellTop = m_bTwoLineRows ? lh : 0;
    if (m_bTwoLineRows)
        back.FillSolidRect(0, 0, width, lh, KitColour(44));
    back.FillSolidRect(0, cellTop, width, rh - cellTop, KitColour(45));

    CDC head;
    head.CreateCompatibleDC(nullptr);
    head.SelectObject(&m_bmpHeader);
    head.FillSolidRect(0, 0, headerWidth, m_rcHeader.Height(), KitColour(48));
    head.FillSolidRect(0, 0, headerWidth, 1, KitColour(49));

    const int n = GetColumnCount();
    int x = 0;
    // Dividers follow every column but the last, on its last pixel; fixed columns get none but
    // still advance x. Widths 100 and 80 give dividers at 99 and 179.
    for (int i = 0; i + 1 < n; ++i) {
        x += GetColumn(i).width;
        if (GetColumn(i).flags & LCF_FIXED)
            continue;
        back.FillSolidRect(x - 1, cellTop, 1, rh - cellTop, KitColour(44));
        head.FillSolidRect(x - 1, 0, 1, m_rcHeader.Height(), KitColour(49));
    }

    head.SelectObject(&g_fontListBold);
    head.SetBkMode(TRANSPARENT);
    head.SetTextColor(0);
    x = 0;
    for (int i = 0; i < n; ++i) {
        const CListColumn& col = GetColumn(i);
        const bool right = (col.flags & LCF_RIGHT) != 0;
        const QString caption = HeaderCaption(i);
        // The last caption reaches the header's right edge minus the inset.
        const int rightEdge = i == n - 1 ? headerWidth - m_nHorzInset : x + col.width - m_nHorzInset;
        // The caption box starts one pixel down, below the header's top line.
        CRect r(x + m_nHorzInset, m_nVertInset + 1, rightEdge, lh + 1);
        head.DrawText(caption, &r, DT_SINGLELINE | DT_NOPREFIX | (right ? DT_RIGHT : DT_LEFT));
        x += col.width;
    }
}

QString CKestrumListCtrl::HeaderCaption(int column) const
{
    const CListColumn& col = GetColumn(column);
    // Only the sort column's caption gets a direction mark, placed before the caption in
    // right-aligned columns and after it otherwise.
    if (column != m_nSortColumn)
        return col.caption;
    const QChar arrow(m_bAscending ? 0x25B2 : 0x25BC);
    return (col.flags & LCF_RIGHT) ? QString(arrow) + col.caption : col.caption + arrow;
}

void CKestrumListCtrl::MeasureCaptions()
{
    CClientDC dc(this);
    dc.SelectObject(&g_fontListBold);
    std::vector<int> widths;
    // The caption between the insets, and the divider after it.
    for (int i = 0; i < GetColumnCount(); ++i)
        widths.push_back(dc.GetTextExtent(HeaderCaption(i)).cx + 2 * m_nHorzInset + 1);
    SetCaptionWidths(std::move(widths));
}

CListHeaderLook CKestrumListCtrl::HeaderLook(int width, int headerWidth) const
{
    CListHeaderLook look;
    // Every value that changes the header and row-background pixels; UpdateHeaderImages compares
    // the whole look.
    look.sizes = {width,          GetRowHeight(), m_nLineHeight, headerWidth,  m_rcHeader.Height(),
                  m_bTwoLineRows, m_nSortColumn,  m_bAscending,  m_nHorzInset, m_nVertInset};
    look.font = g_fontListBold.GetQFont();
    look.colours = {KitColour(44), KitColour(45), KitColour(48), KitColour(49)};
    look.columns.reserve(static_cast<size_t>(GetColumnCount()));
    for (int i = 0; i < GetColumnCount(); ++i) {
        const CListColumn& col = GetColumn(i);
        look.columns.push_back({col.width, static_cast<int>(col.flags), col.caption});
    }
    return look;
}

void CKestrumListCtrl::DrawCells(CDC& dc, const CKestrumListEntry& entry, int top, int rowWidth, int current, int fromX,
                                 int toX)
{
    const int lh = m_nLineHeight;
    // Cells before a span column are skipped but still advance left; the span cell runs to the
    // row's right edge and ends the loop.
    const int span = entry.m_nSpanColumn;
    const int n = GetColumnCount();
    dc.SelectObject(&g_fontList);
    int left = m_nHorzInset;
    for (int i = 0; i < n; ++i) {
        const CListColumn& col = GetColumn(i);
        if (span != -1 && i < span) {
            left += col.width;
            continue;
        }
        const bool spanCell = i == span;
        // The text box lies inside the insets: inset 4, a column 100 wide starting at left 4 gives
        // right 100, and the next left is 108.
        int right = left + col.width - 2 * m_nHorzInset;
        if (i == n - 1 || spanCell)
            right = rowWidth - m_nHorzInset;
        // A spanning row that is not highlighted gets a band over its cell line.
        if (spanCell && !entry.m_bHighlighted)
            dc.FillSolidRect(0, top, rowWidth, lh, KitColour(current ? 55 : 54));
        // A cell's text is clipped to the cell: one outside the columns being
        // painted leaves no mark there.
        const bool outside = !spanCell && (left - m_nHorzInset >= toX || right + m_nHorzInset <= fromX);
        const QString text = i < entry.GetCellCount() && !outside ? entry.m_cells[i] : QString();
        if (outside) {
            // nothing to draw
        } else if (col.flags & LCF_CHECK) {
            if (!m_checkImages.isNull()) {
                // The 12-pixel square is cut at one of two offsets by the check state and centred
                // in the cell.
                const int sx = entry.IsChecked(i) ? 36 : 0;
                dc.DrawImage((left + right) / 2 - 6, top + lh / 2 - 6,
                             m_checkImages.copy(sx, 0, kCheckImageSize, kCheckImageSize));
            }
        } else if (!text.isEmpty()) {
            CRect r(left, top + m_nVertInset, right, top + m_nVertInset + lh);
            dc.DrawText(text, &r,
                        DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS |
                            ((col.flags & LCF_RIGHT) ? DT_RIGHT : DT_LEFT));
        }
        if (spanCell)
            break;
        left = right + 2 * m_nHorzInset;
    }
}

void CKestrumListCtrl::BuildRowImage(CDC& dc, int row, int width, int fromX, int toX)
{
    const int rh = GetRowHeight();
    const int lh = m_nLineHeight;
    const bool real = IsValidRow(row);
    const bool current = real && row == GetCurrentRow();
    // A row index past the last row (the area below the rows) shows the plain background picture.
    if (!real) {
        dc.DrawImage(0, 0, m_bmpRowBackground.GetImage());
        return;
    }
    const CKestrumListEntry& entry = GetEntry(row);
    // The current and highlighted fills take the place of the background picture.
    if (current)
        dc.FillSolidRect(0, 0, width, rh, KitColour(entry.m_bHighlighted ? 53 : 47));
    else if (entry.m_bHighlighted)
        dc.FillSolidRect(0, 0, width, rh, KitColour(52));
    else
        dc.DrawImage(0, 0, m_bmpRowBackground.GetImage());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(0);
    if (m_bTwoLineRows) {
        // In two-line rows a spanning row also gets the band over its title line.
        if (entry.m_nSpanColumn != -1 && !entry.m_bHighlighted)
            dc.FillSolidRect(0, 0, width, lh, KitColour(current ? 55 : 54));
        int x = m_nHorzInset;
        if (m_bColourBoxes && !entry.m_bHideColourBox) {
            // The colour box is lh - 8 square at 4 pixels down, and the title starts side + 5
            // further right.
            const int side = lh - 8;
            dc.FillSolidRect(m_nHorzInset, 4, side, side, entry.m_crBox);
            x += side + 5;
        }
        dc.SelectObject(&g_fontListBold);
        CRect r(x, m_nVertInset, width - m_nHorzInset, lh);
        dc.DrawText(entry.m_strTitle, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // Cells go on the second line in two-line rows.
    DrawCells(dc, entry, m_bTwoLineRows ? lh : 0, width, current, fromX, toX);
}

void CKestrumListCtrl::OnPaint()
{
    // Painted straight onto the window, which the window system already
    // keeps off-screen: a picture of its own per paint would cost an
    // allocation and a copy of the area painted at every change of a row.
    CPaintDC dc(this);
    SyncGeometry();
    // Pictures marked due are rebuilt before anything is drawn from them.
    DrawHeaderImages();
    // What no part of the list covers shows as a new off-screen picture
    // would: the line below the last row, the gap of a collapsed list.
    CRect clip;
    dc.GetClipBox(&clip);
    // The clip box is filled first because the window is opaque-painted: nothing is drawn beneath
    // it.
    dc.FillSolidRect(clip, kUncoveredColour);
    DrawCaption(&dc);
    dc.DrawImage(m_rcHeader.left, m_rcHeader.top, m_bmpHeader.GetImage());
    // A collapsed list shows only its caption and header.
    if (!m_bExpanded)
        return;
    const CRect band = DropBandRect();
    // The drop band is cut out of the clip so the rows drawn after it do not cover it.
    if (!band.IsRectEmpty()) {
        dc.FillSolidRect(band, 0x000000);
        dc.ExcludeClipRect(band);
    }
    CRect footer;
    GetFooterRect(&footer);
    const CRect client = GetClientRect();
    if (client.bottom > footer.bottom) // a window taller than its rows
        dc.FillSolidRect(CRect(0, footer.bottom, client.right, client.bottom), KitColour(35));
    // The separator line at footer.top - 1 is the rows-area bottom.
    dc.FillSolidRect(0, footer.top - 1, client.Width(), 1, KitColour(49));
    DrawBackground(&dc);

    CRect list;
    GetListRect(&list, 1);
    // Rows are drawn only where the clip box meets the rows area.
    const int top = std::max(clip.top, m_nHeaderBottom);
    const int bottom = std::min(clip.bottom, list.bottom);
    if (bottom <= top || list.Width() <= 0)
        return;
    const int rh = GetRowHeight();
    // Example: scroll 45, header bottom 40, clip top 40, row height 18: (45 + 0) / 18 makes row 2
    // the first.
    const int first = (m_nScrollPos + top - m_nHeaderBottom) / rh;
    const int last = (m_nScrollPos + bottom - m_nHeaderBottom) / rh;
    const int rowWidth = list.Width();
    // With a footer the last pixel row of the list is left for the separator.
    const int listBottom = list.bottom - (m_nFooterHeight ? 1 : 0);
    // The row buffer's context is kept between paints (a new one would
    // start on a picture of its own first).
    if (!m_rowDC.GetSafeHdc())
        m_rowDC.CreateCompatibleDC(nullptr);
    // The bitmap is selected only when the context holds another.
    if (m_rowDC.GetCurrentBitmap() != &m_bmpRowBuffer)
        m_rowDC.SelectObject(&m_bmpRowBuffer);
    for (int g = first; g <= last; ++g) {
        const int rowTop = GetRowTop(g);
        const int y = std::max(rowTop, m_nHeaderBottom);
        // The row is cut at the header above and the list bottom below; a row with nothing left is
        // skipped.
        const int h = std::min(rh, listBottom - y);
        if (h <= 0)
            continue;
        // Only the cells of the row that are being repainted are drawn.
        int fromX = rowWidth, toX = 0;
        // fromX..toX spans the visible columns; with none visible it stays rowWidth..0 and every
        // cell is skipped.
        for (int c = 0, x = 0; c < GetColumnCount(); x += GetColumn(c).width, ++c) {
            const int right = c == GetColumnCount() - 1 ? rowWidth : x + GetColumn(c).width;
            if (dc.RectVisible(CRect(x, y, right, y + h))) {
                fromX = std::min(fromX, x);
                toX = std::max(toX, right);
            }
        }
        BuildRowImage(m_rowDC, g, rowWidth, fromX, toX);
        // The source offset y - rowTop copies only the part of a row that lies below the header.
        dc.BitBlt(0, y, rowWidth, h, &m_rowDC, 0, y - rowTop, SRCCOPY);
    }
}

// --- Mouse -----------------------------------------------------------------------------------

void CKestrumListCtrl::ClickRoutine(int left, CPoint point)
{
    // Clicks are ignored while the list holds the capture (a drag or a column resize).
    if (CWnd::GetCapture() == this)
        return;
    SyncGeometry();
    // A divider is hit from the header top to the rows-area bottom; a left click captures the
    // mouse so moves resize the column.
    if (point.y >= m_rcHeader.top && point.y < GetRowsAreaBottom()) {
        const int divider = HitDivider(point.x);
        if (divider != -1) {
            m_nResizedColumn = divider;
            if (left)
                SetCapture();
            return;
        }
    }
    if (point.y >= m_nHeaderBottom) {
        const int row = RowAtY(point.y);
        if (row == -1) {
            OnEmptyClick(left);
            return;
        }
        if (left) {
            const int column = ColumnAt(point.x);
            if (column != -1 && (GetColumn(column).flags & LCF_CHECK)) {
                CRect list;
                GetListRect(&list, 0);
                const int colLeft = GetColumnLeft(column);
                const int colRight = column == GetColumnCount() - 1 ? list.right : colLeft + GetColumn(column).width;
                const int cx = (colLeft + colRight) / 2;
                const int cellTop = GetRowTop(row) + (m_bTwoLineRows ? m_nLineHeight : 0);
                const int by = cellTop + (m_nLineHeight - kCheckImageSize) / 2;
                // The click must fall inside the 12-pixel box centred in the check cell's line;
                // elsewhere it counts as a row click.
                if (point.x >= cx - 6 && point.x < cx + 6 && point.y >= by && point.y < by + kCheckImageSize) {
                    ToggleCheck(row, column);
                    return;
                }
            }
        }
        // Rows ignore clicks unless they are selectable.
        if (m_bRowsSelectable)
            OnRowClick(row, left);
        return;
    }
    if (left && m_rcHeader.PtInRect(point)) {
        const int column = ColumnAt(point.x);
        if (column != -1 && (GetColumn(column).flags & LCF_SORTABLE)) {
            // Clicking the sorted column flips the direction; another column sorts ascending.
            SetAscending(column == m_nSortColumn ? !m_bAscending : 1);
            Sort(column, 1);
        }
    }
}

void CKestrumListCtrl::OnSetFocus(CWnd* oldWnd)
{
    CKestrumWnd::OnSetFocus(oldWnd);
    // After the list's own focus event: the row the keys act on.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus() && IsValidRow(GetCurrentRow()))
            NotifyAccessiblePartFocused(this, GetCurrentRow());
    });
}

void CKestrumListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // The point is kept as the starting point for BeginDrag.
    m_ptLastMouse = point;
    if (m_bKeyboard)
        SetFocus();
    // A caption click on a collapsible list goes to the base panel.
    if (m_bCollapsible && HitsCaption(point)) {
        CKestrumWnd::OnLButtonDown(flags, point);
        return;
    }
    ClickRoutine(1, point);
}

void CKestrumListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    // Releasing the capture leads to OnCaptureChanged, which ends any drag or resize.
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

void CKestrumListCtrl::OnRButtonDown(UINT, CPoint point)
{
    m_ptLastMouse = point;
    if (CWnd::GetCapture() == this)
        return;
    SyncGeometry();
    // Right clicks on a divider or in the header are ignored.
    if (point.y >= m_rcHeader.top && point.y < GetRowsAreaBottom() && HitDivider(point.x) != -1)
        return;
    if (point.y < m_nHeaderBottom)
        return;
    const int row = RowAtY(point.y);
    if (row == -1)
        OnEmptyClick(0);
    else if (m_bRowsSelectable)
        OnRowClick(row, 0);
}

void CKestrumListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    SyncGeometry();
    if (point.y < m_rcHeader.top)
        return;
    if (point.y < GetRowsAreaBottom()) {
        const int divider = HitDivider(point.x);
        if (divider != -1) {
            // The column is set to its preferred width, then the columns are refitted from the
            // first.
            SetColumnWidth(divider, GetPreferredWidth(divider));
            FitColumns(0);
            return;
        }
    }
    if (point.y < m_nHeaderBottom)
        return;
    const int row = RowAtY(point.y);
    if (row == -1)
        return;
    // A double-click toggles the first check when activation checks; otherwise it goes to
    // OnRowDblClk.
    if (m_bCheckOnActivate)
        ToggleFirstCheck(row);
    else
        OnRowDblClk(row);
}

void CKestrumListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    m_ptLastMouse = point;
    if (IsDragging()) {
        // Set once the mouse leaves the starting point; the drag timer does nothing until then.
        if (!m_bDragMoved && point != m_ptDragStart)
            m_bDragMoved = 1;
        return;
    }
    // While a divider drag holds the capture, every move resizes the column.
    if (m_nResizedColumn != -1 && CWnd::GetCapture() == this) {
        ResizeColumn(m_nResizedColumn, point.x);
        return;
    }
    SyncGeometry();
    const bool over = point.y >= m_rcHeader.top && point.y < GetRowsAreaBottom() && HitDivider(point.x) != -1;
    if (over) {
        // The cursor is remembered so OnSetCursor keeps it; leaving a divider restores the arrow
        // once.
        m_hDividerCursor = LoadCursor(nullptr, IDC_SIZEWE);
        SetCursor(m_hDividerCursor);
    } else if (m_hDividerCursor) {
        m_hDividerCursor = 0;
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
}

BOOL CKestrumListCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The remembered divider cursor wins over the base cursor while the pointer is over a divider.
    if (wnd == this && m_hDividerCursor) {
        SetCursor(m_hDividerCursor);
        return TRUE;
    }
    return CKestrumWnd::OnSetCursor(wnd, hitTest, message);
}

void CKestrumListCtrl::OnCaptureChanged(CWnd* newCapture)
{
    CKestrumWnd::OnCaptureChanged(newCapture);
    // Any loss of capture ends the drag: a button release, CancelDrag, or another window taking
    // the capture.
    EndDrag();
}

// --- Row dragging ------------------------------------------------------------------------------

void CKestrumListCtrl::BeginDrag(int row)
{
    // Space activates a row like a click, but no mouse button is held to
    // drag the row with and to end the drag.
    if (m_bKeyActivation)
        return;
    // The drag starts from the last mouse point seen.
    m_ptDragStart = m_ptLastMouse;
    m_bDragMoved = 0;
    m_nDragSource = row;
    m_nDropPosition = -1;
    // The 20 ms drag timer sets the drop position and scrolls when the mouse is past the rows.
    if (!m_nDragTimer)
        m_nDragTimer = SetTimer(kDragTimer, 20);
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    SetCapture();
}

int CKestrumListCtrl::CancelDrag()
{
    // Returns 0 when no drag is under way.
    if (CWnd::GetCapture() != this || m_nDragSource == -1)
        return 0;
    // The drop position is cleared before the capture is released, so ending the drag moves
    // nothing.
    SetDropPosition(-1);
    ReleaseCapture();
    RedrawList(1);
    return 1;
}

void CKestrumListCtrl::EndDrag()
{
    if (m_nDragTimer) {
        KillTimer(kDragTimer);
        m_nDragTimer = 0;
    }
    if (m_nDragSource != -1) {
        // With no drop position, or a drop onto the row itself, nothing moves.
        if (m_nDropPosition == -1 || m_nDropPosition == m_nDragSource) {
            SetDropPosition(-1);
        } else {
            DropRow();
        }
    }
    m_nDragSource = -1;
    // A column resize also ends here.
    m_nResizedColumn = -1;
}

CRect CKestrumListCtrl::DropBandRect() const
{
    if (m_nDropPosition == -1 || m_nDragSource == -1)
        return {};
    CRect list;
    GetListRect(&list, 1);
    // A 3-pixel band starting one pixel above the boundary: header bottom 40, row height 18,
    // position 2, scroll 0 give 75 to 78.
    const int y = m_nHeaderBottom + GetRowHeight() * m_nDropPosition - m_nScrollPos - 1;
    CRect band(list.left, y, list.right, y + 3);
    band.top = std::max(band.top, m_nHeaderBottom);
    band.bottom = std::min(band.bottom, GetRowsAreaBottom());
    if (band.bottom <= band.top)
        return {};
    return band;
}

void CKestrumListCtrl::SetDropPosition(int position)
{
    // An unchanged position repaints nothing; otherwise the old band and the new one are
    // invalidated.
    if (position == m_nDropPosition)
        return;
    CRect old = DropBandRect();
    if (!old.IsRectEmpty())
        InvalidateRect(&old, FALSE);
    m_nDropPosition = position;
    CRect now = DropBandRect();
    if (!now.IsRectEmpty())
        InvalidateRect(&now, FALSE);
}

// --- Scroll bar, timers, wheel and keys -------------------------------------------------------------

void CKestrumListCtrl::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    SyncGeometry();
    const int rh = GetRowHeight();
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN: {
        // A line up goes to the row before the first fully visible one, a line down to the row
        // after the first visible one, smoothly.
        int target = code == SB_LINEUP ? FirstFullyVisibleRow() - 1 : FirstVisibleRow() + 1;
        target = std::clamp(target, 0, GetRowCount());
        m_nPendingScroll = 0;
        ScrollBy(rh * target - m_nScrollPos, 1);
        break;
    }
    // Pages keep one row of overlap and scroll smoothly.
    case SB_PAGEUP: ScrollToRow(FirstFullyVisibleRow() - GetRowsPerPage() + 1, 1, 1); break;
    case SB_PAGEDOWN: ScrollToRow(FirstVisibleRow() + GetRowsPerPage() - 1, 1, 1); break;
    case SB_THUMBPOSITION:
    // The thumb position is measured against the pending destination.
    case SB_THUMBTRACK: ScrollBy(static_cast<int>(pos) - m_nScrollPos - m_nPendingScroll, 1); break;
    case SB_TOP:
        m_nScrollPos = 0;
        UpdateScrollBar();
        break;
    case SB_BOTTOM:
        // The last row's top; UpdateScrollBar clamps it to the range.
        m_nScrollPos = rh * (GetRowCount() - 1);
        UpdateScrollBar();
        break;
    default: break;
    }
    // Every code redraws the list and is passed on to the base panel.
    RedrawList(1);
    CKestrumWnd::OnVScroll(code, pos, scrollBar);
}

void CKestrumListCtrl::OnTimer(UINT_PTR id)
{
    if (id == kSmoothTimer) {
        // The timer stops once nothing is pending and the scroll bar is brought up to date.
        if (m_nPendingScroll == 0) {
            KillTimer(kSmoothTimer);
            m_nSmoothTimer = 0;
            UpdateScrollBar();
            return;
        }
        // Each tick removes a step from the pending distance and scrolls it at once.
        const int step = SmoothScrollStep(m_nPendingScroll);
        m_nPendingScroll -= step;
        ScrollBy(step, 0);
        return;
    }
    if (id == kDragTimer) {
        // The timer is idle until the mouse has moved during the drag.
        if (!m_bDragMoved || m_nDragSource == -1)
            return;
        SyncGeometry();
        const int y = m_ptLastMouse.y;
        if (y < m_nHeaderBottom) {
            SetDropPosition(FirstFullyVisibleRow());
            // Above the header the list scrolls up at least 1 pixel, 1 more per 10 pixels beyond:
            // 35 pixels above gives -3.
            ScrollBy(std::min(-1, (y - m_nHeaderBottom) / 10), 0);
        } else if (y > GetRowsAreaBottom()) {
            SetDropPosition(LastFullyVisibleRow() + 1);
            ScrollBy(std::max(1, (y - GetRowsAreaBottom()) / 10), 0);
        } else {
            SetDropPosition(DropPositionAtY(y));
        }
        return;
    }
    CKestrumWnd::OnTimer(id);
}

BOOL CKestrumListCtrl::PreTranslateMessage(MSG* msg)
{
    // Navigation keys are swallowed even when the current row does not move.
    if (m_bKeyboard && msg->message == WM_KEYDOWN) {
        const UINT vk = static_cast<UINT>(msg->wParam);
        switch (vk) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            SyncGeometry();
            bool moves = false;
            const int target = KeyTargetRow(vk, &moves);
            if (moves)
                SetCurSel(target, 1, 1, 1);
            return TRUE;
        }
        case VK_SPACE: {
            const int current = GetCurrentRow();
            if (current != -1) {
                if (m_bCheckOnActivate) {
                    ToggleFirstCheck(current);
                    EnsureVisible(current, 0);
                } else {
                    // m_bKeyActivation stops BeginDrag during the key click; m_bKeyTaken set
                    // during OnRowClick consumes the key.
                    m_bKeyActivation = true;
                    m_bKeyTaken = false;
                    const QPointer<CKestrumListCtrl> alive(this);
                    OnRowClick(current, 1);
                    // OnRowClick may destroy the list; then no member is touched.
                    if (!alive)
                        return TRUE;
                    m_bKeyActivation = false;
                    if (m_bKeyTaken) {
                        m_bKeyTaken = false;
                        return TRUE;
                    }
                }
            }
            // An unconsumed Space goes on to the base panel.
            break;
        }
        default: break;
        }
    }
    return CKestrumWnd::PreTranslateMessage(msg);
}

LRESULT CKestrumListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Erasing is skipped; OnPaint fills the whole area itself.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEWHEEL:
        // A wheel the list does not take goes on to its parent, as an
        // unhandled wheel does.
        if (const LRESULT taken = SendMessage(WM_FORWARD_MOUSEWHEEL, wParam, lParam))
            return taken;
        return CKestrumWnd::WindowProc(msg, wParam, lParam);
    case WM_FORWARD_MOUSEWHEEL: {
        // The wheel is taken only with a shown scroll bar and the pointer, converted from screen
        // coordinates, inside the list.
        if (!IsScrollBarShown())
            return 0;
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ScreenToClient(&pt);
        SyncGeometry();
        CRect list;
        GetListRect(&list, 0);
        if (!list.PtInRect(pt))
            return 0;
        ScrollBy(TakeWheelDistance(GET_WHEEL_DELTA_WPARAM(wParam)), 1);
        RedrawList(1);
        return 1;
    }
    case WM_QUERY_AUTOSCROLL:
        // 1 only when the scroll bar exists, is shown and is enabled.
        return m_pScrollBar && m_pScrollBar->IsWindow() && IsScrollBarShown() && m_pScrollBar->IsWindowEnabled() ? 1
                                                                                                                 : 0;
    default: return CKestrumWnd::WindowProc(msg, wParam, lParam);
    }
}

// --- Creation and size ------------------------------------------------------------------------------

int CKestrumListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumWnd::OnCreate(cs) == -1)
        return -1;
    // The check image is loaded once per creation.
    m_checkImages = LoadKitImage(505);
    m_pScrollBar = std::make_unique<CScrollBar>();
    // Created without WS_VISIBLE; UpdateScrollBar shows it when there is something to scroll.
    m_pScrollBar->Create(WS_CHILD | SBS_VERT, CRect(0, 0, kScrollBarWidth, 40), this, kScrollBarId);
    // Clipping children keeps the list's painting off the scroll bar.
    ModifyStyle(0, WS_CLIPCHILDREN);
    // A list that answers the keys is reached by Tab as well as by a click.
    if (m_bKeyboard)
        setFocusPolicy(Qt::StrongFocus);
    // Every paint covers the whole window (one opaque bitmap), so what lies
    // beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // No fixed height: RowsAreaHeight counts rows.
    m_nFixedHeight = -1;
    ClampScrollPos();
    UpdateScrollBar();
    UpdateHeader();
    {
        CClientDC dc(this);
        dc.SelectObject(&g_fontList);
        // Line height is the sample text's height plus the vertical inset on both sides; the
        // second UpdateScrollBar repeats the geometry with it.
        m_nLineHeight = dc.GetTextExtent(QStringLiteral("Zyj")).cy + 2 * m_nVertInset;
    }
    UpdateScrollBar();
    return 0;
}

void CKestrumListCtrl::OnDestroy()
{
    // The scroll bar is destroyed before the base panel is.
    if (m_pScrollBar && m_pScrollBar->IsWindow())
        m_pScrollBar->DestroyWindow();
    CKestrumWnd::OnDestroy();
}

void CKestrumListCtrl::OnSize(UINT type, int cx, int cy)
{
    CKestrumWnd::OnSize(type, cx, cy);
    SyncGeometry();
    if (m_pScrollBar && m_pScrollBar->IsWindow()) {
        const int w = m_pScrollBar->GetClientRect().Width();
        // The bar stands at the right edge from the header bottom, one pixel short of the rows
        // area so the bottom line stays clear.
        m_pScrollBar->MoveWindow(cx - w, m_nHeaderBottom, w, std::max(0, m_nRowsAreaHeight - 1), TRUE);
    }
    UpdateScrollBar();
    // A resized window is repainted whole by the event loop (one keeping its
    // top as its rows change in number, wherever they changed); painting it
    // here would only paint it twice. The header is repainted when its
    // picture changed.
    CRect list;
    GetListRect(&list, 0);
    // The columns are refitted to the new width; the list is invalidated only when the header
    // picture changed.
    MeasureCaptions();
    FitColumnWidths(list.Width(), 0);
    if (UpdateHeaderImages())
        InvalidateRect(&list, FALSE);
}
