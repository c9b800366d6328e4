// The molar-mass bar in the settings pane: the breakdown of the current
// window, its copy and save, and the gallery picture of a sheet with one
// window of each calculator type beside it.
#include "CalcWndFixture.h"
#include "../core/CalcFixtures.h"

#include "calculators/ABDilutionWnd.h"
#include "calculators/BreakdownExport.h"
#include "core/ConverterData.h"
#include "calculators/ConverterWnd.h"
#include "calculators/DilutionWnd.h"
#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "calculators/MolarityWnd.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/SaveFile.h"
#include "platform/system/UiServices.h"
#include "TestSupport.h"
#include "foundation/ColourTable.h"
#include "core/ControlFile.h"

#include <QClipboard>
#include <QDir>
#include <QFile>

namespace {

// Each test runs against a scratch Documents folder and the generated ProgramData folder, starts
// from emptied element-database and converter lists, and has every message box recorded instead of
// shown.
class BreakdownBarTest : public CalcWndTest {
protected:
    // The folders are overridden before the lists are cleared, so whatever the lists hold during
    // the test comes from these two folders and not from the machine's own.
    BreakdownBarTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, CalcTest::GeneratedDataDir());
        ElementDatabaseList().ClearForTesting();
        ConverterList().ClearForTesting();
        // Each box's text is appended to messages and answered IDOK, so no box waits for a user.
        // The hook it replaces is kept for the destructor.
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    // Teardown runs in reverse order. The windows the test made are closed first, while the
    // recording hook and the database lists they may use are still in place.
    ~BreakdownBarTest() override
    {
        made.clear();
        SetMessageBoxHook(previousHook);
        ElementDatabaseList().ClearForTesting();
        ConverterList().ClearForTesting();
        // An empty path drops each folder override again.
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    // This is null when the pane has no molar-mass bar or that bar is of another type.
    // OpenCurrentMassWindow asserts on it.
    CFormulaCalculatorBar* Bar() { return dynamic_cast<CFormulaCalculatorBar*>(fixture.pane.FindBar(BAR_MOLAR_MASS)); }
    // The bar and a new molar-mass window made the current one.
    void OpenCurrentMassWindow()
    {
        // ASSERT_ in a void helper returns only from the helper, which is why each caller wraps it
        // in ASSERT_NO_FATAL_FAILURE.
        m_pBar = Bar();
        ASSERT_NE(m_pBar, nullptr);
        m_pMass = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
        ASSERT_NE(m_pMass, nullptr);
        // Making the window current is what puts it in the bar's breakdown list, as ShownWindow
        // checks next.
        m_pMass->Activate(1);
    }

    MessageBoxHook previousHook;
    // These are the texts of the message boxes raised during the test, in order.
    std::vector<QString> messages;
    // Both stay null until OpenCurrentMassWindow sets them.
    CFormulaCalculatorBar* m_pBar = nullptr;
    CFormulaCalculatorWnd* m_pMass = nullptr;
};

TEST_F(BreakdownBarTest, CurrentWindowFeedsTheBreakdownAndItsExport)
{
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CFormulaCalculatorBar* bar = m_pBar;
    CFormulaCalculatorWnd* w = m_pMass;
    CElementsListCtrl& list = bar->List();
    EXPECT_EQ(list.ShownWindow(), w);
    // With no formula there is nothing to copy, so the button stays disabled.
    EXPECT_FALSE(list.CopyButton()->IsWindowEnabled());

    Type(w->FormulaField(), "H2O");
    ASSERT_EQ(list.GetRowCount(), 2);
    // The caption counts atoms (2 H plus 1 O gives 3), while the list has one row per symbol.
    EXPECT_EQ(list.GetCaption(), "Breakdown (3 elements)");
    EXPECT_TRUE(list.CopyButton()->IsWindowEnabled());

    ASSERT_TRUE(list.CopyData());
    const QString copied = QApplication::clipboard()->text();
    // The copy is CSV with quoted fields and CRLF line ends.
    EXPECT_TRUE(copied.startsWith("\"Kestrum Molar Mass Calculator\"\r\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("\"Formula:\",\"H2O\""));

    // The save dialog proposes "Elements - <title>.csv" (a '/' of the title
    // made '-') and adds the extension to a name typed without one.
    w->SetTitleText("Buffer A/B", 1);
    const QString path = TestSupport::ScratchDir() + "/water.csv";
    QFile::remove(path);
    std::vector<FileDialogRequest> asked;
    // The name is answered without an extension. The file is then checked at water.csv, so
    // SaveData has added ".csv" itself.
    QString answer = TestSupport::ScratchDir() + "/water";
    const FileDialogHook oldFileHook = SetFileDialogHook([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    list.SaveData();
    ASSERT_EQ(asked.size(), 1u);
    // open false means a save dialog was asked for, not an open dialog.
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].fileName, "Elements - Buffer A-B.csv");
    EXPECT_EQ(asked[0].defaultExt, "csv");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains("\"Reduced:\",\"H2O\""));
    // A save that succeeds raises no box.
    EXPECT_TRUE(messages.empty());

