// Menus, questions and dialogs of the whole program while the window they
// belong to goes: a bubble's display time running out under its menu, a
// timer closed under its bubble's menu, its question or its settings
// dialog, a sheet closed or the program ended under a window's menu.
#include "alerts/NotifyBubble.h"
#include "controls/BarBaseWnd.h"
#include "platform/framework/CmdRouting.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/KestrumSheetView.h"
#include "shell/WindowTypes.h"
#include "timers/AlarmPanels.h"
#include "timers/AlarmSoundSettingsDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// Shift held: a window closes without its question, as the user does it.
class ShiftHeld {
public:
    ShiftHeld() : m_old(SetKeyStateHook([](int vk) { return vk == VK_SHIFT; })) {}
    ~ShiftHeld() { SetKeyStateHook(m_old); }
    ShiftHeld(const ShiftHeld&) = delete;
    ShiftHeld& operator=(const ShiftHeld&) = delete;

private:
    KeyStateHook m_old;
};

class WindowGoneTest : public ClockedProgramTest {
protected:
    // A count-down of one second.
    CTimerWnd* CountDown()
    {
        CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        if (t)
            SetSteps(t->Model(), {MakeStep("Incubate", 1)});
        return t;
    }
    // Played to its end on the test's clock.
    bool PlayToEnd(CTimerWnd* t)
    {
        t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(1000);
        return WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; });
    }
    CTimerWnd* EndedCountDown()
    {
        CTimerWnd* t = CountDown();
        return t && PlayToEnd(t) ? t : nullptr;
    }
    CNotifyBubble* OnlyBubble()
    {
        if (!WaitFor([] { return NotifyBubbleCount() == 1 && NotifyBubbleList().front()->bubble->isVisible(); }))
            return nullptr;
        return NotifyBubbleList().front()->bubble;
    }
    // The Alerts... button of a new alarm's settings bar, once it shows.
    QPointer<CWnd> AlertsButtonOfNewAlarm(QPointer<CTimerWnd>& t)
    {
        t = program->AddTimer(ID_BUTTON_ADDALARM);
        CKestrumPane* pane = program->Frame()->GetSettingsPane();
        CBarBaseWnd* bar = pane->FindBar(BAR_ALARM);
        if (!t || !WaitFor([&] { return pane->GetShownBar() == bar && bar->isVisible(); }))
            return nullptr;
        auto* panel = bar->findChild<CAlarmOtherSettingsWnd*>();
        QPointer<CWnd> button = panel ? panel->GetDlgItem(ID_ALARM_ALERTS) : nullptr;
        if (!button || !WaitFor([&] { return button->isVisible(); }))
            return nullptr;
        return button;
    }
    // A press and release of a mouse button on a window, as Qt hands them to
    // it (the press of the right button opens the window's menu).
    static void Click(QPointer<CWnd> wnd, Qt::MouseButton button, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, wnd->mapToGlobal(at), button, button, {});
        QApplication::sendEvent(wnd.data(), &press);
        if (!wnd)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, at, wnd->mapToGlobal(at), button, {}, {});
        QApplication::sendEvent(wnd.data(), &release);
    }
    static void RightClick(QPointer<CWnd> wnd, QPoint at) { Click(wnd, Qt::RightButton, at); }
    // A point of a tool window's own face (none of its controls).
    static QPoint FreePoint(CWnd* wnd)
    {
        for (int y = 3; y < wnd->height(); y += 4)
            for (int x = 3; x < wnd->width(); x += 4)
                if (!wnd->childAt(x, y))
                    return {x, y};
        return {-1, -1};
    }
};

} // namespace

