// OS services of the platform layer: data protection, sound, speech, single
// instance, taskbar, tray icon, folders, help pages, rand and the debug log.
#include "TestSupport.h"

#include "platform/system/DataProtection.h"
#include "platform/base/DebugLog.h"
#include "platform/system/Desktop.h"
#include "platform/system/HelpTopics.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/OpenSslLibrary.h"
#include "platform/system/Rand.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/Sound.h"
#include "platform/system/Speech.h"
#include "platform/system/Taskbar.h"
#include "platform/system/TrayIcon.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include "DBusSink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using TestSupport::RunEventsFor;
using TestSupport::WaitFor;

// A mono 16-bit PCM WAVE image of a 440 Hz tone.
QByteArray ToneWave(int milliseconds, int rate = 22050)
{
    // The frame count truncates toward zero. For example, 120 ms at the default 22050 Hz gives
    // 22050 * 120 / 1000 = 2646 frames.
    const int frames = rate * milliseconds / 1000;
    // The buffer holds the 44-byte canonical WAVE header plus 2 bytes per mono 16-bit frame. With
    // 2646 frames that is 44 + 5292 = 5336 bytes. It starts zero-filled.
    QByteArray out(44 + frames * 2, '\0');
    char* p = out.data();
    // Each helper writes its value little-endian at p and then advances p. Because of that, the
    // header fields below must be written in exactly their file order.
    auto put32 = [&p](quint32 v) { qToLittleEndian(v, p); p += 4; };
    auto put16 = [&p](quint16 v) { qToLittleEndian(v, p); p += 2; };
    memcpy(p, "RIFF", 4); p += 4;
    // The RIFF size counts every byte after its own 8-byte preamble: the 36 remaining header bytes
    // plus the samples. For 2646 frames that is 36 + 5292 = 5328, which is 5336 - 8.
    put32(36 + frames * 2);
    memcpy(p, "WAVEfmt ", 8); p += 8;
    // These are the fmt chunk fields in order: chunk size 16, format 1 (PCM), 1 channel, the
    // sample rate, byte rate (rate * 2, since one channel uses 2 bytes per frame), block align 2,
    // and 16 bits per sample.
    put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
    memcpy(p, "data", 4); p += 4;
    put32(frames * 2);
    for (int i = 0; i < frames; ++i) {
        // Sample i falls at time i / rate, so the sine completes 440 cycles per second. Its peak
        // of 8000 stays well inside the 16-bit range.
        qToLittleEndian(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), p);
        p += 2;
    }
    return out;
}

// The path is returned even when writing fails. ADD_FAILURE marks the test failed without stopping
// it, so callers can pass the result straight on.
QString WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A short write counts as a failure just like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// ---------------------------------------------------------------- protection

class DataProtectionTest : public ::testing::Test {
protected:
    // Each test gets a fresh, empty key folder, so the first Protect has to create the key.
    // TearDown points back to the shared scratch folder rather than to this temporary one, which
    // is removed with the fixture.
    void SetUp() override { DataProtection::SetKeyDirectoryForTesting(m_dir.path() + "/keys"); }
    void TearDown() override { DataProtection::SetKeyDirectoryForTesting(TestSupport::ScratchDir() + "/keys"); }
    QTemporaryDir m_dir;
};

TEST_F(DataProtectionTest, RoundTripsWithAndWithoutEntropy)
{
    // The explicit length of 11 keeps the embedded NUL and the byte after it; a constructor that
    // reads a C string would stop at the NUL.
    const QByteArray entropy("\x01\x02kestrum\x00x", 11);
    // The plaintexts cover the edges: empty, a single NUL, text ending in a NUL, and 5000 bytes.
    // Each one is tried both with and without entropy.
    for (const QByteArray& plain : {QByteArray(), QByteArray("\0", 1), QByteArray("secret password\0", 16),
                                    QByteArray(5000, 'z')}) {
        for (const QByteArray& e : {QByteArray(), entropy}) {
            QByteArray blob, blob2, back;
            QString error;
            ASSERT_TRUE(DataProtection::Protect(plain, e, &blob, &error)) << error.toStdString();
            ASSERT_TRUE(DataProtection::Protect(plain, e, &blob2));
            // Sealing the same plaintext with the same entropy twice must give different blobs.
            EXPECT_NE(blob, blob2) << "every seal takes a fresh nonce";
            // The check only means something for plaintexts over 4 bytes. The empty and one-byte
            // plaintexts could turn up in any blob by chance.
            EXPECT_FALSE(blob.contains(plain) && plain.size() > 4) << "the secret is not in the blob";
            ASSERT_TRUE(DataProtection::Unprotect(blob, e, &back, &error)) << error.toStdString();
            EXPECT_EQ(back, plain);
        }
    }
}

TEST_F(DataProtectionTest, WrongEntropyOrChangedBlobFailsCleanly)
{
    const QByteArray entropy("entropy-A");
    QByteArray blob;
    ASSERT_TRUE(DataProtection::Protect("hunter2", entropy, &blob));

    struct Case { const char* what; QByteArray blob; QByteArray entropy; };
    // Each call toggles the lowest bit of one byte in a copy. The original blob stays intact for
    // the other cases.
    auto flip = [&blob](int at) { QByteArray b = blob; b[at] = char(b[at] ^ 0x01); return b; };
    // The labels assume this layout: a 4-byte header whose last byte is the version, a 12-byte
    // nonce starting at byte 4, ciphertext starting at byte 4 + 12 = 16, and the tag at the end.
    const Case cases[] = {
        {"other entropy", blob, "entropy-B"},
        {"no entropy", blob, {}},
        {"entropy with one more byte", blob, entropy + 'x'},
        {"header", flip(0), entropy},
        {"version", flip(3), entropy},
        {"nonce", flip(5), entropy},
        {"ciphertext", flip(4 + 12), entropy},
        {"tag", flip(int(blob.size()) - 1), entropy},
        {"truncated", blob.left(blob.size() - 1), entropy},
        {"extended", blob + 'x', entropy},
        {"too short", blob.left(20), entropy},
        {"empty", {}, entropy},
    };
    // Every damaged case must fail and leave the output untouched. It must also give a non-empty
    // reason that never contains the plaintext.
    for (const Case& c : cases) {
        QByteArray plain("untouched");
        QString error;
        EXPECT_FALSE(DataProtection::Unprotect(c.blob, c.entropy, &plain, &error)) << c.what;
        EXPECT_EQ(plain, "untouched") << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(error.contains("hunter2")) << c.what;
    }
}

