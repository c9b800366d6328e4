// What a screen reader finds in the main window: every control the program
// draws itself is there with its role and a name, and its state and name
// follow what the user does.
#include "calculators/DilutionWnd.h"
#include "controls/BarBaseWnd.h"
#include "controls/CustomButton.h"
#include "controls/KestrumListCtrl.h"
#include "controls/ListMan.h"
#include "controls/StandardButton.h"
#include "controls/WndListCtrl.h"
#include "platform/framework/FrameStatusBar.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/ReplicateDlg.h"
#include "timers/CountDownPanels.h"
#include "timers/LapContainer.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace AccessibilityTestFile {

using TestSupport::WaitFor;

namespace {

struct Node {
    QAccessibleInterface* iface;
    QAccessible::Role role;
    QString name;
    QObject* object;        // null for a drawn part (row, pane)
    QObject* owner;         // the object of the nearest interface above that has one
};

// Every interface under the main window, depth first.
std::vector<Node> Walk(QWidget* top)
{
    std::vector<Node> nodes;
    std::function<void(QAccessibleInterface*, QObject*, int)> visit = [&](QAccessibleInterface* iface, QObject* owner,
                                                                          int depth) {
        if (!iface || !iface->isValid() || depth > 60)
            return;
        nodes.push_back({iface, iface->role(), iface->text(QAccessible::Name), iface->object(), owner});
        QObject* next = iface->object() ? iface->object() : owner;
        for (int i = 0; i < iface->childCount(); ++i)
            visit(iface->child(i), next, depth + 1);
    };
    visit(QAccessible::queryAccessibleInterface(top), nullptr, 0);
    return nodes;
}

const Node* Find(const std::vector<Node>& nodes, QAccessible::Role role, const QString& name)
{
    for (const Node& n : nodes)
        if (n.role == role && n.name == name)
            return &n;
    return nullptr;
}

// "QLineEdit < CUpDownNumberEdit < ..." for a failure message.
std::string Chain(QObject* o)
{
    std::string s;
    for (; o; o = o->parent())
        s += std::string(" < ") + o->metaObject()->className();
    return s;
}

class Program : public AppProgram {
public:
    // The main window shown with a count-down and the calculators on its sheet.
    bool Open()
    {
        if (!Started() || !ShowActive())
            return false;
        Frame()->resize(1280, 900);
        // Every calculator, the count-down last: the settings pane shows the
        // current window's.
        Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDDILUTION, 0);
        const auto& windows = ActiveSheet()->Collection().GetWindows();
        dilution = windows.empty() ? nullptr : dynamic_cast<CDilutionWnd*>(windows.back());
        for (UINT calculator : {ID_BUTTON_ADDMOLARITY, ID_BUTTON_ADDSERIALDILUTION, ID_BUTTON_ADDCONVERTER,
                                ID_BUTTON_ADDFWCALC})
            Frame()->SendMessage(WM_COMMAND, calculator, 0);
        countDown = AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        if (!countDown || !dilution || !WaitFor([&] { return Frame()->isVisible(); }))
            return false;
        // The count-down's list in front in the lists pane, where its row is read.
        CKestrumTabCtrl* tabs = Frame()->GetListsPane()->GetTabCtrl();
        tabs->SetActiveTab(tabs->GetTabIndex(GetListMan()->GetContainer(countDown)));
        return WaitFor([&] {
            CWndListCtrl* list = GetListMan()->GetContainer(countDown)->GetList(countDown->ListedSheet());
            return list && list->isVisible();
        });
    }
    CTimerWnd* countDown = nullptr;
    CDilutionWnd* dilution = nullptr;
};

class AccessibilityTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-accessibility")};
};

} // namespace

