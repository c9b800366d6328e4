// Text to high-precision number and back.
#include <cmath>
#include <cstdint>

#include "core/HPAInternal.h"
#include "core/HPANumber.h"

using namespace hpa;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits are taken into a 128-bit accumulator while its top 16-bit word is
// still 0; later digits no longer fit.
bool AccumulatorHasRoom(u128 acc) { return (acc >> 112) == 0; }

// An accumulator as a number: the leading bit moved to the top of the
// mantissa, the bits below the 112 kept dropped.
CHPANumber FromAccumulator(u128 acc, bool negative)
{
    // A zero accumulator gives the unsigned zero even when the text had a minus sign, so "-0" and
    // "-0.0" parse to plain zero.
    if (acc == 0)
        return kHPAZero;
    const int len = HighBit(acc) + 1;
    // The leading bit is moved to the top of the 112-bit mantissa: 5 (binary 101) has len 3, is
    // shifted left by 109 and gets exponent 16385, which is 1.01b x 2^2. Above 112 bits the low
    // bits are dropped rather than rounded.
    const u128 m = len <= 112 ? acc << (112 - len) : acc >> (len - 112);
    return Make(uint16_t((negative ? 0x8000 : 0) | (16382 + len)), m);
}

} // namespace

CHPANumber HPAParseText(const char* text)
{
    if (!text)
        return kHPANaN;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }

    u128 intAcc = 0;
    int64_t d = 0;
    bool anyDigit = false;
    // Integer digits that no longer fit are counted in d instead, so each one multiplies the kept
    // value by ten later. The accumulator stays below 2^112, so acc * 10 + 9 cannot leave the 128
    // bits.
    for (; IsDigit(*p); ++p) {
        anyDigit = true;
        if (AccumulatorHasRoom(intAcc))
            intAcc = intAcc * 10 + unsigned(*p - '0');
        else
            ++d;
    }

    // f is minus the number of kept fraction digits, so fp x 10^f is the fraction: "0.25" gives
    // fracAcc 25 and f -2.
    u128 fracAcc = 0;
    int64_t f = 0;
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) {
            anyDigit = true;
            // Digits past the ones kept are passed over, so that an
            // exponent after them is still read.
            if (AccumulatorHasRoom(fracAcc)) {
                fracAcc = fracAcc * 10 + unsigned(*p - '0');
                --f;
            }
        }
    }
    // A sign or point with no digit, such as "-" or ".", gives the NaN pattern.
    if (!anyDigit)
        return kHPANaN;

    const CHPANumber ip = FromAccumulator(intAcc, negative);
    const CHPANumber fp = FromAccumulator(fracAcc, negative);

    if (*p == 'e' || *p == 'E') {
        ++p;
        bool expNeg = false;
        if (*p == '+' || *p == '-') {
            expNeg = *p == '-';
            ++p;
        }
        int64_t x = 0;
        for (; IsDigit(*p); ++p) {
            // Exponent digits stop counting once x reaches 5032, so x stays below 50320; that is
            // already far past the overflow test below.
            if (x < 5032)
                x = x * 10 + (*p - '0');
        }
        // The exponent shifts both parts alike: "12.5e1" gives 12 x 10^1 plus 5 x 10^0, which is
        // 125.
        d += expNeg ? -x : x;
        f += expNeg ? -x : x;
    }

    // A part that is zero stays zero whatever its power of ten.
    const bool ipZero = intAcc == 0;
    const bool fpZero = fracAcc == 0;
    // A nonzero part whose power of ten passes 4931 overflows to the signed infinity before any
    // multiplication.
    if ((!ipZero && d > 4931) || (!fpZero && f > 4931))
        return negative ? kHPANegInf : kHPAPosInf;
    // Powers below INT32_MIN are clamped to 10^INT32_MIN through HPAPowInt; every other power goes
    // through PowTenU.
    auto power = [](int64_t n) { return n < INT32_MIN ? Unpack(HPAPowInt(kHPATen, INT32_MIN)) : PowTenU(int(n)); };
    const U a = ipZero && d > 4931 ? kUZero : MulU(Unpack(ip), power(d));
    const U b = fpZero && f > 4931 ? kUZero : MulU(Unpack(fp), power(f));
    return Pack(AddU(a, b));
}

void HPAFromText(const char* text, CHPANumber& result) { result = HPAParseText(text); }

