/*
 * Edits how an alert behaves, in two modes: a normal mode for one timer's or step's
 * CSoundFlashInfo, and a defaults mode, opened through EditDefaults, that writes the defaults kept
 * in CAppSettings when OK is pressed. In normal mode the caller fills the members with SetFrom,
 * runs the dialog and reads Result after OK; DoDataExchange moves values between the members and
 * the controls. While "Use default notification settings" is chosen, the controls show the current
 * defaults greyed and the dialog's own values wait in the members (m_bShowingDefaults), so
 * switching back brings them back. The sound list keeps display names in the combo box and the
 * matching paths or marker texts in m_soundData at the same indexes. A CSoundPlayer previews the
 * chosen sound, and a polling timer swaps the Play and Stop buttons.
 */
#include "timers/AlarmSoundSettingsDlg.h"

#include "foundation/KestrumMessages.h"
#include "platform/system/ComboBox.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/PlatformControls.h"
#include "platform/system/UiServices.h"
#include "shell/AppSettings.h"
#include "shell/DefaultSound.h"
#include "shell/DialogArt.h"
#include "core/SoundFlashInfo.h"

#include <QPointer>

namespace {

// ApplyDefaultsLayout skips template items with this id, as it skips OK and Cancel, when it moves
// controls.
constexpr int IDC_STATIC = -1;
// The help topic that WindowProc opens on WM_COMMANDHELP.
constexpr uint32_t kAlertHelpId = 0x201D0;
// The id of the preview poll timer; OnTimer passes any other id on to the base class.
constexpr UINT_PTR kPreviewPoll = 1;
// The most characters either count edit accepts from typing; it is applied through SetLimitText in
// OnInitDialog.
constexpr int kCountChars = 8;

// The items are listed in z-order, and each UpDown follows its count edit so that UDS_AUTOBUDDY
// attaches it to that edit. WS_GROUP starts each radio group. The defaults, View/Modify and
// group-box items form one group with "Use custom settings", which is why PreTranslateMessage
// handles the arrow keys for the two choices.
const DialogTemplate kAlertTemplate{
    "Alert Settings",
    256,
    242,
    {
        {DialogItem::LText, IDC_ALERT_HEADING, "", 7, 7, 242, 8},
        {DialogItem::EditText, IDC_ALERT_TITLE, "", 7, 17, 242, 14, ES_READONLY},
        {DialogItem::RadioButton, IDC_ALERT_USE_DEFAULTS, "Use default notification settings", 15, 38, 117, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::PushButton, IDC_ALERT_EDIT_DEFAULTS, "View/Modify Defaults...", 133, 36, 91, 14},
        {DialogItem::GroupBox, IDC_ALERT_GROUP, "   ", 7, 54, 242, 143},
        {DialogItem::RadioButton, IDC_ALERT_USE_CUSTOM, "Use custom settings:", 15, 53, 80, 10},
        {DialogItem::CheckBox, IDC_ALERT_POPUP, "Pop up dialog box when timer goes off", 16, 72, 139, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::LText, IDC_ALERT_SOUND_LABEL, "Alarm Sound:", 16, 92, 44, 8},
        {DialogItem::ComboBox, IDC_ALERT_SOUND_LIST, "", 90, 90, 79, 68, WS_VSCROLL},
        {DialogItem::PushButton, IDC_ALERT_PLAY, "Play", 172, 90, 15, 14},
        {DialogItem::PushButton, IDC_ALERT_STOP, "Stop", 171, 103, 15, 14},
        {DialogItem::PushButton, IDC_ALERT_BROWSE, "Browse...", 190, 90, 50, 14},
        {DialogItem::LText, IDC_ALERT_TIMES_LABEL, "Times to Play Sound:", 16, 116, 68, 8},
        {DialogItem::RadioButton, IDC_ALERT_SOUND_UNTIL, "Until clicked with mouse button", 90, 115, 150, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_ALERT_SOUND_CUSTOM, "Custom number of times:", 90, 129, 92, 10},
        {DialogItem::EditText, IDC_ALERT_SOUND_COUNT, "", 186, 127, 54, 14, ES_NUMBER | WS_GROUP},
        {DialogItem::UpDown, IDC_ALERT_SOUND_SPIN, "", 229, 132, 11, 14,
         UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS},
        {DialogItem::LText, IDC_ALERT_FLASH_LABEL, "Times to Flash:", 16, 151, 49, 8},
        {DialogItem::RadioButton, IDC_ALERT_FLASH_UNTIL, "Until clicked with mouse button", 90, 149, 114, 10,
         WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_ALERT_FLASH_WHILE_SOUND, "While sound is playing", 90, 163, 86, 10},
        {DialogItem::RadioButton, IDC_ALERT_FLASH_CUSTOM, "Custom number of times:", 90, 177, 96, 10},
        {DialogItem::EditText, IDC_ALERT_FLASH_COUNT, "", 186, 175, 54, 14, ES_NUMBER | WS_GROUP},
        {DialogItem::UpDown, IDC_ALERT_FLASH_SPIN, "", 228, 183, 11, 14,
         UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS},
        {DialogItem::CText, IDC_ALERT_NOTICE, "Changes will take effect the next time this step goes off.", 7, 205, 242,
         8},
        {DialogItem::DefPushButton, IDOK, "OK", 145, 221, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 199, 221, 50, 14},
    },
};

// Controls that only custom settings (or the defaults mode) enable.
const int kCustomControls[] = {
    IDC_ALERT_POPUP,       IDC_ALERT_SOUND_LABEL, IDC_ALERT_SOUND_LIST,        IDC_ALERT_PLAY,
    IDC_ALERT_BROWSE,      IDC_ALERT_TIMES_LABEL, IDC_ALERT_SOUND_UNTIL,       IDC_ALERT_SOUND_CUSTOM,
    IDC_ALERT_FLASH_LABEL, IDC_ALERT_FLASH_UNTIL, IDC_ALERT_FLASH_WHILE_SOUND, IDC_ALERT_FLASH_CUSTOM};
// Hidden in the defaults mode.
const int kNormalOnly[] = {IDC_ALERT_TITLE, IDC_ALERT_USE_DEFAULTS, IDC_ALERT_EDIT_DEFAULTS, IDC_ALERT_USE_CUSTOM,
                           IDC_ALERT_GROUP, IDC_ALERT_NOTICE,       IDC_ALERT_HEADING};

// Returns the text after the last backslash or forward slash, whichever comes later; lastIndexOf
// gives -1 when a separator is absent. For example "C:\snd\bell.wav" gives "bell.wav", and
// "bell.wav" is returned whole.
QString FileNamePart(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

// The preview player and the dialog share the same settings object, which the caller must keep
// alive for the dialog's lifetime.
CAlarmSoundSettingsDlg::CAlarmSoundSettingsDlg(CWnd* parent, CAppSettings& settings)
    : CDialogEx(&kAlertTemplate, parent), m_player(settings), m_settings(settings)
{
}

// Stops any preview so that no sound keeps playing after the dialog is gone.
CAlarmSoundSettingsDlg::~CAlarmSoundSettingsDlg() { m_player.Stop(); }

// The flag must be set before DoModal, because OnInitDialog reads it to choose the reduced layout.
// The own values start from the settings, and the default sound file is added to the recent list
// so that FillSoundList finds it and selects it. The caller gets DoModal's result; OnOK has
// already written the settings when that result is IDOK.
INT_PTR CAlarmSoundSettingsDlg::EditDefaults(CWnd* parent, CAppSettings& settings)
{
    CAlarmSoundSettingsDlg dlg(parent, settings);
    dlg.m_bDefaultsMode = true;
    dlg.TakeDefaultsAsOwnValues();
    dlg.m_strSoundFile = settings.defSoundFile();
    settings.AddRecentSoundFile(settings.defSoundFile());
    return dlg.DoModal();
}

void CAlarmSoundSettingsDlg::SetFrom(const CSoundFlashInfo& info)
{
    // The list offers the recent files: the settings' own sound leads them,
    // so that it is shown chosen (and kept on OK) rather than lost.
    m_settings.AddRecentSoundFile(info.m_strSoundFile);
    // A nonzero m_nUseDefaults becomes choice 0, the defaults radio; Result maps it back.
    m_nDefaultsChoice = info.m_nUseDefaults ? 0 : 1;
    m_strSoundFile = info.m_strSoundFile;
    m_nSoundBeh = info.m_nSoundBeh;
    m_nSoundTimes = info.m_nSoundTimes;
    m_nFlashBeh = info.m_nFlashBeh;
    m_nFlashTimes = info.m_nFlashTimes;
    m_nPopUp = info.m_nShowDialogBox;
}

// Meant to be read after OK. UpdateData in OnOK has copied the controls into the members by then,
// unless the defaults were on show, in which case the own values stay as they were. Only the two
// counts are clamped, through ClampAlertTimes.
CSoundFlashInfo CAlarmSoundSettingsDlg::Result() const
{
    CSoundFlashInfo info;
    info.m_nUseDefaults = m_nDefaultsChoice == 0 ? 1 : 0;
    info.m_strSoundFile = m_strSoundFile;
    info.m_nSoundBeh = m_nSoundBeh;
    info.m_nSoundTimes = ClampAlertTimes(m_nSoundTimes);
    info.m_nFlashBeh = m_nFlashBeh;
    info.m_nFlashTimes = ClampAlertTimes(m_nFlashTimes);
    info.m_nShowDialogBox = m_nPopUp;
    return info;
}

// In defaults mode there is no defaults-or-custom choice, so the controls are always enabled.
// Otherwise the answer follows the radio button, so it is only meaningful once the window exists.
bool CAlarmSoundSettingsDlg::CustomEnabled() const
{
    return m_bDefaultsMode || IsDlgButtonChecked(IDC_ALERT_USE_CUSTOM) == BST_CHECKED;
}

void CAlarmSoundSettingsDlg::DoDataExchange(bool save)
{
    DDX_Text(save, IDC_ALERT_TITLE, m_strTitle);
    if (save) {
        // Choice 1 when the custom radio is checked, else 0. An unchecked pair therefore counts as
        // "defaults".
        m_nDefaultsChoice = IsDlgButtonChecked(IDC_ALERT_USE_CUSTOM) == BST_CHECKED ? 1 : 0;
        // While the defaults are shown the dialog's own values stay as they were.
        if (!m_bShowingDefaults)
            TakeOwnValues();
    } else {
        CheckDlgButton(IDC_ALERT_USE_DEFAULTS, m_nDefaultsChoice == 0);
        CheckDlgButton(IDC_ALERT_USE_CUSTOM, m_nDefaultsChoice == 1);
        // Runs before FillSoundList during OnInitDialog; the sound selection it attempts is left
        // to FillSoundList at that point.
        ShowAlertValues();
    }
}

bool CAlarmSoundSettingsDlg::DefaultsChosen() const
{
    // Always false in defaults mode, where the two radios are hidden.
    return !m_bDefaultsMode && IsDlgButtonChecked(IDC_ALERT_USE_DEFAULTS) == BST_CHECKED;
}

// Reads the controls into the own values. The sound behaviour is 1 for custom and 0 otherwise. The
// flash behaviour falls back to FLASH_UNTIL_ENDED when neither the custom radio nor the
// while-sound radio is checked.
void CAlarmSoundSettingsDlg::TakeOwnValues()
{
    DDX_Text(true, IDC_ALERT_SOUND_COUNT, m_nSoundTimes);
    DDX_Text(true, IDC_ALERT_FLASH_COUNT, m_nFlashTimes);
    DDX_Check(true, IDC_ALERT_POPUP, m_nPopUp);
    m_nSoundBeh = IsDlgButtonChecked(IDC_ALERT_SOUND_CUSTOM) == BST_CHECKED ? 1 : 0;
    m_nFlashBeh = IsDlgButtonChecked(IDC_ALERT_FLASH_CUSTOM) == BST_CHECKED        ? FLASH_CUSTOM_TIMES
                  : IsDlgButtonChecked(IDC_ALERT_FLASH_WHILE_SOUND) == BST_CHECKED ? FLASH_WHILE_SOUND
                                                                                   : FLASH_UNTIL_ENDED;
}

// Read fresh from the settings on each call, so defaults changed through the nested EditDefaults
// show the next time ShowAlertValues runs. The pop-up flag becomes 0 or 1.
CAlarmSoundSettingsDlg::AlertValues CAlarmSoundSettingsDlg::DefaultValues() const
{
    return {m_settings.soundTimes(), m_settings.soundBeh(), m_settings.flashTimes(), m_settings.flashBeh(),
            m_settings.showDialogBox() ? 1 : 0};
}

// Gives the own values a starting point: the whole defaults mode uses it, and so does a switch to
// custom settings while the own values are still only a copy of the defaults.
void CAlarmSoundSettingsDlg::TakeDefaultsAsOwnValues()
{
    const AlertValues d = DefaultValues();
    m_nSoundTimes = d.soundTimes;
    m_nSoundBeh = d.soundBeh;
    m_nFlashTimes = d.flashTimes;
    m_nFlashBeh = d.flashBeh;
    m_nPopUp = d.popUp;
}

void CAlarmSoundSettingsDlg::ShowAlertValues()
{
    // "Use default notification settings" shows, greyed, the defaults an
    // alert follows now; the dialog's own values wait behind them.
    m_bShowingDefaults = DefaultsChosen();
    // Only the copy `v` goes to the controls; the own members are never changed here.
    AlertValues v = m_bShowingDefaults ? DefaultValues()
                                       : AlertValues{m_nSoundTimes, m_nSoundBeh, m_nFlashTimes, m_nFlashBeh, m_nPopUp};
    DDX_Text(false, IDC_ALERT_SOUND_COUNT, v.soundTimes);
    DDX_Text(false, IDC_ALERT_FLASH_COUNT, v.flashTimes);
    DDX_Check(false, IDC_ALERT_POPUP, v.popUp);
    CheckDlgButton(IDC_ALERT_SOUND_UNTIL, v.soundBeh == 0);
    CheckDlgButton(IDC_ALERT_SOUND_CUSTOM, v.soundBeh == 1);
    CheckDlgButton(IDC_ALERT_FLASH_UNTIL, v.flashBeh == FLASH_UNTIL_ENDED);
    CheckDlgButton(IDC_ALERT_FLASH_WHILE_SOUND, v.flashBeh == FLASH_WHILE_SOUND);
    CheckDlgButton(IDC_ALERT_FLASH_CUSTOM, v.flashBeh == FLASH_CUSTOM_TIMES);
    SelectShownSound();
}

// Selects the entry for what the controls currently show. That is the default-sound marker while
// defaults are on show, else the own sound; a value that is not listed falls back to the "No
// Sound" entry. It does nothing while m_soundData is still empty, before the first FillSoundList.
void CAlarmSoundSettingsDlg::SelectShownSound()
{
    auto* list = GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST);
    if (!list || m_soundData.isEmpty())
        return;
    const QString shown = m_bShowingDefaults ? QString::fromLatin1(SOUND_FILE_DEFAULT) : m_strSoundFile;
    int index = m_soundData.indexOf(shown);
    if (index < 0)
        index = m_soundData.indexOf(QString::fromLatin1(SOUND_FILE_MUTE));
    list->SetCurSel(index);
}

BOOL CAlarmSoundSettingsDlg::OnInitDialog()
{
    setWindowIcon(DialogWindowIcon());
    // A timer that follows the defaults has no custom values of its own yet.
    m_bOwnValuesCustom = m_bDefaultsMode || m_nDefaultsChoice == 1;
    for (int id : {IDC_ALERT_SOUND_COUNT, IDC_ALERT_FLASH_COUNT})
        if (auto* e = GetDlgItemAs<CEdit>(id))
            e->SetLimitText(kCountChars);
    // Sets the radios and the shown values before the list exists; FillSoundList, below, then
    // selects the sound.
    DoDataExchange(false);
    for (int id : {IDC_ALERT_SOUND_SPIN, IDC_ALERT_FLASH_SPIN})
        if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(id))
            spin->SetRange32(0, 999999990);
    // Besides filling the list, this turns m_strSoundFile into a listed entry: an unknown path
    // becomes the mute marker.
    FillSoundList(m_strSoundFile);
    if (m_bDefaultsMode) {
        // Must come before PlacePreviewButtons, which measures the list and Browse button where
        // this layout has moved them.
        ApplyDefaultsLayout();
    } else {
        SetWindowText(m_strCaption.isEmpty() ? QStringLiteral("Alert Settings") : m_strCaption);
        SetDlgItemText(IDC_ALERT_HEADING, QStringLiteral("Alert settings for:"));
    }
    UpdateEnabling();
    PlacePreviewButtons();
    // With no preview running, ShowPreviewState shows Play and hides Stop, which share one
    // position.
    m_bPlaying = false;
    ShowPreviewState();
    return TRUE;
}

