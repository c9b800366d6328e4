// The program's reliability as the user meets it: one running copy however
// it is started (real processes of the built program), paths handed to it
// that it cannot open explained, and damaged sheets, settings files and key
// files met with one clear word and nothing lost.
#include "alerts/EmailSettingsDlg.h"
#include "alerts/SmtpHostInfo.h"
#include "controls/KestrumLink.h"
#include "app/KestrumProgram.h"
#include "platform/framework/Doc.h"
#include "platform/system/DataProtection.h"
#include "platform/system/Desktop.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"
#include "shell/CommandIds.h"
#include "shell/LoadVerErrorDlg.h"
#include "shell/MainFrame.h"
#include "shell/SheetDialogs.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

constexpr int kStartMs = 60000; // a start of the real program on a loaded machine

// Copies of the built program, each started in the same private home and
// runtime folder (so they meet as copies of one user's program).
class RealCopies {
public:
    RealCopies()
    {
        QDir().mkpath(Home());
        QDir().mkpath(Runtime());
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Runtime folder as given, e.g. the one the in-process program listens in.
    explicit RealCopies(const QString& runtime) : m_runtime(runtime)
    {
        QDir().mkpath(Home());
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~RealCopies()
    {
        for (auto& p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(5000);
            }
        }
    }
    QString Home() const { return m_dir.path() + "/home"; }
    QString Runtime() const { return m_runtime.isEmpty() ? m_dir.path() + "/run" : m_runtime; }
    bool Listening() const { return QFileInfo::exists(Runtime() + "/kestrum-instance"); }

    QProcess& Start(const QStringList& arguments = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(TestSupport::kChildVariable);
        env.insert("HOME", Home());
        env.insert("XDG_CONFIG_HOME", Home() + "/.config");
        env.insert("XDG_DATA_HOME", Home() + "/.local/share");
        env.insert("XDG_CACHE_HOME", Home() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", Runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(Home());
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(KESTRUM_PROGRAM), arguments);
        m_processes.push_back(std::move(p));
        return *m_processes.back();
    }

private:
    QTemporaryDir m_dir;
    QString m_runtime;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

bool Ended(const QProcess& p) { return p.state() == QProcess::NotRunning; }

std::string Output(QProcess& p) { return p.readAll().toStdString(); }

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        QDir().mkpath(m_instance.path());
        SingleInstance::SetDirectoryForTesting(m_instance.path());
    }
    void TearDown() override
    {
        SingleInstance::SetDirectoryForTesting(QString());
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    QString InstanceDir() const { return m_instance.path(); }
    QString Scratch(const QString& name) const { return TestSupport::ScratchDir() + "/" + name; }

    QTemporaryDir m_instance;
};

int CountContaining(const QStringList& texts, const QString& part)
{
    int n = 0;
    for (const QString& t : texts)
        n += t.contains(part) ? 1 : 0;
    return n;
}

// A sheet saved by the program with one count-up timer (below).
QByteArray SheetWithOneTimer(const QString& path);

// The documents open with `path`.
int OpenCopiesOf(AppProgram& program, const QString& path)
{
    int n = 0;
    for (CDocument* d : program.App().GetFirstDocTemplate()->Documents())
        n += d->GetPathName() == QFileInfo(path).absoluteFilePath() ? 1 : 0;
    return n;
}

} // namespace

// ---------------------------------------------------------------- one running copy

// A running copy that is busy (here: stopped) for longer than a second start
// used to wait: the second start keeps waiting instead of running as a
// second program, and hands over and ends once the first answers.
TEST_F(ReliabilityTest, SecondStartWaitsForABusyRunningCopyThenEnds)
{
    RealCopies copies;
    QProcess& first = copies.Start();
    ASSERT_TRUE(WaitFor([&] { return copies.Listening() || Ended(first); }, kStartMs)) << Output(first);
    ASSERT_FALSE(Ended(first)) << Output(first);

    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    QProcess& second = copies.Start();
    TestSupport::RunEventsFor(3500);
    EXPECT_FALSE(Ended(second)) << "gave up on a busy running copy: " << Output(second);
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);

    ASSERT_TRUE(WaitFor([&] { return Ended(second); }, kStartMs)) << "runs beside the first copy";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << Output(second);
    EXPECT_FALSE(Ended(first));
}

