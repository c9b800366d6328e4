#pragma once
// What the window collection and the arrangement need of the sheet that
// hosts them, beyond what its tool windows ask of it (ISheetHost). The sheet
// view implements it; tests use a small sheet of their own.
//
// The host is a scroll view: tool windows are children of its canvas, so a
// window's position (QWidget::pos, MoveWindow) is in canvas coordinates, and
// client coordinates are canvas coordinates minus GetScrollPosition().
#include "foundation/FlowLayout.h"
#include "platform/system/Geometry.h"
#include "shell/AppSettings.h"
#include "shell/SheetHost.h"
#include "shell/WindowTypes.h"

class CBaseWnd;
class CScrollView;
class CWnd;

// How a window is added to a sheet (ISheetCanvas::AddWindow).
struct AddWindowOptions {
    // Client point where the window is wanted (a click); nullptr: it slides
    // in from off the canvas (while windows load: it goes to the load position).
    const CPoint* point = nullptr;
    bool activate = false;    // becomes current and is scrolled to once placed
    bool showError = false;   // a failure code is shown to the user
    bool activateNew = false; // activated as it is created
    bool startTimer = false;  // a new timer's clock is preset
};

class ISheetCanvas : public ISheetHost, public IFlowLayoutView {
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

    // Recomputes the canvas size (for one window when given); true when the
    // canvas grew in height.
    virtual bool UpdateScrollSizes(CBaseWnd* window = nullptr, bool animating = false) = 0;
    // The canvas colour (the drop marker is filled with it).
    virtual COLORREF GetBackgroundColor() const = 0;
    // The icon colour of the sheet's new windows.
    virtual COLORREF GetNewWindowIconColor() const { return DEFAULT_ICON_COLOUR; }

    // Creates a window through the sheet's collection and places it in the
    // arrangement; the window, or nullptr with the result in *result.
    virtual CBaseWnd* AddWindow(int type, int kind, const AddWindowOptions& options, WndResult* result) = 0;

    // (IFlowLayoutView and ISheetHost both ask for the layout mode.)
    int GetLayoutMode() const override = 0;
};

// The client area of the sheet's canvas view: (0, 0, width, height) without
// the scroll bars shown.
CRect SheetClientRect(const CScrollView* view);
// The bounds the flow of windows wraps at: the client area, less the width of
// a vertical scroll bar when none is shown (so that one appearing does not
// change the rows).
CRect SheetFlowBounds(const CScrollView* view);
