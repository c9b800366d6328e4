// The molarity, dilution and A:B dilution windows, typed into as a user
// does: results, error texts, result fields, list rows and records.
#include "CalcWndFixture.h"

#include "calculators/ABDilutionWnd.h"
#include "calculators/DilutionWnd.h"
#include "calculators/MolarityWnd.h"
#include "controls/CustomButton.h"
#include "core/ControlFile.h"

namespace {

using ConcCalc::MolaritySolve;

// Make returns null if the factory has no class for the type, if the made window is not of the
// expected class, or if creating it fails.
TEST_F(CalcWndTest, FactoryMakesTheThreeConcentrationCalculators)
{
    EXPECT_NE(Make<CMolarityWnd>(WT_MOLARITY), nullptr);
    EXPECT_NE(Make<CDilutionWnd>(WT_DILUTION), nullptr);
    EXPECT_NE(Make<CABDilutionWnd>(WT_AB_DILUTION), nullptr);
    EXPECT_TRUE(fixture.sheet.modified.empty()); // the first computation is quiet
}

TEST_F(CalcWndTest, MolarityNewWindowAndWorkedExample)
{
    CMolarityWnd* w = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetSolved(), MolaritySolve::Mass);
    EXPECT_TRUE(w->MassField()->IsReadOnly());
    EXPECT_EQ(Text(w->MassField()), "Missing Data");
    EXPECT_EQ(w->GetListInfo(), "Mass = Missing Data");
    EXPECT_EQ(w->ListRow().m_cells.at(0), "Molarity Calculator");

    Type(w->ConcentrationField(), "0.1");
    Type(w->VolumeField(), "250");
    Pick(w->VolumeUnit(), "mL");
    Type(w->MolarMassField(), "58.44");
    // 0.1 M x 0.250 L x 58.44 g/mol = 1.461 g, shown with the default six significant digits as
    // 1.46100.
    EXPECT_EQ(Text(w->MassField()), "1.46100");
    EXPECT_EQ(w->GetListInfo(), "Mass = 1.46100 g");
    EXPECT_FALSE(fixture.sheet.modified.empty());
    EXPECT_EQ(fixture.sheet.modified.back(), MOD_VALUE_CHANGED);

    // SetDigits sends WM_FORMAT_CHANGED to each subscribed field, so only the result is redrawn
    // with four digits.
    SetDigits(4);
    EXPECT_EQ(Text(w->MassField()), "1.461");
    EXPECT_EQ(Text(w->ConcentrationField()), "0.1"); // inputs are never re-formatted
    Pick(w->MassUnit(), "mg");
    EXPECT_EQ(Text(w->MassField()), "1461");
    EXPECT_EQ(w->GetListInfo(), "Mass = 1461 mg");

    // The validator keeps signs and letters out of the inputs.
    Type(w->ConcentrationField(), "-1");
    // The '-' is refused and only the 1 enters.
    EXPECT_EQ(Text(w->ConcentrationField()), "1");
    Type(w->ConcentrationField(), "0");
    EXPECT_EQ(Text(w->MassField()), "Invalid Data");
    // A lone point (typing ".5") is refused, never shown as a number.
    Type(w->ConcentrationField(), ".");
    EXPECT_EQ(Text(w->MassField()), "Invalid Data");
    QTest::keyClicks(w->ConcentrationField()->GetLineEdit(), "5");
    // ".5" M with 250 mL and 58.44 g/mol is 7.305 g, shown in the chosen mg as 7305.
    EXPECT_EQ(Text(w->MassField()), "7305");
    // A field holding only a space counts as missing, not invalid.
    Type(w->VolumeField(), " ");
    EXPECT_EQ(Text(w->MassField()), "Missing Data");
}