// Starts at the same moment: one copy runs, every other hands over and ends.
TEST_F(ReliabilityTest, ParallelStartsLeaveOneRunningCopy)
{
    RealCopies copies;
    constexpr int kStarts = 5;
    std::vector<QProcess*> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(&copies.Start());
    auto ended = [&] {
        int n = 0;
        for (QProcess* p : starts)
            n += Ended(*p) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return ended() >= kStarts - 1; }, 2 * kStartMs));
    int running = 0;
    for (QProcess* p : starts) {
        if (!Ended(*p)) {
            ++running;
            continue;
        }
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << Output(*p);
    }
    EXPECT_EQ(running, 1);
    TestSupport::RunEventsFor(1000);
    EXPECT_EQ(ended(), kStarts - 1) << "a late copy started as a second program";
}

// The sheet given to a second start while the running copy still reads it
// (its "Resume Timers" question is up) is not opened a second time.
TEST_F(ReliabilityTest, HandOffOfTheSheetBeingOpenedOpensItOnce)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = Scratch("being-opened.kest");
    ASSERT_TRUE(SaveSheetWithARunningAlarm(path, kT0));

    AppProgram program;
    ASSERT_TRUE(program.Started());
    RealCopies copies(InstanceDir());
    int questions = 0;
    hooks.dialog = [&](CDialog& d) {
        if (!dynamic_cast<CAskResumeDlg*>(&d))
            return;
        if (++questions == 1) {
            // While the question is up, the same sheet from a second start.
            QProcess& second = copies.Start({path});
            ASSERT_TRUE(WaitFor([&] { return Ended(second); }, kStartMs));
            EXPECT_EQ(second.exitCode(), 0) << Output(second);
            // It waits until the read has finished.
            TestSupport::DeliverPosted();
            EXPECT_EQ(program.Frame()->QueuedPaths(), QStringList{path});
        }
        d.EndDialog(IDOK);
    };
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(OpenCopiesOf(program, path), 1);
    ASSERT_NE(program.ActiveSheet(), nullptr);
    EXPECT_EQ(program.ActiveSheet()->GetDocument()->GetPathName(), QFileInfo(path).absoluteFilePath());
}

