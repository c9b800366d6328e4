/*
 * Implements a hand-drawn push button and check box. A press captures the mouse, and the pressed
 * state follows the pointer while it is held. A release inside, or a key pair accepted by
 * m_keyClick, calls Click, which sends BN_CLICKED to the parent. The button paints kit colours,
 * borders, a shaped caption and a dotted focus mark, or one of two images once SetRemoveImage has
 * loaded them. The check box flips its tick in Click before that notification and picks a cell
 * from a shared image strip. It paints off-screen over the background its parent reports, and
 * SizeToText sizes the box to fit its label.
 */
#include "controls/StandardButton.h"

#include "controls/ControlHost.h"
#include "controls/ControlLogic.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/drawing/ShapedText.h"

#include <QPainter>

namespace {

const QImage& CheckImages()
{
    // Made by the first check box and kept for the rest of the run.
    static const QImage images = LoadKitImage(505);
    return images;
}

} // namespace

int CStandardButton::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // A button with a tab stop is reached by Tab (a click gives it the
    // focus by itself, below).
    if (cs && (cs->style & WS_TABSTOP))
        setFocusPolicy(static_cast<Qt::FocusPolicy>(focusPolicy() | Qt::TabFocus));
    return 0;
}

void CStandardButton::Click()
{
    // With no parent nothing is sent. wParam carries the control id and BN_CLICKED, and lParam
    // carries this button's handle.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), HandleToLParam(GetSafeHwnd()));
}

QString CStandardButton::AccessibleName() const
{
    const QString caption = AccessibleLabelText(GetWindowText());
    // The tooltip stands in when the caption yields no accessible text.
    return caption.isEmpty() ? toolTip() : caption;
}

void CStandardButton::AddAccessibleState(QAccessible::State& state) const
{
    if (m_bPressed)
        state.pressed = true;
}

bool CStandardButton::AccessiblePress()
{
    // A disabled button refuses an accessibility press and reports false, so no BN_CLICKED goes
    // out.
    if (!IsWindowEnabled())
        return false;
    Click();
    return true;
}

void CStandardButton::SetRemoveImage()
{
    m_bmpNormal = LoadKitImage(452);
    m_bmpPressed = LoadKitImage(451);
    // Both images must load. If either is missing, both are cleared so that OnPaint, which tests
    // only m_bmpNormal, draws the ordinary button.
    if (m_bmpNormal.isNull() || m_bmpPressed.isNull()) {
        m_bmpNormal = QImage();
        m_bmpPressed = QImage();
        return;
    }
    if (IsWindow())
        SetWindowPos(nullptr, 0, 0, m_bmpNormal.width(), m_bmpNormal.height(), SWP_NOMOVE | SWP_NOZORDER);
}

// The default sides are left, top and right, with no bottom border.
void CStandardButton::SetBorders() { SetBorders(1, 1, 1, 0); }

void CStandardButton::SetBorders(int left, int top, int right, int bottom)
{
    m_nLeftBorder = left;
    m_nTopBorder = top;
    m_nRightBorder = right;
    m_nBottomBorder = bottom;
    if (IsWindow())
        Invalidate();
}

const QFont& CStandardButton::ButtonFont() const { return m_pFont ? m_pFont->GetQFont() : g_fontLabel.GetQFont(); }

void CStandardButton::DrawFocusMark(QPainter& p, const CRect& r)
{
    // The mark shows only while this button has the focus and carries WS_TABSTOP.
    if (!(CWnd::GetFocus() == this && (GetStyle() & WS_TABSTOP)))
        return;
    if (r.Width() < 2 || r.Height() < 2)
        return;
    const QColor c = KitQColor(71);
    // Every other pixel along the outline.
    int i = 0;
    auto dot = [&](int x, int y) {
        // i runs on across all four edges, so the alternating pattern carries on round the corners
        // instead of restarting on each side.
        if ((i++ & 1) == 0)
            p.fillRect(x, y, 1, 1, c);
    };
    // The outline is walked clockwise (top, right, bottom, then left), and each corner pixel is
    // visited exactly once.
    for (int x = r.left; x < r.right; ++x)
        dot(x, r.top);
    for (int y = r.top + 1; y < r.bottom; ++y)
        dot(r.right - 1, y);
    for (int x = r.right - 2; x >= r.left; --x)
        dot(x, r.bottom - 1);
    for (int y = r.bottom - 2; y > r.top; --y)
        dot(r.left, y);
}

