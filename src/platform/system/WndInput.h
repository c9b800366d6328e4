#pragma once
// Inside the window layer: Qt's input events in the terms of window messages
// (mouse message numbers, MK_ flags, virtual keys, the bits of a key
// message's lParam, the characters a key makes) and cursor shapes.
#include "platform/system/Wnd.h"

#include <QEvent>

#include <vector>

class QKeyEvent;

namespace WndInput {

Qt::CursorShape ToQtCursor(HCURSOR c);
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button);
// The virtual-key code of a key event.
UINT VirtualKey(const QKeyEvent* e);
bool AltHeld(const QKeyEvent* e);
// lParam of a key message: repeat count 1, the context bit when Alt is held,
// the previous-state bit for auto-repeats and key-ups, the transition bit for key-ups.
LPARAM KeyLParam(const QKeyEvent* e, bool down);
// The characters a key press produces, as the keyboard translation makes them.
std::vector<UINT> CharsOf(const QKeyEvent* e);

} // namespace WndInput