// Hides the controls used only in normal mode, then shifts every remaining template control 14 px
// left and 102 px up. OK and Cancel go 14 px below the lowest shifted control and 27 px left, and
// the window shrinks to match.
void CAlarmSoundSettingsDlg::ApplyDefaultsLayout()
{
    for (int id : kNormalOnly)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_ALERT_HEADING, QStringLiteral("Default alert settings:"));
    int lowest = 0;
    for (const DialogItem& item : kAlertTemplate.items) {
        if (item.id == IDOK || item.id == IDCANCEL || item.id == IDC_STATIC)
            continue;
        if (std::find(std::begin(kNormalOnly), std::end(kNormalOnly), item.id) != std::end(kNormalOnly))
            continue;
        CWnd* c = GetDlgItem(item.id);
        if (!c)
            continue;
        // GetWindowRect gives screen coordinates; MoveWindow needs the dialog's client
        // coordinates.
        CRect r = c->GetWindowRect();
        ScreenToClient(&r);
        r.OffsetRect(-14, -102);
        c->MoveWindow(r);
        // The lowest bottom edge of the shifted controls decides where the buttons go.
        lowest = std::max(lowest, int(r.bottom));
    }
    int moveUp = 0;
    for (int id : {IDOK, IDCANCEL})
        if (CWnd* c = GetDlgItem(id)) {
            CRect r = c->GetWindowRect();
            ScreenToClient(&r);
            const int top = lowest + 14;
            // How far the buttons rose. For example, a top of 400 with `lowest` at 280 puts them
            // at 294, so moveUp is 106 and the window loses 106 px of height. Both buttons share a
            // row, so the last value serves.
            moveUp = int(r.top) - top;
            r.OffsetRect(-27, top - r.top);
            c->MoveWindow(r);
        }
    const CRect w = GetWindowRect();
    SetWindowPos(nullptr, 0, 0, w.Width() - 27, w.Height() - moveUp, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(QStringLiteral("Default Alert Settings"));
}

