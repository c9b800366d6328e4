#include "platform/system/SecretStore.h"

#include "platform/system/DataProtection.h"
#include "platform/base/Profile.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

#ifdef KESTRUM_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

std::optional<QDBusConnection>& TestBus()
{
    static std::optional<QDBusConnection> bus;
    return bus;
}

#ifdef KESTRUM_HAVE_QTKEYCHAIN
// What a keyring job answered; `done` false when it did not answer in time.
struct JobAnswer {
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
};

// Starts the job (it deletes itself when it finishes) and runs the event loop
// until it answers or the wait is over.
JobAnswer Await(QKeychain::Job* job)
{
    auto answer = std::make_shared<JobAnswer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, waiting](QKeychain::Job* j) {
        answer->done = true;
        answer->error = j->error();
        answer->errorText = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            answer->text = read->textData();
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(CKeyringSecretStore::kKeyringWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!answer->done)
        loop.exec();
    return *answer;
}

QString Reason(const JobAnswer& answer)
{
    return answer.done ? answer.errorText : QStringLiteral("The keyring did not answer in time.");
}
#endif

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// ---------------------------------------------------------------- keyring

CKeyringSecretStore::CKeyringSecretStore(QString service, QString key)
    : m_service(std::move(service)), m_key(std::move(key))
{
}

bool CKeyringSecretStore::IsBuiltIn()
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    return true;
#else
    return false;
#endif
}

void CKeyringSecretStore::SetBusForTesting(std::optional<QDBusConnection> bus) { TestBus() = std::move(bus); }

bool CKeyringSecretStore::IsAvailable() const
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    // Only the bus is asked here. Should QtKeychain find no keyring library
    // when it runs (it loads libsecret then), its jobs fail and the caller
    // falls back to the file.
    const QDBusConnection bus = TestBus() ? *TestBus() : QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* dbus = bus.interface();
    if (dbus->isServiceRegistered(kSecretService))
        return true;
    const QDBusReply<QStringList> activatable = dbus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kSecretService);
#else
    return false;
#endif
}

ISecretStore::ReadResult CKeyringSecretStore::Read(QString* secret, QString* error)
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    const JobAnswer answer = Await(job);
    if (answer.done && answer.error == QKeychain::NoError) {
        *secret = answer.text;
        return ReadResult::Found;
    }
    if (answer.done && answer.error == QKeychain::EntryNotFound)
        return ReadResult::Missing;
    SetError(error, Reason(answer));
    return ReadResult::Failed;
#else
    (void)secret;
    SetError(error, QStringLiteral("This build has no keyring support."));
    return ReadResult::Failed;
#endif
}

bool CKeyringSecretStore::Write(const QString& secret, QString* error)
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setTextData(secret);
    const JobAnswer answer = Await(job);
    if (answer.done && answer.error == QKeychain::NoError)
        return true;
    SetError(error, Reason(answer));
    return false;
#else
    (void)secret;
    SetError(error, QStringLiteral("This build has no keyring support."));
    return false;
#endif
}

bool CKeyringSecretStore::Remove(QString* error)
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    const JobAnswer answer = Await(job);
    if (answer.done && (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound))
        return true;
    SetError(error, Reason(answer));
    return false;
#else
    SetError(error, QStringLiteral("This build has no keyring support."));
    return false;
#endif
}

// ---------------------------------------------------------------- sealed profile value

CProtectedFileSecretStore::CProtectedFileSecretStore(QString section, QString name, std::function<QByteArray()> entropy)
    : m_section(std::move(section)), m_name(std::move(name)), m_entropy(std::move(entropy))
{
}

ISecretStore::ReadResult CProtectedFileSecretStore::Read(QString* secret, QString* error)
{
    QByteArray blob;
    if (!Profile::GetBinary(m_section, m_name, &blob))
        return ReadResult::Missing;
    QByteArray plain;
    if (!DataProtection::Unprotect(blob, m_entropy(), &plain, error))
        return ReadResult::Failed;
    if (plain.endsWith('\0'))
        plain.chop(1);
    *secret = QString::fromUtf8(plain);
    plain.fill('\0');
    return ReadResult::Found;
}

bool CProtectedFileSecretStore::Write(const QString& secret, QString* error)
{
    QByteArray plain = secret.toUtf8();
    plain.append('\0');
    QByteArray blob;
    const bool sealed = DataProtection::Protect(plain, m_entropy(), &blob, error);
    plain.fill('\0');
    if (!sealed)
        return false;
    if (!Profile::WriteBinary(m_section, m_name, blob)) {
        SetError(error, QStringLiteral("The settings file could not be written."));
        return false;
    }
    return true;
}

bool CProtectedFileSecretStore::Remove(QString* error)
{
    if (!Profile::Exists(m_section, m_name) || Profile::Remove(m_section, m_name))
        return true;
    SetError(error, QStringLiteral("The settings file could not be written."));
    return false;
}

// ---------------------------------------------------------------- the choice

ISecretStore::ReadResult CSecretStore::Read(QString* secret, Place* from, QString* error)
{
    if (from)
        *from = Place::Nowhere;
    if (m_keyring.IsAvailable()) {
        QString found;
        if (m_keyring.Read(&found, error) == ISecretStore::ReadResult::Found) {
            *secret = found;
            if (from)
                *from = Place::Keyring;
            return ISecretStore::ReadResult::Found;
        }
    }
    const ISecretStore::ReadResult fromFile = m_file.Read(secret, error);
    if (fromFile == ISecretStore::ReadResult::Found && from)
        *from = Place::File;
    return fromFile;
}

CSecretStore::Place CSecretStore::Write(const QString& secret, QString* error)
{
    if (m_keyring.IsAvailable() && m_keyring.Write(secret, error)) {
        // One place only: an older copy in the file would come back the day
        // the keyring does not run.
        m_file.Remove(error);
        return Place::Keyring;
    }
    return m_file.Write(secret, error) ? Place::File : Place::Nowhere;
}
