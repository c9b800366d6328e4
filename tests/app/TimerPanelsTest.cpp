// The timers' settings panels as the user reaches them from the settings
// pane and the window menu: the count-down step rows, the counter and alarm
// bars, "Alerts...", the lap settings dialog and the popped window.
#include "controls/BarBaseWnd.h"
#include "controls/ControlHost.h"
#include "controls/ToolTipCtrl.h"
#include "controls/RichEditCtrl.h"
#include "controls/UpDownEdit.h"
#include "foundation/ColourTable.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/ClockChangeWatcher.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "timers/AlarmPanels.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/AdvCounterWnd.h"
#include "timers/CountDownPanels.h"
#include "timers/CounterBars.h"
#include "timers/CountUpDateWnd.h"
#include "timers/HistoryContainer.h"
#include "timers/LapContainer.h"
#include "timers/LapSettingsExDlg.h"
#include "timers/PoppedWindowAdapter.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QScreen>
#include <QLineEdit>
#include <QDir>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "../alerts/AlertsUiFixture.h"
#include "CaretPicture.h"
#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace TimerPanelsTestFile {

using TestSupport::WaitFor;

namespace {

class Program : public AppProgram {
public:
    // Started, with the main window shown.
    bool Open()
    {
        if (!Started())
            return false;
        Frame()->ShowWindow(SW_SHOW);
        return true;
    }
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
    CPoppedWnd* Popped() const
    {
        auto* adapter = ActiveSheet() ? dynamic_cast<CSheetPoppedWindow*>(ActiveSheet()->GetPoppedWindow()) : nullptr;
        return adapter ? &adapter->Window() : nullptr;
    }
    template <class Bar>
    Bar* ShownBar() const
    {
        return dynamic_cast<Bar*>(Frame()->GetSettingsPane()->GetShownBar());
    }
    // A new count-down and the settings pane's bar once it shows its steps;
    // nullptr when it never does.
    CCountDownBar* AddCountDown(CTimerWnd*& timer)
    {
        timer = AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        CCountDownBar* bar = nullptr;
        const bool shown = timer && TestSupport::WaitFor([&] {
                               bar = ShownBar<CCountDownBar>();
                               return bar && bar->DurationPanel().Timer() == timer && bar->isVisible();
                           });
        return shown ? bar : nullptr;
    }
    // A new alarm and its settings bar, shown for it in the settings pane.
    CAlarmBar* AddAlarm(CTimerWnd*& timer)
    {
        timer = AddTimer(ID_BUTTON_ADDALARM);
        CAlarmBar* bar = nullptr;
        const bool shown = timer && TestSupport::WaitFor([&] {
                               bar = ShownBar<CAlarmBar>();
                               return bar && bar->GetTargetWnd() == timer && bar->isVisible();
                           });
        return shown ? bar : nullptr;
    }
    // A new count-down's step panel in the settings pane, with `rows` rows
    // standing at their places; nullptr when the panel never shows.
    CCountDownDurationCtrl* StepPanel(CTimerWnd*& timer, size_t rows)
    {
        CCountDownBar* bar = AddCountDown(timer);
        if (!bar)
            return nullptr;
        CCountDownDurationCtrl& panel = bar->DurationPanel();
        while (panel.Rows().size() < rows)
            QTest::mouseClick(panel.GetDlgItem(IDC_DURATION_ADD), Qt::LeftButton);
        return TestSupport::WaitFor([&] { return !panel.Animator().IsRunning(); }) ? &panel : nullptr;
    }
    // A new count-up and the laps pane once it shows the timer's laps;
    // nullptr when it never does.
    CLapContainer* LapsOfNewCountUp(CTimerWnd*& timer)
    {
        timer = AddTimer(ID_BUTTON_ADDCOUNTUP);
        CLapContainer* laps = GetLapContainer();
        const bool shown =
            timer && laps && TestSupport::WaitFor([&] { return laps->GetInfoList().GetTimer() == timer; });
        return shown ? laps : nullptr;
    }
};

QString PanelPicture(const QString& name)
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class TimerPanelsTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-panels")};
};

// The alert settings dialog's sound list, play count and "play count" choice
// (its header clashes with the ribbon's ids).
constexpr int kAlertSoundList = 1027;
constexpr int kAlertSoundCount = 1036;
constexpr int kAlertSoundCustom = 1040;
constexpr int kAlertFlashWhileSound = 1123;
constexpr int kAlertFlashCustom = 1124;
constexpr int kAlertFlashCount = 1125;
constexpr int kAlertPopUp = 1086;
constexpr int kAlertUseCustom = 1045;
constexpr int kAlertEditDefaults = 1046;

QWidget* Focused() { return QApplication::focusWidget(); }
// The focus is on the field or its input line.
bool HasFocus(const QWidget* field)
{
    QWidget* f = Focused();
    return f && field && (f == field || field->isAncestorOf(f));
}

// A program shown with a new alarm whose bar the settings pane shows; the
// message boxes answered, the dialogs left to run their own loops.
struct ShownAlarm {
    UiHooks hooks;
    bool hooked = (SetDialogHook({}), ClearEarlierQuit(), true);
    Program program;
    CTimerWnd* alarm = nullptr;
    CAlarmBar* bar = program.Open() && program.ShowActive() ? program.AddAlarm(alarm) : nullptr;
};

// A dialog put in front, as the window manager puts it, so that keys reach it.
bool InFront(QWidget* dialog)
{
    QApplication::setActiveWindow(dialog);
    return QTest::qWaitForWindowActive(dialog);
}

// A dialog's field clicked into and its text selected, with `text` typed
// over it (an empty text leaves it selected).
void TypeOver(CDialog* d, int id, const QString& text)
{
    QWidget* field = d->GetDlgItem(id);
    QWidget* line = field->focusProxy() ? field->focusProxy() : field;
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, text);
}

} // namespace

// The step rows follow the ribbon's Show Milliseconds, mark the current step
// as Next moves it, keep Tab within a row, and the loop box frees Next.
TEST_F(TimerPanelsTest, StepRowsFollowTheTimer)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CCountDownBar* bar = program.AddCountDown(t);
    ASSERT_NE(bar, nullptr);
    CCountDownDurationCtrl& panel = bar->DurationPanel();
    while (panel.Rows().size() < 2)
        QTest::mouseClick(panel.GetDlgItem(IDC_DURATION_ADD), Qt::LeftButton);
    CCountDownInfoCtrl* first = panel.Rows()[0];
    CCountDownInfoCtrl* second = panel.Rows()[1];

    // Number fields take colours 8 and 9.
    auto* days = dynamic_cast<CUpDownNumberEdit*>(first->Field(IDC_STEP_DAYS));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->GetUnfocusedColour(), 8);
    EXPECT_EQ(days->GetFocusedColour(), 9);

    // Show Milliseconds off: no tenths, the four fields widen from 35 to 46.
    ASSERT_TRUE(t->ShowsMilliseconds());
    EXPECT_TRUE(first->Field(IDC_STEP_TENTHS)->isVisible());
    EXPECT_EQ(days->width(), 35);
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWMS, 0);
    ASSERT_FALSE(t->ShowsMilliseconds());
    for (CCountDownInfoCtrl* row : {first, second}) {
        EXPECT_FALSE(row->Field(IDC_STEP_TENTHS)->isVisible());
        for (UINT id : {IDC_STEP_DAYS, IDC_STEP_HOURS, IDC_STEP_MINUTES, IDC_STEP_SECONDS})
            EXPECT_EQ(row->Field(id)->width(), 46) << id;
    }
    // The count-down bar picture, milliseconds off.
    bar->RecalcLayout();
    TestSupport::DeliverPosted();
    const QImage shot = bar->grab().toImage();
    ASSERT_TRUE(shot.save(PanelPicture(QStringLiteral("countdown-bar-no-ms.png"))));
    EXPECT_EQ(shot.width(), bar->width());

    // The current step's row is marked; Next moves the mark and repaints.
    const auto rowColour = [](CCountDownInfoCtrl* row) { return row->grab().toImage().pixelColor(3, 100); };
    EXPECT_EQ(rowColour(first), KitQColor(28));
    EXPECT_EQ(rowColour(second), KitQColor(27));
    t->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return HasFocus(t); }));
    TestSupport::RunEventsFor(100); // the focus's own repaints pass
    PaintCounter secondPaints(second);
    QTest::keyClick(Focused(), Qt::Key_Right);
    ASSERT_EQ(t->Model().GetSequence().GetCurrent(), second->Entry());
    ASSERT_TRUE(WaitFor([&] { return secondPaints.paints > 0; }));
    EXPECT_EQ(rowColour(second), KitQColor(28));
    EXPECT_EQ(rowColour(first), KitQColor(27));

    // At the last cycle of the last step Next is off until the loop box is ticked.
    auto* next = dynamic_cast<CCustomButton*>(t->GetDlgItem(ID_TIMER_NEXT));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetState(), CCustomButton::Disabled);
    QTest::mouseClick(&panel.LoopBox(), Qt::LeftButton, {}, QPoint(6, 9));
    ASSERT_TRUE(t->Model().GetSequence().GetLoop());
    EXPECT_NE(next->GetState(), CCustomButton::Disabled);

    // Tab goes through the row's fields (tenths hidden, so skipped), past the
    // last one on out of the row; Shift+Tab comes back.
    QWidget* title = second->Field(IDC_STEP_TITLE);
    QTest::mouseClick(static_cast<CCustomRichEditCtrl*>(title)->GetLineEdit(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return HasFocus(title); }));
    const UINT order[] = {IDC_STEP_DAYS, IDC_STEP_HOURS, IDC_STEP_MINUTES, IDC_STEP_SECONDS, IDC_STEP_CYCLES};
    for (UINT id : order) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_TRUE(HasFocus(second->Field(id))) << id;
    }
    QTest::keyClick(Focused(), Qt::Key_Tab);
    for (UINT id : order)
        EXPECT_FALSE(HasFocus(second->Field(id))) << id;
    EXPECT_FALSE(HasFocus(title));
    QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(HasFocus(second->Field(IDC_STEP_CYCLES)));
}

// The loop box is as wide as its label: a click past the label is no click
// on the box. A closed timer takes its step rows with it.
TEST_F(TimerPanelsTest, StepPanelLoopBoxAndClosedTimer)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CCountDownBar* bar = program.AddCountDown(t);
    ASSERT_NE(bar, nullptr);
    CCountDownDurationCtrl& panel = bar->DurationPanel();
    CStandardCheckBox& loop = panel.LoopBox();
    const QPoint past = loop.mapTo(&panel, QPoint(165, loop.height() / 2));
    QWidget* under = panel.childAt(past);
    QTest::mouseClick(under ? under : &panel, Qt::LeftButton, {}, under ? under->mapFrom(&panel, past) : past);
    EXPECT_FALSE(t->Model().GetSequence().GetLoop());
    QTest::mouseClick(&loop, Qt::LeftButton, {}, QPoint(6, loop.height() / 2));
    EXPECT_TRUE(t->Model().GetSequence().GetLoop());
    const int addTop = panel.GetDlgItem(IDC_DURATION_ADD)->y();
    EXPECT_EQ(addTop, loop.y() + loop.height() + 7);

    while (panel.Rows().size() < 2)
        QTest::mouseClick(panel.GetDlgItem(IDC_DURATION_ADD), Qt::LeftButton);
    QPointer<CCountDownInfoCtrl> row = panel.Rows()[0];
    QPointer<CTimerWnd> closing = t;
    QTest::mouseClick(t->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_TRUE(panel.Rows().empty());
    EXPECT_EQ(panel.Timer(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return row.isNull(); }));
}

// A step row's drag moves reach the panel through the message queue. Moves
// still on their way when more come, or when the button is released, all
// count, so the row lands under the pointer; a move still on its way when
// its row goes (the timer closed mid-drag) is dropped when it arrives.
TEST_F(TimerPanelsTest, StepRowDragMovesArriveQueued)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CCountDownDurationCtrl* stepPanel = program.StepPanel(t, 3);
    ASSERT_NE(stepPanel, nullptr);
    CCountDownDurationCtrl& panel = *stepPanel;
    const auto rowTop = [&](CCountDownInfoCtrl* row) { return row->mapTo(&panel, QPoint(0, 0)).y(); };
    const int top = panel.GetRowsTop();
    CCountDownInfoCtrl* first = panel.Rows()[0];
    CCountDownEntry* entry = first->Entry();
    ASSERT_EQ(rowTop(first), top);
    QCursor::setPos(first->mapToGlobal(QPoint(200, 40))); // inside the bar: no scrolling

    // Two moves before either arrives: 50 px, then 50 px more.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(200, 40));
    QTest::mouseMove(first, QPoint(200, 90));
    QTest::mouseMove(first, QPoint(200, 140));
    EXPECT_EQ(rowTop(first), top) << "moved before its move arrived";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rowTop(first), top + 100);
    EXPECT_EQ(entry->step.m_nIndex, 1); // 100 / 162 = 0, remainder 100 > 81
    // 150 px more and the release before that move arrives: 250 px in all.
    QTest::mouseMove(first, QPoint(200, 190));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(200, 190));
    EXPECT_EQ(entry->step.m_nIndex, 2);
    EXPECT_EQ(panel.Rows()[2], first);
    TestSupport::DeliverPosted(); // the late move changes nothing any more
    ASSERT_TRUE(WaitFor([&] { return !panel.Animator().IsRunning(); }));
    EXPECT_EQ(rowTop(first), top + 2 * STEP_ROW_PITCH);
    EXPECT_EQ(t->Model().GetSequence().GetAt(2), entry);

    // The timer closes with a row's move on its way (Ctrl+W during the drag).
    QPointer<CCountDownInfoCtrl> dragged = panel.Rows()[0];
    QTest::mousePress(dragged, Qt::LeftButton, {}, QPoint(200, 40));
    QTest::mouseMove(dragged, QPoint(200, 140));
    QPointer<CTimerWnd> closing = t;
    program.Command(ID_CLOSE_CURRENT_WINDOW);
    ASSERT_TRUE(panel.Rows().empty()) << "closed with the move still on its way";
    ASSERT_TRUE(WaitFor([&] { return closing.isNull() && dragged.isNull(); }, 5000));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(panel.Timer(), nullptr);
}

