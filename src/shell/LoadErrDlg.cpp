/*
 * Builds the load-error dialog's texts and layout from the fields the caller sets before DoModal.
 * GetTexts picks the caption, heading, message and link from the file list, the kind and the two
 * flags, and OnInitDialog writes them into the template's controls. When the file list holds more
 * than one line, the list grows, every control below its top moves down, and the dialog grows and
 * shifts up so it stays centred. ShowDataLoadErrorDialog fills the fields from a CDataLoadError
 * and runs the dialog modally, and InstallDataLoadErrorDialog registers that function as the
 * handler for such errors.
 */
#include "shell/LoadErrDlg.h"

#include "shell/DialogArt.h"

#include <QPixmap>

namespace {

// Dialog 540.
const DialogTemplate kLoadErrTemplate{
    "%s File Error",
    260,
    146,
    {
        {DialogItem::Picture, IDC_LOADERR_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_LOADERR_HEADING, "There was a problem loading the following %s file%s:", 35, 9, 218,
         10},
        {DialogItem::MultiLineText, IDC_LOADERR_FILES, "", 35, 22, 218, 30, ES_READONLY},
        {DialogItem::LText, IDC_LOADERR_MESSAGE, "", 7, 58, 246, 48},
        {DialogItem::LText, IDC_LOADERR_LINK, "Link", 7, 108, 246, 12},
        {DialogItem::DefPushButton, IDOK, "OK", 105, 126, 50, 14},
    },
};

} // namespace

// Appends the lower-cased kind to the download address, so a kind of "Gateway" gives the address
// followed by "/gateway". An empty kind leaves a trailing slash.
QString LoadErrLinkForKind(const QString& kind)
{
    return QString::fromLatin1(KESTRUM_DOWNLOAD_URL) + QLatin1Char('/') + kind.toLower();
}

LoadErrTexts CLoadErrDlg::GetTexts() const
{
    LoadErrTexts t;
    // Any line break in the file list counts as several files. A single name with no newline gives
    // the singular wording, while "a\nb" takes the plural heading ending in "files:".
    t.severalFiles = m_strFiles.contains(QLatin1Char('\n'));
    t.link = m_strLink;
    const QString& k = m_strKind;
    // The branches are tried in order: a newer-version file wins over a single import, which wins
    // over the one-or-several generic wording. Only the newer-version case replaces the link,
    // using the bare download address instead of the page for the kind.
    if (m_nNewerVersion) {
        t.link = QString::fromLatin1(KESTRUM_DOWNLOAD_URL);
        t.message = QStringLiteral("%1 from a newer version of Kestrum with a file format not supported in the version "
                                   "you have installed. To download the latest version of Kestrum visit Halvoren at "
                                   "the link below:")
                        .arg(t.severalFiles ? QStringLiteral("The files appear to come")
                                            : QStringLiteral("The file appears to come"));
    } else if (m_nSingleImport) {
        t.message = QStringLiteral("The file may be corrupt, may not be a Kestrum ") + k +
                    QStringLiteral(" file, or may come from a newer version of Kestrum. To look for a newer version of "
                                   "Kestrum or for support from Halvoren, visit the Kestrum site at the link below:");
    } else if (!t.severalFiles) {
        t.message = QStringLiteral("The file may be corrupt, may not be a Kestrum ") + k +
                    QStringLiteral(" file, or may come from a newer version of Kestrum. To look for a working version "
                                   "of your file, to download additional ") +
                    k + QStringLiteral(" files, or for support from Halvoren, visit the Kestrum ") + k +
                    QStringLiteral(" site at:");
    } else {
        t.message = QStringLiteral("The files may be corrupt, may not be Kestrum ") + k +
                    QStringLiteral(" files, or may come from a newer version of Kestrum. To look for working versions "
                                   "of your files, to download additional ") +
                    k + QStringLiteral(" files, or for support from Halvoren, visit the Kestrum ") + k +
                    QStringLiteral(" site at:");
    }
    // With kind "Elements" and one file this reads "There was a problem loading the following
    // Elements file:". Several files end in "files:".
    t.heading = QStringLiteral("There was a problem loading the following ") + k + QStringLiteral(" file") +
                (t.severalFiles ? QStringLiteral("s:") : QStringLiteral(":"));
    t.caption = k + QStringLiteral(" File Error");
    return t;
}

CLoadErrDlg::CLoadErrDlg(CWnd* parent) : CDialogEx(&kLoadErrTemplate, parent) {}

BOOL CLoadErrDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    const LoadErrTexts texts = GetTexts();
    // The link GetTexts chose is stored back, so once the dialog is open m_strLink holds the
    // address actually shown. For a newer-version file that is the bare download address.
    m_strLink = texts.link;

    setWindowIcon(DialogWindowIcon());
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_LOADERR_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    SetDlgItemText(IDC_LOADERR_MESSAGE, texts.message);
    SetDlgItemText(IDC_LOADERR_HEADING, texts.heading);
    SetWindowText(texts.caption);
    SetDlgItemText(IDC_LOADERR_FILES, m_strFiles);

    // The link, centred at the top of its placeholder.
    if (CWnd* placeholder = GetDlgItem(IDC_LOADERR_LINK)) {
        // The placeholder only marks where the link goes. It is hidden, and its rectangle,
        // converted from screen to dialog client coordinates, is where the link is centred. If
        // Create fails, no link shows.
        placeholder->ShowWindow(SW_HIDE);
        CRect r = placeholder->GetWindowRect();
        ScreenToClient(&r);
        if (m_link.Create(texts.link, texts.link, this, FALSE))
            m_link.PlaceCentred(&r);
    }

    if (texts.severalFiles) {
        CWnd* files = GetDlgItem(IDC_LOADERR_FILES);
        CRect fr = files->GetWindowRect();
        ScreenToClient(&fr);
        files->ModifyStyle(0, WS_VSCROLL);
        // Everything below the list's top moves down; the list grows.
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
            if (child == files)
                continue;
            CRect cr = child->GetWindowRect();
            ScreenToClient(&cr);
            // Only controls whose top lies strictly below the list's top move down. The picture
            // and heading above it stay where they are, and the list itself is skipped.
            if (cr.top > fr.top)
                child->MoveWindow(cr.left, cr.top + SEVERAL_FILES_EXTRA, cr.Width(), cr.Height());
        }
        files->MoveWindow(fr.left, fr.top, fr.Width(), fr.Height() + SEVERAL_FILES_EXTRA);
        // The dialog grows and stays centred where it was.
        const CRect wr = GetWindowRect();
        // Raising the top by half the extra height while adding all of it keeps the centre in
        // place. With SEVERAL_FILES_EXTRA at 50, the top rises by 25 and the bottom drops by 25.
        MoveWindow(wr.left, wr.top - SEVERAL_FILES_EXTRA / 2, wr.Width(), wr.Height() + SEVERAL_FILES_EXTRA);
    }
    return TRUE;
}

void ShowDataLoadErrorDialog(const CDataLoadError& error)
{
    CLoadErrDlg dlg;
    dlg.m_strFiles = error.path;
    dlg.m_strKind = error.kind;
    // The flag is stored as 0 or 1. m_nSingleImport stays 0 on this path, so the dialog shows
    // either the newer-version text or the generic one.
    dlg.m_nNewerVersion = error.newerVersion ? 1 : 0;
    dlg.m_strLink = LoadErrLinkForKind(error.kind);
    dlg.DoModal();
}

void InstallDataLoadErrorDialog() { SetDataLoadErrorHandler(ShowDataLoadErrorDialog); }
