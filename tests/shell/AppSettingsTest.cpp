/*
 * Tests that the settings object clamps, cleans, stores and reports its values through the
 * profile. The fixture empties the settings section before and after each test, so values stored
 * by one test never reach another. Most cases either write raw values to the profile and call
 * Load, or call setters and then Save, and check the getters, the raw profile entries or a fresh
 * object. A hidden window subscribed to the settings hub counts format-change messages by event
 * index. The last test uses the same object as the source for number formatting, time texts and
 * timer defaults.
 */
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "shell/AppSettings.h"
#include "shell/DefaultSound.h"
#include "core/HPANumber.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace {
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::RemoveSection(SETTINGS_SECTION); }
    void TearDown() override { Profile::RemoveSection(SETTINGS_SECTION); }
    static void Store(const char* name, int v) { Profile::WriteInt(SETTINGS_SECTION, name, v); }
    static void StoreText(const char* name, const QString& v) { Profile::WriteString(SETTINGS_SECTION, name, v); }
    // -12345 is passed as the fallback to GetInt, so an entry that was never written cannot pass
    // for a stored 0.
    static int Stored(const char* name) { return Profile::GetInt(SETTINGS_SECTION, name, -12345); }

    // gtest builds a new fixture for each test, so every test starts with a freshly constructed
    // settings object.
    CAppSettings s;
};

// Counts the settings hub's messages by event.
class HubListener : public CWnd {
public:
    // Indexed by the message's wParam, which carries the hub's event number: slot 0 for number
    // format, slot 1 for date and time format.
    int heard[2] = {0, 0};
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The wParam < 2 check keeps an unexpected event index from writing past the array; every
        // message still goes on to the base window procedure.
        if (msg == WM_FORMAT_CHANGED && wParam < 2) ++heard[wParam];
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

using Read = std::function<int(const CAppSettings&)>;
using Write = std::function<void(CAppSettings&, int)>;
} // namespace

TEST_F(AppSettingsTest, ClampsAtLoadAndInTheSetters)
{
    struct {
        const char* name;
        int value;
        int held;
        Read read;
        // Read and Write are std::function types, so each row can hold a getter and a setter
        // member function pointer that is called with the settings object as its first argument.
        Write write;
    } cases[] = {
        {"SigDigits", 40, 25, &CAppSettings::sigDigits, &CAppSettings::setSigDigits},
        {"SigDigits", -3, 0, &CAppSettings::sigDigits, &CAppSettings::setSigDigits},
        {"DateFormat", 7, 3, &CAppSettings::dateFormat, &CAppSettings::setDateFormat},
        {"DateFormat", -1, 3, &CAppSettings::dateFormat, &CAppSettings::setDateFormat},
        {"DateFormat", 1, 1, &CAppSettings::dateFormat, &CAppSettings::setDateFormat},
        {"MultiAddLeft", 0, 1, &CAppSettings::multiAddLeft, &CAppSettings::setMultiAddLeft},
        {"MultiAddRight", 500, 100, &CAppSettings::multiAddRight, &CAppSettings::setMultiAddRight},
        {"ShowNotificationsDuration", 100000, 99999, &CAppSettings::showNotificationsDuration,
         &CAppSettings::setShowNotificationsDuration},
        {"ShowNotificationsDuration", -1, 0, &CAppSettings::showNotificationsDuration,
         &CAppSettings::setShowNotificationsDuration},
        {"FlashTimes", 100000000, 99999999, &CAppSettings::flashTimes, &CAppSettings::setFlashTimes},
        {"SoundTimes", -2, 0, &CAppSettings::soundTimes, &CAppSettings::setSoundTimes},
        {"FlashBeh", 3, 2, &CAppSettings::flashBeh, &CAppSettings::setFlashBeh},
        {"SoundBeh", 2, 1, &CAppSettings::soundBeh, &CAppSettings::setSoundBeh},
        {"SoundBeh", -1, 0, &CAppSettings::soundBeh, &CAppSettings::setSoundBeh},
        {"ReplicateCount", 250, 99, &CAppSettings::replicateCount, &CAppSettings::setReplicateCount},
        {"ReplicateCount", -4, 0, &CAppSettings::replicateCount, &CAppSettings::setReplicateCount},
    };
    // Each row is checked twice: once as a stored value read by Load, and once passed to the
    // setter. Both paths must give the same clamped value, e.g. SigDigits 40 becomes 25 and -3
    // becomes 0, while DateFormat 7 and -1 both end at 3.
    for (const auto& c : cases) {
        // Reset before each path, so a value from the earlier path or row cannot satisfy the
        // check.
        s.Reset();
        Store(c.name, c.value);
        s.Load();
        EXPECT_EQ(c.read(s), c.held) << c.name << " stored as " << c.value;
        s.Reset();
        c.write(s, c.value);
        EXPECT_EQ(c.read(s), c.held) << c.name << " set to " << c.value;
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
        s.Load();
        EXPECT_EQ(s.lButtonWndType(), c.valid ? c.type : 7) << c.type << "," << c.kind;
        EXPECT_EQ(s.lButtonSubType(), c.valid ? c.kind : 2) << c.type << "," << c.kind;
        EXPECT_EQ(s.rButtonWndType(), c.valid ? c.type : 7) << c.type << "," << c.kind;
        EXPECT_EQ(s.rButtonSubType(), c.valid ? c.kind : 3) << c.type << "," << c.kind;
    }
}

