#pragma once
// One tool window's part in the sheet's arrangement animation: where it
// started, where it goes, and how far along the eased path it is.
#include "platform/system/Geometry.h"

#include <array>

class CWnd;
struct CArrangeSlot;

class CAnimatedWindow {
public:
    static constexpr int kStepCount = 12;
    // (1 - cos(pi k / 10)) / 2 for k = 0..10, then 1: a motion ends at step 10.
    static const std::array<double, kStepCount>& EaseTable();

    CAnimatedWindow() = default;
    CAnimatedWindow(const CAnimatedWindow&) = delete;
    CAnimatedWindow& operator=(const CAnimatedWindow&) = delete;

    // Remembers the window; the target becomes its present canvas position.
    void SetWindow(CWnd* window);
    CWnd* GetWindow() const { return m_pWnd; }

    // Moves the window to step k of its path. False (nothing moved) when it
    // has arrived, needs no move, is held by a drag or k is past the last
    // step; true while it has not reached the target.
    bool Step(int k);
    // Starts over from the window's present position towards the target.
    void Restart(int k);
    // Puts the window on its target at once.
    void JumpToTarget();

    // The window's canvas position now (its position in the canvas).
    CPoint GetCanvasPos() const;

    int m_nStepCount = kStepCount;
    int m_nCurStep = 0;
    bool m_bNeedsMove = false;
    CPoint m_start;
    CPoint m_target = CPoint(-500, -500);
    CPoint m_current;
    CSize m_delta;
    bool m_bArrived = true;
    bool m_bInMoving = false;
    // Set while the window is dragged: the animation leaves it alone.
    bool m_bHeld = false;
    CArrangeSlot* m_pSlot = nullptr;

private:
    void MoveWindowTo(CPoint canvasPos);
    CWnd* m_pWnd = nullptr;
};

// A place in the arrangement order.
struct CArrangeSlot {
    CAnimatedWindow* entry = nullptr;
    CArrangeSlot* next = nullptr;
    CArrangeSlot* prev = nullptr;
    // Neighbours when the slot was last unlinked (for re-insertion).
    CArrangeSlot* oldNext = nullptr;
    CArrangeSlot* oldPrev = nullptr;
};
