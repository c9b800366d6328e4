// A count-down whose steps include one of no length: the timer can always be
// taken back to its start.
#include "shell/CommandIds.h"
#include "timers/TimerWnd.h"

#include <QTest>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

// The file's own names, apart from those of the files it shares a unity batch with.
namespace StepSequenceTestFile {

namespace {

class StepSequenceTest : public ClockedProgramTest {};

} // namespace

// The sequence runs into a step of no length and stops there: Return to Start
// takes it back to its first step, ready to play again.
TEST_F(StepSequenceTest, AStepOfNoLengthCanBeResetFrom)
{
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CCountDownStep none = MakeStep("Nothing", 0);
    none.m_nTenths = 0;
    none.Invalidate();
    SetSteps(t->Model(), {MakeStep("Wash", 3), none, MakeStep("Incubate", 60)});
    AppProgram::Click(t->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(3500);
    ASSERT_TRUE(WaitFor([&] {
        return t->Model().GetSequence().GetCurrent() &&
               t->Model().GetSequence().GetCurrent()->step.m_strTitle == "Nothing";
    }));
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));

    ASSERT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_RESET)) << "the timer cannot be taken back to its start";
    AppProgram::Click(t->GetDlgItem(ID_TIMER_RESET));
    EXPECT_EQ(t->Model().GetState(), TIMER_WAITING);
    EXPECT_EQ(t->Model().GetSequence().GetCurrent(), t->Model().GetSequence().GetFirst());
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_PLAY));
}

} // namespace StepSequenceTestFile
