#pragma once
// The one holder of the SMTP account every notification leaves through.
#include "core/SmtpAccount.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "platform/system/SecretStore.h"
#include "shell/NotifyHub.h"

struct SmtpPreset {
    const char* server;
    int port;
    int securityType;
};
// "Use Gmail", "Use Yahoo!", "Use Hotmail".
extern const SmtpPreset kSmtpPresets[3];

// The one holder of the SMTP account, kept in the profile section
// "SMTP Host Info"; the password in the desktop's keyring when one runs,
// otherwise only in protected form ("ServerInfo").
//
// Load does not wait for the keyring: the password is applied when the store
// answers, and the subscribers are told then. Until then (and after a read
// that failed) the stored password is unknown, and a save keeps it unless
// another password was entered meanwhile; whoever sends or shows the
// password waits for it first (WaitForPassword).
class CEmailSettings {
public:
    static constexpr const char* kSection = "SMTP Host Info";
    // The password's entry in the keyring: service and key.
    static constexpr const char* kKeyringService = "Kestrum";
    static constexpr const char* kKeyringKey = "SMTP password";
    // The text the protection entropy is made from, unless the section's
    // "ProtectionEntropy" value gives another.
    static constexpr const char* kDefaultEntropyText = "Halvoren Kestrum SMTP Host Info";

    CEmailSettings();
    CEmailSettings(const CEmailSettings&) = delete;
    CEmailSettings& operator=(const CEmailSettings&) = delete;

    // The account from the profile now, the password when the store answers.
    void Load();
    // Runs the event loop until the password read by Load has been answered
    // (at most the keyring's wait); returns at once when none is under way.
    void WaitForPassword() const;
    bool IsPasswordPending() const { return m_passwordPending; }
    void Save();
    // Replaces the account, tells every subscriber (WM_EMAIL_SETTINGS_CHANGED
    // by a sent message), then saves.
    void SetHostInfo(const CSmtpHostInfo& info);
    const CSmtpHostInfo& HostInfo() const { return m_info; }

    // byte i = text[i] ^ text[i + 1]; the last byte is the last character.
    static QByteArray MakeEntropy(const QByteArray& text);
    QByteArray Entropy() const;

    // Event 0 of the hub: WM_EMAIL_SETTINGS_CHANGED.
    CNotifyHub& Hub() { return m_hub; }

    // Message boxes of Save (exclamation icon); tests replace it.
    std::function<void(const QString&)> m_showMessage;

    CSmtpHostInfo m_info;

private:
    void ApplyPassword(const CSecretStore::Answer& answer);

    CNotifyHub m_hub;
    CKeyringSecretStore m_keyring;
    CProtectedFileSecretStore m_file;
    CSecretStore m_secrets;
    bool m_passwordPending = false;
    int m_reads = 0; // password reads begun
    // Whether m_info's password is the stored one (or nothing was read).
    bool m_passwordKnown = true;
    // The password m_info held when the read began: another one since then
    // was entered by the user and is not replaced by the read's answer.
    QString m_passwordBeforeRead;
    // Receives the store's answers; goes first, and the answers with it.
    QObject m_answers;
};
