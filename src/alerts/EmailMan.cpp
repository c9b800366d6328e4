/*
 * Runs the notification engine's email sends, one thread each, and keeps its queues of per-view
 * notifications. StartSend loads the account into a job and starts a thread. Each thread takes the
 * process-wide SendLock and waits until the gate is opened or sends are aborted. It then sends,
 * and at the end, only if its id is still in m_listed, takes back one pending count and posts a
 * queue change. AbortAll and the destructor instead empty m_listed, set m_aborted and signal the
 * eventfd that CSmtp is given for cancelling; frame calls go through m_frameLock because send
 * threads make them.
 */
#include "alerts/EmailMan.h"

#include "core/EmailThread.h"
#include "alerts/EmailViewMan.h"
#include "core/Smtp.h"
#include "shell/AppSettings.h"

#include <algorithm>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// One SMTP exchange at a time in the whole process.
std::mutex& SendLock()
{
    static std::mutex lock;
    return lock;
}

std::string Narrow(const QString& s) { return s.toUtf8().toStdString(); }

} // namespace

QString FormatFailurePrefix(int e, int t)
{
    // e=1, t=0 gives "email message"; e=2, t=1 gives "email and text messages"; e=0, t=1 gives
    // "text message".
    return QStringLiteral("Your Kestrum notification %1%2%3 message%4 could not be sent because")
        .arg(e ? "email" : "", e && t ? " and " : "", t ? "text" : "", e + t >= 2 ? "s" : "");
}

CEmailMan::CEmailMan(IEmailFrame* frame, std::function<CSmtpHostInfo()> account, std::function<QString()> subject)
    : m_frame(frame), m_account(std::move(account)), m_subject(std::move(subject))
{
    // -1 if the eventfd cannot be made; every write and the close check for that.
    m_cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CEmailMan::~CEmailMan()
{
    // Stops NotifyQueueChanged from posting to the frame while everything is taken down.
    m_closing = true;
    DeleteAllViewMans();
    bool running = false;
    {
        std::lock_guard lock(m_threadListLock);
        for (const SendThread& t : m_threads)
            running = running || !t.done->load();
    }
    if (running) {
        // Sends the user chose not to wait for: stop them, they report nothing.
        {
            std::lock_guard lock(m_threadListLock);
            // Emptied so the threads, ending, neither take back pending counts nor post a queue
            // change.
            m_listed.clear();
        }
        m_aborted = true;
        if (m_cancelFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t w = write(m_cancelFd, &one, sizeof one);
        }
        // Wakes threads still waiting at the gate; with m_aborted set they skip the send.
        SetGate();
    }
    // Every thread is joined before the eventfd they read is closed.
    JoinAll();
    if (m_cancelFd >= 0)
        close(m_cancelFd);
}

QString CEmailMan::Subject() const
{
    if (m_subject)
        return m_subject();
    return QString::fromLatin1(DEFAULT_EMAIL_SUBJECT);
}

void CEmailMan::SetFrame(IEmailFrame* frame)
{
    std::lock_guard lock(m_frameLock);
    m_frame = frame;
}

uintptr_t CEmailMan::SetQueueTimer(unsigned id, uint32_t delayMs)
{
    std::lock_guard lock(m_frameLock);
    // Without a frame, 1 still stands for a set timer, as the interface's non-zero value does.
    return m_frame ? m_frame->SetTimer(id, delayMs) : 1;
}

void CEmailMan::KillQueueTimer(unsigned id)
{
    std::lock_guard lock(m_frameLock);
    if (m_frame)
        m_frame->KillTimer(id);
}

void CEmailMan::NotifyQueueChanged()
{
    std::lock_guard lock(m_frameLock);
    if (!m_closing && m_frame)
        m_frame->PostQueueChanged();
}

void CEmailMan::PostEmailError(const QString& text)
{
    std::lock_guard lock(m_frameLock);
    if (m_frame && !m_aborted)
        m_frame->PostShowMessage(text, kPostedMessageStyle);
}

void CEmailMan::ResetGate()
{
    std::lock_guard lock(m_gateMutex);
    m_gateOpen = false;
}

void CEmailMan::SetGate()
{
    {
        std::lock_guard lock(m_gateMutex);
        m_gateOpen = true;
    }
    m_gateCv.notify_all();
}

CEmailViewMan* CEmailMan::CreateViewMan(const CWimbrellTimerView* view)
{
    return m_queues.emplace_back(std::make_unique<CEmailViewMan>(this, view)).get();
}

std::vector<CEmailViewMan*> CEmailMan::ViewMans() const
{
    std::vector<CEmailViewMan*> queues;
    queues.reserve(m_queues.size());
    for (const auto& q : m_queues)
        queues.push_back(q.get());
    return queues;
}

bool CEmailMan::OnQueueTimer(unsigned id)
{
    auto it = std::find_if(m_queues.begin(), m_queues.end(), [id](const auto& q) { return q->GetId() == id; });
    if (it == m_queues.end())
        return false;
    (*it)->SendDue();
    // SendDue starts sends and sets timers, never adds or removes queues: `it` still stands.
    if ((*it)->IsFinished())
        m_queues.erase(it);
    return true;
}

void CEmailMan::OnClockSet(int64_t setMs)
{
    for (auto& q : m_queues)
        q->OnClockSet(setMs);
}

void CEmailMan::DeleteAllViewMans()
{
    // Taken out first: a queue going away reaches back for the frame and the
    // pending count, never for the list.
    std::list<std::unique_ptr<CEmailViewMan>> queues;
    queues.swap(m_queues);
    for (auto& q : queues)
        q->RemoveAll();
    queues.clear();
}

void CEmailMan::ReleaseViewMan(const CWimbrellTimerView* view)
{
    auto it = std::find_if(m_queues.begin(), m_queues.end(), [view](const auto& q) { return q->GetOwner() == view; });
    if (it == m_queues.end())
        return;
    (*it)->SetOwner(nullptr);
    // A queue with sends still to make stays, without an owner, until a timer finds it finished.
    if ((*it)->IsFinished())
        m_queues.erase(it);
}

void CEmailMan::ReapFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard lock(m_threadListLock);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(it->thread));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::thread& t : finished)
        if (t.joinable())
            t.join();
}

