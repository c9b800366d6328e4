// Saving a sheet from the keyboard onto a disk that refuses the bytes: at
// whatever step the save fails, the old file stays byte for byte, no
// temporary file is left beside it, the user is told why with the path, and
// the sheet stays modified (so Exit still offers to save it).
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "core/ModeFile.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/Desktop.h"
#include "platform/base/KnownFolders.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QFile>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include "AppProgram.h"
#include "FailingSaveFile.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList FolderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The program, shown and active, with its message boxes and file dialogs
// answered here.
class SaveProgram : public AppProgram {
public:
    SaveProgram()
    {
        m_oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return (r.type & 0x0F) == MB_YESNO ? yesNoAnswer : IDOK;
        });
        m_oldFile = SetFileDialogHook([this](const FileDialogRequest& r) {
            fileRequests.push_back(r);
            return nextFile;
        });
        // The print dialog is answered with the printer the test set.
        m_oldPrint = SetPrintDialogHook([](QPrinter*, CPrintInfo*) { return true; });
    }
    ~SaveProgram() override
    {
        CModeFile::SetSaveDeviceForTesting(nullptr);
        SetMessageBoxHook(m_oldBox);
        SetFileDialogHook(m_oldFile);
        SetPrintDialogHook(m_oldPrint);
    }
    // Ctrl+S on the widget that has the focus.
    void PressCtrlS()
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Frame();
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    }
    CWimbrellTimerDoc* Doc() { return ActiveSheet()->GetSheetDocument(); }
    QString TabTitle() { return ActiveSheet()->GetParentFrame()->GetFrameTitle(); }

    std::vector<MessageBoxRequest> boxes;
    std::vector<FileDialogRequest> fileRequests;
    QString nextFile;
    int yesNoAnswer = IDOK; // a question such as "Do you want to replace it?"

private:
    MessageBoxHook m_oldBox;
    FileDialogHook m_oldFile;
    PrintDialogHook m_oldPrint;
};

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        const QString instance = TestSupport::ScratchDir() + "/instance-save";
        QDir().mkpath(instance);
        SingleInstance::SetDirectoryForTesting(instance);
    }
    void TearDown() override
    {
        SingleInstance::SetDirectoryForTesting(QString());
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }

    static QString Folder(const QString& name)
    {
        const QString dir = TestSupport::ScratchDir() + "/" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }

    // A sheet of a few timers saved as `path` with Ctrl+S.
    static void MakeSavedSheet(SaveProgram& program, const QString& path)
    {
        EXPECT_TRUE(program.ShowActive());
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        program.nextFile = path;
        program.PressCtrlS();
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
        ASSERT_TRUE(program.boxes.empty()) << program.boxes[0].text.toStdString();
        ASSERT_FALSE(program.Doc()->IsModified());
    }

    // A change, then Ctrl+S that fails: the old file and the folder as they
    // were, one "Save Error" box with the one headline of a failed save, the
    // file and the reason, the sheet still modified.
    static void ExpectFailedSave(SaveProgram& program, const QString& path, const QString& reason)
    {
        const QByteArray old = ReadAll(path);
        const QStringList entries = FolderEntries(QFileInfo(path).absolutePath());
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        ASSERT_TRUE(program.Doc()->IsModified());
        program.boxes.clear();
        program.PressCtrlS();
        ASSERT_TRUE(WaitFor([&] { return !program.boxes.empty(); }));
        TestSupport::RunEventsFor(50);
        ASSERT_EQ(program.boxes.size(), 1u);
        EXPECT_EQ(program.boxes[0].caption, "Save Error");
        EXPECT_EQ(program.boxes[0].text,
                  QStringLiteral("%1\n\n%2\n%3").arg(QString::fromLatin1(kSheetSaveErrorText), path, reason));
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_EQ(FolderEntries(QFileInfo(path).absolutePath()), entries);
        EXPECT_TRUE(program.Doc()->IsModified());
        EXPECT_TRUE(program.TabTitle().endsWith("*")) << program.TabTitle().toStdString();
    }
};

