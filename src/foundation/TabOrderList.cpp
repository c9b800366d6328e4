#include "foundation/TabOrderList.h"

#include <algorithm>

#include "platform/system/Dialog.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void CTabOrderList::AddFirst(QWidget* control)
{
    Add(control);
    if (control && m_controls.size() > 1)
        std::rotate(m_controls.begin(), m_controls.end() - 1, m_controls.end());
}

void CTabOrderList::Add(QWidget* control)
{
    if (!control)
        return;
    if (auto* wnd = dynamic_cast<CWnd*>(control); wnd && wnd->IsWindow())
        wnd->ModifyStyle(0, WS_TABSTOP);
    // A hosted control's focus goes to its inner widget: add Tab to that
    // one's policy (setting the host's would hand the proxy the host's bare
    // policy and take its click focus away).
    QWidget* target = control->focusProxy() ? control->focusProxy() : control;
    target->setFocusPolicy(static_cast<Qt::FocusPolicy>(target->focusPolicy() | Qt::TabFocus));
    m_controls.emplace_back(control);
}

int CTabOrderList::FocusedIndex() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < GetCount() && focus; ++i) {
        const QWidget* c = m_controls[i];
        if (c && (c == focus || c->isAncestorOf(focus)))
            return i;
    }
    return -1;
}

bool CTabOrderList::HandleTabKey(const MSG* msg)
{
    if (!m_bEnabled || !msg || msg->message != WM_KEYDOWN || msg->wParam != VK_TAB ||
        (GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    const bool forward = !(GetKeyState(VK_SHIFT) & 0x8000);
    // In a dialog the order goes round; in the main window the key goes on
    // past the last control, to the window's own round of its panes.
    if (AtEnd(forward) && m_pOwner && !qobject_cast<CDialog*>(m_pOwner->window()) &&
        !qobject_cast<QDialog*>(m_pOwner->window()))
        return false;
    return MoveFocus(forward, true) != nullptr;
}

QWidget* CTabOrderList::MoveFocus(bool forward, bool focusIt)
{
    const int n = GetCount();
    if (!m_bEnabled || n == 0)
        return nullptr;
    int current = FocusedIndex();
    if (current < 0)
        current = forward ? n - 1 : 0;
    int index = current;
    for (int tries = 0; tries < n; ++tries) {
        index = forward ? (index + 1) % n : (index + n - 1) % n;
        QWidget* c = m_controls[index];
        if (c && c->isVisible() && c->isEnabled()) {
            if (focusIt)
                FocusControlSelectAll(c);
            return c;
        }
    }
    return nullptr;
}

bool CTabOrderList::AtEnd(bool forward) const
{
    const int n = GetCount();
    const int current = FocusedIndex();
    if (current < 0)
        return false;
    for (int i = forward ? current + 1 : current - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
        const QWidget* c = m_controls[i];
        if (c && c->isVisible() && c->isEnabled())
            return false;
    }
    return true;
}

void FocusControlSelectAll(QWidget* control)
{
    if (!control)
        return;
    // A window that hosts an input field selects the field's text.
    QLineEdit* line = qobject_cast<QLineEdit*>(control);
    if (!line && dynamic_cast<CWnd*>(control))
        line = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (line) {
        if (!line->text().isEmpty()) {
            line->selectAll();
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
        if (!text->document()->isEmpty())
            text->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        if (!plain->document()->isEmpty())
            plain->selectAll();
    }
    if (auto* wnd = dynamic_cast<CWnd*>(control))
        wnd->SetFocus();
    else
        control->setFocus(Qt::TabFocusReason);
}
