// Documents: open, save, save as and close with their questions answered
// through the prompt hooks; recent files in the profile.
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/system/UiServices.h"
#include "platform/base/Profile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A document whose contents are one text; a write can be told to fail
// half-way.
class TextDoc : public CDocument {
public:
    // The whole file contents as bytes, as read and as written back.
    QByteArray text;
    bool failWrite = false;
    // Reads everything and fails when the contents start with "BAD", which is how the damaged-file
    // case below produces a failed open.
    bool ReadDocument(QIODevice& in) override
    {
        text = in.readAll();
        return !text.startsWith("BAD");
    }
    bool WriteDocument(QIODevice& out) override
    {
        // The first three bytes are written before a failure can happen, so the failing save
        // really leaves a half-written output; the test then checks that this never reaches the
        // file on disk.
        out.write(text.left(3));
        // With failWrite set the second write is short-circuited and false is returned; otherwise
        // the result is false only if QIODevice::write reports -1.
        return !failWrite && out.write(text.mid(3)) >= 0;
    }
    void DeleteContents() override { text.clear(); }
};

// From these newline-separated fields the tests expect the untitled title Kestrum1, the filter
// "Kestrum Files (*.kest)" and the default extension .kest.
const char* const kStrings = "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document";

// Records every question and answers from a script.
struct Prompts {
    // Texts of every message box shown, in the order they were asked.
    QStringList asked;
    // Scripted answers, consumed front first; once the queue is empty every question is answered
    // IDOK.
    std::vector<int> answers;
    // Returned by the file dialog hook as the chosen name; left empty, the dialog returns an empty
    // name.
    QString savePath;
    QString saveDefault;
    QString saveFilter;
    // The hooks capture this, so they are removed in the destructor before the object goes away.
    Prompts()
    {
        SetMessageBoxHook([this](const MessageBoxRequest& r) {
            asked << r.text;
            if (answers.empty()) return IDOK;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        SetFileDialogHook([this](const FileDialogRequest& r) {
            saveDefault = r.fileName;
            saveFilter = r.filter;
            return savePath;
        });
    }
    ~Prompts()
    {
        SetMessageBoxHook(nullptr);
        SetFileDialogHook(nullptr);
    }
};

// Creates the docs folder on every call so the returned path can be written; the file itself is
// not created.
QString Scratch(const QString& name)
{
    const QString dir = TestSupport::ScratchDir() + "/docs";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// A failed open ends only this helper through ASSERT_TRUE, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // "<missing>" differs from every expected content, so a file that should exist but does not
    // fails the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Fixture {
    // Declared first so the hooks are in place before the application is built and, by reverse
    // destruction order, removed only after it is gone.
    Prompts prompts;
    CWinApp app{"Kestrum"};
    CDocTemplate* tmpl;
    Fixture()
    {
        // Cleared before the profile is loaded so recent files from earlier tests cannot shift the
        // entry expected at index 0.
        Profile::RemoveSection("Recent File List");
        app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<TextDoc>(); }));
        tmpl = app.GetFirstDocTemplate();
        app.LoadStdProfileSettings(8);
    }
};

} // namespace

