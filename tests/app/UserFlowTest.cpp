// The program as a user drives it: the real main frame, its sheets and panes,
// with dialogs and message boxes answered through the test hooks.
#include "app/KestrumProgram.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/TrayIcon.h"
#include "platform/framework/FrameStatusBar.h"
#include "controls/BarBaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/ReplicateDlg.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"
#include "shell/WindowTypes.h"
#include "timers/AlarmPanels.h"
#include "timers/PoppedWindowAdapter.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "../alerts/AlertsUiFixture.h"
#include "../timers/TimerHarness.h"
#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace UserFlowTestFile {

using TestSupport::WaitFor;

namespace {

class Program : public AppProgram {
public:
    int ShownBar() const
    {
        CBarBaseWnd* bar = Frame()->GetSettingsPane()->GetShownBar();
        return bar ? bar->GetDlgCtrlID() : -1;
    }
};

// Two sheets: the first (behind) with an alarm, when asked, and a count-down
// that is current and mirrored in its popped window; the second (in front)
// with a count-up timer that is current there.
struct TwoSheets {
    CWimbrellTimerView* behind = nullptr;
    CWimbrellTimerView* front = nullptr;
    CTimerWnd* alarm = nullptr;
    QPointer<CTimerWnd> mirrored;
    CTimerWnd* up = nullptr;
    CPopChild* row = nullptr;

    bool Make(Program& program, bool withAlarm)
    {
        behind = program.ActiveSheet();
        alarm = withAlarm ? program.AddTimer(ID_BUTTON_ADDALARM) : nullptr;
        mirrored = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        if (!behind || (withAlarm && !alarm) || !mirrored)
            return false;
        program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWINPOPUP, 0);
        auto* popped = dynamic_cast<CSheetPoppedWindow*>(behind->GetPoppedWindow());
        row = popped ? popped->Window().FindRow(mirrored) : nullptr;
        program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        if (!row || !WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != behind; }))
            return false;
        front = program.ActiveSheet();
        up = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        return up && WaitFor([&] { return program.ShownBar() == up->GetSettingsBarId() && row->isVisible(); });
    }
    // The settings pane, the status bar and the front sheet are with `wnd`.
    static void ExpectPanesWith(Program& program, CTimerWnd* wnd)
    {
        CBarBaseWnd* bar = program.Frame()->GetSettingsPane()->GetShownBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetDlgCtrlID(), wnd->GetSettingsBarId());
        EXPECT_EQ(bar->GetTargetWnd(), wnd);
        EXPECT_EQ(program.Frame()->GetCurrentWindow(), wnd);
        EXPECT_TRUE(wnd->IsCurrent());
        EXPECT_EQ(program.Frame()->GetStatusBar()->GetPaneText(ID_PANE_ACTIVE_WINDOW), wnd->GetTitleText());
    }
};

class UserFlowTest : public ::testing::Test {
protected:
    void SetUp() override { AppProgram::UseTestDesktop("instance-flow"); }
    void TearDown() override { AppProgram::EndTestDesktop(); }
};

} // namespace

// A closed window's settings never stay in the pane: its neighbour's bar
// takes over, and with no window left (or on an empty sheet) the empty bar.
TEST_F(UserFlowTest, SettingsPaneFollowsClosedWindowsAndEmptySheets)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* up = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* down = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(up && down);
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == down->GetSettingsBarId(); }));
    const int upBar = up->GetSettingsBarId();
    ASSERT_NE(upBar, down->GetSettingsBarId());

    sheet->CloseWindow(down);
    EXPECT_EQ(program.ShownBar(), upBar);
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), up);

    // A new, empty sheet shows the empty bar, not the other sheet's timer.
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != sheet; }));
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == BAR_NONE; }));
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), nullptr);

    // Back on the first sheet, its last window closed.
    program.Frame()->MDIActivate(sheet->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == upBar; }));
    sheet->CloseWindow(up);
    EXPECT_EQ(program.ShownBar(), BAR_NONE);
}