void CEmailMan::JoinAll()
{
    std::vector<std::thread> all;
    {
        std::lock_guard lock(m_threadListLock);
        for (SendThread& t : m_threads)
            all.push_back(std::move(t.thread));
        m_threads.clear();
    }
    // Joined after the lock is released, because a thread still sending takes m_threadListLock at
    // its end and could not finish otherwise.
    for (std::thread& t : all)
        if (t.joinable())
            t.join();
}

int CEmailMan::RunningThreadCount() const
{
    std::lock_guard lock(m_threadListLock);
    return int(std::count_if(m_threads.begin(), m_threads.end(), [](const SendThread& t) { return !t.done->load(); }));
}

void CEmailMan::StartSend(CEmailThread* job, bool skipAccountCheck)
{
    if (!skipAccountCheck) {
        const CSmtpHostInfo account = Account();
        if (!account.IsComplete()) {
            // Takes back the pending count the job stood for and drops the job without starting a
            // thread.
            AddPending(-1);
            NotifyQueueChanged();
            delete job;
            return;
        }
        job->LoadSettings(account, Subject());
    }
    // Joins finished threads first so m_threads holds only running or recently ended ones.
    ReapFinished();
    // Held until the id is in m_listed: the new thread's last step needs this lock, so it always
    // finds its id listed.
    std::lock_guard lock(m_threadListLock);
    const uint64_t id = m_nextThreadId++;
    job->m_threadHandle = id;
    SendThread t;
    t.id = id;
    t.done = std::make_shared<std::atomic<bool>>(false);
    try {
        // The lambda keeps its own share of the done flag, which outlives the list entry that
        // ReapFinished or JoinAll removes.
        t.thread = std::thread([this, job, done = t.done] {
            EmailThreadProc(this, job);
            done->store(true);
        });
    } catch (const std::system_error&) {
        AddPending(-1);
        NotifyQueueChanged();
        delete job;
        return;
    }
    m_listed.push_back(id);
    m_threads.push_back(std::move(t));
}

int CEmailMan::EmailThreadProc(CEmailMan* man, CEmailThread* job)
{
    if (!job)
        return 1;
    // Held for the whole job, gate wait included, so at most one SMTP exchange runs at a time.
    std::lock_guard lock(SendLock());
    return man->SendEmailJob(job);
}

