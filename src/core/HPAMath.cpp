// Exponentials, logarithms, square root, trigonometric and hyperbolic
// functions, built only from the core routines.
#include "core/HPAMath.h"

#include <cmath>

#include "core/HPAInternal.h"

using namespace hpa;

namespace {

CHPANumber Add(const CHPANumber& a, const CHPANumber& b) { return HPAAdd(a, b, 0); }
CHPANumber Sub(const CHPANumber& a, const CHPANumber& b) { return HPAAdd(a, b, 1); }
CHPANumber Mul(const CHPANumber& a, const CHPANumber& b) { return HPAMultiply(a, b); }
CHPANumber Div(const CHPANumber& a, const CHPANumber& b) { return HPADivide(a, b); }

// x / (1 + s / (3 + s / (5 + ... + s / last))), last odd: tanh(x) for
// s = x^2, tan(x) for s = -x^2.
U OddContinuedFractionU(const U& x, const U& s, int last)
{
    U d = kUZero;
    for (int k = last; k >= 3; k -= 2)
        d = DivU(s, AddU(FromUIntU(uint32_t(k)), d));
    return DivU(x, AddU(kUOne, d));
}

CHPANumber OddContinuedFraction(const CHPANumber& x, const CHPANumber& s, int last)
{
    return Pack(OddContinuedFractionU(Unpack(x), Unpack(s), last));
}

// |x| < 2^-56 is answered directly by the trigonometric functions.
bool IsTiny(const CHPANumber& x) { return Unbiased(x) < -56; }

// x * x overflows from this exponent on (2^8192, about 1.1e2466).
bool SquareOverflows(const CHPANumber& x) { return Exp(x) >= 0x5fff && !HPAIsZero(x); }

// The sine, cosine and tangent of an infinite angle have no value.
bool NoAngle(const CHPANumber& x, CHPANumber* out)
{
    if (!HPAIsInfinite(x))
        return false;
    g_nHPAError = HPA_ERR_DOMAIN;
    *out = kHPANaN;
    return true;
}

// ln 2|x| for an |x| whose square overflows: there sqrt(x^2 + 1) and
// sqrt(x^2 - 1) equal |x| to every bit kept. Taken as ln |x| + ln 2, since
// 2|x| itself may overflow.
CHPANumber LogTwiceAbs(const CHPANumber& x) { return Add(HPALog(Abs(x)), kHPALn2); }

// How far below its leading bit a mantissa's logarithm is still taken by
// the series on the mantissa as it stands.
constexpr int kFewPlaces = 8;

// The series sum 2 atanh(z) of the logarithms, with z = (m - 1) / (m + 1)
// for the mantissa m of x in [0.5, 1) times sqrt(2). k gets x's exponent.
CHPANumber LogSeries(const CHPANumber& x, int* k)
{
    *k = Exp(x) - 0x3ffe;
    CHPANumber m = WithExp(x, 0x3ffe);
    // A mantissa without its leading bit (as a damaged file may hold): a
    // few places below it, the series runs a few thousand terms and its
    // result is kept; farther below, the series would run for hours, so the
    // mantissa is moved up to its leading bit and the exponent lowered.
    if (const u128 mant = Mant(x); mant != 0 && HighBit(mant) < 111 - kFewPlaces) {
        const int shift = 111 - HighBit(mant);
        *k -= shift;
        m = Make(0x3ffe, mant << shift);
    }
    m = Mul(m, kHPASqrt2);
    const CHPANumber z = Div(Sub(m, kHPAOne), Add(m, kHPAOne));
    CHPANumber t = HPAScale(z, 1);
    CHPANumber sum = t;
    const CHPANumber w = Mul(z, z);
    int j = 1;
    while (Unbiased(t) > -112) {
        t = Mul(t, w);
        j += 2;
        sum = Add(sum, Div(t, HPAFromInt(j)));
    }
    return sum;
}

// The cases that end a logarithm before its series; true when *out is set.
bool LogSpecial(const CHPANumber& x, CHPANumber* out)
{
    if (IsNeg(x) || HPAIsZero(x)) {
        g_nHPAError = HPA_ERR_DOMAIN;
        *out = kHPANegInf;
        return true;
    }
    if (HPAIsInfinite(x)) {
        // The series would not shrink on a zero mantissa.
        g_nHPAError = HPA_ERR_OVERFLOW;
        *out = kHPAPosInf;
        return true;
    }
    if (HPACompare(x, kHPAOne) == 0) {
        *out = kHPAZero;
        return true;
    }
    return false;
}

// ln x, or log2 x when binary: the series gives the logarithm of x's
// mantissa times sqrt(2), and c = k - 1/2 adds the exponent k back.
CHPANumber Logarithm(const CHPANumber& x, bool binary)
{
    CHPANumber special;
    if (LogSpecial(x, &special))
        return special;
    int k = 0;
    const CHPANumber sum = LogSeries(x, &k);
    const CHPANumber c = HPAFromDouble(double(k) - 0.5);
    return binary ? Add(Mul(sum, kHPALog2E), c) : Add(sum, Mul(kHPALn2, c));
}

} // namespace

