// Step commands, their enable rules and the keyboard.
#include "platform/base/Messages.h"

#include <gtest/gtest.h>

#include "TimerHarness.h"

// Each case builds steps A and B of two cycles, places the sequence at the given step, cycle and
// state, and lets UpdateControls set the enable flags; only a non-looping first cycle while
// waiting disables Previous, and only a non-looping last cycle disables Next.
TEST(TimerCommands, NextAndPreviousEnableRules)
{
    struct Case {
        const char* name;
        bool loop;
        int step;   // current step index of two steps of 2 cycles
        int cycle;
        int state;
        bool next, previous;
    } cases[] = {
        {"first cycle, waiting", false, 0, 0, TIMER_WAITING, true, false},
        {"first cycle, playing", false, 0, 0, TIMER_PLAYING, true, true},
        {"middle", false, 1, 0, TIMER_WAITING, true, true},
        {"last cycle of the last step", false, 1, 1, TIMER_PLAYING, false, true},
        {"last cycle with loop", true, 1, 1, TIMER_PLAYING, true, true},
        {"first cycle with loop", true, 0, 0, TIMER_WAITING, true, true},
    };
    for (const Case& c : cases) {
        TimerHarness h(KIND_COUNT_DOWN);
        CTimerModel& m = *h.model;
        SetSteps(m, {MakeStep("A", 10, 2), MakeStep("B", 10, 2)});
        m.GetSequence().SetLoop(c.loop);
        m.GetSequence().SetCurrentStep(m.GetSequence().GetAt(c.step));
        m.GetSequence().SetCurrentCycle(c.cycle);
        m.SetState(c.state, false);
        m.SetStartTime(h.Now());
        m.UpdateControls(false);
        EXPECT_EQ(m.CanNextCycle(), c.next) << c.name;
        EXPECT_EQ(m.CanPreviousCycle(), c.previous) << c.name;
    }
}

TEST(TimerCommands, NextAndPreviousMoveThroughTheSequence)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    // A has two cycles and B one, so B is at once the last cycle of the last step.
    SetSteps(m, {MakeStep("A", 10, 2), MakeStep("B", 10, 1)});
    m.Play(nullptr, true);
    h.Advance(3000);
    m.NextCycle(true, true);
    EXPECT_EQ(m.GetState(), TIMER_WAITING) << "a manual Next waits at the start of the next cycle";
    EXPECT_EQ(m.GetSequence().GetCurrentCycle(), 1);
    m.NextCycle(true, true);
    EXPECT_EQ(m.GetSequence().GetCurrent()->step.m_strTitle, "B");
    EXPECT_FALSE(m.CanNextCycle());
    // Previous from B lands on A's last cycle, cycle 1, not its first.
    m.PreviousCycle();
    EXPECT_EQ(m.GetSequence().GetCurrent()->step.m_strTitle, "A");
    EXPECT_EQ(m.GetSequence().GetCurrentCycle(), 1);
    m.Play(nullptr, true);
    h.Advance(1000);
    // Previous while playing stays in the same cycle and waits at its start, instead of moving
    // back a step.
    m.PreviousCycle();
    EXPECT_EQ(m.GetState(), TIMER_WAITING) << "Previous while playing goes back to the start of the cycle";
    EXPECT_EQ(m.GetSequence().GetCurrentCycle(), 1);
}

