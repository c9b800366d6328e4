#pragma once
// The application settings: the settings object CAppSettings holds the values
// of the profile section "Settings" (typed, each setter holding its value's
// range), reads them at start-up (Load, with their clamps) and writes them
// back at exit (Save); beside them its hub (event 0 number format changed,
// event 1 date and time format changed) and the recent sound files.
//
// The setters of "SigDigits" and "RovidizozoNotation" broadcast event 0 on
// the hub when the value changes, those of "DateFormat" and "24HourFormat"
// event 1; loading broadcasts nothing. The program owns one settings object
// and hands it down; number formatting, the time texts and the timers are
// handed it as the interfaces it implements and read it at each use.
// User-interface thread only.
#include "foundation/KestrumMessages.h"
#include "core/HPAFormat.h"
#include "core/SoundFlashInfo.h"
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"
#include "platform/system/Geometry.h"
#include "shell/NotifyHub.h"

#include <QString>
#include <QStringList>

inline constexpr char SETTINGS_SECTION[] = "Settings";
inline constexpr double PROGRAM_VERSION = 1.1;
inline constexpr char DEFAULT_EMAIL_SUBJECT[] = "Kestrum Notification";
inline constexpr COLORREF DEFAULT_ICON_COLOUR = RGB(90, 90, 189);

// Events of the settings hub: SettingsEvent (foundation/KestrumMessages.h).

// The ranges the setters hold.
inline constexpr int SIG_DIGITS_MAX = 25;
inline constexpr int MULTI_ADD_MAX = 100;
inline constexpr int NOTIFICATION_SECONDS_MAX = 99999;
inline constexpr int REPLICATE_COUNT_MAX = 99;

// <program data folder>/Sounds/Success.mp3.
void GetDefaultSoundFilePath(QString& out);
// The subject as kept: CR and LF removed (it becomes a mail header).
QString CleanEmailSubject(const QString& subject);

class CAppSettings final : public IHPAFormatSettings, public ITimeTextSettingsSource, public ITimerDefaultsSource {
public:
    CAppSettings(); // the compiled-in defaults
    ~CAppSettings() override;
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    // Every value back to its compiled-in default (the hub and the recent
    // sound files stay).
    void Reset();
    // Reads every value from the profile, the current one as default, then
    // the clamps; the mouse-button pairs default to 7, 2 and 7, 3.
    void Load();
    // Writes the values back ("LatestVersion" and "AskDownload" excepted) and
    // "FirstLoad" as 0.
    void Save();
    // "LatestVersion" as "%0.2f" and "AskDownload".
    void SaveVersion();

    CNotifyHub& GetHub() { return m_hub; }

    // Trimmed; empty, "<mute>" and "<default>" are not recorded. An equal
    // entry moves to the head; beyond the maximum the oldest is dropped.
    void AddRecentSoundFile(const QString& path);
    void GetRecentSoundFiles(QStringList& out) const;

    // Number format (event 0 on change).
    bool rovidizozoNotation() const { return m_rovidizozoNotation; }
    void setRovidizozoNotation(bool on);
    int sigDigits() const { return m_sigDigits; }
    void setSigDigits(int digits); // 0..SIG_DIGITS_MAX

    // Date and time format (event 1 on change).
    DateFormat dateFormat() const { return m_dateFormat; }
    void setDateFormat(int format); // outside the four forms: day first
    bool twentyFourHourFormat() const { return m_twentyFourHourFormat; }
    void setTwentyFourHourFormat(bool on);

    // Windows "Add Left" and "Add Right" add, 1..MULTI_ADD_MAX.
    int multiAddLeft() const { return m_multiAddLeft; }
    void setMultiAddLeft(int count);
    int multiAddRight() const { return m_multiAddRight; }
    void setMultiAddRight(int count);

    // The window type and kind the left and right mouse commands add (type 0:
    // do nothing, kept until the next start).
    int lButtonWndType() const { return m_lButtonWndType; }
    int lButtonSubType() const { return m_lButtonSubType; }
    void setLButtonCommand(int wndType, int subType);
    int rButtonWndType() const { return m_rButtonWndType; }
    int rButtonSubType() const { return m_rButtonSubType; }
    void setRButtonCommand(int wndType, int subType);

    // No CR or LF.
    const QString& emailTextSubject() const { return m_emailTextSubject; }
    void setEmailTextSubject(const QString& subject);

    bool hideFromTaskBar() const { return m_hideFromTaskBar; }
    void setHideFromTaskBar(bool on) { m_hideFromTaskBar = on; }

    // Notification bubbles.
    bool showNotifications() const { return m_showNotifications; }
    void setShowNotifications(bool on) { m_showNotifications = on; }
    int showNotificationsDuration() const { return m_showNotificationsDuration; }
    void setShowNotificationsDuration(int seconds); // 0..NOTIFICATION_SECONDS_MAX
    bool showNotificationsForever() const { return m_showNotificationsForever; }
    void setShowNotificationsForever(bool on) { m_showNotificationsForever = on; }

