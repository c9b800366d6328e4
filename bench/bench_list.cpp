// links: controls widgets-main
// A list of 10 000 rows: inserting every row at its place by title, re-sorting
// by a column, and painting one screen, each beside a QTreeWidget doing the
// same in the same run.
#include "controls/KestrumListCtrl.h"
#include "foundation/DrawKit.h"

#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRows = 10000;

// Titles in a shuffled order: numbered ones ("123) Timer 45") and plain ones.
const QStringList& Titles()
{
    // The titles are built once and cached. The generator has a fixed seed, so every run and both
    // widgets get the same shuffled order. About one title in three (where rng() % 3 == 0) becomes
    // an "Alarm" title. Appending i keeps every title distinct.
    static const QStringList titles = [] {
        QStringList out;
        std::mt19937 rng(12345);
        for (int i = 0; i < kRows; ++i) {
            if (rng() % 3 == 0)
                out << QStringLiteral("Alarm %1 %2").arg(rng() % 5000).arg(i);
            else
                out << QStringLiteral("%1) Timer %2").arg(rng() % 2000).arg(i);
        }
        return out;
    }();
    return titles;
}

// Rows sorted by their second cell.
class BenchList : public CKestrumListCtrl {
public:
    // CompareRows sorts by cells[1], which RowFor fills with the title. The list's sort therefore
    // matches the tree's sort on its Name column.
    int CompareRows(int a, int b) override
    {
        const int r = QString::compare(GetEntry(a).m_cells[1], GetEntry(b).m_cells[1]);
        // QString::compare may return any negative or positive number, for example -5. This line
        // folds that into -1, 0 or 1.
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
};

const CListColumn kColumns[3] = {
    {60, QStringLiteral("On"), LCF_CHECK},
    {200, QStringLiteral("Name"), LCF_SORTABLE},
    {140, QStringLiteral("Time"), LCF_SORTABLE | LCF_RIGHT},
};

CKestrumListEntry RowFor(int i)
{
    CKestrumListEntry e(3);
    e.m_strTitle = Titles()[i];
    // Odd rows get "C" and even rows get "U". This matches ItemFor, which checks the box for odd
    // i.
    e.m_cells[0] = i % 2 ? QStringLiteral("C") : QStringLiteral("U");
    e.m_cells[1] = Titles()[i];
    // Formats i as minutes and two-digit seconds. For example, i = 125 gives 125 / 60 = 2 and 125
    // % 60 = 5, padded to "2:05".
    e.m_cells[2] = QStringLiteral("%1:%2").arg(i / 60).arg(i % 60, 2, 10, QLatin1Char('0'));
    return e;
}

std::unique_ptr<BenchList> MakeList()
{
    auto list = std::make_unique<BenchList>();
    list->m_bScrollsItself = 1;
    list->SetTitle(QStringLiteral("Timers"));
    list->SetColumnCount(3);
    list->SetColumns(kColumns);
    list->Create(QStringLiteral("Timers"), WS_OVERLAPPED, CRect(0, 0, 420, 640), nullptr, 0);
    list->m_nFixedHeight = 600;
    list->ShowWindow(SW_SHOW);
    return list;
}

std::unique_ptr<QTreeWidget> MakeTree()
{
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(3);
    tree->setHeaderLabels({QStringLiteral("On"), QStringLiteral("Name"), QStringLiteral("Time")});
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->resize(420, 640);
    tree->show();
    return tree;
}

QTreeWidgetItem* ItemFor(int i)
{
    auto* item = new QTreeWidgetItem;
    item->setCheckState(0, i % 2 ? Qt::Checked : Qt::Unchecked);
    item->setText(1, Titles()[i]);
    // The time cell comes from RowFor, so the tree shows exactly the text the list does.
    const CKestrumListEntry e = RowFor(i);
    item->setText(2, e.m_cells[2]);
    return item;
}

void BM_KestrumList_SortedInsert(benchmark::State& state)
{
    auto list = MakeList();
    // Clearing runs with the timer paused. Each iteration starts empty and times only the 10 000
    // inserts.
    for (auto _ : state) {
        state.PauseTiming();
        list->DeleteAllEntries(1);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i)
            list->InsertEntry(-1, RowFor(i), 0);
    }
}

void BM_QTreeWidget_SortedInsert(benchmark::State& state)
{
    auto tree = MakeTree();
    // With sorting on by column 1, the tree keeps its rows in name order. This matches the list's
    // insert by title.
    tree->setSortingEnabled(true);
    tree->sortByColumn(1, Qt::AscendingOrder);
    for (auto _ : state) {
        state.PauseTiming();
        tree->clear();
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i)
            tree->addTopLevelItem(ItemFor(i));
        // The tree sorts what was added on its next look at its items.
        benchmark::DoNotOptimize(tree->topLevelItem(0));
    }
}

void BM_KestrumList_Resort(benchmark::State& state)
{
    auto list = MakeList();
    for (int i = 0; i < kRows; ++i)
        list->InsertEntry(-2, RowFor(i), 0);
    // The direction flips before every sort, so each iteration reverses an already sorted list.
    // The first pass, starting from 1, sorts descending.
    int ascending = 1;
    for (auto _ : state) {
        ascending = !ascending;
        list->SetAscending(ascending);
        list->Sort(1, 1);
    }
}

void BM_QTreeWidget_Resort(benchmark::State& state)
{
    auto tree = MakeTree();
    for (int i = 0; i < kRows; ++i)
        tree->addTopLevelItem(ItemFor(i));
    // This toggles the same way as the list benchmark, starting descending, so both widgets do the
    // same work per iteration.
    bool ascending = true;
    for (auto _ : state) {
        ascending = !ascending;
        tree->sortItems(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void BM_KestrumList_PaintScreen(benchmark::State& state)
{
    auto list = MakeList();
    for (int i = 0; i < kRows; ++i)
        list->InsertEntry(-2, RowFor(i), 0);
    // Scrolling to row 5000 makes the painted screen show rows from the middle of the list.
    list->ScrollToRow(kRows / 2, 1, 0);
    // One image sized to the widget is reused, so only render is timed.
    QImage screen(list->size(), QImage::Format_RGB32);
    for (auto _ : state)
        list->render(&screen);
}

void BM_QTreeWidget_PaintScreen(benchmark::State& state)
{
    auto tree = MakeTree();
    for (int i = 0; i < kRows; ++i)
        tree->addTopLevelItem(ItemFor(i));
    // The tree is scrolled to the same middle row as the list, so both paint comparable screens.
    tree->scrollToItem(tree->topLevelItem(kRows / 2));
    QImage screen(tree->size(), QImage::Format_RGB32);
    for (auto _ : state)
        tree->render(&screen);
}

} // namespace

// All six benchmarks report in milliseconds, so each widget's time sits directly beside the
// other's.
BENCHMARK(BM_KestrumList_SortedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidget_SortedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrumList_Resort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidget_Resort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KestrumList_PaintScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidget_PaintScreen)->Unit(benchmark::kMillisecond);