TEST_F(AppSettingsTest, TextsAndVersion)
{
    StoreText("EmailTextSubject", "Alert\r\nBcc: someone@example.com");
    StoreText("LatestVersion", "1.5");
    s.Load();
    // CR and LF are removed, not replaced, so the two lines join into one subject.
    EXPECT_EQ(s.emailTextSubject(), "AlertBcc: someone@example.com");
    EXPECT_DOUBLE_EQ(s.latestVersion(), 1.5);
    s.SaveVersion();
    // Saving the version writes it with two decimals: 1.5 becomes "1.50".
    EXPECT_EQ(Profile::GetString(SETTINGS_SECTION, "LatestVersion"), "1.50");

    StoreText("LatestVersion", "soon");
    s.Load();
    // A version text that does not parse as a number loads as 0.0.
    EXPECT_EQ(s.latestVersion(), 0.0);

    s.setEmailTextSubject("Bench\n4\r");
    EXPECT_EQ(s.emailTextSubject(), "Bench4");
}

// The default sound is kept as "<default>", not as the path where this copy
// of the program lies; a chosen file that is gone gives way to it.
TEST_F(AppSettingsTest, DefaultSoundIsKeptAsTheDefaultNotAPath)
{
    QString own;
    // The path is returned through the out-parameter; it is the program's own sound under the
    // program data folder.
    GetDefaultSoundFilePath(own);
    EXPECT_EQ(own, KnownFolders::ProgramDataFolder() + "/Sounds/Success.mp3");
    // An empty file is created so the chosen-sound case names a file that really exists.
    const QString chosen = TestSupport::ScratchDir() + "/bell.wav";
    QFile bell(chosen);
    ASSERT_TRUE(bell.open(QIODevice::WriteOnly));
    bell.close();

    struct {
        QString stored;
        QString held;
    } cases[] = {
        {"   ", "<default>"},
        {own, "<default>"},
        {"  " + chosen + " ", chosen},
        {"<mute>", "<mute>"},
        {TestSupport::ScratchDir() + "/gone/Sounds/Success.mp3", "<default>"},
        {TestSupport::ScratchDir(), "<default>"},
    };
    for (const auto& c : cases) {
        StoreText("DefSoundFile", c.stored);
        s.Load();
        EXPECT_EQ(s.defSoundFile(), c.held) << c.stored.toStdString();
        // Save writes the cleaned form, not the raw stored text.
        s.Save();
        EXPECT_EQ(Profile::GetString(SETTINGS_SECTION, "DefSoundFile"), c.held) << c.stored.toStdString();
    }

    s.setDefSoundFile("");
    EXPECT_EQ(s.defSoundFile(), "<default>");
    // DefaultSoundFilePlayed resolves "<default>" to the program's own file.
    EXPECT_EQ(DefaultSoundFilePlayed(s), own);
    s.setDefSoundFile(own);
    EXPECT_EQ(s.defSoundFile(), "<default>");
    s.setDefSoundFile(chosen);
    EXPECT_EQ(DefaultSoundFilePlayed(s), chosen);
    // Removed while the program runs: the program's own sound plays.
    ASSERT_TRUE(QFile::remove(chosen));
    EXPECT_EQ(DefaultSoundFilePlayed(s), own);
    // An object that was never loaded still saves "<default>" rather than a path.
    CAppSettings fresh;
    fresh.Save();
    EXPECT_EQ(Profile::GetString(SETTINGS_SECTION, "DefSoundFile"), "<default>");
}