    // A save that cannot be written says so, with the path and the reason.
    answer = QStringLiteral("/nonexistent-folder/x/y.csv");
    list.SaveData();
    // The hook is restored before the next asserts, because it captures asked and answer by
    // reference and must not outlive them.
    SetFileDialogHook(oldFileHook);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(BreakdownExportText::kSaveError))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(answer));
    EXPECT_TRUE(messages[0].contains(SystemErrorText(ENOENT)));

    // A closed window's breakdown cannot be exported.
    made.clear();
    // Once its window is gone, the list shows nothing and CopyData reports failure.
    EXPECT_EQ(list.ShownWindow(), nullptr);
    EXPECT_FALSE(list.CopyData());
}

TEST_F(BreakdownBarTest, GalleryPictureOfEveryCalculator)
{
    // Layout mode and compact size are both fixed, so the picture does not depend on the program's
    // settings.
    fixture.sheet.layoutMode = LAYOUT_NORMAL;
    auto* molarity = Make<CMolarityWnd>(WT_MOLARITY, EXPAND_COMPACT);
    auto* dilution = Make<CDilutionWnd>(WT_DILUTION, EXPAND_COMPACT);
    auto* ab = Make<CABDilutionWnd>(WT_AB_DILUTION, EXPAND_COMPACT);
    auto* converter = Make<CConverterWnd>(WT_CONVERTER, EXPAND_COMPACT);
    auto* mass = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS, EXPAND_COMPACT);
    ASSERT_TRUE(molarity && dilution && ab && converter && mass);
    const int pitch = 4;
    int y = 4;
    // The windows are stacked in one column at x = 7, each 4 px below the last. For example, a
    // first window 100 px high sits at y = 4, and the next one at y = 108.
    for (CBaseWnd* w : std::initializer_list<CBaseWnd*>{molarity, dilution, ab, converter, mass}) {
        w->MoveWindow(CRect(7, y, 7 + w->GetClientRect().Width(), y + w->GetClientRect().Height()), TRUE);
        y += w->GetClientRect().Height() + pitch;
    }
    // The molarity mass comes out as 0.1 × 0.250 L × 58.44 = 1.461, shown as 1.46100.
    Type(molarity->ConcentrationField(), "0.1");
    Type(molarity->VolumeField(), "250");
    Pick(molarity->VolumeUnit(), "mL");
    Type(molarity->MolarMassField(), "58.44");
    // C1·V1 = C2·V2, with 100 mM as 0.1 of C1, gives V1 = 0.1 × 50 / 1 = 5 mL.
    Type(dilution->C1Field(), "1");
    Type(dilution->C2Field(), "100");
    Pick(dilution->Unit(CDilutionWnd::REC_C2_MOLAR), "mM");
    Pick(dilution->Unit(CDilutionWnd::REC_V1_UNIT), "mL");
    Pick(dilution->Unit(CDilutionWnd::REC_V2_UNIT), "mL");
    Type(dilution->V2Field(), "50");
    Type(ab->AField(), "1");
    Type(ab->BField(), "10");
    Type(ab->VolumeField(), "100");
    // 760 mmHg is one standard atmosphere, which is 101.325 kPa.
    Pick(converter->CategoryList(), "Pressure");
    Pick(converter->FromUnitList(), "millimetre of mercury");
    Pick(converter->ToUnitList(), "kilopascal");
    Type(converter->InputField(), "760");
    mass->Activate(1);
    Type(mass->FormulaField(), "C6H12O6");
    fixture.pane.ShowBar(BAR_MOLAR_MASS);
    fixture.lists.GetTabCtrl()->SetActiveTab(3); // the calculators' rows
    // Glucose has three rows: C, H and O.
    ASSERT_EQ(Bar()->List().GetRowCount(), 3);
    EXPECT_EQ(Text(molarity->MassField()), "1.46100");
    EXPECT_EQ(Text(dilution->V1Field()), "5.00000");
    EXPECT_EQ(Text(ab->StockField()), "10.0000");
    EXPECT_EQ(Text(converter->ResultField()), "101.325");
    // Pending layout and paint events are handled first, so the grab shows the filled-in windows.
    QCoreApplication::processEvents();
    const QImage shot = fixture.top.grab().toImage();
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    // mkpath creates the gallery folder when it is missing and does nothing when it already
    // exists.
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/calculators.png")));
}

