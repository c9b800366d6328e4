/*
 * Implements CWnd's capture, focus, family, geometry, visibility, style and invalidation calls on
 * top of the QWidget it is. The capture is the shared pointer g_capture, which SetCapture swaps
 * while telling the previous holder. Each change of place or size goes through setGeometry and
 * then SendSizeAndMoveIfChanged, which compares against m_lastSize and m_lastPos so that WM_SIZE
 * and WM_MOVE are dispatched only on a real change. Invalidation records m_invalid and bumps
 * m_invalidations, which paintEvent reads to tell asked paints from re-shows. WS_VISIBLE and
 * WS_DISABLED are never kept in m_style; GetStyle derives them from the widget.
 */
#include "platform/system/Wnd.h"

#include "platform/system/WndInput.h"
#include "platform/system/WndPump.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

using namespace WndInput;
using WndShared::g_capture;
using WndShared::g_inputWnd;
using WndShared::ChildWindowsOf;

// --- Capture and focus -----------------------------------------------------------

CWnd* CWnd::SetCapture()
{
    QPointer<CWnd> prev = g_capture;
    // Taking the capture again on the holder changes nothing and sends no WM_CAPTURECHANGED.
    if (prev == this)
        return prev;
    g_capture = this;
    if (WndShared::PlatformGrabsMouse())
        grabMouse();
    // The new holder is recorded first, so a WM_CAPTURECHANGED handler that calls GetCapture
    // already sees this window; lParam carries the new holder's handle.
    if (prev)
        prev->Dispatch(WM_CAPTURECHANGED, 0, HandleToLParam(GetSafeHwnd()));
    return prev;
}

CWnd* CWnd::GetCapture() { return g_capture.data(); }

CWnd* CWnd::SetFocus()
{
    CWnd* prev = GetFocus();
    QWidget* top = window();
    // Only a shown top-level window is activated; a hidden one still gets the focus set on its
    // widget.
    if (top && !top->isActiveWindow() && top->isVisible())
        top->activateWindow();
    // A hosted widget takes the focus for the window, as its focus proxy.
    if (m_inner)
        m_inner->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    return prev;
}

CWnd* CWnd::GetFocus() { return FromWidget(QApplication::focusWidget()); }

// True for any descendant, not only a direct child; false for the window itself and for nullptr.
BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd && wnd != this && isAncestorOf(wnd); }

// --- Family ------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromWidget(parentWidget()); }

CWnd* CWnd::GetTopLevelParent() const { return FromWidget(window()); }

CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* c : ChildWindowsOf(this))
        if (c->GetDlgCtrlID() == id)
            return c;
    return nullptr;
}

// Siblings come from ChildWindowsOf in its order: with siblings [a, b, c], b's GW_HWNDNEXT is c,
// c's is nullptr, and a's GW_HWNDPREV is nullptr.
CWnd* CWnd::GetWindow(UINT relation) const
{
    if (relation == GW_CHILD) {
        auto kids = ChildWindowsOf(this);
        return kids.empty() ? nullptr : kids.front();
    }
    CWnd* parent = GetParent();
    // Sibling relations hold only for a WS_CHILD window whose parent is a window object.
    if (!parent || !(m_style & WS_CHILD))
        return nullptr;
    auto sibs = ChildWindowsOf(parent);
    if (sibs.empty())
        return nullptr;
    if (relation == GW_HWNDFIRST)
        return sibs.front();
    if (relation == GW_HWNDLAST)
        return sibs.back();
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i] == this) {
            if (relation == GW_HWNDNEXT)
                return i + 1 < sibs.size() ? sibs[i + 1] : nullptr;
            if (relation == GW_HWNDPREV)
                return i > 0 ? sibs[i - 1] : nullptr;
        }
    return nullptr;
}

// --- Geometry ----------------------------------------------------------------------

void CWnd::GetClientRect(CRect* rect) const
{
    if (rect)
        *rect = GetClientRect();
}

CRect CWnd::GetClientRect() const { return CRect(0, 0, width(), height()); }

void CWnd::GetWindowRect(CRect* rect) const
{
    if (rect)
        *rect = GetWindowRect();
}

CRect CWnd::GetWindowRect() const
{
    // A top-level window's geometry() is already in screen coordinates; a child maps its origin to
    // the screen.
    if (isWindow())
        return CRect(geometry());
    return CRect(CPoint(mapToGlobal(QPoint(0, 0))), CSize(width(), height()));
}

