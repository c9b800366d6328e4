#pragma once
// A sheet's notification queue: the jobs of the sheet's timers in due-time
// order, merged with an equal waiting job of the same window, released to the
// send manager at most 5 within 30000 ms. Driven by the main-frame timer whose
// id is the queue's id. User-interface thread only.
#include "core/EmailThread.h"
#include "core/MsTime.h"

#include <cstdint>
#include <list>
#include <memory>

class CEmailMan;
class CWimbrellTimerView;
class CWnd;

struct CEmailEntry {
    const CWnd* m_sourceWnd = nullptr;
    int64_t m_sourceWndId = 0;
    std::unique_ptr<CEmailThread> m_job;
};

class CEmailViewMan {
public:
    static constexpr int kRateWindowMs = 30000;
    static constexpr int kSendsPerWindow = 5;
    // How soon a queue looks again when its due jobs wait for the account's password.
    static constexpr int kAccountPendingRetryMs = 200;

    // owner: the sheet view the queue serves (null once the view has gone).
    CEmailViewMan(CEmailMan* manager, const CWimbrellTimerView* owner);
    ~CEmailViewMan();
    CEmailViewMan(const CEmailViewMan&) = delete;
    CEmailViewMan& operator=(const CEmailViewMan&) = delete;

    // Takes the job; latest: in/out latest due time among this window's queued jobs.
    void AddEmail(std::unique_ptr<CEmailThread> job, CMsTime due, const CWnd* sourceWnd, int64_t sourceWndId,
                  CMsTime& latest);
    void SendDue();
    void ScheduleNext();
    void SendAll();
    void RemoveAll();
    // The system clock was set `setMs` milliseconds beyond the time that
    // passed: the due times and the rate window move with it, so that each
    // job still goes after the delay it was queued with.
    void OnClockSet(int64_t setMs);
    // Holds the queue: nothing is released and no timer is set until SendAllAtOnce.
    void Hold();
    // Ends the hold, starts a new rate window and starts every waiting job
    // at once, without the rate limit.
    void SendAllAtOnce();

    unsigned GetId() const { return m_id; }
    const CWimbrellTimerView* GetOwner() const { return m_owner; }
    void SetOwner(const CWimbrellTimerView* owner) { m_owner = owner; }
    // Its sheet has closed and its last job has been released: the manager drops it.
    bool IsFinished() const { return m_owner == nullptr && m_entries.empty(); }
    int GetCount() const { return int(m_entries.size()); }
    const std::list<CEmailEntry>& Entries() const { return m_entries; }

    // Also written by the past-alerts dialog.
    CMsTime m_windowStart;
    int m_sendsInWindow = 0;
    uintptr_t m_activeTimer = 0;
    int m_held = 0;

private:
    void KillActiveTimer();

    unsigned m_id;
    CEmailMan* m_manager;
    const CWimbrellTimerView* m_owner;
    std::list<CEmailEntry> m_entries;
};
