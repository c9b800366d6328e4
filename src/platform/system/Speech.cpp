/*
 * Turns text into speech samples with espeak-ng, which is loaded at run time and run in
 * synchronous mode. Collect appends each batch of samples to the vector that Synthesize points
 * g_collect at, all under g_synthMutex because the engine and g_collect are global. WaveImage
 * wraps the samples as a RIFF WAVE image, and SpeakNow opens and plays it in the voice's
 * SoundClip. The clip's end notice calls SpeakNext, which takes queued texts in order until one
 * starts.
 */
#include "platform/system/Speech.h"

#include "platform/base/DebugLog.h"
#include "platform/base/RuntimeLibrary.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QtEndian>
#include <algorithm>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// espeak-ng, loaded with the first words spoken (see RuntimeLibrary.h).
struct SpeechLibrary {
    decltype(&::espeak_ng_InitializePath) espeak_ng_InitializePath = nullptr;
    decltype(&::espeak_ng_Initialize) espeak_ng_Initialize = nullptr;
    decltype(&::espeak_ng_ClearErrorContext) espeak_ng_ClearErrorContext = nullptr;
    decltype(&::espeak_ng_InitializeOutput) espeak_ng_InitializeOutput = nullptr;
    decltype(&::espeak_ng_SetVoiceByName) espeak_ng_SetVoiceByName = nullptr;
    decltype(&::espeak_SetSynthCallback) espeak_SetSynthCallback = nullptr;
    decltype(&::espeak_ng_GetSampleRate) espeak_ng_GetSampleRate = nullptr;
    decltype(&::espeak_ng_GetStatusCodeMessage) espeak_ng_GetStatusCodeMessage = nullptr;
    decltype(&::espeak_ng_Synthesize) espeak_ng_Synthesize = nullptr;
};
// The pointers stay null until LoadSpeechLibrary has resolved all of them.
SpeechLibrary g_espeak;

// Called with g_synthMutex held.
bool LoadSpeechLibrary(QString* error)
{
    // As with the mixer, a failed resolve leaves loaded false, and the next call tries again.
    static RuntimeLibrary library(KESTRUM_ESPEAK_NG_SONAME);
    static bool loaded = false;
    if (!loaded) {
#define KESTRUM_RESOLVE(function) library.Resolve(g_espeak.function, #function, error)
        loaded = KESTRUM_RESOLVE(espeak_ng_InitializePath) &&
                 KESTRUM_RESOLVE(espeak_ng_Initialize) &&
                 KESTRUM_RESOLVE(espeak_ng_ClearErrorContext) &&
                 KESTRUM_RESOLVE(espeak_ng_InitializeOutput) &&
                 KESTRUM_RESOLVE(espeak_ng_SetVoiceByName) &&
                 KESTRUM_RESOLVE(espeak_SetSynthCallback) &&
                 KESTRUM_RESOLVE(espeak_ng_GetSampleRate) &&
                 KESTRUM_RESOLVE(espeak_ng_GetStatusCodeMessage) &&
                 KESTRUM_RESOLVE(espeak_ng_Synthesize);
#undef KESTRUM_RESOLVE
    }
    return loaded;
}

std::mutex g_synthMutex;                 // espeak-ng keeps global state
// Non-null only while Synthesize is inside espeak_ng_Synthesize; it points at that call's local
// vector.
std::vector<short>* g_collect = nullptr; // samples of the running synthesis
int g_initStatus = -1;                   // -1 not tried, else espeak_ng_STATUS
// Read from the engine once initialisation succeeds, and written into every WAVE header.
int g_sampleRate = 0;
std::function<void(const QString&)> g_observer;

// Samples delivered while no synthesis is collecting are dropped.
int Collect(short* wav, int count, espeak_EVENT*)
{
    if (wav && count > 0 && g_collect)
        g_collect->insert(g_collect->end(), wav, wav + count);
    return 0; // go on
}

