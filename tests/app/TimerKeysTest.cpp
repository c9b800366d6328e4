// Timers as a user drives them in the running program: the ribbon's
// commands and its count-down slider, keys with the focus where a click put
// it (a sheet window, the lists pane, the settings pane, a text field), the
// counter's count field, and a sheet saved and opened again.
#include "app/KestrumProgram.h"
#include "core/AlarmCalendar.h"
#include "controls/CommandsWnd.h"
#include "controls/ListCommands.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "controls/TimeSelectorWnd.h"
#include "foundation/ColourTable.h"
#include "platform/framework/Doc.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/SheetDialogs.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/AdvCounterWnd.h"
#include "timers/AlarmPanels.h"
#include "timers/CountDownPanels.h"
#include "timers/CountUpDateWnd.h"
#include "timers/CounterBars.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/LapContainer.h"
#include "timers/LapSettingsExDlg.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace TimerKeysTestFile {

using TestSupport::WaitFor;

namespace {

class Program : public AppProgram {
public:
    // The main window shown and active, so that clicks give real focus.
    bool Show()
    {
        Frame()->ShowWindow(SW_SHOW);
        Frame()->activateWindow();
        return QTest::qWaitForWindowActive(Frame());
    }
    // What a click on the ribbon does (refused while the command is disabled).
    void Ribbon(unsigned id)
    {
        Frame()->GetRibbonBar()->UpdateStates();
        Frame()->GetRibbonBar()->SendCommand(id);
    }
    bool RibbonEnabled(unsigned id) const { return Frame()->GetRibbonBar()->QueryState(id).IsEnabled(); }
    // A click on the window's display, away from its buttons and fields.
    static void ClickDisplay(CTimerWnd* t)
    {
        const CRect d = t->DisplayRect();
        Click(t, QPoint(d.left + 20, d.top + 20));
    }
    static CWnd* Focus() { return CWnd::GetFocus(); }
    // The minutes field of a count-down's first step in the settings pane,
    // the count-down made current with a click on its display.
    CCustomRichEditCtrl* FirstStepMinutes(CTimerWnd* countDown)
    {
        ClickDisplay(countDown);
        CCountDownBar* steps = nullptr;
        if (!TestSupport::WaitFor([&] {
                steps = ShownBar<CCountDownBar>();
                return steps && steps->DurationPanel().Timer() == countDown && !steps->DurationPanel().Rows().empty();
            }))
            return nullptr;
        return static_cast<CCustomRichEditCtrl*>(steps->DurationPanel().Rows()[0]->Field(IDC_STEP_MINUTES));
    }
    // A tab of the lists pane brought forward by a click on it.
    bool ShowTab(CWnd* tab)
    {
        CKestrumTabCtrl* tabs = Frame()->GetListsPane() ? Frame()->GetListsPane()->GetTabCtrl() : nullptr;
        if (!tab || !tabs || tabs->GetTabIndex(tab) < 0)
            return false;
        QTabBar* bar = tabs->TabWidget()->tabBar();
        Click(bar, bar->tabRect(tabs->GetTabIndex(tab)).center());
        return tab->isVisible();
    }
    CLapContainer* ShowLapsTab() { return ShowTab(GetLapContainer()) ? GetLapContainer() : nullptr; }
    // A button of the laps pane's strip, the laps tab brought forward.
    CWnd* LapsButton(unsigned id)
    {
        CLapContainer* laps = ShowLapsTab();
        CCommandsWndEntry* e = laps ? laps->GetStrip().FindEntry(id) : nullptr;
        return e && e->m_pControl && e->m_pControl->isVisible() ? e->m_pControl.get() : nullptr;
    }
    // The counter's count field with a count typed over what it showed, the
    // focus left in it.
    static CCustomRichEditCtrl* TypeCount(CAdvCounterWnd* counter, const char* count)
    {
        auto* field = dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_COUNT));
        if (!field)
            return nullptr;
        Click(field->GetLineEdit());
        if (Focus() != field)
            return nullptr;
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(count);
        return field;
    }
    template <class Bar>
    Bar* ShownBar() const
    {
        return dynamic_cast<Bar*>(Frame()->GetSettingsPane()->GetShownBar());
    }
};

int LapRecords(const CTimerWnd* t, int kind = LAP_KIND_LAP)
{
    int n = 0;
    for (const auto& r : t->Model().GetRecords())
        n += r->m_nKind == kind ? 1 : 0;
    return n;
}

// Every test drives the program started here (a reopened sheet starts
// another), on the program clock: it stands at kT0 until a test moves it.
class TimerKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<Program>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->Show());
    }
    CAdvCounterWnd* AddCounter()
    {
        auto* counter = dynamic_cast<CAdvCounterWnd*>(m_program->AddTimer(ID_BUTTON_ADDCOUNTER));
        if (counter)
            Program::ClickDisplay(counter);
        return counter;
    }

    // The windows of `path` opened by the program started anew, after the
    // first one ended; empty when either failed.
    std::vector<CBaseWnd*> WindowsReopened(const QString& path)
    {
        m_program.reset();
        m_program = std::make_unique<Program>();
        hooks.dialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
        if (!m_program->Started() || !m_program->App().OpenDocumentFile(path))
            return {};
        return m_program->ActiveSheet()->Collection().GetWindows();
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-keys")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    UiHooks hooks;
    std::unique_ptr<Program> m_program;
};

} // namespace