// A counter with an alarm stacks Counter Options, Alarm Date & Time and the
// notifications, and leaves no panel lying outside the stack.
TEST_F(TimerPanelsTest, AlarmCounterBarStacksItsNotificationPanel)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* counter = program.AddTimer(ID_BUTTON_ADDCOUNTER);
    ASSERT_NE(counter, nullptr);
    CWnd* kindButton = counter->GetDlgItem(ID_COUNTER_KIND_ALARM);
    ASSERT_NE(kindButton, nullptr);
    // The kind buttons show in the full view.
    ASSERT_TRUE(WaitFor([&] { return counter->GetExpandButton() && counter->GetExpandButton()->isVisible(); }));
    QTest::mouseClick(counter->GetExpandButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return kindButton->isVisible() && kindButton->width() > 0; }));
    QTest::mouseClick(kindButton, Qt::LeftButton);
    ASSERT_EQ(counter->GetWndKind(), KIND_ALARM);
    CAlarmCounterBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = program.ShownBar<CAlarmCounterBar>();
        return bar && bar->GetTargetWnd() == counter && bar->isVisible();
    }));
    bar->RecalcLayout();
    const auto& panels = bar->Panels();
    ASSERT_EQ(panels.size(), 3u);
    auto* options = dynamic_cast<CCounterOptionsWnd*>(panels[0]);
    auto* notify = dynamic_cast<CTimerNotifyWnd*>(panels[2]);
    ASSERT_NE(options, nullptr);
    EXPECT_NE(dynamic_cast<CAlarmDateWnd*>(panels[1]), nullptr);
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->GetTimer(), static_cast<INotifierOwner*>(counter));
    EXPECT_GE(notify->y(), panels[1]->y() + panels[1]->height());
    // Every shown panel of the bar is one of its stack.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* panel = dynamic_cast<CKestrumWnd*>(child);
        if (panel && child->isVisible()) {
            EXPECT_NE(std::find(panels.begin(), panels.end(), panel), panels.end()) << panel->GetTitle().toStdString();
        }
    }
    const QImage shot = bar->grab().toImage();
    ASSERT_TRUE(shot.save(PanelPicture(QStringLiteral("alarm-counter-bar.png"))));
    // The notifications panel shows in the picture below the date panel.
    EXPECT_GE(shot.height(), notify->y() + 20);

    // An options panel that hides its first box shows the second in its place.
    const int lockTop = options->LockBox().y();
    options->SetHidden(true, false);
    EXPECT_FALSE(options->LockBox().isVisible());
    EXPECT_EQ(options->ReverseBox().y(), lockTop);
    EXPECT_EQ(options->height(), options->ReverseBox().y() + options->ReverseBox().height() + 10);
    options->SetHidden(false, false);
    EXPECT_GT(options->ReverseBox().y(), lockTop);
}

// The Counter Options panel of a counter without a timer shows the options
// of the counter it serves: the boxes of a new counter are its own, not those
// ticked on the counter before, a box clicked there changes only what it
// says, and the first counter made current again shows its boxes again.
TEST_F(TimerPanelsTest, CounterOptionsFollowTheCurrentCounter)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    auto shownFor = [&](CTimerWnd* counter) -> CCounterOptionsWnd* {
        CNoTimerCounterBar* bar = nullptr;
        const bool shown = WaitFor([&] {
            bar = program.ShownBar<CNoTimerCounterBar>();
            return bar && bar->GetTargetWnd() == counter && bar->isVisible();
        });
        return shown && !bar->Panels().empty() ? dynamic_cast<CCounterOptionsWnd*>(bar->Panels().front()) : nullptr;
    };
    auto* reversed = dynamic_cast<CAdvCounterWnd*>(program.AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(reversed, nullptr);
    CCounterOptionsWnd* options = shownFor(reversed);
    ASSERT_NE(options, nullptr);
    QTest::mouseClick(&options->ReverseBox(), Qt::LeftButton);
    ASSERT_TRUE(reversed->Model().ReversesLapKeys());

    auto* plain = dynamic_cast<CAdvCounterWnd*>(program.AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(shownFor(plain), options);
    EXPECT_FALSE(options->ReverseBox().GetCheck());
    EXPECT_FALSE(options->LockBox().GetCheck());
    QTest::mouseClick(&options->LockBox(), Qt::LeftButton);
    EXPECT_TRUE(plain->Model().LocksLapKeys());
    EXPECT_FALSE(plain->Model().ReversesLapKeys());

    QTest::mouseClick(reversed->GetTitleField()->GetLineEdit(), Qt::LeftButton);
    ASSERT_EQ(shownFor(reversed), options);
    EXPECT_TRUE(options->ReverseBox().GetCheck());
    EXPECT_FALSE(options->LockBox().GetCheck());
}

namespace {
// The time fields of the alarm or count-up panel that the settings pane shows
// for `t`, once they show.
template <class Program>
CTimeSelectorWnd* ShownTimeSelector(Program& program, CTimerWnd* t)
{
    CTimeSelectorWnd* selector = nullptr;
    if (auto* alarm = program.template ShownBar<CAlarmBar>(); alarm && alarm->GetTargetWnd() == t)
        selector = &alarm->DatePanel().TimeSelector();
    if (auto* up = program.template ShownBar<CCountUpBar>(); up && up->GetTargetWnd() == t)
        selector = &up->DatePanel().TimeSelector();
    return selector && selector->isVisible() ? selector : nullptr;
}
} // namespace

// Tab and Shift+Tab go through the time fields of the alarm and count-up
// panels in order; past the last one the keyboard goes on through the main
// window's round (never back into the sheet), and Shift+Tab comes back.
TEST_F(TimerPanelsTest, TimePanelsTakeTabThroughTheirFieldsAndOn)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    for (UINT command : {ID_BUTTON_ADDALARM, ID_BUTTON_ADDCOUNTUP}) {
        SCOPED_TRACE(command);
        CTimerWnd* t = program.AddTimer(command);
        ASSERT_NE(t, nullptr);
        CTimeSelectorWnd* selector = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (selector = ShownTimeSelector(program, t)) != nullptr; }));
        std::vector<CWnd*> shown;
        for (CWnd* f : std::initializer_list<CWnd*>{&selector->m_hour, &selector->m_minute, &selector->m_second,
                                                    &selector->m_tenths, &selector->m_ampm})
            if (f->isVisible())
                shown.push_back(f);
        ASSERT_GE(shown.size(), 3u);
        QTest::mouseClick(selector->m_hour.GetLineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&selector->m_hour); }));
        for (size_t i = 1; i < shown.size(); ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            ASSERT_TRUE(HasFocus(shown[i])) << i;
        }
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](CWnd* f) { return HasFocus(f); }));
        EXPECT_FALSE(program.ActiveSheet()->isAncestorOf(Focused()));
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(HasFocus(shown.back()));
    }
}

// Tab goes through every control of a timer's settings bar, panel by panel
// as they stand: the calendar, the weekdays and the time fields, the
// count-up's two start buttons, the alarm's "Alerts...", a counter's options
// before its timer's panels, the count-down's loop box, "Add Step" and each
// step row's fields, boxes and buttons. Shift+Tab walks back; past the last
// control the keyboard goes on out of the bar and Shift+Tab comes back. A
// button reached so is pressed by Enter; Space given to the current timer
// as its lap key does not press the button as well.
TEST_F(TimerPanelsTest, TabReachesEveryControlOfTheSettingsBars)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    const auto timeFields = [](CTimeSelectorWnd& t) {
        std::vector<QWidget*> fields;
        for (CWnd* f : std::initializer_list<CWnd*>{&t.m_hour, &t.m_minute, &t.m_second, &t.m_tenths, &t.m_ampm})
            if (f->isVisible())
                fields.push_back(f);
        return fields;
    };
    const auto weekdays = [](CAlarmDateWnd& panel) {
        std::vector<QWidget*> boxes;
        for (int weekday : {1, 2, 3, 4, 5, 6, 0})
            boxes.push_back(&panel.Box(weekday));
        return boxes;
    };
    // Walks from `start` back to the first control and on to the last.
    const auto walk = [&](CBarBaseWnd* bar, QWidget* start, const std::vector<QWidget*>& controls) {
        // Every control the bar shows is one of them.
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            const bool control = dynamic_cast<CStandardButton*>(w) || dynamic_cast<CCustomRichEditCtrl*>(w) ||
                                 dynamic_cast<CInfoWndCal*>(w);
            if (control && w->isVisible() && w->isEnabled()) {
                EXPECT_NE(std::find(controls.begin(), controls.end(), w), controls.end())
                    << w->metaObject()->className() << " " << dynamic_cast<CWnd*>(w)->GetWindowText().toStdString()
                    << " is left out";
            }
        }
        const auto at = std::find(controls.begin(), controls.end(), start);
        ASSERT_NE(at, controls.end());
        auto* line = start->findChild<QLineEdit*>();
        QTest::mouseClick(line ? static_cast<QWidget*>(line) : start, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(start); }));
        for (auto i = at - controls.begin(); i > 0; --i) {
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_TRUE(HasFocus(controls[size_t(i - 1)]))
                << "Shift+Tab to control " << i - 1 << ", focus on "
                << (Focused() ? Focused()->metaObject()->className() : "nothing") << " "
                << (dynamic_cast<CWnd*>(Focused()) ? dynamic_cast<CWnd*>(Focused())->GetWindowText().toStdString()
                                                   : std::string());
        }
        for (size_t i = 1; i < controls.size(); ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            ASSERT_TRUE(HasFocus(controls[i])) << "Tab to control " << i << ", focus on "
                                               << (Focused() ? Focused()->metaObject()->className() : "nothing");
        }
        QTest::keyClick(Focused(), Qt::Key_Tab);
        EXPECT_FALSE(bar->isAncestorOf(Focused())) << "Tab past the last control stays in the bar";
        EXPECT_FALSE(program.ActiveSheet()->isAncestorOf(Focused()));
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(HasFocus(controls.back()));
    };

    {
        SCOPED_TRACE("count-up");
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        CCountUpBar* bar = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (bar = program.ShownBar<CCountUpBar>()) && bar->isVisible(); }));
        CCountUpDateWnd& panel = bar->DatePanel();
        std::vector<QWidget*> controls{&panel.Calendar()};
        for (QWidget* f : timeFields(panel.TimeSelector()))
            controls.push_back(f);
        QWidget* specified = panel.GetDlgItem(ID_COUNTUP_START_SPECIFIED);
        QWidget* now = panel.GetDlgItem(ID_COUNTUP_START_NOW);
        controls.push_back(specified);
        controls.push_back(now);
        walk(bar, &panel.TimeSelector().m_hour, controls);

        // Paused, with "Start at Current Time" in focus: Space is the
        // timer's lap; Enter starts it anew.
        t->Play();
        clock.AdvanceMs(2000);
        t->Pause();
        ASSERT_EQ(t->Model().GetState(), TIMER_PAUSED);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(HasFocus(now));
        const int laps = t->Model().GetLapCount(u' ');
        QTest::keyClick(Focused(), Qt::Key_Space);
        TestSupport::DeliverPosted();
        EXPECT_EQ(t->Model().GetLapCount(u' '), laps + 1);
        EXPECT_EQ(t->Model().GetState(), TIMER_PAUSED) << "Space also pressed the button";
        QTest::keyClick(Focused(), Qt::Key_Return);
        TestSupport::DeliverPosted();
        EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
        EXPECT_EQ(t->Model().GetStartTime().seconds, kT0 + 2);
    }
    {
        SCOPED_TRACE("alarm");
        CTimerWnd* t = nullptr;
        CAlarmBar* bar = program.AddAlarm(t);
        ASSERT_NE(bar, nullptr);
        CAlarmDateWnd& panel = bar->DatePanel();
        std::vector<QWidget*> controls{&panel.Calendar()};
        for (QWidget* b : weekdays(panel))
            controls.push_back(b);
        for (QWidget* f : timeFields(panel.TimeSelector()))
            controls.push_back(f);
        controls.push_back(bar->OtherPanel().GetDlgItem(ID_ALARM_ALERTS));
        // The caption of the notifications, which Space or Enter opens.
        CTimerNotifyWnd& notify = bar->NotifyPanel();
        controls.push_back(notify.GetCaptionKey());
        walk(bar, &panel.TimeSelector().m_hour, controls);
        // The notifications opened by a click on their caption: their
        // buttons follow, top to bottom.
        QTest::mouseClick(&notify, Qt::LeftButton, {}, QPoint(30, 5));
        ASSERT_TRUE(WaitFor([&] { return notify.IsExpanded(); }));
        for (UINT id : {CTimerNotifyWnd::IDC_CONFIGURE, CTimerNotifyWnd::IDC_IMPORT, CTimerNotifyWnd::IDC_EXPORT,
                        CTimerNotifyWnd::IDC_ADD_EMAIL, CTimerNotifyWnd::IDC_ADD_TEXT})
            controls.push_back(notify.GetDlgItem(id));
        walk(bar, &panel.TimeSelector().m_hour, controls);
        QTest::mouseClick(&notify, Qt::LeftButton, {}, QPoint(30, 5));
        ASSERT_TRUE(WaitFor([&] { return !notify.IsExpanded(); }));

        // Enter on the Monday box ticks it: the alarm repeats on Mondays.
        QTest::mouseClick(panel.TimeSelector().m_hour.GetLineEdit(), Qt::LeftButton);
        while (!HasFocus(&panel.Box(1)) && HasFocus(&panel))
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(HasFocus(&panel.Box(1)));
        QTest::keyClick(Focused(), Qt::Key_Return);
        TestSupport::DeliverPosted();
        EXPECT_TRUE(panel.Box(1).GetCheck());
        EXPECT_TRUE(t->Model().RepeatsOnWeekdays());
    }
    {
        SCOPED_TRACE("counter with an alarm");
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTER);
        ASSERT_NE(t, nullptr);
        t->SendMessage(WM_COMMAND, ID_COUNTER_KIND_ALARM, 0);
        CAlarmCounterBar* bar = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            return (bar = program.ShownBar<CAlarmCounterBar>()) && bar->GetTargetWnd() == t && bar->isVisible();
        }));
        auto* options = dynamic_cast<CCounterOptionsWnd*>(bar->Panels().front());
        ASSERT_NE(options, nullptr);
        CAlarmDateWnd& panel = bar->DatePanel();
        std::vector<QWidget*> controls{&options->LockBox(), &options->ReverseBox(), &panel.Calendar()};
        for (QWidget* b : weekdays(panel))
            controls.push_back(b);
        for (QWidget* f : timeFields(panel.TimeSelector()))
            controls.push_back(f);
        controls.push_back(bar->NotifyPanel().GetCaptionKey());
        walk(bar, &panel.TimeSelector().m_hour, controls);
    }
    {
        SCOPED_TRACE("count-down");
        CTimerWnd* t = nullptr;
        CCountDownDurationCtrl* panel = program.StepPanel(t, 2);
        ASSERT_NE(panel, nullptr);
        auto* bar = program.ShownBar<CCountDownBar>();
        ASSERT_NE(bar, nullptr);
        std::vector<QWidget*> controls{panel->GetDlgItem(IDC_DURATION_LOOP), panel->GetDlgItem(IDC_DURATION_ADD)};
        for (CCountDownInfoCtrl* row : panel->Rows())
            for (UINT id :
                 {IDC_STEP_TITLE, IDC_STEP_DAYS, IDC_STEP_HOURS, IDC_STEP_MINUTES, IDC_STEP_SECONDS, IDC_STEP_TENTHS,
                  IDC_STEP_CYCLES, IDC_STEP_PAUSE, IDC_STEP_SEND, IDC_STEP_BEGIN, IDC_STEP_ALERTS, IDC_STEP_REMOVE})
                if (QWidget* c = row->GetDlgItem(id); c && c->isVisible())
                    controls.push_back(c);
        controls.push_back(bar->NotifyPanel().GetCaptionKey());
        walk(bar, panel->Rows().front()->GetDlgItem(IDC_STEP_TITLE), controls);
    }
}

