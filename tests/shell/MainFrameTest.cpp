// The real main frame of a started program: the frame's ribbon handlers and
// enable rules, the status panes, the notice at start-up, the about box, the
// taskbar progress of the slider and the two answers at shut-down.
#include "MainFrameFixture.h"

#include "platform/framework/DocView.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/Dialog.h"
#include "platform/base/Profile.h"
#include "platform/system/Taskbar.h"
#include "controls/BarBaseWnd.h"
#include "controls/ControlHost.h"
#include "shell/AboutDlg.h"
#include "shell/AppSettings.h"
#include "shell/NotifyHub.h"
#include "shell/CommandIds.h"
#include "shell/FrameServices.h"
#include "shell/KestrumRibbon.h"
#include "shell/NewVersionDlg.h"
#include "shell/TimerSlider.h"
#include "shell/WimbrellTimerView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// A hub subscriber that counts the broadcasts it hears.
class Listener : public CWnd {
public:
    // Count of WM_FORMAT_CHANGED messages received. Tests reset it to 0 before each action they
    // measure.
    int heard = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_FORMAT_CHANGED) ++heard;
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Fake frame services that count each call and report `pending` as the queue length. Sending all
// and cancelling all both empty the queue, so it reads as empty afterwards.
class FakeServices : public IFrameServices {
public:
    int pending = 0;
    int sentAll = 0, cancelled = 0, stopped = 0, dismissed = 0;
    int PendingCount() const override { return pending; }
    void StopQueueMessages() override { ++stopped; }
    void SendAllAndWait() override { ++sentAll; pending = 0; }
    void DeleteAllAndCancel() override { ++cancelled; pending = 0; }
    void DismissAllNotifyBubbles() override { ++dismissed; }
};

// A view of another class, used to show that the state-count panes ignore views that are not the
// active sheet's.
class OtherView : public CView {};

// Installs the fake for its own lifetime and clears it in the destructor. Tests declare it before
// RunningProgram, so the program is destroyed first, while the fake is still installed.
struct ScopedServices {
    FakeServices services;
    ScopedServices() { SetFrameServices(&services); }
    ~ScopedServices() { SetFrameServices(nullptr); }
};

// Runs the frame's update handlers for one command id and returns the filled CCmdUI, so tests can
// read its enabled, check and radio state.
CCmdUI State(CMainFrame* frame, unsigned id)
{
    CCmdUI ui(id);
    QueryCommandState(frame, ui);
    return ui;
}

// The text is set on the ribbon element before its command is sent, so the handler reads the newly
// typed value.
void TypeAndSend(CMainFrame* frame, unsigned id, const QString& text)
{
    frame->GetRibbonBar()->FindByID(id)->SetEditText(text);
    frame->GetRibbonBar()->SendCommand(id);
}

} // namespace

// The started program has one child frame, both panes, nine status panes with zero counts, a queue
// label different from its text, a clock that fills in, the slider, and the digits spin showing 6.
TEST(MainFrame, StartsWithASheetTheRibbonThePanesAndTheStatusBar)
{
    RunningProgram program;
    ASSERT_TRUE(program.started);
    CMainFrame* frame = program.frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetChildFrames().size(), 1u);
    EXPECT_NE(frame->GetSettingsPane(), nullptr);
    EXPECT_NE(frame->GetListsPane(), nullptr);
    CStatusBar* status = frame->GetStatusBar();
    EXPECT_EQ(status->GetPaneCount(), 9);
    EXPECT_EQ(status->GetPaneText(ID_PANE_QUEUE), "0 Notifications in Queue");
    EXPECT_EQ(status->GetPaneText(ID_PANE_PLAYING), "0 Playing");
    EXPECT_EQ(status->GetPaneText(ID_PANE_ALERTED), "0 Alerted");
    EXPECT_EQ(status->GetPaneLabel(ID_PANE_QUEUE), "Emails/Texts in Cue");
    // The clock runs: its pane fills in once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->GetPaneText(ID_PANE_CLOCK).isEmpty(); }, 5000));
    EXPECT_NE(frame->GetTimerSlider(), nullptr);
    EXPECT_EQ(frame->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->GetEditText(), "6");
}

