// Random operands against GCC's __float128: the truncating engine stays
// within a few units in its last place of the correctly rounded result.
#include <gtest/gtest.h>

#include <random>

#include "HPATestUtil.h"
#include "core/HPAMath.h"

namespace {

CHPANumber RandomPositive(std::mt19937_64& rng, int spread)
{
    CHPANumber x;
    std::uniform_int_distribution<int> ed(16383 - spread, 16383 + spread);
    x.w[0] = uint16_t(ed(rng));
    const uint64_t a = rng(), b = rng();
    for (int i = 0; i < 4; ++i)
        x.w[1 + i] = uint16_t(a >> (16 * i));
    for (int i = 0; i < 3; ++i)
        x.w[5 + i] = uint16_t(b >> (16 * i));
    x.w[1] |= 0x8000;
    return x;
}

TEST(HPAProperty, SameSignAddMultiplyDivideSqrtAgainstFloat128)
{
    std::mt19937_64 rng(20261212);
    // Addition loses at most the bits shifted out and a carry bit; the
    // product drops the digit columns below the eighth (at most about 13 units once the product is shifted up);
    // division and the root chain three or more products.
    const double kLimit[4] = {2, 14, 16, 12};
    double worst[4] = {};
    for (int i = 0; i < 100000; ++i) {
        const int spread = i % 2 ? 60 : 4000;
        CHPANumber a = RandomPositive(rng, spread);
        CHPANumber b = RandomPositive(rng, spread);
        if (i % 3 == 0) {
            a.w[0] |= 0x8000; // same sign, both negative
            b.w[0] |= 0x8000;
        }
        const __float128 fa = ToF128(a), fb = ToF128(b);
        const double u[4] = {
            UlpsFrom(HPAAdd(a, b, 0), fa + fb),
            UlpsFrom(HPAMultiply(a, b), fa * fb),
            UlpsFrom(HPADivide(a, b), fa / fb),
            UlpsFrom(HPASqrt(W(uint16_t(a.w[0] & 0x7fff), a.w[1], a.w[2], a.w[3], a.w[4], a.w[5], a.w[6], a.w[7])), sqrtq(fabsq(fa))),
        };
        for (int k = 0; k < 4; ++k) {
            ASSERT_LE(u[k], kLimit[k]) << "op " << k << " a=" << testing::PrintToString(a)
                                 << " b=" << testing::PrintToString(b);
            worst[k] = std::max(worst[k], u[k]);
        }
    }
    std::printf("worst ulps: add %.2f mul %.2f div %.2f sqrt %.2f\n", worst[0], worst[1], worst[2], worst[3]);
    RecordProperty("worst_add_ulps", std::to_string(worst[0]));
    RecordProperty("worst_mul_ulps", std::to_string(worst[1]));
    RecordProperty("worst_div_ulps", std::to_string(worst[2]));
    RecordProperty("worst_sqrt_ulps", std::to_string(worst[3]));
}

} // namespace
