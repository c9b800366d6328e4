// Alarm occurrences step by calendar date across daylight-saving changes.
#include "core/AlarmCalendar.h"

#include <gtest/gtest.h>

#include "TimerHarness.h"

namespace {

int64_t Utc(int y, int mo, int d, int h, int mi)
{
    return DaysFromCivil({y, mo, d}) * 86400 + h * 3600 + mi * 60;
}

} // namespace

TEST(AlarmOccurrence, DaylightSavingChanges)
{
    struct Case {
        const char* name;
        const char* tz;
        int days[7];       // Sunday first
        int hour, minute;  // the alarm's local time of day
        int64_t from;      // UTC
        int64_t expected;  // UTC
        bool forward;
    } cases[] = {
        {"Berlin Sunday 09:00 on the spring-forward day", "Europe/Berlin", {1, 0, 0, 0, 0, 0, 0}, 9, 0,
         Utc(2024, 3, 30, 11, 0), Utc(2024, 3, 31, 7, 0), true},
        {"Berlin the Sunday after stays 09:00", "Europe/Berlin", {1, 0, 0, 0, 0, 0, 0}, 9, 0,
         Utc(2024, 3, 31, 7, 0), Utc(2024, 4, 7, 7, 0), true},
        {"Berlin Sunday 09:00 on the fall-back day", "Europe/Berlin", {1, 0, 0, 0, 0, 0, 0}, 9, 0,
         Utc(2024, 10, 26, 12, 0), Utc(2024, 10, 27, 8, 0), true},
        {"Berlin 02:30 in the gap fires at 03:00", "Europe/Berlin", {1, 1, 1, 1, 1, 1, 1}, 2, 30,
         Utc(2024, 3, 30, 23, 0), Utc(2024, 3, 31, 1, 0), true},
        {"Berlin 02:30 in the repeated hour fires at the first", "Europe/Berlin", {1, 1, 1, 1, 1, 1, 1}, 2, 30,
         Utc(2024, 10, 26, 22, 0), Utc(2024, 10, 27, 0, 30), true},
        {"New York 01:30 in the repeated hour fires once", "America/New_York", {1, 1, 1, 1, 1, 1, 1}, 1, 30,
         Utc(2024, 11, 3, 5, 30), Utc(2024, 11, 4, 6, 30), true},
        {"New York 02:15 in the gap", "America/New_York", {1, 1, 1, 1, 1, 1, 1}, 2, 15, Utc(2024, 3, 10, 4, 0),
         Utc(2024, 3, 10, 7, 0), true},
        {"New York Monday and Wednesday, backwards over the change", "America/New_York", {0, 1, 0, 1, 0, 0, 0}, 8,
         0, Utc(2024, 3, 11, 12, 0), Utc(2024, 3, 6, 13, 0), false},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.tz);
        TimerHarness h(KIND_ALARM, c.from * 1000);
        CTimerModel& m = *h.model;
        m.SetAlarm(CMsTime(LocalInstant({2024, 1, 15}, c.hour, c.minute, 0), 0), c.days);
        CMsTime out;
        m.FindAlarmOccurrence(out, CMsTime(c.from, 0), c.forward);
        EXPECT_EQ(out.seconds, c.expected) << c.name;
    }
}

TEST(AlarmOccurrence, RepeatOnMondayAndWednesdayAndWithoutDays)
{
    TimerHarness h(KIND_ALARM);
    CTimerModel& m = *h.model;
    // Monday 2024-03-04 after 09:00 UTC (kT0 is Tuesday 10:00).
    h.clock.clock().Set({Utc(2024, 3, 4, 12, 0), 0});
    const int monWed[7] = {0, 1, 0, 1, 0, 0, 0};
    m.SetAlarm(CMsTime(Utc(2024, 1, 1, 9, 0), 0), monWed);
    EXPECT_EQ(m.GetNextEnd().seconds, Utc(2024, 3, 6, 9, 0));
    EXPECT_EQ(m.GetLastEnd().seconds, Utc(2024, 3, 4, 9, 0));
    EXPECT_EQ(m.GetState(), TIMER_PLAYING);
    const int none[7] = {};
    m.SetAlarm(CMsTime(Utc(2024, 1, 1, 9, 0), 0), none);
    EXPECT_EQ(m.RepeatsOnWeekdays(), 0) << "a repeat without a ticked day is switched off";
}

