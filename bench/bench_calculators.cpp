// links: calculators
// The recalculation behind one keystroke of the molar-mass window (parse,
// mass, reduced and elemental formulas) and bulk unit conversion, on the
// data files the build generates beside the program.
#include "core/ConverterData.h"
#include "core/ElementDatabase.h"
#include "core/FormulaParser.h"
#include "core/HPANumber.h"

#include "common/CalcBenchData.h"

#include <benchmark/benchmark.h>
#include <QString>
#include <filesystem>
#include <vector>

namespace {

// Built once per process, but Load() runs on every call; each Recalculate calls it once, before
// its timed loop.
CElementDatabase& PeriodicTable()
{
    static CElementDatabase db(CalcBench::DataDir() + "/Molar Mass Calculator/Periodic Tables/Periodic Table (Default).elem");
    db.Load();
    return db;
}

void Recalculate(benchmark::State& state, const QString& formula)
{
    CFormulaParser parser;
    parser.SetDatabase(&PeriodicTable());
    // One untimed calculation first: a formula the parser refuses is reported as an error instead
    // of timing its failure path.
    if (!parser.Calculate(formula)) {
        state.SkipWithError("formula refused");
        return;
    }
    for (auto _ : state) {
        // Reset() sits inside the loop, so its cost is timed along with the parse and the mass.
        parser.Reset();
        benchmark::DoNotOptimize(parser.Calculate(formula));
        benchmark::DoNotOptimize(parser.MolarMass());
    }
    // The formula's length in UTF-16 code units, reported beside the time.
    state.counters["chars"] = static_cast<double>(formula.size());
}

void BM_Formula30Elements(benchmark::State& state)
{
    Recalculate(state, CalcBench::Formula30Elements());
}
BENCHMARK(BM_Formula30Elements)->Unit(benchmark::kMicrosecond);

void BM_Formula1000Chars(benchmark::State& state)
{
    Recalculate(state, CalcBench::Formula1000Chars());
}
BENCHMARK(BM_Formula1000Chars)->Unit(benchmark::kMicrosecond);

void BM_Convert100k(benchmark::State& state)
{
    CConverterData temperature(CalcBench::DataDir() + "/Converter Calculator/Temperature.conv");
    temperature.Load();
    int fahrenheit = -1, celsius = -1;
    // Indices into Units(), matched by exact name; the loop does not stop early, so the last match
    // wins if a name repeats.
    for (size_t i = 0; i < temperature.Units().size(); ++i) {
        if (temperature.Units()[i].name == QStringLiteral("degree Fahrenheit"))
            fahrenheit = static_cast<int>(i);
        if (temperature.Units()[i].name == QStringLiteral("degree Celsius"))
            celsius = static_cast<int>(i);
    }
    std::vector<CHPANumber> values(100000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = HPAFromUInt(static_cast<uint32_t>(i));
    for (auto _ : state) {
        for (const CHPANumber& v : values) {
            // A copy per value keeps the inputs the same across iterations, whatever Convert does
            // to its argument.
            CHPANumber x = v;
            benchmark::DoNotOptimize(temperature.Convert(x, fahrenheit, celsius));
            benchmark::DoNotOptimize(x);
        }
    }
    // Conversions counted across all iterations: 3 iterations give 3 × 100000 = 300000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Convert100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