struct FailurePoint {
    const char* name;
    CFailingSaveFile::Step step;
    int64_t writeBytes; // bytes the disk takes before it refuses (-1: half the sheet)
    size_t bufferSize;
    int error;
};

} // namespace

// Every step of a save can fail: the first write, one in the middle (both
// while the sheet is still being written), the last write made when the file
// is committed, the sync to the disk, the close and the rename.
TEST_F(SaveTest, FailureAtEveryStepKeepsTheOldFileAndTellsWhy)
{
    const FailurePoint points[] = {
        {"first write", CFailingSaveFile::Step::Write, 0, 64, ENOSPC},
        {"middle write", CFailingSaveFile::Step::Write, -1, 64, ENOSPC},
        {"flush at commit", CFailingSaveFile::Step::Write, 100, 1 << 20, ENOSPC},
        {"sync", CFailingSaveFile::Step::Sync, 0, CSaveFile::kDefaultBufferSize, EIO},
        {"close", CFailingSaveFile::Step::Close, 0, CSaveFile::kDefaultBufferSize, EDQUOT},
        {"rename", CFailingSaveFile::Step::Rename, 0, CSaveFile::kDefaultBufferSize, EACCES},
    };
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    const QString path = Folder("save-steps") + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, path));
    const int64_t half = QFileInfo(path).size() / 2;
    ASSERT_GT(half, 200);

    for (const FailurePoint& p : points) {
        SCOPED_TRACE(p.name);
        CModeFile::SetSaveDeviceForTesting([&] {
            return std::make_unique<CFailingSaveFile>(p.step, p.writeBytes < 0 ? half : p.writeBytes, p.error,
                                                      p.bufferSize);
        });
        ExpectFailedSave(program, path, SystemErrorText(p.error));
    }

    // With the disk back, the same Ctrl+S saves, and the file loads again.
    CModeFile::SetSaveDeviceForTesting(nullptr);
    program.boxes.clear();
    program.PressCtrlS();
    ASSERT_TRUE(WaitFor([&] { return !program.Doc()->IsModified(); }));
    EXPECT_TRUE(program.boxes.empty());
    EXPECT_FALSE(program.TabTitle().endsWith("*"));
    EXPECT_EQ(FolderEntries(QFileInfo(path).absolutePath()), QStringList{"bench.kest"});
    CWimbrellTimerView* saved = program.ActiveSheet();
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != saved; }));
    CModeFile in;
    ASSERT_TRUE(in.OpenForLoad(path));
    in.SetMode(CModeFile::modeLoad);
    EXPECT_TRUE(program.ActiveSheet()->LoadSave(in));
    EXPECT_EQ(program.ActiveSheet()->Collection().GetCount(), saved->Collection().GetCount());
}

// The operating system itself refuses the bytes: a save past the process's
// file-size limit fails with "File too large" instead of ending the program.
TEST_F(SaveTest, SavePastTheFileSizeLimitFailsAndTheProgramLives)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    const QString path = Folder("save-limit") + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, path));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    low.rlim_cur = rlim_t(QFileInfo(path).size() / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    ExpectFailedSave(program, path, SystemErrorText(EFBIG));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
}

// Save As into a folder that does not let the user in: the reason and the
// path, not "Incorrect filename.", and the sheet keeps its name and changes.
TEST_F(SaveTest, SaveIntoReadOnlyFolderSaysPermissionDenied)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    const QString path = Folder("save-home") + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, path));
    const QString locked = Folder("save-locked");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    program.boxes.clear();
    program.nextFile = locked + "/copy.kest";
    // An administrator passes every permission; the save runs as an
    // ordinary user then (the file-system identity of this thread only).
    const bool admin = ::geteuid() == 0;
    if (admin)
        ::setfsuid(65534);
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    if (admin)
        ::setfsuid(0);
    ASSERT_EQ(program.boxes.size(), 1u);
    EXPECT_EQ(program.boxes[0].caption, "Save Error");
    EXPECT_TRUE(program.boxes[0].text.contains(locked + "/copy.kest")) << program.boxes[0].text.toStdString();
    EXPECT_TRUE(program.boxes[0].text.contains(SystemErrorText(EACCES))) << program.boxes[0].text.toStdString();
    EXPECT_FALSE(program.boxes[0].text.contains("Incorrect filename"));
    EXPECT_TRUE(FolderEntries(locked).isEmpty());
    EXPECT_TRUE(program.Doc()->IsModified());
    EXPECT_EQ(program.Doc()->GetPathName(), QFileInfo(path).absoluteFilePath());
}