// ---------------------------------------------------------------------------
// Exponentials.

CHPANumber HPAExp2(CHPANumber x)
{
    // Any zero, also one that carries an exponent word: its integer part
    // would not fit.
    if (HPAIsZero(x))
        return kHPAOne;
    if (HPACompare(x, Negated(kHPAExp2Limit)) < 0)
        return kHPAZero;
    if (HPACompare(x, kHPAExp2Limit) > 0) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return kHPAPosInf;
    }
    int n = 0;
    CHPANumber f = HPASplitInteger(x, &n);
    if (IsNeg(x))
        n = -n;
    f = Mul(f, kHPALn2);

    CHPANumber v = kHPAOne;
    if (!HPAIsZero(f)) {
        // e^f from the continued fraction of tanh(f / 2).
        const CHPANumber g = HPAScale(f, -1);
        const CHPANumber d = OddContinuedFraction(g, Mul(g, g), 21);
        v = Div(Add(kHPAOne, d), Sub(kHPAOne, d));
    }
    const int e = Exp(v) + n;
    if (e < 1)
        return kHPAZero;
    if (e >= kMaxExp) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return kHPAPosInf;
    }
    return WithExp(v, e);
}

CHPANumber HPAExp(CHPANumber x) { return HPAExp2(Mul(x, kHPALog2E)); }
CHPANumber HPAExp10(CHPANumber x) { return HPAExp2(Mul(x, kHPALog2Ten)); }

// ---------------------------------------------------------------------------
// Logarithms.

CHPANumber HPALog(CHPANumber x) { return Logarithm(x, false); }
CHPANumber HPALog2(CHPANumber x) { return Logarithm(x, true); }

CHPANumber HPALog10(CHPANumber x)
{
    const CHPANumber y = HPALog(x);
    if (HPACompare(y, kHPANegInf) <= 0)
        return kHPANegInf;
    return Mul(y, kHPALog10E);
}

// ---------------------------------------------------------------------------
// Square root: a double-precision estimate and two Newton steps.
//
// Each step adds v = u / q (DivU) to y, and AddU reads v only through its
// sign and T = floor(|v| / ulp(y)), the part of v that reaches y's last
// place. DivU's quotient lies within 2^-100 of the exact u / q, relatively
// (within 16 units of its last place, 2^-107). So when the exact quotient,
// widened by that much, lies between two whole multiples of ulp(y), T is
// known without the division; otherwise the step divides as written.

