/*
 * Paints the drop marker: its client area in the fill colour, then a black band 2 pixels wide
 * along each of the four edges, drawn after the fill so the bands lie over it.
 */
#include "shell/MarkerWnd.h"

#include "platform/drawing/Gdi.h"

BOOL CMarkerWnd::CreateMarker(CWnd* parent) { return Create(QString(), WS_CHILD, CRect(), parent); }

int CMarkerWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // With clip-siblings, the marker's painting leaves out the areas of overlapping sibling
    // windows.
    ModifyStyle(0, WS_CLIPSIBLINGS);
    return 0;
}

void CMarkerWnd::OnPaint()
{
    CPaintDC dc(this);
    const CRect r = GetClientRect();
    dc.FillSolidRect(r, m_fill);
    const COLORREF black = RGB(0, 0, 0);
    dc.FillSolidRect(CRect(r.left, r.top, r.right, r.top + 2), black);
    dc.FillSolidRect(CRect(r.left, r.bottom - 2, r.right, r.bottom), black);
    dc.FillSolidRect(CRect(r.left, r.top, r.left + 2, r.bottom), black);
    dc.FillSolidRect(CRect(r.right - 2, r.top, r.right, r.bottom), black);
}