QString StatusText(int status)
{
    // A zeroed buffer of fixed size, whose size is passed along so the message fits.
    char buffer[256] = {};
    g_espeak.espeak_ng_GetStatusCodeMessage(static_cast<espeak_ng_STATUS>(status), buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

// Called with g_synthMutex held.
bool Initialise(QString* error)
{
    QString missing;
    if (!LoadSpeechLibrary(&missing)) {
        if (error)
            *error = QStringLiteral("Speech is not available (%1)").arg(missing);
        return false;
    }
    // Engine initialisation runs only once. Its status is remembered, so a failure repeats the
    // same message without trying again.
    if (g_initStatus < 0) {
        g_espeak.espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = g_espeak.espeak_ng_Initialize(&context);
        // The error context is released at once; only the status is reported.
        g_espeak.espeak_ng_ClearErrorContext(&context);
        // Each step runs only if the previous one succeeded, so the status kept is that of the
        // first step that failed.
        if (status == ENS_OK)
            status = g_espeak.espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status == ENS_OK)
            status = g_espeak.espeak_ng_SetVoiceByName("en");
        if (status == ENS_OK) {
            g_espeak.espeak_SetSynthCallback(&Collect);
            g_sampleRate = g_espeak.espeak_ng_GetSampleRate();
        }
        g_initStatus = status;
    }
    if (g_initStatus != ENS_OK) {
        if (error)
            *error = QStringLiteral("Speech is not available (espeak-ng: %1; is the package espeak-ng-data installed?)")
                         .arg(StatusText(g_initStatus));
        return false;
    }
    return true;
}

// Builds a 44-byte header followed by the samples. For 1000 samples, dataBytes is 2000, the RIFF
// size field is 36 + 2000 = 2036, the image is 2044 bytes, and the byte rate is twice the sample
// rate.
QByteArray WaveImage(const std::vector<short>& samples, int rate)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out(44 + int(dataBytes), Qt::Uninitialized);
    char* p = out.data();
    auto put32 = [&p](quint32 v) {
        qToLittleEndian(v, p);
        p += 4;
    };
    auto put16 = [&p](quint16 v) {
        qToLittleEndian(v, p);
        p += 2;
    };
    // Writes the tags without their terminating NULs, advancing p past each one.
    p = std::copy_n("RIFF", 4, p);
    put32(36 + dataBytes);
    p = std::copy_n("WAVEfmt ", 8, p);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(quint32(rate));
    put32(quint32(rate) * 2); // bytes per second
    put16(2);                 // block align
    put16(16);                // bits per sample
    p = std::copy_n("data", 4, p);
    put32(dataBytes);
    for (short s : samples) {
        qToLittleEndian(qint16(s), p);
        p += 2;
    }
    return out;
}

} // namespace

std::unique_ptr<SpeechVoice> SpeechVoice::Create(QString* error)
{
    {
        // The lock covers only initialisation and is released before the audio device is opened.
        std::lock_guard lock(g_synthMutex);
        if (!Initialise(error))
            return nullptr;
    }
    // The audio device is opened here, so a missing device is reported at creation rather than at
    // the first Speak.
    if (!Sound::EnsureAudio(error))
        return nullptr;
    return std::unique_ptr<SpeechVoice>(new SpeechVoice);
}

SpeechVoice::~SpeechVoice() = default;

bool SpeechVoice::Synthesize(const QString& text, QByteArray* wave, QString* error)
{
    std::lock_guard lock(g_synthMutex);
    if (!Initialise(error))
        return false;
    std::vector<short> samples;
    g_collect = &samples;
    const QByteArray utf8 = text.toUtf8();
    // The length counts the NUL that constData provides after the text. Synthesis starts at
    // character position 0.
    const espeak_ng_STATUS status = g_espeak.espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, nullptr);
    // Cleared right after the call, so no later callback writes into the local vector once it is
    // gone.
    g_collect = nullptr;
    if (status != ENS_OK) {
        if (error)
            *error = QStringLiteral("Speech synthesis failed: %1").arg(StatusText(status));
        return false;
    }
    *wave = WaveImage(samples, g_sampleRate);
    return true;
}

bool SpeechVoice::Speak(const QString& text, QString* error)
{
    // While busy, the text is queued and true is returned. A text that later fails to start is
    // skipped without any error.
    if (!IsDone()) {
        m_queue.append(text);
        return true;
    }
    return SpeakNow(text, error);
}

bool SpeechVoice::SpeakNow(const QString& text, QString* error)
{
    QByteArray wave;
    if (!Synthesize(text, &wave, error))
        return false;
    // Opening replaces the clip's previous sound. The name carries the text for messages and the
    // sound observer.
    if (!m_clip.OpenData(wave, QStringLiteral("speech: ") + text, error))
        return false;
    if (g_observer)
        g_observer(text);
    TRACE("speaking %d characters", int(text.size()));
    // The notice captures this. Because m_clip is a member, destroying the voice closes the clip,
    // and a closed clip sends no notice.
    return m_clip.Play([this] { SpeakNext(); }, error);
}

// Errors are dropped here: a text that fails is skipped, and the loop tries the next one until one
// starts or the queue is empty.
void SpeechVoice::SpeakNext()
{
    while (!m_queue.isEmpty()) {
        const QString text = m_queue.takeFirst();
        if (SpeakNow(text, nullptr))
            return;
    }
}

void SpeechVoice::Stop()
{
    m_queue.clear();
    // The clip's Stop sends no end notice, so SpeakNext is not called and nothing resumes.
    m_clip.Stop();
}

void SpeechVoice::SetObserverForTesting(std::function<void(const QString&)> observer)
{
    g_observer = std::move(observer);
}