void CStandardButton::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const CRect client = GetClientRect();
    if (!m_bmpNormal.isNull()) {
        // With images loaded, the button is just the pressed or normal image at the origin: no
        // border, caption or focus mark.
        p->drawImage(0, 0, m_bPressed ? m_bmpPressed : m_bmpNormal);
        return;
    }
    const bool enabled = IsWindowEnabled();
    COLORREF back = enabled ? (m_bPressed ? KitColour(65) : KitColour(64)) : KitColour(66);
    // A custom colour replaces only the enabled, unpressed background, and zero means no custom
    // colour.
    if (enabled && !m_bPressed && m_crCustom != 0)
        back = m_crCustom;
    // A flat button draws its border in the background colour, so no frame shows.
    const COLORREF border = m_bFlat ? back : KitColour(enabled ? 69 : 70);
    CRect fill = client;
    // With all four sides set, one outline rectangle is drawn. Otherwise each set side becomes a
    // one-pixel strip, and the fill shrinks past it.
    if (m_nLeftBorder && m_nTopBorder && m_nRightBorder && m_nBottomBorder) {
        p->fillRect(client.ToQRect(), ToQColor(back));
        p->setPen(ToQColor(border));
        p->setBrush(Qt::NoBrush);
        p->drawRect(client.left, client.top, client.Width() - 1, client.Height() - 1);
    } else {
        const QColor bc = ToQColor(border);
        if (m_nLeftBorder) {
            p->fillRect(fill.left, fill.top, 1, fill.Height(), bc);
            fill.left += 1;
        }
        if (m_nRightBorder) {
            p->fillRect(fill.right - 1, fill.top, 1, fill.Height(), bc);
            fill.right -= 1;
        }
        // The top and bottom strips span only the width left after the left and right strips, so
        // no pixel is drawn twice.
        if (m_nTopBorder) {
            p->fillRect(fill.left, fill.top, fill.Width(), 1, bc);
            fill.top += 1;
        }
        if (m_nBottomBorder) {
            p->fillRect(fill.left, fill.bottom - 1, fill.Width(), 1, bc);
            fill.bottom -= 1;
        }
        p->fillRect(fill.ToQRect(), ToQColor(back));
    }
    p->setFont(ButtonFont());
    p->setPen(KitQColor(enabled ? 67 : 68));
    // Buttons are repainted whenever the panel around them grows or shrinks:
    // their caption comes from glyphs kept between paints.
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // When the kept shaped glyphs cannot be drawn, plain drawText is used with the same flags.
    if (!DrawShapedLineIn(*p, client.ToQRect(), flags, GetWindowText()))
        p->drawText(client.ToQRect(), flags, GetWindowText());
    CRect focus = client;
    focus.DeflateRect(3, 3);
    DrawFocusMark(*p, focus);
}

void CStandardButton::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    // The capture sends moves and the release here even outside the button. Only tab-stop buttons
    // take the focus on a click.
    m_bPressed = 1;
    SetCapture();
    if (GetStyle() & WS_TABSTOP)
        SetFocus();
    Invalidate();
}

// A double click counts as another press, so a quick second click still produces a click.
void CStandardButton::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CStandardButton::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (CWnd::GetCapture() != this)
        return;
    // While the button is held, the pressed state follows whether the pointer is inside, and it
    // repaints only when that changes.
    const int pressed = GetClientRect().PtInRect(point) ? 1 : 0;
    if (pressed != m_bPressed) {
        m_bPressed = pressed;
        Invalidate();
    }
}

