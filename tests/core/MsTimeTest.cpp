/*
 * Checks the span and time types built from whole seconds and milliseconds: carry and borrow in
 * arithmetic, how Normalize folds an overflowing millisecond count into seconds, scaling by a
 * double, ordering, ratios and sign tests, rounding and truncation to tenths or whole seconds, the
 * clock reading that ScopedClock fixes, and the field checks in SetDateTime. Equality is checked
 * after each step, so the cases show both normalized and unnormalized values.
 */
#include "core/MsTime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
CMsTimeSpan S(int64_t s, int32_t ms) { return CMsTimeSpan(s, ms); }
} // namespace

TEST(MsTimeSpan, AddAndSubtractCarryAndBorrow)
{
    EXPECT_EQ(S(1, 600) + S(0, 700), S(2, 300));
    EXPECT_EQ(S(0, 999) + S(0, 1), S(1, 0));
    EXPECT_EQ(S(2, 100) - S(0, 200), S(1, 900));
    // Negative spans keep milliseconds in 0..999 and carry the sign in seconds: 0.5 s minus 0.8 s
    // is -0.3 s, stored as -1 s plus 700 ms.
    EXPECT_EQ(S(0, 500) - S(0, 800), S(-1, 700));

    const CMsTime t(1000, 900);
    EXPECT_EQ(t + S(0, 150), CMsTime(1001, 50));
    EXPECT_EQ(CMsTime(1000, 100) - CMsTime(1000, 400), S(-1, 700));
    CMsTimeSpan diff;
    // GetDifference writes this time minus the argument into diff: 1000.900 minus 998.950 borrows
    // a second and gives 1 s and 950 ms.
    t.GetDifference(diff, CMsTime(998, 950));
    EXPECT_EQ(diff, S(1, 950));
}

TEST(MsTimeSpan, MultiplyScaleAndNormalize)
{
    // Multiplying scales both fields without carrying, so 1.500 s times 3 gives 3 s and 1500 ms;
    // Normalize moves 1000 ms into seconds and returns 1000, then 0 once nothing is left to carry.
    CMsTimeSpan p = S(1, 500) * 3;
    EXPECT_EQ(p, S(3, 1500));
    EXPECT_EQ(p.Normalize(), 1000);
    EXPECT_EQ(p, S(4, 500));
    EXPECT_EQ(p.Normalize(), 0);

    EXPECT_EQ(S(86400 + 3600, 0).Scale(0.5), S(12 * 3600 + 30 * 60, 0));
    EXPECT_EQ(S(1, 1).Scale(0.5), S(0, 500)); // the half millisecond is dropped
    // A third of 10 s is 3.333... s; after Normalize it is 3 s and 333 ms.
    CMsTimeSpan third = S(10, 0).Scale(1.0 / 3.0);
    third.Normalize();
    EXPECT_EQ(third, S(3, 333));
}

TEST(MsTimeSpan, ComparisonsRatioAndSign)
{
    EXPECT_TRUE(S(86400, 0) > S(86399, 999));
    EXPECT_FALSE(S(86399, 999) >= S(86400, 0));
    EXPECT_TRUE(S(5, 5) >= S(5, 5));
    EXPECT_TRUE(S(-1, 700) > S(-1, 600)); // -0.3 s is more than -0.4 s
    // Zero is above -1 s plus 999 ms, which is -0.001 s.
    EXPECT_TRUE(S(0, 0) > S(-1, 999));

    // By these cases GetRatio divides this span by the argument, caps the result at 1.0 (90 s over
    // 60 s gives 1.0), gives 1.0 when dividing by a zero span, and does not cap negative results,
    // so -30 s over 60 s gives -0.5.
    EXPECT_DOUBLE_EQ(S(30, 0).GetRatio(S(60, 0)), 0.5);
    EXPECT_DOUBLE_EQ(S(90, 0).GetRatio(S(60, 0)), 1.0);
    EXPECT_DOUBLE_EQ(S(5, 0).GetRatio(S(0, 0)), 1.0);
    EXPECT_DOUBLE_EQ(S(-30, 0).GetRatio(S(60, 0)), -0.5);

    EXPECT_TRUE(S(0, 0).IsZeroOrNegative());
    EXPECT_TRUE(S(-1, 700).IsZeroOrNegative());
    EXPECT_FALSE(S(0, 1).IsZeroOrNegative());
}

