// Conversions through the generated converter categories and through small
// categories that exercise the operation table.
#include "CalcFixtures.h"

#include "core/ConverterData.h"
#include "core/ControlFile.h"
#include "core/HPAMath.h"
#include "core/ModeFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>

using namespace CalcTest;

namespace {

// Returns the shipped category of that name. It loads the file the first time the name is asked
// for and hands back the same object afterwards, so every test in this file shares one
// CConverterData per category. A category whose Load fails stays cached unloaded, so callers check
// IsLoaded before converting.
CConverterData& Category(const QString& name)
{
    // The objects live on the heap, owned through unique_ptr, so they keep their addresses while
    // the map grows and references returned earlier stay valid for the whole test run.
    static std::map<QString, std::unique_ptr<CConverterData>> loaded;
    // For a name not seen before, operator[] inserts a null pointer, and the check below turns
    // that into a load.
    std::unique_ptr<CConverterData>& c = loaded[name];
    if (!c) {
        c = std::make_unique<CConverterData>(ConverterPath(name));
        c->Load();
    }
    return *c;
}

// Finds a unit by exact, case-sensitive name in the category's unit list. When no unit matches, it
// marks the test failed without stopping it and returns -1, so the report names the missing unit.
int UnitIndex(const CConverterData& c, const char* name)
{
    for (size_t i = 0; i < c.Units().size(); ++i) {
        if (c.Units()[i].name == QString::fromUtf8(name))
            return static_cast<int>(i);
    }
    ADD_FAILURE() << "no unit " << name;
    return -1;
}

// Builds a category from unit descriptions without touching disk. ConvRecords serialises the
// units, Bytes puts the converter signature in front, and LoadFrom reads them back through a
// CMemoryFile. This lets the operation table be driven with units the shipped files lack.
struct MemoryCategory {
    CConverterData data;
    explicit MemoryCategory(const std::vector<ConvUnit>& units)
    {
        CMemoryFile file(ConvRecords(units).Bytes(MAGIC_CONVERTER));
        // EXPECT rather than ASSERT, because gtest's fatal assertions are limited to
        // void-returning functions and gtest documents that constructors do not count as such.
        EXPECT_EQ(data.LoadFrom(file), CConverterData::LOAD_DONE);
    }
};

} // namespace

// Each row converts value text from one unit of a shipped category to another. It checks both the
// return code and the result, within a relative tolerance of 1e-14. The dalton row is the one that
// expects code 1 instead of 2.
TEST(Converter, Conversions)
{
    struct Case {
        const char* category;
        const char* value;
        const char* from;
        const char* to;
        double expected;
        // The code Convert must return for this row.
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
        // Labels any failure with its pair of units, since one loop runs every row.
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        CConverterData& cat = Category(QString::fromLatin1(c.category));
        ASSERT_TRUE(cat.IsLoaded());
        CHPANumber v = HPAParseText(c.value);
        EXPECT_EQ(cat.Convert(v, UnitIndex(cat, c.from), UnitIndex(cat, c.to)), c.result);
        // The tolerance scales with the expected value: for 101325 Pa it is about 1.01e-9, and for
        // 0.0254 m about 2.5e-16.
        EXPECT_NEAR(HPAToDouble(v), c.expected, std::abs(c.expected) * 1e-14);
    }
}

// Converting 32 °F to °C must give a number equal to a default CHPANumber. EXPECT_NEAR could not
// tell that apart from a tiny leftover.
TEST(Converter, FreezingPointIsExactlyZero)
{
    CConverterData& t = Category("Temperature");
    CHPANumber v = HPAParseText("32");
    EXPECT_EQ(t.Convert(v, UnitIndex(t, "degree Fahrenheit"), UnitIndex(t, "degree Celsius")), 2);
    EXPECT_EQ(v, CHPANumber{}); // all words zero, not a rounding residue
}

