// The history pane as a user writes in it: its note field follows the row
// the list has current, also after the list was cleared, and every change
// the user makes to a sheet's history (a note added or written, a row
// removed, the list cleared) is a change of the sheet, offered for saving.
#include "controls/CommandsWnd.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "platform/framework/Doc.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace HistoryNotesTestFile {

namespace {

class Program : public AppProgram {
public:
    // The history tab of the lists pane, brought forward by a click on it.
    CHistoryContainer* ShowHistoryTab()
    {
        CHistoryContainer* pane = GetHistoryContainer();
        CKestrumTabCtrl* tabs = Frame()->GetListsPane() ? Frame()->GetListsPane()->GetTabCtrl() : nullptr;
        if (!pane || !tabs || tabs->GetTabIndex(pane) < 0)
            return nullptr;
        QTabBar* bar = tabs->TabWidget()->tabBar();
        Click(bar, bar->tabRect(tabs->GetTabIndex(pane)).center());
        return pane->isVisible() && pane->GetCurrentList() ? pane : nullptr;
    }
};

class HistoryNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<Program>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->ShowActive());
        pane = m_program->ShowHistoryTab();
        ASSERT_NE(pane, nullptr);
        list = pane->GetCurrentList();
    }
    // A control of the pane's strip, as the user sees it.
    QWidget* StripControl(int id) const
    {
        CCommandsWndEntry* e = pane->GetStrip().FindEntry(id);
        return e && e->m_pControl && e->m_pControl->isVisible() ? e->m_pControl.get() : nullptr;
    }
    CCommandsWndEntry* NoteField() const { return pane->GetStrip().GetNoteEdit(); }
    void ClickStrip(int id)
    {
        QWidget* control = StripControl(id);
        ASSERT_NE(control, nullptr) << id;
        Program::Click(control);
    }
    CWimbrellTimerDoc* Document() const { return m_program->ActiveSheet()->GetSheetDocument(); }

    ScopedProgramDesktop desktop{QStringLiteral("instance-history-notes")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    UiHooks hooks;
    std::unique_ptr<Program> m_program;
    CHistoryContainer* pane = nullptr;
    CHistoryListCtrl* list = nullptr;
};

} // namespace

// Cleared with a note being written, the list has no current row: rows that
// timers add afterwards (Auto Scroll off) leave the note field disabled,
// where it stood enabled on the row that had been current and wrote the
// typed text into a row the user had not chosen.
TEST_F(HistoryNotesTest, ClearedHistoryLeavesTheNoteFieldWithoutARow)
{
    ClickStrip(CListCommands::kNewNoteId);
    ClickStrip(CListCommands::kNewNoteId);
    ASSERT_EQ(list->GetRowCount(), 2);
    ASSERT_EQ(list->GetCurrentRow(), 1);
    Program::Type(QStringLiteral("buffer ready"));
    ASSERT_EQ(list->GetEntry(1).m_cells.at(CHistoryListCtrl::kNoteColumn), "buffer ready");

    ClickStrip(ID_HISTORY_AUTOSCROLL);
    ASSERT_FALSE(pane->IsAutoScrollChecked());
    hooks.answers = {IDOK};
    ClickStrip(ID_HISTORY_CLEAR);
    ASSERT_EQ(list->GetRowCount(), 0);
    EXPECT_TRUE(NoteField()->m_bDisabled);

    // Two timers start: two rows, none of them current.
    for (int i = 0; i < 2; ++i) {
        CTimerWnd* t = m_program->AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    }
    ASSERT_EQ(list->GetRowCount(), 2);
    ASSERT_EQ(list->GetCurrentRow(), -1);
    EXPECT_TRUE(NoteField()->m_bDisabled) << "the note field belongs to no row";
    EXPECT_FALSE(NoteField()->m_pControl->isEnabled());

    // A click on a row gives the field that row.
    Program::Click(list, list->RowArea(0).CenterPoint().ToQPoint());
    ASSERT_EQ(list->GetCurrentRow(), 0);
    EXPECT_FALSE(NoteField()->m_bDisabled);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(list->GetEntry(row).m_cells.at(CHistoryListCtrl::kNoteColumn), "") << row;
}

