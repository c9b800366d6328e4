#pragma once
// The 16-byte high-precision number.
//
// Eight unsigned 16-bit words: word 0 holds the sign (bit 15) and a 15-bit
// exponent with bias 16383; words 1..7 hold a 112-bit mantissa, most
// significant word first, with an explicit leading bit. Zero has an all-zero
// mantissa; infinity has the exponent 0x7fff. This word layout is what the
// program's files store.
#include <cstdint>

struct CHPANumber {
    uint16_t w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    friend bool operator==(const CHPANumber&, const CHPANumber&) = default;
};
static_assert(sizeof(CHPANumber) == 16);
