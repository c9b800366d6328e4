// Where the user's secret goes: the keyring when a Secret Service runs on the
// session bus, the sealed profile value otherwise; reading finds a secret
// stored in the file before the keyring ran, and a secret written to the
// keyring leaves no copy in the file.
#include "LateKeyring.h"
#include "TestSupport.h"
#include "platform/system/DataProtection.h"
#include "platform/base/Profile.h"
#include "platform/system/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kSection = QStringLiteral("Secret Test");
const QString kName = QStringLiteral("Sealed");

QByteArray Entropy() { return QByteArrayLiteral("entropy of the test"); }

QByteArray ProfileBytes()
{
    Profile::Flush();
    QFile file(Profile::FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private bus with no service files: nothing can be started on it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        const QString config = m_dir.path() + "/bus.conf";
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=" +
                   m_dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(daemon, {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QDBusConnection Connect(const QString& name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QStringList m_connections;
};

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::RemoveSection(kSection); }
    void TearDown() override
    {
        Profile::RemoveSection(kSection);
        // Back to what every test process uses: no keyring at all.
        CKeyringSecretStore::SetBusForTesting(QDBusConnection(QStringLiteral("kestrum-no-keyring")));
    }
    CKeyringSecretStore keyring{QStringLiteral("Kestrum test"), QStringLiteral("secret")};
    CProtectedFileSecretStore file{kSection, kName, &Entropy};
    CSecretStore store{keyring, file};
};

} // namespace

// No Secret Service on the bus (or no bus at all): the secret is sealed in
// the profile, never in clear, and reads back; a Secret Service that comes
// to the bus makes the keyring the choice.
TEST_F(SecretStoreTest, WithoutASecretServiceTheSealedFileIsUsed)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon could not be started";
    {
        const QDBusConnection program = bus.Connect("kestrum-secret-program");
        ASSERT_TRUE(program.isConnected());
        const struct {
            const char* bus;
            QDBusConnection connection;
        } cases[] = {{"never connected", QDBusConnection(QStringLiteral("kestrum-secret-none"))},
                     {"no Secret Service", program}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.bus);
            CKeyringSecretStore::SetBusForTesting(c.connection);
            EXPECT_FALSE(keyring.IsAvailable());
            EXPECT_EQ(store.Write(QStringLiteral("pässwörd 1"), nullptr), CSecretStore::Place::File);
            EXPECT_FALSE(ProfileBytes().contains("pässwörd"));
            EXPECT_FALSE(ProfileBytes().contains("w\\xf6rd")); // nor escaped as the INI file writes text
            QString secret;
            CSecretStore::Place from = CSecretStore::Place::Nowhere;
            EXPECT_EQ(store.Read(&secret, &from), ISecretStore::ReadResult::Found);
            EXPECT_EQ(secret, QStringLiteral("pässwörd 1"));
            EXPECT_EQ(from, CSecretStore::Place::File);
        }
        if (CKeyringSecretStore::IsBuiltIn()) {
            const QDBusConnection service = bus.Connect("kestrum-secret-service");
            EXPECT_EQ(service.interface()->registerService(QStringLiteral("org.freedesktop.secrets")).value(),
                      QDBusConnectionInterface::ServiceRegistered);
            EXPECT_TRUE(keyring.IsAvailable());
        }
        // The bus goes below: nothing may still use it.
        CKeyringSecretStore::SetBusForTesting(QDBusConnection(QStringLiteral("kestrum-no-keyring")));
    }
}

// A damaged or foreign seal is an error the caller gets; an empty secret is
// stored like any other; a missing one is missing.
TEST_F(SecretStoreTest, SealedFileTellsMissingFoundAndFailed)
{
    QString secret = QStringLiteral("untouched");
    EXPECT_EQ(file.Read(&secret, nullptr), ISecretStore::ReadResult::Missing);
    EXPECT_EQ(secret, QStringLiteral("untouched"));

    ASSERT_TRUE(file.Write(QString(), nullptr));
    EXPECT_EQ(file.Read(&secret, nullptr), ISecretStore::ReadResult::Found);
    EXPECT_EQ(secret, QString());

    QByteArray blob;
    ASSERT_TRUE(DataProtection::Protect("other\0", "other entropy", &blob));
    ASSERT_TRUE(Profile::WriteBinary(kSection, kName, blob));
    QString error;
    EXPECT_EQ(file.Read(&secret, &error), ISecretStore::ReadResult::Failed);
    EXPECT_FALSE(error.isEmpty());

    EXPECT_TRUE(file.Remove(nullptr));
    EXPECT_FALSE(Profile::Exists(kSection, kName));
    EXPECT_TRUE(file.Remove(nullptr)); // nothing left to remove
}

// ---------------------------------------------------------------- a real keyring

