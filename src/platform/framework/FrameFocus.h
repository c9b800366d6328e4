#pragma once
// The main window's keyboard round (CMDIFrameWnd). Tab and Shift+Tab that no
// window takes go round the main window's controls: the ribbon's, the active
// view's, then each visible pane's. F6 and Shift+F6 (ID_NEXT_PANE,
// ID_PREV_PANE) go to the next or previous area (the document, the panes in
// turn, the ribbon), back where the focus last was in it. Ctrl+Tab and
// Ctrl+F6 (with Shift backwards) bring the next document forward. A ring
// marks the focused control while the keyboard is in use (CFocusMark).
//
// User-interface thread only.
#include <functional>
#include <vector>

class CMDIFrameWnd;
class CView;
class QWidget;
struct MSG;

namespace FrameFocus {

// How the round goes through a view: its parts in order (a control, or a
// window that moves the focus through its own controls) and how the focus
// enters a part from before it (forward) or from after it. Without it a
// view's parts are its controls that take the focus by Tab.
struct ViewParts {
    std::function<std::vector<QWidget*>(CView* view)> parts;
    std::function<void(QWidget* part, bool forward)> enter;
};
void SetViewParts(ViewParts parts);

// Made with the frame: the focus mark and the memory of each area's focus.
void Install(CMDIFrameWnd* frame);
// Tab, Ctrl+Tab and Ctrl+F6 in the frame's window; true when used.
bool HandleKeys(CMDIFrameWnd* frame, const MSG* msg);
// The next (previous) part of the round after the focused one.
void MoveInRing(CMDIFrameWnd* frame, bool forward);
// The next (previous) area: F6 (Shift+F6).
void MoveToArea(CMDIFrameWnd* frame, bool forward);

} // namespace FrameFocus
