#include "shell/NotifyHub.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Log = std::vector<std::pair<CWnd*, UINT>>;

// A window that records the hub messages it hears and may act on them.
class CReceiverWnd : public CWnd {
public:
    CReceiverWnd(Log* log, bool create = true) : m_log(log)
    {
        if (create) {
            EXPECT_TRUE(CreateEx(0, "receiver", WS_POPUP, CRect(0, 0, 10, 10), nullptr));
        }
    }
    std::function<void()> onMessage;
    WPARAM lastWParam = 0;
    LPARAM lastLParam = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg >= WM_FORMAT_CHANGED && msg <= WM_SHEET_VIEW_CLOSED) {
            lastWParam = wParam;
            lastLParam = lParam;
            m_log->push_back({this, msg});
            if (onMessage)
                onMessage();
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }

private:
    Log* m_log;
};

} // namespace

TEST(NotifyHub, BroadcastReachesSubscribersInOrder)
{
    Log log;
    CReceiverWnd a(&log), b(&log), noWindow(&log, false);
    CNotifyHub hub;
    hub.SetEvents({WM_SHEETWND_CLOSED, WM_CLOCK_CHANGED, WM_PRINT_SETUP_CHANGED, WM_SHEET_VIEW_CLOSED});
    hub.Subscribe(&a, 1);
    hub.Subscribe(&noWindow, 1); // no window handle: skipped
    hub.Subscribe(&b, 1);
    hub.Subscribe(&a, 1);        // twice subscribed, twice told
    hub.Subscribe(&b, 4);        // out of range: ignored
    hub.Broadcast(1, 77);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], (std::pair<CWnd*, UINT>{&a, WM_CLOCK_CHANGED}));
    EXPECT_EQ(log[1].first, &b);
    EXPECT_EQ(log[2].first, &a);
    EXPECT_EQ(a.lastWParam, 1u);
    EXPECT_EQ(a.lastLParam, 77);

    log.clear();
    hub.Unsubscribe(&a, 1); // removes one of the two
    hub.Unsubscribe(&a, 0); // not subscribed there: ignored
    hub.Broadcast(1, 0);
    hub.Broadcast(4, 0);
    hub.Broadcast(0, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, &b);
    EXPECT_EQ(log[1].first, &a);

    // A destroyed window is skipped.
    log.clear();
    b.DestroyWindow();
    hub.Broadcast(1, 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, &a);
}

TEST(NotifyHub, ReceiversMayLeaveOrDieDuringBroadcast)
{
    Log log;
    CNotifyHub hub;
    hub.SetEvents({WM_FORMAT_CHANGED, WM_FORMAT_CHANGED});
    CReceiverWnd a(&log), c(&log), d(&log);
    auto b = std::make_unique<CReceiverWnd>(&log);

    // In order a, c, b, d: a leaves itself and takes d out (moving d to the
    // other event); c deletes b. Neither b nor d may be reached.
    hub.Subscribe(&a, 0);
    hub.Subscribe(&c, 0);
    hub.Subscribe(b.get(), 0);
    hub.Subscribe(&d, 0);
    a.onMessage = [&] {
        hub.Unsubscribe(&a, 0);
        hub.Unsubscribe(&d, 0);
        hub.Subscribe(&d, 1);
    };
    c.onMessage = [&] { b.reset(); };
    hub.Broadcast(0, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, &a);
    EXPECT_EQ(log[1].first, &c);
    EXPECT_EQ(hub.GetSubscriberCount(0), 1); // c
    EXPECT_EQ(hub.GetSubscriberCount(1), 1); // d

    // A nested broadcast from a handler completes too.
    log.clear();
    c.onMessage = [&] { hub.Broadcast(1, 5); };
    hub.Broadcast(0, 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].first, &d);
    EXPECT_EQ(d.lastWParam, 1u);
    EXPECT_EQ(d.lastLParam, 5);
}
