// The molar-mass calculator in the whole program: its breakdown in the
// settings pane follows the ribbon's number format and forgets a window
// that closes.
#include "MolarMassProgram.h"

#include "CalcFixtures.h"
#include "calculators/ConverterWnd.h"
#include "core/DataFolders.h"
#include "core/ControlFile.h"
#include "platform/framework/Ribbon.h"
#include "shell/KestrumRibbon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using CalculatorsTest = MolarMassProgramTest;

QString MassOf(CKestrumListCtrl& list, const QString& symbol)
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

// The list of the element table in use follows a number format changed
// while no molar-mass window is on show: a new window on the same table shows
// its masses in the new format, as its breakdown does.
TEST_F(CalculatorsTest, ElementTableFollowsTheNumberFormatChangedWhileNoWindowShowsIt)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    CMainFrame* frame = program.Frame();
    auto setDigits = [&](const char* digits) {
        frame->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->SetEditText(QString::fromLatin1(digits));
        frame->GetRibbonBar()->SendCommand(ID_SPIN_SIGDIGITS);
    };
    setDigits("6");
    CFormulaCalculatorWnd* w = AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    CFormulaCalculatorBar* bar = MassBar(program);
    ASSERT_NE(bar, nullptr);
    CPeriodicTableCtrl& table = bar->PeriodicTable();
    ASSERT_EQ(MassOf(table, "H").toStdString(), "1.00794");

    frame->SendMessage(WM_COMMAND, ID_CLOSE_CURRENT_WINDOW, 0);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(program.ActiveSheet()->Collection().GetWindows().empty());
    setDigits("3");

    w = MolarMassProgramTest::AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    w->FormulaField()->SetFocus();
    QTest::keyClicks(w->FormulaField()->GetLineEdit(), "H2O");
    ASSERT_EQ(MassOf(bar->List(), "H").toStdString(), "2.02");
    EXPECT_EQ(MassOf(table, "H").toStdString(), "1.01");
    EXPECT_EQ(MassOf(table, "O").toStdString(), "16.0");
}

// A breakdown of composed groups (whose masses follow the number format)
// shows them in a new format at once, also when the decimals box, which such
// a table does not show, was left ticked for a table of elements before.
TEST_F(CalculatorsTest, BreakdownOfComposedGroupsFollowsTheNumberFormatWithTheDecimalsBoxTicked)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CMainFrame* frame = program.Frame();
    auto setDigits = [&](const char* digits) {
        frame->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->SetEditText(QString::fromLatin1(digits));
        frame->GetRibbonBar()->SendCommand(ID_SPIN_SIGDIGITS);
    };
    setDigits("6");
    CFormulaCalculatorWnd* elements = AddMassWindow(program);
    ASSERT_NE(elements, nullptr);
    CFormulaCalculatorBar* bar = MassBar(program);
    ASSERT_NE(bar, nullptr);
    CElementsListCtrl& list = bar->List();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.DecimalsBox()->isVisible(); }, 5000));
    ASSERT_FALSE(list.DecimalsBox()->GetCheck());
    AppProgram::Click(list.DecimalsBox());
    ASSERT_TRUE(list.DecimalsBox()->GetCheck());

    CFormulaCalculatorWnd* peptide = AddMassWindow(program);
    ASSERT_NE(peptide, nullptr);
    const CElementDatabase* residues = FindElementDatabase(QStringLiteral("/elsewhere/Amino Acid Residues.elem"));
    ASSERT_NE(residues, nullptr);
    peptide->SelectDatabase(residues->Info().listIndex, true);
    peptide->FormulaField()->SetFocus();
    QTest::keyClicks(peptide->FormulaField()->GetLineEdit(), "Gly2");
    ASSERT_EQ(list.ShownWindow(), peptide);
    ASSERT_EQ(MassOf(list, "Gly").toStdString(), "114.103");

    setDigits("3");
    EXPECT_EQ(peptide->MolarMassField()->GetWindowText().toStdString(), "132");
    EXPECT_EQ(MassOf(list, "Gly").toStdString(), "114");
    EXPECT_EQ(MassOf(list, "(H)").toStdString(), "1.01");
}

