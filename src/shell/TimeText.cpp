/*
 * Builds the texts of a failed save and shows them in an error box owned by the given window or by
 * the registered main window.
 */
#include "shell/TimeText.h"

#include "core/ModeFile.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QPointer>

namespace {

// A QPointer, so a destroyed main window reads as null and no box is shown.
QPointer<CWnd> g_saveErrorMainWindow;

} // namespace

QString SaveErrorText(const QString& text, const QString* errorMessage)
{
    if (!errorMessage)
        return text;
    QString result = text;
    // Only the first "%s" is replaced, and by plain text, so any other % signs in either string
    // stay as they are.
    const qsizetype at = result.indexOf(QLatin1String("%s"));
    if (at >= 0)
        result.replace(at, 2, errorMessage->left(1024));
    return result;
}

QString SaveFailureText(const QString& headline, const QString& path, const QString& reason)
{
    // A headline with a path and a reason gives the headline, a blank line, then the path and the
    // reason on lines of their own.
    QString text = headline;
    if (!path.isEmpty() || !reason.isEmpty())
        text += QStringLiteral("\n");
    if (!path.isEmpty())
        text += QStringLiteral("\n") + path;
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    return text;
}

void SetSaveErrorMainWindow(CWnd* mainWindow) { g_saveErrorMainWindow = mainWindow; }

void ReportSaveError(CWnd* owner, const QString& text, const std::exception* error)
{
    if (!owner)
        owner = g_saveErrorMainWindow.data();
    if (!owner)
        return;
    QString message;
    if (error) {
        // A CFileException gives its own message; any other exception gives its what() text read
        // as UTF-8.
        const auto* fileError = dynamic_cast<const CFileException*>(error);
        message = fileError ? fileError->GetErrorMessage() : QString::fromUtf8(error->what());
    }
    MessageBox(owner, SaveErrorText(text, error ? &message : nullptr), QStringLiteral("Save Error"),
               MB_OK | MB_ICONERROR);
}