TEST_F(BreakdownBarTest, PeriodicTableFollowsAndSwitchesTheDatabase)
{
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CFormulaCalculatorBar* bar = m_pBar;
    CFormulaCalculatorWnd* w = m_pMass;
    CPeriodicTableCtrl& table = bar->PeriodicTable();
    const CElementDatabase* db = w->Parser().Database();
    ASSERT_NE(db, nullptr);
    // The table follows the database of the current window's parser.
    EXPECT_EQ(table.GetShownIndex(), db->Info().listIndex);
    EXPECT_EQ(table.GetRowCount(), db->EntryCount());
    // Sorted by number: 2 before 10. The shipped periodic table weighs each
    // element by its own mass.
    EXPECT_EQ(table.EntryAt(1).m_cells[0], "2");
    EXPECT_EQ(table.EntryAt(9).m_cells[0], "10");
    EXPECT_FALSE(db->Info().compositionBased);
    // The rows are sorted by number, so row 0 is hydrogen and row 5 is carbon.
    EXPECT_EQ(table.EntryAt(0).m_cells[3], "1.00794");
    EXPECT_EQ(table.EntryAt(5).m_cells[3], "12.0107");
    Type(w->FormulaField(), "H2O");
    // For this non-composition table the Elements view button stays hidden. It appears once a
    // composed database is picked.
    EXPECT_FALSE(bar->List().ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE)->IsWindowVisible());
    EXPECT_FALSE(bar->List().ExportText().contains("Chemical Elements"));
    // The database combo lists every loaded database.
    ASSERT_EQ(table.DatabaseList()->GetCount(), ElementDatabaseList().Count());

    // Choosing the amino-acid residues switches the current window.
    const int amino = table.DatabaseList()->FindStringExact(-1, "Amino Acid Residues");
    ASSERT_GE(amino, 0);
    Pick(table.DatabaseList(), "Amino Acid Residues");
    ASSERT_NE(w->Parser().Database(), nullptr);
    EXPECT_EQ(w->Parser().Database()->Info().title, "Amino Acid Residues");
    EXPECT_EQ(table.GetShownIndex(), w->Parser().Database()->Info().listIndex);
    bool bracketed = false;
    for (int i = 0; i < table.GetRowCount(); ++i)
        bracketed |= table.EntryAt(i).m_cells[1].startsWith('(');
    EXPECT_TRUE(bracketed); // terminal groups in round brackets
}

TEST_F(BreakdownBarTest, ElementsViewOfComposedGroups)
{
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CFormulaCalculatorBar* bar = m_pBar;
    CFormulaCalculatorWnd* w = m_pMass;
    Pick(bar->PeriodicTable().DatabaseList(), "Amino Acid Residues");
    Type(w->FormulaField(), "GlyAla");
    CElementsListCtrl& list = bar->List();
    ASSERT_EQ(list.GetView(), CElementsListCtrl::VIEW_BREAKDOWN);
    EXPECT_TRUE(list.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE)->IsWindowVisible());
    // The residues with their default terminal groups.
    const int residues = list.GetRowCount();
    EXPECT_GE(residues, 2);

    Click(list.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE));
    ASSERT_EQ(list.GetView(), CElementsListCtrl::VIEW_PERIODIC_TABLE);
    std::vector<QString> symbols;
    for (int i = 0; i < list.GetRowCount(); ++i)
        symbols.push_back(list.EntryAt(i).m_cells[1]);
    // The row order is not fixed by the test, so the symbols are sorted before the comparison.
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<QString>{"C", "H", "N", "O"}));

    Click(list.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN));
    EXPECT_EQ(list.GetView(), CElementsListCtrl::VIEW_BREAKDOWN);
    // Switching back restores the same residue rows.
    EXPECT_EQ(list.GetRowCount(), residues);
}