TEST(MsTimeSpan, Rounding)
{
    // tenths picks rounding to tenths (1) or to whole seconds (0); down picks dropping the rest
    // (1) or rounding any rest up (0). For example 12.340 rounded up to tenths is 12.400, 12.950
    // rounded up to tenths carries into 13.000, and values already on the step, such as 12.300,
    // stay.
    struct Case {
        CMsTimeSpan in;
        int tenths, down;
        CMsTimeSpan out;
    } cases[] = {
        {S(12, 340), 1, 1, S(12, 300)}, {S(12, 340), 1, 0, S(12, 400)}, {S(12, 340), 0, 1, S(12, 0)},
        {S(12, 340), 0, 0, S(13, 0)},   {S(12, 300), 1, 0, S(12, 300)}, {S(12, 0), 0, 0, S(12, 0)},
        {S(12, 950), 1, 0, S(13, 0)},
    };
    for (const Case& c : cases) {
        CMsTimeSpan v = c.in;
        v.RoundMilliseconds(c.tenths, c.down);
        EXPECT_EQ(v, c.out) << c.in.seconds << "." << c.in.milliseconds << " tenths " << c.tenths << " down " << c.down;
    }
    CMsTime t(12, 345);
    // With 1 only tenths are kept, so 12.345 becomes 12.300; with 0 all milliseconds are dropped.
    t.TruncateMilliseconds(1);
    EXPECT_EQ(t, CMsTime(12, 300));
    t.TruncateMilliseconds(0);
    EXPECT_EQ(t, CMsTime(12, 0));
}

TEST(MsTime, NowIsOneClockReading)
{
    // ScopedClock fixes the reading that CMsTime::Now returns; advancing 1 ms from 999 ms must
    // carry into the next second.
    TestSupport::ScopedClock clock({1700000000, 999});
    EXPECT_EQ(CMsTime::Now(), CMsTime(1700000000, 999));
    clock.AdvanceMs(1);
    EXPECT_EQ(CMsTime::Now(), CMsTime(1700000001, 0));
}

TEST(MsTime, SetDateTimeValidatesFields)
{
    // Tests run with TZ=UTC.
    CMsTime t;
    t.SetDateTime(2013, 3, 5, 14, 7, 9, 250);
    EXPECT_EQ(t, CMsTime(1362492429, 250));
    // A day past the month's end is not refused but carried into the following month.
    t.SetDateTime(2013, 4, 31, 0, 0, 0, 0); // rolls into May 1
    EXPECT_EQ(t.seconds, 1367366400);

    // Each row breaks one rule: month 13, day 0, hour 24, minute 60, second 60, a year before
    // 1900, and a moment one second before the epoch in UTC.
    const int bad[][6] = {{2013, 13, 1, 0, 0, 0}, {2013, 1, 0, 0, 0, 0}, {2013, 1, 1, 24, 0, 0},
                          {2013, 1, 1, 0, 60, 0}, {2013, 1, 1, 0, 0, 60}, {1899, 1, 1, 0, 0, 0},
                          {1969, 12, 31, 23, 59, 59}};
    for (const auto& b : bad) {
        // Starting from a nonzero value shows that a refused call clears the seconds instead of
        // leaving the old ones, while the passed milliseconds are kept.
        t = CMsTime(5, 5);
        t.SetDateTime(b[0], b[1], b[2], b[3], b[4], b[5], 123);
        EXPECT_EQ(t, CMsTime(0, 123)) << b[0] << "-" << b[1] << "-" << b[2] << " " << b[3] << ":" << b[4] << ":" << b[5];
    }
    // Milliseconds of 1000 are out of range and clear the whole value, unlike the bad date fields
    // above, which keep the milliseconds.
    t.SetDateTime(2013, 3, 5, 14, 7, 9, 1000); // milliseconds out of range
    EXPECT_TRUE(t.IsZero());
}
