/*
 * Derives the sheet's client rectangle from the view size less its visible scroll bars, and the
 * flow's wrap bounds from that rectangle.
 */
#include "shell/SheetCanvas.h"

#include "platform/framework/DocView.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>

namespace {

int BarExtent(const QScrollBar* bar)
{
    // A bar counts only when it exists and is visible within its parent; a vertical bar takes its
    // width, a horizontal one its height.
    return bar && bar->isVisibleTo(bar->parentWidget())
               ? (bar->orientation() == Qt::Vertical ? bar->width() : bar->height())
               : 0;
}

} // namespace

CRect SheetClientRect(const CScrollView* view)
{
    if (!view)
        return CRect();
    const int w = view->width() - BarExtent(view->VerticalBar());
    const int h = view->height() - BarExtent(view->HorizontalBar());
    return CRect(0, 0, std::max(0, w), std::max(0, h));
}

CRect SheetFlowBounds(const CScrollView* view)
{
    CRect r = SheetClientRect(view);
    if (view && BarExtent(view->VerticalBar()) == 0)
        r.right -= QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return r;
}
