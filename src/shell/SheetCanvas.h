#pragma once
// What the window collection and the arrangement need of the sheet that
// hosts them. The sheet view implements it; tests use a small host of
// their own.
//
// The host is a scroll view: tool windows are children of its canvas, so a
// window's position (QWidget::pos, MoveWindow) is in canvas coordinates, and
// client coordinates are canvas coordinates minus GetScrollPosition().
#include "foundation/FlowLayout.h"
#include "platform/system/Geometry.h"

class CWnd;
class CScrollView;

// Why a sheet became modified (the argument of MarkModified).
enum class SheetModifyReason : int {
    WindowsMoved = 1,       // moved or reordered (drop, sort, enrich, re-arrange)
    WindowAdded = 2,
    WindowRemoved = 3,
    ValueChanged = 4,       // a counter's or calculator's value or input
    TitleEdited = 5,
    TimerSettings = 6,      // a timer's settings, steps or display options
    LayoutMode = 7,
    ColourOrPopup = 8,      // background, icon colour, popup membership or visibility
    LapRecorded = 9,
    Recipients = 10,        // a timer's notification recipients
};

// How ScrollToWindow treats the window besides scrolling to it. Callers
// name what they want: ScrollToWindow(w, {.activate = true, .highlight = true}).
struct ScrollToWindowFlags {
    bool activate = false;  // make it the current window
    bool highlight = false; // start its highlight fade
};

class ISheetCanvas : public IFlowLayoutView {
public:
    // The scroll view whose canvas holds the tool windows; its timers
    // 1 (animation), 2 (drag rest), 4 (after drag) and 5 (relayout) belong
    // to the arrangement (see CSheetMotion::OnTimer).
    virtual CScrollView* GetCanvas() = 0;

    // The sheet is settled when its load is done and no windows are being
    // loaded; until then nothing is laid out or animated.
    virtual bool IsLoadDone() const = 0;
    virtual bool IsLoadingWindows() const = 0;
    bool IsSettled() const { return IsLoadDone() && !IsLoadingWindows(); }

    virtual void MarkModified(SheetModifyReason reason) = 0;
    // Recomputes the canvas size (for one window when given); true when the
    // canvas grew in height.
    virtual bool UpdateScrollSizes(CWnd* window = nullptr, bool animating = false) = 0;
    virtual void ScrollToWindow(CWnd* window, ScrollToWindowFlags flags) = 0;

    // The sheet's current tool window, or nullptr.
    virtual CWnd* GetCurrentWindow() const = 0;
    // The window to scroll to when the running animation ends, or nullptr.
    virtual CWnd* GetPendingScrollTarget() const = 0;
    virtual void SetPendingScrollTarget(CWnd* window) = 0;

    // The canvas colour (the drop marker is filled with it).
    virtual COLORREF GetBackgroundColor() const = 0;
};

// The client area of the sheet's canvas view: (0, 0, width, height) without
// the scroll bars shown.
CRect SheetClientRect(const CScrollView* view);
// The bounds the flow of windows wraps at: the client area, less the width of
// a vertical scroll bar when none is shown (so that one appearing does not
// change the rows).
CRect SheetFlowBounds(const CScrollView* view);
