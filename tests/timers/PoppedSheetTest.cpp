// The popped window of a real sheet in the program: the ribbon's "Show In
// Popup" and "Display Popup", the window menu, membership, order and
// visibility kept with the sheet file, and windows closed under it.
#include "controls/ToolTipCtrl.h"
#include "platform/framework/Doc.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/PoppedWindowAdapter.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerSheetWiring.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ShellProgram.h"
#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

struct Program : ShellProgram {
    using ShellProgram::ShellProgram;
    // A new timer from the ribbon; it is the sheet's newest window.
    CTimerWnd* AddTimer(UINT command, const char* title)
    {
        Command(command);
        const auto& windows = view()->Collection().GetWindows();
        auto* t = windows.empty() ? nullptr : dynamic_cast<CTimerWnd*>(windows.back());
        if (t) {
            t->SetTitleText(title, 1);
            view()->SetCurrentWindow(t);
        }
        return t;
    }
};

CPoppedWnd* PoppedOf(CWimbrellTimerView* view)
{
    auto* adapter = dynamic_cast<CSheetPoppedWindow*>(view->GetPoppedWindow());
    return adapter ? &adapter->Window() : nullptr;
}

QStringList RowTitles(CPoppedWnd* popped)
{
    QStringList out;
    for (int i = 0; i < popped->GetEntryCount(); ++i)
        out << (popped->Entry(i).wnd ? popped->Entry(i).wnd->GetTitleText() : QStringLiteral("<gone>"));
    return out;
}

class PoppedSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        RegisterTimerWindows(settings, ConnectTimerToSheet);
        InstallTimerLoadHooks();
        InstallSheetPoppedWindows();
    }
    void TearDown() override
    {
        SetSheetPoppedWindowMaker({});
        SetSheetLoadHooks({});
        WndFactory::ClearRegistrations();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }

    CAppSettings settings; // the programs' and their timers'
};

} // namespace

TEST_F(PoppedSheetTest, RibbonCommandsToggleMembershipAndDisplay)
{
    Program program(settings);
    CWimbrellTimerView* view = program.view();
    ASSERT_NE(view, nullptr);
    CPoppedWnd* popped = PoppedOf(view);
    ASSERT_NE(popped, nullptr);
    EXPECT_FALSE(popped->isVisible()); // made hidden with the sheet
    EXPECT_TRUE(popped->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popped->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP, "Stirring");
    ASSERT_NE(t, nullptr);
    view->GetSheetDocument()->SetModifiedFlag(false);
    program.Command(ID_CHECK_SHOWINPOPUP);
    EXPECT_TRUE(view->IsInPoppedWindow(t));
    EXPECT_TRUE(t->m_bInPopup);
    EXPECT_TRUE(view->IsPoppedVisible());
    EXPECT_TRUE(view->GetSheetDocument()->IsModified());
    ASSERT_EQ(popped->GetEntryCount(), 1);
    EXPECT_EQ(popped->GetWindowRect().Height(), PoppedHeight(1));

    program.Command(ID_CHECK_SHOWINPOPUP);
    EXPECT_FALSE(view->IsInPoppedWindow(t));
    EXPECT_FALSE(t->m_bInPopup);
    EXPECT_EQ(popped->GetEntryCount(), 0);

    // Display Popup hides and shows the window, whatever it holds.
    program.Command(ID_CHECK_DISPLAYPOPUP);
    EXPECT_FALSE(view->IsPoppedVisible());
    program.Command(ID_CHECK_DISPLAYPOPUP);
    EXPECT_TRUE(view->IsPoppedVisible());

    // The window's own menu item does the same as the ribbon's.
    t->SendMessage(WM_COMMAND, ID_SHOW_IN_POPUP, 0);
    EXPECT_TRUE(view->IsInPoppedWindow(t));

    // A window that may not pop stays out, and the command is disabled for it.
    CTimerWnd* fixed = program.AddTimer(ID_BUTTON_ADDALARM, "Fixed");
    ASSERT_NE(fixed, nullptr);
    fixed->m_bCanPop = 0;
    program.Command(ID_CHECK_SHOWINPOPUP);
    EXPECT_FALSE(view->IsInPoppedWindow(fixed));
    CCmdUI ui(ID_CHECK_SHOWINPOPUP);
    EXPECT_TRUE(view->OnCmdMsg(ID_CHECK_SHOWINPOPUP, CmdCode::UpdateUI, &ui));
    EXPECT_FALSE(ui.IsEnabled());

    // The caption follows the document's title without ".kest".
    view->GetSheetDocument()->SetTitle(QStringLiteral("Cultures.kest"));
    EXPECT_EQ(popped->Title(), "Cultures");

    // No room for another row: a balloon under the popped window, nothing added.
    Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, PoppedHeight(1) + POPPED_ROW_HEIGHT - 1));
    CTimerWnd* extra = program.AddTimer(ID_BUTTON_ADDCOUNTUP, "Extra");
    program.Command(ID_CHECK_SHOWINPOPUP);
    EXPECT_FALSE(view->IsInPoppedWindow(extra));
    const CCustomToolTipCtrl& tip = program.frame()->GetTrackingToolTip();
    EXPECT_TRUE(tip.IsTipVisible());
    EXPECT_EQ(tip.GetShownTitle(), "Popup Full!");
    EXPECT_EQ(tip.GetShownText(), "No more room to add more popups!");
    EXPECT_EQ(tip.GetTipOwner(), popped);
}

