// Windows and messages: posting, sending, timers, capture, destruction, input.
#include "platform/system/Wnd.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QCursor>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT WM_TEST_A = WM_USER + 1;
constexpr UINT WM_TEST_B = WM_USER + 2;
constexpr UINT WM_TEST_QUERY = WM_USER + 3;

// A window that writes down every message it is told about.
class CLogWnd : public CWnd {
public:
    std::vector<std::string> log;
    std::vector<QString> payloads;
    std::vector<UINT_PTR> timers;
    std::vector<qint64> timerTimes; // of `timers`, on `clock`
    QElapsedTimer clock;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    int captureLost = 0;
    int destroyed = 0;
    bool destroyOnClick = false;
    bool killTimerInHandler = false;

protected:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_TEST_A || msg == WM_TEST_B) {
            log.push_back((msg == WM_TEST_A ? "A" : "B") + std::to_string(w));
            if (MessagePayload().isValid()) payloads.push_back(MessagePayload().toString());
            return 0;
        }
        if (msg == WM_TEST_QUERY) return static_cast<LRESULT>(w * 2 + l);
        return CWnd::WindowProc(msg, w, l);
    }
    void OnTimer(UINT_PTR id) override
    {
        timers.push_back(id);
        timerTimes.push_back(clock.isValid() ? clock.elapsed() : -1);
        if (killTimerInHandler) KillTimer(id);
    }
    void OnCaptureChanged(CWnd*) override { ++captureLost; }
    void OnDestroy() override { ++destroyed; }
    void OnLButtonDown(UINT flags, CPoint p) override
    {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y) + " f" + std::to_string(flags));
        if (destroyOnClick) DestroyWindow();
    }
    void OnLButtonUp(UINT flags, CPoint p) override
    {
        log.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y) + " f" + std::to_string(flags));
    }
    void OnKeyDown(UINT vk, UINT, UINT flags) override
    {
        log.push_back("key " + std::to_string(vk) + ((flags & KF_REPEAT) ? " repeat" : ""));
    }
    void OnChar(UINT c, UINT, UINT) override { log.push_back("char " + std::to_string(c)); }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        commands.emplace_back(w, l);
        return TRUE;
    }
};

std::unique_ptr<CLogWnd> MakeTopLevel(CRect r = CRect(0, 0, 200, 150))
{
    auto w = std::make_unique<CLogWnd>();
    EXPECT_TRUE(w->CreateEx(0, "test", WS_POPUP | WS_VISIBLE, r, nullptr));
    return w;
}

// Makes `child` in the active window `top`, the focus in it: keys typed go to it.
void FocusNewChild(CLogWnd& top, CLogWnd& child)
{
    ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    child.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
}

// Delivers what is already posted.
void Pump()
{
    QCoreApplication::processEvents();
}

using TestSupport::RunEventsFor;
using TestSupport::WaitFor;

} // namespace

TEST(Wnd, PostedMessagesArriveInOrderWithTheirPayloads)
{
    auto w = MakeTopLevel();
    for (int i = 0; i < 5; ++i) w->PostMessage(i % 2 ? WM_TEST_B : WM_TEST_A, i, 0, QString("text %1").arg(i));
    EXPECT_TRUE(w->log.empty()); // nothing runs before the event loop does
    Pump();
    EXPECT_EQ(w->log, (std::vector<std::string>{"A0", "B1", "A2", "B3", "A4"}));
    ASSERT_EQ(w->payloads.size(), 5u);
    EXPECT_EQ(w->payloads[3], "text 3");
}