// The list order is "Default Sound", "No Sound", then the recent files in the order
// GetRecentSoundFiles returns them. m_soundData holds marker or path texts at the same indexes.
// For example, recent {a.wav, b.wav} gives data [default, mute, a.wav, b.wav].
void CAlarmSoundSettingsDlg::FillSoundList(const QString& select)
{
    auto* list = GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST);
    if (!list)
        return;
    if (m_bDefaultsMode)
        m_settings.AddRecentSoundFile(m_settings.defSoundFile());
    list->ResetContent();
    m_soundData.clear();
    QStringList recent;
    m_settings.GetRecentSoundFiles(recent);
    // Most recent first; the fixed entries above them.
    for (const QString& path : recent) {
        list->InsertString(-1, FileNamePart(path));
        m_soundData.push_back(path);
    }
    // Both fixed entries go in at index 0 and are prepended to the data in the same order, so the
    // list and m_soundData stay index for index and "Default Sound" ends first.
    list->InsertString(0, QStringLiteral("No Sound"));
    m_soundData.prepend(QString::fromLatin1(SOUND_FILE_MUTE));
    // For the defaults themselves "Default Sound" is the program's own sound.
    list->InsertString(0, QStringLiteral("Default Sound"));
    m_soundData.prepend(QString::fromLatin1(SOUND_FILE_DEFAULT));
    int index = m_soundData.indexOf(select);
    if (index < 0)
        index = m_soundData.indexOf(QString::fromLatin1(SOUND_FILE_MUTE));
    // The mute entry is always present, so `index` is valid here and m_strSoundFile becomes
    // exactly the selected entry's data.
    m_strSoundFile = m_soundData.value(index);
    SelectShownSound();
}

