#pragma once
// The arithmetic of the up/down fields and the time selector.
#include <QString>

// A value stepped by delta and kept within [minimum, maximum]: past the top
// it becomes the minimum with wrap (else the maximum), below the bottom the
// maximum with wrap (else the minimum).
int StepWithin(int value, int delta, double minimum, double maximum, bool wrap);

// The text of an up/down number: at least `digits` digits with leading zeros
// when leadingZeros is set, else plain.
QString FormatSpinNumber(int value, bool leadingZeros, int digits);

// 12-hour clock: the shown hour and whether it is afternoon.
struct CTwelveHour {
    int hour = 12; // 1..12
    bool pm = false;
    friend bool operator==(const CTwelveHour&, const CTwelveHour&) = default;
};
// 0..23 to the 12-hour form (0 shows as 12 AM, 12 as 12 PM, 13 as 1 PM).
CTwelveHour ToTwelveHour(int hour24);
// The 12-hour form back to 0..23: PM adds 12 except to 12, and 12 AM is 0.
int FromTwelveHour(int hour12, bool pm);

// A time of day read from the time selector.
struct CTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    // False when the minute or the second lies outside 0..59 (the entry reads
    // as the zero time, keeping its milliseconds).
    bool valid = true;
    int TotalMilliseconds() const
    {
        return valid ? ((hour * 60 + minute) * 60 + second) * 1000 + milliseconds : milliseconds;
    }
    friend bool operator==(const CTimeOfDay&, const CTimeOfDay&) = default;
};

// Width of the time selector's row of fields after a label L pixels wide.
constexpr int TimeSelectorRowWidth(int labelWidth, bool showTenths, bool twentyFourHour)
{
    return labelWidth + (showTenths ? 116 : 93) + (twentyFourHour ? 0 : 36);
}