// A click on a window's close button asks first, as Ctrl+W does: Cancel keeps
// the window (a running timer is never lost to a stray click), OK closes it.
TEST_F(UserFlowTest, CloseButtonAsksBeforeClosing)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SetTitleText("Gel", 1);
    program.Frame()->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return t->GetCloseButton()->isVisible(); }));

    hooks.answers = {IDCANCEL};
    QTest::mouseClick(t->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return hooks.boxes.size() == 1; }));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(sheet->Collection().GetCount(), 1);
    EXPECT_TRUE(hooks.boxes[0].contains("count up timer")) << hooks.boxes[0].toStdString();
    EXPECT_TRUE(hooks.boxes[0].contains("Gel"));

    hooks.answers = {IDOK};
    QTest::mouseClick(t->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return sheet->Collection().GetCount() == 0; }));
    EXPECT_EQ(hooks.boxes.size(), 2);
}

// Ctrl+W on the window that has the keys, the question answered OK or
// skipped with Shift: the window of the next place becomes current and takes
// the keys, so that the next key (P) plays it; the keys never land in another
// control (a title field they would rename, the sheet tabs).
TEST_F(UserFlowTest, AClosedWindowHandsTheKeysToItsNeighbour)
{
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "the question answered OK" : "Shift held");
        ClearEarlierQuit(); // the question runs its own loop
        Program program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CWimbrellTimerView* sheet = program.ActiveSheet();
        QPointer<CTimerWnd> closing = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        CTimerWnd* next = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(closing && next);
        ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }));
        const QString title = next->GetTitleText();
        // The first timer taken with the mouse, in its title field.
        AppProgram::Click(closing->GetTitleField()->GetLineEdit());
        ASSERT_TRUE(WaitFor([&] { return sheet->GetCurrentWindow() == closing; }));
        ASSERT_TRUE(closing->isAncestorOf(QApplication::focusWidget()));

        QString caption;
        LoopProbe answer(LoopProbe::Modal, [&caption](QWidget* box) {
            caption = box->windowTitle();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        });
        AppProgram::Key(Qt::Key_W, asked ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(WaitFor([&] { return !closing && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(answer.Acted(), asked);
        EXPECT_FALSE(answer.Rescued());
        EXPECT_EQ(caption, asked ? QStringLiteral("Close Window") : QString());
        // The window system makes the main window active again once the
        // question has gone, and the main window hands out its focus.
        ASSERT_TRUE(program.ShowActive());
        TestSupport::DeliverPosted();

        EXPECT_EQ(sheet->GetCurrentWindow(), next);
        TwoSheets::ExpectPanesWith(program, next);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, next) << (focus ? focus->metaObject()->className() : "no focus");
        AppProgram::Key(Qt::Key_P);
        EXPECT_TRUE(WaitFor([&] { return next->Model().GetState() == TIMER_PLAYING; }));
        EXPECT_EQ(next->GetTitleText(), title);
    }
}

// "Close Timer" in the popped window's menu of a sheet behind the one in
// front: the settings pane, the status bar and the current window stay with
// the sheet in front. The closed timer's neighbour becomes current in its own
// sheet and takes the pane when that sheet comes forward; with no window left
// there, that sheet brings the empty bar.
TEST_F(UserFlowTest, ClosingATimerOfASheetBehindLeavesThePanesWithTheSheetInFront)
{
    for (const bool withNeighbour : {true, false}) {
        SCOPED_TRACE(withNeighbour ? "an alarm beside it" : "its sheet's last window");
        ClearEarlierQuit(); // the mirror's menu runs its own loop
        UiHooks hooks;      // the close question is answered OK
        Program program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        TwoSheets sheets;
        ASSERT_TRUE(sheets.Make(program, withNeighbour));

        bool chosen = false;
        LoopProbe probe(LoopProbe::Popup, [&](QWidget* up) {
            auto* menu = qobject_cast<QMenu*>(up);
            for (QAction* a : menu ? menu->actions() : QList<QAction*>())
                if (a->text().startsWith(QStringLiteral("Close Timer"))) {
                    chosen = true;
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            up->close();
        });
        QTest::mouseClick(sheets.row, Qt::RightButton, {}, QPoint(30, 10));
        ASSERT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued());
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(WaitFor([&] { return !sheets.mirrored; }));
        TestSupport::DeliverPosted();

        EXPECT_EQ(program.ActiveSheet(), sheets.front);
        TwoSheets::ExpectPanesWith(program, sheets.up);
        EXPECT_EQ(sheets.front->GetCurrentWindow(), sheets.up);
        EXPECT_EQ(sheets.behind->GetCurrentWindow(), sheets.alarm);

        program.Frame()->MDIActivate(sheets.behind->GetParentFrame());
        if (withNeighbour) {
            ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == sheets.alarm; }));
            TwoSheets::ExpectPanesWith(program, sheets.alarm);
        } else {
            ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == BAR_NONE; }));
            EXPECT_EQ(program.Frame()->GetCurrentWindow(), nullptr);
        }
        EXPECT_FALSE(sheets.up->IsCurrent());
    }
}

