/*
 * Turns a horizontal drag into throttled reports to the parent. A press records the point and
 * captures the mouse. Each move stores the latest x and starts a one-shot timer of m_nPeriod
 * milliseconds if none is running, and the timer sends WM_SIZER_DRAGGED with the offset from the
 * press. A press at x 10 with moves to 40 reports 30.
 */
#include "shell/SizerCtrl.h"

#include "foundation/ColourTable.h"
#include "platform/drawing/Gdi.h"

BOOL CSizerCtrl::Create(const CRect& rect, CWnd* parent)
{
    return CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, rect, parent, kControlId);
}

void CSizerCtrl::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(GetClientRect(), KitColour(kColour));
}

BOOL CSizerCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)hitTest, (void)message;
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
}

void CSizerCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    m_nPressX = point.x;
    m_nPressY = point.y;
    m_nLastX = point.x;
    SetCapture();
}

void CSizerCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags, (void)point;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

void CSizerCtrl::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    if (CWnd::GetCapture() != this)
        return;
    m_nLastX = point.x;
    // While a report is pending, further moves only update m_nLastX, so at most one message goes
    // out per period.
    if (!m_nTimer)
        m_nTimer = SetTimer(kReportTimer, static_cast<UINT>(m_nPeriod));
}

void CSizerCtrl::OnTimer(UINT_PTR id)
{
    if (id != kReportTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // One-shot: the next move after this report starts a new timer.
    KillTimer(kReportTimer);
    m_nTimer = 0;
    // The latest point, so the last movement is reported even after the
    // button was released.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_SIZER_DRAGGED, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                            static_cast<LPARAM>(m_nLastX - m_nPressX));
}

void CSizerCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags, (void)point;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_SIZER_RESET, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), 0);
}