namespace {

// y + v for a v below 2^64 ulp(y) with floor(|v| / ulp(y)) = t: AddU's steps
// for an addend of a lower exponent, with t as the addend shifted into place.
[[gnu::always_inline]] inline U AddBelowU(const U& y, uint64_t t, bool negative)
{
    const int e = ExpU(y);
    if (!negative) {
        u128 sum = y.m + t;
        if (!(sum >> 112))
            return {y.w0, sum};
        if (e + 1 >= kMaxExp) {
            g_nHPAError = HPA_ERR_OVERFLOW;
            return InfinityU(y.w0 & 0x8000);
        }
        return {(y.w0 & 0x8000) | uint32_t(e + 1), sum >> 1};
    }
    const u128 diff = (y.m - t) & kMask112;
    if (diff == 0)
        return kUZero;
    const int shift = 111 - HighBit(diff);
    if (e - shift < 1)
        return kUZero;
    return {(y.w0 & 0x8000) | uint32_t(e - shift), diff << shift};
}

// floor(n / d) and its remainder, for a quotient below 2^64 (n >> 64 < d).
[[gnu::always_inline]] inline uint64_t DivideWide(u128 n, uint64_t d, uint64_t* rem)
{
#if defined(__x86_64__)
    uint64_t q, r;
    asm("divq %[d]" : "=a"(q), "=d"(r) : [d] "r"(d), "a"(uint64_t(n)), "d"(uint64_t(n >> 64)));
    *rem = r;
    return q;
#else
    *rem = uint64_t(n % d);
    return uint64_t(n / d);
#endif
}

// floor(n / my) when it is below 2^64 and DivU's quotient, taken for the
// exact n / my, cannot lie on the other side of a whole unit.
[[gnu::always_inline]] inline bool UnitsFromWide(u128 n, uint64_t my, uint64_t* t)
{
    if (uint64_t(n >> 64) >= my)
        return false;
    uint64_t rem = 0;
    const uint64_t q = DivideWide(n, my, &rem);
    // The exact value lies in [q + rem / my, q + (rem + 1) / my) (the + 1
    // for bits shifted out of n); DivU's, below 2^64 units, within 2^-36 of
    // a unit of it.
    const uint64_t tolerance = (my >> 30) + 2;
    if (rem < tolerance || rem + tolerance >= my)
        return false;
    *t = q;
    return true;
}

// T = floor(|u / q| / ulp(y)) for q = 2y, y of at most 53 bits (the double
// estimate), by one exact integer division; false when DivU's quotient may
// lie on the other side of a multiple of ulp(y).
[[gnu::always_inline]] inline bool UnitsOverShortDivisor(const U& y, const U& u, uint64_t* t)
{
    // |u / q| / ulp(y) = (u.m / my) 2^s, with my the 53 bits of y.
    const uint64_t my = uint64_t(y.m >> 59);
    const int s = ExpU(u) - 2 * ExpU(y) + kBias + 51;
    if (s >= 64 || s <= -64)
        return false;
    const u128 n = s >= 0 ? u.m << s : u.m >> -s;
    if (s >= 0 && (n >> s) != u.m)
        return false;
    return UnitsFromWide(n, my, t);
}

// y's leading 53 bits as a double in [1, 2).
[[gnu::always_inline]] inline double UnitMantissa(u128 m)
{
    return std::bit_cast<double>(0x3ff0000000000000ull | (uint64_t(m >> 59) & ((uint64_t(1) << 52) - 1)));
}

// The same for a quotient of at most 2^40 units, in double precision: the
// mantissas' leading 53 bits give |u / q| within 2^-50, relatively. With an
// inverse of y's mantissa known within 2^-51 (relatively) the quotient is
// taken as a product, within 2^-49.
template <bool kInverse>
[[gnu::always_inline]] inline bool UnitsInDouble(const U& y, const U& u, double inverse, uint64_t* t)
{
    const int k = ExpU(u) - 2 * ExpU(y) + kBias + 110;
    if (k > 40)
        return false;
    if (k < -2) { // below a half unit
        *t = 0;
        return true;
    }
    const double scale = std::bit_cast<double>(uint64_t(1023 + k) << 52);
    const double estimate =
        (kInverse ? UnitMantissa(u.m) * inverse : UnitMantissa(u.m) / UnitMantissa(y.m)) * scale;
    const double lo = estimate * (1 - 0x1p-46);
    const double hi = estimate * (1 + 0x1p-46);
    if (uint64_t(lo) != uint64_t(hi)) // both below 2^42: the floors
        return false;
    *t = uint64_t(hi);
    return true;
}

// y + (m - y^2) / (2y), one Newton step as written. The operands come in
// registers: a reference would make the callers keep y and m in memory on
// the path that does not divide as well.
[[gnu::noinline]] U SqrtStepDividingU(uint32_t yw0, u128 ym, uint32_t mw0, u128 mm)
{
    const U y{yw0, ym};
    const U um{mw0, mm};
    const U q = ScaleU(y, 1);
    const U p = MulU(y, y);
    const U u = AddU(um, NegU(p));
    const U v = DivU(u, q);
    return AddU(y, v);
}

// |um - p| for the mantissa p of y x y (digit sum s, y's exponent ey), and
// whether p is the larger; false when p does not come out with um's exponent.
[[gnu::always_inline]] inline bool SquareMantissaDifference(const U& um, int ey, u128 s, u128* diff, bool* negative)
{
    const bool low = !(uint64_t(s >> 64) >> 63);
    if (2 * ey - kBias + 1 - low != ExpU(um))
        return false;
    const u128 pm = low ? s >> 15 : s >> 16;
    *negative = pm > um.m;
    *diff = *negative ? pm - um.m : um.m - pm;
    return true;
}

// um - p for p = MulU (y, y) given the digit sum s of y x y: the steps of
// MulU and AddU when p comes out with um's exponent (false otherwise). Both
// are then normalised, so AddU subtracts the smaller mantissa from the
// larger and normalises the difference.
[[gnu::always_inline]] inline bool DifferenceFromSquareU(const U& um, int ey, u128 s, U* u)
{
    u128 diff = 0;
    bool negative = false;
    if (!SquareMantissaDifference(um, ey, s, &diff, &negative))
        return false;
    if (diff == 0) {
        *u = kUZero;
        return true;
    }
    const int e = ExpU(um);
    const uint32_t sign = negative ? 0x8000u : 0u;
    if (__builtin_expect(uint64_t(diff >> 64) == 0, 1)) {
        // A difference below 2^64, as near the root: its leading bit goes
        // to bit 63 of the low half and from there to bit 111.
        const int lead = __builtin_clzll(uint64_t(diff));
        *u = {sign | uint32_t(e - 48 - lead), static_cast<u128>(uint64_t(diff) << lead) << 48};
        return true;
    }
    const int shift = 111 - HighBit(diff);
    *u = {sign | uint32_t(e - shift), diff << shift};
    return true;
}

// The digit sum of y x y for the second step, where y is within 2^-100 of
// the root of um: the sum then lies within 2^30 of um's mantissa shifted to
// the sum's place, so its low 64 bits give all of it. False where um's
// place is not one of the two the sum can take.
[[gnu::always_inline]] inline bool SquareNearU(const U& y, const U& um, u128* s)
{
    const int shift = ExpU(um) - 2 * ExpU(y) + kBias + 15;
    if (shift != 15 && shift != 16)
        return false;
    const u128 near = um.m << shift;
    const int64_t delta = int64_t(MulDigitsLow(y.m, y.m) - uint64_t(near));
    if (delta >= (int64_t(1) << 62) || delta <= -(int64_t(1) << 62))
        return false;
    *s = near + static_cast<u128>(static_cast<__int128>(delta));
    return true;
}

// The first step where m - y^2 comes out with m's exponent and below 2^64
// units: UnitsOverShortDivisor's dividend is then that count moved to a
// place known from the exponents alone, with no normalisation between.
// False otherwise (the step as in SqrtStepU).
[[gnu::always_inline]] inline bool FirstStepKnownU(const U& y, const U& um, U* out)
{
    const int ey = ExpU(y);
    const int place = ExpU(um) - 2 * ey + kBias + 51;
    const u128 s = MulDigitsSparse(y.m, y.m);
    u128 diff = 0;
    bool negative = false;
    if (place < 48 || place > 60 || !SquareMantissaDifference(um, ey, s, &diff, &negative))
        return false;
    if (diff == 0) {
        *out = y;
        return true;
    }
    if (uint64_t(diff >> 64))
        return false;
    uint64_t t = 0;
    if (!UnitsFromWide(static_cast<u128>(uint64_t(diff)) << place, uint64_t(y.m >> 59), &t))
        return false;
    *out = AddBelowU(y, t, negative);
    return true;
}

// The second step where its every turn is known ahead: y within 2^-51 of
// y0 in y0's binade (1 / y0 then serves for 1 / y), and m's mantissa away
// from the ends of its binade, so that the digit sum of y x y keeps the top
// bit of m's shifted mantissa. m - y^2 is then m's mantissa less
// floor(delta / 2^shift) units, delta the sum's distance from it, and the
// quotient estimate is that count over y0 (UnitsInDouble's, scaled
// alike). False where these do not hold or the estimate is not certain:
// the step as in SqrtStepU then finds the same.
[[gnu::always_inline]] inline bool SecondStepKnownU(const U& y, const U& um, const U& y0, double inverse0, U* out)
{
    const int ey = ExpU(y);
    const int shift = ExpU(um) - 2 * ey + kBias + 15;
    const u128 gap = y.m - y0.m + (static_cast<u128>(1) << 60);
    const bool inside = shift == 15 ? um.m < (static_cast<u128>(1) << 112) - (static_cast<u128>(1) << 48)
                                    : shift == 16 && um.m >= kTop112 + (static_cast<u128>(1) << 47);
    if (!(ey == ExpU(y0) && gap < (static_cast<u128>(1) << 61) && inside))
        return false;
    const u128 near = um.m << shift;
    const int64_t delta = int64_t(MulDigitsLow(y.m, y.m) - uint64_t(near));
    if (delta >= (int64_t(1) << 62) || delta <= -(int64_t(1) << 62))
        return false;
    const int64_t d = delta >> shift; // y^2's mantissa less m's
    if (d == 0) {
        *out = y;
        return true;
    }
    const bool negative = d > 0;
    const uint64_t diff = negative ? uint64_t(d) : uint64_t(-d);
    const int k = 63 - __builtin_clzll(diff) + shift - 16; // UnitsInDouble's k
    uint64_t t = 0;
    if (k > 40)
        return false;
    if (k >= -2) {
        const double estimate = double(diff) * inverse0 * (shift == 16 ? 1.0 : 0.5);
        const double lo = estimate * (1 - 0x1p-46);
        const double hi = estimate * (1 + 0x1p-46);
        if (uint64_t(lo) != uint64_t(hi))
            return false;
        t = uint64_t(hi);
    }
    *out = AddBelowU(y, t, negative);
    return true;
}

// The same step, its quotient's part at y's last place found without the
// division where certain; kShortY when y holds at most 53 bits (the first
// step, from the double estimate).
//
// The second step is given y0, the estimate of the first, and the inverse
// of its mantissa (taken while the first step runs): when y lies within
// 2^-51 of y0 in the same binade, as the first step leaves it, that
// inverse serves for y's.
template <bool kShortY>
[[gnu::always_inline]] inline U SqrtStepU(const U& y, const U& um, const U& y0 = kUZero, double inverse0 = 0)
{
    // u = m - y^2, from the digit sum of y x y: in full for the short y
    // (MulU's sparse sum), from its low half for the second step.
    U next;
    if (kShortY ? FirstStepKnownU(y, um, &next) : SecondStepKnownU(y, um, y0, inverse0, &next))
        return next;
    U u;
    u128 s = 0;
    bool square = true;
    if constexpr (kShortY)
        s = MulDigitsSparse(y.m, y.m);
    else
        square = SquareNearU(y, um, &s);
    if (!square || !DifferenceFromSquareU(um, ExpU(y), s, &u))
        u = AddU(um, NegU(MulU<kShortY>(y, y)));
    if (u.m == 0)
        return y;
    uint64_t t = 0;
    bool known = false;
    if constexpr (kShortY) {
        known = UnitsOverShortDivisor(y, u, &t);
    } else {
        const u128 gap = y.m - y0.m + (static_cast<u128>(1) << 60);
        if (ExpU(y) == ExpU(y0) && gap < (static_cast<u128>(1) << 61))
            known = UnitsInDouble<true>(y, u, inverse0, &t);
        else
            known = UnitsInDouble<false>(y, u, 0, &t);
    }
    if (known)
        return AddBelowU(y, t, (u.w0 & 0x8000) != 0);
    return SqrtStepDividingU(y.w0, y.m, um.w0, um.m);
}

// The root of um in [0.5, 4): the double square root of its leading 53
// bits, and the two steps.
U SqrtStepsU(const U& um)
{
    const double m53 = std::bit_cast<double>((uint64_t(1023 + ExpU(um) - kBias) << 52) |
                                             (uint64_t(um.m >> 59) & ((uint64_t(1) << 52) - 1)));
    const U y0 = FromNormalDoubleU(std::sqrt(m53));
    const double inverse0 = 1.0 / UnitMantissa(y0.m);
    const U y1 = SqrtStepU<true>(y0, um);
    return SqrtStepU<false>(y1, um, y0, inverse0);
}

// The same out of line, for the roots SqrtQuickU leaves.
[[gnu::noinline, gnu::cold]] U SqrtStepsColdU(uint32_t w0, u128 m) { return SqrtStepsU(U{w0, m}); }

// UnitsFromWide's floor(n / my) and remainder test, for n = diff 2^place with
// place in [48, 58], from the inverse 1 / my = k 2^-105 (1 + e), |e| <=
// 2^-53, instead of a division: the inverse's product with n gives q1
// within 2^8 + 2 of the quotient, the remainder r1 = n - q1 my is then
// below 2^61 (its low 64 bits taken as signed), and its product with the
// inverse gives q2 = floor(r1 / my (1 + e)), within 2^-44 of r1 / my. So q2
// is floor(r1 / my), and r1 - q2 my the remainder, unless r1 / my lies
// within 2^-44 of a whole number; then q2 may be a neighbour, r1 - q2 my
// falls outside [0, my), and the test fails, as it does for the exact
// remainder, within 2^-44 my of 0 or my. So where the test passes,
// UnitsFromWide's passes with the same count, and where it fails,
// UnitsFromWide's fails too. For quotients from 2^61 up this gives no
// answer (false) without trying.
[[gnu::always_inline]] inline bool UnitsFromInverse(uint64_t diff, int place, uint64_t my, uint64_t k, uint64_t* t)
{
    // n k 2^-105 = diff (k 2^(place - 48)) 2^-57, the factor below 2^64.
    const u128 product = static_cast<u128>(diff) * (k << ((place - 48) & 63));
    const uint64_t high = uint64_t(product >> 64);
    const uint64_t q1 = (high << 7) | (uint64_t(product) >> 57);
    const int64_t r1 = int64_t((diff << (place & 63)) - q1 * my);
    const int64_t q2 = int64_t(uint64_t((static_cast<__int128>(r1) * static_cast<__int128>(int64_t(k))) >> 64)) >> 41;
    // Taken modulo 2^64 (it can wrap only where the quotient is too large).
    const int64_t rem = int64_t(uint64_t(r1) - uint64_t(q2) * my);
    const int64_t tolerance = int64_t(my >> 30) + 2;
    *t = q1 + uint64_t(q2);
    return (high >> 54) == 0 && rem >= tolerance && rem < int64_t(my) - tolerance;
}

// SqrtStepsU's path for nearly every operand, without a branch on the
// operand's bits: FirstStepKnownU's step, its sum staying in y0's binade,
// then SecondStepKnownU's. False wherever either would not take its step
// so, or a bound below is not met; SqrtStepsU then starts again. Where true,
// *out holds what SqrtStepsU gives.
[[gnu::always_inline]] inline bool SqrtQuickU(const U& um, U* out)
{
    constexpr uint64_t kFraction = (uint64_t(1) << 52) - 1;
    const int eum = ExpU(um);
    const uint64_t mHigh = uint64_t(um.m >> 64), mLow = uint64_t(um.m);
    const double root =
        std::sqrt(std::bit_cast<double>((uint64_t(1023 + eum - kBias) << 52) | (uint64_t(um.m >> 59) & kFraction)));
    const uint64_t rootBits = std::bit_cast<uint64_t>(root);
    // y0 = FromNormalDoubleU (root): my, the root's 53 bits, at bit 59.
    const uint64_t my = (rootBits & kFraction) | (uint64_t(1) << 52);
    const int ey = int(rootBits >> 52) + 15360;
    const double inverse0 = 1.0 / std::bit_cast<double>(0x3ff0000000000000ull | (rootBits & kFraction));
    // k with 1 / my = k 2^-105 (1 + e), |e| <= 2^-53: the inverse's 53 bits,
    // one place up for 1 itself (the only inverse of exponent 0x3ff).
    const uint64_t inverseBits = std::bit_cast<uint64_t>(inverse0);
    const uint64_t k = (inverseBits & ((uint64_t(1) << 53) - 1)) + (uint64_t(1) << 52);

    // The first step. y0 has no digits below its fourth, so the digit sum of
    // y0 x y0 is (my 2^11)^2, and its mantissa p that sum moved up a place
    // when its top bit is clear, then shifted by 16 (SquareMantissaDifference).
    // The difference m - p is kept when it lies in [-2^63, 2^63) (d).
    const int place = eum - 2 * ey + kBias + 51;
    const u128 s = static_cast<u128>(my << 11) * (my << 11);
    const bool low = !(uint64_t(s >> 64) >> 63);
    const u128 p = (s << low) >> 16;
    const u128 wide = um.m - p;
    const int64_t d = int64_t(uint64_t(wide));
    const bool negative = d < 0;
    const uint64_t diff = negative ? 0 - uint64_t(d) : uint64_t(d);
    uint64_t t = 0;
    const bool known = UnitsFromInverse(diff, place, my, k, &t) || diff == 0;
    if (__builtin_expect(!known || unsigned(place - 48) > 10 || 2 * ey - kBias + 1 - int(low) != eum ||
                             uint64_t(wide >> 64) != uint64_t(d >> 63),
                         0))
        return false;
    // y1 = y0 +- t (AddBelowU while y1 stays in y0's binade, as the second
    // step needs, with y1 - y0 + 2^60 below 2^61).
    const int64_t step = negative ? -int64_t(t) : int64_t(t);
    const u128 y1m = (static_cast<u128>(my) << 59) + static_cast<u128>(static_cast<__int128>(step));

    // The second step, as SecondStepKnownU takes it: m's mantissa at shift
    // 15 below 2^112 - 2^48, or at shift 16 from 2^111 + 2^47 (here: m's top
    // 48 bits not all ones, or not 2^47, a little narrower), and delta, the
    // digit sum of y1 x y1 less m's mantissa shifted, within 2^62.
    const int shift = place - 36;
    const uint64_t edge = (uint64_t(1) << 47) | ((0 - uint64_t(shift == 15)) & ((uint64_t(1) << 47) - 1));
    const bool inside = mHigh != edge;
    const uint64_t yHigh = uint64_t(y1m >> 64), yLow = uint64_t(y1m);
    const uint64_t lead = (yHigh << 16) | (yLow >> 48);
    const uint64_t corner =
        yHigh * ((yLow >> 32) & 0xffff) + (yHigh >> 16) * ((yLow >> 16) & 0xffff) + (yHigh >> 32) * (yLow & 0xffff);
    const int64_t delta = int64_t(lead * lead + 2 * corner - (mLow << (shift & 63)));
    // d2 = y1^2's mantissa less m's; its size gives UnitsInDouble's k,
    // never below -1 here, above 40 exactly when |d2| >> (57 - shift) is not
    // zero. The estimate |d2| / y0 (scaled) comes from the inverse as in
    // SecondStepKnownU, the half taken on the inverse (exact either way).
    const int64_t d2 = delta >> (shift & 63);
    const int64_t sign2 = d2 >> 63; // all ones when y1^2 lies below m
    const uint64_t diff2 = uint64_t((d2 ^ sign2) - sign2);
    const double scaled = std::bit_cast<double>(inverseBits - (uint64_t(shift == 15) << 52));
    const double estimate = double(int64_t(diff2)) * scaled;
    const int64_t lo = int64_t(estimate * (1 - 0x1p-46));
    const int64_t hi = int64_t(estimate * (1 + 0x1p-46));
    if (__builtin_expect((y1m >> 111) != 1 || t > (uint64_t(1) << 60) - !negative || (shift != 15 && shift != 16) ||
                             !inside || uint64_t(delta) + ((uint64_t(1) << 62) - 1) >= (uint64_t(1) << 63) - 1 ||
                             ((diff2 << (shift & 63)) >> 57) != 0 || lo != hi,
                         0))
        return false;
    // y2 = y1 +- hi (AddBelowU, hi taken off for d2 > 0), in one addition
    // while it stays in the binade.
    const int64_t down = ~sign2 & -int64_t(d2 != 0); // all ones for d2 > 0
    const u128 y2m = y1m + static_cast<u128>(static_cast<__int128>((hi ^ down) - down));
    if (__builtin_expect((y2m >> 111) == 1, 1))
        *out = {uint32_t(ey), y2m};
    else
        *out = AddBelowU(U{uint32_t(ey), y1m}, uint64_t(hi), down != 0);
    return true;
}

// The same for a mantissa without its leading bit (as a damaged file may
// hold): the steps as written.
[[gnu::noinline]] U SqrtStepsAsWrittenU(uint32_t w0, u128 m)
{
    const U um{w0, m};
    const U y0 = Unpack(HPAFromDouble(std::sqrt(HPAToDouble(Pack(um)))));
    const U y1 = SqrtStepDividingU(y0.w0, y0.m, um.w0, um.m);
    return SqrtStepDividingU(y1.w0, y1.m, um.w0, um.m);
}

} // namespace

