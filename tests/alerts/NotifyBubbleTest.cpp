// Notification bubbles: placement along the work area, the overflow bubble,
// sliding to close a gap, clicks and dismissing all.
#include "alerts/NotifyBubble.h"
#include "platform/system/Desktop.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the calls to EndAlertFromBubble, so the tests can tell which bubbles ended their alert.
class AlertingWnd : public CBaseWnd, public INotifyBubbleSource {
public:
    int GetHelpId() override { return 0; }
    void EndAlertFromBubble() override { ++ended; }
    int ended = 0;
};

class BubbleTest : public ::testing::Test {
protected:
    CAppSettings settings;
    void SetUp() override
    {
        // A fixed 1280×1000 work area makes the bubble positions predictable. TearDown restores
        // the real one by passing nullopt.
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
    }
    void TearDown() override
    {
        // Posted events are delivered after the dismissal, so the bubbles' closing finishes before
        // the next test starts.
        DismissAllNotifyBubbles();
        TestSupport::DeliverPosted();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    std::vector<CNotifyBubble*> Listed() const
    {
        std::vector<CNotifyBubble*> out;
        // The list runs from oldest to newest, so index 0 is the first bubble shown.
        for (CNotifyBubbleEntry* e : NotifyBubbleList())
            out.push_back(e->bubble);
        return out;
    }
};

} // namespace

TEST_F(BubbleTest, RowAlongTheBottomAndTheOverflowBubble)
{
    for (int i = 0; i < 5; ++i)
        ShowNotifyBubble(QStringLiteral("T%1").arg(i), "At 10:00:00.0", nullptr, settings);
    const auto b = Listed();
    ASSERT_EQ(b.size(), 5u);
    // The first bubble sits at left 1005 and top 905. Each newer one sits 275 further left: 1005 −
    // 3 × 275 = 180 for b[3]. b[4] would land at −95, so it is held at 5.
    EXPECT_EQ(b[0]->GetWindowRect().left, 1005);
    EXPECT_EQ(b[0]->GetWindowRect().top, 1000 - 95);
    EXPECT_EQ(b[3]->GetWindowRect().left, 180);
    EXPECT_EQ(b[4]->GetWindowRect().left, 5) << "bubbles that do not fit pile up at the left";
    EXPECT_EQ(b[0]->GetWindowRect().Width(), kBubbleWidth);

    for (int i = 5; i < kMaxNotifyBubbles; ++i)
        ShowNotifyBubble("T", "x", nullptr, settings);
    EXPECT_EQ(NotifyBubbleCount(), kMaxNotifyBubbles);
    EXPECT_EQ(OverflowNotifyBubble(), nullptr);
    // This is one bubble past the maximum. It creates the overflow bubble at the top right (top 5,
    // left 1005) instead of a normal bubble.
    ShowNotifyBubble("late", "x", nullptr, settings);
    CNotifyBubble* overflow = OverflowNotifyBubble();
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(overflow->Title(), "Too Many Kestrum Notifications!");
    EXPECT_EQ(overflow->GetWindowRect().top, 5);
    EXPECT_EQ(overflow->GetWindowRect().left, 1005);
    ShowNotifyBubble("later", "x", nullptr, settings);
    EXPECT_EQ(NotifyBubbleCount(), kMaxNotifyBubbles) << "while the overflow bubble shows, further alerts get none";
    // Closing the oldest bubble frees a slot. The count goes back to the maximum, and the same
    // overflow object stays in place.
    Listed()[0]->Close();
    ShowNotifyBubble("again", "x", nullptr, settings);
    EXPECT_EQ(NotifyBubbleCount(), kMaxNotifyBubbles);
    EXPECT_EQ(OverflowNotifyBubble(), overflow) << "the overflow bubble stays";
}

TEST_F(BubbleTest, SettingsThatShowNothingAndTheDisplayTime)
{
    // A duration of 0 shows no bubble even with "forever" set. With a duration of 1 the bubble
    // closes by itself within the 3 s wait.
    settings.setShowNotificationsDuration(0);
    settings.setShowNotificationsForever(true);
    ShowNotifyBubble("T", "x", nullptr, settings);
    EXPECT_EQ(NotifyBubbleCount(), 0);
    settings.setShowNotificationsForever(false);
    settings.setShowNotificationsDuration(1);
    AlertingWnd source;
    ShowNotifyBubble("T", "x", &source, settings);
    ASSERT_EQ(NotifyBubbleCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return NotifyBubbleCount() == 0; }, 3000));
    EXPECT_EQ(source.ended, 0) << "a bubble that times out does not end the alert";
}

TEST_F(BubbleTest, ClosingOneSlidesTheNewerOnesAlong)
{
    for (int i = 0; i < 4; ++i)
        ShowNotifyBubble("T", "x", nullptr, settings);
    auto b = Listed();
    // After b[1] closes, the two newer bubbles move one slot right: the one at 455 slides to 730,
    // and the one at 180 slides to 455.
    b[1]->Close();
    b = Listed();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_FALSE(b[0]->IsSliding()) << "the oldest does not move";
    EXPECT_TRUE(b[1]->IsSliding());
    EXPECT_EQ(b[1]->Entry().startX, 455);
    EXPECT_EQ(b[1]->Entry().targetX, 730);
    // Five steps cover half of the 275-pixel move: 180 + int(137.5) = 317.
    for (int i = 0; i < 5; ++i)
        b[2]->SlideStepOnce();
    EXPECT_EQ(b[2]->GetWindowRect().left, 180 + int(275 * 0.5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b[1]->IsSliding() && !b[2]->IsSliding(); }, 3000));
    EXPECT_EQ(b[1]->GetWindowRect().left, 730);
    EXPECT_EQ(b[2]->GetWindowRect().left, 455);
}

TEST_F(BubbleTest, ClickEndsTheAlertAndDismissAllEndsEvery)
{
    AlertingWnd a, b;
    // A three-line body. A non-null back buffer shows that the bubble has been painted.
    ShowNotifyBubble("A", "line 1\nline 2\nline 3", &a, settings);
    ShowNotifyBubble("B", "x", &b, settings);
    CNotifyBubble* first = Listed()[0];
    EXPECT_FALSE(first->BackBuffer().isNull());
    // A click inside the bubble ends alert a once and closes only that bubble.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(a.ended, 1);
    EXPECT_EQ(NotifyBubbleCount(), 1);
    ShowNotifyBubble("A2", "x", &a, settings);
    // Dismissing all ends the alert of every remaining bubble: a's second alert and b's alert.
    DismissAllNotifyBubbles();
    EXPECT_EQ(NotifyBubbleCount(), 0);
    EXPECT_EQ(a.ended, 2);
    EXPECT_EQ(b.ended, 1);
}