// Reset All after Play All leaves every timer waiting and ready to play
// again: its own Play button, the ribbon's Play and Play All, and P.
TEST_F(TimerKeysTest, ResetAllLeavesEveryTimerReadyToPlay)
{
    Program& program = *m_program;
    CTimerWnd* up = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* down = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(up && down);

    program.Ribbon(ID_BUTTON_PLAYALL);
    ASSERT_EQ(up->Model().GetState(), TIMER_PLAYING);
    ASSERT_EQ(down->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(1500);
    program.Ribbon(ID_BUTTON_STOPALL);
    for (CTimerWnd* t : {up, down}) {
        EXPECT_EQ(t->Model().GetState(), TIMER_WAITING);
        EXPECT_TRUE(t->GetDlgItem(ID_TIMER_PLAY)->IsWindowVisible()) << t->GetTitleText().toStdString();
        EXPECT_FALSE(t->GetDlgItem(ID_TIMER_PAUSE)->IsWindowVisible()) << t->GetTitleText().toStdString();
    }
    EXPECT_TRUE(program.RibbonEnabled(ID_BUTTON_PLAYALL));

    // Its own Play button starts one, P the other (with the focus on it).
    Program::Click(up->GetDlgItem(ID_TIMER_PLAY));
    EXPECT_EQ(up->Model().GetState(), TIMER_PLAYING);
    Program::ClickDisplay(down);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), down);
    EXPECT_TRUE(program.RibbonEnabled(ID_BUTTON_PLAY));
    Program::Key(Qt::Key_P);
    EXPECT_EQ(down->Model().GetState(), TIMER_PLAYING);
}

// A count-down saved while paused opens paused where it stood; one saved
// while playing is reset (the resume question answered No).
TEST_F(TimerKeysTest, PausedCountDownOpensWhereItStood)
{
    const QString path = TestSupport::ScratchDir() + "/paused-count-down.kest";
    {
        Program& program = *m_program;
        CTimerWnd* paused = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        CTimerWnd* playing = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(paused && playing);
        program.Ribbon(ID_BUTTON_PLAYALL);
        clock.AdvanceMs(1500);
        Program::Click(paused->GetDlgItem(ID_TIMER_PAUSE));
        ASSERT_EQ(paused->Model().GetState(), TIMER_PAUSED);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    m_program.reset();
    clock.AdvanceMs(60000);
    Program program;
    ASSERT_TRUE(program.Started());
    int questions = 0;
    hooks.dialog = [&](CDialog& d) {
        ++questions;
        d.EndDialog(IDCANCEL);
    };
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(questions, 1) << "the playing count-down asks whether to resume";
    const auto& windows = program.ActiveSheet()->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 2u);
    auto* paused = dynamic_cast<CTimerWnd*>(windows[0]);
    auto* playing = dynamic_cast<CTimerWnd*>(windows[1]);
    ASSERT_TRUE(paused && playing);
    EXPECT_EQ(paused->Model().GetState(), TIMER_PAUSED);
    EXPECT_EQ(paused->Model().Text(1).left(10), "00:00:01.5") << paused->Model().Text(1).toStdString();
    EXPECT_EQ(playing->Model().GetState(), TIMER_WAITING);
}

// The ribbon's slider moves the current count-down: a waiting one is paused
// where the thumb was released, with a Start record; a playing one keeps the
// new position after the release and still ends and alerts.
TEST_F(TimerKeysTest, RibbonSliderMovesTheCurrentCountDown)
{
    Program& program = *m_program;
    program.Frame()->resize(1900, 1000); // wide enough that the ribbon folds no panel
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Spin", 100)});
    Program::ClickDisplay(t);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), t);
    ASSERT_NE(program.Frame()->GetTimerSlider(), nullptr);
    program.Frame()->OnIdleUpdateCmdUI();
    CTimerSliderWnd* slider = program.Frame()->GetTimerSlider()->GetSliderWnd();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(WaitFor([&] { return slider->isVisible(); }))
        << slider->width() << " " << program.Frame()->GetTimerSlider()->isVisible();
    ASSERT_TRUE(slider->isEnabled());
    const int w = slider->width(), y = slider->height() / 2;
    const auto xAt = [&](double f) {
        return int(SliderGeometry::kThumbWidth / 2 + f * (w - SliderGeometry::kThumbWidth));
    };

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xAt(0.3), y));
    QTest::mouseMove(slider, QPoint(xAt(0.5), y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xAt(0.5), y));
    TestSupport::DeliverPosted();
    EXPECT_EQ(t->Model().GetState(), TIMER_PAUSED);
    EXPECT_EQ(t->Model().IsSliderDragging(), 0);
    EXPECT_EQ(LapRecords(t, LAP_KIND_START), 1);
    EXPECT_NEAR(double(t->Model().GetElapsed(CMsTime::Now(), false).TotalMilliseconds()), 50000.0, 1500.0);
    clock.AdvanceMs(5000);
    EXPECT_NEAR(double(t->Model().GetElapsed(CMsTime::Now(), false).TotalMilliseconds()), 50000.0, 1500.0)
        << "paused where it was put";

    Program::Click(t->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(xAt(0.9), y));
    TestSupport::DeliverPosted();
    EXPECT_EQ(t->Model().IsSliderDragging(), 0);
    EXPECT_NEAR(double(t->Model().GetElapsed(CMsTime::Now(), false).TotalMilliseconds()), 90000.0, 1500.0);
    clock.AdvanceMs(12000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
    EXPECT_TRUE(t->IsAlerted());
    t->EndAlert();
}

