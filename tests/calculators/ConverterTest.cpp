// Conversions through the generated converter categories and through small
// categories that exercise the operation table.
#include "CalcFixtures.h"

#include "core/ConverterData.h"
#include "core/ControlFile.h"
#include "core/HPAMath.h"
#include "core/ModeFile.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>

using namespace CalcTest;

namespace {

// Loads each named category from its converter path once and keeps it in a function-local static
// map for the rest of the test binary, so later tests share the same CConverterData object. A
// category whose load failed is kept as well and is not retried; callers detect it through
// IsLoaded.
CConverterData& Category(const QString& name)
{
    static std::map<QString, std::unique_ptr<CConverterData>> loaded;
    // operator[] inserts an empty pointer the first time a name is seen, and the check below fills
    // it.
    std::unique_ptr<CConverterData>& c = loaded[name];
    if (!c) {
        c = std::make_unique<CConverterData>(ConverterPath(name));
        c->Load();
    }
    return *c;
}

// Linear search by exact, case-sensitive name. A missing unit records a non-fatal failure and
// returns -1, which Convert rejects as a bad index, so a table test goes on to report its
// remaining cases.
int UnitIndex(const CConverterData& c, const char* name)
{
    for (size_t i = 0; i < c.Units().size(); ++i) {
        if (c.Units()[i].name == QString::fromUtf8(name))
            return static_cast<int>(i);
    }
    ADD_FAILURE() << "no unit " << name;
    return -1;
}

// Builds a category in memory instead of from disk: ConvRecords serialises the given units under
// the converter magic, and LoadFrom reads them back from a CMemoryFile. Each initializer gives the
// unit name first and its list of (operation, operand text) pairs last.
struct MemoryCategory {
    CConverterData data;
    explicit MemoryCategory(const std::vector<ConvUnit>& units)
    {
        CMemoryFile file(ConvRecords(units).Bytes(MAGIC_CONVERTER));
        // A failed load is recorded, but the object is still built. EXPECT is used because
        // GoogleTest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(data.LoadFrom(file), CConverterData::LOAD_DONE);
    }
};

} // namespace

// Each case converts a decimal text value between two units given by name and checks both the
// returned code and the value. The tolerance is relative, 1e-14 of the expected magnitude, so the
// mile-to-foot result of 5280 may be off by about 5.3e-11.
TEST(Converter, Conversions)
{
    struct Case {
        const char* category;
        const char* value;
        const char* from;
        const char* to;
        double expected;
        int result;
    };
    const Case cases[] = {
        {"Temperature", "212", "degree Fahrenheit", "degree Celsius", 100, 2},
        {"Temperature", "-40", "degree Celsius", "degree Fahrenheit", -40, 2},
        {"Temperature", "0", "kelvin", "degree Fahrenheit", -459.67, 2},
        {"Temperature", "100", "degree Celsius", "kelvin", 373.15, 2},
        {"Length", "1", "inch", "metre", 0.0254, 2},
        {"Length", "1", "mile", "foot", 5280, 2},
        {"Length", "1", "parsec", "light year", 3.26156377716743, 2},
        {"Mass", "1", "pound", "kilogram", 0.45359237, 2},
        {"Mass", "16", "ounce", "pound", 1, 2},
        {"Mass", "1", "dalton", "gram", 1.66053906660e-24, 1},
        {"Volume", "1", "US gallon", "litre", 3.785411784, 2},
        {"Volume", "1", "US gallon", "cubic inch", 231, 2},
        {"Pressure", "1", "atmosphere", "pascal", 101325, 2},
        {"Pressure", "1", "atmosphere", "torr", 760, 2},
        // The conventional mercury units are exact by definition.
        {"Pressure", "760", "millimetre of mercury", "atmosphere", 760 * 133.322387415 / 101325, 2},
        {"Pressure", "1", "millimetre of mercury", "pascal", 133.322387415, 2},
        {"Pressure", "1", "inch of mercury", "pascal", 3386.388640341, 2},
        {"Pressure", "1", "inch of mercury", "millimetre of mercury", 25.4, 2},
        {"Pressure", "1", "pound-force per square inch", "pascal", 6894.757293168361, 2},
        {"Energy", "1", "calorie (thermochemical)", "joule", 4.184, 2},
        {"Energy", "1", "kilowatt hour", "kilojoule", 3600, 2},
        {"Power", "1", "horsepower (mechanical)", "watt", 745.6998715822702, 2},
        {"Time", "1", "day", "minute", 1440, 2},
        {"Speed", "1", "knot", "kilometre per hour", 1.852, 2},
        {"Angle", "180", "degree", "radian", M_PI, 2},
        {"Angle", "1", "revolution", "gon", 400, 2},
        {"Area", "1", "acre", "square foot", 43560, 2},
        {"Amount of Substance", "1", "pound-mole", "mole", 453.59237, 2},
    };
    for (const Case& c : cases) {
        // Labels any failure with its unit pair, because every case runs inside this one test.
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        CConverterData& cat = Category(QString::fromLatin1(c.category));
        // Stops the test at the first category that did not load, since every unit lookup in it
        // would fail as well.
        ASSERT_TRUE(cat.IsLoaded());
        CHPANumber v = HPAParseText(c.value);
        // Convert rewrites v in place, so the next line reads the converted value.
        EXPECT_EQ(cat.Convert(v, UnitIndex(cat, c.from), UnitIndex(cat, c.to)), c.result);
        // The value is rounded to double before the comparison, so the check cannot be finer than
        // double precision.
        EXPECT_NEAR(HPAToDouble(v), c.expected, std::abs(c.expected) * 1e-14);
    }
}

