// Copies of Replicate Window as the user makes them: as many as typed into
// its dialog, and, at a sheet's window limit, those that pass the limit.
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

// Replicate Window from the ribbon, answered in its dialog: the count typed
// over the one it shows (when given), `moves` presses of the Down key in the
// sheet list, then "Replicate!".
bool Replicate(AppProgram& program, int moves, const QString& typedCount = {})
{
    bool replicated = false;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
        auto* dlg = dynamic_cast<CReplicateDlg*>(up);
        CWnd* sheets = dlg ? dlg->GetDlgItem(IDC_REPLICATE_SHEET) : nullptr;
        CWnd* count = dlg ? dlg->GetDlgItem(IDC_REPLICATE_COUNT) : nullptr;
        CWnd* ok = dlg ? dlg->GetDlgItem(IDOK) : nullptr;
        if (!sheets || !count || !ok)
            return;
        if (!typedCount.isEmpty()) {
            QWidget* field = count->focusProxy() ? count->focusProxy() : count;
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, typedCount);
        }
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

// Each copy asked for in the dialog is a window of the sheet chosen there:
// one, a few into another sheet, and more than the five above which the
// copies are made under a progress message.
TEST_F(SheetLimitTest, TheDialogMakesAsManyWindowsAsTyped)
{
    UiHooks hooks;
    SetDialogHook({}); // the dialog runs its own loop
    ClearEarlierQuit();
    AppProgram program;
    ReplicateSheets sheets;
    ASSERT_NO_FATAL_FAILURE(sheets.Make(program, 2, true));
    CWimbrellTimerView* first = sheets.first;
    const QPointer<CTimerWnd> source = sheets.source;
    CWimbrellTimerView* second = sheets.second;

    const struct Case {
        const char* typed;
        int moves; // 0 the sheet of the window, 1 the other one
        int made;
    } cases[] = {{"1", 0, 1}, {"3", 1, 3}, {"7", 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        program.Frame()->MDIActivate(first->GetParentFrame());
        ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == first; }));
        first->ScrollToWindow(source, SCROLL_ACTIVATE); // the copies made before took the current window
        ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == source; }));
        CWimbrellTimerView* target = c.moves ? second : first;
        const int before[2] = {first->Collection().GetCount(), second->Collection().GetCount()};
        ASSERT_TRUE(Replicate(program, c.moves, QString::fromLatin1(c.typed)));
        TestSupport::DeliverPosted();
        EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("|").toStdString();
        EXPECT_EQ(target->Collection().GetCount(), before[c.moves] + c.made);
        EXPECT_EQ((c.moves ? first : second)->Collection().GetCount(), before[c.moves ? 0 : 1]);
        for (int i = before[c.moves]; i < target->Collection().GetCount(); ++i) {
            auto* copy = dynamic_cast<CTimerWnd*>(target->Collection().GetWindows()[size_t(i)]);
            ASSERT_NE(copy, nullptr) << i;
            EXPECT_EQ(copy->Model().GetKind(), KIND_COUNT_UP) << i;
        }
    }
}

// Copies into another sheet that reach its limit: the user is told how many
// were made, and those that were made are shown as any copies into another
// sheet are: that sheet comes forward with the first copy current.
TEST_F(SheetLimitTest, CopiesIntoAnotherSheetUpToItsLimitAreShown)
{
    UiHooks hooks;
    SetDialogHook({}); // the dialog runs its own loop
    ClearEarlierQuit();
    AppProgram program;
    ReplicateSheets sheets;
    ASSERT_NO_FATAL_FAILURE(sheets.Make(program, 5, true));
    CWimbrellTimerView* from = sheets.first;
    const QPointer<CTimerWnd> source = sheets.source;
    CWimbrellTimerView* to = sheets.second;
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
    ReplicateSheets sheets;
    ASSERT_NO_FATAL_FAILURE(sheets.Make(program, 5, false));
    CWimbrellTimerView* sheet = sheets.first;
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
