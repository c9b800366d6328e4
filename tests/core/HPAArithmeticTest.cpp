// Core arithmetic: worked examples as word patterns, the mended faults, and a
// literal word-by-word model of addition and multiplication that the fast
// 128-bit paths must match bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "HPATestUtil.h"
#include "core/HPAMath.h"

namespace {

const CHPANumber kThird = W(0x3ffd, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa);

struct BinaryCase {
    const char* name;
    CHPANumber (*op)(CHPANumber, CHPANumber);
    CHPANumber a, b, expected;
    int error;
};

CHPANumber Add(CHPANumber a, CHPANumber b) { return HPAAdd(a, b, 0); }
CHPANumber Sub(CHPANumber a, CHPANumber b) { return HPAAdd(a, b, 1); }

TEST(HPAArithmetic, BinaryOperationsGiveTheWordPatterns)
{
    const CHPANumber p16000 = HPAScale(kHPAOne, 16000);
    const CHPANumber m16000 = HPAScale(kHPAOne, -16000);
    const CHPANumber big = P("1e30");
    const BinaryCase cases[] = {
        {"1 + -1", Add, kHPAOne, P("-1"), kHPAZero, 0},
        {"1e30 + 1e-10", Add, big, P("1e-10"), big, 0},
        {"2 + 2", Add, kHPATwo, kHPATwo, W(0x4001, 0x8000), 0},
        {"10 - 2", Sub, kHPATen, kHPATwo, W(0x4002, 0x8000), 0},
        {"2 - 10", Sub, kHPATwo, kHPATen, W(0xc002, 0x8000), 0},
        {"1 x 1", HPAMultiply, kHPAOne, kHPAOne, kHPAOne, 0},
        {"2^16000 squared", HPAMultiply, p16000, p16000, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"2^-16000 squared", HPAMultiply, m16000, m16000, kHPAZero, 0},
        {"1 / 0", HPADivide, kHPAOne, kHPAZero, kHPAZero, HPA_ERR_DIVIDE_BY_ZERO},
        {"1 / 3", HPADivide, kHPAOne, P("3"), kThird, 0},
        {"1 / inf", HPADivide, kHPAOne, kHPAPosInf, kHPAZero, HPA_ERR_DIVIDE_BY_ZERO},
        // Infinite operands never come out finite or zero without an error.
        {"2 x inf", HPAMultiply, kHPATwo, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"inf x 0.5", HPAMultiply, kHPAPosInf, P("0.5"), kHPAPosInf, HPA_ERR_OVERFLOW},
        {"-inf x 0.5", HPAMultiply, kHPANegInf, P("0.5"), kHPANegInf, HPA_ERR_OVERFLOW},
        {"inf x 0", HPAMultiply, kHPAPosInf, kHPAZero, kHPANaN, HPA_ERR_DOMAIN},
        {"inf / 2", HPADivide, kHPAPosInf, kHPATwo, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"inf / 2^16383", HPADivide, kHPAPosInf, HPAScale(kHPAOne, 16383), kHPAPosInf, HPA_ERR_OVERFLOW},
        {"1 / inf with mantissa bits", HPADivide, kHPAOne, W(0x7fff, 0x8000), kHPAZero, HPA_ERR_DIVIDE_BY_ZERO},
        {"inf - inf", Sub, kHPAPosInf, kHPAPosInf, kHPANaN, HPA_ERR_DOMAIN},
        {"inf + inf", Add, kHPAPosInf, kHPAPosInf, kHPAPosInf, 0},
        {"inf + 1", Add, kHPAPosInf, kHPAOne, kHPAPosInf, 0},
        {"1 - inf", Sub, kHPAOne, kHPAPosInf, kHPANegInf, 0},
        // A zero that carries a large exponent word neither absorbs the other
        // operand nor overflows.
        {"0*2^16000 + 1", Add, HPAMultiply(kHPAZero, p16000), kHPAOne, kHPAOne, 0},
        {"0*2^16000 x 2^16000", HPAMultiply, W(0x7000, 0), p16000, kHPAZero, 0},
    };
    for (const BinaryCase& c : cases) {
        g_nHPAError = 0;
        EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.name;
        EXPECT_EQ(g_nHPAError, c.error) << c.name;
    }
}

TEST(HPAArithmetic, ZeroTimesAThousandKeepsAnExponentWord)
{
    const CHPANumber z = HPAMultiply(kHPAZero, P("1000"));
    EXPECT_EQ(z, W(0x0009, 0)); // (0 - 16383) + (0x4008 + 1), one lower for the clear top bit
    EXPECT_TRUE(HPAIsZero(z));
    EXPECT_EQ(HPACompare(z, kHPAZero), 0);
}

TEST(HPAArithmetic, DivisionByHugeValuesStaysFinite)
{
    const CHPANumber huge = HPAScale(kHPAOne, 16383);     // the largest binade
    const CHPANumber third = HPADivide(huge, P("3"));     // also large
    g_nHPAError = 0;
    const CHPANumber q = HPADivide(third, huge);
    EXPECT_EQ(q, kThird);
    EXPECT_EQ(HPADivide(kHPAOne, huge), HPAScale(kHPAOne, -16383));
    EXPECT_EQ(g_nHPAError, 0);
}

TEST(HPAArithmetic, PowersAndScaling)
{
    auto run = [](auto f) {
        g_nHPAError = 0;
        CHPANumber r = f();
        return std::pair{r, g_nHPAError};
    };
    const auto r00 = run([] { return HPAPowInt(kHPAZero, 0); });
    EXPECT_EQ(r00.first, kHPAOne);
    EXPECT_EQ(r00.second, HPA_ERR_BAD_EXPONENT);
    const auto r0m = run([] { return HPAPowInt(kHPAZero, -1); });
    EXPECT_EQ(r0m.first, kHPAZero);
    EXPECT_EQ(r0m.second, HPA_ERR_BAD_EXPONENT);
    const auto r210 = run([] { return HPAPowInt(kHPATwo, 10); });
    EXPECT_EQ(r210.first, W(0x4009, 0x8000));
    EXPECT_EQ(r210.second, 0);
    // INT_MIN as exponent: no negation overflow.
    const auto rmin1 = run([] { return HPAPowInt(kHPAOne, INT_MIN); });
    EXPECT_EQ(rmin1.first, kHPAOne);
    const auto rmin2 = run([] { return HPAPowInt(kHPATwo, INT_MIN); });
    EXPECT_TRUE(HPAIsZero(rmin2.first));

    // Scaling: never exponent 0 with a nonzero mantissa (that reads as NaN).
    const auto s0 = run([] { return HPAScale(kHPAOne, -16383); });
    EXPECT_EQ(s0.first, kHPAZero);
    EXPECT_EQ(HPAScale(kHPAOne, -16382), W(0x0001, 0x8000));
    EXPECT_EQ(run([] { return HPAScale(kHPAOne, INT_MIN); }).first, kHPAZero);
    const auto sMax = run([] { return HPAScale(P("-1"), INT_MAX); });
    EXPECT_EQ(sMax.first, kHPANegInf);
    EXPECT_EQ(sMax.second, HPA_ERR_OVERFLOW);
    EXPECT_EQ(HPAScale(kHPAZero, 100), kHPAZero);
}

TEST(HPAArithmetic, IntegerAndFractionalParts)
{
    // 2.999... with every fraction bit set snaps to 3.
    const CHPANumber almost3 = W(0x4000, 0xbfff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff);
    const CHPANumber three = P("3");
    EXPECT_EQ(HPATrunc(almost3), three);
    EXPECT_EQ(HPATrunc(P("2.75")), kHPATwo);
    EXPECT_EQ(HPATrunc(P("-0.75")), kHPAZero);
    EXPECT_EQ(HPAFloor(P("-2.5")), P("-3"));
    EXPECT_EQ(HPAFloor(P("-3")), P("-3"));
    EXPECT_EQ(HPAFloor(P("2.5")), kHPATwo);
    const CHPANumber half = W(0x3ffe, 0x8000);
    EXPECT_EQ(HPAFrac(W(0x4000, 0xa000)), half);           // 2.5
    EXPECT_EQ(HPAFrac(W(0xc000, 0xa000)), W(0xbffe, 0x8000)); // -2.5
    EXPECT_EQ(HPAFrac(three), kHPAZero);
    // [0.5, 1) with an all-ones mantissa becomes 1 with the sign.
    CHPANumber nearOne = W(0xbffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff);
    HPASnapToInteger(nearOne);
    EXPECT_EQ(nearOne, P("-1"));

    int ip = 0;
    EXPECT_EQ(HPASplitInteger(W(0xc001, 0xd000), &ip), W(0xbffe, 0x8000)); // -6.5
    EXPECT_EQ(ip, 6);
    g_nHPAError = 0;
    EXPECT_EQ(HPASplitInteger(P("40000"), &ip), P("40000"));
    EXPECT_EQ(ip, -1);
    EXPECT_EQ(g_nHPAError, HPA_ERR_OVERFLOW);

    CHPANumber q;
    g_nHPAError = 0;
    EXPECT_EQ(HPAFmod(P("-7"), three, &q), P("-1"));
    EXPECT_EQ(q, kHPATwo);
    EXPECT_EQ(HPAFmod(W(0x4001, 0xf000), kHPATwo, &q), W(0x3fff, 0xc000)); // 7.5 mod 2
    EXPECT_EQ(q, three);
    EXPECT_EQ(g_nHPAError, 0);
    EXPECT_EQ(HPAFmod(kHPAOne, kHPAZero, &q), kHPAZero);
    EXPECT_EQ(g_nHPAError, HPA_ERR_DIVIDE_BY_ZERO);

    EXPECT_EQ(HPAIsOddInteger(three), 1);
    EXPECT_EQ(HPAIsOddInteger(P("-7.5")), 1);
    EXPECT_EQ(HPAIsOddInteger(P("4")), 0);
    EXPECT_EQ(HPAIsOddInteger(P("0.9")), 0);
    EXPECT_EQ(HPAIsOddInteger(HPAScale(kHPAOne, 200)), 0);
}

TEST(HPAArithmetic, ComparisonOrdersZerosInfinitiesAndSigns)
{
    const CHPANumber negZero = W(0x8000, 0);
    const CHPANumber zeroWithExponent = W(0x1234, 0);
    EXPECT_EQ(HPACompare(negZero, kHPAZero), 0);
    EXPECT_EQ(HPACompare(zeroWithExponent, negZero), 0);
    EXPECT_EQ(HPACompare(kHPAPosInf, HPAScale(kHPAOne, 16383)), 1);
    EXPECT_EQ(HPACompare(kHPANegInf, P("-1e4000")), -1);
    EXPECT_EQ(HPACompare(P("-2"), P("-3")), 1);
    EXPECT_EQ(HPACompare(P("1.25"), P("1.5")), -1);
    EXPECT_EQ(HPACompare(P("-1"), kHPAOne), -1);
    EXPECT_TRUE(HPAEqual(kHPAOne, P("1")));
    EXPECT_TRUE(HPAGreater(kHPATwo, kHPAOne));
    EXPECT_FALSE(HPAGreater(kHPAOne, kHPAOne));
    EXPECT_TRUE(HPAIsZero(zeroWithExponent));
    EXPECT_FALSE(HPAIsZero(kHPAPosInf));
    EXPECT_FALSE(HPAIsZero(kHPANaN));
}

TEST(HPAArithmetic, Conversions)
{
    EXPECT_EQ(HPAToDouble(P("1e400")), DBL_MAX);
    EXPECT_EQ(HPAToDouble(P("-1e400")), -DBL_MAX);
    EXPECT_EQ(HPAToDouble(P("1e-400")), 0.0);
    EXPECT_EQ(HPAToDouble(kThird), 0.33333333333333331); // truncated, not rounded
    EXPECT_EQ(HPAToDouble(W(0x3ffe, 0xc000)), 0.75);
    EXPECT_EQ(HPAToDouble(P("0.75")), 0.74999999999999989); // the text is below 0.75
    EXPECT_EQ(HPAFromDouble(5e-324), kHPAZero);
    EXPECT_EQ(HPAFromDouble(1.0), kHPAOne);
    EXPECT_EQ(HPAFromDouble(-0.1), W(0xbffb, 0xcccc, 0xcccc, 0xcccc, 0xd000));
    EXPECT_EQ(HPAFromDouble(HUGE_VAL), kHPAPosInf);
    EXPECT_EQ(HPAFromDouble(-HUGE_VAL), kHPANegInf);
    EXPECT_EQ(HPAFromDouble(NAN), kHPANaN);
    EXPECT_EQ(HPAFromInt(0), kHPAZero);
    EXPECT_EQ(HPAFromInt(10), kHPATen);
    EXPECT_EQ(HPAFromInt(INT_MIN), W(0xc01e, 0x8000));
    EXPECT_EQ(HPAFromInt(-3), W(0xc000, 0xc000));
    EXPECT_EQ(HPAFromUInt(0xffffffffu), W(0x401e, 0xffff, 0xffff));
}

TEST(HPAArithmetic, WordShifts)
{
    uint16_t w[3] = {0x1234, 0x5678, 0x9abc};
    HPAShiftLeft(4, w, 3);
    EXPECT_EQ(w[0], 0x2345);
    EXPECT_EQ(w[1], 0x6789);
    EXPECT_EQ(w[2], 0xabc0);
    HPAShiftRight(20, w, 3);
    EXPECT_EQ(w[0], 0x0000);
    EXPECT_EQ(w[1], 0x0234);
    EXPECT_EQ(w[2], 0x5678);
    HPAShiftLeft(48, w, 3);
    EXPECT_EQ(w[0] | w[1] | w[2], 0);
}

// ---------------------------------------------------------------------------
// Literal word-by-word model of addition and multiplication.

int Ex(const CHPANumber& a) { return a.w[0] & 0x7fff; }

void ShiftRightWords(uint16_t* m, int n) { HPAShiftRight(n, m, 7); }

CHPANumber ModelAdd(CHPANumber a, CHPANumber b)
{
    int ea = Ex(a), eb = Ex(b);
    const bool opposite = (a.w[0] ^ b.w[0]) & 0x8000;
    CHPANumber x = a, y = b;
    if (ea > eb) {
        if (ea - eb >= 112)
            return a;
        ShiftRightWords(&y.w[1], ea - eb);
    } else if (eb > ea) {
        if (eb - ea >= 112)
            return b;
        x = b;
        y = a;
        ShiftRightWords(&y.w[1], eb - ea);
    } else if (opposite) {
        int i = 1;
        while (i < 8 && a.w[i] == b.w[i])
            ++i;
        if (i == 8)
            return kHPAZero;
        if (b.w[i] > a.w[i]) {
            x = b;
            y = a;
        }
    }
    CHPANumber r = x;
    int e = Ex(x);
    const uint16_t sign = x.w[0] & 0x8000;
    if (opposite) {
        uint32_t carry = 1;
        for (int i = 7; i >= 1; --i) {
            const uint32_t s = uint32_t(x.w[i]) + uint32_t(uint16_t(~y.w[i])) + carry;
            r.w[i] = uint16_t(s);
            carry = s >> 16;
        }
        while (!(r.w[1] & 0x8000)) {
            HPAShiftLeft(1, &r.w[1], 7);
            --e;
        }
        if (e < 1)
            return kHPAZero;
    } else {
        uint32_t carry = 0;
        for (int i = 7; i >= 1; --i) {
            const uint32_t s = uint32_t(x.w[i]) + y.w[i] + carry;
            r.w[i] = uint16_t(s);
            carry = s >> 16;
        }
        if (carry) {
            ++e;
            if (e == 0x7fff)
                return sign ? kHPANegInf : kHPAPosInf;
            HPAShiftRight(1, &r.w[1], 7);
            r.w[1] |= 0x8000;
        }
    }
    r.w[0] = uint16_t(sign | e);
    return r;
}

CHPANumber ModelMultiply(CHPANumber a, CHPANumber b)
{
    const int ea = Ex(a), eb = Ex(b);
    const uint16_t sign = (a.w[0] ^ b.w[0]) & 0x8000;
    if (ea - 16383 > 0x7fff - (eb + 1))
        return sign ? kHPANegInf : kHPAPosInf;
    int e = int16_t((ea - 16383) + (eb + 1));
    if (e < 1)
        return kHPAZero;
    uint16_t r[9] = {};
    uint64_t n = 0, p = 0;
    for (int c = 8; c >= 2; --c) {
        for (int i = 1; i <= 7; ++i) {
            const int j = c - i;
            if (j < 1 || j > 7)
                continue;
            const uint32_t prod = uint32_t(a.w[i]) * b.w[j];
            n += prod & 0xffff;
            p += prod >> 16;
        }
        r[c] = uint16_t(n);
        n = p + (n >> 16);
        p = 0;
    }
    r[1] = uint16_t(n);
    if (!(r[1] & 0x8000)) {
        --e;
        if (e < 1)
            return kHPAZero;
        HPAShiftLeft(1, &r[1], 8);
    }
    if (e == 0x7fff)
        return sign ? kHPANegInf : kHPAPosInf;
    CHPANumber out;
    out.w[0] = uint16_t(sign | e);
    for (int i = 1; i <= 7; ++i)
        out.w[i] = r[i];
    return out;
}

// Division as the steps read: a double estimate of 1 / b, two Newton steps,
// then the product with a.
CHPANumber ModelDivide(CHPANumber a, CHPANumber b)
{
    CHPANumber m = b;
    m.w[0] = 0x3fff;
    CHPANumber r = HPAFromDouble(1.0 / HPAToDouble(m));
    r.w[0] = uint16_t((b.w[0] & 0x8000) | ((Ex(r) + (0x3fff - Ex(b))) & 0x7fff));
    for (int i = 0; i < 2; ++i) {
        const CHPANumber p = ModelMultiply(b, r);
        CHPANumber minusP = p;
        minusP.w[0] ^= 0x8000;
        const CHPANumber q = ModelAdd(kHPATwo, minusP);
        r = ModelMultiply(q, r);
    }
    return ModelMultiply(r, a);
}

CHPANumber RandomNormal(std::mt19937_64& rng, int expLo, int expHi)
{
    CHPANumber x;
    std::uniform_int_distribution<int> ed(expLo, expHi);
    x.w[0] = uint16_t(ed(rng) | ((rng() & 1) ? 0x8000 : 0));
    const uint64_t bits = rng(), bits2 = rng();
    for (int i = 1; i <= 4; ++i)
        x.w[i] = uint16_t(bits >> (16 * (i - 1)));
    for (int i = 5; i <= 7; ++i)
        x.w[i] = uint16_t(bits2 >> (16 * (i - 5)));
    // Runs of zero and all-one words reach the carry and borrow paths.
    if ((bits2 >> 50) % 4 == 0)
        x.w[7] = x.w[6] = 0xffff;
    if ((bits2 >> 52) % 4 == 0)
        x.w[5] = x.w[4] = 0;
    x.w[1] |= 0x8000;
    return x;
}

TEST(HPAArithmetic, FastPathsMatchTheWordByWordModel)
{
    std::mt19937_64 rng(1234);
    for (int i = 0; i < 200000; ++i) {
        const int range = i % 4;
        const int lo = range == 0 ? 16383 - 4 : range == 1 ? 16383 - 130 : range == 2 ? 1 : 32700;
        const int hi = range == 0 ? 16383 + 4 : range == 1 ? 16383 + 130 : range == 2 ? 200 : 0x7ffe;
        CHPANumber a = RandomNormal(rng, lo, hi);
        if (i % 5 == 0)
            a = RandomNormal(rng, 0x4001, 0x6fff);
        CHPANumber b = RandomNormal(rng, lo, hi);
        if (i % 7 == 0) {
            b = a; // equal exponents, equal leading words
            b.w[7] ^= uint16_t(rng());
            b.w[0] ^= 0x8000;
        }
        ASSERT_EQ(HPAAdd(a, b, 0), ModelAdd(a, b)) << i;
        ASSERT_EQ(HPAMultiply(a, b), ModelMultiply(a, b)) << i;
        if (Ex(b) < 0x7ffd && Ex(b) > 0x10 && Ex(a) > 0x4000 && Ex(a) < 0x7000) {
            ASSERT_EQ(HPADivide(a, b), ModelDivide(a, b)) << i;
        }
    }
}

// The division as the steps read, over the whole range: a zero or infinite
// divisor, the divisors of 2^16382 and more scaled down by 4 together with
// the dividend, then ModelDivide; an infinite quotient reports an overflow.
CHPANumber ModelDivideAnywhere(CHPANumber a, CHPANumber b, int* error)
{
    *error = 0;
    const bool zero = (b.w[1] | b.w[2] | b.w[3] | b.w[4] | b.w[5] | b.w[6] | b.w[7]) == 0;
    if (zero || Ex(b) == 0x7fff) {
        *error = HPA_ERR_DIVIDE_BY_ZERO;
        return kHPAZero;
    }
    while (Ex(b) >= 0x7ffd) {
        b.w[0] = uint16_t(b.w[0] - 2);
        if (Ex(a) <= 2)
            a = kHPAZero;
        else if (a.w[1] | a.w[2] | a.w[3] | a.w[4] | a.w[5] | a.w[6] | a.w[7])
            a.w[0] = uint16_t(a.w[0] - 2);
    }
    // A divisor that holds a whole number up to 63 in its top word (written
    // with or without its leading bit) is divided by as that number.
    const int k = b.w[0] - 0x3fff;
    if (k >= 0 && k <= 5 && (b.w[2] | b.w[3] | b.w[4] | b.w[5] | b.w[6] | b.w[7]) == 0 &&
        ((b.w[1] >> (15 - k)) << (15 - k)) == b.w[1])
        b = HPAFromInt(b.w[1] >> (15 - k));
    const CHPANumber q = ModelDivide(a, b);
    if (Ex(q) == 0x7fff)
        *error = HPA_ERR_OVERFLOW;
    return q;
}

// Operands of every kind a division meets: any exponent from the smallest to
// the largest, mantissas of all ones, powers of two, the small integers, a
// mantissa without its leading bit (as a damaged file may hold), zeros.
CHPANumber AnyOperand(std::mt19937_64& rng, int kind)
{
    std::uniform_int_distribution<int> any(1, 0x7ffe);
    CHPANumber x = RandomNormal(rng, 1, 0x7ffe);
    switch (kind % 9) {
    case 0: break;
    case 1: // all ones
        for (int i = 1; i < 8; ++i)
            x.w[i] = 0xffff;
        break;
    case 2: // a power of two
        x = W(uint16_t(any(rng) | (rng() & 0x8000)), 0x8000);
        break;
    case 3: x = HPAFromInt(int(rng() % 127) - 63); break;
    case 4: x = RandomNormal(rng, 1, 40); break;
    case 5: x = RandomNormal(rng, 0x7fd0, 0x7ffe); break;
    case 6: // no leading bit
        x.w[1] &= 0x7fff;
        if (rng() % 4 == 0) // and in the form of a small integer
            x = W(uint16_t(0x3fff + rng() % 6), uint16_t(1u << (rng() % 15)));
        break;
    case 7: // one below a power of two, and one above
        x = W(uint16_t(any(rng)), 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, uint16_t(0xffff - (rng() & 3)));
        if (rng() & 1)
            x = W(x.w[0], 0x8000, 0, 0, 0, 0, 0, uint16_t(1 + (rng() & 3)));
        break;
    default: x = RandomNormal(rng, 16383 - 70, 16383 + 70); break;
    }
    return x;
}

TEST(HPAArithmetic, DivisionMatchesItsStepsOverTheWholeRange)
{
    std::mt19937_64 rng(52);
    for (int i = 0; i < 400000; ++i) {
        const CHPANumber a = (i % 97 == 0) ? kHPAZero : AnyOperand(rng, int(rng() % 9));
        const CHPANumber b = AnyOperand(rng, i % 9);
        int expectedError = 0;
        const CHPANumber expected = ModelDivideAnywhere(a, b, &expectedError);
        g_nHPAError = 0;
        ASSERT_EQ(HPADivide(a, b), expected)
            << i << ": " << testing::PrintToString(a) << " / " << testing::PrintToString(b);
        ASSERT_EQ(g_nHPAError, expectedError) << i;
    }
}

// Divisor mantissas at the edges of the reciprocal's steps: a power of two
// (the reciprocal exact), just above it (the double estimate exactly 1), just
// below the next power of two (the reciprocal just under or over 1/2), all
// ones, a double's 53 bits with and without lower bits, the small integers
// and their neighbours; each with dividends of every shape and both signs.
TEST(HPAArithmetic, DivisionAtTheEdgesOfItsStepsMatchesTheModel)
{
    const CHPANumber divisors[] = {
        W(0x3fff, 0x8000),
        W(0x3fff, 0x8000, 0, 0, 0, 0, 0, 1),
        W(0x3fff, 0x8000, 0, 0, 0x07ff, 0xffff, 0xffff, 0xffff),
        W(0x3fff, 0x8000, 0, 0, 0x0800),
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff),
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffd8),
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xf800),
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xf800, 0, 0, 1),
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xf7ff, 0xffff, 0xffff, 0xffff),
        W(0x3fff, 0xc000),
        W(0x3fff, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaaa, 0xaaab),
        W(0x3fff, 0xb504, 0xf333, 0xf9de, 0x6484, 0x597d, 0x89b3, 0x754b),
        HPAFromInt(3),
        HPAFromInt(10),
        HPAFromInt(63),
        HPAFromInt(64),
        HPAFromInt(65),
        W(0x4001, 0xa000, 0, 0, 0, 0, 0, 1),
        W(0x4000, 0xbfff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff),
        // The second step's correction carries into the leading four digits
        // of the first step's reciprocal.
        W(0x3fff, 0xac63, 0x018d, 0x5369, 0x5da1, 0xacab, 0xa71c, 0x5d39),
        W(0x3fff, 0x8d23, 0x4cdf, 0x1c83, 0x3634, 0xc791, 0xec76, 0x2b4f),
    };
    const CHPANumber dividends[] = {
        kHPAOne,
        W(0x3fff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff),
        W(0x3fff, 0x8000, 0, 0, 0, 0, 0, 1),
        W(0x4005, 0x9e37, 0x79b9, 0x7f4a, 0x7c15, 0xf39c, 0xc060, 0x5ced),
        W(0x3f00, 0xc90f, 0xdaa2, 0x2168, 0xc234, 0xc4c6, 0x628b, 0x80dc),
    };
    for (const CHPANumber& d : divisors) {
        for (int exponent : {0x3fff, 0x20, 0x7fe0, 0x5555}) {
            CHPANumber b = d;
            b.w[0] = uint16_t(b.w[0] - 0x3fff + exponent);
            for (const CHPANumber& a : dividends) {
                for (uint16_t signs : {0, 1, 2, 3}) {
                    CHPANumber x = a, y = b;
                    x.w[0] = uint16_t(x.w[0] | ((signs & 1) ? 0x8000 : 0));
                    y.w[0] = uint16_t(y.w[0] | ((signs & 2) ? 0x8000 : 0));
                    int expectedError = 0;
                    const CHPANumber expected = ModelDivideAnywhere(x, y, &expectedError);
                    g_nHPAError = 0;
                    ASSERT_EQ(HPADivide(x, y), expected)
                        << testing::PrintToString(x) << " / " << testing::PrintToString(y);
                    ASSERT_EQ(g_nHPAError, expectedError);
                }
            }
        }
    }
}

