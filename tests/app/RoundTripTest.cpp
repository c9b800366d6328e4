// A sheet with a window of every type, each set away from its defaults,
// saved, closed and opened again through the File menu: every window shows
// the same texts as before (a timer's painted display among them), and so do
// its row in the lists pane and its printed row.
#include "MolarMassProgram.h"

#include "calculators/ABDilutionWnd.h"
#include "calculators/ConverterWnd.h"
#include "core/ConverterData.h"
#include "calculators/DilutionWnd.h"
#include "calculators/MolarityWnd.h"
#include "calculators/PeriodicTableCtrl.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "shell/SheetDialogs.h"
#include "shell/SheetPrinter.h"
#include "timers/AdvCounterWnd.h"

#include <QComboBox>
#include <QMenu>
#include <QPrinter>
#include <QToolButton>

#include "../alerts/AlertsUiFixture.h"

using TestSupport::WaitFor;

namespace {

// What a window shows: its title, each of its controls (kind, id, shown,
// text, tick) and, for a timer, its display texts.
QStringList WindowTexts(CBaseWnd& w)
{
    // The title comes first, then one line per direct child control; controls nested inside a
    // child widget are not listed, because only direct children are searched.
    QStringList out{w.GetTitleText()};
    for (CWnd* c : w.findChildren<CWnd*>(Qt::FindDirectChildrenOnly)) {
        // Each line reads "kind #id shown [text]". Visibility is taken relative to the window
        // itself, so a control counts as shown even while the window is off screen.
        QString line = QStringLiteral("%1 #%2 %3 [%4]")
                           .arg(QString::fromLatin1(c->metaObject()->className()))
                           .arg(c->GetDlgCtrlID())
                           .arg(c->isVisibleTo(&w) ? "shown" : "hidden", c->GetWindowText());
        // A radio button adds its tick as " (x)" or " ( )". A changed choice between radios with
        // equal texts therefore still changes the line.
        if (auto* radio = dynamic_cast<CCustomRadioButton*>(c))
            line += radio->GetCheck() ? " (x)" : " ( )";
        out << line;
    }
    // A timer adds seven texts from its model, then the texts its display last painted.
    if (auto* t = dynamic_cast<CTimerWnd*>(&w)) {
        for (int i = 0; i < 7; ++i)
            out << t->Model().Text(i);
        // grab() makes the widget paint itself now, so the painted texts read next match its
        // current state.
        t->grab();
        for (const CTimerWnd::DisplayText& painted : t->PaintedDisplayTexts())
            out << QStringLiteral("painted [%1]").arg(painted.text);
    }
    return out;
}

// The row's title comes first, then every cell in order.
QStringList RowTexts(const CKestrumListEntry& row)
{
    QStringList out{row.m_strTitle};
    for (const QString& cell : row.m_cells)
        out << cell;
    return out;
}

// The window's row in the lists pane.
QStringList ListRow(CBaseWnd& w)
{
    // A missing container gives a null list. A missing list or an index outside the list's rows
    // gives the single marker "<no row>" instead of reading past the list.
    CListContainer* container = GetListMan()->GetContainer(&w);
    CWndListCtrl* list = container ? container->GetList(w.ListedSheet()) : nullptr;
    if (!list || w.GetRowIndex() < 0 || w.GetRowIndex() >= list->GetRowCount())
        return {QStringLiteral("<no row>")};
    return RowTexts(list->GetEntry(w.GetRowIndex()));
}

// The window's row as the sheet's print snapshot holds it: the group it is
// printed in, then its texts.
QStringList PrintedRow(CWimbrellTimerView& sheet, CBaseWnd& w)
{
    // Every print group is searched and the first row with the window's title wins; the cases
    // below give each window a distinct title. The group number is put first, so a window printed
    // in another group after reopening compares unequal.
    for (int g = 0; g < kPrintGroupCount; ++g)
        for (const CKestrumListEntry& row : sheet.GetSheetPrinter().Group(g).m_rows)
            if (row.m_strTitle == w.GetTitleText())
                return QStringList{QString::number(g)} + RowTexts(row);
    return {QStringLiteral("<not printed>")};
}

// The three views of one window, compared as a whole before and after the round trip.
struct Shown {
    QStringList window, listRow, printed;
};

// Types into a field as the user does, over what it held.
void Type(CWnd* field, const QString& text)
{
    // A non-edit field fails fatally, but ASSERT_NE only returns from this helper; the caller
    // catches it with ASSERT_NO_FATAL_FAILURE.
    auto* edit = dynamic_cast<CCustomRichEditCtrl*>(field);
    ASSERT_NE(edit, nullptr);
    // Ctrl+A and Delete clear the old contents, so the typed text replaces them instead of being
    // appended.
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit->GetLineEdit(), Qt::Key_Delete);
    QTest::keyClicks(edit->GetLineEdit(), text);
}

