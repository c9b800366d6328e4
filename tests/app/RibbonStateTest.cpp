// What the ribbon offers as the user sees it: a command that cannot act is
// shown disabled and does nothing from its button or its key, also while the
// print preview stands in front of the sheet.
#include "controls/BarBaseWnd.h"
#include "core/TimerModel.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

namespace RibbonStateTestFile {

using TestSupport::WaitFor;

namespace {

class RibbonStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AppProgram::UseTestDesktop("RibbonStateTest"); }
    static void TearDownTestSuite() { AppProgram::EndTestDesktop(); }

    void SetUp() override
    {
        m_program = std::make_unique<AppProgram>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->ShowActive());
        Frame()->resize(1280, 900); // wide enough for every panel of the ribbon
        ASSERT_TRUE(WaitFor([&] { return Frame()->GetRibbonBar()->width() == 1280; }));
    }
    void TearDown() override { m_program.reset(); }

    CMainFrame* Frame() const { return m_program->Frame(); }
    CRibbonElement* Element(unsigned id) const { return Frame()->GetRibbonBar()->FindByID(id); }
    size_t SheetWindows() const { return m_program->ActiveSheet()->Collection().GetWindows().size(); }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Count-downs added to the sheet, the last made current by a click on it.
    void AddCountDownsWithTheLastCurrent(int count, std::vector<CTimerWnd*>* timers)
    {
        for (int i = 0; i < count; ++i)
            timers->push_back(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN));
        ASSERT_TRUE(timers->front() && timers->back());
        TestSupport::DeliverPosted();
        CTimerWnd* last = timers->back();
        AppProgram::Click(last, QPoint(last->width() - 4, last->height() - 4));
        ASSERT_TRUE(WaitFor([&] { return Frame()->GetCurrentWindow() == last; }));
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* to = Focused();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key, mods);
        TestSupport::DeliverPosted();
    }
    // The ribbon's element as the user sees it once the idle update ran
    // (the program's idle pass, which waiting here does not reach).
    bool ShownEnabled(unsigned id, bool enabled) const
    {
        CRibbonElement* e = Element(id);
        return e && WaitFor([&] {
                   Frame()->OnIdleUpdateCmdUI();
                   return e->Control() && e->Control()->isEnabled() == enabled;
               });
    }

    // A category of the ribbon brought forward by a click on its tab.
    void ShowCategory(const QString& title) const
    {
        for (auto* tab : Frame()->GetRibbonBar()->findChildren<QAbstractButton*>("RibbonCategoryTab"))
            if (tab->text() == title) {
                AppProgram::Click(tab);
                return;
            }
        ADD_FAILURE() << "no ribbon tab " << title.toStdString();
    }
    // The menu of a ribbon button, dropped down below it as a click drops it.
    QMenu* DropDown(unsigned id) const
    {
        auto* button = qobject_cast<QToolButton*>(Element(id)->Control());
        if (!button || !button->menu() || !button->isVisible())
            return nullptr;
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        return WaitFor([&] { return button->menu()->isVisible(); }) ? button->menu() : nullptr;
    }
    // A colour of a colour button's palette clicked in its menu.
    void PickColour(unsigned id, const QString& name) const
    {
        QMenu* menu = DropDown(id);
        ASSERT_NE(menu, nullptr);
        for (auto* swatch : menu->findChildren<QToolButton*>("RibbonSwatch"))
            if (swatch->toolTip() == name) {
                AppProgram::Click(swatch);
                return;
            }
        ADD_FAILURE() << "no colour " << name.toStdString();
    }
    // An item of a ribbon button's menu clicked.
    void ChooseMenuItem(unsigned id, const QString& text) const
    {
        QMenu* menu = DropDown(id);
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                AppProgram::Click(menu, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }
    // The tab of the i-th sheet clicked.
    void ClickSheetTab(int index) const
    {
        auto* tabs = Frame()->findChild<QTabWidget*>("FrameTabs");
        ASSERT_NE(tabs, nullptr);
        QTabBar* bar = tabs->tabBar();
        AppProgram::Click(bar, bar->tabRect(index).center());
    }

    std::unique_ptr<AppProgram> m_program;
};

// The darkest grey of a check box's label as it is drawn.
int DarkestLabelGrey(QCheckBox* box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The label is to the right of the indicator.
    QStyleOptionButton option;
    option.initFrom(box);
    const int from = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, from); x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

