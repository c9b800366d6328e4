// A second start hands its file to the running program: two processes, the
// second one this test binary again, started for its one hidden test.
#include "MainFrameFixture.h"

#include "platform/framework/Doc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Runs the second start in a child process; returns its exit code (-1: it did not end).
int RunSecondStart(const QString& instanceDir, const QString& file)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTRUM_SECOND_START_DIR", instanceDir);
    env.insert("KESTRUM_SECOND_START_FILE", file);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(TestSupport::ScratchDir());
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=SecondStart.DISABLED_HandsItsFileOver"});
    if (!child.waitForStarted(10000)) return -1;
    // The running program answers from its event loop.
    if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    if (child.exitCode() != 0) ADD_FAILURE() << child.readAllStandardOutput().toStdString();
    return child.exitCode();
}

} // namespace

// The child's side: started by the test below with the folder and the file.
TEST(SecondStart, DISABLED_HandsItsFileOver)
{
    const QString dir = qEnvironmentVariable("KESTRUM_SECOND_START_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the second process";
    SingleInstance::SetDirectoryForTesting(dir);
    CWimbrellTimerApp app;
    const QString file = qEnvironmentVariable("KESTRUM_SECOND_START_FILE");
    app.SetArguments(file.isEmpty() ? QStringList() : QStringList{file});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(app.HandedOff());
    EXPECT_EQ(app.StartExitCode(), 0);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    SingleInstance::SetDirectoryForTesting(QString());
}

TEST(SecondStart, RunningProgramOpensTheHandedOverFile)
{
    RunningProgram program;
    ASSERT_TRUE(program.started);
    const QString instanceDir = TestSupport::ScratchDir() + "/instance";
    const QString file = TestSupport::ScratchDir() + "/handed over.kest";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CDocTemplate* tmpl = program.app->GetFirstDocTemplate();
    ASSERT_EQ(tmpl->DocumentCount(), 1);

    // A relative name: the second start makes it absolute against its own folder.
    ASSERT_EQ(RunSecondStart(instanceDir, QFileInfo(file).fileName()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tmpl->FindOpenDocument(file) != nullptr; }, 5000));
    EXPECT_EQ(tmpl->DocumentCount(), 2);
    EXPECT_EQ(program.frame()->GetChildFrames().size(), 2u);

    // Without a file the running program only comes forward; a folder is not opened.
    ASSERT_EQ(RunSecondStart(instanceDir, QString()), 0);
    ASSERT_EQ(RunSecondStart(instanceDir, TestSupport::ScratchDir()), 0);
    QTest::qWait(100);
    EXPECT_EQ(tmpl->DocumentCount(), 2);
}
