// A button of a timer held down while the timer changes what the button can
// do: when the button is let go, the mouse is the program's again.
#include "shell/CommandIds.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

// The file's own names, apart from those of the files it shares a unity batch with.
namespace HeldButtonTestFile {

namespace {

class HeldButtonTest : public ClockedProgramTest {};

} // namespace

// The user holds "Return to Start" of a paused count-down down and, still
// holding it, takes the timer back to its start with Backspace: the button
// turns disabled under the press. Let go, it is no click, and it leaves the
// mouse to the program: the next click, on another timer's Play, plays that
// timer.
TEST_F(HeldButtonTest, AButtonDisabledWhileHeldLetsGoOfTheMouse)
{
    CTimerWnd* other = program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(other && t);
    SetSteps(t->Model(), {MakeStep("Incubate", 60)});
    AppProgram::Click(t->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    clock.AdvanceMs(5000);
    CWnd* pause = t->GetDlgItem(ID_TIMER_PAUSE);
    ASSERT_TRUE(WaitFor([&] { return pause->isVisible(); }));
    AppProgram::Click(pause);
    ASSERT_EQ(t->Model().GetState(), TIMER_PAUSED);

    CWnd* reset = t->GetDlgItem(ID_TIMER_RESET);
    ASSERT_TRUE(reset->isVisible());
    QTest::mousePress(reset, Qt::LeftButton, {}, reset->rect().center());
    ASSERT_EQ(CWnd::GetCapture(), reset);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Backspace);
    TestSupport::DeliverPosted();
    ASSERT_EQ(t->Model().GetState(), TIMER_WAITING);
    ASSERT_TRUE(t->IsCommandButtonDisabled(ID_TIMER_RESET));
    QTest::mouseRelease(reset, Qt::LeftButton, {}, reset->rect().center());
    TestSupport::DeliverPosted();
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the disabled button kept the mouse";

    CWnd* play = other->GetDlgItem(ID_TIMER_PLAY);
    ASSERT_TRUE(play->isVisible());
    AppProgram::Click(play);
    EXPECT_EQ(other->Model().GetState(), TIMER_PLAYING) << "the click went to the button let go before";
}

} // namespace HeldButtonTestFile
