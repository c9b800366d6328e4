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
// round, the order turning each round (KESTRUM_BENCH_ROUNDS, 12 by default).
//
// Beside the wall time each start's processor time is taken: the child's
// threads' run time (user and system, /proc/PID/task/*/schedstat) until the
// picture, and the whole process's user+system time from wait4 once it has
// ended (the start, its after-first-paint work, 1.5 s still and its end).
// Processor time moves far less than wall time with the machine's load.
// Each figure is the median of its rounds with the interquartile range
// beside it; the ratios are the medians' ratios and, less load-sensitive, the
// median of each round's own ratio (the two starts of a round run close
// together).
// Runs with QT_QPA_PLATFORM=xcb and a private X server with nothing else on
// it in DISPLAY, e.g. `Xvfb :9 -screen 0 1600x1000x24 -br`.
#include "common/DesktopStarts.h"
#include "common/Median.h"
#include "platform/framework/Doc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kRows = 48;            // screen rows read back at each look
constexpr qint64 kStillNs = 1'500'000'000;
constexpr double kShare = 0.95;

// The bare window, built beside this benchmark with Qt alone: this binary
// links the whole program (to save the sheet), and a start of it would load
// and link all of that too.
QString AnchorPath() { return BenchPath("anchor_mainwindow"); }

// A sheet of 100 count-downs, saved by the program itself once its windows
// have slid into their places.
QString HundredWindowSheet()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = Scratch().filePath("hundred.kest");
    ProgramInProcess program;
    if (!AddHundredWindows(program)) {
        std::fprintf(stderr, "the 100 windows did not settle within 10 s\n");
        std::exit(1);
    }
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
    double pictureCpuMs = -1; // the child's processor time until the picture
    double runCpuMs = -1;    // the child's processor time over its whole run (wait4)
    int pixels = 0;          // pixels changed in the end (of the rows read)
    std::string error;
};

// A program started as the desktop starts one: its own environment and
// arguments, its output to /dev/null, its resource use read when it is reaped.
class Child {
public:
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        std::vector<QByteArray> args{program.toLocal8Bit()}, vars;
        for (const QString& a : arguments)
            args.push_back(a.toLocal8Bit());
        for (const QString& v : env.toStringList())
            vars.push_back(v.toLocal8Bit());
        std::vector<char*> argv, envp;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& v : vars)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }

    // The run time of the child's threads so far, in ms (those still there:
    // a thread that has already ended is counted only by End).
    double ThreadCpuMs() const
    {
        double ns = 0;
        const std::string dir = "/proc/" + std::to_string(m_pid) + "/task";
        DIR* d = opendir(dir.c_str());
        if (!d)
            return -1;
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            if (FILE* f = std::fopen((dir + "/" + e->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long run = 0;
                if (std::fscanf(f, "%llu", &run) == 1)
                    ns += double(run);
                std::fclose(f);
            }
        }
        closedir(d);
        return ns / 1e6;
    }

    // Ends the child as a session's end would (SIGTERM; SIGKILL after 10 s)
    // and returns its user+system time over the whole run in ms.
    double End()
    {
        if (m_pid <= 0)
            return m_cpuMs;
        kill(m_pid, SIGTERM);
        QElapsedTimer t;
        t.start();
        bool killed = false;
        for (;;) {
            int status = 0;
            rusage use{};
            const pid_t r = wait4(m_pid, &status, WNOHANG, &use);
            if (r == m_pid || (r < 0 && errno != EINTR)) {
                if (r == m_pid)
                    m_cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
                              (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
                break;
            }
            if (!killed && t.elapsed() > 10000) {
                kill(m_pid, SIGKILL);
                killed = true;
            }
            QThread::msleep(5);
        }
        m_pid = -1;
        return m_cpuMs;
    }

private:
    pid_t m_pid = -1;
    double m_cpuMs = -1;
};

Start StartAndWatch(XServerScreen& screen, const Config& config, const QString& busAddress)
{
    Start result;
    QProcessEnvironment env = DesktopEnvironment(config.name);
    if (config.bus)
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    QStringList arguments;
    QString program = ProgramPath();
    if (!config.program) {
        program = AnchorPath();
    } else if (config.sheet) {
        arguments << HundredWindowSheet();
    }

    struct Look {
        qint64 at;
        int changed;
        double cpuMs;
    };
    const std::vector<uint32_t> before = screen.Rows(kRows);
    std::vector<Look> looks;
    QElapsedTimer clock;
    clock.start();
    Child child(program, arguments, env);
    if (!child.Started()) {
        result.error = std::string(config.name) + ": could not start " + program.toStdString();
        return result;
    }
    qint64 first = -1;
    while (clock.nsecsElapsed() < 30'000'000'000) {
        const int changed = ChangedPixels(before, screen.Rows(kRows));
        const qint64 at = clock.nsecsElapsed();
        looks.push_back({at, changed, child.ThreadCpuMs()});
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
        result.pixels = looks.back().changed;
        for (const Look& look : looks)
            if (look.changed >= kShare * result.pixels) {
                result.pictureMs = look.at / 1e6;
                result.pictureCpuMs = look.cpuMs;
                break;
            }
        result.firstMs = first / 1e6;
    }
    if (qEnvironmentVariableIsSet("KESTRUM_BENCH_SHOT"))
        QProcess::execute("import", {"-window", "root", qEnvironmentVariable("KESTRUM_BENCH_SHOT") + "-" + config.name +
                                                            ".png"});
    result.runCpuMs = child.End();
    WaitForScreen(screen, before, kRows);
    return result;
}

// The median of a figure's rounds with its interquartile range.
struct Spread {
    double median, low, high;
};

Spread SpreadOf(const std::vector<double>& v) { return {Median(v), Quantile(v, 0.25), Quantile(v, 0.75)}; }

// The machine's load while the benchmark ran (/proc/loadavg's three figures).
std::string LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? (parts[0] + " " + parts[1] + " " + parts[2]).toStdString() : "unknown";
}