// Opening a file that is not a sheet fails with its message, and the sheet
// that was showing keeps its lists in the lists pane.
TEST_F(SaveTest, FailedOpenLeavesTheCurrentSheetsListsShowing)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CListContainer* container = GetListMan()->GetContainer(t);
    ASSERT_NE(container, nullptr);
    CWndListCtrl* list = container->GetList(t->ListedSheet());
    ASSERT_EQ(container->GetShownList(), list);
    const QString caption = container->GetCaption();

    const QString notASheet = Folder("open-bad") + "/notes.kest";
    QFile f(notASheet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are my notes, not a sheet");
    f.close();
    program.nextFile = notASheet;
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_TRUE(WaitFor([&] { return !program.boxes.empty(); }));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(program.boxes[0].caption, "Load Error");
    EXPECT_EQ(program.ActiveSheet(), sheet);
    EXPECT_EQ(container->GetShownList(), list);
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(container->GetCaption(), caption);
    EXPECT_EQ(program.boxes.size(), 1u);
}

namespace {

// Saves the program's sheet at `path` with Ctrl+S, then opens a copy of the
// file in which the words `from` (found once) become `to`; the boxes of the
// open are in program.boxes.
void OpenDamagedCopy(SaveProgram& program, const QString& path, const QByteArray& from, const QByteArray& to,
                     QString* damagedOut)
{
    program.nextFile = path;
    program.PressCtrlS();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    ASSERT_TRUE(program.boxes.empty()) << program.boxes[0].text.toStdString();
    QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.count(from), 1);
    bytes.replace(from, to);
    const QString damaged = QFileInfo(path).absolutePath() + "/damaged.kest";
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    *damagedOut = damaged;

    program.nextFile = damaged;
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_TRUE(WaitFor([&] { return !program.boxes.empty(); }));
    ASSERT_EQ(program.boxes.size(), 1u);
    EXPECT_EQ(program.boxes[0].caption, "Load Error");
    EXPECT_TRUE(program.boxes[0].text.contains(QDir::toNativeSeparators(damaged)))
        << program.boxes[0].text.toStdString();
}

} // namespace

// A sheet whose timer lacks one of its records fails to open, and the "Load
// Error" box names the window and the record beside the file.
TEST_F(SaveTest, OpenOfAWindowWithoutARecordNamesTheWindowAndTheRecord)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    const QString title = t->GetTitleText();

    // The start time (record 1102, a time value) is stored under a key no
    // reader asks for: the block keeps its size, the timer misses the record.
    QString damaged;
    ASSERT_NO_FATAL_FAILURE(OpenDamagedCopy(program, Folder("open-record") + "/timer.kest",
                                            TestSupport::Ints({1102, 6}), TestSupport::Ints({1099, 6}), &damaged));
    const QString text = program.boxes[0].text;
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\nThe window \"%1\" could not be read. Its record 1102 is missing or damaged.").arg(title)))
        << text.toStdString();
}

// A sheet whose history block is of an unknown version fails to open, and
// the "Load Error" box says that the history could not be read.
TEST_F(SaveTest, OpenOfADamagedHistorySaysSo)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    QString damaged;
    ASSERT_NO_FATAL_FAILURE(OpenDamagedCopy(program, Folder("open-history") + "/timer.kest",
                                            TestSupport::Ints({11001, 2}), TestSupport::Ints({11001, 3}), &damaged));
    const QString text = program.boxes[0].text;
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nThe sheet history could not be read."))) << text.toStdString();
}

