// The molar-mass bar in the settings pane: the breakdown of the current
// window, its copy and save, and the gallery picture of a sheet with one
// window of each calculator type beside it.
#include "CalcWndFixture.h"
#include "CalcFixtures.h"

#include "calculators/ABDilutionWnd.h"
#include "calculators/BreakdownExport.h"
#include "calculators/ConverterData.h"
#include "calculators/ConverterWnd.h"
#include "calculators/DilutionWnd.h"
#include "calculators/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "calculators/MolarityWnd.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/SaveFile.h"
#include "platform/system/UiServices.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>

namespace {

class BreakdownBarTest : public CalcWndTest {
protected:
    BreakdownBarTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, CalcTest::GeneratedDataDir());
        ElementDatabaseList().ClearForTesting();
        ConverterList().ClearForTesting();
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    ~BreakdownBarTest() override
    {
        made.clear();
        SetMessageBoxHook(previousHook);
        ElementDatabaseList().ClearForTesting();
        ConverterList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    CFormulaCalculatorBar* Bar() { return dynamic_cast<CFormulaCalculatorBar*>(fixture.pane.FindBar(BAR_MOLAR_MASS)); }
    // The bar and a new molar-mass window made the current one.
    void OpenCurrentMassWindow()
    {
        m_pBar = Bar();
        ASSERT_NE(m_pBar, nullptr);
        m_pMass = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS);
        ASSERT_NE(m_pMass, nullptr);
        m_pMass->Activate(1);
    }

    MessageBoxHook previousHook;
    std::vector<QString> messages;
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
    EXPECT_FALSE(list.CopyButton()->IsWindowEnabled());

    Type(w->FormulaField(), "H2O");
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetCaption(), "Breakdown (3 elements)");
    EXPECT_TRUE(list.CopyButton()->IsWindowEnabled());

    ASSERT_TRUE(list.CopyData());
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("\"Kestrum Molar Mass Calculator\"\r\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("\"Formula:\",\"H2O\""));

    // The save dialog proposes "Elements - <title>.csv" (a '/' of the title
    // made '-') and adds the extension to a name typed without one.
    w->SetTitleText("Buffer A/B", 1);
    const QString path = TestSupport::ScratchDir() + "/water.csv";
    QFile::remove(path);
    std::vector<FileDialogRequest> asked;
    QString answer = TestSupport::ScratchDir() + "/water";
    const FileDialogHook oldFileHook = SetFileDialogHook([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    list.SaveData();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].fileName, "Elements - Buffer A-B.csv");
    EXPECT_EQ(asked[0].defaultExt, "csv");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains("\"Reduced:\",\"H2O\""));
    EXPECT_TRUE(messages.empty());

    // A save that cannot be written says so, with the path and the reason.
    answer = QStringLiteral("/nonexistent-folder/x/y.csv");
    list.SaveData();
    SetFileDialogHook(oldFileHook);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(BreakdownExportText::kSaveError))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(answer));
    EXPECT_TRUE(messages[0].contains(SystemErrorText(ENOENT)));

    // A closed window's breakdown cannot be exported.
    made.clear();
    EXPECT_EQ(list.ShownWindow(), nullptr);
    EXPECT_FALSE(list.CopyData());
}

TEST_F(BreakdownBarTest, GalleryPictureOfEveryCalculator)
{
    fixture.sheet.layoutMode = LAYOUT_NORMAL;
    auto* molarity = Make<CMolarityWnd>(WT_MOLARITY, EXPAND_COMPACT);
    auto* dilution = Make<CDilutionWnd>(WT_DILUTION, EXPAND_COMPACT);
    auto* ab = Make<CABDilutionWnd>(WT_AB_DILUTION, EXPAND_COMPACT);
    auto* converter = Make<CConverterWnd>(WT_CONVERTER, EXPAND_COMPACT);
    auto* mass = Make<CFormulaCalculatorWnd>(WT_MOLAR_MASS, EXPAND_COMPACT);
    ASSERT_TRUE(molarity && dilution && ab && converter && mass);
    const int pitch = 4;
    int y = 4;
    for (CBaseWnd* w : std::initializer_list<CBaseWnd*>{molarity, dilution, ab, converter, mass}) {
        w->MoveWindow(CRect(7, y, 7 + w->GetClientRect().Width(), y + w->GetClientRect().Height()), TRUE);
        y += w->GetClientRect().Height() + pitch;
    }
    Type(molarity->ConcentrationField(), "0.1");
    Type(molarity->VolumeField(), "250");
    Pick(molarity->VolumeUnit(), "mL");
    Type(molarity->MolarMassField(), "58.44");
    Type(dilution->C1Field(), "1");
    Type(dilution->C2Field(), "100");
    Pick(dilution->Unit(CDilutionWnd::REC_C2_MOLAR), "mM");
    Pick(dilution->Unit(CDilutionWnd::REC_V1_UNIT), "mL");
    Pick(dilution->Unit(CDilutionWnd::REC_V2_UNIT), "mL");
    Type(dilution->V2Field(), "50");
    Type(ab->AField(), "1");
    Type(ab->BField(), "10");
    Type(ab->VolumeField(), "100");
    Pick(converter->CategoryList(), "Pressure");
    Pick(converter->FromUnitList(), "millimetre of mercury");
    Pick(converter->ToUnitList(), "kilopascal");
    Type(converter->InputField(), "760");
    mass->Activate(1);
    Type(mass->FormulaField(), "C6H12O6");
    fixture.pane.ShowBar(BAR_MOLAR_MASS);
    fixture.lists.GetTabCtrl()->SetActiveTab(3); // the calculators' rows
    ASSERT_EQ(Bar()->List().GetRowCount(), 3);
    EXPECT_EQ(Text(molarity->MassField()), "1.46100");
    EXPECT_EQ(Text(dilution->V1Field()), "5.00000");
    EXPECT_EQ(Text(ab->StockField()), "10.0000");
    EXPECT_EQ(Text(converter->ResultField()), "101.325");
    QCoreApplication::processEvents();
    const QImage shot = fixture.top.grab().toImage();
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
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
    EXPECT_EQ(table.GetShownIndex(), db->Info().listIndex);
    EXPECT_EQ(table.GetRowCount(), db->EntryCount());
    // Sorted by number: 2 before 10; a composition-based table shows "N/A".
    EXPECT_EQ(table.EntryAt(1).m_cells[0], "2");
    EXPECT_EQ(table.EntryAt(9).m_cells[0], "10");
    if (db->Info().compositionBased) {
        EXPECT_EQ(table.EntryAt(0).m_cells[3], "N/A");
    }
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
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<QString>{"C", "H", "N", "O"}));

    Click(list.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN));
    EXPECT_EQ(list.GetView(), CElementsListCtrl::VIEW_BREAKDOWN);
    EXPECT_EQ(list.GetRowCount(), residues);
}

} // namespace
