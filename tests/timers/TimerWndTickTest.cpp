// The timer window's display tick on the real clock: it comes at the moment
// the shown text changes, never before it, and once per change.
#include "platform/base/Clock.h"
#include "timers/TimerWnd.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

int64_t RealtimeUs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Notes, for every tick, the clock instant it was armed for and when it came.
class CTickLogWnd : public CTimerWnd {
public:
    CTickLogWnd(int kind, CAppSettings& settings) : CTimerWnd(kind, settings) {}
    void SetTickTimer(int delayMs, const CMsTime& from) override
    {
        m_dueUs = delayMs < 0 ? 0 : (from.seconds * 1000 + from.milliseconds + delayMs) * int64_t(1000);
        CTimerWnd::SetTickTimer(delayMs, from);
    }
    struct Tick {
        int64_t dueUs, atUs;
    };
    std::vector<Tick> ticks;

protected:
    void OnTimer(UINT_PTR id) override
    {
        if (id == kTimerTickTimer && m_dueUs)
            ticks.push_back({m_dueUs, RealtimeUs()});
        CTimerWnd::OnTimer(id);
    }

private:
    int64_t m_dueUs = 0;
};

TEST(TimerWndTick, PlayingCountDownTicksOnEachTenthNeverBeforeIt)
{
    CAppSettings settings;
    UseTestSettings(settings);
    CWnd host;
    host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr);
    CTickLogWnd w(KIND_COUNT_DOWN, settings);
    ASSERT_TRUE(w.CreateToolWindow(&host, CRect(0, 0, 331, 185)));
    SetSteps(w.Model(), {MakeStep("Boil", 60)});
    w.SetShowMilliseconds(true);
    w.ShowWindow(SW_SHOW);
    w.SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    w.ticks.clear(); // none ran yet: the event loop did not
    const int64_t startUs = RealtimeUs();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return w.ticks.size() >= 6; }));
    const int64_t endUs = RealtimeUs();

    for (const auto& t : w.ticks)
        EXPECT_GE(t.atUs, t.dueUs) << "a tick came " << (t.dueUs - t.atUs) << " us early";
    // A tenth boundary at most once each: an early tick would find the text
    // unchanged and come back a millisecond later.
    const int64_t boundaries = endUs / 100000 - startUs / 100000 + 1;
    EXPECT_LE(int64_t(w.ticks.size()), boundaries);
    for (size_t i = 1; i < w.ticks.size(); ++i)
        EXPECT_EQ(w.ticks[i].dueUs % 100000, 0) << "armed for a tenth of the clock";
    w.DestroyWindow();
    host.DestroyWindow();
}

TEST(TimerWndTick, DelayFromAMomentAheadCountsFromNow)
{
    // A play or start time set ahead of the clock must not hold the display
    // until that time comes.
    CAppSettings settings;
    UseTestSettings(settings);
    CWnd host;
    host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr);
    CTickLogWnd w(KIND_COUNT_UP, settings);
    ASSERT_TRUE(w.CreateToolWindow(&host, CRect(0, 0, 331, 185)));
    w.ticks.clear();
    CMsTime ahead = CMsTime::Now();
    ahead.seconds += 3600;
    w.SetTickTimer(50, ahead);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !w.ticks.empty(); }));
    w.DestroyWindow();
    host.DestroyWindow();
}

} // namespace