// Picks an entry of a list as the user does.
void Pick(CWnd* list, int index)
{
    auto* combo = dynamic_cast<CComboBox*>(list);
    ASSERT_NE(combo, nullptr);
    ASSERT_LT(index, combo->GetCount());
    // The arrow keys on the closed list, as the user picks.
    QComboBox* keys = combo->Combo();
    // One arrow key per step toward the wanted entry; from entry 0 to kMilli (3) that is three
    // Down presses. Each press must move the current entry, else the assert ends the loop instead
    // of letting it spin forever.
    while (keys->currentIndex() != index) {
        const int before = keys->currentIndex();
        QTest::keyClick(keys, before < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(keys->currentIndex(), before);
    }
}

// GetDlgItem results are passed here directly, so a missing button fails here instead of clicking
// null.
void Click(CWnd* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The timer's display and row as its next tick shows them.
void ShowNow(CTimerWnd& t) { t.Model().UpdateDisplay(CMsTime::Now(), true, true); }

// The "milli" entry of a unit list (pico, nano, micro, milli, ...).
constexpr int kMilli = 3;
// The entry just before milli in the same unit order.
constexpr int kMicro = 2;

// The name is used for the trace, the command adds the window from the frame, and set changes the
// new window away from its defaults.
struct WindowCase {
    const char* name;
    UINT command;
    std::function<void(AppProgram&, CBaseWnd&, TestSupport::ScopedClock&)> set;
};

class RoundTripTest : public MolarMassProgramTest {
protected:
    // The converter's categories come from the build's data files.
    RoundTripTest() { ConverterList().ClearForTesting(); }
    // Cleared again afterwards, so categories loaded during this test don't reach the next one.
    ~RoundTripTest() override { ConverterList().ClearForTesting(); }

    // Clicks an item of the File menu (the application menu).
    bool FileMenu(UINT id)
    {
        // The item is found by an object name built from the command id. A missing or disabled
        // item returns false for the caller's assert instead of a click that does nothing.
        QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
        auto* item = menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(id)) : nullptr;
        if (!item || !item->isEnabled())
            return false;
        QTest::mouseClick(item, Qt::LeftButton);
        return true;
    }
    // File > Print > Print Preview, the snapshot read, the preview closed.
    bool PrintPreview()
    {
        QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
        // Print Preview sits in the Print item's own menu. Its action is matched by its exact
        // text, mnemonic ampersand included.
        auto* print =
            menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_PRINT)) : nullptr;
        if (!print || !print->menu())
            return false;
        for (QAction* a : print->menu()->actions())
            if (a->text() == QStringLiteral("Print Pre&view"))
                a->trigger();
        return WaitFor([&] { return program.Frame()->IsPreviewShown(); });
    }
    bool ClosePreview()
    {
        // The preview's close button is found by an object name built from its command id, and the
        // wait confirms the preview is gone.
        auto* close = program.Frame()->GetPreview()->findChild<QToolButton*>(
            QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_CLOSE));
        if (!close)
            return false;
        QTest::mouseClick(close, Qt::LeftButton);
        return WaitFor([&] { return !program.Frame()->IsPreviewShown(); });
    }
    // Every view is read while the preview is shown; the preview is closed only afterwards. With
    // no sheet or no preview the result is empty, which fails the test's size checks.
    std::vector<Shown> ShownNow()
    {
        std::vector<Shown> out;
        CWimbrellTimerView* sheet = program.ActiveSheet();
        if (!sheet || !PrintPreview())
            return out;
        // Entries follow the collection's order, and the test compares them index by index with
        // kCases, so opening must restore the windows in the same order.
        for (CBaseWnd* w : sheet->Collection().GetWindows())
            out.push_back({WindowTexts(*w), ListRow(*w), PrintedRow(*sheet, *w)});
        EXPECT_TRUE(ClosePreview());
        return out;
    }

    // The clock starts at kT0 with 0 ms; only the count-up case advances it.
    TestSupport::ScopedClock clock{{kT0, 0}};
    UiHooks hooks;
    AppProgram program;
};