TEST_F(DataProtectionTest, KeyFileIsPrivateKeptAndRenewedOnlyWhenDamaged)
{
    QByteArray blob, back;
    ASSERT_TRUE(DataProtection::Protect("pw", {}, &blob));
    const QString keyFile = DataProtection::KeyFilePath();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // Only the owner may read and write the key file (mode 0600).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Hidden files are counted too. Exactly one entry means that any temporary file used while
    // writing the key was renamed or removed.
    EXPECT_EQ(QDir(m_dir.path() + "/keys").entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";

    // A later run reads the same key from its file.
    DataProtection::SetKeyDirectoryForTesting(m_dir.path() + "/keys");
    // This succeeds only if the key read back from the folder is the one that sealed the blob.
    ASSERT_TRUE(DataProtection::Unprotect(blob, {}, &back));
    EXPECT_EQ(back, "pw");

    // Another user's key (another folder) cannot open it; without a key file
    // nothing is made by unprotecting.
    DataProtection::SetKeyDirectoryForTesting(m_dir.path() + "/other");
    EXPECT_FALSE(DataProtection::Unprotect(blob, {}, &back));
    // KeyFilePath now points into the "other" folder. A failed unprotect must not create a key
    // there.
    EXPECT_FALSE(QFile::exists(DataProtection::KeyFilePath()));

    // A damaged key file cannot unprotect anything and is left as it is by
    // unprotecting; the next protect replaces it with a new private key.
    DataProtection::SetKeyDirectoryForTesting(m_dir.path() + "/keys");
    QFile::remove(keyFile);
    // The key file is replaced by 5 bytes that cannot be a valid key.
    WriteFile(keyFile, "short");
    QString error;
    EXPECT_FALSE(DataProtection::Unprotect(blob, {}, &back, &error));
    EXPECT_FALSE(error.isEmpty());
    {
        QFile f(keyFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Unprotecting must not rewrite or delete the damaged file.
        EXPECT_EQ(f.readAll(), "short");
    }
    ASSERT_TRUE(DataProtection::Protect("pw2", {}, &blob));
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A size of 5 would mean the damaged file survived. Any other size shows that Protect wrote a
    // new key.
    EXPECT_NE(st.st_size, 5);
    EXPECT_EQ(QDir(m_dir.path() + "/keys").entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
    DataProtection::SetKeyDirectoryForTesting(m_dir.path() + "/keys");
    // The fresh key opens what it sealed.
    ASSERT_TRUE(DataProtection::Unprotect(blob, {}, &back));
    EXPECT_EQ(back, "pw2");
}

// Without libcrypto (a process of its own, given a name that cannot be
// loaded) sealing and reading fail with the reason, and no key file is made.
const TestSupport::ChildEntry g_protectionWithoutCryptoChild("protection-without-crypto", [] {
    // Loading is pointed at a shared object name that does not exist, so the first attempt to load
    // libcrypto fails in this process.
    OpenSsl::SetSharedObjectNamesForTesting("libkestrum-missing-crypto.so", nullptr);
    QTemporaryDir dir;
    DataProtection::SetKeyDirectoryForTesting(dir.path());
    // Both outputs start as "untouched" so the parent can check that the failures left them alone.
    QByteArray blob("untouched"), plain("untouched");
    QString sealError, readError;
    const bool sealed = DataProtection::Protect("pw", {}, &blob, &sealError);
    // The input is 32 bytes: a 4-byte header followed by 28 filler bytes.
    const bool read = DataProtection::Unprotect(QByteArray("KDP\x01", 4) + QByteArray(28, 'x'), {}, &plain, &readError);
    // The first line holds four 0/1 flags: sealed, read, key file exists, outputs untouched. The
    // next two lines hold the seal error and the read error, which the parent splits apart by
    // line.
    std::printf("%d %d %d %d\n%s\n", sealed, read, QFile::exists(DataProtection::KeyFilePath()),
                blob == "untouched" && plain == "untouched", qPrintable(sealError + '\n' + readError));
    // The exit code is 0 even though both calls failed, because the parent judges only the printed
    // lines.
    return 0;
});

TEST(DataProtectionWithoutCrypto, FailsWithTheReasonAndMakesNoKey)
{
    QByteArray output, errors;
    // The named child entry runs in a separate process. Exit code 0 is required, and on failure
    // its stderr is shown.
    ASSERT_EQ(TestSupport::RunChild("protection-without-crypto", QProcessEnvironment::systemEnvironment(), &output,
                                    &errors),
              0)
        << errors.toStdString();
    const QStringList lines = QString::fromLocal8Bit(output).split('\n');
    ASSERT_GE(lines.size(), 3);
    // The flags read: nothing sealed, nothing read, no key file, outputs unchanged.
    EXPECT_EQ(lines[0], "0 0 0 1") << "sealed, read, key file made, outputs untouched";
    // Both errors must name the library that could not be loaded, with the same prefix.
    for (const QString& error : lines.mid(1, 2))
        EXPECT_TRUE(error.startsWith("encryption is not available (libkestrum-missing-crypto.so could not be loaded: "))
            << error.toStdString();
}

// ---------------------------------------------------------------- sound

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the file name is recorded, so the temporary folder's path never affects the
        // expected strings.
        Sound::SetObserverForTesting([this](const QString& event, const QString& name) {
            m_events << event + ' ' + QFileInfo(name).fileName();
        });
    }
    // The observer is cleared because the lambda captures this fixture, which is destroyed after
    // TearDown.
    void TearDown() override { Sound::SetObserverForTesting({}); }
    QString Tone(const QString& name, int ms) { return WriteFile(m_dir.path() + '/' + name, ToneWave(ms)); }

    QTemporaryDir m_dir;
    QStringList m_events;
};

TEST_F(SoundTest, EndNoticeComesOnceAfterThePlay)
{
    SoundClip clip;
    QString error;
    ASSERT_TRUE(clip.Open(Tone("beep.wav", 120), &error)) << error.toStdString();
    int notices = 0;
    ASSERT_TRUE(clip.Play([&] { ++notices; }, &error)) << error.toStdString();
    EXPECT_TRUE(clip.IsPlaying());
    // WaitFor keeps polling until the notice arrives or it times out.
    ASSERT_TRUE(WaitFor([&] { return notices > 0; })) << "no end-of-play notice";
    EXPECT_FALSE(clip.IsPlaying());
    // Events keep running for another 200 ms so that a second, duplicate notice would be caught.
    RunEventsFor(200);
    EXPECT_EQ(notices, 1);
    // Exactly one play event and one end event are recorded, in that order.
    EXPECT_EQ(m_events, QStringList({"play beep.wav", "end beep.wav"}));
}

TEST_F(SoundTest, StoppedOrReplacedPlaysSendNoNotice)
{
    SoundClip clip;
    ASSERT_TRUE(clip.Open(Tone("long.wav", 400)));
    int stale = 0, fresh = 0;
    // Stopped at once, then started again on the same clip and channel: the
    // notices of the halted plays must not end the newest one.
    ASSERT_TRUE(clip.Play([&] { ++stale; }));
    // The clip is stopped immediately after starting, so that play's end notice may already be
    // queued.
    clip.Stop();
    ASSERT_TRUE(clip.Play([&] { ++stale; }));
    // The timer starts just before the newest play, so it measures that play's length alone.
    QElapsedTimer sincePlay;
    sincePlay.start();
    ASSERT_TRUE(clip.Play([&] { ++fresh; })); // replaces the running play
    // The halted plays' notices are already on their way; once delivered the
    // newest play still runs, and its own notice comes no sooner than its length.
    QCoreApplication::sendPostedEvents();
    // After the queued notices are delivered, the newest play must still be running. The only
    // exception is a slow machine on which its full 400 ms has already passed.
    EXPECT_TRUE(clip.IsPlaying() || sincePlay.elapsed() >= 400);
    qint64 endedAfter = -1;
    // This records the elapsed time at the first poll that sees the newest play's notice.
    ASSERT_TRUE(WaitFor([&] {
        if (fresh > 0 && endedAfter < 0)
            endedAfter = sincePlay.elapsed();
        return fresh > 0;
    }));
    // The check allows 50 ms of slack below the clip's 400 ms length.
    EXPECT_GE(endedAfter, 350) << "a halted play's notice ended the newest one";
    RunEventsFor(200);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(fresh, 1);

    // Destroyed while playing: nothing arrives afterwards.
    auto doomed = std::make_unique<SoundClip>();
    ASSERT_TRUE(doomed->Open(Tone("doomed.wav", 40)));
    ASSERT_TRUE(doomed->Play([&] { ++stale; }));
    doomed.reset();
    // Events run for 250 ms, well past the 40 ms clip, so any late notice would have arrived.
    RunEventsFor(250);
    EXPECT_EQ(stale, 0);
}

TEST_F(SoundTest, NoticeCanPlayAgainAndClipsPlaySideBySide)
{
    SoundClip a, b;
    ASSERT_TRUE(a.Open(Tone("a.wav", 50)));
    ASSERT_TRUE(b.Open(Tone("b.wav", 50)));
    int playsA = 0, playsB = 0;
    // The handler refers to itself so it can start the clip again. Tracing it: notice 1 sets
    // playsA to 1 and replays, notice 2 sets it to 2 and replays, notice 3 sets it to 3 and stops.
    // That makes three plays of a.
    std::function<void()> again = [&] {
        if (++playsA < 3)
            a.Play(again);
    };
    ASSERT_TRUE(a.Play(again));
    ASSERT_TRUE(b.Play([&] { ++playsB; }));
    // Two clips play at the same time; neither stops the other.
    EXPECT_TRUE(a.IsPlaying() && b.IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return playsA == 3 && playsB == 1; }));
    EXPECT_EQ(m_events.count("play a.wav"), 3);
    // After the third notice nothing restarts a.
    EXPECT_FALSE(a.IsPlaying());
}

