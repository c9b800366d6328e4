#pragma once
// What screen readers see of the windows that draw themselves. A window
// describes its role, name and state, and the parts it draws (list rows,
// status panes), through IAccessibleControl; the factory that
// InstallAccessibleFactory() adds to Qt turns every widget that does so into
// an accessible object, its parts into child objects. Text fields take their
// names from their labels with SetFieldName.
#include <QAccessible>
#include <QRect>
#include <QString>

class QWidget;

// One drawn part of a window: a list row, a status pane.
struct AccessiblePart {
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    QRect rect;               // in the window's client coordinates
    QAccessible::State state; // invisible, selected, checked...
};

class IAccessibleControl {
public:
    virtual ~IAccessibleControl() = default;
    virtual QAccessible::Role AccessibleRole() const = 0;
    // The name read out; a name given with setAccessibleName comes first.
    virtual QString AccessibleName() const = 0;
    // Adds what only the control knows (checked, pressed, expanded) to the
    // state Qt reads from the widget (focus, enabled, visible).
    virtual void AddAccessibleState(QAccessible::State& state) const { (void)state; }
    virtual int AccessiblePartCount() const { return 0; }
    virtual AccessiblePart AccessiblePartAt(int index) const
    {
        (void)index;
        return {};
    }
    // The control's default action (a click); false when it has none.
    virtual bool AccessiblePress() { return false; }
    // Makes the widget children the control leaves until they are needed,
    // before a screen reader is told of its children.
    virtual void MakeAccessibleChildren() {}
};

// Adds the factory to Qt's accessibility; once is enough, again is harmless.
void InstallAccessibleFactory();

// A label as a name: '&' mnemonic marks ("&&" stays one '&') and a trailing
// colon taken out, white space trimmed.
QString AccessibleLabelText(const QString& label);

// Names a text field after its label: the editor it hosts (its focus
// proxy), which is what gets the focus, or the field itself.
void SetFieldName(QWidget* field, const QString& label);

// Tells a listening screen reader that a control's name, or its checked
// state, changed. Nothing happens while no screen reader listens.
void NotifyAccessibleNameChanged(QWidget* widget);
// Tells a listening screen reader that the keyboard focus is on one drawn
// part of a focused window (a list's row).
void NotifyAccessiblePartFocused(QWidget* widget, int part);
void NotifyAccessibleCheckChanged(QWidget* widget);
