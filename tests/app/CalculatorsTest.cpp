// The molar-mass calculator in the whole program: its breakdown in the
// settings pane follows the ribbon's number format and forgets a window
// that closes.
#include "AppProgram.h"

#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "platform/base/KnownFolders.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "platform/framework/Ribbon.h"
#include "shell/KestrumRibbon.h"
#include "shell/WindowTypes.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CalculatorsTest : public ::testing::Test {
protected:
    CalculatorsTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_DATA_OUTPUT_DIR));
        ElementDatabaseList().ClearForTesting();
        previousHook = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    }
    ~CalculatorsTest() override
    {
        SetMessageBoxHook(previousHook);
        ElementDatabaseList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    MessageBoxHook previousHook;
};

QString MassOf(CElementsListCtrl& list, const QString& symbol)
{
    for (int i = 0; i < list.GetRowCount(); ++i)
        if (list.EntryAt(i).m_cells[1] == symbol)
            return list.EntryAt(i).m_cells[3];
    return QString();
}

TEST_F(CalculatorsTest, BreakdownFollowsTheNumberFormatAndForgetsAClosedWindow)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    frame->SendMessage(WM_COMMAND, ID_BUTTON_ADDFWCALC, 0);
    ASSERT_FALSE(sheet->Collection().GetWindows().empty());
    auto* w = dynamic_cast<CFormulaCalculatorWnd*>(sheet->Collection().GetWindows().back());
    ASSERT_NE(w, nullptr);
    w->FormulaField()->SetFocus();
    QTest::keyClicks(w->FormulaField()->GetLineEdit(), "H2O");
    auto* bar = dynamic_cast<CFormulaCalculatorBar*>(frame->GetSettingsPane()->FindBar(BAR_MOLAR_MASS));
    ASSERT_NE(bar, nullptr);
    CElementsListCtrl& list = bar->List();
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(MassOf(list, "O"), "15.9994");

    // Significant digits 6 -> 3 on the ribbon.
    frame->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->SetEditText(QStringLiteral("3"));
    frame->GetRibbonBar()->SendCommand(ID_SPIN_SIGDIGITS);
    EXPECT_EQ(w->MolarMassField()->GetWindowText(), "18.0");
    EXPECT_EQ(MassOf(list, "O"), "16.0");
    EXPECT_EQ(MassOf(list, "H"), "2.02");

    // The window closes: nothing of it stays to be read or copied.
    frame->SendMessage(WM_COMMAND, ID_CLOSE_CURRENT_WINDOW, 0);
    TestSupport::DeliverPosted();
    EXPECT_TRUE(sheet->Collection().GetWindows().empty());
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_FALSE(list.CopyButton()->IsWindowEnabled());
    EXPECT_FALSE(list.SaveButton()->IsWindowEnabled());
    EXPECT_EQ(list.ShownWindow(), nullptr);
    EXPECT_FALSE(list.CopyData());
}

} // namespace
