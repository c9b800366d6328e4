// Core arithmetic of the high-precision number: addition, multiplication,
// division, scaling, powers, integer parts, comparison and conversions.
#include "foundation/HPANumber.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/HPAInternal.h"

using namespace hpa;

int g_nHPAError = 0;

namespace {

CHPANumber Infinity(uint16_t sign) { return sign ? kHPANegInf : kHPAPosInf; }

} // namespace

// ---------------------------------------------------------------------------
// Addition and subtraction.

CHPANumber HPAAdd(CHPANumber a, CHPANumber b, int subtract)
{
    if (subtract)
        b.w[0] ^= 0x8000;
    const int ea = Exp(a);
    const int eb = Exp(b);

    // Infinite operands first: an infinity absorbs any finite value, and
    // infinities of opposite signs have no sum.
    if (ea == kMaxExp || eb == kMaxExp) {
        if (ea == kMaxExp && eb == kMaxExp && Sign(a) != Sign(b)) {
            g_nHPAError = HPA_ERR_DOMAIN;
            return kHPANaN;
        }
        return ea == kMaxExp ? a : b;
    }

    const u128 ma = Mant(a);
    const u128 mb = Mant(b);
    // A zero operand leaves the other unchanged, whatever exponent the zero
    // carries (a product with zero keeps an exponent word).
    if (ma == 0 && mb != 0)
        return b;
    if (mb == 0 && ma != 0)
        return a;

    const bool opposite = Sign(a) != Sign(b);
    u128 m1, m2;
    uint16_t w0;
    if (ea > eb) {
        const int d = ea - eb;
        if (d >= 112)
            return a;
        m1 = ma;
        m2 = mb >> d;
        w0 = a.w[0];
    } else if (eb > ea) {
        const int d = eb - ea;
        if (d >= 112)
            return b;
        m1 = mb;
        m2 = ma >> d;
        w0 = b.w[0];
    } else if (opposite) {
        if (ma == mb)
            return kHPAZero;
        if (ma > mb) {
            m1 = ma;
            m2 = mb;
            w0 = a.w[0];
        } else {
            m1 = mb;
            m2 = ma;
            w0 = b.w[0];
        }
    } else {
        m1 = ma;
        m2 = mb;
        w0 = a.w[0];
    }

    int e = w0 & 0x7fff;
    const uint16_t sign = w0 & 0x8000;
    if (opposite) {
        // Ones' complement plus one: subtraction modulo 2^112.
        const u128 diff = (m1 - m2) & kMask112;
        if (diff == 0)
            return kHPAZero;
        const int shift = 111 - HighBit(diff);
        e -= shift;
        if (e < 1)
            return kHPAZero;
        return Make(uint16_t(sign | e), diff << shift);
    }

    u128 sum = m1 + m2;
    if (sum >> 112) {
        ++e;
        if (e >= kMaxExp) {
            g_nHPAError = HPA_ERR_OVERFLOW;
            return Infinity(sign);
        }
        sum >>= 1; // the carry becomes the top bit; the lowest bit is lost
    }
    return Make(uint16_t(sign | e), sum);
}

// ---------------------------------------------------------------------------
// Multiplication.
//
// The product is formed from the 16-bit digits a1..a7 and b1..b7 over the
// columns i + j <= 8 only; the lower columns are never formed. That partial
// sum equals sum_i a_i * (B >> 16 (i - 1)), which is computed here on
// 128-bit integers. It always fits: it is at most A * B / 2^96 < 2^128.

