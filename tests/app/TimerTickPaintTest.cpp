// What the display ticks of timer windows repaint on a sheet: nothing while
// their texts stay, and only the parts whose text changed when time moves,
// leaving on screen what a full repaint would show.
#include "shell/CommandIds.h"
#include "timers/TimerWnd.h"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// The region each watched window painted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(const std::vector<CTimerWnd*>& windows)
    {
        for (CTimerWnd* w : windows) {
            w->installEventFilter(this);
            painted[w] = QRegion();
        }
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted[o] += static_cast<QPaintEvent*>(e)->region();
        return QObject::eventFilter(o, e);
    }
    std::map<QObject*, QRegion> painted;
};

void FlushPaints()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class TimerTickPaintTest : public ::testing::Test {
protected:
    // The clock stands still unless the test moves it; the display ticks
    // still come in real time.
    TestSupport::ScopedClock m_clock{ClockReading{1709632800, 0}};
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-tick-paint")};
    AppProgram program;
    std::vector<CTimerWnd*> countDowns;

    void SetUp() override
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        for (int i = 0; i < 6; ++i) {
            CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
            ASSERT_NE(t, nullptr);
            countDowns.push_back(t);
        }
        // Settled where the sheet scrolled to, and those in sight painted once.
        ASSERT_TRUE(WaitFor([&] {
            int shown = 0;
            for (CTimerWnd* t : countDowns)
                if (!t->visibleRegion().isEmpty())
                    shown += t->PaintedDisplayTexts().empty() ? -100 : 1;
            return shown >= 3;
        }));
        std::erase_if(countDowns, [](CTimerWnd* t) { return t->visibleRegion().isEmpty(); });
        TestSupport::RunEventsFor(300);
        FlushPaints();
    }
};

} // namespace

// A second of display ticks over stopped count-downs whose texts stay the
// same paints none of them.
TEST_F(TimerTickPaintTest, StoppedCountDownsPaintNothingWhileTheirTextsStay)
{
    for (CTimerWnd* t : countDowns) {
        ASSERT_EQ(t->Model().m_nState, TIMER_WAITING);
        ASSERT_GE(t->TickDelay(), 0); // the display tick is armed
    }
    PaintRecorder recorder(countDowns);
    TestSupport::RunEventsFor(1000);
    FlushPaints();
    for (CTimerWnd* t : countDowns)
        EXPECT_TRUE(recorder.painted[t].isEmpty()) << t->GetTitleText().toStdString() << " painted "
                                                   << recorder.painted[t].boundingRect().width() << " x "
                                                   << recorder.painted[t].boundingRect().height();
}

// When time moves, a playing count-down repaints its changed values and a
// stopped one only its next end; what stays on screen equals a full repaint.
TEST_F(TimerTickPaintTest, MovingTimeRepaintsTheChangedTextsOnly)
{
    CTimerWnd* playing = countDowns.front();
    CTimerWnd* stopped = countDowns.back();
    playing->Play();
    ASSERT_EQ(playing->Model().m_nState, TIMER_PLAYING);
    TestSupport::RunEventsFor(200);
    FlushPaints();

    PaintRecorder recorder(countDowns);
    const QString remaining = playing->Model().Text(0);
    const QString nextEnd = stopped->Model().Text(2);
    m_clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] {
        return playing->Model().Text(0) != remaining && stopped->Model().Text(2) != nextEnd &&
               !recorder.painted[playing].isEmpty() && !recorder.painted[stopped].isEmpty();
    }));
    FlushPaints();

    const QRect display = stopped->DisplayRect().ToQRect();
    const QRect stoppedPaint = recorder.painted[stopped].boundingRect();
    EXPECT_TRUE(display.contains(stoppedPaint));
    // The next end's line, not the whole display.
    EXPECT_LT(stoppedPaint.height(), display.height() / 3);
    EXPECT_GT(stoppedPaint.top(), display.center().y());
    EXPECT_TRUE(display.contains(recorder.painted[playing].boundingRect()));

    for (CTimerWnd* t : {playing, stopped}) {
        SCOPED_TRACE(t->GetTitleText().toStdString());
        const QImage shown = ShownPixels(t);
        ASSERT_FALSE(shown.isNull());
        t->update();
        FlushPaints();
        EXPECT_TRUE(shown == ShownPixels(t)) << "the window on screen differs from the window painted afresh";
    }
}
