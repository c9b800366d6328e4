// What the display ticks of timer windows repaint on a sheet: nothing while
// their texts stay, and only the parts whose text changed when time moves,
// leaving on screen what a full repaint would show.
#include "foundation/TextMeasures.h"
#include "shell/CommandIds.h"
#include "timers/AdvCounterWnd.h"
#include "timers/PoppedWindowAdapter.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerWnd.h"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace TimerTickPaintTestFile {

using TestSupport::WaitFor;

namespace {

// The region each watched window painted.
class PaintRecorder : public QObject {
public:
    template <class Window>
    explicit PaintRecorder(const std::vector<Window*>& windows)
    {
        for (Window* w : windows)
            Watch(w);
    }
    void Watch(QObject* w)
    {
        w->installEventFilter(this);
        painted[w] = QRegion();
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
        ASSERT_EQ(t->Model().GetState(), TIMER_WAITING);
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
    ASSERT_EQ(playing->Model().GetState(), TIMER_PLAYING);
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

// A count-down's display measures each of its texts once: painted afresh
// with the same texts it measures none again, and when time moves only the
// new texts (the next end all the stopped count-downs share) are measured.
TEST_F(TimerTickPaintTest, RepaintsMeasureOnlyTextsNotMeasuredBefore)
{
    CTimerWnd* stopped = countDowns.back();
    const qint64 before = MeasuredTextCount();
    PaintRecorder recorder(countDowns);
    for (CTimerWnd* t : countDowns) {
        t->Invalidate(FALSE);
        t->UpdateWindow();
    }
    FlushPaints();
    for (CTimerWnd* t : countDowns)
        ASSERT_FALSE(recorder.painted[t].isEmpty()) << t->GetTitleText().toStdString();
    EXPECT_EQ(MeasuredTextCount(), before);

    const QString nextEnd = stopped->Model().Text(2);
    // To a next end no other test shows, nor this one run again in the
    // same process (the measures are kept for the process).
    static int runs = 0;
    m_clock.AdvanceMs(86'412'300 + 60'000 * runs++);
    ASSERT_TRUE(WaitFor([&] {
        return stopped->Model().Text(2) != nextEnd &&
               stopped->PaintedDisplayTexts().end() !=
                   std::find_if(stopped->PaintedDisplayTexts().begin(), stopped->PaintedDisplayTexts().end(),
                                [&](const CTimerWnd::DisplayText& d) { return d.text == stopped->Model().Text(2); });
    }));
    FlushPaints();
    const qint64 moved = MeasuredTextCount() - before;
    EXPECT_GE(moved, 1);
    EXPECT_LE(moved, 2);
}

// A tick that changes one text of a window in full sight composes that
// part of its frame only: a mark elsewhere in the frame stays, and the
// frame is what composing it whole gives.
TEST_F(TimerTickPaintTest, ATickComposesTheChangedPartOfTheFrameOnly)
{
    ASSERT_TRUE(ShowMainWindowAt(program, 1600, 1000));
    TestSupport::RunEventsFor(200);
    FlushPaints();
    CTimerWnd* shown = nullptr;
    for (CTimerWnd* t : countDowns)
        if (t->visibleRegion().boundingRect() == t->rect())
            shown = t;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !shown->IsHighlightRunning(); }));
    // Settled: on a loaded machine the sheet's layout after the resize may
    // still come, and it composes the frame whole.
    ASSERT_TRUE(WaitFor([&] {
        PaintRecorder quiet(std::vector<CTimerWnd*>{shown});
        TestSupport::RunEventsFor(300);
        FlushPaints();
        return quiet.painted[shown].isEmpty();
    }));
    auto& frame = const_cast<QImage&>(shown->FrameImage());
    const QPoint corner(2, 2);
    const QRgb original = frame.pixel(corner), mark = qRgb(255, 0, 255);
    ASSERT_NE(original, mark);
    frame.setPixel(corner, mark);