// A drag of the slider belongs to the count-down it began on: when the
// keyboard makes another window current while the thumb is held, that one is
// not moved by the rest of the drag nor by the release, and the dragged one
// lets go where it was left and runs on from there when played.
TEST_F(TimerKeysTest, RibbonSliderDragStaysWithItsCountDownWhenAnotherBecomesCurrent)
{
    Program& program = *m_program;
    program.Frame()->resize(1900, 1000);
    CTimerWnd* dragged = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* other = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(dragged && other);
    SetSteps(dragged->Model(), {MakeStep("Spin", 100)});
    SetSteps(other->Model(), {MakeStep("Rest", 100)});
    Program::ClickDisplay(dragged);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), dragged);
    program.Frame()->OnIdleUpdateCmdUI();
    CTimerSliderWnd* slider = program.Frame()->GetTimerSlider()->GetSliderWnd();
    ASSERT_TRUE(WaitFor([&] { return slider->isVisible() && slider->isEnabled(); }));
    const int w = slider->width(), y = slider->height() / 2;
    const auto xAt = [&](double f) {
        return int(SliderGeometry::kThumbWidth / 2 + f * (w - SliderGeometry::kThumbWidth));
    };
    const auto elapsedMs = [](CTimerWnd* t) {
        return double(t->Model().GetElapsed(CMsTime::Now(), false).TotalMilliseconds());
    };

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(xAt(0.5), y));
    QTest::mouseMove(slider, QPoint(xAt(0.6), y));
    ASSERT_TRUE(dragged->Model().IsSliderDragging());
    EXPECT_NEAR(elapsedMs(dragged), 60000.0, 1500.0);

    // The thumb still held, Tab walks the keys on to the other count-down.
    for (int i = 0; i < 40 && program.Frame()->GetCurrentWindow() != other; ++i)
        Program::Key(Qt::Key_Tab);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), other);

    QTest::mouseMove(slider, QPoint(xAt(0.8), y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xAt(0.9), y));
    TestSupport::DeliverPosted();
    EXPECT_EQ(other->Model().GetState(), TIMER_WAITING) << "the window made current was not dragged";
    EXPECT_EQ(LapRecords(other, LAP_KIND_START), 0);
    EXPECT_FALSE(other->Model().IsSliderDragging());
    EXPECT_FALSE(dragged->Model().IsSliderDragging()) << "the drag ended with the release";
    EXPECT_EQ(dragged->Model().GetState(), TIMER_PAUSED);
    EXPECT_EQ(LapRecords(dragged, LAP_KIND_START), 1);
    EXPECT_NEAR(elapsedMs(dragged), 60000.0, 1500.0);

    Program::Click(dragged->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(dragged->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(10000);
    ASSERT_TRUE(WaitFor([&] { return elapsedMs(dragged) > 68000.0; })) << "runs on from where it was left";
    clock.AdvanceMs(35000);
    ASSERT_TRUE(WaitFor([&] { return dragged->Model().GetState() == TIMER_ENDED; }));
    dragged->EndAlert();
}

// A new alarm from the ribbon is set to the moment it was made (tenths),
// and so has ended, showing that time rather than dashes.
TEST_F(TimerKeysTest, NewAlarmFromTheRibbonIsSetToNow)
{
    Program& program = *m_program;
    clock.clock().Set({kT0, 270});
    CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->Model().GetState(), TIMER_ENDED);
    EXPECT_EQ(alarm->Model().GetAlarmTime(), CMsTime(kT0, 200));
    EXPECT_EQ(alarm->Model().GetNextEnd(), CMsTime(kT0, 200));
    EXPECT_FALSE(alarm->Model().Text(0).contains("--")) << alarm->Model().Text(0).toStdString();
    EXPECT_FALSE(alarm->IsAlerted());
}

// With the focus in the lists pane or on a button of the settings pane, the
// current timer takes its keys.
TEST_F(TimerKeysTest, CurrentTimerTakesKeysWithTheFocusInAPane)
{
    Program& program = *m_program;
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    Program::ClickDisplay(t);
    // A click in the window list, below the timer's row.
    CListContainer* container = GetListMan()->GetContainer(t);
    ASSERT_TRUE(program.ShowTab(container));
    CWndListCtrl* list = container->GetList(t->ListedSheet());
    ASSERT_TRUE(list && list->isVisible());
    Program::Click(list, QPoint(list->width() / 3, list->height() - 6));
    ASSERT_TRUE(Program::Focus() && container->isAncestorOf(Program::Focus()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << list->width() << "x" << list->height();
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), t);

    Program::Key(Qt::Key_P);
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(1000);
    Program::Key(Qt::Key_Space);
    EXPECT_EQ(LapRecords(t), 1);
    Program::Key(Qt::Key_P);
    EXPECT_EQ(t->Model().GetState(), TIMER_PAUSED);
    Program::Key(Qt::Key_Backspace);
    EXPECT_EQ(t->Model().GetState(), TIMER_WAITING);

    // A button of the count-up bar holds the focus (as Tab leaves it there).
    auto* bar = program.ShownBar<CCountUpBar>();
    ASSERT_NE(bar, nullptr);
    CWnd* now = bar->DatePanel().GetDlgItem(ID_COUNTUP_START_NOW);
    ASSERT_NE(now, nullptr);
    now->SetFocus();
    ASSERT_EQ(Program::Focus(), now);
    Program::Key(Qt::Key_P);
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    Program::Key(Qt::Key_Space);
    EXPECT_EQ(LapRecords(t), 2);
}

