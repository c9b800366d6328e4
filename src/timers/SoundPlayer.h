#pragma once
// The alert sound of one owner (a timer window or the alert settings
// dialog's preview): one sound at a time, played a number of times in a row
// or until stopped.
//
// Playback is mixed on the audio thread of the sound service; this object
// lives on the user-interface thread and so does every call, including the
// end-of-play notice. Stop never waits for anything. Each playback gets a new
// generation number, so an end notice of a playback that was already stopped
// or replaced is dropped.
#include "platform/system/Sound.h"

#include <QString>

class CAppSettings;
class CSoundFlashInfo;
struct CTimerDefaults;

class CSoundPlayer {
public:
    // settings: those whose default sound file "<default>" stands for.
    explicit CSoundPlayer(const CAppSettings& settings);
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Stops what plays, then plays `file` `count` times (a negative count:
    // until Stop). "<default>" is the default sound file, "<mute>" and a
    // count of 0 play nothing. Returns true when it plays or had nothing to
    // play, false when the file cannot be played (not a regular file,
    // unreadable, not a sound); `error` then says why.
    bool Play(const QString& file, int count, QString* error = nullptr);
    // The sound an alert's settings describe.
    bool PlayAlert(const CSoundFlashInfo& info, const CTimerDefaults& defaults, QString* error = nullptr);
    void Stop();
    // A play ran to its end: play again while plays remain, else stop.
    void OnPlayEnded(unsigned generation);

    bool IsPlaying() const { return m_active; }
    QString File() const { return m_file; }
    QString Alias() const { return m_alias; }
    unsigned Generation() const { return m_generation; }

    // The file a sound name stands for: "<default>" becomes the default
    // sound file of `settings`; a missing "x.wav" becomes "x.mp3" when that
    // exists.
    static QString ResolveFile(const QString& file, const CAppSettings& settings);

private:
    bool StartPlay(QString* error);

    SoundClip m_clip;
    const CAppSettings& m_settings;
    QString m_alias;
    QString m_file;
    int m_remaining = 1;
    unsigned m_generation = 0;
    bool m_active = false;
};
