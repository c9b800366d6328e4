#pragma once
// The 16-byte high-precision number.
//
// Eight unsigned 16-bit words: word 0 holds the sign (bit 15) and a 15-bit
// exponent with bias 16383; words 1..7 hold a 112-bit mantissa, most
// significant word first, with an explicit leading bit. Zero has an all-zero
// mantissa; infinity has the exponent 0x7fff. This word layout is what the
// program's files store.
//
// The routines below are free functions that take their operands by value and
// return a new value. They truncate (drop bits) rather than round, in a fixed
// order of steps, so that every calculator gets the same bits on every run.
// Errors are reported only through g_nHPAError; no routine clears it.
#include <cstdint>
#include <string>

struct CHPANumber {
    uint16_t w[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    friend bool operator==(const CHPANumber&, const CHPANumber&) = default;
};
static_assert(sizeof(CHPANumber) == 16);

// Error codes of g_nHPAError.
enum : int {
    HPA_ERR_NONE = 0,
    HPA_ERR_DIVIDE_BY_ZERO = 1,
    HPA_ERR_DOMAIN = 2,
    HPA_ERR_BAD_EXPONENT = 3,
    HPA_ERR_OVERFLOW = 4,
};

// The engine's error code: set by the routines, never cleared by them. A
// caller sets it to 0 before a chain of operations and reads it afterwards.
// Not synchronised: the engine is used on the user-interface thread.
extern int g_nHPAError;

// Constants, as stored.
inline constexpr CHPANumber kHPAZero{{0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPAOne{{0x3fff, 0x8000, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPATwo{{0x4000, 0x8000, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPATen{{0x4002, 0xa000, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPAPosInf{{0x7fff, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPANegInf{{0xffff, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CHPANumber kHPANaN{{0, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}};
inline constexpr CHPANumber kHPALog10E{{0x3ffd, 0xde5b, 0xd8a9, 0x3728, 0x7195, 0x355b, 0xaaaf, 0xad34}};
inline constexpr CHPANumber kHPALog2Ten{{0x4000, 0xd49a, 0x784b, 0xcd1b, 0x8afe, 0x492b, 0xf6ff, 0x4db0}};
inline constexpr CHPANumber kHPALog2E{{0x3fff, 0xb8aa, 0x3b29, 0x5c17, 0xf0bb, 0xbe87, 0xfed0, 0x691d}};
inline constexpr CHPANumber kHPALn2{{0x3ffe, 0xb172, 0x17f7, 0xd1cf, 0x79ab, 0xc9e3, 0xb398, 0x03f3}};
inline constexpr CHPANumber kHPASqrt2{{0x3fff, 0xb504, 0xf333, 0xf9de, 0x6484, 0x597d, 0x89b3, 0x754b}};
inline constexpr CHPANumber kHPAPi4{{0x3ffe, 0xc90f, 0xdaa2, 0x2168, 0xc234, 0xc4c6, 0x628b, 0x80dc}};
inline constexpr CHPANumber kHPAPi2{{0x3fff, 0xc90f, 0xdaa2, 0x2168, 0xc234, 0xc4c6, 0x628b, 0x80dc}};
inline constexpr CHPANumber kHPAPi{{0x4000, 0xc90f, 0xdaa2, 0x2168, 0xc234, 0xc4c6, 0x628b, 0x80dc}};
inline constexpr CHPANumber kHPAExp2Limit{{0x400c, 0xfffb, 0, 0, 0, 0, 0, 0}}; // 16382.75

// Text.
// Reads a number from narrow text: leading blanks, an optional sign, digits
// with at most one point, an optional exponent. Text without digits gives the
// NaN pattern; text after the number is ignored.
CHPANumber HPAParseText(const char* text);
void HPAFromText(const char* text, CHPANumber& result);
// digits: digits after the first (clamped to 0..37); scientific: "d.ddde+N".
std::string HPAToText(int digits, CHPANumber a, int scientific);
// Writes "Inf", "-Inf" or "NaN" and returns 1 for those values, else 0.
int HPASpecialText(CHPANumber a, std::string& out);

// Arithmetic. Infinite operands: infinity plus a finite value is that
// infinity; inf - inf and inf x 0 give the NaN pattern with error 2; any
// other product or quotient with an infinite operand is infinity with
// error 4; a zero or infinite divisor gives zero with error 1.
CHPANumber HPAAdd(CHPANumber a, CHPANumber b, int subtract = 0);
CHPANumber HPAMultiply(CHPANumber a, CHPANumber b);
CHPANumber HPADivide(CHPANumber a, CHPANumber b);
// a x 2^n: zero below the smallest exponent, infinity with error 4 above.
CHPANumber HPAScale(CHPANumber a, int n);
// a^n by squaring; 0^0 is 1 and 0^-n zero, both with error 3.
CHPANumber HPAPowInt(CHPANumber a, int n);
// a - b * trunc(a / b); |trunc(a / b)| goes to *quotient when given.
CHPANumber HPAFmod(CHPANumber a, CHPANumber b, CHPANumber* quotient);
// Returns the fraction of a (sign of a); the integer part of |a| to *ipart.
CHPANumber HPASplitInteger(CHPANumber a, int* ipart);
void HPASnapToInteger(CHPANumber& a);
CHPANumber HPAFrac(CHPANumber a);
CHPANumber HPATrunc(CHPANumber a);
CHPANumber HPAFloor(CHPANumber a);
int HPAIsOddInteger(CHPANumber a);

// Comparison.
int HPACompare(CHPANumber a, CHPANumber b);
int HPAEqual(CHPANumber a, CHPANumber b);
int HPAGreater(CHPANumber a, CHPANumber b);
int HPAIsZero(CHPANumber a);
inline bool HPAIsInfinite(CHPANumber a) { return (a.w[0] & 0x7fff) == 0x7fff; }

// Conversions.
double HPAToDouble(CHPANumber a);
CHPANumber HPAFromDouble(double x);
CHPANumber HPAFromInt(int32_t n);
CHPANumber HPAFromUInt(uint32_t n);

// Mantissa helpers on a run of k 16-bit words, most significant first.
void HPAShiftLeft(int n, uint16_t* words, int k);
void HPAShiftRight(int n, uint16_t* words, int k);