// After Tab the time field with the focus is the one drawn in the focused
// colour; the field it left shows its own colour and no selection.
TEST_F(TimerPanelsTest, TheFocusedTimeFieldStandsOut)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    for (UINT command : {ID_BUTTON_ADDALARM, ID_BUTTON_ADDCOUNTUP}) {
        SCOPED_TRACE(command);
        CTimerWnd* t = program.AddTimer(command);
        ASSERT_NE(t, nullptr);
        CTimeSelectorWnd* selector = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (selector = ShownTimeSelector(program, t)) != nullptr; }));
        QTest::mouseClick(selector->m_hour.GetLineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&selector->m_hour); }));
        QTest::keyClick(Focused(), Qt::Key_Up); // steps the hour and selects it
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_TRUE(HasFocus(&selector->m_minute));
        QTest::keyClick(Focused(), Qt::Key_Up);
        TestSupport::RunEventsFor(50);
        for (CUpDownNumberEdit* field : {&selector->m_hour, &selector->m_minute, &selector->m_second}) {
            const bool focused = field == &selector->m_minute;
            SCOPED_TRACE(focused ? "focused field" : "unfocused field");
            const QImage picture = field->GetLineEdit()->grab().toImage();
            // The margin left of the text shows the field's colour.
            EXPECT_EQ(picture.pixelColor(1, picture.height() / 2), KitQColor(focused ? 9 : 8));
            if (focused)
                continue;
            // Black text on grey: no pixel of a selection's colour.
            int coloured = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    coloured += std::abs(c.red() - c.blue()) > 24 || std::abs(c.green() - c.blue()) > 24;
                }
            EXPECT_EQ(coloured, 0);
        }
        EXPECT_NE(KitQColor(8), KitQColor(9));
    }
}

// The time fields of the alarm and count-up panels show tenths only while
// their timer shows milliseconds: they follow the ribbon's Show Milliseconds,
// and going on to another timer shows that timer's choice.
TEST_F(TimerPanelsTest, TimeFieldsShowTenthsAsTheirTimerDoes)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    ASSERT_TRUE(ShowMainWindowAt(program, 1280, 1000)); // the ribbon's Timer Controls shown whole
    CRibbonBar* ribbon = program.Frame()->GetRibbonBar();
    for (int c = 0; c < ribbon->GetCategoryCount(); ++c)
        if (ribbon->GetCategoryName(c) == QStringLiteral("Timers and Controls"))
            ribbon->SetActiveCategory(c);
    CRibbonElement* showMs = ribbon->FindByID(ID_CHECK_SHOWMS);
    ASSERT_NE(showMs, nullptr);
    const auto clickShowMs = [&] {
        QWidget* box = showMs->Control();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            program.Frame()->OnIdleUpdateCmdUI();
            return box->isVisible() && box->isEnabled();
        }));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    const auto clickDisplay = [](CTimerWnd* t) {
        QTest::mouseClick(t, Qt::LeftButton, {}, t->DisplayRect().CenterPoint().ToQPoint());
    };
    for (UINT command : {ID_BUTTON_ADDALARM, ID_BUTTON_ADDCOUNTUP}) {
        SCOPED_TRACE(command);
        CTimerWnd* first = program.AddTimer(command);
        ASSERT_NE(first, nullptr);
        CTimeSelectorWnd* selector = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (selector = ShownTimeSelector(program, first)) != nullptr; }));
        ASSERT_TRUE(first->Model().ShowsMilliseconds());
        EXPECT_TRUE(selector->m_tenths.isVisible());

        clickShowMs();
        ASSERT_FALSE(first->Model().ShowsMilliseconds());
        EXPECT_TRUE(WaitFor([&] { return !selector->m_tenths.isVisible(); }));
        EXPECT_TRUE(selector->m_second.isVisible());

        // Another timer of the kind shows its milliseconds: so do the fields.
        CTimerWnd* second = program.AddTimer(command);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(WaitFor([&] { return ShownTimeSelector(program, second) == selector; }));
        ASSERT_TRUE(second->Model().ShowsMilliseconds());
        EXPECT_TRUE(WaitFor([&] { return selector->m_tenths.isVisible(); }));

        // Back on the first one, they show none.
        clickDisplay(first);
        ASSERT_TRUE(WaitFor([&] { return ShownTimeSelector(program, first) == selector; }));
        EXPECT_TRUE(WaitFor([&] { return !selector->m_tenths.isVisible(); }));
        clickShowMs();
        ASSERT_TRUE(first->Model().ShowsMilliseconds());
        EXPECT_TRUE(WaitFor([&] { return selector->m_tenths.isVisible(); }));

        // A timer closed while its fields show leaves them showing what they did.
        clickShowMs();
        ASSERT_TRUE(WaitFor([&] { return !selector->m_tenths.isVisible(); }));
        first->GetSheetHost()->CloseWindow(first);
        TestSupport::DeliverPosted();
        clickDisplay(second);
        ASSERT_TRUE(WaitFor([&] { return ShownTimeSelector(program, second) == selector; }));
        EXPECT_TRUE(WaitFor([&] { return selector->m_tenths.isVisible(); }));
    }
}

// "Alerts..." of an alarm and of a step shows the timer's own sound chosen,
// and OK keeps it.
TEST_F(TimerPanelsTest, AlertsDialogKeepsTheTimersSound)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    const QString sound = TestSupport::ScratchDir() + QStringLiteral("/chime.wav");
    CSoundFlashInfo custom;
    custom.m_nUseDefaults = 0;
    custom.m_strSoundFile = sound;
    QStringList shownSounds;
    hooks.dialog = [&](CDialog& d) {
        auto* list = d.GetDlgItemAs<CComboBox>(kAlertSoundList);
        shownSounds << (list ? list->GetWindowText() : QString());
        ClickButton(d, IDOK);
    };

    CTimerWnd* alarm = nullptr;
    CAlarmBar* alarmBar = program.AddAlarm(alarm);
    ASSERT_NE(alarmBar, nullptr);
    alarm->Model().SetAlertSettings(custom);
    QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
    ASSERT_EQ(shownSounds.size(), 1);
    EXPECT_EQ(shownSounds[0], QStringLiteral("chime.wav"));
    EXPECT_EQ(alarm->Model().GetAlertSettings().m_strSoundFile, sound);

    CTimerWnd* down = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(down, nullptr);
    CCountDownBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = program.ShownBar<CCountDownBar>();
        return bar && bar->DurationPanel().Timer() == down && !bar->DurationPanel().Rows().empty();
    }));
    CCountDownInfoCtrl* row = bar->DurationPanel().Rows()[0];
    CCountDownStep step = row->Entry()->step;
    step.m_alert = custom;
    step.m_alert.m_strSoundFile = TestSupport::ScratchDir() + QStringLiteral("/gong.wav");
    down->Model().OnStepChanged(row->Entry(), step);
    QTest::mouseClick(row->GetDlgItem(IDC_STEP_ALERTS), Qt::LeftButton);
    ASSERT_EQ(shownSounds.size(), 2);
    EXPECT_EQ(shownSounds[1], QStringLiteral("gong.wav"));
    EXPECT_EQ(row->Entry()->step.m_alert.m_strSoundFile, step.m_alert.m_strSoundFile);
}

// In the alert settings dialog the arrows go between "Use default
// notification settings" and "Use custom settings:" and choose the one they
// reach, passing over "View/Modify Defaults..." between them.
TEST_F(TimerPanelsTest, AlertsDialogArrowsGoBetweenTheTwoChoices)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    struct Step {
        int focus;
        bool custom, customEnabled;
    };
    std::vector<Step> steps;
    hooks.dialog = [&](CDialog& d) {
        d.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(&d);
        (void)QTest::qWaitForWindowActive(&d);
        auto* defaults = d.GetDlgItemAs<CButton>(IDC_ALERT_USE_DEFAULTS);
        if (defaults && defaults->GetCheck() == BST_CHECKED) {
            defaults->SetFocus();
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up}) {
                QTest::keyClick(QApplication::focusWidget(), key);
                const CWnd* focus = CWnd::FromWidget(QApplication::focusWidget());
                steps.push_back({focus ? focus->GetDlgCtrlID() : 0,
                                 d.IsDlgButtonChecked(IDC_ALERT_USE_CUSTOM) == BST_CHECKED,
                                 d.GetDlgItem(IDC_ALERT_POPUP)->IsWindowEnabled() != FALSE});
            }
        }
        ClickButton(d, IDCANCEL);
    };
    CTimerWnd* alarm = nullptr;
    CAlarmBar* alarmBar = program.AddAlarm(alarm);
    ASSERT_NE(alarmBar, nullptr);
    QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
    ASSERT_EQ(steps.size(), 5u) << "the dialog did not open on the defaults";
    const int custom = IDC_ALERT_USE_CUSTOM, defaults = IDC_ALERT_USE_DEFAULTS;
    const int expected[] = {custom, defaults, custom, defaults, custom};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].focus, expected[i]);
        EXPECT_EQ(steps[i].custom, expected[i] == custom);
        EXPECT_EQ(steps[i].customEnabled, expected[i] == custom);
    }
}

