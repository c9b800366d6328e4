#pragma once
// The texts of every time, date and duration the program shows, prints or
// exports, following the date format and 12/24-hour settings the caller
// hands in. Calendar fields are those of local time.
#include "core/MsTime.h"

#include <QString>

// The forms of a date; the numbers are those the settings store.
enum DateFormat {
    DATE_MONTH_DAY_YEAR = 0, // mm/dd/yyyy
    DATE_DAY_MONTH_YEAR = 1, // dd/mm/yyyy
    DATE_MONTH_FIRST = 2,    // month name first
    DATE_DAY_FIRST = 3,      // day first, month name second
};

struct CTimeTextSettings {
    DateFormat dateFormat = DATE_DAY_FIRST;
    bool twentyFourHour = false;
};

// Where a user of the time texts finds their settings, read at each text;
// the application settings implement it.
struct ITimeTextSettingsSource {
    virtual ~ITimeTextSettingsSource() = default;
    virtual CTimeTextSettings GetTimeTextSettings() const = 0;
};

// "--:--:--" for an unset span (zero, unless zeroIsValue), "00:00:00" for a
// zero or negative one, else "[days.]hh:mm:ss" (".t" with tenths).
void FormatDuration(int tenths, const CMsTimeSpan& span, QString& out, int zeroIsValue);
// The date in the settings' form and, unless dateOnly, the time of day.
void FormatDateTime(int tenths, const CMsTime& time, QString& out, int dateOnly, const CTimeTextSettings& settings);
void FormatTimeOfDay(int tenths, const CMsTime& time, QString& out, const CTimeTextSettings& settings);
// The hour as shown: unchanged in 24-hour form, else 1..12.
int To12Hour(int hour, const CTimeTextSettings& settings);
