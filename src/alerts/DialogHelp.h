#pragma once
// What every dialog of the notifications shares: F1 asks for help, and the
// help topic of a dialog is 0x20000 plus its resource id.
#include "platform/framework/Frame.h"
#include "platform/system/HelpTopics.h"
#include "platform/base/Messages.h"
#include "platform/system/Wnd.h"

inline constexpr int kAlertsHelpBase = 0x20000;

// PreTranslateMessage: F1 becomes WM_COMMANDHELP to the dialog.
inline bool RouteF1ToHelp(CWnd* dialog, const MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        dialog->SendMessage(WM_COMMANDHELP, 0, 0);
        return true;
    }
    return false;
}

inline void ShowDialogHelp(int dialogId) { HelpTopics::ShowTopic(static_cast<uint32_t>(kAlertsHelpBase + dialogId)); }