// Only the first ribbon category is made at start-up; the others are made
// when shown, with the checks the settings and the sheet give at that time,
// and an accelerator works before its category has been shown.
TEST(MainFrame, LaterRibbonCategoriesShowTheirStatesWhenFirstShown)
{
    RunningProgram program;
    CMainFrame* frame = program.frame();
    CRibbonBar* ribbon = frame->GetRibbonBar();
    // The ribbon has four categories and only the first is built at this point.
    ASSERT_EQ(ribbon->GetCategoryCount(), 4);
    EXPECT_TRUE(ribbon->IsCategoryBuilt(0));
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(ribbon->IsCategoryBuilt(i)) << i;

    auto* view = dynamic_cast<CWimbrellTimerView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetLayoutMode(), 1);
    // Ctrl+L changes the layout while category 2 is not yet built. The ribbon element holds the
    // check anyway, and the button shows it once category 2 is built.
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier); // Large Mode
    EXPECT_EQ(view->GetLayoutMode(), 2);
    EXPECT_TRUE(ribbon->FindByID(ID_BUTTON_LAYOUTLARGE)->IsChecked());
    ASSERT_FALSE(ribbon->IsCategoryBuilt(2));
    ribbon->SetActiveCategory(2);
    auto* large = qobject_cast<QToolButton*>(ribbon->FindByID(ID_BUTTON_LAYOUTLARGE)->GetWidget());
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(large->isChecked());
    // Clicking the built button switches back to layout 1 and clears its check.
    QTest::mouseClick(large, Qt::LeftButton);
    EXPECT_EQ(view->GetLayoutMode(), 1);
    EXPECT_FALSE(large->isChecked());

    // The settings are changed directly, so InitRibbonControls is needed before the checkbox in
    // category 3 and the spin in category 1 are built from them.
    program.settings.setTwentyFourHourFormat(true);
    program.settings.setSigDigits(9);
    frame->InitRibbonControls();
    ribbon->SetActiveCategory(3);
    auto* hours = qobject_cast<QCheckBox*>(ribbon->FindByID(ID_CHECK_24HOURFORMAT)->GetWidget());
    ASSERT_NE(hours, nullptr);
    EXPECT_TRUE(hours->isChecked());
    QTest::mouseClick(hours, Qt::LeftButton, {}, QPoint(4, hours->height() / 2));
    EXPECT_FALSE(program.settings.twentyFourHourFormat());
    EXPECT_FALSE(hours->isChecked());
    ribbon->SetActiveCategory(1);
    // The spin's text sits in a child QLineEdit; it must read 9 from the settings set above.
    auto* digits = ribbon->FindByID(ID_SPIN_SIGDIGITS)->GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->text(), "9");
}

// Each typed value is clamped to 1..25, and a non-number is read as 1. The number-format broadcast
// goes out only when the stored value changes.
TEST(MainFrame, SignificantDigitsAreClampedAndBroadcastOnlyWhenChanged)
{
    RunningProgram program;
    CMainFrame* frame = program.frame();
    Listener listener;
    // A hidden popup window, created only so it can be subscribed to the settings hub. It is
    // destroyed at the end.
    ASSERT_TRUE(listener.Create(QString(), WS_POPUP, CRect(), nullptr));
    program.app->GetSettings().GetHub().Subscribe(&listener, SETTINGS_EVENT_NUMBER_FORMAT);
    const struct {
        const char* typed;
        const char* shown;
        int value;
        int broadcasts;
    } cases[] = {{"0", "1", 1, 1}, {"-4", "1", 1, 0}, {"30", "25", 25, 1}, {"25", "25", 25, 0}, {"12", "12", 12, 1},
                 {"abc", "1", 1, 1}};
    for (const auto& c : cases) {
        listener.heard = 0;
        TypeAndSend(frame, ID_SPIN_SIGDIGITS, c.typed);
        EXPECT_EQ(frame->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->GetEditText(), c.shown) << c.typed;
        EXPECT_EQ(program.settings.sigDigits(), c.value) << c.typed;
        EXPECT_EQ(listener.heard, c.broadcasts) << c.typed;
    }
    listener.DestroyWindow();
}