TEST_F(PoppedSheetTest, MembershipOrderAndVisibilityComeBackWithTheSheet)
{
    const QString path = TestSupport::ScratchDir() + "/popped.kest";
    CRect savedRect;
    {
        Program program(settings);
        CWimbrellTimerView* view = program.view();
        ASSERT_NE(view, nullptr);
        CTimerWnd* a = program.AddTimer(ID_BUTTON_ADDCOUNTUP, "A");
        program.Command(ID_CHECK_SHOWINPOPUP);
        CTimerWnd* b = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN, "B");
        program.Command(ID_CHECK_SHOWINPOPUP);
        program.AddTimer(ID_BUTTON_ADDALARM, "C"); // never shown in it
        ASSERT_TRUE(a && b);
        // A out and in again: B first.
        view->SetCurrentWindow(a);
        program.Command(ID_CHECK_SHOWINPOPUP);
        program.Command(ID_CHECK_SHOWINPOPUP);
        ASSERT_EQ(RowTitles(PoppedOf(view)), (QStringList{"B", "A"}));
        PoppedOf(view)->SetWindowPos(nullptr, 300, 200, 260, 10, SWP_NOZORDER | SWP_NOACTIVATE);
        PoppedOf(view)->FitToWorkArea();
        savedRect = view->GetPoppedRect();
        ASSERT_TRUE(view->GetSheetDocument()->OnSaveDocument(path));
    }
    {
        Program program(settings);
        CDocument* doc = program.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CWimbrellTimerView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        CPoppedWnd* popped = PoppedOf(view);
        ASSERT_NE(popped, nullptr);
        EXPECT_EQ(RowTitles(popped), (QStringList{"B", "A"}));
        EXPECT_EQ(popped->Entry(0).index, 0);
        EXPECT_EQ(popped->Entry(1).index, 1);
        EXPECT_TRUE(popped->isVisible());
        EXPECT_EQ(view->GetPoppedRect(), savedRect);
        EXPECT_EQ(popped->Title(), "popped");
        EXPECT_FALSE(doc->IsModified());

        // Hidden when saved: hidden when opened.
        program.Command(ID_CHECK_DISPLAYPOPUP);
        ASSERT_TRUE(doc->OnSaveDocument(path));
    }
    Program program(settings);
    CDocument* doc = program.app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CWimbrellTimerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(PoppedOf(view)->GetEntryCount(), 2);
    EXPECT_FALSE(view->IsPoppedVisible());
}

TEST_F(PoppedSheetTest, ClosingWindowsAndTheSheetLeavesNoMirrorBehind)
{
    Program program(settings);
    CWimbrellTimerView* view = program.view();
    ASSERT_NE(view, nullptr);
    CTimerWnd* a = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN, "A");
    program.Command(ID_CHECK_SHOWINPOPUP);
    CTimerWnd* b = program.AddTimer(ID_BUTTON_ADDCOUNTUP, "B");
    program.Command(ID_CHECK_SHOWINPOPUP);
    ASSERT_TRUE(a && b);
    CPoppedWnd* popped = PoppedOf(view);
    a->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);

    // Closed from its own close command (the question answered OK): its row
    // goes, the other moves up.
    const MessageBoxHook previous = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    a->SendMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return view->Collection().GetCount() == 1; }));
    ASSERT_EQ(RowTitles(popped), (QStringList{"B"}));
    EXPECT_EQ(popped->Entry(0).index, 0);
    EXPECT_EQ(popped->GetWindowRect().Height(), PoppedHeight(1));
    popped->repaint();
    EXPECT_FALSE(popped->grab().isNull());
    TestSupport::RunEventsFor(300); // ticks of the closed timer would reach a dangling mirror

    // Closing the sheet destroys the popped window with its rows.
    QPointer<CPoppedWnd> alive(popped);
    QPointer<CTimerWnd> mirrored(b);
    view->ClearModified(); // no save question
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return alive.isNull(); }));
    EXPECT_TRUE(mirrored.isNull() || !mirrored->m_bInPopup);
    SetMessageBoxHook(previous);
}
