#pragma once
// The program's main window: the ribbon, the tabbed sheets, the settings
// pane at the side, the lists pane at the bottom, the status bar with its
// panes and clock, the notification-area icon, the new-version notice once
// after start-up, the files handed over by second starts, and the last
// steps of the notification engine at shut-down.
//
// Services for the rest of the program: the current tool window, the status
// panes, the tracking balloon tip, bubbles and the e-mail account dialog.
// User-interface thread only.
#include "controls/ToolTipCtrl.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/ClockChangeWatcher.h"
#include "shell/PrintPane.h"
#include "shell/PrintPreview.h"
#include "shell/SheetHost.h"
#include "shell/TimerSlider.h"

#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>

#include <memory>

class CAppSettings;
class CBaseWnd;
class CKestrumPane;
class CKestrumSplitPane;
class CRibbonTimerSlider;

// The five status counts of a sheet.
struct SheetStateCounts {
    int playing = 0;
    int paused = 0;
    int waiting = 0;
    int ended = 0;
    int alerted = 0;
};

// A sheet view that reports its status counts to the frame.
class ISheetStatusSource {
public:
    virtual ~ISheetStatusSource() = default;
    virtual SheetStateCounts GetStateCounts() const = 0;
};

class CMainFrame : public CMDIFrameWnd, public IToolWindowFrame, public IPrintPreviewFrame {
    Q_OBJECT

public:
    // The settings are the application's, handed over; they outlive the frame.
    explicit CMainFrame(CAppSettings& settings);
    ~CMainFrame() override;

    // Makes the window (hidden): ribbon, panes, status bar, timers.
    BOOL CreateFrame(const CRect& rect = CRect(0, 0, 1280, 860));

    // The current tool window (null: none). The old one drops its current
    // state; the Active Window pane, the lists pane and the taskbar progress
    // follow the new one.
    void SetCurrentWindow(CBaseWnd* wnd) override;
    CBaseWnd* GetCurrentWindow() const override;

    void SetActiveWindowPane(const QString& text) override;
    // The counts of `view` (a sheet view reporting its counts), unless it is
    // not the sheet the status bar shows (StatusView); nullptr shows zeros.
    void UpdateStateCountPanes(CView* view);
    // The sheet whose counts the status bar shows: the active one; while none
    // is, the sheet the tab area shows (one still being read, which becomes
    // active once it is loaded).
    CView* StatusView() const;
    void UpdateWindowCountPane(int count);
    void UpdateQueuePane(bool queueEmpty);
    void UpdateClockPane();
    void SizeClockPane();

    CCustomToolTipCtrl& GetTrackingToolTip() { return m_toolTip; }
    void HideTrackingToolTip() override;
    bool IsForeground() const override { return isActiveWindow(); }

    // The e-mail account dialog; and the question that leads to it while the
    // SMTP settings are incomplete (true once complete, false when declined).
    int ShowEmailAccountDialog();
    bool ConfirmSmtpConfiguration();

    CKestrumPane* GetSettingsPane() override;
    bool IsInPanes(const CWnd* wnd) const override;
    CKestrumSplitPane* GetListsPane() const;

    // IPrintPreviewFrame: the panes the print preview hides and shows.
    CDockablePane* GetPreviewListsPane() override;
    CDockablePane* GetPreviewSettingsPane() override;
    CPrintPane* GetPrintPane() override { return m_pPrintPane.data(); }
    void ClearForPreview() override;
    CRibbonTimerSlider* GetTimerSlider() const { return m_pSlider; }
    // The current count-down's progress, shown by the slider and the taskbar.
    TimerProgress& GetTimerProgress() { return *m_timerProgress; }

    // A path handed over by a second start (empty: only come forward). It is
    // opened from the event loop; one that is no regular file is explained.
    void QueueHandedOverPath(const QString& path);
    QStringList QueuedPaths() const;
    // Whether a sheet is being read (its questions may be up).
    static bool IsLoadingSheet();
    // Closes the window (posted) when a close was asked while a sheet was read.
    void CloseIfAskedDuringLoad();

    // The entry being typed in a field of the main window (of a sheet's
    // window or of the settings pane) is committed as leaving the field
    // would commit it, the focus staying there: a command from elsewhere
    // (the popped window, a close) then takes the value the field shows.
    void CommitFocusedEntry();

    // The tray icon of "Hide When Minimized".
    void AddTrayIcon();
    void RemoveKestrumTrayIcon();

    // Frame handlers of the ribbon, public for the tests.
    void OnApplicationLook(unsigned id);
    void OnSigDigits();
    void OnAddCountEdited(bool left);
    void OnDateFormat();
    void OnMouseCommandList(bool left);
    // Fills the lists and edits of the ribbon from the settings.
    void InitRibbonControls();
    // Help: the main window's topic for a request without context; a
    // request for the sheet's topic shows the current tool window's topic.
    void HtmlHelp(uintptr_t data, UINT command = HH_HELP_CONTEXT) override;
    // At idle time: the ribbon's states, and the panes of a newly active sheet.
    void OnIdleUpdateCmdUI() override;
    QObject* CommandSubject(unsigned id) const override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    // One close at a time: a close asked while the exit's questions are up
    // asks nothing again; one asked while a sheet is read ends that read
    // (its question is answered "No") and comes after it.
    void OnClose() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnMove(int x, int y) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void changeEvent(QEvent* e) override;

private:
    void MapFrameCommands();
    // Sets the look; and writes it to the profile.
    void ApplyLook(unsigned id);
    void KeepLook(unsigned id);
    void StartupCheck();
    void OpenNextQueuedFile();
    void ActivateMain();
    CRibbonElement* Element(unsigned id) const;
    void ShutDownNotifications();

    CAppSettings& m_settings;
    int m_bStartupCheckPending = 1;
    bool m_startLookToKeep = false; // the look read at start is still to be written back
    QRecursiveMutex m_queueLock;
    QStringList m_queuedPaths;
    CCustomToolTipCtrl m_toolTip;
    QPointer<CKestrumPane> m_pSettingsPane;
    QPointer<CKestrumSplitPane> m_pListsPane;
    QPointer<CPrintPane> m_pPrintPane; // its window made by the first preview
    QPointer<CBaseWnd> m_pCurrentWnd;
    CRibbonTimerSlider* m_pSlider = nullptr;
    std::shared_ptr<TimerProgress> m_timerProgress = std::make_shared<TimerProgress>();
    CClockChangeWatcher* m_clockWatcher = nullptr;
    bool m_subscribed = false;
    bool m_closing = false;
    bool m_closeAfterLoad = false;
    QPointer<CView> m_lastActiveView;
};

// The main frame of the running program, or nullptr.
CMainFrame* GetMainFrame();
