// Core arithmetic of the high-precision number: addition, multiplication,
// division, scaling, powers, integer parts, comparison and conversions.
#include "core/HPANumber.h"

#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/HPAInternal.h"

using namespace hpa;

int g_nHPAError = 0;

// ---------------------------------------------------------------------------
// Addition, subtraction and multiplication (the steps are in HPAInternal.h).

CHPANumber HPAAdd(CHPANumber a, CHPANumber b, int subtract)
{
    U ub = Unpack(b);
    if (subtract)
        ub.w0 ^= 0x8000;
    return Pack(AddU(Unpack(a), ub));
}

CHPANumber HPAMultiply(CHPANumber a, CHPANumber b) { return Pack(MulU(Unpack(a), Unpack(b))); }

// ---------------------------------------------------------------------------
// Division: a double-precision estimate of 1 / b, two Newton steps, then a
// multiplication by a.

namespace {

double ToDoubleU(const U& a)
{
    const int d = ExpU(a) - 15360;
    const bool neg = (a.w0 & 0x8000) != 0;
    if (d >= 2047)
        return neg ? -1.7976931348623157e308 : 1.7976931348623157e308;
    if (d <= 0)
        return 0.0;
    const uint64_t frac = uint64_t(a.m >> 59) & ((uint64_t(1) << 52) - 1);
    const uint64_t bits = (uint64_t(neg) << 63) | (uint64_t(d) << 52) | frac;
    double r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

U ReciprocalU(const U& b, int eb)
{
    const double inv = 1.0 / ToDoubleU(U{0x3fff, b.m});
    U r = std::isfinite(inv) && inv >= 2.2250738585072014e-308 ? FromNormalDoubleU(inv) : Unpack(HPAFromDouble(inv));
    r.w0 = (b.w0 & 0x8000) | uint32_t((ExpU(r) + (0x3fff - eb)) & 0x7fff);
    // First step: r holds only the 53 bits of a double.
    U p = MulU<true>(b, r);
    U q = AddU(kUTwo, NegU(p));
    r = MulU<true>(q, r);
    // Second step.
    p = MulU(b, r);
    q = AddU(kUTwo, NegU(p));
    return MulU(q, r);
}

// Reciprocals of the small integers that the series divide by, made by the
// same steps as any other divisor, so the results are unchanged.
struct SmallReciprocals {
    U value[64];
    SmallReciprocals()
    {
        for (int j = 1; j < 64; ++j) {
            const U b = Unpack(HPAFromInt(j));
            value[j] = ReciprocalU(b, ExpU(b));
        }
    }
};

U ScaleDownBy4(const U& a)
{
    if (a.m == 0)
        return a;
    const int e = ExpU(a) - 2;
    if (e < 1)
        return kUZero;
    return {(a.w0 & 0x8000) | uint32_t(e), a.m};
}

} // namespace

U hpa::ReciprocalStepsCold(const U& b, int eb) { return ReciprocalSteps(b, eb); }

U hpa::DivUGeneral(const U& a, const U& b)
{
    const int eb = ExpU(b);
    if (b.m == 0 || eb == kMaxExp) {
        // A zero or infinite divisor.
        g_nHPAError = HPA_ERR_DIVIDE_BY_ZERO;
        return kUZero;
    }
    // The estimate of 1 / b lies in (0.5, 1]; for |b| of 2^16382 or more its
    // exponent would leave the word. Both operands are then scaled down by 4,
    // which leaves the mantissas of every step unchanged.
    if (eb >= 0x7ffd) {
        if (ExpU(a) == kMaxExp) {
            g_nHPAError = HPA_ERR_OVERFLOW;
            return InfinityU((a.w0 ^ b.w0) & 0x8000);
        }
        return DivUGeneral(ScaleDownBy4(a), ScaleDownBy4(b));
    }

    // Small positive integers up to 63: the cached reciprocal.
    if (b.w0 >= 0x3fff && b.w0 <= 0x4004 && (b.m & ((static_cast<u128>(1) << 96) - 1)) == 0) {
        const int k = int(b.w0) - 0x3fff;
        const uint32_t top = uint32_t(b.m >> 96);
        const uint32_t n = top >> (15 - k);
        if ((n << (15 - k)) == top) {
            static const SmallReciprocals table;
            return MulU(table.value[n], a);
        }
    }
    if (eb >= 0x20 && eb <= 0x7fe0 && (b.m >> 111))
        return MulU(ReciprocalNormal(b, eb), a);
    return MulU(ReciprocalU(b, eb), a);
}

namespace {

// HPADivide for the operands DivU sends to DivUGeneral, out of line so that
// the common path needs no stack frame for it.
[[gnu::noinline, gnu::cold]] CHPANumber DivideGeneral(CHPANumber a, CHPANumber b)
{
    return Pack(DivUGeneral(Unpack(a), Unpack(b)));
}

// The words that the second Newton step and the last product read besides
// r1 and the digits of the operands, formed early and kept in memory (see
// HPADivide): b's leading digits as one word and shifted by one, two and
// three digits, a's leading digits as one word.
struct LateWords {
    uint64_t bLead, b16, b32, b48, aLead;
};

// QuotientDigitSum (HPAInternal.h) with the words that its steps after r1
// read taken from memory: kept holds a and b as stored, late the words
// above. The loads are placed after r1 (the empty statement that takes r1's
// lead), so that no register holds them through the first step. The sums
// are those of SecondNewtonStep and QuotientDigitSum term for term (modulo
// 2^64 where they are).
[[gnu::always_inline]] inline bool QuotientDigitSumFromMemory(const Digits& b, uint64_t v, CHPANumber (&kept)[2],
                                                              LateWords& late, u128* sum)
{
    const LeadLow r1 = FirstNewtonStep(b, v);
    asm volatile("" : "+m"(kept), "+m"(late) : "r"(r1.lead));
    const uint64_t last = r1.low & kLow48;
    const uint64_t r16 = r1.lead >> 16, r32 = r1.lead >> 32, r48 = r1.lead >> 48;
    // The second step: MulDigitsLow (r1, b), its two corners written out.
    // r1's last three digits come two steps before its lead, so their corner
    // is summed apart and the lead's four products in pairs; the empty
    // statements keep that order (the compiler would add the seven products
    // one after another, the early ones last).
    uint64_t lastCorner = (last >> 32) * late.b16 + ((last >> 16) & 0xffff) * late.b32 + (last & 0xffff) * late.b48;
    asm("" : "+r"(lastCorner));
    uint64_t lead12 = r1.lead * late.bLead + kept[1].w[5] * r16;
    uint64_t lead34 = kept[1].w[6] * r32 + kept[1].w[7] * r48;
    asm("" : "+r"(lead12), "+r"(lead34));
    const uint64_t s = (lead12 + lead34) + lastCorner;
    const int64_t s17 = int64_t(s) >> 17; // -d
    const uint64_t delta = uint64_t(s17 * -int64_t(r48)) >> 14;
    const bool step = uint64_t(-s17 - 1) < 0x7fff; // d in [1, 2^15)
    // The last product: r2's lead (r1's) x a's lead with a's last three
    // digits against r2's leading ones, then a1..a3 against r2's low 48 bits.
    const u128 front =
        static_cast<u128>(r1.lead) * late.aLead + (kept[0].w[5] * r16 + kept[0].w[6] * r32 + kept[0].w[7] * r48);
    const uint64_t low = last + delta; // below 2^48 without a carry
    *sum = front + (kept[0].w[1] * low + (kept[0].w[2] * (low >> 16) + kept[0].w[3] * (low >> 32)));
    // Each test a branch of its own: they almost never fail.
    return (r1.lead >> 63) && step && !(low >> 48);
}

// The quotient from the last product's digit sum and its word 0 before the
// last shift (MulU's): by 16 when the sum's top bit is set, else by 15 and
// the exponent one lower, which is the doubled sum shifted by 16 (with the
// top bit clear, doubling loses nothing). The sum and its double are both
// formed and m, one of them, picked without a branch (either is as likely).
// The shift by 16 is then by whole words: the quotient's w1..w7 are m's
// words 7 down to 1 (word 0 the lowest, which drops out). Where there is a
// vector unit all of it is done there, in one register, off the integer
// queues that the next division's steps wait for.
[[gnu::always_inline]] inline CHPANumber AssembleQuotient(u128 sum, uint32_t signExp)
{
    const uint64_t hi = uint64_t(sum >> 64);
    const uint32_t w0 = signExp - 1 + uint32_t(hi >> 63);
    CHPANumber q;
#if defined(__SSE2__)
    // The high half moved over as the low one is: the empty statement keeps
    // the compiler from passing it through memory instead (a store and a
    // load that waits for it, on the path to the result). The high half
    // goes to the lower lane, so that reversing the words of each lane
    // reverses all eight, with no exchange of the lanes after.
    __m128i high = _mm_cvtsi64_si128(int64_t(hi));
    asm("" : "+x"(high));
    const __m128i s = _mm_unpacklo_epi64(high, _mm_cvtsi64_si128(int64_t(uint64_t(sum))));
    const __m128i twice = _mm_or_si128(_mm_slli_epi64(s, 1), _mm_srli_si128(_mm_srli_epi64(s, 63), 8));
    const __m128i top = _mm_srai_epi32(_mm_shuffle_epi32(s, 0x55), 31); // all ones when the top bit is set
    __m128i m = _mm_or_si128(_mm_and_si128(top, s), _mm_andnot_si128(top, twice));
    // The words reversed, moved up one word, w0 put in below.
    m = _mm_insert_epi16(_mm_slli_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0x1b), 0x1b), 2), int(w0), 0);
    const uint64_t front = uint64_t(_mm_cvtsi128_si64(m));
    const uint64_t back = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(m, m)));
