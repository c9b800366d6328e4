/*
 * Implements arithmetic on times and spans held as seconds plus milliseconds, and building a time
 * from a local calendar date through mktime. Sums and differences go through AddParts or SubParts,
 * which carry or borrow one second to bring milliseconds back into 0..999 when both operands are
 * already normalised. operator* and Scale may leave milliseconds at 1000 or more, which Normalize
 * then carries into the seconds.
 */
#include "core/MsTime.h"

#include "platform/base/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <ctime>

namespace {

// Addition with carry, subtraction with borrow, for operands in 0..999.
inline void AddParts(int64_t& s, int32_t& ms, int64_t os, int32_t oms)
{
    // With both millisecond parts in 0..999 the sum is at most 1998; the division also handles
    // larger values.
    s += os;
    ms += oms;
    if (ms >= 1000) {
        s += ms / 1000;
        ms %= 1000;
    }
}

inline void SubParts(int64_t& s, int32_t& ms, int64_t os, int32_t oms)
{
    s -= os;
    ms -= oms;
    // The difference is at least -999 here, so one borrowed second is enough: {5,200} minus
    // {2,700} gives {2,500}.
    if (ms < 0) {
        s -= 1;
        ms += 1000;
    }
}

} // namespace

void CMsTime::SetCurrentTime()
{
    const ClockReading now = ClockNow();
    seconds = now.seconds;
    milliseconds = now.milliseconds;
}

CMsTime CMsTime::Now()
{
    CMsTime t;
    t.SetCurrentTime();
    return t;
}

void CMsTime::SetDateTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    // Milliseconds are checked first, so a bad value zeroes both parts even for a valid date.
    if (ms < 0 || ms > 999) {
        seconds = 0;
        milliseconds = 0;
        return;
    }
    milliseconds = ms;
    // seconds start at 0, so any early return below leaves 0 with the milliseconds already set.
    seconds = 0;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    // mktime normalises the fields, so day 31 of a 30-day month becomes the first of the next
    // month.
    const time_t t = mktime(&tm);
    // Only a positive result is taken: mktime's error value -1 and moments at or before 1970 leave
    // seconds at 0.
    if (t > 0)
        seconds = static_cast<int64_t>(t);
}

