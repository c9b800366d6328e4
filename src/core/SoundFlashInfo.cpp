/*
 * Keeps the alert settings of one entry (flash and sound behaviour and counts, sound file, whether
 * a dialog is shown) together with a flag that makes the program defaults apply instead. The
 * constructors seed every field from CTimerDefaults and set the flag. SaveRecords and LoadRecords
 * move the seven fields to and from a control file as typed, keyed records in the same order. The
 * Effective accessors choose between own values and the defaults passed in at call time. Counts
 * are held between 0 and ALERT_TIMES_MAX throughout, e.g. -3 becomes 0.
 */
#include "core/SoundFlashInfo.h"

#include "core/ControlFile.h"
#include "core/TimerDefaults.h"

#include <algorithm>

int ClampAlertTimes(int n) { return std::clamp(n, 0, ALERT_TIMES_MAX); }

// Delegates so that a default-built object starts from the default CTimerDefaults values.
CSoundFlashInfo::CSoundFlashInfo() : CSoundFlashInfo(CTimerDefaults{}) {}

CSoundFlashInfo::CSoundFlashInfo(const CTimerDefaults& defaults)
    : m_nFlashTimes(ClampAlertTimes(defaults.flashTimes)), m_nSoundTimes(ClampAlertTimes(defaults.soundTimes)),
      m_strSoundFile(QString::fromLatin1(SOUND_FILE_DEFAULT)), m_nUseDefaults(1), m_nFlashBeh(defaults.flashBehaviour),
      m_nSoundBeh(defaults.soundBehaviour), m_nShowDialogBox(defaults.showDialogBox)
{
}

bool CSoundFlashInfo::operator==(const CSoundFlashInfo& o) const
{
    return m_nFlashTimes == o.m_nFlashTimes && m_nSoundTimes == o.m_nSoundTimes && m_strSoundFile == o.m_strSoundFile &&
           m_nUseDefaults == o.m_nUseDefaults && m_nFlashBeh == o.m_nFlashBeh && m_nSoundBeh == o.m_nSoundBeh &&
           m_nShowDialogBox == o.m_nShowDialogBox;
}

bool CSoundFlashInfo::SaveRecords(CControlFile& file) const
{
    // The flag and the behaviour values are stored as one byte each, the counts as 32-bit
    // integers.
    const uint8_t useDefaults = uint8_t(m_nUseDefaults);
    const uint8_t soundBeh = uint8_t(m_nSoundBeh);
    const uint8_t flashBeh = uint8_t(m_nFlashBeh);
    const uint8_t showDialog = uint8_t(m_nShowDialogBox);
    const int32_t soundTimes = m_nSoundTimes;
    const int32_t flashTimes = m_nFlashTimes;
    // The && chain stops at the first record that cannot be added and returns false.
    return file.AddData(&useDefaults, CF_TYPE_BYTE, KEY_ALERT_USE_DEFAULTS) &&
           file.AddData(&m_strSoundFile, CF_TYPE_TEXT, KEY_ALERT_SOUND_FILE) &&
           file.AddData(&soundBeh, CF_TYPE_BYTE, KEY_ALERT_SOUND_BEH) &&
           file.AddData(&soundTimes, CF_TYPE_INT, KEY_ALERT_SOUND_TIMES) &&
           file.AddData(&flashBeh, CF_TYPE_BYTE, KEY_ALERT_FLASH_BEH) &&
           file.AddData(&flashTimes, CF_TYPE_INT, KEY_ALERT_FLASH_TIMES) &&
           file.AddData(&showDialog, CF_TYPE_BYTE, KEY_ALERT_SHOW_DIALOG);
}

bool CSoundFlashInfo::LoadRecords(CControlFile& file)
{
    uint8_t b = 0;
    int32_t n = 0;
    QString text;
    // Returns false on the first missing record; fields read before it keep their new values.
    if (!file.GetData(&b, CF_TYPE_BYTE, KEY_ALERT_USE_DEFAULTS))
        return false;
    m_nUseDefaults = b;
    if (!file.GetData(&text, CF_TYPE_TEXT, KEY_ALERT_SOUND_FILE))
        return false;
    m_strSoundFile = text;
    if (!file.GetData(&b, CF_TYPE_BYTE, KEY_ALERT_SOUND_BEH))
        return false;
    m_nSoundBeh = b;
    if (!file.GetData(&n, CF_TYPE_INT, KEY_ALERT_SOUND_TIMES))
        return false;
    // A stored count out of range is clamped when read, e.g. -5 is loaded as 0.
    m_nSoundTimes = ClampAlertTimes(n);
    if (!file.GetData(&b, CF_TYPE_BYTE, KEY_ALERT_FLASH_BEH))
        return false;
    m_nFlashBeh = b;
    if (!file.GetData(&n, CF_TYPE_INT, KEY_ALERT_FLASH_TIMES))
        return false;
    m_nFlashTimes = ClampAlertTimes(n);
    if (!file.GetData(&b, CF_TYPE_BYTE, KEY_ALERT_SHOW_DIALOG))
        return false;
    m_nShowDialogBox = b;
    return true;
}

int CSoundFlashInfo::EffectiveFlashBehaviour(const CTimerDefaults& defaults) const
{
    return m_nUseDefaults ? defaults.flashBehaviour : m_nFlashBeh;
}

int CSoundFlashInfo::EffectiveFlashTimes(const CTimerDefaults& defaults) const
{
    // Clamped on this side too, so a default count out of range is held within 0 to
    // ALERT_TIMES_MAX.
    return ClampAlertTimes(m_nUseDefaults ? defaults.flashTimes : m_nFlashTimes);
}

int CSoundFlashInfo::EffectiveSoundBehaviour(const CTimerDefaults& defaults) const
{
    return m_nUseDefaults ? defaults.soundBehaviour : m_nSoundBeh;
}

int CSoundFlashInfo::EffectiveSoundTimes(const CTimerDefaults& defaults) const
{
    return ClampAlertTimes(m_nUseDefaults ? defaults.soundTimes : m_nSoundTimes);
}

bool CSoundFlashInfo::EffectiveShowDialog(const CTimerDefaults& defaults) const
{
    // Any non-zero stored value means the dialog is shown.
    return (m_nUseDefaults ? defaults.showDialogBox : m_nShowDialogBox) != 0;
}