const WindowCase kCases[] = {
    {"count-up timer", ID_BUTTON_ADDCOUNTUP,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock& clock) {
         // The timer runs for 5300 ms of test time, then pauses, so the file must keep a paused,
         // nonzero elapsed time. ShowNow refreshes the display before it is read.
         auto& t = dynamic_cast<CTimerWnd&>(w);
         Type(t.GetTitleField(), "Culture");
         t.SetShowMilliseconds(false);
         t.SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
         clock.AdvanceMs(5300);
         t.SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
         ShowNow(t);
     }},
    {"count-down timer", ID_BUTTON_ADDCOUNTDOWN,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         auto& t = dynamic_cast<CTimerWnd&>(w);
         Type(t.GetTitleField(), "Gel");
         SetSteps(t.Model(), {MakeStep("Stain", 90, 2), MakeStep("Rinse", 30)});
         t.SetShowMilliseconds(false);
         ShowNow(t);
     }},
    {"alarm timer", ID_BUTTON_ADDALARM,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         auto& t = dynamic_cast<CTimerWnd&>(w);
         Type(t.GetTitleField(), "Feed");
         const int tuesdaysAndFridays[7] = {0, 0, 1, 0, 0, 1, 0};
         // The alarm time is built like the clock's start with 3600 added, so it lies after the
         // current test time; the test's dialog hook answers the resume question this can raise.
         t.Model().SetAlarm(CMsTime(kT0 + 3600, 0), tuesdaysAndFridays);
         t.SetShowMilliseconds(false);
         ShowNow(t);
     }},
    {"counter", ID_BUTTON_ADDCOUNTER,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         auto& c = dynamic_cast<CAdvCounterWnd&>(w);
         // The counter kind is set before the steps and the three increases are applied.
         c.SendMessage(WM_COMMAND, ID_COUNTER_KIND_UP, 0);
         Type(c.GetTitleField(), "Colonies");
         c.GetDlgItem(IDC_COUNTER_INC_STEP)->SetWindowText("2");
         c.GetDlgItem(IDC_COUNTER_DEC_STEP)->SetWindowText("3");
         for (int i = 0; i < 3; ++i)
             c.SendMessage(WM_COMMAND, ID_COUNTER_INCREASE, 0);
         c.SetCounterOptions(true, true);
     }},
    {"molarity", ID_BUTTON_ADDMOLARITY,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         auto& m = dynamic_cast<CMolarityWnd&>(w);
         Type(m.GetTitleField(), "NaCl stock");
         Click(m.GetDlgItem(CMolarityWnd::IDC_SOLVE_VOLUME));
         Type(m.ConcentrationField(), "1.5");
         Type(m.MolarMassField(), "58.44");
         Type(m.MassField(), "2.5");
         Pick(m.ConcentrationUnit(), kMilli);
         Pick(m.VolumeUnit(), kMilli);
         Pick(m.MassUnit(), kMicro);
     }},
    // As the user reported it: V1 solved, both volumes in mL.
    {"dilution in mL", ID_BUTTON_ADDDILUTION,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         Type(w.GetTitleField(), "Working buffer");
         Type(w.GetDlgItem(CDilutionWnd::IDC_C1), "121");
         Type(w.GetDlgItem(CDilutionWnd::IDC_C2), "1");
         Type(w.GetDlgItem(CDilutionWnd::IDC_V2), "500");
         Pick(w.GetDlgItem(CDilutionWnd::IDC_V1_UNIT), kMilli);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_V2_UNIT), kMilli);
     }},
    {"dilution by mass", ID_BUTTON_ADDDILUTION,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         Type(w.GetTitleField(), "Stain");
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C1_MOLAR), kMilli);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C2_MOLAR), kMicro);
         Click(w.GetDlgItem(CDilutionWnd::IDC_BY_MASS));
         Click(w.GetDlgItem(CDilutionWnd::IDC_SOLVE_V2));
         Type(w.GetDlgItem(CDilutionWnd::IDC_C1), "20");
         Type(w.GetDlgItem(CDilutionWnd::IDC_C2), "4");
         Type(w.GetDlgItem(CDilutionWnd::IDC_V1), "25");
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C1_MASS), kMilli);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C2_MASS), kMicro);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C1_PER_VOLUME), kMilli);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_C2_PER_VOLUME), kMilli);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_V1_UNIT), kMicro);
         Pick(w.GetDlgItem(CDilutionWnd::IDC_V2_UNIT), kMilli);
     }},
    {"A:B dilution", ID_BUTTON_ADDSERIALDILUTION,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         Type(w.GetTitleField(), "Bleach");
         Type(w.GetDlgItem(CABDilutionWnd::IDC_A), "1");
         Type(w.GetDlgItem(CABDilutionWnd::IDC_B), "9");
         Type(w.GetDlgItem(CABDilutionWnd::IDC_DESIRED_VOLUME), "250");
         Pick(w.GetDlgItem(CABDilutionWnd::IDC_DESIRED_UNIT), kMilli);
         Pick(w.GetDlgItem(CABDilutionWnd::IDC_STOCK_UNIT), kMicro);
         Pick(w.GetDlgItem(CABDilutionWnd::IDC_DILUENT_UNIT), kMilli);
     }},
    {"molar mass", ID_BUTTON_ADDFWCALC,
     [](AppProgram& program, CBaseWnd& w, TestSupport::ScopedClock&) {
         // The database list lives in the molar mass bar of the settings pane, not in the window.
         // The loop keeps overwriting amino, so the last entry whose name contains "Amino" is
         // picked, and none at all fails the assert.
         auto& m = dynamic_cast<CFormulaCalculatorWnd&>(w);
         Type(m.GetTitleField(), "Peptide");
         CFormulaCalculatorBar* bar = dynamic_cast<CFormulaCalculatorBar*>(
             program.Frame()->GetSettingsPane()->FindBar(BAR_MOLAR_MASS));
         ASSERT_NE(bar, nullptr);
         CStandardComboBox* databases = bar->PeriodicTable().DatabaseList();
         ASSERT_NE(databases, nullptr);
         int amino = -1;
         for (int i = 0; i < databases->GetCount(); ++i)
             if (databases->GetLBText(i).contains("Amino"))
                 amino = i;
         ASSERT_GE(amino, 0);
         Pick(databases, amino);
         Type(m.FormulaField(), "Ala-Gly-Ser");
         Pick(m.GetDlgItem(CFormulaCalculatorWnd::IDC_START_GROUP), 1);
         Pick(m.GetDlgItem(CFormulaCalculatorWnd::IDC_END_GROUP), 1);
         Pick(m.MolPrefix(), kMilli);
     }},
    {"converter", ID_BUTTON_ADDCONVERTER,
     [](AppProgram&, CBaseWnd& w, TestSupport::ScopedClock&) {
         Type(w.GetTitleField(), "Pressure");
         // Entry indexes here depend on the categories from the data files, which the fixture
         // reloads.
         Pick(w.GetDlgItem(CConverterWnd::IDC_CATEGORY), 2);
         Pick(w.GetDlgItem(CConverterWnd::IDC_FROM_UNIT), 1);
         Pick(w.GetDlgItem(CConverterWnd::IDC_TO_UNIT), 3);
         Type(w.GetDlgItem(CConverterWnd::IDC_INPUT), "12.5");
     }},
};

} // namespace

