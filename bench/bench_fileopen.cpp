// links: app xinput
// File > Open of a sheet of 100 count-down windows and 10 000 history rows
// (saved by the program in a narrower main window, as a sheet made on another
// screen, so that the open lays its windows out in longer rows), as the user
// opens it: the program's own Open command (its file dialog
// answered with the file), the real windows, to the last paint the user
// sees; against plain Qt doing the same visible work in the same run: reading
// the same records from a file with QDataStream, 100 framed panels with the
// fields of the program's windows, and the 10 000 rows in a QTreeWidget.
// Rounds alternate between the two (KESTRUM_BENCH_ROUNDS, 5 by default) and
// the medians are compared. On an X server (QT_QPA_PLATFORM=xcb with a
// DISPLAY, a private Xvfb) each is timed to the last drawing that reaches the
// server's screen (its DAMAGE reports) before a second in which nothing but
// single lines of text (the status bar's clock) is drawn; the first such
// drawing is given as well. Offscreen, to the last paint before the same
// quiet second. KESTRUM_BENCH_DAMAGE=1 prints each drawing the server reports.
#include "app/KestrumProgram.h"
#include "common/EnvInt.h"
#include "common/Median.h"
#include "common/ProgramInProcess.h"
#include "common/SheetRecords.h"
#include "common/XServerDamage.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "platform/framework/Doc.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/SheetHistory.h"
#include "shell/WimbrellTimerApp.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QPaintEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 100;
constexpr int kRows = 10000;

constexpr int64_t kMs = 1'000'000;
constexpr int kQuietMs = 1000; // the layout may move windows a few tenths after the first picture
constexpr int kCapMs = 15000;

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The screen's drawing reports, when there is an X server to report them.
XServerDamage* Damage()
{
    static std::unique_ptr<XServerDamage> damage = XServerDamage::Open();
    return damage.get();
}

// A paint of single lines of text only (the status bar's clock shows tenths
// of a second and repaints on a still screen).
bool IsTextLine(const QRegion& region)
{
    for (const QRect& r : region)
        if (r.height() > 24 || r.width() > 200)
            return false;
    return true;
}

struct Timing {
    double firstMs = -1; // to the first paint
    double lastMs = -1;  // to the last paint before a quiet second
};

// Runs the event loop until nothing larger than a line of text has been
// painted (in the process and, with an X server, on its screen) for a
// second; the times of the first and the last paint from `t0`, at the
// screen when there is one.
class Settler : public QObject {
public:
    Settler() { qApp->installEventFilter(this); }
    ~Settler() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && !IsTextLine(static_cast<QPaintEvent*>(e)->region())) {
            m_lastPaint = SteadyNs();
            if (!m_firstPaint)
                m_firstPaint = m_lastPaint;
        }
        return QObject::eventFilter(o, e);
    }
    Timing Settle(int64_t t0)
    {
        XServerDamage* damage = Damage();
        int64_t firstDamage = 0;
        const int64_t damageBefore = damage ? damage->LastLargeNs() : 0;
        QTimer wake; // the loop looks at the clock at least this often
        wake.start(5);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            const int64_t now = SteadyNs();
            int64_t last = std::max(t0, m_lastPaint);
            if (damage) {
                const int64_t d = damage->LastLargeNs();
                if (d != damageBefore) {
                    last = std::max(last, d);
                    if (!firstDamage)
                        firstDamage = d;
                }
            }
            if (now - last >= kQuietMs * kMs || now - t0 > kCapMs * kMs)
                break;
        }
        Timing t;
        if (damage) {
            const int64_t d = damage->LastLargeNs();
            if (d != damageBefore && d > t0) {
                t.firstMs = (firstDamage - t0) / 1e6;
                t.lastMs = (d - t0) / 1e6;
            }
        } else if (m_lastPaint > t0) {
            t.firstMs = (m_firstPaint - t0) / 1e6;
            t.lastMs = (m_lastPaint - t0) / 1e6;
        }
        return t;
    }

private:
    int64_t m_firstPaint = 0;
    int64_t m_lastPaint = 0;
};

// Lets what is pending finish before a round is timed.
void SettleFirst() { Settler().Settle(SteadyNs()); }

// The widgets under a window that the user sees and reads: every visible one.
int VisibleFields(const QWidget* window)
{
    int n = 0;
    for (const QWidget* w : window->findChildren<QWidget*>())
        n += w->isVisibleTo(window) ? 1 : 0;
    return n;
}

struct Files {
    QTemporaryDir dir;
    QString sheet;
    QString stream;
    std::vector<int> fields; // per window of the sheet
};

