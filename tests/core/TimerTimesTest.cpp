// Display texts, the display tick's delay and the timer in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TimerHarness.h"

TEST(TimerDisplay, CountDownTexts)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    // With the defaults a count-down lasts 5:00. Texts 1 and 4 show dashes until it runs.
    EXPECT_EQ(m.Text(0), "00:05:00.0") << "a waiting 5:00 count-down shows its whole duration";
    EXPECT_EQ(m.Text(1), "--:--:--.- / --");
    EXPECT_EQ(m.Text(4), "--:--:--.- / --");
    m.Play(nullptr, true);
    // After 90.25 s, text 0 shows the remaining 209.75 s raised to 03:29.8, and text 1 shows the
    // elapsed time cut to 01:30.2. The percentage is 90.25 / 300 = 30.08, which shows as 30.1%.
    h.Advance(90250);
    m.UpdateDisplay(h.Now(), false, false);
    EXPECT_EQ(m.Text(0), "00:03:29.8");
    EXPECT_EQ(m.Text(1), "00:01:30.2 / 30.1%");
    // The end is kT0 + 300 s, shown month first with tenths as the fixed settings ask.
    EXPECT_EQ(m.Text(2), "03/05/2024 10:05:00.0");
    EXPECT_EQ(m.Text(3), "00:03:29.8");
    EXPECT_EQ(m.Text(6), "1/1 (1/1)");
    // With whole seconds, the remaining time rounds up to 3:30 and the percentage follows the
    // shown 90 s: 90 / 300 = 30.0%.
    m.SetShowMilliseconds(false);
    EXPECT_EQ(m.Text(0), "00:03:30");
    EXPECT_EQ(m.Text(1), "00:01:30 / 30.0%");
}

TEST(TimerDisplay, CountUpAndAlarmTexts)
{
    TimerHarness up(KIND_COUNT_UP);
    EXPECT_EQ(up.model->Text(2), "--:--:--.-") << "a waiting count-up shows dashes";
    EXPECT_EQ(up.model->Text(1), "--:--:--.-");
    up.model->Play(nullptr, true);
    // Runs 61.57 s, then stays paused 10 s. Text 2 leaves out the pause (01:01.5), text 1 counts
    // from the start (01:11.5), and text 0 is the start time.
    up.Advance(61570);
    up.model->Pause(nullptr);
    up.Advance(10000);
    up.model->UpdateDisplay(up.Now(), false, false);
    EXPECT_EQ(up.model->Text(2), "00:01:01.5");
    EXPECT_EQ(up.model->Text(1), "00:01:11.5");
    EXPECT_EQ(up.model->Text(0), "03/05/2024 10:00:00.0");

    TimerHarness alarm(KIND_ALARM);
    const int days[7] = {1, 0, 1, 1, 0, 0, 0};
    // An alarm an hour ahead on weekday slots 0, 2 and 3.
    alarm.model->SetAlarm(CMsTime(kT0 + 3600, 0), days);
    EXPECT_EQ(alarm.model->GetWeekdayLetters(), "TWU");
    EXPECT_EQ(alarm.model->GetWeekdayLabel(), "EVERY");
    // 250 ms later, 3599.75 s remain, which shows as 59:59.8.
    alarm.Advance(250);
    alarm.model->UpdateDisplay(alarm.Now(), false, false);
    EXPECT_EQ(alarm.model->Text(0), "03/05/2024 11:00:00.0");
    EXPECT_EQ(alarm.model->Text(1), "00:59:59.8") << "the remaining time is raised to the next tenth";
}

TEST(TimerDisplay, PausedTimeIsLeftOutOnResume)
{
    // Run in virtual time: {play, pause, play, pause, ...} spans in ms.
    struct Case {
        const char* name;
        int kind;
        std::vector<int64_t> spans;
        int textIndex;
        const char* shown;
    };
    const Case cases[] = {
        {"count-up elapsed", KIND_COUNT_UP, {5000, 10000, 1000}, 2, "00:00:06.0"},
        {"count-up since start", KIND_COUNT_UP, {5000, 10000, 1000}, 1, "00:00:16.0"},
        {"count-up, two pauses", KIND_COUNT_UP, {5000, 10000, 1000, 3000, 2000}, 2, "00:00:08.0"},
        {"count-down remaining", KIND_COUNT_DOWN, {5000, 10000, 1000}, 0, "00:04:54.0"},
        {"count-down, two pauses", KIND_COUNT_DOWN, {5000, 10000, 1000, 3000, 2000}, 0, "00:04:52.0"},
    };
    for (const Case& c : cases) {
        TimerHarness h(c.kind);
        CTimerModel& m = *h.model;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            if (i % 2 == 0)
                m.Play(nullptr, true);
            else
                m.Pause(nullptr);
            // Run rather than Advance, so the ticks the model arms fire on the way.
            h.Run(c.spans[i]);
        }
        // Each span list has an odd length, so it ends in play.
        ASSERT_EQ(m.GetState(), TIMER_PLAYING) << c.name;
        m.UpdateDisplay(h.Now(), false, false);
        EXPECT_EQ(m.Text(c.textIndex), c.shown) << c.name;
    }
}