// The wait cursor of a sheet being read shows over the program's windows: a
// sheet opened with the program's start is read before any is on the screen
// (its "Resume Timers" question has the plain cursor); one opened from the
// main window has the wait cursor up to the question.
TEST_F(ReliabilityTest, WaitCursorOfASheetReadOnlyOverWindowsOnTheScreen)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = Scratch("wait-cursor.kest");
    ASSERT_TRUE(SaveSheetWithARunningAlarm(path, kT0));
    std::vector<bool> waiting;
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CAskResumeDlg*>(&d)) {
            const QCursor* cursor = QApplication::overrideCursor();
            waiting.push_back(cursor && cursor->shape() == Qt::WaitCursor);
        }
        d.EndDialog(IDOK);
    };
    {
        AppProgram atStart(QStringList{path});
        ASSERT_TRUE(atStart.Started());
        EXPECT_EQ(OpenCopiesOf(atStart, path), 1);
    }
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.Frame()->isVisible());
        ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    }
    EXPECT_EQ(waiting, (std::vector<bool>{false, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A sheet handed over while the running copy asks its "Resume Timers"
// question: the question comes forward (not the main window over it), and
// the sheet opens once the sheet being read has loaded, not inside the question.
TEST_F(ReliabilityTest, HandOffDuringAQuestionRaisesItAndOpensAfterTheLoad)
{
    const QString handed = Scratch("handed-during-question.kest");
    ASSERT_FALSE(SheetWithOneTimer(handed).isEmpty());
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString resumed = Scratch("resumed.kest");
    ASSERT_TRUE(SaveSheetWithARunningAlarm(resumed, kT0));

    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    RealCopies copies(InstanceDir());
    bool questionOnTop = false;
    int openedDuringQuestion = -1;
    hooks.dialog = [&](CDialog& d) {
        if (!dynamic_cast<CAskResumeDlg*>(&d)) {
            d.EndDialog(IDOK);
            return;
        }
        // The question as the user sees it: shown, modal, active.
        d.setWindowModality(Qt::ApplicationModal);
        d.ShowWindow(SW_SHOW);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QProcess& second = copies.Start({handed});
        ASSERT_TRUE(WaitFor([&] { return Ended(second); }, kStartMs));
        EXPECT_EQ(second.exitCode(), 0) << Output(second);
        TestSupport::RunEventsFor(300);
        questionOnTop = QApplication::activeWindow() == &d;
        openedDuringQuestion = OpenCopiesOf(program, handed);
        d.EndDialog(IDOK);
    };
    ASSERT_NE(program.App().OpenDocumentFile(resumed), nullptr);
    EXPECT_TRUE(questionOnTop) << "the main window came over its own question";
    EXPECT_EQ(openedDuringQuestion, 0);
    ASSERT_TRUE(WaitFor([&] { return OpenCopiesOf(program, handed) == 1; }));
    EXPECT_EQ(OpenCopiesOf(program, resumed), 1);
    EXPECT_FALSE(program.ActiveSheet()->GetDocument()->GetTitle().endsWith("*"));
}

// A sheet handed over while the running copy tells that the sheet it opens
// was read in part (the notice of unrecognised sections): it opens once that
// sheet has loaded, and in front of it, as the user last asked.
TEST_F(ReliabilityTest, HandOffDuringTheNoticeOfADamagedSheetOpensInFront)
{
    const QString handed = Scratch("handed-during-notice.kest");
    const QByteArray whole = SheetWithOneTimer(handed);
    ASSERT_FALSE(whole.isEmpty());
    const QString damaged = Scratch("damaged-with-notice.kest");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(f.write(whole + QByteArray("\x07\x00\x00\x00", 4)), 0); // past the end
    }
    UiHooks hooks;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    RealCopies copies(InstanceDir());
    int notices = 0;
    int openedDuringNotice = -1;
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CLoadVerErrorDlg*>(&d) && ++notices == 1) {
            // The notice as the user sees it: shown and modal.
            d.setWindowModality(Qt::ApplicationModal);
            d.ShowWindow(SW_SHOW);
            QProcess& second = copies.Start({handed});
            ASSERT_TRUE(WaitFor([&] { return Ended(second); }, kStartMs));
            EXPECT_EQ(second.exitCode(), 0) << Output(second);
            TestSupport::RunEventsFor(300);
            openedDuringNotice = OpenCopiesOf(program, handed);
        }
        d.EndDialog(IDOK);
    };
    CDocument* doc = program.App().OpenDocumentFile(damaged);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(openedDuringNotice, 0);
    ASSERT_TRUE(WaitFor([&] { return OpenCopiesOf(program, handed) == 1; }));
    TestSupport::DeliverPosted();
    ASSERT_NE(program.ActiveSheet(), nullptr);
    EXPECT_EQ(program.ActiveSheet()->GetDocument()->GetPathName(), QFileInfo(handed).absoluteFilePath())
        << "in front: " << program.ActiveSheet()->GetDocument()->GetTitle().toStdString();
    EXPECT_TRUE(doc->GetTitle().endsWith(" (Incomplete)")) << doc->GetTitle().toStdString();
}

// A copy that is ending (its "Save changes" question is up) takes no sheet
// from a second start: the start waits, and once the ending copy has gone it
// runs as the first copy with that sheet open.
TEST_F(ReliabilityTest, EndingCopyRefusesHandOffsAndTheNewStartRunsAfterIt)
{
    const QString sheet = Scratch("handed-while-ending.kest");
    ASSERT_FALSE(SheetWithOneTimer(sheet).isEmpty());
    auto program = std::make_unique<AppProgram>();
    ASSERT_TRUE(program->Started());
    ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr); // modified: the exit asks
    RealCopies copies(InstanceDir());
    QProcess* second = nullptr;
    bool endedWhileAsked = true;
    const MessageBoxHook old = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        if (r.text.startsWith("Save changes") && !second) {
            second = &copies.Start({sheet});
            EXPECT_TRUE(second->waitForStarted(kStartMs));
            TestSupport::RunEventsFor(4000); // time to start and knock
            endedWhileAsked = Ended(*second);
        }
        return IDNO;
    });
    program->Frame()->PostMessage(WM_COMMAND, ID_APP_EXIT);
    ASSERT_TRUE(WaitFor([&] { return !program->Frame()->IsWindow(); }));
    SetMessageBoxHook(old);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(endedWhileAsked) << "the ending copy took the sheet: " << Output(*second);
    TestSupport::RunEventsFor(500);
    EXPECT_FALSE(Ended(*second)) << Output(*second);

    program.reset(); // the ending copy has gone
    ASSERT_TRUE(WaitFor([&] { return copies.Listening() || Ended(*second); }, kStartMs));
    ASSERT_FALSE(Ended(*second)) << Output(*second);
    ::kill(pid_t(second->processId()), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return Ended(*second); }, kStartMs));
    EXPECT_EQ(second->exitCode(), 0) << Output(*second);
    QFile ini(copies.Home() + "/.config/Halvoren Rovidizozo/Kestrum.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains(sheet.toUtf8())) << "the sheet was not opened there";
}