    const QString nextEnd = shown->Model().Text(2);
    m_clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitFor([&] {
        const auto& texts = shown->PaintedDisplayTexts();
        return shown->Model().Text(2) != nextEnd &&
               texts.end() != std::find_if(texts.begin(), texts.end(), [&](const CTimerWnd::DisplayText& d) {
                   return d.text == shown->Model().Text(2);
               });
    }));
    FlushPaints();
    EXPECT_EQ(shown->FrameImage().pixel(corner), mark);
    QImage composed = shown->FrameImage().copy();
    composed.setPixel(corner, original);
    shown->ComposeFrame(nullptr);
    EXPECT_TRUE(composed == shown->FrameImage()) << "the part composed differs from the whole frame composed";
}

// Time moves and the texts of some windows stay: waiting count-ups (dashes
// and their start time), a counter counting at 0 (its frequency stays
// "0.00000" while its time runs), a waiting counter, and the popped window's
// rows that mirror them. None of these repaints; the running counter
// repaints its time only.
TEST(TimerTickPaintIdleTest, WindowsAndMirrorsWhoseTextsStayPaintNothingAsTimeMoves)
{
    TestSupport::ScopedClock clock{ClockReading{1709632800, 0}};
    ScopedProgramDesktop desktop{QStringLiteral("instance-tick-paint-idle")};
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    ASSERT_TRUE(ShowMainWindowAt(program, 1600, 1000));
    std::vector<CTimerWnd*> still;
    const auto toPopup = [&] { program.Frame()->SendMessage(WM_COMMAND, ID_CHECK_SHOWINPOPUP, 0); };
    for (int i = 0; i < 3; ++i) {
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        toPopup();
        still.push_back(t);
    }
    const auto addCounter = [&]() -> CAdvCounterWnd* {
        auto* c = dynamic_cast<CAdvCounterWnd*>(program.AddTimer(ID_BUTTON_ADDCOUNTER));
        if (c) {
            c->SendMessage(WM_COMMAND, ID_COUNTER_KIND_UP, 0);
            toPopup();
        }
        return c;
    };
    CAdvCounterWnd* waiting = addCounter();
    CAdvCounterWnd* running = addCounter();
    ASSERT_TRUE(waiting && running);
    still.push_back(waiting);
    running->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    ASSERT_EQ(running->Model().GetState(), TIMER_PLAYING);
    ASSERT_EQ(running->Model().ShowsMilliseconds(), 1);

    auto* adapter = dynamic_cast<CSheetPoppedWindow*>(program.ActiveSheet()->GetPoppedWindow());
    ASSERT_NE(adapter, nullptr);
    CPoppedWnd& popped = adapter->Window();
    popped.ShowWindow(SW_SHOWNA);
    ASSERT_EQ(popped.GetEntryCount(), 5);
    std::vector<CPopChild*> stillRows;
    for (CTimerWnd* t : still)
        stillRows.push_back(popped.FindRow(t));
    CPopChild* runningRow = popped.FindRow(running);
    ASSERT_NE(runningRow, nullptr);
    // Settled where the sheet scrolled to, the counters in sight.
    ASSERT_TRUE(WaitFor([&] {
        return popped.isVisible() && !running->visibleRegion().isEmpty() && !waiting->visibleRegion().isEmpty();
    }));
    clock.AdvanceMs(100);
    TestSupport::RunEventsFor(300);
    FlushPaints();
    const std::vector<CTimerWnd*> stillInSight = [&] {
        std::vector<CTimerWnd*> v = still;
        std::erase_if(v, [](CTimerWnd* t) { return t->visibleRegion().isEmpty(); });
        return v;
    }();
    ASSERT_GE(stillInSight.size(), 2u); // a count-up and the waiting counter at least

    PaintRecorder recorder(stillInSight);
    for (CPopChild* row : stillRows) {
        ASSERT_NE(row, nullptr);
        recorder.Watch(row);
    }
    recorder.Watch(running);
    recorder.Watch(runningRow);
    const QString elapsed = running->Model().Text(2);
    for (int i = 0; i < 10; ++i) {
        clock.AdvanceMs(100);
        TestSupport::RunEventsFor(100);
    }
    FlushPaints();
    ASSERT_NE(running->Model().Text(2), elapsed);
    ASSERT_EQ(running->FrequencyText(), QStringLiteral("0.00000"));
    EXPECT_FALSE(recorder.painted[runningRow].isEmpty()) << "the running counter's mirror shows its time";

    for (CTimerWnd* t : stillInSight)
        EXPECT_TRUE(recorder.painted[t].isEmpty())
            << t->GetTitleText().toStdString() << " painted " << recorder.painted[t].boundingRect().width() << " x "
            << recorder.painted[t].boundingRect().height();
    // A row shares its edge line with the next: a repaint of one paints that line of both.
    for (size_t i = 0; i < stillRows.size(); ++i) {
        QRegion own(stillRows[i]->rect());
        for (int e = 0; e < popped.GetEntryCount(); ++e)
            if (CPopChild* other = popped.Entry(e).child.get(); other != stillRows[i])
                own -= other->geometry().translated(-stillRows[i]->pos());
        EXPECT_FALSE(recorder.painted[stillRows[i]].intersects(own))
            << "the row of " << still[i]->GetTitleText().toStdString();
    }
    // The running counter repaints its time, not the frequency beside it.
    const QRegion& runningPaint = recorder.painted[running];
    EXPECT_FALSE(runningPaint.isEmpty());
    CWnd* frequency = running->GetDlgItem(IDC_COUNTER_FREQUENCY);
    ASSERT_NE(frequency, nullptr);
    EXPECT_FALSE(frequency->isVisible());
    EXPECT_FALSE(runningPaint.intersects(frequency->geometry()))
        << "painted " << runningPaint.boundingRect().x() << "," << runningPaint.boundingRect().y() << " "
        << runningPaint.boundingRect().width() << " x " << runningPaint.boundingRect().height();

    // A count changes the frequency: it is repainted, as a full repaint shows it.
    PaintRecorder counted(std::vector<CTimerWnd*>{running});
    running->SendMessage(WM_COMMAND, ID_COUNTER_INCREASE, 0);
    ASSERT_NE(running->FrequencyText(), QStringLiteral("0.00000"));
    ASSERT_TRUE(WaitFor([&] { return counted.painted[running].intersects(frequency->geometry()); }));
    FlushPaints();
    const QImage shown = ShownPixels(running);
    running->update();
    FlushPaints();
    EXPECT_TRUE(shown == ShownPixels(running)) << "the counter on screen differs from the counter painted afresh";
}

