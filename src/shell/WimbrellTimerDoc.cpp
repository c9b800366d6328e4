#include "shell/WimbrellTimerDoc.h"

#include "core/ModeFile.h"
#include "platform/system/UiServices.h"
#include "shell/MainFrame.h"
#include "shell/TimeText.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {
const QString kFailedToOpen = QStringLiteral("Failed to open document.");
bool g_echoOpenFailures = false;
} // namespace

void EchoSheetOpenFailures(bool on) { g_echoOpenFailures = on; }

void EchoSheetOpenFailure(const QString& path, const QString& reason)
{
    if (g_echoOpenFailures)
        std::fprintf(stderr, "kestrum: cannot open '%s': %s\n", QFile::encodeName(path).constData(),
                     reason.toLocal8Bit().constData());
}

CWimbrellTimerDoc::CWimbrellTimerDoc() = default;
CWimbrellTimerDoc::~CWimbrellTimerDoc() = default;

CWimbrellTimerView* CWimbrellTimerDoc::GetSheetView() const
{
    for (CView* v : Views())
        if (auto* sheet = dynamic_cast<CWimbrellTimerView*>(v))
            return sheet;
    return nullptr;
}

bool CWimbrellTimerDoc::OnOpenDocument(const QString& path)
{
    CModeFile file;
    if (!file.OpenForLoad(path)) {
        ReportOpenFailure(path, file.GetErrorString());
        return false;
    }
    file.SetMode(CModeFile::modeLoad);
    DeleteContents();
    CWimbrellTimerView* view = GetSheetView();
    if (!view)
        return false;
    m_strFilePath = path;
    // A file of no bytes is an empty sheet that is not read: it opens as a
    // new one would, under its own name, and its first save fills it.
    if (file.GetLength() == 0) {
        file.Close();
        SetModifiedFlag(false);
        return true;
    }
    SetModifiedFlag(true);
    try {
        if (!view->LoadSave(file)) {
            file.Abort();
            return false;
        }
    } catch (const CFileException& e) {
        const QString reason = file.GetErrorString().isEmpty() ? e.GetErrorMessage() : file.GetErrorString();
        file.Abort();
        DeleteContents();
        ReportOpenFailure(path, reason);
        return false;
    }
    // The program ends meanwhile (its close asked during the read): the
    // sheet is dropped as read, never kept half-decided or offered for saving.
    if (CWimbrellTimerApp* app = KestrumApp(); app && app->IsEnding()) {
        file.Close();
        DeleteContents();
        return false;
    }
    file.Close();
    SetModifiedFlag(false);
    return true;
}

bool CWimbrellTimerDoc::OnSaveDocument(const QString& path)
{
    CModeFile file;
    if (!file.OpenForSave(path)) {
        ReportSaveFailure(path, file.GetErrorString());
        return false;
    }
    file.SetMode(CModeFile::modeSave);
    CWimbrellTimerView* view = GetSheetView();
    if (!view) {
        file.Abort();
        return false;
    }
    try {
        if (!view->LoadSave(file)) {
            file.Abort(); // the view told the user; the old file stays as it was
            return false;
        }
        if (!file.Close()) {
            ReportSaveFailure(path, file.GetErrorString());
            return false;
        }
    } catch (const CFileException& e) {
        file.Abort();
        ReportSaveFailure(path, file.GetErrorString().isEmpty() ? e.GetErrorMessage() : file.GetErrorString());
        return false;
    }
    // Only now, with the file in place, does the sheet take the path.
    m_strFilePath = QFileInfo(path).absoluteFilePath();
    view->ClearModified();
    return true;
}

void CWimbrellTimerDoc::ReportOpenFailure(const QString& path, const QString& reason)
{
    EchoSheetOpenFailure(path, reason);
    ReportSaveLoadError(path, SaveFailureText(kFailedToOpen, QDir::toNativeSeparators(path), reason));
}

void CWimbrellTimerDoc::ReportSaveFailure(const QString& path, const QString& reason)
{
    // The same headline as a failed write: one failure, one message, whichever
    // step of the save the disk refused.
    ReportSaveError(GetSheetView(), SaveFailureText(QString::fromLatin1(kSheetSaveErrorText), path, reason), nullptr);
}

void CWimbrellTimerDoc::SetPathName(const QString& path, bool addToMRU)
{
    CWimbrellTimerView* view = GetSheetView();
    if (view && view->IsIncomplete()) {
        // A sheet that loaded with parts passed over keeps no path: the next
        // save asks for a name, so the file is never written back short.
        m_strFilePath = QFileInfo(path).absoluteFilePath();
        // The file was opened all the same: it stays at hand in the recent
        // documents, to be opened again.
        if (addToMRU)
            if (CWinApp* app = AfxGetApp())
                app->AddToRecentFileList(m_strFilePath);
        view->MarkIncomplete();
        return;
    }
    CDocument::SetPathName(path, addToMRU);
    m_strFilePath = GetPathName();
}

void CWimbrellTimerDoc::SetTitle(const QString& title)
{
    CDocument::SetTitle(title);
    for (CView* v : Views())
        if (auto* sheet = dynamic_cast<CWimbrellTimerView*>(v))
            sheet->UpdatePoppedTitle();
}

bool CWimbrellTimerDoc::SaveModified()
{
    // A close (the sheet's tab, the main window's) leaves the focus where
    // the user typed; leaving the field would have marked the sheet modified.
    if (CMainFrame* frame = GetMainFrame())
        frame->CommitFocusedEntry();
    return CDocument::SaveModified();
}