// A path handed over that is no sheet file to open: the running copy says why.
TEST_F(ReliabilityTest, HandedOverPathThatCannotBeOpenedIsExplained)
{
    UiHooks hooks;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    RealCopies copies(InstanceDir());
    const QString fifo = Scratch("handoff.fifo");
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(Scratch("a folder.kest"));
    struct Case {
        QString path;
        QString why;
    };
    const Case cases[] = {
        {Scratch("missing.kest"), "The file does not exist."},
        {Scratch("a folder.kest"), "It is a folder, not a file."},
        {fifo, "It is not a regular file"},
        {"/dev/null", "It is not a regular file"},
    };
    const int documents = program.App().GetFirstDocTemplate()->DocumentCount();
    for (const Case& c : cases) {
        hooks.boxes.clear();
        QProcess& second = copies.Start({c.path});
        ASSERT_TRUE(WaitFor([&] { return Ended(second); }, kStartMs)) << c.path.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << Output(second);
        ASSERT_TRUE(WaitFor([&] { return !hooks.boxes.isEmpty(); })) << c.path.toStdString();
        EXPECT_TRUE(hooks.boxes[0].startsWith("Kestrum cannot open " + c.path + ":"))
            << hooks.boxes[0].toStdString();
        EXPECT_TRUE(hooks.boxes[0].contains(c.why)) << hooks.boxes[0].toStdString();
    }
    EXPECT_EQ(program.App().GetFirstDocTemplate()->DocumentCount(), documents);
}

// ---------------------------------------------------------------- no browser

// On a desktop that opens no web page (the offscreen one, as a computer
// without a browser), help and the side bar's links say so, with the page or
// the address, instead of doing nothing.
TEST_F(ReliabilityTest, HelpAndLinksWithoutABrowserAreTold)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a desktop that cannot open a web page";
    // The program's data as delivered, with its help pages.
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_SOURCE_DIR "/data"));
    const auto restore = qScopeGuard([] { KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString()); });
    UiHooks hooks;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());

    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame();
    QTest::keyClick(focused, Qt::Key_F1);
    ASSERT_EQ(hooks.boxes.size(), 1) << "F1 is answered once";
    EXPECT_TRUE(hooks.boxes[0].contains("help page could not be shown")) << hooks.boxes[0].toStdString();
    EXPECT_TRUE(hooks.boxes[0].contains("/help/")) << "with the page's path";

    CKestrumLink* link = nullptr;
    for (CKestrumLink* l : program.Frame()->findChildren<CKestrumLink*>())
        if (l->isVisible() && l->GetWindowText() == QStringLiteral("Download Converters"))
            link = l;
    ASSERT_NE(link, nullptr) << "the side bar of an empty sheet shows its links";
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(hooks.boxes.size(), 2);
    EXPECT_TRUE(hooks.boxes[1].contains(link->m_strAddress)) << hooks.boxes[1].toStdString();
}

// ---------------------------------------------------------------- damaged sheets

