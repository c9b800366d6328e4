// The alert sound player on SDL's dummy audio driver.
#include "core/SoundFlashInfo.h"
#include "timers/SoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

// Counts the player's "play" and "end" events through the test observer. The destructor removes
// the observer so no later playback writes to a destroyed object.
struct Plays {
    Plays()
    {
        Sound::SetObserverForTesting([this](const QString& event, const QString&) {
            if (event == "play")
                ++plays;
            if (event == "end")
                ++ends;
        });
    }
    ~Plays() { Sound::SetObserverForTesting({}); }
    int plays = 0;
    int ends = 0;
};

} // namespace

TEST(SoundPlayer, PlaysTheCountThenStops)
{
    const QString wav = WriteSilentWave("beep.wav", 40);
    Plays seen;
    CAppSettings settings;
    CSoundPlayer player(settings);
    // Asking for a count of 3 should give three plays and three ends, after which IsPlaying turns
    // false.
    ASSERT_TRUE(player.Play(wav, 3));
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.IsPlaying(); }, 5000));
    EXPECT_EQ(seen.plays, 3);
    EXPECT_EQ(seen.ends, 3);
}

TEST(SoundPlayer, RepeatsUntilStoppedAndDropsStaleEnds)
{
    const QString wav = WriteSilentWave("loop.wav", 30);
    Plays seen;
    CAppSettings settings;
    CSoundPlayer player(settings);
    CSoundFlashInfo info;
    // With m_nUseDefaults at 0 the alert's own file and behaviour are used, and SOUND_UNTIL_ENDED
    // keeps repeating until Stop.
    info.m_nUseDefaults = 0;
    info.m_nSoundBeh = SOUND_UNTIL_ENDED;
    info.m_strSoundFile = wav;
    ASSERT_TRUE(player.PlayAlert(info, CTimerDefaults{}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.plays >= 3; }, 5000));
    // The generation is taken before Stop. Passing it to OnPlayEnded afterwards acts as a late end
    // notice for the playback already stopped.
    const unsigned generation = player.Generation();
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    const int plays = seen.plays;
    player.OnPlayEnded(generation);
    EXPECT_FALSE(QTest::qWaitFor([&] { return seen.plays != plays; }, 100))
        << "a notice of a stopped playback starts nothing";
}

TEST(SoundPlayer, NothingToPlayAndFilesThatCannotBePlayed)
{
    Plays seen;
    CAppSettings settings;
    CSoundPlayer player(settings);
    // "<mute>" and a count of 0 both count as success but start nothing, so no play event is seen.
    EXPECT_TRUE(player.Play("<mute>", 1));
    EXPECT_TRUE(player.Play(WriteSilentWave("zero.wav", 10), 0));
    EXPECT_FALSE(player.IsPlaying());
    QString error;
    // A folder and a file that is not a sound both fail with error text, and neither counts as a
    // play.
    EXPECT_FALSE(player.Play(TestSupport::ScratchDir(), 1, &error)) << "a folder is not played";
    EXPECT_FALSE(error.isEmpty());
    const QString junk = QDir(TestSupport::ScratchDir()).filePath("junk.wav");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound");
    f.close();
    error.clear();
    EXPECT_FALSE(player.Play(junk, 1, &error)) << "an unreadable file is reported";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(seen.plays, 0);

    const QString mp3 = QDir(TestSupport::ScratchDir()).filePath("Alarm.mp3");
    QFile m(mp3);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.close();
    // When the named .WAV is absent, ResolveFile returns the Alarm.mp3 that exists. An .ogg name
    // with no file behind it comes back unchanged.
    EXPECT_EQ(CSoundPlayer::ResolveFile(QDir(TestSupport::ScratchDir()).filePath("Alarm.WAV"), settings), mp3);
    const QString ogg = QDir(TestSupport::ScratchDir()).filePath("Alarm.ogg");
    EXPECT_EQ(CSoundPlayer::ResolveFile(ogg, settings), ogg);

    const QString def = WriteSilentWave("default.wav", 20);
    settings.setDefSoundFile(def);
    // "<default>" resolves to the settings' default sound file.
    EXPECT_EQ(CSoundPlayer::ResolveFile("<default>", settings), def);
}

TEST(SoundPlayer, AliasesAreNeverShared)
{
    CAppSettings settings;
    CSoundPlayer a(settings), b(settings);
    // Each player has its own alias, even when both share one settings object.
    EXPECT_NE(a.Alias(), b.Alias());
}

TEST(SoundPlayer, TheShippedDefaultSoundPlays)
{
    // The build writes the default sound beside the program.
    const QString path = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/src/app/Sounds/Success.mp3");
    // Fails with the path in the message when the built default sound is not there.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    Plays seen;
    CAppSettings settings;
    CSoundPlayer player(settings);
    QString error;
    ASSERT_TRUE(player.Play(path, 1, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // One play of the file should end within 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.ends == 1; }, 10000));
}
