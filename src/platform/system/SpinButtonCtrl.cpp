/*
 * A Qt control that mimics a Win32 spin button. Two auto-repeating arrow buttons call Step, which
 * moves the position within the range (wrapping under UDS_WRAP), writes it into the buddy under
 * UDS_SETBUDDYINT, and sends the parent a thumb-position WM_VSCROLL followed by an end-scroll one.
 * Under UDS_ARROWKEYS, an event filter on the buddy, or on its focus proxy, turns Up and Down keys
 * into steps. The range may be given in either order; clamping always uses its smaller and larger
 * end.
 */
#include "platform/system/SpinButtonCtrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CSpinButtonCtrl::CSpinButtonCtrl()
{
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The up arrow goes on top, the down arrow below it.
    for (int delta : {+1, -1}) {
        auto* arrow = new QToolButton;
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // The arrows never take focus, so clicking them leaves the caret in the buddy.
        arrow->setFocusPolicy(Qt::NoFocus);
        // With Ignored, the two arrows split whatever height the control gets instead of asking
        // for their own.
        arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
    }
    HostWidget(face);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CSpinButtonCtrl::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    return 0;
}

// The current position is not clamped to the new range until the next SetPos32 or Step.
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    const int old = m_pos;
    // For a range given as 10..0 and pos 15, the clamp uses 0..10 and yields 10.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if ((GetStyle() & UDS_SETBUDDYINT) && m_buddy)
        m_buddy->SetWindowText(QString::number(m_pos));
    return old;
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    if (error)
        *error = FALSE;
    if ((GetStyle() & UDS_SETBUDDYINT) && m_buddy) {
        bool ok = false;
        // Commas are removed before parsing, so "1,234" reads as 1234. The parsed value is clamped
        // but not stored. Unparsable text sets *error and returns the last stored position.
        QString t = m_buddy->GetWindowText().trimmed();
        t.remove(QLatin1Char(','));
        const int v = t.toInt(&ok);
        if (!ok) {
            if (error)
                *error = TRUE;
            return m_pos;
        }
        return std::clamp(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    }
    return m_pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    CWnd* old = m_buddy;
    // The filter is moved off the old key source before the new one is chosen, so only one buddy
    // drives the control.
    if (m_keySource)
        m_keySource->removeEventFilter(this);
    m_buddy = buddy;
    // Key presses reach the focused widget, so the filter goes on the focus proxy when the buddy
    // has one.
    m_keySource = buddy ? (buddy->focusProxy() ? static_cast<QObject*>(buddy->focusProxy()) : buddy) : nullptr;
    if (m_keySource)
        m_keySource->installEventFilter(this);
    return old;
}

void CSpinButtonCtrl::Step(int delta)
{
    if (!IsWindowEnabled())
        return;
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    // A range given upside down steps the other way, as on Win32.
    const int dir = m_lower <= m_upper ? delta : -delta;
    // Widened to long long, so a step past INT_MAX or INT_MIN cannot overflow before the clamp.
    long long next = static_cast<long long>(GetPos32()) + dir;
    // In range 0..10 at 10, a step up gives 11: it becomes 0 under UDS_WRAP, otherwise 10.
    if (next > hi)
        next = (GetStyle() & UDS_WRAP) ? lo : hi;
    if (next < lo)
        next = (GetStyle() & UDS_WRAP) ? hi : lo;
    SetPos32(static_cast<int>(next));
    if (CWnd* parent = GetParent()) {
        // The parent's handler may destroy this control, so the second message is sent only if it
        // still exists and still has a parent.
        QPointer<CSpinButtonCtrl> guard(this);
        parent->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(m_pos)),
                            HandleToLParam(GetSafeHwnd()));
        if (guard && GetParent())
            GetParent()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<unsigned>(m_pos)),
                                     HandleToLParam(GetSafeHwnd()));
    }
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* e)
{
    // Compared as a plain object: the buddy may be half destroyed when its
    // last events pass through here.
    if (watched == m_keySource.data() && e->type() == QEvent::KeyPress && m_buddy && (GetStyle() & UDS_ARROWKEYS)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Returning true consumes the key, so the buddy does not also act on Up or Down.
            return true;
        }
    }
    return CWnd::eventFilter(watched, e);
}