namespace {

// A sheet saved by the program with one count-up timer.
QByteArray SheetWithOneTimer(const QString& path)
{
    AppProgram program;
    if (!program.Started() || !program.AddTimer(ID_BUTTON_ADDCOUNTUP)
        || !program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sheet with its one window entry written `copies` times; `cut`: the
// file ends right after them.
QByteArray RepeatWindow(const QByteArray& sheet, int copies, bool cut)
{
    const qsizetype block = sheet.indexOf(TestSupport::Ints({11000, 200, 100, 2}));
    if (block < 0)
        return {};
    const qsizetype first = block + 4;
    const qsizetype total = qFromLittleEndian<int32_t>(sheet.constData() + first + 12);
    const QByteArray entry = sheet.mid(first, 4 + 12 + total + 4);
    return sheet.left(first) + entry.repeated(copies) + (cut ? QByteArray() : sheet.mid(first + entry.size()));
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// More windows than a sheet holds, whole or cut after them: the first 100
// load, the limit is told once, the sheet is incomplete (its path dropped),
// and no notice of a later version is shown.
TEST_F(ReliabilityTest, SheetPastTheWindowLimitKeepsTheFirstHundred)
{
    const QByteArray one = SheetWithOneTimer(Scratch("one-window.kest"));
    ASSERT_FALSE(one.isEmpty());
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut after the 101st window" : "whole");
        const QString path = Scratch(cut ? "cut-101.kest" : "whole-101.kest");
        Write(path, RepeatWindow(one, 101, cut));
        UiHooks hooks;
        int versionNotices = 0;
        hooks.dialog = [&](CDialog& d) {
            if (dynamic_cast<CLoadVerErrorDlg*>(&d))
                ++versionNotices;
            d.EndDialog(IDOK);
        };
        AppProgram program;
        ASSERT_TRUE(program.Started());
        CDocument* doc = program.App().OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr) << hooks.boxes.join("\n").toStdString();
        ASSERT_NE(program.ActiveSheet(), nullptr);
        EXPECT_EQ(program.ActiveSheet()->Collection().GetWindows().size(), 100u);
        ASSERT_TRUE(WaitFor([&] { return doc->GetTitle().endsWith(" (Incomplete)"); }));
        TestSupport::DeliverPosted();
        EXPECT_EQ(CountContaining(hooks.boxes, "maximum limit of 100"), 1) << hooks.boxes.join("\n").toStdString();
        EXPECT_EQ(CountContaining(hooks.boxes, "Load Error"), 0);
        EXPECT_EQ(versionNotices, 0);
        EXPECT_TRUE(doc->GetPathName().isEmpty()) << "a save must not replace the file with fewer windows";
    }
}

namespace {

// A saved sheet of three count-ups, each played and paused (a history row
// each); where each window entry ends and where the history block starts.
struct SheetLayout {
    QByteArray bytes;
    std::vector<qsizetype> windowEnds;
    qsizetype historyAt = -1;
};

SheetLayout SheetWithThreeTimersAndHistory(const QString& path)
{
    SheetLayout out;
    TestSupport::ScopedClock clock({kT0, 0});
    AppProgram program;
    if (!program.Started())
        return out;
    for (int i = 0; i < 3; ++i) {
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        if (!t)
            return out;
        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(1000);
        t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    }
    if (!program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path))
        return out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    out.bytes = f.readAll();
    qsizetype at = out.bytes.indexOf(TestSupport::Ints({11000, 200, 100, 2}));
    if (at < 0)
        return out;
    at += 4;
    while (qFromLittleEndian<int32_t>(out.bytes.constData() + at) == 200) {
        const qsizetype total = qFromLittleEndian<int32_t>(out.bytes.constData() + at + 12);
        at += 4 + 12 + total + 4;
        out.windowEnds.push_back(at);
    }
    out.historyAt = out.bytes.indexOf(TestSupport::Ints({11001}), at);
    return out;
}

} // namespace

// A sheet cut short anywhere after its header opens with the windows and
// history rows read before the cut, marked incomplete (no path, so a save
// asks for a new name), and the user is told once, naming the file.
TEST_F(ReliabilityTest, SheetCutShortKeepsWhatWasReadBeforeTheCut)
{
    const SheetLayout sheet = SheetWithThreeTimersAndHistory(Scratch("three-timers.kest"));
    ASSERT_EQ(sheet.windowEnds.size(), 3u);
    ASSERT_GT(sheet.historyAt, sheet.windowEnds.back());
    const qsizetype size = sheet.bytes.size();

    // Every window boundary and the bytes beside it, a byte every so often,
    // and the last bytes of the file.
    std::set<qsizetype> cuts{28, size - 4, size - 1};
    for (qsizetype end : sheet.windowEnds)
        cuts.insert({end - 1, end, end + 1});
    for (qsizetype at = 28; at < size; at += std::max<qsizetype>(1, size / 40))
        cuts.insert(at);

    UiHooks hooks;
    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        ++dialogs;
        d.EndDialog(IDCANCEL);
    };
    AppProgram program;
    ASSERT_TRUE(program.Started());
    CHistoryContainer* pane = GetHistoryContainer();
    ASSERT_NE(pane, nullptr);
    const QString path = Scratch("cut.kest");
    int lastRows = 0;
    for (const qsizetype cut : cuts) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << size);
        Write(path, sheet.bytes.left(cut));
        hooks.boxes.clear();
        dialogs = 0;
        CDocument* doc = program.App().OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr) << hooks.boxes.join("\n").toStdString();
        TestSupport::DeliverPosted();
        CWimbrellTimerView* view = program.ActiveSheet();
        ASSERT_NE(view, nullptr);
        const auto windows = std::count_if(sheet.windowEnds.begin(), sheet.windowEnds.end(),
                                           [&](qsizetype end) { return end <= cut; });
        EXPECT_EQ(qsizetype(view->Collection().GetWindows().size()), windows);
        CHistoryListCtrl* rows = pane->FindList(view);
        ASSERT_NE(rows, nullptr);
        if (cut <= sheet.historyAt) {
            EXPECT_EQ(rows->GetRowCount(), 0);
        } else {
            EXPECT_GE(rows->GetRowCount(), lastRows); // rows come back as the cut moves on
        lastRows = cut > sheet.historyAt ? rows->GetRowCount() : 0;
        }
        EXPECT_TRUE(doc->GetTitle().endsWith(" (Incomplete)")) << doc->GetTitle().toStdString();
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        ASSERT_EQ(hooks.boxes.size(), 1) << hooks.boxes.join("\n").toStdString();
        EXPECT_TRUE(hooks.boxes[0].contains("cut short")) << hooks.boxes[0].toStdString();
        EXPECT_TRUE(hooks.boxes[0].contains(path)) << hooks.boxes[0].toStdString();
        EXPECT_EQ(dialogs, 0) << "no notice of a later version";
        doc->OnCloseDocument();
        TestSupport::DeliverPosted();
    }
    EXPECT_EQ(lastRows, 3) << "the rows before the last bytes are all kept";
}

