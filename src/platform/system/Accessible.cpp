#include "platform/system/Accessible.h"
#include "platform/system/ControlText.h"
#include "platform/system/Dialog.h"
#include "platform/system/Wnd.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

IAccessibleControl* ControlOf(QObject* object)
{
    return object && object->isWidgetType() ? dynamic_cast<IAccessibleControl*>(object) : nullptr;
}

// One drawn part, read afresh from its window on every question (rows come
// and go); invalid once the index runs past the window's parts.
class PartInterface : public QAccessibleInterface {
public:
    PartInterface(QWidget* owner, int index) : m_owner(owner), m_index(index) {}

    bool isValid() const override
    {
        IAccessibleControl* c = ControlOf(m_owner.data());
        return c && m_index < c->AccessiblePartCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Part().name : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const AccessiblePart part = Part();
        if (!m_owner || part.rect.isNull())
            return QRect();
        return QRect(m_owner->mapToGlobal(part.rect.topLeft()), part.rect.size());
    }
    QAccessible::Role role() const override { return Part().role; }
    QAccessible::State state() const override
    {
        QAccessible::State s = Part().state;
        if (!m_owner || !m_owner->isVisible())
            s.invisible = true;
        if (m_owner && !m_owner->isEnabled())
            s.disabled = true;
        return s;
    }

private:
    AccessiblePart Part() const
    {
        IAccessibleControl* c = ControlOf(m_owner.data());
        return c && m_index < c->AccessiblePartCount() ? c->AccessiblePartAt(m_index) : AccessiblePart{};
    }

    QPointer<QWidget> m_owner;
    int m_index;
};

