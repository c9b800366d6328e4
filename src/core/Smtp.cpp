/*
 * Sends mail over SMTP on a non-blocking IPv4 socket, with optional implicit TLS or STARTTLS
 * through OpenSSL functions reached via m_tls. Deliver opens the connection when none is open and
 * then sends MAIL FROM, each RCPT TO, DATA, the message text and the end marker. OpenConnection
 * resolves, connects, completes any TLS, reads the greeting, sends EHLO and authenticates. Every
 * command takes its send and receive time limits, its expected reply code and its failure from
 * m_limits. All of these limits are capped by the deadline for the whole message. Internal steps
 * throw ECSmtp, and the public calls turn it into an SmtpError. A readable m_cancelFd ends any
 * wait.
 */
#include "core/Smtp.h"
#include "core/SmtpException.h"

#include "core/Md5.h"
#include "core/SmtpAuth.h"
#include "platform/base/Clock.h"
#include "platform/base/HostLookup.h"
#include "platform/base/OpenSslLibrary.h"

#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSmtp, "kestrum.smtp", QtWarningMsg)

namespace {

// Upper bound on the bytes of one reply. A chunk that would push the collected text past it throws
// ReplyTooLong.
constexpr size_t kReplyLimit = 10239;

// Decides how TLS checks the server: against an IP address in the certificate, or by host name
// with SNI.
bool IsIpv4Literal(const std::string& host)
{
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1;
}

// A header value keeps to one line: each run of CR and LF becomes one space,
// so the words on either side stay apart.
std::string FoldLineBreaks(const std::string& v)
{
    std::string out;
    out.reserve(v.size());
    bool inBreak = false;
    for (char c : v) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak)
            out += c;
        else if (!inBreak)
            out += ' ';
        // The flag records whether the previous character was a break, so "a\r\n\r\nb" becomes "a
        // b" with a single space.
        inBreak = lineBreak;
    }
    return out;
}

void IgnoreSigPipe()
{
    // Writes on a socket the peer has closed must fail with EPIPE rather than
    // end the process; OpenSSL writes through write(), which cannot take
    // MSG_NOSIGNAL, so the signal is ignored unless someone handles it.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}

} // namespace

// For each command the row gives its id, the seconds allowed to send it, the seconds allowed for
// its reply, the reply code that means success and the failure thrown otherwise. The greeting row
// sends nothing. DATA_BLOCK is only written, and no reply to it is read.
const SmtpCommandEntry SmtpCommandTable[16] = {
    {SMTP_GREETING, 0, 300, 220, SmtpFailure::TimedOut},
    {SMTP_EHLO, 300, 300, 250, SmtpFailure::EhloRejected},
    {SMTP_AUTH_PLAIN, 300, 300, 235, SmtpFailure::AuthPlainRejected},
    {SMTP_AUTH_LOGIN, 300, 300, 334, SmtpFailure::AuthLoginRejected},
    {SMTP_AUTH_CRAM_MD5, 300, 300, 334, SmtpFailure::AuthCramMd5Rejected},
    {SMTP_AUTH_DIGEST_MD5, 300, 300, 334, SmtpFailure::AuthDigestMd5Rejected},
    {SMTP_DIGEST_MD5_RESPONSE, 300, 300, 334, SmtpFailure::DigestMd5ResponseRejected},
    {SMTP_USER, 300, 300, 334, SmtpFailure::LoginRejected},
    {SMTP_PASSWORD, 300, 300, 235, SmtpFailure::PasswordRejected},
    {SMTP_MAIL_FROM, 300, 300, 250, SmtpFailure::MailFromRejected},
    {SMTP_RCPT_TO, 300, 300, 250, SmtpFailure::RcptToRejected},
    {SMTP_DATA, 300, 120, 354, SmtpFailure::DataRejected},
    {SMTP_DATA_BLOCK, 180, 0, 0, SmtpFailure::MessageDataSend},
    {SMTP_DATA_END, 180, 600, 250, SmtpFailure::DataEndRejected},
    {SMTP_QUIT, 300, 300, 221, SmtpFailure::QuitRejected},
    {SMTP_STARTTLS, 300, 300, 220, SmtpFailure::StartTlsRefused},
};

