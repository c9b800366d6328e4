// Names for screen readers: labels turned into names, the fields of a
// dialog named by the label in front of each, and a drop-down's list named
// after its field when the list is made.
#include "platform/system/Accessible.h"
#include "platform/system/Dialog.h"
#include "platform/system/PlatformControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(Accessible, LabelsBecomeNames)
{
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"&Host name:", "Host name"}, {"Salt && pepper", "Salt & pepper"}, {"  Port :  ", "Port"},
        {"Phone #:", "Phone #"},      {"Ratio 1:2", "Ratio 1:2"},         {"&", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessibleLabelText(QString::fromUtf8(c.label)), QString::fromUtf8(c.name)) << c.label;
}

namespace {
const DialogTemplate kServer{
    "Server",
    200,
    90,
    {
        {DialogItem::LText, -1, "&Host name:", 7, 7, 60, 8},
        {DialogItem::EditText, 1001, "", 70, 7, 100, 12},
        {DialogItem::RText, -1, "Port:", 7, 25, 60, 8},
        {DialogItem::EditText, 1002, "", 70, 25, 40, 12},
        {DialogItem::UpDown, 1003, "", 110, 25, 10, 12, UDS_AUTOBUDDY},
        {DialogItem::LText, -1, "Security:", 7, 43, 60, 8},
        {DialogItem::ComboBox, 1004, "", 70, 43, 60, 40},
        {DialogItem::LText, -1, "Options:", 7, 61, 60, 8},
        {DialogItem::CheckBox, 1005, "Remember", 7, 73, 60, 10},
        {DialogItem::EditText, 1006, "", 70, 73, 60, 12},
    },
};
} // namespace

// Each field takes the text in front of it in the template, on the editor
// that gets the focus; a label followed by a check box is the box's group
// heading, not the name of the field after the box.
TEST(Accessible, DialogFieldsAreNamedByTheLabelBeforeThem)
{
    CDialog dlg(&kServer);
    ASSERT_TRUE(dlg.CreateModeless());
    auto nameOf = [&](int id) {
        QWidget* focus = dlg.GetDlgItem(id);
        while (focus && focus->focusProxy())
            focus = focus->focusProxy();
        return QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(1001), QStringLiteral("Host name"));
    EXPECT_EQ(nameOf(1002), QStringLiteral("Port"));
    EXPECT_EQ(nameOf(1004), QStringLiteral("Security"));
    EXPECT_EQ(nameOf(1006), QString());
    dlg.DestroyWindow();
}

// Naming a drop-down does not make its list (a combo makes the list, its
// drop-down and their scrollers when first asked for it, and a window's
// start-up need not pay for that): the list takes the field's name when it is
// made, whether the user drops it down or a screen reader asks for it.
TEST(Accessible, DropDownListTakesItsFieldsNameWhenItIsMade)
{
    InstallAccessibleFactory();
    QWidget window;
    auto* dropped = new QComboBox(&window);
    auto* read = new QComboBox(&window);
    read->move(0, 40);
    for (QComboBox* combo : {dropped, read})
        combo->addItems({QStringLiteral("None"), QStringLiteral("TLS")});
    SetFieldName(dropped, QStringLiteral("&Security:"));
    SetFieldName(read, QStringLiteral("Mode:"));
    window.show();
    EXPECT_EQ(dropped->findChild<QAbstractItemView*>(), nullptr);
    EXPECT_EQ(read->findChild<QAbstractItemView*>(), nullptr);

    dropped->showPopup();
    ASSERT_TRUE(dropped->view()->isVisible());
    EXPECT_EQ(dropped->view()->accessibleName(), QStringLiteral("Security"));
    dropped->hidePopup();

    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(read);
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->childCount(), 1);
    EXPECT_EQ(combo->child(0)->object(), read->view());
    EXPECT_EQ(combo->child(0)->text(QAccessible::Name), QStringLiteral("Mode"));
}