// Space on the row of another window, in a window list or in the history,
// makes that window current and nothing more: it takes no lap. Once it is
// current, Space takes its laps as it does with the focus in a pane.
TEST_F(TimerKeysTest, SpaceOnAnotherWindowsRowOnlyMakesItCurrent)
{
    Program& program = *m_program;
    CTimerWnd* a = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* b = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(a && b);
    Program::ClickDisplay(b);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), b);

    // The window list: a click below the rows, Up to the first timer's row.
    CListContainer* container = GetListMan()->GetContainer(a);
    ASSERT_TRUE(program.ShowTab(container));
    CWndListCtrl* list = container->GetList(a->ListedSheet());
    ASSERT_TRUE(list && list->isVisible());
    Program::Click(list, QPoint(list->width() / 3, list->height() - 6));
    ASSERT_EQ(Program::Focus(), list);
    ASSERT_EQ(list->GetCurSel(), b->GetRowIndex());
    Program::Key(Qt::Key_Up);
    ASSERT_EQ(list->GetCurSel(), a->GetRowIndex());
    Program::Key(Qt::Key_Space);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), a);
    EXPECT_EQ(LapRecords(a), 0) << "the Space that made it current took a lap";
    EXPECT_EQ(LapRecords(b), 0);
    Program::Key(Qt::Key_Space);
    EXPECT_EQ(LapRecords(a), 1);

    // The history: both timers started, the second one current.
    Program::Key(Qt::Key_P);
    ASSERT_EQ(a->Model().GetState(), TIMER_PLAYING);
    Program::ClickDisplay(b);
    Program::Key(Qt::Key_P);
    ASSERT_EQ(b->Model().GetState(), TIMER_PLAYING);
    CHistoryContainer* history = GetHistoryContainer();
    ASSERT_TRUE(history && program.ShowTab(history));
    CHistoryListCtrl* rows = history->GetCurrentList();
    ASSERT_TRUE(rows && rows->isVisible() && rows->GetRowCount() == 2);
    Program::Click(rows, QPoint(rows->width() / 3, rows->height() - 6));
    ASSERT_EQ(Program::Focus(), rows);
    Program::Key(Qt::Key_Home);
    ASSERT_EQ(rows->GetCurSel(), 0);
    Program::Key(Qt::Key_Space);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), a);
    EXPECT_EQ(LapRecords(a), 1) << "the Space that made it current took a lap";
    EXPECT_EQ(LapRecords(b), 0);
}

// A current counter leaves the keys typed into its own title field to it.
TEST_F(TimerKeysTest, CounterLeavesKeysToTextFields)
{
    Program& program = *m_program;
    CAdvCounterWnd* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), counter);
    Program::Key(Qt::Key_Space);
    ASSERT_EQ(counter->Model().GetLapCount(u' '), 1) << "the counter counts with the focus on it";

    CCustomRichEditCtrl* title = counter->GetTitleField();
    ASSERT_NE(title, nullptr);
    Program::Click(title->GetLineEdit());
    ASSERT_EQ(Program::Focus(), title);
    Program::Key(Qt::Key_End);
    Program::Type(" Cell B. 1");
    Program::Key(Qt::Key_Up);
    EXPECT_TRUE(counter->GetTitleText().endsWith(" Cell B. 1")) << counter->GetTitleText().toStdString();
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 1);
    EXPECT_EQ(LapRecords(counter), 1);
}

// The count field shows every change of the count, and a typed count is
// taken once when the field loses the focus, by whatever click.
TEST_F(TimerKeysTest, CounterFieldFollowsTheCount)
{
    Program& program = *m_program;
    CAdvCounterWnd* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    program.Frame()->SendMessage(WM_COMMAND, ID_EXPAND_CURRENT_WINDOW, 0);
    ASSERT_TRUE(counter->GetDlgItem(ID_COUNTER_KIND_UP)->isVisible());
    Program::Click(counter->GetDlgItem(ID_COUNTER_KIND_UP));
    ASSERT_EQ(counter->Model().GetKind(), KIND_COUNT_UP);
    auto* field = dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_COUNT));
    ASSERT_NE(field, nullptr);

    // Typed, then a click on the display.
    Program::Click(field->GetLineEdit());
    ASSERT_EQ(Program::Focus(), field);
    Program::Key(Qt::Key_A, Qt::ControlModifier);
    Program::Type("7");
    Program::ClickDisplay(counter);
    ASSERT_NE(Program::Focus(), field);
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 7);
    EXPECT_EQ(LapRecords(counter), 1);

    // Play resets the count: the field shows it.
    Program::Click(counter->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(counter->Model().GetState(), TIMER_PLAYING);
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 0);
    EXPECT_EQ(field->GetWindowText(), "0");

    Program::Key(Qt::Key_Space);
    Program::Key(Qt::Key_Space);
    ASSERT_EQ(field->GetWindowText(), "2");

    // The laps pane's Clear empties the log and the count.
    CLapContainer* laps = program.ShowLapsTab();
    ASSERT_NE(laps, nullptr);
    CCommandsWndEntry* clear = laps->GetStrip().FindEntry(ID_LAPS_CLEAR);
    ASSERT_TRUE(clear && clear->m_pControl && clear->m_pControl->isVisible());
    hooks.answers = {IDOK};
    Program::Click(clear->m_pControl.get());
    ASSERT_EQ(counter->Model().GetRecords().size(), 0u);
    EXPECT_EQ(field->GetWindowText(), "0");

    // Into the field and out again changes nothing.
    Program::Click(field->GetLineEdit());
    ASSERT_EQ(Program::Focus(), field);
    Program::ClickDisplay(counter);
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 0);
    EXPECT_EQ(counter->Model().GetRecords().size(), 0u);
}

