/*
 * Plays decoded sound clips through SDL_mixer, which is loaded at run time on first use.
 * EnsureAudio opens the device once, allocates channels and installs ChannelDone; on the audio
 * thread, ChannelDone only posts the ended channel and its play token to a dispatcher object on
 * the application thread. There, Delivered calls the clip's end handler only if that channel still
 * belongs to a clip under the same token. While a SoundClip plays, it owns one channel recorded in
 * g_owner, and Stop and EndedOnChannel clear that record first, so a late notice finds nothing.
 */
#include "platform/system/Sound.h"

#include "platform/base/DebugLog.h"
#include "platform/base/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

// SDL and SDL_mixer, loaded with the first sound (see RuntimeLibrary.h).
struct MixerLibrary {
    decltype(&::SDL_SetHint) SDL_SetHint = nullptr;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    decltype(&::SDL_GetError) SDL_GetError = nullptr;
    decltype(&::SDL_GetCurrentAudioDriver) SDL_GetCurrentAudioDriver = nullptr;
    decltype(&::SDL_RWFromConstMem) SDL_RWFromConstMem = nullptr;
    decltype(&::SDL_RWclose) SDL_RWclose = nullptr;
    decltype(&::Mix_Init) Mix_Init = nullptr;
    decltype(&::Mix_Quit) Mix_Quit = nullptr;
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_ChannelFinished) Mix_ChannelFinished = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_LoadWAV_RW) Mix_LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) Mix_PlayChannel = nullptr;
};
// All pointers stay null until LoadMixer resolves them; the code below calls through them only
// after EnsureAudio has succeeded.
MixerLibrary g_sdl;

bool LoadMixer(QString* error)
{
    // Both statics live across calls, so once every symbol has resolved, later calls return at
    // once. The && chain stops at the first symbol that fails, and the next call tries the whole
    // chain again.
    static RuntimeLibrary library(KESTRUM_SDL2_MIXER_SONAME);
    static bool loaded = false;
    if (!loaded) {
#define KESTRUM_RESOLVE(function) library.Resolve(g_sdl.function, #function, error)
        loaded = KESTRUM_RESOLVE(SDL_SetHint) &&
                 KESTRUM_RESOLVE(SDL_InitSubSystem) &&
                 KESTRUM_RESOLVE(SDL_QuitSubSystem) &&
                 KESTRUM_RESOLVE(SDL_GetError) &&
                 KESTRUM_RESOLVE(SDL_GetCurrentAudioDriver) &&
                 KESTRUM_RESOLVE(SDL_RWFromConstMem) &&
                 KESTRUM_RESOLVE(SDL_RWclose) &&
                 KESTRUM_RESOLVE(Mix_Init) &&
                 KESTRUM_RESOLVE(Mix_Quit) &&
                 KESTRUM_RESOLVE(Mix_OpenAudio) &&
                 KESTRUM_RESOLVE(Mix_CloseAudio) &&
                 KESTRUM_RESOLVE(Mix_AllocateChannels) &&
                 KESTRUM_RESOLVE(Mix_ChannelFinished) &&
                 KESTRUM_RESOLVE(Mix_HaltChannel) &&
                 KESTRUM_RESOLVE(Mix_LoadWAV_RW) &&
                 KESTRUM_RESOLVE(Mix_FreeChunk) &&
                 KESTRUM_RESOLVE(Mix_PlayChannel);
#undef KESTRUM_RESOLVE
    }
    return loaded;
}

// Channel indexes must stay below this because they index g_owner and g_token directly.
constexpr int kMaxChannels = 256;
// Allocated when the device opens; FreeChannel doubles it on demand: 16, 32, 64, 128, 256.
constexpr int kFirstChannels = 16;
// Open refuses files above 64 MiB before reading them.
constexpr qint64 kMaxFileBytes = qint64{64} * 1024 * 1024;
constexpr int kFrequency = 44100;