    COLORREF defaultIcon() const { return m_defaultIcon; }
    void setDefaultIcon(COLORREF colour) { m_defaultIcon = colour; }
    COLORREF defaultBackground() const { return m_defaultBackground; }
    void setDefaultBackground(COLORREF colour) { m_defaultBackground = colour; }

    bool autoScrollHistory() const { return m_autoScrollHistory; }
    void setAutoScrollHistory(bool on) { m_autoScrollHistory = on; }
    bool autoScrollLaps() const { return m_autoScrollLaps; }
    void setAutoScrollLaps(bool on) { m_autoScrollLaps = on; }

    // New timers show milliseconds.
    bool useMSDefault() const { return m_useMSDefault; }
    void setUseMSDefault(bool on) { m_useMSDefault = on; }

    // The replicate dialog's choices.
    bool preserveReplicateStatus() const { return m_preserveReplicateStatus; }
    void setPreserveReplicateStatus(bool on) { m_preserveReplicateStatus = on; }
    int replicateCount() const { return m_replicateCount; }
    void setReplicateCount(int count); // 0..REPLICATE_COUNT_MAX

    // The lap information list.
    int lapInfoWidth() const { return m_lapInfoWidth; }
    void setLapInfoWidth(int pixels) { m_lapInfoWidth = pixels; }
    int lapInfoSortColumn() const { return m_lapInfoSortColumn; }
    void setLapInfoSortColumn(int column) { m_lapInfoSortColumn = column; }
    bool lapInfoSortAscending() const { return m_lapInfoSortAscending; }
    void setLapInfoSortAscending(bool on) { m_lapInfoSortAscending = on; }

    // The default alert.
    int flashTimes() const { return m_flashTimes; }
    void setFlashTimes(int times); // 0..ALERT_TIMES_MAX
    int soundTimes() const { return m_soundTimes; }
    void setSoundTimes(int times); // 0..ALERT_TIMES_MAX
    FlashBehaviour flashBeh() const { return m_flashBeh; }
    void setFlashBeh(int behaviour); // held within the three behaviours
    SoundBehaviour soundBeh() const { return m_soundBeh; }
    void setSoundBeh(int behaviour); // held within the two behaviours
    bool showDialogBox() const { return m_showDialogBox; }
    void setShowDialogBox(bool on) { m_showDialogBox = on; }
    // Trimmed; empty and the path of the program's own sound become
    // "<default>" (DefaultSound.h).
    const QString& defSoundFile() const { return m_defSoundFile; }
    void setDefSoundFile(const QString& path);

    // The new-version notice.
    double latestVersion() const { return m_latestVersion; }
    void setLatestVersion(double version) { m_latestVersion = version; }
    bool askDownload() const { return m_askDownload; }
    void setAskDownload(bool on) { m_askDownload = on; }

    int GetSigDigits() const override { return m_sigDigits; }
    int GetNotation() const override { return m_rovidizozoNotation ? 1 : 0; }
    CTimeTextSettings GetTimeTextSettings() const override;
    CTimerDefaults GetTimerDefaults() const override;

private:
    // Sets the value; a change is told as the event on the hub.
    template <typename T>
    void Change(T& value, T to, unsigned event);

    CNotifyHub m_hub;
    int m_nMaxRecentSoundFiles = 8;
    QStringList m_recentSoundFiles; // most recent first

    bool m_rovidizozoNotation = false;
    int m_sigDigits = 6;
    int m_multiAddLeft = 1;
    int m_multiAddRight = 1;
    QString m_emailTextSubject;
    bool m_twentyFourHourFormat = false;
    DateFormat m_dateFormat = DATE_DAY_FIRST;
    bool m_hideFromTaskBar = false;
    bool m_showNotifications = true;
    int m_showNotificationsDuration = 12;
    bool m_showNotificationsForever = false;
    COLORREF m_defaultIcon = 0;
    COLORREF m_defaultBackground = 0;
    bool m_autoScrollHistory = true;
    bool m_autoScrollLaps = true;
    bool m_useMSDefault = true;
    bool m_preserveReplicateStatus = true;
    int m_replicateCount = 1;
    int m_lapInfoWidth = 220;
    int m_lapInfoSortColumn = 0;
    bool m_lapInfoSortAscending = true;
    int m_lButtonWndType = 7, m_lButtonSubType = 2;
    int m_rButtonWndType = 7, m_rButtonSubType = 3;
    int m_flashTimes = 5;
    int m_soundTimes = 1;
    FlashBehaviour m_flashBeh = FLASH_UNTIL_ENDED;
    SoundBehaviour m_soundBeh = SOUND_UNTIL_ENDED;
    bool m_showDialogBox = false;
    QString m_defSoundFile;
    double m_latestVersion = PROGRAM_VERSION;
    bool m_askDownload = false;
};