// A count typed into the field, the focus still in it, is the count that the
// counter's buttons and the laps pane's "Add" step from, as a click anywhere
// else takes it: typed 10, + gives 11, - gives 9, Add gives 11, each with
// the typed count's lap record and the step's.
TEST_F(TimerKeysTest, CounterButtonsStepFromATypedCount)
{
    Program& program = *m_program;
    CAdvCounterWnd* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    const struct {
        const char* name;
        QWidget* button;
        int count;
    } cases[] = {{"+", counter->GetDlgItem(ID_COUNTER_INCREASE), 11},
                 {"-", counter->GetDlgItem(ID_COUNTER_DECREASE), 9},
                 {"Add", program.LapsButton(ID_LAPS_LAP), 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        const int records = LapRecords(counter);
        CCustomRichEditCtrl* field = Program::TypeCount(counter, "10");
        ASSERT_NE(field, nullptr);
        Program::Click(c.button);
        EXPECT_EQ(counter->Model().GetLapCount(u' '), c.count);
        EXPECT_EQ(field->GetWindowText(), QString::number(c.count));
        ASSERT_EQ(LapRecords(counter), records + 2);
        EXPECT_EQ(counter->Model().GetRecords().back()->m_nLapNumber, c.count);
        // Leaving the field afterwards records nothing more.
        Program::ClickDisplay(counter);
        EXPECT_EQ(LapRecords(counter), records + 2);
    }
}

// The reverse option turns the counter's keys round, not its buttons: with
// it ticked in Counter Options, the laps pane's "Add" adds the increase step,
// as the counter's + button does.
TEST_F(TimerKeysTest, ReversedCounterKeysLeaveTheAddButtonAdding)
{
    Program& program = *m_program;
    CAdvCounterWnd* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    CNoTimerCounterBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = program.ShownBar<CNoTimerCounterBar>();
        return bar && bar->GetTargetWnd() == counter && bar->isVisible() && !bar->Panels().empty();
    }));
    auto* options = dynamic_cast<CCounterOptionsWnd*>(bar->Panels().front());
    ASSERT_NE(options, nullptr);
    Program::Click(&options->ReverseBox());
    ASSERT_TRUE(counter->Model().ReversesLapKeys());

    const struct {
        const char* name;
        QWidget* button;
    } cases[] = {{"Add", program.LapsButton(ID_LAPS_LAP)}, {"+", counter->GetDlgItem(ID_COUNTER_INCREASE)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        const int count = counter->Model().GetLapCount(u' ');
        Program::Click(c.button);
        EXPECT_EQ(counter->Model().GetLapCount(u' '), count + 1);
    }
}

// The laps pane's "Settings..." opens on the count typed into the counter's
// field, the focus still in it: the dialog shows it as the space bar's
// current lap, and OK keeps it.
TEST_F(TimerKeysTest, LapSettingsOpenOnATypedCount)
{
    Program& program = *m_program;
    CAdvCounterWnd* counter = AddCounter();
    ASSERT_NE(counter, nullptr);
    QWidget* settings = program.LapsButton(ID_LAPS_SETTINGS);
    ASSERT_NE(settings, nullptr);
    CCustomRichEditCtrl* field = Program::TypeCount(counter, "50");
    ASSERT_NE(field, nullptr);
    QString shown;
    hooks.dialog = [&](CDialog& d) {
        if (auto* dlg = dynamic_cast<CLapSettingsExDlg*>(&d)) {
            shown = dlg->GetDlgItem(IDC_LAPSET_COUNT)->GetWindowText();
            d.GetDlgItemAs<CButton>(IDOK)->Click();
        }
    };
    Program::Click(settings);
    EXPECT_EQ(shown, "50");
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 50);
    EXPECT_EQ(field->GetWindowText(), "50");
}

// The laps pane stays with the current timer while other timers of its kind
// start (each start resets their lap counts) or have their laps cleared:
// its list, its lap keys and its "Settings..." are the current timer's.
TEST_F(TimerKeysTest, LapsPaneStaysWithTheCurrentTimerWhileOthersStart)
{
    Program& program = *m_program;
    CTimerWnd* shown = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* other = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(shown && other);
    Program::ClickDisplay(shown);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), shown);
    CLapContainer* laps = program.ShowLapsTab();
    ASSERT_NE(laps, nullptr);
    CLapListCtrl* list = laps->GetCurrentLapList();
    ASSERT_TRUE(list && list->GetTimer() == shown);
    const auto paneShows = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(laps->GetCurrentLapList(), list);
        EXPECT_EQ(list->GetTimer(), shown);
        EXPECT_EQ(laps->GetInfoList().GetTimer(), shown);
        EXPECT_EQ(list->GetRowCount(), int(shown->Model().GetRecords().size()));
    };

    program.Ribbon(ID_BUTTON_PLAYALL);
    ASSERT_EQ(other->Model().GetState(), TIMER_PLAYING);
    paneShows("Play All");

    // A lap of the current timer shows in the list.
    clock.AdvanceMs(1000);
    Program::ClickDisplay(shown);
    Program::Key(Qt::Key_Space);
    ASSERT_EQ(LapRecords(shown), 1);
    paneShows("a lap");

    // "Settings..." opens the lap settings of the current timer.
    QString settingsFor;
    hooks.dialog = [&](CDialog& d) {
        if (auto* dlg = dynamic_cast<CLapSettingsExDlg*>(&d))
            settingsFor = dlg->GetDlgItem(IDC_LAPSET_TITLE)->GetWindowText();
    };
    CCommandsWndEntry* settings = laps->GetStrip().FindEntry(ID_LAPS_SETTINGS);
    ASSERT_TRUE(settings && settings->m_pControl && settings->m_pControl->isVisible());
    Program::Click(settings->m_pControl.get());
    EXPECT_EQ(settingsFor, shown->GetTitleText());

    // "Clear History/Laps" refills every timer's laps.
    hooks.dialog = [](CDialog& d) {
        if (dynamic_cast<CClearDataDlg*>(&d))
            d.GetDlgItemAs<CButton>(IDOK)->Click();
    };
    program.Ribbon(ID_BUTTON_CLEARDATA);
    ASSERT_TRUE(shown->Model().GetRecords().empty());
    paneShows("Clear History/Laps");
}

