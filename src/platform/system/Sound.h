#pragma once
// Sound: one sound file opened, played from its start, stopped and closed,
// with a notice to its owner when a play has run to its end.
//
// Sounds are decoded whole when opened (WAV, MP3, OGG, FLAC: what SDL2_mixer
// reads) and mixed on SDL's audio thread, so several clips play side by side.
// The first Open opens the audio device; a missing device, an unreadable or
// undecodable file is an error the caller gets back, never a crash.
//
// Threads: use a clip from the user-interface thread only. The end notice is
// called there too (queued from the audio thread), and only when the play
// ended by itself: Stop, Close, a new Play and destruction send none.
// The notice may call Play again on the same clip (repeats) or destroy it.
//
//     SoundClip clip;
//     if (!clip.Open(path, &error)) ...;
//     clip.Play([this] { PostMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0); });
#include <QByteArray>
#include <QString>

#include <functional>

struct Mix_Chunk;

class SoundClip {
public:
    using EndNotice = std::function<void()>;

    SoundClip();
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    // Opens (and decodes) a sound file; an open clip is closed first.
    bool Open(const QString& path, QString* error = nullptr);
    // Opens a sound held in memory (a whole file image, e.g. RIFF WAVE);
    // `name` only names it for messages and the test observer.
    bool OpenData(const QByteArray& data, const QString& name, QString* error = nullptr);
    void Close();
    bool IsOpen() const { return m_chunk != nullptr; }
    QString Name() const { return m_name; }

    // Plays the open sound from its start; a running play is stopped first.
    bool Play(EndNotice onEnded = {}, QString* error = nullptr);
    void Stop();
    bool IsPlaying() const { return m_channel >= 0; }

private:
    friend struct SoundEngineAccess;
    void EndedOnChannel();

    Mix_Chunk* m_chunk = nullptr;
    QString m_name;
    int m_channel = -1;
    EndNotice m_onEnded;
};

namespace Sound {

// Opens the audio device when it is not open yet.
bool EnsureAudio(QString* error = nullptr);

// Tests: sees every play, stop and natural end ("play", "stop", "end") with
// the clip's name. Empty function: no observer.
using Observer = std::function<void(const QString& event, const QString& name)>;
void SetObserverForTesting(Observer observer);
// Tests: closes the audio device (stopping every clip) so that the next
// Open opens it again, e.g. under another SDL_AUDIODRIVER.
void CloseAudioForTesting();

} // namespace Sound
