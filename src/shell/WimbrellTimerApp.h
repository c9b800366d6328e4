#pragma once
// The application object: the process-wide services (mouse scroller,
// application hub; the settings it is handed), the start-up sequence, the
// single-instance hand-off, the message filter every key and mouse message
// passes, and the end of the program.
//
// User-interface thread only.
#include "platform/framework/App.h"
#include "platform/system/SingleInstance.h"
#include "shell/AppSettings.h"
#include "shell/CommandLine.h"
#include "shell/MouseScroller.h"
#include "controls/ListMan.h"
#include "shell/NotifyHub.h"
#include "shell/SheetHost.h"
#include "shell/ShellControlHost.h"

#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class CView;

inline constexpr char KESTRUM_DOC_STRINGS[] =
    "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document";
inline constexpr char KESTRUM_ABOUT_TEXT[] = "Kestrum, Version 1.1";

class CWimbrellTimerApp : public CWinApp {
    Q_OBJECT

public:
    // The settings are the program's, handed over; they outlive the application.
    explicit CWimbrellTimerApp(CAppSettings& settings);
    ~CWimbrellTimerApp() override;

    // The program's arguments (without the program's name); set before Run.
    void SetArguments(const QStringList& arguments) { m_arguments = arguments; }
    // The makers of the sheet's document and view.
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    bool InitInstance() override;
    int ExitInstance() override;
    // The recent files, the application settings and the e-mail settings.
    void SaveSettings() override;
    bool PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(const QString& path) override;
    void OnRecentFilesChanged() override;
    void OnFilePrintSetup() override;

    void OnAppAbout();
    // The Open button's sub-items: one per recent file, or "No Recent Files".
    void RefreshRibbonRecentFiles();

    // The exit code when InitInstance ended the program on purpose (a hand-off
    // or a registration): 0; a failure: 1.
    int StartExitCode() const { return m_startExitCode; }
    // True when this start handed its file to the running instance.
    bool HandedOff() const { return m_handedOff; }

    CMouseScroller& GetMouseScroller() { return m_scroller; }
    CAppSettings& GetSettings() { return m_settings; }
    CNotifyHub& GetAppHub() { return m_appHub; }
    CListMan& GetListMan() { return m_listMan; }
    CMainFrame* GetMainFrame() const;

    // SIGTERM (a shutdown, `kill`): the settings are written at once, then
    // the program ends as Exit ends it (modified sheets are asked about).
    void OnTerminationSignal();
    // While the program is ending it takes no sheet from a second start (the
    // start waits and then runs as the first copy), and a sheet being read
    // is abandoned rather than kept half-decided.
    void SetEnding(bool ending);
    bool IsEnding() const { return m_ending; }

    // Runs InitInstance's single-instance step only: takes the lock, or
    // hands the file over to the running instance (waiting for it while it is
    // busy) or tells the user that it did not answer. Returns true when this
    // process should end (with StartExitCode).
    bool HandOffToRunningInstance(const CKestrumCommandLineInfo& info);

private:
    bool InitMainFrame();

    CMouseScroller m_scroller;
    CAppSettings& m_settings;
    CNotifyHub m_appHub;
    CListMan m_listMan;
    CShellControlHost m_controlHost{*this};
    SingleInstance m_instance;
    QStringList m_arguments;
    QStringList m_pathsBeforeFrame;
    DocumentFactory m_makeDocument;
    ViewFactory m_makeView;
    std::unique_ptr<CMainFrame> m_frame;
    int m_startExitCode = 1;
    bool m_handedOff = false;
    bool m_settingsLoaded = false;
    bool m_ending = false;
};

CWimbrellTimerApp* KestrumApp();

// Brings a top-level window forward: a minimised one is restored (and
// nothing else happens); otherwise it is raised and activated.
void BringWindowToForeground(QWidget* window);
// Shows a minimised or hidden top-level window again as it stood before it
// was minimised: maximised when it was maximised.
void RestoreMinimizedWindow(QWidget* window);
