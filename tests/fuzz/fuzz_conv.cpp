// Reads arbitrary bytes as a converter file, then converts between its units.
// links: core
#include "FuzzDataFile.h"
#include "core/ConverterData.h"
#include "core/HPANumber.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CConverterData category;
    if (!LoadFuzzInput(category, data, size))
        return 0;
    const int n = static_cast<int>(category.Units().size());
    QString symbol;
    // Indices run from -1 up to the unit count, stopping at 7, so out-of-range units on both sides
    // are also tried.
    for (int a = -1; a <= n && a < 8; ++a) {
        category.GetUnitSymbol(symbol, a);
        for (int b = -1; b <= n && b < 8; ++b) {
            CHPANumber v = HPAParseText("1.25");
            // Clearing the error flag before each call ties any error seen afterwards to this
            // conversion; a failure that sets it but leaves a nonzero value traps.
            g_nHPAError = 0;
            const int r = category.Convert(v, a, b);
            if (r == CConverterData::CONVERT_FAILED && g_nHPAError != 0 && !HPAIsZero(v))
                __builtin_trap();
        }
    }
    category.DefaultUnitIndex(true);
    category.DefaultUnitIndex(false);
    return 0;
}
