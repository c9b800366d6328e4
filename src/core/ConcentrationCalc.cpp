/*
 * Solves three concentration problems on high-precision numbers: molarity from mass, molar mass,
 * volume and concentration; a C1·V1 = C2·V2 dilution with its diluent; and a dilution by the
 * factor b/a. Each solver trims its text fields. It returns Missing when a needed field or unit is
 * absent, and Invalid when a value is zero, unshowable or out of order. Values are scaled to base
 * units by powers of ten from the unit exponents, solved, and scaled back to the unit shown.
 * g_nHPAError is cleared before each calculation so the overflow checks see only that calculation.
 */
#include "core/ConcentrationCalc.h"

#include <string>

namespace ConcCalc {

QString Result::ErrorText() const
{
    switch (outcome) {
    case Outcome::MissingData: return QString::fromLatin1(kMissingData);
    case Outcome::InvalidData: return QString::fromLatin1(kInvalidData);
    case Outcome::Value: break;
    }
    return QString();
}

CHPANumber PowerOfTen(int e) { return HPAPowInt(kHPATen, e); }

bool IsErrorText(const QString& text)
{
    return text == QLatin1String(kMissingData) || text == QLatin1String(kInvalidData);
}

CHPANumber ParseField(const QString& trimmed)
{
    const QByteArray narrow = trimmed.toLatin1();
    return HPAParseText(narrow.constData());
}

bool IsUnshowable(const CHPANumber& value)
{
    std::string special;
    return HPASpecialText(value, special) != 0;
}

// Zero is refused along with unshowable values, because each input either divides or would make
// the result zero.
bool IsRefusedInput(const CHPANumber& value) { return HPAIsZero(value) || IsUnshowable(value); }

namespace {

// A unit exponent e scales by 10^e: 5 with e = −3 gives 0.005 in base units, and FromBase undoes
// it.
CHPANumber ToBase(const CHPANumber& x, int e) { return HPAMultiply(x, PowerOfTen(e)); }
CHPANumber FromBase(const CHPANumber& y, int e) { return HPADivide(y, PowerOfTen(e)); }

// A computed result from inputs that were all nonzero: an overflow, an
// infinite or undefined value, or a zero (the value fell below the engine's
// range) cannot be shown as a number.
Result Checked(const CHPANumber& value)
{
    // The inputs were all nonzero, so a zero result can only come from underflow.
    if (g_nHPAError == HPA_ERR_OVERFLOW || IsUnshowable(value) || HPAIsZero(value))
        return Result::Invalid();
    return Result::Of(value);
}

// Two quantities of a dilution that are equal reach the engine by different
// chains of operations (powers of ten of the units are not exact in binary):
// a difference a - b far below the 112-bit mantissa of a is what those steps
// left behind, and counts as none at all.
constexpr int kResidueBits = 100;

CHPANumber Difference(const CHPANumber& a, const CHPANumber& b)
{
    const CHPANumber d = HPAAdd(a, b, 1);
    if (HPAIsZero(d) || IsUnshowable(d) || IsUnshowable(a))
        return d;
    // The exponent is the low 15 bits of word 0. If a has exponent 16400 and d has 16290, the gap
    // of 110 exceeds 100, so the difference counts as zero.
    const int exponent = a.w[0] & 0x7fff, residue = d.w[0] & 0x7fff;
    return exponent - residue > kResidueBits ? kHPAZero : d;
}

} // namespace

Result SolveMolarity(const MolarityInputs& in)
{
    const QString c = in.concentration.trimmed();
    const QString v = in.volume.trimmed();
    const QString mw = in.molarMass.trimmed();
    const QString m = in.mass.trimmed();
    const bool needC = in.solve != MolaritySolve::Concentration;
    const bool needV = in.solve != MolaritySolve::Volume;
    const bool needM = in.solve != MolaritySolve::Mass;
    // Molar mass is needed for every solve; only the field of the solved quantity may be empty.
    if ((needC && c.isEmpty()) || (needV && v.isEmpty()) || mw.isEmpty() || (needM && m.isEmpty()))
        return Result::Missing();
    const CHPANumber C = ParseField(c), V = ParseField(v), MW = ParseField(mw), M = ParseField(m);
    if ((needC && IsRefusedInput(C)) || (needV && IsRefusedInput(V)) || IsRefusedInput(MW) ||
        (needM && IsRefusedInput(M)))
        return Result::Invalid();
    // Units are checked after the values, so a bad number reports Invalid even while a unit is
    // unset.
    if (!in.concentrationUnit || !in.volumeUnit || !in.massUnit)
        return Result::Missing();
    g_nHPAError = HPA_ERR_NONE;
    const CHPANumber Cb = ToBase(C, *in.concentrationUnit);
    const CHPANumber Vb = ToBase(V, *in.volumeUnit);
    const CHPANumber Mb = ToBase(M, *in.massUnit);
    switch (in.solve) {
    case MolaritySolve::Concentration:
        // C = M / MW / V: 5.844 of molar mass 58.44 in a volume of 1 gives 0.1 when all unit
        // exponents are 0.
        return Checked(FromBase(HPADivide(HPADivide(Mb, MW), Vb), *in.concentrationUnit));
    case MolaritySolve::Volume: return Checked(FromBase(HPADivide(HPADivide(Mb, MW), Cb), *in.volumeUnit));
    case MolaritySolve::Mass: break;
    }
    return Checked(FromBase(HPAMultiply(HPAMultiply(Cb, Vb), MW), *in.massUnit));
}

DilutionResult SolveDilution(const DilutionInputs& in)
{
    // Errors go into the solved volume; the Diluent field shows them only
    // when it belongs to the solved final volume.
    auto fail = [&in](Result r) {
        DilutionResult out{r, std::nullopt};
        if (!in.solveV1)
            out.diluent = r;
        return out;
    };
    const QString c1 = in.c1.trimmed(), c2 = in.c2.trimmed(), v1 = in.v1.trimmed(), v2 = in.v2.trimmed();
    if (c1.isEmpty() || c2.isEmpty())
        return fail(Result::Missing());
    const CHPANumber C1 = ParseField(c1), C2 = ParseField(c2);
    CHPANumber f1, f2;
    g_nHPAError = HPA_ERR_NONE;
    if (in.byMolarity) {
        if (!in.c1Molar || !in.c2Molar)
            return fail(Result::Missing());
        // A molar unit is one exponent; a mass-per-volume unit is the mass exponent over the
        // volume exponent, so 10^−3 / 10^−3 gives 1.
        f1 = PowerOfTen(*in.c1Molar);
        f2 = PowerOfTen(*in.c2Molar);
    } else {
        if (!in.c1Mass || !in.c2Mass || !in.c1PerVol || !in.c2PerVol)
            return fail(Result::Missing());
        f1 = HPADivide(PowerOfTen(*in.c1Mass), PowerOfTen(*in.c1PerVol));
        f2 = HPADivide(PowerOfTen(*in.c2Mass), PowerOfTen(*in.c2PerVol));
    }
    // A zero concentration would divide by zero (the engine gives 0 and
    // the diluent would come out negative).
    if (IsRefusedInput(C1) || IsRefusedInput(C2))
        return fail(Result::Invalid());
    const CHPANumber C1b = HPAMultiply(C1, f1);
    const CHPANumber C2b = HPAMultiply(C2, f2);
    // Equal concentrations in different units are no dilution upwards.
    const CHPANumber excess = Difference(C2b, C1b);
    // Word 0 with its 0x8000 sign bit clear and a nonzero excess means C2 is above C1, which a
    // dilution cannot reach. A gap at residue level counts as zero and passes.
    if (!HPAIsZero(excess) && !(excess.w[0] & 0x8000))
        return fail(Result::Invalid());
    if (!in.v1Unit || !in.v2Unit)
        return fail(Result::Missing());
    const int e1 = *in.v1Unit, e2 = *in.v2Unit;
    CHPANumber V1b, V2b, shown;
    if (in.solveV1) {
        if (v2.isEmpty())
            return fail(Result::Missing());
        const CHPANumber V2 = ParseField(v2);
        if (IsRefusedInput(V2))
            return fail(Result::Invalid());
        V2b = ToBase(V2, e2);
        // V1 = C2·V2 / C1: C1 = 10, C2 = 1 and V2 = 100 in the same units give V1 = 10, and the
        // diluent is 90.
        V1b = HPADivide(HPAMultiply(C2b, V2b), C1b);
        shown = FromBase(V1b, e1);
    } else {
        if (v1.isEmpty())
            return fail(Result::Missing());
        const CHPANumber V1 = ParseField(v1);
        if (IsRefusedInput(V1))
            return fail(Result::Invalid());
        V1b = ToBase(V1, e1);
        V2b = HPADivide(HPAMultiply(C1b, V1b), C2b);
        shown = FromBase(V2b, e2);
    }
    // The diluent is V2 − V1 in V2's unit, whichever volume was solved. It does not go through
    // Checked, so equal concentrations give a diluent of 0 that is shown as a number.
    const CHPANumber diluent = FromBase(Difference(V2b, V1b), e2);
    const Result volume = Checked(shown);
    if (!volume.IsValue())
        return fail(volume);
    // The overflow flag covers every operation since the reset, the diluent's included.
    if (g_nHPAError == HPA_ERR_OVERFLOW || IsUnshowable(diluent))
        return fail(Result::Invalid());
    return {volume, Result::Of(diluent)};
}

ABDilutionResult SolveABDilution(const ABDilutionInputs& in)
{
    const QString a = in.a.trimmed(), b = in.b.trimmed(), v = in.volume.trimmed();
    if (a.isEmpty() || b.isEmpty() || v.isEmpty())
        return {Result::Missing(), Result::Missing()};
    const CHPANumber B = ParseField(b), A = ParseField(a), V = ParseField(v);
    // A greater than B is refused, so the factor f = B/A is at least 1.
    if (IsRefusedInput(A) || IsRefusedInput(B) || IsRefusedInput(V) || HPAGreater(A, B))
        return {Result::Invalid(), Result::Invalid()};
    if (!in.volumeUnit || !in.stockUnit || !in.diluentUnit)
        return {Result::Missing(), Result::Missing()};
    g_nHPAError = HPA_ERR_NONE;
    const CHPANumber f = HPADivide(B, A);
    const CHPANumber Vb = ToBase(V, *in.volumeUnit);
    CHPANumber S, D;
    // Equal a and b mean no dilution: the stock is the whole volume and the diluent exactly zero.
    if (HPAEqual(A, B)) {
        S = Vb;
        D = kHPAZero;
    } else {
        // A = 1, B = 5 and V = 100 give f = 5, a stock of 20 and a diluent of 80.
        S = HPADivide(Vb, f);
        D = HPAAdd(Vb, S, 1);
    }
    const Result stock = Checked(FromBase(S, *in.stockUnit));
    // A failed stock is reported in both results.
    if (!stock.IsValue())
        return {stock, stock};
    const CHPANumber shownD = FromBase(D, *in.diluentUnit);
    // The diluent skips Checked, so a zero diluent from equal a and b is shown as a number.
    if (g_nHPAError == HPA_ERR_OVERFLOW || IsUnshowable(shownD))
        return {Result::Invalid(), Result::Invalid()};
    return {stock, Result::Of(shownD)};
}

} // namespace ConcCalc