#else
    const u128 m = (hi >> 63) ? sum : sum + sum;
    const uint64_t mh = uint64_t(m >> 64), ml = uint64_t(m);
    const uint64_t front = (ReverseWords(mh) << 16) | w0;
    const uint64_t back = (ReverseWords(ml) << 16) | (mh & 0xffff);
#endif
    std::memcpy(&q.w[0], &front, 8);
    std::memcpy(&q.w[4], &back, 8);
    return q;
}

// A mantissa's leading four digits w1..w4 as one word (w1 highest), from
// the stored words w0..w3 (front) and w4..w7 (back). Where there is a vector
// unit it is done there: w4 put in place of w0, then one word shuffle
// between two moves, which leaves the integer units to the steps that wait
// for the reciprocal (in the integer registers it takes about three times
// as many instructions).
[[gnu::always_inline]] inline uint64_t LeadingDigits(uint64_t front, uint64_t back)
{
#if defined(__SSE2__)
    const __m128i words = _mm_insert_epi16(_mm_cvtsi64_si128(int64_t(front)), int(back & 0xffff), 0); // w4 w1 w2 w3
    return uint64_t(_mm_cvtsi128_si64(_mm_shufflelo_epi16(words, 0x6c)));                             // w4 w3 w2 w1
#else
    return (ReverseWords(front) << 16) | (back & 0xffff);
#endif
}

} // namespace

