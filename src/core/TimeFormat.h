#pragma once
// The texts of every time, date and duration the program shows, prints or
// exports, following the date format and 12/24-hour settings of the
// installed source (read at each call). Calendar fields are those of local
// time.
#include "core/MsTime.h"

#include <QString>

struct CTimeTextSettings {
    int dateFormat = 3; // 0 mm/dd/yyyy, 1 dd/mm/yyyy, 2 month first, 3 day first
    bool twentyFourHour = false;
};

using TimeTextSettingsSource = CTimeTextSettings (*)();

// Installs the source; nullptr returns to the built-in values above. Safe
// to call during static initialisation.
void SetTimeTextSettingsSource(TimeTextSettingsSource source);
CTimeTextSettings CurrentTimeTextSettings();

// "--:--:--" for an unset span (zero, unless zeroIsValue), "00:00:00" for a
// zero or negative one, else "[days.]hh:mm:ss" (".t" with tenths).
void FormatDuration(int tenths, const CMsTimeSpan& span, QString& out, int zeroIsValue);
// The date by "DateFormat" and, unless dateOnly, the time of day.
void FormatDateTime(int tenths, const CMsTime& time, QString& out, int dateOnly);
void FormatTimeOfDay(int tenths, const CMsTime& time, QString& out);
// The hour as shown: unchanged in 24-hour form, else 1..12.
int To12Hour(int hour);
