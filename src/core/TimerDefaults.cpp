#include "core/TimerDefaults.h"

namespace {

// Constant-initialised, so a source installed by another file's static
// initialisation is never overwritten.
TimerDefaultsSource g_source = nullptr;

} // namespace

void SetTimerDefaultsSource(TimerDefaultsSource source)
{
    g_source = source;
}

CTimerDefaults CurrentTimerDefaults()
{
    return g_source ? g_source() : CTimerDefaults{};
}
