#pragma once
// The program-wide settings a timer follows: the alert its "use defaults"
// stands for and whether a new timer shows milliseconds. The timer is handed
// where they come from and reads them when it needs them.
struct CTimerDefaults {
    int flashTimes = 5;
    int soundTimes = 1;
    int flashBehaviour = 0; // a FlashBehaviour
    int soundBehaviour = 0; // a SoundBehaviour
    int showDialogBox = 0;
    bool showMilliseconds = true;
};

// Where the timers find those values; the application settings implement it.
struct ITimerDefaultsSource {
    virtual ~ITimerDefaultsSource() = default;
    virtual CTimerDefaults GetTimerDefaults() const = 0;
};
