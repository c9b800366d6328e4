/*
 * The application object's behaviour: the constructor makes it the instance AfxGetApp returns,
 * maps the file, recent-file, print-setup and help commands to its own handlers, installs
 * PreTranslateMessage as the window layer's message filter, and hooks OnIdle to the dispatcher's
 * aboutToBlock and commit handling to the session manager. Run brackets the event loop with
 * InitInstance and ExitInstance, which saves the settings. Documents go through the first
 * template, and every change to the recent list is passed on to the ribbon through
 * OnRecentFilesChanged.
 */
#include "platform/framework/App.h"

#include "platform/system/UiServices.h"
#include "platform/framework/Frame.h"
#include "platform/system/HelpTopics.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QSessionManager>

namespace {
// Set by the constructor and cleared only by the destructor of the same object; a second CWinApp
// takes its place.
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

CWinApp::CWinApp(const QString& appName) : m_pszAppName(appName)
{
    g_app = this;
    if (m_pszAppName.isEmpty())
        m_pszAppName = QApplication::applicationName();
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](unsigned id) { OnOpenRecentFile(id); });
    MapUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CCmdUI* ui) {
        // The id's offset from ID_FILE_MRU_FILE1 is the list index: 57618 gives 2, enabled only
        // while the list holds at least three entries; without a list (LoadStdProfileSettings
        // never called) every entry is disabled.
        const int index = static_cast<int>(ui->m_nID - ID_FILE_MRU_FILE1);
        ui->Enable(m_recent && index < m_recent->GetCount());
    });
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    MapCommand(ID_HELP_FINDER, [] { HelpTopics::ShowContents(); });
    // The filter's callback expects TRUE or FALSE, so the bool is converted.
    CWnd::SetApplicationMessageFilter([this](MSG* msg) { return PreTranslateMessage(msg) ? TRUE : FALSE; });
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // A dialog run from OnIdle starts a nested event loop whose own aboutToBlock would
            // otherwise call OnIdle again inside itself.
            if (m_inIdle)
                return;
            m_inIdle = true;
            OnIdle(0);
            m_inIdle = false;
        });
    }
    // A direct connection runs the handler inside the emission, so release() and cancel() reach
    // the manager before the request returns.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &CWinApp::OnCommitDataRequest,
                Qt::DirectConnection);
}

CWinApp::~CWinApp()
{
    // Disconnected first, so an aboutToBlock during teardown cannot reach OnIdle on an object
    // being destroyed.
    disconnect(m_idle);
    CWnd::SetApplicationMessageFilter(nullptr);
    // Destroying the templates hands their documents to deleteLater while the rest of this object
    // still exists.
    m_templates.clear();
    // Left alone if another application object has since replaced this one.
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance()
{
    SaveSettings();
    return 0;
}

void CWinApp::SaveSettings()
{
    if (m_recent)
        m_recent->WriteList();
}

bool CWinApp::CommitSessionData(bool mayAsk)
{
    if (mayAsk && !SaveAllModified())
        return false;
    SaveSettings();
    return true;
}

void CWinApp::OnCommitDataRequest(QSessionManager& manager)
{
    // allowsInteraction() waits for the manager's leave to ask; release()
    // hands the turn back once the questions are answered.
    const bool mayAsk = manager.allowsInteraction();
    // Commit runs even without interaction (settings only); a cancel from the user cancels the
    // session end.
    const bool committed = CommitSessionData(mayAsk);
    if (mayAsk)
        manager.release();
    if (!committed)
        manager.cancel();
}

int CWinApp::Run()
{
    // ExitInstance still runs after a failed InitInstance, so settings are written, and the exit
    // code is 1.
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    return ExitInstance();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front().get(); }

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    CDocTemplate* t = GetFirstDocTemplate();
    if (!t)
        return nullptr;
    // An already open document is returned instead of being read a second time; one still being
    // read gets no frame activation yet.
    if (CDocument* open = t->FindOpenDocument(path)) {
        // One being read is activated once it is loaded.
        if (!CDocTemplate::IsOpening(open))
            t->ActivateFrame(open);
        return open;
    }
    return t->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(const QString& path)
{
    // Without a recent list the path is dropped silently.
    if (!m_recent)
        return;
    m_recent->Add(path);
    OnRecentFilesChanged();
}

void CWinApp::LoadStdProfileSettings(int maxRecent)
{
    // Replaces any earlier list, then shows the entries just read.
    m_recent = std::make_unique<CRecentFileList>(maxRecent);
    m_recent->ReadList();
    OnRecentFilesChanged();
}

bool CWinApp::SaveAllModified()
{
    // The first template whose user cancels stops the loop; later templates are not asked.
    for (const auto& t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

void CWinApp::CloseAllDocuments()
{
    for (const auto& t : m_templates)
        t->CloseAllDocuments();
}

// An empty path makes the template start a new, untitled document.
void CWinApp::OnFileNew() { OpenDocumentFile(QString()); }

void CWinApp::OnFileOpen()
{
    CDocTemplate* t = GetFirstDocTemplate();
    // Without a template the dialog offers only the all-files filter.
    const QString filter = t ? t->FileDialogFilter() : QStringLiteral("All Files (*.*)|*.*||");
    CFileDialog dialog(TRUE, QString(), QString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter);
    dialog.m_ofn.title = QStringLiteral("Open");
    // A cancelled dialog or an empty name opens nothing.
    if (dialog.DoModal() == IDOK && !dialog.GetPathName().isEmpty())
        OpenDocumentFile(dialog.GetPathName());
}

bool CWinApp::OnOpenRecentFile(unsigned id)
{
    if (!m_recent)
        return false;
    // An id beyond the list gives an empty path from operator[], so the call returns false without
    // changing the list.
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    const QString path = (*m_recent)[index];
    if (path.isEmpty())
        return false;
    if (OpenDocumentFile(path))
        return true;
    // A recent file that cannot be opened leaves the list.
    m_recent->Remove(index);
    OnRecentFilesChanged();
    return false;
}

QPrinter* CWinApp::GetPrinter()
{
    // Created on first use with high resolution, then kept, so the choices made in print setup
    // carry over to later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void CWinApp::OnFilePrintSetup() { RunPrintSetupDialog(GetPrinter()); }

void CWinApp::OnRecentFilesChanged()
{
    // Nothing to show before the main frame and its ribbon exist.
    if (!m_pMainWnd || !m_pMainWnd->GetRibbonBar() || !m_recent)
        return;
    QStringList names;
    for (int i = 0; i < m_recent->GetCount(); ++i)
        names << m_recent->GetDisplayName(i);
    m_pMainWnd->GetRibbonBar()->SetRecentFiles(names);
}

// The base consumes nothing, so every message goes on to its window.
bool CWinApp::PreTranslateMessage(MSG*) { return false; }

bool CWinApp::OnIdle(long)
{
    // The main frame pointer may be set while its window is not (or no longer) created.
    if (m_pMainWnd && m_pMainWnd->IsWindow())
        m_pMainWnd->OnIdleUpdateCmdUI();
    // False: no further idle passes are asked for; the hook always passes a count of 0.
    return false;
}
