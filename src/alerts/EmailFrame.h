#pragma once
// What the notification engine needs of the main frame: the queue timers
// (by id, on the frame), the two posted messages and the shut-down wait,
// which the interface side shows as it likes. The main frame implements it;
// tests use their own.
#include "foundation/KestrumMessages.h"
#include <QString>

#include <cstdint>
#include <functional>

// The style of the boxes that WM_SHOW_POSTED_MESSAGE asks for.
constexpr int kPostedMessageStyle = 48; // exclamation icon

class IEmailFrame {
public:
    virtual ~IEmailFrame() = default;
    // User-interface thread. Sets (or re-arms) the frame's timer `id`; returns
    // a non-zero timer value.
    virtual uintptr_t SetTimer(unsigned id, uint32_t delayMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // Any thread: WM_EMAIL_QUEUE_CHANGED (wParam 0, lParam 0).
    virtual void PostQueueChanged() = 0;
    // Any thread: WM_SHOW_POSTED_MESSAGE with a copy of the text and the style.
    virtual void PostShowMessage(const QString& text, int style) = 0;
    // User-interface thread: waits, showing the user what is left, until
    // runningCount() is 0 or the user cancels; returns 1 or 2 (cancelled).
    virtual int RunWaitDialog(int total, const std::function<int()>& runningCount) = 0;
};
