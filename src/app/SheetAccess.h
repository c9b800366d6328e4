#pragma once
// The sheet view's services for the timer windows, in a file of their own
// (the sheet's state names and the timers' state names are both global).
class CWimbrellTimerView;
class CWnd;

// The window's sheet, the owner of its notification queue; null without one.
const CWimbrellTimerView* SheetKey(CWnd* wnd);
