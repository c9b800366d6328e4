// links: foundation quadmath
// The number engine beside libquadmath's __float128 on the same operands.
// Each pair (Engine/..., Quad/...) runs in the same process, so the ratio of
// their times is the figure to compare.
#include <benchmark/benchmark.h>
#include <quadmath.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/HPAMath.h"
#include "core/HPANumber.h"

namespace {

constexpr int kCount = 1024;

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

// Positive operands between 2^-lo and 2^hi.
struct Operands {
    std::vector<CHPANumber> a, b;
    std::vector<__float128> qa, qb;
    std::vector<std::string> text;
    Operands(int lo, int hi)
    {
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<int> ed(16383 - lo, 16383 + hi);
        for (int i = 0; i < kCount; ++i) {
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
            text.push_back(HPAToText(32, a.back(), 1));
        }
    }
};

const Operands& Wide()
{
    static const Operands ops(200, 200);
    return ops;
}

const Operands& Unit() // about 0.5 .. 4
{
    static const Operands ops(1, 1);
    return ops;
}

template <class F>
void RunEngine(benchmark::State& state, const Operands& ops, F f)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(ops.a[i], ops.b[i]));
        i = (i + 1) % kCount;
    }
}

template <class F>
void RunQuad(benchmark::State& state, const Operands& ops, F f)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(ops.qa[i], ops.qb[i]));
        i = (i + 1) % kCount;
    }
}

void Engine_Add(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPAAdd(a, b, 0); }); }
void Quad_Add(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a + b; }); }
void Engine_Multiply(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPAMultiply(a, b); }); }
void Quad_Multiply(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a * b; }); }
void Engine_Divide(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto b) { return HPADivide(a, b); }); }
void Quad_Divide(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto b) { return a / b; }); }
void Engine_Sqrt(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto) { return HPASqrt(a); }); }
void Quad_Sqrt(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto) { return sqrtq(a); }); }
void Engine_Exp(benchmark::State& s) { RunEngine(s, Unit(), [](auto a, auto) { return HPAExp(a); }); }
void Quad_Exp(benchmark::State& s) { RunQuad(s, Unit(), [](auto a, auto) { return expq(a); }); }
void Engine_Log(benchmark::State& s) { RunEngine(s, Wide(), [](auto a, auto) { return HPALog(a); }); }
void Quad_Log(benchmark::State& s) { RunQuad(s, Wide(), [](auto a, auto) { return logq(a); }); }
void Engine_Sin(benchmark::State& s) { RunEngine(s, Unit(), [](auto a, auto) { return HPASin(a); }); }
void Quad_Sin(benchmark::State& s) { RunQuad(s, Unit(), [](auto a, auto) { return sinq(a); }); }

void Engine_Parse(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HPAParseText(ops.text[i].c_str()));
        i = (i + 1) % kCount;
    }
}

void Quad_Parse(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strtoflt128(ops.text[i].c_str(), nullptr));
        i = (i + 1) % kCount;
    }
}

// 33 significant digits, scientific.
void Engine_Print(benchmark::State& state)
{
    const Operands& ops = Wide();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HPAToText(32, ops.a[i], 1));
        i = (i + 1) % kCount;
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
        i = (i + 1) % kCount;
    }
}

} // namespace

BENCHMARK(Engine_Add);
BENCHMARK(Quad_Add);
BENCHMARK(Engine_Multiply);
BENCHMARK(Quad_Multiply);
BENCHMARK(Engine_Divide);
BENCHMARK(Quad_Divide);
BENCHMARK(Engine_Sqrt);
BENCHMARK(Quad_Sqrt);
BENCHMARK(Engine_Exp);
BENCHMARK(Quad_Exp);
BENCHMARK(Engine_Log);
BENCHMARK(Quad_Log);
BENCHMARK(Engine_Sin);
BENCHMARK(Quad_Sin);
BENCHMARK(Engine_Parse);
BENCHMARK(Quad_Parse);
BENCHMARK(Engine_Print);
BENCHMARK(Quad_Print);

BENCHMARK_MAIN();