// Runs under its own session bus with gnome-keyring: a secret sealed in the
// file before is read from there; written again it goes to the keyring (and
// only there) and reads back from it through another store.
const TestSupport::ChildEntry g_keyringChild("keyring-round-trip", [] {
    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    CKeyringSecretStore keyring(QStringLiteral("Kestrum test"), QStringLiteral("secret"));
    CProtectedFileSecretStore file(kSection, kName, &Entropy);
    CSecretStore store(keyring, file);
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    if (!keyring.IsAvailable())
        return fail("no Secret Service on the session bus");
    if (!file.Write(QStringLiteral("older secret"), nullptr))
        return fail("the file did not take the older secret");
    QString secret;
    CSecretStore::Place from = CSecretStore::Place::Nowhere;
    if (store.Read(&secret, &from) != ISecretStore::ReadResult::Found || secret != "older secret" ||
        from != CSecretStore::Place::File)
        return fail("the older secret in the file was not found");
    QString error;
    if (store.Write(QStringLiteral("new secret"), &error) != CSecretStore::Place::Keyring)
        return fail(qPrintable("the keyring did not take the secret: " + error));
    if (Profile::Exists(kSection, kName))
        return fail("the file kept a copy");
    CKeyringSecretStore again(QStringLiteral("Kestrum test"), QStringLiteral("secret"));
    if (again.Read(&secret, &error) != ISecretStore::ReadResult::Found || secret != "new secret")
        return fail(qPrintable("the keyring did not give the secret back: " + error));
    if (store.Read(&secret, &from) != ISecretStore::ReadResult::Found || from != CSecretStore::Place::Keyring)
        return fail("the store did not read the keyring first");
    if (!keyring.Remove(&error) || keyring.Read(&secret, &error) != ISecretStore::ReadResult::Missing)
        return fail("the keyring entry was not removed");
    return 0;
});

TEST_F(SecretStoreTest, RoundTripThroughARealKeyring)
{
    if (!CKeyringSecretStore::IsBuiltIn())
        GTEST_SKIP() << "built without keyring support";
    QString output, skipped;
    const int exitCode = TestSupport::RunChildWithKeyring("keyring-round-trip", &output, &skipped);
    if (exitCode == -1)
        GTEST_SKIP() << skipped.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

// ---------------------------------------------------------------- a keyring that answers late

// Writes the secret the late reads below look for.
const TestSupport::ChildEntry g_lateSeedChild("late-keyring-seed", [] {
    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    CKeyringSecretStore keyring(QStringLiteral("Kestrum test"), QStringLiteral("secret"));
    QString error;
    if (!keyring.IsAvailable() || !keyring.Write(QStringLiteral("kept sëcret"), &error)) {
        std::fprintf(stderr, "the keyring did not take the secret: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
});

// Under a keyring that has not started yet: a read returns at once and its
// answer waits; past the wait it answers Failed with the reason (the file
// has no copy), once; a read whose keyring then starts gets the secret.
const TestSupport::ChildEntry g_lateReadChild("late-keyring-read", [] {
    CKeyringSecretStore::SetBusForTesting(std::nullopt);
    CKeyringSecretStore keyring(QStringLiteral("Kestrum test"), QStringLiteral("secret"));
    CProtectedFileSecretStore file(kSection, kName, &Entropy);
    CSecretStore store(keyring, file);
    QObject context;
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    QList<CSecretStore::Answer> late, answered;
    CKeyringSecretStore::SetWaitForTesting(300);
    store.ReadAsync(&context, [&](const CSecretStore::Answer& a) { late << a; });
    if (!late.isEmpty())
        return fail("the read answered before it returned");
    if (!TestSupport::WaitFor([&] { return !late.isEmpty(); }, 5000) ||
        late[0].result != ISecretStore::ReadResult::Failed || !late[0].error.contains("did not answer in time") ||
        !late[0].noAnswer || late[0].unreadable != CSecretStore::Place::Keyring)
        return fail("a keyring that does not answer in time is not a failed read of a keyring that did not answer");
    CKeyringSecretStore::SetWaitForTesting(std::nullopt);
    store.ReadAsync(&context, [&](const CSecretStore::Answer& a) { answered << a; });
    TestSupport::RunEventsFor(300);
    if (!answered.isEmpty())
        return fail("the read answered before the keyring ran");
    LateKeyring::OpenGateOfThisChild();
    if (!TestSupport::WaitFor([&] { return !answered.isEmpty(); }, 20000))
        return fail("the answer did not come once the keyring ran");
    if (answered[0].result != ISecretStore::ReadResult::Found || answered[0].secret != "kept sëcret" ||
        answered[0].from != CSecretStore::Place::Keyring)
        return fail("the keyring's secret was not the answer");
    TestSupport::RunEventsFor(100);
    if (late.size() != 1 || answered.size() != 1)
        return fail("a read answered twice");
    return 0;
});

TEST_F(SecretStoreTest, AsynchronousReadDoesNotWaitForALateKeyring)
{
    LateKeyring keyring;
    if (!keyring.Unusable().isEmpty())
        GTEST_SKIP() << keyring.Unusable().toStdString();
    const QString failures = keyring.RunSeededChildren("late-keyring-seed", {"late-keyring-read"});
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
}
