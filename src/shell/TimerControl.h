#pragma once
// The sheet commands' view of a timer or counter window (play, pause, reset,
// end alert, tenths, batch start, slider), which the timer windows implement.
class CMsTime;

// What a timer or counter window offers the sheet's commands.
class ITimerControl {
public:
    virtual ~ITimerControl() = default;
    // A WindowKind: WK_COUNT_UP, WK_COUNT_DOWN, WK_ALARM, or WK_NO_TIMER for a
    // counter without a timer.
    virtual int GetTimerKind() const = 0;
    virtual bool CanPlay() const = 0;
    virtual bool CanPause() const = 0;
    virtual bool CanReset() const = 0;
    virtual bool IsAlerted() const = 0;
    virtual bool ShowsMilliseconds() const = 0;
    // At the given moment, or now when null.
    virtual void Play(const CMsTime* at) = 0;
    virtual void Pause(const CMsTime* at) = 0;
    virtual void Reset(bool refreshControls) = 0;
    virtual void EndAlert() = 0;
    virtual void SetShowMilliseconds(bool show) = 0;
    // A window of a batch: its start and alarm time are the batch's moment.
    virtual void SetBatchStart(const CMsTime& at) = 0;
    // The count-down moves to the fraction of its duration.
    virtual void SetSliderPosition(double fraction, bool dragging) = 0;
    // May be shown in the popped window.
    virtual bool MayShowInPopup() const { return true; }
};
