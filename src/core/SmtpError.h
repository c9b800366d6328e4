#pragma once
// The failures of the SMTP client: a code that the send thread turns into the
// user's text. The codes keep their numbers, which traces show.
#include <QString>

enum class SmtpFailure : int {
    None = 0,
    SocketsStartup = 100,
    SocketsVersion = 101,
    PlainSend = 102,    // sending on the plain socket fails or sends nothing
    PlainReceive = 103, // receiving on the plain socket fails
    Connect = 104,      // connect fails with anything but "would block"
    HostNotFound = 105, // the server name cannot be resolved
    NoSocket = 106,
    NoLocalHostName = 107,
    NonBlocking = 108, // the socket cannot be made non-blocking
    WaitFailed = 109,  // a wait fails, or the connect attempt reports an error
    NoSender = 201,
    NoRecipient = 203,
    NoLogin = 204,
    NoPassword = 205,
    NoAuthMemory = 206,       // no memory or randomness for a CRAM-MD5 or DIGEST-MD5 exchange
    BadDigestChallenge = 207, // no nonce, or a quoted value without its closing quote
    NoDigestAddress = 208,    // the server's address for the digest URI is unknown
    NoRecipientAddress = 209,
    MailFromRejected = 300,
    EhloRejected = 301,
    AuthPlainRejected = 302,
    AuthLoginRejected = 303,
    AuthCramMd5Rejected = 304,
    AuthDigestMd5Rejected = 305,
    DigestMd5ResponseRejected = 306,
    DataRejected = 307,
    QuitRejected = 308,
    RcptToRejected = 309,
    DataEndRejected = 310,
    ConnectionClosed = 400, // a read returned nothing
    TimedOut = 402,         // a send, receive or handshake wait ran out, or no 220 greeting
    ConnectTimedOut = 403,
    PasswordRejected = 406, // the password or the last authentication step
    LoginRejected = 407,
    ReplyTooLong = 408, // buffers cannot be had, or a reply does not fit
    NoValidTime = 409,  // no valid time for the Date header
    StartTlsRefused = 413,
    TlsFailed = 414,
    MessageDataSend = 415,
    NoStartTls = 416,         // STARTTLS asked for and not offered
    NoAuthMethod = 417,       // none of LOGIN, PLAIN, CRAM-MD5, DIGEST-MD5 offered
    OpenSslUnavailable = 418, // OpenSSL, needed for TLS or random bytes, cannot be loaded
};

// What a failed call of the client reports.
struct SmtpError {
    SmtpFailure failure = SmtpFailure::None;
    // What the code alone does not say: which library or function is missing.
    QString detail;

    int Code() const { return static_cast<int>(failure); }
};