TEST_F(SoundTest, BadFilesAndNoDeviceAreErrors)
{
    SoundClip clip;
    QString error;
    EXPECT_FALSE(clip.Open(m_dir.path() + "/missing.wav", &error));
    // The error names the file that is missing.
    EXPECT_TRUE(error.contains("missing.wav")) << error.toStdString();
    // The file is 16 bytes in total, but its RIFF header claims a far larger size.
    const QString garbage = WriteFile(m_dir.path() + "/garbage.wav", QByteArray("RIFF\xff\xff\xff\x7fWAVEjunk", 16));
    EXPECT_FALSE(clip.Open(garbage, &error));
    EXPECT_FALSE(clip.Open(WriteFile(m_dir.path() + "/empty.mp3", {}), &error));
    // Failed opens leave the clip with nothing open.
    EXPECT_FALSE(clip.IsOpen());
    EXPECT_FALSE(clip.Play({}, &error)) << "nothing open";

    // Audio is closed so the next Open has to start the device again and read the changed
    // environment variable.
    Sound::CloseAudioForTesting();
    // The current driver setting is saved so it can be restored below.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    error.clear();
    EXPECT_FALSE(clip.Open(Tone("t.wav", 30), &error));
    EXPECT_FALSE(error.isEmpty());
    qputenv("SDL_AUDIODRIVER", driver);
    // Once the driver is restored, opening works again, so a failed device start does not stick.
    EXPECT_TRUE(clip.Open(Tone("t.wav", 30), &error)) << error.toStdString();
}

