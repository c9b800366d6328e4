#include "shell/WndId.h"

namespace {
// The id the next fresh window takes.
uint32_t s_nextLow = 0;
uint32_t s_nextHigh = 0;

// {low, high} + 1, the low word carrying into the high word past its
// largest value. At the very end of the range the counter stays put rather
// than wrap back onto ids already used.
void AdvancePast(uint32_t low, uint32_t high)
{
    if (low >= CWndId::kMaxLow) {
        if (high == UINT32_MAX) {
            s_nextLow = CWndId::kMaxLow;
            s_nextHigh = UINT32_MAX;
            return;
        }
        s_nextLow = 0;
        s_nextHigh = high + 1;
        return;
    }
    s_nextLow = low + 1;
    s_nextHigh = high;
}
} // namespace

CWndId::CWndId() { Renew(); }

void CWndId::Renew()
{
    m_nLow = s_nextLow;
    m_nHigh = s_nextHigh;
    AdvancePast(m_nLow, m_nHigh);
}

void CWndId::Assign(uint32_t low, uint32_t high)
{
    m_nLow = low;
    m_nHigh = high;
    const uint64_t id = (uint64_t(high) << 32) | low;
    const uint64_t next = (uint64_t(s_nextHigh) << 32) | s_nextLow;
    if (id >= next)
        AdvancePast(low, high);
}

CWndId CWndId::PeekNext() { return CWndId(s_nextLow, s_nextHigh, true); }

void CWndId::SetNextForTesting(uint32_t low, uint32_t high)
{
    s_nextLow = low;
    s_nextHigh = high;
}
