/*
 * Backs the e-mail account dialog, built from an in-code template: free helpers turn the stored
 * security type into a radio choice and back, read the typed port, normalise line ends and build
 * the test e-mail job. The dialog edits its own copies of the account: DoDataExchange moves them
 * between the controls and the members, and TakeValues stops OK or the test e-mail while the port
 * is out of range. A test e-mail takes the values on screen and goes straight to the send manager,
 * bypassing any sheet's queue. RunEmailAccountDialog fills the dialog, follows a password still
 * arriving from the keyring, and stores the result on OK.
 */
#include "alerts/EmailSettingsDlg.h"

#include "alerts/DialogHelp.h"
#include "alerts/EmailMan.h"
#include "core/EmailThread.h"
#include "core/Smtp.h"
#include "alerts/TestEmailDlg.h"
#include "shell/AppSettings.h"
#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

constexpr int IDC_STATIC = -1;
constexpr int kPortDigits = 5;
constexpr int kTestPriority = 3;

const DialogTemplate kEmailSettingsTemplate{
    "Email and Text Message Settings",
    300,
    262,
    {
        {DialogItem::Picture, IDC_EMAIL_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_STATIC,
         "In order to send email or text messages when a timer goes off you need an email account.  "
         "We suggest you set up a free account with a service such as Gmail to send these notifications.",
         35, 7, 258, 26},
        {DialogItem::CheckBox, IDC_EMAIL_DISABLE, "Disable all email and text message notifications", 35, 36, 258, 10,
         WS_TABSTOP},
        {DialogItem::GroupBox, IDC_STATIC, "Server Settings:", 7, 50, 286, 84},
        {DialogItem::LText, IDC_STATIC, "SMTP Server Name:", 14, 64, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_SERVER, "", 94, 62, 136, 12, ES_AUTOHSCROLL},
        {DialogItem::LText, IDC_STATIC, "Port Number:", 14, 82, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_PORT, "", 94, 80, 40, 12, ES_NUMBER},
        {DialogItem::LText, IDC_STATIC, "Security Type:", 14, 100, 78, 8},
        {DialogItem::RadioButton, IDC_EMAIL_TLS, "TLS", 94, 99, 36, 10, WS_GROUP | WS_TABSTOP},
        {DialogItem::RadioButton, IDC_EMAIL_SSL, "SSL", 132, 99, 36, 10},
        {DialogItem::RadioButton, IDC_EMAIL_NONE, "None", 170, 99, 40, 10},
        {DialogItem::PushButton, IDC_EMAIL_GMAIL, "Use Gmail", 236, 62, 50, 14},
        {DialogItem::PushButton, IDC_EMAIL_YAHOO, "Use Yahoo!", 236, 80, 50, 14},
        {DialogItem::PushButton, IDC_EMAIL_HOTMAIL, "Use Hotmail", 236, 98, 50, 14},
        {DialogItem::GroupBox, IDC_STATIC, "Account Settings:", 7, 138, 286, 94},
        {DialogItem::LText, IDC_STATIC, "Email Address:", 14, 152, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_ADDRESS, "", 94, 150, 192, 12, ES_AUTOHSCROLL},
        {DialogItem::LText, IDC_STATIC, "Password:", 14, 170, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_PASSWORD, "", 94, 168, 192, 12, ES_AUTOHSCROLL | ES_PASSWORD},
        {DialogItem::LText, IDC_STATIC, "Sender's Name:", 14, 188, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_SENDER, "", 94, 186, 192, 12, ES_AUTOHSCROLL},
        {DialogItem::LText, IDC_STATIC, "Email/Text Subject:", 14, 206, 78, 8},
        {DialogItem::EditText, IDC_EMAIL_SUBJECT, "", 94, 204, 192, 12, ES_AUTOHSCROLL},
        {DialogItem::PushButton, IDC_EMAIL_SEND_TEST, "Send Test Email...", 7, 241, 80, 14},
        {DialogItem::DefPushButton, IDOK, "OK", 186, 241, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 243, 241, 50, 14},
    },
};

const int kRadioIds[3] = {IDC_EMAIL_TLS, IDC_EMAIL_SSL, IDC_EMAIL_NONE};

} // namespace

// The radio buttons in kRadioIds' order: STARTTLS, TLS from the start, none.
int SecurityTypeToChoice(int securityType)
{
    // Any value other than the two TLS kinds falls through to choice 2 ("None").
    return securityType == CSmtp::SecurityStartTls ? 0 : securityType == CSmtp::SecurityTls ? 1 : 2;
}

