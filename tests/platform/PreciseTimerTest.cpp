// Precise one-shot timers: never before their deadline, in deadline order,
// re-armed, stopped, deleted from callbacks; as window timers; and the
// conversion of a clock reading into a monotonic deadline.
#include "platform/base/Clock.h"
#include "platform/system/PreciseTimer.h"
#include "platform/system/Wnd.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TestSupport::RunEventsFor;
using TestSupport::WaitFor;

constexpr int64_t kMs = 1000000;

// Runs each test once on the timerfd and once on the Qt stand-in.
class PreciseTimer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { m_old = CPreciseTimer::UseQtTimersForTesting(GetParam()); }
    void TearDown() override { CPreciseTimer::UseQtTimersForTesting(m_old); }

private:
    bool m_old = false;
};

struct Fired {
    int index;
    int64_t at;
};

TEST_P(PreciseTimer, FiresInDeadlineOrderAndNeverBeforeItsDeadline)
{
    const int64_t base = MonotonicNs();
    // Sub-millisecond offsets, an equal pair (armed order decides), one
    // already passed and one before the clock's epoch.
    const std::vector<int64_t> deadlines = {base + 7 * kMs + 300000, base + 1 * kMs + 500000, base + 3 * kMs,
                                            base + 3 * kMs, base - 5 * kMs, base + 2 * kMs + 999999, -kMs};
    std::vector<Fired> fired;
    std::vector<std::unique_ptr<CPreciseTimer>> timers;
    for (size_t i = 0; i < deadlines.size(); ++i) {
        timers.push_back(std::make_unique<CPreciseTimer>([&fired, i] { fired.push_back({int(i), MonotonicNs()}); }));
        timers.back()->StartAt(deadlines[i]);
        EXPECT_TRUE(timers.back()->IsActive());
    }
    ASSERT_TRUE(WaitFor([&] { return fired.size() == deadlines.size(); }));
    const std::vector<int> order = {6, 4, 1, 5, 2, 3, 0};
    for (size_t k = 0; k < fired.size(); ++k) {
        EXPECT_EQ(fired[k].index, order[k]);
        EXPECT_GE(fired[k].at, deadlines[size_t(fired[k].index)]) << "timer " << fired[k].index << " came early";
    }
    for (auto& t : timers)
        EXPECT_FALSE(t->IsActive()) << "a fired timer is one-shot";
    RunEventsFor(30);
    EXPECT_EQ(fired.size(), deadlines.size());
}

TEST_P(PreciseTimer, RearmMovesTheDeadlineAndStopSilencesIt)
{
    int fired = 0;
    int64_t firedAt = 0;
    CPreciseTimer timer([&] {
        ++fired;
        firedAt = MonotonicNs();
    });
    // Earlier: the far deadline is forgotten.
    timer.StartAt(MonotonicNs() + 60000 * kMs);
    const int64_t soon = MonotonicNs() + 2 * kMs;
    timer.StartAt(soon);
    ASSERT_TRUE(WaitFor([&] { return fired == 1; }));
    EXPECT_GE(firedAt, soon);
    EXPECT_EQ(timer.Deadline(), soon);

    // Later: the near deadline is forgotten.
    timer.StartAt(MonotonicNs() + 1 * kMs);
    const int64_t later = MonotonicNs() + 60 * kMs;
    timer.StartAt(later);
    ASSERT_TRUE(WaitFor([&] { return fired == 2; }));
    EXPECT_GE(firedAt, later) << "a re-armed timer must not fire at its old deadline";

    timer.StartAt(MonotonicNs() + 5 * kMs);
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
    RunEventsFor(50);
    EXPECT_EQ(fired, 2);
}

TEST_P(PreciseTimer, CallbacksMayDeleteTimersAndRearmForThePast)
{
    // The first due timer deletes itself and the other due one; a third keeps
    // re-arming itself for the past, yet a fourth, later one still runs.
    auto victim = std::make_unique<CPreciseTimer>([] { ADD_FAILURE() << "a deleted timer ran"; });
    std::unique_ptr<CPreciseTimer> self;
    self = std::make_unique<CPreciseTimer>([&] {
        victim.reset();
        self.reset();
    });
    int rearms = 0;
    std::unique_ptr<CPreciseTimer> greedy;
    greedy = std::make_unique<CPreciseTimer>([&] {
        if (++rearms < 20)
            greedy->StartAt(0);
    });
    bool lateRan = false;
    CPreciseTimer late([&] { lateRan = true; });

    const int64_t now = MonotonicNs();
    self->StartAt(now - 2 * kMs);
    victim->StartAt(now - 1 * kMs);
    greedy->StartAt(now);
    late.StartAt(now + 3 * kMs);
    ASSERT_TRUE(WaitFor([&] { return lateRan && rearms == 20; }));
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(victim, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, PreciseTimer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("QtStandIn") : std::string("TimerFd");
                         });

