// The history rows of a timer follow its "show milliseconds": the program
// carries the timer's change to the history pane.
#include "shell/CommandIds.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"

#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

TEST(HistoryPrecisionTest, RowsDropAndRegainTenthsWithTheTimer)
{
    ScopedProgramDesktop desktop(QStringLiteral("instance-history-precision"));
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    AppProgram program;
    program.Settings().setTwentyFourHourFormat(true);
    program.Settings().setDateFormat(0);
    ASSERT_TRUE(program.Started());
    CHistoryContainer* pane = GetHistoryContainer();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->GetCurrentList() != nullptr; })); // the sheet's list

    // A count-up played and paused: its Begin row.
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(1500);
    t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    ASSERT_EQ(t->Model().m_nState, TIMER_PAUSED);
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
