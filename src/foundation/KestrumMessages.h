#pragma once
// Window message numbers of the program (WM_USER = 0x400 based), all in this
// one place: a new message takes its number here, and the check at the end
// refuses two messages with one number. The platform's own messages are in
// platform/base/Messages.h.
//
// Where a message carries a choice in wParam or lParam, the choice has an
// enum below it.
#include <cstddef>
#include <cstdint>

// Tool windows and their containers.
// wParam the window; lParam a SheetDrag.
inline constexpr uint32_t WM_SHEETWND_DRAG_BEGIN = 0x401;
enum SheetDrag : intptr_t { SHEET_DRAG_MOVE = 0, SHEET_DRAG_PRESS = 1 };
inline constexpr uint32_t WM_SHEETWND_DRAG_END = 0x403;
inline constexpr uint32_t WM_SHEETWND_REFRESH = 0x664;
inline constexpr uint32_t WM_PANEL_LAYOUT_CHANGED = 0x55E;
inline constexpr uint32_t WM_BAR_RECALC_LAYOUT = 0x6BC;
inline constexpr uint32_t WM_SCROLL_INTO_VIEW = 0x663;
// The window asks its view to close it, after the handler of its close
// command has returned.
inline constexpr uint32_t WM_BASEWND_CLOSE_REQUEST = 0x6F0;

// Delivered by the event hubs to their subscribers; wParam the hub's event.
inline constexpr uint32_t WM_FORMAT_CHANGED = 0x5F4; // wParam a SettingsEvent
enum SettingsEvent : unsigned { SETTINGS_EVENT_NUMBER_FORMAT = 0, SETTINGS_EVENT_DATE_FORMAT = 1 };
inline constexpr uint32_t WM_SHEETWND_CLOSED = 0x5F5; // lParam the closing window
inline constexpr uint32_t WM_CLOCK_CHANGED = 0x5F6;   // lParam how far the clock was set, in ms (back < 0)
inline constexpr uint32_t WM_EMAIL_SETTINGS_CHANGED = 0x5F7;
inline constexpr uint32_t WM_PRINT_SETUP_CHANGED = 0x5F8;
inline constexpr uint32_t WM_TIMER_MS_CHANGED = 0x5F9;  // lParam the timer
inline constexpr uint32_t WM_SHEET_VIEW_CLOSED = 0x5FA; // lParam the view

// Sent to the window under the mouse by a sidebar that got the wheel (same
// wParam and lParam, lParam the screen point); non-zero: it scrolled itself.
inline constexpr uint32_t WM_FORWARD_MOUSEWHEEL = 0x6B2;
// Non-zero: the window scrolls itself and takes the wheel.
inline constexpr uint32_t WM_QUERY_AUTOSCROLL = 0x6B3;
// Posted to the mouse scroller; lParam the screen point (x low, y high word, signed).
inline constexpr uint32_t WM_START_AUTOSCROLL = 0x626;

// Sent by the time selector to the settings bar that holds it when the focus
// leaves its fields (and by the main frame before a save).
inline constexpr uint32_t WM_APPLY_TIME_ENTRY = 0x4C8;
// A calendar or date panel to its parent: the date or the weekdays changed.
inline constexpr uint32_t WM_DATE_SELECTION_CHANGED = 0x4C9;
// A counter's count field to the counter window: left with a changed value.
inline constexpr uint32_t WM_COUNTER_EDITED = 0x53A;
// The count-up start panel to its bar; wParam a CountUpStart.
inline constexpr uint32_t WM_COUNTUP_START_MODE = 0x658;
enum CountUpStart : uintptr_t { COUNTUP_START_NOW = 0, COUNTUP_START_GIVEN = 1 };
// An input field to its parent when it loses the focus; wParam the window
// that receives the focus (posted).
inline constexpr uint32_t WM_EDIT_FOCUS_LOST = 0x662;
// A check box to its parent before painting; wParam points to a COLORREF,
// a nonzero answer means the parent wrote the background colour there.
inline constexpr uint32_t WM_QUERY_BACKGROUND = 0x69E;
// A standard combo box to its parent; wParam a ComboFocus, lParam the combo box.
inline constexpr uint32_t WM_COMBO_FOCUS_CHANGED = 0x6D0;
enum ComboFocus : uintptr_t { COMBO_FOCUS_LOST = 0, COMBO_FOCUS_GAINED = 1 };
// A sizer to its parent while dragged; wParam the sizer, lParam the x
// distance from the press point.
inline constexpr uint32_t WM_SIZER_DRAGGED = 0x694;
// A sizer to its parent on a double click; wParam the sizer.
inline constexpr uint32_t WM_SIZER_RESET = 0x695;