// QWidget::geometry is relative to the parent, so these rects compare directly with the list's own
// header, caption and footer rects.
CRect InParent(const CWnd* w) { return CRect(w->geometry()); }

// The row of a symbol in the breakdown (-1 when none).
int RowOf(CKestrumListCtrl& list, const QString& symbol)
{
    // This is a linear scan of the symbol column. The first match wins.
    for (int i = 0; i < list.GetRowCount(); ++i)
        if (list.EntryAt(i).m_cells[1] == symbol)
            return i;
    return -1;
}

TEST_F(BreakdownBarTest, MassDecimalsFollowTheBoxTheFieldAndTheNumberFormat)
{
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CElementsListCtrl& list = m_pBar->List();
    CPeriodicTableCtrl& table = m_pBar->PeriodicTable();
    CElementDatabase* db = m_pMass->Parser().Database();
    ASSERT_NE(db, nullptr);
    Type(m_pMass->FormulaField(), "H2O");
    ASSERT_EQ(list.GetRowCount(), 2);
    // The shipped table follows the display settings: box clear, its 4 decimals in the field.
    ASSERT_TRUE(list.DecimalsBox()->IsWindowVisible());
    EXPECT_FALSE(list.DecimalsBox()->GetCheck());
    // While the box is clear, the field shows the database's own 4 decimals.
    EXPECT_EQ(Text(list.DecimalsField()), "4");
    auto mass = [&](const char* symbol) { return list.EntryAt(RowOf(list, symbol)).m_cells[3]; };
    // H is 2 × 1.00794 = 2.01588.
    EXPECT_EQ(mass("H"), "2.01588");
    EXPECT_EQ(mass("O"), "15.9994");

    // A new number format reaches the breakdown and the table as it reaches the window.
    SetDigits(3);
    EXPECT_EQ(Text(m_pMass->MolarMassField()), "18.0");
    EXPECT_EQ(mass("H"), "2.02");
    EXPECT_EQ(table.EntryAt(0).m_cells[3], "1.01");

    // Typing a count of decimals ticks the box and fixes them, in memory.
    Type(list.DecimalsField(), "1");
    EXPECT_TRUE(list.DecimalsBox()->GetCheck());
    EXPECT_EQ(db->Info().decimals, 1);
    EXPECT_EQ(db->Info().fixedDecimals, 1);
    EXPECT_EQ(mass("H"), "2.0");
    // 15.9994 rounded to one decimal is 16.0.
    EXPECT_EQ(mass("O"), "16.0");
    EXPECT_EQ(table.EntryAt(0).m_cells[3], "1.0");
    // Fixed decimals do not follow the number format.
    SetDigits(6);
    EXPECT_EQ(mass("H"), "2.0");
    // More than 20 decimals are refused.
    Type(list.DecimalsField(), "25");
    // The field ends at 2, and the masses take 2 decimals (2.01).
    EXPECT_EQ(Text(list.DecimalsField()), "2");
    EXPECT_EQ(mass("H"), "2.01");

    // Clearing the box hands the masses back to the display settings.
    Click(list.DecimalsBox());
    EXPECT_EQ(db->Info().fixedDecimals, 0);
    EXPECT_EQ(mass("H"), "2.01588");
    EXPECT_EQ(table.EntryAt(0).m_cells[3], "1.00794");
}

