// The engine's frame services on a real window: posts from a send thread
// arrive as messages with their text, queue timers fire by id.
#include "alerts/EmailFrameWnd.h"
#include "TestSupport.h"
#include "platform/system/Wnd.h"

#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

class Frame : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_EMAIL_QUEUE_CHANGED)
            ++queueChanged;
        if (msg == WM_SHOW_POSTED_MESSAGE) {
            shown = MessagePayload().toString();
            style = int(lParam);
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override
    {
        KillTimer(id);
        fired = int(id);
    }
    int queueChanged = 0;
    QString shown;
    int style = 0;
    int fired = 0;
};

} // namespace

TEST(EmailFrameWnd, PostsFromAnyThreadAndTimersById)
{
    Frame frame;
    ASSERT_TRUE(frame.Create("frame", 0, CRect(0, 0, 10, 10), nullptr));
    CEmailFrameWnd services(&frame);
    std::thread sender([&] {
        services.PostQueueChanged();
        services.PostShowMessage("could not be sent", kPostedMessageStyle);
    });
    sender.join();
    EXPECT_NE(services.SetTimer(1101, 5), 0u);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return frame.fired == 1101 && !frame.shown.isEmpty(); }));
    EXPECT_EQ(frame.queueChanged, 1);
    EXPECT_EQ(frame.shown, "could not be sent");
    EXPECT_EQ(frame.style, 48);
    services.SetTimer(1102, 4294967295u); // held within the window timer's range
    services.KillTimer(1102);
    EXPECT_FALSE(frame.IsTimerRunning(1102));
    frame.DestroyWindow();
}