// DivU's steps on the stored words: the digits that the products read are
// taken from the words as they lie, and the quotient's words are put
// together from the last product's sum.
CHPANumber HPADivide(CHPANumber a, CHPANumber b)
{
    uint64_t aFront, aBack, bFront, bBack; // w0..w3 and w4..w7, the first word lowest
    std::memcpy(&aFront, &a.w[0], 8);
    std::memcpy(&aBack, &a.w[4], 8);
    std::memcpy(&bFront, &b.w[0], 8);
    std::memcpy(&bBack, &b.w[4], 8);
    // The division that the reciprocal's steps wait for comes first in the
    // instruction stream, so that the processor issues it at once: each step
    // before it delays the division, and with it everything after, more
    // than any other step of the path. A divisor without its leading bit,
    // for which the quotient would not fit, is sent away before.
    if (__builtin_expect(!((bFront >> 31) & 1), 0))
        return DivideGeneral(a, b);
    // Its divisor, b's leading four digits w1..w4 with the last 11 bits
    // cleared, in three steps from the words (b's leading 53 bits took
    // four): w0..w3 turned by 32 bits put w1 and w3 in place, w2 is in place
    // as it lies, and w4's top five bits are in place in w4.
    const uint64_t top = (std::rotl(bFront, 32) & 0xffff0000ffff0000) | ((bFront & 0xffff00000000) | (bBack & 0xf800));
    const uint64_t v = ReciprocalEstimate(top);
    const uint64_t bLead = top | (bBack & 0x7ff);
    // The operands wait in memory for the divisors that the steps turn away,
    // so that no register holds them through the steps. The single digits
    // that the products read are loaded from there as words: a load each,
    // where taking them out of the registers would cost a copy, a shift and
    // a mask, integer instructions that hold up the next division's while
    // they queue behind this one's steps.
    CHPANumber kept[2] = {a, b};
    asm volatile("" : "+m"(kept));
    const Digits bDigits{bLead, kept[1].w[5], kept[1].w[6], kept[1].w[7]};
    // HasNormalReciprocal and QuotientExponent on the words. The small
    // integers that DivUGeneral takes from its table need no test: its
    // entries are made by the same steps as these, so they give the same
    // bits here.
    const uint32_t bw0 = uint16_t(bFront);
    const int eb = int(bw0 & 0x7fff);
    int e = 0;
    if (__builtin_expect(
            unsigned(eb - 0x20) > unsigned(0x7fe0 - 0x20) || !QuotientExponent(int(aFront & 0x7fff), eb, &e), 0))
        return DivideGeneral(a, b);
    // The quotient's word 0 before the last shift, which lowers the exponent
    // by one or not: e is at least 2, so that never reaches the sign bit.
    const uint32_t signExp = ((bw0 ^ uint32_t(aFront)) & 0x8000) | uint32_t(e);
    // a's leading four digits and the words that the steps after r1 read of
    // b are formed here and stored: instructions placed after the steps wait
    // behind them for a place in the processor's queues, and hold up the
    // next division's as much as a step's own (while a load, done apart from
    // the integer units, does not).
    LateWords late{bLead, bLead >> 16, bLead >> 32, kept[1].w[1], LeadingDigits(aFront, aBack)};
    asm volatile("" : "+m"(late));
    u128 sum;
    if (__builtin_expect(!QuotientDigitSumFromMemory(bDigits, v, kept, late, &sum), 0)) {
        asm volatile("" : "+m"(kept));
        return DivideGeneral(kept[0], kept[1]);
    }
    return AssembleQuotient(sum, signExp);
}