TEST(TimerCommands, PauseAfterEachCycleWaitsAndGoingOnLosesNoTime)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    // The fourth argument sets the pause after each cycle: Wait stops after each of its cycles,
    // and Run does not.
    SetSteps(m, {MakeStep("Wait", 1, 2, true), MakeStep("Run", 1, 2, false)});
    m.Play(nullptr, true);
    h.Run(1100);
    EXPECT_EQ(m.GetState(), TIMER_WAITING);
    // Time spent waiting, here 777 ms, must not move later ends, which are timed from the moment
    // of Play.
    h.Advance(777);
    m.NextCycle(true, true);
    m.Play(nullptr, true);
    const CMsTime started = h.Now();
    h.Run(2500);
    EXPECT_EQ(m.GetState(), TIMER_ENDED);
    std::vector<CMsTime> ends;
    for (const auto& r : m.GetRecords())
        if (r->m_nKind == LAP_KIND_END)
            ends.push_back(r->m_time);
    // ends[0] is the end before the pause; ends[1] and ends[2] fall exactly 1 s and 2 s after
    // started.
    ASSERT_EQ(ends.size(), 3u) << "the last end is recorded once";
    EXPECT_EQ(ends[1], started + CMsTimeSpan(1, 0));
    EXPECT_EQ(ends[2], started + CMsTimeSpan(2, 0)) << "the next cycle is timed from the exact end of the last";
}

TEST(TimerCommands, PauseOfWaitingDoesNothingAndPlayOfPlayingOnlyEndsTheAlert)
{
    // A count-up timer: a Pause while waiting adds no record, and a second Play while playing
    // changes neither the state nor the records.
    TimerHarness h(KIND_COUNT_UP);
    CTimerModel& m = *h.model;
    m.Pause(nullptr);
    EXPECT_EQ(m.GetState(), TIMER_WAITING);
    EXPECT_TRUE(m.GetRecords().empty());
    m.Play(nullptr, true);
    const size_t records = m.GetRecords().size();
    m.Play(nullptr, true);
    EXPECT_EQ(m.GetState(), TIMER_PLAYING);
    EXPECT_EQ(m.GetRecords().size(), records);
}

TEST(TimerKeys, LapKeys)
{
    TimerHarness h(KIND_COUNT_UP);
    CTimerModel& m = *h.model;
    m.Play(nullptr, true);
    const size_t base = m.GetRecords().size();
    // The third argument marks a key as auto-repeated, and the second as Shift held; a counted lap
    // returns true.
    EXPECT_TRUE(m.HandleKey(' ', false, false));
    EXPECT_EQ(m.GetLapCount(u' '), 1);
    EXPECT_TRUE(m.HandleKey(' ', false, true)) << "an auto-repeated key is consumed";
    EXPECT_EQ(m.GetLapCount(u' '), 1) << "and counts nothing";
    EXPECT_FALSE(m.HandleKey('C', false, false)) << "a letter not in use does nothing";
    SetKeyInUse(m, 12, true);
    SetKeyInUse(m, 26, true);
    EXPECT_FALSE(m.HandleKey('B', false, false));
    EXPECT_EQ(m.GetState(), TIMER_PLAYING);
    EXPECT_FALSE(m.HandleKey('P', false, false)) << "P pauses";
    EXPECT_EQ(m.GetState(), TIMER_PAUSED);
    EXPECT_EQ(m.GetLapCount(u'B'), 0);
    EXPECT_EQ(m.GetLapCount(u'P'), 0);
    EXPECT_TRUE(m.HandleKey('3', true, false));
    EXPECT_EQ(m.GetLapCount(u'3'), -1) << "Shift takes one off";
    EXPECT_EQ(m.GetRecords().back()->m_nLapNumber, -1);
    m.SetLapKeyOptions(true, false);
    EXPECT_TRUE(m.HandleKey('3', false, false));
    EXPECT_EQ(m.GetLapCount(u'3'), -1) << "locked while paused";
    // With the count already at LAP_COUNT_LIMIT, another space does not raise the count, yet it
    // still adds a record.
    SetLapCount(m, 0, LAP_COUNT_LIMIT);
    m.SetLapKeyOptions(false, false);
    m.HandleKey(' ', false, false);
    EXPECT_EQ(m.GetLapCount(u' '), LAP_COUNT_LIMIT);
    EXPECT_EQ(m.GetRecords().size(), base + 4) << "a lap past the limit is still recorded";
    EXPECT_FALSE(m.HandleKey('P', false, false));
    EXPECT_EQ(m.GetState(), TIMER_PLAYING) << "P plays";
    // Backspace is not taken as a lap key.
    EXPECT_FALSE(m.HandleKey(VK_BACK, false, false));
}
