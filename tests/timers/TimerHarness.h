#pragma once
// Known settings for the timer windows of the tests, and the timer model
// harness.
#include "shell/AppSettings.h"

#include "../core/TimerModelHarness.h"

// Known settings: 24-hour clock, month first, milliseconds shown, defaults.
inline void UseTestSettings(CAppSettings& settings)
{
    settings.Reset();
    settings.setTwentyFourHourFormat(true);
    settings.setDateFormat(0);
    settings.setUseMSDefault(true);
}