// Every value changed from its default is written with the numbers the
// profile has always held and read back the same by a fresh object; the
// version values are only written by the version notice.
TEST_F(AppSettingsTest, RoundTripThroughTheProfile)
{
    s.setRovidizozoNotation(true);
    s.setSigDigits(12);
    s.setMultiAddLeft(3);
    s.setMultiAddRight(4);
    s.setEmailTextSubject("Bench 4");
    s.setTwentyFourHourFormat(true);
    s.setDateFormat(DATE_MONTH_FIRST);
    s.setHideFromTaskBar(true);
    s.setShowNotifications(false);
    s.setShowNotificationsDuration(30);
    s.setShowNotificationsForever(true);
    s.setDefaultIcon(RGB(255, 255, 255));
    s.setDefaultBackground(RGB(1, 2, 3));
    s.setAutoScrollHistory(false);
    s.setAutoScrollLaps(false);
    s.setUseMSDefault(false);
    s.setPreserveReplicateStatus(false);
    s.setReplicateCount(5);
    s.setLapInfoWidth(300);
    s.setLapInfoSortColumn(2);
    s.setLapInfoSortAscending(false);
    s.setLButtonCommand(6, 4);
    s.setRButtonCommand(3, 0);
    s.setFlashTimes(9);
    s.setSoundTimes(8);
    s.setFlashBeh(FLASH_CUSTOM_TIMES);
    s.setSoundBeh(SOUND_CUSTOM_TIMES);
    s.setShowDialogBox(true);
    s.setDefSoundFile("<mute>");
    s.setLatestVersion(2.0);
    s.setAskDownload(true);
    s.Save();

    EXPECT_EQ(Stored("RovidizozoNotation"), 1);
    EXPECT_EQ(Stored("24HourFormat"), 1);
    EXPECT_EQ(Stored("DateFormat"), 2);
    EXPECT_EQ(Stored("ShowNotifications"), 0);
    EXPECT_EQ(Stored("FlashBeh"), 2);
    EXPECT_EQ(Stored("SoundBeh"), 1);
    EXPECT_EQ(Stored("DefaultIcon"), int(RGB(255, 255, 255)));
    // Save writes FirstLoad as 0.
    EXPECT_EQ(Stored("FirstLoad"), 0);
    // AskDownload and LatestVersion are set above, yet Save writes neither entry.
    EXPECT_FALSE(Profile::Exists(SETTINGS_SECTION, "AskDownload"));
    EXPECT_FALSE(Profile::Exists(SETTINGS_SECTION, "LatestVersion"));

    CAppSettings r;
    r.Load();
    EXPECT_TRUE(r.rovidizozoNotation());
    EXPECT_EQ(r.sigDigits(), 12);
    EXPECT_EQ(r.multiAddLeft(), 3);
    EXPECT_EQ(r.multiAddRight(), 4);
    EXPECT_EQ(r.emailTextSubject(), "Bench 4");
    EXPECT_TRUE(r.twentyFourHourFormat());
    EXPECT_EQ(r.dateFormat(), DATE_MONTH_FIRST);
    EXPECT_TRUE(r.hideFromTaskBar());
    EXPECT_FALSE(r.showNotifications());
    EXPECT_EQ(r.showNotificationsDuration(), 30);
    EXPECT_TRUE(r.showNotificationsForever());
    EXPECT_EQ(r.defaultIcon(), RGB(255, 255, 255));
    EXPECT_EQ(r.defaultBackground(), RGB(1, 2, 3));
    EXPECT_FALSE(r.autoScrollHistory());
    EXPECT_FALSE(r.autoScrollLaps());
    EXPECT_FALSE(r.useMSDefault());
    EXPECT_FALSE(r.preserveReplicateStatus());
    EXPECT_EQ(r.replicateCount(), 5);
    EXPECT_EQ(r.lapInfoWidth(), 300);
    EXPECT_EQ(r.lapInfoSortColumn(), 2);
    EXPECT_FALSE(r.lapInfoSortAscending());
    EXPECT_EQ(r.lButtonWndType(), 6);
    EXPECT_EQ(r.lButtonSubType(), 4);
    EXPECT_EQ(r.rButtonWndType(), 3);
    EXPECT_EQ(r.rButtonSubType(), 0);
    EXPECT_EQ(r.flashTimes(), 9);
    EXPECT_EQ(r.soundTimes(), 8);
    EXPECT_EQ(r.flashBeh(), FLASH_CUSTOM_TIMES);
    EXPECT_EQ(r.soundBeh(), SOUND_CUSTOM_TIMES);
    EXPECT_TRUE(r.showDialogBox());
    EXPECT_EQ(r.defSoundFile(), "<mute>");
    // With no LatestVersion entry in the profile, the loaded object reports PROGRAM_VERSION.
    EXPECT_DOUBLE_EQ(r.latestVersion(), PROGRAM_VERSION);
    EXPECT_FALSE(r.askDownload());
}

