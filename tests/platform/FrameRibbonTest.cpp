// The ribbon built from a small table, clicked through real events.
#include "platform/framework/Ribbon.h"

#include "platform/drawing/StartWarmUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

enum : unsigned {
    kBig = 1001, kSplit = 1002, kSplitSub = 1003, kMenu = 1004, kMenuSubA = 1005, kMenuSubOff = 1006,
    kCheck = 1007, kList = 1008, kEdit = 1009, kColor = 1010, kSlot = 1011, kOff = 1012, kStyle = 1013,
};

RibbonDesc SmallTable()
{
    RibbonDesc d;
    d.appMenu = {Ribbon::Button(ID_FILE_NEW, "&New"), Ribbon::Button(ID_FILE_OPEN, "&Open...")};
    d.quickAccess = {ID_FILE_NEW};
    d.tabRow = {Ribbon::MenuButton(kStyle, "Style", {Ribbon::Button(215, "Blue"), Ribbon::Button(216, "Black")}),
                Ribbon::Button(ID_HELP_FINDER, "?")};
    RibbonCategoryDesc home{"Home", {}};
    home.panels.push_back({"Actions",
                           {Ribbon::LargeButton(kBig, "Big"),
                            Ribbon::SplitButton(kSplit, "Split", {Ribbon::Button(kSplitSub, "Sub"), Ribbon::Separator(),
                                                                   Ribbon::Label("Just a label")}),
                            Ribbon::MenuButton(kMenu, "Menu",
                                               {Ribbon::Button(kMenuSubA, "A"), Ribbon::Button(kMenuSubOff, "Off")}, {},
                                               false),
                            Ribbon::Button(kOff, "Off"), Ribbon::CheckBox(kCheck, "Check && &Box")}});
    home.panels.push_back({"Values",
                           {Ribbon::ComboBox(kList, "List", 100, {{"one", 0x10001}, {"two", 0x20002}}),
                            Ribbon::Edit(kEdit, "Count", 40, 1, 25), Ribbon::Custom(kSlot, 80),
                            Ribbon::SplitButton(ID_FILE_NEW, "New", {})}});
    home.panels.push_back({"Colour",
                           {Ribbon::ColorButton(kColor, "Colour", {{"Red", RGB(139, 0, 0)}, {"Blue", RGB(90, 90, 189)}},
                                                "Palette", "No Color", RGB(255, 255, 255), "More Colors...")}});
    d.categories = {home, RibbonCategoryDesc{"Other", {{"Empty", {Ribbon::Label("Nothing here")}}}}};
    return d;
}

// What the route answers: everything is handled; kOff and kMenuSubOff are
// disabled; kCheck is checked while `checked`.
struct Route {
    std::vector<unsigned> sent;
    bool checked = false;
    void Wire(CRibbonBar& bar)
    {
        bar.SetCommandSink([this](unsigned id) {
            sent.push_back(id);
            if (id == kCheck) checked = !checked;
        });
        bar.SetStateQuery([this](CCmdUI& ui) {
            if (ui.m_nID == kOff || ui.m_nID == kMenuSubOff) ui.Enable(false);
            if (ui.m_nID == kCheck) ui.SetCheck(checked);
            if (ui.m_nID == 215) ui.SetRadio(true);
        });
        bar.UpdateStates();
    }
};

QToolButton* ButtonOf(CRibbonBar& bar, unsigned id) { return qobject_cast<QToolButton*>(bar.FindByID(id)->GetWidget()); }

