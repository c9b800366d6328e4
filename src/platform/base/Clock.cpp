/*
 * Reads wall time through a replaceable clock held in an atomic pointer, which defaults to the
 * system clock and can be swapped by tests. Monotonic readings come straight from the system.
 * Pairs of wall and boot-time readings tell a setting of the wall clock from time that simply
 * passed, and wall-clock deadlines are turned into monotonic ones.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <ctime>

namespace {
SystemClock g_systemClock;
std::atomic<const IClock*> g_clock{&g_systemClock};
} // namespace

ClockReading ClockReading::FromMilliseconds(int64_t ms)
{
    ClockReading r;
    // Division truncates toward zero, so a negative rest is moved down a second: -1500 gives -1
    // and -500, then -2 seconds and 500 ms.
    r.seconds = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --r.seconds;
    }
    r.milliseconds = static_cast<int32_t>(rest);
    return r;
}

ClockReading SystemClock::Now() const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Nanoseconds are truncated to whole milliseconds.
    return ClockReading{static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec / 1000000)};
}

int64_t SystemClock::BootTimeMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SystemClock::NanosecondsUntil(const ClockReading& at) const
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Positive while `at` is still ahead, and negative once it has passed.
    return at.TotalMilliseconds() * 1000000 - (static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec);
}

ClockReading ClockNow() { return g_clock.load(std::memory_order_acquire)->Now(); }

ClockPair ClockPairNow()
{
    const IClock* clock = g_clock.load(std::memory_order_acquire);
    return ClockPair{clock->Now().TotalMilliseconds(), clock->BootTimeMs()};
}

int64_t WallClockSetMs(const ClockPair& before, const ClockPair& after)
{
    // Boot time counts only elapsed time, so removing its change leaves the setting: wall +65000
    // with boot +5000 gives 60000.
    return (after.wallMs - before.wallMs) - (after.bootMs - before.bootMs);
}

int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicDeadlineNs(const ClockReading& at)
{
    // The clock first, the monotonic reading after it: the time between the
    // two readings only makes the deadline later.
    const int64_t until = g_clock.load(std::memory_order_acquire)->NanosecondsUntil(at);
    return MonotonicNs() + until;
}

void SetClockForTesting(const IClock* clock)
{
    // Null restores the system clock, so the pointer is never null.
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}