// ---------------------------------------------------------------- speech

TEST(SpeechTest, SpeakingProducesSamplesAndEnds)
{
    QByteArray wave;
    QString error;
    ASSERT_TRUE(SpeechVoice::Synthesize("seventeen", &wave, &error))
        << "speech synthesis unavailable: " << error.toStdString();
    ASSERT_GT(wave.size(), 44);
    EXPECT_EQ(wave.left(4), "RIFF");
    // The sample rate sits at byte 24 of the canonical 44-byte header: 4 (RIFF) + 4 (size) + 8
    // (WAVEfmt ) + 4 (chunk size) + 2 (format) + 2 (channels). ToneWave writes the same layout.
    const int rate = qFromLittleEndian<qint32>(wave.constData() + 24);
    // The samples are read as 16-bit mono data following the 44-byte header.
    const int samples = (wave.size() - 44) / 2;
    // rate / 5 samples is 0.2 s; at 22050 Hz that is 4410 samples.
    EXPECT_GT(samples, rate / 5) << "a spoken word lasts well over 0.2 s";
    int loud = 0;
    for (int i = 0; i < samples; ++i)
        loud += std::abs(qFromLittleEndian<qint16>(wave.constData() + 44 + 2 * i)) > 1000;
    EXPECT_GT(loud, samples / 20) << "the samples are not silence";

    auto voice = SpeechVoice::Create(&error);
    ASSERT_TRUE(voice) << error.toStdString();
    QStringList spoken;
    // The observer records each text as it is spoken, so the order of the two texts can be
    // checked.
    SpeechVoice::SetObserverForTesting([&](const QString& t) { spoken << t; });
    EXPECT_TRUE(voice->IsDone());
    ASSERT_TRUE(voice->Speak("12"));
    ASSERT_TRUE(voice->Speak("13")); // waits its turn
    EXPECT_FALSE(voice->IsDone());
    // Both texts must finish within 10 s.
    EXPECT_TRUE(WaitFor([&] { return voice->IsDone(); }, 10000));
    EXPECT_EQ(spoken, QStringList({"12", "13"}));
    SpeechVoice::SetObserverForTesting({});
}

