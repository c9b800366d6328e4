/*
 * Keeps, per event index, a window message and a list of subscribed windows, and sends that
 * message to each one in turn. A counter marks running broadcasts, which may nest. While it is
 * non-zero, unsubscribing only marks an entry dead and sets a dirty flag. Dead entries are erased
 * when the outermost broadcast ends, so the indices a running loop walks never shift.
 */
#include "shell/NotifyHub.h"

#include <algorithm>

void CNotifyHub::SetEvents(const unsigned* messages, unsigned count)
{
    // Clearing first drops every old subscription; event i then sends messages[i].
    m_events.clear();
    m_events.resize(count);
    for (unsigned i = 0; i < count; ++i)
        m_events[i].message = messages[i];
}

void CNotifyHub::Subscribe(CWnd* wnd, unsigned event)
{
    if (event >= m_events.size())
        return;
    auto& entries = m_events[event].entries;
    // The pruning runs only outside a broadcast, because erasing would move entries under a loop
    // that is indexing them.
    if (!m_nBroadcasting) // forget windows destroyed without leaving
        std::erase_if(entries, [](const CNotifyEntry& x) { return !x.m_pWnd; });
    entries.emplace_back(wnd);
}

void CNotifyHub::Unsubscribe(CWnd* wnd, unsigned event)
{
    if (event >= m_events.size() || !wnd)
        return;
    auto& entries = m_events[event].entries;
    // Only the first live entry for the window is taken, so a window subscribed twice must leave
    // twice.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].m_bLive && entries[i].m_pWnd == wnd) {
            if (m_nBroadcasting) {
                entries[i].m_bLive = false; // the running broadcast skips it
                m_bDirty = true;
            } else {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
}

void CNotifyHub::Broadcast(unsigned event, LPARAM lParam)
{
    if (event >= m_events.size())
        return;
    const unsigned message = m_events[event].message;
    // The count is taken once, so windows added during the broadcast are not told this time. The
    // entry is looked up again on each pass because emplace_back may reallocate the vector.
    const size_t count = m_events[event].entries.size();
    ++m_nBroadcasting;
    for (size_t i = 0; i < count; ++i) {
        // Index anew each time: a receiver may have subscribed someone.
        const CNotifyEntry& entry = m_events[event].entries[i];
        CWnd* wnd = entry.m_pWnd.data();
        if (!entry.m_bLive || !wnd || !wnd->GetSafeHwnd())
            continue;
        wnd->SendMessage(message, event, lParam);
    }
    // Only the outermost broadcast compacts.
    if (--m_nBroadcasting == 0 && m_bDirty)
        Compact();
}

int CNotifyHub::GetSubscriberCount(unsigned event) const
{
    if (event >= m_events.size())
        return 0;
    const auto& entries = m_events[event].entries;
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const CNotifyEntry& e) { return e.m_bLive && e.m_pWnd; }));
}

// Removes only dead entries; entries whose window was destroyed stay until the next Subscribe
// outside a broadcast.
void CNotifyHub::Compact()
{
    for (Event& e : m_events)
        std::erase_if(e.entries, [](const CNotifyEntry& x) { return !x.m_bLive; });
    m_bDirty = false;
}
