// A timer's log reaches the sheet's history as the program connects it: a
// Play of a waiting timer is one Start row, a Pause or the Begin of a resumed
// timer none; and the rows follow the timer's "show milliseconds".
#include "shell/CommandIds.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"

#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// The program with its history pane showing the new sheet's list.
class HistoryPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.Settings().setTwentyFourHourFormat(true);
        program.Settings().setDateFormat(0);
        ASSERT_TRUE(program.Started());
        pane = GetHistoryContainer();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(WaitFor([&] { return pane->GetCurrentList() != nullptr; })); // the sheet's list
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-history-pane")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    UiHooks hooks;
    AppProgram program;
    CHistoryContainer* pane = nullptr;
};

TEST_F(HistoryPaneTest, PlayAddsOneStartRowOnce)
{
    CHistoryListCtrl* list = pane->GetCurrentList();
    ASSERT_EQ(list->GetRowCount(), 0);

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetEntry(0).m_cells.at(0), "Start");
    EXPECT_EQ(list->GetEntry(0).m_strTitle, t->GetTitleText());

    clock.AdvanceMs(1500);
    t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    ASSERT_EQ(t->Model().GetRecords().size(), 3u) << "Start, Pause and Begin are logged";
    EXPECT_EQ(list->GetRowCount(), 1) << "only the Start reaches the history";
}

TEST_F(HistoryPaneTest, RowsDropAndRegainTenthsWithTheTimer)
{
    // A count-up played and paused: its Begin row.
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(1500);
    t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    ASSERT_EQ(t->Model().GetState(), TIMER_PAUSED);
    CHistoryListCtrl* list = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        list = pane->GetCurrentList();
        return list && list->GetRowCount() == 1;
    }));
    const auto beginTime = [&] { return list->GetEntry(0).m_cells.at(1); };
    ASSERT_EQ(beginTime(), "03/05/2024 10:00:00.0");

    // The ribbon's "show milliseconds" of the current timer, off and on again.
    ASSERT_TRUE(t->ShowsMilliseconds());
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWMS, 0);
    ASSERT_FALSE(t->ShowsMilliseconds());
    EXPECT_EQ(beginTime(), "03/05/2024 10:00:00");
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWMS, 0);
    ASSERT_TRUE(t->ShowsMilliseconds());
    EXPECT_EQ(beginTime(), "03/05/2024 10:00:00.0");
}

} // namespace
