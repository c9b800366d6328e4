#pragma once
// Helpers of the number-engine tests: word patterns, __float128 views.
#include <quadmath.h>

#include <cstring>
#include <ostream>

#include "core/HPANumber.h"

inline CHPANumber W(uint16_t w0, uint16_t w1, uint16_t w2 = 0, uint16_t w3 = 0, uint16_t w4 = 0, uint16_t w5 = 0,
                    uint16_t w6 = 0, uint16_t w7 = 0)
{
    return CHPANumber{{w0, w1, w2, w3, w4, w5, w6, w7}};
}

inline CHPANumber P(const char* text) { return HPAParseText(text); }

// Exact: both formats have a 15-bit exponent with bias 16383; ours keeps the
// leading bit and so has one fraction bit fewer.
inline __float128 ToF128(const CHPANumber& a)
{
    unsigned __int128 m = 0;
    for (int i = 1; i < 8; ++i)
        m = (m << 16) | a.w[i];
    unsigned __int128 bits = (static_cast<unsigned __int128>(a.w[0]) << 112) | ((m << 1) & ((static_cast<unsigned __int128>(1) << 112) - 1));
    __float128 r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
}

// Truncates the last fraction bit. Normal finite values only.
inline CHPANumber FromF128(__float128 x)
{
    unsigned __int128 bits;
    std::memcpy(&bits, &x, sizeof bits);
    CHPANumber r;
    r.w[0] = uint16_t(bits >> 112);
    unsigned __int128 m = ((bits & ((static_cast<unsigned __int128>(1) << 112) - 1)) >> 1) | (static_cast<unsigned __int128>(1) << 111);
    for (int i = 7; i >= 1; --i) {
        r.w[i] = uint16_t(m);
        m >>= 16;
    }
    return r;
}

// Distance from the reference in units of our last place.
inline double UlpsFrom(const CHPANumber& a, __float128 ref)
{
    const int e = (a.w[0] & 0x7fff) - 16383;
    const __float128 ulp = ldexpq(1.0Q, e - 111);
    return double(fabsq(ToF128(a) - ref) / ulp);
}

inline void PrintTo(const CHPANumber& a, std::ostream* os)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04x %04x %04x %04x %04x %04x %04x %04x", a.w[0], a.w[1], a.w[2], a.w[3], a.w[4],
                  a.w[5], a.w[6], a.w[7]);
    *os << buf << " (" << HPAToText(20, a, 1) << ")";
}