// The count edits need both the custom settings and their own "custom number of times" radio; Stop
// is enabled separately because it is not in kCustomControls.
void CAlarmSoundSettingsDlg::UpdateEnabling()
{
    const bool on = CustomEnabled();
    for (int id : kCustomControls)
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(on);
    if (CWnd* c = GetDlgItem(IDC_ALERT_STOP))
        c->EnableWindow(on);
    if (CWnd* c = GetDlgItem(IDC_ALERT_SOUND_COUNT))
        c->EnableWindow(on && IsDlgButtonChecked(IDC_ALERT_SOUND_CUSTOM) == BST_CHECKED);
    if (CWnd* c = GetDlgItem(IDC_ALERT_FLASH_COUNT))
        c->EnableWindow(on && IsDlgButtonChecked(IDC_ALERT_FLASH_CUSTOM) == BST_CHECKED);
}

// Narrows the list so that one button's width plus 11 px is left before Browse, and aligns it 1 px
// below Browse's top. Play and Stop are then stacked at the same spot, centred in that gap and on
// Browse's height. Example: Browse left 300 and a 20 px button give a list right edge of 269 and x
// = (269 + 300 − 20) / 2 = 274.
void CAlarmSoundSettingsDlg::PlacePreviewButtons()
{
    CWnd* list = GetDlgItem(IDC_ALERT_SOUND_LIST);
    CWnd* browse = GetDlgItem(IDC_ALERT_BROWSE);
    CWnd* play = GetDlgItem(IDC_ALERT_PLAY);
    CWnd* stop = GetDlgItem(IDC_ALERT_STOP);
    if (!list || !browse || !play || !stop)
        return;
    CRect b = browse->GetWindowRect(), l = list->GetWindowRect(), p = play->GetWindowRect();
    ScreenToClient(&b);
    ScreenToClient(&l);
    ScreenToClient(&p);
    const int right = int(b.left) - 11 - p.Width();
    l = CRect(l.left, b.top + 1, right, b.top + 1 + l.Height());
    list->MoveWindow(l);
    const int x = (int(l.right) + int(b.left) - p.Width()) / 2;
    const int y = int(b.top) + (b.Height() - p.Height()) / 2;
    play->MoveWindow(x, y, p.Width(), p.Height());
    stop->MoveWindow(x, y, p.Width(), p.Height());
}

