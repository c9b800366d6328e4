#include "platform/system/Sound.h"

#include "platform/base/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

constexpr int kMaxChannels = 256;
constexpr int kFirstChannels = 16;
constexpr qint64 kMaxFileBytes = qint64{64} * 1024 * 1024;
constexpr int kFrequency = 44100;

bool g_open = false;
int g_allocated = 0;
// What each mixer channel is playing, as seen by the user-interface thread.
std::array<SoundClip*, kMaxChannels> g_owner{};
// The play on each channel: written by the user-interface thread before the
// channel starts, read by the audio thread when it ends.
std::array<std::atomic<uint64_t>, kMaxChannels> g_token{};
std::array<uint64_t, kMaxChannels> g_liveToken{};
uint64_t g_nextToken = 0;
std::atomic<bool> g_accepting{false};
QPointer<QObject> g_dispatcher;
QObject* g_dispatcherRaw = nullptr; // read on the audio thread
Sound::Observer g_observer;

void Observe(const char* event, const QString& name)
{
    if (g_observer)
        g_observer(QString::fromLatin1(event), name);
}

void Delivered(int channel, uint64_t token);

// SDL_mixer calls this on its audio thread (or inside Mix_HaltChannel) with
// the audio lock held: it may only hand the news to the user-interface thread.
void SDLCALL ChannelDone(int channel)
{
    if (!g_accepting.load() || channel < 0 || channel >= kMaxChannels)
        return;
    const uint64_t token = g_token[channel].load();
    QMetaObject::invokeMethod(
        g_dispatcherRaw, [channel, token] { Delivered(channel, token); }, Qt::QueuedConnection);
}

void CloseAudio()
{
    if (!g_open)
        return;
    g_accepting = false;
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (auto& owner : g_owner) {
        if (owner)
            owner->Stop();
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
    g_allocated = 0;
    delete g_dispatcher.data();
    g_dispatcherRaw = nullptr;
}

int FreeChannel()
{
    for (int i = 0; i < g_allocated; ++i) {
        if (!g_owner[i])
            return i;
    }
    if (g_allocated >= kMaxChannels)
        return -1;
    const int first = g_allocated;
    g_allocated = Mix_AllocateChannels(std::min(kMaxChannels, g_allocated * 2));
    return g_allocated > first ? first : -1;
}

} // namespace

struct SoundEngineAccess {
    static void Ended(SoundClip* clip) { clip->EndedOnChannel(); }
};

namespace {

void Delivered(int channel, uint64_t token)
{
    SoundClip* clip = g_owner[channel];
    if (!clip || g_liveToken[channel] != token)
        return; // stopped meanwhile, or the channel plays something newer
    SoundEngineAccess::Ended(clip);
}

} // namespace

namespace Sound {

bool EnsureAudio(QString* error)
{
    if (g_open)
        return true;
    if (!QCoreApplication::instance()) {
        if (error)
            *error = QStringLiteral("no application object");
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = QStringLiteral("No audio: %1").arg(QString::fromUtf8(SDL_GetError()));
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error)
            *error = QStringLiteral("No audio device: %1").arg(QString::fromUtf8(Mix_GetError()));
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_allocated = Mix_AllocateChannels(kFirstChannels);
    auto* dispatcher = new QObject;
    dispatcher->moveToThread(QCoreApplication::instance()->thread());
    g_dispatcher = dispatcher;
    g_dispatcherRaw = dispatcher;
    g_accepting = true;
    Mix_ChannelFinished(&ChannelDone);
    static bool s_routine = false;
    if (!s_routine) {
        qAddPostRoutine(&CloseAudio);
        s_routine = true;
    }
    g_open = true;
    TRACE("audio open: %s", SDL_GetCurrentAudioDriver());
    return true;
}

void SetObserverForTesting(Observer observer) { g_observer = std::move(observer); }

void CloseAudioForTesting() { CloseAudio(); }

} // namespace Sound

SoundClip::SoundClip() = default;

SoundClip::~SoundClip() { Close(); }

bool SoundClip::Open(const QString& path, QString* error)
{
    Close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open the sound file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("The sound file %1 is too large.").arg(path);
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFile::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read the sound file %1: %2").arg(path, file.errorString());
        return false;
    }
    return OpenData(data, path, error);
}

bool SoundClip::OpenData(const QByteArray& data, const QString& name, QString* error)
{
    Close();
    if (!Sound::EnsureAudio(error))
        return false;
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("The sound %1 is empty.").arg(name);
        return false;
    }
    // The stream is closed here: the mixer does not free it on every failure
    // when asked to.
    SDL_RWops* rw = SDL_RWFromConstMem(data.constData(), int(data.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!chunk) {
        if (error)
            *error = QStringLiteral("Cannot play the sound %1: %2").arg(name, QString::fromUtf8(Mix_GetError()));
        return false;
    }
    m_chunk = chunk;
    m_name = name;
    return true;
}

void SoundClip::Close()
{
    Stop();
    if (m_chunk) {
        Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }
    m_name.clear();
}

int SoundClip::LengthMs() const
{
    if (!m_chunk || !g_open)
        return 0;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0)
        return 0;
    const int bytesPerFrame = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return int(qint64(m_chunk->alen) * 1000 / (qint64(bytesPerFrame) * frequency));
}

bool SoundClip::Play(EndNotice onEnded, QString* error)
{
    Stop();
    if (!m_chunk || !g_open) {
        if (error)
            *error = m_chunk ? QStringLiteral("The audio device is closed.") : QStringLiteral("No sound is open.");
        return false;
    }
    const int channel = FreeChannel();
    if (channel < 0) {
        if (error)
            *error = QStringLiteral("Too many sounds are playing.");
        return false;
    }
    const uint64_t token = ++g_nextToken;
    g_token[channel].store(token);
    g_liveToken[channel] = token;
    g_owner[channel] = this;
    m_channel = channel;
    m_onEnded = std::move(onEnded);
    if (Mix_PlayChannel(channel, m_chunk, 0) < 0) {
        g_owner[channel] = nullptr;
        m_channel = -1;
        m_onEnded = nullptr;
        if (error)
            *error = QStringLiteral("Cannot play the sound %1: %2").arg(m_name, QString::fromUtf8(Mix_GetError()));
        return false;
    }
    Observe("play", m_name);
    return true;
}

void SoundClip::Stop()
{
    if (m_channel < 0)
        return;
    const int channel = m_channel;
    // Forget the play first: the notice that halting queues finds no owner.
    g_owner[channel] = nullptr;
    m_channel = -1;
    m_onEnded = nullptr;
    if (g_open)
        Mix_HaltChannel(channel);
    Observe("stop", m_name);
}

void SoundClip::EndedOnChannel()
{
    g_owner[m_channel] = nullptr;
    m_channel = -1;
    EndNotice notice = std::move(m_onEnded);
    m_onEnded = nullptr;
    Observe("end", m_name);
    if (notice)
        notice(); // may play again or destroy this clip
}
