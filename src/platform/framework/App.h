#pragma once
// The application object: one per process, reached through AfxGetApp().
//
//  - Start-up and exit: InitInstance runs before the event loop (false ends
//    the program), ExitInstance after it; Run() does both around the loop.
//    ExitInstance writes the settings through SaveSettings.
//  - Session end: the session manager's commit request (logging out) asks
//    about modified documents as Exit does, when the manager lets the
//    program ask (a Cancel there cancels the logout), and writes the
//    settings; the program goes on running until the session ends it.
//  - The message filter: PreTranslateMessage sees every key and mouse message
//    of the user-interface thread before any window does (installed as the
//    window layer's application filter); returning true consumes it. The
//    default offers key messages to the main frame's accelerators.
//  - Idle time: whenever the event loop is about to wait, OnIdle runs once;
//    the default has the main frame ask the command route for the state of
//    its ribbon and status-bar elements.
//  - Documents: the document templates, the recent files (eight, in the
//    profile), and the commands ID_FILE_NEW, ID_FILE_OPEN (through the file
//    dialog of UiServices.h), ID_FILE_MRU_FILE1.., ID_FILE_PRINT_SETUP,
//    ID_APP_EXIT and ID_HELP_FINDER. The application is the last target of
//    the command route.
//
// User-interface thread only.
#include "platform/framework/CmdRouting.h"
#include "platform/framework/Doc.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CMDIFrameWnd;
class QPrinter;
class QSessionManager;
struct MSG;

class CWinApp : public QObject, public CCmdTarget {
    Q_OBJECT

public:
    explicit CWinApp(const QString& appName = {});
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();
    // InitInstance, the event loop, ExitInstance; returns the exit code.
    int Run();
    // Writes what the program keeps between runs; the default writes the
    // recent files.
    virtual void SaveSettings();
    // The session manager's commit request: with `mayAsk`, asks about every
    // modified document (false: the user cancelled, the session end is
    // cancelled too); then writes the settings.
    bool CommitSessionData(bool mayAsk);

    virtual bool PreTranslateMessage(MSG* msg);
    virtual bool OnIdle(long count);

    CMDIFrameWnd* m_pMainWnd = nullptr;
    QString m_pszAppName;

    // Documents.
    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    CDocTemplate* GetFirstDocTemplate() const;
    const std::vector<std::unique_ptr<CDocTemplate>>& DocTemplates() const { return m_templates; }
    // The open document of `path` (its frame is activated), else the
    // document read from it; the path joins the recent files. Empty path:
    // a new document.
    virtual CDocument* OpenDocumentFile(const QString& path);
    virtual void AddToRecentFileList(const QString& path);
    // Reads the recent files (at most `maxRecent`) from the profile.
    void LoadStdProfileSettings(int maxRecent = 8);
    CRecentFileList* RecentFileList() const { return m_recent.get(); }
    // Asks every modified document whether to save it (false: cancelled).
    bool SaveAllModified();
    void CloseAllDocuments();

    void OnFileNew();
    void OnFileOpen();
    bool OnOpenRecentFile(unsigned id);
    // The print setup dialog over the application's printer.
    virtual void OnFilePrintSetup();
    // The printer that printing and print preview use.
    QPrinter* GetPrinter();

    // Called after the recent files changed; the default shows them in the
    // main frame's ribbon (its application menu).
    virtual void OnRecentFilesChanged();

private:
    void OnCommitDataRequest(QSessionManager& manager);

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_recent;
    std::unique_ptr<QPrinter> m_printer;
    QMetaObject::Connection m_idle;
    bool m_inIdle = false;
};

CWinApp* AfxGetApp();