// Volume and molar mass are typed but no concentration, so the result reads Missing Data before
// the switch.
TEST_F(CalcWndTest, MolaritySwitchingTheSolvedField)
{
    CMolarityWnd* w = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_NE(w, nullptr);
    Type(w->VolumeField(), "2");
    Type(w->MolarMassField(), "10");
    ASSERT_EQ(Text(w->MassField()), "Missing Data");
    // Switching the solved field clears the old result's error text and swaps which field is
    // read-only.
    Click(w->SolveButton(MolaritySolve::Concentration));
    EXPECT_EQ(w->GetSolved(), MolaritySolve::Concentration);
    EXPECT_EQ(Text(w->MassField()), ""); // the error text went with the result
    EXPECT_FALSE(w->MassField()->IsReadOnly());
    EXPECT_TRUE(w->ConcentrationField()->IsReadOnly());
    EXPECT_EQ(Text(w->ConcentrationField()), "Missing Data");
    EXPECT_EQ(Text(w->VolumeField()), "2");
    // Exactly the result follows the number format, once.
    EXPECT_EQ(host.CountFor(w->ConcentrationField()), 1);
    EXPECT_EQ(host.CountFor(w->MassField()), 0);
    // 2 M = 40 g / (10 g/mol x 2 L).
    Type(w->MassField(), "40");
    EXPECT_EQ(Text(w->ConcentrationField()), "2.00000");
    EXPECT_EQ(w->GetListInfo(), "Concentration = 2.00000 M");
    // Back to mass: the computed concentration stays as typed input.
    Click(w->SolveButton(MolaritySolve::Mass));
    // The mass, now a result again, is reformatted to six digits and regains the one format
    // subscription.
    EXPECT_EQ(Text(w->MassField()), "40.0000");
    EXPECT_EQ(host.CountFor(w->MassField()), 1);
    EXPECT_EQ(host.CountFor(w->ConcentrationField()), 0);
}

