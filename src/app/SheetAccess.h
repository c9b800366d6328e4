#pragma once
// The sheet view's services for the timer windows, in a file of their own
// (the sheet's state names and the timers' state names are both global).
class CMsTime;
class CWimbrellTimerView;
class CWnd;

// The sheet that hosts the window: its status counts follow a state change.
void SheetTimerStateChanged(CWnd* wnd, int oldState, int newState);
// The sheet's alerted count rises or falls by one.
void SheetAlertedChanged(CWnd* wnd, bool alerted);
// When the window's sheet was saved and when its load began; false without a sheet.
bool SheetLoadTimes(CWnd* wnd, CMsTime& savedAt, CMsTime& loadBegan);
// The window's sheet, the owner of its notification queue; null without one.
const CWimbrellTimerView* SheetKey(CWnd* wnd);
