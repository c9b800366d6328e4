#pragma once
// The moving side of a sheet: the arrangement animation, the drag of a tool
// window with its drop marker and auto-scroll, and the relayout after a
// resize. The sheet view owns one, next to its arranger, and hands it its
// timers and the windows' drag messages:
//
//   WM_TIMER 1, 2, 4, 5      -> OnTimer(id) (returns false for other ids)
//   WM_SHEETWND_DRAG_BEGIN   -> OnDragBegin(window, lParam == SHEET_DRAG_PRESS)
//   WM_SHEETWND_DRAG_END     -> OnDragEnd(window)
//   WM_SIZE                  -> OnSize()
//   a window added           -> PlaceNewWindow(entry, ...)
//   a window closing         -> ForgetWindow(window), before the slot goes
#include "shell/MarkerWnd.h"
#include "shell/SheetArranger.h"
#include "shell/SheetCanvas.h"

#include <memory>
#include <vector>

class QObject;

class CSheetMotion {
public:
    // Timer ids on the view.
    enum : UINT_PTR {
        kAnimationTimer = 1, // 15 ms
        kDragRestTimer = 2,  // 250 ms
        kAfterDragTimer = 4, // at the next opportunity
        kResizeTimer = 5,    // 50 ms, once
    };
    static constexpr UINT kAnimationPeriodMs = 15;
    static constexpr UINT kDragRestPeriodMs = 250;
    static constexpr UINT kResizeDelayMs = 50;

    CSheetMotion(ISheetCanvas& host, CSheetArranger& arranger);
    ~CSheetMotion();
    CSheetMotion(const CSheetMotion&) = delete;
    CSheetMotion& operator=(const CSheetMotion&) = delete;

    // Creates the drop marker on the view and watches for the view's first
    // picture (from the view's OnCreate).
    void CreateMarker();
    CMarkerWnd& GetMarker() { return m_marker; }

    // --- Animation ---------------------------------------------------------------
    // Starts moving the windows of the moving list (with fullLayout: every
    // window to its freshly computed place). False when nothing started.
    bool StartAnimation(bool fullLayout);
    bool IsAnimating() const;
    // Stops a running animation: every window goes to its target at once.
    void StopAnimation();
    // One tick of the animation (timer 1).
    void OnAnimationTick();
    // Every window straight to its place for the present width, without
    // sliding: for a sheet not yet on the screen.
    void PlaceAllAtOnce();
    // Whether the sheet has painted on the screen since it was made.
    bool HasBeenSeen() const { return m_bSeen; }

    // --- Windows coming and going ----------------------------------------------------
    // Places the entry of a window just made. atPoint: it was created where
    // the user clicked (it goes where that point selects); otherwise it joins
    // at the end and, when animate, slides from where it stands into its
    // place, else jumps there (the same end geometry either way).
    CArrangeSlot* PlaceNewWindow(CAnimatedWindow* entry, bool atPoint, bool animate);
    // While a batch of windows is added, the windows that join a running
    // slide are laid out once, when the batch ends, not once each.
    void BeginBatch() { m_bBatch = true; }
    void EndBatch();
    // Forgets a window that is about to close (drag, queue, marker).
    void ForgetWindow(CWnd* window);
    // A window moved during an animation: it is placed when the animation ends.
    void QueueWindow(CWnd* window);

    // --- Drag ------------------------------------------------------------------------
    void OnDragBegin(CWnd* window, bool press);
    void OnDragEnd(CWnd* window);
    CWnd* GetDraggedWindow() const { return m_pDragged; }
    void UpdateDropMarker();
    // Scrolls the sheet when the cursor is near or past an edge while the
    // current window is dragged; true when it scrolled.
    bool AutoScroll();
    void RepositionDragged();
    void RecordDragRect(CWnd* window);

    // --- Commands over the order ------------------------------------------------------
    // Sort Ascending / Descending: by title through the four window lists.
    // Nothing while an animation runs or with fewer than 2 windows. When the
    // order changed, the windows slide to their new places and the current
    // window is scrolled to at the end; otherwise it is scrolled to at once.
    // Returns whether the order changed.
    bool SortWindows(bool ascending);
    // Environmental Enrichment (follow: Enrich and Follow): a random
    // reordering; with follow the current window is scrolled to as Sort does.
    bool EnrichWindows(bool follow);
    // Whether the order commands can run now.
    bool CanReorder() const;

    // --- View events ---------------------------------------------------------------------
    bool OnTimer(UINT_PTR id);
    void OnSize();

private:
    CScrollView* Canvas() const { return m_host.GetCanvas(); }
    CWnd* CanvasWnd() const;
    void StartTimer(UINT_PTR id, UINT ms);
    void StopTimer(UINT_PTR id);
    bool TimerRunning(UINT_PTR id) const;
    bool IsCurrentDragged() const;
    void OnAfterDragTimer();
    void OnDragRestTimer();
    void OnResizeTimer();
    void ScrollToPending();
    void JoinRunningSlide();

    ISheetCanvas& m_host;
    CSheetArranger& m_arranger;
    CMarkerWnd m_marker;
    int m_nStep = 0;
    std::vector<CWnd*> m_queued;
    CWnd* m_pDragged = nullptr;
    CRect m_dragRect;         // last recorded canvas rectangle of the dragged window
    CPoint m_dragStartClient; // its client position at the press
    CArrangeSlot* m_pDragPred = nullptr;
    bool m_bDragPredSet = false;
    bool m_bRelayoutRequested = false;
    bool m_bBatch = false;
    bool m_bBatchJoinPending = false;
    bool m_bSeen = false;
    std::unique_ptr<QObject> m_firstPaintWatch;
};
