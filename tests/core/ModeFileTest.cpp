#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList FolderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ModeFile, SaveReplacesTargetOnlyOnClose)
{
    QDir dir(TestSupport::ScratchDir());
    dir.mkpath("modefile1");
    const QString folder = dir.filePath("modefile1");
    const QString path = folder + "/sheet.kest";
    WriteAll(path, "old contents");

    {
        CModeFile f;
        ASSERT_TRUE(f.OpenForSave(path));
        f.SetMode(CModeFile::modeSave);
        f.Write(MAGIC_SHEET, FILE_MAGIC_SIZE);
        WriteIntValue(0, f, 1);
        EXPECT_EQ(ReadAll(path), "old contents"); // not yet
        ASSERT_TRUE(f.Close());
    }
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(saved.size(), 28);
    EXPECT_EQ(FolderEntries(folder), QStringList{"sheet.kest"});

    {
        CModeFile f;
        ASSERT_TRUE(f.OpenForLoad(path));
        EXPECT_EQ(f.GetMode(), CModeFile::modeLoad);
        EXPECT_EQ(CheckFileMagic(f, MAGIC_SHEET), 1);
        int32_t one = 0;
        EXPECT_EQ(ReadIntValue(1, f, one), 1);
        EXPECT_EQ(one, 1);
        EXPECT_EQ(f.Read(&one, 4), 0u);
        EXPECT_THROW(f.Seek(1), CFileException);
        EXPECT_TRUE(f.Close());
    }
}

TEST(ModeFile, SaveThatFailsHalfWayLeavesOldFileIntact)
{
    QDir dir(TestSupport::ScratchDir());
    dir.mkpath("modefile2");
    const QString folder = dir.filePath("modefile2");
    const QString path = folder + "/sheet.kest";
    const QByteArray old = QByteArray(MAGIC_SHEET, 20) + "old sheet";
    WriteAll(path, old);

    // A writer that throws half-way through, and nobody closes the file.
    try {
        CModeFile f;
        ASSERT_TRUE(f.OpenForSave(path));
        f.Write("partial", 7);
        throw CFileException("disk full");
    } catch (const CFileException&) {
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(FolderEntries(folder), QStringList{"sheet.kest"}); // no temporary file left

    // An explicit abort likewise.
    CModeFile f;
    ASSERT_TRUE(f.OpenForSave(path));
    f.Write("new", 3);
    f.Abort();
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(ReadAll(path), old);

    // A save into a folder that does not exist fails at once.
    CModeFile g;
    EXPECT_FALSE(g.OpenForSave(folder + "/missing/x.kest"));
    EXPECT_FALSE(g.OpenForLoad(folder + "/none.kest"));
}