void CStandardButton::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    // A release without this button's capture does nothing.
    if (CWnd::GetCapture() != this)
        return;
    // The state is read before ReleaseCapture because OnCaptureChanged clears it. A click fires
    // only if the pointer was inside at release.
    const int wasPressed = m_bPressed;
    ReleaseCapture();
    m_bPressed = 0; // also cleared by the capture change
    Invalidate();
    if (wasPressed)
        Click();
}

void CStandardButton::OnCaptureChanged(CWnd* newCapture)
{
    CWnd::OnCaptureChanged(newCapture);
    m_bPressed = 0;
    Invalidate();
}

void CStandardButton::OnKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyDown(nChar, repeat, flags);
    m_keyClick.Down(nChar, CWnd::GetFocus() == this);
}

void CStandardButton::OnKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyUp(nChar, repeat, flags);
    // Click fires only when m_keyClick accepts the key up, and it is told whether this button
    // holds the focus.
    if (m_keyClick.Up(nChar, CWnd::GetFocus() == this))
        Click();
}

void CStandardButton::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    Invalidate();
}

void CStandardButton::OnKillFocus(CWnd* newWnd)
{
    // Losing the focus cancels any key press in progress, so a later key up cannot click.
    m_keyClick.Cancel();
    if (m_bHideTipOnFocusLoss)
        ControlHost().HideTrackingToolTip();
    CWnd::OnKillFocus(newWnd);
    Invalidate();
}

void CStandardButton::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate();
}

// ---- check box --------------------------------------------------------------

CStandardCheckBox::CStandardCheckBox() { (void)CheckImages(); }

void CStandardCheckBox::Click()
{
    // The tick flips and is announced before the base Click sends BN_CLICKED, so a parent that
    // reads the check sees the new state.
    m_bTicked = !m_bTicked;
    NotifyAccessibleCheckChanged(this);
    Invalidate();
    CStandardButton::Click();
}

void CStandardCheckBox::AddAccessibleState(QAccessible::State& state) const
{
    CStandardButton::AddAccessibleState(state);
    state.checkable = true;
    state.checked = m_bTicked != 0;
}

void CStandardCheckBox::SetCheck(int ticked)
{
    const int was = m_bTicked;
    // Any nonzero value counts as ticked. Accessibility hears only of a real change, and a repaint
    // happens only once the window exists.
    m_bTicked = ticked ? 1 : 0;
    if (was != m_bTicked)
        NotifyAccessibleCheckChanged(this);
    if (IsWindow())
        Invalidate();
}

int CStandardCheckBox::CurrentImage() const
{
    // The strip cells are: enabled unticked 0, pressed 1, ticked 3, ticked and pressed 4; disabled
    // unticked 2, disabled ticked 5.
    if (IsWindowEnabled())
        return (m_bTicked ? 3 : 0) + (m_bPressed ? 1 : 0);
    return m_bTicked ? 5 : 2;
}

CRect CStandardCheckBox::LabelRect() const
{
    const CRect client = GetClientRect();
    // An odd label height loses its bottom row, for example 17 becomes 16, keeping the label even
    // like the box height from SizeToText.
    CRect r(m_nImageWidth + m_nGap + m_nLeftMargin, client.top, client.right - m_nLeftMargin, client.bottom);
    if (r.Height() % 2)
        r.bottom -= 1;
    return r;
}

