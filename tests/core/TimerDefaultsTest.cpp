#include "core/SoundFlashInfo.h"
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"

#include <gtest/gtest.h>

#include "TimerHarness.h"

// An alert that follows the defaults takes the ones handed at each use, so
// a change of the settings reaches timers made before it; its own values
// count once "use defaults" is off, held within the editors' range.
TEST(TimerDefaults, AlertFollowsTheDefaultsHandedAtEachUse)
{
    const CSoundFlashInfo alert(CTimerDefaults{7, 3, FLASH_CUSTOM_TIMES, SOUND_CUSTOM_TIMES, 1, false});
    EXPECT_EQ(alert.m_nFlashTimes, 7);
    EXPECT_EQ(alert.m_nSoundBeh, SOUND_CUSTOM_TIMES);

    CTimerDefaults now{2, 9, FLASH_WHILE_SOUND, SOUND_UNTIL_ENDED, 0, false};
    EXPECT_EQ(alert.EffectiveFlashTimes(now), 2);
    EXPECT_EQ(alert.EffectiveSoundTimes(now), 9);
    EXPECT_EQ(alert.EffectiveFlashBehaviour(now), FLASH_WHILE_SOUND);
    EXPECT_EQ(alert.EffectiveSoundBehaviour(now), SOUND_UNTIL_ENDED);
    EXPECT_FALSE(alert.EffectiveShowDialog(now));

    now.flashTimes = ALERT_TIMES_MAX + 1;
    EXPECT_EQ(alert.EffectiveFlashTimes(now), ALERT_TIMES_MAX);

    CSoundFlashInfo custom = alert;
    custom.m_nUseDefaults = 0;
    EXPECT_EQ(custom.EffectiveFlashTimes(now), 7);
    EXPECT_EQ(custom.EffectiveSoundBehaviour(now), SOUND_CUSTOM_TIMES);
    EXPECT_TRUE(custom.EffectiveShowDialog(now));
}

// A timer handed no settings uses the built-in ones.
TEST(TimerDefaults, TimerWithoutSourcesUsesBuiltInValues)
{
    const ScopedTimeZone utc("UTC");
    FakeTimerEffects fx;
    CTimerModel model(KIND_ALARM, &fx, TimerSettingsSources{});
    EXPECT_TRUE(model.Defaults().showMilliseconds);
    EXPECT_TRUE(model.ShowsMilliseconds());
    EXPECT_EQ(model.GetAlertSettings().m_nFlashTimes, 5);
    EXPECT_EQ(model.GetAlertSettings().EffectiveSoundTimes(model.Defaults()), 1);

    QString text;
    FormatDateTime(0, CMsTime{1709632800, 0}, text, 0, model.TimeTextSettings()); // 2024-03-05 10:00:00 UTC
    EXPECT_EQ(text, QStringLiteral("5 Mar 2024 10:00:00 AM"));
}

// A timer reads its sources when it needs them: a change made after it was
// made reaches its alert and its texts.
TEST(TimerDefaults, TimerReadsItsSourcesAtEachUse)
{
    const ScopedTimeZone utc("UTC");
    FixedTimerSettings settings;
    settings.defaults.showMilliseconds = false;
    settings.defaults.flashTimes = 4;
    FakeTimerEffects fx;
    CTimerModel model(KIND_ALARM, &fx, {&settings, &settings});
    EXPECT_FALSE(model.ShowsMilliseconds());
    EXPECT_EQ(model.GetAlertSettings().m_nFlashTimes, 4);

    settings.defaults.flashTimes = 8;
    settings.text = {DATE_MONTH_DAY_YEAR, true};
    EXPECT_EQ(model.GetAlertSettings().EffectiveFlashTimes(model.Defaults()), 8);
    QString text;
    FormatDateTime(0, CMsTime{1709632800, 0}, text, 0, model.TimeTextSettings());
    EXPECT_EQ(text, QStringLiteral("03/05/2024 10:00:00"));
}