// A window whose database is no longer there (its sheet was saved with an
// element table since removed) has no breakdown: made current after a window
// that has one, the side pane shows no rows of the other window and offers
// nothing to copy or save.
TEST_F(CalculatorsTest, BreakdownOfAWindowWithoutItsDatabaseShowsNothingOfTheWindowBefore)
{
    const QString tables = GetUserDataFolder() + QStringLiteral("/Molar Mass Calculator");
    const QString extra = tables + QStringLiteral("/Extra Table.elem");
    ASSERT_TRUE(QDir().mkpath(tables));
    QFile::remove(extra);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRUM_DATA_OUTPUT_DIR) +
                                QStringLiteral("/Molar Mass Calculator/Periodic Tables/Periodic Table (Default).elem"),
                            extra));
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/gone-table.kest");
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        CFormulaCalculatorWnd* water = AddMassWindow(program);
        ASSERT_NE(water, nullptr);
        water->FormulaField()->SetWindowText(QStringLiteral("H2O"));
        CFormulaCalculatorWnd* salt = AddMassWindow(program);
        ASSERT_NE(salt, nullptr);
        const CElementDatabase* table = FindElementDatabase(extra);
        ASSERT_NE(table, nullptr);
        salt->SelectDatabase(table->Info().listIndex, false);
        salt->FormulaField()->SetWindowText(QStringLiteral("NaCl"));
        ASSERT_EQ(salt->Parser().Database(), table);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    ASSERT_TRUE(QFile::remove(extra));
    ElementDatabaseList().ClearForTesting();

    AppProgram program({path});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    const auto& windows = program.ActiveSheet()->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 2u);
    auto* water = dynamic_cast<CFormulaCalculatorWnd*>(windows[0]);
    auto* salt = dynamic_cast<CFormulaCalculatorWnd*>(windows[1]);
    ASSERT_TRUE(water && salt);
    ASSERT_EQ(salt->Parser().Database(), nullptr);
    ASSERT_EQ(salt->FormulaField()->GetWindowText(), QStringLiteral("NaCl"));
    CFormulaCalculatorBar* bar = MassBar(program);
    ASSERT_NE(bar, nullptr);
    CElementsListCtrl& list = bar->List();

    AppProgram::Click(water->FormulaField()->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.ShownWindow() == water && list.GetRowCount() == 2; }, 5000));
    ASSERT_TRUE(list.CopyButton()->IsWindowEnabled());

    AppProgram::Click(salt->FormulaField()->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.ShownWindow() == salt; }, 5000));
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetWindowText(), QStringLiteral("Breakdown (0 elements)"));
    EXPECT_FALSE(list.CopyButton()->IsWindowEnabled());
    EXPECT_FALSE(list.SaveButton()->IsWindowEnabled());

    // Back on the window with a database, its breakdown is there again.
    AppProgram::Click(water->FormulaField()->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.ShownWindow() == water; }, 5000));
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_TRUE(list.CopyButton()->IsWindowEnabled());
}

// A file of the user's that a test puts in place, taken away at its end.
struct UserFileAtEnd {
    QString path;
    ~UserFileAtEnd() { QFile::remove(path); }
};

// Writes a periodic table of the user's own that weighs by the masses given
// (not by composition).
void WritePlainTable(const QString& path, const std::vector<CalcTest::ElemEntry>& entries)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    CalcTest::ElemOptions plain;
    plain.compositionBased = false;
    const QByteArray bytes = CalcTest::ElemRecords(entries, plain).Bytes(MAGIC_ELEMENTS);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A molar mass window at 6 significant digits, its side pane's database
// list set to `database` by keys, the formula field taking the keys.
void AddMassWindowWith(AppProgram& program, const QString& database, CFormulaCalculatorWnd*& w,
                       CFormulaCalculatorBar*& bar)
{
    program.Frame()->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->SetEditText(QStringLiteral("6"));
    program.Frame()->GetRibbonBar()->SendCommand(ID_SPIN_SIGDIGITS);
    w = MolarMassProgramTest::AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    bar = MolarMassProgramTest::MassBar(program);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(MolarMassProgramTest::PickWithKeys(bar->PeriodicTable().DatabaseList()->Combo(), database));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
}

