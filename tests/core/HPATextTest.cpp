// Text to number and back, and the display text of number fields.
#include <gtest/gtest.h>

#include <string>

#include "HPATestUtil.h"
#include "core/HPAFormat.h"

namespace {

// Parsing "1.5" gives this pattern: after 0xbfff every mantissa bit is set, which is 1.5 less one
// last place rather than exactly 1.5. The four-digit print rounds it back to "1.5000".
const CHPANumber kOnePointFive = W(0x3fff, 0xbfff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff);

// Each text is parsed with the error cleared first and must leave it at 0, even where the result
// is infinite or NaN. Text after a number, as in "  +1E+3xyz", is ignored, and "-0" comes out as
// an unsigned zero.
TEST(HPAText, ParseGivesTheWordPatterns)
{
    struct Case {
        const char* text;
        CHPANumber expected;
    } const cases[] = {
        {"2", kHPATwo},
        {"1e3", W(0x4008, 0xfa00)},
        {"  +1E+3xyz", W(0x4008, 0xfa00)},
        {"1.5", kOnePointFive}, // 5 times the truncated tenth
        {"-0", kHPAZero},
        {"0.0", kHPAZero},
        {"", kHPANaN},
        {".", kHPANaN},
        {"abc", kHPANaN},
        {"-e5", kHPANaN},
        {"1e4932", kHPAPosInf},
        {"-5e5000", kHPANegInf},
        {"-.5e5000", kHPANegInf},
        {"1e-99999", kHPAZero},
        // A zero part is zero whatever its power of ten.
        {"0e5000", kHPAZero},
        {"0.0000e9999", kHPAZero},
        // More integer digits than the accumulator keeps: counted as powers.
        {"100000000000000000000000000000000000000000", P("1e41")},
    };
    for (const Case& c : cases) {
        g_nHPAError = 0;
        EXPECT_EQ(HPAParseText(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(g_nHPAError, 0) << c.text;
    }
    // HPAFromText writes its result through the reference argument. A null text gives NaN.
    CHPANumber out;
    HPAFromText("10", out);
    EXPECT_EQ(out, kHPATen);
    EXPECT_EQ(HPAParseText(nullptr), kHPANaN);
}

// 0.1234…e3 is read as 123.4567890…, so the nine-digit print, which has ten significant digits,
// gives "123.4567890".
TEST(HPAText, ParseReadsTheExponentAfterSkippedFractionDigits)
{
    // 45 fraction digits: the ones past the kept 34 are passed over.
    const CHPANumber x = P("0.123456789012345678901234567890123456789012345e3");
    EXPECT_EQ(HPAToText(9, x, 0), "123.4567890");
    // A leading "0.1" lowers the power of ten by one, so both texts stand for the same value and
    // compare equal.
    EXPECT_EQ(P("0.1e4934"), P("1e4933")); // 1e4933 overflows
    // 0.00001e4935 is 1e4930, inside the range even though its written power of ten is not.
    EXPECT_EQ(HPAToText(3, P("0.00001e4935"), 1), "1.000e+4930");
}

// "1e4932" in the table comes back +inf with the code left at 0; this +inf sets HPA_ERR_OVERFLOW.
TEST(HPAText, ParseOverflowInsideSetsTheError)
{
    g_nHPAError = 0;
    EXPECT_EQ(P("20e4931"), kHPAPosInf);
    EXPECT_EQ(g_nHPAError, HPA_ERR_OVERFLOW);
}

// In fixed notation, digits + 1 significant digits are printed, rounded. With 4, 2/3 gives
// "0.66667" and 123456 gives "123460", while 9.99996 rounds up to "10.000", one digit place more.
// In scientific notation digits is the number of decimals, and 0 leaves a bare point, as in
// "5.e+0".
TEST(HPAText, PrintGivesTheWorkedTexts)
{
    // The sign bit is set and the mantissa is zero, so this prints as "-0.0000", unlike the
    // parser's "-0".
    const CHPANumber negZero = W(0x8000, 0);
    struct Case {
        CHPANumber value;
        int digits, scientific;
        const char* expected;
    } const cases[] = {
        {HPADivide(kHPATwo, P("3")), 4, 0, "0.66667"},
        {P("123456"), 4, 0, "123460"},
        {P("9.99996"), 4, 0, "10.000"},
        {kHPAZero, 4, 0, "0.0000"},
        {negZero, 4, 0, "-0.0000"},
        {kOnePointFive, 4, 0, "1.5000"},
        {P("5"), 0, 0, "5"},
        {kHPAZero, 0, 0, "0."},
        {P("12345"), 4, 1, "1.2345e+4"},
        {P("0.00012345"), 4, 1, "1.2345e-4"},
        {P("5"), 0, 1, "5.e+0"},
        {P("5000"), 0, 1, "5.e+3"},
        {kHPAZero, 3, 1, "0.000e+0"},
        {P("-0.015"), 2, 0, "-0.0150"},
        {P("-2.5"), 3, 0, "-2.500"},
        {P("1000"), 2, 0, "1000"},
        {P("1e-30"), 2, 1, "1.00e-30"},
        {kHPAPosInf, 4, 0, "Inf"},
        {kHPANegInf, 4, 1, "-Inf"},
        {kHPANaN, 4, 0, "NaN"},
        {HPAScale(kHPAOne, 16383), 5, 1, "5.94866e+4931"},
        {HPAScale(kHPAOne, -16382), 5, 1, "3.36210e-4932"},
        {P("1"), 99, 0, "1.0000000000000000000000000000000000000"}, // clamped to 37
    };
    for (const Case& c : cases)
        EXPECT_EQ(HPAToText(c.digits, c.value, c.scientific), c.expected) << c.expected;

    // HPASpecialText returns 1 and writes the text for -Inf, and returns 0 for a finite number.
    std::string special;
    EXPECT_EQ(HPASpecialText(kHPANegInf, special), 1);
    EXPECT_EQ(special, "-Inf");
    EXPECT_EQ(HPASpecialText(kHPAOne, special), 0);
}

TEST(HPAText, PrintsTheLargestBinadeWithoutUnderflow)
{
    // 10^-e of these values is below the smallest normal number.
    const CHPANumber x = P("9e4931");
    const CHPANumber almostMax = W(0x7ffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff);
    EXPECT_EQ(HPAToText(3, x, 1), "9.000e+4931");
    // HPAScale by -1 halves the value; 4.5e4931 must print in full as well.
    EXPECT_EQ(HPAToText(3, HPAScale(x, -1), 1), "4.500e+4931");
    // Ten to the 4932 and above print as infinity.
    EXPECT_EQ(HPAToText(3, almostMax, 1), "Inf");
}

// Implements IHPAFormatSettings with two public fields, so the test can change significant digits
// and notation between FormatHPANumber calls.
struct FakeSettings : IHPAFormatSettings {
    int sig = 6, notation = 0;
    int GetSigDigits() const override { return sig; }
    int GetNotation() const override { return notation; }
};

// A count of -1 takes digits and notation from the settings. sig 6 gives six significant digits in
// fixed form, "0.333333" and "123457000", and "1.23457e+8" once notation is 1. sig 0 prints "7"
// and "0.".
TEST(HPAFormat, SettingsModeFollowsSigDigitsAndNotation)
{
    FakeSettings settings;
    const CHPANumber third = HPADivide(kHPAOne, P("3"));
    EXPECT_EQ(FormatHPANumber(third, -1, settings), "0.333333");
    EXPECT_EQ(FormatHPANumber(P("123456789"), -1, settings), "123457000");
    EXPECT_EQ(FormatHPANumber(kHPAZero, -1, settings), "0.000000");
    EXPECT_EQ(FormatHPANumber(kHPANaN, -1, settings), "NaN");
    settings.notation = 1;
    EXPECT_EQ(FormatHPANumber(P("123456789"), -1, settings), "1.23457e+8");
    settings.sig = 0;
    settings.notation = 0;
    EXPECT_EQ(FormatHPANumber(P("7"), -1, settings), "7");
    EXPECT_EQ(FormatHPANumber(kHPAZero, -1, settings), "0.");
    // The built-in settings: 6 digits, fixed.
    EXPECT_EQ(FormatHPANumber(P("2"), -1, DefaultHPAFormatSettings()), "2.00000");
}

// A count of 0 or more prints that many decimals. The expected texts match a text one decimal
// longer, rounded, with its last digit then cut. At 0 decimals, 2.97 becomes "3.0" then "3", and
// 2.7 becomes "2.7" then "2". At 1 decimal, 2.456 becomes "2.46" then "2.4".
TEST(HPAFormat, FixedDecimalsCutTheLastDigit)
{
    struct Case {
        const char* text;
        int count;
        const char* expected;
    } const cases[] = {
        {"0.5", 2, "0.50"},
        {"0.0005", 2, "0.00"},
        {"123456.7", 2, "123456.70"},
        {"-1234.5", 2, "-1234.50"},
        {"-0.5", 2, "-0.50"},
        {"0.7", 0, "0"},
        {"2.7", 0, "2"},
        {"2.97", 0, "3"},
        {"2.456", 1, "2.4"},
        {"10.96", 1, "10.9"}, // ten has two integer digits
        {"1000.5", 0, "1000"},
        {"1e40", 2, "10000000000000000000000000000000000000000"},
        {"0.123456789", 50, "0.123456789000000000000000000000"}, // at most 30
        {"-0", 2, "0.00"}, // the parser leaves a zero unsigned
    };
    const IHPAFormatSettings& builtIn = DefaultHPAFormatSettings();
    for (const Case& c : cases)
        EXPECT_EQ(FormatHPANumber(P(c.text), c.count, builtIn), c.expected) << c.text;
    EXPECT_EQ(FormatHPANumber(kHPAPosInf, 2, builtIn), "Inf");
    EXPECT_EQ(FormatHPANumber(kHPANegInf, 0, builtIn), "-Inf");
    EXPECT_EQ(FormatHPANumber(kHPANaN, 0, builtIn), "NaN"); // never cut to "Na"
}

// Three negative zeros with different exponent words, one of them from a product. All keep their
// minus sign, both in the settings mode and at fixed counts, while the parser's plain zero shows
// none.
TEST(HPAFormat, NegativeZeroShowsItsSignInBothModes)
{
    const CHPANumber negativeZeros[] = {W(0x8000, 0), HPAMultiply(P("-1000"), kHPAZero), W(0xc100, 0)};
    const IHPAFormatSettings& builtIn = DefaultHPAFormatSettings();
    for (const CHPANumber& z : negativeZeros) {
        EXPECT_EQ(FormatHPANumber(z, -1, builtIn), "-0.000000") << testing::PrintToString(z);
        EXPECT_EQ(FormatHPANumber(z, 2, builtIn), "-0.00") << testing::PrintToString(z);
        EXPECT_EQ(FormatHPANumber(z, 0, builtIn), "-0") << testing::PrintToString(z);
    }
    EXPECT_EQ(FormatHPANumber(kHPAZero, 2, builtIn), "0.00");
}

// Counts the digits before the decimal point. It gives 0 below one and, as "-500" shows, for
// negatives. 9.99…e307 has 308 and 1e308 has 309, so a value just under a power of ten is not
// rounded up.
TEST(HPAFormat, IntegerDigits)
{
    struct Case {
        const char* text;
        int digits;
    } const cases[] = {{"0.99", 0}, {"1", 1}, {"9.5", 1}, {"10", 2}, {"123456.7", 6}, {"-500", 0}, {"1e40", 41},
                              {"99.9999", 2}, {"1000", 4}, {"999999999999999999999999999999999", 33},
                              {"9.99999999999999999999999e307", 308}, {"1e308", 309}, {"5e308", 309}, {"1e400", 401},
                              {"1.0000000000000000000001", 1}, {"0.99999999999999999999999", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetHPAIntegerDigits(P(c.text)), c.digits) << c.text;
    // An infinity gives 0 and leaves no error code.
    g_nHPAError = 0;
    EXPECT_EQ(GetHPAIntegerDigits(kHPAPosInf), 0);
    EXPECT_EQ(g_nHPAError, 0);
}

} // namespace
