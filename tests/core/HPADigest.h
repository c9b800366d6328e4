#pragma once
// Digests of the engine's results over fixed pseudo-random operands of every
// kind: one 64-bit digest per routine, folding in each result's words and
// the error code the call left. A single changed bit of any result changes
// the digest, so a faster routine that keeps every bit keeps the digests.
#include <cstdint>
#include <random>
#include <string>

#include "core/HPAMath.h"
#include "core/HPANumber.h"

namespace HPADigest {

// Operands: random mantissas at unit, moderate and any exponents, zeros (also
// with an exponent word and a sign), the smallest and largest values, powers
// of two, values one or a few units from 1, small integers, infinities, the
// NaN pattern and mantissas without their leading bit. Only the generator's
// raw output is used, which is the same on every platform.
inline CHPANumber Operand(std::mt19937_64& rng)
{
    const uint64_t k = rng(), m1 = rng(), m2 = rng();
    CHPANumber x;
    for (int i = 0; i < 4; ++i)
        x.w[1 + i] = uint16_t(m1 >> (16 * i));
    for (int i = 0; i < 3; ++i)
        x.w[5 + i] = uint16_t(m2 >> (16 * i));
    x.w[1] |= 0x8000;
    const uint16_t sign = (k >> 63) ? 0x8000 : 0;
    const uint32_t r = uint32_t(k >> 8);
    switch (k % 13) {
    case 0: x.w[0] = uint16_t(16383 - 4 + int(r % 9)); break;
    case 1: x.w[0] = uint16_t(16383 - 130 + int(r % 261)); break;
    case 2: x.w[0] = uint16_t(1 + r % 0x7ffe); break;
    case 3: // zeros
        x = kHPAZero;
        if (r & 1)
            x.w[0] = uint16_t(r % 0x7fff);
        break;
    case 4: // the smallest exponent; sometimes the smallest value
        x.w[0] = 1;
        if (r & 1)
            x = CHPANumber{{1, 0x8000, 0, 0, 0, 0, 0, 0}};
        break;
    case 5: // the largest exponents; sometimes the largest value
        x.w[0] = uint16_t(0x7ffe - r % 16);
        if (r & 1)
            x = CHPANumber{{0x7ffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}};
        break;
    case 6: // powers of two
        x = CHPANumber{{uint16_t((r & 1) ? 1 + (r >> 1) % 0x7ffe : 16383 - 200 + int((r >> 1) % 401)), 0x8000}};
        break;
    case 7: // a few units above 1, or below
        if (r & 1) {
            x = kHPAOne;
            x.w[7] = uint16_t((r >> 1) % 8);
        } else {
            x = CHPANumber{{0x3ffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, uint16_t(0xffff - (r >> 1) % 8)}};
        }
        break;
    case 8: x = HPAFromInt(int(r % 129) - 64); break;
    case 9: x = (r & 1) ? kHPAPosInf : kHPANaN; break;
    case 10: // no leading bit (a few places: the logarithm's series runs
             // long on a mantissa far below one half)
        x.w[0] = uint16_t(16383 - 20 + int(r % 41));
        x.w[1] = uint16_t(x.w[1] >> (1 + (r >> 8) % 3));
        break;
    default: x.w[0] = uint16_t(16383 - 60 + int(r % 121)); break;
    }
    x.w[0] = uint16_t(x.w[0] | sign);
    return x;
}

class Digest {
public:
    void Add(const CHPANumber& r)
    {
        for (uint16_t w : r.w)
            Add(uint64_t(w));
    }
    void Add(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            m_value ^= (v >> (8 * i)) & 0xff;
            m_value *= 0x100000001b3ull; // FNV-1a
        }
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

using Unary = CHPANumber (*)(CHPANumber);
using Binary = CHPANumber (*)(CHPANumber, CHPANumber);

struct UnaryRoutine {
    const char* name;
    Unary f;
};
struct BinaryRoutine {
    const char* name;
    Binary f;
};

inline CHPANumber Add(CHPANumber a, CHPANumber b) { return HPAAdd(a, b, 0); }
inline CHPANumber Sub(CHPANumber a, CHPANumber b) { return HPAAdd(a, b, 1); }
inline CHPANumber Fmod(CHPANumber a, CHPANumber b)
{
    CHPANumber q;
    const CHPANumber r = HPAFmod(a, b, &q);
    return HPAAdd(r, q, 0); // both parts reach the digest
}

inline constexpr BinaryRoutine kBinary[] = {
    {"add", Add}, {"subtract", Sub}, {"multiply", HPAMultiply}, {"divide", HPADivide}, {"fmod", Fmod},
};

inline constexpr UnaryRoutine kUnary[] = {
    {"sqrt", HPASqrt}, {"exp2", HPAExp2},   {"exp", HPAExp},     {"exp10", HPAExp10}, {"log", HPALog},
    {"log2", HPALog2}, {"log10", HPALog10}, {"sin", HPASin},     {"cos", HPACos},     {"tan", HPATan},
    {"atan", HPAAtan}, {"asin", HPAAsin},   {"acos", HPAAcos},   {"sinh", HPASinh},   {"cosh", HPACosh},
    {"tanh", HPATanh}, {"asinh", HPAAsinh}, {"acosh", HPAAcosh}, {"atanh", HPAAtanh}, {"trunc", HPATrunc},
    {"frac", HPAFrac}, {"floor", HPAFloor},
};

// The digest of `count` calls of a binary routine on operands from `seed`.
inline uint64_t OfBinary(Binary f, int count, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Digest d;
    for (int i = 0; i < count; ++i) {
        const CHPANumber a = Operand(rng);
        const CHPANumber b = Operand(rng);
        g_nHPAError = 0;
        d.Add(f(a, b));
        d.Add(uint64_t(g_nHPAError));
    }
    return d.Value();
}

inline uint64_t OfUnary(Unary f, int count, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Digest d;
    for (int i = 0; i < count; ++i) {
        const CHPANumber a = Operand(rng);
        g_nHPAError = 0;
        d.Add(f(a));
        d.Add(uint64_t(g_nHPAError));
    }
    return d.Value();
}

// Scaling, integer powers, integer parts and text, with their integer
// arguments and results.
inline uint64_t OfTheRest(int count, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    Digest d;
    for (int i = 0; i < count; ++i) {
        const CHPANumber a = Operand(rng);
        const uint64_t k = rng();
        g_nHPAError = 0;
        d.Add(HPAScale(a, int(k % 40001) - 20000));
        d.Add(HPAPowInt(a, int((k >> 20) % 201) - 100));
        int ipart = 0;
        d.Add(HPASplitInteger(a, &ipart));
        d.Add(uint64_t(uint32_t(ipart)));
        const std::string text = HPAToText(int((k >> 40) % 38), a, int((k >> 50) & 1));
        for (char c : text)
            d.Add(uint64_t(uint8_t(c)));
        d.Add(HPAParseText(text.c_str()));
        d.Add(uint64_t(g_nHPAError));
    }
    return d.Value();
}

} // namespace HPADigest
