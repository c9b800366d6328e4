#pragma once
// Word access shared by the number routines: the 112-bit mantissa is handled
// as one unsigned 128-bit integer (bit 111 is the leading bit).
#include "core/HPANumber.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace hpa {

using u128 = unsigned __int128;

inline constexpr u128 kMask112 = (static_cast<u128>(1) << 112) - 1;
inline constexpr u128 kTop112 = static_cast<u128>(1) << 111;
inline constexpr int kBias = 16383;
inline constexpr int kMaxExp = 0x7fff;

inline int Exp(const CHPANumber& a) { return a.w[0] & 0x7fff; }
inline uint16_t Sign(const CHPANumber& a) { return a.w[0] & 0x8000; }
inline bool IsNeg(const CHPANumber& a) { return (a.w[0] & 0x8000) != 0; }

// The four 16-bit words of v in the opposite order: each 32-bit half turned
// by 16 bits, the halves exchanged (no 64-bit masks to hold in registers).
inline uint64_t ReverseWords(uint64_t v)
{
    const uint32_t low = std::rotl(uint32_t(v), 16);
    const uint32_t high = std::rotl(uint32_t(v >> 32), 16);
    return (uint64_t(low) << 32) | high;
}

inline u128 Mant(const CHPANumber& a)
{
    uint64_t front, back; // w0..w3 and w4..w7, the first word lowest
    std::memcpy(&front, &a.w[0], 8);
    std::memcpy(&back, &a.w[4], 8);
    const uint64_t hi = ReverseWords(front) & 0xffffffffffffull; // w1 w2 w3
    return (static_cast<u128>(hi) << 64) | ReverseWords(back);
}

inline bool MantIsZero(const CHPANumber& a)
{
    return (a.w[1] | a.w[2] | a.w[3] | a.w[4] | a.w[5] | a.w[6] | a.w[7]) == 0;
}

inline CHPANumber Make(uint16_t w0, u128 m)
{
    const uint64_t front = ReverseWords((uint64_t(uint16_t(w0)) << 48) | (uint64_t(m >> 64) & 0xffffffffffffull));
    const uint64_t back = ReverseWords(uint64_t(m));
    CHPANumber r;
    std::memcpy(&r.w[0], &front, 8);
    std::memcpy(&r.w[4], &back, 8);
    return r;
}

// Bits 48..111 of m (a mantissa's leading four digits), formed from the two
// words: written as uint64_t(m >> 48), a product with it may become a full
// 128-bit one.
inline uint64_t Lead64(u128 m) { return (uint64_t(m >> 64) << 16) | (uint64_t(m) >> 48); }

// Index of the highest set bit of a nonzero value.
inline int HighBit(u128 m)
{
    const uint64_t hi = uint64_t(m >> 64);
    return hi ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(uint64_t(m));
}

inline CHPANumber Negated(CHPANumber a)
{
    a.w[0] ^= 0x8000;
    return a;
}

inline CHPANumber Abs(CHPANumber a)
{
    a.w[0] &= 0x7fff;
    return a;
}

inline CHPANumber WithExp(CHPANumber a, int e)
{
    a.w[0] = uint16_t((a.w[0] & 0x8000) | (e & 0x7fff));
    return a;
}

// Unbiased exponent: E - 16383.
inline int Unbiased(const CHPANumber& a) { return Exp(a) - kBias; }

// ---------------------------------------------------------------------------
// The number unpacked: word 0 and the mantissa as one integer. Chains of
// operations work on this form and pack only their result.

struct U {
    uint32_t w0; // sign (bit 15) and exponent
    u128 m;      // 112-bit mantissa
};

inline U Unpack(const CHPANumber& a) { return {a.w[0], Mant(a)}; }
inline CHPANumber Pack(const U& u) { return Make(uint16_t(u.w0), u.m); }

inline constexpr U kUZero{0, 0};
inline constexpr U kUOne{0x3fff, kTop112};
inline constexpr U kUTwo{0x4000, kTop112};
inline constexpr U kUTen{0x4002, static_cast<u128>(0xa000) << 96};
inline constexpr U kUNaN{0, kMask112};

inline int ExpU(const U& a) { return int(a.w0 & 0x7fff); }
inline U InfinityU(uint32_t sign) { return {sign | 0x7fff, 0}; }
inline U NegU(U a)
{
    a.w0 ^= 0x8000;
    return a;
}

