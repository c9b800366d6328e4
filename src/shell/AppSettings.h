#pragma once
// The application settings: the values of the profile section "Settings",
// held in process-wide variables named after their value names, read once at
// start-up (LoadAppSettings, with their clamps) and written back at exit
// (SaveAppSettings); and the settings object CAppSettings with its hub
// (event 0 number format changed, event 1 date and time format changed) and
// the recent sound files.
//
// A command that changes "SigDigits" or "RovidizozoNotation" broadcasts
// event 0 on the settings hub itself, one that changes "DateFormat" or
// "24HourFormat" event 1. User-interface thread only.
#include "core/HPAFormat.h"
#include "platform/system/Geometry.h"
#include "shell/NotifyHub.h"

#include <QString>
#include <QStringList>

inline constexpr char SETTINGS_SECTION[] = "Settings";
inline constexpr double PROGRAM_VERSION = 1.1;

// Events of the settings hub.
enum : unsigned { SETTINGS_EVENT_NUMBER_FORMAT = 0, SETTINGS_EVENT_DATE_FORMAT = 1 };

extern int g_nRovidizozoNotation;       // numbers in scientific notation
extern int g_nSigDigits;                // 0..25
extern int g_nMultiAddLeft;             // 1..100
extern int g_nMultiAddRight;            // 1..100
extern QString g_strEmailTextSubject;   // no CR or LF
extern int g_n24HourFormat;
extern int g_nDateFormat;               // 0 mm/dd/yyyy, 1 dd/mm/yyyy, 2 month first, 3 day first
extern int g_nHideFromTaskBar;
extern int g_nShowNotifications;
extern int g_nShowNotificationsDuration; // seconds, 0..99999
extern int g_nShowNotificationsForever;
extern COLORREF g_crDefaultIcon;
extern COLORREF g_crDefaultBackground;
extern int g_nAutoScrollHistory;
extern int g_nAutoScrollLaps;
extern int g_nUseMSDefault;
extern int g_nPreserveReplicateStatus;
extern int g_nReplicateCount;
extern int g_nLapInfoWidth;
extern int g_nLapInfoSortColumn;
extern int g_nLapInfoSortAscending;
extern int g_nLButtonWndType, g_nLButtonSubType; // left mouse command: 7, 2
extern int g_nRButtonWndType, g_nRButtonSubType; // right mouse command: 7, 3
extern int g_nFlashTimes;               // 0..99999999
extern int g_nSoundTimes;               // 0..99999999
extern int g_nFlashBeh;                 // 0..2
extern int g_nSoundBeh;                 // 0..1
extern int g_nShowDialogBox;
extern QString g_strDefSoundFile;
extern double g_dLatestVersion;
extern int g_nAskDownload;

// Resets every value to its compiled-in default.
void ResetAppSettings();
void LoadAppSettings();
void SaveAppSettings();
// "LatestVersion" as "%0.2f" and "AskDownload".
void SaveVersionSettings();

// <program data folder>/Sounds/Success.mp3.
void GetDefaultSoundFilePath(QString& out);
// Trims the path; empty becomes the default sound path.
void SetDefaultSoundFile(const QString& path);
// The subject as kept: CR and LF removed (it becomes a mail header).
QString CleanEmailSubject(const QString& subject);

// While it exists, the settings object is where number formatting finds
// "SigDigits" and "RovidizozoNotation".
class CAppSettings final : public IHPAFormatSettings {
public:
    CAppSettings();
    ~CAppSettings() override;
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    CNotifyHub& GetHub() { return m_hub; }

    // Trimmed; empty, "<mute>" and "<default>" are not recorded. An equal
    // entry moves to the head; beyond the maximum the oldest is dropped.
    void AddRecentSoundFile(const QString& path);
    void GetRecentSoundFiles(QStringList& out) const;

    int GetSigDigits() const override { return g_nSigDigits; }
    int GetNotation() const override { return g_nRovidizozoNotation; }

private:
    CNotifyHub m_hub;
    int m_nMaxRecentSoundFiles = 8;
    QStringList m_recentSoundFiles; // most recent first
};