// A change of the number format is event 0 of the hub, one of the date and
// time format event 1, each told once; setting the value it has, other
// values and loading tell nothing.
TEST_F(AppSettingsTest, FormatChangesAreToldOnTheHub)
{
    HubListener listener;
    // A hidden popup with an empty rectangle is enough for the listener to receive the hub's
    // messages.
    ASSERT_TRUE(listener.Create(QString(), WS_POPUP, CRect(), nullptr));
    ASSERT_EQ(s.GetHub().GetEventCount(), 2u);
    s.GetHub().Subscribe(&listener, SETTINGS_EVENT_NUMBER_FORMAT);
    s.GetHub().Subscribe(&listener, SETTINGS_EVENT_DATE_FORMAT);
    const struct {
        const char* change;
        std::function<void()> apply;
        int numberEvents, dateEvents;
    } cases[] = {
        {"same digits", [&] { s.setSigDigits(6); }, 0, 0},
        {"digits", [&] { s.setSigDigits(9); }, 1, 0},
        {"digits clamped", [&] { s.setSigDigits(40); }, 1, 0},
        {"digits clamped again", [&] { s.setSigDigits(30); }, 0, 0},
        {"notation", [&] { s.setRovidizozoNotation(true); }, 1, 0},
        {"same notation", [&] { s.setRovidizozoNotation(true); }, 0, 0},
        {"same date format", [&] { s.setDateFormat(DATE_DAY_FIRST); }, 0, 0},
        {"date format", [&] { s.setDateFormat(DATE_MONTH_DAY_YEAR); }, 0, 1},
        {"date format out of range", [&] { s.setDateFormat(9); }, 0, 1},
        {"24-hour", [&] { s.setTwentyFourHourFormat(true); }, 0, 1},
        {"same 24-hour", [&] { s.setTwentyFourHourFormat(true); }, 0, 0},
        {"other values", [&] { s.setMultiAddLeft(5); s.setUseMSDefault(false); }, 0, 0},
        {"load", [&] { Store("SigDigits", 3); Store("DateFormat", 0); s.Load(); }, 0, 0},
    };
    for (const auto& c : cases) {
        listener.heard[0] = listener.heard[1] = 0;
        // The counts are read straight after apply, with no event pump, so the hub's messages must
        // reach the listener before the setter returns.
        c.apply();
        EXPECT_EQ(listener.heard[0], c.numberEvents) << c.change;
        EXPECT_EQ(listener.heard[1], c.dateEvents) << c.change;
    }
    EXPECT_EQ(s.sigDigits(), 3);
    listener.DestroyWindow();
}