// Converting a unit to itself reports CONVERT_EXACT and leaves the value as it was. An index past
// the end, or below zero, fails without touching the value either. A category whose Load was never
// called fails every conversion and every symbol lookup.
TEST(Converter, SameUnitAndBadIndexes)
{
    CConverterData& p = Category("Pressure");
    const int mmHg = UnitIndex(p, "millimetre of mercury");
    CHPANumber v = HPAParseText("12.5");
    // Kept to show that neither the same-unit pass nor the failed calls change v.
    const CHPANumber before = v;
    EXPECT_EQ(p.Convert(v, mmHg, mmHg), CConverterData::CONVERT_EXACT);
    EXPECT_EQ(v, before);
    EXPECT_EQ(p.Convert(v, mmHg, 9999), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(p.Convert(v, -1, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(v, before);

    // Only constructed; Load is never called, so this category has no units.
    CConverterData unloaded(QStringLiteral("/nowhere/x.conv"));
    EXPECT_EQ(unloaded.Convert(v, 0, 1), CConverterData::CONVERT_FAILED);
    // Pre-filled so that a failed lookup which wrote anything would show.
    QString symbol = QStringLiteral("kept");
    EXPECT_FALSE(unloaded.GetUnitSymbol(symbol, 0));
    EXPECT_EQ(symbol, QStringLiteral("kept"));
}

// Units are indexed in the order given, 0 to 5, and every conversion here goes to unit 0, "base",
// which has no steps. The "shift" unit carries a flag word of 1. The spaces-only unit loads with
// an asinh step whose operand text is not a number.
TEST(Converter, OperationsAndFailures)
{
    // "sq": stored as its square root; "log": stored as its natural logarithm.
    MemoryCategory m({{"base", 0, {}},
                      {"sq", 0, {{CONV_OP_SQRT, ""}}},
                      {"log", 0, {{CONV_OP_LOG, ""}}},
                      {"pi", 0, {{CONV_OP_MULTIPLY, "pi"}}},
                      {"shift", 1, {{CONV_OP_SUBTRACT, "1"}}},
                      {"  ", 0, {{CONV_OP_ASINH, "anything"}}}});
    CConverterData& c = m.data;

    // Converting 9 from "sq" to "base" gives 3.
    CHPANumber v = HPAParseText("9");
    EXPECT_EQ(c.Convert(v, 1, 0), 2);
    EXPECT_NEAR(HPAToDouble(v), 3, 1e-30);
    v = HPAParseText("-4");
    // A domain error fails the conversion, sets g_nHPAError to HPA_ERR_DOMAIN and leaves v zeroed.
    // The index failures in SameUnitAndBadIndexes, by contrast, leave v untouched.
    EXPECT_EQ(c.Convert(v, 1, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(g_nHPAError, HPA_ERR_DOMAIN);
    EXPECT_EQ(v, CHPANumber{});
    v = HPAParseText("-1");
    // The logarithm unit fails the same way for -1.
    EXPECT_EQ(c.Convert(v, 2, 0), CConverterData::CONVERT_FAILED);
    EXPECT_EQ(g_nHPAError, HPA_ERR_DOMAIN);
    EXPECT_EQ(v, CHPANumber{});

    v = HPAParseText("1");
    // The operand text "pi" reads as the converter's pi constant, so 1 times it must equal
    // ConverterPi() word for word.
    EXPECT_EQ(c.Convert(v, 3, 0), 2);
    EXPECT_EQ(v, ConverterPi());

    // Subtracting an operand that equals the value but for places more than
    // 50 bits down cancels to exact 0; a larger difference stays.
    CHPANumber almost = HPAParseText("1");
    almost.w[7] = 1; // 1 + 2^-111
    v = almost;
    // A conversion through "shift" reports CONVERT_APPROXIMATE even when its result cancels to an
    // exact zero.
    EXPECT_EQ(c.Convert(v, 4, 0), CConverterData::CONVERT_APPROXIMATE);
    EXPECT_EQ(v, CHPANumber{});
    // The comments' own values make each w word 16 bits wide. Bit 0 of w[3] is 2^-47, so bit 13 of
    // w[4] is 2^-50 and bit 12 is 2^-51.
    CHPANumber farther = HPAParseText("1");
    farther.w[3] = 0x0001; // 1 + 2^-47: the difference stays
    v = farther;
    // Only the remaining value is checked here, not the returned code.
    c.Convert(v, 4, 0);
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
    // Unit 5's name is only spaces, and its symbol comes back as the placeholder text. A unit with
    // a real name, such as "sq", gives that name.
    ASSERT_TRUE(c.GetUnitSymbol(symbol, 5));
    EXPECT_EQ(symbol, QStringLiteral("(No Symbol)"));
    ASSERT_TRUE(c.GetUnitSymbol(symbol, 1));
    EXPECT_EQ(symbol, QStringLiteral("sq"));
}

// The shipped Mass file names kilogram as the default source unit and pound as the default target.
// A CConverterList built from paths gives each entry its list index and a category text taken from
// the file name, without loading any file.
TEST(Converter, DefaultUnitsAndCategoryText)
{
    CConverterData& mass = Category("Mass");
    EXPECT_EQ(mass.CategoryText(), QStringLiteral("Mass"));
    // DefaultUnitIndex(true) follows defaultFrom and DefaultUnitIndex(false) follows defaultTo, as
    // the in-memory category below shows.
    EXPECT_EQ(mass.Units()[static_cast<size_t>(mass.DefaultUnitIndex(true))].name, QStringLiteral("kilogram"));
    EXPECT_EQ(mass.Units()[static_cast<size_t>(mass.DefaultUnitIndex(false))].name, QStringLiteral("pound"));

    MemoryCategory m({{"Metre", 0, {}}, {"inch", 0, {{CONV_OP_MULTIPLY, "0.0254"}}}});
    m.data.Info().defaultFrom = QStringLiteral("METRE"); // case is ignored
    m.data.Info().defaultTo = QStringLiteral("furlong"); // no such unit: no selection
    EXPECT_EQ(m.data.DefaultUnitIndex(true), 0);
    EXPECT_EQ(m.data.DefaultUnitIndex(false), -1);

    CConverterList list;
    // Build returns 1 when it builds. A second call returns 0 and keeps the list it already has,
    // since At(0) below is still Speed. The paths need not exist, because nothing is loaded.
    EXPECT_EQ(list.Build({"/data/Converter Calculator/Speed.conv", "Odd"}), 1);
    EXPECT_EQ(list.Build({}), 0);
    // "Speed" comes from the file name "Speed.conv".
    EXPECT_EQ(list.At(0)->CategoryText(), QStringLiteral("Speed"));
    EXPECT_EQ(list.At(1)->Info().listIndex, 1);
    EXPECT_FALSE(list.At(0)->IsLoaded());
    // Past the last entry, At gives nullptr.
    EXPECT_EQ(list.At(2), nullptr);
}

// One of every shipped unit, converted to its category's base unit, equals
// that unit's definition. The definitions are written here from the units'
// own terms (a yard is 36 inches, a pound-force per square inch is a pound
// of force on a square inch), not from the factors in the data files.
TEST(Converter, EveryShippedUnitMatchesItsDefinition)
{
    // The definitions below are built from these exact constants. For example, a mile is 63360 ×
    // 0.0254 = 1609.344 m and a pound-force is 0.45359237 × 9.80665 N.
    constexpr double pi = M_PI;
    constexpr double inch = 0.0254, foot = 12 * inch, yard = 36 * inch, mile = 63360 * inch;
    constexpr double pound = 0.45359237, standardGravity = 9.80665, poundForce = pound * standardGravity;
    constexpr double day = 86400, julianYear = 365.25 * day, lightSpeed = 299792458;
    constexpr double astronomicalUnit = 149597870700;
    constexpr double usGallon = 231 * inch * inch * inch, usFluidOunce = usGallon / 128;
    constexpr double imperialGallon = 4.54609e-3;
    constexpr double btuIt = 1055.05585262, calorieTh = 4.184;
    struct Definition {
        const char* unit;
        double base; // one unit in the category's base unit
    };
    // Keyed by the file's base name. The first unit of each list is the base unit, with value 1,
    // and every unit is converted to it.
    const std::map<QString, std::vector<Definition>> categories = {
        {"Amount of Substance",
         {{"mole", 1}, {"kilomole", 1e3}, {"millimole", 1e-3}, {"micromole", 1e-6}, {"nanomole", 1e-9},
          {"picomole", 1e-12}, {"pound-mole", pound * 1000}, {"elementary entities", 1 / 6.02214076e23}}},
        {"Angle",
         {{"radian", 1}, {"milliradian", 1e-3}, {"degree", pi / 180}, {"minute of arc", pi / 180 / 60},
          {"second of arc", pi / 180 / 3600}, {"gon", pi / 200}, {"revolution", 2 * pi}}},
        {"Area",
         {{"square metre", 1}, {"square kilometre", 1e6}, {"square centimetre", 1e-4}, {"square millimetre", 1e-6},
          {"hectare", 1e4}, {"are", 100}, {"square inch", inch * inch}, {"square foot", foot * foot},
          {"square yard", yard * yard}, {"acre", 43560 * foot * foot}, {"square mile", mile * mile},
          {"barn", 1e-28}}},
        {"Energy",
         {{"joule", 1}, {"kilojoule", 1e3}, {"megajoule", 1e6}, {"calorie (thermochemical)", calorieTh},
          {"kilocalorie (thermochemical)", 1000 * calorieTh}, {"calorie (International Table)", 4.1868},
          {"kilocalorie (International Table)", 4186.8}, {"watt hour", 3600}, {"kilowatt hour", 3.6e6},
          {"electronvolt", 1.602176634e-19}, {"erg", 1e-7}, {"British thermal unit (IT)", btuIt},
          {"foot pound-force", foot * poundForce}}},
        {"Length",
         {{"metre", 1},
          {"kilometre", 1e3},
          {"centimetre", 1e-2},
          {"millimetre", 1e-3},
          {"micrometre", 1e-6},
          {"nanometre", 1e-9},
          {"picometre", 1e-12},
          {"ångström", 1e-10},
          {"inch", inch},
          {"foot", foot},
          {"yard", yard},
          {"mile", mile},
          {"nautical mile", 1852},
          {"mil", inch / 1000},
          {"fathom", 6 * foot},
          {"US survey foot", 1200.0 / 3937},
          {"astronomical unit", astronomicalUnit},
          {"light year", julianYear * lightSpeed},
          {"parsec", astronomicalUnit * 648000 / pi}}},
        {"Mass",
         {{"kilogram", 1},
          {"gram", 1e-3},
          {"milligram", 1e-6},
          {"microgram", 1e-9},
          {"tonne", 1e3},
          {"pound", pound},
          {"ounce", pound / 16},
          {"grain", pound / 7000},
          {"stone", 14 * pound},
          {"short ton", 2000 * pound},
          {"long ton", 2240 * pound},
          {"troy ounce", 31.1034768e-3},
          {"carat", 200e-6},
          {"dalton", 1.66053906660e-27}}},
        {"Power",
         {{"watt", 1},
          {"milliwatt", 1e-3},
          {"kilowatt", 1e3},
          {"megawatt", 1e6},
          {"horsepower (mechanical)", 550 * foot * poundForce},
          {"horsepower (metric)", 75 * standardGravity},
          {"horsepower (electric)", 746},
          {"horsepower (boiler)", 9809.5},
          {"British thermal unit (IT) per hour", btuIt / 3600},
          {"ton of refrigeration", 12000 * btuIt / 3600},
          {"foot pound-force per second", foot * poundForce},
          {"calorie (thermochemical) per second", calorieTh},
          {"erg per second", 1e-7}}},
        {"Pressure",
         {{"pascal", 1},
          {"hectopascal", 100},
          {"kilopascal", 1e3},
          {"megapascal", 1e6},
          {"bar", 1e5},
          {"millibar", 100},
          {"atmosphere", 101325},
          {"torr", 101325.0 / 760},
          {"millimetre of mercury", 133.322387415},
          {"inch of mercury", 3386.388640341},
          {"pound-force per square inch", poundForce / (inch * inch)},
          {"kilogram-force per square centimetre", standardGravity * 1e4},
          {"inch of water (39.2 °F)", 249.082},
          {"dyne per square centimetre", 0.1}}},
        {"Speed",
         {{"metre per second", 1}, {"kilometre per hour", 1000.0 / 3600}, {"centimetre per second", 1e-2},
          {"mile per hour", mile / 3600}, {"knot", 1852.0 / 3600}, {"foot per second", foot},
          {"speed of light in vacuum", lightSpeed}}},
        // One degree of each scale as a temperature in kelvin.
        {"Temperature",
         {{"kelvin", 1},
          {"degree Celsius", 1 + 273.15},
          {"degree Fahrenheit", (1 - 32) * 5.0 / 9 + 273.15},
          {"degree Rankine", 5.0 / 9}}},
        {"Time",
         {{"second", 1}, {"millisecond", 1e-3}, {"microsecond", 1e-6}, {"nanosecond", 1e-9}, {"minute", 60},
          {"hour", 3600}, {"day", day}, {"week", 7 * day}, {"year (365 days)", 365 * day},
          {"year (Julian)", julianYear}}},
        {"Volume",
         {{"cubic metre", 1},
          {"litre", 1e-3},
          {"millilitre", 1e-6},
          {"microlitre", 1e-9},
          {"cubic centimetre", 1e-6},
          {"cubic inch", inch * inch * inch},
          {"cubic foot", foot * foot * foot},
          {"US gallon", usGallon},
          {"US quart", usGallon / 4},
          {"US pint", usGallon / 8},
          {"US cup", 8 * usFluidOunce},
          {"US fluid ounce", usFluidOunce},
          {"US tablespoon", usFluidOunce / 2},
          {"US teaspoon", usFluidOunce / 6},
          {"imperial gallon", imperialGallon},
          {"imperial pint", imperialGallon / 8},
          {"imperial fluid ounce", imperialGallon / 160},
          {"barrel (petroleum)", 42 * usGallon}}},
    };

    const QDir folder(GeneratedDataDir() + QStringLiteral("/Converter Calculator"));
    const QStringList files = folder.entryList({QStringLiteral("*.conv")}, QDir::Files, QDir::Name);
    // The folder must hold exactly one file per category listed above; on a mismatch the file
    // names are printed.
    ASSERT_EQ(files.size(), static_cast<qsizetype>(categories.size())) << files.join(u',').toStdString();
    for (const QString& file : files) {
        // completeBaseName keeps everything before the last dot, so "Amount of Substance.conv"
        // gives "Amount of Substance".
        const QString name = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const auto definitions = categories.find(name);
        ASSERT_NE(definitions, categories.end());
        // Category() returns the cached object, so a category an earlier test loaded is reused
        // here.
        CConverterData& category = Category(name);
        ASSERT_TRUE(category.IsLoaded());
        // Equal counts mean no shipped unit goes unchecked and no definition is left unmatched.
        ASSERT_EQ(category.Units().size(), definitions->second.size());
        const int base = UnitIndex(category, definitions->second.front().unit);
        ASSERT_GE(base, 0);
        for (const Definition& d : definitions->second) {
            SCOPED_TRACE(d.unit);
            CHPANumber v = HPAParseText("1");
            // Temperature units check their offsets as well as their scales. For example, 1 °F
            // goes to (1 − 32) × 5/9 + 273.15 ≈ 255.928 K, and 1 °C goes to 274.15 K.
            EXPECT_NE(category.Convert(v, UnitIndex(category, d.unit), base), CConverterData::CONVERT_FAILED);
            // The tolerance is relative, 1e-13 of the definition. Every definition here is
            // positive, so the bound is never zero or negative.
            EXPECT_NEAR(HPAToDouble(v), d.base, d.base * 1e-13);
        }
    }
}
