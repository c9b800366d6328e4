#pragma once
// A timer model on a virtual clock with fixed settings of the test's own.
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"

#include "TimerModelHarness.h"

// The settings the timers of the window-free tests are handed, known ones:
// 24-hour clock, month first, milliseconds shown, defaults. A test changes
// the values in place.
struct FixedTimerSettings : ITimeTextSettingsSource, ITimerDefaultsSource {
    CTimeTextSettings GetTimeTextSettings() const override { return text; }
    CTimerDefaults GetTimerDefaults() const override { return defaults; }
    TimerSettingsSources Sources() const { return {this, this}; }

    CTimeTextSettings text{DATE_MONTH_DAY_YEAR, true};
    CTimerDefaults defaults;
};

// Each harness owns its settings (`settings`).
using TimerHarness = BasicTimerHarness<FixedTimerSettings>;
