#pragma once
// The texts of every time, date and duration the program shows, prints or
// exports, following the date format and 12/24-hour settings of the
// installed source (read at each call). Calendar fields are those of local
// time.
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

// Where the time texts find their settings; the application settings
// implement it.
struct ITimeTextSettingsSource {
    virtual ~ITimeTextSettingsSource() = default;
    virtual CTimeTextSettings GetTimeTextSettings() const = 0;
};

// Installs the source; nullptr returns to the built-in values above. The
// source must outlive its installation.
void SetTimeTextSettingsSource(const ITimeTextSettingsSource* source);
CTimeTextSettings CurrentTimeTextSettings();

// "--:--:--" for an unset span (zero, unless zeroIsValue), "00:00:00" for a
// zero or negative one, else "[days.]hh:mm:ss" (".t" with tenths).
void FormatDuration(int tenths, const CMsTimeSpan& span, QString& out, int zeroIsValue);
// The date by "DateFormat" and, unless dateOnly, the time of day.
void FormatDateTime(int tenths, const CMsTime& time, QString& out, int dateOnly);
void FormatTimeOfDay(int tenths, const CMsTime& time, QString& out);
// The hour as shown: unchanged in 24-hour form, else 1..12.
int To12Hour(int hour);