// True from a successful EnsureAudio until CloseAudio. g_allocated is the channel count the mixer
// reported back, not the count asked for.
bool g_open = false;
int g_allocated = 0;
// What each mixer channel is playing, as seen by the user-interface thread.
std::array<SoundClip*, kMaxChannels> g_owner{};
// The play on each channel: written by the user-interface thread before the
// channel starts, read by the audio thread when it ends.
std::array<std::atomic<uint64_t>, kMaxChannels> g_token{};
// The user-interface thread's copy of each channel's token. If play 7 ends on channel 3 and its
// notice is queued, and then Stop and Play put token 8 there, the notice carrying 7 no longer
// matches and is dropped.
std::array<uint64_t, kMaxChannels> g_liveToken{};
// Pre-incremented in Play, so the first play gets token 1. It is only touched on the
// user-interface thread.
uint64_t g_nextToken = 0;
// Cleared first in CloseAudio, so ChannelDone posts nothing while the device shuts down.
std::atomic<bool> g_accepting{false};
// Tracks the dispatcher so CloseAudio deletes it only if it still exists. The raw copy serves the
// audio thread, which must not touch the tracking pointer.
QPointer<QObject> g_dispatcher;
QObject* g_dispatcherRaw = nullptr; // read on the audio thread
Sound::Observer g_observer;

// Does nothing unless a test installed an observer.
void Observe(const char* event, const QString& name)
{
    if (g_observer)
        g_observer(QString::fromLatin1(event), name);
}

// Declared here because ChannelDone posts it, but its body needs SoundEngineAccess, defined below.
void Delivered(int channel, uint64_t token);

// SDL_mixer calls this on its audio thread (or inside Mix_HaltChannel) with
// the audio lock held: it may only hand the news to the user-interface thread.
void SDLCALL ChannelDone(int channel)
{
    // The range check keeps a bad channel number out of the fixed arrays.
    if (!g_accepting.load() || channel < 0 || channel >= kMaxChannels)
        return;
    // The token is captured by value, so the comparison in Delivered still refers to this play
    // even if the channel is reused before the queued call runs.
    const uint64_t token = g_token[channel].load();
    // Queued, so Delivered runs later on the dispatcher's thread and never while the audio lock is
    // held.
    QMetaObject::invokeMethod(
        g_dispatcherRaw, [channel, token] { Delivered(channel, token); }, Qt::QueuedConnection);
}

// Shuts down in a fixed order. The callback is detached before halting, because halting calls it.
// Every owning clip is then stopped so none keeps a stale channel. Only then is the device closed.
void CloseAudio()
{
    if (!g_open)
        return;
    g_accepting = false;
    g_sdl.Mix_ChannelFinished(nullptr);
    g_sdl.Mix_HaltChannel(-1);
    for (auto& owner : g_owner) {
        if (owner)
            owner->Stop();
    }
    g_sdl.Mix_CloseAudio();
    g_sdl.Mix_Quit();
    g_sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
    // Reset so the next EnsureAudio counts channels from its own allocation.
    g_allocated = 0;
    delete g_dispatcher.data();
    g_dispatcherRaw = nullptr;
}

// Returns the lowest unowned channel. If every allocated channel is busy, it doubles the
// allocation up to kMaxChannels and returns the first new index: with 16 busy it asks for 32 and
// returns 16. It returns -1 when 256 are in use or the mixer grants no more.
int FreeChannel()
{
    for (int i = 0; i < g_allocated; ++i) {
        if (!g_owner[i])
            return i;
    }
    if (g_allocated >= kMaxChannels)
        return -1;
    const int first = g_allocated;
    g_allocated = g_sdl.Mix_AllocateChannels(std::min(kMaxChannels, g_allocated * 2));
    return g_allocated > first ? first : -1;
}

} // namespace

// A friend bridge that lets Delivered reach the private EndedOnChannel.
struct SoundEngineAccess {
    static void Ended(SoundClip* clip) { clip->EndedOnChannel(); }
};