// A whole file whose window entry claims more bytes than the file holds:
// the windows before it open, the sheet is incomplete, and the box says the
// file ends before the sheet does, cut short or damaged, naming the file.
TEST_F(ReliabilityTest, CountPastTheEndKeepsTheWindowsBeforeIt)
{
    const SheetLayout sheet = SheetWithThreeTimersAndHistory(Scratch("three-timers-count.kest"));
    ASSERT_EQ(sheet.windowEnds.size(), 3u);
    UiHooks hooks;
    hooks.dialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    AppProgram program;
    ASSERT_TRUE(program.Started());
    const QString path = Scratch("count-past-the-end.kest");
    for (size_t damaged = 0; damaged < 3; ++damaged) {
        SCOPED_TRACE(testing::Message() << "entry " << damaged);
        // 200, then the entry's block: 100, 2, the total of its records.
        const qsizetype entry = damaged == 0 ? sheet.bytes.indexOf(TestSupport::Ints({11000})) + 4
                                             : sheet.windowEnds[damaged - 1];
        QByteArray bytes = sheet.bytes;
        ASSERT_EQ(bytes.mid(entry, 12), TestSupport::Ints({200, 100, 2}));
        bytes.replace(entry + 12, 4, TestSupport::Ints({int32_t(sheet.bytes.size()) * 4}));
        Write(path, bytes);
        hooks.boxes.clear();
        CDocument* doc = program.App().OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr) << hooks.boxes.join("\n").toStdString();
        TestSupport::DeliverPosted();
        EXPECT_EQ(program.ActiveSheet()->Collection().GetWindows().size(), damaged);
        EXPECT_TRUE(doc->GetTitle().endsWith(" (Incomplete)")) << doc->GetTitle().toStdString();
        ASSERT_EQ(hooks.boxes.size(), 1) << hooks.boxes.join("\n").toStdString();
        EXPECT_TRUE(hooks.boxes[0].contains("The file ends before the sheet does: it was cut short or it is damaged."))
            << hooks.boxes[0].toStdString();
        EXPECT_TRUE(hooks.boxes[0].contains(path)) << hooks.boxes[0].toStdString();
        doc->OnCloseDocument();
        TestSupport::DeliverPosted();
    }
}