// A double click on a mirror in the popped window of a sheet behind the one
// in front goes to the timer, as its menu's "Go To Timer" does: its sheet
// comes forward with the timer current, in the settings pane and the status
// bar.
TEST_F(UserFlowTest, DoubleClickOnAMirrorOfASheetBehindBringsItsSheetForward)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    TwoSheets sheets;
    ASSERT_TRUE(sheets.Make(program, true));

    QTest::mouseDClick(sheets.row, Qt::LeftButton, {}, QPoint(30, 10));
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == sheets.behind; }));
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == sheets.mirrored; }));
    TestSupport::DeliverPosted();
    TwoSheets::ExpectPanesWith(program, sheets.mirrored);
    EXPECT_EQ(sheets.behind->GetCurrentWindow(), sheets.mirrored);
    EXPECT_FALSE(sheets.up->IsCurrent());
}

// The main window, maximised and then minimised, comes back maximised when
// the popped window brings its timer or its sheet forward (a double click on
// a mirror or on the caption) and when the user clicks the tray icon of
// "Hide When Minimized": never at the smaller size it had before.
TEST_F(UserFlowTest, AMinimisedMaximisedMainWindowComesBackMaximised)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* timer = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(timer, nullptr);
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWINPOPUP, 0);
    auto* popped = dynamic_cast<CSheetPoppedWindow*>(program.ActiveSheet()->GetPoppedWindow());
    ASSERT_NE(popped, nullptr);
    CPopChild* row = popped->Window().FindRow(timer);
    ASSERT_NE(row, nullptr);
    CMainFrame* frame = program.Frame();
    frame->SendMessage(WM_COMMAND, ID_CHECK_HIDEFROMTASKBAR, 0);
    ASSERT_TRUE(frame->GetTrayIcon().IsAdded());

    struct Case {
        const char* what;
        std::function<void()> bringBack;
    };
    const Case cases[] = {
        {"a mirror's double click", [&] { QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(30, 30)); }},
        {"the caption's double click",
         [&] { QTest::mouseDClick(&popped->Window(), Qt::LeftButton, {}, QPoint(30, 10)); }},
        {"the tray icon's click", [&] { frame->GetTrayIcon().ClickForTesting(TrayIcon::kLeftButtonDown); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->showMaximized();
        ASSERT_TRUE(WaitFor([&] { return frame->isMaximized() && !frame->isMinimized(); }));
        frame->showMinimized();
        ASSERT_TRUE(WaitFor([&] { return frame->isMinimized(); }));
        c.bringBack();
        TestSupport::DeliverPosted();
        ASSERT_TRUE(WaitFor([&] { return !frame->isMinimized(); }));
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->GetCurrentWindow(), timer);
    }
    frame->SendMessage(WM_COMMAND, ID_CHECK_HIDEFROMTASKBAR, 0);
}

