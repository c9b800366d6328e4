#pragma once
// Points in time and spans, each with a separate millisecond count.
//
// Both hold whole seconds (64-bit) and milliseconds. Every operation here
// keeps milliseconds in 0..999 except CMsTimeSpan::operator* and
// CMsTimeSpan::Scale, whose results callers bring back with Normalize. A
// negative span keeps non-negative milliseconds: -0.3 s is {-1, 700}.
#include <cstdint>

class QDateTime;
class CMsTimeSpan;

class CMsTime {
public:
    int64_t seconds = 0;      // since 1970-01-01 00:00 UTC
    int32_t milliseconds = 0; // 0..999

    CMsTime() = default;
    CMsTime(int64_t s, int32_t ms) : seconds(s), milliseconds(ms) {}

    // Now, from one reading of the program's clock.
    void SetCurrentTime();
    static CMsTime Now();

    // A local date and time. Fields out of range (year below 1900, month
    // outside 1..12, day outside 1..31, hour outside 0..23, minute or second
    // outside 0..59) or a moment before 1970 give seconds 0; the milliseconds
    // are kept then. Milliseconds outside 0..999 make the whole value zero.
    // A day past the month's end rolls over (April 31 is May 1).
    void SetDateTime(int year, int month, int day, int hour, int minute, int second, int ms);
    // The same from a local date and time (a year below 1900 gives seconds 0).
    void FromSystemTime(const QDateTime& local);

    CMsTime& operator+=(const CMsTimeSpan& span);
    CMsTime operator+(const CMsTimeSpan& span) const;
    CMsTimeSpan operator-(const CMsTime& other) const;
    CMsTime operator-(const CMsTimeSpan& span) const;
    CMsTime& operator-=(const CMsTime& other);
    CMsTime& operator-=(const CMsTimeSpan& span);
    void GetDifference(CMsTimeSpan& out, const CMsTime& other) const;

    bool operator>(const CMsTime& o) const
    {
        return seconds > o.seconds || (seconds == o.seconds && milliseconds > o.milliseconds);
    }
    bool operator<(const CMsTime& o) const { return o > *this; }
    bool operator==(const CMsTime& o) const { return seconds == o.seconds && milliseconds == o.milliseconds; }
    bool operator!=(const CMsTime& o) const { return !(*this == o); }

    bool IsZero() const { return seconds == 0 && milliseconds == 0; }
    // Keep tenths: milliseconds / 100 * 100; otherwise milliseconds become 0.
    void TruncateMilliseconds(int keepTenths);
};

class CMsTimeSpan {
public:
    int64_t seconds = 0;
    int32_t milliseconds = 0;

    CMsTimeSpan() = default;
    CMsTimeSpan(int64_t s, int32_t ms) : seconds(s), milliseconds(ms) {}
    static CMsTimeSpan FromMilliseconds(int64_t ms);
    int64_t TotalMilliseconds() const { return seconds * 1000 + milliseconds; }

    CMsTimeSpan& operator+=(const CMsTimeSpan& o);
    CMsTimeSpan operator+(const CMsTimeSpan& o) const;
    CMsTimeSpan& operator-=(const CMsTimeSpan& o);
    CMsTimeSpan operator-(const CMsTimeSpan& o) const;
    // Seconds and milliseconds each times n, without carry (see Normalize).
    CMsTimeSpan operator*(int n) const;
    // Times f, exact to the millisecond: the factor runs down through days,
    // hours, minutes, seconds and milliseconds; the fraction below one
    // millisecond is dropped. Milliseconds are not carried.
    CMsTimeSpan Scale(double f) const;
    // Carries whole seconds out of milliseconds of 1000 or more; returns the
    // milliseconds carried. Negative milliseconds are left alone.
    int Normalize();

    bool IsZeroOrNegative() const { return seconds < 0 || (seconds == 0 && milliseconds <= 0); }
    bool operator>(const CMsTimeSpan& o) const
    {
        return seconds > o.seconds || (seconds == o.seconds && milliseconds > o.milliseconds);
    }
    bool operator>=(const CMsTimeSpan& o) const { return !(o > *this); }
    bool operator<(const CMsTimeSpan& o) const { return o > *this; }
    bool operator==(const CMsTimeSpan& o) const { return seconds == o.seconds && milliseconds == o.milliseconds; }
    bool operator!=(const CMsTimeSpan& o) const { return !(*this == o); }

    // This over the divisor, capped at 1.0; 1.0 for a zero divisor.
    double GetRatio(const CMsTimeSpan& divisor) const;
    // To tenths or whole seconds, down or up (up carries into the seconds).
    void RoundMilliseconds(int keepTenths, int down);
};
