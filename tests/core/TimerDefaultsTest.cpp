#include "core/SoundFlashInfo.h"
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"

#include <gtest/gtest.h>

namespace {

CTimerDefaults g_installed;

struct ScopedDefaults : ITimerDefaultsSource {
    ScopedDefaults() { SetTimerDefaultsSource(this); }
    ~ScopedDefaults() override { SetTimerDefaultsSource(nullptr); }
    CTimerDefaults GetTimerDefaults() const override { return g_installed; }
};

} // namespace

// An alert that follows the defaults takes them at each use, so a change of
// the settings reaches timers made before it; its own values count once
// "use defaults" is off, held within the editors' range.
TEST(TimerDefaults, AlertFollowsInstalledSourceAtEachUse)
{
    const ScopedDefaults scope;
    g_installed = {7, 3, FLASH_CUSTOM_TIMES, SOUND_CUSTOM_TIMES, 1, false};
    CSoundFlashInfo alert;
    EXPECT_EQ(alert.m_nFlashTimes, 7);
    EXPECT_EQ(alert.m_nSoundBeh, SOUND_CUSTOM_TIMES);

    g_installed = {2, 9, FLASH_WHILE_SOUND, SOUND_UNTIL_ENDED, 0, false};
    EXPECT_EQ(alert.EffectiveFlashTimes(), 2);
    EXPECT_EQ(alert.EffectiveSoundTimes(), 9);
    EXPECT_EQ(alert.EffectiveFlashBehaviour(), FLASH_WHILE_SOUND);
    EXPECT_EQ(alert.EffectiveSoundBehaviour(), SOUND_UNTIL_ENDED);
    EXPECT_FALSE(alert.EffectiveShowDialog());

    g_installed.flashTimes = ALERT_TIMES_MAX + 1;
    EXPECT_EQ(alert.EffectiveFlashTimes(), ALERT_TIMES_MAX);

    alert.m_nUseDefaults = 0;
    EXPECT_EQ(alert.EffectiveFlashTimes(), 7);
    EXPECT_EQ(alert.EffectiveSoundBehaviour(), SOUND_CUSTOM_TIMES);
    EXPECT_TRUE(alert.EffectiveShowDialog());
}

TEST(TimerDefaults, WithoutSourceBuiltInValues)
{
    SetTimerDefaultsSource(nullptr);
    const CSoundFlashInfo alert;
    EXPECT_EQ(alert.EffectiveFlashTimes(), 5);
    EXPECT_EQ(alert.EffectiveSoundTimes(), 1);
    EXPECT_TRUE(CurrentTimerDefaults().showMilliseconds);

    SetTimeTextSettingsSource(nullptr);
    QString text;
    FormatDateTime(0, CMsTime{1709632800, 0}, text, 0); // 2024-03-05 10:00:00 UTC
    EXPECT_EQ(text, QStringLiteral("5 Mar 2024 10:00:00 AM"));
}
