// links: core
// Text parser and printer of the number engine: any bytes parse without a
// fault; every printed text is well formed; printing with all the digits and
// parsing back comes close to the value printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/HPAFormat.h"
#include "core/HPANumber.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

bool WellFormed(const std::string& t, int digits, int scientific)
{
    if (t == "Inf" || t == "-Inf" || t == "NaN")
        return true;
    size_t i = t[0] == '-' ? 1 : 0;
    size_t countDigits = 0, points = 0;
    for (; i < t.size() && t[i] != 'e'; ++i) {
        if (t[i] == '.')
            ++points;
        else if (t[i] >= '0' && t[i] <= '9')
            ++countDigits;
        else
            return false;
    }
    if (points > 1 || countDigits == 0)
        return false;
    if (scientific) {
        if (points != 1 || countDigits != size_t(digits) + 1 || i >= t.size())
            return false;
        return t.compare(i, 2, "e+") == 0 || t.compare(i, 2, "e-") == 0;
    }
    return i == t.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    g_nHPAError = 0;
    const CHPANumber x = HPAParseText(text.c_str());

    const int digits = size ? data[0] % 40 : 6;
    for (int scientific = 0; scientific < 2; ++scientific) {
        const std::string t = HPAToText(digits, x, scientific);
        Check(WellFormed(t, digits > 37 ? 37 : digits, scientific), "well-formed text");
    }
    (void)FormatHPANumber(x, -1, DefaultHPAFormatSettings());
    (void)FormatHPANumber(x, size ? data[size - 1] % 35 : 2, DefaultHPAFormatSettings());

    // Round trip away from the ends of the range, where the decimal exponent
    // of the text itself is out of bounds.
    const int e = (x.w[0] & 0x7fff) - 16383;
    const bool zero = HPAIsZero(x);
    if (!zero && x.w[0] != 0 && e > -16000 && e < 16000) {
        const std::string t = HPAToText(36, x, 1);
        const CHPANumber y = HPAParseText(t.c_str());
        // Powers of ten are made by truncating squarings, so their relative
        // error grows with the decimal exponent: |x - y| below
        // 2^-(104 - bits of the exponent) |x|.
        const int e10 = e * 30103 / 100000;
        const int bits = 32 - __builtin_clz(unsigned(e10 < 0 ? -e10 : e10) + 1);
        const CHPANumber diff = HPAAdd(x, y, 1);
        Check(HPAIsZero(diff) || (diff.w[0] & 0x7fff) < (x.w[0] & 0x7fff) - (104 - bits), "round trip");
        Check((y.w[0] & 0x8000) == (x.w[0] & 0x8000), "round trip sign");
    }
    return 0;
}
