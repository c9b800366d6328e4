// A second start hands its file to the running program: two processes, the
// second one this test binary again, started as a child entry.
#include "MainFrameFixture.h"

#include "core/ControlFile.h"
#include "platform/framework/Doc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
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
    env.insert(TestSupport::kChildVariable, "second-start");
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(TestSupport::ScratchDir());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000)) return -1;
    // The running program answers from its event loop.
    if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 30000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    if (child.exitCode() != 0) ADD_FAILURE() << child.readAll().toStdString();
    return child.exitCode();
}

} // namespace

// The second start, a child process of the test below: it must hand its
// file over and end without a window.
const TestSupport::ChildEntry g_secondStart("second-start", [] {
    SingleInstance::SetDirectoryForTesting(qEnvironmentVariable("KESTRUM_SECOND_START_DIR"));
    CAppSettings settings;
    CWimbrellTimerApp app(settings);
    const QString file = qEnvironmentVariable("KESTRUM_SECOND_START_FILE");
    app.SetArguments(file.isEmpty() ? QStringList() : QStringList{file});
    int failures = 0;
    if (app.InitInstance()) {
        std::fprintf(stderr, "the second start went on as a first instance\n");
        ++failures;
    }
    if (!app.HandedOff() || app.StartExitCode() != 0 || app.GetMainFrame() != nullptr) {
        std::fprintf(stderr, "the second start did not hand its file over\n");
        ++failures;
    }
    SingleInstance::SetDirectoryForTesting(QString());
    return failures == 0 ? 0 : 1;
});

TEST(SecondStart, RunningProgramOpensTheHandedOverFile)
{
    RunningProgram program;
    ASSERT_TRUE(program.started);
    const QString instanceDir = TestSupport::ScratchDir() + "/instance";
    const QString file = TestSupport::ScratchDir() + "/handed over.kest";
    {
        // The smallest sheet: the signature, the versions and the end tag.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(MAGIC_SHEET, FILE_MAGIC_SIZE) + TestSupport::Ints({1, 1, 1}));
    }
    CDocTemplate* tmpl = program.app->GetFirstDocTemplate();
    ASSERT_EQ(tmpl->DocumentCount(), 1);

    // A relative name: the second start makes it absolute against its own folder.
    ASSERT_EQ(RunSecondStart(instanceDir, QFileInfo(file).fileName()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tmpl->FindOpenDocument(file) != nullptr; }, 5000));
    EXPECT_EQ(tmpl->DocumentCount(), 2);
    EXPECT_EQ(program.frame()->GetChildFrames().size(), 2u);

    // Without a file the running program only comes forward; a folder is not
    // opened, and the running program says why.
    MessageBoxRecorder boxes(IDOK);
    ASSERT_EQ(RunSecondStart(instanceDir, QString()), 0);
    ASSERT_EQ(RunSecondStart(instanceDir, TestSupport::ScratchDir()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.asked.empty(); }, 5000));
    EXPECT_TRUE(boxes.asked[0].text.contains("It is a folder, not a file.")) << boxes.asked[0].text.toStdString();
    EXPECT_EQ(tmpl->DocumentCount(), 2);
}
