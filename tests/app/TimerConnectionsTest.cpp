// What a timer tells the rest of the program reaches it: the main window's
// messages, the ribbon slider, and a change of the clock format.
#include "alerts/EmailSettingsDlg.h"
#include "alerts/TimerNotifyWnd.h"
#include "core/Notifier.h"
#include "core/TimerModel.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/TimerSlider.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/CountDownPanels.h"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

class TimerConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.Settings().setTwentyFourHourFormat(true);
        program.Settings().setDateFormat(0);
        program.Settings().setDefSoundFile(WriteSilentWave("connections.wav", 3000));
        ASSERT_TRUE(program.Started());
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-timer-connections")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    UiHooks hooks;
    AppProgram program;
};

} // namespace

// A count-down that ends with a recipient and no account: the user is told
// by the main window why nothing was sent.
TEST_F(TimerConnectionsTest, DroppedNotificationIsExplainedByTheMainWindow)
{
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Incubate", 2)});
    CNotifierElement recipient;
    recipient.SetEmail(QStringLiteral("bob@example.com"));
    AppendNotifier(t->Notifiers(), recipient);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
    ASSERT_TRUE(WaitFor([&] { return !hooks.boxes.isEmpty(); }));
    EXPECT_TRUE(hooks.boxes.front().startsWith("Your email and text message notifications could not be sent"))
        << hooks.boxes.front().toStdString();
    t->EndAlert();
}

// The ribbon slider's thumb follows the current count-down as it runs.
TEST_F(TimerConnectionsTest, RibbonSliderFollowsTheCurrentCountDown)
{
    ASSERT_TRUE(program.ShowActive());
    program.Frame()->resize(1900, 1000); // wide enough that the ribbon folds no panel
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Spin", 100)});
    const CRect display = t->DisplayRect();
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(display.left + 20, display.top + 20));
    TestSupport::DeliverPosted();
    ASSERT_EQ(program.Frame()->GetCurrentWindow(), t);
    program.Frame()->OnIdleUpdateCmdUI();
    ASSERT_NE(program.Frame()->GetTimerSlider(), nullptr);
    CTimerSliderWnd* slider = program.Frame()->GetTimerSlider()->GetSliderWnd();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(WaitFor([&] { return slider->isVisible() && slider->width() >= 100; }))
        << slider->isVisible() << " " << slider->width() << " " << program.Frame()->width();
    const int start = slider->GetThumb().left;

    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(50000);
    const int half = (slider->width() - slider->GetThumb().Width()) / 2;
    ASSERT_TRUE(WaitFor([&] { return std::abs(slider->GetThumb().left - start - half) <= 3; }))
        << slider->GetThumb().left << " from " << start;
    t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
}

// The ribbon's 24-hour switch: a paused timer, which has no tick to redraw
// it, shows its start in the new form at once.
TEST_F(TimerConnectionsTest, ClockFormatReachesAPausedTimer)
{
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(5000);
    t->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    ASSERT_EQ(t->Model().Text(0), "03/05/2024 10:00:00.0");
    program.Frame()->OnIdleUpdateCmdUI(); // the check shows the 24-hour form
    program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_24HOURFORMAT, 0);
    ASSERT_FALSE(program.Settings().twentyFourHourFormat());
    EXPECT_EQ(t->Model().Text(0), "03/05/2024 10:00:00.0 AM");
}

// The notification panel of a count-down's settings bar reports on the
// program's account as it changes, and its "Configure..." opens the
// account dialog.
TEST_F(TimerConnectionsTest, NotificationPanelFollowsTheAccount)
{
    CSmtpHostInfo account;
    account.m_server = "127.0.0.1";
    account.m_port = 2525;
    account.m_email = "alice@example.com";
    account.m_password = "s3cret";
    program.Services().EmailSettings().SetHostInfo(account);
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    const CRect display = t->DisplayRect();
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(display.left + 20, display.top + 20));
    CCountDownBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = dynamic_cast<CCountDownBar*>(program.Frame()->GetSettingsPane()->GetShownBar());
        return bar && bar->GetTargetWnd() == t;
    }));
    CTimerNotifyWnd& panel = bar->NotifyPanel();
    EXPECT_EQ(panel.GetCaption(), "Text Messages (0) & Emails (0)");

    account.m_disable = 1;
    program.Services().EmailSettings().SetHostInfo(account);
    ASSERT_TRUE(WaitFor([&] { return panel.GetCaption().startsWith("(Disabled!) "); }))
        << panel.GetCaption().toStdString();

    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        if (dynamic_cast<CEmailSettingsDlg*>(&d))
            ++dialogs;
        d.EndDialog(IDCANCEL);
    };
    panel.SetExpanded(1);
    CWnd* configure = panel.GetDlgItem(CTimerNotifyWnd::IDC_CONFIGURE);
    ASSERT_NE(configure, nullptr);
    ASSERT_TRUE(WaitFor([&] { return configure->isVisible(); }));
    QTest::mouseClick(configure, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
}

// Default alerts chosen in the ribbon's dialog reach a count-down that was
// open before: at its end it asks whether to view it.
TEST_F(TimerConnectionsTest, DefaultAlertsReachAnOpenTimer)
{
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    SetSteps(t->Model(), {MakeStep("Incubate", 2)});
    ASSERT_TRUE(t->Model().GetAlertSettings().m_nUseDefaults);
    ASSERT_FALSE(program.Settings().showDialogBox());
    hooks.dialog = [&](CDialog& d) {
        auto* alerts = dynamic_cast<CAlarmSoundSettingsDlg*>(&d);
        if (!alerts) {
            d.EndDialog(IDCANCEL);
            return;
        }
        alerts->GetDlgItemAs<CButton>(IDC_ALERT_POPUP)->Click();
        alerts->GetDlgItemAs<CButton>(IDOK)->Click();
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_DEFAULTALERTS, 0);
    ASSERT_TRUE(program.Settings().showDialogBox());
    hooks.answers.push_back(IDNO);
    t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_ENDED; }));
    EXPECT_TRUE(WaitFor([&] {
        return std::any_of(hooks.boxes.begin(), hooks.boxes.end(),
                           [](const QString& box) { return box.startsWith("The timer:"); });
    })) << hooks.boxes.join(" | ").toStdString();
    t->EndAlert();
}

// The ribbon's default alerts dialog offers the program's recent sound files.
TEST_F(TimerConnectionsTest, DefaultAlertsDialogOffersTheRecentSoundFiles)
{
    ASSERT_TRUE(program.ShowActive());
    QStringList offered;
    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        if (auto* alerts = dynamic_cast<CAlarmSoundSettingsDlg*>(&d)) {
            ++dialogs;
            offered = alerts->SoundData();
        }
        d.EndDialog(IDCANCEL);
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_DEFAULTALERTS, 0);
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(offered.contains(program.Settings().defSoundFile())) << offered.join(", ").toStdString();
}