// a + b. Bits shifted out of the smaller operand, and the lowest bit on a
// carry, are lost; nothing is rounded.
[[gnu::always_inline]] inline U AddU(const U& a, const U& b)
{
    const int ea = ExpU(a);
    const int eb = ExpU(b);

    // Infinite operands first: an infinity absorbs any finite value, and
    // infinities of opposite signs have no sum.
    if (__builtin_expect(ea == kMaxExp || eb == kMaxExp, 0)) {
        if (ea == kMaxExp && eb == kMaxExp && ((a.w0 ^ b.w0) & 0x8000)) {
            g_nHPAError = HPA_ERR_DOMAIN;
            return kUNaN;
        }
        return ea == kMaxExp ? a : b;
    }
    // A zero operand leaves the other unchanged, whatever exponent the zero
    // carries (a product with zero keeps an exponent word).
    if (__builtin_expect(a.m == 0 || b.m == 0, 0)) {
        if (a.m == 0 && b.m != 0)
            return b;
        if (b.m == 0 && a.m != 0)
            return a;
    }

    const bool opposite = ((a.w0 ^ b.w0) & 0x8000) != 0;
    u128 m1, m2;
    uint32_t w0;
    if (ea > eb) {
        const int d = ea - eb;
        if (d >= 112)
            return a;
        m1 = a.m;
        m2 = b.m >> d;
        w0 = a.w0;
    } else if (eb > ea) {
        const int d = eb - ea;
        if (d >= 112)
            return b;
        m1 = b.m;
        m2 = a.m >> d;
        w0 = b.w0;
    } else if (opposite) {
        if (a.m == b.m)
            return kUZero;
        if (a.m > b.m) {
            m1 = a.m;
            m2 = b.m;
            w0 = a.w0;
        } else {
            m1 = b.m;
            m2 = a.m;
            w0 = b.w0;
        }
    } else {
        m1 = a.m;
        m2 = b.m;
        w0 = a.w0;
    }

    int e = int(w0 & 0x7fff);
    const uint32_t sign = w0 & 0x8000;
    if (opposite) {
        // Ones' complement plus one: subtraction modulo 2^112.
        const u128 diff = (m1 - m2) & kMask112;
        if (diff == 0)
            return kUZero;
        const int shift = 111 - HighBit(diff);
        e -= shift;
        if (e < 1)
            return kUZero;
        return {sign | uint32_t(e), diff << shift};
    }

    u128 sum = m1 + m2;
    if (sum >> 112) {
        ++e;
        if (e >= kMaxExp) {
            g_nHPAError = HPA_ERR_OVERFLOW;
            return InfinityU(sign);
        }
        sum >>= 1; // the carry becomes the top bit; the lowest bit is lost
    }
    return {sign | uint32_t(e), sum};
}

// The digit-column sum of a product (see MulU): the sum of a_i b_j
// 2^(16 (8 - i - j)) over the digits with i + j <= 8. Those pairs are the
// square i, j <= 4, which is the full product of the leading four digits
// (A >> 48) (B >> 48), and two small corners: b5..b7 with the leading
// digits of A,
//   (A >> 64) b5 + (A >> 80) b6 + (A >> 96) b7,
// and the same with A and B exchanged. Each corner is below 2^64 - 2^18 for
// 112-bit mantissas, so all sums are exact.
template <bool kLowOnly = false>
[[gnu::always_inline]] inline std::conditional_t<kLowOnly, uint64_t, u128> MulDigitsT(u128 ma, u128 mb)
{
    const uint64_t ah = uint64_t(ma >> 64), al = uint64_t(ma); // a1 a2 a3, a4 a5 a6 a7
    const uint64_t bh = uint64_t(mb >> 64), bl = uint64_t(mb);
    const uint64_t a4 = Lead64(ma), b4 = Lead64(mb); // a1..a4, b1..b4
    const uint64_t cornerA =
        ah * ((bl >> 32) & 0xffff) + (ah >> 16) * ((bl >> 16) & 0xffff) + (ah >> 32) * (bl & 0xffff);
    const uint64_t cornerB =
        bh * ((al >> 32) & 0xffff) + (bh >> 16) * ((al >> 16) & 0xffff) + (bh >> 32) * (al & 0xffff);
    if constexpr (kLowOnly)
        return a4 * b4 + cornerA + cornerB; // modulo 2^64
    else
        return static_cast<u128>(a4) * b4 + (u128{cornerA} + cornerB);
}

[[gnu::always_inline]] inline u128 MulDigits(u128 ma, u128 mb) { return MulDigitsT(ma, mb); }
// The sum modulo 2^64.
[[gnu::always_inline]] inline uint64_t MulDigitsLow(u128 ma, u128 mb) { return MulDigitsT<true>(ma, mb); }

// A mantissa as MulDigits reads it: its leading four digits as one word and
// the remaining three one by one. The sum of a x b is then
//   A B + b5 (A >> 16) + b6 (A >> 32) + b7 (A >> 48)
//       + a5 (B >> 16) + a6 (B >> 32) + a7 (B >> 48)
// with A, B the leading words: the corners written digit by digit.
struct Digits {
    uint64_t lead;       // d1..d4
    uint64_t d5, d6, d7; // each below 2^16
};

