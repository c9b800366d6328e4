#pragma once
// Helpers shared by the test binaries.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>

#include "platform/system/Clock.h"

namespace TestSupport {

// The little-endian bytes of the given 32-bit integers, as the files store them.
QByteArray Ints(std::initializer_list<int32_t> values);

// Points the registry profile, local application data and Documents at a
// fresh temporary folder for this process.
void IsolateProfile();
// The temporary folder of this process (profile, scratch files).
QString ScratchDir();

// Installs a FixedClock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(ClockReading at = {1700000000, 0}) : m_clock(at) { SetClockForTesting(&m_clock); }
    ~ScopedClock() { SetClockForTesting(nullptr); }
    FixedClock& clock() { return m_clock; }
    void AdvanceMs(int64_t ms) { m_clock.AdvanceMs(ms); }

private:
    FixedClock m_clock;
};

} // namespace TestSupport