CHPANumber HPASqrt(CHPANumber x)
{
    if (IsNeg(x)) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return kHPAZero;
    }
    if (Exp(x) == kMaxExp)
        return kHPAPosInf;
    // The mantissa is tested once unpacked: on the packed words the test
    // takes a shift and an or for each word.
    const u128 m = Mant(x);
    if (m == 0)
        return kHPAZero;
    const int d = Exp(x) - kBias;
    const int r = d % 2;
    const int h = d / 2;
    const U um{uint32_t(kBias + r), m}; // x / 2^(d - r), in [0.5, 4)
    U y;
    if (!(m >> 111))
        y = SqrtStepsAsWrittenU(um.w0, m);
    else if (!SqrtQuickU(um, &y))
        y = SqrtStepsColdU(um.w0, m);
    // The exponent word is set before packing, not changed in the packed
    // number (which would read the number back through memory).
    return Pack({(y.w0 & 0x8000) | uint32_t((ExpU(y) + h) & 0x7fff), y.m});
}

// ---------------------------------------------------------------------------
// Trigonometric functions.

CHPANumber HPAReduceAngle(CHPANumber x, char kind, int* negate)
{
    const CHPANumber a = Abs(x);
    const bool q0 = IsNeg(x);
    CHPANumber q = kHPAZero;
    CHPANumber r = HPAFmod(a, kHPAPi, &q);
    CHPANumber c;
    if (kind == 's')
        c = q0 ? Add(q, kHPAOne) : q;
    else if (kind == 'c')
        c = q;
    else
        c = HPAFromInt(q0 ? 1 : 0);
    if (HPAGreater(r, kHPAPi2)) {
        r = Sub(kHPAPi, r);
        if (kind == 'c' || kind == 't')
            c = Add(c, kHPAOne);
    }
    if (negate)
        *negate = HPAIsOddInteger(c);
    return r;
}

