#pragma once
// Messages between the lists, the sidebars and the windows that scroll them.
#include "platform/base/Messages.h"

#include <cstdint>

// Sent to the window under the mouse by a sidebar that got the wheel (same
// wParam and lParam, lParam the screen point); non-zero: it scrolled itself.
inline constexpr uint32_t WM_FORWARD_MOUSEWHEEL = 0x6B2;
// Non-zero: the window scrolls itself and takes the wheel.
inline constexpr uint32_t WM_QUERY_AUTOSCROLL = 0x6B3;

// WM_COMMANDHELP and WM_HELPHITTEST, the help requests, are in platform/base/Messages.h.