// The sheet, saved by the program itself, and the same records in a
// QDataStream file.
const Files& MadeFiles()
{
    static Files files;
    if (!files.sheet.isEmpty())
        return files;
    files.sheet = files.dir.filePath("hundred.kest");
    files.stream = files.dir.filePath("hundred.bin");
    {
        ProgramInProcess program;
        program.Command(ID_ADD_LEFT_100);
        CKestrumSheetView* view = program.Sheet();
        // Saved once the windows have slid into their places, as a user's
        // saved sheet holds them, in a narrower main window than the one
        // that opens it (a sheet made on another screen): the open lays the
        // windows out in rows of another length.
        auto settle = [view] {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 300 || (view->IsAnimating() && waited.elapsed() < 10000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        settle();
        if (CMainFrame* frame = program.Frame(); frame && frame->isMaximized())
            frame->showNormal();
        program.Frame()->resize(1000, 900);
        settle();
        auto* store = dynamic_cast<CHistoryContainer*>(GetSheetHistoryStore());
        CHistoryListCtrl* list = store ? store->FindList(view) : nullptr;
        const auto& windows = view->Collection().GetWindows();
        if (list && windows.size() == size_t(kWindows)) {
            for (int i = 0; i < kRows; ++i)
                list->AddEntry(windows[size_t(i % kWindows)], RowRecord(i), -2, 0, nullptr);
        }
        for (CBaseWnd* w : windows)
            files.fields.push_back(VisibleFields(w));
        view->GetDocument()->OnSaveDocument(files.sheet);
    }
    QFile f(files.stream);
    if (f.open(QIODevice::WriteOnly)) {
        QDataStream out(&f);
        WriteStream(out, kWindows, kRows);
    }
    return files;
}

// --- the program ---------------------------------------------------------------------------

// Opens the sheet through File > Open: the times from the command to the
// first and the last paint, and the windows the open sheet holds.
Timing OpenSheet(int* windows)
{
    const Files& files = MadeFiles();
    ProgramInProcess program;
    if (!program.Ok())
        return {};
    SettleFirst();
    const FileDialogHook old = SetFileDialogHook([&](const FileDialogRequest&) { return files.sheet; });
    Settler settler;
    const int64_t t0 = SteadyNs();
    program.Command(ID_FILE_OPEN);
    const Timing ms = settler.Settle(t0);
    SetFileDialogHook(old);
    *windows = program.Sheet() ? program.Sheet()->Collection().GetCount() : 0;
    return ms;
}

// --- plain Qt ------------------------------------------------------------------------------

// The records read, 100 framed panels with as many fields as the program's
// windows, and the rows in a tree, in one main window.
Timing OpenPlain()
{
    const Files& files = MadeFiles();
    QMainWindow window;
    window.resize(1600, 1000);
    window.show();
    SettleFirst();
    Settler settler;
    const int64_t t0 = SteadyNs();

    std::vector<CLapData> rows;
    std::vector<QString> titles;
    QFile f(files.stream);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&f);
    ReadStream(in, rows, titles);

    auto* split = new QSplitter(&window);
    auto* area = new QScrollArea(split);
    area->setWidgetResizable(true);
    auto* content = new QWidget(area);
    auto* grid = new QGridLayout(content);
    for (int i = 0; i < kWindows; ++i) {
        auto* panel = new QFrame(content);
        panel->setFrameShape(QFrame::Box);
        panel->setFixedSize(331, 102);
        auto* lines = new QGridLayout(panel);
        const int fields = files.fields.empty() ? 3 : files.fields[size_t(i) % files.fields.size()];
        for (int k = 0; k < fields; ++k)
            lines->addWidget(new QLineEdit(titles[size_t(i)], panel), k / 4, k % 4);
        grid->addWidget(panel, i / 4, i % 4);
    }
    area->setWidget(content);
    auto* tree = new QTreeWidget(split);
    tree->setColumnCount(7);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const CLapData& d = rows[r];
        items.append(new QTreeWidgetItem(QStringList{titles[size_t(kWindows) + r], QString::number(d.m_time.seconds),
                                                     QString::number(d.m_nLapNumber), QString::number(d.m_dFrequency),
                                                     QString::number(d.m_nStepIndex), d.m_strStepTitle, d.m_strNote}));
    }
    tree->addTopLevelItems(items);
    window.setCentralWidget(split);
    return settler.Settle(t0);
}

void BM_FileOpen100WindowsAnd10000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Timing> program, plain;
        int windows = 0;
        const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 5);
        for (int i = 0; i < rounds; ++i) {
            // Each goes first every other round.
            if (i % 2)
                plain.push_back(OpenPlain());
            program.push_back(OpenSheet(&windows));
            if (!(i % 2))
                plain.push_back(OpenPlain());
            std::fprintf(stderr, "round %d: program %.0f ms (first %.0f), plain %.0f ms (first %.0f)\n", i + 1,
                         program.back().lastMs, program.back().firstMs, plain.back().lastMs, plain.back().firstMs);
        }
        if (windows != kWindows) {
            state.SkipWithError("the sheet did not open with its windows");
            return;
        }
        auto median = [](const std::vector<Timing>& v, double Timing::*field) {
            std::vector<double> x;
            for (const Timing& t : v)
                x.push_back(t.*field);
            return Median(x);
        };
        const double p = median(program, &Timing::lastMs), a = median(plain, &Timing::lastMs);
        const double pf = median(program, &Timing::firstMs), af = median(plain, &Timing::firstMs);
        state.counters["ms"] = p;
        state.counters["anchor_ms"] = a;
        state.counters["ratio"] = a > 0 ? p / a : 0;
        state.counters["first_ms"] = pf;
        state.counters["anchor_first_ms"] = af;
        state.counters["first_ratio"] = af > 0 ? pf / af : 0;
        state.counters["at_x_server"] = Damage() ? 1 : 0;
    }
}
BENCHMARK(BM_FileOpen100WindowsAnd10000Rows)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv); }
