#pragma once
// The one holder of the SMTP account every notification leaves through.
#include "core/SmtpAccount.h"

#include <QByteArray>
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

    void Load();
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
    CNotifyHub m_hub;
    CKeyringSecretStore m_keyring;
    CProtectedFileSecretStore m_file;
    CSecretStore m_secrets;
};
