#pragma once
// The sheet view's services for the timer windows, in a file of their own
// (the sheet's state names and the timers' state names are both global).
class CWnd;

// The window's sheet as a key (its notification queue's owner); null without one.
const void* SheetKey(CWnd* wnd);
