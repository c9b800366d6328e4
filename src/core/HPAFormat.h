#pragma once
// Display text of high-precision numbers.
#include <QString>

#include "core/HPANumber.h"

// The user's display settings of numbers ("SigDigits" and
// "RovidizozoNotation"), read at each text; the application settings
// implement it.
struct IHPAFormatSettings {
    virtual ~IHPAFormatSettings() = default;
    virtual int GetSigDigits() const = 0;
    virtual int GetNotation() const = 0;
};

// The built-in display settings: 6 significant digits, no scientific notation.
const IHPAFormatSettings& DefaultHPAFormatSettings();

// The text of a number field. count < 0: the display settings' significant
// digits and notation; count >= 0: that many decimals (at most 30), the last
// one cut rather than rounded; 0 gives no decimal point.
QString FormatHPANumber(const CHPANumber& value, int count, const IHPAFormatSettings& display);

// Digits before the decimal point of a value of 1 or more; 0 below 1 (and
// for the infinities, which have no digits to count).
int GetHPAIntegerDigits(const CHPANumber& value);
