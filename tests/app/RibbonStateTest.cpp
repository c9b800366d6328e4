// What the ribbon offers as the user sees it: a command that cannot act is
// shown disabled and does nothing from its button or its key, also while the
// print preview stands in front of the sheet.
#include "core/TimerModel.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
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

} // namespace RibbonStateTestFile
