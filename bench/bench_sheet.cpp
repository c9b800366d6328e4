// links: shell widgets-main
// A sheet of 100 tool windows: one full re-layout of the arrangement, one
// animation tick with all 100 windows moving, and one repaint of the visible
// canvas. Each should stay well inside a 16 ms frame. For comparison: the
// repaint of the whole view (with its scroll bars), of the empty view, and a
// render of the view into an image.
#include "../tests/shell/SheetTestHost.h"

#include "foundation/DrawKit.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// A sheet 1400 x 900 with 100 windows: timers (one column) and calculators
// (two columns) mixed, laid out and standing on their places.
std::unique_ptr<TestSheet> MakeSheet(int count = 100)
{
    auto sheet = std::make_unique<TestSheet>();
    sheet->Open(1400, 900);
    sheet->m_animateNew = false;
    for (int i = 0; i < count; ++i) {
        const bool timer = i % 3 != 0;
        sheet->AddWindow(timer ? WT_TIMER : WT_MOLARITY, timer ? 1 + i % 3 : 0, {}, nullptr);
    }
    sheet->UpdateScrollSizes(nullptr, false);
    return sheet;
}

struct Classes {
    TestWindowClasses classes;
};

void BM_Sheet_FullLayout(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet();
    for (auto _ : state)
        sheet->m_arranger.Layout(true);
    state.counters["windows"] = sheet->m_arranger.GetCount();
}

void BM_Sheet_AnimationTickAllMoving(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet();
    std::vector<CAnimatedWindow*> entries;
    for (CArrangeSlot* s = sheet->m_arranger.GetFirst(); s; s = s->next)
        entries.push_back(s->entry);
    int k = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Every window halfway along a 300 px move towards its place.
        for (CAnimatedWindow* e : entries) {
            e->m_start = e->m_target + CSize(0, 300);
            e->m_delta = e->m_target - e->m_start;
            e->m_bArrived = false;
            e->m_bNeedsMove = true;
            e->m_nCurStep = k;
            e->GetWindow()->move(e->m_start.ToQPoint());
        }
        sheet->m_arranger.ClearMoving();
        sheet->m_arranger.MoveAllToMoving();
        for (CAnimatedWindow* e : entries)
            e->m_nCurStep = k;
        k = k % 9 + 1;
        state.ResumeTiming();
        sheet->m_arranger.AnimateStep();
    }
    state.counters["moving"] = static_cast<double>(entries.size());
}

void BM_Sheet_RepaintVisibleCanvas(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet();
    sheet->show();
    sheet->ScrollToPosition(CPoint(0, 1000));
    QApplication::processEvents();
    int visible = 0;
    const CRect client = SheetClientRect(sheet.get());
    for (CBaseWnd* w : sheet->m_collection.GetWindows()) {
        const QRect onView(w->mapTo(sheet.get(), QPoint(0, 0)), w->size());
        visible += onView.intersects(client.ToQRect());
    }
    // The canvas (the windows' parent, clipped to the view's client area)
    // invalid, painted now into the window's backing store.
    QWidget* canvas = sheet->ChildContainer();
    for (auto _ : state)
        canvas->repaint();
    state.counters["visible"] = visible;
}

// The whole view with its two scroll bars.
void BM_Sheet_RepaintWholeView(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet();
    sheet->show();
    sheet->ScrollToPosition(CPoint(0, 1000));
    QApplication::processEvents();
    for (auto _ : state)
        sheet->repaint();
}

// The empty view, for comparison: what the view itself costs.
void BM_Sheet_RepaintEmptyCanvas(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet(0);
    sheet->show();
    QApplication::processEvents();
    for (auto _ : state)
        sheet->repaint();
}

// The same into a picture of the view (what a screenshot or print takes).
void BM_Sheet_RenderVisibleCanvasToImage(benchmark::State& state)
{
    Classes c;
    auto sheet = MakeSheet();
    sheet->show();
    sheet->ScrollToPosition(CPoint(0, 1000));
    QApplication::processEvents();
    QImage screen(sheet->size(), QImage::Format_RGB32);
    for (auto _ : state)
        sheet->render(&screen);
}

} // namespace

BENCHMARK(BM_Sheet_FullLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sheet_AnimationTickAllMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sheet_RepaintVisibleCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sheet_RepaintWholeView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sheet_RepaintEmptyCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sheet_RenderVisibleCanvasToImage)->Unit(benchmark::kMicrosecond);

