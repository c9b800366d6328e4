#pragma once
// The notification engine's frame services on a real window: queue timers
// as the window's timers by id, WM_EMAIL_QUEUE_CHANGED and
// WM_SHOW_POSTED_MESSAGE as posted messages. The posted message's text
// travels as the message payload (a QString), lParam holds the style.
#include "alerts/EmailFrame.h"

#include <atomic>

class CWnd;
struct HWND__; // NOLINT(bugprone-reserved-identifier): the handle type as platform/system/Messages.h names it

class CEmailFrameWnd : public IEmailFrame {
public:
    // Made once the frame window exists (its handle is taken here).
    explicit CEmailFrameWnd(CWnd* frame);
    uintptr_t SetTimer(unsigned id, uint32_t delayMs) override;
    void KillTimer(unsigned id) override;
    void PostQueueChanged() override;
    void PostShowMessage(const QString& text, int style) override;
    // The wait dialog ("Waiting for email/text message notifications...").
    int RunWaitDialog(int total, const std::function<int()>& runningCount) override;

private:
    CWnd* m_frame;
    std::atomic<HWND__*> m_hwnd;
};