TEST(TimerTick, DelayTable)
{
    struct Case {
        const char* name;
        int kind;
        bool showMs;
        int state;
        // All times are milliseconds from kT0. The expected delay is the one GetTickDelay returns
        // at nowMs.
        int64_t startMs;       // start time, from kT0
        int64_t pausedMs;      // paused this long right at the start
        int64_t nextEndMs;     // alarm's next end, from kT0
        int64_t nowMs;         // from kT0
        int expected;
    } cases[] = {
        {"count-down 5.350 s left", KIND_COUNT_DOWN, true, TIMER_PLAYING, 0, 0, 0, 300000 - 5350, 50},
        {"count-down 5.300 s left", KIND_COUNT_DOWN, true, TIMER_PLAYING, 0, 0, 0, 300000 - 5300, 100},
        {"count-down at its end", KIND_COUNT_DOWN, true, TIMER_PLAYING, 0, 0, 0, 300000, 1},
        {"count-down whole seconds", KIND_COUNT_DOWN, false, TIMER_PLAYING, 0, 0, 0, 300000 - 5350, 350},
        {"waiting count-down", KIND_COUNT_DOWN, true, TIMER_WAITING, 0, 0, 0, 430, 70},
        {"count-up playing", KIND_COUNT_UP, true, TIMER_PLAYING, 250, 0, 0, 570, 30},
        {"count-up whole seconds, pauses", KIND_COUNT_UP, false, TIMER_PLAYING, 250, 600, 0, 2650, 150},
        {"count-up paused", KIND_COUNT_UP, true, TIMER_PAUSED, 0, 0, 0, 1234, 66},
        {"alarm 3.300 s ahead", KIND_ALARM, true, TIMER_PLAYING, 0, 0, 10000, 10000 - 3300, 1},
        {"alarm 3.000 s ahead", KIND_ALARM, true, TIMER_PLAYING, 0, 0, 10000, 10000 - 3000, 1},
        {"alarm 3.350 s ahead", KIND_ALARM, true, TIMER_PLAYING, 0, 0, 10000, 10000 - 3350, 50},
        {"alarm 3.299 s ahead", KIND_ALARM, true, TIMER_PLAYING, 0, 0, 10000, 10000 - 3299, 99},
        {"alarm due, tenths", KIND_ALARM, true, TIMER_PLAYING, 0, 0, 10000, 10000, 1},
        {"alarm due, seconds", KIND_ALARM, false, TIMER_PLAYING, 0, 0, 10000, 10400, 1},
        {"ended one-shot alarm", KIND_ALARM, false, TIMER_ENDED, 0, 0, 10250, 20400, 600},
    };
    for (const Case& c : cases) {
        TimerHarness h(c.kind);
        CTimerModel& m = *h.model;
        m.SetShowMilliseconds(c.showMs);
        if (c.kind == KIND_ALARM) // a one-shot alarm: its next end is its time
            m.SetAlarm(CMsTime(kT0, 0) + CMsTimeSpan::FromMilliseconds(c.nextEndMs), nullptr);
        // The state is set directly and the start placed by hand, so each case fixes the timer
        // without playing it through.
        m.SetState(c.state, false);
        const CMsTime start = CMsTime(kT0, 0) + CMsTimeSpan::FromMilliseconds(c.startMs);
        m.SetStartTime(start);
        // The pause begins at the start itself and lasts pausedMs, so the paused total is exactly
        // that.
        if (c.pausedMs != 0) {
            m.Pause(&start);
            const CMsTime resumed = start + CMsTimeSpan::FromMilliseconds(c.pausedMs);
            m.Play(&resumed, false);
        }
        const CMsTime now = CMsTime(kT0, 0) + CMsTimeSpan::FromMilliseconds(c.nowMs);
        EXPECT_EQ(m.GetTickDelay(&now), c.expected) << c.name;
    }
}