inline Digits DigitsOf(u128 m)
{
    const uint64_t low = uint64_t(m);
    return {Lead64(m), (low >> 32) & 0xffff, (low >> 16) & 0xffff, low & 0xffff};
}

// One corner: b's last three digits with a's leading ones, below 2^64 - 2^18
// (see MulDigitsT).
[[gnu::always_inline]] inline uint64_t Corner(const Digits& a, const Digits& b)
{
    return b.d5 * (a.lead >> 16) + b.d6 * (a.lead >> 32) + b.d7 * (a.lead >> 48);
}

// The digit-column sum of a x b, and the same modulo 2^64.
[[gnu::always_inline]] inline u128 MulDigits(const Digits& a, const Digits& b)
{
    return static_cast<u128>(a.lead) * b.lead + (u128{Corner(a, b)} + Corner(b, a));
}
[[gnu::always_inline]] inline uint64_t MulDigitsLow(const Digits& a, const Digits& b)
{
    return a.lead * b.lead + Corner(a, b) + Corner(b, a);
}

// The same sum when b's digits b5..b7 are zero (a double-precision value):
// only the columns of b1..b4 remain. With A = Ah 2^48 + Al (Al below 2^48),
// each A >> 16 (j - 1) for j <= 4 is Ah 2^(48 - 16 (j - 1)) + (Al >> 16 (j - 1)),
// so the sum is Ah (b1 b2 b3 b4) + b1 Al + b2 (Al >> 16) + b3 (Al >> 32).
[[gnu::always_inline]] inline u128 MulDigitsSparse(u128 ma, u128 mb)
{
    const uint64_t b = Lead64(mb); // b1 b2 b3 b4
    const uint64_t ah = Lead64(ma);
    const uint64_t al = uint64_t(ma) & 0xffffffffffffull;
    const uint64_t b1 = b >> 48, b2 = (b >> 32) & 0xffff, b3 = (b >> 16) & 0xffff;
    const uint64_t small = b2 * (al >> 16) + b3 * (al >> 32); // below 2^49
    return static_cast<u128>(ah) * b + (u128{b1 * al} + small);
}

// a x b.
//
// The product is formed from the 16-bit digits a1..a7 and b1..b7 over the
// columns i + j <= 8 only; the lower columns are never formed. That partial
// sum equals sum_i a_i * (B >> 16 (i - 1)), computed here on 128-bit
// integers. It always fits: it is at most A * B / 2^96 < 2^128. When b has a
// single nonzero digit no column is dropped and the sum is just A * b1.
template <bool kSparseB = false>
[[gnu::always_inline]] inline U MulU(const U& a, const U& b)
{
    const int ea = ExpU(a);
    const int eb = ExpU(b);
    const uint32_t sign = (a.w0 ^ b.w0) & 0x8000;

    // Infinite operands first: infinity times zero has no value; otherwise
    // the product overflows.
    if (__builtin_expect(ea == kMaxExp || eb == kMaxExp, 0)) {
        const U& other = ea == kMaxExp ? b : a;
        if (ExpU(other) != kMaxExp && other.m == 0) {
            g_nHPAError = HPA_ERR_DOMAIN;
            return kUNaN;
        }
        g_nHPAError = HPA_ERR_OVERFLOW;
        return InfinityU(sign);
    }

    if (__builtin_expect(ea - kBias > kMaxExp - (eb + 1), 0)) {
        // A zero carrying a large exponent word never overflows.
        if (a.m == 0 || b.m == 0)
            return kUZero;
        g_nHPAError = HPA_ERR_OVERFLOW;
        return InfinityU(sign);
    }
    int e = (ea - kBias) + (eb + 1);
    if (e < 1)
        return kUZero;

    u128 r = kSparseB ? MulDigitsSparse(a.m, b.m) : MulDigits(a.m, b.m);
    // Top bit clear: one place up, exponent one lower (without a branch,
    // since either case is as likely as the other).
    const bool low = !(uint64_t(r >> 64) >> 63);
    e -= low;
    if (e < 1)
        return kUZero;
    if (e >= kMaxExp) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return InfinityU(sign);
    }
    return {sign | uint32_t(e), low ? r >> 15 : r >> 16};
}

