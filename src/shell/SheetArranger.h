#pragma once
// The reading order of a sheet's tool windows and their places in it.
//
// The arranger keeps one slot per window in a doubly linked list (left to
// right, rows top to bottom), computes every window's target with the flow
// cursor and keeps the list of entries that the next or running animation
// moves. It does no timing itself: CSheetMotion drives the animation and the
// drag on the sheet's timers.
#include "foundation/FlowLayout.h"
#include "shell/AnimatedWindow.h"
#include "shell/SheetCanvas.h"

#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

class CWnd;

class CSheetArranger {
public:
    CSheetArranger() = default;
    ~CSheetArranger();
    CSheetArranger(const CSheetArranger&) = delete;
    CSheetArranger& operator=(const CSheetArranger&) = delete;

    // The sheet whose windows are arranged (also the flow cursor's view).
    void SetHost(ISheetCanvas* host);

    // --- Slots ------------------------------------------------------------------
    // A new slot at the end for the entry (the arranger owns the entry from
    // now on).
    CArrangeSlot* Append(CAnimatedWindow* entry);
    // A new slot placed by its window's position, with layout.
    CArrangeSlot* InsertAtPosition(CAnimatedWindow* entry);
    // Links an unlinked slot where its window's present position selects;
    // `hint` (a slot near the place, or nullptr) shortens the search. With
    // layout the windows between the old and the new place get new targets.
    // Returns whether the slot went before its old place.
    bool InsertByPosition(CArrangeSlot* slot, CArrangeSlot* hint, bool layout);
    // Unlinks a slot and takes its entry out of the moving list; with
    // deleteIt frees the entry and the slot.
    void Remove(CArrangeSlot* slot, bool deleteIt);
    // The slot of a window, or nullptr.
    CArrangeSlot* FindSlot(const CWnd* window) const;
    CArrangeSlot* GetFirst() const { return m_pFirst; }
    CArrangeSlot* GetLast() const { return m_pLast; }
    int GetCount() const { return m_nCount; }
    // The windows in arrangement order.
    std::vector<CWnd*> GetWindows() const;

    // --- Layout --------------------------------------------------------------------
    // Computes targets from fromSlot (which keeps its target; nullptr: from
    // the first slot). Partial: stops once stopSlot was passed and a target
    // did not change, and puts the slots it touched in the moving list.
    // animationStep >= 0 while an animation runs: the touched entries restart
    // from where they are. updateMarker: the drop marker follows the dragged
    // window (see SetMarkerCallback).
    void Layout(bool updateMarker, CArrangeSlot* fromSlot = nullptr, CArrangeSlot* stopSlot = nullptr,
                bool partial = false, int animationStep = -1);
    // Every window straight to its target.
    void JumpAll();
    // Sorts the slots by their windows' positions, keeping the old order
    // between equal places (after a load, re-arrange).
    void RebuildOrder();
    // Places the windows queued during an animation.
    void PlaceQueued(const std::vector<CWnd*>& windows);
    // The rectangle a slot's window covers on the canvas now.
    CRect GetCanvasRect(const CArrangeSlot* slot) const;
    // Whether p stands alone at the start of its row (seen from moving, the
    // slot being placed).
    bool IsLoneRowStart(const CArrangeSlot* p, const CArrangeSlot* moving) const;
    // The bounding box of the windows (targets when useTargets or while
    // animating), starting from the marker rectangle when given, never left
    // of or above the client origin.
    CRect GetBounds(bool skipDragged, const CRect* marker, bool useTargets) const;

    // --- Moving list -----------------------------------------------------------------
    void MoveAllToMoving();
    void AddToMoving(CArrangeSlot* slot);
    // Windows whose moves are long and out of sight go there at once.
    void SkipFarMoves();
    // One animation tick: every moving entry takes its next step; those that
    // arrived leave the list. Returns whether entries remain.
    bool AnimateStep();
    void ClearMoving();

    // --- Over all windows --------------------------------------------------------------
    // Every window takes the expand state of the layout mode (1 contracted,
    // 2 expanded), with its content and controls laid out again, and stands
    // in the z-order right after the window before it.
    void ApplyLayoutMode(int mode);
    // Every tool window whose icon colour differs takes the colour; whether
    // any changed.
    bool SetIconColorAll(COLORREF colour);

    // --- Reordering ----------------------------------------------------------------
    // Sorts by title: `listOf` gives a window's window list (0 alarm, 1 count
    // up, 2 count down, 3 calculators), `titleOf` its title; the lists are
    // merged in title order. Returns whether the order changed.
    bool Sort(bool ascending, const std::function<int(CWnd*)>& listOf, const std::function<QString(CWnd*)>& titleOf);
    // Walks the slots swapping neighbours at random (the platform's 15-bit
    // rand). Returns whether anything changed.
    bool Shuffle();

    // Whether the sheet's arrangement animation is running (set by CSheetMotion).
    void SetAnimating(bool animating) { m_bAnimating = animating; }
    bool IsAnimating() const { return m_bAnimating; }
    // Called while laying out with updateMarker, when the held window's
    // target was set.
    void SetMarkerCallback(std::function<void()> callback) { m_onMarker = std::move(callback); }

private:
    CPoint ComparePoint(const CArrangeSlot* slot) const;
    void Link(CArrangeSlot* slot, CArrangeSlot* before);
    bool Unlink(CArrangeSlot* slot);
    void ResetFlow();
    void Relink(const std::vector<CArrangeSlot*>& order);
    int LayoutMode() const;

    CArrangeSlot* m_pFirst = nullptr;
    CArrangeSlot* m_pLast = nullptr;
    CArrangeSlot* m_pCursor = nullptr;
    int m_nCount = 0;
    std::vector<CAnimatedWindow*> m_moving;
    ISheetCanvas* m_pHost = nullptr;
    CFlowLayout m_flow;
    std::unordered_map<const CWnd*, CArrangeSlot*> m_byWindow;
    bool m_bAnimating = false;
    std::function<void()> m_onMarker;
};
