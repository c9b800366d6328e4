// The main of every benchmark that draws or builds windows: Qt's offscreen
// platform, the process-wide fonts and brushes, then Google Benchmark.
#include "foundation/DrawKit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitGlobalFontsAndBrushes();
    InitFontMetrics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