// A click on another tab of the lists pane, with a note being typed in the
// laps pane, keeps the current window: the history tab shows, the keys still
// reach that timer, and coming back to the laps shows its note.
TEST_F(TimerKeysTest, AnotherListsTabKeepsTheCurrentWindow)
{
    Program& program = *m_program;
    CTimerWnd* first = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* shown = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(first && shown);
    Program::ClickDisplay(shown);
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), shown);
    QWidget* newNote = program.LapsButton(CListCommands::kNewNoteId);
    ASSERT_NE(newNote, nullptr);
    Program::Click(newNote);
    CLapContainer* laps = GetLapContainer();
    CCommandsWndEntry* noteField = laps->GetStrip().GetNoteEdit();
    ASSERT_TRUE(noteField && noteField->m_pControl);
    ASSERT_TRUE(noteField->m_pControl->isAncestorOf(QApplication::focusWidget()) ||
                noteField->m_pControl.get() == QApplication::focusWidget());
    Program::Type(QStringLiteral("pH 7.4"));

    ASSERT_TRUE(program.ShowTab(GetHistoryContainer()));
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), shown);
    EXPECT_EQ(LapRecords(first, LAP_KIND_NOTE) + LapRecords(first), 0);
    Program::Key(Qt::Key_Space);
    EXPECT_EQ(LapRecords(shown), 1) << "Space takes a lap of the current timer";
    EXPECT_EQ(LapRecords(first), 0);

    ASSERT_TRUE(program.ShowTab(laps));
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), shown);
    ASSERT_NE(laps->GetCurrentLapList(), nullptr);
    EXPECT_EQ(laps->GetCurrentLapList()->GetTimer(), shown);
    ASSERT_EQ(LapRecords(shown, LAP_KIND_NOTE), 1);
    EXPECT_EQ(shown->Model().GetRecords().front()->m_strNote, QStringLiteral("pH 7.4"));
}

// Laps cleared with "Clear History/Laps" while the sheet history is kept
// leave the sheet modified, so that closing it offers to save the clearing;
// saved, the sheet opens without them.
TEST_F(TimerKeysTest, LapsClearedByClearDataAreKept)
{
    const QString path = TestSupport::ScratchDir() + "/laps-cleared.kest";
    {
        Program& program = *m_program;
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        Program::ClickDisplay(t);
        Program::Key(Qt::Key_P);
        clock.AdvanceMs(1000);
        Program::Key(Qt::Key_Space);
        ASSERT_EQ(LapRecords(t), 1);
        CDocument* sheet = program.ActiveSheet()->GetSheetDocument();
        ASSERT_TRUE(sheet->OnSaveDocument(path));
        ASSERT_FALSE(sheet->IsModified());

        // The history box unticked, the laps box left ticked.
        hooks.dialog = [](CDialog& d) {
            if (dynamic_cast<CClearDataDlg*>(&d)) {
                d.GetDlgItemAs<CButton>(IDC_CLEAR_HISTORY)->Click();
                d.GetDlgItemAs<CButton>(IDOK)->Click();
            }
        };
        program.Ribbon(ID_BUTTON_CLEARDATA);
        ASSERT_TRUE(t->Model().GetRecords().empty());
        EXPECT_TRUE(sheet->IsModified());
        ASSERT_TRUE(sheet->OnSaveDocument(path));
    }
    const std::vector<CBaseWnd*> windows = WindowsReopened(path);
    ASSERT_EQ(windows.size(), 1u);
    auto* reopened = dynamic_cast<CTimerWnd*>(windows[0]);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(LapRecords(reopened), 0);
}

// Play of a count-up gives the settings bar its start time at once, so that
// "Start at Specified Time" starts from it, not from when the timer was made.
TEST_F(TimerKeysTest, CountUpBarShowsTheStartOfEachPlay)
{
    Program& program = *m_program;
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    auto* bar = program.ShownBar<CCountUpBar>();
    ASSERT_NE(bar, nullptr);
    clock.AdvanceMs(3600 * 1000 + 300);
    Program::Click(t->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(t->Model().GetStartTime(), CMsTime(kT0 + 3600, 300));
    EXPECT_EQ(bar->DatePanel().GetStartTime(), CMsTime(kT0 + 3600, 300));

    clock.AdvanceMs(60000);
    Program::Click(bar->DatePanel().GetDlgItem(ID_COUNTUP_START_SPECIFIED));
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    EXPECT_EQ(t->Model().GetStartTime(), CMsTime(kT0 + 3600, 300));
}

// The alert flash lies under the display's texts: at its strongest the
// digits still show in their own colour.
TEST_F(TimerKeysTest, AlertFlashLeavesTheDigitsReadable)
{
    Program& program = *m_program;
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Short", 1)});
    Program::Click(t->GetDlgItem(ID_TIMER_PLAY));
    clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return t->IsAlerted(); }));
    // The flash pulses on its own timer: judge each painted frame as it comes,
    // until one shows the flash strong, and ask that its digits show too.
    const CRect d = t->DisplayRect();
    const QRgb value = KitQColor(kTimerColourValue).rgb();
    int digits = 0, red = 0;
    ASSERT_TRUE(WaitFor([&] {
        if (t->Model().GetFlashAlpha() < 150)
            return false;
        t->RedrawWindow();
        const QImage& frame = t->Frame();
        digits = red = 0;
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x) {
                const QRgb p = frame.pixel(x, y);
                digits += (p & 0xFFFFFF) == (value & 0xFFFFFF) ? 1 : 0;
                red += qRed(p) > qGreen(p) + 60 ? 1 : 0;
            }
        return red > d.Width() * d.Height() / 3;
    })) << "a strong flash is painted";
    EXPECT_GT(digits, 20) << "the digits keep their colour";
    t->EndAlert();
}

