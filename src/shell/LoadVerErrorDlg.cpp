/*
 * Lays out the version-mismatch dialog from its template, then fills its two version lines and its
 * link when it opens. The caller sets m_nFileMajor and m_nFileMinor before DoModal. OnInitDialog
 * formats them next to RUNNING_VERSION_MAJOR and RUNNING_VERSION_MINOR and puts a link to the
 * download address where the placeholder was.
 */
#include "shell/LoadVerErrorDlg.h"

#include "core/ProductLinks.h"
#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

// The fixed texts share this id because no code looks them up.
constexpr int IDC_STATIC = -1;

// Dialog 487.
const DialogTemplate kLoadVerTemplate{
    "Load Error",
    260,
    150,
    {
        {DialogItem::Picture, IDC_LOADVER_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_STATIC,
         "There were some sections in the file that Kestrum did not recognize, there may be some information "
         "missing in your new session. It is possible that you have loaded a file from a later version of Kestrum.",
         35, 7, 218, 34},
        {DialogItem::LText, IDC_LOADVER_FILE, "", 35, 45, 218, 8},
        {DialogItem::LText, IDC_LOADVER_RUNNING, "", 35, 57, 218, 8},
        {DialogItem::LText, IDC_STATIC,
         "If you would like to download a new version of Kestrum, please visit Halvoren by clicking the link below:",
         35, 73, 218, 18},
        {DialogItem::LText, IDC_LOADVER_LINK, "Link", 7, 96, 246, 12},
        {DialogItem::DefPushButton, IDOK, "OK", 105, 128, 50, 14},
    },
};

} // namespace

CLoadVerErrorDlg::CLoadVerErrorDlg(CWnd* parent) : CDialogEx(&kLoadVerTemplate, parent) {}

BOOL CLoadVerErrorDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_LOADVER_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    // With m_nFileMajor 2 and m_nFileMinor 0 the line ends "was 2.0". Fields left unset show
    // "0.0".
    SetDlgItemText(
        IDC_LOADVER_FILE,
        QStringLiteral("The version of Kestrum that created the file was %1.%2").arg(m_nFileMajor).arg(m_nFileMinor));
    SetDlgItemText(IDC_LOADVER_RUNNING, QStringLiteral("Your current version of Kestrum is %1.%2")
                                            .arg(RUNNING_VERSION_MAJOR)
                                            .arg(RUNNING_VERSION_MINOR));
    // The link takes the placeholder's place.
    if (CWnd* placeholder = GetDlgItem(IDC_LOADVER_LINK)) {
        // Hidden first, so only the link, centred on the placeholder's client rectangle, is seen.
        // If Create fails, the area stays empty.
        placeholder->ShowWindow(SW_HIDE);
        CRect r = placeholder->GetWindowRect();
        ScreenToClient(&r);
        const QString address = QString::fromLatin1(KESTRUM_DOWNLOAD_URL);
        if (m_link.Create(address, address, this, FALSE))
            m_link.PlaceCentred(&r);
    }
    return TRUE;
}
