#include "alerts/SmtpHostInfo.h"

#include "platform/base/DebugLog.h"
#include "platform/base/Profile.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <utility>

const SmtpPreset kSmtpPresets[3] = {
    {"smtp.gmail.com", 587, 1},
    {"smtp.mail.yahoo.com", 465, 2},
    {"smtp-mail.outlook.com", 587, 1},
};

namespace {

const QString kSection = QString::fromLatin1(CEmailSettings::kSection);

} // namespace

CEmailSettings::CEmailSettings()
    : m_keyring(QString::fromLatin1(kKeyringService), QString::fromLatin1(kKeyringKey)),
      m_file(kSection, QStringLiteral("ServerInfo"), [this] { return Entropy(); }), m_secrets(m_keyring, m_file)
{
    m_info.m_server = QString::fromLatin1(kSmtpPresets[0].server);
    m_info.m_port = 587;
    m_info.m_securityType = 1;
    m_hub.SetEvents({WM_EMAIL_SETTINGS_CHANGED});
    m_showMessage = [](const QString& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); };
}

QByteArray CEmailSettings::MakeEntropy(const QByteArray& text)
{
    QByteArray block(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        block[i] = char(text[i] ^ (i + 1 < text.size() ? text[i + 1] : '\0'));
    return block;
}

QByteArray CEmailSettings::Entropy() const
{
    return MakeEntropy(
        Profile::GetString(kSection, "ProtectionEntropy", QString::fromLatin1(kDefaultEntropyText)).toUtf8());
}

void CEmailSettings::Load(PasswordRead read)
{
    if (Profile::Exists(kSection, "SMTPServer"))
        m_info.m_server = Profile::GetString(kSection, "SMTPServer", m_info.m_server);
    m_info.m_port = Profile::GetInt(kSection, "Port", m_info.m_port);
    const int security = Profile::GetInt(kSection, "SecurityType", m_info.m_securityType);
    m_info.m_securityType = (security >= 0 && security <= 2) ? security : 1;
    m_info.m_email = Profile::GetString(kSection, "Email", m_info.m_email);
    m_info.m_senderName = Profile::GetString(kSection, "SenderName", m_info.m_senderName);
    m_info.m_disable = Profile::GetInt(kSection, "DisableEmailsAndText", m_info.m_disable);
    m_info.m_tlsCaFile = Profile::GetString(kSection, "TlsCaFile", m_info.m_tlsCaFile);

    m_passwordPending = true;
    m_passwordBeforeRead = m_info.m_password;
    m_readLeftForLater = true;
    if (read == PasswordRead::Now)
        ReadPassword();
}

void CEmailSettings::ReadPassword()
{
    if (!m_readLeftForLater)
        return;
    m_readLeftForLater = false;
    // Only the latest read's answer counts (Load may run again before it).
    const int read = ++m_reads;
    m_secrets.ReadAsync(&m_answers, [this, read](const CSecretStore::Answer& answer) {
        if (read == m_reads)
            ApplyPassword(answer);
    });
}

namespace {

// What the user is told when the stored password could not be read.
QString UnreadablePasswordText(const CSecretStore::Answer& answer)
{
    if (answer.unreadable == CSecretStore::Place::Keyring && answer.noAnswer)
        return QStringLiteral("Your stored e-mail password could not be read: the desktop's keyring did not answer. "
                              "Notifications cannot be sent until it does. Start Kestrum again once the keyring "
                              "runs, or enter the password again in the e-mail account settings.");
    if (answer.unreadable == CSecretStore::Place::Keyring)
        return QStringLiteral("Your stored e-mail password could not be read from the desktop's keyring. Please "
                              "enter it again in the e-mail account settings.\n\n%1")
            .arg(answer.error);
    return QStringLiteral("Your stored e-mail password could not be read (its key is missing or damaged). Please "
                          "enter it again in the e-mail account settings.\n\n%1")
        .arg(answer.error);
}

} // namespace

void CEmailSettings::ApplyPassword(const CSecretStore::Answer& answer)
{
    m_passwordPending = false;
    // Whoever waits hears of it after the password is in place.
    struct TellWaiting {
        std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
        ~TellWaiting()
        {
            for (auto& [context, done] : waiting)
                if (context)
                    done();
        }
    } tell{std::exchange(m_whenRead, {})};
    if (m_info.m_password != m_passwordBeforeRead)
        return; // entered meanwhile (and saved then): that one holds
    switch (answer.result) {
    case ISecretStore::ReadResult::Found:
        if (answer.secret != m_info.m_password) {
            m_info.m_password = answer.secret;
            m_hub.Broadcast(HUB_SOLE_EVENT, 0);
        }
        break;
    case ISecretStore::ReadResult::Missing: break;
    case ISecretStore::ReadResult::Failed:
        TRACE("SMTP password could not be read: %s", qPrintable(answer.error));
        // A keyring that could not be read may hold nothing at all: a password
        // is only kept for an account, so without an e-mail address nothing is
        // said (a new user's desktop whose keyring hangs).
        if (answer.unreadable == CSecretStore::Place::Keyring && m_info.m_email.trimmed().isEmpty())
            break;
        m_toldUnreadable = true;
        // Said once, here: the next save stores the password entered then.
        m_showMessage(UnreadablePasswordText(answer));
        break;
    }
}

void CEmailSettings::WhenPasswordRead(QObject* context, std::function<void()> done)
{
    ReadPassword();
    if (!m_passwordPending) {
        done();
        return;
    }
    m_whenRead.emplace_back(context, std::move(done));
}

void CEmailSettings::WaitForPassword()
{
    // Whoever waits for the password (a send) has it read now, whether or
    // not the main window was ever painted.
    if (m_readLeftForLater)
        ReadPassword();
    while (m_passwordPending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CEmailSettings::Save()
{
    const QString cannotSave = QStringLiteral("Could not open the registry to save your settings!  You will have "
                                              "to reenter your SMTP and email settings each time you load Kestrum.");
    // The store's status is only known once it has been written out, so the
    // file is tried first and the values are flushed before success is taken.
    if (!Profile::CanWrite()) {
        m_showMessage(cannotSave);
        return;
    }
    Profile::WriteString(kSection, "SMTPServer", m_info.m_server);
    Profile::WriteInt(kSection, "Port", m_info.m_port);
    Profile::WriteInt(kSection, "SecurityType", m_info.m_securityType);
    Profile::WriteString(kSection, "Email", m_info.m_email);
    Profile::WriteString(kSection, "SenderName", m_info.m_senderName);
    Profile::WriteInt(kSection, "DisableEmailsAndText", m_info.m_disable);
    if (!Profile::Flush())
        m_showMessage(cannotSave);
}

void CEmailSettings::StorePassword()
{
    QString error;
    ISecretStore::Readiness keyring = ISecretStore::Readiness::Absent;
    const CSecretStore::Place place = m_secrets.Write(m_info.m_password, &error, &keyring);
    if (place == CSecretStore::Place::Nowhere) {
        TRACE("SMTP password could not be stored: %s", qPrintable(error));
        m_showMessage(QStringLiteral("Could not encrypt your password! You will have to reenter the password "
                                     "each time you load Kestrum.\n\n%1")
                          .arg(error));
        return;
    }
    // Told once: not again when the read already said the password was lost.
    if (const QString unusable = m_file.TakeKeyReplacement(); !unusable.isEmpty() && !m_toldUnreadable)
        m_showMessage(QStringLiteral("The key that protects your stored e-mail password could not be used, so "
                                     "Kestrum made a new one and stored your password under it.\n\n%1")
                          .arg(unusable));
    if (place == CSecretStore::Place::File && keyring == ISecretStore::Readiness::NeedsNewKeyring &&
        !m_toldNoKeyring) {
        m_toldNoKeyring = true;
        m_showMessage(QString::fromLatin1(kNoKeyringNotice));
    }
}

void CEmailSettings::SetHostInfo(const CSmtpHostInfo& info)
{
    const bool passwordChanged = info.m_password != m_info.m_password;
    m_info = info;
    m_hub.Broadcast(HUB_SOLE_EVENT, 0);
    if (passwordChanged)
        StorePassword();
    Save();
}
