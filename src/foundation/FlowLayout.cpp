/*
 * Lays windows left to right in rows: PlaceSize moves the cursor m_x past each placed rectangle
 * and starts a new row below m_rowBottom when the next one would pass m_bounds.right.
 */
#include "foundation/FlowLayout.h"

#include <QWidget>

#include <algorithm>

int CFlowLayout::RowHeight() const
{
    const int mode = m_pView ? m_pView->GetLayoutMode() : 1;
    return mode == 1 ? kRowHeightNormal : kRowHeightLarge;
}

void CFlowLayout::PlaceSize(CSize size, CRect* placedRect)
{
    const int rowHeight = RowHeight();
    // While the cursor is still at kMargin the window stays on the row even if too wide, so no row
    // is left empty.
    if (m_x != kMargin && m_x + size.cx > m_bounds.right) {
        m_x = m_bounds.left + kMargin;
        m_y = m_rowBottom + kMargin;
        m_rowBottom = m_y + rowHeight;
    }
    m_x = std::min(m_x, kMaxCoordinate);
    m_y = std::min(m_y, kMaxCoordinate);
    m_rowBottom = std::max(m_rowBottom, m_y + rowHeight);
    m_lastPlaced = CRect(m_x, m_y, m_x + size.cx, m_y + size.cy);
    if (placedRect)
        *placedRect = m_lastPlaced;
    // For example, a 50-wide window at x 7 spans 7 to 57 and moves the cursor to 64.
    m_x += size.cx + kMargin;
}

void CFlowLayout::PlaceControl(const QWidget* window, CRect* placedRect)
{
    const QSize s = window ? window->frameGeometry().size() : QSize();
    PlaceSize(CSize(s.width(), s.height()), placedRect);
}
