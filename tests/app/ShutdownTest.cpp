// Ending the program from outside: a SIGTERM (shutdown, `kill`) and the
// session manager's commit request at logout.
#include "alerts/EmailSettingsDlg.h"
#include "alerts/PastAlertsDlg.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/TerminationSignal.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/SheetDialogs.h"
#include "shell/WimbrellTimerDoc.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>
#include <unistd.h>

#include "../alerts/AlertsUiFixture.h"

#include "AppProgram.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace ShutdownTestFile {

namespace {

// The program's INI file under a private configuration folder.
QString IniUnder(const QString& configHome)
{
    return configHome + "/Halvoren Rovidizozo/Kestrum.ini";
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The settings are written only when the program ends; SIGTERM ends it in
// order, so they reach the file and the exit is a normal one.
TEST(Shutdown, SigtermQuitsInOrderAndWritesTheSettings)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString configHome = home.path() + "/.config";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    program.setProcessEnvironment(env);
    program.start(KESTRUM_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // Start-up writes the look alone; the settings come at the end.
    const QString ini = IniUnder(configHome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ini); }, 20000)) << ini.toStdString();
    EXPECT_FALSE(ReadAll(ini).contains("[Settings]"));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray written = ReadAll(ini);
    EXPECT_TRUE(written.contains("[Settings]")) << written.toStdString();
    EXPECT_TRUE(written.contains("DateFormat=")) << written.toStdString();
}

class ShutdownProgramTest : public ::testing::Test {
protected:
    void SetUp() override { AppProgram::UseTestDesktop("instance-shutdown"); }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        AppProgram::EndTestDesktop();
    }
};

// At logout with a modified sheet the program asks as Exit does: Cancel
// cancels the logout and writes nothing; No lets it go on and writes the
// settings. Without leave to ask it writes the settings only.
TEST_F(ShutdownProgramTest, SessionCommitAsksAboutModifiedSheetsAndWritesTheSettings)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    CDocument* sheet = program.ActiveSheet()->GetDocument();
    ASSERT_TRUE(sheet->IsModified());

    struct Case {
        bool mayAsk;
        int answer;
        bool committed;
        int questions;
    };
    for (const Case& c : {Case{true, IDCANCEL, false, 1}, Case{true, IDNO, true, 1}, Case{false, IDCANCEL, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "mayAsk " << c.mayAsk << " answer " << c.answer);
        Profile::Remove("Settings", "DateFormat");
        int questions = 0;
        SetMessageBoxHook([&](const MessageBoxRequest& r) {
            ++questions;
            EXPECT_TRUE(r.text.startsWith("Save changes to")) << r.text.toStdString();
            return c.answer;
        });
        EXPECT_EQ(program.App().CommitSessionData(c.mayAsk), c.committed);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(Profile::Exists("Settings", "DateFormat"), c.committed);
        // The program goes on: the sheet stays open and modified.
        EXPECT_TRUE(program.Started());
        EXPECT_TRUE(sheet->IsModified());
    }
}

// SIGTERM handled as main handles it.
class ShutdownSignalTest : public ShutdownProgramTest {
protected:
    void Signal() { ASSERT_EQ(::kill(::getpid(), SIGTERM), 0); }
    static void WatchSignal(AppProgram& program, std::unique_ptr<TerminationSignal>& signal)
    {
        signal = std::make_unique<TerminationSignal>([&program] { program.App().OnTerminationSignal(); });
        ASSERT_TRUE(signal->IsActive());
    }
};

// SIGTERM with a modified sheet writes the settings before it asks, and a
// second SIGTERM while the question is up asks nothing again; "No" ends it.
TEST_F(ShutdownSignalTest, SettingsFirstThenOneQuestion)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    std::unique_ptr<TerminationSignal> signal;
    ASSERT_NO_FATAL_FAILURE(WatchSignal(program, signal));
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    Profile::Remove("Settings", "DateFormat");
    int questions = 0;
    bool settingsBeforeTheQuestion = false;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        EXPECT_TRUE(r.text.startsWith("Save changes to Kestrum")) << r.text.toStdString();
        if (++questions == 1) {
            settingsBeforeTheQuestion = Profile::Exists("Settings", "DateFormat");
            Signal();
            TestSupport::RunEventsFor(500); // the second signal arrives while this one is asked
        }
        return IDNO;
    });
    Signal();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !program.Frame()->IsWindow(); }));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(settingsBeforeTheQuestion);
}