// The display time runs out while the bubble's menu is open: the menu stays
// usable, and the bubble closes when the menu is done. Left with Escape, the
// timer stays alerted; "Dismiss All" chosen ends its alert all the same.
TEST_F(WindowGoneTest, ABubbleWhoseTimeRunsOutUnderItsMenuClosesAfterTheMenu)
{
    program->Settings().setShowNotificationsDuration(1);
    for (const bool dismissAll : {false, true}) {
        SCOPED_TRACE(dismissAll ? "Dismiss All chosen" : "menu left with Escape");
        CTimerWnd* t = EndedCountDown();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->IsAlerted());
        QPointer<CNotifyBubble> bubble = OnlyBubble();
        ASSERT_TRUE(bubble);

        bool upPastItsTime = false;
        bool chosen = false;
        LoopProbe probe(LoopProbe::Popup, [&](QWidget* menu) {
            const QPointer<QWidget> shown(menu);
            QTimer::singleShot(1600, [&, shown] {
                upPastItsTime = bubble && bubble->IsWindow() && shown && shown->isVisible();
                auto* items = qobject_cast<QMenu*>(shown.data());
                if (!items)
                    return;
                if (!dismissAll) {
                    QTest::keyClick(items, Qt::Key_Escape);
                    return;
                }
                for (QAction* a : items->actions())
                    if (a->text() == "Dismiss All") {
                        chosen = true;
                        QTest::mouseClick(items, Qt::LeftButton, {}, items->actionGeometry(a).center());
                        return;
                    }
            });
        });
        RightClick(bubble.data(), QPoint(30, 40));
        EXPECT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued());
        EXPECT_TRUE(upPastItsTime) << "the bubble or its menu went while the menu was open";
        EXPECT_EQ(chosen, dismissAll) << "the menu offers Dismiss All";
        ASSERT_TRUE(WaitFor([&] { return !bubble; }));
        EXPECT_EQ(NotifyBubbleCount(), 0);
        TestSupport::DeliverPosted();
        EXPECT_EQ(t->IsAlerted(), !dismissAll);
        t->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
    }
}

// The timer is closed while its bubble's menu is open: bubble and menu go
// together, the program goes on.
TEST_F(WindowGoneTest, ABubbleMenuEndsWhenItsTimerIsClosed)
{
    QPointer<CTimerWnd> t = EndedCountDown();
    ASSERT_TRUE(t);
    QPointer<CNotifyBubble> bubble = OnlyBubble();
    ASSERT_TRUE(bubble);

    ShiftHeld shift;
    LoopProbe probe(LoopProbe::Popup, [&](QWidget*) { t->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0); });
    RightClick(bubble.data(), QPoint(30, 40));
    EXPECT_TRUE(probe.Acted());
    EXPECT_FALSE(probe.Rescued()) << "the menu stayed up after its bubble closed";
    EXPECT_FALSE(t);
    ASSERT_TRUE(WaitFor([&] { return !bubble; }));
    EXPECT_EQ(NotifyBubbleCount(), 0);
    EXPECT_TRUE(program->ActiveSheet()->Collection().GetWindows().empty());
}

// A sheet closed, or the program ended, while a tool window's menu is open:
// the menu ends first, then the close is carried out.
TEST_F(WindowGoneTest, ASheetOrProgramCloseUnderAWindowMenuEndsTheMenuFirst)
{
    for (const bool wholeProgram : {false, true}) {
        SCOPED_TRACE(wholeProgram ? "program ended" : "sheet closed");
        if (wholeProgram) {
            program.reset();
            ClearEarlierQuit();
            program = std::make_unique<AppProgram>();
            ASSERT_TRUE(program->Started());
            ASSERT_TRUE(program->ShowActive());
        }
        QPointer<CTimerWnd> t = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_TRUE(t);
        program->ActiveSheet()->GetDocument()->SetModifiedFlag(false);
        QPointer<CWnd> sheetFrame = program->ActiveSheet()->GetParentFrame();
        QPointer<CWnd> frame = program->Frame();
        ASSERT_TRUE(WaitFor([&] { return t->isVisible(); }));

        LoopProbe probe(LoopProbe::Popup, [&](QWidget*) {
            if (wholeProgram)
                frame->PostMessage(WM_COMMAND, ID_APP_EXIT, 0); // as a termination signal does
            else
                sheetFrame->PostMessage(WM_CLOSE, 0, 0);
        });
        const QPoint at = FreePoint(t);
        ASSERT_GE(at.x(), 0) << "no free point of the window on the screen";
        RightClick(t.data(), at);
        EXPECT_TRUE(probe.Acted());
        EXPECT_FALSE(probe.Rescued()) << "the menu stayed up while its sheet closed";
        ASSERT_TRUE(WaitFor([&] { return !t && !sheetFrame; }));
        if (wholeProgram) {
            EXPECT_TRUE(WaitFor([&] { return !frame || !frame->IsWindow(); }));
        } else {
            EXPECT_EQ(program->ActiveSheet(), nullptr);
        }
    }
}

// The "went off" question of a timer goes with the timer.
TEST_F(WindowGoneTest, TheWentOffQuestionEndsWhenItsTimerIsClosed)
{
    program->Settings().setShowDialogBox(true);
    ShiftHeld shift;
    QPointer<CTimerWnd> t;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget* box) {
        EXPECT_TRUE(box->findChildren<QAbstractButton*>().size() >= 2); // Yes and No
        if (t)
            t->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
    });
    t = CountDown();
    ASSERT_TRUE(t);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 15000));
    EXPECT_FALSE(probe.Rescued()) << "the question stayed up after its timer closed";
    EXPECT_FALSE(t);
}