TEST(Wnd, PostedMessagesToADestroyedWindowAreDropped)
{
    auto w = MakeTopLevel();
    const HWND h = w->GetSafeHwnd();
    ASSERT_TRUE(w->PostMessage(WM_TEST_A, 1));
    w->DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(::PostMessage(h, WM_TEST_A, 2)); // a dead handle refuses new posts
    Pump();
    EXPECT_TRUE(w->log.empty());

    // Also when the object itself is deleted with messages still queued.
    auto v = MakeTopLevel();
    ASSERT_TRUE(v->PostMessage(WM_TEST_A, 3));
    v.reset();
    Pump(); // must not touch the deleted object
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST(Wnd, PostingFromWorkerThreadsKeepsEachThreadsOrder)
{
    auto w = MakeTopLevel();
    const HWND h = w->GetSafeHwnd();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([h, t] {
            for (int i = 0; i < kEach; ++i) ::PostMessage(h, WM_TEST_A, static_cast<WPARAM>(t * 1000 + i), 0, QString::number(i));
        }));
        threads.back()->start();
    }
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    Pump();
    ASSERT_EQ(w->log.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& entry : w->log) {
        const int v = std::stoi(entry.substr(1));
        const int t = v / 1000, i = v % 1000;
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        next[t] = i + 1;
    }
}

TEST(Wnd, SendMessageRunsAtOnceAndReturnsTheResult)
{
    auto w = MakeTopLevel();
    EXPECT_EQ(w->SendMessage(WM_TEST_QUERY, 20, 2), 42);
    EXPECT_EQ(::SendMessage(w->GetSafeHwnd(), WM_TEST_QUERY, 1, 1), 3);
    const HWND h = w->GetSafeHwnd();
    w->DestroyWindow();
    EXPECT_EQ(::SendMessage(h, WM_TEST_QUERY, 20, 2), 0);
    EXPECT_EQ(w->SendMessage(WM_TEST_QUERY, 20, 2), 0); // an object without a window handles nothing
}

TEST(Wnd, ChildrenNotifyTheirParentAndAreFoundById)
{
    auto parent = MakeTopLevel();
    CLogWnd a, b;
    ASSERT_TRUE(a.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent.get(), 101));
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 0, 20, 10), parent.get(), 102));
    EXPECT_EQ(parent->GetDlgItem(102), &b);
    EXPECT_EQ(parent->GetDlgItem(999), nullptr);
    EXPECT_EQ(a.GetParent(), parent.get());
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDPREV), &a);
    EXPECT_EQ(parent->GetWindow(GW_CHILD), &a);

    b.NotifyParent(EN_CHANGE);
    ASSERT_EQ(parent->commands.size(), 1u);
    EXPECT_EQ(LOWORD(parent->commands[0].first), 102);
    EXPECT_EQ(HIWORD(parent->commands[0].first), EN_CHANGE);
    EXPECT_EQ(CWnd::FromHandle(LParamToHandle(parent->commands[0].second)), &b);

    // Destroying the parent's window ends the children's windows but not their objects.
    parent->DestroyWindow();
    EXPECT_EQ(a.destroyed, 1);
    EXPECT_FALSE(a.IsWindow());
}

TEST(Wnd, DeletingAParentLeavesMemberChildrenToTheirOwner)
{
    CLogWnd child; // owned here, not by the parent
    {
        auto parent = MakeTopLevel();
        ASSERT_TRUE(child.Create("", WS_CHILD, CRect(0, 0, 5, 5), parent.get(), 7));
    }
    EXPECT_FALSE(child.IsWindow());
    EXPECT_EQ(child.destroyed, 1);
}

TEST(Wnd, TimersRearmAndStopById)
{
    auto w = MakeTopLevel();
    // Re-arming restarts the period: the first tick after it comes no sooner
    // than a full period later. The old schedule would tick about 300 ms
    // after the re-arm. (A busy machine can only make the tick later.)
    EXPECT_EQ(w->SetTimer(5, 600), 5u);
    RunEventsFor(300);
    w->timers.clear();
    w->timerTimes.clear();
    w->clock.start();
    w->SetTimer(5, 600);
    ASSERT_TRUE(WaitFor([&] { return !w->timers.empty(); }));
    EXPECT_EQ(w->timers.front(), 5u);
    EXPECT_GE(w->timerTimes.front(), 599) << "a re-armed timer must not tick on its old schedule";

    // A killed timer stays silent for many of its periods.
    EXPECT_TRUE(w->KillTimer(5));
    EXPECT_FALSE(w->KillTimer(5));
    w->SetTimer(6, 10);
    ASSERT_TRUE(WaitFor([&] { return w->timers.back() == 6u; }));
    EXPECT_TRUE(w->KillTimer(6));
    EXPECT_FALSE(w->IsTimerRunning(6));
    w->timers.clear();
    RunEventsFor(150);
    EXPECT_TRUE(w->timers.empty());

    // Two ids run side by side; killing one from its own handler leaves the other.
    w->killTimerInHandler = true;
    w->SetTimer(1, 5);
    w->SetTimer(2, 5);
    const auto fired = [&](UINT_PTR id) { return std::count(w->timers.begin(), w->timers.end(), id); };
    EXPECT_TRUE(WaitFor([&] { return fired(1) > 0 && fired(2) > 0; }));
    RunEventsFor(100);
    EXPECT_EQ(fired(1), 1);
    EXPECT_EQ(fired(2), 1);
    EXPECT_FALSE(w->IsTimerRunning(1));

    // Destroying the window stops its timers.
    w->killTimerInHandler = false;
    w->timers.clear();
    w->SetTimer(3, 5);
    w->DestroyWindow();
    RunEventsFor(100);
    EXPECT_TRUE(w->timers.empty());
    EXPECT_EQ(w->SetTimer(3, 5), 0u);
}

