// Number text as the number fields show it.
#include "core/HPAFormat.h"

#include <algorithm>
#include <cmath>

#include "core/HPAInternal.h"
#include "core/HPAMath.h"

namespace {

struct BuiltInFormat final : IHPAFormatSettings {
    int GetSigDigits() const override { return 6; }
    int GetNotation() const override { return 0; }
};

bool IsSpecialText(const std::string& t) { return t == "Inf" || t == "-Inf" || t == "NaN"; }

// The fixed-decimals text of a value that is not negative.
std::string FixedText(const CHPANumber& x, int count)
{
    if (HPACompare(x, kHPAOne) < 0) {
        const int n = std::min(count, 30);
        std::string t = HPAToText(n, x, 0);
        if (IsSpecialText(t))
            return t;
        if (t.size() > size_t(n) + 2)
            t.resize(size_t(n) + 2);
        if (count == 0 && t == "0.")
            t = "0";
        return t;
    }
    const int a = GetHPAIntegerDigits(x);
    std::string t = HPAToText(std::min(count + a, 30), x, 0);
    const size_t point = t.find('.');
    if (point != std::string::npos) {
        if (count == 0)
            t.resize(point);
        else if (t.size() > point + 1 + size_t(count))
            t.resize(point + 1 + size_t(count));
    }
    return t;
}

} // namespace

const IHPAFormatSettings& DefaultHPAFormatSettings()
{
    static const BuiltInFormat builtIn;
    return builtIn;
}

QString FormatHPANumber(const CHPANumber& value, int count, const IHPAFormatSettings& display)
{
    std::string text;
    if (count < 0) {
        const int s = display.GetSigDigits();
        const int scientific = display.GetNotation() ? 1 : 0;
        text = HPAToText(HPAIsZero(value) ? s : s - 1, value, scientific);
    } else if (hpa::IsNeg(value)) {
        // A negative zero keeps its sign, as in the settings mode.
        text = FixedText(hpa::Abs(value), count);
        text.insert(text.begin(), '-');
    } else {
        text = FixedText(hpa::Abs(value), count);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

int GetHPAIntegerDigits(const CHPANumber& value)
{
    if (HPACompare(value, kHPAOne) < 0 || HPAIsInfinite(value))
        return 0;
    const CHPANumber x = hpa::Abs(value);
    // The count is estimated from the nearest double where there is one: a
    // logarithm in full precision costs more than the rest of formatting.
    constexpr double kLargestDouble = 1.7976931348623157e308;
    const double approx = HPAToDouble(x);
    int a =
        approx < kLargestDouble ? int(std::floor(std::log10(approx))) + 1 : int(HPAToDouble(HPAFloor(HPALog10(x)))) + 1;
    // The truncated logarithm of a power of ten falls just below the integer
    // (log10 of 10 gives 0.999...), and a value just below a power of ten can
    // reach it: settle the count against the power itself.
    if (a < 4932 && HPACompare(x, HPAPowInt(kHPATen, a)) >= 0)
        ++a;
    else if (a > 1 && HPACompare(x, HPAPowInt(kHPATen, a - 1)) < 0)
        --a;
    return a;
}
