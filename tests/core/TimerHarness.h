#pragma once
// A timer model on a virtual clock with fixed settings of the test's own.
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"

#include "TimerModelHarness.h"

// The settings the timers of the window-free tests are handed; a test
// changes the values in place.
struct FixedTimerSettings : ITimeTextSettingsSource, ITimerDefaultsSource {
    CTimeTextSettings GetTimeTextSettings() const override { return text; }
    CTimerDefaults GetTimerDefaults() const override { return defaults; }

    CTimeTextSettings text;
    CTimerDefaults defaults;
};

inline FixedTimerSettings& TestTimerSettings()
{
    static FixedTimerSettings settings;
    return settings;
}

// Known settings: 24-hour clock, month first, milliseconds shown, defaults.
inline void UseTestSettings()
{
    FixedTimerSettings& s = TestTimerSettings();
    s.text = {DATE_MONTH_DAY_YEAR, true};
    s.defaults = CTimerDefaults();
}

struct FixedTestSettings {
    FixedTestSettings() { UseTestSettings(); }
    TimerSettingsSources Sources() const { return {&TestTimerSettings(), &TestTimerSettings()}; }
};

using TimerHarness = BasicTimerHarness<FixedTestSettings>;