// File dialogs start in the user's documents, then where the user last saved
// or opened a sheet; an export proposes a name the title cannot break, and a
// name typed without an extension gets ".csv".
TEST_F(SaveTest, DialogsStartWhereTheSheetWasSavedAndExportNamesAreSafe)
{
    SetDocumentFolder(QString());
    QDir().mkpath(KnownFolders::Documents());
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    program.nextFile.clear();
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(program.fileRequests.size(), 1u);
    EXPECT_EQ(program.fileRequests[0].initialDir, KnownFolders::Documents());

    const QString folder = Folder("save-where");
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, folder + "/bench.kest"));
    program.fileRequests.clear();
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    ASSERT_EQ(program.fileRequests.size(), 1u);
    EXPECT_EQ(program.fileRequests[0].initialDir, folder);

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Buffer A/B", 1);
    t->Model().RecordLapKey(u' ', true);
    program.fileRequests.clear();
    program.nextFile = folder + "/water";
    ASSERT_TRUE(t->ExportLaps(true));
    ASSERT_EQ(program.fileRequests.size(), 1u);
    EXPECT_EQ(program.fileRequests[0].fileName, "Laps - Buffer A-B.csv");
    EXPECT_EQ(program.fileRequests[0].initialDir, folder);
    EXPECT_TRUE(QFile::exists(folder + "/water.csv"));
    EXPECT_TRUE(program.boxes.empty());
}

// Print in the preview onto a printer that cannot start the job says so
// (here a file printer whose folder is missing); a working one prints.
TEST_F(SaveTest, FailedPrintFromThePreviewIsReported)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    QPrinter* printer = program.App().GetPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString folder = Folder("print");
    const struct {
        QString file;
        bool prints;
    } cases[] = {{folder + "/missing/sheet.pdf", false}, {folder + "/sheet.pdf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        printer->setOutputFileName(c.file);
        program.boxes.clear();
        program.Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        ASSERT_TRUE(WaitFor([&] { return program.Frame()->IsPreviewShown(); }));
        program.Frame()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
        ASSERT_TRUE(WaitFor([&] { return !program.Frame()->IsPreviewShown(); }));
        EXPECT_EQ(QFile::exists(c.file), c.prints);
        if (c.prints) {
            EXPECT_TRUE(program.boxes.empty());
        } else {
            ASSERT_EQ(program.boxes.size(), 1u);
            EXPECT_EQ(program.boxes[0].caption, "Print Error");
            EXPECT_TRUE(program.boxes[0].text.contains(c.file)) << program.boxes[0].text.toStdString();
        }
    }
}

// A sheet named with '&' shows its name as it is (not as a mnemonic mark) in
// its tab, in the sheets menu beside the tabs and in Recent Documents.
TEST_F(SaveTest, NamesWithAnAmpersandShowAsTheyAre)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, Folder("names") + "/R&D results.kest"));
    const auto shownName = [](QObject* widget, int child) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        if (iface && child >= 0)
            iface = iface->child(child);
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
    };

    CMDIChildWnd* child = program.ActiveSheet()->GetParentFrame();
    QTabWidget* tabs = nullptr;
    for (QTabWidget* t : program.Frame()->findChildren<QTabWidget*>())
        if (t->indexOf(child) >= 0)
            tabs = t;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(shownName(tabs->tabBar(), tabs->indexOf(child)), "R&D results.kest");

    auto* sheets = program.Frame()->findChild<QToolButton*>(QStringLiteral("FrameDocumentMenu"));
    ASSERT_TRUE(sheets && sheets->menu());
    emit sheets->menu()->aboutToShow();
    ASSERT_FALSE(sheets->menu()->actions().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheets->menu())->child(0)->text(QAccessible::Name),
              "R&D results.kest");

    QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
    ASSERT_NE(menu, nullptr);
    auto* recent = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent0"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(shownName(recent, -1).endsWith("R&D results.kest")) << shownName(recent, -1).toStdString();
    menu->close();
}

