#pragma once
// Tells the user-interface thread when the system clock is set (by the user,
// NTP stepping it, a resume from suspend that corrects it). Linux only: a
// CLOCK_REALTIME timerfd armed with TFD_TIMER_CANCEL_ON_SET, watched by a
// QSocketNotifier, so the notice arrives as a signal on the thread that owns
// the watcher. Ordinary clock slewing does not count as a change.
#include <QObject>

class QSocketNotifier;

class CClockChangeWatcher : public QObject {
    Q_OBJECT

public:
    explicit CClockChangeWatcher(QObject* parent = nullptr);
    ~CClockChangeWatcher() override;

    // False when the kernel refused the timer; no notices then.
    bool IsActive() const { return m_fd >= 0; }

    // Raises the notice as if the clock had been set (tests).
    void SimulateClockChangeForTesting() { emit ClockChanged(); }

signals:
    void ClockChanged();

private:
    void Arm();
    void OnReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
