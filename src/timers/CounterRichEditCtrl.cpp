/*
 * Remembers the count when the field gets focus and tells the parent when it loses focus with a
 * different count; ShowCount resets that remembered count.
 */
#include "timers/CounterRichEditCtrl.h"

#include "foundation/KestrumMessages.h"

void CCounterRichEditCtrl::ShowCount(int count)
{
    SetWindowText(QString::number(count));
    m_dFocusValue = GetNumber();
    // Escape takes back what was typed since, not the count shown.
    m_strTextAtFocus = GetWindowText();
}

void CCounterRichEditCtrl::OnSetFocus(CWnd* oldWnd)
{
    m_dFocusValue = GetNumber();
    CNumberRichEditCtrl::OnSetFocus(oldWnd);
}

void CCounterRichEditCtrl::AfterFocusLost()
{
    CNumberRichEditCtrl::AfterFocusLost();
    // The base handler runs first, so the number is read after it has handled the entry.
    if (GetNumber() == m_dFocusValue)
        return;
    m_dFocusValue = GetNumber();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COUNTER_EDITED, 0, 0);
}