// Alarm times far beyond any calendar in a sheet: the sheet opens and the
// times are held to the range every time value keeps.
TEST_F(ReliabilityTest, AlarmTimesBeyondTheCalendarAreHeldToRange)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    hooks.dialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    const QString saved = Scratch("far-alarm.kest");
    constexpr int64_t kAlarm = kT0 + 4321;
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDALARM);
        ASSERT_NE(t, nullptr);
        t->Model().SetAlarm(CMsTime(kAlarm, 0), nullptr);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(saved));
    }
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sheet = f.readAll();
    QByteArray stored(8, '\0');
    qToLittleEndian<int64_t>(kAlarm, stored.data());
    ASSERT_GE(sheet.indexOf(stored), 0);

    constexpr int64_t kLimit = 253402300799; // the end of the year 9999
    for (const int64_t far : {int64_t(1) << 56, -(int64_t(1) << 56), INT64_MAX, INT64_MIN}) {
        SCOPED_TRACE(far);
        QByteArray patched = sheet;
        QByteArray value(8, '\0');
        qToLittleEndian<int64_t>(far, value.data());
        patched.replace(stored, value);
        const QString path = Scratch("far-alarm-patched.kest");
        Write(path, patched);
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_NE(program.App().OpenDocumentFile(path), nullptr) << hooks.boxes.join("\n").toStdString();
        const auto& windows = program.ActiveSheet()->Collection().GetWindows();
        ASSERT_EQ(windows.size(), 1u);
        auto* t = dynamic_cast<CTimerWnd*>(windows[0]);
        ASSERT_NE(t, nullptr);
        EXPECT_LE(t->Model().GetAlarmTime().seconds, kLimit);
        EXPECT_GE(t->Model().GetAlarmTime().seconds, -kLimit);
    }
}

// ---------------------------------------------------------------- settings and key files

namespace {

// The lab's account on a loopback server, with `password`.
CSmtpHostInfo LabAccount(const QString& password)
{
    CSmtpHostInfo account;
    account.m_server = "127.0.0.1";
    account.m_port = 2525;
    account.m_securityType = 0;
    account.m_email = "lab@example.org";
    account.m_password = password;
    return account;
}

// A run of the program in which the account is entered and stored.
void StoreInARun(const CSmtpHostInfo& account)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    program.Services().EmailSettings().SetHostInfo(account);
}

} // namespace

// The password's key file damaged: the user hears once that the password must
// be entered again; the next save makes a new key, and no save complains.
TEST_F(ReliabilityTest, DamagedPasswordKeyIsToldOnceAndRenewedOnTheNextSave)
{
    UiHooks hooks;
    CSmtpHostInfo account = LabAccount("first secret");
    ASSERT_NO_FATAL_FAILURE(StoreInARun(account));
    const QString keyFile = DataProtection::KeyFilePath();
    Write(keyFile, QByteArray(36, 'x'));
    DataProtection::SetKeyDirectoryForTesting(QString()); // the key read so far is forgotten
    hooks.boxes.clear();
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitFor([&] { return !program.Services().EmailSettings().IsPasswordPending(); }, 5000));
        EXPECT_EQ(program.Services().EmailSettings().HostInfo().m_password, "");
        EXPECT_EQ(CountContaining(hooks.boxes, "password could not be read"), 1) << hooks.boxes.join("\n").toStdString();
        account.m_password = "second secret"; // entered again, and OK
        program.Services().EmailSettings().SetHostInfo(account);
    }
    EXPECT_EQ(CountContaining(hooks.boxes, "Could not encrypt"), 0) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(CountContaining(hooks.boxes, "password could not be read"), 1);
    DataProtection::SetKeyDirectoryForTesting(QString());
    hooks.boxes.clear();
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitFor([&] { return !program.Services().EmailSettings().IsPasswordPending(); }, 5000));
    EXPECT_EQ(program.Services().EmailSettings().HostInfo().m_password, "second secret");
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
}

