#pragma once
// The program's own SMTP client: one plain-text message to one or more
// recipients, over a non-blocking socket with bounded waits, optionally
// secured by TLS (STARTTLS after the greeting, or TLS from the first byte)
// and authenticated with LOGIN, PLAIN, CRAM-MD5 or DIGEST-MD5.
//
// Every failure is thrown as ECSmtp with one error code. The exchange is
// traced on the "kestrum.smtp" logging category (debug level, off by
// default); authentication commands and the replies during authentication
// are redacted there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class ECSmtp {
public:
    explicit ECSmtp(int code) : m_code(code) {}
    int GetErrorCode() const { return m_code; }

private:
    int m_code;
};

struct SmtpCommandEntry {
    int id;
    int sendTimeout;    // seconds
    int receiveTimeout; // seconds
    int expectedReply;
    int errorCode;
};

enum SmtpCommandId {
    SMTP_GREETING = 0, SMTP_EHLO, SMTP_AUTH_PLAIN, SMTP_AUTH_LOGIN, SMTP_AUTH_CRAM_MD5,
    SMTP_AUTH_DIGEST_MD5, SMTP_DIGEST_MD5_RESPONSE, SMTP_USER, SMTP_PASSWORD, SMTP_MAIL_FROM,
    SMTP_RCPT_TO, SMTP_DATA, SMTP_DATA_BLOCK, SMTP_DATA_END, SMTP_QUIT, SMTP_STARTTLS
};

extern const SmtpCommandEntry SmtpCommandTable[16];
const SmtpCommandEntry& FindSmtpCommand(int id);

// True when the keyword is offered in an EHLO reply: it stands (case
// ignored) after a space, hyphen or equals sign, not at the start of the
// text, and is followed by a space, an equals sign or CR LF.
bool IsKeywordAdvertised(std::string_view reply, std::string_view keyword);

// A recipient address is refused when it is empty, holds CR, LF, NUL, '<',
// '>' or white space, or has no '@'.
bool IsAcceptableAddress(std::string_view address);

// The Date header's value for a time in seconds since 1970, in local time,
// in the RFC 5322 form "Sat, 12 Dec 2026 14:14:01 +0000".
std::string FormatMailDate(int64_t seconds);

// The CRAM-MD5 answer (RFC 2195) before base64: login, a space and the
// HMAC-MD5 of the challenge under the password in hexadecimal.
std::string CramMd5Answer(const std::string& login, const std::string& password, const std::string& challenge);
// The DIGEST-MD5 "response" value (RFC 2831, qop auth, no authorisation id).
std::string DigestMd5Response(const std::string& login, const std::string& realm, const std::string& password,
                              const std::string& nonce, const std::string& cnonce, const std::string& nc,
                              const std::string& qop, const std::string& digestUri);

class CSmtp {
public:
    enum Security { SecurityNone = 0, SecurityStartTls = 1, SecurityTls = 2, SecurityKeep = 3 };

    CSmtp();
    virtual ~CSmtp();
    CSmtp(const CSmtp&) = delete;
    CSmtp& operator=(const CSmtp&) = delete;

    void SetSenderAddress(std::string v) { m_senderAddress = std::move(v); }
    void SetSenderName(std::string v);
    void SetSubject(std::string v);
    void SetLogin(std::string v) { m_login = std::move(v); }
    void SetPassword(std::string v) { m_password = std::move(v); }
    void SetServer(std::string v) { m_server = std::move(v); }
    void SetPort(uint16_t v) { m_port = v; }
    void SetSecurity(int v) { m_security = v; }
    void SetPriority(int v) { m_priority = v; }
    void SetAuthenticate(bool v) { m_authenticate = v; }
    // An extra CA file (PEM) trusted beside the system store.
    void SetCaFile(std::string v) { m_caFile = std::move(v); }
    // A descriptor that becomes readable to abort every wait (shut-down).
    void SetCancelFd(int fd) { m_cancelFd = fd; }

    // Throw 209 for a refused address.
    void AddPrimaryRecipient(const std::string& address);
    void AddBlindRecipient(const std::string& address);
    void AddBodyLine(std::string text) { m_bodyLines.push_back(std::move(text)); }

    void DeliverMessage();
    bool OpenConnection(const std::string& server, uint16_t port, int security, bool authenticate);
    void CloseConnection();

    // The message header and body as written after DATA (before the final
    // dot line), for the current time.
    std::string BuildMessageText() const;

    // The last reply (all its lines).
    const std::string& LastReply() const { return m_reply; }
    bool IsConnected() const { return m_connected; }

private:
    enum class Wait { Read, Write, ReadWrite };
    void WaitFor(Wait what, int timeoutSec, int timeoutCode);
    void WriteCommand(std::string_view text, int row);
    void SendCommand(std::string_view text, int row);
    void ReadChunk(int row, std::string& collected);
    void ReadReply(int row);
    void TlsHandshake();
    void CreateTlsContext();
    void GreetServer();
    void StartTlsUpgrade();
    void Authenticate();
    void AuthLogin();
    void AuthPlain();
    void AuthCramMd5();
    void AuthDigestMd5();
    void SendQuit();
    void CloseSocket();
    void EndTls();
    void Trace(const char* direction, std::string_view text) const;
    std::string BuildHeader(bool utf8) const;
    bool NeedsUtf8() const;

    std::string m_localHost;
    std::string m_senderAddress;
    std::string m_senderName;
    std::string m_subject;
    std::string m_login;
    std::string m_password;
    std::string m_server;
    std::string m_caFile;
    uint16_t m_port = 0;
    bool m_authenticate = true;
    int m_priority = 3;
    std::string m_reply;
    int m_socket = -1;
    bool m_connected = false;
    bool m_inAuth = false;
    int m_cancelFd = -1;
    std::vector<std::string> m_to;
    std::vector<std::string> m_bcc;
    std::vector<std::string> m_bodyLines;
    int m_security = SecurityNone;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};
