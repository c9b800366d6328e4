/*
 * Plays one resolved sound file through a single SoundClip and repeats it by counting down
 * m_remaining at each end notice. Play stops what plays, resolves the name, opens the clip and
 * hands off to StartPlay. StartPlay bumps the generation and binds it into the clip's end
 * callback. OnPlayEnded drops a notice whose generation is stale, plays again while plays remain
 * (or without end for -1), and otherwise stops. Stop also bumps the generation, so a late notice
 * of a stopped play finds no match.
 */
#include "timers/SoundPlayer.h"

#include "shell/AppSettings.h"
#include "shell/DefaultSound.h"
#include "core/SoundFlashInfo.h"

#include <QFileInfo>

namespace {
// Shared by every player, so each one gets its own alias: the first "ksalias1", the next
// "ksalias2".
int g_nextAlias = 0;
}

CSoundPlayer::CSoundPlayer(const CAppSettings& settings)
    : m_settings(settings), m_alias(QStringLiteral("ksalias%1").arg(++g_nextAlias))
{
}

CSoundPlayer::~CSoundPlayer() { Stop(); }

QString CSoundPlayer::ResolveFile(const QString& file, const CAppSettings& settings)
{
    QString path = file;
    if (path == QLatin1String(SOUND_FILE_DEFAULT))
        path = DefaultSoundFilePlayed(settings);
    if (path == QLatin1String(SOUND_FILE_MUTE))
        return path;
    // Only a missing file with a ".wav" ending in any case is tried as ".mp3". For example, a
    // missing "chime.WAV" becomes "chime.mp3" when that file exists; otherwise the missing path is
    // kept, and Play reports it.
    if (!QFileInfo::exists(path) && path.right(4).toLower() == QLatin1String(".wav")) {
        const QString mp3 = path.left(path.size() - 4) + QStringLiteral(".mp3");
        if (QFileInfo::exists(mp3))
            path = mp3;
    }
    return path;
}

bool CSoundPlayer::Play(const QString& file, int count, QString* error)
{
    Stop();
    m_file = file;
    // Any negative count is stored as -1, which OnPlayEnded treats as "repeat until Stop". m_file
    // is set before the early returns, so File() gives the requested name even when nothing plays.
    m_remaining = count < 0 ? -1 : count;
    if (count == 0)
        return true;
    const QString path = ResolveFile(file, m_settings);
    if (path == QLatin1String(SOUND_FILE_MUTE))
        return true;
    // From here on m_file holds the resolved path, which is the one StartPlay names in its error
    // text.
    m_file = path;
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("The sound file \"%1\" is missing or is not a file.").arg(path);
        return false;
    }
    QString why;
    if (!m_clip.Open(path, &why)) {
        if (error)
            *error = QStringLiteral("The sound file \"%1\" cannot be played: %2").arg(path, why);
        return false;
    }
    return StartPlay(error);
}

bool CSoundPlayer::StartPlay(QString* error)
{
    const unsigned generation = ++m_generation;
    QString why;
    if (!m_clip.Play([this, generation] { OnPlayEnded(generation); }, &why)) {
        // A failed start leaves the player inactive and closed, so a later Stop returns at once.
        m_active = false;
        m_clip.Close();
        if (error)
            *error = QStringLiteral("The sound file \"%1\" cannot be played: %2").arg(m_file, why);
        return false;
    }
    m_active = true;
    return true;
}

bool CSoundPlayer::PlayAlert(const CSoundFlashInfo& info, const CTimerDefaults& defaults, QString* error)
{
    const int behaviour = info.EffectiveSoundBehaviour(defaults);
    const int count = behaviour == SOUND_UNTIL_ENDED ? -1 : info.EffectiveSoundTimes(defaults);
    const QString file = info.m_nUseDefaults ? QString::fromLatin1(SOUND_FILE_DEFAULT) : info.m_strSoundFile;
    return Play(file, count, error);
}

void CSoundPlayer::Stop()
{
    // The generation is bumped even when nothing plays, so any end notice still pending is
    // dropped.
    ++m_generation;
    if (!m_active && !m_clip.IsOpen())
        return;
    m_clip.Stop();
    m_clip.Close();
    m_active = false;
}

void CSoundPlayer::OnPlayEnded(unsigned generation)
{
    if (generation != m_generation || !m_active)
        return;
    if (m_remaining < 0) {
        StartPlay(nullptr);
        return;
    }
    // Count 3 traced: the first end makes 2 and plays again, the second makes 1 and plays again,
    // the third makes 0 and stops, for three plays in all.
    --m_remaining;
    if (m_remaining > 0)
        StartPlay(nullptr);
    else
        Stop();
}