// A one-time alarm is set for the next time the clock shows its local time:
// in the repeated hour its first showing while that is ahead, else its second.
TEST(AlarmOccurrence, OneTimeAlarmInTheRepeatedHourTakesTheNextShowing)
{
    ScopedTimeZone tz("Europe/Berlin");
    // 2024-10-27: 02:59:59 CEST (00:59:59 UTC) is followed by 02:00:00 CET.
    const CMsTime first245(Utc(2024, 10, 27, 0, 45), 500);
    const CMsTime second245(Utc(2024, 10, 27, 1, 45), 500);
    struct Case {
        const char* name;
        CMsTime at, now, expected;
    } cases[] = {
        {"at 02:30 summer time, the first 02:45", second245, CMsTime(Utc(2024, 10, 27, 0, 30), 0), first245},
        {"at 02:50 summer time, the second 02:45", first245, CMsTime(Utc(2024, 10, 27, 0, 50), 0), second245},
        {"a millisecond before the first", second245, CMsTime(first245.seconds, 499), first245},
        {"at the first to the millisecond, the second", first245, first245, second245},
        {"both past, the first", second245, CMsTime(Utc(2024, 10, 27, 3, 0), 0), first245},
        {"an hour shown once stays", CMsTime(Utc(2024, 10, 27, 8, 0), 0), CMsTime(Utc(2024, 10, 27, 9, 0), 0),
         CMsTime(Utc(2024, 10, 27, 8, 0), 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalInstantAhead(c.at, c.now), c.expected) << c.name;
        // The alarm goes off then, or is over at once when that is past.
        TimerHarness h(KIND_ALARM, c.now.seconds * 1000 + c.now.milliseconds);
        h.model->SetAlarm(LocalInstantAhead(c.at, c.now), nullptr);
        EXPECT_EQ(h.model->GetNextEnd(), c.expected) << c.name;
        EXPECT_EQ(h.model->GetState(), c.now < c.expected ? TIMER_PLAYING : TIMER_ENDED) << c.name;
    }
}

// A start typed on a night the clock changes is the time the clock showed it:
// in the repeated hour the latest showing not after now, a skipped time the
// change, and a time still ahead its first showing.
TEST(AlarmOccurrence, StartInTheRepeatedHourIsTheShowingAtOrBeforeNow)
{
    ScopedTimeZone tz("Europe/Berlin");
    const CivilDate autumn{2024, 10, 27}; // 02:59:59 CEST (00:59:59 UTC) is followed by 02:00:00 CET
    const CivilDate spring{2024, 3, 31};  // 01:59:59 CET (00:59:59 UTC) is followed by 03:00:00 CEST
    struct Case {
        const char* name;
        CivilDate day;
        int hour, minute;
        CMsTime now, expected;
    } cases[] = {
        {"at 02:50 summer time, the first 02:45", autumn, 2, 45, CMsTime(Utc(2024, 10, 27, 0, 50), 0),
         CMsTime(Utc(2024, 10, 27, 0, 45), 500)},
        {"at 02:50 winter time, the second", autumn, 2, 45, CMsTime(Utc(2024, 10, 27, 1, 50), 0),
         CMsTime(Utc(2024, 10, 27, 1, 45), 500)},
        {"at the second to the millisecond, the second", autumn, 2, 45, CMsTime(Utc(2024, 10, 27, 1, 45), 500),
         CMsTime(Utc(2024, 10, 27, 1, 45), 500)},
        {"still ahead, the first", autumn, 2, 45, CMsTime(Utc(2024, 10, 26, 12, 0), 0),
         CMsTime(Utc(2024, 10, 27, 0, 45), 500)},
        {"skipped, the change", spring, 2, 30, CMsTime(Utc(2024, 3, 31, 1, 30), 0),
         CMsTime(Utc(2024, 3, 31, 1, 0), 500)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalInstantSince(c.day, c.hour, c.minute, 0, 500, c.now), c.expected) << c.name;
}
