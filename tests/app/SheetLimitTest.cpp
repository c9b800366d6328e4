// Sheets at their window limit, as the user meets it: copies of Replicate
// Window that pass the limit.
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/ReplicateDlg.h"
#include "shell/WindowTypes.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

namespace SheetLimitTestFile {

using TestSupport::WaitFor;

namespace {

class SheetLimitTest : public ::testing::Test {
protected:
    void SetUp() override { AppProgram::UseTestDesktop("instance-limit"); }
    void TearDown() override { AppProgram::EndTestDesktop(); }
};

// Count-up timers added from the ribbon until the sheet holds `count` windows.
bool FillSheet(AppProgram& program, int count)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    while (sheet && sheet->Collection().GetCount() < count)
        if (!program.AddTimer(ID_BUTTON_ADDCOUNTUP))
            return false;
    return sheet && sheet->Collection().GetCount() == count;
}

// Replicate Window from the ribbon, answered in its dialog: `moves` presses
// of the Down key in the sheet list, then "Replicate!".
bool Replicate(AppProgram& program, int moves)
{
    bool replicated = false;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
        auto* dlg = dynamic_cast<CReplicateDlg*>(up);
        CWnd* sheets = dlg ? dlg->GetDlgItem(IDC_REPLICATE_SHEET) : nullptr;
        CWnd* ok = dlg ? dlg->GetDlgItem(IDOK) : nullptr;
        if (!sheets || !ok)
            return;
        QWidget* list = sheets->focusProxy() ? sheets->focusProxy() : sheets;
        list->setFocus();
        for (int i = 0; i < moves; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        replicated = true;
        QTest::mouseClick(ok->focusProxy() ? ok->focusProxy() : ok, Qt::LeftButton);
    });
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_REPLICATE, 0);
    return probe.Acted() && !probe.Rescued() && replicated;
}

} // namespace

// Copies into another sheet that reach its limit: the user is told how many
// were made, and those that were made are shown as any copies into another
// sheet are: that sheet comes forward with the first copy current.
TEST_F(SheetLimitTest, CopiesIntoAnotherSheetUpToItsLimitAreShown)
{
    UiHooks hooks;
    SetDialogHook({}); // the dialog runs its own loop
    ClearEarlierQuit();
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    program.Settings().setReplicateCount(5);
    CWimbrellTimerView* from = program.ActiveSheet();
    QPointer<CTimerWnd> source = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(source);
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != from; }));
    CWimbrellTimerView* to = program.ActiveSheet();
    ASSERT_TRUE(FillSheet(program, kMaxSheetWindows - 2));
    program.Frame()->MDIActivate(from->GetParentFrame());
    ASSERT_TRUE(
        WaitFor([&] { return program.ActiveSheet() == from && program.Frame()->GetCurrentWindow() == source; }));

    ASSERT_TRUE(Replicate(program, 1)); // the second sheet
    TestSupport::DeliverPosted();

    EXPECT_EQ(hooks.boxes, QStringList{"Only 2 replicants could be created because there are too many windows!"});
    ASSERT_EQ(to->Collection().GetCount(), kMaxSheetWindows);
    EXPECT_EQ(from->Collection().GetCount(), 1);
    auto* first = dynamic_cast<CTimerWnd*>(to->Collection().GetWindows()[kMaxSheetWindows - 2]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(program.ActiveSheet(), to);
    EXPECT_EQ(to->GetCurrentWindow(), first);
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), first);
    EXPECT_TRUE(to->rect().intersects(QRect(first->mapTo(to, QPoint()), first->size())));
}

// Copies into the same sheet that reach its limit are scrolled into view,
// as copies below the limit are.
TEST_F(SheetLimitTest, CopiesUpToTheLimitOfTheSameSheetAreScrolledTo)
{
    UiHooks hooks;
    SetDialogHook({});
    ClearEarlierQuit();
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    program.Settings().setReplicateCount(5);
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_TRUE(FillSheet(program, kMaxSheetWindows - 3));
    auto* source = dynamic_cast<CTimerWnd*>(sheet->Collection().GetWindows()[0]);
    ASSERT_NE(source, nullptr);
    // The first window, at the top, is current and shown.
    sheet->ScrollToWindow(source, SCROLL_ACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == source; }));
    ASSERT_EQ(sheet->GetScrollPosition().y, 0);

    ASSERT_TRUE(Replicate(program, 0));
    ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }));
    TestSupport::DeliverPosted();

    EXPECT_EQ(hooks.boxes, QStringList{"Only 3 replicants could be created because there are too many windows!"});
    ASSERT_EQ(sheet->Collection().GetCount(), kMaxSheetWindows);
    CWnd* first = sheet->Collection().GetWindows()[kMaxSheetWindows - 3];
    EXPECT_GT(sheet->GetScrollPosition().y, 0);
    EXPECT_TRUE(sheet->rect().intersects(QRect(first->mapTo(sheet, QPoint()), first->size())));
}

} // namespace SheetLimitTestFile