// Add counts are clamped: 250 typed for the right count shows and stores 100, and 0 typed for the
// left count stores 1. Choosing "Do Nothing" for the left button stores window type 0 and disables
// the left add button and spin, while the right button stays enabled.
TEST(MainFrame, AddCountsAreClampedAndDoNothingDisablesItsAddCommands)
{
    RunningProgram program;
    CMainFrame* frame = program.frame();
    TypeAndSend(frame, ID_SPIN_ADDRIGHT, "250");
    EXPECT_EQ(frame->GetRibbonBar()->FindByID(ID_SPIN_ADDRIGHT)->GetEditText(), "100");
    EXPECT_EQ(program.settings.multiAddRight(), 100);
    TypeAndSend(frame, ID_SPIN_ADDLEFT, "0");
    EXPECT_EQ(program.settings.multiAddLeft(), 1);

    EXPECT_TRUE(State(frame, ID_BUTTON_ADDLEFT).IsEnabled());
    EXPECT_TRUE(State(frame, ID_SPIN_ADDLEFT).IsEnabled());
    CRibbonElement* left = frame->GetRibbonBar()->FindByID(ID_COMBO_MSELBUTTON);
    // The left-button list holds 13 entries; index 12 is "Do Nothing" and index 9 stores type 6
    // with subtype 2.
    ASSERT_EQ(left->GetCount(), 13);
    left->SelectItem(12); // "Do Nothing"
    frame->GetRibbonBar()->SendCommand(ID_COMBO_MSELBUTTON);
    EXPECT_EQ(program.settings.lButtonWndType(), 0);
    EXPECT_FALSE(State(frame, ID_BUTTON_ADDLEFT).IsEnabled());
    EXPECT_FALSE(State(frame, ID_SPIN_ADDLEFT).IsEnabled());
    EXPECT_TRUE(State(frame, ID_BUTTON_ADDRIGHT).IsEnabled());
    left->SelectItem(9); // "Counter (Count Down Timer)"
    frame->GetRibbonBar()->SendCommand(ID_COMBO_MSELBUTTON);
    EXPECT_EQ(program.settings.lButtonWndType(), 6);
    EXPECT_EQ(program.settings.lButtonSubType(), 2);
}

TEST(MainFrame, RibbonListsFollowTheStoredSettings)
{
    // A stored pair the list does not hold selects the default timer and stores it.
    RunningProgram program;
    CMainFrame* frame = program.frame();
    // The pair (4,0) is one the left list lacks. The pair (6,4) is one the right list holds, shown
    // as "Counter (No Timer)".
    program.settings.setLButtonCommand(4, 0);
    program.settings.setRButtonCommand(6, 4);
    program.settings.setDateFormat(2);
    frame->InitRibbonControls();
    CRibbonElement* left = frame->GetRibbonBar()->FindByID(ID_COMBO_MSELBUTTON);
    EXPECT_EQ(left->GetItemText(left->GetCurSel()), "Timer (Count Down)");
    EXPECT_EQ(program.settings.lButtonWndType(), 7);
    EXPECT_EQ(program.settings.lButtonSubType(), 2);
    CRibbonElement* right = frame->GetRibbonBar()->FindByID(ID_COMBO_MSERBUTTON);
    EXPECT_EQ(right->GetItemText(right->GetCurSel()), "Counter (No Timer)");
    CRibbonElement* dates = frame->GetRibbonBar()->FindByID(ID_COMBO_DATEFORMAT);
    ASSERT_EQ(dates->GetCount(), 4);
    EXPECT_EQ(dates->GetCurSel(), 2);
    EXPECT_EQ(dates->GetItemText(0), "mm/dd/yyyy");
    // The fourth date sample starts with today's day number and a space, so it is built from the
    // current date when the list is filled.
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(dates->GetItemText(3).startsWith(QString::number(today.day()) + " "));
    EXPECT_EQ(program.settings.dateFormat(), 2); // formatting the samples leaves the program's format alone
    // Choosing format 0 changes it and tells the windows once.
    Listener listener;
    ASSERT_TRUE(listener.Create(QString(), WS_POPUP, CRect(), nullptr));
    program.app->GetSettings().GetHub().Subscribe(&listener, SETTINGS_EVENT_DATE_FORMAT);
    dates->SelectItem(0);
    frame->GetRibbonBar()->SendCommand(ID_COMBO_DATEFORMAT);
    EXPECT_EQ(program.settings.dateFormat(), 0);
    EXPECT_EQ(listener.heard, 1);
    listener.DestroyWindow();
}