// An emptied hour field of the alarm bar takes its last value back when it
// loses the focus: the alarm keeps its time and its state.
TEST_F(TimerKeysTest, EmptiedAlarmHourFieldKeepsTheAlarm)
{
    Program& program = *m_program;
    CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    const CMsTime at = CMsTime::Now() + CMsTimeSpan(2 * 3600, 0);
    alarm->Model().SetAlarm(at, nullptr);
    auto* bar = program.ShownBar<CAlarmBar>();
    ASSERT_NE(bar, nullptr);
    bar->LoadFromTimer(alarm);
    ASSERT_EQ(alarm->Model().GetState(), TIMER_PLAYING);
    const CMsTime alarmTime = alarm->Model().GetAlarmTime();

    CTimeSelectorWnd& time = bar->DatePanel().TimeSelector();
    const QString hour = time.m_hour.GetWindowText();
    Program::Click(time.m_hour.GetLineEdit());
    ASSERT_EQ(Program::Focus(), &time.m_hour);
    Program::Key(Qt::Key_A, Qt::ControlModifier);
    Program::Key(Qt::Key_Backspace);
    ASSERT_EQ(time.m_hour.GetWindowText(), "");
    Program::Click(time.m_minute.GetLineEdit());
    ASSERT_EQ(Program::Focus(), &time.m_minute);
    EXPECT_EQ(time.m_hour.GetWindowText(), hour);
    EXPECT_EQ(alarm->Model().GetAlarmTime(), alarmTime);
    EXPECT_EQ(alarm->Model().GetState(), TIMER_PLAYING);
}

// A click on the ribbon or a command key leaves the focus in the field being
// typed in; the command takes the value the field shows: Play starts the
// step typed, and a save (Ctrl+S, the ribbon's Save) writes the count and
// the alarm time typed, leaving the sheet unchanged after it.
TEST_F(TimerKeysTest, CommandsTakeTheValueBeingTyped)
{
    const QString path = TestSupport::ScratchDir() + "/typed-values.kest";
    QFile::remove(path);
    int typedMinute = 0;
    {
        Program& program = *m_program;
        program.Frame()->resize(1900, 1000); // wide enough that the ribbon folds no panel
        CTimerWnd* countDown = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
        CAdvCounterWnd* counter = AddCounter();
        ASSERT_TRUE(countDown && alarm && counter);
        CDocument* sheet = program.ActiveSheet()->GetSheetDocument();
        ASSERT_TRUE(sheet->OnSaveDocument(path));
        sheet->SetPathName(path, false);
        const auto ribbonClick = [&](unsigned id) {
            CRibbonElement* e = program.Frame()->GetRibbonBar()->FindByID(id);
            ASSERT_TRUE(e && e->Control() && e->Control()->isVisible()) << id;
            program.Frame()->GetRibbonBar()->UpdateStates(); // as the program's idle pass does
            ASSERT_TRUE(e->Control()->isEnabled()) << id;
            Program::Click(e->Control());
        };
        const auto typeInto = [](CCustomRichEditCtrl* field, const QString& text) {
            Program::Click(field->GetLineEdit());
            ASSERT_EQ(Program::Focus(), field);
            Program::Key(Qt::Key_A, Qt::ControlModifier);
            Program::Type(text);
        };

        // The step's minutes typed, then the ribbon's Play.
        CCustomRichEditCtrl* minutes = program.FirstStepMinutes(countDown);
        ASSERT_NE(minutes, nullptr);
        typeInto(minutes, "2");
        ribbonClick(ID_BUTTON_PLAY);
        EXPECT_EQ(countDown->Model().GetState(), TIMER_PLAYING);
        EXPECT_EQ(countDown->Model().GetDuration().seconds, 120) << "the step typed";
        EXPECT_EQ(Program::Focus(), minutes) << "the focus stays where the user typed";

        // The count typed, then Ctrl+S.
        auto* count = dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_COUNT));
        ASSERT_NE(count, nullptr);
        typeInto(count, "7");
        Program::Key(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(counter->Model().GetLapCount(u' '), 7) << "taken before the save";
        TestSupport::DeliverPosted();
        EXPECT_FALSE(sheet->IsModified()) << "Ctrl+S wrote the count typed";
        EXPECT_EQ(Program::Focus(), count);

        // The alarm's minute typed, then the ribbon's Save.
        Program::ClickDisplay(alarm);
        CAlarmBar* alarmBar = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (alarmBar = program.ShownBar<CAlarmBar>()) != nullptr; }));
        CTimeSelectorWnd& time = alarmBar->DatePanel().TimeSelector();
        typedMinute = (time.m_minute.GetWindowText().toInt() + 7) % 60;
        typeInto(&time.m_minute, QString::number(typedMinute));
        ribbonClick(ID_FILE_SAVE);
        TestSupport::DeliverPosted();
        EXPECT_FALSE(sheet->IsModified()) << "the ribbon's Save wrote the minute typed";
    }
    const std::vector<CBaseWnd*> windows = WindowsReopened(path);
    ASSERT_EQ(windows.size(), 3u);
    auto* alarm = dynamic_cast<CTimerWnd*>(windows[1]);
    auto* counter = dynamic_cast<CAdvCounterWnd*>(windows[2]);
    ASSERT_TRUE(alarm && counter);
    CivilDate date;
    int hour = 0, minute = 0, second = 0;
    ASSERT_TRUE(LocalDateOf(alarm->Model().GetAlarmTime().seconds, date, hour, minute, second));
    EXPECT_EQ(minute, typedMinute);
    EXPECT_EQ(counter->Model().GetLapCount(u' '), 7);
}