TEST_F(CalcWndTest, MolarityRecordsRoundTrip)
{
    CMolarityWnd* w = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_NE(w, nullptr);
    Click(w->SolveButton(MolaritySolve::Volume));
    Pick(w->ConcentrationUnit(), QString::fromUtf16(u"\u03BCM"));
    Pick(w->VolumeUnit(), "mL");
    Pick(w->MassUnit(), "mg");
    Type(w->ConcentrationField(), "500");
    Type(w->MolarMassField(), "58.44");
    // 2.922 mg / 58.44 g/mol = 50 µmol, and 50 µmol / 500 µM = 0.1 L, shown in mL as 100.000.
    Type(w->MassField(), "2.922");
    ASSERT_EQ(Text(w->VolumeField()), "100.000");

    CControlFile file;
    // Records go through a control file into a fresh window, which must restore the solved field,
    // the units, the texts and the result's subscription.
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    CMolarityWnd* back = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_TRUE(back->LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(back->GetSolved(), MolaritySolve::Volume);
    EXPECT_EQ(back->ConcentrationUnit()->GetWindowText(), QString::fromUtf16(u"\u03BCM"));
    EXPECT_EQ(back->MassUnit()->GetWindowText(), "mg");
    EXPECT_EQ(Text(back->ConcentrationField()), "500");
    EXPECT_EQ(Text(back->VolumeField()), "100.000");
    EXPECT_TRUE(back->VolumeField()->IsReadOnly());
    EXPECT_EQ(host.CountFor(back->VolumeField()), 1);
    EXPECT_EQ(host.CountFor(back->MassField()), 0);

    // An unknown solved value solves for mass; an unknown unit keeps the one
    // selected before.
    CControlFile odd;
    ASSERT_TRUE(w->SaveRecords(odd, nullptr));
    int32_t v = 0;
    // Each of the two saved records is read with GetData, then written again through AddData with
    // the value 3 for the solved field and 4 for the concentration unit.
    ASSERT_EQ(odd.GetData(&v, CF_TYPE_INT, CMolarityWnd::REC_SOLVED), 1);
    ASSERT_EQ(odd.GetData(&v, CF_TYPE_INT, CMolarityWnd::REC_CONCENTRATION_UNIT), 1);
    v = 3;
    odd.AddData(&v, CF_TYPE_INT, CMolarityWnd::REC_SOLVED);
    v = 4;
    odd.AddData(&v, CF_TYPE_INT, CMolarityWnd::REC_CONCENTRATION_UNIT);
    CMolarityWnd* third = Make<CMolarityWnd>(WT_MOLARITY);
    ASSERT_TRUE(third->LoadRecords(odd, nullptr, nullptr));
    // After the unknown value no solve button is checked, yet the window solves for mass; the unit
    // stays at its default M.
    for (MolaritySolve s : {MolaritySolve::Concentration, MolaritySolve::Volume, MolaritySolve::Mass})
        EXPECT_EQ(third->SolveButton(s)->GetCheck(), 0);
    EXPECT_EQ(third->GetSolved(), MolaritySolve::Mass);
    EXPECT_EQ(third->ConcentrationUnit()->GetWindowText(), "M");

    // A missing record ends the load with 1.
    CControlFile cut;
    ASSERT_TRUE(w->SaveRecords(cut, nullptr));
    ASSERT_EQ(cut.GetData(&v, CF_TYPE_INT, CMolarityWnd::REC_MASS_UNIT), 1);
    // Without the mass-unit record the load returns false.
    EXPECT_FALSE(Make<CMolarityWnd>(WT_MOLARITY)->LoadRecords(cut, nullptr, nullptr));
}

TEST_F(CalcWndTest, DilutionWorkedExamplesTyped)
{
    CDilutionWnd* w = Make<CDilutionWnd>(WT_DILUTION);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsV1Solved());
    EXPECT_TRUE(w->IsByMolarity());
    EXPECT_EQ(Text(w->V1Field()), "Missing Data");
    EXPECT_EQ(Text(w->DiluentField()), "");

    Type(w->C1Field(), "1");
    Type(w->C2Field(), "100");
    Pick(w->Unit(CDilutionWnd::REC_C2_MOLAR), "mM");
    Pick(w->Unit(CDilutionWnd::REC_V1_UNIT), "mL");
    Pick(w->Unit(CDilutionWnd::REC_V2_UNIT), "mL");
    Type(w->V2Field(), "50");
    // V1 = C2 x V2 / C1 = 0.1 M x 50 mL / 1 M = 5 mL, and the diluent is 50 - 5 = 45 mL.
    EXPECT_EQ(Text(w->V1Field()), "5.00000");
    EXPECT_EQ(Text(w->DiluentField()), "45.0000");
    EXPECT_EQ(w->GetListInfo(), "Stock (V1) = 5.00000 mL, Final (V2) = 50 mL");

    // An error in V1 leaves the Diluent field as it was (typing "2000"
    // passed through 200 mM, 10 mL of stock and 40 of diluent).
    Type(w->C2Field(), "2000");
    // 2000 mM is 2 M, above the 1 M stock.
    EXPECT_EQ(Text(w->V1Field()), "Invalid Data");
    EXPECT_EQ(Text(w->DiluentField()), "40.0000");

    // By mass: 10 mg/mL down to 1 g/L, 100 mL.
    Click(w->Button(CDilutionWnd::IDC_BY_MASS));
    EXPECT_FALSE(w->IsByMolarity());
    EXPECT_TRUE(w->Unit(CDilutionWnd::REC_C1_MASS)->IsWindowVisible());
    EXPECT_FALSE(w->Unit(CDilutionWnd::REC_C1_MOLAR)->IsWindowVisible());
    Type(w->C1Field(), "10");
    Pick(w->Unit(CDilutionWnd::REC_C1_MASS), "mg");
    Pick(w->Unit(CDilutionWnd::REC_C1_PER_VOLUME), "mL");
    Type(w->C2Field(), "1");
    Type(w->V2Field(), "100");
    // 10 mg/mL is 10 g/L, so V1 = 1 x 100 / 10 = 10 mL and the diluent is 90 mL.
    EXPECT_EQ(Text(w->V1Field()), "10.0000");
    EXPECT_EQ(Text(w->DiluentField()), "90.0000");

    // Solving V2: its error text goes into the Diluent field too.
    Click(w->Button(CDilutionWnd::IDC_SOLVE_V2));
    EXPECT_FALSE(w->IsV1Solved());
    EXPECT_EQ(Text(w->V1Field()), "10.0000"); // a number stays as input
    EXPECT_EQ(Text(w->V2Field()), "100.000");
    Type(w->C1Field(), "0");
    // A zero C1 makes V2 invalid.
    EXPECT_EQ(Text(w->V2Field()), "Invalid Data");
    EXPECT_EQ(Text(w->DiluentField()), "Invalid Data");
    // The format subscriptions follow the results: V2 and Diluent hold one each, and V1, now an
    // input, holds none.
    EXPECT_EQ(host.CountFor(w->DiluentField()), 1);
    EXPECT_EQ(host.CountFor(w->V2Field()), 1);
    EXPECT_EQ(host.CountFor(w->V1Field()), 0);
}

