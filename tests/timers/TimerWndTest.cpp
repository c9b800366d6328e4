// The timer window on the real clock: buttons, ticks, the alert with its
// bubble, sound and history record, keys and the painted display.
#include "alerts/NotifyBubble.h"
#include "platform/system/Desktop.h"
#include "platform/base/Messages.h"
#include "controls/RichEditCtrl.h"
#include "foundation/ColourTable.h"
#include "platform/system/UiServices.h"
#include "shell/WndFactory.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

// Each test gets known settings, a silent wave file written as the default sound, a fixed work
// area and a 400 by 300 host window that TearDown destroys.
class TimerWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        settings.setDefSoundFile(WriteSilentWave(QStringLiteral("alert.wav"), 2000));
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr);
    }
    void TearDown() override
    {
        DismissAllNotifyBubbles();
        host.DestroyWindow();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    // Builds a timer window owned by the caller. History kinds go to history and each new state
    // goes to states. Alert changes move alerted up on true and down on false, so it reads 0 once
    // every alert has ended. The window is created as a 331 by 185 tool window in host, fully
    // expanded and shown.
    std::unique_ptr<CTimerWnd> Make(int kind)
    {
        auto w = std::make_unique<CTimerWnd>(kind, settings);
        QObject::connect(&w->Model(), &CTimerModel::historyRecordAdded,
                         [this](const CLapData& r) { history.push_back(r.m_nKind); });
        QObject::connect(w.get(), &CTimerWnd::stateChanged, [this](CTimerWnd*, int, int n) { states.push_back(n); });
        QObject::connect(w.get(), &CTimerWnd::alertedChanged, [this](CTimerWnd*, bool on) { alerted += on ? 1 : -1; });
        w->SetTitleText("1) Count Down Timer", 1);
        EXPECT_TRUE(w->CreateToolWindow(&host, CRect(0, 0, 331, 185)));
        w->SetExpandState(EXPAND_FULL);
        w->ShowWindow(SW_SHOW);
        return w;
    }

    CAppSettings settings; // handed to the windows made here
    CWnd host;
    // Both vectors are filled in arrival order by the connections made in Make.
    std::vector<int> history, states;
    int alerted = 0;
};

} // namespace

// A one-second count-down is played through WM_COMMAND, the same path a button click takes. Right
// after play, the next tick must be armed within 100 ms.
TEST_F(TimerWndTest, CountDownPlaysEndsAndAlerts)
{
    auto w = Make(KIND_COUNT_DOWN);
    SetSteps(w->Model(), {MakeStep("Boil", 1)});
    EXPECT_FALSE(w->IsCommandButtonDisabled(ID_TIMER_PLAY));
    w->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    EXPECT_EQ(w->Model().GetState(), TIMER_PLAYING);
    EXPECT_GE(w->TickDelay(), 0);
    EXPECT_LE(w->TickDelay(), 100);
    ASSERT_TRUE(QTest::qWaitFor([] { return NotifyBubbleCount() == 1; }, 5000));
    EXPECT_EQ(NotifyBubbleList().front()->bubble->Title(), "1) Count Down Timer");
    EXPECT_TRUE(w->SoundPlayer().IsPlaying());
    EXPECT_EQ(alerted, 1);
    EXPECT_EQ(w->Model().GetState(), TIMER_ENDED);
    EXPECT_EQ(history, (std::vector<int>{LAP_KIND_START, LAP_KIND_END}));
    EXPECT_TRUE(w->IsAlerted());
    // Ending the alert stops the sound and drops alerted back to 0. The flash fades out
    // afterwards, so the test waits for its alpha to reach 0.
    w->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
    EXPECT_FALSE(w->SoundPlayer().IsPlaying());
    EXPECT_EQ(alerted, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Model().GetFlashAlpha() == 0; }, 5000)) << "the flash fades out";
}

// Paints without the event loop: the state is set to ended, the display is updated and a frame is
// composed. One pixel is read near the top-left corner of the content rect and one near the middle
// of its bottom edge.
TEST_F(TimerWndTest, DisplayPaintsTheEndedColourAndTheFlash)
{
    auto w = Make(KIND_COUNT_DOWN);
    SetSteps(w->Model(), {MakeStep("Boil", 1)});
    w->Model().SetState(TIMER_ENDED, false);
    w->Model().UpdateDisplay(CMsTime::Now(), false, true);
    w->ComposeFrame(nullptr);
    const CRect d = w->GetContentRect();
    ASSERT_FALSE(w->Frame().isNull());
    EXPECT_EQ(w->Frame().pixelColor(d.left + 2, d.top + 2), KitQColor(kTimerColourEnded));
    EXPECT_EQ(w->Frame().pixelColor(d.left + d.Width() / 2, d.bottom - 2), KitQColor(kTimerColourProgressEnded))
        << "an ended count-down's bar spans the whole width";
}

