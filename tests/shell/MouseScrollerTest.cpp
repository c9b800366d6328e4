/*
 * Tests the middle-button auto scroller at three levels. The first is the step function that turns
 * an offset from the press point into a cursor and a velocity, and the second is the shortened
 * distance used for lists. The third is the live scroller, started by an application message
 * filter on a middle press. Fixture builds a host window with a scroll view and a plain panel, and
 * ticks are sent by hand, so each test decides when a step is taken. Scrolling ends on a second
 * middle press, a key, a capture taken elsewhere, or a left or right press.
 */
#include "shell/MouseScroller.h"
#include "TestSupport.h"

#include "controls/KestrumListCtrl.h"
#include "platform/framework/DocView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>

TEST(MouseScroller, StepFollowsDistanceAndSector)
{
    // The offset from the press point, then the expected cursor and velocity.
    struct Case {
        int dx, dy;
        int cursor, vx, vy;
    };
    // The cases fix the rules. The still zone holds offsets whose squared length is below 256, so
    // (15,5) at 250 stays still while (16,0) at 256 moves. Each velocity component is the offset
    // divided by 10 toward zero: 41 gives 4 and -29 gives -2. The sector changes at 22.5 degrees,
    // and a straight sector drops the cross component.
    const Case cases[] = {
        {1, 16, IDC_SCROLL_DOWN, 0, 1},        // 15 below the centre: just outside the still zone
        {1, 10, IDC_SCROLL_STILL, 0, 0},       // 9 below: inside it
        {15, 5, IDC_SCROLL_STILL, 0, 0},       // 250 < 256
        {16, 0, IDC_SCROLL_RIGHT, 1, 0},
        {-30, 1, IDC_SCROLL_LEFT, -3, 0},
        {0, -30, IDC_SCROLL_UP, 0, -3},
        {41, 41, IDC_SCROLL_DOWNRIGHT, 4, 4},
        {-41, 41, IDC_SCROLL_DOWNLEFT, -4, 4},
        {-41, -41, IDC_SCROLL_UPLEFT, -4, -4},
        {41, -41, IDC_SCROLL_UPRIGHT, 4, -4},
        {30, 12, IDC_SCROLL_RIGHT, 3, 0},      // 21.8 degrees: right, the vertical part dropped
        {30, 13, IDC_SCROLL_DOWNRIGHT, 3, 1},  // 23.4 degrees: diagonal keeps both
        {9, 15, IDC_SCROLL_DOWNRIGHT, 0, 1},
        {5, -16, IDC_SCROLL_UP, 0, -1},
        {-29, -11, IDC_SCROLL_LEFT, -2, 0},
    };
    for (const Case& c : cases) {
        const AutoScrollStep s = ComputeAutoScrollStep(c.dx, c.dy);
        EXPECT_EQ(s.cursor, c.cursor) << c.dx << "," << c.dy;
        EXPECT_EQ(s.vx, c.vx) << c.dx << "," << c.dy;
        EXPECT_EQ(s.vy, c.vy) << c.dx << "," << c.dy;
    }
}

// Two-thirds toward zero, so 10 gives 6, 3 gives 2 and -3 gives -2. The exception is any nonzero
// distance that would round to 0, such as 1 or 2, which moves 1 instead. Only 0 stays 0.
TEST(MouseScroller, ListDistanceIsTwoThirdsButNeverStalls)
{
    const int cases[][2] = {{0, 0}, {1, 1}, {-1, -1}, {2, 1}, {3, 2}, {-3, -2}, {10, 6}, {-10, -6}};
    for (const auto& c : cases)
        EXPECT_EQ(ListAutoScrollDistance(c[0]), c[1]) << c[0];
}

namespace {

// A scroll view that takes the marker, as the sheet view does.
class ScrollingView : public CScrollView {
protected:
    // Answers WM_QUERY_AUTOSCROLL with 1, which makes the scroller take this view as its target.
    // The plain panel, which does not answer, is never taken.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return msg == WM_QUERY_AUTOSCROLL ? 1 : CScrollView::WindowProc(msg, wParam, lParam);
    }
};

// A window with a scroll view and a plain panel beside it; the application
// filter starts the scroller on a middle-button press, as the program does.
struct Fixture {
    CWnd host;
    ScrollingView view;
    CWnd panel;
    CMouseScroller scroller;

