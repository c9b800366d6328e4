#include "shell/WimbrellTimerApp.h"

#include "controls/KestrumListCtrl.h"
#include "platform/drawing/GdiObjects.h"
#include "foundation/KestrumMessages.h"
#include "shell/BaseWndList.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/PlatformControls.h"
#include "platform/base/Profile.h"
#include "platform/system/UiServices.h"
#include "shell/AboutDlg.h"
#include "shell/AppIcon.h"
#include "shell/CommandIds.h"
#include "shell/DesktopIntegration.h"
#include "shell/FrameServices.h"
#include "shell/KestrumRibbon.h"
#include "shell/LoadErrDlg.h"
#include "shell/MainFrame.h"
#include "shell/KestrumSheetView.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/TimeText.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {
CWimbrellTimerApp* g_kestrumApp = nullptr;
}

CWimbrellTimerApp* KestrumApp() { return g_kestrumApp; }

void BringWindowToForeground(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized()) {
        RestoreMinimizedWindow(window);
        return;
    }
    if (window->isHidden())
        window->show();
    if (window->isActiveWindow())
        return;
    // Raising and asking for activation; no desktop-wide setting is touched.
    window->raise();
    window->activateWindow();
}

void RestoreMinimizedWindow(QWidget* window)
{
    if (!window)
        return;
    // A minimised window keeps its maximised state beside the minimised one;
    // showNormal() would drop both.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

CWimbrellTimerApp::CWimbrellTimerApp(CAppSettings& settings) : CWinApp(QStringLiteral("Kestrum")), m_settings(settings)
{
    g_kestrumApp = this;
    SetAppHub(&m_appHub);
    SetListMan(&m_listMan);
    SetControlHost(&m_controlHost);
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CWimbrellTimerApp::~CWimbrellTimerApp()
{
    if (m_settingsLoaded)
        Profile::SetWriteFailureHandler(nullptr);
    if (m_scroller.IsWindow())
        m_scroller.DestroyWindow();
    if (m_frame && m_frame->IsWindow())
        m_frame->DestroyWindow();
    m_frame.reset();
    if (::GetListMan() == &m_listMan)
        SetListMan(nullptr);
    SetControlHost(nullptr);
    if (::GetAppHub() == &m_appHub)
        SetAppHub(nullptr);
    if (g_kestrumApp == this)
        g_kestrumApp = nullptr;
}

CMainFrame* CWimbrellTimerApp::GetMainFrame() const { return m_frame.get(); }

bool CWimbrellTimerApp::HandOffToRunningInstance(const CKestrumCommandLineInfo& info)
{
    // A file name that does not fit the hand-off record is not cut: the
    // running instance only comes forward, and this start says why.
    QString path = info.m_strFileName;
    if (!path.isEmpty())
        path = QFileInfo(path).absoluteFilePath();
    SingleInstance::StartResult result = m_instance.Start(path);
    if (result == SingleInstance::StartResult::TooLong) {
        AfxMessageBox(QStringLiteral("The file name is too long to be opened by the running Kestrum:\n\n") + path,
                      MB_OK | MB_ICONEXCLAMATION);
        result = m_instance.Start(QString());
    }
    switch (result) {
    case SingleInstance::StartResult::First: return false;
    case SingleInstance::StartResult::HandedOff:
        m_handedOff = true;
        m_startExitCode = 0;
        return true;
    default:
        // Never a second running copy: it would fire the same alarms and
        // overwrite the same files. The running one may still take the path.
        AfxMessageBox(QStringLiteral("Kestrum is already running but did not answer in time.\n\n") +
                          (path.isEmpty() ? QString()
                                          : QStringLiteral("It opens %1 once it is free; if it does not, open the "
                                                           "file there.")
                                                .arg(QDir::toNativeSeparators(path))),
                      MB_OK | MB_ICONEXCLAMATION);
        m_startExitCode = 1;
        return true;
    }
}

bool CWimbrellTimerApp::InitInstance()
{
    m_startExitCode = 1;
    // The interface is laid out for its own face, not the desktop's.
    QApplication::setFont(CFont::InterfaceFont());
    // 1. Second start: hand the file over ("top" has no effect here).
    CKestrumCommandLineInfo plain;
    plain.Parse(m_arguments);
    switch (plain.m_nShellCommand) {
    case CKestrumCommandLineInfo::FileNew:
    case CKestrumCommandLineInfo::FileOpen:
        if (HandOffToRunningInstance(plain))
            return false;
        break;
    case CKestrumCommandLineInfo::Automation:
        // A hidden start has nothing to hand over and is not a second copy.
        if (!m_instance.Acquire()) {
            m_startExitCode = 0;
            return false;
        }
        break;
    default: break; // registering runs beside the running copy and ends
    }
    if (m_instance.HoldsLock())
        m_instance.Listen([this](const QString& path) {
            if (CMainFrame* frame = GetMainFrame(); frame && frame->IsWindow())
                frame->QueueHandedOverPath(path);
            else
                m_pathsBeforeFrame << path;
        });

    // 8, 9. Profile, recent files, settings.
    // A settings file that cannot be written is told once, at the first
    // change that does not reach it: whatever is set from then on is lost
    // when the program ends.
    Profile::SetWriteFailureHandler([](const QString& path, const QString& reason) {
        AfxMessageBox(QStringLiteral("Kestrum cannot save its settings in\n%1\n%2\n\nSettings made now will not be "
                                     "kept when Kestrum ends.")
                          .arg(QDir::toNativeSeparators(path), reason),
                      MB_OK | MB_ICONEXCLAMATION);
    });
    LoadStdProfileSettings(8);
    m_settings.Load();
    FrameServices().LoadEmailSettings();
    m_settingsLoaded = true;
    InstallDataLoadErrorDialog();

    // 10. The application hub's events.
    InitAppHubEvents(m_appHub);

    // 12. The sheet's document template.
    if (!m_makeDocument)
        m_makeDocument = [] { return std::make_unique<CWimbrellTimerDoc>(); };
    if (!m_makeView)
        m_makeView = [this] { return std::make_unique<CKestrumSheetView>(m_settings); };
    CKestrumSheetView::InstallFrameHooks();
    // A click on a window-list row brings that window forward.
    InstallWindowLists(m_listMan);
    AddDocTemplate(std::make_unique<CDocTemplate>(QString::fromLatin1(KESTRUM_DOC_STRINGS), m_makeDocument));

    // 13. The main frame.
    if (!InitMainFrame())
        return false;

    // 14. The command line ("top" raises the new main window).
    CKestrumCommandLineInfo info;
    info.m_onTop = [this] {
        if (m_frame)
            m_frame->raise();
    };
    info.Parse(m_arguments);

    // 15. Automation has no server here: such a start ends its start-up
    // with the window hidden (a later start brings it forward).
    if (info.m_nShellCommand == CKestrumCommandLineInfo::Automation) {
        m_frame->ReleaseAfterFirstPaint();
        m_startExitCode = 0;
        return true;
    }
    if (info.m_nShellCommand == CKestrumCommandLineInfo::AppRegister ||
        info.m_nShellCommand == CKestrumCommandLineInfo::AppUnregister) {
        QString error;
        const bool ok = info.m_nShellCommand == CKestrumCommandLineInfo::AppRegister
                            ? RegisterDesktopIntegration(QCoreApplication::applicationFilePath(), &error)
                            : UnregisterDesktopIntegration(&error);
        if (!ok)
            AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        m_startExitCode = ok ? 0 : 1;
        return false;
    }

    // 16. The shell command: a new sheet or the file given.
    const bool opened = info.m_nShellCommand == CKestrumCommandLineInfo::FileOpen
                            ? OpenDocumentFile(info.m_strFileName) != nullptr
                            : OpenDocumentFile(QString()) != nullptr;
    if (!opened) {
        // Ended (SIGTERM) while the sheet was read: an end, not a failure.
        if (m_ending)
            m_startExitCode = 0;
        return false;
    }

    // 17. Maximised unless a placement was saved.
    const bool placed = CMDIFrameWnd::HasSavedPlacement() && m_frame->RestoreWindowPlacement();
    m_frame->LoadDockingLayout();

    // 18. The mouse scroller's window.
    m_scroller.CreateScroller();

    // 19. Recent files (the File menu's and the Open button's, read before
    // the frame was there to show them), then the window.
    OnRecentFilesChanged();
    if (placed) {
        m_frame->show();
    } else {
        // Without a window manager to maximise it, the window still fills the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_frame->setGeometry(screen->availableGeometry());
        m_frame->showMaximized();
    }
    if (info.m_bTop)
        BringWindowToForeground(m_frame.get());
    if (m_frame->isHidden())
        m_frame->ReleaseAfterFirstPaint();
    for (const QString& path : std::as_const(m_pathsBeforeFrame))
        m_frame->QueueHandedOverPath(path);
    m_pathsBeforeFrame.clear();
    m_startExitCode = 0;
    return true;
}

bool CWimbrellTimerApp::InitMainFrame()
{
    m_frame = std::make_unique<CMainFrame>(m_settings);
    m_pMainWnd = m_frame.get();
    // Before the window is made: made with the application's icon, the
    // window would hand all its sizes, drawn, to the window system.
    m_frame->SetIconAfterFirstPaint(KestrumAppIcon());
    if (!m_frame->CreateFrame()) {
        m_pMainWnd = nullptr;
        m_frame.reset();
        return false;
    }
    // The stored password is asked of the keyring (its session bus, its
    // library) once the window is on the screen; a send asks it earlier.
    m_frame->AfterFirstPaint([] { FrameServices().ReadEmailPassword(); });
    m_frame->LoadAccelTable(KestrumAcceleratorTable());
    m_frame->ConnectTemplate(GetFirstDocTemplate(), nullptr, m_makeView);
    m_frame->DragAcceptFiles(true);
    SetSaveErrorMainWindow(m_frame.get());
    return true;
}

int CWimbrellTimerApp::ExitInstance()
{
    const int code = CWinApp::ExitInstance();
    SetSaveErrorMainWindow(nullptr);
    return code;
}

void CWimbrellTimerApp::SaveSettings()
{
    // A start that ended before reading the settings (a hand-off to the
    // running instance) must not write its defaults over them.
    if (m_settingsLoaded) {
        m_settings.Save();
        FrameServices().SaveEmailSettings();
    }
    CWinApp::SaveSettings();
}

void CWimbrellTimerApp::OnTerminationSignal()
{
    // Written before anything is asked: a session that kills the program
    // while a question waits keeps them.
    SaveSettings();
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT);
    else
        QCoreApplication::quit();
}

void CWimbrellTimerApp::SetEnding(bool ending)
{
    m_ending = ending;
    m_instance.RefuseHandOffs(ending);
}

CDocument* CWimbrellTimerApp::OpenDocumentFile(const QString& path)
{
    CDocument* doc = CWinApp::OpenDocumentFile(path);
    // A close asked while the sheet was read comes now.
    if (m_frame && m_frame->IsWindow())
        m_frame->CloseIfAskedDuringLoad();
    // A file that failed to load took the panes while it was read; they go
    // back to the sheet that is showing.
    if (!doc && m_frame && m_frame->IsWindow())
        if (auto* sheet = dynamic_cast<CWimbrellTimerView*>(m_frame->GetActiveView()))
            sheet->RefreshOnActivation();
    if (m_frame && m_frame->IsWindow())
        m_frame->PostMessage(WM_OPEN_QUEUED_FILE);
    return doc;
}

void CWimbrellTimerApp::OnRecentFilesChanged()
{
    CWinApp::OnRecentFilesChanged();
    RefreshRibbonRecentFiles();
}

void CWimbrellTimerApp::RefreshRibbonRecentFiles()
{
    if (!m_frame || !m_frame->GetRibbonBar())
        return;
    CRibbonElement* open = m_frame->GetRibbonBar()->FindByID(ID_FILE_OPEN);
    if (!open)
        return;
    open->RemoveAllSubItems();
    int made = 0;
    if (CRecentFileList* recent = RecentFileList()) {
        for (int i = 0; i < recent->GetCount(); ++i) {
            const QString name = recent->GetDisplayName(i).left(260);
            if (name.isEmpty())
                continue;
            open->AddSubItem(Ribbon::Button(ID_FILE_MRU_FILE1 + static_cast<unsigned>(i), name));
            ++made;
        }
    }
    if (made == 0)
        open->AddSubItem(Ribbon::Label(QStringLiteral("No Recent Files")));
}

void CWimbrellTimerApp::OnFilePrintSetup()
{
    CWinApp::OnFilePrintSetup();
    m_appHub.Broadcast(APP_EVENT_PRINT_SETUP_CHANGED, 0);
}

void CWimbrellTimerApp::OnAppAbout()
{
    CAboutDlg dlg(m_frame.get());
    dlg.DoModal();
}

bool CWimbrellTimerApp::PreTranslateMessage(MSG* msg)
{
    const bool scrolling = m_scroller.IsWindow() && m_scroller.IsScrolling();
    switch (msg->message) {
    case WM_KEYDOWN:
        if (scrolling) {
            m_scroller.Stop();
            return true;
        }
        if (msg->wParam == VK_ESCAPE) {
            if (auto* list = dynamic_cast<CKestrumListCtrl*>(CWnd::GetCapture()); list && list->IsDragging()) {
                list->CancelDrag();
                return true;
            }
        }
        break;
    case WM_SYSKEYDOWN:
        if (scrolling)
            m_scroller.Stop();
        break;
    case WM_MBUTTONDOWN:
        // In a text field the middle button pastes the desktop's selection: the press is the field's.
        if (!scrolling && m_scroller.IsWindow() && !IsEditableTextAt(CPoint(msg->ptX, msg->ptY))) {
            m_scroller.PostMessage(WM_START_AUTOSCROLL, 0,
                                   MAKELPARAM(static_cast<unsigned>(msg->ptX), static_cast<unsigned>(msg->ptY)));
            return true;
        }
        break;
    case WM_MOUSEWHEEL: {
        if (auto* combo = dynamic_cast<CComboBox*>(CWnd::GetFocus()); combo && combo->GetDroppedState()) {
            combo->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
            return true;
        }
        if (CWnd* target = CMouseScroller::FindTarget(CPoint(msg->ptX, msg->ptY))) {
            target->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
            return true;
        }
        break;
    }
    default: break;
    }
    return CWinApp::PreTranslateMessage(msg);
}
