#include "shell/AppSettings.h"

#include <algorithm>

#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"

int g_nRovidizozoNotation;
int g_nSigDigits;
int g_nMultiAddLeft;
int g_nMultiAddRight;
QString g_strEmailTextSubject;
int g_n24HourFormat;
int g_nDateFormat;
int g_nHideFromTaskBar;
int g_nShowNotifications;
int g_nShowNotificationsDuration;
int g_nShowNotificationsForever;
COLORREF g_crDefaultIcon;
COLORREF g_crDefaultBackground;
int g_nAutoScrollHistory;
int g_nAutoScrollLaps;
int g_nUseMSDefault;
int g_nPreserveReplicateStatus;
int g_nReplicateCount;
int g_nLapInfoWidth;
int g_nLapInfoSortColumn;
int g_nLapInfoSortAscending;
int g_nLButtonWndType, g_nLButtonSubType;
int g_nRButtonWndType, g_nRButtonSubType;
int g_nFlashTimes;
int g_nSoundTimes;
int g_nFlashBeh;
int g_nSoundBeh;
int g_nShowDialogBox;
QString g_strDefSoundFile;
double g_dLatestVersion;
int g_nAskDownload;

namespace {

const QString kSection = QString::fromLatin1(SETTINGS_SECTION);

// The timers' defaults are these settings, read at each use.
CTimerDefaults SettingsTimerDefaults()
{
    return {g_nFlashTimes, g_nSoundTimes, g_nFlashBeh, g_nSoundBeh, g_nShowDialogBox, g_nUseMSDefault != 0};
}

// Time texts follow "DateFormat" and "24HourFormat".
CTimeTextSettings SettingsTimeText()
{
    return {g_nDateFormat, g_n24HourFormat != 0};
}

struct DefaultsAtStart {
    DefaultsAtStart()
    {
        ResetAppSettings();
        SetTimerDefaultsSource(&SettingsTimerDefaults);
        SetTimeTextSettingsSource(&SettingsTimeText);
    }
} g_defaultsAtStart;

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

int ReadInt(const char* name, int current)
{
    return Profile::GetInt(kSection, QString::fromLatin1(name), current);
}

void WriteInt(const char* name, int value)
{
    Profile::WriteInt(kSection, QString::fromLatin1(name), value);
}

// The window type and kind of a mouse command, or the defaults when the pair
// does not name a window the ribbon can add.
void CheckButtonPair(int& type, int& kind, int defType, int defKind)
{
    bool ok = false;
    if (type >= 1 && type <= 8) {
        if (type == 6 || type == 7)
            ok = kind >= 1 && kind <= 4;
        else
            ok = kind == 0;
    }
    if (!ok) {
        type = defType;
        kind = defKind;
    }
}

QString VersionText(double v)
{
    return QString::asprintf("%0.2f", v);
}

} // namespace

void ResetAppSettings()
{
    g_nRovidizozoNotation = 0;
    g_nSigDigits = 6;
    g_nMultiAddLeft = 1;
    g_nMultiAddRight = 1;
    g_strEmailTextSubject = QStringLiteral("Kestrum Notification");
    g_n24HourFormat = 0;
    g_nDateFormat = 3;
    g_nHideFromTaskBar = 0;
    g_nShowNotifications = 1;
    g_nShowNotificationsDuration = 12;
    g_nShowNotificationsForever = 0;
    g_crDefaultIcon = RGB(90, 90, 189);
    g_crDefaultBackground = RGB(0, 208, 99);
    g_nAutoScrollHistory = 1;
    g_nAutoScrollLaps = 1;
    g_nUseMSDefault = 1;
    g_nPreserveReplicateStatus = 1;
    g_nReplicateCount = 1;
    g_nLapInfoWidth = 220;
    g_nLapInfoSortColumn = 0;
    g_nLapInfoSortAscending = 1;
    g_nLButtonWndType = 7;
    g_nLButtonSubType = 2;
    g_nRButtonWndType = 7;
    g_nRButtonSubType = 3;
    g_nFlashTimes = 5;
    g_nSoundTimes = 1;
    g_nFlashBeh = 0;
    g_nSoundBeh = 0;
    g_nShowDialogBox = 0;
    g_strDefSoundFile.clear();
    g_dLatestVersion = PROGRAM_VERSION;
    g_nAskDownload = 0;
}

