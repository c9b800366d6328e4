/*
 * Decides when a sheet's windows move, while the arranger lays them out and steps them. Every
 * timer lives on the canvas window, so with no canvas nothing starts and nothing reports running;
 * the animation's running state is just its timer's. Handlers share the dragged window, its
 * predecessor at the press, the queue of windows moved mid-animation and the relayout and batch
 * flags. An animation tick that finds nothing left moving consumes them: it serves the pending
 * scroll target, places the queue, then honours a relayout request.
 */
#include "shell/SheetMotion.h"

#include "platform/framework/DocView.h"
#include "shell/BaseWnd.h"
#include "shell/SheetGeometry.h"

#include <QEvent>
#include <QObject>

#include <algorithm>
#include <utility>

using namespace SheetGeometry;

CSheetMotion::CSheetMotion(ISheetCanvas& host, CSheetArranger& arranger) : m_host(host), m_arranger(arranger)
{
    // The arranger calls back to refresh the marker; the destructor clears this callback so the
    // captured this is never used after destruction.
    m_arranger.SetMarkerCallback([this] { UpdateDropMarker(); });
}

CSheetMotion::~CSheetMotion()
{
    m_arranger.SetMarkerCallback({});
    if (m_marker.IsWindow())
        m_marker.DestroyWindow();
}

CWnd* CSheetMotion::CanvasWnd() const { return m_host.GetCanvas(); }

namespace {

// Notes the first paint of the sheet's canvas, then stops listening.
class FirstPaintWatch : public QObject {
public:
    // m_firstPaintWatch is declared after m_bSeen, so it is destroyed first and this reference
    // never outlives the flag.
    explicit FirstPaintWatch(bool& seen) : m_seen(seen) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            m_seen = true;
            // Returning false lets the paint go on as usual; after the first one the filter
            // detaches, so m_bSeen stays true from then on.
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    bool& m_seen;
};

} // namespace

// Safe to call again: an existing marker is kept, and the watch is installed at most once, even
// after it detached itself.
void CSheetMotion::CreateMarker()
{
    if (CWnd* view = CanvasWnd(); view && !m_marker.IsWindow())
        m_marker.CreateMarker(view);
    if (CScrollView* canvas = Canvas(); canvas && !m_firstPaintWatch && canvas->ChildContainer()) {
        m_firstPaintWatch = std::make_unique<FirstPaintWatch>(m_bSeen);
        canvas->ChildContainer()->installEventFilter(m_firstPaintWatch.get());
    }
}

void CSheetMotion::StartTimer(UINT_PTR id, UINT ms)
{
    // A running timer is left alone, so repeated starts keep its first deadline instead of pushing
    // it back.
    if (CWnd* view = CanvasWnd(); view && !view->IsTimerRunning(id))
        view->SetTimer(id, ms);
}

void CSheetMotion::StopTimer(UINT_PTR id)
{
    if (CWnd* view = CanvasWnd(); view && view->IsTimerRunning(id))
        view->KillTimer(id);
}

bool CSheetMotion::TimerRunning(UINT_PTR id) const
{
    const CWnd* view = CanvasWnd();
    return view && view->IsTimerRunning(id);
}

bool CSheetMotion::IsAnimating() const { return TimerRunning(kAnimationTimer); }

// True only when the view's current window is the dragged one and its entry is held; held is set
// only by a press in OnDragBegin and cleared in OnDragEnd.
bool CSheetMotion::IsCurrentDragged() const
{
    CWnd* current = m_host.GetCurrentWindow();
    if (!current || current != m_pDragged)
        return false;
    const CArrangeSlot* slot = m_arranger.FindSlot(current);
    return slot && slot->entry->m_bHeld;
}

