/*
 * Draws buttons from cells of the kit's button strip, chosen by image row and state, and drives
 * that state from the mouse, Space and the accessibility press. A press captures the mouse. A
 * release over the button becomes Click, which sends WM_COMMAND with BN_CLICKED to the nearest
 * tool window above, else to the parent. The radio button switches between two image rows as it is
 * ticked, and a tick clears the other radio buttons of its group among its siblings.
 */
#include "controls/CustomButton.h"

#include "controls/ControlHost.h"
#include "foundation/DrawKit.h"
#include "platform/drawing/Gdi.h"

#include <QPainter>

BOOL CCustomButton::Create(const QString& caption, CWnd* parent, UINT id, int imageRow)
{
    m_nImageRow = imageRow;
    return CWnd::Create(caption, WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

void CCustomButton::Click(BOOL notify)
{
    // With notify off the base button does nothing; the radio override still ticks itself before
    // calling here.
    if (!notify)
        return;
    CWnd* target = nullptr;
    FindToolWindowAbove(this, &target);
    if (!target)
        target = GetParent();
    if (target)
        target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), HandleToLParam(GetSafeHwnd()));
}

void CCustomButton::SetState(int state)
{
    m_nState = state;
    // A state set before the window exists is only stored and shows at the first paint.
    if (IsWindow())
        Invalidate();
}

int CCustomButton::CurrentCell() const { return ButtonStripCell(m_nImageRow, m_nState); }

void CCustomButton::ChangeState(int state)
{
    // Skipping an unchanged state keeps mouse moves from forcing an immediate redraw each time.
    if (state == m_nState)
        return;
    m_nState = state;
    RedrawWindow(nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

QString CCustomButton::AccessibleName() const { return AccessibleLabelText(GetWindowText()); }

void CCustomButton::AddAccessibleState(QAccessible::State& state) const
{
    if (m_nState == Disabled)
        state.disabled = true;
    if (m_nState == Pressed)
        state.pressed = true;
}

bool CCustomButton::AccessiblePress()
{
    if (m_nState == Disabled)
        return false;
    Click(TRUE);
    return true;
}

void CCustomButton::OnPaint()
{
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const CRect client = GetClientRect();
    const CSize size = ButtonRowSize(m_nImageRow);
    const QString caption = GetWindowText();
    // The picture is centred vertically, and horizontally only when there is no caption; with a
    // caption it sits at the left edge.
    const int top = (client.Height() - size.cy) / 2;
    const int left = caption.isEmpty() ? (client.Width() - size.cx) / 2 : 0;
    const int cell = CurrentCell();
    // A negative cell draws no picture, only the caption.
    if (cell >= 0) {
        if (const QImage& strip = ButtonImageStripWithCell(cell); !strip.isNull())
            p->drawImage(QRect(left, top, size.cx, size.cy), strip,
                         QRect(cell * kButtonCellWidth, 0, size.cx, size.cy));
    }
    // The caption shows right of the picture, clipped to the room there; a
    // button as narrow as its picture (a tool window's) has none, and its
    // caption (its tool tip and name) is not laid out for nothing.
    const QRect text(left + size.cx + m_nGap, 0, client.right - (left + size.cx + m_nGap), client.Height());
    if (!caption.isEmpty() && text.width() > 0) {
        p->setFont(g_fontLabel.GetQFont());
        p->setPen(KitQColor(14));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
}

void CCustomButton::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (m_nState == Disabled)
        return;
    // While a press holds the capture, moving out and back toggles Normal and Pressed. Otherwise a
    // leave notice is requested so that OnMouseLeave can undo the hover.
    if (CWnd::GetCapture() == this) {
        ChangeState(GetClientRect().PtInRect(point) ? Pressed : Normal);
    } else {
        TrackMouseLeave();
        ChangeState(Hover);
    }
}

void CCustomButton::OnMouseLeave()
{
    if (m_nState == Disabled)
        return;
    ChangeState(Normal);
}

void CCustomButton::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    // The tool window is activated even when the button is disabled.
    if (IToolWindow* tool = FindToolWindowAbove(this))
        tool->ActivateTool(1);
    if (m_nState == Disabled)
        return;
    // The state is set directly rather than through ChangeState, so the redraw happens even when
    // it was already Pressed.
    m_nState = Pressed;
    SetCapture();
    RedrawWindow(nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void CCustomButton::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    if (CWnd::GetCapture() != this)
        return;
    // A button disabled while it was held down (its timer changed under the
    // press) lets go of the mouse all the same, without a click: else every
    // later click of the program would come to it.
    ReleaseCapture();
    if (m_nState == Disabled)
        return;
    const bool over = GetClientRect().PtInRect(point);
    // Not left showing the pressed picture once the press is over.
    ChangeState(over ? Hover : Normal);
    if (over)
        Click(TRUE);
}

// A double click counts as another press, so the second click of a quick pair is not lost.
void CCustomButton::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CCustomButton::OnKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyDown(nChar, repeat, flags);
    // Only a Space pressed while this button has the focus arms the release.
    if (nChar == VK_SPACE && CWnd::GetFocus() == this)
        m_bSpaceDown = true;
}

void CCustomButton::OnKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    CWnd::OnKeyUp(nChar, repeat, flags);
    if (nChar != VK_SPACE || !m_bSpaceDown)
        return;
    m_bSpaceDown = false;
    // Focus is checked again at release; a disabled button can be armed but never clicks.
    if (CWnd::GetFocus() == this && m_nState != Disabled)
        Click(TRUE);
}

