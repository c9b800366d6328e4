/*
 * Drives the slides of windows to their row places. MoveTo records each moving window's start,
 * target and the offset between them, and resets its step. Step, run from the owner's timer, moves
 * every entry one eased step and drops entries that are finished. UpdateTimer keeps the owner's
 * timer running only while entries remain. The ease table is built once and shared by all
 * animators.
 */
#include "shell/WindowAnimator.h"

#include "platform/system/Wnd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const std::array<double, CWindowAnimator::kSteps + 1>& CWindowAnimator::EaseTable()
{
    static const std::array<double, kSteps + 1> table = [] {
        std::array<double, kSteps + 1> t{};
        for (int k = 0; k <= kSteps; ++k)
            t[k] = (1.0 - std::cos(std::numbers::pi * k / kSteps)) / 2.0;
        // Pinning both ends makes step 0 start exactly at the start point and step 5 land exactly
        // on the target, with no rounding left over from the cosine.
        t[0] = 0.0;
        t[kSteps] = 1.0;
        return t;
    }();
    return table;
}

CWindowAnimator::~CWindowAnimator() { Stop(); }

void CWindowAnimator::UpdateTimer()
{
    // Without an owner window the timer id is only forgotten, since there is no window left to
    // kill the timer on.
    if (!m_pOwner || !m_pOwner->IsWindow()) {
        m_nTimer = 0;
        return;
    }
    if (m_entries.empty()) {
        if (m_nTimer)
            m_pOwner->KillTimer(m_nTimer);
        m_nTimer = 0;
    } else if (!m_nTimer) {
        // If SetTimer returns 0, the id stays 0, so the next call to UpdateTimer tries to start
        // the timer again.
        m_nTimer = static_cast<unsigned>(m_pOwner->SetTimer(kTimerId, kPeriodMs));
    }
}

void CWindowAnimator::MoveTo(CWnd* window, int index)
{
    if (!window)
        return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.window == window; });
    if (it == m_entries.end()) {
        m_entries.push_back(Entry{window, 0, {}, {}, {}});
        it = m_entries.end() - 1;
    }
    it->step = 0;
    // The window's position in its parent's client coordinates.
    it->start = CPoint(window->pos());
    // For example, column 10, top 20, pitch 30 and index 2 give a target of (10, 80).
    it->target = CPoint(m_nColumnX, m_nTopY + index * m_nRowPitch);
    it->delta = it->target - it->start;
    // A window that is already at its target gets no entry, and any slide it had under way ends,
    // so IsMoving returns false for it.
    if (it->target == it->start)
        m_entries.erase(it);
    UpdateTimer();
}

bool CWindowAnimator::Step()
{
    const auto& table = EaseTable();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        ++it->step;
        // Step 5 places the window on its target, and the next tick only removes the entry, so a
        // slide takes six ticks in all.
        if (it->step > kSteps) {
            it = m_entries.erase(it);
            continue;
        }
        const double f = table[it->step];
        // The position is start plus offset times the eased fraction, truncated. With an offset of
        // 100, step 2 (0.345) puts the window 34 pixels along.
        it->window->SetWindowPos(nullptr, static_cast<int>(it->delta.cx * f + it->start.x),
                                 static_cast<int>(it->delta.cy * f + it->start.y), 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ++it;
    }
    UpdateTimer();
    return !m_entries.empty();
}

bool CWindowAnimator::IsMoving(const CWnd* window) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.window == window; });
}

void CWindowAnimator::Remove(CWnd* window)
{
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [window](const Entry& e) { return e.window == window; }),
        m_entries.end());
}

void CWindowAnimator::Stop()
{
    if (m_nTimer && m_pOwner && m_pOwner->IsWindow())
        m_pOwner->KillTimer(m_nTimer);
    m_nTimer = 0;
    m_entries.clear();
}