// A password key file that cannot be used (a symbolic link, a folder in its
// place, a file the user cannot read) is replaced by a new key when a
// password is next entered: the user hears of it once, with the reason and
// the path (at the start when a stored password could not be read, else at
// the save), no save complains, a folder is moved aside, and the next start
// reads the new password without a word.
TEST_F(ReliabilityTest, UnusablePasswordKeyIsReplacedOnTheNextSave)
{
    const QString key = [] {
        DataProtection::SetKeyDirectoryForTesting(QString());
        return DataProtection::KeyFilePath();
    }();
    struct Case {
        const char* name;
        bool passwordStored; // the start finds a password sealed under the old key
        std::function<bool()> spoil;
        QString reason;
    };
    const Case cases[] = {
        {"symbolic link", true, [&] { return QFile::remove(key) && QFile::link(key + ".gone", key); },
         "is a symbolic link"},
        {"folder, nothing stored", false,
         [&] {
             Profile::Remove(QString::fromLatin1(CEmailSettings::kSection), "ServerInfo");
             return QFile::remove(key) && QDir().mkpath(key + "/inside");
         },
         "is a folder"},
        {"unreadable", true, [&] { return QFile::setPermissions(key, QFileDevice::WriteOwner); }, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reason == "cannot be opened" && ::geteuid() == 0)
            continue; // an administrator reads any file
        QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(key);
        QDir(key).removeRecursively();
        QDir(key + ".unusable").removeRecursively();
        DataProtection::SetKeyDirectoryForTesting(QString()); // each case makes its own key
        UiHooks hooks;
        ASSERT_NO_FATAL_FAILURE(StoreInARun(LabAccount("first secret")));
        ASSERT_TRUE(c.spoil());
        DataProtection::SetKeyDirectoryForTesting(QString()); // the key read so far is forgotten
        hooks.boxes.clear();
        {
            AppProgram program;
            ASSERT_TRUE(program.Started());
            ASSERT_TRUE(WaitFor([&] { return !program.Services().EmailSettings().IsPasswordPending(); }, 5000));
            EXPECT_EQ(hooks.boxes.size(), c.passwordStored ? 1 : 0) << hooks.boxes.join("\n").toStdString();
            // The password typed into the account dialog, and OK.
            hooks.dialog = [](CDialog& d) {
                d.SetDlgItemText(IDC_EMAIL_PASSWORD, "second secret");
                UserClick(d, IDOK);
            };
            program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
            hooks.dialog = nullptr;
            ASSERT_EQ(hooks.boxes.size(), 1) << hooks.boxes.join("\n").toStdString();
            EXPECT_TRUE(hooks.boxes[0].contains(c.reason)) << hooks.boxes[0].toStdString();
            EXPECT_TRUE(hooks.boxes[0].contains(key)) << hooks.boxes[0].toStdString();
        }
        EXPECT_EQ(hooks.boxes.size(), 1) << "the exit said more: " << hooks.boxes.join("\n").toStdString();
        EXPECT_EQ(CountContaining(hooks.boxes, "Could not encrypt"), 0);
        if (QString(c.name).startsWith("folder")) {
            EXPECT_TRUE(QFileInfo(key + ".unusable/inside").isDir()) << "the folder was not moved aside";
        }
        DataProtection::SetKeyDirectoryForTesting(QString());
        hooks.boxes.clear();
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(WaitFor([&] { return !program.Services().EmailSettings().IsPasswordPending(); }, 5000));
        EXPECT_EQ(program.Services().EmailSettings().HostInfo().m_password, "second secret");
        EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
    }
}

// A settings file holding garbage: the program starts with its defaults and
// writes the file anew at the end without claiming that it could not.
TEST_F(ReliabilityTest, GarbledSettingsFileIsRewrittenWithoutAFalseAlarm)
{
    UiHooks hooks;
    const QString ini = Profile::FilePath();
    Profile::SetDirectoryForTesting(QFileInfo(ini).absolutePath()); // written out and closed
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage += char((i * 97 + 13) % 256);
    Write(ini, "[Settings\n\x01\x02" + garbage);
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
    }
    EXPECT_EQ(CountContaining(hooks.boxes, "Could not open the registry"), 0) << hooks.boxes.join("\n").toStdString();
    QSettings written(ini, QSettings::IniFormat);
    EXPECT_TRUE(written.childGroups().contains("Settings"));
    EXPECT_EQ(written.status(), QSettings::NoError);
}
