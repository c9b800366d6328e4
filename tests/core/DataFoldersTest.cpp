/*
 * Tests how data folders are found and listed. GetDataSearchFolders returns two folders for a data
 * kind, the user's copy under the documents root first and the program's folder second.
 * EnumerateDataFiles then walks those folders in that order and collects the files with the given
 * extension. The first test gives both roots explicitly inside a scratch directory. The second
 * test leaves the roots out, sets KnownFolders overrides for them, and sets the overrides back to
 * empty at the end.
 */
#include "core/DataFolders.h"
#include "platform/base/KnownFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Creates an empty file at the path. Because this is a void helper, a failed open makes
// ASSERT_TRUE return from Touch only, not from the calling test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(DataFolders, UserCopyWinsAndNamesAreSorted)
{
    const QString root = TestSupport::ScratchDir() + "/datafolders";
    const QString docs = root + "/Documents";
    const QString program = root + "/program";

    QStringList folders;
    // The user folder gets "Kestrum Benchwise" inserted between the documents root and the kind's
    // folder. A kind's folder may be a nested path, as the periodic-tables check below shows.
    GetDataSearchFolders(folders, DATA_KIND_CONVERTER.folder, docs, program);
    ASSERT_EQ(folders, (QStringList{docs + "/Kestrum Benchwise/Converter Calculator", program + "/Converter Calculator"}));
    GetDataSearchFolders(folders, DATA_KIND_PERIODIC_TABLES.folder, docs, program);
    EXPECT_EQ(folders.last(), program + "/Molar Mass Calculator/Periodic Tables");

    GetDataSearchFolders(folders, DATA_KIND_CONVERTER.folder, docs, program);
    const QString user = folders[0], prog = folders[1];
    QDir().mkpath(user);
    QDir().mkpath(prog + "/sub.conv"); // a folder is never listed
    for (const char* n : {"units.conv", "b.CONV", "notes.txt", ".hidden.conv"})
        Touch(user + "/" + n);
    for (const char* n : {"units.conv", "Units.conv", "a.conv"})
        Touch(prog + "/" + n);

    QStringList files{"stale"};
    // With 1 as the last argument the "stale" entry is gone. Per folder, b.CONV matches despite
    // its case, while notes.txt and .hidden.conv are left out. The user's units.conv hides the
    // program's units.conv but not Units.conv, so hiding compares names exactly. Sorting is by
    // code unit, which puts Units.conv before a.conv.
    EnumerateDataFiles(files, folders, DATA_KIND_CONVERTER.extension, 1);
    EXPECT_EQ(files, (QStringList{user + "/b.CONV", user + "/units.conv", prog + "/Units.conv", prog + "/a.conv"}));

    // Appending without clearing: names already listed (from a Windows path too) hide files.
    QStringList more{"C:\\Data\\a.conv"};
    // With 0 the existing entry stays, and its name, taken after the backslash, hides prog/a.conv.
    // A folder that does not exist adds nothing.
    EnumerateDataFiles(more, {prog, root + "/missing"}, ".conv", 0);
    EXPECT_EQ(more, (QStringList{"C:\\Data\\a.conv", prog + "/Units.conv", prog + "/units.conv"}));
}

TEST(DataFolders, DefaultsComeFromTheKnownFolders)
{
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, "/home/u/Documents");
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, "/opt/kestrum/share/kestrum");
    QStringList folders;
    // Both roots are left out, so they come from the KnownFolders overrides set above.
    GetDataSearchFolders(folders, DATA_KIND_GATEWAYS.folder);
    EXPECT_EQ(GetUserDataFolder(), "/home/u/Documents/Kestrum Benchwise");
    EXPECT_EQ(folders, (QStringList{"/home/u/Documents/Kestrum Benchwise/Gateways", "/opt/kestrum/share/kestrum/Gateways"}));
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, {});
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, {});
}
