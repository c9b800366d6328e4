/*
 * Turns times, dates and durations into the texts the program shows. Each text is built piece by
 * piece with AppendNumber and AppendClock. The date and time-of-day forms first split the seconds
 * into local calendar fields through LocalFields, and TimeOfDay adds the 12/24-hour clock. An
 * unset value gets a dashed text of the same shape, and a time that local time cannot express gets
 * "Date too high".
 */
#include "core/TimeFormat.h"

#include <ctime>

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends v in decimal, zero-padded to `width` characters as printf's "%0*d"
// does (a minus sign takes one of them). The timers rebuild these texts on
// every display tick, and printf-style formatting would cost most of a tick.
void AppendNumber(QString& out, int64_t v, int width = 0)
{
    // Twenty-four characters hold the 20 digits of the largest 64-bit magnitude; digits are stored
    // lowest first and written out in reverse.
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the lowest 64-bit value exact, although no int64_t can
    // hold its magnitude.
    uint64_t u = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u > 0);
    if (negative)
        out += QLatin1Char('-');
    // The padding counts the sign, so -5 at width 3 gives one zero: "-05".
    for (int pad = width - n - (negative ? 1 : 0); pad > 0; --pad)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

// hh:mm:ss, then .t when tenths are shown; the hours as wide as `hourWidth` asks.
void AppendClock(QString& out, int64_t hours, int hourWidth, int minutes, int seconds, int tenths, int ms)
{
    AppendNumber(out, hours, hourWidth);
    out += QLatin1Char(':');
    AppendNumber(out, minutes, 2);
    out += QLatin1Char(':');
    AppendNumber(out, seconds, 2);
    if (tenths) {
        out += QLatin1Char('.');
        AppendNumber(out, ms / 100, 1);
    }
}

bool LocalFields(int64_t seconds, std::tm& tm)
{
    const time_t t = static_cast<time_t>(seconds);
    // False when the seconds do not fit time_t or localtime_r fails; a year of 0 is refused too,
    // and callers then show "Date too high".
    if (static_cast<int64_t>(t) != seconds || !localtime_r(&t, &tm))
        return false;
    return tm.tm_year + 1900 != 0;
}

QString TimeOfDay(int tenths, const std::tm& tm, int ms, const CTimeTextSettings& settings)
{
    const int hour = To12Hour(tm.tm_hour, settings);
    QString s;
    s.reserve(16);
    // Hours are padded to two digits only in 24-hour form, so the same moment shows as "9:05:00
    // PM" or as "21:05:00".
    AppendClock(s, hour, settings.twentyFourHour ? 2 : 0, tm.tm_min, tm.tm_sec, tenths, ms);
    if (!settings.twentyFourHour)
        s += tm.tm_hour > 11 ? QStringLiteral(" PM") : QStringLiteral(" AM");
    return s;
}

} // namespace

int To12Hour(int hour, const CTimeTextSettings& settings)
{
    if (settings.twentyFourHour)
        return hour;
    if (hour > 12)
        return hour - 12;
    // Hour 0 becomes 12, 13 becomes 1, and 12 stays 12.
    return hour == 0 ? 12 : hour;
}

void FormatDuration(int tenths, const CMsTimeSpan& span, QString& out, int zeroIsValue)
{
    if (span.seconds == 0 && span.milliseconds == 0 && !zeroIsValue) {
        out = tenths ? QStringLiteral("--:--:--.-") : QStringLiteral("--:--:--");
        return;
    }
    // Reached only by a set span that is negative, or zero when zeroIsValue is set.
    if (span.seconds < 0 || (span.seconds == 0 && span.milliseconds <= 0)) {
        out = tenths ? QStringLiteral("00:00:00.0") : QStringLiteral("00:00:00");
        return;
    }
    const int64_t s = span.seconds;
    // Each field is what remains above the next larger unit: 90061 s gives days 1, hours 25-24=1,
    // minutes 1501-1500=1 and seconds 90061-90060=1, so "1.01:01:01".
    const int64_t days = s / 86400;
    const int hours = static_cast<int>(s / 3600 - days * 24);
    const int minutes = static_cast<int>(s / 60 - (s / 3600) * 60);
    const int secs = static_cast<int>(s - (s / 60) * 60);
    out.clear();
    out.reserve(24);
    if (days > 0) {
        AppendNumber(out, days);
        out += QLatin1Char('.');
    }
    AppendClock(out, hours, 2, minutes, secs, tenths, span.milliseconds);
}

void FormatDateTime(int tenths, const CMsTime& time, QString& out, int dateOnly, const CTimeTextSettings& settings)
{
    std::tm tm{};
    if (!LocalFields(time.seconds, tm)) {
        out = QStringLiteral("Date too high");
        return;
    }
    const int dateFormat = settings.dateFormat;
    // The zero time gets dashes in the shape of the chosen date form.
    if (time.IsZero()) {
        switch (dateFormat) {
        case 0:
        case 1: out = QStringLiteral("--/--/----"); break;
        case 2: out = QStringLiteral("--- -- ----"); break;
        default: out = QStringLiteral("-- --- ----"); break;
        }
        if (!dateOnly)
            out += tenths ? QStringLiteral(" --:--:--.-") : QStringLiteral(" --:--:--");
        return;
    }
    const int year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
    out.clear();
    out.reserve(32);
    // Forms 0 and 1 differ only in whether month or day comes first; any form above 2 takes the
    // day-first form with the month name.
    switch (dateFormat) {
    case 0:
    case 1:
        AppendNumber(out, dateFormat == 0 ? month : day, 2);
        out += QLatin1Char('/');
        AppendNumber(out, dateFormat == 0 ? day : month, 2);
        out += QLatin1Char('/');
        break;
    case 2:
        out += QLatin1String(kMonths[tm.tm_mon]);
        out += QLatin1Char(' ');
        AppendNumber(out, day);
        out += QLatin1Char(' ');
        break;
    default:
        AppendNumber(out, day);
        out += QLatin1Char(' ');
        out += QLatin1String(kMonths[tm.tm_mon]);
        out += QLatin1Char(' ');
        break;
    }
    // The year is padded to four digits, so year 987 shows as 0987.
    AppendNumber(out, year, 4);
    if (!dateOnly)
        out += QLatin1Char(' ') + TimeOfDay(tenths, tm, time.milliseconds, settings);
}

void FormatTimeOfDay(int tenths, const CMsTime& time, QString& out, const CTimeTextSettings& settings)
{
    std::tm tm{};
    // Zero is tested before the conversion here, so an unset time gets dashes whatever localtime_r
    // would make of it.
    if (time.IsZero()) {
        out = tenths ? QStringLiteral("--:--:--.--") : QStringLiteral("--:--:--");
        return;
    }
    if (!LocalFields(time.seconds, tm)) {
        out = QStringLiteral("Date too high");
        return;
    }
    out = TimeOfDay(tenths, tm, time.milliseconds, settings);
}
