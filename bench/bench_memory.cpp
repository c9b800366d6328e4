// links: app xinput
// What a window costs in memory, as the desktop starts it on an X server:
// each process started on its own, left until its picture on the screen has
// stood still for 1.5 s (rows of the screen read back from the server), and
// then its memory read from /proc/PID/smaps_rollup: the proportional set size
// (PSS: its private pages and its share of the pages it shares), the resident
// set (RSS) and the private pages alone (USS). Four processes:
//  - bare: a QMainWindow with a menu bar, Qt alone (bench/anchor_mainwindow);
//  - kestrum: the program (src/app/kestrum) with its empty sheet;
//  - panels: the bare window holding a scroll area of 100 framed panels the
//    size of a count-down, each with as many fields as the program's window
//    in its place shows (bench/anchor_panels);
//  - sheet100: the program with a sheet of 100 count-downs, saved by the
//    program itself, on its command line.
// The rows: the program against the bare window, and the sheet against the
// panels. Each process keeps its own home folder over the run, as a returning
// user's, after one start not counted; the order turns each round
// (KESTRUM_BENCH_ROUNDS, 5 by default) and the medians are compared.
// Runs with QT_QPA_PLATFORM=xcb and a private X server with nothing else on
// it in DISPLAY, e.g. `Xvfb :9 -screen 0 1600x1000x24 -br`.
#include "common/DesktopStarts.h"
#include "common/Median.h"
#include "platform/framework/Doc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 48; // screen rows read back at each look
constexpr qint64 kStillMs = 1500;

struct Sheet {
    QString path;
    QStringList fields; // per window, in the sheet's order
};

// The widgets under a window that the user sees and reads: every visible one.
int VisibleFields(const QWidget* window)
{
    int n = 0;
    for (const QWidget* w : window->findChildren<QWidget*>())
        n += w->isVisibleTo(window) ? 1 : 0;
    return n;
}

// A sheet of 100 count-downs saved by the program once they stand in their
// places, and the fields each of its windows shows.
const Sheet& HundredWindowSheet()
{
    static Sheet sheet;
    if (!sheet.path.isEmpty())
        return sheet;
    sheet.path = Scratch().filePath("hundred.kest");
    ProgramInProcess program;
    AddHundredWindows(program);
    for (CBaseWnd* w : program.Sheet()->Collection().GetWindows())
        sheet.fields << QString::number(VisibleFields(w));
    program.Sheet()->GetDocument()->OnSaveDocument(sheet.path);
    return sheet;
}

struct Config {
    const char* name;
    bool program; // else an anchor
    bool full;    // the 100 windows (or panels)
};

const Config kConfigs[] = {
    {"bare", false, false}, {"kestrum", true, false}, {"panels", false, true}, {"sheet100", true, true}};

struct Memory {
    double pssKb = -1, rssKb = -1, ussKb = -1;
    std::string error;
};

// Pss, Rss and the private pages of a running process, in kB.
Memory ReadMemory(qint64 pid)
{
    Memory m;
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        m.error = "cannot read " + file.fileName().toStdString();
        return m;
    }
    double privateKb = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        const double kb = parts[1].toDouble();
        if (parts[0] == "Pss:")
            m.pssKb = kb;
        else if (parts[0] == "Rss:")
            m.rssKb = kb;
        else if (parts[0] == "Private_Clean:" || parts[0] == "Private_Dirty:")
            privateKb += kb;
    }
    m.ussKb = privateKb;
    return m;
}

Memory StartAndMeasure(XServerScreen& screen, const Config& config)
{
    const QProcessEnvironment env = DesktopEnvironment(config.name);
    QString program = ProgramPath();
    QStringList arguments;
    if (!config.program)
        program = BenchPath(config.full ? "anchor_panels" : "anchor_mainwindow");
    if (config.full)
        arguments = config.program ? QStringList{HundredWindowSheet().path} : HundredWindowSheet().fields;

    const std::vector<uint32_t> before = screen.Rows(kRows);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(program, arguments);
    Memory m;
    if (!child.waitForStarted(10000)) {
        m.error = std::string(config.name) + ": could not start " + program.toStdString();
        return m;
    }
    // Still: the same picture, with something on it, for 1.5 s.
    QElapsedTimer clock, still;
    clock.start();
    std::vector<uint32_t> last = before;
    bool shown = false;
    while (clock.elapsed() < 30000) {
        QThread::msleep(20);
        const std::vector<uint32_t> now = screen.Rows(kRows);
        if (ChangedPixels(last, now) > 0) {
            last = now;
            shown = ChangedPixels(before, now) > 0;
            still.start();
        } else if (shown && still.isValid() && still.elapsed() >= kStillMs) {
            break;
        }
    }
    if (!shown)
        m.error = std::string(config.name) + ": no picture on the screen within 30 s";
    else
        m = ReadMemory(child.processId());
    child.terminate();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    WaitForScreen(screen, before, kRows);
    return m;
}

void BM_MemoryAtTheXServer(benchmark::State& state)
{
    const std::unique_ptr<XServerScreen> screen = OpenPrivateScreen(state);
    if (!screen)
        return;
    for (const QString& path : {ProgramPath(), BenchPath("anchor_mainwindow"), BenchPath("anchor_panels")})
        if (!QFileInfo(path).isExecutable()) {
            state.SkipWithError(("not built: " + path).toStdString().c_str());
            return;
        }
    HundredWindowSheet();
    const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 5);
    constexpr int kCount = int(std::size(kConfigs));
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> pss, rss, uss;
        for (int round = -1; round < rounds; ++round) { // round -1: one start of each, not counted
            for (int k = 0; k < kCount; ++k) {
                const Config& config = kConfigs[(k + std::max(round, 0)) % kCount];
                const Memory m = StartAndMeasure(*screen, config);
                if (!m.error.empty()) {
                    state.SkipWithError(m.error.c_str());
                    return;
                }
                if (round < 0)
                    continue;
                std::fprintf(stderr, "round %d %-9s PSS %8.0f kB  RSS %8.0f kB  USS %8.0f kB\n", round, config.name,
                             m.pssKb, m.rssKb, m.ussKb);
                pss[config.name].push_back(m.pssKb);
                rss[config.name].push_back(m.rssKb);
                uss[config.name].push_back(m.ussKb);
            }
        }
        std::fprintf(stderr, "%-9s %12s %12s %12s\n", "median", "PSS kB", "RSS kB", "USS kB");
        for (const Config& c : kConfigs) {
            std::fprintf(stderr, "%-9s %12.0f %12.0f %12.0f\n", c.name, Median(pss[c.name]), Median(rss[c.name]),
                         Median(uss[c.name]));
            state.counters[std::string(c.name) + "_pss_kB"] = Median(pss[c.name]);
        }
        const auto ratio = [&](std::map<std::string, std::vector<double>>& figures, const char* a, const char* b) {
            const double d = Median(figures[b]);
            return d > 0 ? Median(figures[a]) / d : 0;
        };
        std::fprintf(stderr, "%-22s %6s %6s %6s\n", "ratios", "PSS", "RSS", "USS");
        for (auto [a, b, counter] : {std::tuple{"kestrum", "bare", "ratio"}, std::tuple{"sheet100", "panels", "ratio_sheet100"}}) {
            std::fprintf(stderr, "%-9s / %-10s %6.2f %6.2f %6.2f\n", a, b, ratio(pss, a, b), ratio(rss, a, b),
                         ratio(uss, a, b));
            state.counters[counter] = ratio(pss, a, b);
        }
    }
}
BENCHMARK(BM_MemoryAtTheXServer)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunDesktopStartBenchmarks(argc, argv); }