// The 24-hour check is read from the settings on each query. Each toggle is sent after
// UpdateStates, which takes the 24-hour check from 0 to 1 and the pane check from 1 to 0.
TEST(MainFrame, FrameChecksFollowTheSettings)
{
    RunningProgram program;
    CMainFrame* frame = program.frame();
    program.settings.setTwentyFourHourFormat(false);
    EXPECT_EQ(State(frame, ID_CHECK_24HOURFORMAT).Check().value_or(0), 0);
    frame->GetRibbonBar()->UpdateStates();
    frame->GetRibbonBar()->SendCommand(ID_CHECK_24HOURFORMAT);
    EXPECT_TRUE(program.settings.twentyFourHourFormat());
    EXPECT_EQ(State(frame, ID_CHECK_24HOURFORMAT).Check().value_or(0), 1);
    EXPECT_EQ(State(frame, ID_CHECK_SHOWPANE).Check().value_or(0), 1);
    frame->GetRibbonBar()->UpdateStates();
    frame->GetRibbonBar()->SendCommand(ID_CHECK_SHOWPANE);
    EXPECT_EQ(State(frame, ID_CHECK_SHOWPANE).Check().value_or(0), 0);
    // Look commands are radio items. Choosing the black look checks it and stores 216 under
    // ApplicationLook in the profile's unnamed section. The blue look is chosen again at the end
    // to restore it.
    EXPECT_TRUE(State(frame, ID_VIEW_APPLOOK_OFF_2007_BLUE).IsRadio());
    frame->GetRibbonBar()->SendCommand(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_EQ(State(frame, ID_VIEW_APPLOOK_OFF_2007_BLACK).Check().value_or(0), 1);
    EXPECT_EQ(Profile::GetInt(QString(), "ApplicationLook", 0), 216);
    frame->GetRibbonBar()->SendCommand(ID_VIEW_APPLOOK_OFF_2007_BLUE);
}

// With one pending item the queue message shows the singular "1 Notification".
// UpdateQueuePane(true) then shows 0 even though the fake still reports one pending.
TEST(MainFrame, QueueAndStatePanes)
{
    ScopedServices scoped;
    RunningProgram program;
    CMainFrame* frame = program.frame();
    scoped.services.pending = 1;
    frame->SendMessage(WM_EMAIL_QUEUE_CHANGED);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_QUEUE), "1 Notification in Queue");
    frame->UpdateQueuePane(true);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_QUEUE), "0 Notifications in Queue");
    frame->UpdateWindowCountPane(1);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_WINDOW_COUNT), "1 Window");
    // A view that is not the active sheet's leaves the counts alone.
    frame->GetStatusBar()->SetPaneText(ID_PANE_PLAYING, "7 Playing");
    OtherView other;
    // A view that is not the active sheet's leaves the pane as set. A null view does refresh the
    // pane, to 0 here.
    frame->UpdateStateCountPanes(&other);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_PLAYING), "7 Playing");
    frame->UpdateStateCountPanes(nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(ID_PANE_PLAYING), "0 Playing");
    // Cleared before the program is torn down at the end of the scope.
    scoped.services.pending = 0;
}

TEST(MainFrame, BubbleDismissAllReachesTheBubbles)
{
    // A bubble's "Dismiss All" is posted to the main window as command 496.
    ScopedServices scoped;
    RunningProgram program;
    // The command is posted, not sent, so the test runs the event loop for up to five seconds
    // until the fake has counted one dismissal.
    program.frame()->PostMessage(WM_COMMAND, ID_DISMISS_ALL_BUBBLES, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scoped.services.dismissed == 1; }, 5000));
}