void CCustomButton::OnKillFocus(CWnd* newWnd)
{
    // Losing the focus disarms Space, so a release after moving away does not click.
    m_bSpaceDown = false;
    CWnd::OnKillFocus(newWnd);
}

// ---- radio button ---------------------------------------------------------

BOOL CCustomRadioButton::Create(const QString& caption, CWnd* parent, UINT id, RadioGroup group)
{
    m_bTicked = 0;
    // Row 8 is the unticked picture; SetCheck switches to 22 when ticked.
    m_nImageRow = 8;
    if (!CWnd::Create(caption, WS_CHILD | (group == RadioGroup::Starts ? static_cast<DWORD>(WS_GROUP) : 0u),
                      CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    return TRUE;
}

void CCustomRadioButton::Click(BOOL notify)
{
    // An already ticked radio button ignores the click and does not notify.
    if (m_bTicked)
        return;
    SetCheck(1);
    if (notify)
        CCustomButton::Click(TRUE);
}

void CCustomRadioButton::AddAccessibleState(QAccessible::State& state) const
{
    CCustomButton::AddAccessibleState(state);
    state.checkable = true;
    state.checked = m_bTicked != 0;
}

void CCustomRadioButton::SetCheck(int ticked)
{
    const int was = m_bTicked;
    m_bTicked = ticked ? 1 : 0;
    // Accessibility is told only when the tick really changes.
    if (was != m_bTicked)
        NotifyAccessibleCheckChanged(this);
    m_nImageRow = m_bTicked ? 22 : 8;
    if (m_bTicked && IsWindow()) {
        // The group runs from the window with the group style at or before
        // this one up to (not including) the next window with that style.
        CWnd* start = this;
        // Without its own group style, the button walks back to the nearest earlier sibling that
        // has it. With none, the group starts at the parent's first child, or at the earliest
        // sibling found when there is no parent.
        if (!(GetStyle() & WS_GROUP)) {
            CWnd* prev = GetWindow(GW_HWNDPREV);
            CWnd* last = this;
            while (prev && !(prev->GetStyle() & WS_GROUP)) {
                last = prev;
                prev = prev->GetWindow(GW_HWNDPREV);
            }
            start = prev ? prev : (GetParent() ? GetParent()->GetWindow(GW_CHILD) : last);
        }
        // Clearing a neighbour with SetCheck(0) does not walk the group again, since that walk
        // runs only on a tick.
        for (CWnd* w = start; w; w = w->GetWindow(GW_HWNDNEXT)) {
            if (w != start && (w->GetStyle() & WS_GROUP))
                break;
            if (auto* radio = dynamic_cast<CCustomRadioButton*>(w); radio && radio != this)
                radio->SetCheck(0);
        }
    }
    // The redraw runs for a clear as well as a tick, so unticked buttons show their new row at
    // once.
    if (IsWindow())
        RedrawWindow(nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}
