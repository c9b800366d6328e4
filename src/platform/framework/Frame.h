#pragma once
// The main frame and its parts.
//
// CMDIFrameWnd: the main window. Top to bottom: the ribbon (CreateRibbon),
// the tabbed area of child frames (one per open document; the tab shows the
// document's title with "*" while modified, a close button on the active
// tab), docking panes at the sides and bottom (CDockablePane), the status
// bar. It routes commands: active child frame (its view, the document, the
// child frame), then itself, then the application. Its accelerator table
// turns key presses into commands before any window sees them (a key whose
// command is disabled goes on to the focused window). It asks the
// route for the state of its ribbon at idle time. F1 asks the focused window
// (and those above it) for WM_COMMANDHELP and otherwise opens the frame's
// topic; Shift+F1 enters context-help mode, in which the next click asks the
// clicked window for WM_HELPHITTEST (its help context id) or WM_COMMANDHELP;
// both end in HtmlHelp, which opens the topic through HelpTopics. Alt
// pressed and released alone, or F10, shows the ribbon's key tips. The print
// preview (Print.h) takes the place of the tabbed area while it is open; a
// child frame activated meanwhile (MDIActivate) closes it first.
// Docking layout and window placement are kept in the profile.
//
// CMDIChildWnd: the frame of one document in the tabbed area; it holds the
// view and routes commands to it first.
//
// CDockablePane: a window docked at a side or the bottom of the main frame,
// with a caption; shown, hidden, moved and floated by the user.
//
// User-interface thread only.
#include "platform/framework/FrameAccel.h"
#include "platform/framework/CmdRouting.h"
#include "platform/framework/FrameLook.h"
#include "platform/system/TrayIcon.h"
#include "platform/framework/DocView.h"
#include "platform/system/Wnd.h"

#include <QIcon>
#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CDocTemplate;
class CPaneCaptionStyle;
class CDocument;
class CMDIFrameWnd;
class CPreviewView;
class CRibbonBar;
class CStatusBar;
class CView;
struct RibbonDesc;
class QDockWidget;
class QMainWindow;
class QMenu;
class QStackedWidget;
class QTabWidget;

// HtmlHelp commands.
inline constexpr UINT HH_DISPLAY_TOC = 0x0001;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;

class CMDIChildWnd : public CWnd, public CCmdTarget {
    Q_OBJECT

public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    CView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;
    CMDIFrameWnd* GetMDIFrame() const { return m_mdiFrame; }
    void MDIActivate();

    // The tab's label: the document's title, "*" added while it is modified.
    virtual QString GetFrameTitle() const;
    // The tab's icon; none by default.
    virtual QIcon GetFrameIcon() const { return {}; }

    bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    // Closing the tab closes the document (asking to save changes).
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    friend class CMDIFrameWnd;
    CMDIFrameWnd* m_mdiFrame = nullptr;
    QPointer<CView> m_activeView;
    CView* m_view = nullptr;
    bool m_initialUpdateDone = false;
};

class CDockablePane : public CWnd {
    Q_OBJECT

public:
    CDockablePane();
    ~CDockablePane() override;

    using CWnd::Create;
    // Makes the pane in `frame`, `size` wide (side) or high (bottom),
    // docked at `side` and dockable at `allowed`.
    BOOL Create(const QString& caption, CMDIFrameWnd* frame, CSize size, UINT id,
                Qt::DockWidgetAreas allowed = Qt::AllDockWidgetAreas, Qt::DockWidgetArea side = Qt::LeftDockWidgetArea,
                bool gripper = true);
    void ShowPane(bool show, bool delay = false, bool activate = true);
    bool IsPaneVisible() const;
    void SetCaption(const QString& caption);
    QString GetCaption() const;
    void SetPaneIcon(const QIcon& icon);
    Qt::DockWidgetArea GetDockSide() const;
    bool IsFloating() const;
    // A docked pane's width at a side, its height at the top or bottom.
    int GetPaneSize() const;
    // Gives a docked pane that width or height, as dragging its edge does.
    void SetPaneSize(int size);
    QDockWidget* DockWidget() const { return m_dock; }

protected:
    virtual void OnPaneShown(bool shown) { (void)shown; }

private:
    friend class CMDIFrameWnd;
    QPointer<QDockWidget> m_dock;
    CMDIFrameWnd* m_frame = nullptr;
};

class CMDIFrameWnd : public CWnd, public CCmdTarget {
    Q_OBJECT

public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    using CWnd::Create;
    // Makes the main window, titled `appTitle`.
    BOOL Create(const QString& appTitle, DWORD style = WS_OVERLAPPEDWINDOW, const CRect& rect = CRect(0, 0, 1200, 800));

