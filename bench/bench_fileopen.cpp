// links: app
// File > Open of a sheet of 100 count-down windows and 10 000 history rows,
// as the user opens it: the program's own Open command (its file dialog
// answered with the file), the real windows, to the last paint before the loop is quiet;
// against plain Qt doing the same visible work in the same run: reading the
// same records from a file with QDataStream, 100 framed panels with the
// fields of the program's windows, and the 10 000 rows in a QTreeWidget.
// Rounds alternate between the two (KESTRUM_BENCH_ROUNDS, 5 by default) and
// the medians are compared. Each is timed to its last paint before three
// quiet passes of the event loop. Offscreen by default; QT_QPA_PLATFORM=xcb with a
// DISPLAY (Xvfb) measures against a real X server.
#include "app/KestrumProgram.h"
#include "common/Median.h"
#include "common/ProgramInProcess.h"
#include "common/SheetRecords.h"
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
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 100;
constexpr int kRows = 10000;

int EnvInt(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Delivers what is pending until three passes of the event loop in a row
// paint nothing; the time of the last paint.
class Settler : public QObject {
public:
    Settler() { qApp->installEventFilter(this); }
    ~Settler() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType())
            m_painted = true;
        return QObject::eventFilter(o, e);
    }
    double SettleMs(const QElapsedTimer& clock)
    {
        qint64 last = clock.nsecsElapsed();
        for (int quiet = 0; quiet < 3;) {
            m_painted = false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (m_painted) {
                last = clock.nsecsElapsed();
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        return last / 1e6;
    }

private:
    bool m_painted = false;
};

// Lets what is pending finish before a round is timed.
void SettleFirst()
{
    QElapsedTimer clock;
    clock.start();
    Settler().SettleMs(clock);
}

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

// Opens the sheet through File > Open: the time from the command to the
// last paint, and the windows the open sheet holds.
double OpenSheet(int* windows)
{
    const Files& files = MadeFiles();
    ProgramInProcess program;
    if (!program.Ok())
        return -1;
    SettleFirst();
    const FileDialogHook old = SetFileDialogHook([&](const FileDialogRequest&) { return files.sheet; });
    Settler settler;
    QElapsedTimer clock;
    clock.start();
    program.Command(ID_FILE_OPEN);
    const double ms = settler.SettleMs(clock);
    SetFileDialogHook(old);
    *windows = program.Sheet() ? program.Sheet()->Collection().GetCount() : 0;
    return ms;
}

// --- plain Qt ------------------------------------------------------------------------------

// The records read, 100 framed panels with as many fields as the program's
// windows, and the rows in a tree, in one main window.
double OpenPlain()
{
    const Files& files = MadeFiles();
    QMainWindow window;
    window.resize(1600, 1000);
    window.show();
    SettleFirst();
    Settler settler;
    QElapsedTimer clock;
    clock.start();

    std::vector<CLapData> rows;
    std::vector<QString> titles;
    QFile f(files.stream);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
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
    return settler.SettleMs(clock);
}

void BM_FileOpen100WindowsAnd10000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> program, plain;
        int windows = 0;
        const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 5);
        for (int i = 0; i < rounds; ++i) {
            // Each goes first every other round.
            if (i % 2)
                plain.push_back(OpenPlain());
            program.push_back(OpenSheet(&windows));
            if (!(i % 2))
                plain.push_back(OpenPlain());
        }
        if (windows != kWindows) {
            state.SkipWithError("the sheet did not open with its windows");
            return;
        }
        const double p = Median(program), a = Median(plain);
        state.counters["ms"] = p;
        state.counters["anchor_ms"] = a;
        state.counters["ratio"] = a > 0 ? p / a : 0;
    }
}
BENCHMARK(BM_FileOpen100WindowsAnd10000Rows)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv); }