// A peptide weighed first in the default periodic table, then in a periodic
// table of the user's that lacks nitrogen: the mass and the amount show why it
// cannot be weighed, and the breakdown shows and exports nothing: no shares of
// a mass the window does not have, in either view, not the amount of the
// table before, also not after the amount's unit changed. Weighed in the
// default table again, the breakdown is back.
TEST_F(CalculatorsTest, PeptideThatTheChosenPeriodicTableCannotWeighExportsNoAmount)
{
    const UserFileAtEnd tiny{GetUserDataFolder() +
                             QStringLiteral("/Molar Mass Calculator/Periodic Tables/Tiny Table.elem")};
    ASSERT_NO_FATAL_FAILURE(
        WritePlainTable(tiny.path, {{"H", "1.008", 0, {}}, {"C", "12.011", 0, {}}, {"O", "15.999", 0, {}}}));

    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CFormulaCalculatorWnd* w = nullptr;
    CFormulaCalculatorBar* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddMassWindowWith(program, QStringLiteral("Amino Acid Residues"), w, bar));
    AppProgram::Type(QStringLiteral("Gly"));
    ASSERT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "75.0666");
    ASSERT_EQ(w->AmountField()->GetWindowText().toStdString(), "0.0133215");

    CElementsListCtrl& breakdown = bar->List();
    AppProgram::Click(breakdown.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return breakdown.DatabaseChoice()->isVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(PickWithKeys(breakdown.DatabaseChoice()->Combo(), QStringLiteral("Tiny Table")));
    ASSERT_EQ(w->PeriodicTableParser().Database()->Info().path, tiny.path);
    const std::string shown = w->MolarMassField()->GetWindowText().toStdString();
    EXPECT_EQ(shown, "Invalid Formula");
    EXPECT_EQ(w->AmountField()->GetWindowText().toStdString(), shown);

    auto expectNoBreakdown = [&] {
        EXPECT_EQ(breakdown.GetRowCount(), 0);
        EXPECT_EQ(breakdown.GetWindowText().toStdString(), "Breakdown (0 elements)");
        EXPECT_FALSE(breakdown.CopyButton()->IsWindowEnabled());
        EXPECT_FALSE(breakdown.SaveButton()->IsWindowEnabled());
    };
    expectNoBreakdown();

    // The formula's own breakdown neither: its shares would be of the residues'
    // masses, beside a mass field that says the formula cannot be weighed.
    AppProgram::Click(breakdown.ViewButton(CElementsListCtrl::VIEW_BREAKDOWN));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !breakdown.DatabaseChoice()->isVisible(); }, 5000));
    expectNoBreakdown();
    EXPECT_EQ(breakdown.GetColumn(0).caption.toStdString(), "#"); // the residues' heading
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(breakdown.CopyData());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");

    // Another unit of the amount: still nothing to show, nothing exported.
    ASSERT_NO_FATAL_FAILURE(PickWithKeys(w->MolPrefix()->Combo(), QStringLiteral("mmol")));
    EXPECT_EQ(w->AmountField()->GetWindowText().toStdString(), shown);
    expectNoBreakdown();

    // Weighed in the default table again: the rows and the export are back.
    AppProgram::Click(breakdown.ViewButton(CElementsListCtrl::VIEW_PERIODIC_TABLE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return breakdown.DatabaseChoice()->isVisible(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(
        PickWithKeys(breakdown.DatabaseChoice()->Combo(), QStringLiteral("Periodic Table (Default)")));
    ASSERT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "75.0666");
    EXPECT_EQ(breakdown.GetRowCount(), 4);
    ASSERT_TRUE(breakdown.CopyButton()->IsWindowEnabled());
    AppProgram::Click(breakdown.CopyButton());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\"Molar Mass:\",75.0666,\"g/mol\"")));
}