    // Documents of `docTemplate` open in child frames made by `makeFrame`
    // holding one view made by `makeView` (both may be subclasses).
    void ConnectTemplate(CDocTemplate* docTemplate, std::function<std::unique_ptr<CMDIChildWnd>()> makeFrame,
                         std::function<std::unique_ptr<CView>()> makeView);
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd* child);
    void MDINext(bool previous = false);
    // Child frames in tab order.
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    CMDIChildWnd* FindFrame(const CDocument* doc) const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // Sets again the label of the tab that holds `wnd` (a view or child frame).
    void RefreshTabLabel(CWnd* wnd);
    QString GetTabLabel(int index) const;
    virtual void OnUpdateFrameTitle();

    // Ribbon, status bar, look, accelerators.
    CRibbonBar* CreateRibbon(const RibbonDesc& desc);
    CRibbonBar* GetRibbonBar() const { return m_ribbon; }
    CStatusBar* GetStatusBar() const { return m_statusBar; }
    void SetLook(int look);
    const FrameLook& GetLook() const { return m_look; }
    void LoadAccelTable(CAcceleratorTable table) { m_accel = std::move(table); }

    // Docking layout and window placement, in the profile sections
    // "Workspace" and "WindowPlacement".
    void SaveDockingLayout();
    bool LoadDockingLayout();
    bool RestoreWindowPlacement();
    static bool HasSavedPlacement();
    std::vector<CDockablePane*> GetPanes() const;

    // The print preview in place of the tabbed area (the frame owns it).
    void ShowPreview(CPreviewView* preview);
    void EndPreview();
    CPreviewView* GetPreview() const { return m_preview; }
    bool IsPreviewShown() const { return m_preview != nullptr; }

    // The state of the ribbon's elements, asked along the route.
    virtual void OnIdleUpdateCmdUI();
    // What a ribbon command acts on (CRibbonBar::CommandSubject): the active
    // view, to which the commands are routed.
    virtual QObject* CommandSubject(unsigned id) const;

    // Help.
    virtual void HtmlHelp(uintptr_t data, UINT command = HH_HELP_CONTEXT);
    void OnHelp();
    void OnContextHelp();
    bool IsInContextHelpMode() const { return m_contextHelp; }

    // The document menu at the right end of the tabs: the open documents,
    // then `text` ("Kestrum Sheets...") sending `id`, which opens the windows
    // dialog (activate, save or close documents).
    void EnableWindowsDialog(UINT id, const QString& text);
    QMenu* DocumentMenu() const { return m_docMenu; }
    virtual void ShowWindowsDialog();

    // Files dropped on the frame open as documents (OnDropFiles).
    void DragAcceptFiles(bool accept = true) { setAcceptDrops(accept); }
    virtual void OnDropFiles(const QStringList& paths);

    // The notification-area icon; clicks arrive as `callbackMessage` posted
    // to the frame with the mouse message in lParam.
    void AddTrayIcon(const QIcon& icon, const QString& tip, UINT callbackMessage);
    void RemoveTrayIcon();
    TrayIcon& GetTrayIcon() { return m_tray; }

    bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui) override;
    QWidget* ChildContainer() override;

    // Work the window's first picture does not show: it runs from the event
    // loop once the window has been painted for the first time, in the order
    // given (from the event loop at once when it has been already).
    void AfterFirstPaint(std::function<void()> work);
    // Whether the window has painted its first picture.
    bool IsFirstPaintDone() const { return m_painted; }
    // A start that leaves the window hidden does the waiting work now (from
    // the event loop) rather than when the window is first shown.
    void ReleaseAfterFirstPaint();
    // The window's icon, handed to the window system once the window has
    // been painted for the first time: every size of a large icon converted
    // and sent as the window is made would hold its first picture up. Until
    // then the window shows no icon of its own (not the application's).
    // Called before the window is made (Create), so that the window system
    // is not handed the application's icon as the window is made.
    void SetIconAfterFirstPaint(const QIcon& icon);

signals:
    // Another child frame (or none) became the active one.
    void activeChildChanged();

protected:
    bool event(QEvent* e) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class CDockablePane;
    friend class CMDIChildWnd;
    void AttachPane(CDockablePane* pane, CSize size, Qt::DockWidgetAreas allowed, Qt::DockWidgetArea side,
                    bool gripper);
    bool MakeDocumentFrame(CDocument* doc);
    void CloseDocumentFrames(CDocument* doc);
    void ChildGone(CMDIChildWnd* child);
    void TabChanged(int index);
    void UpdateCloseButtons();
    void EndContextHelp();
    // Alt pressed and released alone, or F10, shows the ribbon's key tips;
    // while they show, keys go to them. True when the message is used.
    bool HandleRibbonKeys(const MSG* msg);
    void ShowHelpFor(CWnd* wnd, CPoint clientPoint, bool hitTest);
    static void SetSheetIfChanged(QWidget* widget, const QString& sheet);

    QString m_appTitle;
    QMainWindow* m_shell = nullptr;
    QStackedWidget* m_center = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_childHost = nullptr; // parent of child frames before they enter a tab
    CRibbonBar* m_ribbon = nullptr;
    CStatusBar* m_statusBar = nullptr;
    FrameLook m_look;
    std::unique_ptr<CPaneCaptionStyle> m_paneStyle; // the docks' style
    CAcceleratorTable m_accel;
    std::vector<CMDIChildWnd*> m_children;
    std::vector<QPointer<CDockablePane>> m_panes;
    QPointer<CMDIChildWnd> m_active;
    std::function<std::unique_ptr<CMDIChildWnd>()> m_makeFrame;
    std::function<std::unique_ptr<CView>()> m_makeView;
    CPreviewView* m_preview = nullptr;
    bool m_contextHelp = false;
    bool m_altAlone = false; // Alt is down and no other key or button came since
    QMenu* m_docMenu = nullptr;
    QString m_windowsText;
    UINT m_windowsId = 0;
    TrayIcon m_tray;
    bool m_painted = false;
    std::vector<std::function<void()>> m_afterFirstPaint;
};