// With no timer current, "Show Milliseconds" and "Show In Popup" cannot act:
// their labels are drawn in the disabled text's colour, as a disabled
// button's are, and take the normal colour again once a timer is current.
TEST_F(RibbonStateTest, ADisabledCheckBoxIsDrawnDisabled)
{
    for (unsigned id : {unsigned(ID_CHECK_SHOWMS), unsigned(ID_CHECK_SHOWINPOPUP)}) {
        ASSERT_TRUE(ShownEnabled(id, false)) << id;
    }
    auto* showMs = qobject_cast<QCheckBox*>(Element(ID_CHECK_SHOWMS)->Control());
    auto* inPopup = qobject_cast<QCheckBox*>(Element(ID_CHECK_SHOWINPOPUP)->Control());
    ASSERT_NE(showMs, nullptr);
    ASSERT_NE(inPopup, nullptr);
    const int disabledMs = DarkestLabelGrey(showMs), disabledPopup = DarkestLabelGrey(inPopup);

    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    ASSERT_TRUE(ShownEnabled(ID_CHECK_SHOWMS, true));
    ASSERT_TRUE(ShownEnabled(ID_CHECK_SHOWINPOPUP, true));
    const int enabledMs = DarkestLabelGrey(showMs), enabledPopup = DarkestLabelGrey(inPopup);
    // The disabled label is clearly lighter than the enabled one.
    EXPECT_GT(disabledMs, enabledMs + 40);
    EXPECT_GT(disabledPopup, enabledPopup + 40);
}

// The print preview stands in front of its sheet: while it is shown, the
// ribbon's commands of the sheet and of its windows are disabled and their
// keys do nothing, so that the sheet is not changed out of sight (and the
// preview does not go stale); once the preview is closed they are back.
TEST_F(RibbonStateTest, ThePrintPreviewLeavesTheSheetBehindItAlone)
{
    CTimerWnd* timer = m_program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(ShownEnabled(ID_BUTTON_PLAY, true));
    QTest::mouseClick(Element(ID_BUTTON_PLAY)->Control(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return timer->Model().GetState() == TIMER_PLAYING; }));
    ASSERT_TRUE(ShownEnabled(ID_BUTTON_PAUSE, true));

    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return Frame()->IsPreviewShown(); }));

    const unsigned sheetCommands[] = {
        ID_BUTTON_PAUSE,    ID_BUTTON_STOP,        ID_BUTTON_ADDCOUNTUP, ID_BUTTON_ADDCOUNTER, ID_BUTTON_ADDLEFT,
        ID_BUTTON_ADDRIGHT, ID_BUTTON_SHOWCURRENT, ID_BUTTON_REPLICATE,  ID_BUTTON_ALLTIMERS,  ID_BUTTON_ICONCOLOR};
    for (unsigned id : sheetCommands)
        EXPECT_TRUE(ShownEnabled(id, false)) << id;
    // The disabled buttons and the keys of the sheet's commands do nothing.
    QTest::mouseClick(Element(ID_BUTTON_PAUSE)->Control(), Qt::LeftButton);
    QTest::mouseClick(Element(ID_BUTTON_ADDCOUNTUP)->Control(), Qt::LeftButton);
    Key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier); // close without asking
    Key(Qt::Key_L, Qt::ControlModifier);                     // large layout
    Key(Qt::Key_D, Qt::ControlModifier);                     // show the current window
    TestSupport::DeliverPosted();
    EXPECT_EQ(SheetWindows(), 1u);
    EXPECT_EQ(timer->Model().GetState(), TIMER_PLAYING);
    EXPECT_EQ(m_program->ActiveSheet()->GetLayoutMode(), 1);
    EXPECT_EQ(Frame()->GetCurrentWindow(), nullptr);
    EXPECT_TRUE(Frame()->IsPreviewShown());

    auto* close =
        Frame()->GetPreview()->findChild<QToolButton*>(QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_CLOSE));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Frame()->IsPreviewShown(); }));
    EXPECT_TRUE(ShownEnabled(ID_BUTTON_PAUSE, true));
    EXPECT_TRUE(ShownEnabled(ID_BUTTON_ADDCOUNTUP, true));
    EXPECT_TRUE(ShownEnabled(ID_BUTTON_ADDLEFT, true));
    QTest::mouseClick(Element(ID_BUTTON_PAUSE)->Control(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return timer->Model().GetState() == TIMER_PAUSED; }));
}

