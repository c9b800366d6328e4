#include "platform/system/ClockChangeWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// The wall clock minus the monotonic clock: it moves only when the wall
// clock is set or slewed.
qint64 WallClockOffsetNs()
{
    timespec wall{}, mono{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (qint64(wall.tv_sec) - qint64(mono.tv_sec)) * 1'000'000'000 + (qint64(wall.tv_nsec) - qint64(mono.tv_nsec));
}

} // namespace

bool CClockChangeWatcher::IsClockStep(qint64 beforeNs, qint64 afterNs)
{
    const qint64 step = afterNs - beforeNs;
    return step >= kMinClockStepNs || step <= -kMinClockStepNs;
}

CClockChangeWatcher::CClockChangeWatcher(QObject* parent) : QObject(parent), m_reading(ClockPairNow())
{
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_offsetNs = WallClockOffsetNs();
    Arm();
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CClockChangeWatcher::OnReadable);
}

CClockChangeWatcher::~CClockChangeWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

// An absolute expiry far away, cancelled by the kernel whenever the clock is set.
void CClockChangeWatcher::Arm()
{
    itimerspec expiry{};
    // Far enough never to be reached, near enough for the kernel's time range.
    expiry.it_value.tv_sec = ::time(nullptr) + 100LL * 365 * 24 * 3600;
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr) != 0) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }
}

void CClockChangeWatcher::OnReadable()
{
    uint64_t expirations = 0;
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. Anything else (the far expiry itself) re-arms quietly.
    bool changed = n < 0 && errno == ECANCELED;
    Arm();
    if (changed) {
        // Measured against the last set, so that a host's many small steps
        // do not add up to a change.
        const qint64 offset = WallClockOffsetNs();
        changed = IsClockStep(m_offsetNs, offset);
        m_offsetNs = offset;
        // Every set seen starts a new measure, so that what the small ones
        // set is not counted in a later change either.
        const qint64 set = TakeSet();
        if (changed)
            emit ClockChanged(set);
    }
}

qint64 CClockChangeWatcher::TakeSet()
{
    const ClockPair now = ClockPairNow();
    const qint64 set = WallClockSetMs(m_reading, now);
    m_reading = now;
    return set;
}

void CClockChangeWatcher::SimulateClockChangeForTesting() { emit ClockChanged(TakeSet()); }
