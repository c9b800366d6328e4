// links: timers shell controls alerts foundation
// A sheet of 100 windows and 10 000 history rows: saving it and loading it
// (the load creates the 100 windows), next to writing and reading the same
// records with QDataStream (what the container costs) and to creating the
// 100 windows alone (what the windows cost). Stand-in windows: this isolates
// the file and the history; bench_fileopen opens a real sheet through File > Open.
#include "foundation/DrawKit.h"
#include "core/ModeFile.h"
#include "platform/system/Dialog.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "core/LapData.h"
#include "common/SheetRecords.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 10 000 history rows over 100 windows gives each window 100 rows.
constexpr int kWindows = 100;
constexpr int kRows = 10000;

// The only window type created here; main registers it for types 6 and 7, and it overrides nothing
// but its help id.
class BenchToolWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
};

// Both are set in main before any benchmark runs; Sheet's view member reads *g_settings on
// construction, so no Sheet may be built earlier.
CAppSettings* g_settings = nullptr; // the sheets' and the history pane's
CHistoryContainer* g_history = nullptr;

// The view gets its document before CreateEx makes its 1200 x 800 window.
struct Sheet {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view{*g_settings};
    Sheet()
    {
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 1200, 800), nullptr);
    }
    void AddWindows()
    {
        for (int i = 0; i < kWindows; ++i) {
            AddWindowOptions o;
            WndResult code = WndResult::Done;
            // Even i adds type 6 and odd i type 7, alternating; the result code is not checked.
            view.AddWindow(i % 2 ? 7 : 6, 2, o, &code);
        }
    }
};

// The saved sheet, made once.
const QByteArray& SavedSheet()
{
    // Runs once, on the first call: a full sheet with windows and history is built and saved, and
    // every later call returns the same bytes.
    static const QByteArray bytes = [] {
        Sheet s;
        s.AddWindows();
        CHistoryListCtrl* list = g_history->FindList(&s.view);
        const auto& windows = s.view.Collection().GetWindows();
        for (int i = 0; i < kRows; ++i)
            list->AddEntry(windows[static_cast<size_t>(i % kWindows)], RowRecord(i), -2, 0, nullptr);
        CMemoryFile f;
        // In this file LoadSave's second argument picks the direction: true saves, false loads.
        s.view.LoadSave(f, true);
        return f.Data();
    }();
    return bytes;
}

void BM_SheetSave(benchmark::State& state)
{
    // The sheet is loaded once outside the loop, so each iteration times a save of that loaded
    // sheet into a fresh memory file presized to the saved size.
    Sheet s;
    CMemoryFile in(SavedSheet());
    s.view.LoadSave(in, false);
    for (auto _ : state) {
        CMemoryFile out;
        out.Reserve(SavedSheet().size());
        benchmark::DoNotOptimize(s.view.LoadSave(out, true));
    }
    state.counters["bytes"] = static_cast<double>(SavedSheet().size());
}

void BM_SheetLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // Building and destroying the Sheet is paused out, so only the load, which creates the 100
        // windows, is timed.
        state.PauseTiming();
        auto s = std::make_unique<Sheet>();
        CMemoryFile in(SavedSheet());
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->view.LoadSave(in, false));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

// The same load from a file on disk, as a sheet is opened.
void BM_SheetLoadFromDisk(benchmark::State& state)
{
    // The temporary folder and the file in it go away when dir leaves scope at the end of the
    // function.
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.kest");
    {
        QFile f(path);
        // A failed open or a short write skips the benchmark rather than timing a load of a
        // partial file.
        if (!f.open(QIODevice::WriteOnly) || f.write(SavedSheet()) != SavedSheet().size()) {
            state.SkipWithError("cannot write the sheet file");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Sheet>();
        // Unlike BM_SheetLoad, the timed part includes opening and closing the file on disk.
        state.ResumeTiming();
        CModeFile in;
        in.OpenForLoad(path);
        benchmark::DoNotOptimize(s->view.LoadSave(in, false));
        in.Close();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

void BM_Create100Windows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Sheet>();
        state.ResumeTiming();
        s->AddWindows();
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

void BM_QDataStreamWrite(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray bytes;
        // Reserving the container's saved size gives the stream the same preallocation as
        // BM_SheetSave.
        bytes.reserve(SavedSheet().size());
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteStream(out, kWindows, kRows);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_QDataStreamRead(benchmark::State& state)
{
    // The bytes are written once before the loop; each iteration reads them into fresh vectors.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteStream(out, kWindows, kRows);
    }
    for (auto _ : state) {
        QDataStream in(bytes);
        std::vector<CLapData> rows;
        std::vector<QString> titles;
        ReadStream(in, rows, titles);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(BM_SheetSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetLoadFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create100Windows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The offscreen platform lets the windows be created with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    // Both window types used by AddWindows are registered before any sheet is built.
    for (int type : {6, 7})
        WndFactory::Register(type, {[](int) { return new BenchToolWnd; }, {}, {}});
    g_settings = new CAppSettings;
    g_history = new CHistoryContainer(*g_settings);
    RegisterHistoryStore(g_history);
    // Message boxes answer IDOK and dialogs end themselves with IDCANCEL, so no modal box can stop
    // a run waiting for input.
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    SetDialogHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