// The controls the program draws have the role a screen reader announces and a
// name; so have the text fields, the list rows and the status texts.
TEST_F(AccessibilityTest, EveryOwnControlHasItsRoleAndAName)
{
    Program program;
    ASSERT_TRUE(program.Open());
    const std::vector<Node> nodes = Walk(program.Frame());

    // The main window is a frame named by its title.
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front().role, QAccessible::Window);
    EXPECT_TRUE(nodes.front().name.contains(QStringLiteral("Kestrum"))) << nodes.front().name.toStdString();

    // Class -> role, most derived first.
    struct Kind {
        const char* className;
        QAccessible::Role role;
    };
    const Kind kinds[] = {
        {"CCustomRadioButton", QAccessible::RadioButton}, {"CCustomButton", QAccessible::PushButton},
        {"CStandardCheckBox", QAccessible::CheckBox},     {"CStandardButton", QAccessible::PushButton},
        {"CKestrumListCtrl", QAccessible::List},           {"CBaseWnd", QAccessible::Window},
        {"CStatusBar", QAccessible::StatusBar},            {"QLineEdit", QAccessible::EditableText},
    };
    std::map<QString, int> seen;
    int rows = 0, panes = 0;
    for (const Node& n : nodes) {
        if (n.object) {
            for (const Kind& k : kinds) {
                if (!n.object->inherits(k.className))
                    continue;
                ++seen[QString::fromLatin1(k.className)];
                EXPECT_EQ(n.role, k.role) << k.className << " " << n.object->metaObject()->className();
                EXPECT_FALSE(n.name.isEmpty()) << n.object->metaObject()->className() << " has no name:" << Chain(n.object);
                break;
            }
        } else if (n.owner && n.owner->inherits("CKestrumListCtrl")) {
            ++rows;
            EXPECT_EQ(n.role, QAccessible::ListItem);
            EXPECT_FALSE(n.name.isEmpty()) << "a row of " << n.owner->metaObject()->className();
        } else if (n.owner && n.owner->inherits("CStatusBar")) {
            ++panes;
            EXPECT_EQ(n.role, QAccessible::StaticText);
            EXPECT_FALSE(n.name.isEmpty()) << "a status pane";
        }
    }
    for (const Kind& k : kinds)
        EXPECT_GT(seen[QString::fromLatin1(k.className)], 0) << "no " << k.className << " reached";
    EXPECT_GT(rows, 0);
    EXPECT_GT(panes, 0);

    // The ribbon's categories are page tabs of one tab list; drop-down lists
    // are named by their labels, not by the choice they show; every list,
    // a drop-down's own too, has a name.
    const Node* category = Find(nodes, QAccessible::PageTab, QStringLiteral("Calculators"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->iface->parent()->role(), QAccessible::PageTabList);
    EXPECT_EQ(Find(nodes, QAccessible::CheckBox, QStringLiteral("Calculators")), nullptr);
    for (const char* label : {"Left", "Right", "C1 Unit", "V2 Unit"}) {
        const Node* combo = Find(nodes, QAccessible::ComboBox, QString::fromLatin1(label));
        ASSERT_NE(combo, nullptr) << label;
        EXPECT_NE(combo->iface->text(QAccessible::Value), combo->name) << label;
    }
    for (const Node& n : nodes)
        if (n.role == QAccessible::List) {
            EXPECT_FALSE(n.name.isEmpty()) << "a list without a name:" << Chain(n.object ? n.object : n.owner);
        }

    // A sample of what a reader hears: the windows by their titles, their
    // rows in the lists, the step's fields by their painted labels.
    const QString title = program.countDown->GetTitleText();
    EXPECT_NE(Find(nodes, QAccessible::Window, title), nullptr) << qPrintable(title);
    EXPECT_NE(Find(nodes, QAccessible::Window, program.dilution->GetTitleText()), nullptr);
    for (const char* field : {"Title", "hours", "mins", "secs", "Cycles", "Stock Volume (V1)"})
        EXPECT_NE(Find(nodes, QAccessible::EditableText, QString::fromLatin1(field)), nullptr) << field;
    for (const char* button : {"Solve for V1", "Solve for V2", "By Molarity"})
        EXPECT_NE(Find(nodes, QAccessible::RadioButton, QString::fromLatin1(button)), nullptr) << button;
    EXPECT_NE(Find(nodes, QAccessible::CheckBox, QStringLiteral("Loop to start at end")), nullptr);
    EXPECT_NE(Find(nodes, QAccessible::PushButton, QStringLiteral("Remove Step")), nullptr);
    EXPECT_NE(Find(nodes, QAccessible::StaticText, QStringLiteral("6 Windows")), nullptr);
    const bool rowOfTimer = std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) {
        return n.role == QAccessible::ListItem && n.name.startsWith(title + QStringLiteral(", "));
    });
    EXPECT_TRUE(rowOfTimer) << "no list row for " << qPrintable(title);
}

// A click ticks a check box or moves the radio button's dot, and the reader
// hears the new state; a title typed into a window renames it and its row.
TEST_F(AccessibilityTest, StatesAndNamesFollowTheUser)
{
    Program program;
    ASSERT_TRUE(program.Open());
    auto stateOf = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->state(); };

    // The count-down's box in the settings pane (the counters' bars have their own).
    CStandardCheckBox* loop = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (CStandardCheckBox* box : program.Frame()->findChildren<CStandardCheckBox*>())
            if (box->GetWindowText() == QStringLiteral("Loop to start at end") && box->isVisible())
                loop = box;
        return loop != nullptr;
    }));
    EXPECT_TRUE(stateOf(loop).checkable);
    const bool wasChecked = stateOf(loop).checked;
    QTest::mouseClick(loop, Qt::LeftButton, {}, QPoint(6, loop->height() / 2));
    EXPECT_NE(stateOf(loop).checked, wasChecked);

    CCustomRadioButton* v1 = nullptr;
    CCustomRadioButton* v2 = nullptr;
    for (CCustomRadioButton* r : program.dilution->findChildren<CCustomRadioButton*>()) {
        if (r->accessibleName() == QStringLiteral("Solve for V1"))
            v1 = r;
        if (r->accessibleName() == QStringLiteral("Solve for V2"))
            v2 = r;
    }
    ASSERT_TRUE(v1 && v2);
    ASSERT_TRUE(WaitFor([&] { return v2->isVisible(); }));
    EXPECT_TRUE(stateOf(v1).checked);
    EXPECT_FALSE(stateOf(v2).checked);
    QTest::mouseClick(v2, Qt::LeftButton, {}, v2->rect().center());
    EXPECT_TRUE(stateOf(v2).checked);
    EXPECT_FALSE(stateOf(v1).checked);

    // A new title typed into the count-down's own title field.
    CBaseWnd* timer = program.countDown;
    QLineEdit* titleEdit = qobject_cast<QLineEdit*>(timer->GetTitleField()->focusProxy());
    ASSERT_NE(titleEdit, nullptr);
    QTest::mouseClick(titleEdit, Qt::LeftButton, {}, titleEdit->rect().center());
    ASSERT_TRUE(WaitFor([&] { return titleEdit->hasFocus(); }));
    QTest::keyClick(titleEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(titleEdit, QStringLiteral("Gel run"));
    QTest::keyClick(titleEdit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return timer->GetTitleText() == QStringLiteral("Gel run"); }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(timer)->text(QAccessible::Name), QStringLiteral("Gel run"));
    const std::vector<Node> nodes = Walk(program.Frame());
    const bool renamedRow = std::any_of(nodes.begin(), nodes.end(), [](const Node& n) {
        return n.role == QAccessible::ListItem && n.name.startsWith(QStringLiteral("Gel run, "));
    });
    EXPECT_TRUE(renamedRow);
}

