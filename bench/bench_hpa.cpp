// links: core quadmath mpfr gmp
// The number engine beside libquadmath's __float128 and MPFR at 113 bits on
// the same operands. Each group (Engine/..., Quad/..., Mpfr/...) runs in the
// same process, so the ratio of their times is the figure to compare; the
// table at the end gives it (medians of KESTRUM_BENCH_ROUNDS runs).
// Most routines cycle through 1,024 operand pairs. A branch predictor learns
// the paths a routine takes for that many pairs, which flatters code that
// branches on its operands; the ...Fresh division and square root run the
// same work on 65,536 pairs, too many to learn, as a user's operands come; the
// ...Chained division makes each division wait for the one before.
#include <benchmark/benchmark.h>
#include <mpfr.h>
#include <quadmath.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/HPAMath.h"
#include "core/HPANumber.h"

namespace {

constexpr int kCount = 1024;
constexpr int kFreshCount = 65536;

__float128 ToF128(const CHPANumber& a)
{
    unsigned __int128 m = 0;
    for (int i = 1; i < 8; ++i)
        m = (m << 16) | a.w[i];
    const unsigned __int128 bits =
        (static_cast<unsigned __int128>(a.w[0]) << 112) | ((m << 1) & ((static_cast<unsigned __int128>(1) << 112) - 1));
    __float128 r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

constexpr mpfr_prec_t kMpfrBits = 113;

// The same value in MPFR (exact: 112 bits fit in 113).
void ToMpfr(const CHPANumber& a, mpfr_ptr out)
{
    uint64_t hi = 0, lo = 0;
    for (int i = 1; i < 4; ++i)
        hi = (hi << 16) | a.w[i];
    for (int i = 4; i < 8; ++i)
        lo = (lo << 16) | a.w[i];
    const long e = long(a.w[0] & 0x7fff) - 16383;
    mpfr_t low;
    mpfr_init2(low, kMpfrBits);
    mpfr_set_uj_2exp(out, hi, e - 47, MPFR_RNDZ);
    mpfr_set_uj_2exp(low, lo, e - 111, MPFR_RNDZ);
    mpfr_add(out, out, low, MPFR_RNDZ);
    mpfr_clear(low);
    if (a.w[0] & 0x8000)
        mpfr_neg(out, out, MPFR_RNDZ);
}

// Positive operands between 2^-lo and 2^hi.
struct Operands {
    std::vector<CHPANumber> a, b;
    std::vector<__float128> qa, qb;
    std::vector<__mpfr_struct> ma, mb;
    std::vector<std::string> text;
    Operands(int lo, int hi, int count = kCount) : ma(size_t(count)), mb(size_t(count))
    {
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<int> ed(16383 - lo, 16383 + hi);
        for (int i = 0; i < count; ++i) {
            for (auto* v : {&a, &b}) {
                CHPANumber x;
                x.w[0] = uint16_t(ed(rng));
                const uint64_t r1 = rng(), r2 = rng();
                for (int k = 0; k < 4; ++k)
                    x.w[1 + k] = uint16_t(r1 >> (16 * k));
                for (int k = 0; k < 3; ++k)
                    x.w[5 + k] = uint16_t(r2 >> (16 * k));
                x.w[1] |= 0x8000;
                v->push_back(x);
            }
            qa.push_back(ToF128(a.back()));
            qb.push_back(ToF128(b.back()));
            mpfr_init2(&ma[size_t(i)], kMpfrBits);
            mpfr_init2(&mb[size_t(i)], kMpfrBits);
            ToMpfr(a.back(), &ma[size_t(i)]);
            ToMpfr(b.back(), &mb[size_t(i)]);
            text.push_back(HPAToText(32, a.back(), 1));
        }
    }
};

const Operands& Wide()
{
    static const Operands ops(200, 200);
    return ops;
}

const Operands& WideFresh()
{
    static const Operands ops(200, 200, kFreshCount);
    return ops;
}

const Operands& Unit() // about 0.5 .. 4
{
    static const Operands ops(1, 1);
    return ops;
}

// The next operand pair, wrapping round without an integer division: the
// loop's own division would share the divider with the routines measured.
inline size_t NextIndex(size_t i, size_t count) { return i + 1 == count ? 0 : i + 1; }

// Keeps a result where its routine returns it: the engine's in two integer
// registers, __float128 in a vector register. Taking either through memory
// costs the two differently: the engine's halves stored apart and read back
// as one 16-byte copy wait for both stores to reach the cache.
inline void Keep(const CHPANumber& r)
{
    uint64_t front, back;
    std::memcpy(&front, &r.w[0], 8);
    std::memcpy(&back, &r.w[4], 8);
    asm volatile("" : "+r"(front), "+r"(back));
}

inline void Keep(__float128 q) { asm volatile("" : "+x"(q)); }

template <class F>
void RunEngine(benchmark::State& state, const Operands& ops, F f)
{
    size_t i = 0;
    for (auto _ : state) {
        Keep(f(ops.a[i], ops.b[i]));
        i = NextIndex(i, ops.a.size());
    }
}

template <class F>
void RunQuad(benchmark::State& state, const Operands& ops, F f)
{
    size_t i = 0;
    for (auto _ : state) {
        Keep(f(ops.qa[i], ops.qb[i]));
        i = NextIndex(i, ops.qa.size());
    }
}

// MPFR writes into a result made once, rounding toward zero as the engine
// truncates.
template <class F>
void RunMpfr(benchmark::State& state, const Operands& ops, F f)
{
    mpfr_t r;
    mpfr_init2(r, kMpfrBits);
    size_t i = 0;
    for (auto _ : state) {
        f(r, &ops.ma[i], &ops.mb[i]);
        benchmark::DoNotOptimize(r);
        i = NextIndex(i, ops.ma.size());
    }
    mpfr_clear(r);
}

void Engine_Add(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPAAdd(a, b, 0); }); }
void Quad_Add(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a + b; }); }
void Engine_Multiply(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPAMultiply(a, b); }); }
void Quad_Multiply(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a * b; }); }
void Engine_Divide(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPADivide(a, b); }); }
void Quad_Divide(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a / b; }); }
void Mpfr_Divide(benchmark::State& s)
{
    RunMpfr(s, Wide(), [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_div(r, a, b, MPFR_RNDZ); });
}
void Engine_DivideFresh(benchmark::State& s)
{
    RunEngine(s, WideFresh(), [](auto a, auto b) { return HPADivide(a, b); });
}
void Quad_DivideFresh(benchmark::State& s) { RunQuad(s, WideFresh(), [](auto a, auto b) { return a / b; }); }
void Mpfr_DivideFresh(benchmark::State& s)
{
    RunMpfr(s, WideFresh(), [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { mpfr_div(r, a, b, MPFR_RNDZ); });
}
// Each division's dividend takes the last bit of the quotient before it, so
// that each waits for the last, as in a calculation where one result feeds
// the next (the sine's continued fraction, a chain of unit conversions).
// The other rows let consecutive divisions overlap in the processor.
void Engine_DivideChained(benchmark::State& state)
{
    const Operands& ops = Wide();
    CHPANumber last{};
    size_t i = 0;
    for (auto _ : state) {
        CHPANumber a = ops.a[i];
        a.w[7] ^= last.w[7] & 1;
        last = HPADivide(a, ops.b[i]);
        benchmark::DoNotOptimize(last);
        i = NextIndex(i, ops.a.size());
    }
}
void Quad_DivideChained(benchmark::State& state)
{
    const Operands& ops = Wide();
    unsigned __int128 last = 0;
    size_t i = 0;
    for (auto _ : state) {
        unsigned __int128 bits;
        std::memcpy(&bits, &ops.qa[i], sizeof bits);
        bits ^= last & 1;
        __float128 a;
        std::memcpy(&a, &bits, sizeof a);
        const __float128 q = a / ops.qb[i];
        std::memcpy(&last, &q, sizeof last);
        benchmark::DoNotOptimize(last);
        i = NextIndex(i, ops.qa.size());
    }
}
void Engine_Sqrt(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto) { return HPASqrt(a); }); }
void Quad_Sqrt(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto) { return sqrtq(a); }); }
void Mpfr_Sqrt(benchmark::State& s)
{
    RunMpfr(s, Wide(), [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr) { mpfr_sqrt(r, a, MPFR_RNDZ); });
}
void Engine_SqrtFresh(benchmark::State& s) { RunEngine(s, WideFresh(), [](auto a, auto) { return HPASqrt(a); }); }
void Quad_SqrtFresh(benchmark::State& s) { RunQuad(s, WideFresh(), [](auto a, auto) { return sqrtq(a); }); }
void Mpfr_SqrtFresh(benchmark::State& s)
{
    RunMpfr(s, WideFresh(), [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr) { mpfr_sqrt(r, a, MPFR_RNDZ); });
}
void Engine_Exp(benchmark::State& s) { RunEngine(s, Unit(), [](auto a, auto) { return HPAExp(a); }); }
void Quad_Exp(benchmark::State& s) { RunQuad(s, Unit(), [](auto a, auto) { return expq(a); }); }
void Engine_Log(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto) { return HPALog(a); }); }
void Quad_Log(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto) { return logq(a); }); }
void Engine_Sin(benchmark::State& s) { RunEngine(s, Unit(), [](auto a, auto) { return HPASin(a); }); }
void Quad_Sin(benchmark::State& s) { RunQuad(s, Unit(), [](auto a, auto) { return sinq(a); }); }
void Mpfr_Sin(benchmark::State& s)
{
    RunMpfr(s, Unit(), [](mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr) { mpfr_sin(r, a, MPFR_RNDZ); });
}