// For each answer, a fresh program with three pending items is closed, and the close destroys the
// frame. Exactly one yes/no question must be asked: yes sends everything, no cancels everything.
// Either way the queue is stopped once and the bubbles are dismissed once.
TEST(MainFrame, ShutDownAsksAboutQueuedNotifications)
{
    for (int answer : {IDYES, IDNO}) {
        ScopedServices scoped;
        RunningProgram program;
        scoped.services.pending = 3;
        MessageBoxRecorder boxes(answer);
        program.frame()->SendMessage(WM_CLOSE);
        EXPECT_FALSE(program.frame()->IsWindow());
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].text,
                  "There are email/text message notifications in the queue, would you like to send them all?");
        // The low four bits of the message-box type hold the set of buttons.
        EXPECT_EQ(boxes.asked[0].type & 0xF, MB_YESNO);
        EXPECT_EQ(scoped.services.sentAll, answer == IDYES ? 1 : 0);
        EXPECT_EQ(scoped.services.cancelled, answer == IDNO ? 1 : 0);
        EXPECT_EQ(scoped.services.stopped, 1);
        EXPECT_EQ(scoped.services.dismissed, 1);
    }
    // Nothing queued: no question.
    ScopedServices scoped;
    RunningProgram program;
    MessageBoxRecorder boxes(IDYES);
    program.frame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(scoped.services.sentAll + scoped.services.cancelled, 0);
}

// The hook reads the about box's text and caption and ends it with IDOK, so OnAppAbout returns.
// The previous hook is restored afterwards.
TEST(MainFrame, AboutBoxNamesTheVersion)
{
    RunningProgram program;
    QString text;
    QString caption;
    DialogHook previous = SetDialogHook([&](CDialog& dialog) {
        text = dialog.GetDlgItemText(IDC_ABOUT_TEXT);
        caption = dialog.GetWindowText();
        dialog.EndDialog(IDOK);
    });
    program.app->OnAppAbout();
    SetDialogHook(previous);
    EXPECT_EQ(text, "Kestrum, Version 1.1");
    EXPECT_EQ(caption, "About Kestrum");
}

