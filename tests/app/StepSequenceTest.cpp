// A count-down whose steps include one of no length: played, that step goes
// off at once and the sequence moves past it.
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "timers/CountDownPanels.h"
#include "timers/TimerWnd.h"

#include <QTest>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

// The file's own names, apart from those of the files it shares a unity batch with.
namespace StepSequenceTestFile {

namespace {

class StepSequenceTest : public ClockedProgramTest {
protected:
    // A click on the window's display, away from its buttons and fields.
    static void ClickDisplay(CTimerWnd* t)
    {
        const CRect d = t->DisplayRect();
        AppProgram::Click(t, QPoint(d.left + 20, d.top + 20));
    }
    // The steps panel of the count-down, made current with a click on its display.
    CCountDownDurationCtrl* StepsOf(CTimerWnd* countDown)
    {
        ClickDisplay(countDown);
        CCountDownBar* bar = nullptr;
        if (!WaitFor([&] {
                bar = dynamic_cast<CCountDownBar*>(program->Frame()->GetSettingsPane()->GetShownBar());
                return bar && bar->DurationPanel().Timer() == countDown && !bar->DurationPanel().Rows().empty();
            }))
            return nullptr;
        return &bar->DurationPanel();
    }
    static int Ends(const CTimerWnd* t)
    {
        int n = 0;
        for (const auto& r : t->Model().GetRecords())
            n += r->m_nKind == LAP_KIND_END ? 1 : 0;
        return n;
    }
};

} // namespace

// The user sets the first step of a new count-down to no length and adds a
// second step: Play makes the first step go off at once, and the timer waits
// at the start of the second one (its first step pauses after its cycle).
TEST_F(StepSequenceTest, AFirstStepOfNoLengthGoesOffWhenPlayed)
{
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CCountDownDurationCtrl* steps = StepsOf(t);
    ASSERT_NE(steps, nullptr);
    AppProgram::Click(steps->GetDlgItem(IDC_DURATION_ADD));
    ASSERT_EQ(steps->Rows().size(), 2u);
    auto* minutes = static_cast<CCustomRichEditCtrl*>(steps->Rows()[0]->Field(IDC_STEP_MINUTES));
    AppProgram::Click(minutes->GetLineEdit());
    ASSERT_EQ(CWnd::GetFocus(), minutes);
    AppProgram::Key(Qt::Key_A, Qt::ControlModifier);
    AppProgram::Type(QStringLiteral("0"));
    ClickDisplay(t);
    ASSERT_TRUE(t->Model().GetSequence().GetFirst()->step.CycleDuration().IsZeroOrNegative()) << "the step typed";

    ASSERT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_PLAY)) << "a first step of no length cannot be played";
    AppProgram::Click(t->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_TRUE(WaitFor([&] { return Ends(t) == 1; })) << "the step of no length did not go off";
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_WAITING; }));
    EXPECT_EQ(t->Model().GetSequence().GetCurrent(), t->Model().GetSequence().GetLast());
    EXPECT_EQ(t->Model().GetDuration().seconds, 300);
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_PLAY)) << "the second step cannot be played";
}

// The sequence runs into a step of no length in its middle: that step goes
// off as soon as it begins and the sequence goes on to the next one.
TEST_F(StepSequenceTest, AStepOfNoLengthInTheMiddleIsPassed)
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
    ASSERT_TRUE(WaitFor([&] { return Ends(t) == 2; }));
    ASSERT_TRUE(t->Model().GetSequence().GetCurrent());
    EXPECT_EQ(t->Model().GetSequence().GetCurrent()->step.m_strTitle, "Incubate");
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_PAUSE));
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_RESET));
}

// Steps of no length that never wait stand ended while they loop; with Loop
// to start unticked the timer waits at its first step again, and Previous
// is off there, as for any timer waiting at its start: Next and Play go on.
TEST_F(StepSequenceTest, AnEndedLoopUntickedWaitsAtItsStartWithoutPrevious)
{
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CCountDownStep first = MakeStep("Mix", 0), second = MakeStep("Spin", 0);
    for (CCountDownStep* s : {&first, &second}) {
        s->m_nTenths = 0;
        s->Invalidate();
    }
    SetSteps(t->Model(), {first, second});
    CCountDownDurationCtrl* steps = StepsOf(t);
    ASSERT_NE(steps, nullptr);
    QTest::mouseClick(&steps->LoopBox(), Qt::LeftButton, {}, QPoint(6, 9));
    ASSERT_TRUE(t->Model().GetSequence().GetLoop());
    ASSERT_EQ(t->Model().GetState(), TIMER_ENDED);
    EXPECT_TRUE(t->IsCommandButtonDisabled(ID_TIMER_PLAY));

    QTest::mouseClick(&steps->LoopBox(), Qt::LeftButton, {}, QPoint(6, 9));
    ASSERT_FALSE(t->Model().GetSequence().GetLoop());
    ASSERT_EQ(t->Model().GetState(), TIMER_WAITING);
    ASSERT_EQ(t->Model().GetSequence().GetCurrent(), t->Model().GetSequence().GetFirst());
    ASSERT_EQ(t->Model().GetSequence().GetCurrentCycle(), 0);
    EXPECT_TRUE(t->IsCommandButtonDisabled(ID_TIMER_PREVIOUS)) << "Previous is offered where it does nothing";
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_NEXT));
    EXPECT_FALSE(t->IsCommandButtonDisabled(ID_TIMER_PLAY));
}

} // namespace StepSequenceTestFile
