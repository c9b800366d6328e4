/*
 * Stands in for the notification engine's main frame. SetTimer records each timer's delay under
 * its id and KillTimer erases it, so tests read the armed delay from timers. Queue-change posts
 * are counted, and shown messages are collected under a mutex and read back as a copy. The wait
 * dialog still runs for real, with its total recorded.
 */
#pragma once
// A main frame for the notification engine tests: remembers the queue timers
// and counts the posted messages.
#include "alerts/EmailFrame.h"
#include "alerts/WaitForThreadDlg.h"

#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>

class FakeEmailFrame : public IEmailFrame {
public:
    uintptr_t SetTimer(unsigned id, uint32_t delayMs) override
    {
        timers[id] = delayMs;
        ++timersSet;
        // The timer id doubles as the returned handle.
        return id;
    }
    void KillTimer(unsigned id) override { timers.erase(id); }
    void PostQueueChanged() override { ++queueChanged; }
    void PostShowMessage(const QString& text, int style) override
    {
        std::lock_guard lock(mutex);
        messages << text;
        lastStyle = style;
    }
    int RunWaitDialog(int total, const std::function<int()>& running) override
    {
        waitTotal = total;
        return RunWaitForThreadDialog(total, running);
    }
    QStringList Messages()
    {
        std::lock_guard lock(mutex);
        return messages;
    }

    std::map<unsigned, uint32_t> timers;
    int timersSet = 0;
    std::atomic<int> queueChanged{0};
    int waitTotal = -1;
    int lastStyle = 0;

private:
    std::mutex mutex;
    QStringList messages;
};