CHPANumber HPATanKernel(CHPANumber r)
{
    if (IsTiny(r))
        return r;
    const U ur = Unpack(r);
    const U sq = MulU(ur, ur);
    if (ExpU(sq) == kMaxExp) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return kHPAZero;
    }
    return Pack(OddContinuedFractionU(ur, NegU(sq), 31));
}

CHPANumber HPATan(CHPANumber x)
{
    CHPANumber none;
    if (NoAngle(x, &none))
        return none;
    int negate = 0;
    CHPANumber r = HPAReduceAngle(x, 't', &negate);
    if (HPACompare(r, kHPAPi2) >= 0) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return negate ? kHPANegInf : kHPAPosInf;
    }
    bool invert = false;
    if (HPAGreater(r, kHPAPi4)) {
        r = Sub(kHPAPi2, r);
        invert = true;
    }
    CHPANumber t = HPATanKernel(r);
    if (negate)
        t = Negated(t);
    return invert ? Div(kHPAOne, t) : t;
}

CHPANumber HPACos(CHPANumber x)
{
    CHPANumber none;
    if (NoAngle(x, &none))
        return none;
    int negate = 0;
    const CHPANumber r = HPAReduceAngle(x, 'c', &negate);
    if (IsTiny(r))
        return negate ? Negated(kHPAOne) : kHPAOne;
    const U t = Unpack(HPATanKernel(HPAScale(r, -1)));
    const U u = MulU(t, t);
    const U c = DivU(AddU(kUOne, NegU(u)), AddU(kUOne, u));
    return Pack(negate ? NegU(c) : c);
}

