/*
 * Gives tests a gnome-keyring Secret Service on a private dbus-daemon that the bus only launches
 * on demand and that blocks until a gate file exists. The constructor writes the files into a
 * temporary home: a shell script that waits for the gate, saves its process id and then execs the
 * keyring daemon; a service file that makes the bus run that script for org.freedesktop.secrets;
 * and a bus config. It then starts the bus and reads its address. Children started through
 * RunChild get that bus, home and gate path in their environment. Hang and StopAndCloseGate reach
 * the keyring through the saved process id and watch its bus name. Any setup failure sets
 * m_unusable and leaves m_address empty, which makes Hang return false and StopAndCloseGate return
 * true.
 */
#include "LateKeyring.h"

#include "TestSupport.h"
#include "platform/system/SecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>

namespace {

// True only when the file opened and every byte was written; an empty array gives an empty file,
// which is all a gate needs.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One named connection, reused by Hang and StopAndCloseGate, since connectToBus returns the
// existing connection for a name already in use; the destructor drops it.
const char kConnection[] = "kestrum-late-keyring-watch";

} // namespace

LateKeyring::LateKeyring(Kind kind)
{
    const QString busDaemon = QStandardPaths::findExecutable("dbus-daemon");
    const QString keyringDaemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    // Build support is checked before the tools, so that a build without keyring support reports
    // that first.
    if (!CKeyringSecretStore::IsBuiltIn()) {
        m_unusable = QStringLiteral("built without keyring support");
        return;
    }
    if (busDaemon.isEmpty() || keyringDaemon.isEmpty()) {
        m_unusable = QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed");
        return;
    }
    const QString dir = m_dir.path();
    QDir().mkpath(Path("services"));
    QDir().mkpath(Path("run"));
    // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR, which the
    // keyring uses.
    QFile::setPermissions(Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The keyring waits for the gate, then runs in place of the script (its
    // process id kept), its login keyring unlocked by the password on its
    // input; without a keyring it is given no password and makes none.
    const QByteArray start = kind == Kind::Unlocked
                                 ? "' --unlock --foreground --components=secrets < '" + Path("password").toUtf8() + "'\n"
                                 : QByteArray("' --foreground --components=secrets < /dev/null\n");
    // The script polls for the gate every 20 ms and writes $$ before exec, so the saved id is the
    // daemon's. The bus config listens on a socket in the temporary folder, activates services
    // from its own folder and allows every send, eavesdrop and name.
    const bool written =
        WriteFile(Path("password"), "unlock") &&
        WriteFile(Path("keyring.sh"), "while [ ! -e '" + Path("gate").toUtf8() +
                                          "' ]; do sleep 0.02; done\n"
                                          "echo $$ > '" +
                                          Path("keyring.pid").toUtf8() + "'\nexec '" + keyringDaemon.toUtf8() +
                                          start) &&
        WriteFile(Path("services/org.freedesktop.secrets.service"),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sh " + Path("keyring.sh").toUtf8() +
                      "\n") &&
        WriteFile(Path("bus.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=" +
                      dir.toUtf8() + "</listen><auth>EXTERNAL</auth><servicedir>" + Path("services").toUtf8() +
                      "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    if (!written) {
        m_unusable = QStringLiteral("the bus's files could not be written");
        return;
    }
    // The bus gets the same environment so that the keyring it activates inherits the temporary
    // home, the runtime folder and the gate variable.
    m_bus.setProcessEnvironment(Environment());
    // --nofork keeps the bus a child that kill() can end, and --print-address=1 writes its address
    // as the first line of standard output, read here within five seconds.
    m_bus.start(busDaemon, {"--config-file=" + Path("bus.conf"), "--nofork", "--print-address=1"});
    if (m_bus.waitForStarted() && m_bus.waitForReadyRead(5000))
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty())
        m_unusable = QStringLiteral("dbus-daemon did not start");
}

// The keyring is stopped while the bus still runs, so that its name can be seen to go before the
// bus is killed.
LateKeyring::~LateKeyring()
{
    StopAndCloseGate();
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
    m_bus.kill();
    m_bus.waitForFinished();
}

QProcessEnvironment LateKeyring::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", Path("run"));
    env.insert("XDG_DATA_HOME", Path("data"));
    // QtKeychain chooses the wallet of the desktop named here: none.
    env.remove("XDG_CURRENT_DESKTOP");
    env.remove("DESKTOP_SESSION");
    // Empty while the constructor itself builds the bus's environment, so only children get the
    // address.
    if (!m_address.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
    env.insert(kGateVariable, Path("gate"));
    return env;
}

void LateKeyring::OpenGate() { WriteFile(Path("gate"), QByteArray()); }

// Starting the service explicitly and waiting for its name means the script has passed the gate
// and exec'd, so keyring.pid is already written when it is read.
bool LateKeyring::Hang()
{
    OpenGate();
    if (m_address.isEmpty())
        return false;
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::fromLatin1(kConnection));
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (!bus.isConnected() || !bus.interface()->startService(name).isValid() ||
        !TestSupport::WaitFor([&] { return bus.interface()->isServiceRegistered(name).value(); }, 10000))
        return false;
    QFile pidFile(Path("keyring.pid"));
    // A missing or unreadable pid file gives 0, so Hang returns false without sending a signal.
    const int pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toInt() : 0;
    return pid > 0 && ::kill(pid, SIGSTOP) == 0;
}

void LateKeyring::OpenGateOfThisChild() { WriteFile(qEnvironmentVariable(kGateVariable), QByteArray()); }

// The gate goes first, so that the next activation waits again. With no bus or no pid file there
// is no keyring to stop, which counts as success.
bool LateKeyring::StopAndCloseGate()
{
    QFile::remove(Path("gate"));
    QFile pidFile(Path("keyring.pid"));
    if (m_address.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        return true;
    const int pid = pidFile.readAll().trimmed().toInt();
    pidFile.close();
    // The pid file is removed so that a later call cannot signal a stale process id.
    QFile::remove(Path("keyring.pid"));
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT); // a hung one ends too
    }
    // Gone when the bus no longer knows its name.
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QString::fromLatin1(kConnection));
    return bus.isConnected() &&
           TestSupport::WaitFor(
               [&] { return !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 10000);
}

// The child is this same binary, selected by the child variable; only its standard error is kept,
// and a crash or timeout gives -1.
int LateKeyring::RunChild(const char* name, QString* output, int timeoutMs)
{
    QProcessEnvironment env = Environment();
    env.insert(TestSupport::kChildVariable, name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        *output = QString::fromLocal8Bit(child.readAllStandardError()) + "\nthe child did not end in time";
        return -1;
    }
    *output = QString::fromLocal8Bit(child.readAllStandardError());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// A failing seed ends the run with only its own message; otherwise each child's failure is
// collected, and a keyring that does not stop ends the run.
QString LateKeyring::RunSeededChildren(const char* seed, std::initializer_list<const char*> children)
{
    QString output;
    OpenGate();
    if (RunChild(seed, &output) != 0)
        return QStringLiteral("%1: %2").arg(seed, output);
    QString failures;
    for (const char* child : children) {
        if (!StopAndCloseGate())
            return failures + "the keyring did not stop before " + child;
        if (RunChild(child, &output) != 0)
            failures += QStringLiteral("%1: %2\n").arg(child, output);
    }
    return failures;
}