void CAlarmSoundSettingsDlg::ShowPreviewState()
{
    CWnd* play = GetDlgItem(IDC_ALERT_PLAY);
    CWnd* stop = GetDlgItem(IDC_ALERT_STOP);
    if (!play || !stop)
        return;
    CWnd* focus = CWnd::GetFocus();
    // Hiding the focused button would lose the keyboard focus, so the focus moves to whichever of
    // the pair is now visible.
    const bool hadFocus = focus == play || focus == stop;
    play->ShowWindow(m_bPlaying ? SW_HIDE : SW_SHOW);
    stop->ShowWindow(m_bPlaying ? SW_SHOW : SW_HIDE);
    const bool on = CustomEnabled();
    play->EnableWindow(on);
    stop->EnableWindow(on);
    if (hadFocus)
        (m_bPlaying ? stop : play)->SetFocus();
}

void CAlarmSoundSettingsDlg::StopPreview()
{
    m_player.Stop();
    // The poll timer ends with the preview, so a later OnTimer cannot flip the buttons.
    KillTimer(kPreviewPoll);
    m_bPlaying = false;
}

BOOL CAlarmSoundSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_ALERT_USE_DEFAULTS:
    case IDC_ALERT_USE_CUSTOM: {
        // The base handler runs first so that the radio's new check state is in place before
        // DefaultsChosen reads it.
        const BOOL r = CDialogEx::OnCommand(wParam, lParam);
        // Acts only when what the controls should show changes. Leaving custom settings saves the
        // typed values. Returning while the own values are only a copy of the defaults loads the
        // current defaults into them instead. After any visit to custom settings the own values
        // count as custom, so later switches keep the user's edits.
        if (DefaultsChosen() != m_bShowingDefaults) {
            if (!m_bShowingDefaults) {
                TakeOwnValues(); // kept for a return to custom settings
            } else if (!m_bOwnValuesCustom) {
                TakeDefaultsAsOwnValues(); // custom settings start from what was shown
            }
            if (!DefaultsChosen())
                m_bOwnValuesCustom = true;
            ShowAlertValues();
        }
        UpdateEnabling();
        ShowPreviewState();
        return r;
    }
    case IDC_ALERT_SOUND_UNTIL:
    case IDC_ALERT_SOUND_CUSTOM:
    case IDC_ALERT_FLASH_UNTIL:
    case IDC_ALERT_FLASH_WHILE_SOUND:
    case IDC_ALERT_FLASH_CUSTOM: {
        const BOOL r = CDialogEx::OnCommand(wParam, lParam);
        UpdateEnabling();
        ShowPreviewState();
        return r;
    }
    case IDC_ALERT_SOUND_LIST:
        if (code == CBN_SELCHANGE)
            if (auto* list = GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST))
                m_strSoundFile = m_soundData.value(list->GetCurSel(), QString::fromLatin1(SOUND_FILE_MUTE));
        return TRUE;
    // Restarts the preview from the beginning. In defaults mode the "Default Sound" entry means
    // the program's own sound, so its path is looked up. Otherwise the stored text goes to the
    // player once, and the poll timer checks every 200 ms for the end of playback.
    case IDC_ALERT_PLAY:
        StopPreview();
        // Played once; "<mute>" plays nothing but still shows the stop button until Stop.
        if (m_bDefaultsMode && m_strSoundFile == QLatin1String(SOUND_FILE_DEFAULT)) {
            QString own;
            GetDefaultSoundFilePath(own);
            m_player.Play(own, 1);
        } else {
            m_player.Play(m_strSoundFile, 1);
        }
        m_bPlaying = true;
        SetTimer(kPreviewPoll, 200);
        ShowPreviewState();
        return TRUE;
    case IDC_ALERT_STOP:
        StopPreview();
        ShowPreviewState();
        return TRUE;
    // The file dialog opens at the current sound: the default marker is replaced by the file the
    // defaults play, and the mute marker by an empty name. A chosen file joins the recent list,
    // and the list is rebuilt with it selected.
    case IDC_ALERT_BROWSE: {
        QString start = m_strSoundFile;
        if (start == QLatin1String(SOUND_FILE_DEFAULT))
            start = DefaultSoundFilePlayed(m_settings);
        else if (start == QLatin1String(SOUND_FILE_MUTE))
            start.clear();
        CFileDialog dlg(TRUE, QStringLiteral("wav"), start, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                        QStringLiteral("Audio Files (*.mp3; *.aif; *.wav; *.wma)|*.mp3;*.aif;*.aiff;*.wma;*.wav|All "
                                       "Files (*.*)|*.*||"),
                        this);
        if (dlg.DoModal() == IDOK) {
            m_strSoundFile = dlg.GetPathName();
            m_settings.AddRecentSoundFile(m_strSoundFile);
            FillSoundList(m_strSoundFile.trimmed());
        }
        return TRUE;
    }
    case IDC_ALERT_EDIT_DEFAULTS: {
        // The nested dialog runs its own modal loop; the QPointer shows whether this dialog still
        // exists when that loop returns.
        const QPointer<CAlarmSoundSettingsDlg> self(this);
        if (EditDefaults(this, m_settings) != IDOK || !self)
            return TRUE;
        // The defaults shown greyed, and the recent sound files offered, are
        // those just chosen; the sound chosen here stays on offer. Custom
        // settings being chosen stay as the user left them.
        QStringList recent;
        m_settings.GetRecentSoundFiles(recent);
        // Editing the defaults can change the recent list, so the sound chosen here is added back
        // if it dropped out, before the list is rebuilt.
        if (!recent.contains(m_strSoundFile))
            m_settings.AddRecentSoundFile(m_strSoundFile);
        FillSoundList(m_strSoundFile);
        if (m_bShowingDefaults)
            ShowAlertValues();
        return TRUE;
    }
    default: return CDialogEx::OnCommand(wParam, lParam);
    }
}

