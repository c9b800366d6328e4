#pragma once
// The identifier of a sheet window: two unsigned 32-bit words, the low word
// running from 0 to 2147483647. One process-wide counter hands out fresh
// ids; an id read from a file moves the counter past itself, so a window
// made afterwards never takes an id already in use. History rows find their
// window by it. User-interface thread only.
#include <cstdint>

class CWndId {
public:
    static constexpr uint32_t kMaxLow = 2147483647u;

    // A fresh id from the counter.
    CWndId();
    CWndId(uint32_t low, uint32_t high, bool /*noAdvance*/) : m_nLow(low), m_nHigh(high) {}

    // Takes a fresh id from the counter.
    void Renew();
    // Sets the id (as read from a file) and moves the counter past it when it
    // is not below the counter. Compared as one unsigned 64-bit number (high
    // word first); a low word above 2147483647 carries into the high word.
    // The counter never wraps back to ids already handed out.
    void Assign(uint32_t low, uint32_t high);

    uint32_t GetLow() const { return m_nLow; }
    uint32_t GetHigh() const { return m_nHigh; }
    uint64_t Value() const { return (uint64_t(m_nHigh) << 32) | m_nLow; }
    bool operator==(const CWndId& o) const { return m_nLow == o.m_nLow && m_nHigh == o.m_nHigh; }
    bool operator!=(const CWndId& o) const { return !(*this == o); }

    // The counter: the id that the next fresh id will take.
    static CWndId PeekNext();
    static void SetNextForTesting(uint32_t low, uint32_t high);

private:
    uint32_t m_nLow = 0;
    uint32_t m_nHigh = 0;
};