// A window that draws itself: its widget children first, then its parts.
class ControlInterface : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    ~ControlInterface() override
    {
        for (QAccessible::Id id : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        IAccessibleControl* c = Control();
        return c ? c->AccessibleRole() : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            IAccessibleControl* c = Control();
            return c ? c->AccessibleName() : QString();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (IAccessibleControl* c = Control())
            c->AddAccessibleState(s);
        return s;
    }

    int childCount() const override
    {
        MakeChildren();
        return QAccessibleWidget::childCount() + PartCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        MakeChildren();
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const int part = index - widgets;
        if (part < 0 || part >= PartCount())
            return nullptr;
        // One interface per index, made when first asked for and kept: it
        // reads its row afresh, so it stays right as rows come and go.
        while (static_cast<int>(m_parts.size()) <= part) {
            auto* iface = new PartInterface(widget(), static_cast<int>(m_parts.size()));
            m_parts.push_back(QAccessible::registerAccessibleInterface(iface));
        }
        return QAccessible::accessibleInterface(m_parts[static_cast<size_t>(part)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        MakeChildren();
        for (size_t i = 0; i < m_parts.size() && static_cast<int>(i) < PartCount(); ++i)
            if (QAccessible::accessibleInterface(m_parts[i]) == child)
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (IsPressable())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && IsPressable()) {
            if (IAccessibleControl* c = Control())
                c->AccessiblePress();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    IAccessibleControl* Control() const { return ControlOf(widget()); }
    void MakeChildren() const
    {
        if (IAccessibleControl* c = Control())
            c->MakeAccessibleChildren();
    }
    int PartCount() const
    {
        IAccessibleControl* c = Control();
        return c ? c->AccessiblePartCount() : 0;
    }
    bool IsPressable() const
    {
        switch (role()) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
        case QAccessible::Link: return widget()->isEnabled();
        default: return false;
        }
    }

    mutable std::vector<QAccessible::Id> m_parts;
};

// A combo's list when the combo has made it (the list inside its drop-down),
// without making it: a combo makes its list, its drop-down and their
// scrollers when it is first asked for it, which a window's start-up need not
// pay for lists it does not show.
QAbstractItemView* MadeList(const QComboBox* combo) { return combo->findChild<QAbstractItemView*>(); }

// Gives a combo's list the combo's name once the list is made: when the
// drop-down is first shown (it is polished then, before it is on the screen)
// or when a screen reader asks for the combo's parts.
class CComboListNamer : public QObject {
public:
    static void Watch(QComboBox* combo)
    {
        for (QObject* child : combo->children())
            if (dynamic_cast<CComboListNamer*>(child))
                return;
        combo->installEventFilter(new CComboListNamer(combo));
    }
    static void NameList(QComboBox* combo, QAbstractItemView* list)
    {
        if (list && list->accessibleName().isEmpty())
            list->setAccessibleName(combo->accessibleName());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished && watched == parent()) {
            auto* combo = static_cast<QComboBox*>(watched);
            if (QAbstractItemView* list = MadeList(combo)) {
                NameList(combo, list);
                combo->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    explicit CComboListNamer(QComboBox* combo) : QObject(combo) {}
};

// A drop-down list: read out by the name it was given (SetFieldName: the
// label beside it), not by the choice it shows, which is its value; one
// without a name falls back on that choice.
class ComboInterface : public QAccessibleWidget {
public:
    explicit ComboInterface(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? Combo()->currentText() : widget()->accessibleName();
        if (t == QAccessible::Value)
            return Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view() && Combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // Its children: the list it drops down, and the field of one that is typed into.
    int childCount() const override { return static_cast<int>(Parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> parts = Parts();
        return index >= 0 && index < static_cast<int>(parts.size())
                   ? QAccessible::queryAccessibleInterface(parts[static_cast<size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> parts = Parts();
        for (size_t i = 0; child && i < parts.size(); ++i)
            if (child->object() == parts[i])
                return static_cast<int>(i);
        return -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    QString localizedActionDescription(const QString& action) const override
    {
        return action == showMenuAction() || action == pressAction() ? QStringLiteral("Open the list") : QString();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (Combo()->view() && Combo()->view()->isVisible())
                Combo()->hidePopup();
            else
                Combo()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    std::vector<QWidget*> Parts() const
    {
        std::vector<QWidget*> parts;
        if (QAbstractItemView* list = Combo()->view()) {
            CComboListNamer::NameList(Combo(), list);
            parts.push_back(list);
        }
        if (Combo()->isEditable() && Combo()->lineEdit())
            parts.push_back(Combo()->lineEdit());
        return parts;
    }
};

QAccessibleInterface* ControlFactory(const QString& key, QObject* object)
{
    (void)key;
    if (ControlOf(object))
        return new ControlInterface(static_cast<QWidget*>(object));
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new ComboInterface(combo);
    // A top-level window of the program (the main window, the popped
    // window) is a frame to a screen reader, one of its dialogs a dialog;
    // either is named by its title.
    if (auto* wnd = qobject_cast<CWnd*>(object); wnd && wnd->isWindow())
        return new QAccessibleWidget(wnd, qobject_cast<CDialog*>(wnd) ? QAccessible::Dialog : QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibleFactory()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&ControlFactory);
}

QString AccessibleLabelText(const QString& label)
{
    QString out = PlatformControlText::StripPrefix(label).trimmed();
    if (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out.trimmed();
}

void SetFieldName(QWidget* field, const QString& label)
{
    if (!field)
        return;
    const QString name = AccessibleLabelText(label);
    // A field may host an editor that hosts another: the name goes to the
    // end of the chain of focus proxies, the editor that takes the focus.
    QWidget* editor = field;
    while (editor->focusProxy())
        editor = editor->focusProxy();
    editor->setAccessibleName(name);
    // A drop-down list's list is named after it too: now when the list is
    // made already, else when it is made (asking a combo for its list makes it).
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (QAbstractItemView* list = MadeList(combo))
            list->setAccessibleName(name);
        else
            CComboListNamer::Watch(combo);
    }
}

void NotifyAccessibleNameChanged(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleCheckChanged(QWidget* widget)
{
    if (!widget || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessiblePartFocused(QWidget* widget, int part)
{
    IAccessibleControl* control = ControlOf(widget);
    if (!control || !QAccessible::isActive() || part < 0 || part >= control->AccessiblePartCount())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return;
    // The parts come after the window's widget children.
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(iface->childCount() - control->AccessiblePartCount() + part);
    QAccessible::updateAccessibility(&event);
}
