/*
 * Edits the popup-notification settings: it reads them into members, shows them in the controls,
 * and writes them back only on a valid OK, so Cancel changes nothing. DoDataExchange moves values
 * both ways and records whether the seconds field held a whole number. UpdateControlStates and
 * OnOK both depend on that record. A 200 ms timer keeps the "Dismiss All" button enabled only
 * while the m_bubbleCount callback reports bubbles.
 */
#include "alerts/PopupSettingsDlg.h"

#include "alerts/DialogHelp.h"
#include "shell/AppSettings.h"
#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

// The group box is given the id -1 because no code looks it up.
constexpr int IDC_STATIC = -1;
constexpr const char* kEnterInteger = "Enter an integer.";

const DialogTemplate kPopupTemplate{
    "Popup Notification Settings",
    270,
    200,
    {
        {DialogItem::Picture, IDC_POPUP_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_POPUP_HEADER, "", 35, 7, 228, 72},
        {DialogItem::GroupBox, IDC_STATIC, "", 7, 82, 256, 74},
        {DialogItem::CheckBox, IDC_POPUP_SHOW, "Show popup notifications", 14, 92, 200, 10, WS_TABSTOP},
        {DialogItem::RadioButton, IDC_POPUP_FOREVER, "Display notifications forever, until dismissed.", 24, 108, 230,
         10, WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_POPUP_DELAY, "Automatically hide notifications after a delay of:", 24, 122, 230,
         10},
        {DialogItem::EditText, IDC_POPUP_SECONDS, "", 36, 136, 40, 12, ES_NUMBER},
        {DialogItem::UpDown, IDC_POPUP_SPIN, "", 76, 136, 10, 12,
         UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS},
        {DialogItem::LText, IDC_POPUP_SECONDS_LABEL, "seconds.", 90, 138, 60, 8},
        {DialogItem::PushButton, IDC_POPUP_DISMISS_ALL, "Dismiss All Current Notifications", 7, 162, 140, 14},
        {DialogItem::DefPushButton, IDOK, "OK", 156, 180, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 213, 180, 50, 14},
    },
};

} // namespace

CPopupNotificationSettingsDlg::CPopupNotificationSettingsDlg(CAppSettings& settings, CWnd* parent)
    : CDialogEx(&kPopupTemplate, parent), m_settings(settings)
{
}

void CPopupNotificationSettingsDlg::DoDataExchange(bool save)
{
    DDX_Check(save, IDC_POPUP_SHOW, m_nShow);
    if (save) {
        // When the field holds no whole number, m_nSeconds keeps its earlier value and only
        // m_bSecondsValid records the failure.
        BOOL ok = FALSE;
        const int seconds = GetDlgItemInt(IDC_POPUP_SECONDS, &ok);
        m_bSecondsValid = ok != FALSE;
        if (m_bSecondsValid)
            m_nSeconds = seconds;
        // Any state other than "forever" checked is read as the delay choice.
        m_nDisplayChoice = IsDlgButtonChecked(IDC_POPUP_FOREVER) == BST_CHECKED ? 0 : 1;
    } else {
        SetDlgItemInt(IDC_POPUP_SECONDS, m_nSeconds);
        // The choice is an offset from IDC_POPUP_FOREVER. This holds because IDC_POPUP_DELAY is
        // the next id.
        CheckRadioButton(IDC_POPUP_FOREVER, IDC_POPUP_DELAY, IDC_POPUP_FOREVER + m_nDisplayChoice);
    }
}

BOOL CPopupNotificationSettingsDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_POPUP_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    SetDlgItemText(IDC_POPUP_HEADER,
                   QStringLiteral("A notification pops up whenever a timer is alerted.\n\n"
                                  "     Left-click a notification to dismiss it and activate the timer.\n"
                                  "     Right-click a notification to dismiss it without activating the timer.\n\n"
                                  "A maximum of %1 notifications can be displayed at once.")
                       .arg(kMaxBubbles));
    // The Dismiss All button is set from the callbacks at once instead of waiting for the first
    // timer tick.
    UpdateDismissButton();
    m_nShow = m_settings.showNotifications() ? 1 : 0;
    m_nSeconds = m_settings.showNotificationsDuration();
    m_nDisplayChoice = m_settings.showNotificationsForever() ? 0 : 1;
    // The values are pushed into the controls first. UpdateControlStates then reads them back, so
    // the seconds are valid at start.
    UpdateData(FALSE);
    UpdateControlStates();
    if (auto* edit = GetDlgItemAs<CEdit>(IDC_POPUP_SECONDS))
        edit->SetLimitText(5);
    if (auto* spin = GetDlgItemAs<CSpinButtonCtrl>(IDC_POPUP_SPIN))
        spin->SetRange32(0, kMaxSeconds);
    SetTimer(kIdleTimer, kIdleMs);
    return TRUE;
}

bool CPopupNotificationSettingsDlg::UpdateControlStates()
{
    const bool valid = TakeValues();
    const bool show = m_nShow != 0;
    // With popups off, the choice and its label are greyed. The seconds field is also greyed
    // unless the delay choice is taken.
    for (int id : {IDC_POPUP_FOREVER, IDC_POPUP_DELAY, IDC_POPUP_SECONDS_LABEL})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(show);
    if (CWnd* seconds = GetDlgItem(IDC_POPUP_SECONDS))
        seconds->EnableWindow(show && m_nDisplayChoice == 1);
    // Said once the states are right, so that the focus can go to the field.
    if (!valid)
        RefuseSeconds();
    return valid;
}

bool CPopupNotificationSettingsDlg::TakeValues()
{
    UpdateData(TRUE);
    return m_bSecondsValid;
}

void CPopupNotificationSettingsDlg::RefuseSeconds()
{
    AfxMessageBox(QString::fromLatin1(kEnterInteger), MB_ICONEXCLAMATION | MB_OK);
    if (CWnd* seconds = GetDlgItem(IDC_POPUP_SECONDS); seconds && seconds->IsWindowEnabled())
        seconds->SetFocus();
}

void CPopupNotificationSettingsDlg::UpdateDismissButton()
{
    // Without a count callback, or with a count of 0, the button stays disabled.
    if (CWnd* b = GetDlgItem(IDC_POPUP_DISMISS_ALL))
        b->EnableWindow(m_bubbleCount && m_bubbleCount() > 0);
}

void CPopupNotificationSettingsDlg::OnOK()
{
    // An invalid seconds field keeps the dialog open and writes no setting.
    if (!TakeValues()) {
        RefuseSeconds();
        return;
    }
    m_settings.setShowNotifications(m_nShow != 0);
    m_settings.setShowNotificationsDuration(m_nSeconds);
    m_settings.setShowNotificationsForever(m_nDisplayChoice == 0);
    EndDialog(IDOK);
}

BOOL CPopupNotificationSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_POPUP_SHOW:
        case IDC_POPUP_FOREVER:
        case IDC_POPUP_DELAY: UpdateControlStates(); return TRUE;
        case IDC_POPUP_DISMISS_ALL:
            // After the callback runs, the button is refreshed from the bubble count.
            if (m_dismissAll)
                m_dismissAll();
            UpdateDismissButton();
            return TRUE;
        default: break;
        }
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

void CPopupNotificationSettingsDlg::OnTimer(UINT_PTR id)
{
    // Other timer ids go to the base dialog.
    if (id == kIdleTimer)
        UpdateDismissButton();
    else
        CDialogEx::OnTimer(id);
}

BOOL CPopupNotificationSettingsDlg::PreTranslateMessage(MSG* msg)
{
    if (RouteF1ToHelp(this, msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CPopupNotificationSettingsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Shows this dialog's own help page.
    if (msg == WM_COMMANDHELP) {
        ShowDialogHelp(IDD_POPUP_SETTINGS);
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
