#pragma once
// Word access shared by the number routines: the 112-bit mantissa is handled
// as one unsigned 128-bit integer (bit 111 is the leading bit).
#include "foundation/HPANumber.h"

namespace hpa {

using u128 = unsigned __int128;

inline constexpr u128 kMask112 = (static_cast<u128>(1) << 112) - 1;
inline constexpr u128 kTop112 = static_cast<u128>(1) << 111;
inline constexpr int kBias = 16383;
inline constexpr int kMaxExp = 0x7fff;

inline int Exp(const CHPANumber& a) { return a.w[0] & 0x7fff; }
inline uint16_t Sign(const CHPANumber& a) { return a.w[0] & 0x8000; }
inline bool IsNeg(const CHPANumber& a) { return (a.w[0] & 0x8000) != 0; }

inline u128 Mant(const CHPANumber& a)
{
    const uint64_t hi = (uint64_t(a.w[1]) << 32) | (uint64_t(a.w[2]) << 16) | a.w[3];
    const uint64_t lo = (uint64_t(a.w[4]) << 48) | (uint64_t(a.w[5]) << 32) | (uint64_t(a.w[6]) << 16) | a.w[7];
    return (static_cast<u128>(hi) << 64) | lo;
}

inline bool MantIsZero(const CHPANumber& a)
{
    return (a.w[1] | a.w[2] | a.w[3] | a.w[4] | a.w[5] | a.w[6] | a.w[7]) == 0;
}

inline CHPANumber Make(uint16_t w0, u128 m)
{
    CHPANumber r;
    r.w[0] = w0;
    const uint64_t hi = uint64_t(m >> 64);
    const uint64_t lo = uint64_t(m);
    r.w[1] = uint16_t(hi >> 32);
    r.w[2] = uint16_t(hi >> 16);
    r.w[3] = uint16_t(hi);
    r.w[4] = uint16_t(lo >> 48);
    r.w[5] = uint16_t(lo >> 32);
    r.w[6] = uint16_t(lo >> 16);
    r.w[7] = uint16_t(lo);
    return r;
}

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

} // namespace hpa
