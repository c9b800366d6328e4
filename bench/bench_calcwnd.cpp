// links: calculators
// One keystroke in a molar-mass window, from the key event to the repainted
// results and breakdown list, with a 30-element formula and with a
// 1000-character formula; on the data files the build generates.
#include "calculators/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "foundation/DrawKit.h"
#include "platform/system/KnownFolders.h"
#include "shell/WndLayout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

QString DataDir()
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return QString::fromStdString((exe.parent_path().parent_path() / "src" / "app").string());
}

struct Scene {
    CWnd top;
    CFormulaCalculatorWnd wnd;
    CFormulaCalculatorBar bar;

    Scene()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, DataDir());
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
    Keystroke(state, QStringLiteral("C6H12O6NaClKCa2Mg3FeCu4ZnSP2N3BrILiBeBF6AlSi2ArScTiVCrMnCo5Ni"));
}
BENCHMARK(BM_KeystrokeFormula30Elements)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFormula1000Chars(benchmark::State& state)
{
    QString formula;
    const QString piece = QStringLiteral("(CuSO4·5H2O)2Ca3(PO4)2[Fe(CN)6]3K4.");
    while (formula.size() + piece.size() <= 1000)
        formula += piece;
    while (formula.size() < 1000)
        formula += QLatin1Char('H');
    Keystroke(state, formula);
}
BENCHMARK(BM_KeystrokeFormula1000Chars)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
