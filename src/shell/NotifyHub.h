#pragma once
// Event hubs: per event a window message number and the windows subscribed
// to it. A broadcast sends the event's message synchronously to every
// subscriber, with the event index in wParam.
//
// A broadcast is safe against its receivers: one may unsubscribe itself or
// another window, subscribe windows (they hear the next broadcast) or be
// destroyed while it handles the message. A hub never owns a window.
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

// Hub messages (WM_USER-based).
enum : unsigned {
    WM_FORMAT_CHANGED = 0x5F4,
    WM_SHEETWND_CLOSED = 0x5F5,
    WM_CLOCK_CHANGED = 0x5F6,
    WM_EMAIL_SETTINGS_CHANGED = 0x5F7,
    WM_PRINT_SETUP_CHANGED = 0x5F8,
    WM_TIMER_MS_CHANGED = 0x5F9,
    WM_SHEET_VIEW_CLOSED = 0x5FA,
};

// One subscription; the window is not owned and is forgotten when destroyed.
class CNotifyEntry {
public:
    explicit CNotifyEntry(QObject* wnd = nullptr) : m_pWnd(wnd) {}
    QPointer<QObject> m_pWnd;
    bool m_bLive = true; // false once unsubscribed during a broadcast
};

class CNotifyHub {
public:
    // How a message reaches a window: a synchronous send.
    using SendFn = void (*)(QObject* wnd, unsigned message, uintptr_t wParam, intptr_t lParam);

    CNotifyHub() = default;
    ~CNotifyHub() = default;
    CNotifyHub(const CNotifyHub&) = delete;
    CNotifyHub& operator=(const CNotifyHub&) = delete;

    // Replaces the events (and drops every subscription).
    void SetEvents(const unsigned* messages, unsigned count);
    void SetEvents(std::initializer_list<unsigned> messages) { SetEvents(messages.begin(), static_cast<unsigned>(messages.size())); }
    // Appends the window to the event's list (twice subscribed, twice told).
    void Subscribe(QObject* wnd, unsigned event);
    // Removes the window's first entry from the event's list.
    void Unsubscribe(QObject* wnd, unsigned event);
    // Sends the event's message to each subscriber present when it starts.
    void Broadcast(unsigned event, intptr_t lParam);

    unsigned GetEventCount() const { return static_cast<unsigned>(m_events.size()); }
    // Live subscriptions of an event.
    int GetSubscriberCount(unsigned event) const;

    // The delivery used by every hub (the window layer installs its own).
    static void SetSendFunction(SendFn fn);

private:
    struct Event {
        unsigned message = 0;
        std::vector<CNotifyEntry> entries;
    };
    void Compact();
    std::vector<Event> m_events;
    int m_nBroadcasting = 0;
    bool m_bDirty = false;
};