// A step's Alerts... dialog is named after the title being typed in its
// row, not after the title the step had before the typing.
TEST_F(TimerPanelsTest, StepAlertsDialogNamesTheTitleBeingTyped)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    QString caption;
    hooks.dialog = [&](CDialog& d) {
        caption = d.GetWindowText();
        d.EndDialog(IDCANCEL);
    };
    CTimerWnd* down = nullptr;
    CCountDownBar* bar = program.AddCountDown(down);
    ASSERT_NE(bar, nullptr);
    CCountDownInfoCtrl* row = bar->DurationPanel().Rows()[0];
    auto* title = static_cast<CCustomRichEditCtrl*>(row->Field(IDC_STEP_TITLE));
    AppProgram::Click(title->GetLineEdit());
    ASSERT_TRUE(HasFocus(title));
    AppProgram::Type(QStringLiteral("Stain"));
    AppProgram::Click(row->GetDlgItem(IDC_STEP_ALERTS));
    EXPECT_EQ(caption, QStringLiteral("Step 1: Stain"));
    EXPECT_EQ(row->Entry()->step.m_strTitle, QStringLiteral("Stain"));
}

// "Use default notification settings" shows, greyed, the defaults as they
// stand: straight after "View/Modify Defaults..." changed them, when the
// dialog is opened again, and for a step of a count-down made before the
// change; custom settings then start from them.
TEST_F(TimerPanelsTest, AlertsDialogShowsTheDefaultsAsTheyStand)
{
    UiHooks hooks; // message boxes answered; the dialogs run their own loops
    SetDialogHook({});
    ClearEarlierQuit();
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    // The defaults this test starts from, and puts back before the program
    // writes them to the profile as it ends.
    struct KeptDefaults {
        CAppSettings& settings;
        CTimerDefaults kept = settings.GetTimerDefaults();
        ~KeptDefaults()
        {
            settings.setShowDialogBox(kept.showDialogBox != 0);
            settings.setSoundBeh(kept.soundBehaviour);
            settings.setSoundTimes(kept.soundTimes);
            settings.setFlashBeh(kept.flashBehaviour);
            settings.setFlashTimes(kept.flashTimes);
        }
    } keptDefaults{program.Settings()};
    program.Settings().setShowDialogBox(false);
    program.Settings().setSoundBeh(0);
    program.Settings().setSoundTimes(1);
    program.Settings().setFlashBeh(FLASH_UNTIL_ENDED);

    CTimerWnd* down = nullptr;
    CCountDownBar* downBar = program.AddCountDown(down);
    ASSERT_NE(downBar, nullptr);
    ASSERT_FALSE(downBar->DurationPanel().Rows().empty());
    QPointer<CCountDownInfoCtrl> row = downBar->DurationPanel().Rows()[0];
    CTimerWnd* alarm = nullptr;
    CAlarmBar* alarmBar = program.AddAlarm(alarm);
    ASSERT_NE(alarmBar, nullptr);

    // What the sound, flash and pop-up controls show, and whether they are on.
    struct Shown {
        bool popUp = false, soundCustom = false, flashWhileSound = false, enabled = false;
        QString soundCount, sound;
    };
    const auto shown = [](QWidget* up) {
        Shown s;
        auto* d = qobject_cast<CDialog*>(up);
        if (!d)
            return s;
        s.popUp = d->IsDlgButtonChecked(kAlertPopUp) == BST_CHECKED;
        s.soundCustom = d->IsDlgButtonChecked(kAlertSoundCustom) == BST_CHECKED;
        s.flashWhileSound = d->IsDlgButtonChecked(kAlertFlashWhileSound) == BST_CHECKED;
        s.enabled = d->GetDlgItem(kAlertSoundCustom)->IsWindowEnabled();
        s.soundCount = d->GetDlgItemText(kAlertSoundCount);
        auto* list = d->GetDlgItemAs<CComboBox>(kAlertSoundList);
        s.sound = list ? list->GetWindowText() : QString();
        return s;
    };
    const auto click = [](QWidget* up, int id) {
        if (auto* d = qobject_cast<CDialog*>(up))
            UserClick(*d, id);
    };

    // The defaults changed from within the alarm's dialog.
    Shown before, after;
    QString nestedCaption;
    {
        LoopProbe outer(LoopProbe::Modal, [&](QWidget* up) {
            before = shown(up);
            LoopProbe nested(LoopProbe::Modal, [&](QWidget* defaults) {
                nestedCaption = defaults->windowTitle();
                click(defaults, kAlertPopUp);
                click(defaults, kAlertSoundCustom);
                auto* d = qobject_cast<CDialog*>(defaults);
                QWidget* count = d ? d->GetDlgItem(kAlertSoundCount) : nullptr;
                if (!count)
                    return;
                QWidget* line = count->focusProxy() ? count->focusProxy() : count;
                QTest::mouseClick(line, Qt::LeftButton);
                QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(line, QStringLiteral("3"));
                click(defaults, kAlertFlashWhileSound);
                click(defaults, IDOK);
            });
            click(up, kAlertEditDefaults);
            after = shown(up);
            click(up, IDCANCEL);
        });
        QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
        ASSERT_TRUE(outer.Acted());
        EXPECT_FALSE(outer.Rescued());
    }
    ASSERT_EQ(nestedCaption, QStringLiteral("Default Alert Settings"));
    ASSERT_TRUE(program.Settings().showDialogBox());
    ASSERT_EQ(program.Settings().soundTimes(), 3);
    EXPECT_FALSE(before.popUp);
    EXPECT_FALSE(before.soundCustom);
    EXPECT_FALSE(before.enabled);
    EXPECT_TRUE(after.popUp);
    EXPECT_TRUE(after.soundCustom);
    EXPECT_EQ(after.soundCount, QStringLiteral("3"));
    EXPECT_TRUE(after.flashWhileSound);
    EXPECT_FALSE(after.enabled);
    EXPECT_EQ(after.sound, QStringLiteral("Default Sound"));
    EXPECT_TRUE(alarm->Model().GetAlertSettings().m_nUseDefaults);

    // The count-down's step, made before the change, shows the new defaults.
    Shown step;
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            step = shown(up);
            click(up, IDCANCEL);
        });
        ASSERT_TRUE(row);
        QTest::mouseClick(row->GetDlgItem(IDC_STEP_ALERTS), Qt::LeftButton);
        ASSERT_TRUE(probe.Acted());
    }
    EXPECT_TRUE(step.popUp);
    EXPECT_TRUE(step.soundCustom);
    EXPECT_EQ(step.soundCount, QStringLiteral("3"));
    EXPECT_TRUE(step.flashWhileSound);

    // Opened again, the alarm's dialog shows them too; custom settings start
    // from them and become the alarm's own.
    Shown reopened, custom;
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            reopened = shown(up);
            click(up, kAlertUseCustom);
            custom = shown(up);
            click(up, IDOK);
        });
        QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
        ASSERT_TRUE(probe.Acted());
    }
    EXPECT_TRUE(reopened.popUp);
    EXPECT_TRUE(reopened.soundCustom);
    EXPECT_EQ(reopened.soundCount, QStringLiteral("3"));
    EXPECT_TRUE(reopened.flashWhileSound);
    EXPECT_TRUE(custom.enabled);
    EXPECT_EQ(custom.soundCount, QStringLiteral("3"));
    const CSoundFlashInfo mine = alarm->Model().GetAlertSettings();
    EXPECT_EQ(mine.m_nUseDefaults, 0);
    EXPECT_EQ(mine.m_nShowDialogBox, 1);
    EXPECT_EQ(mine.m_nSoundBeh, 1);
    EXPECT_EQ(mine.m_nSoundTimes, 3);
    EXPECT_EQ(mine.m_nFlashBeh, FLASH_WHILE_SOUND);
    EXPECT_EQ(mine.m_strSoundFile, QStringLiteral("<default>"));
}

// Custom choices made in the alert settings dialog stay as they were chosen
// while "View/Modify Defaults..." is answered (OK or Cancel), and OK gives
// them to the timer; a count stays editable only beside its chosen radio.
TEST_F(TimerPanelsTest, AlertsDialogKeepsItsChoicesAcrossTheDefaults)
{
    ShownAlarm start;
    ASSERT_NE(start.bar, nullptr);
    CTimerWnd* alarm = start.alarm;
    CAlarmBar* alarmBar = start.bar;
    const CTimerDefaults defaults = start.program.Settings().GetTimerDefaults();

    struct Shown {
        bool popUp = false, soundCustom = false, flashCustom = false, soundCountOn = false, flashCountOn = false;
        QString soundCount, flashCount;
    };
    const auto shown = [](CDialog* d) {
        Shown s;
        s.popUp = d->IsDlgButtonChecked(kAlertPopUp) == BST_CHECKED;
        s.soundCustom = d->IsDlgButtonChecked(kAlertSoundCustom) == BST_CHECKED;
        s.flashCustom = d->IsDlgButtonChecked(kAlertFlashCustom) == BST_CHECKED;
        s.soundCountOn = d->GetDlgItem(kAlertSoundCount)->IsWindowEnabled();
        s.flashCountOn = d->GetDlgItem(kAlertFlashCount)->IsWindowEnabled();
        s.soundCount = d->GetDlgItemText(kAlertSoundCount);
        s.flashCount = d->GetDlgItemText(kAlertFlashCount);
        return s;
    };
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Shown chosen, back;
        bool nestedUp = false;
        LoopProbe outer(LoopProbe::Modal, [&](QWidget* up) {
            auto* d = qobject_cast<CDialog*>(up);
            if (!d)
                return;
            if (!InFront(d))
                return;
            UserClick(*d, kAlertUseCustom);
            if ((d->IsDlgButtonChecked(kAlertPopUp) == BST_CHECKED) == (defaults.showDialogBox != 0))
                UserClick(*d, kAlertPopUp); // the other way from the defaults
            UserClick(*d, kAlertSoundCustom);
            TypeOver(d, kAlertSoundCount, QStringLiteral("4"));
            UserClick(*d, kAlertFlashCustom);
            TypeOver(d, kAlertFlashCount, QStringLiteral("2"));
            chosen = shown(d);
            LoopProbe nested(LoopProbe::Modal, [&](QWidget* inner) {
                nestedUp = inner != up;
                if (auto* n = qobject_cast<CDialog*>(inner))
                    UserClick(*n, answer);
            });
            UserClick(*d, kAlertEditDefaults);
            back = shown(d);
            UserClick(*d, IDOK);
        });
        QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
        ASSERT_TRUE(outer.Acted());
        EXPECT_FALSE(outer.Rescued());
        EXPECT_TRUE(nestedUp);
        EXPECT_EQ(chosen.popUp, defaults.showDialogBox == 0);
        EXPECT_TRUE(chosen.soundCustom);
        EXPECT_EQ(chosen.soundCount, QStringLiteral("4"));
        EXPECT_EQ(back.popUp, chosen.popUp);
        EXPECT_TRUE(back.soundCustom);
        EXPECT_TRUE(back.flashCustom);
        EXPECT_EQ(back.soundCount, QStringLiteral("4"));
        EXPECT_EQ(back.flashCount, QStringLiteral("2"));
        EXPECT_TRUE(back.soundCountOn);
        EXPECT_TRUE(back.flashCountOn);
        const CSoundFlashInfo mine = alarm->Model().GetAlertSettings();
        EXPECT_EQ(mine.m_nUseDefaults, 0);
        EXPECT_EQ(mine.m_nShowDialogBox, chosen.popUp ? 1 : 0);
        EXPECT_EQ(mine.m_nSoundBeh, 1);
        EXPECT_EQ(mine.m_nSoundTimes, 4);
        EXPECT_EQ(mine.m_nFlashBeh, FLASH_CUSTOM_TIMES);
        EXPECT_EQ(mine.m_nFlashTimes, 2);
        // Back to the defaults for the next round.
        CSoundFlashInfo reset(defaults);
        alarm->Model().SetAlertSettings(reset);
    }
}

// A count emptied in the alert settings dialog is refused with "Enter an
// integer." and the focus back on it, rather than taken as 0 (no flash);
// the number typed then is the timer's.
TEST_F(TimerPanelsTest, AlertsDialogRefusesAnEmptiedCount)
{
    ShownAlarm start;
    ASSERT_NE(start.bar, nullptr);
    CTimerWnd* alarm = start.alarm;
    CAlarmBar* alarmBar = start.bar;

    bool stayedUp = false, focusBack = false;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
        auto* d = qobject_cast<CDialog*>(up);
        CWnd* count = d ? d->GetDlgItem(kAlertFlashCount) : nullptr;
        if (!count)
            return;
        if (!InFront(d))
            return;
        UserClick(*d, kAlertUseCustom);
        UserClick(*d, kAlertFlashCustom);
        TypeOver(d, kAlertFlashCount, QString());
        QTest::keyClick(Focused(), Qt::Key_Backspace);
        UserClick(*d, IDOK);
        stayedUp = d->isVisible() && QApplication::activeModalWidget() == d;
        focusBack = HasFocus(count);
        if (QWidget* focus = Focused())
            QTest::keyClicks(focus, QStringLiteral("6"));
        UserClick(*d, IDOK);
    });
    QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);
    ASSERT_TRUE(probe.Acted());
    EXPECT_FALSE(probe.Rescued());
    EXPECT_EQ(start.hooks.boxes, QStringList{QStringLiteral("Enter an integer.")});
    EXPECT_TRUE(stayedUp);
    EXPECT_TRUE(focusBack);
    const CSoundFlashInfo mine = alarm->Model().GetAlertSettings();
    EXPECT_EQ(mine.m_nUseDefaults, 0);
    EXPECT_EQ(mine.m_nFlashBeh, FLASH_CUSTOM_TIMES);
    EXPECT_EQ(mine.m_nFlashTimes, 6);
}