// Answers every element file error dialog with its OK button, as the user
// does, for as long as it lives.
class FileErrorAnswerer {
public:
    FileErrorAnswerer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* up = QApplication::activeModalWidget();
            if (!up || !up->isVisible() || up->windowTitle() != QStringLiteral("Elements File Error"))
                return;
            for (QAbstractButton* b : up->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

// The user's copy of the default periodic table is damaged (cut short): a
// peptide typed against the amino acid residues cannot be weighed. The
// formula is valid and is not marked as invalid; the mass and the amount say
// that the data are missing, not "Invalid Formula" and not a mass of 0 that
// looks valid, and no breakdown with such a mass is copied. The sheet keeps
// the formula and both tables when it is saved and opened again.
TEST_F(CalculatorsTest, PeptideWithADamagedPeriodicTableShowsMissingDataAndKeepsItsTables)
{
    const QString tables = GetUserDataFolder() + QStringLiteral("/Molar Mass Calculator/Periodic Tables");
    const QString damaged = tables + QStringLiteral("/Periodic Table (Default).elem");
    ASSERT_TRUE(QDir().mkpath(tables));
    {
        QFile good(QStringLiteral(KESTRUM_DATA_OUTPUT_DIR) +
                   QStringLiteral("/Molar Mass Calculator/Periodic Tables/Periodic Table (Default).elem"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        QFile cut(damaged);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(cut.write(good.read(200)), 200);
    }
    const UserFileAtEnd removeAtEnd{damaged};
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/peptide-damaged-table.kest");
    FileErrorAnswerer answerer;

    auto expectMissingData = [](CFormulaCalculatorWnd* w) {
        EXPECT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "Missing Data");
        EXPECT_EQ(w->AmountField()->GetWindowText().toStdString(), "Missing Data");
        EXPECT_EQ(w->GetListInfo().toStdString(), "H-GlyAla-OH = <undefined>");
        EXPECT_EQ(w->ElementalField()->GetWindowText().toStdString(), "C5H10N2O3");
        for (const CRangeFormat& f : w->FormulaField()->GetRangeFormats())
            EXPECT_NE(f.style, CRangeFormat::ErrorMark);
    };
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CFormulaCalculatorWnd* w = AddMassWindow(program);
        ASSERT_NE(w, nullptr);
        // The main window is active again once the file error has been
        // answered.
        ASSERT_TRUE(program.ShowActive());
        CFormulaCalculatorBar* bar = MassBar(program);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));

        // The residues picked in the side pane's list with the arrow keys.
        ASSERT_NO_FATAL_FAILURE(
            PickWithKeys(bar->PeriodicTable().DatabaseList()->Combo(), QStringLiteral("Amino Acid Residues")));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
        AppProgram::Type(QStringLiteral("GlyAla"));
        ASSERT_EQ(w->FormulaField()->GetWindowText(), QStringLiteral("GlyAla"));
        expectMissingData(w);

        // Nothing weighed in the unreadable table is shown or exported: no
        // shares beside the missing mass.
        CElementsListCtrl& breakdown = bar->List();
        EXPECT_EQ(breakdown.GetRowCount(), 0);
        EXPECT_FALSE(breakdown.CopyButton()->IsWindowEnabled());
        EXPECT_FALSE(breakdown.SaveButton()->IsWindowEnabled());
        QApplication::clipboard()->setText(QStringLiteral("before"));
        EXPECT_FALSE(breakdown.CopyData());
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "before");
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    ElementDatabaseList().ClearForTesting();

    AppProgram program({path});
    ASSERT_TRUE(program.Started());
    const auto& windows = program.ActiveSheet()->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 1u);
    auto* w = dynamic_cast<CFormulaCalculatorWnd*>(windows[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Parser().Database(), nullptr);
    EXPECT_EQ(w->Parser().Database()->Info().ListText(), QStringLiteral("Amino Acid Residues"));
    ASSERT_NE(w->PeriodicTableParser().Database(), nullptr);
    EXPECT_EQ(w->PeriodicTableParser().Database()->Info().path, damaged);
    EXPECT_EQ(w->FormulaField()->GetWindowText(), QStringLiteral("GlyAla"));
    expectMissingData(w);
}

// A table of the user's whose entry has no mass ("N/A"): a formula with that
// entry cannot be weighed, and its breakdown shows no shares of it (before,
// hydrogen was 100 % of a mass shown as Invalid Data); without the entry the
// breakdown is back.
TEST_F(CalculatorsTest, FormulaWithAnEntryOfNoMassShowsNoShares)
{
    const UserFileAtEnd odd{GetUserDataFolder() + QStringLiteral("/Molar Mass Calculator/Odd Table.elem")};
    ASSERT_NO_FATAL_FAILURE(WritePlainTable(odd.path, {{"H", "1.008", 0, {}}, {"Q", "N/A", 0, {}}}));

    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CFormulaCalculatorWnd* w = nullptr;
    CFormulaCalculatorBar* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddMassWindowWith(program, QStringLiteral("Odd Table"), w, bar));
    CElementsListCtrl& breakdown = bar->List();

    AppProgram::Type(QStringLiteral("H"));
    ASSERT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "1.00800");
    ASSERT_EQ(breakdown.GetRowCount(), 1);

    AppProgram::Type(QStringLiteral("Q"));
    EXPECT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "Invalid Data");
    EXPECT_EQ(w->GetListInfo().toStdString(), "HQ = <undefined>");
    EXPECT_EQ(breakdown.GetRowCount(), 0);
    EXPECT_EQ(breakdown.GetWindowText().toStdString(), "Breakdown (0 elements)");
    EXPECT_FALSE(breakdown.CopyButton()->IsWindowEnabled());
    EXPECT_FALSE(breakdown.SaveButton()->IsWindowEnabled());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    ASSERT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "1.00800");
    ASSERT_EQ(breakdown.GetRowCount(), 1);
    EXPECT_EQ(breakdown.EntryAt(0).m_cells[4].toStdString(), "100.00000");
    EXPECT_TRUE(breakdown.CopyButton()->IsWindowEnabled());
}

