#pragma once
// Speech: a voice that speaks short texts through the sound path.
//
// Text is synthesised with espeak-ng (in retrieval mode: the samples come
// back to us) into a mono 16-bit WAVE image and played as a SoundClip, so
// Speak returns at once and the speech plays on SDL's audio thread.
// Texts spoken while the voice is busy wait their turn; IsDone reports that
// everything queued has been spoken.
//
// User-interface thread only. Without espeak-ng or its data (package
// espeak-ng-data) Create returns nullptr with the reason, and the caller
// carries on without a voice.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/system/Sound.h"

class SpeechVoice {
public:
    static std::unique_ptr<SpeechVoice> Create(QString* error = nullptr);
    ~SpeechVoice();

    // Speaks `text` asynchronously after whatever is queued.
    bool Speak(const QString& text, QString* error = nullptr);
    // True when nothing is being spoken or waiting.
    bool IsDone() const { return !m_clip.IsPlaying() && m_queue.isEmpty(); }
    // Silences the voice and drops what is queued.
    void Stop();

    // The text as a RIFF WAVE image (mono, 16-bit, espeak-ng's sample rate).
    static bool Synthesize(const QString& text, QByteArray* wave, QString* error = nullptr);

    // Tests: sees each text as it starts to be spoken. Empty: no observer.
    static void SetObserverForTesting(std::function<void(const QString& text)> observer);

private:
    SpeechVoice() = default;
    bool SpeakNow(const QString& text, QString* error);
    void SpeakNext();

    SoundClip m_clip;
    QStringList m_queue;
};
