#pragma once
// Event hubs: per event a window message number and the windows subscribed
// to it. A broadcast sends the event's message synchronously to every
// subscriber, with the event index in wParam.
//
// A broadcast is safe against its receivers: one may unsubscribe itself or
// another window, subscribe windows (they hear the next broadcast) or be
// destroyed while it handles the message. A hub never owns a window.
// User-interface thread only.
#include "foundation/KestrumMessages.h"
#include "platform/system/Wnd.h"

#include <QPointer>
#include <initializer_list>
#include <vector>

// One subscription; the window is not owned and is forgotten when destroyed.
class CNotifyEntry {
public:
    explicit CNotifyEntry(CWnd* wnd = nullptr) : m_pWnd(wnd) {}
    QPointer<CWnd> m_pWnd;
    bool m_bLive = true; // false once unsubscribed during a broadcast
};

// The event of a hub that has only one (a timer's, the e-mail settings').
inline constexpr unsigned HUB_SOLE_EVENT = 0;

class CNotifyHub {
public:
    CNotifyHub() = default;
    ~CNotifyHub() = default;
    CNotifyHub(const CNotifyHub&) = delete;
    CNotifyHub& operator=(const CNotifyHub&) = delete;

    // Replaces the events (and drops every subscription).
    void SetEvents(const unsigned* messages, unsigned count);
    void SetEvents(std::initializer_list<unsigned> messages)
    {
        SetEvents(messages.begin(), static_cast<unsigned>(messages.size()));
    }
    // Appends the window to the event's list (twice subscribed, twice told).
    void Subscribe(CWnd* wnd, unsigned event);
    // Removes the window's first entry from the event's list.
    void Unsubscribe(CWnd* wnd, unsigned event);
    // Sends the event's message (wParam the event, lParam the caller's) to
    // each subscriber present when it starts that still has its window.
    void Broadcast(unsigned event, LPARAM lParam);

    unsigned GetEventCount() const { return static_cast<unsigned>(m_events.size()); }
    // Live subscriptions of an event.
    int GetSubscriberCount(unsigned event) const;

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