TEST_F(RoundTripTest, EveryWindowShowsTheSameAfterSaveCloseAndOpen)
{
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    // Printing goes to a PDF file in the scratch folder.
    QPrinter* printer = program.App().GetPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(TestSupport::ScratchDir() + "/round-trip.pdf");
    // Only the resume question is answered, with IDOK; other dialogs are left to the hooks'
    // defaults.
    hooks.dialog = [](CDialog& d) {
        if (dynamic_cast<CAskResumeDlg*>(&d))
            d.EndDialog(IDOK); // the alarm goes on
    };

    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each command must add exactly one window, and the newest is at the back of the
        // collection.
        const size_t before = sheet->Collection().GetWindows().size();
        program.Frame()->SendMessage(WM_COMMAND, c.command, 0);
        ASSERT_EQ(sheet->Collection().GetWindows().size(), before + 1);
        CBaseWnd* w = sheet->Collection().GetWindows().back();
        w->MakeCurrent();
        // This catches fatal failures from Type, Pick and Click, which only return from the
        // helper, and stops the test.
        ASSERT_NO_FATAL_FAILURE(c.set(program, *w, clock));
        // Posted messages are delivered so each window's updates land before the next case or the
        // reading.
        TestSupport::DeliverPosted();
    }
    const std::vector<Shown> saved = ShownNow();
    ASSERT_EQ(saved.size(), std::size(kCases));

    const QString path = TestSupport::ScratchDir() + "/round-trip.kest";
    // The old file is removed so the wait below sees only the new save.
    QFile::remove(path);
    hooks.files = {path};
    ASSERT_TRUE(FileMenu(ID_FILE_SAVE_AS));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    ASSERT_TRUE(FileMenu(ID_FILE_CLOSE));
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr; }));
    // The file dialog is answered with the same path again for Open.
    hooks.files = {path};
    ASSERT_TRUE(FileMenu(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() != nullptr; }));
    TestSupport::DeliverPosted();
    // No message box may appear during save, close and open; their texts are joined into the
    // failure message.
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("|").toStdString();

    const std::vector<Shown> opened = ShownNow();
    ASSERT_EQ(opened.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(kCases[i].name);
        // Each window is compared at the same index, so reordering or a changed view fails under
        // that case's name.
        EXPECT_EQ(opened[i].window, saved[i].window);
        EXPECT_EQ(opened[i].listRow, saved[i].listRow);
        EXPECT_EQ(opened[i].printed, saved[i].printed);
        // The row must really have been printed; otherwise two "<not printed>" markers would
        // compare equal and hide the loss.
        EXPECT_NE(saved[i].printed.value(0), "<not printed>");
    }
}
