#pragma once
// Local wall-clock times of calendar days, for alarms that repeat on
// weekdays: days are stepped on the calendar (never by adding 86400 s), so
// a daylight-saving change keeps 09:00 at 09:00 and Sunday on Sunday.
#include "core/MsTime.h"

#include <cstdint>

struct CivilDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(int64_t days);
// 0 Sunday .. 6 Saturday.
int WeekdayFromDays(int64_t days);

// The local date and time of day of an instant (seconds since 1970).
bool LocalDateOf(int64_t seconds, CivilDate& date, int& hour, int& minute, int& second);

// The instant at which the local clock shows the date and time of day.
// A time that does not exist that day (skipped by a spring-forward change)
// gives the first instant after it, the moment of the change; a time that
// occurs twice (in the repeated hour) gives its first occurrence.
int64_t LocalInstant(const CivilDate& date, int hour, int minute, int second);

// The local date and time of day that `at` shows, as a one-time alarm set at
// `now` takes it: the first instant after now at which the clock shows it (in
// the repeated hour of a fall-back change, its second showing once the first
// has passed); when none lies after now, its first showing. The milliseconds
// are those of `at`.
CMsTime LocalInstantAhead(const CMsTime& at, const CMsTime& now);

// The instant at which the local clock showed the date and time of day, as a
// start typed at `now` takes it: in the repeated hour of a fall-back change,
// the latest showing not after now (the first while the second is still
// ahead); a time that does not exist that day gives the moment of the change,
// and a time still ahead its first showing, as LocalInstant does.
CMsTime LocalInstantSince(const CivilDate& date, int hour, int minute, int second, int milliseconds,
                          const CMsTime& now);
