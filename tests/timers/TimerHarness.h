#pragma once
// A timer model on a virtual clock that follows the program's settings.
#include "shell/AppSettings.h"

#include "../core/TimerModelHarness.h"

// Known settings: 24-hour clock, month first, milliseconds shown, defaults.
inline void UseTestSettings()
{
    AppSettings().Reset();
    AppSettings().setTwentyFourHourFormat(true);
    AppSettings().setDateFormat(0);
    AppSettings().setUseMSDefault(true);
}

struct AppTestSettings {
    AppTestSettings() { UseTestSettings(); }
};

using TimerHarness = BasicTimerHarness<AppTestSettings>;
