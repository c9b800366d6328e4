#pragma once
// The send manager: owns every sheet's notification queue, starts one send
// thread per released job, counts the pending notifications and carries out
// the two shut-down paths (send everything behind the wait dialog, or drop
// everything).
//
// Only one SMTP exchange runs at a time: every send thread takes the process-
// wide send lock first and then waits on the gate. Send threads report only
// through the frame's posted messages. They are never suspended: an abort
// sets a flag, wakes every wait (the gate, the socket waits) and joins them.
#include "alerts/EmailFrame.h"
#include "alerts/SmtpHostInfo.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CEmailThread;
class CEmailViewMan;
class CWimbrellTimerView;

// "Your Kestrum notification %s%s%s message%s could not be sent because"
// filled for e e-mail and t text-message recipients.
QString FormatFailurePrefix(int e, int t);

class CEmailMan {
public:
    // account: the current SMTP account (read on the user-interface thread
    // when a job is released); subject: without one, the compiled-in
    // "EmailTextSubject".
    CEmailMan(IEmailFrame* frame, std::function<CSmtpHostInfo()> account, std::function<QString()> subject = {});
    ~CEmailMan();
    CEmailMan(const CEmailMan&) = delete;
    CEmailMan& operator=(const CEmailMan&) = delete;

    // A new queue for a sheet view, owned by the manager.
    CEmailViewMan* CreateViewMan(const CWimbrellTimerView* view);
    void StartSend(CEmailThread* job, bool skipAccountCheck);
    void DeleteAllViewMans();
    // The view is going: its queue loses its owner and goes at once when
    // empty, else after its last job has been released.
    void ReleaseViewMan(const CWimbrellTimerView* view);
    void AbortAll();
    void WaitForThreads();
    // The frame's timer `id` fired: the frame has killed it; the queue sends
    // what is due, and goes when that was the last job of a closed sheet.
    bool OnQueueTimer(unsigned id);
    // The system clock was set `setMs` milliseconds beyond the time that
    // passed: every queue's jobs keep their delays.
    void OnClockSet(int64_t setMs);

    // Pending count: queued notifications plus send threads not yet finished.
    int GetPendingCount() const { return m_pending.load(); }
    void AddPending(int delta) { m_pending.fetch_add(delta); }
    // Posts WM_EMAIL_QUEUE_CHANGED unless closing.
    void NotifyQueueChanged();
    void SetClosing() { m_closing.store(true); }
    void ResetGate();
    void SetGate();

    // The frame goes before the manager at exit: later timer calls and posts
    // are dropped. User-interface thread; once it returns no send thread is
    // inside the old frame, so the caller may delete it.
    void SetFrame(IEmailFrame* frame);
    uintptr_t SetQueueTimer(unsigned id, uint32_t delayMs);
    void KillQueueTimer(unsigned id);
    CSmtpHostInfo Account() const { return m_account ? m_account() : CSmtpHostInfo{}; }
    // pending: true while the account's password is still on its way (the
    // keyring has not answered yet); the queues release nothing until then.
    void SetAccountPending(std::function<bool()> pending) { m_accountPending = std::move(pending); }
    bool IsAccountPending() const { return m_accountPending && m_accountPending(); }
    QString Subject() const;
    // The queues in the order they were made (pointers stay the manager's).
    std::vector<CEmailViewMan*> ViewMans() const;
    // Send threads started and not yet finished.
    int RunningThreadCount() const;

    // The thread's work, public for the thread routine.
    int SendEmailJob(CEmailThread* job);
    static int EmailThreadProc(CEmailMan* man, CEmailThread* job);
    void PostEmailError(const QString& text);

private:
    struct SendThread {
        uint64_t id = 0;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void ReapFinished();
    void JoinAll();

    // Send threads post to the frame while holding the lock; SetFrame takes it.
    mutable std::mutex m_frameLock;
    IEmailFrame* m_frame;
    std::function<CSmtpHostInfo()> m_account;
    std::function<QString()> m_subject;
    std::function<bool()> m_accountPending;

    std::mutex m_gateMutex;
    std::condition_variable m_gateCv;
    bool m_gateOpen = true;

    std::atomic<int> m_pending{0};
    // The one owner of the queues: a queue never deletes itself.
    std::list<std::unique_ptr<CEmailViewMan>> m_queues;

    mutable std::mutex m_threadListLock;
    std::vector<uint64_t> m_listed;    // the send threads' list (ids)
    std::vector<SendThread> m_threads; // every thread object, joined later
    uint64_t m_nextThreadId = 1;

    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_aborted{false};
    int m_cancelFd = -1; // readable once aborted: wakes the socket waits
};
