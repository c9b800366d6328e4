#pragma once
// The computations of the three concentration calculators (molarity,
// dilution, A:B dilution), apart from their windows: which inputs are
// missing or refused, and the results in the units the user picked.
//
// Inputs are the field texts as typed; a unit is the power of ten of its
// list entry, or no value when its combo box has no selection. Every result
// is either a number (in the unit of its field) or one of the two error
// texts the windows show in its place.
#include "core/HPANumber.h"

#include <QString>

#include <optional>

namespace ConcCalc {

inline constexpr const char* kMissingData = "Missing Data";
inline constexpr const char* kInvalidData = "Invalid Data";

enum class Outcome { Value, MissingData, InvalidData };

struct Result {
    Outcome outcome = Outcome::MissingData;
    CHPANumber value;

    static Result Missing() { return {Outcome::MissingData, kHPAZero}; }
    static Result Invalid() { return {Outcome::InvalidData, kHPAZero}; }
    static Result Of(const CHPANumber& v) { return {Outcome::Value, v}; }
    bool IsValue() const { return outcome == Outcome::Value; }
    // The error text of an outcome that is not a value, else empty.
    QString ErrorText() const;
};

using Unit = std::optional<int>; // power of ten; empty: nothing selected

// 10^e as the engine computes it.
CHPANumber PowerOfTen(int e);
// True for a text that is one of the two error texts.
bool IsErrorText(const QString& text);
// The number a field text holds, parsed as the engine reads it (the text is
// trimmed by the caller).
CHPANumber ParseField(const QString& trimmed);
// Zero or no number at all (a lone "." reads as NaN): an input the
// calculators refuse.
bool IsRefusedInput(const CHPANumber& value);
// A value that cannot be shown as a result: infinite or not a number.
bool IsUnshowable(const CHPANumber& value);

// --- Molarity: m = C * V * MW ---------------------------------------------------

enum class MolaritySolve : int { Concentration = 0, Volume = 1, Mass = 2 };

struct MolarityInputs {
    QString concentration, volume, molarMass, mass; // as typed
    Unit concentrationUnit = 0, volumeUnit = 0, massUnit = 0;
    MolaritySolve solve = MolaritySolve::Mass;
};

Result SolveMolarity(const MolarityInputs& in);

// --- Dilution: C1 * V1 = C2 * V2 ----------------------------------------------------

struct DilutionInputs {
    QString c1, c2, v1, v2; // as typed
    bool byMolarity = true;
    Unit c1Molar = 0, c2Molar = 0;   // "By Molarity"
    Unit c1Mass = 0, c2Mass = 0;     // "By Mass": numerator
    Unit c1PerVol = 0, c2PerVol = 0; // "By Mass": denominator
    Unit v1Unit = 0, v2Unit = 0;
    bool solveV1 = true;
};

struct DilutionResult {
    Result volume;                 // into the solved volume field
    std::optional<Result> diluent; // into the Diluent field; empty: it keeps its text
};

DilutionResult SolveDilution(const DilutionInputs& in);

// --- A:B dilution: stock = V * A / B ---------------------------------------------------

struct ABDilutionInputs {
    QString a, b, volume; // as typed
    Unit volumeUnit = -3, stockUnit = -3, diluentUnit = -3;
};

struct ABDilutionResult {
    Result stock, diluent;
};

ABDilutionResult SolveABDilution(const ABDilutionInputs& in);

} // namespace ConcCalc
