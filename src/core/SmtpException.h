#pragma once
// The exception that carries a failure through one SMTP session, from the
// step that fails (a socket wait, a reply, the message text, an
// authentication answer) up to the client's public call, which returns it as
// an SmtpError. It never leaves the client: include it only in the client's
// own sources.
#include "core/SmtpError.h"

class ECSmtp {
public:
    explicit ECSmtp(SmtpFailure failure, QString detail = {}) : m_error{failure, std::move(detail)} {}
    SmtpFailure Failure() const { return m_error.failure; }
    const SmtpError& Error() const { return m_error; }

private:
    SmtpError m_error;
};