// The sound mixer and the speech synthesiser, with the libraries they bring,
// are loaded by the first words spoken and the first sound, libcrypto by the
// first secret sealed, not with the program (a process of its own, so that no
// earlier test has loaded them).
bool Mapped(const char* library)
{
    // /proc/self/maps lists the path of every mapped file, and the match is on a substring. So
    // "libSDL2" also matches libSDL2_mixer, and "libcrypto" matches any libcrypto version.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

const TestSupport::ChildEntry g_loadedAtFirstUseChild("libraries-loaded-at-first-use", [] {
    // Each failure prints its reason to stderr and gives exit code 1, which the parent reports.
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    // Nothing may be loaded before the first use.
    if (Mapped("libSDL2") || Mapped("libespeak-ng") || Mapped("libcrypto") || Mapped("libssl"))
        return fail("sound, speech or OpenSSL libraries were loaded with the program");
    QByteArray wave;
    QString error;
    if (!SpeechVoice::Synthesize("one", &wave, &error))
        return fail(qPrintable("no speech: " + error));
    // Synthesising speech must map espeak-ng. It must not map SDL or, given the substring match,
    // the mixer.
    if (!Mapped("libespeak-ng") || Mapped("libSDL2"))
        return fail("speaking loaded the wrong libraries");
    SoundClip clip;
    // Opening a sound from bytes in memory must be what maps the mixer.
    if (!clip.OpenData(wave, QStringLiteral("one"), &error) || !Mapped("libSDL2_mixer"))
        return fail(qPrintable("the first sound did not load the mixer: " + error));
    if (Mapped("libcrypto"))
        return fail("sound or speech loaded libcrypto");
    QTemporaryDir keys;
    DataProtection::SetKeyDirectoryForTesting(keys.path());
    QByteArray blob;
    // The first seal must map libcrypto and still leave libssl unmapped.
    if (!DataProtection::Protect("pw", {}, &blob, &error) || !Mapped("libcrypto") || Mapped("libssl"))
        return fail(qPrintable("the first secret sealed did not load libcrypto alone: " + error));
    return 0;
});

TEST(RuntimeLibraryTest, SoundSpeechAndCryptoLibrariesLoadAtTheirFirstUse)
{
    QByteArray output, errors;
    EXPECT_EQ(
        TestSupport::RunChild("libraries-loaded-at-first-use", QProcessEnvironment::systemEnvironment(), &output, &errors),
        0)
        << errors.toStdString();
}

// ---------------------------------------------------------------- single instance

// Started by SingleInstanceTest as a second process: hands over the path in
// KESTRUM_TEST_HANDOFF_PATH to the instance listening in KESTRUM_TEST_HANDOFF_DIR.
const TestSupport::ChildEntry g_handOffChild("single-instance-hand-off", [] {
    // Both processes use the directory given by the parent, so they meet on the parent's lock and
    // socket.
    SingleInstance::SetDirectoryForTesting(qEnvironmentVariable("KESTRUM_TEST_HANDOFF_DIR"));
    SingleInstance instance;
    // Exit code 0 means the path was delivered; 1, with a reason on stderr, covers taking the lock
    // or any other result.
    switch (instance.Start(qEnvironmentVariable("KESTRUM_TEST_HANDOFF_PATH"))) {
    case SingleInstance::StartResult::HandedOff: return 0;
    case SingleInstance::StartResult::First: std::fprintf(stderr, "the second process took the lock\n"); return 1;
    default: std::fprintf(stderr, "the path was not delivered\n"); return 1;
    }
});

// The same, waiting KESTRUM_TEST_HANDOFF_WAIT ms; the exit code tells the
// outcome: 0 handed over, 2 ran as the first instance, 3 no answer.
const TestSupport::ChildEntry g_waitingStartChild("single-instance-waiting-start", [] {
    SingleInstance::SetDirectoryForTesting(qEnvironmentVariable("KESTRUM_TEST_HANDOFF_DIR"));
    SingleInstance instance;
    switch (instance.Start(qEnvironmentVariable("KESTRUM_TEST_HANDOFF_PATH"),
                           qEnvironmentVariableIntValue("KESTRUM_TEST_HANDOFF_WAIT"), 20)) {
    case SingleInstance::StartResult::HandedOff: return 0;
    case SingleInstance::StartResult::First: return 2;
    default: return 3;
    }
});

class SingleInstanceTest : public ::testing::Test {
protected:
    // Each test gets a folder of its own, and TearDown restores the default directory.
    void SetUp() override { SingleInstance::SetDirectoryForTesting(m_dir.path()); }
    void TearDown() override { SingleInstance::SetDirectoryForTesting({}); }
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, SecondProcessHandsItsAbsolutePathToTheFirst)
{
    SingleInstance first;
    // Only the process that holds the lock can listen. Each path handed over is passed to the
    // handler.
    ASSERT_TRUE(first.Acquire());
    QStringList received;
    ASSERT_TRUE(first.Listen([&](const QString& p) { received << p; }));

    QTemporaryDir work;
    // The name length is 260 - len(work) - 1, so work + '/' + name is exactly 260 characters. For
    // example, a 20-character work path gives a 239-character name: 20 + 1 + 239 = 260.
    const QString longName = QString(260 - work.path().size() - 1, 'n'); // the full path is 260 characters
    struct Case { QString given; QString expected; };
    // Relative paths are resolved against the child's working directory and ".." is collapsed. An
    // empty path arrives empty, and a path of exactly 260 characters still arrives whole.
    const Case cases[] = {
        {"sheet one.kest", work.path() + "/sheet one.kest"},
        {work.path() + "/../x/Ünïcode.kest", QDir::cleanPath(work.path() + "/../x") + "/Ünïcode.kest"},
        {"", ""},
        {longName, work.path() + '/' + longName},
    };
    for (const Case& c : cases) {
        received.clear();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRUM_TEST_HANDOFF_DIR", m_dir.path());
        env.insert("KESTRUM_TEST_HANDOFF_PATH", c.given);
        // The child variable tells the restarted test binary which child entry to run instead of
        // the tests.
        env.insert(TestSupport::kChildVariable, "single-instance-hand-off");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(work.path());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted());
        // The first instance must keep its event loop running meanwhile.
        ASSERT_TRUE(WaitFor([&] { return child.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(child.exitCode(), 0) << c.given.toStdString() << "\n" << child.readAll().toStdString();
        // Each start must deliver exactly one path.
        ASSERT_EQ(received.size(), 1) << c.given.toStdString();
        EXPECT_EQ(received[0], c.expected);
    }
    SingleInstance second;
    // One character more (261 in all) is refused as too long.
    EXPECT_EQ(second.Start(work.path() + "/" + longName + "x", 100), SingleInstance::StartResult::TooLong);
}

TEST_F(SingleInstanceTest, LockIsHeldForTheInstanceLifeOnly)
{
    auto first = std::make_unique<SingleInstance>();
    ASSERT_TRUE(first->Acquire());
    auto second = std::make_unique<SingleInstance>();
    // The lock is exclusive while its holder lives, and a process without the lock cannot listen.
    EXPECT_FALSE(second->Acquire());
    EXPECT_FALSE(second->Listen([](const QString&) {}));
    first.reset();
    // Destroying the holder releases the lock, so the second instance can now take it.
    EXPECT_TRUE(second->Acquire());
    // The holder does not listen yet: a third start waits for it, gives up
    // at the end of its wait and never takes the lock.
    SingleInstance third;
    // Nobody answers within 300 ms, so the start reports NoAnswer and leaves the lock alone.
    EXPECT_EQ(third.Start("/tmp/a.kest", 300, 10), SingleInstance::StartResult::NoAnswer);
    EXPECT_FALSE(third.HoldsLock());
    // A socket file left by a dead instance does not stop the new one.
    ASSERT_TRUE(second->Listen([](const QString&) {}));
    // The listener is a socket only this user can reach, gone with its holder.
    const QByteArray socket = QFile::encodeName(SingleInstance::Directory() + "/kestrum-instance");
    struct stat st {};
    ASSERT_EQ(::lstat(socket.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Neither group nor others have any permission bits on the socket.
    EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;
    // Once the holder ends, a waiting start takes the lock itself.
    second.reset();
    // Destroying the listener also removes its socket file.
    EXPECT_NE(::lstat(socket.constData(), &st), 0) << "the socket file outlived its listener";
    // The lock is now free, so the same start becomes the first instance.
    EXPECT_EQ(third.Start("/tmp/a.kest", 300, 10), SingleInstance::StartResult::First);
    EXPECT_TRUE(third.HoldsLock());
}

// A start while the running instance is ending (its "Save changes?" up, or
// its sends still going) is told so and waits, well past its own wait, with
// nothing handed over: the path is opened by the start itself once the
// instance has ended, or handed over when the end is called off.
TEST_F(SingleInstanceTest, AStartWaitsForAnInstanceThatIsEnding)
{
    const QString path = QStringLiteral("/tmp/opened later.kest");
    for (const bool calledOff : {false, true}) {
        SCOPED_TRACE(calledOff ? "the end called off" : "the instance ends");
        auto first = std::make_unique<SingleInstance>();
        ASSERT_TRUE(first->Acquire());
        QStringList received;
        ASSERT_TRUE(first->Listen([&](const QString& p) { received << p; }));
        // While hand-offs are refused, the instance tells a starting process that it is ending.
        first->RefuseHandOffs(true);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTRUM_TEST_HANDOFF_DIR", m_dir.path());
        env.insert("KESTRUM_TEST_HANDOFF_PATH", path);
        env.insert("KESTRUM_TEST_HANDOFF_WAIT", "300");
        env.insert(TestSupport::kChildVariable, "single-instance-waiting-start");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted());
        // Four times its own wait, and it still waits: the instance answers
        // that it is ending, and takes nothing.
        TestSupport::RunEventsFor(1200);
        EXPECT_EQ(child.state(), QProcess::Running);
        EXPECT_TRUE(received.isEmpty());

        // Calling the end off lets the waiting path through. Destroying the instance instead frees
        // the lock, so the child starts as first and exits with 2.
        if (calledOff)
            first->RefuseHandOffs(false);
        else
            first.reset();
        ASSERT_TRUE(WaitFor([&] { return child.state() == QProcess::NotRunning; }, 20000));
        // Exit codes follow the waiting child: 0 means handed over, 2 means it ran as first.
        EXPECT_EQ(child.exitCode(), calledOff ? 0 : 2) << child.readAll().toStdString();
        EXPECT_EQ(received, calledOff ? QStringList{path} : QStringList{});
    }
}

TEST_F(SingleInstanceTest, MalformedRecordsAreRefused)
{
    SingleInstance first;
    ASSERT_TRUE(first.Acquire());
    QStringList received;
    ASSERT_TRUE(first.Listen([&](const QString& p) { received << p; }));

    auto record = [](const QString& path) {
        // The record is kRecordBytes of zeros, with the path written as little-endian UTF-16 units
        // of 2 bytes each. At most kMaxPathChars + 1 units are copied, so the trailing zeros end a
        // short path, while the overlong case below fills one unit more than the limit.
        QByteArray r(SingleInstance::kRecordBytes, '\0');
        for (int i = 0; i < path.size() && i < SingleInstance::kMaxPathChars + 1; ++i)
            qToLittleEndian(path.at(i).unicode(), r.data() + 2 * i);
        return r;
    };
    // A peer as any program could be: a plain socket, the record written in one go.
    auto send = [&](const QByteArray& bytes) {
        // The sender connects to the same socket path the instance listens on.
        const QByteArray path = QFile::encodeName(SingleInstance::Directory() + "/kestrum-instance");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
        // The listener answers, or closes, on its own thread's event loop.
        pollfd p{fd, POLLIN, 0};
        // A 0 ms poll is repeated by WaitFor while events run. The socket turns readable once the
        // listener answers or closes the connection.
        const bool answered = WaitFor([&] { return ::poll(&p, 1, 0) == 1; });
        char answer = 0;
        // The record counts as taken only if exactly one byte comes back and that byte is 'K'. A
        // closed connection makes recv return 0, which counts as refused.
        const bool taken = answered && ::recv(fd, &answer, 1, 0) == 1 && answer == 'K';
        ::close(fd);
        return taken;
    };
    // A slash plus 260 letters is 261 units, with no zero left to end it.
    EXPECT_FALSE(send(record('/' + QString(260, 'a')))) << "no terminating NUL";
    // Only absolute paths are accepted.
    EXPECT_FALSE(send(record("relative/path.kest")));
    // Only the first 100 bytes are sent, so the listener has to give up on this record.
    EXPECT_FALSE(send(record("/tmp/x").left(100))) << "incomplete record times out";
    EXPECT_TRUE(received.isEmpty());
    // Bytes after one complete record are ignored, and the record itself is accepted.
    EXPECT_TRUE(send(record("/tmp/ok.kest") + "trailing bytes are not read"));
    // Only the well-formed record reached the handler.
    EXPECT_EQ(received, QStringList({"/tmp/ok.kest"}));
}

// The single instance's sockets are the system's own: the program's start,
// which listens (or hands off) before its window opens, loads no network
// library with its Kerberos and proxy libraries (this binary links what the
// program's lower layers link, and no more).
TEST_F(SingleInstanceTest, ListeningLoadsNoNetworkLibrary)
{
    SingleInstance first;
    ASSERT_TRUE(first.Acquire());
    ASSERT_TRUE(first.Listen([](const QString&) {}));
    // These use the same substring match on /proc/self/maps as Mapped.
    EXPECT_FALSE(Mapped("libQt6Network"));
    EXPECT_FALSE(Mapped("libgssapi_krb5"));
}

// ---------------------------------------------------------------- taskbar, tray, desktop

TEST(TaskbarTest, ProgressReachesListenersOnTheBusOnlyWhenItChanges)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    // The test needs a private bus, so it is skipped rather than failed when no daemon exists.
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess busDaemon;
    // A private session bus runs in the foreground and prints its address as the first line on
    // stdout.
    busDaemon.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(busDaemon.waitForStarted());
    ASSERT_TRUE(busDaemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(busDaemon.readLine()).trimmed();
    {
        QDBusConnection sender = QDBusConnection::connectToBus(address, "kestrum-taskbar-sender");
        QDBusConnection listener = QDBusConnection::connectToBus(address, "kestrum-taskbar-listener");
        ASSERT_TRUE(sender.isConnected() && listener.isConnected());
        DBusSink sink;
        // Empty service and path match Update signals on this interface from any sender.
        ASSERT_TRUE(listener.connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &sink,
                                     SLOT(OnMessage(QDBusMessage))));
        // The reset clears earlier state, so the first change below is sure to send a signal.
        Taskbar::ResetForTesting();
        Taskbar::SetBusForTesting(&sender);

        // next waits for one signal and checks that its first argument is the desktop entry id. It
        // returns the property map carried in its second argument.
        auto next = [&] {
            EXPECT_TRUE(WaitFor([&] { return !sink.messages.isEmpty(); }));
            if (sink.messages.isEmpty())
                return QVariantMap();
            const QDBusMessage m = sink.messages.takeFirst();
            EXPECT_EQ(m.arguments().value(0).toString(), "application://kestrum.desktop");
            return qdbus_cast<QVariantMap>(m.arguments().value(1));
        };
        Taskbar::SetProgressState(Taskbar::TBPF_NORMAL);
        QVariantMap p = next();
        EXPECT_TRUE(p.value("progress-visible").toBool());
        EXPECT_DOUBLE_EQ(p.value("progress").toDouble(), 0.0);

        // 250 / 1000 = 0.25.
        Taskbar::SetProgressValue(250, 1000);
        p = next();
        EXPECT_DOUBLE_EQ(p.value("progress").toDouble(), 0.25);
        EXPECT_FALSE(p.value("urgent").toBool());

        Taskbar::SetProgressValue(250, 1000); // unchanged: no signal
        // Ticks 2501 to 2549 of 10000 are 25.01% to 25.49%, and none of them may send a signal.
        for (int tick = 2501; tick < 2550; ++tick) // a count-down's ticks within one percent: no signal
            Taskbar::SetProgressValue(tick, 10000);
        // A state change always sends. The progress it carries may be any of the ticks above,
        // hence the 0.005 tolerance.
        Taskbar::SetProgressState(Taskbar::TBPF_ERROR);
        p = next();
        EXPECT_TRUE(p.value("urgent").toBool());
        EXPECT_NEAR(p.value("progress").toDouble(), 0.25, 0.005);
        // 2550 / 10000 = 25.5% is where the test expects the next signal.
        Taskbar::SetProgressValue(2550, 10000); // the next percent
        EXPECT_NEAR(next().value("progress").toDouble(), 0.255, 1e-9);

        Taskbar::SetProgressState(Taskbar::TBPF_NOPROGRESS);
        p = next();
        EXPECT_FALSE(p.value("progress-visible").toBool());
        EXPECT_FALSE(p.value("urgent").toBool());
        RunEventsFor(100);
        EXPECT_TRUE(sink.messages.isEmpty());
        // Five signals were sent: normal, 0.25, error, 0.255 and no progress. The unchanged value
        // and the ticks sent nothing.
        EXPECT_EQ(Taskbar::ShownForTesting().signalsSent, 5);

        // The bus pointer is cleared before the connections it refers to are dropped.
        Taskbar::SetBusForTesting(nullptr);
        QDBusConnection::disconnectFromBus("kestrum-taskbar-sender");
        QDBusConnection::disconnectFromBus("kestrum-taskbar-listener");
    }
    busDaemon.kill();
    busDaemon.waitForFinished();
}

TEST(TaskbarTest, WithoutABusNothingIsSentAndFlashIsHarmless)
{
    const QDBusConnection none("kestrum-no-bus"); // never connected
    Taskbar::ResetForTesting();
    Taskbar::SetBusForTesting(&none);
    Taskbar::SetProgressValue(500, 1000); // a value switches the bar on
    Taskbar::SetProgressState(Taskbar::TBPF_PAUSED);
    // 2000 of 1000 is held at 1.0.
    Taskbar::SetProgressValue(2000, 1000);
    // A zero total is ignored, so progress stays at 1.0.
    Taskbar::SetProgressValue(1, 0);
    const Taskbar::Shown shown = Taskbar::ShownForTesting();
    EXPECT_EQ(shown.signalsSent, 0);
    // The bar stays on because the first value switched it on.
    EXPECT_TRUE(shown.visible);
    EXPECT_DOUBLE_EQ(shown.progress, 1.0) << "held at 1; a zero total is ignored";

    QWidget window;
    window.show();
    // The null window is ignored, so only one flash is counted.
    Taskbar::FlashWindow(&window);
    Taskbar::FlashWindow(nullptr);
    EXPECT_EQ(Taskbar::ShownForTesting().flashes, 1);
    Taskbar::SetBusForTesting(nullptr);
    // The reset leaves the taskbar state clean for later tests.
    Taskbar::ResetForTesting();
}

TEST(TrayIconTest, ClicksReachTheHandlerWhileTheIconIsAdded)
{
    TrayIcon icon;
    QList<unsigned> clicks;
    // A 200-character tip is cut to kMaxTipChars.
    icon.Add(QIcon(), QString(200, 't'), [&](unsigned m) {
        clicks << m;
        if (m == TrayIcon::kLeftButtonDoubleClick)
            icon.Remove(); // the handler may remove the icon
    });
    EXPECT_TRUE(icon.IsAdded());
    EXPECT_EQ(icon.Tip().size(), TrayIcon::kMaxTipChars);
    icon.ClickForTesting(TrayIcon::kLeftButtonDown);
    icon.ClickForTesting(TrayIcon::kLeftButtonDoubleClick);
    // This click comes after the handler removed the icon, so it must not reach the handler.
    icon.ClickForTesting(TrayIcon::kLeftButtonDown);
    EXPECT_EQ(clicks, QList<unsigned>({TrayIcon::kLeftButtonDown, TrayIcon::kLeftButtonDoubleClick}));
    EXPECT_FALSE(icon.IsAdded());
}

TEST(DesktopTest, WorkAreaIsThePrimaryScreensAvailableRectangle)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const CRect area = Desktop::WorkArea();
    EXPECT_EQ(area.left, available.left());
    // WorkArea's right edge is one past the last pixel: left + width.
    EXPECT_EQ(area.right, available.left() + available.width()) << "right edge is exclusive";
    EXPECT_EQ(area.Height(), available.height());
    Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 984));
    // With the override, the right edge is 1280 and 1280 - 275 = 1005.
    EXPECT_EQ(Desktop::WorkArea().right - 275, 1005);
    // nullopt removes the override, and the real screen is used again.
    Desktop::SetWorkAreaForTesting(std::nullopt);
    EXPECT_EQ(Desktop::WorkArea().Width(), available.width());
}