// The sheet view's own.
inline constexpr uint32_t WM_REFRESH_RIBBON = 0x68A;
inline constexpr uint32_t WM_REARRANGE_ALL = 0x68D;

// Timer windows and their panels.
inline constexpr uint32_t WM_TIMER_WENT_OFF = 0x6E4; // payload: the question text
// A step row to its panel; sent with wParam the row, except the drag's
// moves, posted with wParam the row's handle and lParam the offset.
inline constexpr uint32_t WM_STEPROW_REMOVED = 0x55F;
inline constexpr uint32_t WM_STEPROW_DRAG_MOVE = 0x560;
inline constexpr uint32_t WM_STEPROW_DRAG_BEGIN = 0x562;
inline constexpr uint32_t WM_STEPROW_DRAG_END = 0x563;

// Notification rows and dialogs.
inline constexpr uint32_t WM_NOTIFY_ROW_CHANGED = 0x52C;
inline constexpr uint32_t WM_NOTIFIERS_DLG_END = 0x720;

// The main frame: to itself, and posted to it by the notification engine.
inline constexpr uint32_t WM_APP_ACTIVATED = 0x68C;
inline constexpr uint32_t WM_TRAY_NOTIFY = 0x6A8;
inline constexpr uint32_t WM_ACTIVATE_MAIN = 0x6AA;
inline constexpr uint32_t WM_OPEN_QUEUED_FILE = 0x70C;
inline constexpr uint32_t WM_EMAIL_QUEUE_CHANGED = 0x6F8;
inline constexpr uint32_t WM_SHOW_POSTED_MESSAGE = 0x702;

namespace KestrumMessageNumbers {
inline constexpr uint32_t kAll[] = {
    WM_SHEETWND_DRAG_BEGIN, WM_SHEETWND_DRAG_END, WM_SHEETWND_REFRESH, WM_PANEL_LAYOUT_CHANGED, WM_BAR_RECALC_LAYOUT,
    WM_SCROLL_INTO_VIEW, WM_BASEWND_CLOSE_REQUEST, WM_FORMAT_CHANGED, WM_SHEETWND_CLOSED, WM_CLOCK_CHANGED,
    WM_EMAIL_SETTINGS_CHANGED, WM_PRINT_SETUP_CHANGED, WM_TIMER_MS_CHANGED, WM_SHEET_VIEW_CLOSED,
    WM_FORWARD_MOUSEWHEEL, WM_QUERY_AUTOSCROLL, WM_START_AUTOSCROLL, WM_APPLY_TIME_ENTRY, WM_DATE_SELECTION_CHANGED,
    WM_COUNTER_EDITED, WM_COUNTUP_START_MODE, WM_EDIT_FOCUS_LOST, WM_QUERY_BACKGROUND, WM_COMBO_FOCUS_CHANGED,
    WM_SIZER_DRAGGED, WM_SIZER_RESET, WM_REFRESH_RIBBON, WM_REARRANGE_ALL, WM_TIMER_WENT_OFF, WM_STEPROW_REMOVED,
    WM_STEPROW_DRAG_MOVE, WM_STEPROW_DRAG_BEGIN, WM_STEPROW_DRAG_END, WM_NOTIFY_ROW_CHANGED, WM_NOTIFIERS_DLG_END,
    WM_APP_ACTIVATED, WM_TRAY_NOTIFY, WM_ACTIVATE_MAIN, WM_OPEN_QUEUED_FILE, WM_EMAIL_QUEUE_CHANGED,
    WM_SHOW_POSTED_MESSAGE,
};

constexpr bool AllDistinct()
{
    constexpr size_t n = sizeof kAll / sizeof kAll[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (kAll[i] == kAll[j])
                return false;
    return true;
}
static_assert(AllDistinct(), "two program messages share a number");
} // namespace KestrumMessageNumbers
