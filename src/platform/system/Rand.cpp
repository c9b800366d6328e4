/*
 * Keeps one generator state per thread; rand advances it and returns fifteen bits of it.
 */
#include "platform/system/Rand.h"

namespace Rand {
namespace {
thread_local uint32_t t_state = 1;
}

void srand(uint32_t seed) { t_state = seed; }

int rand()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7fff);
}

} // namespace Rand
