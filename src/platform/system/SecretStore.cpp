/*
 * Keeps one secret either in the desktop keyring, reached through QtKeychain and the Secret
 * Service on D-Bus, or sealed with DataProtection in a profile value, and CSecretStore chooses
 * between the two. Its reads try the profile value first and ask the keyring only when that holds
 * no copy; Complete merges both answers, a found copy winning over a failure. Its writes go to the
 * keyring when it has a default keyring that answers, else to the profile value. Blocking keyring
 * calls run a nested event loop bounded by a wait; asynchronous reads answer through PendingRead,
 * queued to a context object and dropped once that is gone.
 */
#include "platform/system/SecretStore.h"

#include "platform/system/DataProtection.h"
#include "platform/base/Profile.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#ifdef KESTRUM_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

// Well-known D-Bus name of the freedesktop Secret Service.
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// An override set by SetBusForTesting; while it is empty, the session bus is used.
std::optional<QDBusConnection>& TestBus()
{
    static std::optional<QDBusConnection> bus;
    return bus;
}

// The wait for keyring reads, kKeyringWaitMs unless a test changed it; writes and removals wait
// kKeyringWriteWaitMs instead.
int& WaitMs()
{
    static int ms = CKeyringSecretStore::kKeyringWaitMs;
    return ms;
}

// A null error pointer just drops the text.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// One asynchronous read: answers once, on a later turn of the event loop,
// and not at all once its context is gone.
struct PendingRead {
    QPointer<QObject> context;
    ISecretStore::AnswerCallback done;
    bool answered = false;

    void Answer(const ISecretStore::Answer& answer)
    {
        // Several paths can answer one read (the keyring job, the wait running out, a missing
        // bus); the first wins and the rest are dropped.
        if (answered || !context)
            return;
        answered = true;
        // Queued even when the answer is ready at once, so the callback never runs inside the call
        // that started the read; `done` is moved out, which the answered flag makes a one-time
        // step.
        QMetaObject::invokeMethod(
            context, [answer, done = std::move(done)] { done(answer); }, Qt::QueuedConnection);
    }
};

#ifdef KESTRUM_HAVE_QTKEYCHAIN
// What a keyring job answered; `done` false when it did not answer in time.
struct JobAnswer {
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
};

// What a finished job answered.
JobAnswer AnswerOf(QKeychain::Job* job)
{
    JobAnswer answer;
    answer.done = true;
    answer.error = job->error();
    answer.errorText = job->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
        answer.text = read->textData();
    return answer;
}

// Starts the job (it deletes itself when it finishes) and runs the event loop
// until it answers or `waitMs` are over.
JobAnswer Await(QKeychain::Job* job, int waitMs)
{
    // Shared with the finished handler: when the wait runs out first, this function returns while
    // the job goes on, and its late answer lands in this copy instead of a dead local; the
    // QPointer likewise turns null once the loop is gone.
    auto answer = std::make_shared<JobAnswer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, waiting](QKeychain::Job* j) {
        *answer = AnswerOf(j);
        if (waiting)
            waiting->quit();
    });
    // Tied to the loop, so the timeout never fires after this function returns.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() quit the loop before it ran, which has no effect, so exec
    // would then sit out the whole wait.
    if (!answer->done)
        loop.exec();
    return *answer;
}

const QString kLate = QStringLiteral("The keyring did not answer in time.");

// A job that never finished is described by kLate, not by its own error text.
QString Reason(const JobAnswer& answer) { return answer.done ? answer.errorText : kLate; }

// What a read job's answer means. Without any keyring backend (a desktop
// whose wallet QtKeychain cannot reach) nothing can be kept there: Missing.
ISecretStore::Answer ReadAnswerOf(const JobAnswer& job)
{
    ISecretStore::Answer answer;
    if (job.done && job.error == QKeychain::NoError) {
        answer.result = ISecretStore::ReadResult::Found;
        answer.secret = job.text;
    } else if (job.done && (job.error == QKeychain::EntryNotFound || job.error == QKeychain::NoBackendAvailable)) {
        answer.result = ISecretStore::ReadResult::Missing;
    } else {
        answer.result = ISecretStore::ReadResult::Failed;
        answer.error = Reason(job);
        // noAnswer marks a timeout, as against a keyring that answered with an error.
        answer.noAnswer = !job.done;
    }
    return answer;
}

// Calls a method of the bus itself without waiting; `then` gets the reply
// (an error message when the call failed).
void AskBus(const QDBusConnection& bus, const QString& method, const QVariantList& arguments, QObject* context,
            std::function<void(const QDBusMessage&)> then)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // Parented to the context and connected with it as receiver, so `then` never runs after the
    // context is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, then = std::move(then)](QDBusPendingCallWatcher*) {
                         // Deleted later, not here, because the watcher is still emitting; its
                         // reply is read while it lives.
                         watcher->deleteLater();
                         then(watcher->reply());
                     });
}
#endif

} // namespace

// ---------------------------------------------------------------- any store

