#pragma once
// The SMTP account every notification leaves through.
#include <QString>

struct CSmtpHostInfo {
    QString m_server;
    int m_port = 0;
    int m_securityType = 0; // 0 none, 1 STARTTLS ("TLS"), 2 TLS from the start ("SSL")
    QString m_email;        // address, login and sender
    QString m_password;     // in clear only while the program runs
    QString m_senderName;
    int m_disable = 0;   // non-zero: timers prepare no notifications
    QString m_tlsCaFile; // an extra CA file for private servers; empty: system store only

    // Port not 0; server, address and password not empty.
    bool IsComplete() const { return HasServerAndAddress() && !m_password.isEmpty(); }
    // Port not 0; server and address not empty.
    bool HasServerAndAddress() const { return m_port != 0 && !m_server.isEmpty() && !m_email.isEmpty(); }
};
