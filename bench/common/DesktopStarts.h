#pragma once
// What the benchmarks share that start the program (and their anchors) as the
// desktop starts one: each start a new process with a home folder of its own
// on a private X server, whose screen is read back to see its picture.
#include "EnvInt.h"
#include "ProgramInProcess.h"
#include "XServerScreen.h"
#include "shell/CommandIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The folder of the run: the home folders of the starts and the saved sheet.
inline QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The platform the benchmark was started for: it runs only when that is an
// X server (QT_QPA_PLATFORM=xcb), as it starts windows on that server's screen.
inline bool& ForAnXServer()
{
    static bool xcb = false;
    return xcb;
}

inline QString ProgramPath() { return QCoreApplication::applicationDirPath() + "/../src/app/kestrum"; }
// A program built beside this benchmark (an anchor).
inline QString BenchPath(const char* name) { return QCoreApplication::applicationDirPath() + "/" + name; }

// 100 count-downs added to the program's sheet, waited for (10 s at most)
// until they have slid into their places, as a user's saved sheet holds them:
// saved during the slide, the windows would be stored where the slide
// starts, off the view, and the first picture would show none of them.
// False when they are still sliding.
inline bool AddHundredWindows(ProgramInProcess& program)
{
    program.Command(ID_ADD_LEFT_100);
    QElapsedTimer waited;
    waited.start();
    while (program.Sheet()->IsAnimating() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !program.Sheet()->IsAnimating();
}

// The environment of a start named `name`: its own home folder in the
// scratch folder, kept over the run as a returning user's; the X server's
// platform, no sound, and no session bus.
inline QProcessEnvironment DesktopEnvironment(const char* name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = Scratch().filePath(QString::fromLatin1(name));
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

// Waits (5 s at most) until the screen, `rows` rows read, shows what it
// showed before a start again.
inline void WaitForScreen(XServerScreen& screen, const std::vector<uint32_t>& before, int rows)
{
    QElapsedTimer t;
    t.start();
    while (ChangedPixels(before, screen.Rows(rows)) > 0 && t.elapsed() < 5000)
        QThread::msleep(10);
}

// The private X server's screen; null, with the benchmark skipped, when the
// benchmark was not started for one or the screen cannot be read.
inline std::unique_ptr<XServerScreen> OpenPrivateScreen(benchmark::State& state)
{
    std::unique_ptr<XServerScreen> screen = ForAnXServer() ? XServerScreen::Open() : nullptr;
    if (!screen || screen->Rows(1).empty()) {
        state.SkipWithError("needs a private X server: QT_QPA_PLATFORM=xcb and DISPLAY (an Xvfb of its own)");
        return nullptr;
    }
    return screen;
}

// The main of these benchmarks. The benchmark itself shows nothing: the
// screen is the children's.
inline int RunDesktopStartBenchmarks(int argc, char** argv)
{
    ForAnXServer() = qgetenv("QT_QPA_PLATFORM") == "xcb";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunProgramBenchmarks(argc, argv);
}