QAction* ActionIn(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

TEST(RibbonBar, ButtonsAndMenusSendTheirIdsAndShowHandlerStates)
{
    CRibbonBar bar(SmallTable());
    Route route;
    route.Wire(bar);
    bar.resize(900, 140);
    bar.show();

    QTest::mouseClick(ButtonOf(bar, kBig), Qt::LeftButton);
    QTest::mouseClick(ButtonOf(bar, kSplit), Qt::LeftButton, {}, QPoint(5, 5)); // the button half
    QTest::mouseClick(ButtonOf(bar, kOff), Qt::LeftButton);                    // disabled: nothing
    EXPECT_FALSE(ButtonOf(bar, kOff)->isEnabled());
    bar.SendCommand(kOff);                                                       // nor by code

    QMenu* split = ButtonOf(bar, kSplit)->menu();
    split->popup(QPoint(0, 0));
    ASSERT_NE(ActionIn(split, "Sub"), nullptr);
    EXPECT_FALSE(ActionIn(split, "Just a label")->isEnabled());
    ActionIn(split, "Sub")->trigger();
    split->close();

    QMenu* menu = ButtonOf(bar, kMenu)->menu();
    menu->popup(QPoint(0, 0));
    EXPECT_TRUE(ActionIn(menu, "A")->isEnabled());
    EXPECT_FALSE(ActionIn(menu, "Off")->isEnabled());
    ActionIn(menu, "A")->trigger();
    menu->close();

    QMenu* style = ButtonOf(bar, kStyle)->menu();
    style->popup(QPoint(0, 0));
    EXPECT_TRUE(ActionIn(style, "Blue")->isChecked());
    EXPECT_FALSE(ActionIn(style, "Black")->isChecked());
    style->close();

    EXPECT_EQ(route.sent, (std::vector<unsigned>{kBig, kSplit, kSplitSub, kMenuSubA}));
}

TEST(RibbonBar, CheckBoxShowsTheUpdateHandlersStateNotTheClick)
{
    CRibbonBar bar(SmallTable());
    Route route;
    route.Wire(bar);
    bar.show();
    auto* box = qobject_cast<QCheckBox*>(bar.FindByID(kCheck)->GetWidget());
    ASSERT_NE(box, nullptr);
    // The box shows "Check & Box": one literal ampersand, no mnemonic.
    EXPECT_EQ(box->text(), "Check && Box");
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_EQ(route.sent, std::vector<unsigned>{kCheck});
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(bar.FindByID(kCheck)->IsChecked());

    // A handler that refuses the change keeps the box as it was.
    bar.SetCommandSink([](unsigned) {});
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
}

TEST(RibbonBar, ListsEditsAndCustomSlots)
{
    CRibbonBar bar(SmallTable());
    Route route;
    route.Wire(bar);
    bar.show();

    CRibbonElement* list = bar.FindByID(kList);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_TRUE(list->SelectItemByData(0x20002)); // by code: no command
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_TRUE(route.sent.empty());
    auto* combo = list->GetWidget()->findChild<QComboBox*>();
    emit combo->activated(0); // what a pick in the drop-down does
    combo->setCurrentIndex(0);
    EXPECT_EQ(route.sent, std::vector<unsigned>{kList});
    EXPECT_EQ(list->GetItemData(list->GetCurSel()), 0x10001);
    EXPECT_FALSE(list->SelectItem(5));

    CRibbonElement* edit = bar.FindByID(kEdit);
    edit->SetEditText("24");
    auto spins = edit->GetWidget()->findChildren<QToolButton*>("RibbonSpin");
    ASSERT_EQ(spins.size(), 2);
    QToolButton* up = spins[0]->property("step").toInt() > 0 ? spins[0] : spins[1];
    QToolButton* down = up == spins[0] ? spins[1] : spins[0];
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton); // stays at the top of the range
    EXPECT_EQ(edit->GetEditText(), "25");
    edit->SetEditText("1");
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(edit->GetEditText(), "1");
    auto* line = edit->GetWidget()->findChild<QLineEdit*>();
    line->setText("30"); // typed text is the handler's to judge
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(edit->GetEditText(), "30");
    EXPECT_EQ(route.sent, (std::vector<unsigned>{kList, kEdit, kEdit, kEdit, kEdit}));

    auto* slider = new QWidget;
    bar.FindByID(kSlot)->SetCustomWidget(slider);
    EXPECT_TRUE(bar.FindByID(kSlot)->GetWidget()->isAncestorOf(slider));
    bar.SetStateQuery([](CCmdUI& ui) { ui.Enable(ui.m_nID != kSlot); });
    bar.UpdateStates();
    EXPECT_FALSE(slider->isEnabled());
}