TEST(Wnd, CaptureLostOnReleaseOnNewCaptureAndOnHide)
{
    auto w = MakeTopLevel();
    CLogWnd a, b;
    ASSERT_TRUE(a.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), w.get(), 1));
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE, CRect(50, 0, 100, 50), w.get(), 2));

    a.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &a);
    ReleaseCapture();
    EXPECT_EQ(a.captureLost, 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ReleaseCapture(); // nothing held: nobody is told
    EXPECT_EQ(a.captureLost, 1);

    a.SetCapture();
    EXPECT_EQ(b.SetCapture(), &a);
    EXPECT_EQ(a.captureLost, 2);
    EXPECT_EQ(b.captureLost, 0);

    b.ShowWindow(SW_HIDE);
    EXPECT_EQ(b.captureLost, 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // Hiding the parent hides the holder too.
    a.SetCapture();
    w->ShowWindow(SW_HIDE);
    EXPECT_EQ(a.captureLost, 3);
}

TEST(Wnd, CaptureLostWhenFocusGoesToAnotherWindow)
{
    auto w = MakeTopLevel();
    w->SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->SetCapture();
    auto other = MakeTopLevel(CRect(300, 0, 400, 100));
    other->activateWindow();
    other->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return w->captureLost == 1; }));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(Wnd, CapturedWindowGetsTheMouseOutsideItself)
{
    auto w = MakeTopLevel();
    CLogWnd a;
    ASSERT_TRUE(a.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), w.get(), 1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTest::mousePress(&a, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 12));
    a.SetCapture();
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    ASSERT_EQ(a.log.size(), 2u);
    EXPECT_EQ(a.log[0], "down 10,12 f" + std::to_string(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(a.log[1], "up 150,100 f0"); // client coordinates of the capturing window
    ReleaseCapture();
}

TEST(Wnd, DestroyingItselfFromItsOwnHandlerIsSafe)
{
    auto* w = new CLogWnd;
    ASSERT_TRUE(w->CreateEx(0, "x", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 60), nullptr));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->SetAutoDelete(true);
    w->destroyOnClick = true;
    QPointer<CLogWnd> alive(w);
    const HWND h = w->GetSafeHwnd();
    w->PostMessage(WM_TEST_A, 1);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(WaitFor([&] { return alive.isNull(); })); // deleted later, from the event loop
}

TEST(Wnd, KeysArriveAsVirtualKeysWithCharactersAndTheRepeatBit)
{
    auto w = MakeTopLevel();
    w->SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_A);
    QTest::keyClick(w.get(), Qt::Key_Tab); // a key like any other, not a focus move
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.get(), &repeat);
    std::vector<std::string> downs;
    for (const auto& e : w->log)
        if (e.rfind("key", 0) == 0 || e.rfind("char", 0) == 0) downs.push_back(e);
    EXPECT_EQ(downs, (std::vector<std::string>{"key 65", "char 97", "key 9", "char 9", "key 17", "key 67", "char 3",
                                               "key 40 repeat"}));
}

