#pragma once
// Tells the user-interface thread when the system clock is set (by the user,
// NTP stepping it, a resume from suspend that corrects it). Linux only: a
// CLOCK_REALTIME timerfd armed with TFD_TIMER_CANCEL_ON_SET, watched by a
// QSocketNotifier, so the notice arrives as a signal on the thread that owns
// the watcher. Ordinary clock slewing does not count as a change, nor do the
// small steps some hosts keep a virtual machine's clock with (a fraction of a
// millisecond, several times a second): a set counts when it moves the clock
// by at least kMinClockStepNs against the monotonic clock.
//
// Each notice says how far the wall clock was set since the last one, read
// on the clock in force (Clock.h): its move less the time that passed, a
// suspend counting as time passing. A resume that only catches the wall
// clock up with the suspend is a notice with (about) nothing set.
#include "platform/base/Clock.h"

#include <QObject>
#include <QtGlobal>

class QSocketNotifier;

class CClockChangeWatcher : public QObject {
    Q_OBJECT

public:
    explicit CClockChangeWatcher(QObject* parent = nullptr);
    ~CClockChangeWatcher() override;

    // False when the kernel refused the timer; no notices then.
    bool IsActive() const { return m_fd >= 0; }

    // Raises the notice as if the kernel had told of a set (tests): what
    // was set is read on the clock in force, as for a real notice.
    void SimulateClockChangeForTesting();

    // The least step of the wall clock against the monotonic one that is a
    // change; finer steps cannot move anything a timer shows or decides.
    static constexpr qint64 kMinClockStepNs = 10'000'000;
    // Whether a set that took the wall clock's offset from the monotonic
    // clock from `before` to `after` (nanoseconds) is a change.
    static bool IsClockStep(qint64 beforeNs, qint64 afterNs);

signals:
    // setMs: how far the wall clock was set (milliseconds, back when
    // negative) since the last notice.
    void ClockChanged(qint64 setMs);

private:
    void Arm();
    void OnReadable();
    // How far the wall clock was set since the last reading; reads again.
    qint64 TakeSet();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    qint64 m_offsetNs = 0; // wall clock minus monotonic clock at the last set seen
    ClockPair m_reading;   // both clocks at the last set seen (or the start)
};