const SmtpCommandEntry& FindSmtpCommand(int id)
{
    for (const auto& row : SmtpCommandTable)
        if (row.id == id)
            return row;
    // An unknown id falls back to the greeting row.
    return SmtpCommandTable[0];
}

SmtpTimeLimits::SmtpTimeLimits()
{
    // Each session gets its own copy, so its limits can be changed without touching the shared
    // table.
    std::copy(std::begin(SmtpCommandTable), std::end(SmtpCommandTable), commands.begin());
}

SmtpCommandEntry& SmtpTimeLimits::Row(int id)
{
    for (auto& row : commands)
        if (row.id == id)
            return row;
    return commands[0];
}

const SmtpCommandEntry& SmtpTimeLimits::Row(int id) const { return const_cast<SmtpTimeLimits*>(this)->Row(id); }

bool IsKeywordAdvertised(std::string_view reply, std::string_view keyword)
{
    if (keyword.empty())
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    // The search starts at 1 so that the character before a match can be checked. Replies begin
    // with a code, so a keyword can never be at position 0.
    for (size_t pos = 1; pos + keyword.size() <= reply.size(); ++pos) {
        const char before = reply[pos - 1];
        if (before != ' ' && before != '-' && before != '=')
            continue;
        bool same = true;
        for (size_t k = 0; k < keyword.size() && same; ++k)
            same = lower(reply[pos + k]) == lower(keyword[k]);
        if (!same)
            continue;
        // The match must end at a space, an '=' or a CRLF. For "250-AUTH LOGIN PLAIN\r\n", "AUTH"
        // follows '-' and ends at ' ', and "PLAIN" ends at CRLF. A keyword at the very end with no
        // CRLF does not count.
        const size_t end = pos + keyword.size();
        if (end < reply.size()) {
            const char after = reply[end];
            if (after == ' ' || after == '=')
                return true;
            if (after == '\r' && end + 1 < reply.size() && reply[end + 1] == '\n')
                return true;
        }
    }
    return false;
}

bool IsAcceptableAddress(std::string_view address)
{
    if (address.empty() || address.find('@') == std::string_view::npos)
        return false;
    // These characters could end the angle brackets or the command line that the address is placed
    // in.
    for (unsigned char c : address)
        if (c == '\r' || c == '\n' || c == '\0' || c == '<' || c == '>' || c == ' ' || c == '\t' || c == '\v' ||
            c == '\f')
            return false;
    return true;
}

CSmtp::CSmtp()
{
    IgnoreSigPipe();
    char host[256] = {};
    // Passing one less than the buffer size, with the buffer zeroed, keeps the name NUL-terminated
    // even when it is cut short.
    if (gethostname(host, sizeof host - 1) != 0) {
        // Told by the first call that would need the name.
        m_startFailure = SmtpFailure::NoLocalHostName;
        return;
    }
    m_localHost = host;
    if (m_localHost.empty())
        m_localHost = "localhost";
}

namespace {
// Always returns false, so callers can 'return Failed(...)'.
bool Failed(const ECSmtp& e, SmtpError* error)
{
    if (error)
        *error = e.Error();
    return false;
}
} // namespace

CSmtp::~CSmtp()
{
    try {
        // QUIT is sent only after EHLO has succeeded. The context reference is dropped after the
        // socket is closed.
        if (m_connected)
            SendQuit(false);
    } catch (...) {
        // The message has gone or failed already; a failed goodbye changes nothing.
    }
    CloseSocket();
    EndTls();
}

void CSmtp::SetSenderName(const std::string& v) { m_message.senderName = FoldLineBreaks(v); }
void CSmtp::SetSubject(const std::string& v) { m_message.subject = FoldLineBreaks(v); }

// A refused address is not stored, and the error reports NoRecipientAddress.
bool CSmtp::AddPrimaryRecipient(const std::string& address, SmtpError* error)
{
    if (!IsAcceptableAddress(address))
        return Failed(ECSmtp(SmtpFailure::NoRecipientAddress), error);
    m_message.to.push_back(address);
    return true;
}

bool CSmtp::AddBlindRecipient(const std::string& address, SmtpError* error)
{
    if (!IsAcceptableAddress(address))
        return Failed(ECSmtp(SmtpFailure::NoRecipientAddress), error);
    m_bcc.push_back(address);
    return true;
}

