#pragma once
// The alert settings of a timer or of one count-down step: whether the alert
// follows the program-wide defaults, which sound to play and how often, how
// the window flashes and whether the timer asks the user to view it.
#include <QString>

class CControlFile;
struct CTimerDefaults;

// Flash behaviours.
enum FlashBehaviour : int {
    FLASH_UNTIL_ENDED = 0,  // "Until clicked with mouse button"
    FLASH_WHILE_SOUND = 1,  // "While sound is playing"
    FLASH_CUSTOM_TIMES = 2, // "Custom number of times:"
};
// Sound behaviours.
enum SoundBehaviour : int {
    SOUND_UNTIL_ENDED = 0,
    SOUND_CUSTOM_TIMES = 1,
};

inline constexpr char SOUND_FILE_DEFAULT[] = "<default>";
inline constexpr char SOUND_FILE_MUTE[] = "<mute>";
// The editors' range of the flash and sound repeat counts.
inline constexpr int ALERT_TIMES_MAX = 99999999;

// Record keys of the saved form.
enum : int {
    KEY_ALERT_USE_DEFAULTS = 1300,
    KEY_ALERT_SOUND_FILE = 1301,
    KEY_ALERT_SOUND_BEH = 1302,
    KEY_ALERT_SOUND_TIMES = 1303,
    KEY_ALERT_FLASH_BEH = 1304,
    KEY_ALERT_FLASH_TIMES = 1305,
    KEY_ALERT_SHOW_DIALOG = 1306,
};

class CSoundFlashInfo {
public:
    // Use defaults, "<default>", the rest from the built-in timer defaults.
    CSoundFlashInfo();
    explicit CSoundFlashInfo(const CTimerDefaults& defaults);
    virtual ~CSoundFlashInfo() = default;
    CSoundFlashInfo(const CSoundFlashInfo&) = default;
    CSoundFlashInfo& operator=(const CSoundFlashInfo&) = default;
    bool operator==(const CSoundFlashInfo& o) const;
    bool operator!=(const CSoundFlashInfo& o) const { return !(*this == o); }

    // True when all seven records were written, false at the first failure.
    virtual bool SaveRecords(CControlFile& file) const;
    // True when all seven were read; false at the first missing one (the fields
    // read so far keep their new values). Repeat counts are held within the
    // editors' range, so a damaged file never asks for endless repeats.
    virtual bool LoadRecords(CControlFile& file);

    // The values an alert uses: the given timer defaults' when use defaults
    // is set.
    int EffectiveFlashBehaviour(const CTimerDefaults& defaults) const;
    int EffectiveFlashTimes(const CTimerDefaults& defaults) const;
    int EffectiveSoundBehaviour(const CTimerDefaults& defaults) const;
    int EffectiveSoundTimes(const CTimerDefaults& defaults) const;
    bool EffectiveShowDialog(const CTimerDefaults& defaults) const;

    int m_nFlashTimes = 5;
    int m_nSoundTimes = 1;
    QString m_strSoundFile;
    int m_nUseDefaults = 1;
    int m_nFlashBeh = 0;
    int m_nSoundBeh = 0;
    int m_nShowDialogBox = 0;
};

// A repeat count held within 0..ALERT_TIMES_MAX.
int ClampAlertTimes(int n);
