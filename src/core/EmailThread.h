#pragma once
// One e-mail or text-message notification waiting to be sent: a job record,
// not a thread. A timer builds it when it goes off and hands it to its sheet's
// queue (CEmailViewMan); the send manager (CEmailMan) fills in the account
// fields when the job is released and a send thread turns it into one message.
#include "core/MsTime.h"
#include "core/SmtpAccount.h"
#include "core/TimerKind.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CEmailThread {
public:
    // sourceWndId: the id of the tool window that raised the notification, 0 for none.
    explicit CEmailThread(int64_t sourceWndId = 0) : m_sourceWndId(sourceWndId) {}
    CEmailThread(const CEmailThread& other) { Copy(other); }
    CEmailThread& operator=(const CEmailThread&) = delete;
    virtual ~CEmailThread() = default;

    // Copies every field and appends the other job's recipients.
    void Copy(const CEmailThread& other);

    // "Count down finished" (kind 2) or "Alarm finished" (kind 3), with
    // " (n total)" when the job stands for more than one notification; empty
    // for any other kind.
    QString GetTitle() const;
    int64_t GetSignature();
    bool IsEqual(const CEmailThread& other) const;
    // Folds an equal job into this one: one more repeat, its body after a
    // blank line, the earlier due time.
    void Merge(const CEmailThread& other);
    // Copies the account (not its disable flag) and the subject into the job.
    bool LoadSettings(const CSmtpHostInfo& account, const QString& subject);

    // Producer's fields.
    void AddEmailRecipient(const QString& address)
    {
        m_recipients << address;
        ++m_emailCount;
    }
    void AddTextRecipient(const QString& gatewayAddress)
    {
        m_recipients << gatewayAddress;
        ++m_textCount;
    }

    int64_t m_signature = 0;
    int64_t m_sourceWndId = 0;
    int m_repeat = 1;
    int m_kind = KIND_NO_TIMER; // a count-down's and an alarm's jobs have a title
    QString m_title;
    QStringList m_recipients;
    uint64_t m_threadHandle = 0; // id of the send thread; 0 until started
    int m_emailCount = 0;
    int m_textCount = 0;
    QString m_subject;
    int m_priority = 0;
    QString m_accountAddress; // empty while the job waits in a queue
    QString m_server;
    uint16_t m_port = 0;
    int m_security = 0;
    QString m_password;
    QString m_senderName;
    QString m_tlsCaFile;
    QString m_body;
    CMsTime m_due;
};

// Earlier-than on due times: seconds, then milliseconds.
inline bool DueBefore(const CMsTime& a, const CMsTime& b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.milliseconds < b.milliseconds);
}
