/*
 * Holds the program's settings in memory, reads them from the profile section and writes them
 * back. Reset puts back the compiled-in values. Load reads each key with the current value as its
 * default and passes it through the same clamps and checks the setters use. Save and SaveVersion
 * write the values and flush. Only the number-format and date-format setters go through Change,
 * which tells a real change to the hub. The free functions turn the stored sound choice into a
 * path to play, and the recent-sound list keeps the most recent paths first.
 */
#include "shell/AppSettings.h"
#include "shell/DefaultSound.h"
#include "shell/WndFactory.h"

#include <algorithm>

#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"

#include <QFileInfo>

namespace {

// Every read and write below goes to this one section, built once from SETTINGS_SECTION.
const QString kSection = QString::fromLatin1(SETTINGS_SECTION);

// The current value is passed as the profile default, so a missing key leaves the member as it
// was.
int ReadInt(const char* name, int current) { return Profile::GetInt(kSection, QString::fromLatin1(name), current); }

// Any non-zero stored number reads as true; a flag is written as 0 or 1 because a bool converts
// that way through WriteInt.
bool ReadFlag(const char* name, bool current) { return ReadInt(name, current ? 1 : 0) != 0; }

void WriteInt(const char* name, int value) { Profile::WriteInt(kSection, QString::fromLatin1(name), value); }

// The window type and kind of a mouse command, or the defaults when the pair
// does not name a window the ribbon can add.
void CheckButtonPair(int& type, int& kind, int defType, int defKind)
{
    // A pair the factory rejects is replaced as a whole, so a valid type is never left with
    // another type's kind.
    if (!WndFactory::IsValidTypeAndKind(type, kind)) {
        type = defType;
        kind = defKind;
    }
}

// A stored date format; an unknown one is day first.
DateFormat KnownDateFormat(int format)
{
    // Works by the enum's numeric order: only values from DATE_MONTH_DAY_YEAR to DATE_DAY_FIRST,
    // both included, are kept.
    return format >= DATE_MONTH_DAY_YEAR && format <= DATE_DAY_FIRST ? DateFormat(format) : DATE_DAY_FIRST;
}

QString VersionText(double v) { return QString::asprintf("%0.2f", v); }

} // namespace