// What the user chooses in the panes and the default alerts dialog is kept
// in the program's settings, which it writes to the profile as it ends.
TEST_F(TimerPanelsTest, PaneAndDefaultAlertChoicesAreSavedAsTheProgramEnds)
{
    Profile::RemoveSection(QStringLiteral("Settings"));
    {
        UiHooks hooks;
        Program program;
        ASSERT_TRUE(program.Open());
        CTimerWnd* t = nullptr;
        CLapContainer* laps = program.LapsOfNewCountUp(t);
        CHistoryContainer* history = GetHistoryContainer();
        ASSERT_TRUE(laps && history);
        const auto uncheck = [](CPaneCommands& strip, int id) {
            CCommandsWndEntry* box = strip.FindEntry(id);
            ASSERT_TRUE(box && box->m_pControl);
            ASSERT_TRUE(strip.IsAutoScrollChecked());
            QTest::mouseClick(box->m_pControl.get(), Qt::LeftButton);
            EXPECT_FALSE(strip.IsAutoScrollChecked());
        };
        uncheck(laps->GetStrip(), ID_LAPS_AUTOSCROLL);
        uncheck(history->GetStrip(), ID_HISTORY_AUTOSCROLL);
        laps->SendMessage(WM_SIZER_DRAGGED, 0, -40); // the sizer dragged 40 pixels to the left
        ASSERT_EQ(laps->GetInfoWidth(), 260);
        hooks.dialog = [](CDialog& d) {
            ASSERT_EQ(d.GetWindowText(), QStringLiteral("Default Alert Settings"));
            d.SetDlgItemText(kAlertSoundCount, QStringLiteral("4"));
            d.GetDlgItemAs<CButton>(kAlertSoundCustom)->Click();
            d.GetDlgItemAs<CButton>(IDOK)->Click();
        };
        program.Command(ID_BUTTON_DEFAULTALERTS);
    }
    const QString section = QStringLiteral("Settings");
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("AutoScrollLaps"), -1), 0);
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("AutoScrollHistory"), -1), 0);
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("LapInfoWidth"), -1), 260);
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("SoundTimes"), -1), 4);
    // Later programs of this process start from the compiled-in settings again.
    Profile::RemoveSection(section);
}

// The lap settings dialog from the laps pane's "Settings...": never smaller
// than 650 x 350, laid out again when resized, and its count field refuses
// what is not a whole number with a balloon.
TEST_F(TimerPanelsTest, LapSettingsDialogResizesAndValidatesTheCount)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CLapContainer* laps = program.LapsOfNewCountUp(t);
    ASSERT_NE(laps, nullptr);
    bool ran = false;
    hooks.dialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CLapSettingsExDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->ShowWindow(SW_SHOW); // as the modal run shows it
        ASSERT_TRUE(WaitFor([&] { return dlg->isVisible(); }));
        // It opens on the current row's count, all of it selected, and not
        // on the read-only title.
        CUpDownNumberEdit& count = dlg->CountField();
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); }));
        EXPECT_EQ(count.GetLineEdit()->selectedText(), count.GetWindowText());
        EXPECT_FALSE(HasFocus(dlg->GetDlgItem(IDC_LAPSET_TITLE)));

        CLapSettingsListCtrl* list = &dlg->List();
        // At every size the scroll bar runs down the whole rows area and is
        // drawn there, and the last row shows whole above the list's bottom.
        const auto checkList = [&](const char* size) {
            SCOPED_TRACE(size);
            TestSupport::DeliverPosted();
            ASSERT_TRUE(list->IsScrollBarShown());
            CRect rows;
            list->GetListRect(&rows, 0);
            const QRect bar = list->GetScrollBar()->geometry();
            EXPECT_GE(bar.bottom(), rows.bottom - 3);
            EXPECT_LE(bar.bottom(), rows.bottom - 1);
            const QImage shot = dlg->grab().toImage();
            const QPoint low = list->mapTo(dlg, QPoint(bar.center().x(), rows.bottom - 4));
            EXPECT_NE(shot.pixelColor(low), QColor(Qt::black)) << "no scroll bar drawn there";
            // The current row's colour, at the right end of the first row and then of the last.
            const int x = bar.left() - 4;
            list->SetCurSel(0, 1, 1, 0);
            TestSupport::DeliverPosted();
            const QColor current =
                dlg->grab().toImage().pixelColor(list->mapTo(dlg, QPoint(x, list->RowArea(0).CenterPoint().y)));
            for (int i = 0; i < list->GetRowCount(); ++i)
                QTest::keyClick(Focused(), Qt::Key_Down, Qt::ControlModifier);
            const int last = list->GetRowCount() - 1;
            ASSERT_EQ(list->GetCurrentRow(), last);
            TestSupport::DeliverPosted();
            const CRect lastRow = list->RowArea(last);
            ASSERT_FALSE(lastRow.IsRectEmpty());
            EXPECT_LE(lastRow.bottom, rows.bottom);
            EXPECT_EQ(dlg->grab().toImage().pixelColor(list->mapTo(dlg, QPoint(x, lastRow.CenterPoint().y))), current);
        };
        // Made as small as it goes: 650 x 350.
        dlg->resize(400, 200);
        ASSERT_EQ(dlg->size(), QSize(650, 350));
        TestSupport::DeliverPosted();
        const QImage shot = dlg->grab().toImage();
        ASSERT_TRUE(shot.save(PanelPicture(QStringLiteral("lap-settings-minimum.png"))));
        EXPECT_EQ(shot.size(), QSize(650, 350));
        // Beside the list lies the dialog's face, not a black strip.
        const QPoint beside(list->geometry().right() + 12, list->geometry().center().y());
        EXPECT_EQ(shot.pixelColor(beside), dlg->palette().color(QPalette::Window));
        checkList("650 x 350");

        dlg->resize(900, 520);
        ASSERT_TRUE(WaitFor([&] { return dlg->width() == 900; }));
        checkList("900 x 520");
        const QRect cancel = dlg->GetDlgItem(IDCANCEL)->geometry();
        EXPECT_EQ(cancel.right() + 1, 900 - 10);
        EXPECT_EQ(cancel.bottom() + 1, 520 - 10);
        EXPECT_EQ(dlg->GetDlgItem(IDOK)->geometry().right() + 1, cancel.left() - 6);
        const QRect note = dlg->GetDlgItem(IDC_LAPSET_NOTE)->geometry();
        EXPECT_EQ(note.right() + 1, 900 - 10);
        EXPECT_EQ(dlg->CountField().geometry().left(), note.left());
        EXPECT_EQ(list->geometry().bottom() + 1, 520 - 10);

        // The space bar's count: a point is refused with a balloon, a sign taken.
        list->SetCurSel(0, 1, 1, 0);
        QTest::mouseClick(count.GetLineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); }));
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), "-12");
        QTest::keyClick(Focused(), Qt::Key_Period);
        EXPECT_EQ(count.GetWindowText(), "-12");
        EXPECT_TRUE(program.Frame()->GetTrackingToolTip().IsTipVisible() ||
                    (ControlHost().GetTrackingToolTip() && ControlHost().GetTrackingToolTip()->IsTipVisible()));
        ClickButton(d, IDOK);
    };
    laps->GetStrip().SendMessage(WM_COMMAND, ID_LAPS_SETTINGS, 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(t->Model().GetLapCount(u' '), -12);
}

// Tab goes round every control of the lap settings dialog as they stand:
// the title, the reset box, the "Use" box (on a row other than the space
// bar's), the count, the note and the four buttons; Shift+Tab goes back. The
// reset box ticked by Space is the timer's once OK is pressed.
TEST_F(TimerPanelsTest, LapSettingsTabGoesRoundEveryControl)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CLapContainer* laps = program.LapsOfNewCountUp(t);
    ASSERT_NE(laps, nullptr);
    const bool resetBefore = t->Model().ResetsLapsWhenStarted();
    bool ran = false;
    hooks.dialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CLapSettingsExDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(dlg);
        ASSERT_TRUE(WaitFor([&] { return dlg->isVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&dlg->CountField()); }));
        // The row of key 1, whose "Use" box can be changed.
        QTest::keyClick(Focused(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(Focused(), Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(dlg->List().GetRowKey(dlg->List().GetCurrentRow()), u'1');
        const std::vector<QWidget*> round{dlg->GetDlgItem(IDC_LAPSET_TITLE),
                                          dlg->GetDlgItem(IDC_LAPSET_RESET),
                                          dlg->GetDlgItem(IDC_LAPSET_USE),
                                          &dlg->CountField(),
                                          dlg->GetDlgItem(IDC_LAPSET_NOTE),
                                          dlg->GetDlgItem(IDC_LAPSET_CHECK_ALL),
                                          dlg->GetDlgItem(IDC_LAPSET_UNCHECK_ALL),
                                          dlg->GetDlgItem(IDOK),
                                          dlg->GetDlgItem(IDCANCEL)};
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&dlg->CountField()); }));
        for (size_t i = 1; i <= round.size(); ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            EXPECT_TRUE(HasFocus(round[(3 + i) % round.size()])) << "Tab " << i;
        }
        for (size_t i = 1; i <= 2; ++i) {
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(HasFocus(round[3 - i])) << "Shift+Tab " << i;
        }
        ASSERT_TRUE(HasFocus(dlg->GetDlgItem(IDC_LAPSET_RESET)));
        QTest::keyClick(Focused(), Qt::Key_Space);
        ClickButton(d, IDOK);
    };
    CCommandsWndEntry* settings = laps->GetStrip().FindEntry(ID_LAPS_SETTINGS);
    ASSERT_TRUE(settings && settings->m_pControl && settings->m_pControl->isVisible());
    Program::Click(settings->m_pControl.get());
    ASSERT_TRUE(ran);
    EXPECT_NE(t->Model().ResetsLapsWhenStarted(), resetBefore);
}

// The lap settings dialog by keyboard alone, opened with a click on the laps
// pane's "Settings...": a current lap typed for the space bar and, after
// Ctrl+Down, for key 1 reach the timer on OK, and the space bar's shows in the
// pane's title at once, not only at the next lap. Tab and Shift+Tab reach the
// current lap count between the "Use" box and the default note.
TEST_F(TimerPanelsTest, LapSettingsByKeyboardReachTheTimerAndTheLapsTitle)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    CLapContainer* laps = program.LapsOfNewCountUp(t);
    ASSERT_NE(laps, nullptr);
    ASSERT_EQ(laps->GetWindowText(), QStringLiteral("Laps (0)"));
    bool ran = false;
    hooks.dialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CLapSettingsExDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->ShowWindow(SW_SHOW); // as the modal run shows it
        QApplication::setActiveWindow(dlg);
        ASSERT_TRUE(WaitFor([&] { return dlg->isVisible(); }));
        CUpDownNumberEdit& count = dlg->CountField();
        CWnd* use = dlg->GetDlgItem(IDC_LAPSET_USE);
        CWnd* note = dlg->GetDlgItem(IDC_LAPSET_NOTE);
        ASSERT_TRUE(use && note);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); }));
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), "5");
        // On the row of key 1 the "Use" box takes the focus too.
        QTest::keyClick(Focused(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(Focused(), Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(dlg->List().GetRowKey(dlg->List().GetCurrentRow()), u'1');
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); }));

        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(note); })) << "Tab from the count";
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); })) << "Shift+Tab from the note";
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(use); })) << "Shift+Tab from the count";
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&count); })) << "Tab from the Use box";

        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), "7");
        ClickButton(d, IDOK);
    };
    CCommandsWndEntry* settings = laps->GetStrip().FindEntry(ID_LAPS_SETTINGS);
    ASSERT_TRUE(settings && settings->m_pControl && settings->m_pControl->isVisible());
    Program::Click(settings->m_pControl.get());
    ASSERT_TRUE(ran);
    EXPECT_EQ(t->Model().GetLapCount(u'1'), 7);
    ASSERT_EQ(t->Model().GetLapCount(u' '), 5);
    EXPECT_EQ(laps->GetWindowText(), QStringLiteral("Laps (5)"));
    ASSERT_NE(laps->GetCurrentLapList(), nullptr);
    EXPECT_EQ(laps->GetCurrentLapList()->GetCaption(), QStringLiteral("Laps (5)"));
}

