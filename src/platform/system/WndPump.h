#pragma once
// Inside the window layer: the message pump (pre-translation filters for the
// input of every widget, the capture's routing, focus changes as messages)
// and the state it shares with CWnd.
#include "platform/system/Wnd.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace WndShared {

extern QPointer<CWnd> g_capture;
extern QPointer<CWnd> g_inputWnd; // the window whose mouse message is being handled
extern std::function<BOOL(MSG*)> g_appFilter;

// The window's child windows, looking through plain widgets between them;
// with `withHandleOnly` only those that still have a handle.
std::vector<CWnd*> ChildWindowsOf(const QWidget* w, bool withHandleOnly = true);
// Headless platforms cannot grab the pointer; the pump routes captured input itself.
bool PlatformGrabsMouse();

// Installs the pump on the application object once there is one.
void EnsurePump();
// The application's filter, then PreTranslateMessage up the window tree; TRUE consumes the message.
BOOL RunFilters(MSG* msg);

} // namespace WndShared