// ---------------------------------------------------------------- folders and help

TEST(KnownFoldersTest, ProgramDataIsTheInstalledShareFolderOrTheProgramFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/usr/bin");
    QDir().mkpath(dir.path() + "/usr/share/kestrum");
    QDir().mkpath(dir.path() + "/opt/bin");
    QDir().mkpath(dir.path() + "/build/src/app");
    struct Case { const char* program; const char* data; };
    // Only the program folder ending in /usr/bin has a share folder beside it. The other two fall
    // back to the program folder itself.
    for (const Case& c : {Case{"/usr/bin", "/usr/share/kestrum"}, Case{"/opt/bin", "/opt/bin"},
                          Case{"/build/src/app", "/build/src/app"}}) {
        KnownFolders::SetForTesting(KnownFolders::Folder::Program, dir.path() + c.program);
        EXPECT_EQ(KnownFolders::ProgramDataFolder(), dir.path() + c.data) << c.program;
    }
    // An empty value clears the override, so the real program folder is reported.
    KnownFolders::SetForTesting(KnownFolders::Folder::Program, {});
    EXPECT_EQ(KnownFolders::Path(KnownFolders::Folder::Program), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(KnownFolders::Documents().isEmpty());

    // The trailing slash must not lead to a doubled slash in the result.
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, dir.path() + "/data/");
    const QString app = KnownFolders::ApplicationDataFolder();
    EXPECT_EQ(app, dir.path() + "/data/Halvoren Rovidizozo/Kestrum");
    // Group and others have no read permission on the application data folder.
    EXPECT_EQ(QFileInfo(app).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    KnownFolders::SetForTesting(KnownFolders::Folder::LocalAppData, {});
}

TEST(HelpTopicsTest, OpensOnlyPagesInsideTheHelpFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/data/help");
    // A page's name is the topic id's hex digits: topic 0x10080 opens 10080.html.
    WriteFile(dir.path() + "/data/help/10080.html", "<html>main</html>");
    WriteFile(dir.path() + "/data/help/index.html", "<html>contents</html>");
    WriteFile(dir.path() + "/secret.html", "outside");
    // This link sits inside the help folder but leads to a file outside it.
    QFile::link(dir.path() + "/secret.html", dir.path() + "/data/help/20082.html");
    QDir().mkpath(dir.path() + "/data/help/30000.html"); // a folder, not a page
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, dir.path() + "/data");
    QList<QUrl> opened;
    // The replaced opener records URLs instead of opening them, and reports success.
    HelpTopics::SetOpenerForTesting([&](const QUrl& u) { opened << u; return true; });

    EXPECT_TRUE(HelpTopics::ShowTopic(0x10080));
    EXPECT_FALSE(HelpTopics::ShowTopic(0x20082)) << "link leading outside";
    EXPECT_FALSE(HelpTopics::ShowTopic(0x30000));
    // No page exists for this topic.
    EXPECT_FALSE(HelpTopics::ShowTopic(0x99));
    EXPECT_TRUE(HelpTopics::ShowContents());
    // The test compares against the resolved help folder, because the opened URLs use it rather
    // than the temporary path as written.
    const QString help = QFileInfo(dir.path() + "/data/help").canonicalFilePath();
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(help + "/10080.html"), QUrl::fromLocalFile(help + "/index.html")}));

    HelpTopics::SetOpenerForTesting({});
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, {});
}