// The print pane takes the side of the sheet's panes while the preview is
// shown: the ribbon's toggles of the settings and lists panes wait, disabled,
// and neither their click nor their key tip brings a pane beside the preview;
// closing the preview gives each pane back as it was before.
TEST_F(RibbonStateTest, ThePaneTogglesWaitBehindThePrintPreview)
{
    CRibbonBar* ribbon = Frame()->GetRibbonBar();
    for (int c = 0; c < ribbon->GetCategoryCount(); ++c)
        if (ribbon->GetCategoryName(c) == QStringLiteral("Kestrum Settings"))
            ribbon->SetActiveCategory(c);
    CDockablePane* settings = Frame()->GetSettingsPane();
    CDockablePane* lists = Frame()->GetListsPane();
    ASSERT_TRUE(settings->IsPaneVisible());
    ASSERT_TRUE(lists->IsPaneVisible());
    ASSERT_TRUE(ShownEnabled(ID_CHECK_WINDOWLIST, true));
    QTest::mouseClick(Element(ID_CHECK_WINDOWLIST)->Control(), Qt::LeftButton); // the lists pane hidden
    ASSERT_TRUE(WaitFor([&] { return !lists->IsPaneVisible(); }));

    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return Frame()->IsPreviewShown(); }));
    ASSERT_FALSE(settings->IsPaneVisible());
    for (unsigned id : {unsigned(ID_CHECK_SHOWPANE), unsigned(ID_CHECK_WINDOWLIST)})
        EXPECT_TRUE(ShownEnabled(id, false)) << id;
    QTest::mouseClick(Element(ID_CHECK_SHOWPANE)->Control(), Qt::LeftButton);
    ribbon->SendCommand(ID_CHECK_WINDOWLIST); // as a key tip does
    TestSupport::DeliverPosted();
    EXPECT_FALSE(settings->IsPaneVisible());
    EXPECT_FALSE(lists->IsPaneVisible());
    EXPECT_TRUE(Frame()->IsPreviewShown());

    auto* close =
        Frame()->GetPreview()->findChild<QToolButton*>(QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_CLOSE));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Frame()->IsPreviewShown(); }));
    EXPECT_TRUE(settings->IsPaneVisible());
    EXPECT_FALSE(lists->IsPaneVisible());
    EXPECT_TRUE(ShownEnabled(ID_CHECK_SHOWPANE, true));
    EXPECT_TRUE(ShownEnabled(ID_CHECK_WINDOWLIST, true));
    QTest::mouseClick(Element(ID_CHECK_WINDOWLIST)->Control(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return lists->IsPaneVisible(); }));
}

// Add Left and Add Right add to the sheet in front: with no sheet open they
// are disabled as every other command of a sheet is, and come back with a
// new sheet; the add counts beside them stay for the user to set.
TEST_F(RibbonStateTest, WithoutASheetTheAddButtonsAreDisabled)
{
    ASSERT_TRUE(ShownEnabled(ID_BUTTON_ADDLEFT, true));
    ASSERT_TRUE(ShownEnabled(ID_BUTTON_ADDRIGHT, true));
    Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0); // the new sheet closes without a question
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetActiveView() == nullptr; }));
    for (unsigned id : {unsigned(ID_BUTTON_ADDLEFT), unsigned(ID_BUTTON_ADDRIGHT), unsigned(ID_BUTTON_ADDCOUNTUP)})
        EXPECT_TRUE(ShownEnabled(id, false)) << id;
    EXPECT_TRUE(ShownEnabled(ID_SPIN_ADDLEFT, true));

    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return m_program->ActiveSheet() != nullptr; }));
    EXPECT_TRUE(ShownEnabled(ID_BUTTON_ADDLEFT, true));
    EXPECT_TRUE(ShownEnabled(ID_BUTTON_ADDRIGHT, true));
}

// Each sheet has its own background colour. The ribbon's Background Colors
// button shows the colour of the sheet in front, also of a sheet without
// windows, so that "Use Current Color As Default" keeps the colour of the
// sheet the user is on, not that of the sheet they were on before.
TEST_F(RibbonStateTest, TheBackgroundColourButtonShowsTheSheetInFront)
{
    constexpr COLORREF kLightRed = RGB(255, 20, 24), kYellow = RGB(255, 255, 49);
    CWimbrellTimerView* first = m_program->ActiveSheet();
    ASSERT_NE(first, nullptr);
    ShowCategory(QStringLiteral("Current Sheet"));
    PickColour(ID_BUTTON_BACKGROUNDCOLOR, QStringLiteral("Light Red"));
    ASSERT_EQ(first->GetBackgroundColor(), kLightRed);

    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return m_program->ActiveSheet() && m_program->ActiveSheet() != first; }));
    CWimbrellTimerView* second = m_program->ActiveSheet();
    const COLORREF fresh = second->GetBackgroundColor();
    ASSERT_NE(fresh, kLightRed);
    CRibbonElement* button = Element(ID_BUTTON_BACKGROUNDCOLOR);
    EXPECT_TRUE(WaitFor([&] { return button->GetColor() == fresh; }));
    PickColour(ID_BUTTON_BACKGROUNDCOLOR, QStringLiteral("Yellow"));
    ASSERT_EQ(second->GetBackgroundColor(), kYellow);
    EXPECT_EQ(first->GetBackgroundColor(), kLightRed);

    // Back to the first sheet, and forward again.
    ClickSheetTab(0);
    ASSERT_TRUE(WaitFor([&] { return m_program->ActiveSheet() == first; }));
    EXPECT_TRUE(WaitFor([&] { return button->GetColor() == kLightRed; }));
    ClickSheetTab(1);
    ASSERT_TRUE(WaitFor([&] { return m_program->ActiveSheet() == second; }));
    EXPECT_TRUE(WaitFor([&] { return button->GetColor() == kYellow; }));

    // The first sheet's colour becomes the colour of new sheets.
    ClickSheetTab(0);
    ASSERT_TRUE(WaitFor([&] { return m_program->ActiveSheet() == first; }));
    ChooseMenuItem(ID_BUTTON_BACKGROUNDCOLOR, QStringLiteral("Use Current Color As Default"));
    EXPECT_EQ(m_program->Settings().defaultBackground(), kLightRed);
    EXPECT_EQ(first->GetBackgroundColor(), kLightRed);
    EXPECT_EQ(second->GetBackgroundColor(), kYellow);
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] {
        return m_program->ActiveSheet() && m_program->ActiveSheet() != first && m_program->ActiveSheet() != second;
    }));
    EXPECT_EQ(m_program->ActiveSheet()->GetBackgroundColor(), kLightRed);
}

