/*
 * Shows a data-load failure to the user. The error's path, kind, newer-version flag and link go
 * into a load-error dialog object, which supplies the caption, heading, message and link texts for
 * a modal warning box with one OK button.
 */
#include "calculators/DataFileSupport.h"

#include "foundation/LoadErrDlg.h"
#include "platform/UiServices.h"

void ShowDataLoadErrorDialog(const CDataLoadError& error)
{
    CLoadErrDlg dlg;
    dlg.m_strFiles = error.path;
    dlg.m_strKind = error.kind;
    // The dialog keeps the newer-version flag as an int, so the bool becomes 0 or 1.
    dlg.m_nNewerVersion = error.newerVersion ? 1 : 0;
    dlg.m_strLink = error.link;
    const LoadErrTexts texts = dlg.GetTexts();
    // The dialog's texts in a modal box: heading, files, message and link.
    MessageBox(nullptr, texts.heading + QStringLiteral("\n\n") + dlg.m_strFiles + QStringLiteral("\n\n") + texts.message
                   + QStringLiteral("\n\n") + texts.link,
               texts.caption, MB_OK | MB_ICONWARNING);
}