void CSmtp::Trace(const char* direction, std::string_view text) const
{
    if (!lcSmtp().isDebugEnabled())
        return;
    std::string shown(text);
    // During authentication, for a sent "AUTH PLAIN xyz\r\n" only "AUTH PLAIN [redacted]" is
    // logged. "AUTH LOGIN\r\n" has no second space, so it is cut at CR. Other sent lines are
    // hidden entirely, and replies show only their code, for example "334 [redacted]".
    if (m_inAuth) {
        if (*direction == '>') {
            const bool authCommand = shown.rfind("AUTH ", 0) == 0;
            if (authCommand) {
                const size_t sp = shown.find(' ', 5);
                shown = shown.substr(0, sp == std::string::npos ? shown.find('\r') : sp) + " [redacted]";
            } else {
                shown = "[redacted]";
            }
        } else {
            shown = shown.substr(0, 3) + " [redacted]";
        }
    }
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    qCDebug(lcSmtp).noquote() << direction << QString::fromUtf8(shown.data(), qsizetype(shown.size()));
}

// The MonotonicMs() reading at which `seconds` will have passed. Now is
// rounded up to the next whole millisecond: a deadline checked against the
// rounded-down clock never ends a wait early.
static int64_t MonotonicMsAfter(int seconds)
{
    // For example, 1,500,000 ns gives 2 ms.
    const int64_t nowMs = (MonotonicNs() + 999999) / 1000000;
    return nowMs + int64_t(std::max(seconds, 0)) * 1000;
}

int64_t CSmtp::DeadlineIn(int seconds) const
{
    const int64_t deadline = MonotonicMsAfter(seconds);
    // A positive m_messageDeadline means a message is running; no single step may go past it.
    return m_messageDeadline > 0 ? std::min(deadline, m_messageDeadline) : deadline;
}