TEST(TimerTick, CountDownEndsOnTimeAndTicksOnlyWhenTheTextChanges)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Boil", 2)});
    // Play starts 37 ms past a whole second, and the End record below keeps those 37 ms.
    h.Advance(37);
    m.Play(nullptr, true);
    const int ticks = h.Run(1950);
    // About one tick per tenth of a second over 1.95 s, without a notice before the end.
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 21);
    EXPECT_TRUE(h.fx.bubbles.isEmpty());
    h.Run(20);
    ASSERT_EQ(h.fx.bubbles.size(), 1);
    EXPECT_EQ(h.fx.bubbles[0], "T|Boil\nAt 10:00:02.0\nFinished!");
    EXPECT_EQ(m.GetState(), TIMER_ENDED);
    ASSERT_EQ(h.fx.history.size(), 2u);
    EXPECT_EQ(h.fx.history[1]->m_nKind, LAP_KIND_END);
    EXPECT_EQ(h.fx.history[1]->m_time, CMsTime(kT0 + 2, 37)) << "the End record carries the exact end, once";
    // Once ended, at most 100 ticks in 10 s.
    EXPECT_LE(h.Run(10000), 100) << "an ended count-down ticks at most ten times a second";
    EXPECT_EQ(h.fx.bubbles.size(), 1);
}

// A step of no length goes off as soon as it is played and the sequence
// moves past it; only a loop that takes no time and never waits is not
// played, as it would go off at every tick.
TEST(TimerTick, AStepOfNoLengthGoesOffAtOnceAndNeverBusyTicks)
{
    // `tenths` adds tenths of a second to a step of 0 s. `bubbles` is the number of end notices
    // expected, and 0 also means the timer cannot be played.
    struct Case {
        const char* name;
        int tenths;
        bool showMs;
        bool loop;
        bool pause;
        int bubbles;
    };
    const Case cases[] = {
        {"no length", 0, true, false, false, 1},
        {"half a second with milliseconds hidden", 5, false, false, false, 1},
        {"no length, looping and waiting after its cycle", 0, true, true, true, 1},
        {"no length, looping without a wait", 0, true, true, false, 0},
    };
    for (const Case& c : cases) {
        TimerHarness h(KIND_COUNT_DOWN);
        CTimerModel& m = *h.model;
        CCountDownStep s = MakeStep("Blink", 0, 1, c.pause);
        // The tenths are set after MakeStep, so Invalidate is called again.
        s.m_nTenths = c.tenths;
        s.Invalidate();
        SetSteps(m, {s});
        m.GetSequence().SetLoop(c.loop ? 1 : 0);
        m.SetShowMilliseconds(c.showMs);
        // Controls are updated after the loop and precision change, before CanPlay is asked.
        m.UpdateControls(false);
        EXPECT_EQ(m.CanPlay(), c.bubbles > 0) << c.name;
        m.Play(nullptr, true);
        // At most 25 ticks in 2 s, whether or not the step goes off.
        EXPECT_LE(h.Run(2000), 25) << c.name;
        EXPECT_EQ(h.fx.bubbles.size(), c.bubbles) << c.name;
        if (c.bubbles > 0) {
            // A looping step goes back to waiting after its notice. Otherwise the timer ends with
            // a "Finished!" notice.
            EXPECT_EQ(m.GetState(), c.loop ? TIMER_WAITING : TIMER_ENDED) << c.name;
            EXPECT_TRUE(c.loop || h.fx.bubbles[0].endsWith("Finished!")) << c.name;
        }
    }
}

TEST(TimerTick, SliderHeldDoesNotBusyTick)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Boil", 2)});
    m.Play(nullptr, true);
    h.Run(500);
    // The slider is held at the 2 s end. Ticks stay at about ten a second, and no end is tested
    // while it is held.
    m.SetSliderPosition(1.0, true);
    EXPECT_LE(h.Run(1000), 11);
    EXPECT_TRUE(h.fx.bubbles.isEmpty()) << "no end is tested while the slider is held";
}

TEST(TimerSlider, DraggingAWaitingCountDownStartsItPaused)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Boil", 100)});
    // Dragging to half of 100 s sets 50 000 ms elapsed, leaves the timer paused and logs a Start
    // record.
    m.SetSliderPosition(0.5, true);
    EXPECT_EQ(m.GetState(), TIMER_PAUSED);
    EXPECT_EQ(m.GetElapsed(h.Now(), false).TotalMilliseconds(), 50000);
    ASSERT_FALSE(m.GetRecords().empty());
    EXPECT_EQ(m.GetRecords().back()->m_nKind, LAP_KIND_START);

    m.SetShowMilliseconds(false);
    // With whole seconds, 0.5055 of 100 s is 50 550 ms and comes back as 50 000 ms.
    m.SetSliderPosition(0.5055, true);
    EXPECT_EQ(m.GetElapsed(h.Now(), false).TotalMilliseconds(), 50000) << "whole seconds snap";
}