void BM_StartUpToPixelsOnTheXServer(benchmark::State& state)
{
    const std::unique_ptr<XServerScreen> screen = OpenPrivateScreen(state);
    if (!screen)
        return;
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
    const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 12);
    constexpr int kCount = int(std::size(kConfigs));
    std::fprintf(stderr, "load average at the start: %s\n", LoadAverage().c_str());
    for (auto _ : state) {
        // Per configuration, one value per round.
        std::map<std::string, std::vector<double>> picture, first, cpu, runCpu;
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
                std::fprintf(stderr,
                             "round %2d %-13s picture %7.1f ms (cpu %6.1f), first pixel %7.1f ms, whole run cpu "
                             "%6.1f ms, %d pixels\n",
                             round, config.name, s.pictureMs, s.pictureCpuMs, s.firstMs, s.runCpuMs, s.pixels);
                picture[config.name].push_back(s.pictureMs);
                first[config.name].push_back(s.firstMs);
                cpu[config.name].push_back(s.pictureCpuMs);
                runCpu[config.name].push_back(s.runCpuMs);
            }
        }
        std::fprintf(stderr, "load average at the end: %s\n", LoadAverage().c_str());
        std::fprintf(stderr, "%-13s %-26s %-26s %-26s\n", "median [IQR]", "wall to picture, ms",
                     "cpu to picture, ms", "cpu whole run, ms");
        for (const Config& c : kConfigs) {
            const Spread w = SpreadOf(picture[c.name]), p = SpreadOf(cpu[c.name]), r = SpreadOf(runCpu[c.name]);
            std::fprintf(stderr, "%-13s %7.1f [%6.1f - %6.1f]  %7.1f [%6.1f - %6.1f]  %7.1f [%6.1f - %6.1f]\n",
                         c.name, w.median, w.low, w.high, p.median, p.low, p.high, r.median, r.low, r.high);
            state.counters[std::string(c.name) + "_ms"] = w.median;
            state.counters[std::string(c.name) + "_cpu_ms"] = p.median;
            if (qEnvironmentVariableIsSet("KESTRUM_BENCH_FIRST"))
                state.counters[std::string(c.name) + "_first_ms"] = Median(first[c.name]);
        }
        // The ratio of the medians, and the median (with its interquartile
        // range) of each round's own ratio.
        const auto ratios = [&](std::map<std::string, std::vector<double>>& figures, const char* a, const char* b,
                                const char* counter) {
            const std::vector<double>& work = figures[a];
            const std::vector<double>& anchor = figures[b];
            std::vector<double> each;
            for (size_t i = 0; i < work.size() && i < anchor.size(); ++i)
                if (anchor[i] > 0)
                    each.push_back(work[i] / anchor[i]);
            const double d = Median(anchor);
            const double ofMedians = d > 0 ? Median(work) / d : 0;
            const Spread r = SpreadOf(each);
            std::fprintf(stderr, "%-24s %-13s %5.2fx  (rounds: %5.2fx [%5.2f - %5.2f])\n", counter, "", ofMedians,
                         r.median, r.low, r.high);
            state.counters[counter] = ofMedians;
        };
        std::fprintf(stderr, "ratios, program / bare window\n");
        for (auto& [figures, suffix] : {std::pair{&picture, ""}, std::pair{&cpu, "_cpu"}}) {
            ratios(*figures, "kestrum", "bare", (std::string("ratio") + suffix).c_str());
            ratios(*figures, "kestrum_bus", "bare_bus", (std::string("ratio_bus") + suffix).c_str());
            ratios(*figures, "sheet100", "bare", (std::string("ratio_sheet100") + suffix).c_str());
            ratios(*figures, "sheet100_bus", "bare_bus", (std::string("ratio_sheet100_bus") + suffix).c_str());
        }
    }
}
BENCHMARK(BM_StartUpToPixelsOnTheXServer)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunDesktopStartBenchmarks(argc, argv); }