// The host must be the active window for focus to land. With the timer focused, a space key counts
// as one lap of a count-up. With the title field focused, HandleKey returns false and the lap
// count stays at 1.
TEST_F(TimerWndTest, KeysReachTheModelOnlyWhenTheWindowOwnsTheKeyboard)
{
    auto w = Make(KIND_COUNT_UP);
    host.ShowWindow(SW_SHOW);
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = ' ';
    w->SetFocus();
    EXPECT_TRUE(w->HandleKey(msg));
    EXPECT_EQ(w->Model().GetLapCount(u' '), 1);
    w->GetTitleField()->SetFocus();
    // The focus change is awaited rather than assumed, because it may not take effect at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == w->GetTitleField(); }, 2000));
    EXPECT_FALSE(w->HandleKey(msg)) << "keys typed into the title field do not reach the timer";
    EXPECT_EQ(w->Model().GetLapCount(u' '), 1);
}

// The dialog-box setting makes the alarm ask its question through a message box. The hook destroys
// the window inside that box and then answers Yes. The test passes when the question is asked
// exactly once and w ends up empty.
TEST_F(TimerWndTest, QuestionYesIsSafeAfterTheWindowIsGone)
{
    auto w = Make(KIND_ALARM);
    int asked = 0;
    auto old = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        ++asked;
        EXPECT_TRUE(r.text.startsWith("The timer:"));
        w.reset();
        return IDYES;
    });
    settings.setShowDialogBox(true);
    w->Model().SetAlarm(CMsTime::Now() + CMsTimeSpan(0, 300), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
    SetMessageBoxHook(old);
    EXPECT_FALSE(w);
}

// Every one of the three kinds creates a window of that kind whose help id is 476 plus the kind,
// and kind 4 creates nothing.
TEST_F(TimerWndTest, RegisteredWithTheFactory)
{
    RegisterTimerWindows(settings);
    const WndClassEntry* cls = WndFactory::Find(WT_TIMER);
    ASSERT_NE(cls, nullptr);
    for (int kind : {KIND_COUNT_UP, KIND_COUNT_DOWN, KIND_ALARM}) {
        std::unique_ptr<CBaseWnd> w(cls->create(kind));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetWndKind(), kind);
        EXPECT_EQ(w->GetHelpId(), 476 + kind);
    }
    EXPECT_EQ(cls->create(4), nullptr);
    // Cleared here because this fixture's TearDown does not clear registrations.
    WndFactory::ClearRegistrations();
}

// The file-dialog hook returns whatever chosen holds at that moment and checks the csv extension.
// The message-box hook collects each box's text. A first export succeeds with no box shown. A
// second export into a folder that does not exist fails, shows exactly one box and leaves no file
// behind.
TEST_F(TimerWndTest, LapExportCommitsOnlyOnSuccessAndReportsFailures)
{
    auto w = Make(KIND_COUNT_UP);
    w->Play();
    QString chosen = QDir(TestSupport::ScratchDir()).filePath("laps.csv");
    auto oldDialog = SetFileDialogHook([&](const FileDialogRequest& r) {
        EXPECT_EQ(r.defaultExt, "csv");
        return chosen;
    });
    QStringList boxes;
    auto oldBox = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes << r.text;
        return IDOK;
    });
    ASSERT_TRUE(w->ExportLaps(true));
    QFile written(chosen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file must begin with a quoted heading line ended by a CR LF pair.
    EXPECT_TRUE(written.readAll().startsWith("\"Kestrum Lap Data\"\r\n"));
    EXPECT_TRUE(boxes.isEmpty());

    chosen = QDir(TestSupport::ScratchDir()).filePath("missing-folder/laps.csv");
    EXPECT_FALSE(w->ExportLaps(true));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith("\n\nYour data have not been saved."));
    EXPECT_FALSE(QFile::exists(chosen));
    SetFileDialogHook(oldDialog);
    SetMessageBoxHook(oldBox);
}
