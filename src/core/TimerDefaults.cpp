/*
 * Holds the one source the timers read their defaults from; without a source, the built-in
 * defaults apply.
 */
#include "core/TimerDefaults.h"

namespace {

const ITimerDefaultsSource* g_source = nullptr;

} // namespace

void SetTimerDefaultsSource(const ITimerDefaultsSource* source) { g_source = source; }

CTimerDefaults CurrentTimerDefaults() { return g_source ? g_source->GetTimerDefaults() : CTimerDefaults{}; }
