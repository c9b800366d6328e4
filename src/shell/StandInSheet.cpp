/*
 * Paints an empty 100 by 100 scroll canvas in the default background colour.
 */
#include "shell/StandInSheet.h"

#include "platform/drawing/Gdi.h"
#include "shell/AppSettings.h"

void CStandInSheetView::OnInitialUpdate()
{
    SetScrollSizes(CSize(100, 100));
    CScrollView::OnInitialUpdate();
}

void CStandInSheetView::OnDraw(CDC* dc)
{
    CRect r = GetClientRect();
    // Shifted by the scroll position so the fill covers what is visible.
    r.OffsetRect(GetScrollPosition().x, GetScrollPosition().y);
    dc->FillSolidRect(r, g_crDefaultBackground);
}