// The popped window's frame: the sizing cursor on its edges, the menu on a
// press anywhere on the arrow (its right 5 px included), and a new fit when
// the screens change.
TEST_F(TimerPanelsTest, PoppedWindowEdgesMenuArrowAndScreens)
{
    UiHooks hooks;
    int menus = 0;
    const MenuHook oldMenu = SetMenuHook([&](const CMenu&, CPoint, CWnd*) -> UINT {
        ++menus;
        return 0;
    });
    Program program;
    ASSERT_TRUE(program.Open());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        program.Command(ID_CHECK_SHOWINPOPUP);
    }
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    ASSERT_EQ(popped->GetEntryCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return popped->isVisible(); }));
    const int w = popped->width();

    QTest::mouseMove(popped, QPoint(w / 2, 30)); // the pointer enters
    QTest::mouseMove(popped, QPoint(2, 10));
    EXPECT_EQ(popped->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(popped, QPoint(w - 2, 10));
    EXPECT_EQ(popped->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(popped, QPoint(w / 2, 10));
    EXPECT_EQ(popped->cursor().shape(), Qt::ArrowCursor);

    // On the arrow, also over its last pixels at the right edge: the menu, no resize.
    for (int x : {w - 20, w - 10, w - 3}) {
        const int before = menus;
        QTest::mouseClick(popped, Qt::LeftButton, {}, QPoint(x, 10));
        EXPECT_EQ(menus, before + 1) << x;
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << x;
        EXPECT_EQ(popped->width(), w);
    }
    // Below the caption the right edge still resizes.
    QTest::mousePress(popped, Qt::LeftButton, {}, QPoint(w - 2, 40));
    EXPECT_EQ(CWnd::GetCapture(), popped);
    QTest::mouseRelease(popped, Qt::LeftButton, {}, QPoint(w - 2, 40));
    EXPECT_EQ(menus, 3);

    // A lower work area reported by the screen: the window fits into it.
    const CRect low(0, 0, 1280, popped->GetWindowRect().top + 60);
    Desktop::SetWorkAreaForTesting(low);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    emit screen->availableGeometryChanged(low.ToQRect());
    ASSERT_TRUE(WaitFor([&] { return popped->GetWindowRect().bottom <= low.bottom; }));
    EXPECT_EQ(popped->GetWindowRect().Height(), PoppedHeight(popped->GetEntryCount()));
    SetMenuHook(oldMenu);
}

// The menu of the caption's arrow opens under the arrow's rectangle, and
// above it when the screen has no room below: never over it.
TEST_F(TimerPanelsTest, PoppedWindowMenuKeepsClearOfTheArrow)
{
    ClearEarlierQuit(); // the real menu runs its own loop
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    program.Command(ID_CHECK_SHOWINPOPUP);
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    ASSERT_TRUE(WaitFor([&] { return popped->isVisible(); }));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    const int w = popped->width();
    for (const bool nearBottom : {false, true}) {
        SCOPED_TRACE(nearBottom ? "no room below" : "room below");
        const int top = nearBottom ? avail.bottom() - 40 : avail.top() + 20;
        popped->SetWindowPos(nullptr, avail.left() + 20, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(popped->mapToGlobal(QPoint()).y(), top);
        const QRect arrow(popped->mapToGlobal(QPoint(w - 20, 1)), popped->mapToGlobal(QPoint(w - 2, 19)));
        QRect menu;
        LoopProbe probe(LoopProbe::Popup, [&](QWidget* up) {
            menu = up->geometry();
            up->close();
        });
        QTest::mouseClick(popped, Qt::LeftButton, {}, QPoint(w - 10, 10));
        ASSERT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued());
        EXPECT_FALSE(menu.intersects(arrow))
            << menu.x() << "," << menu.y() << " " << menu.width() << " x " << menu.height();
        EXPECT_EQ(menu.left(), arrow.left());
        if (nearBottom) {
            EXPECT_EQ(menu.bottom(), arrow.top() - 1);
        } else {
            EXPECT_EQ(menu.top(), arrow.bottom() + 1);
        }
    }
}

// Below the caption the popped window's 5 px edges lie over its rows: there
// the pointer is the sizing arrow and a press resizes the window instead of
// dragging the row; any press brings the window back on top.
TEST_F(TimerPanelsTest, PoppedWindowEdgesBesideTheRowsResize)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        program.Command(ID_CHECK_SHOWINPOPUP);
    }
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    ASSERT_TRUE(WaitFor([&] { return popped->isVisible(); }));
    const int w = popped->width();
    // Events go to the widget under the point, as the pointer's would.
    const auto under = [&](QPoint p) {
        QWidget* child = popped->childAt(p);
        return std::make_pair(child ? child : static_cast<QWidget*>(popped), child ? child->mapFrom(popped, p) : p);
    };
    const QPoint left(2, 40), right(w - 2, 120), middle(w / 3, 40);
    ASSERT_NE(dynamic_cast<CPopChild*>(under(left).first), nullptr);

    // The pointer moved over the popped window itself, whatever lies beneath.
    QWindow* window = popped->windowHandle();
    ASSERT_NE(window, nullptr);
    for (const QPoint& p : {left, right}) {
        auto [row, at] = under(p);
        QTest::mouseMove(window, p);
        EXPECT_EQ(row->cursor().shape(), Qt::SizeHorCursor) << p.x() << "," << p.y();
        const CRect before = popped->Entry(0).child->GetWindowRect();
        QTest::mousePress(row, Qt::LeftButton, {}, at);
        EXPECT_EQ(CWnd::GetCapture(), popped) << p.x() << "," << p.y();
        QTest::mouseRelease(row, Qt::LeftButton, {}, at);
        EXPECT_EQ(popped->Entry(0).child->GetWindowRect(), before);
    }
    auto [row, at] = under(middle);
    QTest::mouseMove(window, middle);
    EXPECT_EQ(row->cursor().shape(), Qt::ArrowCursor);

    // A press on a row: the row has it (a drag begins), and the window, pushed
    // from the top meanwhile, is top-most again.
    popped->SetWindowPos(CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_FALSE(popped->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::mousePress(row, Qt::LeftButton, {}, at);
    EXPECT_EQ(CWnd::GetCapture(), row);
    EXPECT_TRUE(popped->windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::mouseRelease(row, Qt::LeftButton, {}, at);
}

// The mirrors in the popped window: the active and inactive looks of their
// windows, a multi-step count-down's title with its step, the red overlay of
// an alert following the flash, and the green of a highlight.
TEST_F(TimerPanelsTest, PoppedMirrorsShowLooksStepsAlertsAndHighlights)
{
    TestSupport::ScopedClock clock;
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* pcr = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(pcr, nullptr);
    pcr->SetTitleText("PCR", 1);
    CCountDownBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = program.ShownBar<CCountDownBar>();
        return bar && bar->DurationPanel().Timer() == pcr;
    }));
    QTest::mouseClick(bar->DurationPanel().GetDlgItem(IDC_DURATION_ADD), Qt::LeftButton);
    program.Command(ID_CHECK_SHOWINPOPUP);
    CTimerWnd* stir = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(stir, nullptr);
    stir->SetTitleText("Stir", 1);
    program.Command(ID_CHECK_SHOWINPOPUP);
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    ASSERT_EQ(popped->GetEntryCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return popped->isVisible(); }));
    CPopChild* pcrRow = popped->FindRow(pcr);
    CPopChild* stirRow = popped->FindRow(stir);
    ASSERT_TRUE(pcrRow && stirRow);
    EXPECT_EQ(pcrRow->TitleLine(), QStringLiteral("PCR - 1/2 (1/1)"));
    EXPECT_EQ(stirRow->TitleLine(), QStringLiteral("Stir"));

    // The current window's mirror has the bright skin, the other the dark one.
    const auto skinLevel = [](CPopChild* row) {
        row->grab(); // renders the image when its look changed
        return qGray(row->Image().pixel(row->width() - 42, 8));
    };
    ASSERT_TRUE(stir->IsCurrent());
    EXPECT_GT(skinLevel(stirRow), 2 * skinLevel(pcrRow));
    pcr->MakeCurrent();
    EXPECT_GT(skinLevel(pcrRow), 2 * skinLevel(stirRow));

    // The count-down goes off: its mirror turns red with the flash.
    pcr->Play();
    clock.AdvanceMs(5 * 60 * 1000 + 100); // the first step's 5 minutes
    pcr->CheckEnd();
    ASSERT_TRUE(pcr->IsAlerted());
    ASSERT_TRUE(WaitFor([&] { return pcr->Model().GetFlashAlpha() >= 100; }));
    const QImage shot = popped->grab().toImage();
    ASSERT_TRUE(shot.save(PanelPicture(QStringLiteral("popped-alerting.png"))));
    EXPECT_EQ(shot.size(), popped->size());
    const QPoint inPcr = pcrRow->geometry().topLeft() + QPoint(12, 45);
    const QPoint inStir = stirRow->geometry().topLeft() + QPoint(12, 45);
    EXPECT_GT(shot.pixelColor(inPcr).red(), shot.pixelColor(inPcr).green() + 40);
    EXPECT_LT(std::abs(shot.pixelColor(inStir).red() - shot.pixelColor(inStir).green()), 20);
    // The title shows the next step now.
    EXPECT_EQ(pcrRow->TitleLine(), QStringLiteral("PCR - 2/2 (1/1)"));
    pcr->EndAlert();
    ASSERT_TRUE(WaitFor([&] { return pcr->Model().GetFlashAlpha() == 0; }));

    // A double click on a mirror brings its window into view, highlighted: green.
    QTest::mouseDClick(stirRow, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(WaitFor([&] { return stir->IsHighlightRunning() && stir->GetHighlightAlpha() > 60; }, 2000));
    const QColor green = stirRow->grab().toImage().pixelColor(12, 45);
    EXPECT_GT(green.green(), green.red() + 20);
}

// The popped window never takes the focus, so a step field of the settings
// pane keeps it, with what the user typed, while the user clicks a mirror's
// button or a command of the popped window's menu: the timer takes the step
// typed, as the ribbon's commands take it.
TEST_F(TimerPanelsTest, PoppedWindowCommandsTakeTheStepBeingTyped)
{
    TestSupport::ScopedClock clock;
    UiHooks hooks;
    UINT menuChoice = 0;
    const MenuHook oldMenu = SetMenuHook([&](const CMenu&, CPoint, CWnd*) { return std::exchange(menuChoice, 0); });
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* countDown = nullptr;
    CCountDownDurationCtrl* panel = program.StepPanel(countDown, 1);
    ASSERT_NE(panel, nullptr);
    program.Command(ID_CHECK_SHOWINPOPUP);
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    ASSERT_TRUE(WaitFor([&] { return popped->isVisible(); }));
    CPopChild* mirror = popped->FindRow(countDown);
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(program.ShowActive()); // the test platform activates the popped window as it shows
    auto* minutes = static_cast<CCustomRichEditCtrl*>(panel->Rows()[0]->Field(IDC_STEP_MINUTES));
    const auto typeMinutes = [&](const QString& text) {
        Program::Click(minutes->GetLineEdit());
        ASSERT_TRUE(WaitFor([&] { return HasFocus(minutes); }));
        TestSupport::DeliverPosted(); // what the focus settling in the field posts
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        Program::Type(text);
    };

    // The mirror's Play button.
    typeMinutes("2");
    CWnd* play = mirror->Button(ID_TIMER_PLAY);
    ASSERT_TRUE(play && play->isVisible() && play->isEnabled());
    Program::Click(play);
    ASSERT_EQ(countDown->Model().GetState(), TIMER_PLAYING);
    EXPECT_EQ(countDown->Model().GetDuration().seconds, 2 * 60) << "the step typed";
    EXPECT_TRUE(HasFocus(minutes)) << "the focus stays where the user typed";
    // The mirror's buttons follow the timer's at once, not at its next tick.
    EXPECT_FALSE(play->isVisible());
    CWnd* pause = mirror->Button(ID_TIMER_PAUSE);
    EXPECT_TRUE(pause && pause->isVisible() && pause->isEnabled());

    // Reset All of the popped window's menu.
    typeMinutes("3");
    menuChoice = ID_POPPED_RESET_ALL;
    QTest::mouseClick(popped, Qt::LeftButton, {}, QPoint(popped->width() - 10, 10));
    TestSupport::DeliverPosted();
    EXPECT_EQ(menuChoice, 0u) << "the menu was shown";
    EXPECT_EQ(countDown->Model().GetState(), TIMER_WAITING);
    EXPECT_EQ(countDown->Model().GetDuration().seconds, 3 * 60) << "the step typed";
    SetMenuHook(oldMenu);
}

