#pragma once
// The keyboard order of the controls of one tool window: Tab moves forward,
// Shift+Tab backward, skipping hidden and disabled controls.
#include <QPointer>
#include <QWidget>

#include <vector>

struct MSG;

class CTabOrderList {
public:
    // Gives the control the tab-stop style and appends it.
    void Add(QWidget* control);
    // The same, placing it first.
    void AddFirst(QWidget* control);
    void RemoveAll() { m_controls.clear(); }
    // Set when the owner window has been created; enables the list.
    void SetOwner(QWidget* owner)
    {
        m_pOwner = owner;
        m_bEnabled = owner != nullptr;
    }
    bool IsEnabled() const { return m_bEnabled; }
    int GetCount() const { return static_cast<int>(m_controls.size()); }

    // The next (or previous) visible and enabled control after the one that
    // has the focus, wrapping around; focused with FocusControlSelectAll when
    // focusIt is set. nullptr when the list is disabled, empty or holds no
    // usable control.
    QWidget* MoveFocus(bool forward, bool focusIt);
    // Whether Tab (forward) or Shift+Tab from the focused control would wrap
    // round: no usable control after it in that direction. False when the
    // focus is not on a control of the list.
    bool AtEnd(bool forward) const;
    // A key message for the list's owner: Tab (Shift+Tab backward, never with
    // Ctrl) moves the focus through the list; true when it moved.
    bool HandleTabKey(const MSG* msg);

private:
    // The control that has the focus or holds it, -1 when none of them.
    int FocusedIndex() const;

    std::vector<QPointer<QWidget>> m_controls;
    QPointer<QWidget> m_pOwner;
    bool m_bEnabled = false;
};

// Selects all the text of an input field that has text, then focuses it.
void FocusControlSelectAll(QWidget* control);