int CStandardCheckBox::SizeToText(int width, const CPoint* position, unsigned textFormat)
{
    // A given width below image, margin, gap and 5 pixels is raised to that minimum and marked as
    // widened. Width -1 means no limit.
    const int minimum = m_nImageWidth + m_nLeftMargin + m_nGap + 5;
    bool widened = false;
    if (width != -1 && width < minimum) {
        width = minimum;
        widened = true;
    }
    m_nTextFormat = textFormat;
    const int left = m_nImageWidth + m_nGap + m_nLeftMargin;
    const QFontMetrics fm(ButtonFont());
    const QString text = GetWindowText();
    QRect measured;
    // Without a width, or without DT_WORDBREAK, the label is measured as one line. Otherwise it is
    // wrapped into the room left of the right margin, at least 1 pixel wide.
    if (width == -1 || !(textFormat & DT_WORDBREAK)) {
        measured = QRect(left, 0, fm.horizontalAdvance(text), fm.height());
    } else {
        const int room = std::max(1, width - m_nLeftMargin - left);
        measured = fm.boundingRect(QRect(left, 0, room, 10000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        measured.moveLeft(left);
    }
    int boxWidth = measured.left() + measured.width() + m_nLeftMargin;
    // The box is capped at the given width, or 5 pixels less when widened. For example, with image
    // 13, gap 4 and margin 2, width 10 becomes 24 and the cap is 19.
    if (width != -1)
        boxWidth = std::min(boxWidth, widened ? width - 5 : width);
    int height = measured.height();
    // The text height is rounded up to even. The box is at least the image height, but the even
    // text height is what is returned.
    if (height % 2)
        height += 1;
    const int boxHeight = std::max(height, m_nImageHeight);
    if (IsWindow()) {
        if (position)
            SetWindowPos(nullptr, position->x, position->y, boxWidth, boxHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        else
            SetWindowPos(nullptr, 0, 0, boxWidth, boxHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return height;
}

void CStandardCheckBox::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const CRect client = GetClientRect();
    // Painting goes to an image of at least 1x1 that is copied out once at the end.
    QImage off(std::max(1, client.Width()), std::max(1, client.Height()), QImage::Format_RGB32);
    COLORREF back = 0;
    CWnd* parent = GetParent();
    // The parent writes its background colour into back when it handles WM_QUERY_BACKGROUND. A
    // zero result, or no parent, leaves kit colour 35.
    if (!parent || parent->SendMessage(WM_QUERY_BACKGROUND, reinterpret_cast<WPARAM>(&back), 0) == 0)
        back = KitColour(35);
    off.fill(ToQColor(back));
    {
        QPainter q(&off);
        const int index = CurrentImage();
        // The cell is centred vertically and taken from the strip at index times the image width.
        q.drawImage(QPoint(0, (client.Height() - m_nImageHeight) / 2), CheckImages(),
                    QRect(index * m_nImageWidth, 0, m_nImageWidth, m_nImageHeight));
        const CRect label = LabelRect();
        if (label.Width() > 0) {
            q.setFont(ButtonFont());
            q.setPen(KitQColor(IsWindowEnabled() ? 67 : 68));
            const QFontMetrics fm(ButtonFont());
            const bool wrap = (m_nTextFormat & DT_WORDBREAK) != 0;
            int align = Qt::AlignVCenter;
            // DT_CENTER wins over DT_RIGHT, and left alignment is the default.
            align |= (m_nTextFormat & DT_CENTER)  ? Qt::AlignHCenter
                     : (m_nTextFormat & DT_RIGHT) ? Qt::AlignRight
                                                  : Qt::AlignLeft;
            QString text = GetWindowText();
            if (wrap) {
                q.drawText(label.ToQRect(), align | Qt::TextWordWrap, text);
            } else {
                // A box is repainted whenever the panel around it grows or
                // shrinks: its label comes from glyphs kept between paints.
                const QString shown =
                    KeptLineAdvance(ButtonFont(), text) <= label.Width() ? text : ElideToFit(fm, text, label.Width());
                const int flags = align | Qt::TextSingleLine;
                if (!DrawShapedLineIn(q, label.ToQRect(), flags, shown))
                    q.drawText(label.ToQRect(), flags, shown);
            }
        }
        // The focus mark starts right after the image and gap, ignoring the left margin, and runs
        // to the right edge over the label's rows.
        CRect focus(m_nImageWidth + m_nGap, label.top, client.right, label.bottom);
        DrawFocusMark(q, focus);
    }
    p->drawImage(0, 0, off);
}