void ISecretStore::ReadAsync(QObject* context, AnswerCallback done)
{
    // The default reads synchronously but still delivers the answer on a later turn of the event
    // loop, as the keyring's asynchronous read does.
    auto read = std::make_shared<PendingRead>();
    read->context = context;
    read->done = std::move(done);
    Answer answer;
    answer.result = Read(&answer.secret, &answer.error);
    read->Answer(answer);
}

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

void CKeyringSecretStore::SetWaitForTesting(std::optional<int> ms) { WaitMs() = ms.value_or(kKeyringWaitMs); }

bool CKeyringSecretStore::IsAvailable() const
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    // Only the bus is asked here. Should QtKeychain find no keyring library
    // when it runs (it loads libsecret then), its jobs fail and the caller
    // falls back to the file.
    const QDBusConnection bus = TestBus() ? *TestBus() : QDBusConnection::sessionBus();
    // Without a session bus or its interface there is no keyring to reach.
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* dbus = bus.interface();
    // A running Secret Service or one the bus can start on demand both count; listing the
    // activatable names is a blocking bus call.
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
    // Blocks for at most WaitMs; a job that runs longer yields Failed with kLate and noAnswer set.
    const Answer answer = ReadAnswerOf(Await(job, WaitMs()));
    if (answer.result == ReadResult::Found)
        *secret = answer.secret;
    else if (answer.result == ReadResult::Failed)
        SetError(error, answer.error);
    return answer.result;
#else
    (void)secret;
    SetError(error, QStringLiteral("This build has no keyring support."));
    return ReadResult::Failed;
#endif
}

void CKeyringSecretStore::ReadAsync(QObject* context, AnswerCallback done)
{
    auto read = std::make_shared<PendingRead>();
    read->context = context;
    read->done = std::move(done);
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    const QDBusConnection bus = TestBus() ? *TestBus() : QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        // Without a bus the read answers with an empty Answer, as when no Secret Service is found.
        read->Answer({});
        return;
    }
    // Armed before the bus is asked, the wait bounds the whole chain: both bus questions and the
    // job. When it runs out first, the caller gets Failed with kLate and noAnswer, and PendingRead
    // drops the job's later answer.
    QTimer::singleShot(WaitMs(), context, [read] { read->Answer({ReadResult::Failed, QString(), kLate, true}); });
    // Captures copies of the service and key rather than `this`, so the job can start after the
    // store itself is gone.
    auto startJob = [read, service = m_service, key = m_key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [read](QKeychain::Job* j) { read->Answer(ReadAnswerOf(AnswerOf(j))); });
        job->start();
    };
    // As IsAvailable asks, one question at a time: a Secret Service that
    // runs, else one the bus can start (the read then waits for it).
    AskBus(bus, QStringLiteral("NameHasOwner"), {kSecretService}, context,
           [read, bus, context, startJob](const QDBusMessage& runs) {
               // An error reply or false means no running service; the activatable names are asked
               // next.
               if (runs.type() == QDBusMessage::ReplyMessage && runs.arguments().value(0).toBool()) {
                   startJob();
                   return;
               }
               AskBus(bus, QStringLiteral("ListActivatableNames"), {}, context,
                      [read, startJob](const QDBusMessage& names) {
                          // A service the bus can start gets the read job, which waits for it to
                          // come up; otherwise the read answers empty.
                          if (names.type() == QDBusMessage::ReplyMessage &&
                              names.arguments().value(0).toStringList().contains(kSecretService))
                              startJob();
                          else
                              read->Answer({});
                      });
           });
#else
    read->Answer({}); // no keyring to keep it in, as IsAvailable says
#endif
}

bool CKeyringSecretStore::Write(const QString& secret, QString* error)
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setTextData(secret);
    // Writes and removals have their own, separate wait.
    const JobAnswer answer = Await(job, kKeyringWriteWaitMs);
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
    const JobAnswer answer = Await(job, kKeyringWriteWaitMs);
    // An entry that was not there counts as removed.
    if (answer.done && (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound))
        return true;
    SetError(error, Reason(answer));
    return false;
#else
    SetError(error, QStringLiteral("This build has no keyring support."));
    return false;
#endif
}

ISecretStore::Readiness CKeyringSecretStore::ReadyToWrite()
{
#ifdef KESTRUM_HAVE_QTKEYCHAIN
    // Absent when no Secret Service runs or can be started; this check makes blocking bus calls.
    if (!IsAvailable())
        return Readiness::Absent;
    // The keyring a write goes to is the one of the alias "default"; without
    // one, the Secret Service would ask the user for a new keyring's password.
    // A service that still has to start (or hangs) does not answer in time.
    const QDBusConnection bus = TestBus() ? *TestBus() : QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kSecretService, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    // Blocks for at most kKeyringProbeMs; an error reply, a timeout or a reply without arguments
    // all give NoAnswer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kKeyringProbeMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Readiness::NoAnswer;
    const QString keyring = qdbus_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    // An empty path or "/" means no collection holds the alias.
    return keyring.isEmpty() || keyring == QLatin1String("/") ? Readiness::NeedsNewKeyring : Readiness::Ready;
#else
    return Readiness::Absent;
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
    // No profile value is Missing; a value that cannot be unsealed is Failed, with the reason left
    // in error.
    if (!Profile::GetBinary(m_section, m_name, &blob))
        return ReadResult::Missing;
    QByteArray plain;
    if (!DataProtection::Unprotect(blob, m_entropy(), &plain, error))
        return ReadResult::Failed;
    // Write seals the text with one trailing NUL; it is dropped here so the text comes back as
    // written, and a value without one is read as it is.
    if (plain.endsWith('\0'))
        plain.chop(1);
    *secret = QString::fromUtf8(plain);
    // The plain bytes are overwritten once the QString holds the text.
    plain.fill('\0');
    return ReadResult::Found;
}

