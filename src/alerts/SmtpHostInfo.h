#pragma once
// The one holder of the SMTP account every notification leaves through.
#include "core/SmtpAccount.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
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
// that failed) the stored password is unknown; whoever sends the password
// waits for it first (WaitForPassword), the account dialog shows it when it
// comes (WhenPasswordRead).
//
// The password is written only when the user changed it (SetHostInfo with
// another password); Save, as at exit, writes the other values and never
// asks the keyring anything. Where the desktop's Secret Service has no
// keyring yet, the password goes to the protected file instead of having the
// keyring ask for a new keyring's password, and the user is told so once.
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

    // When Load reads the password: at once, or when ReadPassword says so
    // (the start reads it once the main window is on the screen: the
    // keyring's bus is not asked while the window is still to come).
    enum class PasswordRead { Now, Later };
    // The account from the profile now, the password when the store answers.
    void Load(PasswordRead read = PasswordRead::Now);
    // Begins the password read that Load left for later; nothing otherwise.
    void ReadPassword();
    // Runs the event loop until the password read by Load has been answered
    // (at most the keyring's wait), beginning it when it was left for later;
    // returns at once when none is under way.
    void WaitForPassword();
    bool IsPasswordPending() const { return m_passwordPending; }
    // Runs `done` once the password read by Load has been answered (and
    // applied), unless `context` is gone by then; at once when none is under
    // way. A read left for later begins now.
    void WhenPasswordRead(QObject* context, std::function<void()> done);
    // Writes every value but the password.
    void Save();
    // Replaces the account, tells every subscriber (WM_EMAIL_SETTINGS_CHANGED
    // by a sent message), then saves, the password too when it differs from
    // the one held.
    void SetHostInfo(const CSmtpHostInfo& info);
    const CSmtpHostInfo& HostInfo() const { return m_info; }

    // byte i = text[i] ^ text[i + 1]; the last byte is the last character.
    static QByteArray MakeEntropy(const QByteArray& text);
    QByteArray Entropy() const;

    // Event 0 of the hub: WM_EMAIL_SETTINGS_CHANGED.
    CNotifyHub& Hub() { return m_hub; }

    // Message boxes of Save (exclamation icon); tests replace it.
    std::function<void(const QString&)> m_showMessage;

    static constexpr const char* kNoKeyringNotice =
        "Your desktop has no keyring yet, so Kestrum keeps your e-mail password in its own encrypted file "
        "instead of asking you for a new keyring's password.";

    CSmtpHostInfo m_info;

private:
    void ApplyPassword(const CSecretStore::Answer& answer);
    void StorePassword();

    CNotifyHub m_hub;
    CKeyringSecretStore m_keyring;
    CProtectedFileSecretStore m_file;
    CSecretStore m_secrets;
    bool m_passwordPending = false;
    int m_reads = 0; // password reads begun
    bool m_readLeftForLater = false;
    // The password m_info held when the read began: another one since then
    // was entered by the user and is not replaced by the read's answer.
    QString m_passwordBeforeRead;
    // Waiting for the read's answer.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_whenRead;
    bool m_toldNoKeyring = false;
    bool m_toldUnreadable = false; // the read said the stored password could not be read
    // Receives the store's answers; goes first, and the answers with it.
    QObject m_answers;
};