void CSmtp::WaitFor(Wait what, int64_t deadline, SmtpFailure timeout)
{
    pollfd fds[2] = {};
    fds[0].fd = m_socket;
    // Read and ReadWrite ask for POLLIN, and Write and ReadWrite ask for POLLOUT.
    fds[0].events = short((what != Wait::Write ? POLLIN : 0) | (what != Wait::Read ? POLLOUT : 0));
    nfds_t n = 1;
    if (m_cancelFd >= 0) {
        fds[1].fd = m_cancelFd;
        fds[1].events = POLLIN;
        n = 2;
    }
    for (;;) {
        // Past the deadline the socket is still looked at once, without waiting.
        const int64_t left = std::max<int64_t>(deadline - MonotonicMs(), 0);
        // Each poll waits at most 1,000,000 ms, and the loop checks the deadline again afterwards.
        const int r = poll(fds, n, int(std::min<int64_t>(left, int64_t{1000} * 1000)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw ECSmtp(SmtpFailure::WaitFailed);
        }
        // A cancel request counts as a time-out.
        if (n == 2 && (fds[1].revents & POLLIN))
            throw ECSmtp(SmtpFailure::TimedOut);
        // Any event returns, including an error or a hang-up. The following send, recv or SSL call
        // then reports the actual failure.
        if (r > 0 && fds[0].revents)
            return;
        if (MonotonicMs() >= deadline)
            throw ECSmtp(timeout);
    }
}

void CSmtp::WriteCommand(std::string_view text, int row, int capSeconds)
{
    const SmtpCommandEntry& r = m_limits.Row(row);
    // One deadline for the whole text, however slowly the peer takes it.
    const int64_t deadline = DeadlineIn(capSeconds >= 0 ? std::min(capSeconds, r.sendTimeout) : r.sendTimeout);
    size_t done = 0;
    while (done < text.size()) {
        if (m_ssl) {
            m_tls->ERR_clear_error();
            const int w =
                m_tls->SSL_write(m_ssl, text.data() + done, int(std::min<size_t>(text.size() - done, 1 << 30)));
            if (w > 0) {
                done += size_t(w);
                continue;
            }
            const int err = m_tls->SSL_get_error(m_ssl, w);
            // TLS may need to read from the peer before a write can proceed, so the wait follows
            // what OpenSSL asks for.
            if (err == SSL_ERROR_WANT_READ)
                WaitFor(Wait::Read, deadline, SmtpFailure::TimedOut);
            else if (err == SSL_ERROR_WANT_WRITE)
                WaitFor(Wait::Write, deadline, SmtpFailure::TimedOut);
            else
                throw ECSmtp(SmtpFailure::TlsFailed);
        } else {
            WaitFor(Wait::Write, deadline, SmtpFailure::TimedOut);
            const ssize_t w = send(m_socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            // The would-block and EINTR cases go around the loop again, and the next pass waits
            // for the socket to become writable.
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (w <= 0)
                throw ECSmtp(SmtpFailure::PlainSend);
            done += size_t(w);
        }
    }
    Trace(">", text);
}

void CSmtp::SendCommand(std::string_view text, int row, int capSeconds)
{
    WriteCommand(text, row, capSeconds);
    ReadReply(row, capSeconds);
}

// Appends at least one received chunk to collected, or throws. The plain path returns after a
// single successful recv.
void CSmtp::ReadChunk(int64_t deadline, std::string& collected)
{
    char buf[4096];
    if (!m_ssl) {
        for (;;) {
            WaitFor(Wait::Read, deadline, SmtpFailure::TimedOut);
            const ssize_t got = recv(m_socket, buf, sizeof buf, 0);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (got < 0)
                throw ECSmtp(SmtpFailure::PlainReceive);
            if (got == 0)
                throw ECSmtp(SmtpFailure::ConnectionClosed);
            if (collected.size() + size_t(got) > kReplyLimit)
                throw ECSmtp(SmtpFailure::ReplyTooLong);
            collected.append(buf, size_t(got));
            return;
        }
    }
    size_t before = collected.size();
    Wait waitFor = Wait::Read;
    for (;;) {
        // The call waits only when OpenSSL holds no buffered bytes and this call has added nothing
        // yet; otherwise it reads straight away.
        if (m_tls->SSL_pending(m_ssl) <= 0 && collected.size() == before)
            WaitFor(waitFor, deadline, SmtpFailure::TimedOut);
        m_tls->ERR_clear_error();
        const int got = m_tls->SSL_read(m_ssl, buf, sizeof buf);
        if (got > 0) {
            if (collected.size() + size_t(got) > kReplyLimit)
                throw ECSmtp(SmtpFailure::ReplyTooLong);
            collected.append(buf, size_t(got));
            // Bytes OpenSSL has already decrypted are drained before returning, because poll would
            // not report them.
            if (m_tls->SSL_pending(m_ssl) > 0)
                continue;
            return;
        }
        const int err = m_tls->SSL_get_error(m_ssl, got);
        // The peer closed TLS. Data received earlier in this call is returned first, and the close
        // is reported on the next call.
        if (err == SSL_ERROR_ZERO_RETURN) {
            if (collected.size() == before)
                throw ECSmtp(SmtpFailure::ConnectionClosed);
            return;
        }
        if (err == SSL_ERROR_WANT_READ) {
            // Once this call has data, a would-block ends the call rather than waiting.
            if (collected.size() != before)
                return;
            waitFor = Wait::Read;
        } else if (err == SSL_ERROR_WANT_WRITE) {
            // A read that needs a write waits for either direction.
            waitFor = Wait::ReadWrite;
        } else if (err == SSL_ERROR_SYSCALL && collected.size() == before) {
            throw ECSmtp(SmtpFailure::ConnectionClosed);
        } else {
            throw ECSmtp(SmtpFailure::TlsFailed);
        }
    }
}

void CSmtp::ReadReply(int row, int capSeconds)
{
    const SmtpCommandEntry& r = m_limits.Row(row);
    // One deadline for the whole reply: a server that trickles it a byte at
    // a time gets no longer than one that stays silent.
    const int64_t deadline = DeadlineIn(capSeconds >= 0 ? std::min(capSeconds, r.receiveTimeout) : r.receiveTimeout);
    std::string collected;
    int code = -1;
    size_t scanFrom = 0;
    // Reads continue until a final line arrives. For "250-host\r\n250 OK\r\n" the first line has
    // '-' in the fourth place and is skipped, and the second gives code 250.
    while (code < 0) {
        ReadChunk(deadline, collected);
        for (;;) {
            const size_t eol = collected.find("\r\n", scanFrom);
            if (eol == std::string::npos)
                break;
            const size_t len = eol + 2 - scanFrom;
            const char* line = collected.data() + scanFrom;
            const bool digits =
                len >= 5 && isdigit(uint8_t(line[0])) && isdigit(uint8_t(line[1])) && isdigit(uint8_t(line[2]));
            // A final line is three digits followed by a space, or three digits followed directly
            // by CRLF (len 5).
            if (digits && (len == 5 || line[3] == ' ')) {
                code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
                // Bytes after the final line are discarded.
                collected.resize(eol + 2);
                break;
            }
            // scanFrom keeps its place across chunks, so lines already checked are not scanned
            // again.
            scanFrom = eol + 2;
        }
    }
    m_reply = collected;
    Trace("<", m_reply);
    if (code == r.expectedReply)
        return;
    // For RCPT TO, code 251 is accepted as well as 250.
    if (row == SMTP_RCPT_TO && code == 251)
        return;
    throw ECSmtp(r.failure);
}

namespace {

// One client context per CA file for the whole run: loading the system trust
// store costs far more than a handshake. OpenSSL 3 contexts are reference
// counted and safe to share between threads; they live until the process ends.
// SSL_CTX_set_min_proto_version and SSL_CTX_set_mode are macros over
// SSL_CTX_ctrl, called here as they expand.
SSL_CTX* SharedTlsContext(const OpenSsl::TlsFunctions& tls, const std::string& caFile)
{
    // The contexts are shared by every session and never freed. An empty caFile key means only the
    // default trust paths are used.
    static std::mutex lock;
    static std::map<std::string, SSL_CTX*> contexts;
    std::lock_guard guard(lock);
    auto it = contexts.find(caFile);
    if (it != contexts.end())
        return it->second;
    SSL_CTX* ctx = tls.SSL_CTX_new(tls.TLS_client_method());
    if (!ctx)
        return nullptr;
    tls.SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    tls.SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // A failure of the default paths is tolerated. Its queued error is cleared so that a later
    // SSL_get_error does not pick it up.
    if (tls.SSL_CTX_set_default_verify_paths(ctx) != 1)
        tls.ERR_clear_error();
    // A CA file that cannot be loaded gives no context. The caller throws TlsFailed, and nothing
    // is cached, so the next call tries again.
    if (!caFile.empty() && tls.SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
        tls.ERR_clear_error();
        tls.SSL_CTX_free(ctx);
        return nullptr;
    }
    tls.SSL_CTX_ctrl(ctx, SSL_CTRL_MODE, SSL_MODE_AUTO_RETRY, nullptr);
    contexts.emplace(caFile, ctx);
    return ctx;
}

} // namespace

void CSmtp::CreateTlsContext()
{
    // The context is created once per session.
    if (m_ctx)
        return;
    QString missing;
    m_tls = OpenSsl::Tls(&missing);
    if (!m_tls)
        throw ECSmtp(SmtpFailure::OpenSslUnavailable, missing);
    m_ctx = SharedTlsContext(*m_tls, m_caFile);
    if (!m_ctx)
        throw ECSmtp(SmtpFailure::TlsFailed);
    // This session takes its own reference, which EndTls releases. The map keeps its reference.
    m_tls->SSL_CTX_up_ref(m_ctx);
}

void CSmtp::TlsHandshake()
{
    if (!m_ctx)
        throw ECSmtp(SmtpFailure::TlsFailed);
    m_ssl = m_tls->SSL_new(m_ctx);
    if (!m_ssl)
        throw ECSmtp(SmtpFailure::TlsFailed);
    m_tls->SSL_set_fd(m_ssl, m_socket);
    if (IsIpv4Literal(m_server)) {
        // An IPv4 server name is checked against the IP addresses in the certificate.
        if (m_tls->X509_VERIFY_PARAM_set1_ip_asc(m_tls->SSL_get0_param(m_ssl), m_server.c_str()) != 1)
            throw ECSmtp(SmtpFailure::TlsFailed);
    } else {
        // SSL_set_tlsext_host_name, a macro over SSL_ctrl.
        m_tls->SSL_ctrl(m_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                        const_cast<char*>(m_server.c_str()));
        if (m_tls->SSL_set1_host(m_ssl, m_server.c_str()) != 1)
            throw ECSmtp(SmtpFailure::TlsFailed);
    }
    // One deadline covers the whole handshake, and it is capped by the message deadline.
    const int64_t deadline = DeadlineIn(m_limits.handshakeSeconds);
    for (;;) {
        m_tls->ERR_clear_error();
        const int r = m_tls->SSL_connect(m_ssl);
        if (r == 1)
            break;
        const int err = m_tls->SSL_get_error(m_ssl, r);
        if (err == SSL_ERROR_WANT_READ)
            WaitFor(Wait::Read, deadline, SmtpFailure::TimedOut);
        else if (err == SSL_ERROR_WANT_WRITE)
            WaitFor(Wait::Write, deadline, SmtpFailure::TimedOut);
        else {
            if (lcSmtp().isDebugEnabled()) {
                const long v = m_tls->SSL_get_verify_result(m_ssl);
                qCDebug(lcSmtp) << "TLS handshake failed:" << m_tls->X509_verify_cert_error_string(v);
            }
            throw ECSmtp(SmtpFailure::TlsFailed);
        }
    }
    // The handshake counts only when certificate verification also reports X509_V_OK.
    if (m_tls->SSL_get_verify_result(m_ssl) != X509_V_OK)
        throw ECSmtp(SmtpFailure::TlsFailed);
}

void CSmtp::GreetServer()
{
    SendCommand("EHLO " + m_localHost + "\r\n", SMTP_EHLO);
    // m_connected becomes true only once EHLO has been answered. From then on, a failure sends
    // QUIT before the socket is closed.
    m_connected = true;
}

void CSmtp::StartTlsUpgrade()
{
    // m_reply still holds the EHLO reply here.
    if (!IsKeywordAdvertised(m_reply, "STARTTLS"))
        throw ECSmtp(SmtpFailure::NoStartTls);
    SendCommand("STARTTLS\r\n", SMTP_STARTTLS);
    TlsHandshake();
    // EHLO is sent again over TLS, and its reply replaces m_reply, which the AUTH check then
    // reads.
    GreetServer();
}

void CSmtp::OpenConnection(const std::string& server, uint16_t port, int security, bool authenticate)
{
    // A failure from the constructor is reported here, at the first call that needs the host name.
    if (m_startFailure != SmtpFailure::None)
        throw ECSmtp(m_startFailure);
    m_server = server;
    // A connection opened on its own starts its message's time; within
    // DeliverMessage that time is running already.
    if (!m_delivering)
        m_messageDeadline = MonotonicMsAfter(m_limits.messageSeconds);
    try {
        uint16_t usePort = port;
        if (usePort == 0) {
            servent result{}, *found = nullptr;
            char buf[1024];
            // Port 0 means the "mail" service port from the services database, or 25 when the
            // lookup fails.
            if (getservbyname_r("mail", "tcp", &result, buf, sizeof buf, &found) == 0 && found)
                usePort = ntohs(uint16_t(found->s_port));
            else
                usePort = 25;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(usePort);
        // A numeric IPv4 address skips the lookup.
        if (inet_pton(AF_INET, server.c_str(), &addr.sin_addr) != 1) {
            // The lookup counts against the connect time and gives way to a
            // shut-down at once, however long the resolver would take.
            const HostLookup::Answer answer =
                HostLookup::LookupIpv4(server, DeadlineIn(m_limits.connectSeconds), m_cancelFd);
            if (answer.outcome == HostLookup::Outcome::Cancelled)
                throw ECSmtp(SmtpFailure::TimedOut);
            if (answer.outcome != HostLookup::Outcome::Found)
                throw ECSmtp(SmtpFailure::HostNotFound);
            addr.sin_addr.s_addr = answer.ipv4;
        }
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0)
            throw ECSmtp(SmtpFailure::NoSocket);
        // Every command waits for its reply, so small writes must not wait for
        // the peer's delayed acknowledgement.
        const int one = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int flags = fcntl(m_socket, F_GETFL, 0);
        if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) < 0)
            throw ECSmtp(SmtpFailure::NonBlocking);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            // A non-blocking connect usually returns EINPROGRESS. Writability then marks the end
            // of the attempt, and SO_ERROR gives its outcome.
            if (errno != EINPROGRESS)
                throw ECSmtp(SmtpFailure::Connect);
            WaitFor(Wait::Write, DeadlineIn(m_limits.connectSeconds), SmtpFailure::ConnectTimedOut);
            int soError = 0;
            socklen_t len = sizeof soError;
            if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
                throw ECSmtp(SmtpFailure::WaitFailed);
        }
        // SecurityKeep reuses the previous session's security setting.
        if (security != SecurityKeep)
            m_security = security;
        if (m_security == SecurityStartTls || m_security == SecurityTls) {
            CreateTlsContext();
            // With implicit TLS, the handshake comes before the greeting. With STARTTLS, only the
            // context is prepared here.
            if (m_security == SecurityTls)
                TlsHandshake();
        }
        ReadReply(SMTP_GREETING);
        GreetServer();
        if (m_security == SecurityStartTls)
            StartTlsUpgrade();
        // Authentication runs only when it was requested and the last EHLO reply advertises AUTH.
        if (authenticate && IsKeywordAdvertised(m_reply, "AUTH"))
            Authenticate();
    } catch (const ECSmtp&) {
        m_inAuth = false;
        // After a reply starting with 530, no QUIT is sent before closing.
        if (m_reply.rfind("530", 0) == 0)
            m_connected = false;
        CloseAfterFailure();
        throw;
    }
}

