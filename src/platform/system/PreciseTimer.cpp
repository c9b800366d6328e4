#include "platform/system/PreciseTimer.h"

#include "platform/base/Clock.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <ctime>
#include <map>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace {
bool g_useQtTimers = false;
} // namespace

// The precise timers of one thread, in deadline order, and the one kernel
// timer armed for the earliest of them. It lives while any timer of the
// thread exists.
class CPreciseTimerQueue {
public:
    static CPreciseTimerQueue* ForThread(bool create);
    static void Attach() { ++ForThread(true)->m_users; }
    static void Detach();

    void Add(CPreciseTimer* timer);
    void Remove(CPreciseTimer* timer);

private:
    using Key = std::pair<int64_t, uint64_t>; // deadline, arming order
    CPreciseTimerQueue();
    ~CPreciseTimerQueue();
    void Arm();
    void RunDue();
    void UseQtTimer();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_qtTimer; // the stand-in without a timerfd
    std::map<Key, CPreciseTimer*> m_due;
    uint64_t m_sequence = 0;
    int64_t m_armedFor = 0; // instant the kernel timer holds, 0 none
    int m_users = 0;
    bool m_running = false;
    bool m_deleteAfterRun = false;
};

namespace {
thread_local CPreciseTimerQueue* t_queue = nullptr;
} // namespace

CPreciseTimerQueue* CPreciseTimerQueue::ForThread(bool create)
{
    if (!t_queue && create)
        t_queue = new CPreciseTimerQueue();
    return t_queue;
}

void CPreciseTimerQueue::Detach()
{
    CPreciseTimerQueue* q = t_queue;
    if (!q || --q->m_users > 0)
        return;
    t_queue = nullptr;
    if (q->m_running)
        q->m_deleteAfterRun = true; // the last timer went away inside a callback
    else
        delete q;
}

CPreciseTimerQueue::CPreciseTimerQueue()
{
    if (!g_useQtTimers)
        m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
            m_armedFor = 0;
            RunDue();
        });
    } else {
        UseQtTimer();
    }
}

// The stand-in: without a timerfd, or when the kernel refuses to set it.
void CPreciseTimerQueue::UseQtTimer()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_armedFor = 0;
    m_qtTimer = std::make_unique<QTimer>();
    m_qtTimer->setSingleShot(true);
    m_qtTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_qtTimer.get(), &QTimer::timeout, [this] {
        m_armedFor = 0;
        RunDue();
    });
}

CPreciseTimerQueue::~CPreciseTimerQueue()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void CPreciseTimerQueue::Add(CPreciseTimer* timer)
{
    timer->m_sequence = ++m_sequence;
    timer->m_active = true;
    m_due.emplace(Key{timer->m_deadline, timer->m_sequence}, timer);
    if (!m_running)
        Arm();
}

void CPreciseTimerQueue::Remove(CPreciseTimer* timer)
{
    if (!timer->m_active)
        return;
    m_due.erase(Key{timer->m_deadline, timer->m_sequence});
    timer->m_active = false;
    if (!m_running)
        Arm();
}

// Sets the kernel timer for the earliest deadline (an instant already passed
// makes it fire at once), or clears it when nothing waits.
void CPreciseTimerQueue::Arm()
{
    // Any instant already passed is armed as 1 ns, which has passed too: a
    // zero would disarm the kernel timer, and 0 stands for "nothing armed".
    const int64_t next = m_due.empty() ? 0 : std::max<int64_t>(m_due.begin()->first.first, 1);
    if (next == m_armedFor)
        return;
    m_armedFor = next;
    if (m_fd >= 0) {
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(next / 1000000000);
        spec.it_value.tv_nsec = long(next % 1000000000);
        if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            return;
        UseQtTimer();
        m_armedFor = next;
    }
    if (next == 0) {
        m_qtTimer->stop();
        return;
    }
    // Whole milliseconds, rounded up, so the stand-in is never early; a wait
    // beyond Qt's range comes back early, finds nothing due and waits again.
    const int64_t waitNs = std::max<int64_t>(0, next - MonotonicNs());
    m_qtTimer->start(int(std::min<int64_t>((waitNs + 999999) / 1000000, INT_MAX)));
}

// Runs every timer that is due, earliest first. A timer armed by one of the
// callbacks waits for the next run even when it is already due, so a
// callback that re-arms itself for the past cannot hold the thread.
void CPreciseTimerQueue::RunDue()
{
    m_running = true;
    const uint64_t armedBefore = m_sequence;
    int64_t now = MonotonicNs();
    for (;;) {
        auto it = m_due.begin();
        if (it != m_due.end() && it->first.first > now)
            now = MonotonicNs();
        while (it != m_due.end() && it->first.first <= now && it->first.second > armedBefore)
            ++it;
        if (it == m_due.end() || it->first.first > now)
            break;
        CPreciseTimer* timer = it->second;
        m_due.erase(it);
        timer->m_active = false;
        // A copy: the callback may delete its timer.
        const std::function<void()> fired = timer->m_fired;
        if (fired)
            fired();
        if (m_deleteAfterRun)
            break;
    }
    m_running = false;
    if (m_deleteAfterRun) {
        delete this;
        return;
    }
    Arm();
}

CPreciseTimer::CPreciseTimer(std::function<void()> fired) : m_fired(std::move(fired)) { CPreciseTimerQueue::Attach(); }

CPreciseTimer::~CPreciseTimer()
{
    Stop();
    CPreciseTimerQueue::Detach();
}

void CPreciseTimer::StartAt(int64_t monotonicNs)
{
    CPreciseTimerQueue* q = CPreciseTimerQueue::ForThread(false);
    if (!q)
        return;
    q->Remove(this);
    m_deadline = monotonicNs;
    q->Add(this);
}

void CPreciseTimer::Stop()
{
    if (CPreciseTimerQueue* q = CPreciseTimerQueue::ForThread(false))
        q->Remove(this);
}

bool CPreciseTimer::UseQtTimersForTesting(bool use) { return std::exchange(g_useQtTimers, use); }