// A number typed into a ribbon field and left by a click on another tab of
// the ribbon takes effect, and the sheet keeps its current window: the focus
// that leaves the hidden field does not pass to a tool window of the sheet,
// which would become current, scroll into view and take the settings pane.
TEST_F(RibbonStateTest, AnotherTabLeavesTheCurrentWindowCurrent)
{
    // The user has been through the tabs before adding the windows.
    ShowCategory(QStringLiteral("Calculators"));
    ShowCategory(QStringLiteral("Kestrum Settings"));
    ShowCategory(QStringLiteral("Timers and Controls"));
    std::vector<CTimerWnd*> timers;
    ASSERT_NO_FATAL_FAILURE(AddCountDownsWithTheLastCurrent(3, &timers));

    ShowCategory(QStringLiteral("Calculators"));
    auto* field = qobject_cast<QLineEdit*>(Element(ID_SPIN_SIGDIGITS)->Control());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(WaitFor([&] { return field->isVisible(); }));
    AppProgram::Click(field);
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    AppProgram::Type(QStringLiteral("4"));
    ShowCategory(QStringLiteral("Kestrum Settings"));
    ASSERT_TRUE(WaitFor([&] { return !field->isVisible(); }));
    TestSupport::DeliverPosted();

    EXPECT_EQ(m_program->Settings().sigDigits(), 4);
    EXPECT_EQ(Frame()->GetCurrentWindow(), timers.back());
    CBarBaseWnd* bar = Frame()->GetSettingsPane()->GetShownBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTargetWnd(), timers.back());
    const QWidget* focus = QApplication::focusWidget();
    for (CTimerWnd* t : timers)
        EXPECT_FALSE(t != timers.back() && focus && t->isAncestorOf(focus));
}

// The settings pane hidden from the ribbon while a field of the current
// window's settings has the focus: the sheet keeps its current window, and
// the keys go back to it.
TEST_F(RibbonStateTest, HidingTheSettingsPaneLeavesTheCurrentWindowCurrent)
{
    std::vector<CTimerWnd*> timers;
    ASSERT_NO_FATAL_FAILURE(AddCountDownsWithTheLastCurrent(3, &timers));
    CBarBaseWnd* bar = Frame()->GetSettingsPane()->GetShownBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetTargetWnd(), timers.back());
    QLineEdit* field = nullptr;
    for (QLineEdit* e : bar->findChildren<QLineEdit*>())
        if (!field && e->isVisible() && e->isEnabled() && !e->isReadOnly())
            field = e;
    ASSERT_NE(field, nullptr);
    AppProgram::Click(field);
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));

    ShowCategory(QStringLiteral("Kestrum Settings"));
    ASSERT_TRUE(field->hasFocus());
    QWidget* toggle = Element(ID_CHECK_SHOWPANE)->Control();
    ASSERT_TRUE(WaitFor([&] { return toggle->isVisible(); }));
    AppProgram::Click(toggle);
    ASSERT_TRUE(WaitFor([&] { return !Frame()->GetSettingsPane()->IsPaneVisible(); }));
    TestSupport::DeliverPosted();

    EXPECT_EQ(Frame()->GetCurrentWindow(), timers.back());
    const QWidget* focus = QApplication::focusWidget();
    for (CTimerWnd* t : timers)
        EXPECT_FALSE(t != timers.back() && focus && t->isAncestorOf(focus));
    EXPECT_TRUE(WaitFor([&] {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == timers.back() || timers.back()->isAncestorOf(f));
    }));
}

} // namespace RibbonStateTestFile
