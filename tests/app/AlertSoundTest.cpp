// Alerts whose sound cannot be played: several timers going off together,
// and the same timer going off again, tell the user once that the sound
// failed, and every alert still flashes and shows its bubble.
#include "alerts/NotifyBubble.h"
#include "shell/CommandIds.h"
#include "timers/TimerWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

namespace AlertSoundTestFile {

using TestSupport::WaitFor;

// Answers every message box that comes up with its first button, as the
// user does, and keeps their texts.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_answered)
                return;
            m_answered = box;
            texts << box->text();
            const QList<QAbstractButton*> buttons = box->buttons();
            if (!buttons.isEmpty())
                QTest::mouseClick(buttons.front(), Qt::LeftButton);
        });
        m_poll.start(10);
    }
    int Count(const QString& part) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
    }
    QStringList texts;

private:
    QTimer m_poll;
    QPointer<QMessageBox> m_answered;
};

class AlertSoundTest : public ClockedProgramTest {
protected:
    // A count-down of `cycles` cycles of one second, one after the other.
    CTimerWnd* CountDown(const QString& title, int cycles)
    {
        CTimerWnd* t = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        if (t)
            SetSteps(t->Model(), {MakeStep(title, 1, cycles, false)});
        return t;
    }
};

TEST_F(AlertSoundTest, ASoundThatCannotBePlayedIsReportedOnceAndTheAlertsGoOn)
{
    // The default alert sound is a file that is no sound at all.
    const QString broken = TestSupport::ScratchDir() + QStringLiteral("/not-a-sound.mp3");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("these bytes are no sound\n");
    }
    program->Settings().setDefSoundFile(broken);
    program->Settings().setShowDialogBox(false);
    BoxAnswerer boxes;

    CTimerWnd* first = CountDown(QStringLiteral("Wash"), 2);
    CTimerWnd* second = CountDown(QStringLiteral("Spin"), 1);
    ASSERT_TRUE(first && second);
    // Both go off at the same moment.
    program->Frame()->SendMessage(WM_COMMAND, ID_BUTTON_PLAYALL, 0);
    clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return first->IsAlerted() && second->IsAlerted(); }));
    ASSERT_TRUE(WaitFor([&] { return second->Model().GetState() == TIMER_ENDED; }));
    EXPECT_TRUE(WaitFor([&] { return NotifyBubbleCount() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return boxes.Count(broken) >= 1 && !QApplication::activeModalWidget(); }));

    // The first goes off again at the end of its second cycle.
    program->Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ENDALERTALL, 0);
    ASSERT_TRUE(WaitFor([&] { return !first->IsAlerted() && !second->IsAlerted(); }));
    clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] { return first->Model().GetState() == TIMER_ENDED && first->IsAlerted(); }));
    TestSupport::DeliverPosted();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));

    EXPECT_EQ(boxes.Count(broken), 1) << boxes.texts.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(first->IsAlerted());
}

} // namespace AlertSoundTestFile
