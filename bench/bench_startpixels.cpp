// links: app xinput
// Start-up as the desktop starts the program: `kestrum` (the program built
// beside this benchmark, src/app/kestrum) started as a new process, timed
// from its start until its window's picture is on the X server, read back
// from the server (rows of the screen's pixels against the screen before the
// start; the picture counts as there once 95 % of the pixels that change by
// the time the window has stood still for 1.5 s have changed); beside a bare
// QMainWindow with a menu bar (bench/anchor_mainwindow, linking Qt alone),
// measured the same way. Each is started with a session bus (a private
// dbus-daemon started by the benchmark) and without one
// (DBUS_SESSION_BUS_ADDRESS unset), and the program also with a sheet of 100
// count-downs (saved by the program itself) on its command line. Each
// configuration keeps its own home folder over the run, as a returning
// user's, after one start not counted. The six starts are taken in turn each
// round, the order turning each round (KESTRUM_BENCH_ROUNDS, 3 by default),
// and medians of the same rounds are compared.
// Runs with QT_QPA_PLATFORM=xcb and a private X server with nothing else on
// it in DISPLAY, e.g. `Xvfb :9 -screen 0 1600x1000x24 -br`.
#include "common/Median.h"
#include "common/ProgramInProcess.h"
#include "common/XServerScreen.h"
#include "platform/framework/Doc.h"
#include "shell/CommandIds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 48;            // screen rows read back at each look
constexpr qint64 kStillNs = 1'500'000'000;
constexpr double kShare = 0.95;

int EnvInt(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The platform the benchmark was started for: it runs only when that is an
// X server (QT_QPA_PLATFORM=xcb), as it starts windows on that server's screen.
bool& ForAnXServer()
{
    static bool xcb = false;
    return xcb;
}

QString ProgramPath() { return QCoreApplication::applicationDirPath() + "/../src/app/kestrum"; }
// The bare window, built beside this benchmark with Qt alone: this binary
// links the whole program (to save the sheet), and a start of it would load
// and link all of that too.
QString AnchorPath() { return QCoreApplication::applicationDirPath() + "/anchor_mainwindow"; }

// A sheet of 100 count-downs, saved by the program itself.
QString HundredWindowSheet()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = Scratch().filePath("hundred.kest");
    ProgramInProcess program;
    program.Command(ID_ADD_LEFT_100);
    program.Sheet()->GetDocument()->OnSaveDocument(path);
    return path;
}

// A session bus of the benchmark's own, up for the whole run.
class SessionBus {
public:
    SessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    const QString& Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

struct Config {
    const char* name;
    bool program;   // else the bare window
    bool bus;
    bool sheet;
};

const Config kConfigs[] = {
    {"bare", false, false, false},    {"kestrum", true, false, false},     {"sheet100", true, false, true},
    {"bare_bus", false, true, false}, {"kestrum_bus", true, true, false}, {"sheet100_bus", true, true, true},
};

struct Start {
    double pictureMs = -1;   // until the picture is on the server
    double firstMs = -1;     // until the first pixel changed
    int pixels = 0;          // pixels changed in the end (of the rows read)
    std::string error;
};

// Waits until the screen shows what it showed before a start again.
void WaitForScreen(XServerScreen& screen, const std::vector<uint32_t>& before)
{
    QElapsedTimer t;
    t.start();
    while (ChangedPixels(before, screen.Rows(kRows)) > 0 && t.elapsed() < 5000)
        QThread::msleep(10);
}

Start StartAndWatch(XServerScreen& screen, const Config& config, const QString& busAddress)
{
    Start result;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = Scratch().filePath(QString::fromLatin1(config.name));
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (config.bus)
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    QStringList arguments;
    QString program = ProgramPath();
    if (!config.program) {
        program = AnchorPath();
    } else if (config.sheet) {
        arguments << HundredWindowSheet();
    }

    const std::vector<uint32_t> before = screen.Rows(kRows);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::vector<std::pair<qint64, int>> looks;
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    qint64 first = -1;
    while (clock.nsecsElapsed() < 30'000'000'000) {
        const int changed = ChangedPixels(before, screen.Rows(kRows));
        const qint64 at = clock.nsecsElapsed();
        looks.emplace_back(at, changed);
        if (changed > 0 && first < 0)
            first = at;
        if (first >= 0 && at - first > kStillNs)
            break;
        QThread::msleep(2);
    }
    if (first < 0) {
        result.error = std::string(config.name) + ": no picture on the screen within 30 s";
    } else {
        // Still for the last 1.5 s: the picture as it stands.
        result.pixels = looks.back().second;
        for (const auto& [at, changed] : looks)
            if (changed >= kShare * result.pixels) {
                result.pictureMs = at / 1e6;
                break;
            }
        result.firstMs = first / 1e6;
    }
    if (qEnvironmentVariableIsSet("KESTRUM_BENCH_SHOT"))
        QProcess::execute("import", {"-window", "root", qEnvironmentVariable("KESTRUM_BENCH_SHOT") + "-" + config.name +
                                                            ".png"});
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(3000);
    }
    WaitForScreen(screen, before);
    return result;
}

