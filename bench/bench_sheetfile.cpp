// links: timers shell controls alerts foundation
// A sheet of 100 windows and 10 000 history rows: saving it and loading it
// (the load creates the 100 windows), next to writing and reading the same
// records with QDataStream (what the container costs) and to creating the
// 100 windows alone (what the windows cost).
#include "foundation/DrawKit.h"
#include "core/ModeFile.h"
#include "platform/system/Dialog.h"
#include "platform/system/UiServices.h"
#include "shell/BaseWnd.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WndFactory.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "core/LapData.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWindows = 100;
constexpr int kRows = 10000;

class BenchToolWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
};

CHistoryContainer* g_history = nullptr;

struct Sheet {
    CWimbrellTimerDoc doc;
    CWimbrellTimerView view;
    Sheet()
    {
        view.SetDocument(&doc);
        view.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 1200, 800), nullptr);
    }
    void AddWindows()
    {
        for (int i = 0; i < kWindows; ++i) {
            AddWindowOptions o;
            int code = 0;
            view.AddWindow(i % 2 ? 7 : 6, 2, o, &code);
        }
    }
};

CLapData RowRecord(int i)
{
    CLapData r;
    r.m_nKind = LAP_KIND_END + i % 3;
    r.m_time = CMsTime(1700000000 + i, 100);
    r.m_elapsed = CMsTimeSpan(i, 0);
    r.m_total = CMsTimeSpan(i + 5, 0);
    r.m_strStepTitle = QStringLiteral("Rinse");
    r.m_nStepCount = 3;
    r.m_nCycleCount = 2;
    r.m_nLapNumber = i;
    r.m_dFrequency = 0.25;
    r.m_strNote = QStringLiteral("buffer B");
    return r;
}

// The saved sheet, made once.
const QByteArray& SavedSheet()
{
    static const QByteArray bytes = [] {
        Sheet s;
        s.AddWindows();
        CHistoryListCtrl* list = g_history->FindList(&s.view);
        const auto& windows = s.view.Collection().GetWindows();
        for (int i = 0; i < kRows; ++i)
            list->AddEntry(windows[static_cast<size_t>(i % kWindows)], RowRecord(i), -2, 0, nullptr);
        CMemoryFile f;
        s.view.LoadSave(f, true);
        return f.Data();
    }();
    return bytes;
}

void BM_SheetSave(benchmark::State& state)
{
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

// The same records through QDataStream: per window its common values and
// title, per row the history fields and the lap record.
void WriteStream(QDataStream& out)
{
    out << qint32(kWindows);
    for (int i = 0; i < kWindows; ++i)
        out << qint32(7) << qint32(2) << QStringLiteral("%1) Count Down Timer").arg(i + 1) << quint32(0xff) << qint32(7)
            << qint32(7 + i * 109) << quint8(0) << qint32(0) << quint32(i) << quint32(0) << qint32(1);
    out << qint32(kRows);
    for (int i = 0; i < kRows; ++i) {
        const CLapData r = RowRecord(i);
        out << quint8(1) << quint8(0) << quint8(0) << quint8(255) << quint32(i % kWindows) << quint32(0)
            << QStringLiteral("%1) Count Down Timer").arg(i % kWindows + 1) << qint32(r.m_nKind)
            << qint64(r.m_time.seconds) << qint32(r.m_time.milliseconds) << qint64(r.m_elapsed.seconds)
            << qint32(r.m_elapsed.milliseconds) << qint64(r.m_total.seconds) << qint32(r.m_total.milliseconds)
            << qint64(r.m_remaining.seconds) << qint32(r.m_remaining.milliseconds) << r.m_strStepTitle
            << qint32(r.m_nStepIndex) << qint32(r.m_nStepCount) << qint32(r.m_nCycleIndex) << qint32(r.m_nCycleCount)
            << qint32(r.m_nLapNumber) << r.m_dFrequency << quint8(r.m_nShowMs) << r.m_strNote << quint8(' ');
    }
}

void ReadStream(QDataStream& in, std::vector<CLapData>& rows, std::vector<QString>& titles)
{
    qint32 n = 0;
    in >> n;
    for (int i = 0; i < n; ++i) {
        qint32 a, b, x, y, popup, more;
        QString title;
        quint32 colour, low, high;
        quint8 inPopup;
        in >> a >> b >> title >> colour >> x >> y >> inPopup >> popup >> low >> high >> more;
        titles.push_back(title);
    }
    in >> n;
    rows.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CLapData& r = rows[static_cast<size_t>(i)];
        quint8 ms, red, green, blue, showMs, key;
        quint32 low, high;
        QString title;
        qint64 s1, s2, s3, s4;
        qint32 m1, m2, m3, m4;
        in >> ms >> red >> green >> blue >> low >> high >> title >> r.m_nKind >> s1 >> m1 >> s2 >> m2 >> s3 >> m3 >> s4 >>
            m4 >> r.m_strStepTitle >> r.m_nStepIndex >> r.m_nStepCount >> r.m_nCycleIndex >> r.m_nCycleCount >>
            r.m_nLapNumber >> r.m_dFrequency >> showMs >> r.m_strNote >> key;
        r.m_time = CMsTime(s1, m1);
        titles.push_back(title);
    }
}

void BM_QDataStreamWrite(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray bytes;
        bytes.reserve(SavedSheet().size());
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteStream(out);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_QDataStreamRead(benchmark::State& state)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteStream(out);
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
BENCHMARK(BM_QDataStreamWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create100Windows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    for (int type : {6, 7})
        WndFactory::Register(type, {[](int) { return new BenchToolWnd; }, {}, {}});
    g_history = new CHistoryContainer;
    RegisterHistoryStore(g_history);
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    SetDialogHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
