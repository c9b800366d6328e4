#pragma once
// The one source of "now" for the whole program.
//
// Every reading is a single CLOCK_REALTIME sample split into whole seconds
// since 1970-01-01 UTC and milliseconds 0..999, so seconds and milliseconds
// never come from two different readings. Tests replace the clock with
// SetClockForTesting (a FixedClock they advance by hand).
//
// Beside the wall clock each clock gives the time since boot (CLOCK_BOOTTIME:
// it counts a suspend, and nobody sets it), so that a set of the wall clock
// can be told from time passing.
#include <cstdint>

struct ClockReading {
    int64_t seconds = 0;      // seconds since 1970-01-01 00:00:00 UTC
    int32_t milliseconds = 0; // 0..999

    int64_t TotalMilliseconds() const { return seconds * 1000 + milliseconds; }
    static ClockReading FromMilliseconds(int64_t ms);
    friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual ClockReading Now() const = 0;
    // Milliseconds since boot, suspended time included; never set.
    virtual int64_t BootTimeMs() const = 0;
    // Nanoseconds from now until the clock reads `at` (negative once passed),
    // never fewer than really remain. This default only knows whole
    // milliseconds of Now(), which may lag the true time: it can answer late,
    // never early.
    virtual int64_t NanosecondsUntil(const ClockReading& at) const
    {
        return (at.TotalMilliseconds() - Now().TotalMilliseconds()) * 1000000;
    }
};

// The system's real-time clock.
class SystemClock final : public IClock {
public:
    ClockReading Now() const override;
    int64_t BootTimeMs() const override;
    int64_t NanosecondsUntil(const ClockReading& at) const override;
};

// A clock that stands still until a test moves it. AdvanceMs is time
// passing (both readings move); Set and StepMs set the wall clock, as a user
// or the time service does, and leave the time since boot alone.
class FixedClock final : public IClock {
public:
    explicit FixedClock(ClockReading at = {}) : m_now(at) {}
    ClockReading Now() const override { return m_now; }
    int64_t BootTimeMs() const override { return m_bootMs; }
    void Set(ClockReading at) { m_now = at; }
    void StepMs(int64_t ms) { m_now = ClockReading::FromMilliseconds(m_now.TotalMilliseconds() + ms); }
    void AdvanceMs(int64_t ms)
    {
        StepMs(ms);
        m_bootMs += ms;
    }

private:
    ClockReading m_now;
    int64_t m_bootMs = 0;
};

// The wall clock and the time since boot read together.
struct ClockPair {
    int64_t wallMs = 0; // ClockReading::TotalMilliseconds
    int64_t bootMs = 0;
};

// Now, from the clock in force.
ClockReading ClockNow();
// Both readings of the clock in force.
ClockPair ClockPairNow();
// How far the wall clock was set between two readings: how much it moved
// less the time that passed (a suspend counts as time passing). Zero when
// nobody set it.
int64_t WallClockSetMs(const ClockPair& before, const ClockPair& after);
// Monotonic milliseconds (for intervals that must not follow clock changes).
int64_t MonotonicMs();
// Monotonic nanoseconds (CLOCK_MONOTONIC).
int64_t MonotonicNs();
// The CLOCK_MONOTONIC instant (MonotonicNs terms) at which the clock in force
// reads `at`, never before it; in the past when `at` has been reached. A later
// setting of the clock does not move it.
int64_t MonotonicDeadlineNs(const ClockReading& at);
// Replace the clock; nullptr restores the system clock. The caller keeps ownership.
void SetClockForTesting(const IClock* clock);