CHPANumber HPAMultiply(CHPANumber a, CHPANumber b)
{
    const int ea = Exp(a);
    const int eb = Exp(b);
    const uint16_t sign = (a.w[0] ^ b.w[0]) & 0x8000;

    // Infinite operands first: infinity times zero has no value; otherwise
    // the product overflows.
    if (ea == kMaxExp || eb == kMaxExp) {
        const CHPANumber& other = ea == kMaxExp ? b : a;
        if (Exp(other) != kMaxExp && MantIsZero(other)) {
            g_nHPAError = HPA_ERR_DOMAIN;
            return kHPANaN;
        }
        g_nHPAError = HPA_ERR_OVERFLOW;
        return Infinity(sign);
    }

    const int e0 = (ea - kBias) + (eb + 1);
    if (ea - kBias > kMaxExp - (eb + 1)) {
        // A zero carrying a large exponent word never overflows.
        if (MantIsZero(a) || MantIsZero(b))
            return kHPAZero;
        g_nHPAError = HPA_ERR_OVERFLOW;
        return Infinity(sign);
    }
    int e = e0;
    if (e < 1)
        return kHPAZero;

    const u128 mb = Mant(b);
    u128 r = static_cast<u128>(a.w[1]) * mb;
    r += static_cast<u128>(a.w[2]) * (mb >> 16);
    r += static_cast<u128>(a.w[3]) * (mb >> 32);
    r += static_cast<u128>(uint64_t(a.w[4])) * uint64_t(mb >> 48);
    r += static_cast<u128>(uint64_t(a.w[5])) * uint64_t(mb >> 64);
    r += static_cast<u128>(uint64_t(a.w[6])) * uint64_t(mb >> 80);
    r += static_cast<u128>(uint64_t(a.w[7])) * uint64_t(mb >> 96);

    if (!(r >> 127)) {
        --e;
        if (e < 1)
            return kHPAZero;
        r <<= 1;
    }
    if (e >= kMaxExp) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return Infinity(sign);
    }
    return Make(uint16_t(sign | e), r >> 16);
}

// ---------------------------------------------------------------------------
// Division: a double-precision estimate of 1 / b, two Newton steps, then a
// multiplication by a.

namespace {

CHPANumber Reciprocal(const CHPANumber& b, int eb)
{
    CHPANumber m = b;
    m.w[0] = 0x3fff;
    CHPANumber r = HPAFromDouble(1.0 / HPAToDouble(m));
    r.w[0] = uint16_t(Sign(b) | ((Exp(r) + (0x3fff - eb)) & 0x7fff));
    for (int i = 0; i < 2; ++i) {
        const CHPANumber p = HPAMultiply(b, r);
        const CHPANumber q = HPAAdd(kHPATwo, p, 1);
        r = HPAMultiply(q, r);
    }
    return r;
}

// Reciprocals of the small odd integers that the series divide by, made by
// the same steps as any other divisor, so the results are unchanged.
struct SmallReciprocals {
    CHPANumber value[64];
    SmallReciprocals()
    {
        for (int j = 1; j < 64; ++j) {
            const CHPANumber b = HPAFromInt(j);
            value[j] = Reciprocal(b, Exp(b));
        }
    }
};

} // namespace

CHPANumber HPADivide(CHPANumber a, CHPANumber b)
{
    if (MantIsZero(b)) {
        // A zero or infinite divisor.
        g_nHPAError = HPA_ERR_DIVIDE_BY_ZERO;
        return kHPAZero;
    }
    const int eb = Exp(b);
    // The estimate of 1 / b lies in (0.5, 1]; for |b| of 2^16382 or more its
    // exponent would leave the word. Both operands are then scaled down by 4,
    // which leaves the mantissas of every step unchanged.
    if (eb >= 0x7ffd)
        return HPADivide(HPAScale(a, -2), HPAScale(b, -2));

    // Small positive integers up to 63: the cached reciprocal.
    if (b.w[0] >= 0x3fff && b.w[0] <= 0x4004 && (b.w[2] | b.w[3] | b.w[4] | b.w[5] | b.w[6] | b.w[7]) == 0) {
        const int n = b.w[1] >> (15 - (b.w[0] - 0x3fff));
        if ((n << (15 - (b.w[0] - 0x3fff))) == b.w[1]) {
            static const SmallReciprocals table;
            return HPAMultiply(table.value[n], a);
        }
    }
    return HPAMultiply(Reciprocal(b, eb), a);
}

// ---------------------------------------------------------------------------
// Scaling and powers.

CHPANumber HPAScale(CHPANumber a, int n)
{
    if (MantIsZero(a))
        return a;
    const int64_t e = int64_t(Exp(a)) + n;
    // Exponent 0 with a nonzero mantissa would read as NaN: that is zero too.
    if (e < 1)
        return kHPAZero;
    if (e > 0x7ffe) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return Infinity(Sign(a));
    }
    return WithExp(a, int(e));
}