// HPASplitInteger: the fraction of a (sign of a); the integer part of |a|
// to *ipart.
[[gnu::always_inline]] inline U SplitU(const U& a, int* ipart)
{
    const int k = ExpU(a) - kBias;
    if (__builtin_expect(k >= 15, 0)) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        *ipart = -1;
        return a;
    }
    if (k < 0) {
        *ipart = 0;
        return a;
    }
    *ipart = int(uint64_t(a.m >> (111 - k)));
    const u128 frac = (a.m << (k + 1)) & kMask112;
    if (frac == 0)
        return kUZero;
    const int shift = 111 - HighBit(frac);
    return {(a.w0 & 0x8000) | uint32_t(ExpU(a) - (k + 1) - shift), frac << shift};
}

// HPAFromUInt (n).
inline U FromUIntU(uint32_t n)
{
    if (n == 0)
        return kUZero;
    const int len = 32 - __builtin_clz(n);
    return {uint32_t(len + 16382), static_cast<u128>(n) << (112 - len)};
}

// HPAScale (a, n): a x 2^n; zero below the smallest exponent, infinity with
// error 4 above the largest.
inline U ScaleU(const U& a, int n)
{
    if (a.m == 0)
        return a;
    const int64_t e = int64_t(ExpU(a)) + n;
    // Exponent 0 with a nonzero mantissa would read as NaN: that is zero too.
    if (e < 1)
        return kUZero;
    if (e > 0x7ffe) {
        g_nHPAError = HPA_ERR_OVERFLOW;
        return InfinityU(a.w0 & 0x8000);
    }
    return {(a.w0 & 0x8000) | uint32_t(e), a.m};
}

// Finite normal doubles only.
inline U FromNormalDoubleU(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint32_t field = uint32_t((bits >> 52) & 0x7ff);
    const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    return {((bits >> 63) ? 0x8000u : 0u) | (field + 15360), static_cast<u128>((uint64_t(1) << 52) | frac) << 59};
}

