/*
 * Implements the shared test helpers: a per-process scratch folder, event-loop waits, and child
 * entries that let a test rerun its own binary as a second process. Each ChildEntry built at file
 * scope registers its function in a map, and RunTests isolates the profile and then runs the entry
 * named by the environment, or every test. RunChild and RunChildWithKeyring start such a child,
 * the second one under its own session bus with an unlocked keyring.
 */
#include "TestSupport.h"

#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {
// Made on first use and deleted with its contents when the process exits.
std::unique_ptr<QTemporaryDir> g_scratch;

// A function-local map exists before any ChildEntry constructor in another file uses it during
// static initialisation.
std::map<std::string, std::function<int()>>& ChildEntries()
{
    static std::map<std::string, std::function<int()>> entries;
    return entries;
}
} // namespace

namespace TestSupport {

QString ScratchDir()
{
    if (!g_scratch)
        g_scratch = std::make_unique<QTemporaryDir>();
    return g_scratch->path();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

void DeliverPosted()
{
    QCoreApplication::processEvents();
    // processEvents alone does not run deferred deletions, so deleteLater'd objects are deleted by
    // this second call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RunEventsFor(int ms)
{
    QTest::qWait(ms);
}

ChildEntry::ChildEntry(const char* name, std::function<int()> entry)
{
    // A second entry with the same name replaces the first.
    ChildEntries()[name] = std::move(entry);
}

bool ChildEntry::RunSelected(int* exitCode)
{
    const QByteArray name = qgetenv(kChildVariable);
    if (name.isEmpty())
        return false;
    const auto it = ChildEntries().find(name.toStdString());
    // An unknown name still counts as selected: exit code 2 and no tests run.
    if (it == ChildEntries().end()) {
        std::fprintf(stderr, "no child entry named %s\n", name.constData());
        *exitCode = 2;
    } else {
        *exitCode = it->second();
    }
    return true;
}

int RunChildWithKeyring(const char* name, QString* output, QString* skipped)
{
    const QString runSession = QStandardPaths::findExecutable("dbus-run-session");
    const QString keyringDaemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (runSession.isEmpty() || keyringDaemon.isEmpty()) {
        *skipped = QStringLiteral("dbus-run-session or gnome-keyring-daemon is not installed");
        return -1;
    }
    QTemporaryDir home;
    const QString runtime = home.path() + "/run";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, name);
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    // dbus-run-session sets its own address; the caller's session bus is not passed on.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QProcess child;
    child.setProcessEnvironment(env);
    // The login keyring is made and unlocked with a password on standard
    // input, so that no prompt is needed.
    child.start(runSession, {"--", "sh", "-c",
                             "printf unlock | \"$1\" --unlock --components=secrets >/dev/null && exec \"$0\"",
                             QCoreApplication::applicationFilePath(), keyringDaemon});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        *output = QStringLiteral("the child did not end within a minute");
        return 1;
    }
    *output = QString::fromLocal8Bit(child.readAllStandardError());
    // Only a missing tool gives -1; a timeout or crash gives 1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

// env is taken by value, so inserting the child variable leaves the caller's copy as it was.
int RunChild(const char* name, QProcessEnvironment env, QByteArray* output, QByteArray* errors)
{
    env.insert(kChildVariable, name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        *errors = "the child did not end within a minute";
        return 1;
    }
    *output = child.readAllStandardOutput();
    *errors = child.readAllStandardError();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

int ChildFailed(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// Each value is split least significant byte first; Ints({1, -2}) gives 01 00 00 00 FE FF FF FF.
QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray bytes;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((u >> shift) & 0xff));
    }
    return bytes;
}

void IsolateProfile()
{
    Profile::SetDirectoryForTesting(ScratchDir() + QStringLiteral("/profile"));
    // Keys, caches and user data folders stay in the scratch folder too.
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, ScratchDir() + QStringLiteral("/appdata"));
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, ScratchDir() + QStringLiteral("/documents"));
}

int RunTests()
{
    // Done before choosing a child entry, so children are isolated from the user's profile as the
    // tests are.
    IsolateProfile();
    int childExit = 0;
    if (ChildEntry::RunSelected(&childExit))
        return childExit;
    return RUN_ALL_TESTS();
}

} // namespace TestSupport
