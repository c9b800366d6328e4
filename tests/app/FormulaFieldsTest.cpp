// The reduced and elemental formula fields of a molar-mass window in the
// program: a field the window's layout hides while the user types shows the
// formula typed meanwhile once it is shown, and the copied breakdown carries
// the reduced formula while its field is hidden.
#include "MolarMassProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class FormulaFieldsTest : public MassWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenMassWindow());
        // Taken before anything is typed: read directly from here on, the
        // fields show only what the window put in them.
        reduced = w->ReducedField();
        elemental = w->ElementalField();
    }
    // Picks a database in the side pane's list of databases with the arrow keys.
    void ChooseDatabase(const QString& listText)
    {
        ASSERT_NO_FATAL_FAILURE(PickWithKeys(bar->PeriodicTable().DatabaseList()->Combo(), listText));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Parser().Database()->Info().ListText() == listText; }, 5000));
    }
    // Types at the end of the formula; '<' is a Backspace.
    void TypeFormula(const char* keys)
    {
        w->FormulaField()->SetFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        for (const char* k = keys; *k; ++k) {
            if (*k == '<')
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else
                QTest::keyClick(QApplication::focusWidget(), *k);
        }
    }
    static int Subscripts(const CCustomRichEditCtrl& field)
    {
        int n = 0;
        for (const CRangeFormat& f : field.GetRangeFormats())
            n += f.style == CRangeFormat::Subscript ? 1 : 0;
        return n;
    }

    CCustomRichEditCtrl* reduced = nullptr;
    CCustomRichEditCtrl* elemental = nullptr;
};

// Compact (as a new window is), a window of composed groups shows the
// elemental formula and hides the reduced one. The reduced formula typed
// meanwhile is in the field, with its subscripts, once the window is
// expanded, and in the breakdown copied while the field is hidden again.
TEST_F(FormulaFieldsTest, ReducedFormulaTypedWhileHiddenShowsWhenExpandedAndIsCopied)
{
    ASSERT_NO_FATAL_FAILURE(ChooseDatabase(QStringLiteral("Amino Acid Residues")));
    ASSERT_EQ(w->GetExpandState(), EXPAND_COMPACT);
    ASSERT_FALSE(reduced->isVisibleTo(w));
    ASSERT_TRUE(elemental->isVisibleTo(w));

    ASSERT_NO_FATAL_FAILURE(TypeFormula("Gly2Ala"));
    EXPECT_EQ(elemental->GetWindowText(), QStringLiteral("C7H13N3O4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetExpandButton()->isVisible(); }, 5000));
    QTest::mouseClick(w->GetExpandButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced->isVisibleTo(w); }, 5000));
    EXPECT_EQ(reduced->GetWindowText(), QStringLiteral("H-AlaGly2-OH"));
    EXPECT_EQ(Subscripts(*reduced), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetContractButton()->isVisible(); }, 5000));
    QTest::mouseClick(w->GetContractButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reduced->isVisibleTo(w); }, 5000));
    ASSERT_NO_FATAL_FAILURE(TypeFormula("<<<Gly"));
    QTest::mouseClick(bar->List().CopyButton(), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("\"Reduced:\",\"H-Gly3-OH\""))) << copied.toStdString();
}

// A window of elements hides the elemental field in both layouts; choosing a
// database of composed groups shows it with the formula in the window.
TEST_F(FormulaFieldsTest, ElementalFormulaShowsWhenADatabaseOfGroupsIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(TypeFormula("C6H12O6"));
    EXPECT_EQ(reduced->GetWindowText(), QStringLiteral("H12C6O6"));
    EXPECT_FALSE(elemental->isVisibleTo(w));

    ASSERT_NO_FATAL_FAILURE(ChooseDatabase(QStringLiteral("Amino Acid Residues")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return elemental->isVisibleTo(w); }, 5000));
    ASSERT_NO_FATAL_FAILURE(TypeFormula("<<<<<<<Gly"));
    EXPECT_EQ(elemental->GetWindowText(), QStringLiteral("C2H5N1O2"));
    EXPECT_EQ(Subscripts(*elemental), 4);
}

// A database chosen in the side pane's list hands the keyboard back to the
// formula with the caret at its end, wherever the caret stood before: what
// the user types next goes on from the formula.
TEST_F(FormulaFieldsTest, DatabaseChosenInTheListLeavesTheCaretAtTheEndOfTheFormula)
{
    ASSERT_NO_FATAL_FAILURE(TypeFormula("Gly2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    ASSERT_EQ(w->FormulaField()->GetLineEdit()->cursorPosition(), 0);

    ASSERT_NO_FATAL_FAILURE(ChooseDatabase(QStringLiteral("Amino Acid Residues")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
    QTest::keyClicks(QApplication::focusWidget(), "Ala");
    EXPECT_EQ(w->FormulaField()->GetWindowText(), QStringLiteral("Gly2Ala"));
    EXPECT_EQ(elemental->GetWindowText(), QStringLiteral("C7H13N3O4"));
}

} // namespace
