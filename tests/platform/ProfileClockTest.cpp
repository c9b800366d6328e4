/*
 * Checks three platform pieces: Profile values keep their type and read back after a flush, a
 * fixed test clock stands in for ClockNow and tells a set of the wall clock from time passing, and
 * CRect and the colour helpers follow Windows-style rules.
 */
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Profile, RoundTripsEachTypeAndKeepsTypesApart)
{
    EXPECT_TRUE(Profile::WriteInt("Settings", "SigDigits", -7));
    EXPECT_TRUE(Profile::WriteString("Settings", "Name", "42"));
    // The length is given because the bytes begin with a NUL; without it the array would stop
    // there and hold nothing.
    const QByteArray blob("\x00\x01\xff text", 8);
    EXPECT_TRUE(Profile::WriteBinary("SMTP Host Info", "Password", blob));
    Profile::Flush();

    EXPECT_EQ(Profile::GetInt("Settings", "SigDigits", 0), -7);
    EXPECT_EQ(Profile::GetString("Settings", "Name"), "42");
    QByteArray back;
    ASSERT_TRUE(Profile::GetBinary("SMTP Host Info", "Password", &back));
    EXPECT_EQ(back, blob);

    // A string that looks like a number is not an integer, and missing values give the default.
    EXPECT_EQ(Profile::GetInt("Settings", "Name", 5), 5);
    EXPECT_EQ(Profile::GetInt("Settings", "Missing", 9), 9);
    EXPECT_FALSE(Profile::GetBinary("Settings", "Name", &back));

    EXPECT_TRUE(Profile::Remove("Settings", "Name"));
    EXPECT_FALSE(Profile::Exists("Settings", "Name"));
}

TEST(Clock, FixedClockReplacesNowAndCarriesMilliseconds)
{
    TestSupport::ScopedClock clock({100, 900});
    EXPECT_EQ(ClockNow(), (ClockReading{100, 900}));
    // Milliseconds carry into seconds: 900 + 150 gives {101, 50}, and 101050 − 2100 ms gives {98,
    // 950}; a negative total floors the seconds, so −1 ms is {−1, 999}.
    clock.AdvanceMs(150);
    EXPECT_EQ(ClockNow(), (ClockReading{101, 50}));
    clock.AdvanceMs(-2100);
    EXPECT_EQ(ClockNow(), (ClockReading{98, 950}));
    EXPECT_EQ(ClockReading::FromMilliseconds(-1), (ClockReading{-1, 999}));
}

// Time passing moves both readings; a set of the wall clock moves only the
// wall clock, and only the set counts.
TEST(Clock, ASetOfTheWallClockIsToldFromTimePassing)
{
    TestSupport::ScopedClock clock({1000, 0});
    const ClockPair start = ClockPairNow();
    clock.AdvanceMs(20000);
    EXPECT_EQ(WallClockSetMs(start, ClockPairNow()), 0);
    clock.clock().StepMs(-60000);
    EXPECT_EQ(ClockNow(), (ClockReading{960, 0}));
    clock.AdvanceMs(5000);
    EXPECT_EQ(WallClockSetMs(start, ClockPairNow()), -60000);
    const ClockPair back = ClockPairNow();
    // From 965000 ms on the wall clock, a set to {2000, 250} is 2000250 − 965000 = 1035250 ms.
    clock.clock().Set({2000, 250});
    EXPECT_EQ(WallClockSetMs(back, ClockPairNow()), 1035250);

    // The system's clocks, read twice with nobody setting the clock between.
    SetClockForTesting(nullptr);
    const ClockPair a = ClockPairNow();
    const ClockPair b = ClockPairNow();
    // Allows 5 ms of slack between two real readings taken one after the other.
    EXPECT_LE(std::abs(WallClockSetMs(a, b)), 5);
    EXPECT_GT(a.bootMs, 0);
    SetClockForTesting(&clock.clock());
}

#include "platform/system/Geometry.h"

TEST(Geometry, RectEdgesAreExclusiveAndColoursAreBgr)
{
    const CRect r(2, 3, 12, 8);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_TRUE(r.PtInRect({2, 3}));
    EXPECT_FALSE(r.PtInRect({12, 3}));
    EXPECT_EQ(r.ToQRect(), QRect(2, 3, 10, 5));
    EXPECT_EQ(CRect(r.ToQRect()), r);
    CRect i;
    // The second rectangle only touches the right edge, which is exclusive, so nothing overlaps
    // and the result is zeroed.
    EXPECT_FALSE(i.IntersectRect(r, CRect(12, 0, 20, 20)));
    EXPECT_EQ(i, CRect(0, 0, 0, 0));
    // Red sits in the low byte and blue in the third.
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
}