CHPANumber HPASin(CHPANumber x)
{
    CHPANumber none;
    if (NoAngle(x, &none))
        return none;
    int negate = 0;
    const CHPANumber reduced = HPAReduceAngle(x, 's', &negate);
    U r = Unpack(reduced);
    if (!IsTiny(reduced)) {
        const U t = Unpack(HPATanKernel(HPAScale(reduced, -1)));
        r = DivU(ScaleU(t, 1), AddU(kUOne, MulU(t, t)));
    }
    // The sign is set before packing (see HPASqrt).
    return Pack(negate ? NegU(r) : r);
}

CHPANumber HPAAtan(CHPANumber x)
{
    // A zero is answered like a tiny argument, whatever exponent word it
    // carries (a large one would send it through 1 / x).
    if (IsTiny(x) || HPAIsZero(x))
        return x;
    if (HPAIsInfinite(x))
        return IsNeg(x) ? Negated(kHPAPi2) : kHPAPi2;
    const bool large = Unbiased(x) >= 0;
    const CHPANumber y = large ? Div(kHPAOne, x) : x;
    CHPANumber u = HPAFromDouble(std::atan(HPAToDouble(y)));
    const CHPANumber c = Add(kHPAOne, Mul(y, y));
    for (int i = 0; i < 2; ++i)
        u = Add(u, Div(Sub(y, HPATan(u)), c));
    if (!large)
        return u;
    // The sign comes from x: for |x| near the top of the range 1 / x
    // underflows to a zero without one.
    return IsNeg(x) ? Sub(Negated(kHPAPi2), u) : Sub(kHPAPi2, u);
}

