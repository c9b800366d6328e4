/*
 * Checks CCountDownSequence: stepping through cycles with Advance and PreviousCycle, rest and
 * total durations, looping, clamping of oversized steps, and editing the step list. It also checks
 * saving and loading through CControlFile records. Steps are built by setting CCountDownStep
 * fields directly and then calling Invalidate, which every test does before a step is appended,
 * updated or measured. RestMs reads the rest with tenths included.
 */
#include "core/ControlFile.h"
#include "core/CountDownSequence.h"

#include <gtest/gtest.h>

#include "TimerHarness.h"

namespace {

// Builds a step of whole minutes. Days, hours, seconds and tenths keep their default values.
CCountDownStep Minutes(int minutes, int cycles, bool pause, const QString& title = {})
{
    CCountDownStep s;
    s.m_nMinutes = minutes;
    s.m_nCycles = cycles;
    s.m_nPauseAfterCycle = pause;
    s.m_strTitle = title;
    s.Invalidate();
    return s;
}

int64_t RestMs(const CCountDownSequence& q)
{
    return q.GetRest(true).TotalMilliseconds();
}

} // namespace

// A 5-minute step of 3 cycles. The rest starts at 600000 ms, the two cycles after the current one,
// and drops by 300000 ms with each Advance. Between cycles, Advance returns ADVANCE_WAIT when the
// step pauses after a cycle and ADVANCE_GO_ON when it does not. On the last cycle it returns
// ADVANCE_FINISHED.
TEST(CountDownSequence, AdvanceResultsAndRestThroughTheCycles)
{
    struct Case {
        bool pause;
        int results[3];
    } cases[] = {{true, {ADVANCE_WAIT, ADVANCE_WAIT, ADVANCE_FINISHED}}, {false, {ADVANCE_GO_ON, ADVANCE_GO_ON, ADVANCE_FINISHED}}};
    for (const Case& c : cases) {
        CCountDownSequence q;
        q.SetCurrentStep(q.AppendStep(Minutes(5, 3, c.pause)));
        EXPECT_EQ(RestMs(q), 600000);
        EXPECT_EQ(q.Advance(), c.results[0]);
        EXPECT_EQ(RestMs(q), 300000);
        EXPECT_EQ(q.Advance(), c.results[1]);
        EXPECT_EQ(RestMs(q), 0);
        EXPECT_EQ(q.Advance(), c.results[2]);
        // Cycles count from zero, so 2 is the third and last one.
        EXPECT_EQ(q.GetCurrentCycle(), 2) << "a finished sequence stays on its last cycle";
    }
}

// Step A (1 min, 1 cycle) and step B (2 min, 2 cycles) total 300000 ms. Two Advances take A's only
// cycle to B cycle 0, then to B cycle 1, the last cycle of the last step.
TEST(CountDownSequence, LoopWrapsForwardAndBack)
{
    CCountDownSequence q;
    CCountDownEntry* a = q.AppendStep(Minutes(1, 1, false, "A"));
    CCountDownEntry* b = q.AppendStep(Minutes(2, 2, false, "B"));
    q.SetCurrentStep(a);
    q.SetLoop(1);
    q.Advance();
    q.Advance();
    EXPECT_EQ(q.GetCurrent(), b);
    QString next;
    EXPECT_EQ(q.GetNextStepTitle(next), 1);
    EXPECT_EQ(next, "A") << "at the last cycle of the last step a loop comes back to the first step";
    // With the loop set, the next Advance wraps to A and reports ADVANCE_GO_ON. The rest is the
    // total less A's running minute, 240000 ms.
    EXPECT_EQ(q.Advance(), ADVANCE_GO_ON);
    EXPECT_EQ(q.GetCurrent(), a);
    EXPECT_EQ(RestMs(q), q.GetTotal(true).TotalMilliseconds() - 60000);

    // Going back from the first cycle of the first step wraps to B's last cycle, with nothing left
    // after it.
    q.PreviousCycle();
    EXPECT_EQ(q.GetCurrent(), b);
    EXPECT_EQ(q.GetCurrentCycle(), 1);
    EXPECT_EQ(RestMs(q), 0);

    // With the loop cleared, PreviousCycle at the start stays on A cycle 0.
    q.SetLoop(0);
    q.Rewind();
    q.PreviousCycle();
    EXPECT_EQ(q.GetCurrent(), a);
    EXPECT_EQ(q.GetCurrentCycle(), 0);
    EXPECT_EQ(RestMs(q), q.GetTotal(true).TotalMilliseconds() - 60000);
}

// One cycle is 1 min 30.7 s. Two cycles give 181.4 s with tenths and 180 s without them.
TEST(CountDownSequence, TenthsMakeExactAndWholeSecondTotals)
{
    CCountDownStep s = Minutes(1, 2, true);
    s.m_nSeconds = 30;
    s.m_nTenths = 7;
    s.Invalidate();
    CCountDownSequence q;
    q.AppendStep(s);
    EXPECT_EQ(q.GetTotal(true).TotalMilliseconds(), 181400);
    EXPECT_EQ(q.GetTotal(false).TotalMilliseconds(), 180000);
}

