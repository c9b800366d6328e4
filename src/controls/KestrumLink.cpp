/*
 * Implements a text link that opens its address in the browser, drawn in the link font and
 * lightened while hovered. A link opens on a mouse release inside it after a press, on Enter or
 * Space let go through CKeyClick, or on the accessibility press. Each of these paths first checks
 * that the window is enabled. A link can also take its background colour from its parent.
 * CEmptyWnd only fills its client area with a kit colour.
 */
#include "controls/KestrumLink.h"

#include "controls/ControlLogic.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/UiServices.h"

#include <QPainter>

bool OpenLinkInBrowser(const QString& address)
{
    QString url;
    // An address that PrepareLinkAddress refuses never reaches the browser, and the caller gets
    // false.
    if (!PrepareLinkAddress(address, &url))
        return false;
    return OpenUrlInBrowser(url);
}

CKestrumLink::CKestrumLink() : m_crBackground(KitColour(35)), m_crText(KitColour(11)) {}

BOOL CKestrumLink::Create(const QString& caption, const QString& address, CWnd* parent, BOOL parentBackground)
{
    m_strAddress = address;
    m_bParentBackground = parentBackground ? 1 : 0;
    // Every link gets id 1. With WS_TABSTOP and Qt::TabFocus, Tab reaches it, but a mouse press
    // does not give it the focus.
    if (!CreateEx(WS_EX_COMPOSITED, caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, 1))
        return FALSE;
    SetClassCursor(IDC_HAND);
    setFocusPolicy(Qt::TabFocus);
    return TRUE;
}

QString CKestrumLink::AccessibleName() const { return AccessibleLabelText(GetWindowText()); }

bool CKestrumLink::AccessiblePress()
{
    if (!IsWindowEnabled())
        return false;
    Open();
    return true;
}

void CKestrumLink::Open()
{
    // The wait cursor lasts only as long as the browser call.
    CWaitCursor wait;
    OpenLinkInBrowser(m_strAddress);
    Invalidate();
}

void CKestrumLink::OnKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyDown(nChar, repeat, flags);
    // Focus is tested at key-down and again at key-up, so a key begun on another control does not
    // open the link.
    m_keyClick.Down(nChar, CWnd::GetFocus() == this);
}

void CKestrumLink::OnKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyUp(nChar, repeat, flags);
    if (m_keyClick.Up(nChar, CWnd::GetFocus() == this) && IsWindowEnabled())
        Open();
}

void CKestrumLink::OnKillFocus(CWnd* newWnd)
{
    m_keyClick.Cancel();
    CWnd::OnKillFocus(newWnd);
}

COLORREF CKestrumLink::CurrentTextColour() const { return m_bHovered ? LightenForHover(m_crText) : m_crText; }

void CKestrumLink::PlaceCentred(CRect* rect)
{
    if (!rect)
        return;
    const QFontMetrics fm(g_fontLink.GetQFont());
    const QString caption = GetWindowText();
    const int width = fm.horizontalAdvance(caption);
    // The caption is centred in rect but never starts left of it, and is clipped at its right.
    // With rect 0..200: a 50-wide caption gets x 75 and right 125; a 300-wide caption gets 0 and
    // 200.
    const int x = std::max(rect->left, (rect->left + rect->right - width) / 2);
    const int right = std::min(x + width, rect->right);
    const CRect placed(x, rect->top, right, rect->top + fm.height());
    MoveWindow(placed, TRUE);
    Invalidate();
    *rect = placed;
}

void CKestrumLink::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const CRect client = GetClientRect();
    COLORREF back = m_crBackground;
    // With the parent's background, the parent is asked for its colour; a zero reply keeps the
    // link's own.
    if (m_bParentBackground) {
        COLORREF asked = 0;
        if (CWnd* parent = GetParent();
            parent && parent->SendMessage(WM_QUERY_BACKGROUND, reinterpret_cast<WPARAM>(&asked), 0))
            back = asked;
    }
    p->fillRect(client.ToQRect(), ToQColor(back));
    p->setFont(g_fontLink.GetQFont());
    p->setPen(ToQColor(CurrentTextColour()));
    const QFontMetrics fm(g_fontLink.GetQFont());
    p->drawText(client.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine,
                ElideToFit(fm, GetWindowText(), client.Width()));
}

BOOL CKestrumLink::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)message;
    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    // The hand shows only over the client area, and returning TRUE marks the cursor as set here.
    SetCursor(LoadCursor(nullptr, hitTest == HTCLIENT && GetClientRect().PtInRect(pt) ? IDC_HAND : IDC_ARROW));
    return TRUE;
}

void CKestrumLink::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    // Capture lets the release be seen even outside the link, where it does not open it.
    SetCapture();
}

void CKestrumLink::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    if (CWnd::GetCapture() != this)
        return;
    ReleaseCapture();
    if (GetClientRect().PtInRect(point) && IsWindowEnabled())
        Open();
}

void CKestrumLink::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    // While pressed, the hover look follows whether the pointer is inside. Without capture, any
    // move counts as hovering and asks for a leave notice.
    if (CWnd::GetCapture() == this) {
        const int over = GetClientRect().PtInRect(point) ? 1 : 0;
        if (over != m_bHovered) {
            m_bHovered = over;
            Invalidate();
        }
        SetCursor(LoadCursor(nullptr, over ? IDC_HAND : IDC_ARROW));
    } else {
        if (!m_bHovered) {
            m_bHovered = 1;
            Invalidate();
        }
        TrackMouseLeave();
    }
}

void CKestrumLink::OnMouseLeave()
{
    // Leaving always clears the hover and repaints, even when no hover was shown.
    m_bHovered = 0;
    Invalidate();
}

void CEmptyWnd::OnPaint()
{
    CPaintDC dc(this);
    // The whole client area is filled with kit colour 56 on each paint.
    dc.FillSolidRect(GetClientRect(), KitColour(56));
}