// SIGTERM while a sheet being read asks "Resume Timers": the question is
// answered "No", the half-read sheet is dropped without any question, the
// program ends, and the file stays as it was.
TEST_F(ShutdownSignalTest, SignalDuringTheResumeQuestionEndsTheReadAndTheProgram)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    const QString path = TestSupport::ScratchDir() + "/resume-at-sigterm.kest";
    ASSERT_TRUE(SaveSheetWithARunningAlarm(path, kT0));
    const QByteArray saved = ReadAll(path);

    AppProgram program;
    ASSERT_TRUE(program.Started());
    std::unique_ptr<TerminationSignal> signal;
    ASSERT_NO_FATAL_FAILURE(WatchSignal(program, signal));
    Profile::Remove("Settings", "DateFormat");
    int questions = 0;
    bool answered = false;
    hooks.dialog = [&](CDialog& d) {
        if (!dynamic_cast<CAskResumeDlg*>(&d)) {
            ADD_FAILURE() << "another dialog during the end";
            d.EndDialog(IDCANCEL);
            return;
        }
        ++questions;
        d.setWindowModality(Qt::ApplicationModal);
        d.ShowWindow(SW_SHOW);
        Signal();
        answered = TestSupport::WaitFor([&] { return !d.isVisible(); }); // ended, so hidden
    };
    EXPECT_EQ(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(answered) << "the question stayed up";
    EXPECT_TRUE(Profile::Exists("Settings", "DateFormat"));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !program.Frame()->IsWindow(); }));
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(ReadAll(path), saved);
}

// SIGTERM while a sheet being read shows its alerted timers, and the e-mail
// account dialog opened from them is up: both end, the half-read sheet is
// dropped and the program ends, with no dialog left waiting for the user.
TEST_F(ShutdownSignalTest, SignalUnderADialogOfTheAlertedTimersEndsTheReadAndTheProgram)
{
    TestSupport::ScopedClock clock({kT0, 0});
    const QString path = TestSupport::ScratchDir() + "/alerted-at-sigterm.kest";
    ASSERT_TRUE(SaveSheetWithARunningAlarm(path, kT0));
    clock.AdvanceMs(2 * 3600 * 1000); // the alarm went off while the sheet was closed
    ClearEarlierQuit(); // the saving program's end, so that the dialogs run their loops

    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    std::unique_ptr<TerminationSignal> signal;
    ASSERT_NO_FATAL_FAILURE(WatchSignal(program, signal));
    // The user's answers, from inside the dialogs' own loops: Yes to resume,
    // Configure Email Settings... in the alerted timers, then the signal.
    QPointer<CPastAlertsDlg> alerted;
    bool signalled = false, rescued = false;
    QElapsedTimer sinceSignal;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activeModalWidget();
        if (signalled) {
            if (alerted && alerted->isVisible() && sinceSignal.elapsed() > 5000) {
                rescued = true;
                alerted->EndDialog(IDCANCEL);
            }
            return;
        }
        if (auto* resume = qobject_cast<CAskResumeDlg*>(up)) {
            UserClick(*resume, IDOK);
        } else if (auto* past = qobject_cast<CPastAlertsDlg*>(up); past && !alerted) {
            alerted = past;
            QTimer::singleShot(0, past, [past] { UserClick(*past, IDC_PAST_CONFIGURE); });
        } else if (qobject_cast<CEmailSettingsDlg*>(up)) {
            signalled = true;
            sinceSignal.start();
            Signal();
        }
    });
    user.start(10);
    EXPECT_EQ(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !program.Frame()->IsWindow(); }, 15000));
    EXPECT_TRUE(signalled);
    EXPECT_FALSE(rescued) << "the alerted timers stayed up after the signal";
}