// ---------------------------------------------------------------- rand, log

TEST(RandTest, FollowsTheClassicSequence)
{
    struct Case { uint32_t seed; std::vector<int> first; };
    for (const Case& c : {Case{1, {41, 18467, 6334, 26500, 19169, 15724}},
                          Case{0, {38, 7719, 21238, 2437, 8855, 11797}},
                          Case{12345, {7584, 19164, 25795, 22125, 5828, 23405}}}) {
        // Each seed must reproduce the listed six values in order.
        Rand::srand(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.first.size(); ++i)
            got.push_back(Rand::rand());
        EXPECT_EQ(got, c.first) << c.seed;
    }
    // A thread that never seeded starts as if seeded with 1.
    int firstOfNewThread = -1;
    // A fresh thread has its own state and must begin with 41, the first value of seed 1.
    std::thread([&] { firstOfNewThread = Rand::rand(); }).join();
    EXPECT_EQ(firstOfNewThread, 41);
    // The range holds over a long run.
    Rand::srand(7);
    // The starting values lie outside the range, so the first draw sets both bounds.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 200000; ++i) {
        const int r = Rand::rand();
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // Over 200000 draws both ends of the range must appear: 0 and RAND_MAX_VALUE.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, Rand::RAND_MAX_VALUE);
}

TEST(DebugLogTest, IsOffByDefault)
{
    // Rules set from outside could turn debug output on, so the default cannot be checked.
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        GTEST_SKIP() << "logging rules set from outside";
    // By default the debug category is off and its warnings are on.
    EXPECT_FALSE(lcKestrumDebug().isDebugEnabled());
    EXPECT_TRUE(lcKestrumDebug().isWarningEnabled());
}

} // namespace