void CMsTime::FromSystemTime(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // An invalid date or a year before 1900 gives seconds 0 while keeping the time's milliseconds,
    // or 0 when the time is invalid too.
    if (!d.isValid() || d.year() < 1900) {
        seconds = 0;
        milliseconds = t.isValid() ? t.msec() : 0;
        return;
    }
    SetDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

CMsTime& CMsTime::operator+=(const CMsTimeSpan& span)
{
    AddParts(seconds, milliseconds, span.seconds, span.milliseconds);
    return *this;
}

CMsTime CMsTime::operator+(const CMsTimeSpan& span) const
{
    CMsTime r = *this;
    r += span;
    return r;
}

CMsTimeSpan CMsTime::operator-(const CMsTime& other) const
{
    // The result keeps non-negative milliseconds: 10.2 s minus 10.5 s is {-1, 700}, which is -0.3
    // s.
    CMsTimeSpan r(seconds, milliseconds);
    SubParts(r.seconds, r.milliseconds, other.seconds, other.milliseconds);
    return r;
}

CMsTime CMsTime::operator-(const CMsTimeSpan& span) const
{
    CMsTime r = *this;
    r -= span;
    return r;
}

CMsTime& CMsTime::operator-=(const CMsTime& other)
{
    SubParts(seconds, milliseconds, other.seconds, other.milliseconds);
    return *this;
}

CMsTime& CMsTime::operator-=(const CMsTimeSpan& span)
{
    SubParts(seconds, milliseconds, span.seconds, span.milliseconds);
    return *this;
}

void CMsTime::GetDifference(CMsTimeSpan& out, const CMsTime& other) const { out = *this - other; }

// 456 ms becomes 400 with tenths kept and 0 without.
void CMsTime::TruncateMilliseconds(int keepTenths) { milliseconds = keepTenths ? milliseconds / 100 * 100 : 0; }

CMsTimeSpan CMsTimeSpan::FromMilliseconds(int64_t ms)
{
    // Division truncates toward zero, so a negative count gets a negative remainder, fixed by a
    // borrow: -300 gives {0,-300} and then {-1,700}.
    CMsTimeSpan r(ms / 1000, static_cast<int32_t>(ms % 1000));
    if (r.milliseconds < 0) {
        r.milliseconds += 1000;
        r.seconds -= 1;
    }
    return r;
}

CMsTimeSpan& CMsTimeSpan::operator+=(const CMsTimeSpan& o)
{
    AddParts(seconds, milliseconds, o.seconds, o.milliseconds);
    return *this;
}

CMsTimeSpan CMsTimeSpan::operator+(const CMsTimeSpan& o) const
{
    CMsTimeSpan r = *this;
    r += o;
    return r;
}

CMsTimeSpan& CMsTimeSpan::operator-=(const CMsTimeSpan& o)
{
    SubParts(seconds, milliseconds, o.seconds, o.milliseconds);
    return *this;
}

CMsTimeSpan CMsTimeSpan::operator-(const CMsTimeSpan& o) const
{
    CMsTimeSpan r = *this;
    r -= o;
    return r;
}

// {1,600} * 3 gives {3,1800}; Normalize turns that into {4,800}.
CMsTimeSpan CMsTimeSpan::operator*(int n) const { return CMsTimeSpan(seconds * n, milliseconds * n); }

CMsTimeSpan CMsTimeSpan::Scale(double f) const
{
    const int64_t s = seconds;
    // Whole days, hours and minutes: the integer steps are meant.
    const int64_t days = s / 86400, hours = s / 3600, minutes = s / 60;
    const double fields[5] = {
        static_cast<double>(days),
        static_cast<double>(hours - 24 * days),
        static_cast<double>(minutes - 60 * hours),
        static_cast<double>(s - 60 * minutes),
        static_cast<double>(milliseconds),
    };
    static const double factors[5] = {24, 60, 60, 1000, 0};
    int64_t out[5] = {};
    double r = 0.0;
    // The fraction left in each field is multiplied into the next smaller unit and added there.
    // Example: {90061,0} (1 day 1:01:01) times 0.5 gives 0 days with 12 hours over, 12.5 hours
    // giving 12 with 30 minutes over, 30 minutes, 30 seconds with 500 ms over: 45030 s and 500 ms.
    // The last factor of 0 drops what lies below one millisecond.
    for (int i = 0; i < 5; ++i) {
        r += fields[i] * f;
        const double whole = std::trunc(r);
        out[i] = static_cast<int64_t>(whole);
        r = (r - whole) * factors[i];
    }
    CMsTimeSpan result;
    // The fields are joined back into seconds, so the split alone changes no value.
    result.seconds = ((out[0] * 24 + out[1]) * 60 + out[2]) * 60 + out[3];
    result.milliseconds = static_cast<int32_t>(out[4]);
    return result;
}

int CMsTimeSpan::Normalize()
{
    if (milliseconds < 1000)
        return 0;
    // 2300 ms carries 2 seconds and leaves 300; the return value is 2000.
    const int32_t c = milliseconds / 1000;
    seconds += c;
    milliseconds -= c * 1000;
    return c * 1000;
}

double CMsTimeSpan::GetRatio(const CMsTimeSpan& divisor) const
{
    // Both spans are compared as total milliseconds.
    const int64_t d = divisor.seconds * 1000 + divisor.milliseconds;
    if (d == 0)
        return 1.0;
    const double r = static_cast<double>(seconds * 1000 + milliseconds) / static_cast<double>(d);
    // Only the upper end is capped; a negative span gives a negative ratio. Example: {1,500} over
    // {3,0} is 0.5.
    return r >= 1.0 ? 1.0 : r;
}

void CMsTimeSpan::RoundMilliseconds(int keepTenths, int down)
{
    if (keepTenths) {
        if (down)
            milliseconds = milliseconds / 100 * 100;
        else if (milliseconds % 100 != 0)
            *this += CMsTimeSpan(0, 100 - milliseconds % 100);
    } else {
        // Any leftover millisecond rounds up to the next whole second: 5.001 s becomes 6 s.
        if (!down && milliseconds != 0)
            seconds += 1;
        milliseconds = 0;
    }
}