// Without a documents folder the first save offers the home folder, not
// the folder the program was started in.
TEST_F(SaveTest, FirstSaveWithoutADocumentsFolderStartsAtHome)
{
    SetDocumentFolder(QString());
    const QString documents = KnownFolders::Documents();
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir() + "/no-documents");
    SaveProgram program;
    const bool started = program.Started();
    if (started)
        MakeSavedSheet(program, Folder("first-save") + "/first.kest");
    KnownFolders::SetForTesting(KnownFolders::Folder::Documents, documents);
    ASSERT_TRUE(started);
    ASSERT_FALSE(program.fileRequests.empty());
    EXPECT_EQ(program.fileRequests[0].initialDir, QDir::homePath());
}

// A file name as long as the folder takes (255 bytes, in letters or in
// characters of three bytes each) saves, saves again over itself, and leaves
// nothing else in its folder.
TEST_F(SaveTest, LongestFileNameSavesAndSavesAgain)
{
    const QString names[] = {
        QString(250, QLatin1Char('x')) + ".kest",
        QString(83, QChar(0x6F22)) + ".kest",
    };
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    for (const QString& name : names) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString dir = Folder("long-name");
        const QString path = dir + "/" + name;
        program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, path));
        const QByteArray first = ReadAll(path);

        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        program.PressCtrlS();
        ASSERT_TRUE(WaitFor([&] { return !program.Doc()->IsModified() || !program.boxes.empty(); }));
        ASSERT_TRUE(program.boxes.empty()) << program.boxes[0].text.toStdString();
        EXPECT_NE(ReadAll(path), first);
        EXPECT_EQ(FolderEntries(dir), QStringList{name});
    }
}

// File > Open of a name that is a pipe, not a file: the program says so at
// once instead of waiting, without end, for something to be written into it.
TEST_F(SaveTest, OpenOfAPipeSaysItIsNoFile)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    const QString pipe = Folder("open-pipe") + "/results.kest";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Should the open wait on the pipe after all, a writer comes after a
    // while and lets it go on, so that the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread release([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done)
            return;
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    program.nextFile = pipe;
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    const bool told = WaitFor([&] { return !program.boxes.empty(); });
    done = true;
    release.join();
    ASSERT_TRUE(told);
    TestSupport::RunEventsFor(50);
    ASSERT_EQ(program.boxes.size(), 1u);
    EXPECT_TRUE(program.boxes[0].text.startsWith("Failed to open document.")) << program.boxes[0].text.toStdString();
    EXPECT_TRUE(program.boxes[0].text.contains(pipe)) << program.boxes[0].text.toStdString();
    EXPECT_TRUE(program.boxes[0].text.contains("not a regular file")) << program.boxes[0].text.toStdString();
    EXPECT_EQ(program.ActiveSheet(), sheet);
}

// Save As onto a pipe, or onto a link to one, is refused before anything is
// written: the box names the file and says it is no regular file, the pipe
// stays a pipe, and the sheet keeps its name and its changes.
TEST_F(SaveTest, SaveAsOntoAPipeIsRefusedAndThePipeStays)
{
    SaveProgram program;
    ASSERT_TRUE(program.Started());
    const QString dir = Folder("save-pipe");
    const QString path = dir + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(MakeSavedSheet(program, path));
    const QString pipe = dir + "/pipe.kest";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, dir + "/link.kest"));
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    program.yesNoAnswer = IDYES; // replace it
    for (const QString& target : {pipe, dir + "/link.kest"}) {
        SCOPED_TRACE(target.toStdString());
        const QStringList entries = FolderEntries(dir);
        program.boxes.clear();
        program.nextFile = target;
        program.Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
        ASSERT_FALSE(program.boxes.empty());
        const QString told = program.boxes.back().text;
        EXPECT_EQ(program.boxes.back().caption, "Save Error");
        EXPECT_TRUE(told.contains(target)) << told.toStdString();
        EXPECT_TRUE(told.contains("It is not a regular file (a device, pipe or socket).")) << told.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(FolderEntries(dir), entries);
        EXPECT_TRUE(program.Doc()->IsModified());
        EXPECT_EQ(program.Doc()->GetPathName(), QFileInfo(path).absoluteFilePath());
    }
}
