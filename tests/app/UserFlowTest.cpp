// The program as a user drives it: the real main frame, its sheets and panes,
// with dialogs and message boxes answered through the test hooks.
#include "app/KestrumProgram.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "controls/BarBaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WindowTypes.h"
#include "timers/TimerWnd.h"

#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace UserFlowTestFile {

using TestSupport::WaitFor;

namespace {

class Program : public AppProgram {
public:
    int ShownBar() const
    {
        CBarBaseWnd* bar = Frame()->GetSettingsPane()->GetShownBar();
        return bar ? bar->GetDlgCtrlID() : -1;
    }
};

class UserFlowTest : public ::testing::Test {
protected:
    void SetUp() override { AppProgram::UseTestDesktop("instance-flow"); }
    void TearDown() override { AppProgram::EndTestDesktop(); }
};

} // namespace

// A closed window's settings never stay in the pane: its neighbour's bar
// takes over, and with no window left (or on an empty sheet) the empty bar.
TEST_F(UserFlowTest, SettingsPaneFollowsClosedWindowsAndEmptySheets)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* up = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* down = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(up && down);
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == down->GetSettingsBarId(); }));
    const int upBar = up->GetSettingsBarId();
    ASSERT_NE(upBar, down->GetSettingsBarId());

    sheet->CloseWindow(down);
    EXPECT_EQ(program.ShownBar(), upBar);
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), up);

    // A new, empty sheet shows the empty bar, not the other sheet's timer.
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != sheet; }));
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == BAR_NONE; }));
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), nullptr);

    // Back on the first sheet, its last window closed.
    program.Frame()->MDIActivate(sheet->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == upBar; }));
    sheet->CloseWindow(up);
    EXPECT_EQ(program.ShownBar(), BAR_NONE);
}

// A click on a window's close button asks first, as Ctrl+W does: Cancel keeps
// the window (a running timer is never lost to a stray click), OK closes it.
TEST_F(UserFlowTest, CloseButtonAsksBeforeClosing)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Gel", 1);
    program.Frame()->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return t->GetCloseButton()->isVisible(); }));

    hooks.answers = {IDCANCEL};
    QTest::mouseClick(t->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return hooks.boxes.size() == 1; }));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(sheet->Collection().GetCount(), 1);
    EXPECT_TRUE(hooks.boxes[0].contains("count up timer")) << hooks.boxes[0].toStdString();
    EXPECT_TRUE(hooks.boxes[0].contains("Gel"));

    hooks.answers = {IDOK};
    QTest::mouseClick(t->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return sheet->Collection().GetCount() == 0; }));
    EXPECT_EQ(hooks.boxes.size(), 2);
}

} // namespace UserFlowTestFile
