// The concentration calculators' computations: the worked examples and the
// order in which "Missing Data" and "Invalid Data" are decided.
#include "core/ConcentrationCalc.h"
#include "core/HPAFormat.h"
#include "PrintQString.h"

#include <gtest/gtest.h>

using namespace ConcCalc;

namespace {

// Every Shown call formats with whatever this points at; it starts at the default settings and is
// swapped only by ScopedFormat.
const IHPAFormatSettings* g_shownFormat = &DefaultHPAFormatSettings();

// Digits and notation the results are shown with while it lives.
struct ScopedFormat : IHPAFormatSettings {
    int digits, notation;
    // The previous settings are captured at construction and restored by the destructor, so
    // overlapping scopes must end in reverse order, as locals of one test do. The last one
    // constructed is the one in effect.
    const IHPAFormatSettings* before = g_shownFormat;
    explicit ScopedFormat(int d, int n = 0) : digits(d), notation(n) { g_shownFormat = this; }
    ~ScopedFormat() override { g_shownFormat = before; }
    int GetSigDigits() const override { return digits; }
    int GetNotation() const override { return notation; }
};

// What a field shows for a result.
QString Shown(const Result& r) { return r.IsValue() ? FormatHPANumber(r.value, -1, *g_shownFormat) : r.ErrorText(); }

TEST(MolarityCalcTest, WorkedExampleInGramsAndMilligrams)
{
    ScopedFormat six(6);
    // The integer fields are unit exponents, -3 for milli. A 0.1 M solution in 250 mL of a 58.44
    // g/mol salt needs 0.1 × 0.25 × 58.44 = 1.461 g, shown as 1.46100 with six digits and as 1.461
    // with four.
    MolarityInputs in{"0.1", "250", "58.44", "", 0, -3, 0, MolaritySolve::Mass};
    EXPECT_EQ(Shown(SolveMolarity(in)), "1.46100");
    ScopedFormat four(4);
    EXPECT_EQ(Shown(SolveMolarity(in)), "1.461");
    // In milligrams the same mass reads 1461.
    in.massUnit = -3;
    EXPECT_EQ(Shown(SolveMolarity(in)), "1461");
    // Solving back for the concentration and the volume from that mass.
    ScopedFormat six2(6);
    // Working back, 1461 mg in 250 mL at 58.44 g/mol gives 0.1 M. At 100 mM, the same mass needs
    // 250 mL.
    EXPECT_EQ(Shown(SolveMolarity({"", "250", "58.44", "1461", 0, -3, -3, MolaritySolve::Concentration})), "0.100000");
    EXPECT_EQ(Shown(SolveMolarity({"100", "", "58.44", "1461", -3, -3, -3, MolaritySolve::Volume})), "250.000");
}

TEST(MolarityCalcTest, MissingAndInvalidInCheckOrder)
{
    using S = MolaritySolve;
    struct Case {
        const char* what;
        MolarityInputs in;
        Outcome want;
    };
    // The cases pin the check order. Missing text anywhere beats an invalid value elsewhere, and a
    // zero or unparsable value is reported before a unit left unselected. The field being solved
    // is never read, and values such as 1e4000 or 1e-4000, whose product leaves the number range,
    // count as invalid.
    const Case cases[] = {
        {"new window", {"", "", "", "", 0, 0, 0, S::Mass}, Outcome::MissingData},
        {"blank volume counts as missing", {"1", "  ", "58", "", 0, 0, 0, S::Mass}, Outcome::MissingData},
        {"the solved field's own text is not needed", {"1", "2", "58", "Invalid Data", 0, 0, 0, S::Mass}, Outcome::Value},
        {"missing molar mass while solving volume", {"1", "", "", "5", 0, 0, 0, S::Volume}, Outcome::MissingData},
        {"missing before zero", {"0", "", "58", "", 0, 0, 0, S::Mass}, Outcome::MissingData},
        {"zero concentration also for a solved mass", {"0", "1", "58", "", 0, 0, 0, S::Mass}, Outcome::InvalidData},
        {"zero molar mass", {"1", "1", "0.0", "", 0, 0, 0, S::Mass}, Outcome::InvalidData},
        {"zero mass solving concentration", {"", "1", "58", "0e5", 0, 0, 0, S::Concentration}, Outcome::InvalidData},
        {"a lone point reads as no number", {".", "1", "58", "", 0, 0, 0, S::Mass}, Outcome::InvalidData},
        {"zero before an unselected unit", {"0", "1", "58", "", std::nullopt, 0, 0, S::Mass}, Outcome::InvalidData},
        {"unselected unit", {"1", "1", "58", "", 0, 0, std::nullopt, S::Mass}, Outcome::MissingData},
        {"overflow", {"1e4000", "1e4000", "1e4000", "", 0, 0, 0, S::Mass}, Outcome::InvalidData},
        {"underflow to zero", {"1e-4000", "1e-4000", "1e-4000", "", 0, 0, 0, S::Mass}, Outcome::InvalidData},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SolveMolarity(c.in).outcome, c.want) << c.what;
}

TEST(DilutionCalcTest, WorkedExamplesByMolarityAndByMass)
{
    ScopedFormat six(6);
    DilutionInputs molar;
    molar.c1 = "1";
    molar.c2 = "100";
    molar.c2Molar = -3;
    molar.v2 = "50";
    molar.v1Unit = molar.v2Unit = -3;
    // A 1 M stock diluted to 100 mM in 50 mL needs V1 = 50 × 0.1 / 1 = 5 mL, leaving 45 mL of
    // diluent.
    DilutionResult r = SolveDilution(molar);
    EXPECT_EQ(Shown(r.volume), "5.00000");
    ASSERT_TRUE(r.diluent);
    EXPECT_EQ(Shown(*r.diluent), "45.0000");

    DilutionInputs mass;
    mass.byMolarity = false;
    mass.c1 = "10";
    mass.c1Mass = -3;
    mass.c1PerVol = -3;
    mass.c2 = "1";
    mass.v2 = "100";
    mass.v1Unit = mass.v2Unit = -3;
    // The expected 10 mL shows that C2 is taken as a tenth of the 10 mg/mL stock, a tenfold
    // dilution of 100 mL with 90 mL of diluent.
    r = SolveDilution(mass);
    EXPECT_EQ(Shown(r.volume), "10.0000");
    EXPECT_EQ(Shown(*r.diluent), "90.0000");

    // Solving the final volume instead: 10 mL of the stock make 100 mL.
    mass.solveV1 = false;
    // With solveV1 false, the V1 text becomes an input and V2 the result; the diluent is still V2
    // − V1 = 90 mL.
    mass.v1 = "10";
    r = SolveDilution(mass);
    EXPECT_EQ(Shown(r.volume), "100.000");
    EXPECT_EQ(Shown(*r.diluent), "90.0000");
}

TEST(DilutionCalcTest, MissingAndInvalidInCheckOrder)
{
    struct Case {
        const char* what;
        void (*edit)(DilutionInputs&);
        Outcome want;
    };
    // The rows pin the order. Empty text is reported before C2 exceeding C1, and zero or
    // unparsable values before unselected units. C2 above C1 is judged only after its own units
    // are read, and units of the other mode, here mass units under molarity, are never consulted.
    const Case cases[] = {
        {"complete", [](DilutionInputs&) {}, Outcome::Value},
        {"empty C1", [](DilutionInputs& d) { d.c1 = " "; }, Outcome::MissingData},
        {"empty C2 before C2 above C1", [](DilutionInputs& d) { d.c2 = ""; d.c1 = "0.5"; }, Outcome::MissingData},
        {"unselected molar unit", [](DilutionInputs& d) { d.c2Molar.reset(); }, Outcome::MissingData},
        {"mass units ignored by molarity", [](DilutionInputs& d) { d.c1Mass.reset(); }, Outcome::Value},
        {"unselected per-volume unit by mass", [](DilutionInputs& d) { d.byMolarity = false; d.c1PerVol.reset(); }, Outcome::MissingData},
        {"zero stock concentration", [](DilutionInputs& d) { d.c1 = "0"; }, Outcome::InvalidData},
        {"zero final concentration", [](DilutionInputs& d) { d.c2 = "0"; }, Outcome::InvalidData},
        {"lone point", [](DilutionInputs& d) { d.c2 = "."; }, Outcome::InvalidData},
        {"C2 above C1 after units", [](DilutionInputs& d) { d.c2 = "2"; d.c2Molar = 0; }, Outcome::InvalidData},
        {"equal concentrations allowed", [](DilutionInputs& d) { d.c2 = "1000"; }, Outcome::Value},
        {"C2 above C1 before unselected volume unit", [](DilutionInputs& d) { d.c2 = "2000"; d.v1Unit.reset(); }, Outcome::InvalidData},
        {"unselected volume unit", [](DilutionInputs& d) { d.v2Unit.reset(); }, Outcome::MissingData},
        {"empty given volume", [](DilutionInputs& d) { d.v2 = ""; }, Outcome::MissingData},
        {"zero given volume", [](DilutionInputs& d) { d.v2 = "0"; }, Outcome::InvalidData},
        {"V1 text ignored while V1 is solved", [](DilutionInputs& d) { d.v1 = "Missing Data"; }, Outcome::Value},
        {"empty V1 when V2 is solved", [](DilutionInputs& d) { d.solveV1 = false; d.v1 = ""; }, Outcome::MissingData},
        {"overflow", [](DilutionInputs& d) { d.v2 = "1e4930"; d.v2Unit = 0; d.v1Unit = -12; }, Outcome::InvalidData},
    };
    for (const Case& c : cases) {
        // Every case starts from a complete molar dilution, 1 M to 100 mM with V1 5 mL and V2 50
        // mL. Each edit changes only the fields it names, so the first failing check decides the
        // outcome.
        DilutionInputs in;
        in.c1 = "1";
        in.c2 = "100";
        in.c2Molar = -3;
        in.c1Mass = in.c2Mass = in.c1PerVol = in.c2PerVol = 0;
        in.v1 = "5";
        in.v2 = "50";
        in.v1Unit = in.v2Unit = -3;
        c.edit(in);
        const DilutionResult r = SolveDilution(in);
        EXPECT_EQ(r.volume.outcome, c.want) << c.what;
        // The Diluent field takes an error only with the final volume solved.
        if (c.want != Outcome::Value) {
            EXPECT_EQ(r.diluent.has_value(), !in.solveV1) << c.what;
        } else {
            EXPECT_TRUE(r.diluent && r.diluent->IsValue()) << c.what;
        }
    }
}

TEST(DilutionCalcTest, EqualConcentrationsInOtherUnitsNeedNoDiluent)
{
    // The same concentration written in two units reaches the volumes by
    // different roundings; what is left between them is no diluent. A real
    // difference, however small against the volume, stays.
    ScopedFormat six(6);
    struct Case {
        const char* what;
        bool byMolarity;
        const char *c1, *c2;
        int c1Unit, c2Unit, c1PerVol, c2PerVol;
        bool solveV1;
        const char* diluent;
    };
    // With 250 mL, going from 1 M to 999.999 mM gives V1 = 250 × 0.999999 = 249.99975 mL, shown as
    // 250.000, and 0.00025 mL of diluent. At 999.999999999 mM the diluent is 2.5e-10 mL. Unit
    // pairs that state the same concentration must give exactly zero.
    const Case cases[] = {
        {"1 M to 1000 mM", true, "1", "1000", 0, -3, 0, 0, true, "0"},
        {"1 uM to 0.001 mM", true, "1", "0.001", -6, -3, 0, 0, true, "0"},
        {"1000 mM to 1 M, final volume solved", true, "1000", "1", -3, 0, 0, 0, false, "0"},
        {"10 mg/mL to 10 g/L", false, "10", "10", -3, 0, -3, 0, true, "0"},
        {"1 g/L to 0.001 g/mL, final volume solved", false, "1", "0.001", 0, 0, 0, -3, false, "0"},
        {"1 M to 999.999 mM", true, "1", "999.999", 0, -3, 0, 0, true, "0.000250000"},
        {"1 M to 999.999999999 mM", true, "1", "999.999999999", 0, -3, 0, 0, true, "0.000000000250000"},
    };
    for (const Case& c : cases) {
        DilutionInputs in;
        in.byMolarity = c.byMolarity;
        in.c1 = c.c1;
        in.c2 = c.c2;
        // The molar and mass unit fields are set from one column, so the same table serves either
        // mode.
        in.c1Molar = in.c1Mass = c.c1Unit;
        in.c2Molar = in.c2Mass = c.c2Unit;
        in.c1PerVol = c.c1PerVol;
        in.c2PerVol = c.c2PerVol;
        in.solveV1 = c.solveV1;
        in.v1 = in.v2 = "250";
        in.v1Unit = in.v2Unit = -3;
        const DilutionResult r = SolveDilution(in);
        ASSERT_TRUE(r.volume.IsValue()) << c.what;
        EXPECT_EQ(Shown(r.volume), "250.000") << c.what;
        ASSERT_TRUE(r.diluent && r.diluent->IsValue()) << c.what;
        // An expected text of exactly "0" is checked as an exact zero value rather than as
        // formatted text; the shown text is appended to the message.
        if (*c.diluent == '0' && c.diluent[1] == 0) {
            EXPECT_TRUE(HPAIsZero(r.diluent->value)) << c.what << ": " << Shown(*r.diluent).toStdString();
        } else {
            EXPECT_EQ(Shown(*r.diluent), c.diluent) << c.what;
        }
    }
}

TEST(ABDilutionCalcTest, WorkedExampleAndEqualParts)
{
    ScopedFormat six(6);
    // The fields are A parts, B parts, the total volume and three unit exponents; the calls below
    // show the last two are the stock's and the diluent's. One part in 10 of 100 mL gives 10 mL of
    // stock and 90 mL of diluent.
    ABDilutionResult r = SolveABDilution({"1", "10", "100", -3, -3, -3});
    EXPECT_EQ(Shown(r.stock), "10.0000");
    EXPECT_EQ(Shown(r.diluent), "90.0000");
    // With the diluent unit set to litres, the same 90 mL shows as 0.0900000.
    r = SolveABDilution({"1", "10", "100", -3, -3, 0});
    EXPECT_EQ(Shown(r.diluent), "0.0900000");
    // Equal parts: all stock, exactly no diluent.
    r = SolveABDilution({"3", "3", "100", -3, 0, -3});
    EXPECT_EQ(Shown(r.stock), "0.100000");
    ASSERT_TRUE(r.diluent.IsValue());
    EXPECT_TRUE(HPAIsZero(r.diluent.value));
}

TEST(ABDilutionCalcTest, MissingAndInvalidInCheckOrder)
{
    struct Case {
        const char* what;
        ABDilutionInputs in;
        Outcome want;
    };
    // Missing text is reported before an invalid value, and an invalid value before an unselected
    // unit. A greater than B is invalid, while fractional parts are accepted.
    const Case cases[] = {
        {"new window", {"", "", "", -3, -3, -3}, Outcome::MissingData},
        {"empty B", {"1", " ", "100", -3, -3, -3}, Outcome::MissingData},
        {"empty volume before A above B", {"2", "1", "", -3, -3, -3}, Outcome::MissingData},
        {"A above B", {"2", "1", "100", -3, -3, -3}, Outcome::InvalidData},
        {"decimal parts", {"0.5", "3", "100", -3, -3, -3}, Outcome::Value},
        {"zero A", {"0", "3", "100", -3, -3, -3}, Outcome::InvalidData},
        {"zero volume", {"1", "3", "0", -3, -3, -3}, Outcome::InvalidData},
        {"lone point", {".", "3", "100", -3, -3, -3}, Outcome::InvalidData},
        {"invalid before an unselected unit", {"0", "3", "100", std::nullopt, -3, -3}, Outcome::InvalidData},
        {"unselected unit", {"1", "3", "100", -3, std::nullopt, -3}, Outcome::MissingData},
    };
    for (const Case& c : cases) {
        const ABDilutionResult r = SolveABDilution(c.in);
        // Both outputs carry the same outcome, so neither field can show a value while the other
        // shows an error.
        EXPECT_EQ(r.stock.outcome, c.want) << c.what;
        EXPECT_EQ(r.diluent.outcome, c.want) << c.what;
    }
}

} // namespace
