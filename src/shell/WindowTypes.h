#pragma once
// Window types and kinds of the tool windows of a sheet, and the tables
// keyed by them: the cells of a window's list row, its window list, its help
// topic and its settings bar.
#include "controls/ListedWnd.h"

// Window types (the first half of the factory's key).
enum WindowType : int {
    WT_NONE = 0,
    WT_MOLARITY = 1,
    WT_DILUTION = 2,
    WT_AB_DILUTION = 3,
    WT_RESERVED = 4, // accepted, no window
    WT_CONVERTER = 5,
    WT_COUNTER = 6,
    WT_TIMER = 7,
    WT_MOLAR_MASS = 8,
};

// Window kinds: the kind of a timer, or of a counter's own timer. The
// calculators take kind 0.
enum WindowKind : int {
    WK_PLAIN = 0,
    WK_COUNT_UP = 1,
    WK_COUNT_DOWN = 2,
    WK_ALARM = 3,
    WK_NO_TIMER = 4, // counters only
};

inline constexpr int kMaxSheetWindows = 100;

// Results of creating and loading tool windows, with the sheet loader's
// numbers.
enum class WndResult : int {
    Skipped = -1, // done, but something was skipped (load)
    Done = 0,
    ReadError = 1,   // read or write error of the window block
    TooMany = 2,     // the sheet already holds 100 windows
    Unsupported = 3, // unknown type, invalid pair, or refused by the window
    WriteFailed = 5, // a window failed to write its records
};
// Whether a result ends what was being done (Done and Skipped do not).
inline bool WndFailed(WndResult result) { return result != WndResult::Done && result != WndResult::Skipped; }

// Cells of a window's first list row; 0 for a pair that is not known.
int ListCellCountFor(int type, int kind);
// The window list of a pair (WLG_NONE when it has none).
int ListGroupFor(int type, int kind);

// Help topic ids.
enum HelpTopic : int {
    HELP_COUNT_UP_TIMER = 477,
    HELP_COUNT_DOWN_TIMER = 478,
    HELP_ALARM_TIMER = 479,
    HELP_AB_DILUTION = 480,
    HELP_COUNTER = 481,
    HELP_DILUTION = 482,
    HELP_MOLAR_MASS = 483,
    HELP_MOLARITY = 484,
    HELP_CONVERTER = 485,
};

// Settings bars of the settings pane, by control id.
enum SettingsBarId : int {
    BAR_ALARM = 363,
    BAR_COUNT_DOWN = 364,
    BAR_COUNT_UP = 365,
    BAR_NONE = 366,
    BAR_COUNT_UP_COUNTER = 368,
    BAR_COUNT_DOWN_COUNTER = 369,
    BAR_ALARM_COUNTER = 455,
    BAR_NO_TIMER_COUNTER = 378,
    BAR_MOLAR_MASS = 379,
};