int ChoiceToSecurityType(int choice)
{
    return choice == 0 ? CSmtp::SecurityStartTls : choice == 1 ? CSmtp::SecurityTls : CSmtp::SecurityNone;
}

// Reads digits only until the first non-digit, so "587abc" gives 587 and "" gives 0. It stops with
// -1 as soon as the value passes 65535, so "70000" is rejected at its fifth digit and a long run
// of digits cannot overflow.
int ParsePortText(const QString& text)
{
    const QString t = text.trimmed();
    qint64 value = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 65535)
            return -1;
    }
    return int(value);
}

// The order matters: CR LF is first folded to LF so it is not doubled, then lone CRs become LF,
// and only then does every LF become CR LF. "a\r\nb\rc\nd" becomes "a\r\nb\r\nc\r\nd".
QString NormaliseToCrLf(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return s;
}

// The job is returned unowned; the caller hands it to StartSend, as OnSendTestEmail does.
CEmailThread* BuildTestEmailJob(const CSmtpHostInfo& account, const QString& recipient, const QString& subject,
                                const QString& message)
{
    auto* job = new CEmailThread;
    job->LoadSettings(account, subject);
    job->m_priority = kTestPriority;
    job->m_body = NormaliseToCrLf(message);
    job->AddEmailRecipient(recipient);
    return job;
}

CEmailSettingsDlg::CEmailSettingsDlg(CWnd* parent) : CDialogEx(&kEmailSettingsTemplate, parent) {}

void CEmailSettingsDlg::SetAccount(const CSmtpHostInfo& info)
{
    m_strServer = info.m_server;
    m_nPort = info.m_port;
    m_nSecurityChoice = SecurityTypeToChoice(info.m_securityType);
    m_strEmail = info.m_email;
    m_strPassword = info.m_password;
    // The shown copy equals the password, so PasswordEdited is false until the user types or a
    // different password arrives.
    m_strPasswordShown = info.m_password;
    m_strSenderName = info.m_senderName;
    m_nDisable = info.m_disable;
    m_strTlsCaFile = info.m_tlsCaFile;
}

void CEmailSettingsDlg::ShowArrivedPassword(const QString& password)
{
    // Before the window exists, only the members change, and the password is replaced only if it
    // still matches the one last shown.
    if (!IsWindow()) {
        if (m_strPassword == m_strPasswordShown)
            m_strPassword = password;
        m_strPasswordShown = password;
        return;
    }
    // Text in the field that differs from what was last shown was typed by the user and is kept.
    // The shown copy still moves on, so PasswordEdited then compares against the arrived password.
    if (GetDlgItemText(IDC_EMAIL_PASSWORD) == m_strPasswordShown) {
        SetDlgItemText(IDC_EMAIL_PASSWORD, password);
        m_strPassword = password;
    }
    m_strPasswordShown = password;
}

CSmtpHostInfo CEmailSettingsDlg::GetAccount() const
{
    CSmtpHostInfo info;
    info.m_server = m_strServer;
    info.m_port = m_nPort;
    info.m_securityType = ChoiceToSecurityType(m_nSecurityChoice);
    info.m_email = m_strEmail;
    info.m_password = m_strPassword;
    info.m_senderName = m_strSenderName;
    info.m_disable = m_nDisable;
    info.m_tlsCaFile = m_strTlsCaFile;
    return info;
}