void CSmtp::Authenticate()
{
    if (m_login.empty())
        throw ECSmtp(SmtpFailure::NoLogin);
    if (m_password.empty())
        throw ECSmtp(SmtpFailure::NoPassword);
    m_inAuth = true;
    // Methods are tried in a fixed order: LOGIN, then PLAIN, then CRAM-MD5, then DIGEST-MD5. The
    // first one advertised is used.
    if (IsKeywordAdvertised(m_reply, "LOGIN"))
        AuthLogin();
    else if (IsKeywordAdvertised(m_reply, "PLAIN"))
        AuthPlain();
    else if (IsKeywordAdvertised(m_reply, "CRAM-MD5"))
        AuthCramMd5();
    else if (IsKeywordAdvertised(m_reply, "DIGEST-MD5"))
        AuthDigestMd5();
    else {
        m_inAuth = false;
        throw ECSmtp(SmtpFailure::NoAuthMethod);
    }
    m_inAuth = false;
}

void CSmtp::AuthLogin()
{
    SendCommand("AUTH LOGIN\r\n", SMTP_AUTH_LOGIN);
    SendCommand(Base64Encode(m_login) + "\r\n", SMTP_USER);
    SendCommand(Base64Encode(m_password) + "\r\n", SMTP_PASSWORD);
}

