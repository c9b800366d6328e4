#pragma once
// A one-shot timer armed at an absolute CLOCK_MONOTONIC instant with
// nanosecond resolution, for displays that must change right on a boundary
// of the clock (a window timer only counts whole milliseconds from the
// moment it is set, which makes every tick up to a millisecond late and adds
// the time spent before it was set).
//
// All precise timers of a thread share one timerfd, armed with
// TFD_TIMER_ABSTIME for the earliest deadline and watched by a
// QSocketNotifier; when it fires, every timer that is due runs, earliest
// first. A timer never runs before its deadline. Where the kernel gives no
// timerfd, a Qt precise timer rounded up to whole milliseconds stands in.
//
// Threads: a timer belongs to the thread that made it, which must run a Qt
// event loop; its callback runs there, from the event loop.
#include <cstdint>
#include <functional>

class CPreciseTimer {
public:
    explicit CPreciseTimer(std::function<void()> fired);
    ~CPreciseTimer(); // stops it; safe inside its own callback
    CPreciseTimer(const CPreciseTimer&) = delete;
    CPreciseTimer& operator=(const CPreciseTimer&) = delete;

    // Runs the callback once at `monotonicNs` (MonotonicNs() terms) or as soon
    // as possible when that has passed. Starting a running timer re-arms it.
    void StartAt(int64_t monotonicNs);
    void Stop();
    bool IsActive() const { return m_active; }
    int64_t Deadline() const { return m_deadline; }

    // Makes the precise timers of a thread use the Qt stand-in instead of the
    // timerfd (tests of the stand-in); it takes effect when the thread has no
    // precise timer left. Returns the old value.
    static bool UseQtTimersForTesting(bool use);

private:
    friend class CPreciseTimerQueue;
    std::function<void()> m_fired;
    int64_t m_deadline = 0;
    uint64_t m_sequence = 0; // when it was armed, to order equal deadlines
    bool m_active = false;
};
