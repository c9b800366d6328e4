// The program's command line, run as a user runs it from a terminal.
#include <gtest/gtest.h>

#include <QFile>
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
// Screen::None starts it as from a terminal without any display.
// `folder` is the terminal's current folder (the test's when empty).
enum class Screen { Offscreen, None };
ProgramRun RunProgram(const QStringList& arguments, const QString& untilError = {},
                      Screen display = Screen::Offscreen, const QString& folder = {})
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    if (display == Screen::Offscreen) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
    }
    program.setProcessEnvironment(env);
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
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

// Options are checked before anything needs a display; Qt's own options
// (and their values) are let through.
TEST(CommandLine, UnknownOptionIsNamedOnStandardErrorWithCode2WithoutADisplay)
{
    const struct {
        QStringList arguments;
        QString unknown;
    } cases[] = {
        {{"--frobnicate", "a.kest"}, "--frobnicate"},
        {{"-platform", "offscreen", "-style=fusion", "-reverse", "-x"}, "-x"},
        {{"-top", "-style", "Fusion", "a.kest", "-Register2"}, "-Register2"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments, {}, Screen::None);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err, "kestrum: unknown option '" + c.unknown + "'\nTry 'kestrum --help' for the options.\n");
    }
}

// A sheet that cannot be opened is named on the terminal with the reason
// (while the window says it too); a value of Qt's option is no sheet.
TEST(CommandLine, SheetThatCannotBeOpenedIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no such sheet.kest");
    const QString damaged = dir.filePath("damaged.kest");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("halvorenkestrum0001 and then no sheet at all");
    file.close();
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{"-style", "Fusion", missing}, "kestrum: cannot open '" + missing + "': No such file or directory\n"},
        {{damaged}, "kestrum: cannot open '" + damaged + "': not a Kestrum sheet, or it is damaged\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments, "cannot open");
        EXPECT_TRUE(run.err.contains(c.line)) << run.err.toStdString();
    }
}

// "--" ends the options: a sheet whose name begins with a dash is opened
// (here a damaged one, so that the terminal names the file it tried).
TEST(CommandLine, DoubleDashEndsTheOptions)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("-x.kest"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("halvorenkestrum0001 and then no sheet at all");
    file.close();
    const ProgramRun run = RunProgram({"--", "-x.kest"}, "cannot open", Screen::Offscreen, dir.path());
    EXPECT_TRUE(run.err.contains("-x.kest': not a Kestrum sheet, or it is damaged\n")) << run.err.toStdString();
}