TEST(Wnd, PreTranslateFiltersSeeKeysFirstAndCanConsumeThem)
{
    auto w = MakeTopLevel();
    CLogWnd child;
    ASSERT_NO_FATAL_FAILURE(FocusNewChild(*w, child));
    std::vector<UINT> seen;
    CWnd::SetApplicationMessageFilter([&](MSG* m) {
        if (m->message == WM_KEYDOWN) seen.push_back(static_cast<UINT>(m->wParam));
        return m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
    });
    QTest::keyClick(&child, Qt::Key_Escape);
    QTest::keyClick(&child, Qt::Key_B);
    CWnd::SetApplicationMessageFilter(nullptr);
    EXPECT_EQ(seen, (std::vector<UINT>{VK_ESCAPE, 'B'}));
    EXPECT_EQ(child.log, (std::vector<std::string>{"key 66", "char 98"}));
}

// A mouse or wheel message carries the place of its own event, and a key the
// place of the last mouse event seen: the pump never asks the display where
// the pointer is, which on X is a round trip at every key press and release.
TEST(Wnd, MessagesCarryThePointerPlaceOfTheirEventsAndKeysTheLastOneSeen)
{
    auto w = MakeTopLevel();
    CLogWnd child;
    ASSERT_NO_FATAL_FAILURE(FocusNewChild(*w, child));
    std::vector<std::pair<UINT, QPoint>> seen;
    CWnd::SetApplicationMessageFilter([&](MSG* m) {
        if (m->message == WM_LBUTTONDOWN || m->message == WM_KEYDOWN || m->message == WM_MOUSEWHEEL)
            seen.emplace_back(m->message, QPoint(m->ptX, m->ptY));
        return FALSE;
    });
    const QPoint clicked = child.mapToGlobal(QPoint(10, 12));
    QTest::mouseClick(&child, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    // The display now tells of another place, with no mouse event for it.
    QCursor::setPos(clicked + QPoint(300, 200));
    QTest::keyClick(&child, Qt::Key_B);
    const QPoint wheeled = child.mapToGlobal(QPoint(30, 20));
    QWheelEvent wheel(QPoint(30, 20), wheeled, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(&child, &wheel);
    QTest::keyClick(&child, Qt::Key_C);
    CWnd::SetApplicationMessageFilter(nullptr);
    const std::vector<std::pair<UINT, QPoint>> expected{
        {WM_LBUTTONDOWN, clicked}, {WM_KEYDOWN, clicked}, {WM_MOUSEWHEEL, wheeled}, {WM_KEYDOWN, wheeled}};
    EXPECT_EQ(seen, expected);
}

namespace {

// The press-capture-release protocol of a draggable window: a press arms and
// captures, a move while armed is a drag, and the loss of the capture ends it
// with a click only when nothing moved.
class CDragWnd : public CWnd {
public:
    int clicks = 0;
    int dragEnds = 0;
    bool moved = false;

protected:
    void OnLButtonDown(UINT, CPoint) override
    {
        m_armed = true;
        SetCapture();
    }
    void OnMouseMove(UINT, CPoint) override
    {
        if (m_armed && GetCapture() == this) moved = true;
    }
    void OnLButtonUp(UINT, CPoint) override
    {
        if (GetCapture() == this) ReleaseCapture();
    }
    void OnCaptureChanged(CWnd*) override
    {
        if (m_armed && !moved) ++clicks;
        if (m_armed) ++dragEnds;
        m_armed = false;
    }

private:
    bool m_armed = false;
};

} // namespace

TEST(Wnd, ClickVersusDragFollowsTheCapture)
{
    auto top = MakeTopLevel(CRect(0, 0, 300, 200));
    CDragWnd w;
    ASSERT_TRUE(w.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), top.get(), 1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));

    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.dragEnds, 1);

    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 150), w.mapToGlobal(QPointF(250, 150)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(top.get(), &move); // outside the window: still reaches it
    QTest::mouseRelease(top.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 190));
    EXPECT_TRUE(w.moved);
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.dragEnds, 2);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // A press whose capture is taken away (the window hides) ends without a click.
    w.moved = false;
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    w.ShowWindow(SW_HIDE);
    EXPECT_EQ(w.dragEnds, 3);
    EXPECT_EQ(w.clicks, 2); // nothing moved: the protocol counts it as a click
}

