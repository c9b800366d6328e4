// links: shell
// Start-up to the first painted main window: the program's application
// object (profile, settings, frame with ribbon, panes and status bar, a new
// sheet) beside a bare QMainWindow with a menu bar, started and painted the
// same way in the same run; and the program started with a sheet of 100
// windows on its command line. Each is measured twice: within this process
// (Qt already warm), and as a fresh process (this binary started again in a
// child mode that paints the window and ends), from the start of the
// process to its first paint (the time to its end is reported beside); the
// three fresh starts are also taken in turn, one of each per round, for
// ratios a changing machine load weighs on alike. Offscreen unless
// QT_QPA_PLATFORM says otherwise (xcb with an Xvfb DISPLAY measures on an X
// server).
#include "common/Median.h"
#include "platform/framework/Doc.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WndFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// A child tells its parent when it first painted.
void ReportFirstPaint(qint64 ns)
{
    std::printf("first-paint %lld\n", static_cast<long long>(ns));
    std::fflush(stdout);
}

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(o, e);
    }
};

void WaitForPaint(const PaintWatch& watch)
{
    QElapsedTimer t;
    t.start();
    while (!watch.painted && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class BenchWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
};

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// One start of the program with `arguments`, timed to its first painted frame.
double StartProgram(const QStringList& arguments, int* windows = nullptr, qint64* paintedAt = nullptr)
{
    QElapsedTimer t;
    t.start();
    CAppSettings settings; // the program's, outliving it
    auto app = std::make_unique<CWimbrellTimerApp>(settings);
    app->SetArguments(arguments);
    PaintWatch watch;
    if (!app->InitInstance()) return -1;
    CMainFrame* frame = app->GetMainFrame();
    frame->installEventFilter(&watch);
    WaitForPaint(watch);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (paintedAt) *paintedAt = MonotonicNs();
    if (windows)
        if (auto* view = dynamic_cast<CWimbrellTimerView*>(frame->GetActiveView())) *windows = view->Collection().GetCount();
    frame->removeEventFilter(&watch);
    if (CDocTemplate* tmpl = app->GetFirstDocTemplate())
        for (CDocument* doc : tmpl->Documents()) doc->SetModifiedFlag(false);
    frame->DestroyWindow();
    app->ExitInstance();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seconds;
}

void BM_BareMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto window = std::make_unique<QMainWindow>();
        QMenuBar* bar = window->menuBar();
        for (const char* m : {"&File", "&Edit", "&View", "&Help"}) bar->addMenu(m)->addAction("Item");
        window->resize(1600, 1000);
        PaintWatch watch;
        window->installEventFilter(&watch);
        window->show();
        WaitForPaint(watch);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_KestrumStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        const double s = StartProgram({});
        if (s < 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_KestrumStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A sheet file of 100 windows, written once by the program itself.
QString HundredWindowSheet()
{
    static QString path;
    if (!path.isEmpty()) return path;
    path = Scratch().path() + "/hundred.kest";
    CAppSettings settings; // the program's, outliving it
    auto app = std::make_unique<CWimbrellTimerApp>(settings);
    if (!app->InitInstance()) return path;
    auto* view = dynamic_cast<CKestrumSheetView*>(app->GetMainFrame()->GetActiveView());
    view->Commands().AddMany(100, AddSource::Random);
    view->GetDocument()->OnSaveDocument(path);
    view->GetDocument()->SetModifiedFlag(false);
    app->GetMainFrame()->DestroyWindow();
    app->ExitInstance();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return path;
}

void BM_KestrumStartUpWith100WindowSheet(benchmark::State& state)
{
    const QString path = HundredWindowSheet();
    int windows = 0;
    for (auto _ : state) {
        const double s = StartProgram({path}, &windows);
        if (s < 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        state.SetIterationTime(s);
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_KestrumStartUpWith100WindowSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One fresh process of this binary in a child mode: milliseconds from its
// start to its first paint (what it does after, closing down, is not timed)
// and to its end; an empty error when it ran as it should.
struct ChildStart {
    double toPaintMs = 0;
    double toEndMs = 0;
    const char* error = nullptr;
};

ChildStart StartChild(const QStringList& mode)
{
    ChildStart result;
    const qint64 start = MonotonicNs();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), mode);
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        result.error = "child failed";
        return result;
    }
    result.toEndMs = (MonotonicNs() - start) / 1e6;
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.indexOf("first-paint ");
    bool ok = false;
    const qint64 painted = at < 0 ? 0 : out.mid(at + 12).trimmed().split('\n').value(0).toLongLong(&ok);
    if (!ok || painted < start)
        result.error = "child did not report its first paint";
    else
        result.toPaintMs = (painted - start) / 1e6;
    return result;
}

void RunChild(benchmark::State& state, const QStringList& mode)
{
    std::vector<double> toEnd;
    for (auto _ : state) {
        const ChildStart child = StartChild(mode);
        if (child.error) {
            state.SkipWithError(child.error);
            return;
        }
        toEnd.push_back(child.toEndMs);
        state.SetIterationTime(child.toPaintMs / 1e3);
    }
    if (!toEnd.empty()) state.counters["to_end_ms"] = Median(toEnd);
}

void BM_ProcessBareMainWindow(benchmark::State& state) { RunChild(state, {"--child-bare"}); }
BENCHMARK(BM_ProcessBareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ProcessKestrumStartUp(benchmark::State& state) { RunChild(state, {"--child-kestrum"}); }
BENCHMARK(BM_ProcessKestrumStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ProcessKestrumStartUpWith100WindowSheet(benchmark::State& state)
{
    RunChild(state, {"--child-kestrum", HundredWindowSheet()});
}
BENCHMARK(BM_ProcessKestrumStartUpWith100WindowSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The three starts above taken in turn, one of each per round, so that a
// machine whose load changes over the run weighs on all three alike: each
// ratio is of the medians of the same rounds. The iteration time is the
// program's own start.
void BM_ProcessStartUpsInTurn(benchmark::State& state)
{
    const QString sheet = HundredWindowSheet();
    std::vector<double> bare, program, withSheet;
    for (auto _ : state) {
        const ChildStart b = StartChild({"--child-bare"});
        const ChildStart k = StartChild({"--child-kestrum"});
        const ChildStart s = StartChild({"--child-kestrum", sheet});
        for (const ChildStart* c : {&b, &k, &s})
            if (c->error) {
                state.SkipWithError(c->error);
                return;
            }
        bare.push_back(b.toPaintMs);
        program.push_back(k.toPaintMs);
        withSheet.push_back(s.toPaintMs);
        state.SetIterationTime(k.toPaintMs / 1e3);
    }
    const double anchor = Median(bare), own = Median(program), sheeted = Median(withSheet);
    state.counters["bare_ms"] = anchor;
    state.counters["kestrum_ms"] = own;
    state.counters["sheet100_ms"] = sheeted;
    if (anchor > 0) {
        state.counters["ratio"] = own / anchor;
        state.counters["ratio_sheet100"] = sheeted / anchor;
    }
}
BENCHMARK(BM_ProcessStartUpsInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args[1] == "--child-bare") {
        QMainWindow window;
        for (const char* m : {"&File", "&Edit", "&View", "&Help"}) window.menuBar()->addMenu(m)->addAction("Item");
        window.resize(1600, 1000);
        PaintWatch watch;
        window.installEventFilter(&watch);
        window.show();
        WaitForPaint(watch);
        ReportFirstPaint(MonotonicNs());
        return watch.painted ? 0 : 1;
    }
    if (args.size() > 1 && args[1] == "--child-kestrum") {
        QTemporaryDir dir;
        Profile::SetDirectoryForTesting(dir.path() + "/profile");
        SingleInstance::SetDirectoryForTesting(dir.path());
        for (int type : {1, 2, 3, 5, 6, 7, 8}) WndFactory::Register(type, {[](int) { return new BenchWnd; }, {}, {}});
        int windows = 0;
        qint64 paintedAt = 0;
        const double s = StartProgram(args.mid(2), &windows, &paintedAt);
        ReportFirstPaint(paintedAt);
        return s >= 0 && (args.size() < 3 || windows == 100) ? 0 : 1;
    }
    Profile::SetDirectoryForTesting(Scratch().path() + "/profile");
    SingleInstance::SetDirectoryForTesting(Scratch().path());
    // Plain tool windows stand for every window type.
    for (int type : {1, 2, 3, 5, 6, 7, 8}) WndFactory::Register(type, {[](int) { return new BenchWnd; }, {}, {}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