// The program's own dialogs are dialogs named by their titles, their fields
// named by the labels they show; the ribbon that F10 reaches has a name; the
// side bar's links are links named by their texts.
TEST_F(AccessibilityTest, DialogsTheRibbonAndLinksAreNamed)
{
    ClearEarlierQuit(); // the dialogs run their own loops
    Program program;
    ASSERT_TRUE(program.Open());
    const auto iface = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
    // The widget a field's name goes to: the editor that takes its focus.
    const auto editor = [](QWidget* w) {
        while (w && w->focusProxy())
            w = w->focusProxy();
        return w;
    };

    // Replicate Window, from the ribbon, read while it is up.
    QString role, name, field;
    bool templateText = false;
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            auto* dlg = dynamic_cast<CReplicateDlg*>(up);
            if (!dlg)
                return;
            role = QString::number(iface(dlg)->role());
            name = iface(dlg)->text(QAccessible::Name);
            field = iface(editor(dlg->GetDlgItem(IDC_REPLICATE_COUNT)))->text(QAccessible::Name);
            for (const Node& n : Walk(dlg))
                templateText |= n.name.contains(QStringLiteral("%d"));
            dlg->EndDialog(IDCANCEL);
        });
        program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_REPLICATE, 0);
        ASSERT_TRUE(probe.Acted());
    }
    EXPECT_EQ(role, QString::number(QAccessible::Dialog));
    EXPECT_EQ(name, QStringLiteral("Replicate Window"));
    EXPECT_EQ(field, QStringLiteral("Number of replicants (Max 99)"));
    EXPECT_FALSE(templateText) << "a name still holds the label's template";

    // Lap Settings, from the laps pane's strip.
    role.clear();
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            auto* dlg = dynamic_cast<CDialog*>(up);
            if (!dlg)
                return;
            role = QString::number(iface(dlg)->role());
            name = iface(dlg)->text(QAccessible::Name);
            dlg->EndDialog(IDCANCEL);
        });
        CLapContainer* laps = GetLapContainer();
        ASSERT_NE(laps, nullptr);
        CKestrumTabCtrl* tabs = program.Frame()->GetListsPane()->GetTabCtrl();
        tabs->SetActiveTab(tabs->GetTabIndex(laps));
        CWnd* settings = laps->GetStrip().FindEntry(ID_LAPS_SETTINGS)->m_pControl.get();
        ASSERT_TRUE(WaitFor([&] { return settings->isVisible(); }));
        QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
        ASSERT_TRUE(probe.Acted());
    }
    EXPECT_EQ(role, QString::number(QAccessible::Dialog));
    EXPECT_EQ(name, QStringLiteral("Lap Settings"));

    // F10 gives the ribbon the keys: it has a role and a name.
    ASSERT_TRUE(program.ShowActive());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame(), Qt::Key_F10);
    TestSupport::DeliverPosted();
    QWidget* ribbon = QApplication::focusWidget();
    ASSERT_EQ(ribbon, program.Frame()->GetRibbonBar());
    EXPECT_EQ(iface(ribbon)->role(), QAccessible::ToolBar);
    EXPECT_EQ(iface(ribbon)->text(QAccessible::Name), QStringLiteral("Ribbon"));
    QTest::keyClick(ribbon, Qt::Key_Escape);

    // A sheet without windows: the side bar shows its links.
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(WaitFor([&] {
        auto* none = dynamic_cast<CNoneBar*>(program.Frame()->GetSettingsPane()->GetShownBar());
        return none && none->isVisible();
    }));
    const std::vector<Node> nodes = Walk(program.Frame());
    for (const char* text : {"Download Converters", "Download Elements Databases"}) {
        const Node* link = Find(nodes, QAccessible::Link, QString::fromLatin1(text));
        ASSERT_NE(link, nullptr) << text;
        EXPECT_TRUE(link->iface->actionInterface() &&
                    link->iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << text;
    }
}

} // namespace AccessibilityTestFile