// Uses exact equality with a default CHPANumber instead of EXPECT_NEAR, so any tiny nonzero
// remainder left by the Fahrenheit offset and scale fails the test.
TEST(Converter, FreezingPointIsExactlyZero)
{
    CConverterData& t = Category("Temperature");
    CHPANumber v = HPAParseText("32");
    EXPECT_EQ(t.Convert(v, UnitIndex(t, "degree Fahrenheit"), UnitIndex(t, "degree Celsius")), 2);
    EXPECT_EQ(v, CHPANumber{}); // all words zero, not a rounding residue
}

// Converting to the same unit is exact and leaves v untouched. An out-of-range index on either
// side (9999 or -1) fails and also leaves v unchanged, as does any call on a category that was
// never loaded.
TEST(Converter, SameUnitAndBadIndexes)
{
    CConverterData& p = Category("Pressure");
    const int mmHg = UnitIndex(p, "millimetre of mercury");
    CHPANumber v = HPAParseText("12.5");
    const CHPANumber before = v;
    EXPECT_EQ(p.Convert(v, mmHg, mmHg), CConverterData::CONVERT_EXACT);
    EXPECT_EQ(v, before);
    EXPECT_EQ(p.Convert(v, mmHg, 9999), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(p.Convert(v, -1, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(v, before);

    // The path does not exist and Load is never called, so this object stays unloaded.
    CConverterData unloaded(QStringLiteral("/nowhere/x.conv"));
    EXPECT_EQ(unloaded.Convert(v, 0, 1), CConverterData::CONVERT_FAILED);
    QString symbol = QStringLiteral("kept");
    // A failing GetUnitSymbol does not write its out-parameter, which the sentinel text "kept"
    // shows.
    EXPECT_FALSE(unloaded.GetUnitSymbol(symbol, 0));
    EXPECT_EQ(symbol, QStringLiteral("kept"));
}

TEST(Converter, OperationsAndFailures)
{
    // "sq": stored as its square root; "log": stored as its natural logarithm.
    MemoryCategory m({{"base", 0, {}},
                      {"sq", 0, {{CONV_OP_SQRT, ""}}},
                      {"log", 0, {{CONV_OP_LOG, ""}}},
                      {"pi", 0, {{CONV_OP_MULTIPLY, "pi"}}},
                      {"shift", 1, {{CONV_OP_SUBTRACT, "1"}}},
                      {"  ", 0, {{CONV_OP_ASINH, "anything"}}}});
    // Unit indexes follow the list order: 0 base, 1 sq, 2 log, 3 pi, 4 shift, 5 the blank-named
    // unit. Every conversion below goes to base.
    CConverterData& c = m.data;

    CHPANumber v = HPAParseText("9");
    EXPECT_EQ(c.Convert(v, 1, 0), 2);
    // A tolerance of 1e-30 in double arithmetic means the rounded result must be exactly 3.
    EXPECT_NEAR(HPAToDouble(v), 3, 1e-30);
    v = HPAParseText("-4");
    // A square root of -4 fails: the global g_nHPAError holds the domain code, and v is cleared to
    // zero instead of keeping the input.
    EXPECT_EQ(c.Convert(v, 1, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(g_nHPAError, HPA_ERR_DOMAIN);
    EXPECT_EQ(v, CHPANumber{});
    v = HPAParseText("-1");
    // The log unit rejects -1 in the same way, also zeroing v.
    EXPECT_EQ(c.Convert(v, 2, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(g_nHPAError, HPA_ERR_DOMAIN);
    EXPECT_EQ(v, CHPANumber{});

    v = HPAParseText("1");
    // The operand text "pi" resolves to exactly the number ConverterPi returns, so one pi-unit
    // becomes that constant with no rounding.
    EXPECT_EQ(c.Convert(v, 3, 0), 2);
    EXPECT_EQ(v, ConverterPi());

    // Subtracting an operand that equals the value but for places more than
    // 50 bits down cancels to exact 0; a larger difference stays.
    CHPANumber almost = HPAParseText("1");
    almost.w[7] = 1; // 1 + 2^-111
    v = almost;
    // The cancelled result is reported as approximate, not as exact.
    EXPECT_EQ(c.Convert(v, 4, 0), CConverterData::CONVERT_APPROXIMATE);
    EXPECT_EQ(v, CHPANumber{});
    CHPANumber farther = HPAParseText("1");
    farther.w[3] = 0x0001; // 1 + 2^-47: the difference stays
    v = farther;
    c.Convert(v, 4, 0);
    // Exact double equality works here because the surviving difference is a single power of two,
    // which a double represents exactly.
    EXPECT_EQ(HPAToDouble(v), std::ldexp(1.0, -47));
    CHPANumber edge = HPAParseText("1");
    edge.w[4] = 0x2000; // 1 + 2^-50: exactly 50 places down, kept
    v = edge;
    c.Convert(v, 4, 0);
    EXPECT_EQ(HPAToDouble(v), std::ldexp(1.0, -50));
    edge.w[4] = 0x1000; // 51 places down: cancelled
    v = edge;
    c.Convert(v, 4, 0);
    EXPECT_EQ(v, CHPANumber{});

    QString symbol;
    // The unit with a blank name gives the placeholder "(No Symbol)", while "sq" gives text equal
    // to its name.
    ASSERT_TRUE(c.GetUnitSymbol(symbol, 5));
    EXPECT_EQ(symbol, QStringLiteral("(No Symbol)"));
    ASSERT_TRUE(c.GetUnitSymbol(symbol, 1));
    EXPECT_EQ(symbol, QStringLiteral("sq"));
}

// DefaultUnitIndex(true) looks up the info's defaultFrom and DefaultUnitIndex(false) its
// defaultTo. Both match unit names without regard to case and return -1 when no unit has that
// name.
TEST(Converter, DefaultUnitsAndCategoryText)
{
    CConverterData& mass = Category("Mass");
    EXPECT_EQ(mass.CategoryText(), QStringLiteral("Mass"));
    EXPECT_EQ(mass.Units()[static_cast<size_t>(mass.DefaultUnitIndex(true))].name, QStringLiteral("kilogram"));
    EXPECT_EQ(mass.Units()[static_cast<size_t>(mass.DefaultUnitIndex(false))].name, QStringLiteral("pound"));

    MemoryCategory m({{"Metre", 0, {}}, {"inch", 0, {{CONV_OP_MULTIPLY, "0.0254"}}}});
    m.data.Info().defaultFrom = QStringLiteral("METRE"); // case is ignored
    m.data.Info().defaultTo = QStringLiteral("furlong"); // no such unit: no selection
    EXPECT_EQ(m.data.DefaultUnitIndex(true), 0);
    EXPECT_EQ(m.data.DefaultUnitIndex(false), -1);

    CConverterList list;
    // A .conv path plus a bare name returns 1 yet leaves two entries, at indexes 0 and 1, each
    // holding its position as listIndex. The later empty Build returns 0 and does not remove them.
    // The category text "Speed" comes from the path, and building does not load the file.
    EXPECT_EQ(list.Build({"/data/Converter Calculator/Speed.conv", "Odd"}), 1);
    EXPECT_EQ(list.Build({}), 0);
    EXPECT_EQ(list.At(0)->CategoryText(), QStringLiteral("Speed"));
    EXPECT_EQ(list.At(1)->Info().listIndex, 1);
    EXPECT_FALSE(list.At(0)->IsLoaded());
    EXPECT_EQ(list.At(2), nullptr);
}