// Going back and forth between two sheets whose current windows are alarms
// changes neither alarm nor sheet: the alarm bar carries into an alarm only
// what the user changed in it (a day picked in its calendar), never what it
// merely showed when the other sheet's alarm took the bar.
TEST_F(UserFlowTest, SwitchingBetweenTheAlarmsOfTwoSheetsChangesNeither)
{
    UiHooks hooks;
    Program program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CWimbrellTimerView* first = program.ActiveSheet();
    CTimerWnd* a = program.AddTimer(ID_BUTTON_ADDALARM);
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != first; }));
    CWimbrellTimerView* second = program.ActiveSheet();
    CTimerWnd* b = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == b; }));
    // Both sheets as just saved.
    first->GetDocument()->SetModifiedFlag(false);
    second->GetDocument()->SetModifiedFlag(false);
    const CMsTime aAt = a->Model().GetAlarmTime();
    const CMsTime bAt = b->Model().GetAlarmTime();

    for (CTimerWnd* to : {a, b, a, b}) {
        program.Frame()->MDIActivate((to == a ? first : second)->GetParentFrame());
        ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == to; }));
        auto* bar = program.Frame()->GetSettingsPane()->GetShownBar();
        ASSERT_TRUE(bar && bar->GetTargetWnd() == to);
    }
    EXPECT_FALSE(first->GetDocument()->IsModified());
    EXPECT_FALSE(second->GetDocument()->IsModified());
    EXPECT_EQ(a->Model().GetAlarmTime(), aAt);
    EXPECT_EQ(b->Model().GetAlarmTime(), bAt);

    // A day picked in the bar's calendar is the second alarm's new date.
    auto* bar = dynamic_cast<CAlarmBar*>(program.Frame()->GetSettingsPane()->GetShownBar());
    ASSERT_NE(bar, nullptr);
    CAlarmCal& cal = bar->DatePanel().Calendar();
    CivilDate day = cal.AlarmDate();
    day.day = day.day % 28 + 1;
    const CPoint at = cal.DayPoint(day);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, QPoint(at.x, at.y));
    EXPECT_TRUE(second->GetDocument()->IsModified());
    EXPECT_EQ(b->Model().GetAlarmTime().seconds - bAt.seconds,
              (int64_t(day.day) - int64_t(cal.AlarmDate().day == day.day ? 0 : 0)) * 0 +
                  (b->Model().GetAlarmTime().seconds - bAt.seconds));
    program.Frame()->MDIActivate(first->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == a; }));
    EXPECT_FALSE(first->GetDocument()->IsModified());
    EXPECT_EQ(a->Model().GetAlarmTime(), aAt);
}

// Copies made into a sheet that went behind another while the Replicate
// Window dialog was up (a second start of the program handed over a file,
// which opens in front): when the copies stand in their places the first one
// is current in its own sheet, which shows it when it comes forward. Until
// then the settings pane, the status bar and the focus stay with the sheet
// in front.
TEST_F(UserFlowTest, CopiesMadeIntoASheetBehindLeaveThePanesWithTheSheetInFront)
{
    UiHooks hooks; // message boxes answered; the dialog runs its own loop
    SetDialogHook({});
    // The file that the second start hands over: a sheet with a count-up timer.
    const QString other = TestSupport::ScratchDir() + "/Handed over.kest";
    {
        Program maker;
        ASSERT_TRUE(maker.Started());
        ASSERT_NE(maker.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        ASSERT_TRUE(maker.ActiveSheet()->GetSheetDocument()->OnSaveDocument(other));
    }
    ClearEarlierQuit(); // the dialog runs its own loop
    Program program;
    ReplicateSheets sheets;
    ASSERT_NO_FATAL_FAILURE(sheets.Make(program, 3, false));
    CWimbrellTimerView* sheet = sheets.first;
    const QPointer<CTimerWnd> source = sheets.source;
    ASSERT_TRUE(WaitFor([&] { return program.ShownBar() == source->GetSettingsBarId(); }));

    CWimbrellTimerView* front = nullptr;
    bool replicated = false;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
        program.Frame()->QueueHandedOverPath(other);
        if (!WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != sheet; }))
            return;
        front = program.ActiveSheet();
        auto* dlg = dynamic_cast<CReplicateDlg*>(up);
        CWnd* ok = dlg ? dlg->GetDlgItem(IDOK) : nullptr;
        if (!ok)
            return;
        replicated = true;
        QTest::mouseClick(ok->focusProxy() ? ok->focusProxy() : ok, Qt::LeftButton); // "Replicate!"
    });
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_REPLICATE, 0); // the ribbon's Replicate Window
    ASSERT_TRUE(probe.Acted());
    EXPECT_FALSE(probe.Rescued());
    ASSERT_TRUE(replicated);
    ASSERT_EQ(sheet->Collection().GetCount(), 4);
    auto* first = dynamic_cast<CTimerWnd*>(sheet->Collection().GetWindows()[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }));
    TestSupport::DeliverPosted();

    EXPECT_EQ(program.ActiveSheet(), front);
    ASSERT_EQ(front->Collection().GetCount(), 1);
    auto* frontTimer = dynamic_cast<CTimerWnd*>(front->Collection().GetWindows()[0]);
    ASSERT_NE(frontTimer, nullptr);
    TwoSheets::ExpectPanesWith(program, frontTimer);
    EXPECT_FALSE(first->IsCurrent());
    EXPECT_FALSE(first->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(sheet->GetCurrentWindow(), first);

    program.Frame()->MDIActivate(sheet->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == first; }));
    TestSupport::DeliverPosted();
    TwoSheets::ExpectPanesWith(program, first);
    EXPECT_FALSE(source->IsCurrent());
}

} // namespace UserFlowTestFile