TEST(Document, NewOpenAndSaveAsWithReplaceQuestion)
{
    Fixture f;
    // An empty path makes a new untitled document.
    auto* doc = static_cast<TextDoc*>(f.app.OpenDocumentFile(QString()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Kestrum1");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    doc->text = "hello";
    doc->SetModifiedFlag();

    // Save of an untitled document asks for a name; the name exists: asked to replace, "No" saves nothing.
    const QString target = Scratch("week.kest");
    WriteFile(target, "old");
    f.prompts.savePath = target;
    f.prompts.answers = {IDNO};
    // With "No" to the replace question the save must not succeed with the flag cleared, so the
    // whole expression is false.
    EXPECT_FALSE(RouteCommand(doc, ID_FILE_SAVE) && !doc->IsModified());
    // The dialog's default name is the title plus the template's extension.
    EXPECT_EQ(f.prompts.saveDefault, "Kestrum1.kest");
    EXPECT_EQ(f.prompts.saveFilter, "Kestrum Files (*.kest)|*.kest|All Files (*.*)|*.*||");
    ASSERT_EQ(f.prompts.asked.size(), 1);
    EXPECT_EQ(f.prompts.asked[0], "week.kest already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_TRUE(doc->IsModified());

    // savePath still points at week.kest, so the dialog and the replace question come again, this
    // time answered Yes.
    f.prompts.answers = {IDYES};
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(ReadFile(target), "hello");
    EXPECT_EQ(doc->GetPathName(), QFileInfo(target).absoluteFilePath());
    EXPECT_EQ(doc->GetTitle(), "week.kest");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ((*f.app.RecentFileList())[0], QFileInfo(target).absoluteFilePath());

    // Save with a path asks nothing; Save As without an extension adds it.
    f.prompts.asked.clear();
    doc->text = "second";
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(f.prompts.asked.isEmpty());
    // A name without extension; Save As is expected to append .kest.
    f.prompts.savePath = Scratch("copy");
    EXPECT_TRUE(RouteCommand(doc, ID_FILE_SAVE_AS));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(Scratch("copy.kest")).absoluteFilePath());

    // Opening: the same path again gives the open document; a damaged file
    // gives the standard message with the file's name and no document; a
    // missing one the system's reason too.
    EXPECT_EQ(f.app.OpenDocumentFile(Scratch("copy.kest")), doc);
    EXPECT_EQ(f.tmpl->DocumentCount(), 1);
    WriteFile(Scratch("bad.kest"), "BAD data");
    EXPECT_EQ(f.app.OpenDocumentFile(Scratch("bad.kest")), nullptr);
    // Only the start is checked; what follows the file name is not fixed by this test.
    EXPECT_TRUE(f.prompts.asked.last().startsWith("Failed to open document.\n\n" + Scratch("bad.kest")))
        << f.prompts.asked.last().toStdString();
    EXPECT_EQ(f.app.OpenDocumentFile(Scratch("missing.kest")), nullptr);
    EXPECT_EQ(f.prompts.asked.last(),
              "Failed to open document.\n\n" + Scratch("missing.kest") + "\nNo such file or directory");
    EXPECT_EQ(f.tmpl->DocumentCount(), 1);
    // week.kest still holds "second" from the plain save above, and it is a different path from
    // the open document's, so a new document is read.
    auto* opened = static_cast<TextDoc*>(f.app.OpenDocumentFile(target));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->text, "second");
    EXPECT_FALSE(opened->IsModified());
}

TEST(Document, FailedSaveKeepsTheOldFileAndTheOldPath)
{
    Fixture f;
    const QString path = Scratch("keep.kest");
    WriteFile(path, "original contents");
    auto* doc = static_cast<TextDoc*>(f.app.OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    doc->text = "replacement";
    doc->SetModifiedFlag();
    doc->failWrite = true;

    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(f.prompts.asked.last(), "Failed to save document.");
    EXPECT_EQ(ReadFile(path), "original contents");
    EXPECT_TRUE(doc->IsModified());

    // Save As to a new name that fails: no file appears, the path stays.
    f.prompts.savePath = Scratch("new-name.kest");
    // An empty name makes DoSave ask through the file dialog, as Save As does.
    EXPECT_FALSE(doc->DoSave(QString()));
    EXPECT_FALSE(QFile::exists(Scratch("new-name.kest")));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());

    // A folder that cannot hold the file.
    doc->failWrite = false;
    f.prompts.savePath = Scratch("no-such-folder/x.kest");
    EXPECT_FALSE(doc->DoSave(QString()));
    // A folder that does not exist gives "Incorrect filename." with the path and the system's
    // reason, not the save failure message.
    EXPECT_EQ(f.prompts.asked.last(), QStringLiteral("Incorrect filename.\n\n%1\nNo such file or directory")
                                          .arg(Scratch("no-such-folder/x.kest")));
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
}

TEST(Document, CloseAsksToSaveChanges)
{
    Fixture f;
    const QString path = Scratch("close.kest");
    WriteFile(path, "abc");
    auto* doc = static_cast<TextDoc*>(f.app.OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);

    // Unmodified: closes without a question.
    RouteCommand(doc, ID_FILE_CLOSE);
    EXPECT_EQ(f.tmpl->DocumentCount(), 0);
    EXPECT_TRUE(f.prompts.asked.isEmpty());

    // One round per answer to the save question: whether the document closes and what the file
    // holds afterwards.
    struct Case {
        int answer;
        bool closed;
        QByteArray file;
    };
    // Cancel keeps both document and file, No closes without writing, Yes writes "abcdef" and then
    // closes.
    for (const Case& c : {Case{IDCANCEL, false, "abc"}, Case{IDNO, true, "abc"},
                          Case{IDYES, true, "abcdef"}}) {
        // Reset each round because the Yes round overwrites the file.
        WriteFile(path, "abc");
        auto* d = static_cast<TextDoc*>(f.app.OpenDocumentFile(path));
        ASSERT_NE(d, nullptr);
        d->text = "abcdef";
        d->SetModifiedFlag();
        f.prompts.asked.clear();
        f.prompts.answers = {c.answer};
        RouteCommand(d, ID_FILE_CLOSE);
        EXPECT_EQ(f.prompts.asked, QStringList{"Save changes to close.kest?"});
        EXPECT_EQ(f.tmpl->DocumentCount(), c.closed ? 0 : 1) << c.answer;
        EXPECT_EQ(ReadFile(path), c.file) << c.answer;
        // The Cancel round leaves the document open; it is closed here so the next round does not
        // get it back from OpenDocumentFile.
        if (!c.closed) d->OnCloseDocument();
    }
}

TEST(RecentFiles, EightMostRecentFirstKeptInTheProfile)
{
    Profile::RemoveSection("Recent File List");
    CRecentFileList list(8);
    // Ten adds into eight places keep sheet9 down to sheet2; re-adding sheet5 then gives 5, 9, 8,
    // 7, 6, 4, 3, 2.
    for (int i = 0; i < 10; ++i) list.Add(QString("/data/sheet%1.kest").arg(i));
    list.Add("/data/sheet5.kest"); // moves up, no duplicate
    ASSERT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list[0], "/data/sheet5.kest");
    EXPECT_EQ(list[1], "/data/sheet9.kest");
    EXPECT_EQ(list[7], "/data/sheet2.kest");
    EXPECT_EQ(list.GetDisplayName(0), "sheet5.kest");
    // The profile keys start at File1, matching index 0, and are written as entries are added.
    EXPECT_EQ(Profile::GetString("Recent File List", "File1"), "/data/sheet5.kest");

    CRecentFileList again(8);
    again.ReadList();
    ASSERT_EQ(again.GetCount(), 8);
    EXPECT_EQ(again[7], "/data/sheet2.kest");
    // After removal seven entries remain, so the keys are rewritten from File1 and File8
    // disappears.
    again.Remove(0);
    EXPECT_EQ(Profile::GetString("Recent File List", "File1"), "/data/sheet9.kest");
    EXPECT_FALSE(Profile::Exists("Recent File List", "File8"));
}

