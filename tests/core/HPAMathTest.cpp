// Exponentials, logarithms, roots, trigonometric and hyperbolic functions:
// exact results where the steps give them, the error codes, and closeness to
// libquadmath elsewhere.
#include <gtest/gtest.h>

#include "HPATestUtil.h"
#include "core/HPAMath.h"

namespace {

// Pairs a function's result with the error code it left, so a case can check both. The code is
// read from the global g_nHPAError after the call.
struct Call {
    int error;
    CHPANumber value;
};

// Clears g_nHPAError before calling f, so a code left by an earlier case, or by building the
// arguments, cannot be taken for this call's own.
template <class F>
Call RunCall(F f)
{
    g_nHPAError = 0;
    // The call runs in its own statement before the global is read. In a braced list such as
    // {g_nHPAError, f()} the members are evaluated left to right, so the code would be read before
    // f ran.
    const CHPANumber v = f();
    return {g_nHPAError, v};
}

// Flips bit 15 of the first word, which is the sign bit, and leaves the exponent and mantissa
// alone. It works the same on zeros and infinities: kMinusOne's 0xbfff becomes 0x3fff.
inline CHPANumber NegOf(CHPANumber a)
{
    a.w[0] ^= 0x8000;
    return a;
}

// The first word 0xbfff is the sign bit over the exponent word 0x3fff, which is the bias 16383.
// The mantissa holds only its leading bit, so the value is -1 × 2^0.
const CHPANumber kMinusOne = W(0xbfff, 0x8000);
// The exponent word 0x3ffe is one below the bias, which gives 1 × 2^-1.
const CHPANumber kHalf = W(0x3ffe, 0x8000);
// Zeros that carry an exponent word, as products with zero leave them.
const CHPANumber kZeroAt3ffe = W(0x3ffe, 0);
const CHPANumber kZeroAt4000 = W(0x4000, 0);
// 0xfffe is the sign bit over 0x7ffe, the largest finite exponent word, the same one kMax has.
// This is a negative zero at the top of the exponent range.
const CHPANumber kNegZeroAt7ffe = W(0xfffe, 0);
// The largest finite value.
const CHPANumber kMax = W(0x7ffe, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff);

// Every row is checked bit for bit, and on an error row the expected value is what the function
// returns along with the code. Log of zero, of a negative or of a zero product gives -inf with
// HPA_ERR_DOMAIN; asin and acos outside [-1, 1] give the end of their range. Results below the
// range become zero with no code, as in exp2(-16400) and exp2(-16382.5). sqrt tells -0 from 0 by
// the sign bit. Worked: exp2(10) has exponent word 0x4009 = 16383 + 10 and only the leading
// mantissa bit set.
TEST(HPAMath, ExactResultsAndErrors)
{
    // f is a plain function pointer, so any one-argument engine function fits the table without a
    // wrapper.
    struct Case {
        const char* name;
        CHPANumber (*f)(CHPANumber);
        CHPANumber x, expected;
        int error;
    } const cases[] = {
        {"exp2(10)", HPAExp2, P("10"), W(0x4009, 0x8000), 0},
        {"exp2(-3)", HPAExp2, P("-3"), W(0x3ffc, 0x8000), 0},
        {"exp2(16383)", HPAExp2, P("16383"), kHPAPosInf, HPA_ERR_OVERFLOW},
        {"exp2(-16400)", HPAExp2, P("-16400"), kHPAZero, 0},
        {"exp2(-16382.5)", HPAExp2, W(0xc00c, 0xfffa), kHPAZero, 0},
        {"exp(0)", HPAExp, kHPAZero, kHPAOne, 0},
        {"log(1)", HPALog, kHPAOne, kHPAZero, 0},
        {"log(0)", HPALog, kHPAZero, kHPANegInf, HPA_ERR_DOMAIN},
        {"log(-1)", HPALog, kMinusOne, kHPANegInf, HPA_ERR_DOMAIN},
        {"log(0 x 1000)", HPALog, HPAMultiply(kHPAZero, P("1000")), kHPANegInf, HPA_ERR_DOMAIN},
        {"log(+inf)", HPALog, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"log2(1)", HPALog2, kHPAOne, kHPAZero, 0},
        {"log2(+inf)", HPALog2, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"log10(0)", HPALog10, kHPAZero, kHPANegInf, HPA_ERR_DOMAIN},
        {"log10(+inf)", HPALog10, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"sqrt(4)", HPASqrt, P("4"), kHPATwo, 0},
        {"sqrt(1/4)", HPASqrt, W(0x3ffd, 0x8000), kHalf, 0},
        {"sqrt(-4)", HPASqrt, P("-4"), kHPAZero, HPA_ERR_DOMAIN},
        {"sqrt(-0)", HPASqrt, W(0x8000, 0), kHPAZero, HPA_ERR_DOMAIN},
        {"sqrt(0)", HPASqrt, kHPAZero, kHPAZero, 0},
        {"sqrt(+inf)", HPASqrt, kHPAPosInf, kHPAPosInf, 0},
        {"sin(0)", HPASin, kHPAZero, kHPAZero, 0},
        {"cos(0)", HPACos, kHPAZero, kHPAOne, 0},
        {"tan(pi/2)", HPATan, kHPAPi2, kHPAPosInf, HPA_ERR_DOMAIN},
        {"tan(-pi/2)", HPATan, W(0xbfff, 0xc90f, 0xdaa2, 0x2168, 0xc234, 0xc4c6, 0x628b, 0x80dc), kHPANegInf,
         HPA_ERR_DOMAIN},
        {"asin(1)", HPAAsin, kHPAOne, kHPAPi2, 0},
        {"asin(1.5)", HPAAsin, P("1.5"), kHPAPi2, HPA_ERR_DOMAIN},
        {"asin(-1.5)", HPAAsin, P("-1.5"), NegOf(kHPAPi2), HPA_ERR_DOMAIN},
        {"acos(1)", HPAAcos, kHPAOne, kHPAZero, 0},
        {"acos(-1)", HPAAcos, kMinusOne, kHPAPi, 0},
        {"acos(0)", HPAAcos, kHPAZero, kHPAPi2, 0},
        {"acos(0 x 1000)", HPAAcos, HPAMultiply(kHPAZero, P("1000")), kHPAPi2, 0},
        {"acos(-2)", HPAAcos, P("-2"), kHPAPi, HPA_ERR_DOMAIN},
        {"acos(2)", HPAAcos, P("2"), kHPAZero, HPA_ERR_DOMAIN},
        {"tanh(100)", HPATanh, P("100"), kHPAOne, 0},
        {"tanh(-64)", HPATanh, P("-64"), kMinusOne, 0},
        {"cosh(0)", HPACosh, kHPAZero, kHPAOne, 0},
        {"sinh(0)", HPASinh, kHPAZero, kHPAZero, 0},
        {"sinh(-20000)", HPASinh, P("-20000"), kHPANegInf, HPA_ERR_OVERFLOW},
        {"cosh(-20000)", HPACosh, P("-20000"), kHPAPosInf, HPA_ERR_OVERFLOW},
        {"atanh(1)", HPAAtanh, kHPAOne, kHPAPosInf, HPA_ERR_DOMAIN},
        {"atanh(-1)", HPAAtanh, kMinusOne, kHPANegInf, HPA_ERR_DOMAIN},
        {"acosh(0.5)", HPAAcosh, kHalf, kHPAZero, HPA_ERR_DOMAIN},
        {"acosh(1)", HPAAcosh, kHPAOne, kHPAZero, 0},
        // The ends of the range.
        {"atan(+inf)", HPAAtan, kHPAPosInf, kHPAPi2, 0},
        {"atan(-inf)", HPAAtan, kHPANegInf, NegOf(kHPAPi2), 0},
        {"atan(-3e4931)", HPAAtan, P("-3e4931"), NegOf(kHPAPi2), 0}, // 1 / x underflows
        {"atan(-max)", HPAAtan, NegOf(kMax), NegOf(kHPAPi2), 0},
        {"sin(+inf)", HPASin, kHPAPosInf, kHPANaN, HPA_ERR_DOMAIN},
        {"sin(-inf)", HPASin, kHPANegInf, kHPANaN, HPA_ERR_DOMAIN},
        {"cos(+inf)", HPACos, kHPAPosInf, kHPANaN, HPA_ERR_DOMAIN},
        {"cos(-inf)", HPACos, kHPANegInf, kHPANaN, HPA_ERR_DOMAIN},
        {"tan(+inf)", HPATan, kHPAPosInf, kHPANaN, HPA_ERR_DOMAIN},
        {"tan(-inf)", HPATan, kHPANegInf, kHPANaN, HPA_ERR_DOMAIN},
        {"asinh(+inf)", HPAAsinh, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        {"asinh(-inf)", HPAAsinh, kHPANegInf, kHPANegInf, HPA_ERR_OVERFLOW},
        {"acosh(+inf)", HPAAcosh, kHPAPosInf, kHPAPosInf, HPA_ERR_OVERFLOW},
        // A zero is a zero whatever its exponent word.
        {"atan(0 at 3ffe)", HPAAtan, kZeroAt3ffe, kZeroAt3ffe, 0},
        {"atan(0 at 4000)", HPAAtan, kZeroAt4000, kZeroAt4000, 0},
        {"atan(-0 at 7ffe)", HPAAtan, kNegZeroAt7ffe, kNegZeroAt7ffe, 0},
        {"asin(0 at 3ffe)", HPAAsin, kZeroAt3ffe, kZeroAt3ffe, 0},
        {"asin(0 at 4000)", HPAAsin, kZeroAt4000, kZeroAt4000, 0},
        {"asin(-0 at 7ffe)", HPAAsin, kNegZeroAt7ffe, kNegZeroAt7ffe, 0},
        {"acos(0 at 4000)", HPAAcos, kZeroAt4000, kHPAPi2, 0},
        {"acos(-0 at 7ffe)", HPAAcos, kNegZeroAt7ffe, kHPAPi2, 0},
        {"exp(-0 at 7ffe)", HPAExp, kNegZeroAt7ffe, kHPAOne, 0},
        {"exp2(0 at 4100)", HPAExp2, W(0x4100, 0), kHPAOne, 0},
        {"exp10(0 at 7ffe)", HPAExp10, W(0x7ffe, 0), kHPAOne, 0},
        {"sinh(-0 at 7ffe)", HPASinh, kNegZeroAt7ffe, kNegZeroAt7ffe, 0},
        {"cosh(-0 at 7ffe)", HPACosh, kNegZeroAt7ffe, kHPAOne, 0},
        {"tanh(-0 at 7ffe)", HPATanh, kNegZeroAt7ffe, kNegZeroAt7ffe, 0},
        {"asinh(0 at 7ffe)", HPAAsinh, W(0x7ffe, 0), kHPAZero, 0},
    };
    // Each failure message carries the case name, because all rows share one loop.
    for (const Case& c : cases) {
        const Call r = RunCall([&] { return c.f(c.x); });
        EXPECT_EQ(r.value, c.expected) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

// A mantissa far below its leading bit, as a damaged file may hold, has the
// logarithms of the value it stands for (the series on it never ended).
TEST(HPAMath, LogarithmsOfAMantissaFarBelowItsLeadingBit)
{
    // Worked: W(0x4011, 0, 0x8000) has exponent word 16383 + 18, with its set bit 16 places below
    // the leading one. It stands for 2^18 × 2^-16 = 4, which equals W(0x4001, 0x8000) = 2^2.
    struct Case {
        CHPANumber unnormalised, same;
    } const cases[] = {
        {W(0x4011, 0, 0x8000), W(0x4001, 0x8000)},
        {W(0x3f45, 0, 0, 0, 0, 0, 0x01a8, 0x746f), W(0x3eee, 0xd43a, 0x3780)},
    };
    // Each logarithm of the unnormalised pattern must equal, bit for bit, its value on the
    // normalised twin, and must leave no error code.
    for (const Case& c : cases)
        for (auto f : {HPALog, HPALog2, HPALog10}) {
            const Call r = RunCall([&] { return f(c.unnormalised); });
            EXPECT_EQ(r.value, f(c.same));
            EXPECT_EQ(r.error, 0);
        }
}

// The range stops at ±16382, since exp2(16383) is an overflow row in the table above. HPAScale of
// one by n is the exact power the result must match.
TEST(HPAMath, ExpOfIntegersIsExactPowerOfTwo)
{
    for (int n : {-16382, -100, -1, 0, 1, 7, 1000, 16382}) {
        const Call r = RunCall([&] { return HPAExp2(HPAFromInt(n)); });
        EXPECT_EQ(r.value, HPAScale(kHPAOne, n)) << n;
        EXPECT_EQ(r.error, 0) << n;
    }
}

// Within a few units in the last place of libquadmath's value.
TEST(HPAMath, CloseToQuadPrecision)
{
    // libquadmath's pi in binary128, used for references such as pi / 4 and pi / 6 below.
    const __float128 pi = M_PIq;
    // ulps is the distance allowed for that row. The loosest bounds go with large arguments:
    // exp(100) at 512 and sin(100) at 1024.
    struct Case {
        const char* name;
        CHPANumber (*f)(CHPANumber);
        CHPANumber x;
        __float128 ref;
        double ulps;
    } const cases[] = {
        {"exp10(3)", HPAExp10, P("3"), 1000, 64},
        {"exp(1)", HPAExp, kHPAOne, M_Eq, 16},
        {"exp(-2.5)", HPAExp, P("-2.5"), expq(ToF128(P("-2.5"))), 32},
        {"exp(100)", HPAExp, P("100"), expq(100), 512},
        {"log(10)", HPALog, kHPATen, M_LN10q, 8},
        {"log(1e-300)", HPALog, P("1e-300"), logq(ToF128(P("1e-300"))), 8},
        {"log2(8)", HPALog2, P("8"), 3, 8},
        {"log10(2)", HPALog10, kHPATwo, M_LN2q / M_LN10q, 8},
        {"sqrt(2)", HPASqrt, kHPATwo, ToF128(kHPASqrt2), 2},
        {"sqrt(1e301)", HPASqrt, P("1e301"), sqrtq(ToF128(P("1e301"))), 4},
        {"sin(pi/6)", HPASin, HPADivide(kHPAPi, P("6")), 0.5Q, 8},
        {"sin(-pi/6)", HPASin, HPADivide(NegOf(kHPAPi), P("6")), -0.5Q, 8},
        {"sin(2)", HPASin, kHPATwo, sinq(2), 8},
        {"sin(100)", HPASin, P("100"), sinq(ToF128(P("100"))), 1024},
        {"cos(pi)", HPACos, kHPAPi, -1, 8},
        {"cos(1)", HPACos, kHPAOne, cosq(1), 8},
        {"tan(pi/4)", HPATan, kHPAPi4, 1, 8},
        {"tan(1.3)", HPATan, W(0x3fff, 0xa666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666),
         tanq(ToF128(W(0x3fff, 0xa666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666))), 32},
        {"atan(1)", HPAAtan, kHPAOne, pi / 4, 8},
        {"atan(-1)", HPAAtan, NegOf(kHPAOne), -pi / 4, 8},
        {"atan(1e30)", HPAAtan, P("1e30"), atanq(ToF128(P("1e30"))), 8},
        {"atan(0.3)", HPAAtan, P("0.3"), atanq(ToF128(P("0.3"))), 8},
        {"asin(0.5)", HPAAsin, kHalf, pi / 6, 8},
        {"acos(0.5)", HPAAcos, kHalf, pi / 3, 8},
        {"tanh(0.5)", HPATanh, kHalf, tanhq(0.5Q), 8},
        {"tanh(3)", HPATanh, P("3"), tanhq(3), 64},
        {"sinh(0.5)", HPASinh, kHalf, sinhq(0.5Q), 8},
        {"sinh(2)", HPASinh, kHPATwo, sinhq(2), 16},
        {"cosh(2)", HPACosh, kHPATwo, coshq(2), 16},
        {"asinh(-1)", HPAAsinh, NegOf(kHPAOne), asinhq(-1), 8},
        {"acosh(2)", HPAAcosh, kHPATwo, acoshq(2), 8},
        {"atanh(0.5)", HPAAtanh, kHalf, atanhq(0.5Q), 8},
        // Where x squared overflows, and just below.
        {"asinh(1e2466)", HPAAsinh, P("1e2466"), asinhq(ToF128(P("1e2466"))), 8},
        {"asinh(1.2e2466)", HPAAsinh, P("1.2e2466"), asinhq(ToF128(P("1.2e2466"))), 8},
        {"asinh(-3e4931)", HPAAsinh, P("-3e4931"), asinhq(ToF128(P("-3e4931"))), 8},
        {"asinh(max)", HPAAsinh, kMax, asinhq(ToF128(kMax)), 8},
        {"asinh(-max)", HPAAsinh, NegOf(kMax), -asinhq(ToF128(kMax)), 8},
        {"acosh(1e2466)", HPAAcosh, P("1e2466"), acoshq(ToF128(P("1e2466"))), 8},
        {"acosh(1.2e2466)", HPAAcosh, P("1.2e2466"), acoshq(ToF128(P("1.2e2466"))), 8},
        {"acosh(max)", HPAAcosh, kMax, acoshq(ToF128(kMax)), 8},
        {"atan(-1e4000)", HPAAtan, P("-1e4000"), -pi / 2, 2},
    };
    // A row passes only if it leaves no error code and its distance is within its ulps. On failure
    // the result's words and text are printed through PrintTo.
    for (const Case& c : cases) {
        const Call r = RunCall([&] { return c.f(c.x); });
        EXPECT_EQ(r.error, 0) << c.name;
        // UlpsFrom measures in our last place, 2^(e − 111). That is one fraction bit coarser than
        // binary128, so one of these units equals two binary128 units.
        EXPECT_LE(UlpsFrom(r.value, c.ref), c.ulps) << c.name << " " << testing::PrintToString(r.value);
    }
    // asinh(-1) = -0.8813...
    EXPECT_EQ(HPAToText(3, HPAAsinh(NegOf(kHPAOne)), 0), "-0.8814");
}

// Near -11355.4 e^x underflows while sinh x and cosh x are still finite:
// there the negative side takes the values of the positive one.
TEST(HPAMath, HyperbolicOfLargeNegativesMirrorThePositiveSide)
{
    // Three arguments around the point where e^x underflows. At each one the negative side must
    // match the positive side exactly, with sinh's sign flipped and cosh unchanged, and with no
    // error code.
    for (const char* text : {"11355.15", "11355.4", "11355.63"}) {
        const CHPANumber x = P(text);
        const Call sp = RunCall([&] { return HPASinh(x); });
        const Call sn = RunCall([&] { return HPASinh(NegOf(x)); });
        const Call cp = RunCall([&] { return HPACosh(x); });
        const Call cn = RunCall([&] { return HPACosh(NegOf(x)); });
        EXPECT_EQ(sp.error, 0) << text;
        EXPECT_EQ(sn.error, 0) << text;
        EXPECT_EQ(sn.value, NegOf(sp.value)) << text;
        EXPECT_EQ(cn.error, 0) << text;
        EXPECT_EQ(cn.value, cp.value) << text;
        // The mirrored cosh must still be above 1e4931, near the top of the finite range, rather
        // than a value pulled down by the underflowing e^x.
        EXPECT_GT(HPACompare(cn.value, P("1e4931")), 0) << text;
    }
    // Past the largest argument of e^x both sides overflow.
    const Call s = RunCall([] { return HPASinh(P("-11355.7")); });
    // Beyond the range, sinh keeps its sign in the infinity (-inf) while cosh gives +inf. Both set
    // HPA_ERR_OVERFLOW.
    EXPECT_EQ(s.value, kHPANegInf);
    EXPECT_EQ(s.error, HPA_ERR_OVERFLOW);
    const Call c = RunCall([] { return HPACosh(P("-11355.7")); });
    EXPECT_EQ(c.value, kHPAPosInf);
    EXPECT_EQ(c.error, HPA_ERR_OVERFLOW);
}

// tiny is 3 × 2^-60. At that size the odd functions must return their argument bit for bit, and
// cos and cosh must return exactly one. Error codes are not checked here.
TEST(HPAMath, TinyArgumentsAreAnsweredDirectly)
{
    const CHPANumber tiny = HPAScale(P("3"), -60);
    EXPECT_EQ(HPASin(tiny), tiny);
    EXPECT_EQ(HPATan(tiny), tiny);
    EXPECT_EQ(HPAAtan(tiny), tiny);
    EXPECT_EQ(HPAAsin(tiny), tiny);
    EXPECT_EQ(HPATanh(tiny), tiny);
    EXPECT_EQ(HPASinh(tiny), tiny);
    EXPECT_EQ(HPACos(tiny), kHPAOne);
    EXPECT_EQ(HPACosh(tiny), kHPAOne);
}

// HPAReduceAngle maps x to r in [0, pi/2] with the sign bit clear, and sets negate when the
// function of r must be negated. Worked: 4 lies between pi and 3pi/2, and sin(4) = -sin(4 - pi)
// with 4 - pi about 0.86, so the row expects negate 1. For -4, sin(-4) = sin(4 - pi), so the row
// expects negate 0.
TEST(HPAMath, AngleReductionCountsHalfTurns)
{
    struct Case {
        const char* x;
        char kind;
        int negate;
    } const cases[] = {
        {"1", 's', 0}, {"4", 's', 1}, {"-1", 's', 1}, {"-4", 's', 0}, {"2", 'c', 1},
        {"4", 'c', 1}, {"7", 'c', 0}, {"2", 't', 1}, {"-1", 't', 1}, {"-2", 't', 0},
    };
    for (const Case& c : cases) {
        // negate starts at -1, a value no row expects, so a call that never writes it fails.
        int negate = -1;
        const CHPANumber r = HPAReduceAngle(P(c.x), c.kind, &negate);
        EXPECT_EQ(negate, c.negate) << c.x << c.kind;
        EXPECT_LE(HPACompare(r, kHPAPi2), 0) << c.x << c.kind;
        // Bit 15 of the first word is the sign, so r must come back non-negative.
        EXPECT_FALSE((r.w[0] & 0x8000)) << c.x << c.kind;
    }
}

} // namespace