// The square root as its steps read: the double estimate of the mantissa's
// root, then twice y = y + (m - y y) / (2y) with the model's steps.
CHPANumber ModelSqrt(CHPANumber x)
{
    const int d = Ex(x) - 16383;
    const int r = d % 2;
    CHPANumber m = x;
    m.w[0] = uint16_t(16383 + r);
    CHPANumber y = HPAFromDouble(std::sqrt(HPAToDouble(m)));
    for (int i = 0; i < 2; ++i) {
        CHPANumber q = y;
        q.w[0] = uint16_t(q.w[0] + 1);
        CHPANumber p = ModelMultiply(y, y);
        p.w[0] ^= 0x8000;
        y = ModelAdd(y, ModelDivide(ModelAdd(m, p), q));
    }
    y.w[0] = uint16_t(y.w[0] + d / 2);
    return y;
}

// Mantissas m = y^2 +- e for a double y (53 bits Y) whose first Newton
// step y + e / 2y lands on a chosen spot between two of the root's last
// places: e 2^shift = R modulo Y, the shift from the exponents, and R at
// the ends of the range in which the step's last place is certain (Y 2^-30
// from a whole unit), just inside and just outside them, or on a whole unit.
std::vector<CHPANumber> FirstStepEdges(std::mt19937_64& rng)
{
    using u128 = unsigned __int128;
    std::vector<CHPANumber> cases;
    for (int i = 0; i < 3000; ++i) {
        const uint64_t y = (uint64_t(1) << 52) | (rng() & ((uint64_t(1) << 52) - 1)) | 1;
        // y^2 as a mantissa: its 105 or 106 bits moved to the top of 112.
        const u128 square = static_cast<u128>(y) * y;
        const bool wide = (square >> 105) != 0;
        const u128 p = square << (wide ? 6 : 7);
        // m in [1, 2), or in [2, 4) with an exponent of either sign.
        const int shift = 51 + wide;
        const int exponent = 0x3fff + wide;
        uint64_t inverse = 1; // 2^-shift modulo y
        for (int k = 0; k < shift; ++k)
            inverse = uint64_t(static_cast<u128>(inverse) * ((y + 1) / 2) % y);
        const uint64_t tolerance = (y >> 30) + 2;
        const uint64_t ends[] = {0,    1, tolerance - 1, tolerance, tolerance + 1, y - tolerance - 1, y - tolerance,
                                 y - 1};
        const uint64_t r = ends[size_t(i) % 8];
        const uint64_t e = uint64_t(static_cast<u128>(r) * inverse % y) + (rng() % 64) * y;
        const u128 m = (rng() & 1) ? p - e : p + e;
        if (!(m >> 111) || (m >> 112))
            continue;
        u128 bits = m;
        CHPANumber x;
        for (int w = 7; w >= 1; --w, bits >>= 16)
            x.w[w] = uint16_t(bits);
        x.w[0] = uint16_t(exponent + 2 * (int(rng() % 41) - 20));
        cases.push_back(x);
    }
    return cases;
}