// An alarm's remaining time with tenths shown is raised to the tenth above:
// on a whole tenth (3.300 s left) it shows 3.4 and arms its tick for 1 ms,
// and a millisecond later it shows 3.3; on a whole second it shows that second.
TEST(TimerTickPaintIdleTest, AlarmOnAWholeTenthShowsTheTenthAboveUntilTheNextMillisecond)
{
    constexpr int64_t kStart = 1709632800;
    TestSupport::ScopedClock clock{ClockReading{kStart, 0}};
    ScopedProgramDesktop desktop{QStringLiteral("instance-tick-paint-alarm")};
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    alarm->Model().SetAlarm(CMsTime(kStart + 10, 0), nullptr);
    ASSERT_EQ(alarm->Model().GetState(), TIMER_PLAYING);
    ASSERT_EQ(alarm->Model().ShowsMilliseconds(), 1);
    const auto shows = [&](int64_t seconds, int ms, const char* remaining) {
        return WaitFor([&] {
            if (!(alarm->Model().GetShownTime() == CMsTime(kStart + seconds, ms)) ||
                alarm->Model().Text(1) != QLatin1String(remaining))
                return false;
            for (const CTimerWnd::DisplayText& d : alarm->PaintedDisplayTexts())
                if (d.text == QLatin1String(remaining))
                    return true;
            return false;
        });
    };
    clock.AdvanceMs(6700);
    EXPECT_TRUE(shows(6, 700, "00:00:03.4")) << alarm->Model().Text(1).toStdString();
    EXPECT_EQ(alarm->Model().GetTickDelay(nullptr), 1);
    clock.AdvanceMs(1);
    EXPECT_TRUE(shows(6, 701, "00:00:03.3")) << alarm->Model().Text(1).toStdString();
    clock.AdvanceMs(299);
    EXPECT_TRUE(shows(7, 0, "00:00:03.0")) << alarm->Model().Text(1).toStdString();
}

} // namespace TimerTickPaintTestFile