    // The host is a visible popup with the scroll view in its left 300 pixels, holding 3000 by
    // 3000 of content, and the panel to its right. The host must be active for the simulated mouse
    // input to be delivered.
    Fixture()
    {
        host.CreateEx(0, "host", WS_POPUP | WS_VISIBLE, CRect(100, 100, 600, 400), nullptr);
        view.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &host);
        view.SetScrollSizes(CSize(3000, 3000));
        panel.Create("", WS_CHILD | WS_VISIBLE, CRect(300, 0, 500, 300), &host);
        scroller.CreateScroller();
        host.activateWindow();
        if (!QTest::qWaitForWindowActive(&host))
            ADD_FAILURE() << "host window never became active";
        CWnd::SetApplicationMessageFilter([this](MSG* msg) {
            // Presses are taken only while idle, so a second press passes through to the scroller,
            // which holds the capture. Returning TRUE swallows the starting press.
            if (msg->message == WM_MBUTTONDOWN && !scroller.IsScrolling()) {
                scroller.PostMessage(WM_START_AUTOSCROLL, 0, MAKELPARAM(msg->ptX, msg->ptY));
                return TRUE;
            }
            return FALSE;
        });
    }
    ~Fixture()
    {
        // The filter is removed before the scroller it posts to is destroyed.
        CWnd::SetApplicationMessageFilter({});
        scroller.DestroyWindow();
        host.DestroyWindow();
    }

    // A middle click at a client point of `w`; returns the screen point.
    QPoint MiddlePress(QWidget* w, QPoint at)
    {
        QTest::mousePress(w, Qt::MiddleButton, {}, at);
        QTest::mouseRelease(w, Qt::MiddleButton, {}, at);
        // The start message was posted, so events are processed here before the scroller's state
        // is checked.
        QCoreApplication::processEvents();
        return w->mapToGlobal(at);
    }
    // Takes one step at once with the scroller's own timer id, without waiting for the real timer.
    void Tick() { scroller.SendMessage(WM_TIMER, CMouseScroller::kTimerId, 0); }
};

} // namespace

TEST(MouseScroller, MiddlePressScrollsTheViewUntilStopped)
{
    Fixture f;
    const QPoint press = f.MiddlePress(f.view.ChildContainer(), QPoint(150, 150));
    ASSERT_TRUE(f.scroller.IsScrolling());
    EXPECT_EQ(f.scroller.GetTarget(), &f.view);
    EXPECT_EQ(CWnd::GetCapture(), &f.scroller);
    EXPECT_TRUE(f.scroller.IsTimerRunning(CMouseScroller::kTimerId));
    // The marker is 28 pixels square, centred on the press point.
    EXPECT_EQ(f.scroller.GetWindowRect(), CRect(press.x() - 14, press.y() - 14, press.x() + 14, press.y() + 14));
    // The marker's shape: the clear corners are cut away.
    EXPECT_FALSE(f.scroller.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(f.scroller.mask().contains(QPoint(14, 14)));

    QCursor::setPos(press + QPoint(0, 15));
    f.Tick();
    f.Tick();
    // 15 below gives vy 1, so two ticks move the view 2 pixels down.
    EXPECT_EQ(f.view.GetScrollPosition(), CPoint(0, 2));
    EXPECT_EQ(f.scroller.GetCursorId(), IDC_SCROLL_DOWN);

    QCursor::setPos(press + QPoint(0, 9));
    f.Tick();
    EXPECT_EQ(f.view.GetScrollPosition(), CPoint(0, 2));
    EXPECT_EQ(f.scroller.GetCursorId(), IDC_SCROLL_STILL);

    QCursor::setPos(press + QPoint(-60, 40)); // down-left, clamped at the left edge
    f.Tick();
    // The offset (-60,40) gives vx -6 and vy 4. The x position is clamped at 0, and y goes from 2
    // to 6.
    EXPECT_EQ(f.view.GetScrollPosition(), CPoint(0, 6));
    EXPECT_EQ(f.scroller.GetCursorId(), IDC_SCROLL_DOWNLEFT);

    // The timer itself keeps scrolling.
    QCursor::setPos(press + QPoint(0, 60));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return f.view.GetScrollPosition().y > 6; }));

    // A second middle press reaches the marker through the capture and stops it.
    f.MiddlePress(f.view.ChildContainer(), QPoint(150, 150));
    EXPECT_FALSE(f.scroller.IsScrolling());
    EXPECT_EQ(f.scroller.GetTarget(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(f.scroller.IsTimerRunning(CMouseScroller::kTimerId));
}

TEST(MouseScroller, KeysCaptureLossAndButtonsStopIt)
{
    Fixture f;
    const auto start = [&] {
        f.MiddlePress(f.view.ChildContainer(), QPoint(100, 100));
        return f.scroller.IsScrolling();
    };
    ASSERT_TRUE(start());
    QTest::keyClick(&f.scroller, Qt::Key_Down);
    EXPECT_FALSE(f.scroller.IsScrolling());

    ASSERT_TRUE(start());
    // Taking the capture to another window ends scrolling; the capture is then released so the
    // next press starts without one.
    f.panel.SetCapture();
    EXPECT_FALSE(f.scroller.IsScrolling());
    ReleaseCapture();

    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        ASSERT_TRUE(start());
        QTest::mousePress(f.view.ChildContainer(), b, {}, QPoint(10, 10));
        QTest::mouseRelease(f.view.ChildContainer(), b, {}, QPoint(10, 10));
        EXPECT_FALSE(f.scroller.IsScrolling()) << b;
    }
}