// ---------------------------------------------------------------------------
// Scaling and powers.

CHPANumber HPAScale(CHPANumber a, int n) { return Pack(ScaleU(Unpack(a), n)); }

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

namespace {

// 10^(2^k) and (1/10)^(2^k), by the squarings of HPAPowInt.
struct TenSquares {
    U up[13], down[13];
    TenSquares()
    {
        const int saved = g_nHPAError;
        up[0] = kUTen;
        down[0] = DivU(kUOne, kUTen);
        for (int k = 1; k < 13; ++k) {
            up[k] = MulU(up[k - 1], up[k - 1]);
            down[k] = MulU(down[k - 1], down[k - 1]);
        }
        g_nHPAError = saved;
    }
};

} // namespace

// HPAPowInt (10, n) with the squares taken from a table: the same
// multiplications in the same order.
U hpa::PowTenU(int n)
{
    if (n <= -8192 || n >= 8192)
        return Unpack(HPAPowInt(kHPATen, n));
    static const TenSquares squares;
    const U* a = n < 0 ? squares.down : squares.up;
    unsigned k = unsigned(n < 0 ? -n : n);
    U r = kUOne;
    for (int bit = 0; k; ++bit, k >>= 1) {
        if (k & 1)
            r = MulU(a[bit], r);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Integer and fractional parts.

CHPANumber HPASplitInteger(CHPANumber a, int* ipart)
{
    int v = 0;
    const U f = SplitU(Unpack(a), &v);
    if (ipart)
        *ipart = v;
    return Pack(f);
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

namespace {

// The shifts with nothing to move: none at all (n or k not positive), or
// every bit shifted out (the words become zero). True when done.
bool ShiftNeedsNoMove(int n, uint16_t* words, int k)
{
    if (k <= 0 || n <= 0)
        return true;
    if (n >= 16 * k) {
        std::memset(words, 0, sizeof(uint16_t) * size_t(k));
        return true;
    }
    return false;
}

} // namespace

void HPAShiftLeft(int n, uint16_t* words, int k)
{
    if (ShiftNeedsNoMove(n, words, k))
        return;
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
    if (ShiftNeedsNoMove(n, words, k))
        return;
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
