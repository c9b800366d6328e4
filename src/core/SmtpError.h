#pragma once
// The one failure type of the SMTP client and of the message and
// authentication helpers it uses: an error code that the send thread turns
// into the user's text.

class ECSmtp {
public:
    explicit ECSmtp(int code) : m_code(code) {}
    int GetErrorCode() const { return m_code; }

private:
    int m_code;
};
