// The system clock set while timers run (a user's correction, the time
// service stepping it at boot): count-downs and count-ups run as long as
// before, an alarm goes off when the clock shows its time, and a queued
// notification keeps its delay.
#include "alerts/EmailViewMan.h"
#include "core/EmailThread.h"
#include "app/KestrumServices.h"
#include "platform/system/ClockChangeWatcher.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "timers/TimerWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace ClockSetTestFile {

using TestSupport::WaitFor;

namespace {

class ClockSetTest : public ClockedProgramTest {
protected:
    // The clock set `ms` on (back when negative), told to the program as the
    // kernel tells it.
    void SetClock(int64_t ms)
    {
        clock.clock().StepMs(ms);
        auto* watcher = program->Frame()->findChild<CClockChangeWatcher*>();
        ASSERT_NE(watcher, nullptr);
        watcher->SimulateClockChangeForTesting();
        TestSupport::DeliverPosted();
    }
    // The display has ticked at the time the clock shows (the end checked).
    static bool Ticked(const CTimerWnd* t)
    {
        return WaitFor([&] { return t->Model().GetShownTime() == CMsTime::Now(); });
    }
    static const CLapData* LastRecord(const CTimerWnd* t, int kind)
    {
        const LapList& log = t->Model().GetRecords();
        const auto it = std::find_if(log.rbegin(), log.rend(), [&](const auto& r) { return r->m_nKind == kind; });
        return it == log.rend() ? nullptr : &**it;
    }
    void Press(CTimerWnd* t, UINT button) { AppProgram::Click(t->GetDlgItem(button)); }
};

const int64_t kSets[] = {-60'000, 60'000};

} // namespace

// A two-minute count-down, playing or paused when the clock is set a minute
// back or on, has run as long as before and ends two minutes of running
// after it was played: its End row and its alert come then, not early, not late.
TEST_F(ClockSetTest, ACountDownEndsOnTimeWhicheverWayTheClockIsSet)
{
    for (const bool paused : {false, true}) {
        for (const int64_t set : kSets) {
            SCOPED_TRACE(testing::Message() << (paused ? "paused" : "playing") << ", set " << set << " ms");
            CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
            ASSERT_NE(t, nullptr);
            SetSteps(t->Model(), {MakeStep("Incubate", 120)});
            const CMsTime played = CMsTime::Now();
            Press(t, ID_TIMER_PLAY);
            ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
            clock.AdvanceMs(20'000);
            if (paused) {
                Press(t, ID_TIMER_PAUSE);
                ASSERT_EQ(t->Model().GetState(), TIMER_PAUSED);
                clock.AdvanceMs(5'000);
            }
            SetClock(set);
            EXPECT_EQ(t->Model().GetElapsed(CMsTime::Now(), false), CMsTimeSpan(20, 0));
            if (paused)
                Press(t, ID_TIMER_PLAY);

            clock.AdvanceMs(99'900);
            ASSERT_TRUE(Ticked(t));
            EXPECT_FALSE(t->IsAlerted()) << "ended early";
            EXPECT_EQ(LastRecord(t, LAP_KIND_END), nullptr);
            clock.AdvanceMs(100);
            ASSERT_TRUE(WaitFor([&] { return t->IsAlerted(); })) << "not ended on time";
            const CLapData* end = LastRecord(t, LAP_KIND_END);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end->m_time, played + CMsTimeSpan(120 + (paused ? 5 : 0) + set / 1000, 0))
                << "the End row shows another time than the clock at the end";
            program->Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ENDALERTALL, 0);
        }
    }
}

// A count-up, playing or paused when the clock is set, keeps the time it has
// counted and goes on from there.
TEST_F(ClockSetTest, ACountUpKeepsItsTimeWhicheverWayTheClockIsSet)
{
    for (const bool paused : {false, true}) {
        for (const int64_t set : kSets) {
            SCOPED_TRACE(testing::Message() << (paused ? "paused" : "playing") << ", set " << set << " ms");
            CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
            ASSERT_NE(t, nullptr);
            const auto counted = [&] { return t->Model().GetCountUpTimes(CMsTime::Now(), false).elapsed; };
            Press(t, ID_TIMER_PLAY);
            ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
            clock.AdvanceMs(20'000);
            if (paused) {
                Press(t, ID_TIMER_PAUSE);
                clock.AdvanceMs(5'000);
            }
            SetClock(set);
            EXPECT_EQ(counted(), CMsTimeSpan(20, 0));
            if (paused)
                Press(t, ID_TIMER_PLAY);
            clock.AdvanceMs(10'000);
            ASSERT_TRUE(Ticked(t));
            EXPECT_EQ(counted(), CMsTimeSpan(30, 0));
            if (paused)
                Press(t, ID_TIMER_PAUSE);
        }
    }
}

// An alarm keeps its time of day: set on past it, the clock shows its time
// gone by and it goes off at once; its Alarm row carries its own time.
TEST_F(ClockSetTest, AnAlarmGoesOffWhenTheClockIsSetPastIt)
{
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(t, nullptr);
    const CMsTime at = CMsTime::Now() + CMsTimeSpan(60, 0);
    t->Model().SetAlarm(at, nullptr);
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(20'000);
    SetClock(60'000);
    ASSERT_TRUE(WaitFor([&] { return t->IsAlerted(); }));
    const CLapData* alarm = LastRecord(t, LAP_KIND_ALARM);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->m_time, at);
    EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
}

// A notification waiting in a sheet's queue, due in half a minute, is still
// due half a minute after it was queued when the clock is set meanwhile.
TEST_F(ClockSetTest, AQueuedNotificationKeepsItsDelay)
{
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CEmailViewMan* queue = program->Services().QueueFor(program->ActiveSheet());
    ASSERT_NE(queue, nullptr);
    auto job = std::make_unique<CEmailThread>(t->WindowId());
    job->AddEmailRecipient(QStringLiteral("bob@example.com"));
    job->m_body = QStringLiteral("Incubate");
    const CMsTime due = CMsTime::Now() + CMsTimeSpan(30, 0);
    CMsTime latest;
    queue->AddEmail(std::move(job), due, t, t->WindowId(), latest);
    ASSERT_EQ(queue->GetCount(), 1);

    clock.AdvanceMs(10'000);
    SetClock(-3'600'000);
    ASSERT_EQ(queue->GetCount(), 1);
    EXPECT_EQ(queue->Entries().front().m_job->m_due, due - CMsTimeSpan(3600, 0)) << "the notification's delay changed";
    // Nothing left to ask about as the program ends.
    queue->RemoveAll();
}

} // namespace ClockSetTestFile