int CEmailMan::SendEmailJob(CEmailThread* rawJob)
{
    std::unique_ptr<CEmailThread> job(rawJob);
    {
        std::unique_lock lock(m_gateMutex);
        // Sends are held here until SetGate opens the gate or m_aborted is set.
        m_gateCv.wait(lock, [this] { return m_gateOpen || m_aborted.load(); });
    }
    // Copied out because job.reset() below frees the job while the exchange still needs these
    // values.
    const uint64_t handle = job->m_threadHandle;
    const int e = job->m_emailCount;
    const int t = job->m_textCount;
    const QString account = job->m_accountAddress;
    const QString server = job->m_server;

    if (!m_aborted) {
        const QString prefix = FormatFailurePrefix(e, t);
        const QString general =
            QStringLiteral("%1 an unknown error occurred.\n\nPlease verify your host name, port, email address, and "
                           "password, and ensure that your connection to the Internet was not lost.")
                .arg(prefix);
        QString error;
        try {
            CSmtp smtp;
            smtp.SetCancelFd(m_cancelFd);
            smtp.SetSubject(Narrow(job->m_subject));
            smtp.SetPriority(job->m_priority);
            smtp.SetServer(Narrow(job->m_server));
            smtp.SetPort(job->m_port);
            smtp.SetAuthenticate(true);
            smtp.SetSecurity(job->m_security);
            smtp.SetCaFile(Narrow(job->m_tlsCaFile));
            smtp.SetLogin(Narrow(job->m_accountAddress));
            smtp.SetPassword(Narrow(job->m_password));
            smtp.SetSenderName(Narrow(job->m_senderName));
            smtp.SetSenderAddress(Narrow(job->m_accountAddress));
            QString body = job->GetTitle();
            if (!body.isEmpty())
                body += QStringLiteral(":\r\n\r\n");
            body += job->m_body;
            smtp.AddBodyLine(Narrow(body));
            const QStringList recipients = job->m_recipients;
            job.reset();
            SmtpError failure;
            // The account itself is the primary recipient and every other address a blind copy:
            // recipients {a, account, b} give primary account, blind a and b.
            bool sent = smtp.AddPrimaryRecipient(Narrow(account), &failure);
            for (const QString& r : recipients)
                if (sent && r != account)
                    sent = smtp.AddBlindRecipient(Narrow(r), &failure);
            // With no email or text to send, the recipients are checked but no message is
            // delivered.
            if (sent && (e != 0 || t != 0))
                sent = smtp.DeliverMessage(&failure);
            if (!sent) {
                if (failure.failure == SmtpFailure::HostNotFound)
                    error = QStringLiteral("%1 a connection to the host \"%2\" could not be made.\n\nMake sure the "
                                           "host name is correct and that you are currently connected to the "
                                           "Internet.")
                                .arg(prefix, server);
                else if (failure.failure == SmtpFailure::PasswordRejected)
                    error = QStringLiteral("%1 your login \"%2\" or password is incorrect.").arg(prefix, account);
                else if (failure.failure == SmtpFailure::OpenSslUnavailable)
                    error = QStringLiteral("%1 OpenSSL is not available (%2).").arg(prefix, failure.detail);
                else
                    error = general;
            }
        } catch (...) {
            // Anything else a send thread meets (no memory for the message)
            // is reported like any other failure.
            error = general;
        }
        // PostEmailError itself stays silent once m_aborted is set.
        if (!error.isEmpty())
            PostEmailError(error);
    }

    std::lock_guard lock(m_threadListLock);
    auto it = std::find(m_listed.begin(), m_listed.end(), handle);
    // Absent when AbortAll or the destructor has already taken the count back, so each job's count
    // is taken once.
    if (it != m_listed.end()) {
        m_listed.erase(it);
        AddPending(-1);
        NotifyQueueChanged();
    }
    return 1;
}

void CEmailMan::AbortAll()
{
    {
        std::lock_guard lock(m_threadListLock);
        // Every listed send's count at once; their threads, finding themselves unlisted, do not
        // take it again.
        AddPending(-int(m_listed.size()));
        m_listed.clear();
    }
    NotifyQueueChanged();
    m_aborted = true;
    if (m_cancelFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t w = write(m_cancelFd, &one, sizeof one);
    }
    {
        // Taking and releasing the gate's mutex before notifying means a thread that checked
        // m_aborted just before it was set is already waiting and receives the notification.
        std::lock_guard lock(m_gateMutex);
    }
    m_gateCv.notify_all();
    // Returns once every thread, woken or cancelled through the eventfd, has ended.
    JoinAll();
}

void CEmailMan::WaitForThreads()
{
    std::vector<std::shared_ptr<std::atomic<bool>>> flags;
    {
        std::lock_guard lock(m_threadListLock);
        if (m_listed.empty())
            return;
        for (uint64_t id : m_listed)
            for (const SendThread& t : m_threads)
                if (t.id == id)
                    flags.push_back(t.done);
    }
    const int total = int(flags.size());
    // Opens the gate so the held sends go ahead while the dialog counts them.
    SetGate();
    IEmailFrame* frame = nullptr;
    {
        std::lock_guard lock(m_frameLock);
        frame = m_frame; // the dialog runs without the lock: the send threads post meanwhile
    }
    if (frame)
        frame->RunWaitDialog(total, [flags] {
            // Counts the listed threads that have not ended; the copied flags stay valid after
            // their threads are reaped.
            return int(std::count_if(flags.begin(), flags.end(), [](const auto& f) { return !f->load(); }));
        });
    // Whether or not the user cancelled, every queue is then removed.
    DeleteAllViewMans();
}
