/*
 * Holds, in a single static table, each help context number beside the topic of its page. A window
 * row adds HID_WINDOW_BASE to the window's help id, and a dialog row adds HID_DIALOG_BASE to the
 * dialog's id.
 */
#include "shell/HelpContexts.h"

const std::vector<HelpContextInfo>& HelpContextTable()
{
    // The function-local static is built once on the first call and lives until exit, so the
    // returned reference stays valid. The page name is the context in hex: HID_MAIN_WINDOW is
    // 0x10000 + 128 = 0x10080, so its page is 10080.html. A new row must not repeat a context;
    // HELP_DLG_LAP_SETTINGS already stands for the laps and history panes.
    static const std::vector<HelpContextInfo> table = {
        {HID_MAIN_WINDOW, "The main window and its ribbon"},
        {HID_SHEET, "The sheet"},
        {WindowHelpContext(HELP_COUNT_UP_TIMER), "Count up timer"},
        {WindowHelpContext(HELP_COUNT_DOWN_TIMER), "Count down timer"},
        {WindowHelpContext(HELP_ALARM_TIMER), "Alarm timer"},
        {WindowHelpContext(HELP_AB_DILUTION), "A:B dilution calculator"},
        {WindowHelpContext(HELP_COUNTER), "Counter"},
        {WindowHelpContext(HELP_DILUTION), "Dilution calculator"},
        {WindowHelpContext(HELP_MOLAR_MASS), "Molar mass calculator"},
        {WindowHelpContext(HELP_MOLARITY), "Molarity calculator"},
        {WindowHelpContext(HELP_CONVERTER), "Unit converter"},
        {DialogHelpContext(HELP_DLG_ALERT_SETTINGS), "Alert settings"},
        {DialogHelpContext(HELP_DLG_EMAIL_SETTINGS), "Email and text message settings"},
        {DialogHelpContext(HELP_DLG_NOTIFIERS), "Email and text-message notifiers"},
        {DialogHelpContext(HELP_DLG_WAIT_FOR_SENDS), "Sending the notifications in the queue"},
        {DialogHelpContext(HELP_DLG_POPUP_SETTINGS), "Popup notification settings"},
        {DialogHelpContext(HELP_DLG_PAST_ALERTS), "Alerted timers"},
        {DialogHelpContext(HELP_DLG_RESUME_TIMERS), "Resume timers"},
        {DialogHelpContext(HELP_DLG_REPLICATE), "Replicate a window"},
        {DialogHelpContext(HELP_DLG_CLEAR_DATA), "Clear data"},
        {DialogHelpContext(HELP_DLG_TEST_EMAIL), "Test email"},
        {DialogHelpContext(HELP_DLG_LAP_SETTINGS), "Laps, history and lap settings"},
    };
    return table;
}