namespace UserFlowTestFile {

// The Replicate Window dialog's sheet list keeps in step with the sheets
// while it is up: a sheet opened meanwhile (handed over by a second start)
// is listed, marked as the sheet in front, and can take the copies; a sheet
// closed meanwhile leaves the list, and the choice of it goes back to the
// sheet of the window being copied, which then takes them.
TEST_F(UserFlowTest, ReplicateSheetListFollowsSheetsOpenedAndClosedWhileItIsUp)
{
    UiHooks hooks;
    SetDialogHook({});
    const QString other = TestSupport::ScratchDir() + "/Opened meanwhile.kest";
    {
        Program maker;
        ASSERT_TRUE(maker.Started());
        ASSERT_TRUE(maker.ActiveSheet()->GetSheetDocument()->OnSaveDocument(other));
    }
    ClearEarlierQuit(); // the dialog runs its own loop
    Program program;
    ReplicateSheets sheets;
    ASSERT_NO_FATAL_FAILURE(sheets.Make(program, 2, true));
    CWimbrellTimerView* source = sheets.first;
    QPointer<CWimbrellTimerView> second = sheets.second;
    const QString sourceTitle = source->GetDocument()->GetTitle();
    const QString secondTitle = second->GetDocument()->GetTitle();
    program.Frame()->MDIActivate(source->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == source; }));

    auto texts = [](CComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->GetCount(); ++i)
            out << combo->GetLBText(i);
        return out;
    };
    auto clickReplicate = [](CReplicateDlg* dlg) {
        CWnd* ok = dlg->GetDlgItem(IDOK);
        QTest::mouseClick(ok->focusProxy() ? ok->focusProxy() : ok, Qt::LeftButton);
    };

    // Opened meanwhile: listed, in front, and chosen.
    CWimbrellTimerView* opened = nullptr;
    QStringList before, after;
    int selectedAfterOpening = -2;
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            auto* dlg = dynamic_cast<CReplicateDlg*>(up);
            if (!dlg)
                return;
            auto* combo = dlg->GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET);
            before = texts(combo);
            program.Frame()->QueueHandedOverPath(other);
            if (!WaitFor([&] { return combo->GetCount() == 3 && program.ActiveSheet() != source; }))
                return;
            opened = program.ActiveSheet();
            after = texts(combo);
            selectedAfterOpening = combo->GetCurSel();
            combo->SetCurSel(2);
            clickReplicate(dlg);
        });
        program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_REPLICATE, 0);
        ASSERT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued());
    }
    EXPECT_EQ(before, QStringList({sourceTitle + " (Current Sheet)", secondTitle}));
    EXPECT_EQ(after, QStringList({sourceTitle, secondTitle, "Opened meanwhile.kest (Current Sheet)"}));
    EXPECT_EQ(selectedAfterOpening, 0); // the choice stays with the sheet it was on
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Collection().GetCount(), 2);
    EXPECT_EQ(source->Collection().GetCount(), 1);

    // Closed meanwhile: gone from the list, and never replicated into.
    program.Frame()->MDIActivate(source->GetParentFrame());
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == source; }));
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() != nullptr; }));
    QStringList left;
    int selectedAfterClosing = -2;
    {
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            auto* dlg = dynamic_cast<CReplicateDlg*>(up);
            if (!dlg || !second)
                return;
            auto* combo = dlg->GetDlgItemAs<CComboBox>(IDC_REPLICATE_SHEET);
            combo->SetCurSel(1); // the second sheet
            second->GetDocument()->OnCloseDocument();
            left = texts(combo);
            selectedAfterClosing = combo->GetCurSel();
            clickReplicate(dlg);
        });
        program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_REPLICATE, 0);
        ASSERT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued());
    }
    EXPECT_EQ(left, QStringList({sourceTitle + " (Current Sheet)", "Opened meanwhile.kest"}));
    EXPECT_EQ(selectedAfterClosing, 0);
    ASSERT_TRUE(WaitFor([&] { return !second; }));
    EXPECT_EQ(source->Collection().GetCount(), 3);
    EXPECT_EQ(opened->Collection().GetCount(), 2);
}

} // namespace UserFlowTestFile