// The same steps for a normalised divisor whose exponent keeps every
// intermediate far from the ends of the range: on the mantissas alone, with
// b taken as a value in [1, 2), and the exponent difference put back at the
// end. No step can then underflow or overflow, so the shortcuts below give
// the very bits of the general steps.
[[gnu::always_inline]] inline U ReciprocalSteps(const U& b, int eb)
{
    // b's leading 53 bits as a double in [1, 2), and its reciprocal in (0.5, 1].
    const double inv =
        1.0 / std::bit_cast<double>(0x3ff0000000000000ull | (uint64_t(b.m >> 59) & ((uint64_t(1) << 52) - 1)));
    const uint64_t invBits = std::bit_cast<uint64_t>(inv);
    const u128 mb = b.m;

    // p = b x r; q = 2 - p; r = q x r, twice. p is close to 1 (exponent
    // 0x3ffe or 0x3fff), q as well. The digit sums are symmetric; each takes
    // its shifted operand from a value known early.
    auto product = [](u128 digits, int& e) {
        const bool low = !(uint64_t(digits >> 64) >> 63);
        e -= low;
        return low ? digits >> 15 : digits >> 16; // constant shifts, selected
    };
    auto twoMinus = [](u128 pm, int ep, int& eq) {
        // 2 - p lies in (0.5, 1.5): its leading bit is bit 110 or 109.
        const u128 diff = (kTop112 - (ep == 0x3fff ? pm >> 1 : pm >> 2)) & kMask112;
        const bool two = !(uint64_t(diff >> 64) >> 46);
        eq = 0x3fff - two;
        return two ? diff << 2 : diff << 1;
    };

    int er = 0;
    u128 rm = 0;
    if (__builtin_expect((invBits >> 52) == 0x3fe, 1)) {
        // r0 below 1 (b's leading 53 bits not exactly 1): exponent 0x3ffe.
        // Its digits r1..r4 are k and the rest zero, so each digit sum is
        // MulDigitsSparse's formula with k in place of the shifted r0.
        const int er0 = 0x3ffe;
        const uint64_t k = ((invBits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52)) << 11;
        const uint64_t k1 = k >> 48, k2 = (k >> 32) & 0xffff, k3 = (k >> 16) & 0xffff;
        auto sparse = [&](uint64_t xh, uint64_t xl) { // x's bits above 48, below 48
            return static_cast<u128>(xh) * k + (u128{k1 * xl} + (k2 * (xl >> 16) + k3 * (xl >> 32)));
        };
        // p has exponent 0x3fff when its digit sum has the top bit set (the sum
        // shifted by 16) and 0x3ffe otherwise (by 15), and 2 - p shifts it by 1
        // or 2 more: either way 2 - p = 2^111 - (sum >> 17) in units of 2^-110.
        // r0 is 1 / b's leading 53 bits rounded to nearest, so b r0 lies in [1
        // - 2^-53, 1 + 2^-51) and, with the digit sum at most 2^18 below b r0
        // 2^127, t = (sum >> 17) - 2^110 lies in (-2^58, 2^59): it is the low
        // 64 bits taken as signed (the forms below hold for any |t| below
        // 2^62). For t <= 0, q = 2 - p is 1 + 2 |t| 2^-111 (exponent 0x3fff,
        // mantissa 2^111 + 2 |t|); for t > 0 it is 1 - 4 t 2^-112 (exponent
        // 0x3ffe, mantissa 2^112 - 4 t, whose bits above 48 are those of 4 t -
        // 1 inverted).
        const int64_t t = int64_t(uint64_t(sparse(Lead64(mb), uint64_t(mb) & 0xffffffffffffull) >> 17));
        const uint64_t up = uint64_t(-t) << 1, down = uint64_t(t) << 2;
        const bool above = t <= 0;
        const uint64_t qh = above ? (uint64_t(1) << 63) | (up >> 48) : ~((down - 1) >> 48);
        const uint64_t ql = (above ? up : 0 - down) & 0xffffffffffffull;
        er = (above ? 0x3fff : 0x3ffe) - kBias + (er0 + 1);
        rm = product(sparse(qh, ql), er);
    } else {
        const U r0 = FromNormalDoubleU(inv);
        const int er0 = ExpU(r0);
        int ep = er0 + 1, eq = 0; // (0x3fff - 16383) + (er0 + 1)
        const u128 pm = product(MulDigitsSparse(mb, r0.m), ep);
        const u128 qm = twoMinus(pm, ep, eq);
        er = (eq - kBias) + (er0 + 1);
        rm = product(MulDigitsSparse(qm, r0.m), er);
    }

    // The second step. After the first, r b lies within 2^-100 of 1, and
    // for r in [0.5, 1) the digit sum of r x b within 2^63 of 2^127: it is
    // 2^127 + s, s its low 64 bits taken as signed. Newton's steps approach
    // 1 / b from below and truncation only lowers them, so s < 0: p = 1 -
    // |s| 2^-127 truncated (exponent 0x3ffe), 2 - p = 1 + 2D 2^-112 with D =
    // -floor(s / 2^17), and for D below 2^15 the digits of q are 0x8000, 0,
    // ..., 0, 2D: the digit sum of q x r is r 2^15 + c, c = 2D (r >> 96)
    // below 2^32. With its top bit clear, that is when v = r + (c >> 15)
    // stays below 2^112, the sum shifted by 15 is v. Other cases take the
    // step as written.
    const int64_t s = int64_t(MulDigitsLow(rm, mb));
    const int64_t d = -(s >> 17);
    int er2 = 0;
    u128 sum;
    if (__builtin_expect(er == 0x3ffe && s < 0 && d < 0x8000, 1)) {
        const uint64_t c = uint64_t(2 * d) * uint64_t(rm >> 96);
        const u128 v = rm + (c >> 15);
        if (__builtin_expect(!(uint64_t(v >> 64) >> 48), 1))
            return {(b.w0 & 0x8000) | uint32_t(0x3ffe + (0x3fff - eb)), v};
        er2 = 0x3fff;
        sum = (rm << 15) + c;
    } else {
        int ep = er + 1, eq = 0;
        const u128 pm = product(MulDigits(rm, mb), ep);
        const u128 qm = twoMinus(pm, ep, eq);
        er2 = (eq - kBias) + (er + 1);
        sum = MulDigits(qm, rm);
    }
    rm = product(sum, er2);
    return {(b.w0 & 0x8000) | uint32_t(er2 + (0x3fff - eb)), rm};
}

// ReciprocalSteps out of line, for the divisors that ReciprocalNormal's
// shortcut does not cover.
[[gnu::noinline, gnu::cold]] U ReciprocalStepsCold(const U& b, int eb);

// The double reciprocal r0 = 1 / b53 of b's leading 53 bits B (b53 = B
// 2^-52 in (1, 2)) rounded to nearest, as the 64-bit k = M 2^11 with r0 = M
// 2^-53: M is 2^105 / B rounded to nearest (no tie: B would divide 2^106),
// which is (q + 1) / 2 rounded down for q = floor(2^106 / B): q is odd
// exactly when the remainder of 2^105 / B exceeds B / 2. One integer
// division, with no trip through the floating-point registers. Returns
// v = q + 1, so that k = (v >> 1) << 11; for b53 = 1, M is 2^53 and k
// wraps to zero. top is B 2^11, b's leading four digits with the last 11
// bits cleared; its top bit must be set (the quotient must fit).
//
// The division gives v itself: with top in the dividend's low word it is
// floor((2^117 + top) / top) = floor(2^106 / B) + 1 = q + 1, and top is
// ready when the divisor is, so no addition waits for the division. The
// divisor is B 2^11 rather than B because b's words give it in fewer steps
// (see HPADivide); the division takes as long. (Dividing 2^105 +
// floor(B / 2) by B gives M directly, but measured slower than the steps it
// saves.)
[[gnu::always_inline]] inline uint64_t ReciprocalEstimate(uint64_t top)
{
#if defined(__x86_64__)
    uint64_t v, rem;
    asm volatile("divq %4" : "=a"(v), "=d"(rem) : "a"(top), "d"(uint64_t(1) << 53), "rm"(top) : "cc");
    return v;
#else
    const uint64_t lead53 = top >> 11;
    if (lead53 == (uint64_t(1) << 52))
        return 0;
    const double inv = 1.0 / std::bit_cast<double>(0x3ff0000000000000ull | (lead53 & ((uint64_t(1) << 52) - 1)));
    return ((std::bit_cast<uint64_t>(inv) & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52)) << 1;
#endif
}

