// Typing a formula in a molar-mass window of the program: the breakdown in
// the settings pane follows every keystroke, and the pane's panels stand
// where a full re-layout would put them.
#include "AppProgram.h"

#include "calculators/BreakdownTable.h"
#include "calculators/ElementDatabase.h"
#include "calculators/FormulaCalculatorBar.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/WindowTypes.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BreakdownTypingTest : public ::testing::Test {
protected:
    BreakdownTypingTest()
    {
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, TestSupport::ScratchDir());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_DATA_OUTPUT_DIR));
        ElementDatabaseList().ClearForTesting();
        previousHook = SetMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
    }
    ~BreakdownTypingTest() override
    {
        SetMessageBoxHook(previousHook);
        ElementDatabaseList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
    }
    MessageBoxHook previousHook;
};

// symbol -> count cell of every row the list shows.
std::map<QString, QString> ShownCounts(CElementsListCtrl& list)
{
    std::map<QString, QString> counts;
    for (int i = 0; i < list.GetRowCount(); ++i)
        counts[list.EntryAt(i).m_cells[1]] = list.EntryAt(i).m_cells[2];
    return counts;
}

std::map<QString, QString> ExpectedCounts(const CFormulaCalculatorWnd& w)
{
    std::map<QString, QString> counts;
    for (const CBreakdownRow& r : BuildBreakdownTable(w.Parser()).rows)
        counts[r.cells[1]] = r.cells[2];
    return counts;
}

TEST_F(BreakdownTypingTest, BreakdownAndPaneLayoutFollowEveryKeystroke)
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
    auto* bar = dynamic_cast<CFormulaCalculatorBar*>(frame->GetSettingsPane()->FindBar(BAR_MOLAR_MASS));
    ASSERT_NE(bar, nullptr);
    CElementsListCtrl& list = bar->List();
    w->FormulaField()->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));

    // Each step: the key, then the rows the list must show. Rows appear and
    // go (the list grows and shrinks), or stay as many with new counts.
    struct Step {
        char text; // 0: Backspace
        int rows;
    };
    const Step steps[] = {
        {'C', 1}, {'H', 2}, {'4', 2}, {'4', 2}, {'O', 3}, {'2', 3}, {0, 3}, {0, 2}, {0, 2},
    };
    QString typed;
    for (const Step& step : steps) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (step.text)
            QTest::keyClick(focus, step.text);
        else
            QTest::keyClick(focus, Qt::Key_Backspace);
        typed = step.text ? typed + QLatin1Char(step.text) : typed.left(typed.size() - 1);
        SCOPED_TRACE(typed.toStdString());
        ASSERT_EQ(w->FormulaField()->GetWindowText(), typed);
        ASSERT_EQ(list.GetRowCount(), step.rows);
        EXPECT_EQ(ShownCounts(list), ExpectedCounts(*w));
        EXPECT_EQ(list.GetCaption(), BreakdownTitle(BuildBreakdownTable(w->Parser()), QStringLiteral("Breakdown")));

        // Laid out as a full re-layout of the pane would lay it out.
        const CRect listRect = list.GetWindowRect();
        const CRect tableRect = bar->PeriodicTable().GetWindowRect();
        bar->SendMessage(WM_PANEL_LAYOUT_CHANGED);
        EXPECT_EQ(list.GetWindowRect(), listRect);
        EXPECT_EQ(bar->PeriodicTable().GetWindowRect(), tableRect);
    }
}

} // namespace
