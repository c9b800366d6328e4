// links: calculators widgets-main
// One keystroke in a molar-mass window, from the key event to the repainted
// results and breakdown list, with a 30-element formula and with a
// 1000-character formula; on the data files the build generates.
#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "foundation/DrawKit.h"
#include "platform/base/KnownFolders.h"
#include "shell/WndLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include "common/CalcBenchData.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

struct Scene {
    CWnd top;
    CFormulaCalculatorWnd wnd;
    CFormulaCalculatorBar bar;

    Scene()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, CalcBench::DataDir());
        if (!g_bKitInitialised) {
            InitGlobalFontsAndBrushes();
            InitFontMetrics();
        }
        top.Create(QStringLiteral("bench"), WS_OVERLAPPED | WS_CLIPCHILDREN, CRect(0, 0, 1000, 400), nullptr, 0);
        bar.Create(CRect(0, 0, 250, 400), &top, BAR_MOLAR_MASS);
        bar.ShowWindow(SW_SHOW);
        wnd.CreateToolWindow(&top, CRect(260, 10, 929, 10));
        wnd.SetExpandState(EXPAND_FULL);
        wnd.ShowWindow(SW_SHOW);
        top.ShowWindow(SW_SHOW);
        bar.SetTargetWnd(&wnd);
    }

    void Key(int key, const QString& text)
    {
        QLineEdit* edit = wnd.FormulaField()->GetLineEdit();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
        // The bar follows the window that typed (the sheet makes it current).
        bar.List().Update(&wnd);
        wnd.repaint();
        bar.List().repaint();
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

void Keystroke(benchmark::State& state, const QString& formula)
{
    Scene& s = TheScene();
    s.wnd.FormulaField()->SetWindowText(formula);
    s.wnd.FormulaField()->GetLineEdit()->setFocus();
    s.wnd.FormulaField()->GetLineEdit()->end(false);
    if (!s.wnd.Parser().ErrorText().isEmpty()) {
        state.SkipWithError("formula refused");
        return;
    }
    bool add = true;
    for (auto _ : state) {
        // Alternately types an "H" and takes it back: one keystroke each.
        if (add)
            s.Key(Qt::Key_H, QStringLiteral("H"));
        else
            s.Key(Qt::Key_Backspace, QString());
        add = !add;
        benchmark::DoNotOptimize(s.wnd.MolarMass());
    }
    state.counters["chars"] = static_cast<double>(formula.size());
    state.counters["rows"] = static_cast<double>(s.bar.List().GetRowCount());
}

void BM_KeystrokeFormula30Elements(benchmark::State& state)
{
    Keystroke(state, CalcBench::Formula30Elements());
}
BENCHMARK(BM_KeystrokeFormula30Elements)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFormula1000Chars(benchmark::State& state)
{
    Keystroke(state, CalcBench::Formula1000Chars());
}
BENCHMARK(BM_KeystrokeFormula1000Chars)->Unit(benchmark::kMillisecond);

} // namespace