void Engine_Parse(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HPAParseText(ops.text[i].c_str()));
        i = NextIndex(i, kCount);
    }
}

void Quad_Parse(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strtoflt128(ops.text[i].c_str(), nullptr));
        i = NextIndex(i, kCount);
    }
}

// 33 significant digits, scientific.
void Engine_Print(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HPAToText(32, ops.a[i], 1));
        i = NextIndex(i, kCount);
    }
}

void Quad_Print(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    char buf[128];
    for (auto _ : state) {
        // An owned string, as the engine returns.
        const int n = quadmath_snprintf(buf, sizeof buf, "%.32Qe", ops.qa[i]);
        benchmark::DoNotOptimize(std::string(buf, size_t(n)));
        i = NextIndex(i, kCount);
    }
}

} // namespace

BENCHMARK(Engine_Add);
BENCHMARK(Quad_Add);
BENCHMARK(Engine_Multiply);
BENCHMARK(Quad_Multiply);
BENCHMARK(Engine_Divide);
BENCHMARK(Quad_Divide);
BENCHMARK(Mpfr_Divide);
BENCHMARK(Engine_DivideFresh);
BENCHMARK(Quad_DivideFresh);
BENCHMARK(Mpfr_DivideFresh);
BENCHMARK(Engine_DivideChained);
BENCHMARK(Quad_DivideChained);
BENCHMARK(Engine_Sqrt);
BENCHMARK(Quad_Sqrt);
BENCHMARK(Mpfr_Sqrt);
BENCHMARK(Engine_SqrtFresh);
BENCHMARK(Quad_SqrtFresh);
BENCHMARK(Mpfr_SqrtFresh);
BENCHMARK(Engine_Exp);
BENCHMARK(Quad_Exp);
BENCHMARK(Engine_Log);
BENCHMARK(Quad_Log);
BENCHMARK(Engine_Sin);
BENCHMARK(Quad_Sin);
BENCHMARK(Mpfr_Sin);
BENCHMARK(Engine_Parse);
BENCHMARK(Quad_Parse);
BENCHMARK(Engine_Print);
BENCHMARK(Quad_Print);

