/*
 * Holds one sheet's e-mail jobs in due-time order and hands them to the send manager, using the
 * main-frame timer whose id is the queue's id. AddEmail either merges a new job into an equal
 * waiting job from the same window or inserts it after the last job due strictly earlier. SendDue
 * then releases due jobs from the head, at most kSendsPerWindow per kRateWindowMs and none while
 * held or while the account's password is still pending; ScheduleNext arms the timer for whatever
 * is left. Each queued entry adds one to the manager's pending count, and RemoveAll takes them
 * back off.
 */
#include "alerts/EmailViewMan.h"

#include "alerts/EmailMan.h"

#include <algorithm>
#include <atomic>

namespace {

// Pre-incremented, so ids start at 1101; each queue gets its own id for its timer.
std::atomic<unsigned> g_queueCounter{1100};

int64_t Ms(const CMsTime& t) { return t.seconds * 1000 + t.milliseconds; }

} // namespace

CEmailViewMan::CEmailViewMan(CEmailMan* manager, const CWimbrellTimerView* owner)
    : m_id(++g_queueCounter), m_manager(manager), m_owner(owner)
{
}

CEmailViewMan::~CEmailViewMan()
{
    // Dropped jobs are taken off the pending count before the timer is cleared.
    RemoveAll();
    KillActiveTimer();
}

void CEmailViewMan::KillActiveTimer()
{
    if (m_activeTimer != 0) {
        m_manager->KillQueueTimer(m_id);
        m_activeTimer = 0;
    }
}

void CEmailViewMan::AddEmail(std::unique_ptr<CEmailThread> job, CMsTime due, const CWnd* sourceWnd, int64_t sourceWndId,
                             CMsTime& latest)
{
    // Jobs without a window all share key 0 for merging and for `latest`.
    const int64_t id = sourceWnd ? sourceWndId : 0;
    job->m_due = due;

    if (m_entries.empty()) {
        m_entries.push_back(CEmailEntry{sourceWnd, id, std::move(job)});
        m_manager->AddPending(1);
        m_manager->NotifyQueueChanged();
        SendDue();
        return;
    }

    latest = CMsTime{};
    auto raise = [&latest](const CMsTime& t) {
        if (DueBefore(latest, t))
            latest = t;
    };
    auto insertion = m_entries.end(); // the latest entry due strictly before `due`
    auto partner = m_entries.end();
    // Walks from the back: `insertion` is the last entry due strictly before `due`, and `partner`
    // is the last equal job from the same window. Every other entry of the window raises `latest`.
    for (auto it = m_entries.end(); it != m_entries.begin();) {
        --it;
        const CEmailEntry& e = *it;
        if (insertion == m_entries.end() && DueBefore(e.m_job->m_due, due))
            insertion = it;
        if (partner == m_entries.end() && e.m_sourceWndId == id && e.m_job->GetSignature() == job->GetSignature() &&
            e.m_job->IsEqual(*job))
            partner = it;
        else if (e.m_sourceWndId == id)
            raise(e.m_job->m_due);
        if (insertion != m_entries.end() && partner != m_entries.end())
            break;
    }

    if (partner != m_entries.end()) {
        CEmailThread& merged = *partner->m_job;
        const CMsTime dueBefore = merged.m_due;
        merged.Merge(*job);
        raise(merged.m_due);
        // With no earlier entry the merged job moves to the head and may be due now. Otherwise it
        // moves only if it was due at or after `due`: with entries due 10, 20, 30, a new job due
        // 25 merging into the one at 30 moves it right after 20.
        if (insertion == m_entries.end()) {
            m_entries.splice(m_entries.begin(), m_entries, partner);
            SendDue();
        } else if (!DueBefore(dueBefore, due)) {
            m_entries.splice(std::next(insertion), m_entries, partner);
        }
        return;
    }

    m_manager->AddPending(1);
    m_manager->NotifyQueueChanged();
    raise(due);
    CEmailEntry entry{sourceWnd, id, std::move(job)};
    if (insertion != m_entries.end()) {
        m_entries.insert(std::next(insertion), std::move(entry));
    } else {
        m_entries.push_front(std::move(entry));
        SendDue();
    }
}