TEST(Wnd, UnhandledWheelAndContextMenuGoToTheParent)
{
    struct CWheelParent : CLogWnd {
        int wheels = 0;
        int menus = 0;
        CPoint menuAt;
        short delta = 0;
        BOOL OnMouseWheel(UINT, short d, CPoint) override
        {
            ++wheels;
            delta = d;
            return TRUE;
        }
        void OnContextMenu(CWnd*, CPoint p) override
        {
            ++menus;
            menuAt = p;
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr));
    CLogWnd child;
    ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
    EXPECT_EQ(child.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120)), MAKELPARAM(5, 5)), TRUE);
    EXPECT_EQ(parent.wheels, 1);
    EXPECT_EQ(parent.delta, -120);
    child.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child.GetSafeHwnd()), MAKELPARAM(0xffff, 0xffff));
    EXPECT_EQ(parent.menus, 1);
    EXPECT_EQ(parent.menuAt, CPoint(-1, -1)); // raised from the keyboard
}

#include "platform/drawing/Gdi.h"

TEST(Wnd, UpdateWindowPaintsTheInvalidAreaAtOnce)
{
    struct CPaintWnd : CWnd {
        int paints = 0;
        CRect lastBox;
        COLORREF colour = RGB(200, 0, 0);
        void OnPaint() override
        {
            CPaintDC dc(this);
            ++paints;
            dc.GetClipBox(&lastBox);
            dc.FillSolidRect(GetClientRect(), colour);
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const int before = w.paints;

    w.colour = RGB(0, 0, 200);
    const CRect part(10, 10, 30, 20);
    w.InvalidateRect(&part);
    EXPECT_EQ(w.paints, before); // invalidating alone paints nothing
    w.UpdateWindow();
    EXPECT_EQ(w.paints, before + 1);
    EXPECT_EQ(w.lastBox, part);
    w.UpdateWindow(); // nothing left to paint
    EXPECT_EQ(w.paints, before + 1);

    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(0, 0, 200));
}

TEST(Wnd, APaintTellsWhetherTheWindowAskedForIt)
{
    struct CPaintWnd : CWnd {
        std::vector<bool> asked;
        void OnPaint() override
        {
            CPaintDC dc(this);
            asked.push_back(IsPaintAsked());
            dc.FillSolidRect(GetClientRect(), RGB(0, 120, 0));
        }
    };
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr));
    CPaintWnd child;
    ASSERT_TRUE(child.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 50), &parent, 1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QCoreApplication::processEvents();

    // Moved, or shown again by its parent: the toolkit paints it, unasked.
    child.asked.clear();
    child.SetWindowPos(nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    parent.Invalidate();
    parent.UpdateWindow();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !child.asked.empty(); }));
    EXPECT_TRUE(std::none_of(child.asked.begin(), child.asked.end(), [](bool a) { return a; }));

    // Invalidated, in part or whole: asked, and the next unasked paint is not.
    for (const bool whole : {false, true}) {
        child.asked.clear();
        const CRect part(5, 5, 20, 20);
        if (whole)
            child.Invalidate(FALSE);
        else
            child.InvalidateRect(&part, FALSE);
        child.UpdateWindow();
        ASSERT_EQ(child.asked, std::vector<bool>{true}) << whole;
        child.asked.clear();
        child.repaint();
        EXPECT_EQ(child.asked, std::vector<bool>{false}) << whole;
    }

    // Each invalidation that reaches the window counts, painted or not yet;
    // one wholly outside it does not.
    const quint64 before = child.InvalidationCount();
    const CRect part(5, 5, 20, 20), outside(200, 200, 220, 220);
    child.InvalidateRect(&part, FALSE);
    child.Invalidate(FALSE);
    child.RedrawWindow(&part, RDW_INVALIDATE);
    child.InvalidateRect(&outside, FALSE);
    EXPECT_EQ(child.InvalidationCount(), before + 3);
    child.UpdateWindow();
    EXPECT_EQ(child.InvalidationCount(), before + 3);
}