CHPANumber HPAPowInt(CHPANumber a, int n)
{
    CHPANumber r = kHPAOne;
    int64_t k = n; // 64 bits: INT_MIN negates safely
    if (k < 0) {
        if (HPACompare(a, kHPAZero) == 0) {
            g_nHPAError = HPA_ERR_BAD_EXPONENT;
            return kHPAZero;
        }
        a = HPADivide(kHPAOne, a);
        k = -k;
    }
    if (k == 0) {
        if (HPACompare(a, kHPAZero) == 0)
            g_nHPAError = HPA_ERR_BAD_EXPONENT;
        return kHPAOne;
    }
    for (;;) {
        if (k & 1)
            r = HPAMultiply(a, r);
        k >>= 1;
        if (k == 0)
            break;
        a = HPAMultiply(a, a);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Integer and fractional parts.

CHPANumber HPASplitInteger(CHPANumber a, int* ipart)
{
    const int k = Exp(a) - kBias;
    if (k >= 15) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        if (ipart)
            *ipart = -1;
        return a;
    }
    if (k < 0) {
        if (ipart)
            *ipart = 0;
        return a;
    }
    const u128 m = Mant(a);
    if (ipart)
        *ipart = int(m >> (111 - k));
    const u128 frac = (m << (k + 1)) & kMask112;
    if (frac == 0)
        return kHPAZero;
    const int shift = 111 - HighBit(frac);
    const int e = Exp(a) - (k + 1) - shift;
    return Make(uint16_t(Sign(a) | e), frac << shift);
}

void HPASnapToInteger(CHPANumber& a)
{
    const int e = Exp(a);
    if (e < 0x3ffe || e == kMaxExp)
        return;
    const int intBits = e - 16382; // bits at and above the units position
    if (intBits >= 112)
        return; // no fraction bits
    const int fracBits = 112 - intBits;
    const u128 m = Mant(a);
    const u128 fracMask = (static_cast<u128>(1) << fracBits) - 1;
    if ((m & fracMask) != fracMask)
        return;
    // The next integer away from zero.
    u128 ip = (m >> fracBits) + 1;
    const int bits = HighBit(ip) + 1;
    a = Make(uint16_t(Sign(a) | (16382 + bits)), ip << (112 - bits));
}

CHPANumber HPATrunc(CHPANumber a)
{
    HPASnapToInteger(a);
    const int e = Exp(a);
    if (e < kBias)
        return kHPAZero;
    const int intBits = e - 16382;
    if (intBits >= 112 || e == kMaxExp)
        return a;
    const u128 m = Mant(a) & ~((static_cast<u128>(1) << (112 - intBits)) - 1);
    return Make(a.w[0], m);
}

CHPANumber HPAFrac(CHPANumber a)
{
    HPASnapToInteger(a);
    const int e = Exp(a);
    if (e < kBias)
        return a;
    const int intBits = e - 16382;
    if (intBits >= 112 || e == kMaxExp)
        return kHPAZero;
    const u128 frac = (Mant(a) << intBits) & kMask112;
    if (frac == 0)
        return kHPAZero;
    const int shift = 111 - HighBit(frac);
    return Make(uint16_t(Sign(a) | (0x3ffe - shift)), frac << shift);
}

CHPANumber HPAFloor(CHPANumber a)
{
    if (HPACompare(a, kHPAZero) >= 0)
        return HPATrunc(a);
    if (HPACompare(HPAFrac(a), kHPAZero) < 0)
        return HPAAdd(HPATrunc(a), kHPAOne, 1);
    return a;
}

CHPANumber HPAFmod(CHPANumber a, CHPANumber b, CHPANumber* quotient)
{
    if (HPAIsZero(b)) {
        g_nHPAError = HPA_ERR_DIVIDE_BY_ZERO;
        if (quotient)
            *quotient = kHPAZero;
        return kHPAZero;
    }
    if (HPAIsInfinite(b)) {
        // The divisor counts as zero for the quotient; a is what remains.
        g_nHPAError = HPA_ERR_DIVIDE_BY_ZERO;
        if (quotient)
            *quotient = kHPAZero;
        return a;
    }
    const CHPANumber q = HPADivide(a, b);
    CHPANumber t = Abs(q);
    const int e = Exp(t);
    if (e < kBias) {
        t = Make(t.w[0], 0);
    } else if (e != kMaxExp && e - 16382 < 112) {
        const int intBits = e - 16382;
        t = Make(t.w[0], Mant(t) & ~((static_cast<u128>(1) << (112 - intBits)) - 1));
    }
    if (quotient)
        *quotient = t;
    return HPAAdd(a, HPAMultiply(b, t), IsNeg(q) ? 0 : 1);
}

int HPAIsOddInteger(CHPANumber a)
{
    const int e = Exp(a);
    if (e < kBias || e == kMaxExp)
        return 0;
    const int pos = e - kBias; // units bit, counted from the leading bit
    if (pos > 111)
        return 0;
    return int((Mant(a) >> (111 - pos)) & 1);
}

// ---------------------------------------------------------------------------
// Comparison.

int HPAIsZero(CHPANumber a) { return MantIsZero(a) && Exp(a) != kMaxExp; }

int HPACompare(CHPANumber a, CHPANumber b)
{
    if (HPAIsZero(a))
        a = kHPAZero;
    if (HPAIsZero(b))
        b = kHPAZero;
    const bool na = IsNeg(a);
    const bool nb = IsNeg(b);
    if (na != nb)
        return na ? -1 : 1;
    const int ea = Exp(a);
    const int eb = Exp(b);
    int c = 0;
    if (ea != eb) {
        c = ea > eb ? 1 : -1;
    } else {
        const u128 ma = Mant(a);
        const u128 mb = Mant(b);
        if (ma != mb)
            c = ma > mb ? 1 : -1;
    }
    return na ? -c : c;
}

int HPAEqual(CHPANumber a, CHPANumber b) { return HPACompare(a, b) == 0; }
int HPAGreater(CHPANumber a, CHPANumber b) { return HPACompare(a, b) == 1; }

// ---------------------------------------------------------------------------
// Conversions.

double HPAToDouble(CHPANumber a)
{
    const int d = Exp(a) - 15360;
    const bool neg = IsNeg(a);
    if (d >= 2047)
        return neg ? -1.7976931348623157e308 : 1.7976931348623157e308;
    if (d <= 0)
        return 0.0;
    const uint64_t frac = uint64_t(Mant(a) >> 59) & ((uint64_t(1) << 52) - 1);
    const uint64_t bits = (uint64_t(neg) << 63) | (uint64_t(d) << 52) | frac;
    double r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

CHPANumber HPAFromDouble(double x)
{
    if (std::isnan(x))
        return kHPANaN;
    if (std::isinf(x))
        return x < 0 ? kHPANegInf : kHPAPosInf;
    if (std::fabs(x) < 2.2250738585072014e-308)
        return kHPAZero;
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int field = int((bits >> 52) & 0x7ff);
    const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    const u128 m = (static_cast<u128>((uint64_t(1) << 52) | frac)) << 59;
    return Make(uint16_t(((bits >> 63) ? 0x8000 : 0) | (field + 15360)), m);
}

CHPANumber HPAFromUInt(uint32_t n)
{
    if (n == 0)
        return kHPAZero;
    const int len = 32 - __builtin_clz(n);
    return Make(uint16_t(len + 16382), static_cast<u128>(n) << (112 - len));
}

CHPANumber HPAFromInt(int32_t n)
{
    if (n >= 0)
        return HPAFromUInt(uint32_t(n));
    CHPANumber r = HPAFromUInt(uint32_t(-int64_t(n)));
    r.w[0] |= 0x8000;
    return r;
}

// ---------------------------------------------------------------------------
// Mantissa helpers.

void HPAShiftLeft(int n, uint16_t* words, int k)
{
    if (k <= 0 || n <= 0)
        return;
    if (n >= 16 * k) {
        std::memset(words, 0, sizeof(uint16_t) * size_t(k));
        return;
    }
    const int ws = n / 16;
    const int bs = n % 16;
    for (int i = 0; i < k; ++i) {
        const int src = i + ws;
        uint32_t v = src < k ? uint32_t(words[src]) << bs : 0;
        if (bs && src + 1 < k)
            v |= uint32_t(words[src + 1]) >> (16 - bs);
        words[i] = uint16_t(v);
    }
}

void HPAShiftRight(int n, uint16_t* words, int k)
{
    if (k <= 0 || n <= 0)
        return;
    if (n >= 16 * k) {
        std::memset(words, 0, sizeof(uint16_t) * size_t(k));
        return;
    }
    const int ws = n / 16;
    const int bs = n % 16;
    for (int i = k - 1; i >= 0; --i) {
        const int src = i - ws;
        uint32_t v = src >= 0 ? uint32_t(words[src]) >> bs : 0;
        if (bs && src - 1 >= 0)
            v |= uint32_t(words[src - 1]) << (16 - bs);
        words[i] = uint16_t(v);
    }
}