TEST_F(BreakdownBarTest, ViewButtonsStandAboveTheHeaderInTheViewColours)
{
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CElementsListCtrl& list = m_pBar->List();
    Pick(m_pBar->PeriodicTable().DatabaseList(), "Amino Acid Residues");
    Type(m_pMass->FormulaField(), "Gly");
    CStandardButton* breakdown = list.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN);
    CStandardButton* elements = list.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE);
    ASSERT_TRUE(elements->IsWindowVisible());
    for (CStandardButton* b : {breakdown, elements}) {
        const CRect r = InParent(b);
        // Each button's bottom edge meets the header's top, and it stays below the caption.
        EXPECT_EQ(r.bottom, list.GetHeaderRect().top);
        EXPECT_GE(r.top, list.GetCaptionHeight()); // the title stays readable
        EXPECT_EQ(r.Height(), 20);
        EXPECT_TRUE(b->IsWindowEnabled());
    }
    // The current view's button in one colour, the other in the second.
    auto back = [](CStandardButton* b) { return b->grab().toImage().pixelColor(3, 10); };
    EXPECT_EQ(back(breakdown), KitQColor(CElementsListCtrl::kCurrentViewColour));
    EXPECT_EQ(back(elements), KitQColor(CElementsListCtrl::kOtherViewColour));
    // Switching views swaps the two colours.
    Click(elements);
    EXPECT_EQ(back(breakdown), KitQColor(CElementsListCtrl::kOtherViewColour));
    EXPECT_EQ(back(elements), KitQColor(CElementsListCtrl::kCurrentViewColour));
}

TEST_F(BreakdownBarTest, ChosenPeriodicTableWeighsComposedGroups)
{
    // A second periodic table of round masses beside the shipped one.
    CalcTest::ElemOptions plain;
    plain.compositionBased = false;
    // This folder lies under the Documents folder that the fixture pointed at the scratch folder.
    const QString folder = TestSupport::ScratchDir() + "/Kestrum Benchwise/Molar Mass Calculator/Periodic Tables";
    QDir().mkpath(folder);
    const QString heavy = folder + "/Round Masses.elem";
    {
        QFile f(heavy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The masses are powers of ten, so each digit of a weighed total gives the count of one
        // element.
        f.write(CalcTest::ElemRecords({{"H", "1", 0, "1,1"}, {"C", "10", 0, "6,1"}, {"N", "100", 0, "7,1"}, {"O", "1000", 0, "8,1"}},
                            plain)
                    .Bytes(MAGIC_ELEMENTS));
    }
    // The file is written before the window is opened, so it is already on disk when the database
    // choice is filled.
    ASSERT_NO_FATAL_FAILURE(OpenCurrentMassWindow());
    CElementsListCtrl& list = m_pBar->List();
    Pick(m_pBar->PeriodicTable().DatabaseList(), "Amino Acid Residues");
    Type(m_pMass->FormulaField(), "Gly"); // with its default terminal groups: glycine, C2H5NO2
    // Glycine, C2H5NO2, weighed by the shipped table.
    EXPECT_EQ(Text(m_pMass->MolarMassField()), "75.0666");

    Click(list.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE));
    CStandardComboBox* choice = list.DatabaseChoice();
    ASSERT_TRUE(choice->IsWindowVisible());
    // The shipped default table plus Round Masses.
    ASSERT_EQ(choice->GetCount(), 2);
    EXPECT_EQ(choice->GetLBText(choice->GetCurSel()), "Periodic Table (Default)");
    const CRect choiceRect = InParent(choice);
    CRect footer;
    list.GetFooterRect(&footer);
    // The choice sits in the footer, above the copy button.
    EXPECT_GE(choiceRect.top, footer.top);
    EXPECT_LE(choiceRect.bottom, InParent(list.CopyButton()).top);

    Pick(choice, "Round Masses");
    ASSERT_NE(m_pMass->PeriodicTableParser().Database(), nullptr);
    EXPECT_EQ(m_pMass->PeriodicTableParser().Database()->Info().ListText(), "Round Masses");
    // The digits read back the counts: 2 O, 1 N, 2 C and 5 H.
    EXPECT_EQ(Text(m_pMass->MolarMassField()), "2125.00"); // 2 x 10 + 5 x 1 + 100 + 2 x 1000
    // Picking from the choice hands the focus back to the formula field.
    EXPECT_EQ(CWnd::GetFocus(), m_pMass->FormulaField());
    // The file is removed so that later tests see only the shipped table.
    QFile::remove(heavy);
}

} // namespace
