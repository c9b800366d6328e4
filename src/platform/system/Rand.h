#pragma once
// The C library's classic pseudo-random generator, reproduced exactly so that
// shuffles and random choices follow the same sequence for the same seed:
//     state = state * 214013 + 2531011;  result = (state >> 16) & 0x7fff
// Results lie in 0..RAND_MAX (32767). The state belongs to the calling thread
// and starts at 1, as if Rand::srand(1) had been called.
#include <cstdint>

namespace Rand {

constexpr int RAND_MAX_VALUE = 0x7fff;

void srand(uint32_t seed);
int rand();

} // namespace Rand