void CEmailSettingsDlg::DoDataExchange(bool save)
{
    DDX_Text(save, IDC_EMAIL_ADDRESS, m_strEmail);
    DDX_Text(save, IDC_EMAIL_PASSWORD, m_strPassword);
    DDX_Text(save, IDC_EMAIL_SENDER, m_strSenderName);
    DDX_Text(save, IDC_EMAIL_SERVER, m_strServer);
    DDX_Text(save, IDC_EMAIL_SUBJECT, m_strSubject);
    DDX_Check(save, IDC_EMAIL_DISABLE, m_nDisable);
    // Reading back: with no radio checked the choice stays 2 ("None"). An invalid port leaves
    // m_nPort at its previous value and only clears m_bPortValid, which TakeValues reports.
    if (save) {
        m_nSecurityChoice = 2;
        for (int i = 0; i < 3; ++i)
            if (IsDlgButtonChecked(kRadioIds[i]) == BST_CHECKED)
                m_nSecurityChoice = i;
        const int port = ParsePortText(GetDlgItemText(IDC_EMAIL_PORT));
        m_bPortValid = port >= 0;
        if (m_bPortValid)
            m_nPort = port;
    } else {
        // Writing out: exactly one radio is checked, the one matching m_nSecurityChoice.
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(kRadioIds[i], i == m_nSecurityChoice ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(IDC_EMAIL_PORT, QString::number(m_nPort));
    }
}

BOOL CEmailSettingsDlg::OnInitDialog()
{
    // Five characters on a digits-only field still allow up to 99999, so ParsePortText must catch
    // values above 65535.
    if (auto* port = GetDlgItemAs<CEdit>(IDC_EMAIL_PORT))
        port->SetLimitText(kPortDigits);
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_EMAIL_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    return TRUE;
}

bool CEmailSettingsDlg::TakeValues()
{
    UpdateData(TRUE);
    // Keeps the dialog open; OnOK and the test e-mail both stop here.
    if (!m_bPortValid) {
        AfxMessageBox(QString::fromLatin1(kPortRangeMessage), MB_ICONEXCLAMATION | MB_OK);
        if (CWnd* port = GetDlgItem(IDC_EMAIL_PORT))
            port->SetFocus();
        return false;
    }
    return true;
}

void CEmailSettingsDlg::ApplyPreset(int row)
{
    // Rows 0 to 2 are the three preset buttons in the order OnCommand maps them.
    if (row < 0 || row > 2)
        return;
    // Reading the controls first keeps what the user typed in the other fields when the preset is
    // written back.
    UpdateData(TRUE); // an out-of-range port is replaced by the preset anyway
    m_strServer = QString::fromLatin1(kSmtpPresets[row].server);
    m_nPort = kSmtpPresets[row].port;
    m_nSecurityChoice = SecurityTypeToChoice(kSmtpPresets[row].securityType);
    UpdateData(FALSE);
}

void CEmailSettingsDlg::OnSendTestEmail()
{
    if (!TakeValues())
        return;
    CTestEmailDlg test(this);
    // The recipient starts as the account's own address; the test dialog may change it.
    test.m_strRecipient = m_strEmail;
    if (test.DoModal() != IDOK)
        return;
    CEmailMan* man = m_pEmailMan;
    if (!man)
        return;
    // The account comes from the values on screen, not the stored ones, so unsaved settings can be
    // tried.
    CEmailThread* job = BuildTestEmailJob(GetAccount(), test.m_strRecipient, test.m_strSubject, test.m_strMessage);
    // The job skips every sheet queue, so it is counted here itself. The pending count covers send
    // threads not yet finished, and the true flag skips the account check.
    man->AddPending(1);
    man->NotifyQueueChanged();
    man->StartSend(job, true);
}

void CEmailSettingsDlg::OnOK()
{
    if (!TakeValues())
        return;
    EndDialog(IDOK);
}

BOOL CEmailSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only button clicks on the preset and test buttons are handled here; everything else goes to
    // the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_EMAIL_GMAIL: ApplyPreset(0); return TRUE;
        case IDC_EMAIL_YAHOO: ApplyPreset(1); return TRUE;
        case IDC_EMAIL_HOTMAIL: ApplyPreset(2); return TRUE;
        case IDC_EMAIL_SEND_TEST: OnSendTestEmail(); return TRUE;
        default: break;
        }
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CEmailSettingsDlg::PreTranslateMessage(MSG* msg)
{
    // F1 is turned into this dialog's help before normal processing.
    if (RouteF1ToHelp(this, msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CEmailSettingsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        ShowDialogHelp(IDD_EMAIL_SETTINGS);
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}

int RunEmailAccountDialog(CWnd* parent, CEmailSettings& settings, CAppSettings& appSettings, CEmailMan* emailMan)
{
    CEmailSettingsDlg dlg(parent);
    dlg.m_pEmailMan = emailMan;
    dlg.SetAccount(settings.HostInfo());
    // The subject is an application setting, not part of the account.
    dlg.m_strSubject = appSettings.emailTextSubject();
    // The dialog opens at once; a stored password still on its way from the
    // keyring is shown when it comes (and sent by a test e-mail from then on).
    settings.WhenPasswordRead(&dlg, [&dlg, &settings] { dlg.ShowArrivedPassword(settings.HostInfo().m_password); });
    const int result = int(dlg.DoModal());
    if (result == IDOK) {
        CSmtpHostInfo info = dlg.GetAccount();
        // A password the user did not touch is the stored one, even one still
        // to come: it is neither written again nor replaced.
        if (!dlg.PasswordEdited())
            info.m_password = settings.HostInfo().m_password;
        appSettings.setEmailTextSubject(dlg.m_strSubject);
        settings.SetHostInfo(info);
        // The subject is written with the account, not only when the program ends.
        appSettings.Save();
    }
    return result;
}
