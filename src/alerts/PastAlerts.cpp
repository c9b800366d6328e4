/*
 * Keeps each sheet view's past alerts and stages their notification jobs before they reach a
 * sheet's queue. CPastAlerts owns its entries and each entry's job, and counts only ends and
 * alarms. CStagedNotifications holds copies of jobs, merges equal ones of the same window and
 * counts recipients. SendAllWith empties it into the held queue and then starts everything at
 * once. Two string helpers build the dialog's question and header.
 */
#include "alerts/PastAlerts.h"

#include "alerts/EmailViewMan.h"

#include <algorithm>
#include <map>

namespace {

std::map<const CWimbrellTimerView*, std::unique_ptr<CPastAlerts>>& SheetAlerts()
{
    // A function-local static is built on first use; its entries live until ForgetSheetPastAlerts
    // erases them, which also destroys their jobs.
    static std::map<const CWimbrellTimerView*, std::unique_ptr<CPastAlerts>> alerts;
    return alerts;
}

} // namespace

CPastAlerts& SheetPastAlerts(const CWimbrellTimerView* view)
{
    // operator[] inserts an empty slot for a new view, and the slot is filled here, so each view
    // gets one collection.
    std::unique_ptr<CPastAlerts>& slot = SheetAlerts()[view];
    if (!slot)
        slot = std::make_unique<CPastAlerts>();
    return *slot;
}

void ForgetSheetPastAlerts(const CWimbrellTimerView* view) { SheetAlerts().erase(view); }

void CPastAlerts::Add(const CPastAlertSource& source, const CPastAlertRecord& record)
{
    auto entry = std::make_unique<CPastAlertsEntry>();
    entry->m_source = source;
    entry->m_record = record;
    if (entry->IsAlert())
        ++m_nAlertCount;
    m_entries.push_back(std::move(entry));
}

void CPastAlerts::AttachJob(CEmailThread* job)
{
    if (m_entries.empty()) {
        // With no entry to hold it, the taken-over job is deleted. Otherwise it replaces, and so
        // deletes, any job the last entry had.
        delete job;
        return;
    }
    m_entries.back()->m_job.reset(job);
}

void CPastAlerts::RemoveAll()
{
    m_entries.clear();
    m_nAlertCount = 0;
}

CStagedNotifications::~CStagedNotifications() { DropAll(); }

void CStagedNotifications::Add(const CEmailThread& job, const CWnd* sourceWnd, int64_t sourceWndId)
{
    auto copy = std::make_unique<CEmailThread>(job);
    // Recipients are counted even when the job merges below, so the count covers every added job.
    m_nNotifications += copy->m_emailCount + copy->m_textCount;
    for (Staged& s : m_entries) {
        // A job merges only into one with the same window id and the same signature that IsEqual
        // also accepts.
        if (s.id == sourceWndId && s.job->GetSignature() == copy->GetSignature() && s.job->IsEqual(*copy)) {
            s.job->Merge(*copy);
            return;
        }
    }
    m_entries.push_back({sourceWnd, sourceWndId, std::move(copy)});
}

int CStagedNotifications::MessageCountWith(const CEmailViewMan& queue) const
{
    int count = queue.GetCount();
    for (const Staged& s : m_entries) {
        const bool absorbed = std::any_of(queue.Entries().begin(), queue.Entries().end(), [&](const CEmailEntry& e) {
            return e.m_sourceWndId == s.id && e.m_job->GetSignature() == s.job->GetSignature() &&
                   e.m_job->IsEqual(*s.job);
        });
        // For example, a queue of 3 waiting jobs and 2 staged jobs, one of them matching a waiting
        // job, gives 4.
        if (!absorbed)
            ++count;
    }
    return count;
}

void CStagedNotifications::SendAllWith(CEmailViewMan& queue)
{
    std::vector<Staged> entries;
    // Swapping empties the stage before the queue takes the jobs, so a later count or send sees
    // nothing.
    entries.swap(m_entries);
    m_nNotifications = 0;
    // Holding the queue while adding lets equal jobs merge there before SendAllAtOnce starts them.
    queue.Hold();
    for (Staged& s : entries) {
        CMsTime latest;
        // The due time is read before the call because the order in which arguments are evaluated
        // is unspecified, and the job is moved into that same call.
        const CMsTime due = s.job->m_due;
        queue.AddEmail(std::move(s.job), due, s.wnd, s.id, latest);
    }
    queue.SendAllAtOnce();
}

void CStagedNotifications::DropAll()
{
    m_entries.clear();
    m_nNotifications = 0;
}

QString PastAlertsQuestion(int d, int e)
{
    // With d = 3 and e = 1 this reads "3 notifications in 1 SMS/email message"; with e = 2 the end
    // reads "2 separate SMS/email messages".
    return QStringLiteral("You are about to send %1 notification%2 in %3 %4SMS/email message%5. Would you like to "
                          "continue?")
        .arg(d)
        .arg(d > 1 ? QStringLiteral("s") : QString())
        .arg(e)
        .arg(e > 1 ? QStringLiteral("separate ") : QString())
        .arg(e > 1 ? QStringLiteral("s") : QString());
}

QString PastAlertsHeader(int rows, int perTimer)
{
    return QStringLiteral("There were %1 alerts since this Kestrum sheet was last saved. Only a maximum of the first "
                          "%2 alerts for each timer were checked.")
        .arg(rows)
        .arg(perTimer);
}
