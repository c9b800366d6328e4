#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "shell/AppSettings.h"
#include "core/HPANumber.h"

#include <gtest/gtest.h>

namespace {
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Profile::RemoveSection(SETTINGS_SECTION);
        ResetAppSettings();
    }
    void TearDown() override
    {
        Profile::RemoveSection(SETTINGS_SECTION);
        ResetAppSettings();
    }
    static void Store(const char* name, int v) { Profile::WriteInt(SETTINGS_SECTION, name, v); }
    static void StoreText(const char* name, const QString& v) { Profile::WriteString(SETTINGS_SECTION, name, v); }
};
} // namespace

TEST_F(AppSettingsTest, ClampsAtLoad)
{
    struct {
        const char* name;
        int stored;
        int* value;
        int loaded;
    } cases[] = {
        {"SigDigits", 40, &g_nSigDigits, 25},
        {"SigDigits", -3, &g_nSigDigits, 0},
        {"DateFormat", 7, &g_nDateFormat, 3},
        {"DateFormat", -1, &g_nDateFormat, 3},
        {"DateFormat", 2, &g_nDateFormat, 2},
        {"MultiAddLeft", 0, &g_nMultiAddLeft, 1},
        {"MultiAddRight", 500, &g_nMultiAddRight, 100},
        {"ShowNotificationsDuration", 100000, &g_nShowNotificationsDuration, 99999},
        {"ShowNotificationsDuration", -1, &g_nShowNotificationsDuration, 0},
        {"FlashTimes", 100000000, &g_nFlashTimes, 99999999},
        {"SoundTimes", -2, &g_nSoundTimes, 0},
        {"FlashBeh", 3, &g_nFlashBeh, 2},
        {"SoundBeh", 2, &g_nSoundBeh, 1},
        {"SoundBeh", -1, &g_nSoundBeh, 0},
        {"ReplicateCount", 250, &g_nReplicateCount, 99},
        {"ReplicateCount", -4, &g_nReplicateCount, 0},
    };
    for (const auto& c : cases) {
        ResetAppSettings();
        Store(c.name, c.stored);
        LoadAppSettings();
        EXPECT_EQ(*c.value, c.loaded) << c.name << " stored as " << c.stored;
    }
}

TEST_F(AppSettingsTest, MouseButtonPairs)
{
    struct {
        int type, kind;
        bool valid;
    } cases[] = {{6, 4, true}, {7, 1, true}, {8, 0, true}, {4, 0, true}, {2, 1, false},
                 {0, 0, false}, {9, 0, false}, {7, 0, false}, {6, 5, false}};
    for (const auto& c : cases) {
        Store("LButtonWndType", c.type);
        Store("LButtonSubType", c.kind);
        Store("RButtonWndType", c.type);
        Store("RButtonSubType", c.kind);
        LoadAppSettings();
        EXPECT_EQ(g_nLButtonWndType, c.valid ? c.type : 7) << c.type << "," << c.kind;
        EXPECT_EQ(g_nLButtonSubType, c.valid ? c.kind : 2) << c.type << "," << c.kind;
        EXPECT_EQ(g_nRButtonWndType, c.valid ? c.type : 7) << c.type << "," << c.kind;
        EXPECT_EQ(g_nRButtonSubType, c.valid ? c.kind : 3) << c.type << "," << c.kind;
    }
}

TEST_F(AppSettingsTest, TextsVersionAndRoundTrip)
{
    StoreText("EmailTextSubject", "Alert\r\nBcc: someone@example.com");
    StoreText("DefSoundFile", "   ");
    StoreText("LatestVersion", "1.5");
    LoadAppSettings();
    EXPECT_EQ(g_strEmailTextSubject, "AlertBcc: someone@example.com");
    QString def;
    GetDefaultSoundFilePath(def);
    EXPECT_EQ(def, KnownFolders::ProgramDataFolder() + "/Sounds/Success.mp3");
    EXPECT_EQ(g_strDefSoundFile, def);
    EXPECT_DOUBLE_EQ(g_dLatestVersion, 1.5);
    SaveVersionSettings();
    EXPECT_EQ(Profile::GetString(SETTINGS_SECTION, "LatestVersion"), "1.50");

    StoreText("LatestVersion", "soon");
    LoadAppSettings();
    EXPECT_EQ(g_dLatestVersion, 0.0);

    // Defaults are written at exit, and read back the same; the version
    // values are only written by the version notice.
    Profile::RemoveSection(SETTINGS_SECTION);
    ResetAppSettings();
    g_nSigDigits = 12;
    g_crDefaultIcon = RGB(255, 255, 255);
    SaveAppSettings();
    EXPECT_EQ(Profile::GetString(SETTINGS_SECTION, "DefSoundFile"), def);
    EXPECT_EQ(Profile::GetInt(SETTINGS_SECTION, "FirstLoad", -1), 0);
    EXPECT_FALSE(Profile::Exists(SETTINGS_SECTION, "AskDownload"));
    EXPECT_FALSE(Profile::Exists(SETTINGS_SECTION, "LatestVersion"));
    ResetAppSettings();
    LoadAppSettings();
    EXPECT_EQ(g_nSigDigits, 12);
    EXPECT_EQ(g_crDefaultIcon, RGB(255, 255, 255));
    EXPECT_EQ(g_crDefaultBackground, RGB(0, 208, 99));
    EXPECT_EQ(g_strEmailTextSubject, "Kestrum Notification");
}

TEST_F(AppSettingsTest, RecentSoundFiles)
{
    CAppSettings settings;
    EXPECT_EQ(settings.GetHub().GetEventCount(), 2u);
    for (const char* f : {"a.wav", "b.wav", " a.wav ", "  <mute> ", "<default>", "", "<Mute>"})
        settings.AddRecentSoundFile(f);
    QStringList list{"stale"};
    settings.GetRecentSoundFiles(list);
    EXPECT_EQ(list, (QStringList{"<Mute>", "a.wav", "b.wav"}));
    for (int i = 0; i < 8; ++i)
        settings.AddRecentSoundFile(QString("s%1.wav").arg(i));
    settings.GetRecentSoundFiles(list);
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), "s7.wav");
    EXPECT_EQ(list.last(), "s0.wav");
}

TEST_F(AppSettingsTest, NumberFormattingFollowsTheSettings)
{
    const CHPANumber third = HPAFromDouble(1.0 / 3.0);
    const QString before = FormatHPANumber(third, -1);
    {
        CAppSettings settings;
        g_nSigDigits = 2;
        EXPECT_EQ(FormatHPANumber(third, -1), "0.33");
        g_nSigDigits = 4;
        EXPECT_EQ(FormatHPANumber(third, -1), "0.3333");
    }
    EXPECT_EQ(FormatHPANumber(third, -1), before); // back to the built-in defaults
}
