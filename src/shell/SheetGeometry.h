#pragma once
// The geometry of a sheet: the gap, column and row sizes of its tool
// windows, and the small rules of arrangement, animation and drag that
// depend only on numbers.
#include "platform/system/Geometry.h"

namespace SheetGeometry {

inline constexpr int kGap = 7;                               // between windows and at the canvas edge
inline constexpr int kColumnWidth = 331;                     // one column
inline constexpr int kDoubleWidth = 2 * kColumnWidth + kGap; // 669
inline constexpr int kRowHeightNormal = 102;                 // layout mode 1
inline constexpr int kRowHeightLarge = 185;                  // layout mode 2
inline constexpr int kMaxCoordinate = 32700;                 // canvas limit in both directions
// Where a window added without a point starts, off the canvas, to slide in.
inline constexpr CPoint kOffCanvasStart{-500, -500};

constexpr int RowHeight(int layoutMode) { return layoutMode == 1 ? kRowHeightNormal : kRowHeightLarge; }
constexpr int RowPitch(int layoutMode) { return RowHeight(layoutMode) + kGap; }

// The row of a canvas y (0 for anything above the first row).
constexpr int RowOf(int y, int clientTop, int layoutMode)
{
    const int row = (y - clientTop) / RowPitch(layoutMode);
    return row < 0 ? 0 : row;
}

// Reading order: a comes at or after b when its row is lower down, or the
// rows are equal and it is not left of b.
constexpr bool ComesAtOrAfter(CPoint a, CPoint b, int clientTop, int layoutMode)
{
    const int ra = RowOf(a.y, clientTop, layoutMode);
    const int rb = RowOf(b.y, clientTop, layoutMode);
    return ra > rb || (ra == rb && a.x >= b.x);
}

// Whether a move from start to target is better done at once than animated:
// it runs wholly below or above what the user sees, or it is long and
// neither end is near the visible area. scroll is the scroll position,
// client the client size, rowHeight the height of a row.
bool IsFarMove(CPoint start, CPoint target, CPoint scroll, CSize client, int rowHeight);

// A dragged window rests once its top-left moved less than 4 pixels
// (squared distance below 16) between two rest checks.
constexpr bool IsResting(CPoint before, CPoint now)
{
    const long long dx = now.x - before.x, dy = now.y - before.y;
    return dx * dx + dy * dy < 16;
}

// How far the sheet scrolls while a window is dragged with the cursor at
// `cursor` (screen coordinates); `client` is the view's client area on the
// screen. Zero while the cursor is inside the hot frame (10 pixels in at the
// left and top, 20 at the right and bottom). Towards the top and left at
// least one pixel; towards the bottom and right at least one pixel only when
// the sheet is settled.
CSize AutoScrollDelta(CPoint cursor, CRect client, bool settled);

} // namespace SheetGeometry
