#pragma once
// What a timer does outside itself, behind one small interface: the sheet
// view (state counts, modified flag, alerted count), the window (tick and
// flash timers, repaint, buttons), the alert (taskbar, bubble, sound,
// question), notifications (account, the sheet's queue, posted messages),
// the laps pane and the ribbon slider (the history hears the model's
// signals). The timer window implements it; tests record the calls.
#include "core/ModifiedReason.h"
#include "core/MsTime.h"

#include <QString>
#include <cstdint>
#include <functional>

class CEmailThread;
class IPastAlertCollector;
class CLapData;
class CSoundFlashInfo;
struct CSmtpHostInfo;

class ITimerEffects {
public:
    virtual ~ITimerEffects() = default;

    // Sheet view.
    virtual void StateChanged(int /*oldState*/, int /*newState*/) {}
    virtual void MarkModified(int /*reason*/) {}
    // The sheet's alerted count rises (true) or falls (false, never below 0)
    // and the state panes are refreshed.
    virtual void AlertedChanged(bool /*alerted*/) {}
    virtual bool IsCurrentWindow() const { return false; }

    // Window.
    virtual QString Title() const { return {}; }
    virtual int64_t WindowId() const { return 0; }
    // Arms the one-shot display tick for delayMs after `from` on the
    // program's clock (the moment the delay was worked out for: a tick whose
    // moment has passed comes at once); a negative delay only kills it.
    virtual void SetTickTimer(int /*delayMs*/, const CMsTime& /*from*/) {}
    virtual void SetFlashTimer(bool /*run*/) {}
    virtual void DisplayChanged(bool /*refreshListRow*/) {}
    virtual void FlashChanged() {}
    virtual void ControlsChanged(bool /*redraw*/) {}
    virtual void StepRowsChanged() {}
    virtual void SetAlertingMarks(bool /*on*/) {}
    virtual void CountUpStartChanged(const CMsTime& /*start*/) {}
    // A repeating alarm went off and moved on to its next day.
    virtual void AlarmMovedOn(const CMsTime& /*nextEnd*/) {}

    // Alert.
    virtual void FlashTaskbar() {}
    virtual void ShowBubble(const QString& /*title*/, const QString& /*text*/) {}
    virtual void PlaySound(const CSoundFlashInfo& /*settings*/) {}
    virtual void StopSound() {}
    virtual bool SoundPlaying() const { return false; }
    virtual void AskQuestion(const QString& /*text*/) {}

    // Notifications. Account: the SMTP account, or none. Its password may
    // still be on its way from the keyring: the send waits for it.
    virtual const CSmtpHostInfo* Account() const { return nullptr; }
    virtual bool AccountPasswordPending() const { return false; }
    // Takes the job into the sheet's queue; lastDue is the window's last due time.
    virtual void QueueJob(CEmailThread* job, const CMsTime& due, CMsTime& lastDue);
    virtual void PostMessageText(const QString& /*text*/) {}
    // What the window adds to a notification's text after the timer's own
    // details (a counter: its count).
    virtual void AppendNotificationDetails(QString& /*text*/) const {}

    // Log and panes.
    // Any new record of the log (the laps pane shows it).
    virtual void RecordAdded(CLapData* /*record*/) {}
    virtual void LapsChanged() {}
    virtual void LapInfoChanged() {}
    virtual void SliderChanged(double /*fraction*/, bool /*alerted*/, bool /*paused*/) {}

    // The program stood still past more than one end of the timer: `record`
    // records the ends missed before the last through the collector it is
    // handed (nothing is shown for them), and the sheet offers them to the
    // user afterwards. Without a sheet they are recorded and their jobs dropped.
    virtual void CollectMissedEnds(const std::function<void(IPastAlertCollector&)>& record);
};

// Collects the ends found while a sheet catches up after loading.
class IPastAlertCollector {
public:
    virtual ~IPastAlertCollector() = default;
    virtual void Add(CLapData* record) = 0;
    // Takes the job prepared for the end just added.
    virtual void AttachJob(CEmailThread* job) = 0;
};
