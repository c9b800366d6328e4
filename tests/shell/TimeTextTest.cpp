/*
 * The time texts are checked against tables: durations, dates in each of four formats, times of
 * day in 12- and 24-hour form, and the save-error text and message box. Times are built as UTC
 * values through Utc, and each test passes its date format and hour form through a FormatSettings.
 * The error box is observed by installing a message-box hook that records each request and answers
 * IDOK; the old hook is put back before the checks.
 */
#include "shell/AppSettings.h"
#include "shell/TimeText.h"
#include "core/ModeFile.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <gtest/gtest.h>

// These tests run with TZ=UTC.
namespace {
// The form the texts of a test are asked in.
struct FormatSettings : CTimeTextSettings {
    // Any non-zero h24 means the 24-hour form.
    FormatSettings(int dateFormat, int h24) : CTimeTextSettings{DateFormat(dateFormat), h24 != 0} {}
};

// Under TZ=UTC the fields given here are the ones the texts print back.
CMsTime Utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    CMsTime t;
    t.SetDateTime(y, mo, d, h, mi, s, ms);
    return t;
}
} // namespace

TEST(TimeText, Durations)
{
    struct {
        CMsTimeSpan span;
        int tenths, zeroIsValue;
        const char* text;
    } cases[] = {
        {{0, 0}, 0, 0, "--:--:--"},
        {{0, 0}, 1, 0, "--:--:--.-"},
        {{0, 0}, 0, 1, "00:00:00"},
        {{-5, 0}, 0, 0, "00:00:00"},
        {{-1, 700}, 1, 0, "00:00:00.0"},
        {{0, 400}, 1, 0, "00:00:00.4"},
        {{86400, 0}, 0, 0, "1.00:00:00"},
        {{86399, 0}, 0, 0, "23:59:59"},
        {{86400 + 3600 + 61, 500}, 1, 0, "1.01:01:01.5"},
        {{86400LL * 3000000000LL, 0}, 0, 0, "3000000000.00:00:00"}, // days past 32 bits
    };
    // A zero span shows dashes unless zeroIsValue is set, and a negative one shows zeros. A day
    // count appears only from 86400 s on, and the last case has more days than 32 bits can hold.
    for (const auto& c : cases) {
        QString out;
        FormatDuration(c.tenths, c.span, out, c.zeroIsValue);
        EXPECT_EQ(out, c.text) << c.span.seconds << "." << c.span.milliseconds;
    }
}

TEST(TimeText, DatesByFormat)
{
    const CMsTime t = Utc(2013, 3, 5, 13, 5, 9, 250);
    // A stored format outside these never reaches the texts: the settings
    // hold it to the day-first one as they load it.
    const char* expected[] = {"03/05/2013", "05/03/2013", "Mar 5 2013", "5 Mar 2013"};
    const int formats[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        FormatSettings fs(formats[i], 0);
        QString out;
        // A fourth argument of 1 gives the date alone; 0 appends the time of day.
        FormatDateTime(0, t, out, 1, fs);
        EXPECT_EQ(out, expected[i]);
    }
    {
        FormatSettings fs(3, 0);
        QString out;
        FormatDateTime(1, t, out, 0, fs);
        // The first argument asks for tenths, and 250 ms shows as .2.
        EXPECT_EQ(out, "5 Mar 2013 1:05:09.2 PM");
        FormatDateTime(0, CMsTime(), out, 0, fs);
        EXPECT_EQ(out, "-- --- ---- --:--:--");
        // A time this far past the supported range gives a fixed text instead of a date.
        FormatDateTime(0, CMsTime(INT64_MAX / 2, 0), out, 0, fs);
        EXPECT_EQ(out, "Date too high");
    }
    {
        FormatSettings fs(0, 1);
        QString out;
        FormatDateTime(0, t, out, 0, fs);
        EXPECT_EQ(out, "03/05/2013 13:05:09");
        FormatDateTime(1, CMsTime(), out, 0, fs);
        EXPECT_EQ(out, "--/--/---- --:--:--.-");
    }
    FormatSettings fs(2, 0);
    QString out;
    // Even the dashes of an unset date follow the shape of the chosen format.
    FormatDateTime(0, CMsTime(), out, 1, fs);
    EXPECT_EQ(out, "--- -- ----");
}

TEST(TimeText, TimesOfDay)
{
    struct {
        int h24, hour, minute, tenths;
        const char* text;
    } cases[] = {
        {0, 0, 30, 0, "12:30:00 AM"}, {0, 12, 30, 0, "12:30:00 PM"}, {0, 13, 5, 0, "1:05:09 PM"},
        {1, 0, 30, 0, "00:30:00"},    {1, 13, 5, 1, "13:05:09.7"},   {0, 11, 59, 1, "11:59:09.7 AM"},
    };
    for (const auto& c : cases) {
        FormatSettings fs(3, c.h24);
        QString out;
        // The second is 9 for the hour-13 cases and for any case with tenths, otherwise 0; the
        // fixed 700 ms shows as .7 when tenths are asked.
        const int second = c.hour == 13 || c.tenths ? 9 : 0;
        FormatTimeOfDay(c.tenths, Utc(2013, 3, 5, c.hour, c.minute, second, 700), out, fs);
        EXPECT_EQ(out, c.text);
    }
    QString out;
    // An unset time with tenths gets two dashes after the point, where a real time shows only one
    // digit.
    FormatTimeOfDay(1, CMsTime(), out, CTimeTextSettings{});
    EXPECT_EQ(out, "--:--:--.--");
    FormatTimeOfDay(0, CMsTime(), out, CTimeTextSettings{});
    EXPECT_EQ(out, "--:--:--");
}

TEST(TimeText, SaveErrorTextNeverUsesTheFileNameAsFormat)
{
    const QString message = "disk %n full %s";
    // The message is inserted as plain text, so its own % sequences come through untouched.
    EXPECT_EQ(SaveErrorText("Could not save %s.", &message), "Could not save disk %n full %s.");
    EXPECT_EQ(SaveErrorText("Plain %d text", nullptr), "Plain %d text");
    const QString longMessage(2000, 'x');
    // Output is capped at 1024 characters, even for a 2000-character message.
    EXPECT_EQ(SaveErrorText("%s", &longMessage).size(), 1024);
}

TEST(TimeText, SaveErrorBox)
{
    std::vector<MessageBoxRequest> shown;
    const MessageBoxHook old = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return IDOK;
    });
    CWnd owner;
    // With neither an owner nor a main window, no box is shown.
    ReportSaveError(nullptr, "Could not save.", nullptr); // no owner and no main window: nothing
    EXPECT_TRUE(shown.empty());

    const CFileException error("No space left on device");
    // Only the first %s receives the error text, right after "100"; the second %s is left as
    // written.
    ReportSaveError(&owner, "The file 100%s.csv could not be written: %s", &error);
    SetSaveErrorMainWindow(&owner);
    // A null owner falls back to the main window set just above, which is cleared again before the
    // hook is restored.
    ReportSaveError(nullptr, "Plain text", nullptr);
    SetSaveErrorMainWindow(nullptr);
    SetMessageBoxHook(old);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, &owner);
    EXPECT_EQ(shown[0].caption, "Save Error");
    EXPECT_EQ(shown[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(shown[0].text, "The file 100No space left on device.csv could not be written: %s");
    EXPECT_EQ(shown[1].owner, &owner);
    EXPECT_EQ(shown[1].text, "Plain text");
}
