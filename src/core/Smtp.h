#pragma once
// The program's own SMTP client: one plain-text message to one or more
// recipients, over a non-blocking socket with bounded waits, optionally
// secured by TLS (STARTTLS after the greeting, or TLS from the first byte)
// and authenticated with LOGIN, PLAIN, CRAM-MD5 or DIGEST-MD5.
//
// A call that can fail returns false and fills an SmtpError with its code.
// The exchange is
// traced on the "kestrum.smtp" logging category (debug level, off by
// default); authentication commands and the replies during authentication
// are redacted there.
#include "core/MimeMessage.h"
#include "core/SmtpError.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
namespace OpenSsl {
struct TlsFunctions;
}

struct SmtpCommandEntry {
    int id;
    int sendTimeout;    // seconds
    int receiveTimeout; // seconds
    int expectedReply;
    SmtpFailure failure;
};

enum SmtpCommandId {
    SMTP_GREETING = 0,
    SMTP_EHLO,
    SMTP_AUTH_PLAIN,
    SMTP_AUTH_LOGIN,
    SMTP_AUTH_CRAM_MD5,
    SMTP_AUTH_DIGEST_MD5,
    SMTP_DIGEST_MD5_RESPONSE,
    SMTP_USER,
    SMTP_PASSWORD,
    SMTP_MAIL_FROM,
    SMTP_RCPT_TO,
    SMTP_DATA,
    SMTP_DATA_BLOCK,
    SMTP_DATA_END,
    SMTP_QUIT,
    SMTP_STARTTLS
};

extern const SmtpCommandEntry SmtpCommandTable[16];
const SmtpCommandEntry& FindSmtpCommand(int id);

// Every time limit of one client. A command's send time-out bounds the
// writing of the whole command, its receive time-out the whole reply,
// however the server spreads it. No message, from the connect to the
// goodbye, takes longer than messageSeconds.
struct SmtpTimeLimits {
    std::array<SmtpCommandEntry, 16> commands;
    int connectSeconds = 180;
    int handshakeSeconds = 180;
    // The goodbye (QUIT and its reply) after a failure.
    int goodbyeAfterFailureSeconds = 5;
    // The longest single limit of the table: the final reply of a message.
    int messageSeconds = 600;

    SmtpTimeLimits();
    // The row of a command id (the greeting's row for an unknown id).
    SmtpCommandEntry& Row(int id);
    const SmtpCommandEntry& Row(int id) const;
};

// True when the keyword is offered in an EHLO reply: it stands (case
// ignored) after a space, hyphen or equals sign, not at the start of the
// text, and is followed by a space, an equals sign or CR LF.
bool IsKeywordAdvertised(std::string_view reply, std::string_view keyword);

// A recipient address is refused when it is empty, holds CR, LF, NUL, '<',
// '>' or white space, or has no '@'.
bool IsAcceptableAddress(std::string_view address);

class CSmtp {
public:
    enum Security { SecurityNone = 0, SecurityStartTls = 1, SecurityTls = 2, SecurityKeep = 3 };

    CSmtp();
    virtual ~CSmtp();
    CSmtp(const CSmtp&) = delete;
    CSmtp& operator=(const CSmtp&) = delete;

    void SetSenderAddress(std::string v) { m_message.senderAddress = std::move(v); }
    void SetSenderName(const std::string& v);
    void SetSubject(const std::string& v);
    void SetLogin(std::string v) { m_login = std::move(v); }
    void SetPassword(std::string v) { m_password = std::move(v); }
    void SetServer(std::string v) { m_server = std::move(v); }
    void SetPort(uint16_t v) { m_port = v; }
    void SetSecurity(int v) { m_security = v; }
    void SetPriority(int v) { m_message.priority = v; }
    void SetAuthenticate(bool v) { m_authenticate = v; }
    // An extra CA file (PEM) trusted beside the system store.
    void SetCaFile(std::string v) { m_caFile = std::move(v); }
    // A descriptor that becomes readable to abort every wait (shut-down).
    void SetCancelFd(int fd) { m_cancelFd = fd; }
    void SetTimeLimits(const SmtpTimeLimits& limits) { m_limits = limits; }

    // False (209) for a refused address, which is not added.
    bool AddPrimaryRecipient(const std::string& address, SmtpError* error = nullptr);
    bool AddBlindRecipient(const std::string& address, SmtpError* error = nullptr);
    void AddBodyLine(std::string text) { m_message.bodyLines.push_back(std::move(text)); }

    // Connects when not connected, sends the message and stays connected; on
    // a failure the connection is closed and `error` says what failed.
    bool DeliverMessage(SmtpError* error = nullptr);

    // The message header and body as written after DATA (before the final
    // dot line), for the current time and a new Message-ID; empty, with
    // `error` filled, for a message that cannot be written.
    std::string BuildMessageText(SmtpError* error = nullptr) const;

    // The last reply (all its lines).
    const std::string& LastReply() const { return m_reply; }

private:
    enum class Wait { Read, Write, ReadWrite };
    // Monotonic milliseconds by which a step of the given length must end,
    // never later than the message's own deadline.
    int64_t DeadlineIn(int seconds) const;
    // The session's steps: each throws ECSmtp (SmtpException.h) for a
    // failure, which the public calls above return.
    void Deliver();
    void OpenConnection(const std::string& server, uint16_t port, int security, bool authenticate);
    std::string MessageText() const;
    void WaitFor(Wait what, int64_t deadline, SmtpFailure timeout);
    // capSeconds >= 0 shortens the row's time-outs (the goodbye after a failure).
    void WriteCommand(std::string_view text, int row, int capSeconds = -1);
    void SendCommand(std::string_view text, int row, int capSeconds = -1);
    void ReadChunk(int64_t deadline, std::string& collected);
    void ReadReply(int row, int capSeconds = -1);
    void TlsHandshake();
    void CreateTlsContext();
    void GreetServer();
    void StartTlsUpgrade();
    void Authenticate();
    void AuthLogin();
    void AuthPlain();
    void AuthCramMd5();
    void AuthDigestMd5();
    // A credentials step whose rejection with 535 means a wrong password.
    void SendCredentials(std::string_view text, int row);
    void SendQuit(bool afterFailure);
    void CloseAfterFailure();
    void CloseSocket();
    void EndTls();
    void Trace(const char* direction, std::string_view text) const;

    std::string m_localHost;
    SmtpFailure m_startFailure = SmtpFailure::None; // the local host name could not be had
    CMimeMessage m_message;
    std::string m_login;
    std::string m_password;
    std::string m_server;
    std::string m_caFile;
    uint16_t m_port = 0;
    bool m_authenticate = true;
    std::string m_reply;
    int m_socket = -1;
    bool m_connected = false;
    bool m_inAuth = false;
    bool m_delivering = false;
    int m_cancelFd = -1;
    SmtpTimeLimits m_limits;
    int64_t m_messageDeadline = 0; // monotonic ms; 0 while no message runs
    std::vector<std::string> m_bcc;
    int m_security = SecurityNone;
    const OpenSsl::TlsFunctions* m_tls = nullptr; // loaded with the first TLS connection
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};
