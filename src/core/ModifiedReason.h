#pragma once
// Why a sheet became modified: what its windows hand to the sheet's
// MarkModified.

enum ModifiedReason : int {
    MOD_WINDOWS_MOVED = 1,
    MOD_WINDOW_ADDED = 2,
    MOD_WINDOW_REMOVED = 3,
    MOD_VALUE_CHANGED = 4,
    MOD_TITLE_EDITED = 5,
    MOD_TIMER_SETTINGS = 6,
    MOD_LAYOUT_MODE = 7,
    MOD_COLOUR_OR_POPUP = 8,
    MOD_LAP_RECORDED = 9,
    MOD_RECIPIENTS = 10,
};