// Entries of one file name show as much of their folders as tells them
// apart (the home folder as "~"); a name of its own shows alone.
TEST(RecentFiles, EntriesOfOneNameShowTheFoldersThatTellThemApart)
{
    const QString home = QDir::homePath();
    const QString dots = QStringLiteral("\u2026");
    struct Case {
        QStringList paths; // most recent first
        QStringList shown;
    };
    // In the second case "d" alone does not separate the two entries, so the longer path shows
    // /x/d, while /d/plate.kest is shown whole; the third case shows names that differ only in
    // case as different names.
    const Case cases[] = {
        {{"/data/a/plate.kest", "/data/b/plate.kest", "/data/b/other.kest"},
         {dots + "/a/plate.kest", dots + "/b/plate.kest", "other.kest"}},
        {{"/x/d/plate.kest", "/d/plate.kest"}, {dots + "/x/d/plate.kest", "/d/plate.kest"}},
        {{"/data/plate.kest", "/data/Plate.kest"}, {"plate.kest", "Plate.kest"}},
        {{home + "/plate.kest", "/plate.kest"}, {"~/plate.kest", "/plate.kest"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(", ").toStdString());
        Profile::RemoveSection("Recent File List");
        CRecentFileList list(8);
        // Added in reverse so the first path of each case ends up most recent, at index 0.
        for (auto it = c.paths.rbegin(); it != c.paths.rend(); ++it)
            list.Add(*it);
        QStringList shown;
        for (int i = 0; i < list.GetCount(); ++i)
            shown << list.GetDisplayName(i);
        EXPECT_EQ(shown, c.shown);
    }
    Profile::RemoveSection("Recent File List");
}

TEST(RecentFiles, AnEntryThatCannotBeOpenedLeavesTheList)
{
    Fixture f;
    const QString good = Scratch("good.kest");
    WriteFile(good, "x");
    // gone.kest is added last, so it is the most recent entry and is reached through
    // ID_FILE_MRU_FILE1.
    f.app.AddToRecentFileList(good);
    f.app.AddToRecentFileList(Scratch("gone.kest"));
    RouteCommand(&f.app, ID_FILE_MRU_FILE1); // gone.kest
    EXPECT_EQ(f.tmpl->DocumentCount(), 0);
    EXPECT_EQ(f.app.RecentFileList()->GetCount(), 1);
    // With gone.kest removed, ID_FILE_MRU_FILE1 now opens good.kest.
    EXPECT_TRUE(RouteCommand(&f.app, ID_FILE_MRU_FILE1));
    EXPECT_EQ(f.tmpl->DocumentCount(), 1);
    // The fourth entry's id; only one entry exists, so its command state is disabled.
    CCmdUI beyond(ID_FILE_MRU_FILE1 + 3);
    QueryCommandState(&f.app, beyond);
    EXPECT_FALSE(beyond.IsEnabled());
}