CHPANumber HPAAsin(CHPANumber x)
{
    if (HPAGreater(Abs(x), kHPAOne)) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return IsNeg(x) ? Negated(kHPAPi2) : kHPAPi2;
    }
    if (IsTiny(x) || HPAIsZero(x))
        return x;
    const CHPANumber s = HPASqrt(Sub(kHPAOne, Mul(x, x)));
    if (HPAIsZero(s))
        return IsNeg(x) ? Negated(kHPAPi2) : kHPAPi2;
    return HPAAtan(Div(x, s));
}

CHPANumber HPAAcos(CHPANumber x)
{
    if (HPAGreater(Abs(x), kHPAOne)) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return IsNeg(x) ? kHPAPi : kHPAZero;
    }
    // Any zero, also one that carries an exponent word.
    if (HPAIsZero(x))
        return kHPAPi2;
    const CHPANumber s = HPASqrt(Sub(kHPAOne, Mul(x, x)));
    const CHPANumber u = HPAAtan(Div(s, x));
    return IsNeg(x) ? Add(u, kHPAPi) : u;
}

// ---------------------------------------------------------------------------
// Hyperbolic functions.

CHPANumber HPATanh(CHPANumber x)
{
    if (HPAIsZero(x))
        return x;
    if (Unbiased(x) >= 6)
        return IsNeg(x) ? Negated(kHPAOne) : kHPAOne;
    if (IsTiny(x))
        return x;
    const int k = Exp(x) - 0x3ffe;
    if (k > 0)
        x = HPAScale(x, -k);
    CHPANumber t = OddContinuedFraction(x, Mul(x, x), 25);
    for (int i = 0; i < k; ++i)
        t = Div(HPAScale(t, 1), Add(kHPAOne, Mul(t, t)));
    return t;
}

