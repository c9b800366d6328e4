/*
 * Builds and runs the dialog that reports a newer program version and offers the download page.
 * The dialog's layout comes from a fixed template, and its message text is that template's second
 * item with both version numbers filled in. On Yes the page opens in the browser. On Yes or No the
 * "do not ask again" box is written to the settings and saved, exactly once.
 */
#include "shell/NewVersionDlg.h"

#include "core/ProductLinks.h"
#include "shell/AppSettings.h"
#include "shell/DialogArt.h"

#include <QPixmap>
#include <QUrl>

#include <cmath>

namespace {

// The second item's text holds the two "%0.2f" markers that NewVersionMessage fills in; its
// position in the list matters, since the message is read as items[1].
const DialogTemplate kNewVersionTemplate{
    "New Version of Kestrum",
    250,
    118,
    {
        {DialogItem::Picture, IDC_NEWVERSION_PICTURE, "", 7, 7, 21, 20},
        {DialogItem::LText, IDC_NEWVERSION_MESSAGE,
         "Version %0.2f of Kestrum is now available.\n\nYou are using version %0.2f.\n\nWould you like to visit "
         "Halvoren to download the latest version?",
         35, 7, 208, 50, SS_NOPREFIX},
        {DialogItem::LText, IDC_NEWVERSION_LINK, "Static", 35, 60, 208, 10},
        {DialogItem::CheckBox, IDC_NEWVERSION_DONTASK, "Do not ask again for this version", 35, 76, 208, 10},
        {DialogItem::DefPushButton, IDOK, "Yes", 136, 97, 50, 14},
        {DialogItem::PushButton, IDCANCEL, "No", 193, 97, 50, 14},
    },
};

// Narrows the value to float before printing two decimals, so 2.5 is shown as "2.50".
QString FormatVersion(double v) { return QString::asprintf("%0.2f", static_cast<double>(static_cast<float>(v))); }

} // namespace

QString NewVersionLinkAddress() { return QString::fromLatin1(KESTRUM_HOME_URL) + QStringLiteral("kestrum/"); }

// Parses the address and keeps only host and path, so the scheme and any query are dropped from
// the shown text.
QString NewVersionLinkText()
{
    const QUrl url(NewVersionLinkAddress());
    return url.host() + url.path();
}

QString NewVersionMessage(double latest, double own)
{
    // The template's two "%0.2f" are replaced as text, one after the other.
    QString text = QString::fromLatin1(kNewVersionTemplate.items[1].text);
    const QString marker = QStringLiteral("%0.2f");
    int at = text.indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), FormatVersion(latest));
    // The search restarts at the first replacement, which is safe because the inserted digits
    // contain no marker; with latest 2.5 and own 2.4 the text reads "Version 2.50 … version 2.40".
    // When the first marker is missing, the search starts over from 0 and fills it with `own`.
    at = text.indexOf(marker, at < 0 ? 0 : at);
    if (at >= 0)
        text.replace(at, marker.size(), FormatVersion(own));
    return text;
}

// Rounds both to hundredths before comparing, so 2.1 against 2.10 gives 210 against 210 and is not
// newer, while 2.11 is.
bool IsNewerVersion(double latest, double own) { return std::llround(latest * 100.0) > std::llround(own * 100.0); }

CNewVersionDlg::CNewVersionDlg(CAppSettings& settings, CWnd* parent)
    : CDialogEx(&kNewVersionTemplate, parent), m_settings(settings)
{
}

void CNewVersionDlg::DoDataExchange(bool save) { DDX_Check(save, IDC_NEWVERSION_DONTASK, m_bDontAsk); }

BOOL CNewVersionDlg::OnInitDialog()
{
    setWindowIcon(DialogWindowIcon());
    CDialogEx::OnInitDialog();
    if (auto* picture = GetDlgItemAs<CStatic>(IDC_NEWVERSION_PICTURE))
        picture->SetBitmap(QPixmap::fromImage(DialogPictureImage()));
    SetDlgItemText(IDC_NEWVERSION_MESSAGE, NewVersionMessage(m_settings.latestVersion(), PROGRAM_VERSION));
    // The static text only marks where the link goes: it is hidden, and its rectangle, turned into
    // client coordinates, centres the link. If the link fails to create, nothing is shown and OnOK
    // opens no page.
    if (CWnd* placeholder = GetDlgItem(IDC_NEWVERSION_LINK)) {
        placeholder->ShowWindow(SW_HIDE);
        CRect r = placeholder->GetWindowRect();
        ScreenToClient(&r);
        if (m_link.Create(NewVersionLinkText(), NewVersionLinkAddress(), this, FALSE))
            m_link.PlaceCentred(&r);
    }
    return TRUE;
}

// The guard makes a second call do nothing. The box is read straight from the control rather than
// through DoDataExchange, and a checked box turns "AskDownload" off.
void CNewVersionDlg::StoreChoice()
{
    if (m_stored)
        return;
    m_stored = true;
    m_bDontAsk = IsDlgButtonChecked(IDC_NEWVERSION_DONTASK) == BST_CHECKED ? 1 : 0;
    m_settings.setAskDownload(!m_bDontAsk);
    m_settings.SaveVersion();
}

void CNewVersionDlg::OnOK()
{
    if (m_link.IsWindow()) {
        OpenLinkInBrowser(m_link.m_strAddress);
        m_link.Invalidate();
    }
    StoreChoice();
    CDialogEx::OnOK();
}

void CNewVersionDlg::OnCancel()
{
    StoreChoice();
    CDialogEx::OnCancel();
}