// A counter shown in the popped window changes its timer from a count-down
// to another kind with its kind buttons: its mirror shows the values of the
// new kind and nothing of the count-down's (no step, no end times beside
// the count-up's or the alarm's values, no time at all without a timer).
TEST_F(TimerPanelsTest, ACountersMirrorShowsOnlyTheValuesOfItsNewKind)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    auto* counter = dynamic_cast<CAdvCounterWnd*>(program.AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(counter, nullptr);
    program.Command(ID_CHECK_SHOWINPOPUP);
    CPoppedWnd* popped = program.Popped();
    ASSERT_NE(popped, nullptr);
    CPopChild* mirror = popped->FindRow(counter);
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(program.ShowActive()); // the test platform activates the popped window as it shows
    Program::Click(counter->GetExpandButton());
    ASSERT_EQ(counter->GetExpandState(), EXPAND_FULL);
    const auto clickKind = [&](UINT kindButton) {
        CWnd* button = counter->GetDlgItem(kindButton);
        ASSERT_TRUE(button && button->isVisible());
        Program::Click(button);
    };
    const auto shownValues = [&] {
        int shown = 0;
        for (int i = 0; i < 6; ++i)
            shown += mirror->Text(i).isEmpty() ? 0 : 1;
        return shown;
    };

    struct Case {
        const char* kind;
        UINT button;
        int values; // the mirror's values of that kind
    };
    const Case cases[] = {
        {"count up", ID_COUNTER_KIND_UP, 3},
        {"alarm", ID_COUNTER_KIND_ALARM, 2},
        {"no timer", ID_COUNTER_KIND_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clickKind(ID_COUNTER_KIND_DOWN);
        ASSERT_EQ(counter->GetWndKind(), KIND_COUNT_DOWN);
        ASSERT_TRUE(WaitFor([&] { return shownValues() == 6; })) << "a count-down shows six values";
        clickKind(c.button);
        ASSERT_NE(counter->GetWndKind(), KIND_COUNT_DOWN);
        TestSupport::DeliverPosted();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(mirror->Text(i).isEmpty(), i >= c.values)
                << "value " << i << ": " << mirror->Text(i).toStdString();
    }
}

// A field the focus has left shows no caret, though it selects its text as
// it is refilled: in a count-down's step row and in the alarm's time panel,
// on screen and painted afresh.
TEST_F(TimerPanelsTest, AFieldLeftShowsNoCaret)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* countDown = nullptr;
    CCountDownDurationCtrl* panel = program.StepPanel(countDown, 1);
    ASSERT_NE(panel, nullptr);
    CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    CTimeSelectorWnd* selector = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (selector = ShownTimeSelector(program, alarm)) != nullptr; }));
    struct Case {
        const char* name;
        CTimerWnd* timer;
        std::function<CCustomRichEditCtrl*()> field;
    };
    const Case cases[] = {
        {"step minutes", countDown,
         [&] { return static_cast<CCustomRichEditCtrl*>(panel->Rows()[0]->Field(IDC_STEP_MINUTES)); }},
        {"alarm hour", alarm, [&] { return static_cast<CCustomRichEditCtrl*>(&selector->m_hour); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.timer->MakeCurrent();
        CCustomRichEditCtrl* field = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (field = c.field()) && field->isVisible(); }));
        QLineEdit* edit = field->GetLineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        ASSERT_TRUE(WaitFor([&] { return HasFocus(field); }));
        EXPECT_TRUE(TestSupport::ShowsCaret(*edit, edit->grab().toImage())) << "a field being typed in shows its caret";
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_FALSE(HasFocus(field));
        TestSupport::RunEventsFor(50);
        EXPECT_FALSE(TestSupport::ShowsCaret(*edit, ShownPixels(edit))) << "on screen";
        EXPECT_FALSE(TestSupport::ShowsCaret(*edit, edit->grab().toImage())) << "painted afresh";
    }
}

// The export of a timer's log holds the timer as it is when the user picks
// the file: the cycle that ended while the save dialog stood open is in it,
// and its present values are those of that moment.
TEST_F(TimerPanelsTest, LapExportIsTakenWhenTheFileIsChosen)
{
    TestSupport::ScopedClock clock({1700000000, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    CTimerWnd* t = nullptr;
    ASSERT_NE(program.AddCountDown(t), nullptr); // one step of five minutes
    CLapContainer* laps = GetLapContainer();
    ASSERT_TRUE(laps && WaitFor([&] { return laps->GetInfoList().GetTimer() == t; }));
    program.Command(ID_BUTTON_PLAY);
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(60 * 1000);
    CCommandsWndEntry* save = laps->GetStrip().FindEntry(ID_LAPS_SAVE);
    ASSERT_TRUE(save && save->m_pControl);
    ASSERT_TRUE(WaitFor([&] { return save->m_pControl->isEnabled(); }));

    const QString path = TestSupport::ScratchDir() + "/laps-while-the-dialog-was-open.csv";
    QFile::remove(path);
    bool ended = false;
    const FileDialogHook old = SetFileDialogHook([&](const FileDialogRequest&) {
        // The user takes four minutes over the name; the cycle runs out.
        clock.AdvanceMs(4 * 60 * 1000 + 1000);
        ended = WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; });
        return path;
    });
    QTest::mouseClick(save->m_pControl.get(), Qt::LeftButton);
    SetFileDialogHook(old);
    ASSERT_TRUE(ended);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("\"Elapsed:\",300.000"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("\"Remaining:\",0.000"))) << lines.join('\n').toStdString();
    const auto ends = std::count_if(lines.begin(), lines.end(),
                                    [](const QString& l) { return l.startsWith(QStringLiteral("\"End\",")); });
    EXPECT_EQ(ends, 1) << lines.join('\n').toStdString();
}

namespace {
// The calendar and time fields of the alarm or count-up panel that the
// settings pane shows for `t`, once they show.
struct DatePanelParts {
    CInfoWndCal* calendar = nullptr;
    CTimeSelectorWnd* selector = nullptr;
};
DatePanelParts ShownDatePanel(Program& program, CTimerWnd* t)
{
    DatePanelParts parts;
    if (auto* alarm = program.ShownBar<CAlarmBar>(); alarm && alarm->GetTargetWnd() == t && alarm->isVisible())
        parts = {&alarm->DatePanel().Calendar(), &alarm->DatePanel().TimeSelector()};
    if (auto* up = program.ShownBar<CCountUpBar>(); up && up->GetTargetWnd() == t && up->isVisible())
        parts = {&up->DatePanel().Calendar(), &up->DatePanel().TimeSelector()};
    return parts.calendar && parts.calendar->isVisible() ? parts : DatePanelParts{};
}
int64_t LocalDay(const CMsTime& time)
{
    CivilDate date;
    int h = 0, m = 0, s = 0;
    LocalDateOf(time.seconds, date, h, m, s);
    return DaysFromCivil(date);
}
} // namespace

// The calendars of the alarm, count-up and counter-alarm panels take the
// focus from a click and from Shift+Tab off the first time field (past an
// alarm's weekday boxes); with the focus the arrow keys choose the day
// before or after (Up and Down a week) and Page Up and Page Down a month,
// which the timer takes as it takes a clicked day; a counter does not count
// those keys. Tab goes on to the control below the calendar.
TEST_F(TimerPanelsTest, CalendarsTakeTheFocusAndChooseDaysByKey)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    struct Case {
        const char* name;
        UINT command;
        bool counter;
    };
    for (const Case& c : {Case{"alarm", ID_BUTTON_ADDALARM, false}, Case{"count-up", ID_BUTTON_ADDCOUNTUP, false},
                          Case{"counter with an alarm", ID_BUTTON_ADDCOUNTER, true}}) {
        SCOPED_TRACE(c.name);
        CTimerWnd* t = program.AddTimer(c.command);
        ASSERT_NE(t, nullptr);
        if (c.counter)
            t->SendMessage(WM_COMMAND, ID_COUNTER_KIND_ALARM, 0);
        DatePanelParts panel;
        ASSERT_TRUE(WaitFor([&] { return (panel = ShownDatePanel(program, t)).calendar != nullptr; }));
        CInfoWndCal* cal = panel.calendar;
        const auto timersDay = [&] {
            return LocalDay(t->Model().GetKind() == KIND_COUNT_UP ? t->Model().GetStartTime()
                                                                  : t->Model().GetAlarmTime());
        };
        const int64_t start = DaysFromCivil(cal->Selection());

        QTest::mouseClick(panel.selector->m_hour.GetLineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&panel.selector->m_hour); }));
        // An alarm's seven weekday boxes stand between the calendar and the time.
        auto* alarmPanel = dynamic_cast<CAlarmDateWnd*>(cal->GetParent());
        const int boxes = alarmPanel ? 7 : 0;
        for (int i = 0; i <= boxes; ++i)
            QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(HasFocus(cal)) << "Shift+Tab from the first time field does not reach the calendar";

        const struct {
            Qt::Key key;
            int64_t day;
        } steps[] = {
            {Qt::Key_Right, start + 1}, {Qt::Key_Down, start + 8}, {Qt::Key_Up, start + 1}, {Qt::Key_Left, start}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.key);
            QTest::keyClick(Focused(), step.key);
            TestSupport::DeliverPosted();
            EXPECT_EQ(DaysFromCivil(cal->Selection()), step.day);
            EXPECT_EQ(timersDay(), step.day);
            EXPECT_TRUE(HasFocus(cal));
        }
        const CivilDate first = cal->Selection();
        QTest::keyClick(Focused(), Qt::Key_PageDown);
        EXPECT_EQ(cal->Selection().month, first.month % 12 + 1);
        EXPECT_EQ(cal->Selection().day, first.day);
        EXPECT_EQ(cal->ShownMonth(), first.month % 12 + 1);
        EXPECT_EQ(timersDay(), DaysFromCivil(cal->Selection()));
        QTest::keyClick(Focused(), Qt::Key_PageUp);
        EXPECT_EQ(DaysFromCivil(cal->Selection()), start);
        EXPECT_EQ(timersDay(), start);
        EXPECT_EQ(t->Model().GetLapCount(u' '), 0) << "the calendar's keys counted";

        QTest::keyClick(Focused(), Qt::Key_Tab);
        if (alarmPanel)
            EXPECT_TRUE(HasFocus(&alarmPanel->Box(1)));
        else
            EXPECT_TRUE(HasFocus(&panel.selector->m_hour));
        // A click on the calendar's title gives it the focus, choosing nothing.
        QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(cal->width() / 2, 5));
        EXPECT_TRUE(HasFocus(cal));
        EXPECT_EQ(DaysFromCivil(cal->Selection()), start);
    }
}

namespace {

// Types an alarm a minute ahead into a date panel's time fields and leaves
// them: for a repeating alarm by a click on the box of the weekday of
// repeatDay, else (repeatDay < 0) by a click on the calendar's title.
bool SetAMinuteAhead(CAlarmDateWnd& panel, int64_t repeatDay = -1)
{
    QTest::mouseClick(panel.TimeSelector().m_minute.GetLineEdit(), Qt::LeftButton);
    if (!WaitFor([&] { return HasFocus(&panel.TimeSelector().m_minute); }))
        return false;
    QTest::keyClick(Focused(), Qt::Key_Up);
    if (repeatDay >= 0)
        QTest::mouseClick(&panel.Box(WeekdayFromDays(repeatDay)), Qt::LeftButton, {}, QPoint(6, 9));
    else
        QTest::mouseClick(&panel.Calendar(), Qt::LeftButton, {}, QPoint(panel.Calendar().width() / 2, 5));
    TestSupport::DeliverPosted();
    return true;
}

// The alarms a timer has recorded as gone off.
long AlarmRecords(const CTimerWnd* t)
{
    const LapList& log = t->Model().GetRecords();
    return std::count_if(log.begin(), log.end(), [](const auto& r) { return r->m_nKind == LAP_KIND_ALARM; });
}

} // namespace

// A repeating alarm that goes off moves on to its next day, and the
// calendar of its settings bar selects that day.
TEST_F(TimerPanelsTest, ARepeatingAlarmsCalendarSelectsItsNextDay)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    program.Settings().setDefSoundFile(WriteSilentWave("calendar-next-day.wav", 300));
    CTimerWnd* t = nullptr;
    CAlarmBar* bar = program.AddAlarm(t);
    ASSERT_NE(bar, nullptr);
    CAlarmDateWnd& panel = bar->DatePanel();
    // A minute from now, on today's weekday.
    const int64_t today = LocalDay(CMsTime(kT0, 0));
    ASSERT_TRUE(SetAMinuteAhead(panel, today));
    ASSERT_TRUE(t->Model().RepeatsOnWeekdays());
    ASSERT_EQ(t->Model().GetNextEnd(), CMsTime(kT0 + 60, 0));
    ASSERT_EQ(DaysFromCivil(panel.Calendar().Selection()), today);

    clock.AdvanceMs(61 * 1000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetNextEnd() == CMsTime(kT0 + 60 + 7 * 86400, 0); }));
    EXPECT_EQ(DaysFromCivil(panel.Calendar().Selection()), today + 7) << "the calendar stays on the day gone by";
    EXPECT_EQ(panel.Calendar().ShownMonth(), CivilFromDays(today + 7).month);
    EXPECT_TRUE(panel.Calendar().HasWeekdays());
    EXPECT_TRUE(panel.Box(WeekdayFromDays(today)).GetCheck());
    // Passing through the time fields leaves the alarm where it went on to.
    QTest::mouseClick(panel.TimeSelector().m_hour.GetLineEdit(), Qt::LeftButton);
    QTest::mouseClick(&panel.Calendar(), Qt::LeftButton, {}, QPoint(panel.Calendar().width() / 2, 5));
    TestSupport::DeliverPosted();
    EXPECT_EQ(t->Model().GetNextEnd(), CMsTime(kT0 + 60 + 7 * 86400, 0));
    EXPECT_EQ(DaysFromCivil(panel.Calendar().Selection()), today + 7);
}