namespace {

// The medians, and at the end each engine routine's median over its peers'.
class MedianTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                m_median[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nengine median / peer median (CPU time)\n");
        for (const auto& [name, time] : m_median) {
            if (name.rfind("Engine_", 0) != 0)
                continue;
            const std::string op = name.substr(7);
            std::printf("%-10s", op.c_str());
            for (const auto& [prefix, peer] : {std::pair{"Quad_", "libquadmath"}, std::pair{"Mpfr_", "MPFR-113"}}) {
                const auto it = m_median.find(prefix + op);
                if (it != m_median.end() && it->second > 0)
                    std::printf("  %s %.2fx", peer, time / it->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> m_median;
};

} // namespace

// KESTRUM_BENCH_ROUNDS (5 by default) runs of every benchmark, all of them
// interleaved at random so that a change in the machine's load falls on the
// engine and its peers alike; the medians are compared. Flags given on the
// command line come later and win.
int main(int argc, char** argv)
{
    const char* env = std::getenv("KESTRUM_BENCH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(rounds);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions.data(), interleave.data(), aggregates.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // The table is added to the console's output only, not to another format.
    bool console = true;
    for (int i = 1; i < argc; ++i)
        console = console && std::string(argv[i]).rfind("--benchmark_format", 0) != 0;
    MedianTable table;
    if (console)
        benchmark::RunSpecifiedBenchmarks(&table);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