BOOL CAlarmSoundSettingsDlg::PreTranslateMessage(MSG* msg)
{
    // "View/Modify Defaults..." and the group box stand between the two
    // choices in their group: the arrows go from one choice to the other, as
    // in any group of radio buttons, and choose it.
    const auto key = msg->wParam;
    if (msg->message == WM_KEYDOWN && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) {
        CWnd* focus = GetFocus();
        const int from = focus ? focus->GetDlgCtrlID() : 0;
        // Only the two choices, as direct children of this dialog, get this handling. The key is
        // consumed even when the other choice is hidden or disabled. Click sends the usual click
        // command, so OnCommand updates the shown values just as a mouse click would.
        if (focus && focus->GetParent() == this && (from == IDC_ALERT_USE_DEFAULTS || from == IDC_ALERT_USE_CUSTOM)) {
            auto* other = GetDlgItemAs<CButton>(from == IDC_ALERT_USE_DEFAULTS ? IDC_ALERT_USE_CUSTOM
                                                                               : IDC_ALERT_USE_DEFAULTS);
            if (other && other->IsWindowVisible() && other->IsWindowEnabled()) {
                other->SetFocus();
                if (other->GetCheck() != BST_CHECKED)
                    other->Click();
            }
            return TRUE;
        }
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CAlarmSoundSettingsDlg::OnTimer(UINT_PTR id)
{
    // Any timer other than the preview poll goes to the base class.
    if (id != kPreviewPoll)
        return CDialogEx::OnTimer(id);
    // The end of a real play brings the play button back; a silent preview
    // ("No Sound") waits for Stop.
    if (m_bPlaying && !m_player.IsPlaying() && m_strSoundFile != QLatin1String(SOUND_FILE_MUTE)) {
        KillTimer(kPreviewPoll);
        m_bPlaying = false;
        ShowPreviewState();
    }
}

// The first count that fails is the only one reported. GetDlgItemInt is called as unsigned, so
// empty text, a sign or other non-digit text fails. The focus goes to that count only if it is
// enabled.
bool CAlarmSoundSettingsDlg::CountsAreNumbers()
{
    // The defaults shown greyed are numbers already.
    if (m_bShowingDefaults)
        return true;
    for (int id : {IDC_ALERT_SOUND_COUNT, IDC_ALERT_FLASH_COUNT}) {
        BOOL ok = FALSE;
        GetDlgItemInt(id, &ok, FALSE);
        if (ok)
            continue;
        MessageBox(this, QStringLiteral("Enter an integer."), ApplicationCaption(), MB_ICONEXCLAMATION | MB_OK);
        if (CWnd* count = GetDlgItem(id); count && count->IsWindowEnabled())
            GotoDlgCtrl(count);
        return false;
    }
    return true;
}

void CAlarmSoundSettingsDlg::OnOK()
{
    // An emptied count is refused, not taken as 0 (no sound, no flash).
    if (!CountsAreNumbers())
        return;
    // UpdateData(TRUE) runs DoDataExchange(true), which copies the own values from the controls
    // unless the defaults are on show.
    if (!UpdateData(TRUE))
        return;
    StopPreview();
    if (m_bDefaultsMode) {
        m_settings.setDefSoundFile(m_strSoundFile);
        // Negative or too-large counts become ALERT_TIMES_MAX rather than 0; for example −5 is
        // stored as ALERT_TIMES_MAX. In normal mode nothing is written here, and the caller reads
        // Result.
        const auto clampDefault = [](int n) { return n < 0 || n > ALERT_TIMES_MAX ? ALERT_TIMES_MAX : n; };
        m_settings.setSoundTimes(clampDefault(m_nSoundTimes));
        m_settings.setFlashTimes(clampDefault(m_nFlashTimes));
        m_settings.setSoundBeh(m_nSoundBeh);
        m_settings.setFlashBeh(m_nFlashBeh);
        m_settings.setShowDialogBox(m_nPopUp != 0);
    }
    EndDialog(IDOK);
}

void CAlarmSoundSettingsDlg::OnDestroy()
{
    // Stops the player and its poll timer before the window goes.
    StopPreview();
    CDialogEx::OnDestroy();
}

LRESULT CAlarmSoundSettingsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        HelpTopics::ShowTopic(kAlertHelpId);
        return TRUE;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