// A second category's widgets are made when it is first shown: what was
// set before (list items, edit text, colour, a custom widget) and the
// handlers' present states are what it shows, and its elements work.
TEST(RibbonBar, LaterCategoryIsMadeWhenFirstShownWithItsStateAndValues)
{
    RibbonDesc d = SmallTable();
    RibbonCategoryDesc later{"Later", {}};
    later.panels.push_back({"Everything",
                            {Ribbon::LargeButton(kBig, "Big"), Ribbon::Button(kOff, "Off"),
                             Ribbon::CheckBox(kCheck, "Check"), Ribbon::ComboBox(kList, "List", 100),
                             Ribbon::Edit(kEdit, "Count", 40, 1, 25), Ribbon::Custom(kSlot, 80),
                             Ribbon::ColorButton(kColor, "Colour", {}, {}, "None", RGB(255, 255, 255), {})}});
    d.categories = {RibbonCategoryDesc{"Home", {{"Empty", {Ribbon::Label("Nothing here")}}}}, later};
    CRibbonBar bar(d);
    Route route;
    route.checked = true;
    route.Wire(bar);
    bar.resize(900, 140);
    bar.show();
    ASSERT_TRUE(bar.IsCategoryBuilt(0));
    ASSERT_FALSE(bar.IsCategoryBuilt(1));

    // Not made yet: the states are the handlers' and the values are kept.
    EXPECT_TRUE(bar.FindByID(kCheck)->IsChecked());
    EXPECT_FALSE(bar.FindByID(kOff)->IsEnabled());
    CRibbonElement* list = bar.FindByID(kList);
    list->AddItem("one", 1);
    list->AddItem("two", 2);
    EXPECT_TRUE(list->SelectItemByData(2));
    EXPECT_EQ(list->GetCurSel(), 1);
    bar.FindByID(kEdit)->SetEditText("7");
    EXPECT_EQ(bar.FindByID(kEdit)->GetEditText(), "7");
    bar.FindByID(kColor)->SetColor(RGB(139, 0, 0));
    auto* slider = new QLabel("slider");
    bar.FindByID(kSlot)->SetCustomWidget(slider);
    EXPECT_FALSE(slider->isVisible());
    route.checked = false; // changed while the category is hidden
    EXPECT_FALSE(bar.FindByID(kCheck)->IsChecked());
    ASSERT_FALSE(bar.IsCategoryBuilt(1));

    // Shown by a click on its tab.
    auto tabs = bar.findChildren<QToolButton*>("RibbonCategoryTab");
    ASSERT_EQ(tabs.size(), 2);
    QTest::mouseClick(tabs[1], Qt::LeftButton);
    ASSERT_TRUE(bar.IsCategoryBuilt(1));
    EXPECT_EQ(bar.GetActiveCategory(), 1);
    auto* box = qobject_cast<QCheckBox*>(bar.FindByID(kCheck)->GetWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(ButtonOf(bar, kOff)->isEnabled());
    auto* combo = list->GetWidget()->findChild<QComboBox*>();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(bar.FindByID(kEdit)->GetWidget()->findChild<QLineEdit*>()->text(), "7");
    EXPECT_EQ(bar.FindByID(kColor)->GetColor(), RGB(139, 0, 0));
    EXPECT_TRUE(bar.FindByID(kSlot)->GetWidget()->isAncestorOf(slider));
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isVisible(); }, 5000));

    QTest::mouseClick(ButtonOf(bar, kBig), Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(route.sent, (std::vector<unsigned>{kBig, kCheck}));
    // "&&" is a plain "&" on a check box, not an access letter.
    bar.FindByID(kCheck)->SetText("Lists && Laps");
    EXPECT_EQ(box->text(), "Lists && Laps");
    EXPECT_TRUE(box->shortcut().isEmpty());
}

TEST(RibbonBar, GlyphImagesAreDrawnAtTheSizeAskedForAndDimmedWhenDisabled)
{
    const QColor teal(0x0E, 0x7C, 0x86);
    const QIcon icon = Ribbon::GlyphIcon("M", teal);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 32}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_EQ(QColor(image.pixel(size / 2, 2)).rgb(), teal.rgb()) << size; // the square above the glyph
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;                       // a rounded corner
    }
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_NE(QColor(disabled.pixel(16, 2)).rgb(), teal.rgb());
}

// During a start the images of the first category's buttons are drawn on a
// second thread while the ribbon is made, and shown as the main thread
// would have drawn them; an image the main thread has drawn already is not
// drawn again.
TEST(RibbonBar, GlyphImagesOfAStartAreDrawnBesideTheRibbonAsTheyWouldBeHere)
{
    const QColor teal(0x0E, 0x7C, 0x86), red(200, 40, 40);
    const QImage bigHere = Ribbon::GlyphIcon("Bg", teal).pixmap(32).toImage();
    const QImage smallHere = Ribbon::GlyphIcon("\u25B6", red).pixmap(16).toImage();
    const QImage shownHere = Ribbon::GlyphIcon("S", red).pixmap(16).toImage();
    Ribbon::ForgetIconsDrawnAheadForTesting();

    RibbonDesc d = SmallTable();
    const QIcon shown = Ribbon::GlyphIcon("S", red);
    ASSERT_TRUE(shown.pixmap(16).toImage() == shownHere);
    d.categories[0].panels[0].items = {Ribbon::LargeButton(kBig, "Big", Ribbon::GlyphIcon("Bg", teal)),
                                       Ribbon::Button(kOff, "Off", Ribbon::GlyphIcon("\u25B6", red)),
                                       Ribbon::Button(kCheck, "Shown", shown)};
    CStartWarmUp warmUp;
    CRibbonBar bar(d);
    warmUp.Wait();
    // Two were drawn on the second thread; the third was the main thread's already.
    EXPECT_EQ(Ribbon::IconsDrawnAheadWaiting(), 2);

    bar.resize(900, 140);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([] { return Ribbon::IconsDrawnAheadWaiting() == 0; }, 5000));
    EXPECT_TRUE(ButtonOf(bar, kBig)->icon().pixmap(32).toImage() == bigHere);
    EXPECT_TRUE(ButtonOf(bar, kOff)->icon().pixmap(16).toImage() == smallHere);
    EXPECT_TRUE(ButtonOf(bar, kCheck)->icon().pixmap(16).toImage() == shownHere);
    Ribbon::ForgetIconsDrawnAheadForTesting();
}

