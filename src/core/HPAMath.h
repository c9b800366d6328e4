#pragma once
// Exponentials, logarithms, square root, trigonometric and hyperbolic
// functions of the high-precision number. Each step is one of the core
// routines, in a fixed order, so results are the same bits on every run.
// Domain errors set g_nHPAError to 2, overflow to 4.
#include "core/HPANumber.h"

CHPANumber HPAExp2(CHPANumber x);  // 2^x; above 16382.75: +infinity, error 4
CHPANumber HPAExp(CHPANumber x);   // e^x
CHPANumber HPAExp10(CHPANumber x); // 10^x
// Logarithms: x <= 0 gives -infinity with error 2; +infinity gives
// +infinity with error 4.
CHPANumber HPALog(CHPANumber x);
CHPANumber HPALog2(CHPANumber x);
CHPANumber HPALog10(CHPANumber x);
// x < 0 (negative zero included) gives zero with error 2.
CHPANumber HPASqrt(CHPANumber x);

// Trigonometric functions of x in radians. The argument is reduced by the
// stored pi (112 bits), so the reduced angle carries an absolute error of
// about |x| * 2^-113: near 1e5 only some 28 digits of the result remain,
// near 1e15 some 18, and from about 1e33 (2^112) on the quotient by pi no
// longer has a units bit and the results mean nothing. An infinite angle
// gives the NaN pattern with error 2.
//
// A zero is taken as zero whatever exponent word it carries (a product with
// zero keeps one).
CHPANumber HPASin(CHPANumber x);
CHPANumber HPACos(CHPANumber x);
CHPANumber HPATan(CHPANumber x); // odd multiple of pi/2: +-infinity, error 2
CHPANumber HPAAtan(CHPANumber x);
CHPANumber HPAAsin(CHPANumber x); // |x| > 1: +-pi/2, error 2
CHPANumber HPAAcos(CHPANumber x); // |x| > 1: 0 or pi, error 2
CHPANumber HPASinh(CHPANumber x);
CHPANumber HPACosh(CHPANumber x);
CHPANumber HPATanh(CHPANumber x);
// From 2^8192 on, where x * x would overflow, these take ln 2|x|.
CHPANumber HPAAsinh(CHPANumber x);
CHPANumber HPAAcosh(CHPANumber x); // x < 1: zero, error 2
CHPANumber HPAAtanh(CHPANumber x); // |x| >= 1: +-infinity, error 2

// The angle reduced to [0, pi/2] for kind 's', 'c' or 't'; *negate is set to
// 1 when the final result changes sign.
CHPANumber HPAReduceAngle(CHPANumber x, char kind, int* negate);
// Tangent of a reduced angle.
CHPANumber HPATanKernel(CHPANumber r);
