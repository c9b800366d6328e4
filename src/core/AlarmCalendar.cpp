/*
 * Converts between calendar dates and day counts, and between local wall-clock times and instants,
 * through localtime_r and its tm_gmtoff offset. ShowingsOf treats the wall-clock time as if it
 * were UTC, subtracts the offsets in force a day either side, and keeps each candidate at which
 * the local clock really shows that time. LocalInstant, LocalInstantAhead and LocalInstantSince
 * choose among those candidates, and fall back to a search for the moment of the change when none
 * shows the time.
 */
#include "core/AlarmCalendar.h"

#include <ctime>
#include <utility>

int64_t DaysFromCivil(const CivilDate& date)
{
    int64_t y = date.year;
    const int m = date.month;
    // Years counted from March put the leap day last, so January and February belong to the year
    // before. For 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4·146097 + 135080
    // − 719468 = 0.
    y -= m <= 2;
    // Floor division for negative years: y = −1 gives era −1 rather than the 0 that truncation
    // would give.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z)
{
    z += 719468;
    // The same floor division keeps eras right for counts before the epoch.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate d;
    d.day = int(doy - (153 * mp + 2) / 5 + 1);
    d.month = int(mp < 10 ? mp + 3 : mp - 9);
    d.year = int(yoe + era * 400 + (d.month <= 2));
    return d;
}

int WeekdayFromDays(int64_t days)
{
    // Day 0 is a Thursday, hence the +4. The % of a negative count is negative in C++: day −5
    // gives −1, corrected to 6, Saturday.
    const int64_t w = (days + 4) % 7;
    return int(w < 0 ? w + 7 : w);
}

namespace {

bool Local(int64_t seconds, std::tm& tm)
{
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &tm) != nullptr;
}

long OffsetAt(int64_t seconds)
{
    std::tm tm{};
    // An instant localtime_r cannot convert counts as offset 0.
    return Local(seconds, tm) ? tm.tm_gmtoff : 0;
}

bool Shows(int64_t seconds, const CivilDate& date, int hour, int minute, int second)
{
    std::tm tm{};
    return Local(seconds, tm) && tm.tm_year + 1900 == date.year && tm.tm_mon + 1 == date.month &&
           tm.tm_mday == date.day && tm.tm_hour == hour && tm.tm_min == minute && tm.tm_sec == second;
}

} // namespace

bool LocalDateOf(int64_t seconds, CivilDate& date, int& hour, int& minute, int& second)
{
    std::tm tm{};
    if (!Local(seconds, tm))
        return false;
    date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    hour = tm.tm_hour;
    minute = tm.tm_min;
    second = tm.tm_sec;
    return true;
}

namespace {

// The instants at which the local clock shows the date and time of day: the
// offsets in force a day either side cover any one change. `count` is 2 in
// the repeated hour (earlier first), 1 otherwise, 0 in a gap.
struct Showings {
    int64_t at[2] = {0, 0};
    int count = 0;
    int64_t wall = 0;
    long before = 0;
    long after = 0;
};

Showings ShowingsOf(const CivilDate& date, int hour, int minute, int second)
{
    Showings r;
    // The seconds the local clock shows, counted as though they were UTC.
    r.wall = DaysFromCivil(date) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    r.before = OffsetAt(r.wall - 86400);
    r.after = OffsetAt(r.wall + 86400);
    const int64_t a = r.wall - r.before;
    const int64_t b = r.wall - r.after;
    // In a fall-back from +7200 to +3600, 02:30 gives a = wall − 7200 and b = wall − 3600; both
    // show 02:30, so count is 2 with a first. In a spring-forward from +3600 to +7200 neither
    // candidate shows it, and count stays 0.
    if (Shows(a, date, hour, minute, second))
        r.at[r.count++] = a;
    // With equal offsets a and b are the same instant, which must not be counted twice.
    if (b != a && Shows(b, date, hour, minute, second))
        r.at[r.count++] = b;
    if (r.count == 2 && r.at[1] < r.at[0])
        std::swap(r.at[0], r.at[1]);
    return r;
}

} // namespace

int64_t LocalInstant(const CivilDate& date, int hour, int minute, int second)
{
    const Showings s = ShowingsOf(date, hour, minute, second);
    if (s.count > 0)
        return s.at[0];
    // In a gap: the first instant whose offset is the later one.
    const int64_t a = s.wall - s.before;
    const int64_t b = s.wall - s.after;
    int64_t lo = a < b ? a : b;
    int64_t hi = a < b ? b : a;
    // When the later offset is not in force at the higher candidate there is no change to search
    // for; the offset at the wall value itself is used.
    if (OffsetAt(hi) != s.after)
        return s.wall - OffsetAt(s.wall);
    // Binary search for the first instant in lo..hi whose offset is the later one. In the
    // spring-forward example lo = wall − 7200 and hi = wall − 3600, and the result is the moment
    // of the change.
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (OffsetAt(mid) == s.after)
            hi = mid;
        else
            lo = mid + 1;
    }
    return hi;
}

CMsTime LocalInstantAhead(const CMsTime& at, const CMsTime& now)
{
    CivilDate date;
    int hour = 0, minute = 0, second = 0;
    // An instant with no local time is returned unchanged.
    if (!LocalDateOf(at.seconds, date, hour, minute, second))
        return at;
    const Showings s = ShowingsOf(date, hour, minute, second);
    // Showings are tried earliest first, so the first one after now wins.
    for (int i = 0; i < s.count; ++i) {
        const CMsTime candidate(s.at[i], at.milliseconds);
        if (now < candidate)
            return candidate;
    }
    return CMsTime(LocalInstant(date, hour, minute, second), at.milliseconds);
}

CMsTime LocalInstantSince(const CivilDate& date, int hour, int minute, int second, int milliseconds, const CMsTime& now)
{
    const Showings s = ShowingsOf(date, hour, minute, second);
    // Showings are tried latest first, so the latest one not after now wins.
    for (int i = s.count - 1; i >= 0; --i) {
        const CMsTime candidate(s.at[i], milliseconds);
        if (!(now < candidate))
            return candidate;
    }
    return CMsTime(LocalInstant(date, hour, minute, second), milliseconds);
}
