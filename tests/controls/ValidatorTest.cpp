/*
 * Checks the text validators: Validate returns whether a text is accepted and, on refusal, leaves
 * a message in m_strMessage. CNumberValidator is tuned by sign, decimal and exponent flags and a
 * minimum/maximum range; it also answers IsIncomplete and tidies pasted text with Normalise. The
 * leading-number readers LeadingDouble and LeadingInt are checked last.
 */
#include "controls/Validators.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    const char* message; // nullptr: accepted
};

// The message is cleared before each case so a message left by the previous text cannot pass for
// this one; on acceptance any message is printed to help find the cause.
void Expect(CStringValidator& v, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        v.m_strMessage.clear();
        const bool ok = v.Validate(QString::fromLatin1(c.text));
        if (c.message) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(v.m_strMessage, QString::fromLatin1(c.message)) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text << ": " << v.m_strMessage.toStdString();
        }
    }
}

TEST(NumberValidator, PlainNumberField)
{
    CNumberValidator v;
    // With the defaults, partial texts such as a lone sign, an empty text or a lone point are
    // accepted while typing; a sign only at the start, one point, and no letters, not even an
    // exponent.
    Expect(v, {{"-", nullptr},
               {"-12.5", nullptr},
               {"", nullptr},
               {".", nullptr},
               {"+3", nullptr},
               {"1-", "A + or - must occur at the start of the number"},
               {"1.2.", "There is already a decimal point"},
               {"12a", "Only numbers are allowed"},
               {"1e5", "Only numbers are allowed"}});
}

TEST(NumberValidator, SignsNotAllowedAndNoDecimals)
{
    CNumberValidator v;
    v.m_bAllowSign = false;
    v.m_bAllowDecimal = false;
    // With signs off, a leading minus gets its own message while a plus is refused as a non-digit.
    Expect(v, {{"-1", "Negative numbers are not allowed"},
               {"+1", "Only numbers are allowed"},
               {"1-", "Only numbers are allowed"},
               {"1.5", "Decimal points are not allowed"},
               {"15", nullptr}});
}

TEST(NumberValidator, Exponent)
{
    CNumberValidator v;
    v.m_bAllowExponent = true;
    // A trailing "e" or "e+" stands while typing; the exponent must be whole, a second "e" is
    // refused, and a second point is reported before the exponent is read.
    Expect(v, {{"1.5e-3", nullptr},
               {"2E5", nullptr},
               {"1e", nullptr},
               {"-1.5e+", nullptr},
               {"1e2.5", "Decimals are not allowed in the exponent"},
               {"1e2e3", "Only numbers are allowed"},
               {"1.2.3e4", "There is already a decimal point"}});
}

TEST(NumberValidator, RangeWhileTyping)
{
    CNumberValidator v;
    v.m_bAllowSign = false;
    v.m_dMinimum = 1;
    v.m_dMaximum = 12;
    Expect(v, {{"0", "The number must be between 1 and 12"},
               {"13", "The number must be between 1 and 12"},
               {"", nullptr}, // bare texts stand while typing
               {"12", nullptr}});
    // An empty text counts as incomplete for a 1..12 field but "5" does not.
    EXPECT_TRUE(v.IsIncomplete(""));
    EXPECT_FALSE(v.IsIncomplete("5"));

    // Every part is held to the range: the exponent too, and "-." or "+."
    // (read as 0); only an empty part, a lone sign or a lone point stand.
    CNumberValidator exp;
    exp.m_bAllowExponent = true;
    exp.m_dMinimum = 1;
    exp.m_dMaximum = 12;
    // The mantissa and the exponent are each checked against 1..12: "5e2" passes because 5 and 2
    // both lie in the range, while exponents 20 and 0 do not.
    Expect(exp, {{"5e20", "The number must be between 1 and 12"},
                 {"5e0", "The number must be between 1 and 12"},
                 {"5e2", nullptr},
                 {"5e", nullptr},
                 {"5e-", nullptr},
                 {"-.", "The number must be between 1 and 12"},
                 {"+.", "The number must be between 1 and 12"},
                 {"-", nullptr},
                 {".", nullptr}});

    CNumberValidator minutes;
    minutes.m_dMinimum = 0;
    minutes.m_dMaximum = 59;
    Expect(minutes, {{"7", nullptr}, {"75", "The number must be between 0 and 59"}});
    // For the 0..59 field the empty text is not reported as incomplete.
    EXPECT_FALSE(minutes.IsIncomplete(""));

    CNumberValidator none;
    none.m_dMinimum = 5;
    none.m_dMaximum = 0; // minimum above maximum: no range
    Expect(none, {{"1000", nullptr}, {"-3", nullptr}});
    // Minimum and maximum both 0 is no range either, so 1000 is accepted.
    none.m_dMinimum = 0;
    Expect(none, {{"1000", nullptr}});
}

TEST(StringValidator, MaximumLength)
{
    CStringValidator v;
    // With no maximum length set, any length is accepted.
    Expect(v, {{"anything at all", nullptr}});
    v.m_nMaxLength = 3;
    Expect(v, {{"abc", nullptr}, {"abcd", "Text is too long"}});
    EXPECT_EQ(v.m_strTitle, QString("Entry Error:"));
}

TEST(NumberValidator, NormaliseTable)
{
    // Whitespace including tabs and carriage returns is trimmed, commas go only when they group
    // thousands in threes, leading zeros are dropped, a bare leading point gains a 0, an empty
    // text becomes "0", and "-0" becomes "-".
    const std::pair<const char*, const char*> table[] = {
        {"", "0"},          {" 1,000 ", "1000"}, {"007", "7"},   {"0.50", "0.50"}, {"-.5", "-0.5"},
        {"000", "0"},       {".5", "0.5"},       {"-007", "-7"}, {"12,345,678", "12345678"},
        {"1,5", "1,5"},     {"1,00", "1,00"},    {"1.000,5", "1.000,5"},             {"\t42\r", "42"},
        {"-0", "-"},        {".", "."},
    };
    CNumberValidator v;
    for (const auto& [in, out] : table) {
        QString t = QString::fromLatin1(in);
        v.Normalise(t);
        EXPECT_EQ(t, QString::fromLatin1(out)) << '"' << in << '"';
    }
    // A badly grouped paste keeps its comma and is refused, not read as 15.
    QString pasted = "1,5";
    v.Normalise(pasted);
    EXPECT_FALSE(v.Validate(pasted));
}

TEST(NumberText, LeadingNumbers)
{
    // Reading starts after leading spaces and stops at the first character that cannot continue
    // the number; a lone sign or no digits gives 0, and LeadingInt stops at the point and caps
    // overflow at INT_MAX.
    EXPECT_DOUBLE_EQ(LeadingDouble("  -12.5abc"), -12.5);
    EXPECT_DOUBLE_EQ(LeadingDouble("1.5e-3x"), 0.0015);
    EXPECT_DOUBLE_EQ(LeadingDouble("2e"), 2);
    EXPECT_DOUBLE_EQ(LeadingDouble("5."), 5);
    EXPECT_DOUBLE_EQ(LeadingDouble("abc"), 0);
    EXPECT_DOUBLE_EQ(LeadingDouble("-"), 0);
    EXPECT_EQ(LeadingInt("059"), 59);
    EXPECT_EQ(LeadingInt("12.7"), 12);
    EXPECT_EQ(LeadingInt("-3"), -3);
    EXPECT_EQ(LeadingInt(""), 0);
    EXPECT_EQ(LeadingInt("99999999999999999999"), INT_MAX);
}

} // namespace