// The current timer closed with its close button, the question answered OK:
// its neighbour becomes current with the keyboard, so that the next key (a
// lap with Space) goes to it; and it is still the current window when the
// user comes back to its sheet from another one.
TEST_F(WindowGoneTest, TheNeighbourOfAWindowClosedAfterItsQuestionTakesTheKeys)
{
    CTimerWnd* first = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* neighbour = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    QPointer<CTimerWnd> closed = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(first && neighbour && closed);
    auto* sheet = dynamic_cast<CKestrumSheetView*>(program->ActiveSheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitFor([&] { return closed->isVisible() && !sheet->IsAnimating(); }));
    const CRect display = closed->DisplayRect();
    AppProgram::Click(closed.data(), QPoint(display.left + 20, display.top + 20));
    ASSERT_EQ(program->Frame()->GetCurrentWindow(), closed.data());
    ASSERT_TRUE(WaitFor([&] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == closed || closed->isAncestorOf(f));
    }));

    // "Close Window": answered with its OK button, as the user does.
    LoopProbe answer(LoopProbe::Modal, [](QWidget* box) {
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("OK") && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
    });
    AppProgram::Click(closed->GetCloseButton());
    ASSERT_TRUE(WaitFor([&] { return answer.Acted() && !closed && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(answer.Rescued());
    // The window system makes the main window active again once the box has
    // gone, and the main window hands out its focus.
    ASSERT_TRUE(program->ShowActive());
    TestSupport::DeliverPosted();
    ASSERT_EQ(program->Frame()->GetCurrentWindow(), neighbour);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == neighbour || neighbour->isAncestorOf(focus)));
    AppProgram::Key(Qt::Key_Space);
    int laps = 0;
    for (const auto& r : neighbour->Model().GetRecords())
        laps += r->m_nKind == LAP_KIND_LAP ? 1 : 0;
    EXPECT_EQ(laps, 1) << "Space took no lap of the current timer";

    // Another sheet, then back: the same window is current.
    program->Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() && program->ActiveSheet() != sheet; }));
    auto* tabs = program->Frame()->findChild<QTabWidget*>(QStringLiteral("FrameTabs"));
    ASSERT_TRUE(tabs && tabs->count() == 2);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() == sheet; }));
    TestSupport::DeliverPosted();
    EXPECT_EQ(program->Frame()->GetCurrentWindow(), neighbour);
    EXPECT_EQ(sheet->GetCurrentWindow(), neighbour);
}

// An alarm's alert settings dialog, opened from the settings pane, ends when
// the alarm is closed under it (nothing is written to the closed alarm).
TEST_F(WindowGoneTest, AnAlarmsAlertSettingsDialogEndsWhenTheAlarmIsClosed)
{
    QPointer<CTimerWnd> t;
    QPointer<CWnd> button = AlertsButtonOfNewAlarm(t);
    ASSERT_TRUE(button);

    ShiftHeld shift;
    LoopProbe probe(LoopProbe::Modal, [&](QWidget*) { t->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0); });
    Click(button, Qt::LeftButton, QPoint(6, button->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 15000));
    EXPECT_FALSE(probe.Rescued()) << "the dialog stayed up after its alarm closed";
    EXPECT_FALSE(t);
}

// What the alarm's alert settings dialog opened over itself (Browse...'s
// file dialog, View/Modify Defaults..., the box refusing an emptied count)
// ends with the dialog when the alarm is closed under them: nothing is left
// on the screen asking for an answer that would go to a dialog already over.
TEST_F(WindowGoneTest, WhatTheAlertSettingsDialogOpenedEndsWithItWhenTheAlarmIsClosed)
{
    const struct {
        const char* name;
        int button;
        bool emptiedCount;
        bool (*isNested)(QWidget*);
    } cases[] = {
        {"Browse...", IDC_ALERT_BROWSE, false, [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }},
        {"View/Modify Defaults...", IDC_ALERT_EDIT_DEFAULTS, false,
         [](QWidget* w) { return qobject_cast<CAlarmSoundSettingsDlg*>(w) != nullptr; }},
        {"Enter an integer.", IDOK, true, [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CTimerWnd> t;
        QPointer<CWnd> button = AlertsButtonOfNewAlarm(t);
        ASSERT_TRUE(button);

        ShiftHeld shift;
        bool nestedUp = false, nestedRescued = false;
        LoopProbe probe(LoopProbe::Modal, [&](QWidget* up) {
            auto* d = qobject_cast<CAlarmSoundSettingsDlg*>(up);
            ASSERT_NE(d, nullptr);
            UserClick(*d, IDC_ALERT_USE_CUSTOM);
            if (c.emptiedCount) {
                UserClick(*d, IDC_ALERT_FLASH_CUSTOM);
                QWidget* field = d->GetDlgItem(IDC_ALERT_FLASH_COUNT);
                ASSERT_NE(field, nullptr);
                QWidget* line = field->focusProxy() ? field->focusProxy() : field;
                QTest::mouseClick(line, Qt::LeftButton);
                QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(line, Qt::Key_Backspace);
            }
            // The alarm closes while the nested window waits for the user.
            LoopProbe nested(LoopProbe::Modal, [&](QWidget* inner) {
                nestedUp = inner != up && c.isNested(inner);
                t->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
            });
            UserClick(*d, c.button);
            nestedRescued = nested.Rescued();
        });
        Click(button, Qt::LeftButton, QPoint(6, button->height() / 2));
        ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 15000));
        EXPECT_TRUE(nestedUp);
        EXPECT_FALSE(nestedRescued) << "it stayed up after the alert settings dialog ended with its alarm";
        EXPECT_FALSE(probe.Rescued());
        EXPECT_FALSE(t);
    }
}