namespace {

// Runs on the application thread; a notice whose clip stopped or whose channel was reused ends
// here unanswered.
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
    // An application object is needed because the dispatcher is moved to its thread.
    if (!QCoreApplication::instance()) {
        if (error)
            *error = QStringLiteral("no application object");
        return false;
    }
    if (!LoadMixer(error))
        return false;
    // Set before the subsystem starts, so SDL leaves the program's signal handling alone.
    g_sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (g_sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = QStringLiteral("No audio: %1").arg(QString::fromUtf8(g_sdl.SDL_GetError()));
        return false;
    }
    // The result is not checked, so the device opens even when some decoders are unavailable.
    g_sdl.Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    if (g_sdl.Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error)
            *error = QStringLiteral("No audio device: %1").arg(QString::fromUtf8(g_sdl.SDL_GetError()));
        // Undoes the two earlier steps in reverse order, so a later call can try again from
        // scratch.
        g_sdl.Mix_Quit();
        g_sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_allocated = g_sdl.Mix_AllocateChannels(kFirstChannels);
    auto* dispatcher = new QObject;
    // The dispatcher gets the application thread's affinity, so queued end notices run there.
    dispatcher->moveToThread(QCoreApplication::instance()->thread());
    g_dispatcher = dispatcher;
    g_dispatcherRaw = dispatcher;
    // Accepting is switched on before the callback is installed, so the first end already gets
    // through.
    g_accepting = true;
    g_sdl.Mix_ChannelFinished(&ChannelDone);
    // The post routine is registered only once, even when tests close and reopen the device.
    static bool s_routine = false;
    if (!s_routine) {
        qAddPostRoutine(&CloseAudio);
        s_routine = true;
    }
    g_open = true;
    TRACE("audio open: %s", g_sdl.SDL_GetCurrentAudioDriver());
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
    // The size is checked before readAll, so an oversized file is never loaded into memory.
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
    // Closing first means that any failure below leaves the clip closed rather than holding the
    // old sound.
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
    SDL_RWops* rw = g_sdl.SDL_RWFromConstMem(data.constData(), int(data.size()));
    // Passing 0 keeps ownership of the stream here; the next lines close it whether or not loading
    // worked.
    Mix_Chunk* chunk = rw ? g_sdl.Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw)
        g_sdl.SDL_RWclose(rw);
    if (!chunk) {
        if (error)
            *error = QStringLiteral("Cannot play the sound %1: %2").arg(name, QString::fromUtf8(g_sdl.SDL_GetError()));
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
        g_sdl.Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }
    m_name.clear();
}

bool SoundClip::Play(EndNotice onEnded, QString* error)
{
    // Stopping first means the replaced play sends no end notice.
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
    // Token and owner are written before the channel starts, so even an immediate end on the audio
    // thread reads the new token.
    const uint64_t token = ++g_nextToken;
    g_token[channel].store(token);
    g_liveToken[channel] = token;
    g_owner[channel] = this;
    m_channel = channel;
    m_onEnded = std::move(onEnded);
    if (g_sdl.Mix_PlayChannel(channel, m_chunk, 0) < 0) {
        // Rolls back the claim, so FreeChannel sees the channel as free again.
        g_owner[channel] = nullptr;
        m_channel = -1;
        m_onEnded = nullptr;
        if (error)
            *error = QStringLiteral("Cannot play the sound %1: %2").arg(m_name, QString::fromUtf8(g_sdl.SDL_GetError()));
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
    // After CloseAudio the device is gone, so only the bookkeeping is undone.
    if (g_open)
        g_sdl.Mix_HaltChannel(channel);
    Observe("stop", m_name);
}

// State is cleared and the notice moved into a local before it runs. The notice may call Play,
// which replaces m_onEnded, or may delete this clip.
void SoundClip::EndedOnChannel()
{
    g_owner[m_channel] = nullptr;
    m_channel = -1;
    EndNotice notice = std::move(m_onEnded);
    m_onEnded = nullptr;
    // Observe reads m_name, so it runs before the notice, which may destroy the clip.
    Observe("end", m_name);
    if (notice)
        notice(); // may play again or destroy this clip
}