// A reciprocal's mantissa held as its bits above 48 (lead) and its last
// three digits (the low 48 bits of low; its bits above are not the
// mantissa's): the digits that the products read, without a 128-bit
// addition.
struct LeadLow {
    uint64_t lead, low;
};

inline constexpr uint64_t kLow48 = (uint64_t(1) << 48) - 1;

// ReciprocalSteps' first step in closed form. With r0 = k 2^-64 (b53 above
// 1, so r0 below 1) and t as in ReciprocalSteps, let Y = -4 t: q = 2 - p has
// the mantissa 2^112 + Y at exponent 0x3ffe for t > 0, and 2^111 + Y / 2 at
// 0x3fff for t <= 0. The digit sum of q x r0 takes each digit k_j of k (k_1
// the highest) times q's mantissa shifted right by 16 (j - 1); k 2^48 x 2^16
// comes from the leading 2^112 and, with e = 1 for t <= 0 and 0 otherwise
// and Z = Y / 2^e, the rest is S = sum_j k_j floor(Z / 2^(16 (j - 1)))
// (2^e for the second case, since 2^111 + Z shifted by 16 (j - 1) keeps its
// 2^111 part whole). The product shifts the sum by 16 when its top bit is
// set and by 15 when not, so r1 = k 2^48 + floor(S / 2^(16 - e)), exponent
// 0x3ffe, whenever that lies in [2^111, 2^112): that range is exactly the
// top bit set for t > 0 and clear for t <= 0. Outside it (b near 2 or 1)
// the steps run as written; the lead's top bit is then clear.
//
// v is ReciprocalEstimate (b.lead with its last 11 bits cleared). When k
// wraps to zero (b53 = 1) its digits are zero, and so is r1: out of its
// range.
[[gnu::always_inline]] inline LeadLow FirstNewtonStep(const Digits& b, uint64_t v)
{
    // k's digits k1..k3 are v's bits from 38, 22 and 6 up (k = (v >> 1)
    // 2^11), the shifts that C below takes too: one mask each instead of a
    // shift and a mask. (When k wraps to zero, v is 2^54 + 1 and those
    // digits are zero as well.)
    const uint64_t k = (v >> 1) << 11;
    const uint64_t v6 = v >> 6, v22 = v >> 22, v38 = v >> 38;
    const uint64_t k1 = v38 & 0xffff, k2 = v22 & 0xffff, k3 = v6 & 0xffff, k4 = k & 0xffff;

    // t: the digit sum of b x r0 shifted by 17, its low 64 bits as signed
    // (see ReciprocalSteps). r0's last three digits are zero, so the sum is
    // b.lead k + C with C = b5 (k >> 16) + b6 (k >> 32) + b7 (k >> 48), where
    // k >> 16 j is v >> (16 j - 10) (nothing waits for k). The sum is 2^127 +
    // 2^17 t + r with r below 2^17: shifted by 17, its low 64 bits are t.
    //
    // Only those 64 bits are wanted, so the full 128-bit product b.lead k is
    // not formed (its high half, an add with carry and a double shift would
    // lie on the path from the estimate to r1). With k = M 2^11 (M = v >> 1)
    // and b.lead = B 2^11 + L (B b's leading 53 bits, L the next 11), the
    // sum is 2^22 B M + 2^11 L M + C, and shifted by 17 it is
    //   2^5 B M + (X >> 6) + (((X mod 2^6) 2^11 + C) >> 17),   X = L M,
    // exactly: the first two terms are whole multiples of 2^17 before the
    // shift. Modulo 2^64 the first term needs only B M's low 64 bits, and X
    // fits (below 2^11 2^53). The last bracket stays below 2^64: C is at most
    // (2^16 - 1)(2^48 + 2^32 + 2^16 - 3) for k below 2^64, below 2^64 - 2^18
    // + 4, and the other term below 2^17. (When k wraps to zero, C may come
    // closer, but r1 is then zero whatever t is.)
    const uint64_t c = b.d5 * v6 + b.d6 * v22 + b.d7 * v38;
    const uint64_t m = v >> 1;
    const uint64_t x = (b.lead & 0x7ff) * m;
    // The first two terms, negated, are ready before C; the empty statement
    // keeps them apart, so that the last term is subtracted in one step (the
    // compiler would add the terms and negate the sum, one step more).
    uint64_t whole = 0 - (((b.lead >> 11) * m) << 5) - (x >> 6);
    asm("" : "+r"(whole));
    const int64_t nt = int64_t(whole - ((((x & 0x3f) << 11) + c) >> 17)); // -t, |t| < 2^59

    // S 2^e = k_1 Y + sum over j >= 2 of k_j floor(Y / 2^(16 (j - 1))), the
    // last bit of each floor cleared for e = 1 (2 floor(x / 2) = x with its
    // last bit cleared); r1 = k 2^48 + floor(S 2^e / 2^16), with k_1 Y split
    // at bit 16 so that every product fits in 63 bits. Y = 4 (-t), so Y >>
    // 16 j is -t >> (16 j - 2).
    const int64_t even = (nt >> 63) | ~int64_t(1); // ~1 for e = 1 (t <= 0), ~0 for e = 0
    // The four products arrive together: the empty statement keeps the sum
    // of the first two whole, so that it is formed beside the other two's
    // (the compiler would add them one after another).
    int64_t inner12 = int64_t(k1) * int64_t((uint64_t(nt) << 2) & 0xffff) + int64_t(k2) * ((nt >> 14) & even);
    asm("" : "+r"(inner12));
    const int64_t inner = inner12 + (int64_t(k3) * ((nt >> 30) & even) + int64_t(k4) * ((nt >> 46) & even));
    const int64_t c1 = int64_t(k1) * (nt >> 14) + (inner >> 16);
    // r1 >> 48 = k + floor(c1 / 2^48), |c1| below 2^63: its top bit is set
    // exactly when r1 lies in [2^111, 2^112) (a sum past 2^64 wraps to a
    // small value).
    // r1's last three digits are those of c1 (k 2^48 has none there).
    return {k + uint64_t(c1 >> 48), uint64_t(c1)};
}