// A counter's alarm goes off only while the counter is an alarm: put back on
// its alarm after the alarm time has passed, it does not go off for that
// time; put back before it, it still goes off when the time comes.
TEST_F(TimerPanelsTest, ACounterBackOnItsAlarmGoesOffOnlyForATimeAhead)
{
    TestSupport::ScopedClock clock({kT0, 0});
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Open());
    ASSERT_TRUE(program.ShowActive());
    program.Settings().setDefSoundFile(WriteSilentWave("counter-alarm-back.wav", 300));
    auto* counter = dynamic_cast<CAdvCounterWnd*>(program.AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(WaitFor([&] { return counter->GetExpandButton() && counter->GetExpandButton()->isVisible(); }));
    QTest::mouseClick(counter->GetExpandButton(), Qt::LeftButton);
    const auto chooseKind = [&](UINT id) {
        CWnd* button = counter->GetDlgItem(id);
        if (!button || !WaitFor([&] { return button->isVisible() && button->width() > 0; }))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        TestSupport::DeliverPosted();
        return counter->GetWndKind() == int(id - ID_COUNTER_KIND_UP) + KIND_COUNT_UP;
    };
    // The alarm a minute later, typed into the bar's time fields and left.
    const auto minuteLater = [&] {
        CAlarmCounterBar* bar = nullptr;
        if (!WaitFor([&] {
                bar = program.ShownBar<CAlarmCounterBar>();
                return bar && bar->GetTargetWnd() == counter && bar->isVisible();
            }))
            return false;
        return SetAMinuteAhead(bar->DatePanel());
    };
    const auto alarmRecords = [&] { return AlarmRecords(counter); };
    // The display tick has run at the clock's time.
    const auto ticked = [&] {
        clock.AdvanceMs(200);
        return WaitFor([&] { return counter->Model().GetShownTime() == CMsTime::Now(); });
    };

    ASSERT_TRUE(chooseKind(ID_COUNTER_KIND_ALARM));
    ASSERT_TRUE(minuteLater());
    ASSERT_EQ(counter->Model().GetNextEnd(), CMsTime(kT0 + 60, 0));
    ASSERT_TRUE(chooseKind(ID_COUNTER_KIND_UP));
    clock.AdvanceMs(90 * 1000);
    ASSERT_TRUE(chooseKind(ID_COUNTER_KIND_ALARM));
    ASSERT_TRUE(ticked());
    EXPECT_FALSE(counter->IsAlerted()) << "the alarm went off for a time that passed while it counted up";
    EXPECT_EQ(alarmRecords(), 0);
    EXPECT_EQ(counter->Model().GetNextEnd(), CMsTime(kT0 + 60, 0));

    // Two minutes after the start, half a minute ahead: away and back before it.
    ASSERT_TRUE(minuteLater());
    ASSERT_EQ(counter->Model().GetNextEnd(), CMsTime(kT0 + 120, 0));
    ASSERT_TRUE(chooseKind(ID_COUNTER_KIND_UP));
    clock.AdvanceMs(10 * 1000);
    ASSERT_TRUE(chooseKind(ID_COUNTER_KIND_ALARM));
    ASSERT_TRUE(ticked());
    EXPECT_FALSE(counter->IsAlerted());
    clock.AdvanceMs(20 * 1000);
    ASSERT_TRUE(WaitFor([&] { return counter->IsAlerted(); }));
    EXPECT_EQ(alarmRecords(), 1);
}

// The system clock put back after an alarm went off (a correction of the
// clock) does not bring the same alarm round a second time: an alarm set
// once stays over, one repeating on a weekday goes on to its next day. Put
// back before the alarm went off, it still goes off at its time.
TEST_F(TimerPanelsTest, AnAlarmGoneOffStaysGoneOffWhenTheClockIsPutBack)
{
    for (const bool repeating : {false, true}) {
        SCOPED_TRACE(repeating ? "repeating on today's weekday" : "set once");
        ClearEarlierQuit();
        TestSupport::ScopedClock clock({kT0, 0});
        UiHooks hooks;
        Program program;
        ASSERT_TRUE(program.Open());
        ASSERT_TRUE(program.ShowActive());
        program.Settings().setDefSoundFile(WriteSilentWave("alarm-clock-back.wav", 300));
        CTimerWnd* t = nullptr;
        CAlarmBar* bar = program.AddAlarm(t);
        ASSERT_NE(bar, nullptr);
        auto* watcher = program.Frame()->findChild<CClockChangeWatcher*>();
        ASSERT_NE(watcher, nullptr);
        // A minute from now, typed into the time fields and left.
        ASSERT_TRUE(SetAMinuteAhead(bar->DatePanel(), repeating ? LocalDay(CMsTime(kT0, 0)) : -1));
        ASSERT_EQ(t->Model().RepeatsOnWeekdays(), repeating);
        ASSERT_EQ(t->Model().GetNextEnd(), CMsTime(kT0 + 60, 0));
        const auto alarmRecords = [&] { return AlarmRecords(t); };

        // Put back before it goes off, it still goes off at its time.
        clock.AdvanceMs(20 * 1000);
        clock.clock().StepMs(-10 * 1000);
        watcher->SimulateClockChangeForTesting();
        TestSupport::DeliverPosted();
        clock.AdvanceMs(51 * 1000);
        ASSERT_TRUE(WaitFor([&] { return t->IsAlerted(); }));
        ASSERT_EQ(alarmRecords(), 1);
        program.Command(ID_BUTTON_ENDALERTALL);
        ASSERT_TRUE(WaitFor([&] { return !t->IsAlerted(); }));

        // The clock is put back half a minute, then runs past the alarm time again.
        clock.clock().StepMs(-30 * 1000);
        watcher->SimulateClockChangeForTesting();
        TestSupport::DeliverPosted();
        clock.AdvanceMs(40 * 1000);
        ASSERT_TRUE(WaitFor([&] { return t->Model().GetShownTime() == CMsTime::Now(); }));
        TestSupport::DeliverPosted();
        EXPECT_FALSE(t->IsAlerted()) << "the alarm went off a second time";
        EXPECT_EQ(alarmRecords(), 1);
        if (repeating)
            EXPECT_EQ(t->Model().GetNextEnd(), CMsTime(kT0 + 60 + 7 * 86400, 0));
        else
            EXPECT_EQ(t->Model().GetState(), TIMER_ENDED);
    }
}

namespace {

// Sets TZ for the lifetime of the object and restores it.
class ScopedLocalZone {
public:
    explicit ScopedLocalZone(const char* tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedLocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

int64_t UtcOf(int y, int mo, int d, int h, int mi, int s = 0)
{
    return DaysFromCivil({y, mo, d}) * 86400 + h * 3600 + mi * 60 + s;
}

} // namespace

// An alarm typed into the time fields on a night the clock changes goes off
// the next time the clock shows that time; a time the clock skips goes off
// at the change. A one-time alarm and one repeating on that weekday agree.
TEST_F(TimerPanelsTest, AnAlarmTypedOnAClockChangeNightGoesOffWhenTheClockShowsIt)
{
    ScopedLocalZone zone("Europe/Berlin");
    struct Case {
        const char* name;
        int64_t now;   // UTC; the new alarm starts at this time of day
        bool hour;     // the field stepped: the hour, else the minute
        int steps;     // Up when positive, Down when negative
        int64_t due;   // UTC
        bool repeatAgrees;
        int64_t weekAfter; // UTC: a repeating alarm's next showing after `due`
    } cases[] = {
        // 2024-10-27: 02:59:59 CEST is followed by 02:00:00 CET.
        {"02:31 typed at 02:30 summer time, a minute away", UtcOf(2024, 10, 27, 0, 30), false, 1,
         UtcOf(2024, 10, 27, 0, 31), true, UtcOf(2024, 11, 3, 1, 31)},
        {"02:45 typed at 02:50 summer time, at 02:45 winter time", UtcOf(2024, 10, 27, 0, 50), false, -5,
         UtcOf(2024, 10, 27, 1, 45), false, 0},
        // 2024-03-31: 01:59:59 CET is followed by 03:00:00 CEST; the week
        // after, 02:59:30 is there again.
        {"02:59:30, skipped, at 03:00 summer time", UtcOf(2024, 3, 31, 0, 59, 30), true, 1,
         UtcOf(2024, 3, 31, 1, 0), true, UtcOf(2024, 4, 7, 0, 59, 30)},
    };
    for (const Case& c : cases) {
        for (const bool repeat : {false, true}) {
            if (repeat && !c.repeatAgrees)
                continue;
            SCOPED_TRACE(std::string(c.name) + (repeat ? ", repeating" : ", one-time"));
            TestSupport::ScopedClock clock({c.now, 0});
            UiHooks hooks;
            Program program;
            ASSERT_TRUE(program.Open());
            ASSERT_TRUE(program.ShowActive());
            CTimerWnd* t = nullptr;
            CAlarmBar* bar = program.AddAlarm(t);
            ASSERT_NE(bar, nullptr);
            CAlarmDateWnd& panel = bar->DatePanel();
            CUpDownNumberEdit& field = c.hour ? panel.TimeSelector().m_hour : panel.TimeSelector().m_minute;
            QTest::mouseClick(field.GetLineEdit(), Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return HasFocus(&field); }));
            for (int i = 0; i < std::abs(c.steps); ++i)
                QTest::keyClick(Focused(), c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
            if (repeat)
                QTest::mouseClick(&panel.Box(WeekdayFromDays(LocalDay(CMsTime(c.now, 0)))), Qt::LeftButton, {},
                                  QPoint(6, 9));
            else
                QTest::mouseClick(&panel.Calendar(), Qt::LeftButton, {}, QPoint(panel.Calendar().width() / 2, 5));
            TestSupport::DeliverPosted();
            EXPECT_EQ(t->Model().RepeatsOnWeekdays() != 0, repeat);
            EXPECT_EQ(t->Model().GetNextEnd().seconds, c.due);
            EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
            if (repeat) {
                CMsTime next;
                t->Model().FindAlarmOccurrence(next, t->Model().GetNextEnd(), true);
                EXPECT_EQ(next.seconds, c.weekAfter) << "the typed time of day repeats";
            }
        }
    }
}

// A count-up's start typed on a night the clock changes is the time the
// clock showed it: in the repeated hour the showing at or before now, a time
// the clock skipped the moment of the change. A field entered and left
// unchanged keeps the start the timer has, whichever showing it was.
TEST_F(TimerPanelsTest, ACountUpStartTypedOnAClockChangeNightIsWhenTheClockShowedIt)
{
    ScopedLocalZone zone("Europe/Berlin");
    struct Case {
        const char* name;
        int64_t now;    // UTC; the panel shows this time
        bool started;   // "Start at Current Time" at `now`, then the clock moves on by `later`
        int64_t later;  // seconds
        int steps;      // on the minute field (the hour field when `hour`), Up when positive
        bool hour;
        int64_t start;  // UTC
    } cases[] = {
        // 2024-03-31: 01:59:59 CET is followed by 03:00:00 CEST.
        {"02:30, skipped, at 03:00 summer time", UtcOf(2024, 3, 31, 1, 30), false, 0, -1, true,
         UtcOf(2024, 3, 31, 1, 0)},
        // 2024-10-27: 02:59:59 CEST is followed by 02:00:00 CET.
        {"02:45 typed at 02:50 summer time, the one just gone", UtcOf(2024, 10, 27, 0, 50), false, 0, -5, false,
         UtcOf(2024, 10, 27, 0, 45)},
        {"02:45 typed at 02:50 winter time, the second", UtcOf(2024, 10, 27, 1, 50), false, 0, -5, false,
         UtcOf(2024, 10, 27, 1, 45)},
        {"02:30 summer time left unchanged at 02:40 winter time", UtcOf(2024, 10, 27, 0, 30), true, 70 * 60, 0,
         false, UtcOf(2024, 10, 27, 0, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScopedClock clock({c.now, 0});
        UiHooks hooks;
        Program program;
        ASSERT_TRUE(program.Open());
        ASSERT_TRUE(program.ShowActive());
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        CCountUpBar* bar = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            return (bar = program.ShownBar<CCountUpBar>()) && bar->GetTargetWnd() == t && bar->isVisible();
        }));
        CCountUpDateWnd& panel = bar->DatePanel();
        if (c.started) {
            QTest::mouseClick(panel.GetDlgItem(ID_COUNTUP_START_NOW), Qt::LeftButton);
            TestSupport::DeliverPosted();
            ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
            ASSERT_EQ(t->Model().GetStartTime().seconds, c.now);
            clock.AdvanceMs(c.later * 1000);
        }
        CUpDownNumberEdit& field = c.hour ? panel.TimeSelector().m_hour : panel.TimeSelector().m_minute;
        QTest::mouseClick(field.GetLineEdit(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return HasFocus(&field); }));
        for (int i = 0; i < std::abs(c.steps); ++i)
            QTest::keyClick(Focused(), c.steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::mouseClick(&panel.Calendar(), Qt::LeftButton, {}, QPoint(panel.Calendar().width() / 2, 5));
        TestSupport::DeliverPosted();
        EXPECT_FALSE(HasFocus(&field));
        EXPECT_EQ(t->Model().GetStartTime().seconds, c.start);
    }
}

} // namespace TimerPanelsTestFile