void CEmailViewMan::SendDue()
{
    // Killing first keeps at most one timer per queue; each branch below sets a new one if still
    // needed.
    KillActiveTimer();
    if (m_held)
        return;
    if (m_entries.empty())
        return;
    const CMsTime now = CMsTime::Now();
    if (DueBefore(now, m_entries.front().m_job->m_due)) {
        ScheduleNext();
        return;
    }
    // The password is still to come from the keyring: the due jobs stay
    // here until it has come. Released now, their send would wait for it
    // inside this call, under the window or timer that called, which the
    // user may close meanwhile.
    if (m_manager->IsAccountPending()) {
        m_activeTimer = m_manager->SetQueueTimer(m_id, kAccountPendingRetryMs);
        return;
    }
    // A window older than kRateWindowMs is finished, so its count starts again.
    if (Ms(now) > Ms(m_windowStart) + kRateWindowMs)
        m_sendsInWindow = 0;
    // Allowance left in the window: after 3 sends with 4 jobs due, n is 2.
    const int n = std::min(int(m_entries.size()), kSendsPerWindow - m_sendsInWindow);
    if (n <= 0) {
        ScheduleNext();
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (DueBefore(now, m_entries.front().m_job->m_due))
            break;
        std::unique_ptr<CEmailThread> job = std::move(m_entries.front().m_job);
        m_entries.pop_front();
        if (m_sendsInWindow == 0)
            m_windowStart = now;
        ++m_sendsInWindow;
        m_manager->StartSend(job.release(), false);
    }
    if (!m_entries.empty())
        ScheduleNext();
}

void CEmailViewMan::ScheduleNext()
{
    KillActiveTimer();
    if (m_entries.empty())
        return;
    int64_t next = Ms(m_entries.front().m_job->m_due);
    // With the allowance spent, the timer waits for the window to end: window start 1000 and head
    // due 5000 give 31000.
    if (m_sendsInWindow >= kSendsPerWindow && Ms(m_windowStart) + kRateWindowMs > next)
        next = Ms(m_windowStart) + kRateWindowMs;
    const int64_t now = Ms(CMsTime::Now());
    // A past time gives 0; longer delays are capped at the largest uint32.
    const uint32_t delay = now < next ? uint32_t(std::min<int64_t>(next - now, 4294967295LL)) : 0;
    m_activeTimer = m_manager->SetQueueTimer(m_id, delay);
}

void CEmailViewMan::SendAll()
{
    // Ignores due times, the rate limit, the hold and the pending account, and leaves the window
    // counters unchanged.
    while (!m_entries.empty()) {
        std::unique_ptr<CEmailThread> job = std::move(m_entries.front().m_job);
        m_entries.pop_front();
        m_manager->StartSend(job.release(), false);
    }
}

void CEmailViewMan::OnClockSet(int64_t setMs)
{
    // The queue's timer counts its delay on a clock nobody sets: it still
    // fires when the head job is due.
    const CMsTimeSpan set = CMsTimeSpan::FromMilliseconds(setMs);
    for (CEmailEntry& e : m_entries)
        e.m_job->m_due += set;
    // A zero start marks that no window has begun and stays zero.
    if (!m_windowStart.IsZero())
        m_windowStart += set;
}

void CEmailViewMan::Hold()
{
    m_held = 1;
    KillActiveTimer();
}

void CEmailViewMan::SendAllAtOnce()
{
    m_held = 0;
    KillActiveTimer();
    m_windowStart = CMsTime{};
    m_sendsInWindow = 0;
    SendAll();
}

void CEmailViewMan::RemoveAll()
{
    if (m_entries.empty())
        return;
    // Released jobs have already left the list, so only waiting entries come off the count. The
    // timer is left to the caller.
    m_manager->AddPending(-int(m_entries.size()));
    m_manager->NotifyQueueChanged();
    m_entries.clear();
}