// Each case writes the latest version and the ask flag to the profile before start-up. 1.1 equals
// the running version, so no notice appears. 1.25 with asking off shows nothing either. 1.25 with
// asking on shows the notice; ticking the box before cancelling stores 0, and leaving it unticked
// keeps 1.
TEST(MainFrame, NewVersionNoticeAtStartUpStoresTheChoice)
{
    struct Case {
        double latest;
        int ask;
        bool tick;
        int button;
        bool shown;
        int askAfter;
    };
    const Case cases[] = {
        {1.1, 1, false, IDCANCEL, false, 1},
        {1.25, 0, false, IDCANCEL, false, 0},
        {1.25, 1, true, IDCANCEL, true, 0},
        {1.25, 1, false, IDCANCEL, true, 1},
    };
    for (const Case& c : cases) {
        Profile::WriteString("Settings", "LatestVersion", QString::asprintf("%0.2f", c.latest));
        Profile::WriteInt("Settings", "AskDownload", c.ask);
        QString message;
        int shown = 0;
        DialogHook previous = SetDialogHook([&](CDialog& dialog) {
            ++shown;
            message = dialog.GetDlgItemText(IDC_NEWVERSION_MESSAGE);
            if (c.tick) dialog.CheckDlgButton(IDC_NEWVERSION_DONTASK, BST_CHECKED);
            // The case's button is pressed by a clicked command, so the dialog's own button
            // handling runs and stores the choice.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        });
        {
            RunningProgram program;
            // The notice comes from the start-up's posted work, or not at all.
            EXPECT_EQ(QTest::qWaitFor([&] { return shown > 0; }, c.shown ? 10000 : 100), c.shown) << c.latest;
            EXPECT_EQ(shown, c.shown ? 1 : 0) << c.latest;
        }
        SetDialogHook(previous);
        if (c.shown) {
            // The running version is written with two decimals, so 1.1 appears as "1.10".
            EXPECT_EQ(message, "Version 1.25 of Kestrum is now available.\n\nYou are using version 1.10.\n\nWould you "
                               "like to visit Halvoren to download the latest version?");
        }
        EXPECT_EQ(Profile::GetInt("Settings", "AskDownload", -1), c.askAfter) << c.latest;
    }
    // Leaves asking turned off for any later start-up in this process.
    Profile::WriteInt("Settings", "AskDownload", 0);
}

// The taskbar state is reset before and after. In these cases, true in the first field marks the
// taskbar urgent, the fraction becomes its progress, and a later update with false clears urgency
// again. SetTaskbarProgressShown(false) hides the progress.
TEST(MainFrame, SliderFeedsTheTaskbarProgress)
{
    Taskbar::ResetForTesting();
    TimerProgress progress{false, false, 0.25};
    CTimerSliderWnd::UpdateAll(progress);
    EXPECT_TRUE(Taskbar::ShownForTesting().visible);
    EXPECT_FALSE(Taskbar::ShownForTesting().urgent);
    EXPECT_DOUBLE_EQ(Taskbar::ShownForTesting().progress, 0.25);
    progress = {true, false, 0.75};
    CTimerSliderWnd::UpdateAll(progress);
    EXPECT_TRUE(Taskbar::ShownForTesting().urgent);
    EXPECT_DOUBLE_EQ(Taskbar::ShownForTesting().progress, 0.75);
    progress = {false, true, 0.5};
    CTimerSliderWnd::UpdateAll(progress);
    EXPECT_FALSE(Taskbar::ShownForTesting().urgent);
    SetTaskbarProgressShown(false);
    EXPECT_FALSE(Taskbar::ShownForTesting().visible);
    Taskbar::ResetForTesting();
}

TEST(MainFrame, SliderPressSendsTheFractionToTheCurrentWindow)
{
    RunningProgram program;
    CMainFrame* frame = program.frame();
    CTimerSliderWnd* slider = frame->GetTimerSlider()->GetSliderWnd();
    ASSERT_NE(slider, nullptr);
    frame->GetTimerSlider()->EnableWindow(TRUE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->width() > 20; }, 5000));
    // The slider is enabled and the test waits until layout makes it wider than 20 pixels. A click
    // at half its width, 7 pixels down, must set the frame's fraction to about 0.5; the 0.05
    // tolerance allows for pixel rounding.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 7));
    EXPECT_NEAR(frame->GetTimerProgress().fraction, 0.5, 0.05);
}

// ControlHost gives controls the frame's tracking tooltip and reads the 24-hour setting live,
// checked both ways and then restored. A CNoneBar must also drop its target when the app hub
// broadcasts that this window has closed.
TEST(MainFrame, ControlsReachTheFrameAndTheHubsThroughTheProgram)
{
    RunningProgram program;
    ASSERT_TRUE(program.started);
    IControlHost& host = ControlHost();
    EXPECT_EQ(host.GetTrackingToolTip(), &program.frame()->GetTrackingToolTip());
    const bool saved = program.settings.twentyFourHourFormat();
    program.settings.setTwentyFourHourFormat(true);
    EXPECT_TRUE(host.Is24HourFormat());
    program.settings.setTwentyFourHourFormat(false);
    EXPECT_FALSE(host.Is24HourFormat());
    program.settings.setTwentyFourHourFormat(saved);

    // A settings bar hears that the window it shows has closed.
    CNoneBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 200, 300), program.frame(), 4321));
    CWnd target;
    target.Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), program.frame(), 4322);
    bar.SetTargetWnd(&target);
    // The closed window travels as the broadcast's LPARAM, and the bar compares it with its own
    // target.
    program.app->GetAppHub().Broadcast(APP_EVENT_WINDOW_CLOSED, reinterpret_cast<LPARAM>(&target));
    EXPECT_EQ(bar.GetTargetWnd(), nullptr);
    bar.DestroyWindow();
}