// A minimised main window brought forward (a timer's question answered Yes,
// a second start handing over) comes back as it stood: maximised, not at
// its normal size.
TEST_F(WindowGoneTest, AMinimisedMainWindowComesBackAsItStood)
{
    program->Settings().setShowDialogBox(true);
    CMainFrame* frame = program->Frame();
    for (const bool fromQuestion : {true, false}) {
        SCOPED_TRACE(fromQuestion ? "question answered Yes" : "second start");
        frame->showMaximized();
        ASSERT_TRUE(WaitFor([&] { return frame->isMaximized() && !frame->isMinimized(); }));
        frame->showMinimized();
        ASSERT_TRUE(WaitFor([&] { return frame->isMinimized(); }));
        if (fromQuestion) {
            LoopProbe yes(LoopProbe::Modal, [](QWidget* box) {
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Yes") && b->isVisible()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            });
            ASSERT_NE(EndedCountDown(), nullptr);
            ASSERT_TRUE(WaitFor([&] { return yes.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 15000));
            EXPECT_FALSE(yes.Rescued());
        } else {
            frame->QueueHandedOverPath(QString());
        }
        EXPECT_TRUE(WaitFor([&] { return !frame->isMinimized(); }));
        EXPECT_TRUE(frame->isMaximized()) << "the main window came back at its normal size";
    }
}

// The same under the box that tells that the timer's sound cannot be
// played: Yes on the question that comes up over it brings the main window
// back, maximised, while that box is still up.
TEST_F(WindowGoneTest, AMinimisedMainWindowComesBackUnderTheSoundsBox)
{
    const QString broken = TestSupport::ScratchDir() + QStringLiteral("/no-sound-for-restore.mp3");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("these bytes are no sound\n");
    }
    CMainFrame* frame = program->Frame();
    frame->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return frame->isMaximized() && !frame->isMinimized(); }));
    frame->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return frame->isMinimized(); }));

    // The user answers the question, then, once the main window is back,
    // the sound's box under it.
    QStringList seen;
    bool backUnderTheBox = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || (!seen.isEmpty() && seen.last() == box->text()))
            return;
        if (box->text().contains(QStringLiteral("went off"))) {
            seen << box->text();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        } else if (box->text().contains(broken) && seen.size() == 1) {
            if (!frame->isMinimized() || TestSupport::WaitFor([&] { return !frame->isMinimized(); }, 2000))
                backUnderTheBox = frame->isMaximized();
            seen << box->text();
            QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        }
    });
    user.start(10);
    CTimerWnd* t = CountDown();
    ASSERT_NE(t, nullptr);
    {
        CCountDownStep step = MakeStep("Incubate", 1);
        step.m_alert.m_nUseDefaults = 0;
        step.m_alert.m_strSoundFile = broken;
        step.m_alert.m_nShowDialogBox = 1;
        SetSteps(t->Model(), {step});
    }
    ASSERT_TRUE(PlayToEnd(t));
    ASSERT_TRUE(WaitFor([&] { return seen.size() == 2 && !QApplication::activeModalWidget(); }, 15000))
        << seen.join("|").toStdString();
    user.stop();
    EXPECT_TRUE(backUnderTheBox) << "the main window stayed minimised under the sound's box";
    EXPECT_TRUE(WaitFor([&] { return !frame->isMinimized(); }));
    EXPECT_TRUE(frame->isMaximized());
}
