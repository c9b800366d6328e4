#pragma once
// Every help context the program opens, in one table: the tool windows and
// their settings bars (0x10000 + the window's help id), the main window, the
// sheet, the panes and the dialogs (0x20000 + the dialog's id). Each context
// has a page <context in hex>.html in the help folder of the program's data
// (see platform/system/HelpTopics.h); a test checks that every context of
// this table has its page, so a new help call starts with a new row here.
#include "shell/ReplicateDlg.h"
#include "shell/SheetDialogs.h"
#include "shell/WindowTypes.h"

#include <cstdint>
#include <vector>

// Tool windows: the page of a window is its help id + this.
inline constexpr uint32_t HID_WINDOW_BASE = 0x10000;
// The main window (its resource 128), also asked for when no window is current.
inline constexpr uint32_t HID_MAIN_WINDOW = HID_WINDOW_BASE + 128;
// The sheet (its resource 130) when no tool window of it is current.
inline constexpr uint32_t HID_SHEET = HID_DIALOG_BASE + 130;

// Dialog ids whose pages F1 opens (0x20000 + id); the dialogs of the
// libraries above this one keep the same numbers as their own ids.
enum HelpDialogId : int {
    HELP_DLG_ALERT_SETTINGS = 464,
    HELP_DLG_EMAIL_SETTINGS = 466,
    HELP_DLG_NOTIFIERS = 471, // also the notification panel of a timer
    HELP_DLG_WAIT_FOR_SENDS = 489,
    HELP_DLG_POPUP_SETTINGS = 554,
    HELP_DLG_PAST_ALERTS = 558,
    HELP_DLG_RESUME_TIMERS = IDD_ASKRESUME,
    HELP_DLG_REPLICATE = IDD_REPLICATE,
    HELP_DLG_CLEAR_DATA = IDD_CLEARDATA,
    HELP_DLG_TEST_EMAIL = 577,
    HELP_DLG_LAP_SETTINGS = 581, // also the laps pane and the history pane
};

struct HelpContextInfo {
    uint32_t context;
    const char* topic; // what the page is about
};

// All help contexts, each once.
const std::vector<HelpContextInfo>& HelpContextTable();
// The context of a tool window's (or its settings bar's) page.
constexpr uint32_t WindowHelpContext(int helpId) { return HID_WINDOW_BASE + static_cast<uint32_t>(helpId); }
constexpr uint32_t DialogHelpContext(int dialogId) { return static_cast<uint32_t>(HID_DIALOG_BASE + dialogId); }