// The second step's common case, r2 = r1 + delta (see ReciprocalSteps: D
// there is d here, and delta = floor(2 d r1_1 / 2^15) = floor(d r1_1 /
// 2^14) with r1_1 r1's leading digit); false for the cases that take the
// step as written.
[[gnu::always_inline]] inline bool SecondNewtonStep(const Digits& b, const LeadLow& r1, uint64_t* delta)
{
    const uint64_t last = r1.low & kLow48;
    const Digits r1d{r1.lead, last >> 32, (last >> 16) & 0xffff, last & 0xffff};
    const int64_t s17 = int64_t(MulDigitsLow(r1d, b)) >> 17; // -d
    *delta = uint64_t(s17 * -int64_t(r1.lead >> 48)) >> 14;
    return uint64_t(-s17 - 1) < 0x7fff; // d in [1, 2^15)
}

// The mantissa of 1 / b (exponent 0x3ffe, b taken in [1, 2)) from b's
// digits, as digits; false for the divisors that take the steps as written.
[[gnu::always_inline]] inline bool ReciprocalDigits(const Digits& b, Digits* r)
{
    const LeadLow r1 = FirstNewtonStep(b, ReciprocalEstimate(b.lead & ~uint64_t(0x7ff)));
    uint64_t delta = 0;
    if (__builtin_expect(!(r1.lead >> 63) || !SecondNewtonStep(b, r1, &delta), 0))
        return false;
    // delta is below 2^17. r1 stays below 1 / b + 2^-100, so for b53 above
    // 1 the carry never wraps the lead; the last test guards it all the same.
    const uint64_t low2 = r1.low + delta;
    const uint64_t lead2 = r1.lead + (((r1.low & kLow48) + delta) >> 48);
    *r = Digits{lead2, (low2 >> 32) & 0xffff, (low2 >> 16) & 0xffff, low2 & 0xffff};
    return lead2 >> 63;
}

// The same as one number.
inline u128 MantissaOf(const Digits& d)
{
    return (static_cast<u128>(d.lead) << 48) | (d.d5 << 32) | (d.d6 << 16) | d.d7;
}

[[gnu::always_inline]] inline U ReciprocalNormal(const U& b, int eb)
{
    Digits r;
    if (__builtin_expect(!ReciprocalDigits(DigitsOf(b.m), &r), 0))
        return ReciprocalStepsCold(b, eb);
    return {(b.w0 & 0x8000) | uint32_t(0x3ffe + (0x3fff - eb)), MantissaOf(r)};
}