QString CleanEmailSubject(const QString& subject)
{
    QString s = subject;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

void GetDefaultSoundFilePath(QString& out)
{
    out = KnownFolders::ProgramDataFolder() + QStringLiteral("/Sounds/Success.mp3");
}

void SetDefaultSoundFile(const QString& path)
{
    g_strDefSoundFile = path.trimmed();
    if (g_strDefSoundFile.isEmpty())
        GetDefaultSoundFilePath(g_strDefSoundFile);
}

void LoadAppSettings()
{
    g_strEmailTextSubject =
        CleanEmailSubject(Profile::GetString(kSection, QStringLiteral("EmailTextSubject"), g_strEmailTextSubject));

    g_nFlashTimes = Clamp(ReadInt("FlashTimes", g_nFlashTimes), 0, 99999999);
    g_nSoundTimes = Clamp(ReadInt("SoundTimes", g_nSoundTimes), 0, 99999999);
    g_nFlashBeh = Clamp(ReadInt("FlashBeh", g_nFlashBeh), 0, 2);
    g_nSoundBeh = Clamp(ReadInt("SoundBeh", g_nSoundBeh), 0, 1);
    g_nShowDialogBox = ReadInt("ShowDialogBox", g_nShowDialogBox);
    SetDefaultSoundFile(Profile::GetString(kSection, QStringLiteral("DefSoundFile"), g_strDefSoundFile));

    g_nLButtonWndType = ReadInt("LButtonWndType", 7);
    g_nLButtonSubType = ReadInt("LButtonSubType", 2);
    g_nRButtonWndType = ReadInt("RButtonWndType", 7);
    g_nRButtonSubType = ReadInt("RButtonSubType", 3);
    CheckButtonPair(g_nLButtonWndType, g_nLButtonSubType, 7, 2);
    CheckButtonPair(g_nRButtonWndType, g_nRButtonSubType, 7, 3);

    g_nHideFromTaskBar = ReadInt("HideFromTaskBar", g_nHideFromTaskBar);
    g_nShowNotifications = ReadInt("ShowNotifications", g_nShowNotifications);
    g_nShowNotificationsDuration = Clamp(ReadInt("ShowNotificationsDuration", g_nShowNotificationsDuration), 0, 99999);
    g_nShowNotificationsForever = ReadInt("ShowNotificationsForever", g_nShowNotificationsForever);
    g_crDefaultIcon = static_cast<COLORREF>(ReadInt("DefaultIcon", static_cast<int>(g_crDefaultIcon)));
    g_crDefaultBackground = static_cast<COLORREF>(ReadInt("DefaultBackground", static_cast<int>(g_crDefaultBackground)));
    g_nAutoScrollHistory = ReadInt("AutoScrollHistory", g_nAutoScrollHistory);
    g_nAutoScrollLaps = ReadInt("AutoScrollLaps", g_nAutoScrollLaps);
    g_nUseMSDefault = ReadInt("UseMSDefault", g_nUseMSDefault);
    g_nPreserveReplicateStatus = ReadInt("PreserveReplicateStatus", g_nPreserveReplicateStatus);
    // The replicate dialog counts 0..99.
    g_nReplicateCount = std::clamp(ReadInt("ReplicateCount", g_nReplicateCount), 0, 99);
    g_nLapInfoWidth = ReadInt("LapInfoWidth", g_nLapInfoWidth);
    g_nLapInfoSortColumn = ReadInt("LapInfoSortColumn", g_nLapInfoSortColumn);
    g_nLapInfoSortAscending = ReadInt("LapInfoSortAscending", g_nLapInfoSortAscending);

    g_nRovidizozoNotation = ReadInt("RovidizozoNotation", g_nRovidizozoNotation);
    g_nSigDigits = Clamp(ReadInt("SigDigits", g_nSigDigits), 0, 25);
    g_n24HourFormat = ReadInt("24HourFormat", g_n24HourFormat);
    g_nDateFormat = ReadInt("DateFormat", g_nDateFormat);
    if (g_nDateFormat < 0 || g_nDateFormat > 3)
        g_nDateFormat = 3;
    g_nMultiAddLeft = Clamp(ReadInt("MultiAddLeft", g_nMultiAddLeft), 1, 100);
    g_nMultiAddRight = Clamp(ReadInt("MultiAddRight", g_nMultiAddRight), 1, 100);

    // A text that is no number reads as 0.
    g_dLatestVersion = Profile::GetString(kSection, QStringLiteral("LatestVersion"), VersionText(g_dLatestVersion))
                           .trimmed()
                           .toDouble();
    g_nAskDownload = ReadInt("AskDownload", g_nAskDownload);
}

void SaveAppSettings()
{
    if (g_strDefSoundFile.isEmpty())
        GetDefaultSoundFilePath(g_strDefSoundFile);
    WriteInt("FlashTimes", g_nFlashTimes);
    WriteInt("SoundTimes", g_nSoundTimes);
    WriteInt("FlashBeh", g_nFlashBeh);
    WriteInt("SoundBeh", g_nSoundBeh);
    WriteInt("ShowDialogBox", g_nShowDialogBox);
    Profile::WriteString(kSection, QStringLiteral("DefSoundFile"), g_strDefSoundFile);
    WriteInt("LButtonWndType", g_nLButtonWndType);
    WriteInt("LButtonSubType", g_nLButtonSubType);
    WriteInt("RButtonWndType", g_nRButtonWndType);
    WriteInt("RButtonSubType", g_nRButtonSubType);
    WriteInt("RovidizozoNotation", g_nRovidizozoNotation);
    WriteInt("SigDigits", g_nSigDigits);
    WriteInt("24HourFormat", g_n24HourFormat);
    WriteInt("DateFormat", g_nDateFormat);
    WriteInt("HideFromTaskBar", g_nHideFromTaskBar);
    WriteInt("ShowNotifications", g_nShowNotifications);
    WriteInt("ShowNotificationsDuration", g_nShowNotificationsDuration);
    WriteInt("ShowNotificationsForever", g_nShowNotificationsForever);
    WriteInt("DefaultIcon", static_cast<int>(g_crDefaultIcon));
    WriteInt("DefaultBackground", static_cast<int>(g_crDefaultBackground));
    WriteInt("AutoScrollHistory", g_nAutoScrollHistory);
    WriteInt("AutoScrollLaps", g_nAutoScrollLaps);
    WriteInt("UseMSDefault", g_nUseMSDefault);
    WriteInt("PreserveReplicateStatus", g_nPreserveReplicateStatus);
    WriteInt("ReplicateCount", g_nReplicateCount);
    WriteInt("LapInfoWidth", g_nLapInfoWidth);
    WriteInt("LapInfoSortColumn", g_nLapInfoSortColumn);
    WriteInt("LapInfoSortAscending", g_nLapInfoSortAscending);
    WriteInt("MultiAddLeft", g_nMultiAddLeft);
    WriteInt("MultiAddRight", g_nMultiAddRight);
    WriteInt("FirstLoad", 0);
    Profile::WriteString(kSection, QStringLiteral("EmailTextSubject"), CleanEmailSubject(g_strEmailTextSubject));
    Profile::Flush();
}

void SaveVersionSettings()
{
    Profile::WriteString(kSection, QStringLiteral("LatestVersion"), VersionText(g_dLatestVersion));
    WriteInt("AskDownload", g_nAskDownload);
    Profile::Flush();
}

CAppSettings::CAppSettings()
{
    m_hub.SetEvents({WM_FORMAT_CHANGED, WM_FORMAT_CHANGED});
    SetHPAFormatSettings(this);
}

CAppSettings::~CAppSettings()
{
    SetHPAFormatSettings(nullptr);
}

void CAppSettings::AddRecentSoundFile(const QString& path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || p == QLatin1String("<mute>") || p == QLatin1String("<default>"))
        return;
    m_recentSoundFiles.removeOne(p);
    m_recentSoundFiles.prepend(p);
    while (m_recentSoundFiles.size() > m_nMaxRecentSoundFiles)
        m_recentSoundFiles.removeLast();
}

void CAppSettings::GetRecentSoundFiles(QStringList& out) const
{
    out = m_recentSoundFiles;
}