// A 535 reply to any step is reported as PasswordRejected. Other failures are rethrown unchanged.
void CSmtp::SendCredentials(std::string_view text, int row)
{
    try {
        SendCommand(text, row);
    } catch (const ECSmtp&) {
        // 535: the credentials themselves were refused, whatever the step.
        if (m_reply.rfind("535", 0) == 0)
            throw ECSmtp(FindSmtpCommand(SMTP_PASSWORD).failure);
        throw;
    }
}

void CSmtp::AuthPlain()
{
    SendCredentials("AUTH PLAIN " + Base64Encode(PlainMessage(m_login, m_password)) + "\r\n", SMTP_AUTH_PLAIN);
}

void CSmtp::AuthCramMd5()
{
    SendCommand("AUTH CRAM-MD5\r\n", SMTP_AUTH_CRAM_MD5);
    // The challenge is taken from the 334 reply now held in m_reply.
    const std::string challenge = ChallengeOf(m_reply);
    SendCommand(Base64Encode(CramMd5Answer(m_login, m_password, challenge)) + "\r\n", SMTP_PASSWORD);
}

void CSmtp::AuthDigestMd5()
{
    SendCommand("AUTH DIGEST-MD5\r\n", SMTP_AUTH_DIGEST_MD5);
    const DigestChallenge challenge = ParseDigestChallenge(ChallengeOf(m_reply));
    const std::string cnonce = MakeDigestCnonce();

    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    char ip[INET_ADDRSTRLEN] = {};
    if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
        !inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip))
        throw ECSmtp(SmtpFailure::NoDigestAddress);
    const std::string digestUri = std::string("smtp/") + ip;

    const std::string answer = DigestMd5Answer(m_login, m_password, challenge, cnonce, digestUri);
    SendCredentials(Base64Encode(answer) + "\r\n", SMTP_DIGEST_MD5_RESPONSE);
    // An empty line answers the server's second 334, and 235 is then expected.
    SendCommand("\r\n", SMTP_PASSWORD);
}