// The digit sum of r2 x a (the last product of a / b) for the divisors with
// ReciprocalDigits' shortcut, v their ReciprocalEstimate; false for the
// others, and when delta carries into r1's leading four digits. Otherwise r2
// has r1's, and the columns that read only those, r2's lead x a's lead and
// a's last three digits with r2's leading ones, are formed while the second
// step runs; only a's leading digits with r2's last three wait for delta.
// With L r2's low 48 bits, that corner is d5 (A >> 16) + d6 (A >> 32) + d7
// (A >> 48) = a1 L + a2 (L >> 16) + a3 (L >> 32), a_j a's digits (A their
// leading four), each term waiting for L by one multiplication.
[[gnu::always_inline]] inline bool QuotientDigitSum(const Digits& b, uint64_t v, const Digits& a, u128* sum)
{
    const LeadLow r1 = FirstNewtonStep(b, v);
    const u128 front = static_cast<u128>(r1.lead) * a.lead + Corner(Digits{r1.lead, 0, 0, 0}, a);
    uint64_t delta = 0;
    const bool step = SecondNewtonStep(b, r1, &delta);
    const uint64_t low = (r1.low & kLow48) + delta; // L, below 2^48 without a carry
    const uint64_t a1 = a.lead >> 48, a2 = (a.lead >> 32) & 0xffff, a3 = (a.lead >> 16) & 0xffff;
    *sum = front + (a1 * low + (a2 * (low >> 16) + a3 * (low >> 32)));
    // Each test a branch of its own: they almost never fail, and combining
    // them would take more instructions than the branches.
    return (r1.lead >> 63) && step && !(low >> 48);
}

// The quotient's mantissa and exponent from the last product's digit sum
// for the exponent e before its shift (see MulU). Either position of the
// sum's top bit is as likely as the other, so the shift is chosen without a
// branch: a sum with the top bit clear is doubled (it fits), then both are
// shifted by 16; this returns the doubled sum and the exponent.
[[gnu::always_inline]] inline u128 NormalisedSum(u128 sum, int* e)
{
    const uint64_t hi = uint64_t(sum >> 64);
    const uint64_t top = hi >> 63;
    const uint64_t keep = top - 1; // all ones when the top bit is clear
    *e += int(top) - 1;
    return sum + ((static_cast<u128>(hi & keep) << 64) | (uint64_t(sum) & keep));
}

// a / b for every divisor: zero, infinite, huge, tiny, without a leading bit,
// the small integers. DivU sends it all but the common case.
U DivUGeneral(const U& a, const U& b);

// True for the divisors that DivU takes 1 / b from ReciprocalNormal for:
// normalised, exponent far from the ends, not one of the small integers
// (DivUGeneral takes their reciprocal from a table).
[[gnu::always_inline]] inline bool HasNormalReciprocal(const U& b)
{
    const int eb = ExpU(b);
    const bool smallInteger = b.w0 >= 0x3fff && b.w0 <= 0x4004 && (b.m & ((static_cast<u128>(1) << 96) - 1)) == 0;
    return eb >= 0x20 && eb <= 0x7fe0 && (b.m >> 111) && !smallInteger;
}

// The exponent of MulU (r, a) before its last shift for r = 1 / b from
// ReciprocalNormal (exponent 0x3ffe + 0x3fff - Eb, never that of an
// infinity), and whether none of MulU's ends can be reached: a finite and
// that exponent in [2, 0x7ffe].
[[gnu::always_inline]] inline bool QuotientExponent(int ea, int eb, int* e)
{
    *e = (0x3ffe + (0x3fff - eb) - kBias) + (ea + 1);
    return ea != kMaxExp && unsigned(*e - 2) <= unsigned(kMaxExp - 3);
}

// a / b (HPADivide): the product of a with 1 / b from ReciprocalNormal.
[[gnu::always_inline]] inline U DivU(const U& a, const U& b)
{
    int e = 0;
    u128 sum;
    if (__builtin_expect(HasNormalReciprocal(b) && QuotientExponent(ExpU(a), ExpU(b), &e) &&
                             QuotientDigitSum(DigitsOf(b.m), ReciprocalEstimate(Lead64(b.m) & ~uint64_t(0x7ff)),
                                              DigitsOf(a.m), &sum),
                         1)) {
        const u128 m = NormalisedSum(sum, &e) >> 16;
        return {((a.w0 ^ b.w0) & 0x8000) | uint32_t(e), m};
    }
    return DivUGeneral(a, b);
}

// a^n for a = 10 (HPAPowInt (10, n)), from cached squares.
U PowTenU(int n);

} // namespace hpa