void CSheetMotion::ScrollToPending()
{
    if (CBaseWnd* target = m_host.GetPendingScrollTarget()) {
        // Cleared before scrolling, so each pending target is scrolled to once.
        m_host.SetPendingScrollTarget(nullptr);
        m_host.ScrollToWindow(target, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
}

// --- Animation -----------------------------------------------------------------------------

bool CSheetMotion::StartAnimation(bool fullLayout)
{
    // Callers treat false as "nothing moves" and usually fall back to UpdateScrollSizes.
    if (!m_host.IsSettled() || IsAnimating())
        return false;
    // m_nStep counts ticks of this animation; windows joining later are laid out from this step so
    // they move in step with the rest.
    m_nStep = 0;
    if (fullLayout)
        m_arranger.Layout(true);
    // With no windows nothing can slide, but a pending scroll target is still served and the
    // arranger's animating state is cleared.
    if (m_arranger.GetCount() == 0) {
        ScrollToPending();
        StopTimer(kAnimationTimer);
        m_arranger.SetAnimating(false);
        return false;
    }
    if (fullLayout) {
        m_arranger.MoveAllToMoving();
        m_host.UpdateScrollSizes(nullptr, true);
    }
    m_arranger.SkipFarMoves();
    StartTimer(kAnimationTimer, kAnimationPeriodMs);
    m_arranger.SetAnimating(true);
    return true;
}

void CSheetMotion::StopAnimation()
{
    if (!IsAnimating())
        return;
    StopTimer(kAnimationTimer);
    m_arranger.SetAnimating(false);
    // Unlike a natural end in OnAnimationTick, a stopped animation drops the pending target
    // without scrolling to it.
    m_host.SetPendingScrollTarget(nullptr);
    m_arranger.ClearMoving();
    m_arranger.JumpAll();
}

void CSheetMotion::OnAnimationTick()
{
    const bool remaining = m_arranger.AnimateStep();
    ++m_nStep;
    if (remaining)
        return;

    // End of the slide. Order: scroll sizes, hide the marker unless the current window is still
    // held in a drag, scroll to the pending target, place the queued windows, then either start a
    // requested relayout or restart the rest timer.
    StopTimer(kAnimationTimer);
    m_arranger.SetAnimating(false);
    m_host.UpdateScrollSizes();
    if (!IsCurrentDragged() && m_marker.IsWindow())
        m_marker.ShowWindow(SW_HIDE);
    ScrollToPending();
    const bool hadQueued = !m_queued.empty();
    if (hadQueued) {
        // Moved out, then cleared, because a moved-from vector is valid but not guaranteed empty.
        const std::vector<CWnd*> queued = std::move(m_queued);
        m_queued.clear();
        m_arranger.PlaceQueued(queued);
    }
    // Set by OnResizeTimer when a resize arrived during the slide; the new animation lays
    // everything out afresh.
    if (m_bRelayoutRequested) {
        m_bRelayoutRequested = false;
        if (!StartAnimation(true))
            m_host.UpdateScrollSizes();
    } else if (hadQueued) {
        // OnDragRestTimer stops it at once unless the current window is being dragged.
        StartTimer(kDragRestTimer, kDragRestPeriodMs);
    }
}

// --- Windows coming and going ---------------------------------------------------------------

CArrangeSlot* CSheetMotion::PlaceNewWindow(CAnimatedWindow* entry, bool atPoint, bool animate)
{
    // Cases: unsettled sheet appends only; atPoint inserts where clicked; otherwise append and
    // either jump (no animate), join a running slide, or start one.
    const bool settled = m_host.IsSettled();
    CArrangeSlot* slot = nullptr;
    if (settled && atPoint) {
        slot = m_arranger.InsertAtPosition(entry);
        // Passes the running step while animating, else -1.
        m_arranger.Layout(false, slot, nullptr, true, IsAnimating() ? m_nStep : -1);
    } else {
        slot = m_arranger.Append(entry);
    }
    if (!settled)
        return slot; // the order is rebuilt once the windows are loaded

    if (atPoint) {
        if (IsAnimating())
            QueueWindow(entry->GetWindow());
        else
            m_arranger.Layout(true, slot, nullptr, true);
        return slot;
    }
    if (!animate) {
        m_arranger.Layout(true);
        m_arranger.ClearMoving();
        m_arranger.JumpAll();
        return slot;
    }
    if (IsAnimating()) {
        m_arranger.AddToMoving(slot);
        // Example: three windows added in a batch on an idle sheet: the first starts the
        // animation, the next two join the moving list and set the pending flag, and EndBatch lays
        // out once.
        if (m_bBatch)
            m_bBatchJoinPending = true;
        else
            JoinRunningSlide();
    } else if (!StartAnimation(true)) {
        m_host.UpdateScrollSizes();
    }
    return slot;
}

void CSheetMotion::JoinRunningSlide()
{
    // Whatever moves goes on from where it stands; nothing jumps.
    m_arranger.Layout(true, nullptr, nullptr, false, m_nStep);
    // Every slot joins the moving list, since the fresh layout may have moved any of them.
    for (CArrangeSlot* s = m_arranger.GetFirst(); s; s = s->next)
        m_arranger.AddToMoving(s);
    m_host.UpdateScrollSizes(nullptr, true);
}

void CSheetMotion::EndBatch()
{
    m_bBatch = false;
    // Reads and clears the pending flag in one step; a batch in which no window joined a running
    // slide ends here.
    if (!std::exchange(m_bBatchJoinPending, false))
        return;
    if (IsAnimating())
        JoinRunningSlide();
    else if (!StartAnimation(true))
        m_host.UpdateScrollSizes();
}

void CSheetMotion::ForgetWindow(CWnd* window)
{
    // Removes every reference this class holds to the window, so nothing touches it after it
    // closes; it must run while its slot still exists.
    m_queued.erase(std::remove(m_queued.begin(), m_queued.end(), window), m_queued.end());
    if (m_pDragged == window) {
        m_pDragged = nullptr;
        StopTimer(kAfterDragTimer);
        StopTimer(kDragRestTimer);
        if (m_marker.IsWindow())
            m_marker.ShowWindow(SW_HIDE);
    }
    // The pending target is a CBaseWnd*, compared here as a CWnd*.
    if (static_cast<CWnd*>(m_host.GetPendingScrollTarget()) == window)
        m_host.SetPendingScrollTarget(nullptr);
    if (const CArrangeSlot* slot = m_arranger.FindSlot(window)) {
        // A drag that started at a neighbour of this slot compares against it.
        if (m_pDragPred == slot)
            m_pDragPred = slot->prev;
    }
}

void CSheetMotion::QueueWindow(CWnd* window)
{
    // Null and duplicate windows are ignored.
    if (window && std::find(m_queued.begin(), m_queued.end(), window) == m_queued.end())
        m_queued.push_back(window);
}

// --- Drag -------------------------------------------------------------------------------------

void CSheetMotion::RecordDragRect(CWnd* window)
{
    if (window)
        m_dragRect = CRect(window->geometry());
}

void CSheetMotion::OnDragBegin(CWnd* window, bool press)
{
    if (!window)
        return;
    m_pDragged = window;
    CArrangeSlot* slot = m_arranger.FindSlot(window);
    if (press) {
        if (slot)
            slot->entry->m_bHeld = true;
        const CPoint scroll = Canvas() ? Canvas()->GetScrollPosition() : CPoint();
        // Stored relative to the scroll position; on an unsettled sheet OnDragEnd compares against
        // it to decide whether the window really moved.
        m_dragStartClient = CPoint(window->pos()) - CSize(scroll.x, scroll.y);
        // On a settled sheet the press records the predecessor (for the modified check at the
        // end), lets the others make room, shows the marker and starts watching for rest.
        if (m_host.IsSettled() && slot) {
            m_arranger.AddToMoving(slot);
            m_pDragPred = slot->prev;
            m_bDragPredSet = true;
            m_arranger.Layout(true);
            UpdateDropMarker();
            RecordDragRect(window);
            StartTimer(kDragRestTimer, kDragRestPeriodMs);
        }
    } else if (IsAnimating()) {
        // A drag begin without a press during a slide only queues the window for placement at the
        // end.
        QueueWindow(window);
    }
    // A 0 ms timer that fires once at the next opportunity; OnAfterDragTimer stops it itself.
    StartTimer(kAfterDragTimer, 0);
}

void CSheetMotion::OnAfterDragTimer()
{
    StopTimer(kAfterDragTimer);
    if (!m_pDragged)
        return;
    // Auto-scroll runs on unsettled sheets too; reordering only on settled sheets while nothing
    // slides.
    AutoScroll();
    if (!m_host.IsSettled())
        return;
    if (!IsAnimating()) {
        RepositionDragged();
        StartTimer(kDragRestTimer, kDragRestPeriodMs);
    }
}

void CSheetMotion::RepositionDragged()
{
    if (!m_host.IsSettled() || !m_pDragged)
        return;
    if (!IsAnimating()) {
        if (CArrangeSlot* slot = m_arranger.FindSlot(m_pDragged)) {
            CArrangeSlot* pred = slot->prev;
            // Taken out and inserted again by its current position, with its old predecessor
            // passed along.
            m_arranger.Remove(slot, false);
            m_arranger.InsertByPosition(slot, pred, true);
        }
    }
    // The marker follows even during an animation, when the order is left untouched.
    UpdateDropMarker();
}

void CSheetMotion::OnDragRestTimer()
{
    if (!IsCurrentDragged()) {
        StopTimer(kDragRestTimer);
        return;
    }
    CWnd* window = m_pDragged;
    const CRect now(window->geometry());
    // Every 250 ms the top-left is compared with the one recorded at the last tick; while the
    // window still moves the record is refreshed and the timer keeps running.
    if (!IsResting(m_dragRect.TopLeft(), now.TopLeft())) {
        m_dragRect = now; // still moving
        return;
    }
    StopTimer(kDragRestTimer);
    if (IsAnimating())
        return;
    if (CArrangeSlot* slot = m_arranger.FindSlot(window)) {
        CArrangeSlot* pred = slot->prev;
        m_arranger.Remove(slot, false);
        // With layout: when an animation ran through the last move, the
        // order was not brought up to date yet, and the others would not make
        // room. When the order stands, nothing is laid out again.
        m_arranger.InsertByPosition(slot, pred, true);
    }
    // The windows whose places changed make room.
    if (!StartAnimation(false))
        m_host.UpdateScrollSizes();
}

void CSheetMotion::OnDragEnd(CWnd* window)
{
    StopTimer(kAfterDragTimer);
    StopTimer(kDragRestTimer);
    if (m_pDragged)
        RepositionDragged();
    // Without a recorded drag, the window named by the message is used.
    CWnd* dragged = m_pDragged ? m_pDragged : window;
    m_pDragged = nullptr;
    if (!dragged)
        return;
    CArrangeSlot* slot = m_arranger.FindSlot(dragged);
    if (slot)
        slot->entry->m_bHeld = false;

    // Free placement: the move marks the sheet modified only if the client position changed, and
    // the window is kept in 0..kMaxCoordinate on both axes.
    if (!m_host.IsSettled()) {
        const CPoint scroll = Canvas() ? Canvas()->GetScrollPosition() : CPoint();
        const CPoint canvasPos(dragged->pos());
        if (canvasPos - CSize(scroll.x, scroll.y) != m_dragStartClient)
            m_host.MarkModified(MOD_WINDOWS_MOVED);
        // Example: dropped at canvas (-30, 120), the window is moved to (0, 120).
        const CPoint clamped(std::clamp(canvasPos.x, 0, kMaxCoordinate), std::clamp(canvasPos.y, 0, kMaxCoordinate));
        if (clamped != canvasPos)
            dragged->SetWindowPos(nullptr, clamped.x, clamped.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_host.UpdateScrollSizes();
        return;
    }
    // On a settled sheet the order changed only if the predecessor differs from the one recorded
    // at the press.
    if (slot && m_bDragPredSet && slot->prev != m_pDragPred)
        m_host.MarkModified(MOD_WINDOWS_MOVED);
    m_pDragPred = nullptr;
    m_bDragPredSet = false;
    if (!slot)
        return;
    if (IsAnimating()) {
        // Mid-slide, the dropped window restarts from the current step and slides with the others
        // to its new place.
        slot->entry->m_bNeedsMove = true;
        slot->entry->Restart(m_nStep);
        m_arranger.AddToMoving(slot);
    } else if (!StartAnimation(true)) {
        m_host.UpdateScrollSizes();
    }
}

void CSheetMotion::UpdateDropMarker()
{
    if (!m_marker.IsWindow())
        return;
    // No marker on an unsettled sheet, where windows sit where they are dropped.
    if (!m_host.IsSettled()) {
        m_marker.ShowWindow(SW_HIDE);
        return;
    }
    if (!m_pDragged)
        return;
    const CArrangeSlot* slot = m_arranger.FindSlot(m_pDragged);
    if (!slot)
        return;
    const CPoint t = slot->entry->m_target;
    // Canvas children are placed in canvas coordinates.
    m_marker.SetFillColor(m_host.GetBackgroundColor());
    // Drawn at the bottom of the z-order beneath the windows: the target's corner, the dragged
    // window's width and one row's height.
    m_marker.SetWindowPos(CWnd::wndBottom, t.x, t.y, m_pDragged->width(), RowHeight(m_host.GetLayoutMode()),
                          SWP_NOACTIVATE);
    m_marker.ShowWindow(SW_SHOWNOACTIVATE);
}

bool CSheetMotion::AutoScroll()
{
    if (m_host.IsLoadingWindows() || !IsCurrentDragged())
        return false;
    CScrollView* view = Canvas();
    if (!view)
        return false;
    CRect client = SheetClientRect(view);
    view->ClientToScreen(&client);
    CPoint cursor;
    GetCursorPos(&cursor);
    const CSize d = AutoScrollDelta(cursor, client, m_host.IsSettled());
    if (d.cx == 0 && d.cy == 0)
        return false;
    const CPoint pos = view->GetScrollPosition();
    const CSize total = view->GetTotalSize();
    // Example: scroll y 10 with a delta of -40 gives y 0; each axis stays within 0 and the total
    // size.
    view->ScrollToPosition(
        CPoint(std::clamp(pos.x + d.cx, 0, std::max(0, total.cx)), std::clamp(pos.y + d.cy, 0, std::max(0, total.cy))));
    m_host.UpdateScrollSizes(m_host.GetCurrentWindow(), false);
    // Repaints at once so the scrolled view shows before the next timer tick.
    view->UpdateWindow();
    return true;
}

// --- Commands over the order ----------------------------------------------------------------

bool CSheetMotion::CanReorder() const { return !IsAnimating() && m_arranger.GetCount() >= 2; }

bool CSheetMotion::SortWindows(bool ascending)
{
    if (!CanReorder())
        return false;
    auto listOf = [](CWnd* w) {
        // A window that is not a CBaseWnd sorts with the calculators list and an empty title.
        const auto* tool = dynamic_cast<CBaseWnd*>(w);
        return tool ? tool->GetListGroup() : WLG_CALCULATORS;
    };
    auto titleOf = [](CWnd* w) {
        const auto* tool = dynamic_cast<CBaseWnd*>(w);
        return tool ? tool->GetTitleText() : QString();
    };
    const bool changed = m_arranger.Sort(ascending, listOf, titleOf);
    CBaseWnd* current = m_host.GetCurrentWindow();
    if (changed) {
        // Set before the animation starts, so the current window is scrolled to when the slide
        // ends.
        m_host.SetPendingScrollTarget(current);
        m_host.MarkModified(MOD_WINDOWS_MOVED);
        StartAnimation(true);
    } else if (current) {
        m_host.ScrollToWindow(current, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
    return changed;
}

bool CSheetMotion::EnrichWindows(bool follow)
{
    if (!CanReorder())
        return false;
    const bool changed = m_arranger.Shuffle();
    CBaseWnd* current = m_host.GetCurrentWindow();
    if (changed) {
        // Without follow the current window is not scrolled to in either case.
        if (follow)
            m_host.SetPendingScrollTarget(current);
        m_host.MarkModified(MOD_WINDOWS_MOVED);
        StartAnimation(true);
    } else if (follow && current) {
        m_host.ScrollToWindow(current, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
    return changed;
}

// --- View events ------------------------------------------------------------------------------

bool CSheetMotion::OnTimer(UINT_PTR id)
{
    // Foreign ids return false so the view can handle them itself.
    switch (id) {
    case kAnimationTimer: OnAnimationTick(); return true;
    case kDragRestTimer: OnDragRestTimer(); return true;
    case kAfterDragTimer: OnAfterDragTimer(); return true;
    case kResizeTimer: OnResizeTimer(); return true;
    default: return false;
    }
}

void CSheetMotion::PlaceAllAtOnce()
{
    m_arranger.Layout(false);
    m_arranger.ClearMoving();
    m_arranger.JumpAll();
}

void CSheetMotion::OnSize()
{
    if (m_host.IsLoadingWindows())
        return;
    // A sheet that is not on the screen (loaded before its tab or the main
    // window is shown and sized, or in a tab behind another) lays its
    // windows out at once: it is first seen with every window in its place,
    // nothing sliding after the first picture.
    const CScrollView* view = Canvas();
    // A visible sheet that has already painted waits 50 ms; since a running timer is not
    // restarted, the relayout comes 50 ms after the first size message of a burst, not the last.
    if (view && (!view->isVisible() || !m_bSeen) && m_host.IsSettled() && !IsAnimating()) {
        StopTimer(kResizeTimer);
        PlaceAllAtOnce();
        m_host.UpdateScrollSizes();
        return;
    }
    StartTimer(kResizeTimer, kResizeDelayMs);
}

void CSheetMotion::OnResizeTimer()
{
    StopTimer(kResizeTimer);
    if (IsAnimating()) {
        // A resize during a slide is deferred: OnAnimationTick starts a full relayout when the
        // slide ends.
        m_bRelayoutRequested = true;
        return;
    }
    m_host.UpdateScrollSizes();
    if (m_host.IsSettled()) {
        if (!StartAnimation(true))
            m_host.UpdateScrollSizes();
    } else {
        m_host.UpdateScrollSizes();
    }
}