class CTickWnd : public CWnd {
public:
    std::vector<std::pair<UINT_PTR, int64_t>> ticks;

protected:
    void OnTimer(UINT_PTR id) override { ticks.emplace_back(id, MonotonicNs()); }
};

TEST(PreciseWindowTimer, FiresOnceRearmsKillsAndEndsWithItsWindow)
{
    auto w = std::make_unique<CTickWnd>();
    ASSERT_TRUE(w->CreateEx(0, "test", WS_POPUP, CRect(0, 0, 50, 50), nullptr));

    int64_t due = MonotonicNs() + 3 * kMs + 250000;
    EXPECT_EQ(w->SetPreciseTimer(2, MonotonicNs() + 1000 * kMs), 2u);
    EXPECT_EQ(w->SetPreciseTimer(2, due), 2u); // re-armed: one WM_TIMER, at the new instant
    EXPECT_TRUE(w->IsTimerRunning(2));
    ASSERT_TRUE(WaitFor([&] { return !w->ticks.empty(); }));
    EXPECT_EQ(w->ticks[0].first, 2u);
    EXPECT_GE(w->ticks[0].second, due);
    EXPECT_FALSE(w->IsTimerRunning(2));
    RunEventsFor(30);
    EXPECT_EQ(w->ticks.size(), 1u);

    // KillTimer stops it; a second kill finds nothing.
    w->SetPreciseTimer(2, MonotonicNs() + 5 * kMs);
    EXPECT_TRUE(w->KillTimer(2));
    EXPECT_FALSE(w->KillTimer(2));
    // A periodic timer of the same id replaces the precise one, and back.
    w->SetPreciseTimer(3, MonotonicNs() + 5 * kMs);
    w->SetTimer(3, 100000);
    w->SetTimer(4, 100000);
    w->SetPreciseTimer(4, MonotonicNs() + 2 * kMs);
    ASSERT_TRUE(WaitFor([&] { return w->ticks.size() == 2; }));
    EXPECT_EQ(w->ticks[1].first, 4u);
    EXPECT_TRUE(w->KillTimer(3));
    RunEventsFor(30);
    EXPECT_EQ(w->ticks.size(), 2u);

    // Destroying the window stops it; a window object deleted with one armed is safe.
    w->SetPreciseTimer(5, MonotonicNs() + 2 * kMs);
    w->DestroyWindow();
    EXPECT_EQ(w->SetPreciseTimer(5, MonotonicNs()), 0u);
    RunEventsFor(30);
    EXPECT_EQ(w->ticks.size(), 2u);
    auto v = std::make_unique<CTickWnd>();
    ASSERT_TRUE(v->CreateEx(0, "test", WS_POPUP, CRect(0, 0, 50, 50), nullptr));
    v->SetPreciseTimer(1, MonotonicNs() + 2 * kMs);
    v->DestroyWindow();
    v.reset();
    RunEventsFor(30);
}

TEST(MonotonicDeadline, TheClockHasReachedTheInstantWhenTheDeadlineComes)
{
    // The real clock: waiting until the deadline always finds the clock at
    // or past the reading it was made for, to the millisecond boundary.
    for (int i = 0; i < 200; ++i) {
        const ClockReading at = ClockReading::FromMilliseconds(ClockNow().TotalMilliseconds() + 1 + i % 3);
        const int64_t deadline = MonotonicDeadlineNs(at);
        EXPECT_LE(deadline - MonotonicNs(), 4 * kMs);
        while (MonotonicNs() < deadline) {
        }
        ASSERT_GE(ClockNow().TotalMilliseconds(), at.TotalMilliseconds()) << "deadline before the clock's instant";
    }

    // An injected clock only knows whole milliseconds of its own; its
    // deadline lies that far ahead of now, and a passed reading is in the past.
    TestSupport::ScopedClock fixed({1700000000, 250});
    int64_t before = MonotonicNs();
    int64_t deadline = MonotonicDeadlineNs({1700000000, 400});
    EXPECT_GE(deadline - before, 150 * kMs);
    EXPECT_LE(deadline - MonotonicNs(), 150 * kMs);
    EXPECT_LT(MonotonicDeadlineNs({1700000000, 100}), MonotonicNs());
}

} // namespace
