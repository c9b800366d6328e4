#pragma once
// What the main frame and the application need of the libraries above the
// shell: the notification engine (queues, send threads, bubbles), the
// e-mail account and popup dialogs, the default-alerts dialog and the
// timers' keys. src/app installs one implementation over them; the defaults
// do nothing, so the shell runs (and is tested) on its own.
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QString>

class CView;
class CWimbrellTimerView;

class IFrameServices {
public:
    virtual ~IFrameServices() = default;

    // The frame window exists: the notification engine may post to it.
    virtual void AttachFrame(CWnd* frame) { (void)frame; }
    // The frame is going: nothing posts to it any more.
    virtual void DetachFrame() {}
    // Start-up and exit: the SMTP account in the profile.
    virtual void LoadEmailSettings() {}
    // The SMTP password, which LoadEmailSettings leaves to be read later.
    virtual void ReadEmailPassword() {}
    virtual void SaveEmailSettings() {}

    // A sheet's notification queue is made with the sheet and released when
    // the sheet goes (a released queue lives on until its jobs are sent).
    virtual void SheetCreated(const CWimbrellTimerView* sheet) { (void)sheet; }
    virtual void SheetDestroyed(const CWimbrellTimerView* sheet) { (void)sheet; }

    // Notifications queued or being sent.
    virtual int PendingCount() const { return 0; }
    // The engine posts no more queue-count messages.
    virtual void StopQueueMessages() {}
    // A frame timer that is no clock: true when a queue took it.
    virtual bool OnQueueTimer(unsigned id)
    {
        (void)id;
        return false;
    }
    // The system clock was set `setMs` milliseconds (back when negative)
    // beyond the time that passed: queued notifications keep their delays.
    virtual void OnClockSet(int64_t setMs) { (void)setMs; }
    // Shut-down "Yes": every queue sends at once; the wait dialog runs
    // until every send has ended.
    virtual void SendAllAndWait() {}
    // Shut-down "No": the queues are dropped and the running sends cancelled
    // and joined.
    virtual void DeleteAllAndCancel() {}

    // Every open notification bubble is closed, each ending its timer's
    // alert (the bubbles' "Dismiss All", and the frame's destruction).
    virtual void DismissAllNotifyBubbles() {}

    // Dialogs of the settings ribbon.
    virtual int ShowEmailAccountDialog(CWnd* parent)
    {
        (void)parent;
        return IDCANCEL;
    }
    virtual bool IsSmtpConfigurationComplete() { return false; }
    virtual void ShowPopupNotificationSettings(CWnd* parent) { (void)parent; }
    virtual void ShowDefaultAlertSettings(CWnd* parent) { (void)parent; }

    // A key for the current tool window when it is a timer or counter;
    // true when the window took it.
    virtual bool OfferKeyToTimer(CWnd* current, UINT key, UINT repeat, UINT flags)
    {
        (void)current;
        (void)key;
        (void)repeat;
        (void)flags;
        return false;
    }
    // The current tool window is a count-down timer (its taskbar progress shows).
    virtual bool IsCountDownTimer(CWnd* wnd) const
    {
        (void)wnd;
        return false;
    }
};

// The services in force (a do-nothing set until src/app installs its own).
IFrameServices& FrameServices();
void SetFrameServices(IFrameServices* services);