TEST(RibbonBar, ColourButtonPaletteAutomaticAndMoreColours)
{
    CRibbonBar bar(SmallTable());
    Route route;
    route.Wire(bar);
    bar.show();
    CRibbonElement* colour = bar.FindByID(kColor);
    EXPECT_TRUE(colour->IsAutomaticColor());
    EXPECT_EQ(colour->GetColor(), RGB(255, 255, 255));

    QMenu* menu = ButtonOf(bar, kColor)->menu();
    menu->popup(QPoint(0, 0));
    auto swatches = menu->findChildren<QToolButton*>("RibbonSwatch");
    ASSERT_EQ(swatches.size(), 2);
    EXPECT_EQ(swatches[1]->toolTip(), "Blue");
    QTest::mouseClick(swatches[1], Qt::LeftButton);
    EXPECT_EQ(colour->GetColor(), RGB(90, 90, 189));
    EXPECT_FALSE(colour->IsAutomaticColor());

    CRibbonBar::SetColorDialogForTesting([](QColor* c) {
        *c = QColor(1, 2, 3);
        return true;
    });
    menu->popup(QPoint(0, 0));
    menu->findChild<QAction*>("RibbonMoreColors")->trigger();
    CRibbonBar::SetColorDialogForTesting(nullptr);
    EXPECT_EQ(colour->GetColor(), RGB(1, 2, 3));

    menu->popup(QPoint(0, 0));
    menu->findChild<QAction*>("RibbonAutomaticColor")->trigger();
    EXPECT_TRUE(colour->IsAutomaticColor());
    EXPECT_EQ(route.sent, (std::vector<unsigned>{kColor, kColor, kColor}));
}

TEST(RibbonBar, ApplicationMenuRecentDocumentsAndQuickAccess)
{
    CRibbonBar bar(SmallTable());
    Route route;
    route.Wire(bar);
    bar.show();
    bar.SetRecentFiles({"a.kest", "b.kest"});
    QTest::mouseClick(bar.ApplicationButton(), Qt::LeftButton);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* second = popup->findChild<QToolButton*>("RibbonRecent1");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->text().endsWith("b.kest"));
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    auto* quick = bar.findChild<QToolButton*>("RibbonQuickAccess");
    ASSERT_NE(quick, nullptr);
    // The panel's element comes first; the quick-access copy shares its id.
    CRibbonElement* panelNew = bar.FindByID(ID_FILE_NEW);
    EXPECT_NE(panelNew->GetWidget(), quick);
    panelNew->RemoveAllSubItems();
    panelNew->AddSubItem(Ribbon::Label("No Recent Files"));
    QMenu* menu = qobject_cast<QToolButton*>(panelNew->GetWidget())->menu();
    menu->popup(QPoint(0, 0));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    menu->close();
    QTest::mouseClick(quick, Qt::LeftButton);
    EXPECT_EQ(route.sent, (std::vector<unsigned>{ID_FILE_MRU_FILE1 + 1, ID_FILE_NEW}));

    EXPECT_EQ(bar.GetCategoryCount(), 2);
    bar.SetActiveCategory(1);
    EXPECT_EQ(bar.GetActiveCategory(), 1);
    EXPECT_EQ(bar.GetCategoryName(1), "Other");
}

#include "platform/framework/RibbonKeyTips.h"

// Tips given in the table stay; the others come from the access letter, a
// word's first letter, any letter, then a letter and a digit; no tip is
// another's start.
TEST(RibbonKeyTips, ChosenTipsNeverClash)
{
    std::vector<KeyTipSlot> entries = {
        {"Count Up", "1"},       // given
        {"Save &As...", ""},     // access letter
        {"Show Active", ""},     // S taken by nobody yet, but "A" is: S
        {"Sort Windows", ""},    // S taken: W
        {"Swsw", ""},            // S and W taken: nothing else in it
        {"?", ""},               // no letter at all
        {"Zoom", "z1"},          // given, in lower case; Z2 and Z3 do not clash with it
        {"Zed", ""},             // Z would be the start of Z1: E
    };
    AssignKeyTips(entries);
    const QStringList expected = {"1", "A", "S", "W", "Z2", "Z3", "Z1", "E"};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].tip, expected[static_cast<int>(i)]) << entries[i].text.toStdString();
}