void BM_StartUpToPixelsOnTheXServer(benchmark::State& state)
{
    const std::unique_ptr<XServerScreen> screen = ForAnXServer() ? XServerScreen::Open() : nullptr;
    if (!screen || screen->Rows(1).empty()) {
        state.SkipWithError("needs a private X server: QT_QPA_PLATFORM=xcb and DISPLAY (an Xvfb of its own)");
        return;
    }
    if (!QFileInfo(ProgramPath()).isExecutable() || !QFileInfo(AnchorPath()).isExecutable()) {
        state.SkipWithError("the program (src/app/kestrum) or the anchor (bench/anchor_mainwindow) is not built");
        return;
    }
    HundredWindowSheet();
    const SessionBus bus;
    if (bus.Address().isEmpty()) {
        state.SkipWithError("dbus-daemon did not start a session bus");
        return;
    }
    const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 3);
    constexpr int kCount = int(std::size(kConfigs));
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> picture, first, pixels;
        for (int round = -1; round < rounds; ++round) { // round -1: one start of each, not counted
            for (int k = 0; k < kCount; ++k) {
                const Config& config = kConfigs[(k + std::max(round, 0)) % kCount];
                const Start s = StartAndWatch(*screen, config, bus.Address());
                if (!s.error.empty()) {
                    state.SkipWithError(s.error.c_str());
                    return;
                }
                if (round < 0)
                    continue;
                std::fprintf(stderr, "round %d %-13s picture %7.1f ms, first pixel %7.1f ms, %d pixels\n", round,
                             config.name, s.pictureMs, s.firstMs, s.pixels);
                picture[config.name].push_back(s.pictureMs);
                first[config.name].push_back(s.firstMs);
                pixels[config.name].push_back(s.pixels);
            }
        }
        for (const Config& c : kConfigs) {
            state.counters[std::string(c.name) + "_ms"] = Median(picture[c.name]);
            if (qEnvironmentVariableIsSet("KESTRUM_BENCH_FIRST"))
                state.counters[std::string(c.name) + "_first_ms"] = Median(first[c.name]);
        }
        const auto ratio = [&](const char* a, const char* b) {
            const double d = Median(picture[b]);
            return d > 0 ? Median(picture[a]) / d : 0;
        };
        state.counters["ratio"] = ratio("kestrum", "bare");
        state.counters["ratio_bus"] = ratio("kestrum_bus", "bare_bus");
        state.counters["ratio_sheet100"] = ratio("sheet100", "bare");
        state.counters["ratio_sheet100_bus"] = ratio("sheet100_bus", "bare_bus");
    }
}
BENCHMARK(BM_StartUpToPixelsOnTheXServer)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // The benchmark itself shows nothing: the screen is the children's.
    ForAnXServer() = qgetenv("QT_QPA_PLATFORM") == "xcb";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunProgramBenchmarks(argc, argv);
}