// A close (the sheet's tab, the main window's close button) leaves the focus
// in the field being typed in: the value typed makes the sheet modified, so
// the close offers to save it, and "Yes" writes it.
TEST_F(TimerKeysTest, ClosingOffersToSaveTheStepBeingTyped)
{
    const QString path = TestSupport::ScratchDir() + "/typed-at-close.kest";
    QFile::remove(path);
    const auto typeMinutes = [](Program& program, CTimerWnd* countDown, const QString& text) {
        ASSERT_TRUE(program.Show());
        CCustomRichEditCtrl* minutes = program.FirstStepMinutes(countDown);
        ASSERT_NE(minutes, nullptr);
        Program::Click(minutes->GetLineEdit());
        ASSERT_EQ(Program::Focus(), minutes);
        Program::Key(Qt::Key_A, Qt::ControlModifier);
        Program::Type(text);
    };
    const auto openedMinutes = [&](Program& program) {
        CDocument* doc = program.App().OpenDocumentFile(path);
        const auto& windows = program.ActiveSheet()->Collection().GetWindows();
        auto* countDown = doc && windows.size() == 1 ? dynamic_cast<CTimerWnd*>(windows[0]) : nullptr;
        const CCountDownEntry* step = countDown ? countDown->Model().GetSequence().GetFirst() : nullptr;
        return std::make_pair(countDown, step ? step->step.m_nMinutes : -1);
    };

    // The sheet's tab closed.
    Program& program = *m_program;
    CTimerWnd* countDown = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(countDown, nullptr);
    CDocument* sheet = program.ActiveSheet()->GetSheetDocument();
    ASSERT_TRUE(sheet->OnSaveDocument(path));
    sheet->SetPathName(path, false);
    ASSERT_FALSE(sheet->IsModified());
    ASSERT_NO_FATAL_FAILURE(typeMinutes(program, countDown, "2"));
    hooks.answers = {IDYES};
    auto* tabs = program.Frame()->findChild<QTabWidget*>(QStringLiteral("FrameTabs"));
    ASSERT_NE(tabs, nullptr);
    QWidget* closeTab = tabs->tabBar()->tabButton(tabs->currentIndex(), QTabBar::RightSide);
    if (!closeTab)
        closeTab = tabs->tabBar()->tabButton(tabs->currentIndex(), QTabBar::LeftSide);
    ASSERT_TRUE(closeTab && closeTab->isVisible());
    Program::Click(closeTab);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr; }));
    ASSERT_EQ(hooks.boxes.size(), 1);
    EXPECT_TRUE(hooks.boxes[0].startsWith(QStringLiteral("Save changes to"))) << hooks.boxes[0].toStdString();
    auto [opened, minutes] = openedMinutes(program);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(minutes, 2) << "the minutes typed before the tab was closed";

    // The main window closed.
    ASSERT_NO_FATAL_FAILURE(typeMinutes(program, opened, "3"));
    hooks.boxes.clear();
    hooks.answers = {IDYES};
    program.Frame()->close();
    ASSERT_TRUE(WaitFor([&] { return !program.Frame() || !program.Frame()->IsWindow(); }));
    ASSERT_EQ(hooks.boxes.size(), 1);
    EXPECT_TRUE(hooks.boxes[0].startsWith(QStringLiteral("Save changes to"))) << hooks.boxes[0].toStdString();
    m_program.reset();
    Program again;
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(openedMinutes(again).second, 3) << "the minutes typed before the main window was closed";
}

// A start time being typed for one count-up, with the focus still in its
// field, goes to that count-up when the user chooses another: as an alarm's
// time does, and as leaving the field would take it.
TEST_F(TimerKeysTest, CountUpStartTypedStaysWithItsTimer)
{
    Program& program = *m_program;
    CTimerWnd* first = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* second = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(first && second);
    Program::ClickDisplay(first);
    CCountUpBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (bar = program.ShownBar<CCountUpBar>()) && bar->GetTargetWnd() == first; }));
    const CMsTime secondStart = second->Model().GetStartTime();
    CUpDownNumberEdit& minuteField = bar->DatePanel().TimeSelector().m_minute;
    const int typedMinute = (minuteField.GetWindowText().toInt() + 7) % 60;
    Program::Click(minuteField.GetLineEdit());
    ASSERT_EQ(Program::Focus(), &minuteField);
    Program::Key(Qt::Key_A, Qt::ControlModifier);
    Program::Type(QString::number(typedMinute));

    Program::ClickDisplay(second);
    ASSERT_TRUE(WaitFor([&] { return bar->GetTargetWnd() == second; }));
    TestSupport::DeliverPosted();
    CivilDate date;
    int hour = 0, minute = 0, sec = 0;
    ASSERT_TRUE(LocalDateOf(first->Model().GetStartTime().seconds, date, hour, minute, sec));
    EXPECT_EQ(minute, typedMinute) << "the first count-up took the minute typed for it";
    EXPECT_EQ(second->Model().GetStartTime(), secondStart) << "the second one kept its own";
}

} // namespace TimerKeysTestFile