QString CleanEmailSubject(const QString& subject)
{
    QString s = subject;
    // Every CR and every LF is removed, not only the ones at the ends, so "a\r\nb" becomes "ab".
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

void GetDefaultSoundFilePath(QString& out)
{
    // The path is rebuilt from the program data folder at each call.
    out = KnownFolders::ProgramDataFolder() + QStringLiteral("/Sounds/Success.mp3");
}

CAppSettings::CAppSettings()
{
    // Both hub events are registered with the same message, WM_FORMAT_CHANGED; Change broadcasts
    // only event numbers below this count. Reset runs after the hub is set up and leaves it alone.
    m_hub.SetEvents({WM_FORMAT_CHANGED, WM_FORMAT_CHANGED});
    Reset();
}

CAppSettings::~CAppSettings() = default;

// Plain assignments with no clamps or broadcasts, so it does not tell listeners about values it
// changes.
void CAppSettings::Reset()
{
    m_rovidizozoNotation = false;
    m_sigDigits = 6;
    m_multiAddLeft = 1;
    m_multiAddRight = 1;
    m_emailTextSubject = QString::fromLatin1(DEFAULT_EMAIL_SUBJECT);
    m_twentyFourHourFormat = false;
    m_dateFormat = DATE_DAY_FIRST;
    m_hideFromTaskBar = false;
    m_showNotifications = true;
    m_showNotificationsDuration = 12;
    m_showNotificationsForever = false;
    m_defaultIcon = DEFAULT_ICON_COLOUR;
    m_defaultBackground = RGB(0, 208, 99);
    m_autoScrollHistory = true;
    m_autoScrollLaps = true;
    m_useMSDefault = true;
    m_preserveReplicateStatus = true;
    m_replicateCount = 1;
    m_lapInfoWidth = 220;
    m_lapInfoSortColumn = 0;
    m_lapInfoSortAscending = true;
    m_lButtonWndType = WT_TIMER;
    m_lButtonSubType = WK_COUNT_DOWN;
    m_rButtonWndType = WT_TIMER;
    m_rButtonSubType = WK_ALARM;
    m_flashTimes = 5;
    m_soundTimes = 1;
    m_flashBeh = FLASH_UNTIL_ENDED;
    m_soundBeh = SOUND_UNTIL_ENDED;
    m_showDialogBox = false;
    m_defSoundFile = QString::fromLatin1(SOUND_FILE_DEFAULT);
    m_latestVersion = PROGRAM_VERSION;
    m_askDownload = false;
}

void CAppSettings::Load()
{
    // The setter strips CR and LF from a subject read from the profile too.
    setEmailTextSubject(Profile::GetString(kSection, QStringLiteral("EmailTextSubject"), m_emailTextSubject));

    setFlashTimes(ReadInt("FlashTimes", m_flashTimes));
    setSoundTimes(ReadInt("SoundTimes", m_soundTimes));
    setFlashBeh(ReadInt("FlashBeh", m_flashBeh));
    setSoundBeh(ReadInt("SoundBeh", m_soundBeh));
    m_showDialogBox = ReadFlag("ShowDialogBox", m_showDialogBox);
    // setDefSoundFile first maps an empty path, or the program's own sound path, to the default
    // marker. The check below then only looks at a real chosen path.
    setDefSoundFile(Profile::GetString(kSection, QStringLiteral("DefSoundFile"), m_defSoundFile));
    // A chosen sound that is gone (moved, or a build folder since removed)
    // gives way to the program's own.
    if (m_defSoundFile != QLatin1String(SOUND_FILE_DEFAULT) && m_defSoundFile != QLatin1String(SOUND_FILE_MUTE) &&
        !QFileInfo(m_defSoundFile).isFile())
        m_defSoundFile = QString::fromLatin1(SOUND_FILE_DEFAULT);

    // These four use fixed defaults rather than the current values, so a missing key always gives
    // the timer pairs. The pair check follows.
    m_lButtonWndType = ReadInt("LButtonWndType", WT_TIMER);
    m_lButtonSubType = ReadInt("LButtonSubType", WK_COUNT_DOWN);
    m_rButtonWndType = ReadInt("RButtonWndType", WT_TIMER);
    m_rButtonSubType = ReadInt("RButtonSubType", WK_ALARM);
    CheckButtonPair(m_lButtonWndType, m_lButtonSubType, WT_TIMER, WK_COUNT_DOWN);
    CheckButtonPair(m_rButtonWndType, m_rButtonSubType, WT_TIMER, WK_ALARM);

    m_hideFromTaskBar = ReadFlag("HideFromTaskBar", m_hideFromTaskBar);
    m_showNotifications = ReadFlag("ShowNotifications", m_showNotifications);
    setShowNotificationsDuration(ReadInt("ShowNotificationsDuration", m_showNotificationsDuration));
    m_showNotificationsForever = ReadFlag("ShowNotificationsForever", m_showNotificationsForever);
    // Colours go through int both ways, matching the casts in Save.
    m_defaultIcon = static_cast<COLORREF>(ReadInt("DefaultIcon", static_cast<int>(m_defaultIcon)));
    m_defaultBackground = static_cast<COLORREF>(ReadInt("DefaultBackground", static_cast<int>(m_defaultBackground)));
    m_autoScrollHistory = ReadFlag("AutoScrollHistory", m_autoScrollHistory);
    m_autoScrollLaps = ReadFlag("AutoScrollLaps", m_autoScrollLaps);
    m_useMSDefault = ReadFlag("UseMSDefault", m_useMSDefault);
    m_preserveReplicateStatus = ReadFlag("PreserveReplicateStatus", m_preserveReplicateStatus);
    setReplicateCount(ReadInt("ReplicateCount", m_replicateCount));
    m_lapInfoWidth = ReadInt("LapInfoWidth", m_lapInfoWidth);
    m_lapInfoSortColumn = ReadInt("LapInfoSortColumn", m_lapInfoSortColumn);
    m_lapInfoSortAscending = ReadFlag("LapInfoSortAscending", m_lapInfoSortAscending);

    // Loading announces nothing: the windows that show numbers and dates are
    // made after it.
    m_rovidizozoNotation = ReadFlag("RovidizozoNotation", m_rovidizozoNotation);
    // These members are set directly instead of through their setters, so no hub event is
    // broadcast during loading. The same clamp and date check still apply.
    m_sigDigits = std::clamp(ReadInt("SigDigits", m_sigDigits), 0, SIG_DIGITS_MAX);
    m_twentyFourHourFormat = ReadFlag("24HourFormat", m_twentyFourHourFormat);
    m_dateFormat = KnownDateFormat(ReadInt("DateFormat", m_dateFormat));
    // The setters clamp: a stored 0 or a negative count loads as 1.
    setMultiAddLeft(ReadInt("MultiAddLeft", m_multiAddLeft));
    setMultiAddRight(ReadInt("MultiAddRight", m_multiAddRight));

    // A text that is no number reads as 0.
    m_latestVersion = Profile::GetString(kSection, QStringLiteral("LatestVersion"), VersionText(m_latestVersion))
                          .trimmed()
                          .toDouble();
    m_askDownload = ReadFlag("AskDownload", m_askDownload);
}

void CAppSettings::Save()
{
    // Save writes no clamps of its own; it relies on the setters and Load having kept each value
    // in range.
    WriteInt("FlashTimes", m_flashTimes);
    WriteInt("SoundTimes", m_soundTimes);
    WriteInt("FlashBeh", m_flashBeh);
    WriteInt("SoundBeh", m_soundBeh);
    WriteInt("ShowDialogBox", m_showDialogBox);
    Profile::WriteString(kSection, QStringLiteral("DefSoundFile"), m_defSoundFile);
    // The mouse pairs are written as set, unchecked; an invalid pair is only replaced by
    // CheckButtonPair at the next Load.
    WriteInt("LButtonWndType", m_lButtonWndType);
    WriteInt("LButtonSubType", m_lButtonSubType);
    WriteInt("RButtonWndType", m_rButtonWndType);
    WriteInt("RButtonSubType", m_rButtonSubType);
    WriteInt("RovidizozoNotation", m_rovidizozoNotation);
    WriteInt("SigDigits", m_sigDigits);
    WriteInt("24HourFormat", m_twentyFourHourFormat);
    WriteInt("DateFormat", m_dateFormat);
    WriteInt("HideFromTaskBar", m_hideFromTaskBar);
    WriteInt("ShowNotifications", m_showNotifications);
    WriteInt("ShowNotificationsDuration", m_showNotificationsDuration);
    WriteInt("ShowNotificationsForever", m_showNotificationsForever);
    WriteInt("DefaultIcon", static_cast<int>(m_defaultIcon));
    WriteInt("DefaultBackground", static_cast<int>(m_defaultBackground));
    WriteInt("AutoScrollHistory", m_autoScrollHistory);
    WriteInt("AutoScrollLaps", m_autoScrollLaps);
    WriteInt("UseMSDefault", m_useMSDefault);
    WriteInt("PreserveReplicateStatus", m_preserveReplicateStatus);
    WriteInt("ReplicateCount", m_replicateCount);
    WriteInt("LapInfoWidth", m_lapInfoWidth);
    WriteInt("LapInfoSortColumn", m_lapInfoSortColumn);
    WriteInt("LapInfoSortAscending", m_lapInfoSortAscending);
    WriteInt("MultiAddLeft", m_multiAddLeft);
    WriteInt("MultiAddRight", m_multiAddRight);
    // Written as 0 at every save.
    WriteInt("FirstLoad", 0);
    Profile::WriteString(kSection, QStringLiteral("EmailTextSubject"), m_emailTextSubject);
    // Flush makes the writes reach the store before return; SaveVersion does the same for its two
    // keys.
    Profile::Flush();
}

void CAppSettings::SaveVersion()
{
    Profile::WriteString(kSection, QStringLiteral("LatestVersion"), VersionText(m_latestVersion));
    WriteInt("AskDownload", m_askDownload);
    Profile::Flush();
}

template <typename T>
void CAppSettings::Change(T& value, T to, unsigned event)
{
    // An equal value is neither assigned nor announced, so setting the same digits twice sends one
    // event at most.
    if (value == to)
        return;
    value = to;
    // An event number the hub was not given is not broadcast; the value is still changed.
    if (m_hub.GetEventCount() > event)
        m_hub.Broadcast(event, 0);
}

void CAppSettings::setRovidizozoNotation(bool on) { Change(m_rovidizozoNotation, on, SETTINGS_EVENT_NUMBER_FORMAT); }

void CAppSettings::setSigDigits(int digits)
{
    // Clamped before the compare: with 25 already stored, setSigDigits(30) becomes 25 and nothing
    // is broadcast.
    Change(m_sigDigits, std::clamp(digits, 0, SIG_DIGITS_MAX), SETTINGS_EVENT_NUMBER_FORMAT);
}

void CAppSettings::setDateFormat(int format)
{
    Change(m_dateFormat, KnownDateFormat(format), SETTINGS_EVENT_DATE_FORMAT);
}

void CAppSettings::setTwentyFourHourFormat(bool on) { Change(m_twentyFourHourFormat, on, SETTINGS_EVENT_DATE_FORMAT); }

// Only clamped, never broadcast: these counts have no hub event.
void CAppSettings::setMultiAddLeft(int count) { m_multiAddLeft = std::clamp(count, 1, MULTI_ADD_MAX); }

void CAppSettings::setMultiAddRight(int count) { m_multiAddRight = std::clamp(count, 1, MULTI_ADD_MAX); }

// No validation here; Load checks the pair against the factory.
void CAppSettings::setLButtonCommand(int wndType, int subType)
{
    m_lButtonWndType = wndType;
    m_lButtonSubType = subType;
}

void CAppSettings::setRButtonCommand(int wndType, int subType)
{
    m_rButtonWndType = wndType;
    m_rButtonSubType = subType;
}

void CAppSettings::setEmailTextSubject(const QString& subject) { m_emailTextSubject = CleanEmailSubject(subject); }

void CAppSettings::setShowNotificationsDuration(int seconds)
{
    m_showNotificationsDuration = std::clamp(seconds, 0, NOTIFICATION_SECONDS_MAX);
}

void CAppSettings::setReplicateCount(int count) { m_replicateCount = std::clamp(count, 0, REPLICATE_COUNT_MAX); }

void CAppSettings::setFlashTimes(int times) { m_flashTimes = std::clamp(times, 0, ALERT_TIMES_MAX); }

void CAppSettings::setSoundTimes(int times) { m_soundTimes = std::clamp(times, 0, ALERT_TIMES_MAX); }

void CAppSettings::setFlashBeh(int behaviour)
{
    // An out-of-range stored number becomes the nearest end of the enum range, FLASH_UNTIL_ENDED
    // or FLASH_CUSTOM_TIMES.
    m_flashBeh = FlashBehaviour(std::clamp(behaviour, int(FLASH_UNTIL_ENDED), int(FLASH_CUSTOM_TIMES)));
}

void CAppSettings::setSoundBeh(int behaviour)
{
    m_soundBeh = SoundBehaviour(std::clamp(behaviour, int(SOUND_UNTIL_ENDED), int(SOUND_CUSTOM_TIMES)));
}

void CAppSettings::setDefSoundFile(const QString& path)
{
    QString own;
    GetDefaultSoundFilePath(own);
    // Surrounding spaces are dropped before the compare, so the program's own path with a trailing
    // space still becomes the default marker.
    m_defSoundFile = path.trimmed();
    if (m_defSoundFile.isEmpty() || m_defSoundFile == own)
        m_defSoundFile = QString::fromLatin1(SOUND_FILE_DEFAULT);
}

QString DefaultSoundFilePlayed(const CAppSettings& settings)
{
    const QString& file = settings.defSoundFile();
    // The mute marker, or an existing file other than the default marker, is played as stored. The
    // default marker, and a chosen file that has since disappeared, both play the program's own
    // sound.
    if (file == QLatin1String(SOUND_FILE_MUTE) ||
        (file != QLatin1String(SOUND_FILE_DEFAULT) && QFileInfo(file).isFile()))
        return file;
    QString own;
    GetDefaultSoundFilePath(own);
    return own;
}

// Built from the current members at each call, so a time text made after a date-format change uses
// the new form.
CTimeTextSettings CAppSettings::GetTimeTextSettings() const { return {m_dateFormat, m_twentyFourHourFormat}; }

CTimerDefaults CAppSettings::GetTimerDefaults() const
{
    // The dialog flag goes out as 1 or 0.
    return {m_flashTimes, m_soundTimes, m_flashBeh, m_soundBeh, m_showDialogBox ? 1 : 0, m_useMSDefault};
}

void CAppSettings::AddRecentSoundFile(const QString& path)
{
    const QString p = path.trimmed();
    // Compares against the literal marker texts, after trimming.
    if (p.isEmpty() || p == QLatin1String("<mute>") || p == QLatin1String("<default>"))
        return;
    // An equal entry is removed before the prepend, so a path already in the list moves to the
    // head instead of appearing twice.
    m_recentSoundFiles.removeOne(p);
    m_recentSoundFiles.prepend(p);
    // With 8 entries, the limit, adding a new path makes 9 and drops the oldest, the last one.
    while (m_recentSoundFiles.size() > m_nMaxRecentSoundFiles)
        m_recentSoundFiles.removeLast();
}

void CAppSettings::GetRecentSoundFiles(QStringList& out) const { out = m_recentSoundFiles; }
