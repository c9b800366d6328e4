// The program's command line, run as a user runs it from a terminal.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with a private home (no running copy to hand over to).
// `untilError` ends a program that goes on to open its window once its
// standard error holds that text.
ProgramRun RunProgram(const QStringList& arguments, const QString& untilError = {})
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(KESTRUM_PROGRAM, arguments);
    ProgramRun run;
    if (!program.waitForStarted(10000))
        return run;
    if (!untilError.isEmpty()) {
        (void)QTest::qWaitFor([&] {
            run.err += QString::fromLocal8Bit(program.readAllStandardError());
            return run.err.contains(untilError) || program.state() == QProcess::NotRunning;
        }, 20000);
        program.kill();
    }
    program.waitForFinished(20000);
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err += QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput)
{
    for (const QString& option : {QString("--help"), QString("-h")}) {
        const ProgramRun run = RunProgram({option});
        EXPECT_EQ(run.exitCode, 0) << option.toStdString();
        EXPECT_TRUE(run.out.startsWith("Usage: kestrum [OPTION]... [FILE]")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    const ProgramRun version = RunProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Kestrum 1.1\n");
}

TEST(CommandLine, UnknownOptionIsNamedOnStandardErrorWithCode2)
{
    const ProgramRun run = RunProgram({"--frobnicate", "a.kest"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("kestrum: unknown option '--frobnicate'")) << run.err.toStdString();
}

TEST(CommandLine, MissingSheetIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no such sheet.kest");
    const ProgramRun run = RunProgram({missing}, "cannot open");
    EXPECT_TRUE(run.err.contains("kestrum: cannot open '" + missing + "': No such file or directory"))
        << run.err.toStdString();
}