TEST_F(AppSettingsTest, RecentSoundFiles)
{
    // Entries are trimmed, duplicates move to the front, and empty text and "<default>" are
    // skipped. Mute matches regardless of case, with the later spelling kept. Newest first this
    // gives <Mute>, a.wav, b.wav.
    for (const char* f : {"a.wav", "b.wav", " a.wav ", "  <mute> ", "<default>", "", "<Mute>"})
        s.AddRecentSoundFile(f);
    // "stale" shows that GetRecentSoundFiles replaces the list's contents rather than appending to
    // them.
    QStringList list{"stale"};
    s.GetRecentSoundFiles(list);
    EXPECT_EQ(list, (QStringList{"<Mute>", "a.wav", "b.wav"}));
    for (int i = 0; i < 8; ++i)
        s.AddRecentSoundFile(QString("s%1.wav").arg(i));
    s.GetRecentSoundFiles(list);
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), "s7.wav");
    EXPECT_EQ(list.last(), "s0.wav");
}

// The settings handed to number formatting, the time texts and the timers
// are read at each use: a change reaches them at once.
TEST_F(AppSettingsTest, HandedSettingsFeedNumbersTimesAndTimerDefaults)
{
    const CHPANumber third = HPAFromDouble(1.0 / 3.0);
    const CMsTime noon{1709640000, 0}; // 2024-03-05 12:00:00 UTC
    CAppSettings settings;
    // The three interface references all view the same object, so each later setter call shows
    // through them at once.
    const IHPAFormatSettings& numbers = settings;
    const ITimeTextSettingsSource& times = settings;
    const ITimerDefaultsSource& defaults = settings;
    settings.setSigDigits(2);
    // With 2 significant digits, one third formats as "0.33".
    EXPECT_EQ(FormatHPANumber(third, -1, numbers), "0.33");
    settings.setRovidizozoNotation(true);
    settings.setSigDigits(3);
    // With the notation flag on and 3 significant digits, 123456 formats as "1.23e+5".
    EXPECT_EQ(FormatHPANumber(HPAFromDouble(123456.0), -1, numbers), "1.23e+5");
    settings.setDateFormat(DATE_MONTH_DAY_YEAR);
    settings.setTwentyFourHourFormat(true);
    QString text;
    FormatDateTime(0, noon, text, 0, times.GetTimeTextSettings());
    // Month/day/year order together with the 24-hour flag gives "03/05/2024 12:00:00" for noon.
    EXPECT_EQ(text, "03/05/2024 12:00:00");
    settings.setFlashTimes(7);
    settings.setSoundBeh(SOUND_CUSTOM_TIMES);
    settings.setUseMSDefault(false);
    EXPECT_EQ(defaults.GetTimerDefaults().flashTimes, 7);
    EXPECT_EQ(defaults.GetTimerDefaults().soundBehaviour, SOUND_CUSTOM_TIMES);
    EXPECT_FALSE(defaults.GetTimerDefaults().showMilliseconds);
}
