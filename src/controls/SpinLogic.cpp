/*
 * Implements the arithmetic of the up/down fields and the time selector: stepping a value with
 * clamping or wrapping, number text with optional leading zeros, and conversion between 24-hour
 * and 12-hour clock hours.
 */
#include "controls/SpinLogic.h"

#include <climits>
#include <cmath>

int StepWithin(int value, int delta, double minimum, double maximum, bool wrap)
{
    // The sum is taken in long long, so INT_MAX plus a positive delta compares above the maximum
    // instead of overflowing before the range test.
    const long long v = static_cast<long long>(value) + delta;
    if (static_cast<double>(v) > maximum)
        return static_cast<int>(wrap ? minimum : maximum);
    if (static_cast<double>(v) < minimum)
        return static_cast<int>(wrap ? maximum : minimum);
    return static_cast<int>(v);
}

QString FormatSpinNumber(int value, bool leadingZeros, int digits)
{
    if (!leadingZeros || digits <= 0)
        return QString::number(value);
    const QString s = QString::number(std::abs(static_cast<long long>(value)));
    const QString padded = s.size() >= digits ? s : QString(digits - s.size(), QLatin1Char('0')) + s;
    return value < 0 ? QStringLiteral("-") + padded : padded;
}

CTwelveHour ToTwelveHour(int hour24)
{
    CTwelveHour t;
    t.pm = hour24 > 11;
    t.hour = hour24 > 12 ? hour24 - 12 : (hour24 == 0 ? 12 : hour24);
    return t;
}

int FromTwelveHour(int hour12, bool pm)
{
    if (pm)
        return hour12 == 12 ? 12 : hour12 + 12;
    return hour12 == 12 ? 0 : hour12;
}