int HPASpecialText(CHPANumber a, std::string& out)
{
    // Only word 0 is tested, so an infinity prints as Inf whatever its mantissa holds.
    if (a.w[0] == 0x7fff) {
        out = "Inf";
        return 1;
    }
    if (a.w[0] == 0xffff) {
        out = "-Inf";
        return 1;
    }
    // A zero exponent with a nonzero mantissa is read as the NaN pattern.
    if (a.w[0] == 0 && !MantIsZero(a)) {
        out = "NaN";
        return 1;
    }
    return 0;
}

std::string HPAToText(int digits, CHPANumber x, int scientific)
{
    // At most 38 digits (the first plus 37) are produced, which fits the 40 slots of dg.
    const int n = digits < 0 ? 0 : (digits > 37 ? 37 : digits);
    std::string out;
    if (HPASpecialText(x, out))
        return out;
    if (IsNeg(x)) {
        out += '-';
        x.w[0] &= 0x7fff;
    }
    // Zero prints as "0." plus n zeros, for example "0.000" for n 3, or "0.000e+0" in scientific
    // form; a negative zero keeps its "-".
    if (MantIsZero(x)) {
        out += "0.";
        out.append(size_t(n), '0');
        if (scientific)
            out += "e+0";
        return out;
    }
    if (Exp(x) == kMaxExp) {
        out += "Inf"; // an infinity whose mantissa is not clear
        return out;
    }

    // The decimal exponent is estimated from the binary one times log10(2). For 9 (1.125 x 2^3)
    // the exponent minus 16382 is 4, and 4 x 0.301 truncates to e 1.
    int e = int(double(Exp(x) - 16382) * 0.3010299956639812);
    U ux = Unpack(x);
    if (e > 4931) {
        // 10^-e is below the smallest normal number: scale in two steps.
        ux = MulU(ux, PowTenU(-4931));
        ux = MulU(ux, PowTenU(-(e - 4931)));
    } else if (e != 0) {
        ux = MulU(ux, PowTenU(-e));
    }
    // A too-high estimate leaves ux below one; multiplying by ten until it reaches one lowers e to
    // match. For 9, ux is 0.9, so one pass gives 9 and e 0.
    while (ExpU(ux) < kBias && ux.m != 0) {
        ux = MulU(ux, kUTen);
        --e;
    }

    int dg[40];
    bool exact = false;
    // Each pass takes the integer digit of ux and carries the fraction times ten. An exactly zero
    // fraction ends the loop early and pads with zeros, and then no rounding digit is needed.
    for (int g = 0; g <= n; ++g) {
        int v = 0;
        const U fr = SplitU(ux, &v);
        dg[g] = v;
        if (fr.m == 0) {
            for (int k = g + 1; k <= n; ++k)
                dg[k] = 0;
            exact = true;
            break;
        }
        ux = MulU(fr, kUTen);
    }
    if (!exact && ux.m != 0) {
        int next = 0;
        SplitU(ux, &next);
        // The digit after the last shown one rounds half up, and the carry runs leftward. With n
        // 1, 9.96 gives 9, 9 and next digit 6, which carries to 1.0 with e raised by one.
        if (next > 4) {
            int k = n;
            ++dg[k];
            while (k > 0 && dg[k] >= 10) {
                dg[k] = 0;
                ++dg[--k];
            }
            if (dg[0] >= 10) {
                dg[0] = 1;
                for (int i = 1; i <= n; ++i)
                    dg[i] = 0;
                ++e;
            }
        }
    }
    // Rounding can lift e to 4932, past the largest exponent, and that prints as Inf.
    if (e >= 4932) {
        out += "Inf";
        return out;
    }

    auto digitChar = [](int v) { return char('0' + v); };
    if (scientific) {
        out += digitChar(dg[0]);
        out += '.';
        for (int i = 1; i <= n; ++i)
            out += digitChar(dg[i]);
        // std::to_string already writes the minus sign, so only positive exponents need "e+",
        // giving "1.5e-3" and "1.5e+3".
        out += e < 0 ? "e" : "e+";
        out += std::to_string(e);
    } else if (e < 0) {
        out += "0.";
        out.append(size_t(-e - 1), '0');
        for (int i = 0; i <= n; ++i)
            out += digitChar(dg[i]);
    } else {
        // The integer part takes e+1 digits and pads with zeros past the last kept digit, and the
        // point appears only if digits remain: n 1, e 3, digits 1, 2 gives "1200".
        for (int i = 0; i <= e; ++i)
            out += i <= n ? digitChar(dg[i]) : '0';
        if (e < n) {
            out += '.';
            for (int i = e + 1; i <= n; ++i)
                out += digitChar(dg[i]);
        }
    }
    return out;
}