// Setting the clock is no time passing: a count-down or count-up, running or
// paused, has run as long as before, and a count-down ends when its time is
// up, whichever way and however far the clock was set.
TEST(TimerClock, ASetOfTheClockKeepsWhatACountDownOrCountUpHasRun)
{
    for (const int kind : {KIND_COUNT_DOWN, KIND_COUNT_UP}) {
        for (const bool paused : {false, true}) {
            // The clock is set back or on by a minute and by an hour.
            for (const int64_t setMs : {-60'000LL, 60'000LL, -3'600'000LL, 3'600'000LL}) {
                SCOPED_TRACE(testing::Message() << (kind == KIND_COUNT_DOWN ? "count-down" : "count-up")
                                                << (paused ? " paused" : " playing") << ", set " << setMs << " ms");
                TimerHarness h(kind);
                CTimerModel& m = *h.model;
                if (kind == KIND_COUNT_DOWN)
                    SetSteps(m, {MakeStep("Incubate", 120)});
                // A count-down and a count-up report their elapsed time through different calls.
                const auto elapsed = [&] {
                    return kind == KIND_COUNT_DOWN ? m.GetElapsed(h.Now(), false)
                                                   : m.GetCountUpTimes(h.Now(), false).elapsed;
                };
                m.Play(nullptr, true);
                h.Run(20'000);
                if (paused) {
                    m.Pause(nullptr);
                    h.Run(5'000);
                }
                // The virtual clock is set and the model is told by how much, as a real clock
                // change would do.
                h.clock.clock().StepMs(setMs);
                h.fx.tickDue += setMs; // the armed tick counts on a clock nobody sets
                m.OnClockChanged(CMsTimeSpan::FromMilliseconds(setMs));
                // After 20 s of play the elapsed time is still 20 s right after the set. A paused
                // timer resumes before running on.
                EXPECT_EQ(elapsed(), CMsTimeSpan(20, 0));
                if (paused)
                    m.Play(nullptr, true);
                // 99 s more makes 119 s. The count-down's end is due only after the next second.
                h.Run(99'000);
                EXPECT_EQ(elapsed(), CMsTimeSpan(119, 0));
                if (kind != KIND_COUNT_DOWN)
                    continue;
                EXPECT_TRUE(h.fx.bubbles.isEmpty()) << "ended early";
                h.Run(1'000);
                EXPECT_EQ(h.fx.bubbles.size(), 1) << "not ended on time";
                EXPECT_EQ(m.GetState(), TIMER_ENDED);
                ASSERT_FALSE(h.fx.history.empty());
                EXPECT_EQ(h.fx.history.back()->m_nKind, LAP_KIND_END);
                // The End time is what the set clock showed. For example, paused and set back a
                // minute: kT0 + 120 + 5 - 60.
                EXPECT_EQ(h.fx.history.back()->m_time, CMsTime(kT0 + 120 + (paused ? 5 : 0) + setMs / 1000, 0))
                    << "the End record carries the time the clock showed at the end";
            }
        }
    }
}

// A count-up whose start was typed for a time still to come starts when the
// clock shows that time, wherever the clock was set meanwhile.
TEST(TimerClock, ACountUpStartTypedAheadStartsWhenTheClockShowsIt)
{
    for (const int64_t setS : {900LL, -3600LL}) {
        SCOPED_TRACE(setS);
        TimerHarness h(KIND_COUNT_UP);
        CTimerModel& m = *h.model;
        m.Play(nullptr, true);
        // The start is typed 600 s ahead of the clock while playing.
        m.SetStartTime(CMsTime(kT0 + 600, 0));
        // +900 s sets the clock past the typed start, and -3600 s sets it an hour before kT0.
        h.clock.clock().StepMs(setS * 1000);
        m.OnClockChanged(CMsTimeSpan(setS, 0));
        // The set moves neither the typed start nor the paused total.
        EXPECT_EQ(m.GetStartTime(), CMsTime(kT0 + 600, 0));
        EXPECT_EQ(m.GetPausedTotal(), CMsTimeSpan());
        // Set on past it, it has run since then; set back, it runs once the
        // clock shows its start again.
        const int64_t at = std::max<int64_t>(h.Now().seconds, kT0 + 610);
        h.Advance((at - h.Now().seconds) * 1000);
        EXPECT_EQ(m.GetCountUpTimes(h.Now(), false).elapsed, CMsTimeSpan(at - (kT0 + 600), 0));
    }
}
