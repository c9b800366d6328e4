#pragma once
// The alert settings dialog: how one timer, one count-down step or (in its
// defaults mode) the program's defaults alert: the defaults or custom
// settings, the sound and how often it plays, how the window flashes and
// whether a question pops up. Sounds can be tried out with a player of the
// dialog's own.
#include "platform/system/Dialog.h"
#include "timers/SoundPlayer.h"

#include <QStringList>

class CAppSettings;
class CSoundFlashInfo;

enum : int {
    IDD_ALERT_SETTINGS = 464,
    IDC_ALERT_SOUND_LIST = 1027,
    IDC_ALERT_BROWSE = 1024,
    IDC_ALERT_FLASH_CUSTOM = 1124,
    IDC_ALERT_FLASH_COUNT = 1125,
    IDC_ALERT_FLASH_SPIN = 1126,
    IDC_ALERT_FLASH_WHILE_SOUND = 1123,
    IDC_ALERT_FLASH_UNTIL = 1128,
    IDC_ALERT_FLASH_LABEL = 1127,
    IDC_ALERT_SOUND_COUNT = 1036,
    IDC_ALERT_SOUND_SPIN = 1035,
    IDC_ALERT_SOUND_CUSTOM = 1040,
    IDC_ALERT_SOUND_UNTIL = 1041,
    IDC_ALERT_TITLE = 1042,
    IDC_ALERT_USE_DEFAULTS = 1044,
    IDC_ALERT_USE_CUSTOM = 1045,
    IDC_ALERT_EDIT_DEFAULTS = 1046,
    IDC_ALERT_TIMES_LABEL = 1047,
    IDC_ALERT_SOUND_LABEL = 1049,
    IDC_ALERT_POPUP = 1086,
    IDC_ALERT_NOTICE = 1088,
    IDC_ALERT_HEADING = 1089,
    IDC_ALERT_GROUP = 1090,
    IDC_ALERT_PLAY = 1113,
    IDC_ALERT_STOP = 1114,
};

class CAlarmSoundSettingsDlg : public CDialogEx {
    Q_OBJECT

public:
    // `settings`: the settings object whose recent sound files the list
    // offers (the application's).
    CAlarmSoundSettingsDlg(CWnd* parent, CAppSettings& settings);
    ~CAlarmSoundSettingsDlg() override;

    // Opens the dialog in its defaults mode: the defaults of `settings`,
    // which OK writes back.
    static INT_PTR EditDefaults(CWnd* parent, CAppSettings& settings);

    // Normal mode: fill from and build a timer's or step's settings.
    void SetFrom(const CSoundFlashInfo& info);
    CSoundFlashInfo Result() const;

    // Values exchanged with the controls.
    QString m_strTitle;
    QString m_strSoundFile;
    int m_nSoundBeh = 0;
    int m_nSoundTimes = 0;
    int m_nFlashBeh = 0;
    int m_nFlashTimes = 0;
    int m_nDefaultsChoice = 0; // 0 the defaults, 1 custom settings
    int m_nPopUp = 0;
    bool m_bDefaultsMode = false;
    QString m_strCaption; // the window's caption; set from the mode when empty

    // The sound list: data texts in list order.
    const QStringList& SoundData() const { return m_soundData; }
    bool IsPreviewPlaying() const { return m_bPlaying; }
    bool CustomEnabled() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void FillSoundList(const QString& select);
    // Normal mode with "Use default notification settings" chosen.
    bool DefaultsChosen() const;
    // The sound, flash and pop-up controls show the defaults as they stand
    // when those are chosen, else the dialog's own values.
    void ShowAlertValues();
    void SelectShownSound();
    // The sound and flash behaviours and counts and the pop-up box.
    struct AlertValues {
        int soundTimes = 0, soundBeh = 0, flashTimes = 0, flashBeh = 0, popUp = 0;
    };
    AlertValues DefaultValues() const;
    void TakeOwnValues();
    void TakeDefaultsAsOwnValues();
    // Both counts hold whole numbers; else "Enter an integer." and the focus
    // to the count that does not.
    bool CountsAreNumbers();
    void UpdateEnabling();
    void ShowPreviewState();
    void PlacePreviewButtons();
    void ApplyDefaultsLayout();
    void StopPreview();

    CSoundPlayer m_player;
    CAppSettings& m_settings;
    QStringList m_soundData;
    bool m_bPlaying = false;
    bool m_bShowingDefaults = false; // the controls show the defaults, not the own values
    bool m_bOwnValuesCustom = false; // the own values are custom settings, not a stale copy of defaults
};
