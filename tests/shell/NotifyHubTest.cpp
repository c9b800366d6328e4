#include "shell/NotifyHub.h"

#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window that records what it hears and may act while handling it.
class Receiver : public QObject {
    Q_OBJECT
public:
    explicit Receiver(std::vector<std::pair<Receiver*, unsigned>>* log) : m_log(log) {}
    std::function<void()> onMessage;
    unsigned lastMessage = 0;
    qulonglong lastWParam = 0;
    qlonglong lastLParam = 0;

public slots:
    void onHubMessage(uint message, qulonglong wParam, qlonglong lParam)
    {
        lastMessage = message;
        lastWParam = wParam;
        lastLParam = lParam;
        m_log->push_back({this, message});
        if (onMessage)
            onMessage();
    }

private:
    std::vector<std::pair<Receiver*, unsigned>>* m_log;
};

} // namespace

TEST(NotifyHub, BroadcastReachesSubscribersInOrder)
{
    std::vector<std::pair<Receiver*, unsigned>> log;
    Receiver a(&log), b(&log);
    CNotifyHub hub;
    hub.SetEvents({WM_SHEETWND_CLOSED, WM_CLOCK_CHANGED, WM_PRINT_SETUP_CHANGED, WM_SHEET_VIEW_CLOSED});
    hub.Subscribe(&a, 1);
    hub.Subscribe(&b, 1);
    hub.Subscribe(&a, 1); // twice subscribed, twice told
    hub.Subscribe(&b, 4); // out of range: ignored
    hub.Broadcast(1, 77);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, &a);
    EXPECT_EQ(log[1].first, &b);
    EXPECT_EQ(log[2].first, &a);
    EXPECT_EQ(a.lastMessage, unsigned(WM_CLOCK_CHANGED));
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
}

TEST(NotifyHub, ReceiversMayLeaveOrDieDuringBroadcast)
{
    std::vector<std::pair<Receiver*, unsigned>> log;
    CNotifyHub hub;
    hub.SetEvents({WM_FORMAT_CHANGED, WM_FORMAT_CHANGED});
    Receiver a(&log), c(&log), d(&log);
    auto b = std::make_unique<Receiver>(&log);
    Receiver* bRaw = b.get();

    // a leaves itself, b is destroyed by c's handler... in order a, c, b, d:
    // a unsubscribes itself and d; c destroys b; b must not be reached.
    hub.Subscribe(&a, 0);
    hub.Subscribe(&c, 0);
    hub.Subscribe(bRaw, 0);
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
}

#include "NotifyHubTest.moc"