// Random mantissas at every exponent, and the values where a step adds
// nothing or exactly whole units: squares, a few units above and below 1
// and 2 and 4, powers of two, all ones, no leading bit; and where the first
// step's last place is barely certain or not.
TEST(HPAArithmetic, SquareRootMatchesItsSteps)
{
    std::vector<CHPANumber> cases;
    for (uint16_t e : {0x3ffe, 0x3fff, 0x4000, 0x4001}) {
        for (uint16_t k = 0; k < 40; ++k) {
            cases.push_back(W(e, 0x8000, 0, 0, 0, 0, 0, k));
            cases.push_back(W(e, 0x8000, 0, 0, 0, 0, k, 0));
            cases.push_back(W(e, 0x8000, 0, 0, 0, k, 0, 0));
            cases.push_back(W(e, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, uint16_t(0xffff - k)));
        }
        cases.push_back(W(e, 0xc000));
        cases.push_back(W(e, 0x4000, 0x1234));
    }
    for (int n = 2; n < 3000; n += 7)
        cases.push_back(HPAMultiply(HPAFromInt(n), HPAFromInt(n)));
    cases.push_back(W(1, 0x8000));
    cases.push_back(W(0x7ffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff));
    std::mt19937_64 rng(113);
    for (const CHPANumber& x : FirstStepEdges(rng))
        cases.push_back(x);
    for (int i = 0; i < 100000; ++i) {
        CHPANumber x = RandomNormal(rng, 1, 0x7ffe);
        x.w[0] &= 0x7fff;
        if (i % 3 == 0)
            x.w[0] = uint16_t(16383 - 8 + int(rng() % 17));
        cases.push_back(x);
    }
    for (const CHPANumber& x : cases) {
        g_nHPAError = 0;
        ASSERT_EQ(HPASqrt(x), ModelSqrt(x)) << testing::PrintToString(x);
        ASSERT_EQ(g_nHPAError, 0) << testing::PrintToString(x);
    }
}

} // namespace

#include "core/HPAInternal.h"

namespace {

// The parser and printer take powers of ten from cached squares; they must
// be the bits of HPAPowInt, errors included.
TEST(HPAArithmetic, CachedPowersOfTenMatchPowInt)
{
    for (int n = -8300; n <= 8300; ++n) {
        g_nHPAError = 0;
        const CHPANumber expected = HPAPowInt(kHPATen, n);
        const int expectedError = g_nHPAError;
        g_nHPAError = 0;
        ASSERT_EQ(hpa::Pack(hpa::PowTenU(n)), expected) << n;
        ASSERT_EQ(g_nHPAError, expectedError) << n;
    }
}

} // namespace
