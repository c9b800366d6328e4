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
    g_n24HourFormat = 1;
    g_nDateFormat = 0;
    ASSERT_TRUE(program.Started());
    CHistoryContainer* pane = GetHistoryContainer();
    ASSERT_NE(pane, nullptr);

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Incubate", 2)});
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().m_nState == TIMER_ENDED; }));
    t->EndAlert();
    CHistoryListCtrl* list = pane->GetCurrentList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2);
    const auto endTime = [&] { return list->GetEntry(1).m_cells.at(1); };
    ASSERT_EQ(endTime(), "03/05/2024 10:00:02.0");

    // The ribbon's "show milliseconds" of the current timer, off and on again.
    ASSERT_TRUE(t->ShowsMilliseconds());
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWMS, 0);
    ASSERT_FALSE(t->ShowsMilliseconds());
    EXPECT_EQ(endTime(), "03/05/2024 10:00:02");
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWMS, 0);
    ASSERT_TRUE(t->ShowsMilliseconds());
    EXPECT_EQ(endTime(), "03/05/2024 10:00:02.0");
}

} // namespace