std::string CSmtp::MessageText() const
{
    // The Date comes from the current clock, and the Message-ID is made from the sender address.
    return m_message.Build(ClockNow().seconds, MakeMessageId(m_message.senderAddress));
}

std::string CSmtp::BuildMessageText(SmtpError* error) const
{
    try {
        return MessageText();
    } catch (const ECSmtp& e) {
        // Any ECSmtp is reported through error, and an empty string is returned.
        Failed(e, error);
        return {};
    }
}

bool CSmtp::DeliverMessage(SmtpError* error)
{
    try {
        Deliver();
    } catch (const ECSmtp& e) {
        return Failed(e, error);
    }
    return true;
}

void CSmtp::Deliver()
{
    // Each message gets a fresh deadline. m_delivering stops OpenConnection from restarting it.
    m_messageDeadline = MonotonicMsAfter(m_limits.messageSeconds);
    m_delivering = true;
    try {
        // An open connection from an earlier message is reused.
        if (m_socket < 0)
            OpenConnection(m_server, m_port, m_security, m_authenticate);
        if (m_message.senderAddress.empty() || !IsAcceptableAddress(m_message.senderAddress))
            throw ECSmtp(SmtpFailure::NoSender);
        SendCommand("MAIL FROM:<" + m_message.senderAddress + ">\r\n", SMTP_MAIL_FROM);
        if (m_message.to.empty())
            throw ECSmtp(SmtpFailure::NoRecipient);
        for (const auto& a : m_message.to)
            SendCommand("RCPT TO:<" + a + ">\r\n", SMTP_RCPT_TO);
        // Blind recipients go only into the envelope. They are kept outside m_message, which
        // builds the message text.
        for (const auto& a : m_bcc)
            SendCommand("RCPT TO:<" + a + ">\r\n", SMTP_RCPT_TO);
        SendCommand("DATA\r\n", SMTP_DATA);
        // The text is written with no reply expected. The server replies only after the end
        // marker.
        WriteCommand(MessageText(), SMTP_DATA_BLOCK);
        SendCommand("\r\n.\r\n", SMTP_DATA_END);
    } catch (const ECSmtp&) {
        m_delivering = false;
        CloseAfterFailure();
        throw;
    }
    // On success the connection stays open for another message. The destructor sends QUIT.
    m_delivering = false;
}

void CSmtp::SendQuit(bool afterFailure)
{
    m_inAuth = false;
    try {
        // After a failure, QUIT waits no longer than goodbyeAfterFailureSeconds for its reply.
        SendCommand("QUIT\r\n", SMTP_QUIT, afterFailure ? m_limits.goodbyeAfterFailureSeconds : -1);
    } catch (...) {
        // m_connected is cleared whether QUIT succeeds or fails, so QUIT is never sent twice.
        m_connected = false;
        throw;
    }
    m_connected = false;
}

void CSmtp::CloseAfterFailure()
{
    if (m_connected) {
        try {
            SendQuit(true);
        } catch (const ECSmtp&) {
            // The first failure is the one that tells what went wrong.
        }
    }
    CloseSocket();
}

void CSmtp::CloseSocket()
{
    if (m_ssl) {
        // The TLS close is sent only while the socket is still open, and then the SSL object is
        // freed.
        if (m_socket >= 0)
            m_tls->SSL_shutdown(m_ssl);
        m_tls->SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void CSmtp::EndTls()
{
    if (m_ctx) {
        // Releases the reference taken in CreateTlsContext. The shared context stays in the map.
        m_tls->SSL_CTX_free(m_ctx);
        m_ctx = nullptr;
    }
}
