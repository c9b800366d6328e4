#pragma once
// Messages that the event hubs deliver to their subscribers (WM_USER based).
// The controls handle them; the hubs of the application send them.
#include <cstdint>

inline constexpr uint32_t WM_FORMAT_CHANGED = 0x5F4;  // wParam 0 number format, 1 date and time format
inline constexpr uint32_t WM_SHEETWND_CLOSED = 0x5F5; // lParam the closing window
inline constexpr uint32_t WM_CLOCK_CHANGED = 0x5F6;   // lParam how far the clock was set, in ms (back < 0)
inline constexpr uint32_t WM_EMAIL_SETTINGS_CHANGED = 0x5F7;
inline constexpr uint32_t WM_PRINT_SETUP_CHANGED = 0x5F8;
inline constexpr uint32_t WM_TIMER_MS_CHANGED = 0x5F9;  // lParam the timer
inline constexpr uint32_t WM_SHEET_VIEW_CLOSED = 0x5FA; // lParam the view