// What the timers of a sheet did is in its history: each start, end of a
// count-down and alarm gone off is one row, under the timer's title.
TEST_F(HistoryNotesTest, EachStartEndAndAlarmOfATimerIsOneRow)
{
    m_program->Settings().setDefSoundFile(WriteSilentWave("history-rows.wav", 300));
    CTimerWnd* down = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(down, nullptr);
    SetSteps(down->Model(), {MakeStep("Pellet", 5)});
    CTimerWnd* alarm = m_program->AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    alarm->Model().SetAlarm(CMsTime(kT0 + 10, 0), nullptr);
    down->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    ASSERT_EQ(down->Model().GetState(), TIMER_PLAYING);

    clock.AdvanceMs(6000);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return down->Model().GetState() == TIMER_ENDED; }));
    clock.AdvanceMs(5000);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return alarm->Model().GetState() == TIMER_ENDED; }));
    TestSupport::RunEventsFor(100);

    QStringList rows;
    for (int row = 0; row < list->GetRowCount(); ++row)
        rows << list->GetEntry(row).m_strTitle + " " + list->GetEntry(row).m_cells.at(0);
    EXPECT_EQ(rows, QStringList({"1) Count Down Timer Start", "1) Count Down Timer End", "2) Alarm Alarm"}));
}

// A saved sheet is modified again by each change the user makes to its
// history, so that closing it offers to save the notes.
TEST_F(HistoryNotesTest, EachChangeOfTheHistoryIsAChangeOfTheSheet)
{
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/history-notes.kest");
    QFile::remove(path);
    const MenuHook oldMenu = SetMenuHook([](const CMenu&, CPoint, CWnd*) -> UINT { return ID_HISTORY_REMOVE; });
    const struct Change {
        const char* what;
        std::function<void()> make;
        int rowsAfter;
    } changes[] = {
        {"a new note", [&] { ClickStrip(CListCommands::kNewNoteId); }, 1},
        {"a note written",
         [&] {
             ClickStrip(CListCommands::kNewNoteId);
             ASSERT_TRUE(Document()->OnSaveDocument(path));
             ASSERT_FALSE(Document()->IsModified());
             Program::Type(QStringLiteral("stock diluted 1:10"));
             EXPECT_EQ(list->GetEntry(1).m_cells.at(CHistoryListCtrl::kNoteColumn), "stock diluted 1:10");
         },
         2},
        {"a row removed from its menu",
         [&] { Program::Click(list, list->RowArea(0).CenterPoint().ToQPoint(), Qt::RightButton); }, 1},
        {"the history cleared",
         [&] {
             hooks.answers = {IDOK};
             ClickStrip(ID_HISTORY_CLEAR);
         },
         0},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(Document()->OnSaveDocument(path));
        ASSERT_FALSE(Document()->IsModified());
        change.make();
        EXPECT_EQ(list->GetRowCount(), change.rowsAfter);
        EXPECT_TRUE(Document()->IsModified());
    }
    SetMenuHook(oldMenu);
}

// Escape in the note field takes back what was typed into the note the
// field shows: once the field has gone on to another row (a new note, with
// the focus left in the field), the text the field had when the user came
// into it belongs to the row before and is not written into the new one.
TEST_F(HistoryNotesTest, EscapeInTheNoteFieldKeepsToTheRowItShows)
{
    ClickStrip(CListCommands::kNewNoteId);
    Program::Type(QStringLiteral("buffer ready"));
    ASSERT_EQ(list->GetCurrentRow(), 0);
    auto* field = static_cast<CCustomRichEditCtrl*>(NoteField()->m_pControl.get());

    // The user comes back into the field of that note and adds to it.
    Program::Click(list, list->RowArea(0).CenterPoint().ToQPoint());
    Program::Click(field->GetLineEdit());
    ASSERT_EQ(CWnd::GetFocus(), field);
    ASSERT_EQ(field->GetWindowText(), "buffer ready");
    field->SetSel(-1, 0);
    QTest::keyClick(field->GetLineEdit(), Qt::Key_End);
    Program::Type(QStringLiteral(", cold"));
    ASSERT_EQ(list->GetEntry(0).m_cells.at(CHistoryListCtrl::kNoteColumn), "buffer ready, cold");

    ClickStrip(CListCommands::kNewNoteId);
    ASSERT_EQ(list->GetCurrentRow(), 1);
    ASSERT_EQ(CWnd::GetFocus(), field);
    ASSERT_EQ(field->GetWindowText(), "");
    Program::Type(QStringLiteral("pH 7"));
    QTest::keyClick(field->GetLineEdit(), Qt::Key_Escape);
    TestSupport::DeliverPosted();
    EXPECT_EQ(field->GetWindowText(), "");
    EXPECT_EQ(list->GetEntry(1).m_cells.at(CHistoryListCtrl::kNoteColumn), "");
    EXPECT_EQ(list->GetEntry(0).m_cells.at(CHistoryListCtrl::kNoteColumn), "buffer ready, cold");
}

} // namespace HistoryNotesTestFile