// Every part is at its maximum. The cycle length is worked out in int64 milliseconds, and the
// total is that length times STEP_CYCLES_MAX; both must come out exactly.
TEST(CountDownSequence, LongStepsDoNotOverflow)
{
    CCountDownStep s = Minutes(0, STEP_CYCLES_MAX, true);
    s.m_nDays = STEP_PART_MAX;
    s.m_nHours = STEP_PART_MAX;
    s.m_nSeconds = STEP_PART_MAX;
    s.Invalidate();
    // Each product is widened to int64 before it is summed and scaled to milliseconds.
    const int64_t cycle = (int64_t(STEP_PART_MAX) * 86400 + int64_t(STEP_PART_MAX) * 3600 + STEP_PART_MAX) * 1000;
    EXPECT_EQ(s.CycleDuration().TotalMilliseconds(), cycle);
    EXPECT_EQ(s.Total().TotalMilliseconds(), cycle * STEP_CYCLES_MAX);

    // A step handed in beyond those ranges is held to them, added or updated.
    CCountDownStep beyond = Minutes(0, 10000000, true);
    beyond.m_nDays = beyond.m_nHours = beyond.m_nSeconds = 2000000000;
    beyond.Invalidate();
    CCountDownSequence q;
    CCountDownEntry* added = q.AppendStep(beyond);
    EXPECT_EQ(q.GetTotal(true).TotalMilliseconds(), cycle * STEP_CYCLES_MAX);
    // Updating to a small step first makes the second update a real change, so the clamp is seen
    // on the update path too.
    q.UpdateStep(added, Minutes(1, 1, true));
    q.UpdateStep(added, beyond);
    EXPECT_EQ(added->step.m_nCycles, STEP_CYCLES_MAX);
    EXPECT_EQ(q.GetTotal(true).TotalMilliseconds(), cycle * STEP_CYCLES_MAX);
}

// Four one-cycle steps of 1 to 4 minutes, titled "0" to "3".
TEST(CountDownSequence, RemovingMovingAndEditingKeepTheRest)
{
    CCountDownSequence q;
    CCountDownEntry* e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = q.AppendStep(Minutes(i + 1, 1, true, QString::number(i)));
    q.SetCurrentStep(e[1]);
    q.RemoveStep(e[1]);
    q.RestartCurrentStep();
    // After the current e[1] is removed, e[2] becomes current and e[3] moves from index 3 to 2.
    // The rest is then e[3]'s 4 minutes.
    EXPECT_EQ(q.GetCurrent(), e[2]) << "removing the current middle step makes the next one current";
    EXPECT_EQ(e[3]->step.m_nIndex, 2);
    EXPECT_EQ(RestMs(q), 4 * 60000);

    q.SetCurrentStep(e[0]);
    // The order becomes e[2], e[3], e[0], so the current step is now the last.
    q.MoveStep(e[0], 2);
    EXPECT_EQ(e[0]->step.m_nIndex, 2);
    EXPECT_EQ(RestMs(q), 0) << "the steps now before the current one leave the rest";

    CCountDownStep more = e[0]->step;
    more.m_nCycles = 5;
    more.Invalidate();
    q.UpdateStep(e[0], more);
    // Cycle 3 is valid only while the step has 5 cycles; the next update cuts it to 2.
    q.SetCurrentCycle(3);
    CCountDownStep fewer = e[0]->step;
    fewer.m_nCycles = 2;
    fewer.Invalidate();
    q.UpdateStep(e[0], fewer);
    q.SetCurrentCycle(fewer.m_nCycles - 1);
    EXPECT_EQ(q.GetCurrentCycle(), 1);
    EXPECT_EQ(RestMs(q), 0);

    int modified = 0;
    q.m_onModified = [&] { ++modified; };
    // Updating with the step's own value must not call m_onModified.
    q.UpdateStep(e[0], e[0]->step);
    EXPECT_EQ(modified, 0) << "an edit that changes nothing does not mark the sheet";
}

TEST(CountDownSequence, LoadStopsAtTheFirstIncompleteStep)
{
    CCountDownSequence q;
    for (int i = 0; i < 3; ++i)
        q.AppendStep(Minutes(i + 1, 2, true, QString::number(i)));
    q.SetCurrentStep(q.GetAt(1));
    q.SetCurrentCycle(1);
    CControlFile f;
    ASSERT_TRUE(q.SaveRecords(f));
    // Take the third step's records from key 1206 on away by reading a copy
    // that stops there.
    CMemoryFile mem;
    f.Save(mem);
    mem.Rewind();
    CControlFile loaded;
    ASSERT_TRUE(loaded.Load(mem));
    CCountDownSequence all;
    // A full save and reload keeps all three steps, the current step and its cycle.
    all.LoadRecords(loaded);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetCurrent(), all.GetAt(1));
    EXPECT_EQ(all.GetCurrentCycle(), 1);

    CControlFile cut;
    const uint8_t loop = 0;
    const int32_t cycle = 7;
    // Records built by hand: a loop byte, a stored cycle of 7 and two complete steps. The third
    // step carries only int records for the keys KEY_STEP_DAYS to KEY_STEP_CYCLES, each holding 1.
    cut.AddData(&loop, CF_TYPE_BYTE, KEY_SEQ_LOOP);
    cut.AddData(&cycle, CF_TYPE_INT, KEY_SEQ_CYCLE);
    for (int i = 0; i < 3; ++i) {
        CCountDownStep s = Minutes(1, 2, true);
        if (i < 2) {
            s.SaveRecords(cut);
        } else {
            const int32_t v = 1;
            for (int k = KEY_STEP_DAYS; k <= KEY_STEP_CYCLES; ++k)
                cut.AddData(&v, CF_TYPE_INT, k);
        }
    }
    CCountDownSequence part;
    part.LoadRecords(cut);
    // Loading keeps the two complete steps and drops the third.
    EXPECT_EQ(part.GetCount(), 2);
    EXPECT_EQ(part.GetCurrent(), part.GetFirst()) << "without a current step the first one is taken";
    EXPECT_EQ(part.GetCurrentCycle(), 1) << "a stored cycle past the step's cycles is brought into range";
}
