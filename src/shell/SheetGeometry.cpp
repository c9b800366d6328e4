/*
 * Holds two rules that depend only on numbers. IsFarMove uses the scroll position and client size
 * to decide whether a move should jump instead of animate. AutoScrollDelta turns how far the
 * cursor is past a hot frame into a scroll step.
 */
#include "shell/SheetGeometry.h"

#include <algorithm>

namespace SheetGeometry {

bool IsFarMove(CPoint start, CPoint target, CPoint scroll, CSize client, int rowHeight)
{
    const long long sx = scroll.x, sy = scroll.y, w = client.cx, h = client.cy;
    // The band reaches 400 pixels above and to the left of the visible area.
    const long long bandLeft = sx - 400, bandRight = sx + w;
    const long long bandTop = sy - 400, bandBottom = sy + h;

    // Wholly below the visible area.
    if (start.y > bandBottom && target.y > bandBottom)
        return true;
    // Wholly above it.
    if (start.y + rowHeight < bandTop && target.y + rowHeight < bandTop)
        return true;

    const long long dx = target.x - start.x, dy = target.y - start.y;
    // The threshold is a squared distance: at least 2000 pixels, or three times the larger client
    // side. For a client of 800x600 that is 2400 pixels.
    const long long threshold = std::max({4000000LL, 9 * w * w, 9 * h * h});
    if (dx * dx + dy * dy <= threshold)
        return false;
    auto inBand = [&](CPoint p) {
        return p.y < bandBottom && p.y + rowHeight > bandTop && p.x > bandLeft && p.x < bandRight;
    };
    return !inBand(target) && !inBand(start);
}

CSize AutoScrollDelta(CPoint cursor, CRect client, bool settled)
{
    const CRect hot(client.left + 10, client.top + 10, client.right - 20, client.bottom - 20);
    auto delta = [settled](int p, int low, int high) {
        if (p < low)
            return std::min((p - low) / 4, -1);
        if (p > high) {
            const int d = (p - high) / 4;
            // Here 3 pixels past gives 0, which only becomes 1 when the sheet is settled.
            return settled ? std::max(d, 1) : d;
        }
        return 0;
    };
    return CSize(delta(cursor.x, hot.left, hot.right), delta(cursor.y, hot.top, hot.bottom));
}

} // namespace SheetGeometry
