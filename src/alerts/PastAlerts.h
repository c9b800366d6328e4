#pragma once
// The alerts of a sheet's timers that went off while the sheet was closed,
// collected while the timers catch up after a load, each with the
// notification job it would have sent. The sheet view owns one; the
// alerted-timers dialog lists them and sends the checked ones on request.
#include "core/EmailThread.h"
#include "core/MsTime.h"
#include "core/TimeFormat.h"
#include "platform/system/Geometry.h"

#include <QString>

#include <memory>
#include <vector>

class CEmailViewMan;
class CWimbrellTimerView;
class CWnd;

// What the list shows of one log record.
struct CPastAlertRecord {
    enum Action { Lap = 0, Begin = 1, Pause = 2, End = 3, Alarm = 4, Start = 5, Note = 6 };
    enum TimerKind { OtherKind = 0, CountDown = 2, AlarmKind = 3 };
    int m_action = End;
    CMsTime m_time;
    bool m_showMs = false;
    int m_timerKind = OtherKind;
    bool m_counter = false; // the source is a counter window
    int m_step = 0, m_stepCount = 0, m_cycle = 0, m_cycleCount = 0;
    QString m_stepTitle;
    int m_lap = 0;
    double m_frequency = 0;
    CMsTimeSpan m_elapsed;
};

// The window that made a record.
struct CPastAlertSource {
    const CWnd* m_pWnd = nullptr;
    int64_t m_wndId = 0;
    QString m_title;
    COLORREF m_colour = 0;
};

struct CPastAlertsEntry {
    CPastAlertSource m_source;
    CPastAlertRecord m_record;
    std::unique_ptr<CEmailThread> m_job; // null: no recipients, sent, or not an end
    bool IsAlert() const
    {
        return m_record.m_action == CPastAlertRecord::End || m_record.m_action == CPastAlertRecord::Alarm;
    }
};

// What the dialog needs of the sheet and the main frame.
class IPastAlertsHost {
public:
    virtual ~IPastAlertsHost() = default;
    // The sheet's notification queue.
    virtual CEmailViewMan* Queue() = 0;
    // True when the account is complete (after offering the account dialog).
    virtual bool ConfirmSmtpConfiguration() = 0;
    virtual void ShowEmailAccountDialog() = 0;
    // The form of the alerts' dates.
    virtual CTimeTextSettings TimeTextSettings() const { return {}; }
};

class CPastAlerts {
public:
    static constexpr int kMaxPerTimer = 30;

    CPastAlerts() = default;
    CPastAlerts(const CPastAlerts&) = delete;
    CPastAlerts& operator=(const CPastAlerts&) = delete;

    // Every record the timer makes while it catches up; ends and alarms count.
    void Add(const CPastAlertSource& source, const CPastAlertRecord& record);
    // The job prepared for the entry added last (taken over).
    void AttachJob(CEmailThread* job);
    void RemoveAll();
    int GetAlertCount() const { return m_nAlertCount; }
    std::vector<std::unique_ptr<CPastAlertsEntry>>& Entries() { return m_entries; }

    // The list is up (its dialog runs), or to come up (alerts missed while
    // the program stood still offered it): alerts added meanwhile join the
    // list instead of starting a new one.
    bool IsShown() const { return m_bShown; }
    void SetShown(bool shown) { m_bShown = shown; }
    bool IsOffered() const { return m_bOffered; }
    void SetOffered(bool offered) { m_bOffered = offered; }

private:
    std::vector<std::unique_ptr<CPastAlertsEntry>> m_entries;
    int m_nAlertCount = 0;
    bool m_bShown = false;
    bool m_bOffered = false;
};

// The past alerts of each sheet view, kept here because the view's library
// stands below this one: made on first use, dropped when the view goes.
CPastAlerts& SheetPastAlerts(const CWimbrellTimerView* view);
void ForgetSheetPastAlerts(const CWimbrellTimerView* view);

// Copies of the jobs to send, merged like the sheet's queue merges them
// (an equal job of the same window), kept apart from the live queue until
// the user agrees.
class CStagedNotifications {
public:
    ~CStagedNotifications();
    void Add(const CEmailThread& job, const CWnd* sourceWnd, int64_t sourceWndId);
    // Notifications (recipients) staged.
    int NotificationCount() const { return m_nNotifications; }
    // Separate messages the queue would send with the staged jobs added:
    // its waiting jobs plus the staged ones that no waiting job absorbs.
    int MessageCountWith(const CEmailViewMan& queue) const;
    // Hands every staged job to the held queue (equal jobs of one window
    // merge there), then starts every job of the queue at once, without the
    // rate limit.
    void SendAllWith(CEmailViewMan& queue);
    void DropAll();

private:
    struct Staged {
        const CWnd* wnd;
        int64_t id;
        std::unique_ptr<CEmailThread> job;
    };
    std::vector<Staged> m_entries;
    int m_nNotifications = 0;
};

// "You are about to send ..." for d notifications in e messages.
QString PastAlertsQuestion(int notifications, int messages);
// "There were %d alerts ... first %d alerts ..."
QString PastAlertsHeader(int rows, int perTimer);
