/*
 * Gives CWnd its default message handlers and its timers. Most default input and focus handlers
 * ignore their arguments and hand the message to Default(); OnCreate and OnCommand return fixed
 * values instead. Timers live in two maps keyed by the caller's id: m_timers maps to Qt timer ids
 * started with startTimer, and m_preciseTimers holds CPreciseTimer objects. SetTimer and
 * SetPreciseTimer each remove or stop the other kind under the same id, so at most one timer is
 * running per id. Both kinds arrive as WM_TIMER through Dispatch with the caller's id as wParam.
 */
#include "platform/system/Wnd.h"

#include "platform/system/PreciseTimer.h"
#include "platform/system/WndInput.h"
#include "platform/system/WndPump.h"

#include <QTimerEvent>

#include <chrono>

using namespace WndInput;
using WndShared::g_capture;
using WndShared::g_inputWnd;

// The default handlers pass a message on to the toolkit; windows override
// the ones they handle.

int CWnd::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    // Returning 0 lets the creation go on.
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    // FALSE reports the command as not handled.
    return FALSE;
}

BOOL CWnd::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)delta;
    (void)point;
    // Default's LRESULT is narrowed to the BOOL the handler returns.
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    return static_cast<BOOL>(Default());
}

void CWnd::OnContextMenu(CWnd* wnd, CPoint point)
{
    (void)wnd;
    (void)point;
    Default();
}

// Unhandled input goes on to DefWindowProc (a hosted widget gets it there).
void CWnd::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnRButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    Default();
}

void CWnd::OnKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnChar(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysKeyDown(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysKeyUp(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnSysChar(UINT nChar, UINT repeat, UINT flags)
{
    (void)nChar;
    (void)repeat;
    (void)flags;
    Default();
}

void CWnd::OnMouseLeave() { Default(); }

void CWnd::OnCaptureChanged(CWnd* newCapture)
{
    (void)newCapture;
    Default();
}

void CWnd::OnSetFocus(CWnd* oldWnd)
{
    (void)oldWnd;
    Default();
}

void CWnd::OnKillFocus(CWnd* newWnd)
{
    (void)newWnd;
    Default();
}

// --- Timers ----------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* unused)
{
    (void)unused;
    // A window without a handle gets no timer; 0 tells the caller that nothing was started.
    if (!GetSafeHwnd())
        return 0;
    // Setting an id again restarts it: the old Qt timer is killed first so that only the new
    // period fires.
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
    // Only stopped, not erased: the precise timer object is kept for reuse.
    if (auto it = m_preciseTimers.find(id); it != m_preciseTimers.end())
        it->second->Stop();
    // startTimer returns 0 when Qt cannot start the timer, and nothing is recorded then.
    const int qtId = startTimer(std::chrono::milliseconds(elapseMs), Qt::PreciseTimer);
    if (!qtId)
        return 0;
    m_timers[id] = qtId;
    // The caller's id is returned, not Qt's; timerEvent translates back.
    return id;
}

UINT_PTR CWnd::SetPreciseTimer(UINT_PTR id, int64_t monotonicNs)
{
    if (!GetSafeHwnd())
        return 0;
    // An ordinary timer under the same id is removed, so it cannot fire alongside the precise one.
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        killTimer(it->second);
        m_timers.erase(it);
    }
    // The timer object stays for the window's life (a kill only stops it), so
    // a one-shot re-armed from its own WM_TIMER costs no allocation.
    auto& timer = m_preciseTimers[id];
    if (!timer)
        timer = std::make_unique<CPreciseTimer>([this, id] { Dispatch(WM_TIMER, id, 0); });
    // The time is passed on unchanged as monotonic nanoseconds.
    timer->StartAt(monotonicNs);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    // An inactive precise entry does not count: it falls through to the Qt map, and returns FALSE
    // if the id is not there either.
    if (auto p = m_preciseTimers.find(id); p != m_preciseTimers.end() && p->second->IsActive()) {
        p->second->Stop();
        return TRUE;
    }
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

bool CWnd::IsTimerRunning(UINT_PTR id) const
{
    if (auto p = m_preciseTimers.find(id); p != m_preciseTimers.end() && p->second->IsActive())
        return true;
    // Nothing is added to the map here, since this is a const lookup.
    return m_timers.count(id) != 0;
}

void CWnd::timerEvent(QTimerEvent* e)
{
    // Linear scan of the map, because it is keyed by the caller's id rather than by Qt's.
    for (const auto& [id, qtId] : m_timers)
        if (qtId == e->timerId()) {
            // The id is copied and the loop returns right after Dispatch: the WM_TIMER handler may
            // call KillTimer or SetTimer, which erases or changes entries and would leave the loop
            // iterating a changed map.
            const UINT_PTR userId = id;
            Dispatch(WM_TIMER, userId, 0);
            return;
        }
    // Timers that are not in the map, such as ones started by Qt itself, go to the base class.
    QWidget::timerEvent(e);
}

