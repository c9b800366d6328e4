// The molar-mass window on the generated element databases: typing a
// formula, the amount per mass, the formatted fields, the list row and the
// records.
#include "CalcWndFixture.h"
#include "../core/CalcFixtures.h"

#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "core/ControlFile.h"
#include "platform/base/KnownFolders.h"
#include "TestSupport.h"

namespace {

// Sets up the same folders as the converter fixture, but resets the element database list. IndexOf
// maps a database path to its position in that list, or to -1 when the list does not hold it.
class FormulaWndTest : public CalcWndTest {
protected:
    FormulaWndTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, CalcTest::GeneratedDataDir());
        ElementDatabaseList().ClearForTesting();
    }
    ~FormulaWndTest() override
    {
        made.clear();
        ElementDatabaseList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    int IndexOf(const QString& path) const
    {
        CElementDatabase* db = ElementDatabaseList().Find(path);
        return db ? db->Info().listIndex : -1;
    }
};

// Typing H2O gives 18.0153 g/mol, and the amount field shows the amount per gram, 1/18.0153 =
// 0.0555084 mol. With the mmol prefix that becomes 55.5084.
TEST_F(FormulaWndTest, WaterTypedGivesMassAmountAndFormats)
{
    CFormulaCalculatorWnd* w = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Parser().Database(), nullptr);
    EXPECT_EQ(Text(w->MolarMassField()), ""); // no results before a formula
    EXPECT_EQ(w->GetListInfo(), "<empty>");

    Type(w->FormulaField(), "H2O");
    EXPECT_EQ(Text(w->MolarMassField()), "18.0153");
    EXPECT_EQ(Text(w->AmountField()), "0.0555084");
    EXPECT_EQ(w->GetListInfo(), "H2O = 18.0153 g/mol");
    Pick(w->MolPrefix(), "mmol");
    EXPECT_EQ(Text(w->AmountField()), "55.5084");
    // The subscript is formatted in the input, and the reduced formula too.
    EXPECT_EQ(w->FormulaField()->GetRangeFormats(), (std::vector<CRangeFormat>{{1, 1, CRangeFormat::Subscript}}));
    EXPECT_EQ(Text(w->ReducedField()), "H2O");
    EXPECT_FALSE(w->ReducedField()->GetRangeFormats().empty());
    EXPECT_TRUE(w->MolarMassField()->IsReadOnly());
    EXPECT_EQ(host.CountFor(w->MolarMassField()), 1);
    EXPECT_EQ(host.CountFor(w->AmountField()), 1);

    // A bad formula marks the error in red and leaves no mass.
    Type(w->FormulaField(), "H2Q");
    EXPECT_TRUE(HPAIsZero(w->MolarMass()));
    EXPECT_EQ(Text(w->MolarMassField()), "0.000000");
    EXPECT_EQ(w->GetListInfo(), "H2Q = <undefined>");
    bool marked = false;
    for (const CRangeFormat& f : w->FormulaField()->GetRangeFormats())
        marked |= f.style == CRangeFormat::ErrorMark;
    EXPECT_TRUE(marked);
    SetDigits(4);
    Type(w->FormulaField(), "H2O");
    // With four significant digits the same mass shows as 18.02.
    EXPECT_EQ(Text(w->MolarMassField()), "18.02");
}

// Selecting the composition-based amino acid database shows the elemental field. Typing "Gly"
// fills that field and gives a nonzero mass.
TEST_F(FormulaWndTest, CompositionBasedDatabaseWeighsTheElementalFormula)
{
    CFormulaCalculatorWnd* w = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
    ASSERT_NE(w, nullptr);
    const int amino = IndexOf(CalcTest::AminoAcidPath());
    ASSERT_GE(amino, 0);
    w->SelectDatabase(amino, true);
    ASSERT_TRUE(w->Parser().Database()->Info().compositionBased);
    EXPECT_TRUE(w->ElementalField()->IsWindowVisible());
    Type(w->FormulaField(), "Gly");
    EXPECT_FALSE(Text(w->ElementalField()).isEmpty());
    EXPECT_NE(Text(w->MolarMassField()), "0");
    EXPECT_FALSE(HPAIsZero(w->MolarMass()));
    // The default terminal groups stand around the formula in the row.
    const QString info = w->GetListInfo();
    EXPECT_TRUE(info.contains(QStringLiteral("Gly")) && info.endsWith(QStringLiteral("/mol"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("<undefined>")));
}

// A full save and load restores the formula, the prefix, both results and the same database
// object. Hand-built records then name a database path that no longer exists.
TEST_F(FormulaWndTest, RecordsRoundTripAndUnresolvedPathsSurvive)
{
    CFormulaCalculatorWnd* w = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
    ASSERT_NE(w, nullptr);
    Type(w->FormulaField(), "NaCl");
    Pick(w->MolPrefix(), QString::fromUtf16(u"\u03BCmol"));
    const QString mass = Text(w->MolarMassField());
    const QString amount = Text(w->AmountField());

    CControlFile file;
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    CFormulaCalculatorWnd* back = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
    ASSERT_TRUE(back->LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(Text(back->FormulaField()), "NaCl");
    EXPECT_EQ(Text(back->MolarMassField()), mass);
    EXPECT_EQ(Text(back->AmountField()), amount);
    EXPECT_EQ(back->Parser().Database(), w->Parser().Database());

    // A database that is gone: the formula stays, nothing is computed, and
    // the stored path goes back out unchanged.
    CControlFile gone;
    ASSERT_TRUE(w->CBaseWnd::SaveRecords(gone, nullptr));
    const QString formula = QStringLiteral("H2O"), none, missing = QStringLiteral("C:\\Data\\Gone Away.elem");
    const int32_t prefix = -3;
    gone.AddData(&formula, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_FORMULA);
    gone.AddData(&prefix, CF_TYPE_INT, CFormulaCalculatorWnd::REC_MOL_PREFIX);
    gone.AddData(&none, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_START_GROUP);
    gone.AddData(&none, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_END_GROUP);
    gone.AddData(&missing, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_DATABASE);
    gone.AddData(&missing, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_PERIODIC_TABLE);
    CFormulaCalculatorWnd* third = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
    // Loading still succeeds: the formula is kept, no database is selected and the mass field
    // stays blank.
    ASSERT_TRUE(third->LoadRecords(gone, nullptr, nullptr));
    EXPECT_EQ(Text(third->FormulaField()), "H2O");
    EXPECT_EQ(third->Parser().Database(), nullptr);
    EXPECT_EQ(Text(third->MolarMassField()), "");
    CControlFile again;
    ASSERT_TRUE(third->SaveRecords(again, nullptr));
    QString path;
    // GetData returns 1 when it finds the record. Both path records are written back exactly as
    // they were read.
    ASSERT_EQ(again.GetData(&path, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_DATABASE), 1);
    EXPECT_EQ(path, missing);
    ASSERT_EQ(again.GetData(&path, CF_TYPE_TEXT, CFormulaCalculatorWnd::REC_PERIODIC_TABLE), 1);
    EXPECT_EQ(path, missing);
}

} // namespace
