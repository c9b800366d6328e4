// The molar-mass calculator in the whole program: its breakdown in the
// settings pane follows the ribbon's number format and forgets a window
// that closes.
#include "MolarMassProgram.h"

#include "platform/framework/Ribbon.h"
#include "shell/KestrumRibbon.h"

#include <QLineEdit>
#include <QTest>

namespace {

using CalculatorsTest = MolarMassProgramTest;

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
    CFormulaCalculatorWnd* w = AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    w->FormulaField()->SetFocus();
    QTest::keyClicks(w->FormulaField()->GetLineEdit(), "H2O");
    CFormulaCalculatorBar* bar = MassBar(program);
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
