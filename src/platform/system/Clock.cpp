/*
 * Gives wall-clock readings through a replaceable IClock, which is the system clock unless a test
 * installs another, and gives monotonic milliseconds.
 */
#include "platform/system/Clock.h"

#include <atomic>
#include <ctime>

namespace {
SystemClock g_systemClock;
std::atomic<const IClock*> g_clock{&g_systemClock};
} // namespace

ClockReading ClockReading::FromMilliseconds(int64_t ms)
{
    ClockReading r;
    r.seconds = ms / 1000;
    int64_t rest = ms % 1000;
    // Rounds toward negative infinity, so -1500 ms becomes -2 s plus 500 ms, keeping milliseconds
    // within 0 to 999.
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
    return ClockReading{static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec / 1000000)};
}

ClockReading ClockNow()
{
    return g_clock.load(std::memory_order_acquire)->Now();
}

int64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetClockForTesting(const IClock* clock)
{
    // Passing null restores the system clock; release pairs with ClockNow's acquire.
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}
