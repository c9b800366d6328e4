/*
 * Implements the notification job record: copying a job, its display title, a cached signature
 * over the fields that identify a job, the equality test and merging of duplicate jobs, and taking
 * the account settings. The signature and IsEqual use the same fields: source window, e-mail and
 * text counts, recipients, kind and account address. So jobs that IsEqual accepts get the same
 * signature when both are computed from the same state, and Merge can then fold one into the
 * other.
 */
#include "core/EmailThread.h"

void CEmailThread::Copy(const CEmailThread& o)
{
    m_signature = o.m_signature;
    m_sourceWndId = o.m_sourceWndId;
    m_repeat = o.m_repeat;
    m_kind = o.m_kind;
    m_title = o.m_title;
    // The copy constructor calls Copy on a new job whose list starts empty, so there the append
    // amounts to a plain copy.
    m_recipients += o.m_recipients;
    m_threadHandle = o.m_threadHandle;
    m_emailCount = o.m_emailCount;
    m_textCount = o.m_textCount;
    m_subject = o.m_subject;
    m_priority = o.m_priority;
    m_accountAddress = o.m_accountAddress;
    m_server = o.m_server;
    m_port = o.m_port;
    m_security = o.m_security;
    m_password = o.m_password;
    m_senderName = o.m_senderName;
    m_tlsCaFile = o.m_tlsCaFile;
    m_body = o.m_body;
    m_due = o.m_due;
}

QString CEmailThread::GetTitle() const
{
    QString title;
    if (m_kind == KIND_COUNT_DOWN)
        title = QStringLiteral("Count down finished");
    else if (m_kind == KIND_ALARM)
        title = QStringLiteral("Alarm finished");
    else
        return {};
    if (m_repeat > 1)
        title += QStringLiteral(" (%1 total)").arg(m_repeat);
    return title;
}

int64_t CEmailThread::GetSignature()
{
    // A signature of 0 means not yet computed. Once stored it is not recomputed, so later changes
    // to the fields leave it as it was.
    if (m_signature != 0)
        return m_signature;
    // 32-bit arithmetic wraps; every 32-bit value is sign-extended before it
    // is combined into the 64-bit signature.
    auto wrap = [](int64_t v) { return int64_t(int32_t(uint32_t(uint64_t(v)))); };
    // Example: one text and two e-mail recipients give (1 * 100 + 2) * 100 = 10200.
    int64_t s = wrap((int64_t(m_textCount) * 100 + m_emailCount) * 100);
    const uint32_t idMix = uint32_t(uint64_t(m_sourceWndId) >> 32) * 1234u + uint32_t(uint64_t(m_sourceWndId));
    // The window id's mix goes into the low 32 bits only; the high half keeps the sign extension
    // from the wrap.
    s = int64_t((uint64_t(s) & 0xffffffff00000000ull) | (uint32_t(uint64_t(s)) ^ idMix));
    uint64_t m = 1;
    for (const QString& r : m_recipients) {
        uint32_t h = 0;
        for (qsizetype i = 0; i < r.size(); ++i)
            h ^= uint32_t(r.at(i).unicode()) * uint32_t(i + 1);
        // Each recipient's hash is weighted by the next power of four, so the same addresses in
        // another order give another signature.
        s = int64_t(uint64_t(s) ^ (uint64_t(wrap(int32_t(h))) * m));
        m <<= 2;
    }
    s ^= wrap(int64_t(m_kind) * 200);
    for (qsizetype i = 0; i < m_accountAddress.size(); ++i)
        s ^= wrap(int64_t(m_accountAddress.at(i).unicode()) * (i + 10));
    // 0 stays the not-computed mark, so a zero result is stored as 1.
    if (s == 0)
        s = 1;
    m_signature = s;
    return s;
}

bool CEmailThread::IsEqual(const CEmailThread& o) const
{
    return m_sourceWndId == o.m_sourceWndId && m_emailCount == o.m_emailCount && m_textCount == o.m_textCount &&
           m_recipients == o.m_recipients && m_kind == o.m_kind && m_accountAddress == o.m_accountAddress;
}

void CEmailThread::Merge(const CEmailThread& o)
{
    ++m_repeat;
    // The blank line goes only between bodies, never before the first one.
    if (!m_body.isEmpty())
        m_body += QStringLiteral("\r\n\r\n");
    m_body += o.m_body;
    if (DueBefore(o.m_due, m_due))
        m_due = o.m_due;
}

bool CEmailThread::LoadSettings(const CSmtpHostInfo& a, const QString& subject)
{
    m_server = a.m_server;
    m_port = uint16_t(a.m_port);
    m_security = a.m_securityType;
    m_accountAddress = a.m_email;
    m_password = a.m_password;
    m_senderName = a.m_senderName;
    m_tlsCaFile = a.m_tlsCaFile;
    m_subject = subject;
    m_priority = 3;
    return true;
}
