#pragma once
// Inside the ribbon: small pieces its elements and bar share.
#include "platform/system/Accessible.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace RibbonParts {

// "&Open..." -> "Open..." for labels; "&&" stays one "&".
QString PlainText(const QString& text);
// The same for a check box, which reads '&' as a mnemonic mark itself.
QString ButtonText(const QString& text);
// A square of one colour, optionally with a faint frame.
QIcon Swatch(const QColor& color, int size, bool framed);
// A transparent square, holding a place for a missing image.
QIcon Blank(int size);

constexpr int kPanelHeight = 92; // element rows, without the caption

// The row of category tabs; to a screen reader a tab list.
class CTabList : public QWidget, public IAccessibleControl {
public:
    using QWidget::QWidget;
    QAccessible::Role AccessibleRole() const override { return QAccessible::PageTabList; }
    QString AccessibleName() const override { return QStringLiteral("Ribbon"); }
};

// One category tab: a page tab, selected while its category is shown.
class CCategoryTab : public QToolButton, public IAccessibleControl {
public:
    using QToolButton::QToolButton;
    QAccessible::Role AccessibleRole() const override { return QAccessible::PageTab; }
    QString AccessibleName() const override { return text(); }
    void AddAccessibleState(QAccessible::State& state) const override
    {
        state.selectable = true;
        state.selected = isChecked();
    }
    bool AccessiblePress() override
    {
        click();
        return true;
    }
};

} // namespace RibbonParts