TEST_F(CalcWndTest, DilutionRecordsRoundTripAndContractedLayout)
{
    CDilutionWnd* w = Make<CDilutionWnd>(WT_DILUTION, EXPAND_COMPACT);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DiluentField()->IsWindowVisible());
    Click(w->Button(CDilutionWnd::IDC_BY_MASS));
    const CRect c1(w->C1Field()->geometry());
    const CRect mass(w->Unit(CDilutionWnd::REC_C1_MASS)->geometry());
    // In the compact layout by mass, C1's field ends 5 pixels left of its mass unit list.
    EXPECT_EQ(c1.right, mass.left - 5);
    Click(w->Button(CDilutionWnd::IDC_SOLVE_V2));
    Type(w->C1Field(), "10");
    Type(w->C2Field(), "1");
    Type(w->V1Field(), "10");
    Pick(w->Unit(CDilutionWnd::REC_V2_UNIT), "mL");
    ASSERT_EQ(Text(w->V2Field()), "100000");

    CControlFile file;
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    CDilutionWnd* back = Make<CDilutionWnd>(WT_DILUTION);
    ASSERT_TRUE(back->LoadRecords(file, nullptr, nullptr));
    EXPECT_FALSE(back->IsV1Solved());
    EXPECT_FALSE(back->IsByMolarity());
    // Walks every key from REC_C1_MOLAR to REC_V2_UNIT, so each key in between must name a unit
    // list.
    for (int key = CDilutionWnd::REC_C1_MOLAR; key <= CDilutionWnd::REC_V2_UNIT; ++key)
        EXPECT_EQ(back->Unit(key)->GetWindowText(), w->Unit(key)->GetWindowText()) << key;
    EXPECT_EQ(Text(back->V2Field()), "100000");
    EXPECT_EQ(Text(back->V1Field()), "10"); // the saved input, not a result of the new window's state
    EXPECT_EQ(Text(back->DiluentField()), "90000.0");
}

TEST_F(CalcWndTest, ABDilutionWorkedExampleAndRecords)
{
    CABDilutionWnd* w = Make<CABDilutionWnd>(WT_AB_DILUTION);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w->StockField()), "Missing Data");
    EXPECT_EQ(w->GetListInfo(), "Stock = Missing Data, Diluent = Missing Data");
    Type(w->AField(), "1");
    Type(w->BField(), "10");
    Type(w->VolumeField(), "100");
    // Stock = 100 x 1 / 10 = 10 mL and the diluent is 100 - 10 = 90 mL.
    EXPECT_EQ(Text(w->StockField()), "10.0000");
    EXPECT_EQ(Text(w->DiluentField()), "90.0000");
    EXPECT_EQ(w->GetListInfo(), "Stock = 10.0000 mL, Diluent = 90.0000 mL");
    Pick(w->DiluentUnit(), "L");
    // 90 mL in litres is 0.09, written with six significant digits.
    EXPECT_EQ(Text(w->DiluentField()), "0.0900000");
    EXPECT_EQ(w->GetListInfo(), "Stock = 10.0000 mL, Diluent = 0.0900000 L");
    Type(w->AField(), "-");
    // A lone '-' is refused, leaving the field empty.
    EXPECT_EQ(Text(w->AField()), "");
    Type(w->AField(), "2");
    Type(w->BField(), "1");
    // An A larger than B gives Invalid Data.
    EXPECT_EQ(Text(w->StockField()), "Invalid Data");
    Type(w->BField(), "3");

    CControlFile file;
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    CABDilutionWnd* back = Make<CABDilutionWnd>(WT_AB_DILUTION);
    ASSERT_TRUE(back->LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(Text(back->AField()), "2");
    EXPECT_EQ(back->DiluentUnit()->GetWindowText(), "L");
    EXPECT_EQ(Text(back->StockField()), Text(w->StockField()));
    // With A 2 and B 3, the diluent is 100 x (1 - 2/3) = 33.3333 mL, or 0.0333333 L.
    EXPECT_EQ(Text(back->DiluentField()), "0.0333333");
}

} // namespace
