#pragma once
// Window message numbers of the program (WM_USER = 0x400 based).
//
// One constant per number. Where two parts of the program came to call one
// number by two names, the name used by the window that sends it is kept.
#include <cstdint>

// Tool windows and their containers.
inline constexpr uint32_t WM_SHEETWND_DRAG_BEGIN = 0x401;
inline constexpr uint32_t WM_SHEETWND_DRAG_END = 0x403;
inline constexpr uint32_t WM_SHEETWND_REFRESH = 0x664;
inline constexpr uint32_t WM_PANEL_LAYOUT_CHANGED = 0x55E;
inline constexpr uint32_t WM_BAR_RECALC_LAYOUT = 0x6BC;
inline constexpr uint32_t WM_SCROLL_INTO_VIEW = 0x663;

// Sent by the time selector to the settings bar that holds it when the focus
// leaves its fields (and by the main frame before a save).
inline constexpr uint32_t WM_APPLY_TIME_ENTRY = 0x4C8;
// A calendar or date panel to its parent: the date or the weekdays changed.
inline constexpr uint32_t WM_DATE_SELECTION_CHANGED = 0x4C9;
// A counter's count field to the counter window: left with a changed value.
inline constexpr uint32_t WM_COUNTER_EDITED = 0x53A;
// The count-up start panel to its bar; wParam 1 at the given time, 0 now.
inline constexpr uint32_t WM_COUNTUP_START_MODE = 0x658;
// An input field to its parent when it loses the focus; wParam the window
// that receives the focus (posted).
inline constexpr uint32_t WM_EDIT_FOCUS_LOST = 0x662;
// A check box to its parent before painting; wParam points to a COLORREF,
// a nonzero answer means the parent wrote the background colour there.
inline constexpr uint32_t WM_QUERY_BACKGROUND = 0x69E;
// A standard combo box to its parent; wParam 1 focus gained, 0 lost,
// lParam the combo box.
inline constexpr uint32_t WM_COMBO_FOCUS_CHANGED = 0x6D0;