TEST(MouseScroller, NothingStartsOverWindowsThatDoNotScroll)
{
    Fixture f;
    // The panel does not answer the query, so the press starts no capture, no timer and no scroll.
    f.MiddlePress(&f.panel, QPoint(50, 50));
    EXPECT_FALSE(f.scroller.IsScrolling());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(f.scroller.IsTimerRunning(CMouseScroller::kTimerId));
}

TEST(MouseScroller, TargetClosedWhileScrollingIsLeftAlone)
{
    Fixture f;
    auto view = std::make_unique<ScrollingView>();
    view->Create("", WS_CHILD | WS_VISIBLE, CRect(300, 0, 500, 300), &f.host);
    view->SetScrollSizes(CSize(2000, 2000));
    const QPoint press = f.MiddlePress(view->ChildContainer(), QPoint(50, 50));
    ASSERT_EQ(f.scroller.GetTarget(), view.get());
    // The target is destroyed while scrolling. The next tick must notice it is gone and clear the
    // target rather than scroll it, and Stop then ends the scroll.
    view->DestroyWindow();
    view.reset();
    QCursor::setPos(press + QPoint(0, 50));
    f.Tick();
    EXPECT_EQ(f.scroller.GetTarget(), nullptr);
    f.scroller.Stop();
}

// A list that scrolls itself is taken only while its scroll bar shows. Its vertical step is
// ListAutoScrollDistance of vy, and a sideways offset does not move it.
TEST(MouseScroller, ListsScrollByRowsOfTwoThirdsSpeedWhileTheirBarShows)
{
    Fixture f;
    const CListColumn columns[1] = {{160, QStringLiteral("Name"), 0}};
    const auto makeList = [&](CKestrumListCtrl& list, int rows) {
        list.m_bScrollsItself = 1;
        list.SetColumnCount(1);
        list.SetColumns(columns);
        list.Create(QStringLiteral("List"), WS_CHILD | WS_VISIBLE, CRect(300, 0, 500, 300), &f.host, 5);
        for (int i = 0; i < rows; ++i) {
            CKestrumListEntry e(1);
            e.m_cells = {QStringLiteral("Row %1").arg(i)};
            list.InsertEntry(-2, e, 0);
        }
        // Fixed to the header plus five rows, so 40 rows overflow and show a bar while two rows do
        // not.
        list.m_nFixedHeight = list.GetHeaderRect().Height() + 5 * list.GetRowHeight();
        list.Layout(200);
        QApplication::processEvents();
    };

    {
        CKestrumListCtrl few;
        makeList(few, 2); // no scroll bar: the list does not take the marker
        f.MiddlePress(&few, QPoint(50, 20));
        EXPECT_FALSE(f.scroller.IsScrolling());
        few.DestroyWindow();
    }

    CKestrumListCtrl list;
    makeList(list, 40);
    const QPoint press = f.MiddlePress(&list, QPoint(50, 20));
    ASSERT_EQ(f.scroller.GetTarget(), &list);
    // 35 below gives vy 3, which the list turns into 2 pixels.
    QCursor::setPos(press + QPoint(0, 35)); // vy 3: two pixels a tick
    f.Tick();
    EXPECT_EQ(list.GetScrollPos(), 2);
    // 15 below gives vy 1, and the list still moves 1 pixel rather than stalling.
    QCursor::setPos(press + QPoint(0, 15)); // vy 1: still one pixel
    f.Tick();
    EXPECT_EQ(list.GetScrollPos(), 3);
    QCursor::setPos(press + QPoint(40, 0)); // sideways: lists do not move
    f.Tick();
    EXPECT_EQ(list.GetScrollPos(), 3);
    f.scroller.Stop();
    list.DestroyWindow();
}