CHPANumber HPASinh(CHPANumber x)
{
    if (IsTiny(x) || HPAIsZero(x))
        return x;
    if (HPACompare(Abs(x), kHPAOne) < 0) {
        const CHPANumber t = HPATanh(HPAScale(x, -1));
        return Div(HPAScale(t, 1), Sub(kHPAOne, Mul(t, t)));
    }
    const CHPANumber y = HPAExp(x);
    // e^x of a negative x underflows before sinh x overflows: sinh is odd.
    if (HPAIsZero(y))
        return Negated(HPASinh(Abs(x)));
    if (HPAIsInfinite(y)) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return kHPAPosInf;
    }
    return HPAScale(Sub(y, Div(kHPAOne, y)), -1);
}

CHPANumber HPACosh(CHPANumber x)
{
    if (IsTiny(x) || HPAIsZero(x))
        return kHPAOne;
    const CHPANumber y = HPAExp(x);
    // e^x of a negative x underflows before cosh x overflows: cosh is even.
    if (HPAIsZero(y))
        return HPACosh(Abs(x));
    if (HPAIsInfinite(y)) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return kHPAPosInf;
    }
    return HPAScale(Add(y, Div(kHPAOne, y)), -1);
}

CHPANumber HPAAtanh(CHPANumber x)
{
    if (HPACompare(Abs(x), kHPAOne) >= 0) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return IsNeg(x) ? kHPANegInf : kHPAPosInf;
    }
    return HPAScale(HPALog(Div(Add(kHPAOne, x), Sub(kHPAOne, x))), -1);
}

CHPANumber HPAAsinh(CHPANumber x)
{
    if (SquareOverflows(x))
        return IsNeg(x) ? Negated(LogTwiceAbs(x)) : LogTwiceAbs(x);
    const CHPANumber s = HPASqrt(Add(kHPAOne, Mul(x, x)));
    if (IsNeg(x))
        return Negated(HPALog(Sub(s, x)));
    return HPALog(Add(x, s));
}

CHPANumber HPAAcosh(CHPANumber x)
{
    if (HPACompare(x, kHPAOne) < 0) {
        g_nHPAError = HPA_ERR_DOMAIN;
        return kHPAZero;
    }
    if (SquareOverflows(x))
        return LogTwiceAbs(x);
    return HPALog(Add(x, HPASqrt(Sub(Mul(x, x), kHPAOne))));
}
