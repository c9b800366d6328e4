#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "PrintQString.h"
#include "TestSupport.h"

namespace {

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The id of a process that has ended.
qint64 EndedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted())
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

// A save killed between writing and renaming leaves its temporary file; the
// next save of the same file removes it, and only it: the files of saves that
// are still running (another process, or this one) and the user's own files
// stay.
TEST(SaveFile, NextSaveRemovesLeftoversOfDeadSaves)
{
    const QString dir = TestSupport::ScratchDir() + "/leftovers";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString target = dir + "/week.kest";
    WriteAll(target, "old");
    const qint64 dead = EndedProcessId();
    ASSERT_GT(dead, 0);

    const QString prefix = CSaveFile::TemporaryPrefix(target);
    const QString leftover = prefix + QString::number(dead) + "-k3v9x0aa";
    const QString running = prefix + QString::number(::getppid()) + "-k3v9x0ab";
    const QString otherSheet = CSaveFile::TemporaryPrefix(dir + "/other.kest") + QString::number(dead) + "-k3v9x0ac";
    const QString users = dir + "/.week.kest.save-notes";
    for (const QString& f : {leftover, running, otherSheet, users})
        WriteAll(f, QByteArray(4096, 'x'));

    CSaveFile second; // a save of this process in progress
    ASSERT_TRUE(second.Open(target));
    CSaveFile save;
    ASSERT_TRUE(save.Open(target));
    ASSERT_TRUE(save.Write("new", 3));
    ASSERT_TRUE(save.Commit()) << save.ErrorString().toStdString();

    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(otherSheet));
    EXPECT_TRUE(QFile::exists(users));
    const QString inProgress = second.TemporaryPath();
    EXPECT_TRUE(QFile::exists(inProgress));
    second.Discard();
    EXPECT_FALSE(QFile::exists(inProgress));
    EXPECT_EQ(QFile(target).size(), 3);
}

// A save never puts a regular file in the place of a pipe, a socket or a
// device, nor of one that a link names: it is refused at once with the
// reason, nothing is left in the folder, and the node stays what it was.
TEST(SaveFile, RefusesPipesSocketsAndDevices)
{
    const QString dir = TestSupport::ScratchDir() + "/not-regular";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString fifo = dir + "/pipe.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir + "/socket.csv";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(QFile::link(fifo, dir + "/to-pipe.csv"));
    // Only opened, never committed: the system's /dev/null is not at stake
    // even when the refusal is missing.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir + "/to-null.csv"));
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    const struct {
        const char* name;
        QString target;
        QString node; // what must stay as it is
        mode_t type;
        bool commit;
    } cases[] = {
        {"pipe", fifo, fifo, S_IFIFO, true},
        {"socket", socketPath, socketPath, S_IFSOCK, true},
        {"link to a pipe", dir + "/to-pipe.csv", fifo, S_IFIFO, true},
        {"link to a device", dir + "/to-null.csv", QStringLiteral("/dev/null"), S_IFCHR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSaveFile save;
        const bool opened = save.Open(c.target);
        EXPECT_FALSE(opened);
        EXPECT_EQ(save.ErrorString(), NotARegularFileText());
        if (opened && c.commit && save.Write("x", 1))
            save.Commit();
        save.Discard();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.node).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    ::close(sock);

    // A folder is no file either.
    CSaveFile folder;
    EXPECT_FALSE(folder.Open(dir));
    EXPECT_EQ(folder.ErrorString(), SystemErrorText(EISDIR));
}
