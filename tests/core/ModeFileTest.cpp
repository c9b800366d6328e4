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

// A file being read checks every count against the bytes left on disk:
// values that fit are read, a count one byte past the end is refused, and
// the position never moves past the end.
TEST(ModeFile, ReadingChecksCountsAgainstTheFileOnDisk)
{
    QDir dir(TestSupport::ScratchDir());
    dir.mkpath("modefile3");
    const QString path = dir.filePath("modefile3/values.kest");
    // A text value: type 1, count 6, "hello\0".
    const QByteArray text = TestSupport::Ints({1, 6}) + QByteArray("hello", 6);
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"fits exactly", text, 1},
        {"one byte short", text.left(text.size() - 1), 0},
        {"count one past the end", TestSupport::Ints({1, 7}) + QByteArray("hello", 6), 0},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.bytes);
        CModeFile f;
        ASSERT_TRUE(f.OpenForLoad(path));
        EXPECT_EQ(f.GetLength(), c.bytes.size()) << c.what;
        QString out;
        EXPECT_EQ(ReadTextValue(1, f, out), c.result) << c.what;
        if (c.result) {
            EXPECT_EQ(out, "hello");
        }
    }

    WriteAll(path, text);
    CModeFile f;
    ASSERT_TRUE(f.OpenForLoad(path));
    f.Seek(text.size());
    EXPECT_EQ(f.BytesLeft(), 0);
    EXPECT_THROW(f.Seek(1), CFileException);
    f.Seek(-text.size());
    EXPECT_EQ(f.BytesLeft(), text.size());
}

// Reads of a few bytes, reads larger than what is read ahead, and moves
// back and forth (inside and past what was read ahead) hand out the file's
// bytes at the position they report, over a file many times that size.
TEST(ModeFile, SmallAndLargeReadsAndSeeksFollowTheFile)
{
    QDir dir(TestSupport::ScratchDir());
    dir.mkpath("modefile4");
    const QString path = dir.filePath("modefile4/long.kest");
    QByteArray bytes(300 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    WriteAll(path, bytes);
    CModeFile f;
    ASSERT_TRUE(f.OpenForLoad(path));
    int64_t at = 0;
    auto expectRead = [&](size_t n) {
        QByteArray got(qsizetype(n), '\0');
        const size_t want = std::min<size_t>(n, size_t(bytes.size() - at));
        ASSERT_EQ(f.Read(got.data(), n), want) << "at " << at;
        EXPECT_EQ(got.left(qsizetype(want)), bytes.mid(at, qsizetype(want))) << "at " << at;
        at += int64_t(want);
        EXPECT_EQ(f.GetPosition(), at);
        EXPECT_EQ(f.BytesLeft(), bytes.size() - at);
    };
    auto seek = [&](int64_t by) {
        f.Seek(by);
        at += by;
        EXPECT_EQ(f.GetPosition(), at);
    };
    for (int i = 0; i < 1000; ++i)
        expectRead(4);
    seek(-3000);            // back inside what was read ahead
    expectRead(10);
    seek(70 * 1024);        // forward past it
    expectRead(3);
    expectRead(100 * 1024); // larger than a read ahead
    expectRead(5);
    seek(-150 * 1024);      // back before it
    expectRead(64 * 1024 + 1);
    seek(f.BytesLeft() - 2);
    expectRead(8);          // the last two bytes
    EXPECT_THROW(f.Seek(1), CFileException);
    EXPECT_EQ(f.GetPosition(), bytes.size());
}
