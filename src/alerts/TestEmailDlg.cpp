/*
 * Builds the test e-mail dialog from an in-code item template and keeps its "Send" button enabled
 * only while the recipient field holds text. OnInitDialog sets the icon and picture, then sets the
 * button's first state; OnCommand updates it again on each change to the recipient edit.
 * DoDataExchange moves the recipient, message and subject between the fields and the three public
 * strings. F1 and WM_COMMANDHELP both open the dialog's help topic.
 */
#include "alerts/TestEmailDlg.h"

#include "alerts/DialogHelp.h"
#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

constexpr int IDC_STATIC = -1;

const DialogTemplate kTestEmailTemplate{
    "Dialog",
    260,
    176,
    {
        {DialogItem::Picture, IDC_TEST_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_STATIC, "Send a test email using your account settings:", 35, 12, 218, 8},
        {DialogItem::LText, IDC_STATIC, "Recipient's Email:", 7, 36, 64, 8},
        {DialogItem::EditText, IDC_TEST_RECIPIENT, "", 74, 34, 179, 12, ES_AUTOHSCROLL},
        {DialogItem::LText, IDC_STATIC, "Subject:", 7, 54, 64, 8},
        {DialogItem::EditText, IDC_TEST_SUBJECT, "", 74, 52, 179, 12, ES_AUTOHSCROLL},
        {DialogItem::LText, IDC_STATIC, "Message:", 7, 72, 64, 8},
        {DialogItem::MultiLineText, IDC_TEST_MESSAGE, "", 74, 70, 179, 78, ES_WANTRETURN | WS_VSCROLL},
        {DialogItem::DefPushButton, IDOK, "Send", 146, 155, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 203, 155, 50, 14},
    },
};

} // namespace

CTestEmailDlg::CTestEmailDlg(CWnd* parent) : CDialogEx(&kTestEmailTemplate, parent) {}

void CTestEmailDlg::DoDataExchange(bool save)
{
    DDX_Text(save, IDC_TEST_RECIPIENT, m_strRecipient);
    DDX_Text(save, IDC_TEST_MESSAGE, m_strMessage);
    DDX_Text(save, IDC_TEST_SUBJECT, m_strSubject);
}

BOOL CTestEmailDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_TEST_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    // Runs after the base initialisation, so the button's first state matches whatever text the
    // recipient field holds before the user types.
    UpdateSendButton();
    return TRUE;
}

void CTestEmailDlg::UpdateSendButton()
{
    if (CWnd* send = GetDlgItem(IDOK))
        send->EnableWindow(!GetDlgItemText(IDC_TEST_RECIPIENT).isEmpty());
}

BOOL CTestEmailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only change notices from the recipient edit are taken here; every other command goes on to
    // the base class.
    if (LOWORD(wParam) == IDC_TEST_RECIPIENT && HIWORD(wParam) == EN_CHANGE) {
        UpdateSendButton();
        // Returning TRUE marks the notice as handled, so the base OnCommand never sees it.
        return TRUE;
    }
    return CDialogEx::OnCommand(wParam, lParam);
}

BOOL CTestEmailDlg::PreTranslateMessage(MSG* msg)
{
    if (RouteF1ToHelp(this, msg))
        return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CTestEmailDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        ShowDialogHelp(IDD_TEST_EMAIL);
        // Returning 1 tells the sender that the help request was handled.
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