// A formula or a value copied with its line end (from a cell of a
// spreadsheet, a line of a document) is pasted without it: before, the
// formula field took the line end for a bracket left open (Missing
// Bracket(s), a mass of 0 beside a formula that looked right), and the
// converter refused the value ("Only numbers are allowed").
TEST_F(CalculatorsTest, LineCopiedWithItsLineEndIsPastedWithoutIt)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    program.Frame()->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->SetEditText(QStringLiteral("6"));
    program.Frame()->GetRibbonBar()->SendCommand(ID_SPIN_SIGDIGITS);
    CFormulaCalculatorWnd* w = AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    AppProgram::Click(w->FormulaField()->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->FormulaField()->GetLineEdit(); }, 5000));
    for (const char* copied : {"H2O\n", "H2O\r\n"}) {
        SCOPED_TRACE(copied);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QString::fromLatin1(copied));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        TestSupport::DeliverPosted();
        EXPECT_EQ(w->FormulaField()->GetWindowText().toStdString(), "H2O");
        EXPECT_EQ(w->MolarMassField()->GetWindowText().toStdString(), "18.0153");
        EXPECT_EQ(w->ReducedField()->GetWindowText().toStdString(), "H2O");
    }

    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCONVERTER, 0);
    const auto& windows = program.ActiveSheet()->Collection().GetWindows();
    auto* converter = dynamic_cast<CConverterWnd*>(windows.back());
    ASSERT_NE(converter, nullptr);
    ASSERT_NO_FATAL_FAILURE(PickWithKeys(converter->CategoryList()->Combo(), QStringLiteral("Length")));
    ASSERT_EQ(converter->FromUnitList()->GetLBText(converter->FromUnitList()->GetCurSel()), QStringLiteral("metre"));
    ASSERT_EQ(converter->ToUnitList()->GetLBText(converter->ToUnitList()->GetCurSel()), QStringLiteral("foot"));
    AppProgram::Click(converter->InputField()->GetLineEdit());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == converter->InputField()->GetLineEdit(); }, 5000));
    QApplication::clipboard()->setText(QStringLiteral("2.5\r\n"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    TestSupport::DeliverPosted();
    EXPECT_EQ(converter->InputField()->GetWindowText().toStdString(), "2.5");
    EXPECT_EQ(converter->ResultField()->GetWindowText().toStdString(), "8.20210");
}

// A text of several lines, pasted, dropped or middle-clicked into a field of
// one line, goes in as one line: the breaks become spaces, which the formula
// reads past, so the mass is the whole formula's.
TEST_F(CalculatorsTest, LinesOfAPastedOrDroppedTextGoInAsOneLine)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CFormulaCalculatorWnd* w = AddMassWindow(program);
    ASSERT_NE(w, nullptr);
    QLineEdit* edit = w->FormulaField()->GetLineEdit();
    AppProgram::Click(edit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 5000));
    QTest::keyClicks(edit, "Ca3(PO4)2H2O");
    const QString mass = w->MolarMassField()->GetWindowText();
    ASSERT_TRUE(mass.startsWith(QLatin1String("328.")));

    auto clear = [&] {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        ASSERT_TRUE(w->FormulaField()->GetWindowText().isEmpty());
    };
    auto paste = [&](const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    };
    auto drop = [&](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPointF at(edit->width() / 2.0, edit->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(edit, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(edit, &dropped);
    };
    const struct {
        const char* route;
        const char* text;
        std::function<void(const QString&)> put;
    } cases[] = {
        {"paste", "Ca3(PO4)2\nH2O", paste},
        {"paste", "Ca3(PO4)2\r\n\r\nH2O\r\n", paste},
        {"paste", "\u2029Ca3(PO4)2\rH2O", paste},
        {"drop", "Ca3(PO4)2\nH2O\n", drop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + ": " + c.text);
        clear();
        c.put(QString::fromUtf8(c.text));
        TestSupport::DeliverPosted();
        EXPECT_EQ(w->FormulaField()->GetWindowText().toStdString(), "Ca3(PO4)2 H2O");
        EXPECT_EQ(w->MolarMassField()->GetWindowText(), mass);
    }

    // The desktop's selection, pasted with the middle button at the end of
    // the text, where the desktop has one.
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) {
        clear();
        QTest::keyClicks(edit, "Ca3(PO4)2");
        clipboard->setText(QStringLiteral("\nH2O"), QClipboard::Selection);
        QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        TestSupport::DeliverPosted();
        EXPECT_EQ(w->FormulaField()->GetWindowText().toStdString(), "Ca3(PO4)2 H2O");
        EXPECT_EQ(w->MolarMassField()->GetWindowText(), mass);
    }
}

} // namespace