bool CProtectedFileSecretStore::Write(const QString& secret, QString* error)
{
    QByteArray plain = secret.toUtf8();
    plain.append('\0');
    QByteArray blob;
    // m_entropy is called anew on each read and on each write.
    const bool sealed = DataProtection::Protect(plain, m_entropy(), &blob, error, &m_keyReplaced);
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
    // A value that is not there counts as removed.
    if (!Profile::Exists(m_section, m_name) || Profile::Remove(m_section, m_name))
        return true;
    SetError(error, QStringLiteral("The settings file could not be written."));
    return false;
}

// ---------------------------------------------------------------- the choice

CSecretStore::Answer CSecretStore::Complete(const ISecretStore::Answer& file, const ISecretStore::Answer& keyring)
{
    Answer answer;
    // The profile value comes first, so a copy found there wins even when the keyring holds one
    // too; failing both, a failure wins over Missing: file Missing and keyring Failed give Failed
    // with unreadable set to Keyring.
    for (const auto& [found, place] : {std::pair{&file, Place::File}, std::pair{&keyring, Place::Keyring}}) {
        if (found->result == ISecretStore::ReadResult::Found) {
            answer.result = found->result;
            answer.secret = found->secret;
            answer.from = place;
            return answer;
        }
    }
    // Not "no secret" when a copy could not be had.
    for (const auto& [failed, place] : {std::pair{&file, Place::File}, std::pair{&keyring, Place::Keyring}}) {
        if (failed->result == ISecretStore::ReadResult::Failed) {
            answer.result = ISecretStore::ReadResult::Failed;
            answer.error = failed->error;
            answer.noAnswer = failed->noAnswer;
            answer.unreadable = place;
            return answer;
        }
    }
    answer.result = ISecretStore::ReadResult::Missing;
    return answer;
}

ISecretStore::ReadResult CSecretStore::Read(QString* secret, Place* from, QString* error)
{
    ISecretStore::Answer file;
    file.result = m_file.Read(&file.secret, &file.error);
    ISecretStore::Answer keyring;
    // The keyring is asked only when the file has no readable copy and a Secret Service can be
    // reached; otherwise its Answer stays default.
    if (file.result != ISecretStore::ReadResult::Found && m_keyring.IsAvailable())
        keyring.result = m_keyring.Read(&keyring.secret, &keyring.error);
    const Answer answer = Complete(file, keyring);
    if (answer.result == ISecretStore::ReadResult::Found)
        *secret = answer.secret;
    else if (answer.result == ISecretStore::ReadResult::Failed)
        SetError(error, answer.error);
    if (from)
        *from = answer.from;
    return answer.result;
}

void CSecretStore::ReadAsync(QObject* context, std::function<void(const Answer&)> done)
{
    ISecretStore::Answer file;
    file.result = m_file.Read(&file.secret, &file.error);
    if (file.result == ISecretStore::ReadResult::Found) {
        // The keyring is not asked at all; the answer still comes later.
        const Answer answer = Complete(file, {});
        QMetaObject::invokeMethod(
            context, [answer, done = std::move(done)] { done(answer); }, Qt::QueuedConnection);
        return;
    }
    // The file's answer is captured by value and merged with the keyring's once that arrives on
    // the context's turn of the event loop.
    m_keyring.ReadAsync(context, [file, done = std::move(done)](const ISecretStore::Answer& keyring) {
        done(Complete(file, keyring));
    });
}

CSecretStore::Place CSecretStore::Write(const QString& secret, QString* error, ISecretStore::Readiness* keyring)
{
    // A keyring without a default keyring, or one that does not answer the probe, sends the write
    // to the file.
    ISecretStore::Readiness ready = m_keyring.ReadyToWrite();
    if (ready == ISecretStore::Readiness::Ready) {
        if (m_keyring.Write(secret, error)) {
            // One place only: an older copy in the file would win over it.
            m_file.Remove(error);
            if (keyring)
                *keyring = ready;
            return Place::Keyring;
        }
        // A failed keyring write is reported as NoAnswer and falls back to the file.
        ready = ISecretStore::Readiness::NoAnswer;
    }
    if (keyring)
        *keyring = ready;
    // Nowhere when the file cannot be written either.
    return m_file.Write(secret, error) ? Place::File : Place::Nowhere;
}