namespace {

// A second start of the program, as the program makes it, waiting 300 ms
// where the program waits 30 s; the exit code tells the outcome: 0 handed
// over, 2 ran as the first instance, 3 no answer.
// The second start's own wait for an answer: short, so that the test sees it
// waiting past it, and long enough for a loaded machine (or the sanitizers) to
// answer a hand-over within it once the question is gone.
constexpr int kSecondStartWaitMs = 1000;

const TestSupport::ChildEntry g_secondStart("shutdown-second-start", [] {
    SingleInstance::SetDirectoryForTesting(qEnvironmentVariable("KESTRUM_TEST_INSTANCE_DIR"));
    SingleInstance instance;
    switch (instance.Start(qEnvironmentVariable("KESTRUM_TEST_INSTANCE_PATH"), kSecondStartWaitMs, 20)) {
    case SingleInstance::StartResult::HandedOff: return 0;
    case SingleInstance::StartResult::First: return 2;
    default: return 3;
    }
});

} // namespace

// A second start while Exit's "Save changes?" is up is told that the program
// is ending and waits, long past its own wait, without a word: Cancel calls
// the end off and the program opens the file handed over; No ends the
// program, and the second start runs as the first.
TEST_F(ShutdownProgramTest, ASecondStartWhileSaveChangesIsUpWaitsForTheAnswer)
{
    const QString sheetFile = TestSupport::ScratchDir() + "/Handed over at exit.kest";
    QFile::remove(sheetFile);
    {
        AppProgram maker;
        ASSERT_TRUE(maker.Started());
        ASSERT_TRUE(maker.ActiveSheet()->GetSheetDocument()->OnSaveDocument(sheetFile));
    }
    for (const int answer : {IDCANCEL, IDNO}) {
        SCOPED_TRACE(answer == IDCANCEL ? "Cancel" : "No");
        ClearEarlierQuit();
        auto program = std::make_unique<AppProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        QPointer<CWimbrellTimerView> modified = program->ActiveSheet();

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRUM_TEST_INSTANCE_DIR", SingleInstance::Directory());
        env.insert("KESTRUM_TEST_INSTANCE_PATH", sheetFile);
        env.insert(TestSupport::kChildVariable, "shutdown-second-start");
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        std::vector<QString> boxes;
        bool waitedPastItsWait = false;
        SetMessageBoxHook([&](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            if (!r.text.startsWith("Save changes to") || second.state() != QProcess::NotRunning)
                return IDNO;
            second.start(QCoreApplication::applicationFilePath(), {});
            if (!second.waitForStarted())
                return answer;
            TestSupport::RunEventsFor(3 * kSecondStartWaitMs); // three times its wait, the question still up
            waitedPastItsWait = second.state() == QProcess::Running;
            return answer;
        });
        program->Frame()->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !boxes.empty(); }));
        EXPECT_TRUE(waitedPastItsWait);
        if (answer == IDCANCEL) {
            // The end called off: the path is handed over and opened.
            ASSERT_TRUE(TestSupport::WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
            EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
            ASSERT_TRUE(TestSupport::WaitFor([&] {
                return program->ActiveSheet() && program->ActiveSheet() != modified &&
                       program->ActiveSheet()->GetDocument()->GetPathName() == QFileInfo(sheetFile).absoluteFilePath();
            }));
        } else {
            // The program ends; the second start runs as the first.
            ASSERT_TRUE(TestSupport::WaitFor([&] { return !program->Frame() || !program->Frame()->IsWindow(); }));
            EXPECT_EQ(second.state(), QProcess::Running);
            program.reset();
            ASSERT_TRUE(TestSupport::WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
            EXPECT_EQ(second.exitCode(), 2) << second.readAll().toStdString();
        }
        EXPECT_EQ(boxes.size(), 1u) << boxes.back().toStdString();
        SetMessageBoxHook(nullptr);
        program.reset();
    }
    QFile::remove(sheetFile);
}

} // namespace ShutdownTestFile
