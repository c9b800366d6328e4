/*
 * Builds the Resume Timers and Clear Data dialogs from in-memory templates, and gives each one the
 * shared dialog icon and picture when it opens. In both dialogs, PreTranslateMessage turns an F1
 * key press into a WM_COMMANDHELP message. WindowProc answers that message by showing the help
 * topic at HID_DIALOG_BASE plus the dialog's id. At init, the resume dialog builds its text from
 * m_strName. The clear dialog ticks both boxes at init and moves its two flags to and from the
 * check boxes through DoDataExchange.
 */
#include "shell/SheetDialogs.h"

#include "foundation/KestrumMessages.h"
#include "platform/system/HelpTopics.h"
#include "shell/DialogArt.h"
#include "shell/ReplicateDlg.h"

#include <QPixmap>

namespace {

constexpr int IDC_STATIC = -1;

// The "%s" is not a printf format: ResumeQuestionText puts the sheet name in its place. The
// template's text item holds this raw text only until OnInitDialog replaces it.
const char kResumeText[] = "Some alarm and count down timers were running when the following sheet was last saved:"
                           "\n\n%s\n\nWould you like to resume these timers and check if they became alerted since "
                           "the last save?";

const DialogTemplate kAskResumeTemplate{
    "Resume Timers",
    316,
    88,
    {
        {DialogItem::Picture, IDC_ASKRESUME_PICTURE, "", 7, 7, 27, 25},
        {DialogItem::LText, IDC_ASKRESUME_TEXT, kResumeText, 42, 7, 267, 59, SS_NOPREFIX},
        {DialogItem::DefPushButton, IDOK, "&Yes", 205, 67, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "&No", 259, 67, 50, 14},
    },
};

const DialogTemplate kClearDataTemplate{
    "Clear Data",
    262,
    85,
    {
        {DialogItem::LText, IDC_STATIC, "Irreversibly clear the following data in the current sheet:", 7, 7, 182, 8},
        {DialogItem::CheckBox, IDC_CLEAR_HISTORY, "Sheet history data", 30, 27, 75, 10},
        {DialogItem::CheckBox, IDC_CLEAR_LAPS, "Lap data of all windows", 30, 41, 91, 10},
        {DialogItem::DefPushButton, IDOK, "OK", 151, 64, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "Cancel", 205, 64, 50, 14},
        {DialogItem::Picture, IDC_CLEARDATA_PICTURE, "", 202, 7, 53, 49},
    },
};

bool IsF1(const MSG* msg) { return msg->message == WM_KEYDOWN && msg->wParam == VK_F1; }

void SetPicture(CDialog& dlg, int id)
{
    // A control missing from the dialog just gets no picture; nothing fails.
    if (auto* picture = dlg.GetDlgItemAs<CStatic>(id))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
}

} // namespace

QString ResumeQuestionText(const QString& name)
{
    // The name goes in as text: a '%' or '&' in it shows as itself.
    QString text = QString::fromLatin1(kResumeText);
    // Only the first "%s" is replaced, and the name is not scanned again. For example, the name
    // "50%s" shows as "50%s" in the text instead of being expanded a second time.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    return text;
}

CAskResumeDlg::CAskResumeDlg(CWnd* parent) : CDialogEx(&kAskResumeTemplate, parent) {}

BOOL CAskResumeDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    SetPicture(*this, IDC_ASKRESUME_PICTURE);
    // This runs after the base init, so it overwrites the template's placeholder text.
    SetDlgItemText(IDC_ASKRESUME_TEXT, ResumeQuestionText(m_strName));
    return TRUE;
}

BOOL CAskResumeDlg::PreTranslateMessage(MSG* msg)
{
    if (IsF1(msg)) {
        // The message is sent, not posted, so the help topic opens before this returns. Returning
        // TRUE keeps F1 from reaching the focused control.
        SendMessage(WM_COMMANDHELP, 0, 0);
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CAskResumeDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        // The topic id is the dialog id offset by HID_DIALOG_BASE. Returning 1 marks the message
        // as handled, so the base WindowProc never sees it.
        HelpTopics::ShowTopic(static_cast<uint32_t>(HID_DIALOG_BASE + IDD_ASKRESUME));
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}

CClearDataDlg::CClearDataDlg(CWnd* parent) : CDialogEx(&kClearDataTemplate, parent) {}

BOOL CClearDataDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    SetPicture(*this, IDC_CLEARDATA_PICTURE);
    // Both boxes are ticked every time; the last choice is not kept.
    m_bClearHistory = 1;
    m_bClearLaps = 1;
    // With false, the two flags just set are pushed into the check boxes.
    DoDataExchange(false);
    return TRUE;
}

void CClearDataDlg::DoDataExchange(bool save)
{
    // With save true, each box's state is read into its flag; with false, each box is set from its
    // flag.
    DDX_Check(save, IDC_CLEAR_HISTORY, m_bClearHistory);
    DDX_Check(save, IDC_CLEAR_LAPS, m_bClearLaps);
}

BOOL CClearDataDlg::PreTranslateMessage(MSG* msg)
{
    if (IsF1(msg)) {
        SendMessage(WM_COMMANDHELP, 0, 0);
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

LRESULT CClearDataDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMANDHELP) {
        HelpTopics::ShowTopic(static_cast<uint32_t>(HID_DIALOG_BASE + IDD_CLEARDATA));
        return 1;
    }
    return CDialogEx::WindowProc(msg, wParam, lParam);
}
