#include "platform/base/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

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