void CWnd::SendSizeAndMoveIfChanged()
{
    const QSize s = size();
    const QPoint p = pos();
    QPointer<CWnd> guard(this);
    // m_lastSize starts at (-1, -1) and m_lastPos at INT_MIN, so the first call always sends both
    // WM_SIZE and WM_MOVE.
    if (s != m_lastSize) {
        m_lastSize = s;
        // A hosted widget fills the window from the moment its size is told
        // (a hidden window is told at once; Qt's resize event comes only when
        // it shows), and the window's WM_SIZE may then place it otherwise.
        if (m_inner)
            m_inner->setGeometry(rect());
        // Maximized is checked before minimized, so a window reporting both gets SIZE_MAXIMIZED.
        const UINT type = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        Dispatch(WM_SIZE, type, MAKELPARAM(static_cast<unsigned>(s.width()), static_cast<unsigned>(s.height())));
        // A WM_SIZE handler may delete the window; the guard stops any further member access.
        if (!guard)
            return;
    }
    if (p != m_lastPos) {
        m_lastPos = p;
        Dispatch(WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
    }
}

namespace {

// A window the user may not resize (its smallest and largest sizes are one)
// still takes every size its program gives it.
void FollowFixedSize(QWidget* w, const QSize& size)
{
    // Only a top-level window whose minimum equals its maximum is refixed, so setGeometry below is
    // not clamped back to the old fixed size.
    if (w->isWindow() && w->minimumSize() == w->maximumSize() && w->size() != size)
        w->setFixedSize(size);
}

} // namespace

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    // Negative sizes become 0 before both the fixed-size check and setGeometry.
    FollowFixedSize(this, QSize(std::max(0, width), std::max(0, height)));
    setGeometry(x, y, std::max(0, width), std::max(0, height));
    SendSizeAndMoveIfChanged();
    if (repaint)
        update();
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // Starts from the current place: SWP_NOMOVE keeps the position and SWP_NOSIZE the size.
    QRect g = geometry();
    if (!(flags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    const bool placeChanged = g != geometry();
    if (placeChanged) {
        FollowFixedSize(this, g.size());
        setGeometry(g);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == wndTop)
            raise();
        else if (insertAfter == wndBottom)
            lower();
        else if (insertAfter == wndTopMost || insertAfter == wndNoTopMost) {
            if (isWindow()) {
                const bool vis = isVisible();
                // In Qt, changing a window flag hides a shown window, so it is shown again
                // afterwards.
                setWindowFlag(Qt::WindowStaysOnTopHint, insertAfter == wndTopMost);
                if (vis)
                    show();
            }
            raise();
        } else if (insertAfter && insertAfter->parentWidget() == parentWidget()) {
            // Only a sibling can be stacked under; any other insertAfter leaves the order alone.
            stackUnder(const_cast<CWnd*>(insertAfter));
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    // Also reports a size or state that ShowWindow above may have changed.
    SendSizeAndMoveIfChanged();
    // A window left where it stood keeps its pixels (unless its frame is redrawn).
    if ((placeChanged || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW))
        update();
    return TRUE;
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (point)
        *point = CPoint(mapFromGlobal(point->ToQPoint()));
}

void CWnd::ScreenToClient(CRect* rect) const
{
    if (!rect)
        return;
    // Only the offset of the origin is applied, so the width and height stay unchanged.
    const QPoint d = mapFromGlobal(QPoint(0, 0));
    rect->OffsetRect(d.x(), d.y());
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (point)
        *point = CPoint(mapToGlobal(point->ToQPoint()));
}

void CWnd::ClientToScreen(CRect* rect) const
{
    if (!rect)
        return;
    const QPoint d = mapToGlobal(QPoint(0, 0));
    rect->OffsetRect(d.x(), d.y());
}

void CWnd::MapWindowPoints(const CWnd* to, CRect* rect) const
{
    if (!rect)
        return;
    // Goes through screen coordinates; with no target the rect stays in screen terms.
    ClientToScreen(rect);
    if (to)
        to->ScreenToClient(rect);
}

void CWnd::MapWindowPoints(const CWnd* to, CPoint* point) const
{
    if (!point)
        return;
    ClientToScreen(point);
    if (to)
        to->ScreenToClient(point);
}

CWnd* CWnd::WindowFromPoint(CPoint screenPoint) { return FromWidget(QApplication::widgetAt(screenPoint.ToQPoint())); }

// --- State --------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int command)
{
    // isHidden reflects only this window's own hide, so a shown child of a hidden parent counts as
    // visible.
    const BOOL wasVisible = !isHidden();
    const bool show = command != SW_HIDE;
    QPointer<CWnd> guard(this);
    // WM_SHOWWINDOW goes out only on a real change and only with a live window; its handler may
    // delete the window.
    if (GetSafeHwnd() && show != static_cast<bool>(wasVisible))
        Dispatch(WM_SHOWWINDOW, show, 0);
    if (!guard)
        return wasVisible;
    switch (command) {
    case SW_HIDE: hide(); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
        // The attribute's earlier value is restored, so later plain shows activate as before.
        const bool had = testAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        QWidget::show();
        setAttribute(Qt::WA_ShowWithoutActivating, had);
        break;
    }
    case SW_MAXIMIZE: showMaximized(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: showMinimized(); break;
    case SW_RESTORE:
    // A child window has no normal state to restore, so it is simply shown.
    case SW_SHOWNORMAL: isWindow() ? showNormal() : QWidget::show(); break;
    default: QWidget::show(); break;
    }
    if (guard)
        SendSizeAndMoveIfChanged();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return isVisible(); }

BOOL CWnd::EnableWindow(BOOL enable)
{
    // WA_ForceDisabled is set only when this window itself is disabled, so a window disabled
    // through its parent returns FALSE.
    const BOOL wasDisabled = testAttribute(Qt::WA_ForceDisabled);
    setEnabled(enable != FALSE);
    return wasDisabled;
}

void CWnd::SetWindowText(const QString& text)
{
    m_text = text;
    if (isWindow())
        setWindowTitle(text);
}

QString CWnd::GetWindowText() const { return m_text; }

DWORD CWnd::GetStyle() const
{
    DWORD s = m_style;
    if (!isHidden())
        s |= WS_VISIBLE;
    if (testAttribute(Qt::WA_ForceDisabled))
        s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    (void)swpFlags;
    const DWORD before = GetStyle();
    // Bits in both remove and add end up set; e.g. ModifyStyle(0, WS_DISABLED) disables the
    // widget.
    m_style = (m_style & ~remove) | add;
    if ((remove | add) & WS_TABSTOP)
        ApplyFocusPolicy();
    if ((remove | add) & WS_DISABLED)
        setEnabled(!(add & WS_DISABLED));
    if ((remove | add) & WS_VISIBLE)
        setVisible(add & WS_VISIBLE);
    // The visible and disabled bits are removed again because GetStyle reads them from the widget.
    m_style &= ~(WS_VISIBLE | WS_DISABLED);
    return before != GetStyle();
}

// A hosted control takes the focus by a click, and by Tab only with
// WS_TABSTOP, so that activating a window never hands the focus to the
// first control of its own accord.
void CWnd::ApplyFocusPolicy()
{
    // A widget that takes no focus at all keeps NoFocus.
    if (!m_inner || m_inner->focusPolicy() == Qt::NoFocus)
        return;
    m_inner->setFocusPolicy((m_style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    (void)swpFlags;
    const DWORD before = m_exStyle;
    // Only records the bits; no extended style changes the widget here.
    m_exStyle = (m_exStyle & ~remove) | add;
    return before != m_exStyle;
}

void CWnd::SetClassCursor(HCURSOR cursor)
{
    m_classCursor = cursor;
    setCursor(ToQtCursor(cursor));
}

// --- Painting --------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase)
{
    (void)erase;
    // Replaces any partial invalid region with the whole client area; erase is ignored.
    m_invalid = QRegion(rect());
    ++m_invalidations;
    update();
}

void CWnd::InvalidateRect(const CRect* r, BOOL erase)
{
    (void)erase;
    if (!r) {
        Invalidate();
        return;
    }
    // Clipped to the client area: in a 100x50 window, (90, 40, 120, 60) becomes (90, 40, 100, 50);
    // an empty result neither counts nor schedules a paint.
    const QRect q = r->ToQRect().intersected(rect());
    if (q.isEmpty())
        return;
    m_invalid += q;
    ++m_invalidations;
    update(q);
}

void CWnd::UpdateWindow()
{
    // Nothing is painted when nothing was asked, the window is not visible or SetRedraw(FALSE) is
    // in force.
    if (m_invalid.isEmpty() || !isVisible() || !updatesEnabled())
        return;
    // Copied first because paintEvent subtracts the painted region from m_invalid during the
    // repaint.
    const QRegion region = m_invalid;
    repaint(region);
}

BOOL CWnd::RedrawWindow(const CRect* r, UINT flags)
{
    // With a null rect this invalidates the whole window; RDW_ERASE, RDW_FRAME and RDW_ALLCHILDREN
    // have no effect here.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(r);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}
