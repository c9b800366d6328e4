/*
 * Implements the main frame of a tabbed multi-document window, its child frames and its dockable
 * panes. A document template, once ConnectTemplate has given it three functions, asks the frame to
 * build a child frame and view for a document, to activate it after its initial update, and to
 * close its frames. Each child frame is one tab of a QTabWidget that shares a QStackedWidget with
 * the print preview; TabChanged keeps m_active in step with the current tab and drives view
 * activation, close buttons and the window title. Commands pass from the preview to the active
 * child to the frame's own map to the application. PreTranslateMessage sees each message first and
 * handles context help, ribbon key tips, focus keys and accelerators in that order, while panes
 * live in QDockWidgets whose layout and the window placement are kept through Profile.
 */
#include "platform/framework/Frame.h"

#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/FrameFocus.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/PaneCaptionStyle.h"
#include "platform/framework/SolidFill.h"
#include "platform/framework/TabCloseStyle.h"
#include "platform/system/ControlText.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/IconWithoutPictures.h"
#include "platform/system/LoopOwner.h"
#include "platform/framework/Print.h"
#include "platform/base/Profile.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "platform/framework/DocView.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QDockWidget>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// A close that arrives while a menu, box or dialog runs its loop (a posted
// close, a termination signal) ends those loops and comes back afterwards:
// the windows whose handlers wait for the loops must not go from under them.
bool DeferCloseUntilLoopsEnd(CWnd* wnd)
{
    // Returns false when no menu, box or dialog loop is running, so the caller goes on closing.
    // Otherwise it ends the loops and posts WM_CLOSE again, so the same close handler runs once
    // the loops have unwound; true tells the caller to stop for now.
    if (!IsModalLoopRunning())
        return false;
    EndModalLoops();
    wnd->PostMessage(WM_CLOSE);
    return true;
}
constexpr UINT kFirstPaneId = 0xE900; // the view's control id in its frame
// Profile section names: Workspace holds the docking layout and the status bar flag,
// WindowPlacement the geometry and the maximized flag.
const char* const kWorkspace = "Workspace";
const char* const kPlacement = "WindowPlacement";

// A pane hidden while the focus is in it (its toggle, its close button) gives
// the focus to the document in front. Left to itself, the focus would go on
// to the next control of the main window, in a tool window of the sheet,
// which would then become the current window. The hide event comes before
// that move, and the main window stays shown.
class CPaneFocusHandOver : public QObject {
public:
    // Parented to the dock, so the filter is deleted with the dock it watches.
    CPaneFocusHandOver(CMDIFrameWnd* frame, QDockWidget* dock) : QObject(dock), m_frame(frame)
    {
        dock->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only Hide events of widgets matter here. Every path returns false, so the dock still
        // hides normally and the filter only moves the focus.
        if (e->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto* dock = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Nothing moves when the focus is outside the dock or when the dock's own top-level window
        // is hidden.
        if (!focus || !dock->isAncestorOf(focus) || !dock->window()->isVisible())
            return false;
        // m_frame is a QPointer, so a frame already gone yields no view. With no visible active
        // view the focus is cleared rather than handed on to the next control.
        CView* view = m_frame ? m_frame->GetActiveView() : nullptr;
        if (view && view->isVisible())
            view->SetFocus();
        else
            focus->clearFocus();
        return false;
    }

private:
    QPointer<CMDIFrameWnd> m_frame;
};

} // namespace

// ---------------------------------------------------------------- child frame

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

void CMDIChildWnd::SetActiveView(CView* view) { m_activeView = view; }

CDocument* CMDIChildWnd::GetActiveDocument() const
{
    // The active view wins; otherwise the frame's main view counts only while it is still a
    // window. A null result makes GetFrameTitle fall back to the window text and OnClose destroy
    // the window outright.
    if (m_activeView)
        return m_activeView->GetDocument();
    return m_view && m_view->IsWindow() ? m_view->GetDocument() : nullptr;
}

void CMDIChildWnd::MDIActivate()
{
    if (m_mdiFrame)
        m_mdiFrame->MDIActivate(this);
}

QString CMDIChildWnd::GetFrameTitle() const
{
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return GetWindowText();
    // For example, a modified document titled "Report" gives "Report*"; the tab label, the
    // document menu and the main window title are all built from this text.
    return doc->GetTitle() + (doc->IsModified() ? QStringLiteral("*") : QString());
}

// The active view gets the first chance at a command; the frame's own map is asked only when the
// view declines it or is no longer a window.
bool CMDIChildWnd::OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui)
{
    if (m_activeView && m_activeView->IsWindow() && m_activeView->OnCmdMsg(id, code, ui))
        return true;
    return CCmdTarget::OnCmdMsg(id, code, ui);
}

void CMDIChildWnd::OnSize(UINT, int cx, int cy)
{
    // The view always fills the whole child frame from its top-left corner.
    if (m_view && m_view->IsWindow())
        m_view->MoveWindow(0, 0, cx, cy);
}

void CMDIChildWnd::OnClose()
{
    if (DeferCloseUntilLoopsEnd(this))
        return;
    // A frame without a document simply goes. With a document, closing goes through the document:
    // if the user cancels the save prompt nothing closes, and the frame is not destroyed here
    // directly.
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        DestroyWindow();
        return;
    }
    if (doc->SaveModified())
        doc->OnCloseDocument();
}

BOOL CMDIChildWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands to a child frame take the whole route, as from the main frame.
    if (m_mdiFrame)
        return m_mdiFrame->SendMessage(WM_COMMAND, wParam, lParam) ? TRUE : FALSE;
    // Without a main frame, only commands that came without a control handle (lParam 0) are routed
    // from this frame.
    return lParam == 0 && RouteCommand(this, LOWORD(wParam));
}

// ---------------------------------------------------------------- pane

CDockablePane::CDockablePane() = default;
CDockablePane::~CDockablePane()
{
    // The pane is taken out of its dock before the dock is queued for deletion, so the dock,
    // deleted later from the event loop, does not hold a widget that is already being destroyed.
    if (m_dock) {
        m_dock->setWidget(nullptr);
        m_dock->deleteLater();
    }
}

BOOL CDockablePane::Create(const QString& caption, CMDIFrameWnd* frame, CSize size, UINT id,
                           Qt::DockWidgetAreas allowed, Qt::DockWidgetArea side, bool gripper)
{
    // Needs a live frame. The pane is first made a child window of the frame, then AttachPane
    // moves it into a new dock; m_frame must be set before that, since the dock side and size
    // queries go through it.
    if (!frame || !frame->IsWindow())
        return FALSE;
    if (!CWnd::Create(caption, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, size.cx, size.cy), frame, id))
        return FALSE;
    m_frame = frame;
    frame->AttachPane(this, size, allowed, side, gripper);
    return TRUE;
}

void CDockablePane::ShowPane(bool show, bool, bool activate)
{
    // The middle argument is ignored. Raising and focusing happen only when showing with
    // activation, so a pane stacked as a tab behind another comes to the front.
    if (!m_dock)
        return;
    m_dock->setVisible(show);
    if (show && activate) {
        m_dock->raise();
        SetFocus();
    }
}

bool CDockablePane::IsPaneVisible() const { return m_dock && m_dock->isVisible(); }

void CDockablePane::SetCaption(const QString& caption)
{
    SetWindowText(caption);
    if (m_dock)
        m_dock->setWindowTitle(caption);
}

// Once docked, the dock's title is the caption shown; before that, the pane's own window text.
QString CDockablePane::GetCaption() const { return m_dock ? m_dock->windowTitle() : GetWindowText(); }

void CDockablePane::SetPaneIcon(const QIcon& icon)
{
    if (m_dock)
        m_dock->setWindowIcon(icon);
}

Qt::DockWidgetArea CDockablePane::GetDockSide() const
{
    // NoDockWidgetArea until the pane is attached to a frame.
    return m_dock && m_frame ? m_frame->m_shell->dockWidgetArea(m_dock) : Qt::NoDockWidgetArea;
}

bool CDockablePane::IsFloating() const { return m_dock && m_dock->isFloating(); }

namespace {
bool AcrossTheFrame(Qt::DockWidgetArea side)
{
    // Top and bottom docks span the width of the frame, so their size is a height; left and right
    // docks are measured by width.
    return side == Qt::TopDockWidgetArea || side == Qt::BottomDockWidgetArea;
}
} // namespace

int CDockablePane::GetPaneSize() const
{
    if (!m_dock)
        return 0;
    // For example, a pane docked at the bottom and 180 pixels tall gives 180; the same pane on the
    // left side gives its width.
    return AcrossTheFrame(GetDockSide()) ? m_dock->height() : m_dock->width();
}

void CDockablePane::SetPaneSize(int size)
{
    // Requests for unattached or floating panes, or for a size of zero or less, are ignored.
    if (!m_dock || !m_frame || IsFloating() || size <= 0)
        return;
    m_frame->m_shell->resizeDocks({m_dock}, {size}, AcrossTheFrame(GetDockSide()) ? Qt::Vertical : Qt::Horizontal);
}

// ---------------------------------------------------------------- main frame

CMDIFrameWnd::CMDIFrameWnd() : m_paneStyle(std::make_unique<CPaneCaptionStyle>())
{
    // Toggles the status bar; a frame created without one ignores the command.
    MapCommand(ID_VIEW_STATUS_BAR, [this] {
        if (m_statusBar)
            m_statusBar->setVisible(!m_statusBar->isVisible());
    });
    // The check uses isHidden, which reflects an explicit hide, so the state is right even while
    // the frame itself is not yet shown.
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { ui->SetCheck(m_statusBar && !m_statusBar->isHidden()); });
    MapCommand(ID_HELP, [this] { OnHelp(); });
    MapCommand(ID_CONTEXT_HELP, [this] { OnContextHelp(); });
    // Exit posts a close instead of destroying, so it takes the same path as any other close:
    // deferral during loops and the save prompts in OnClose.
    MapCommand(ID_APP_EXIT, [this] { PostMessage(WM_CLOSE); });
    // Both ids of the range move the focus between areas of the frame; only ID_NEXT_PANE moves it
    // forward.
    MapCommandRange(ID_NEXT_PANE, ID_PREV_PANE,
                    [this](unsigned id) { FrameFocus::MoveToArea(this, id == ID_NEXT_PANE); });
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // Focus changes while the widgets go must not reach this half-gone frame.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // The preview is deleted before the base destructor runs and the pointer cleared, so nothing
    // later in teardown reaches it through m_preview.
    delete m_preview;
    m_preview = nullptr;
    // The tabs and the child frames (also those already closed but not yet
    // deleted) die with the widget base, after this object's members:
    // nothing they signal may reach it then.
    for (QObject* descendant : findChildren<QObject*>())
        QObject::disconnect(descendant, nullptr, this, nullptr);
    // m_children only holds pointers; clearing it deletes no frame.
    m_children.clear();
    // The docks go later, with the widget base: not with the style of this object.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->style() == m_paneStyle.get())
            dock->setStyle(nullptr);
}

BOOL CMDIFrameWnd::Create(const QString& appTitle, DWORD style, const CRect& rect)
{
    // The application title is stored before the window exists, because every frame title is built
    // from it.
    m_appTitle = appTitle;
    return CWnd::Create(appTitle, style, rect, nullptr);
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The frame stacks, top to bottom, an optional ribbon (inserted at index 0 by CreateRibbon),
    // the docking shell and the status bar, with no margins or gaps between them.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_shell = new QMainWindow(this);
    m_shell->setWindowFlags(Qt::Widget); // QMainWindow makes itself a window otherwise
    m_shell->setObjectName("FrameShell");
    // AllowTabbedDocks lets panes dropped on each other share one area as tabs.
    m_shell->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    // The bottom corners go to the side areas, so left and right panes run the full height and a
    // bottom pane sits between them.
    m_shell->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    m_shell->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // The stacked widget holds the document tabs and, while one is shown, the print preview as a
    // second page.
    m_center = new QStackedWidget(m_shell);
    m_center->setObjectName("FrameWorkspace");
    m_tabs = new QTabWidget(m_center);
    m_tabs->setObjectName("FrameTabs");
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setStyle(CTabCloseStyle::Shared());
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setElideMode(Qt::ElideRight);
    m_center->addWidget(m_tabs);
    m_shell->setCentralWidget(m_center);
    v->addWidget(m_shell, 1);
    m_statusBar = new CStatusBar(this);
    v->addWidget(m_statusBar);
    // Every change of the current tab, by click, by code or by removal, goes through TabChanged.
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    // A tab's close button sends WM_CLOSE to its child frame, so the document's save prompt runs
    // and a cancel keeps the tab.
    QObject::connect(m_tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(m_tabs->widget(index)))
            child->SendMessage(WM_CLOSE);
    });
    // The look is set before any ribbon or document menu exists; SetLook checks each part, and
    // those made later take the look themselves.
    SetLook(ID_VIEW_APPLOOK_OFF_2007_BLUE);
    FrameFocus::Install(this);
    return 0;
}

QWidget* CMDIFrameWnd::ChildContainer() { return this; }

void CMDIFrameWnd::AfterFirstPaint(std::function<void()> work)
{
    // An empty function is dropped.
    if (!work)
        return;
    m_afterFirstPaint.push_back(std::move(work));
    // After the first paint, a release is queued only when this is the one waiting item. For
    // example, two calls in a row: the first makes the list size 1 and queues a release, the
    // second makes it 2 and queues nothing; the single queued call then runs both.
    if (m_painted && m_afterFirstPaint.size() == 1)
        ReleaseAfterFirstPaint();
}

void CMDIFrameWnd::ReleaseAfterFirstPaint()
{
    // Queued: the picture is finished and on screen before the work starts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The list is swapped out before running it, so work added by a running item lands in
            // a fresh list of size 1 and is released by a new queued call instead of being lost.
            m_painted = true;
            const std::vector<std::function<void()>> work = std::exchange(m_afterFirstPaint, {});
            for (const auto& w : work)
                w();
        },
        Qt::QueuedConnection);
}

void CMDIFrameWnd::SetIconAfterFirstPaint(const QIcon& icon)
{
    // Before the first paint the window holds an icon without pictures; the given icon is set only
    // once the picture is on screen.
    if (!m_painted)
        HoldIconWithoutPictures(this);
    AfterFirstPaint([this, icon] { setWindowIcon(icon); });
}

bool CMDIFrameWnd::event(QEvent* e)
{
    // Only the first paint event counts; the release is queued only when work is already waiting,
    // and later additions release themselves through AfterFirstPaint.
    if (e->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (!m_afterFirstPaint.empty())
            ReleaseAfterFirstPaint();
    }
    return CWnd::event(e);
}

void CMDIFrameWnd::ConnectTemplate(CDocTemplate* docTemplate, std::function<std::unique_ptr<CMDIChildWnd>()> makeFrame,
                                   std::function<std::unique_ptr<CView>()> makeView)
{
    // The frame factory may be empty, in which case a plain CMDIChildWnd is used; the view factory
    // is required by MakeDocumentFrame.
    m_makeFrame = std::move(makeFrame);
    m_makeView = std::move(makeView);
    docTemplate->SetFrameFunctions([this](CDocument* doc) { return MakeDocumentFrame(doc); },
                                   [this](CDocument* doc) {
                                       CMDIChildWnd* child = FindFrame(doc);
                                       if (!child)
                                           return;
                                       // The view's initial update runs once per frame; later
                                       // calls for the same document only activate its frame.
                                       if (!child->m_initialUpdateDone) {
                                           child->m_initialUpdateDone = true;
                                           if (child->m_view)
                                               child->m_view->OnInitialUpdate();
                                       }
                                       MDIActivate(child);
                                   },
                                   [this](CDocument* doc) { CloseDocumentFrames(doc); });
}

bool CMDIFrameWnd::MakeDocumentFrame(CDocument* doc)
{
    // Without a view factory, or before the frame is a window, no frame is built and false is
    // returned.
    if (!m_makeView || !IsWindow())
        return false;
    std::unique_ptr<CMDIChildWnd> childOwned = m_makeFrame ? m_makeFrame() : std::make_unique<CMDIChildWnd>();
    std::unique_ptr<CView> viewOwned = m_makeView();
    if (!childOwned || !viewOwned)
        return false;
    CMDIChildWnd* child = childOwned.get();
    child->m_mdiFrame = this;
    // Each side is at least 100 pixels: a workspace still 0 by 0 before the window is shown gives
    // a 100 by 100 frame.
    const CRect area(0, 0, std::max(100, m_center->width()), std::max(100, m_center->height()));
    // On failure here childOwned still owns the frame and deletes it on return.
    if (!child->Create(doc->GetTitle(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, this))
        return false;
    child->SetAutoDelete(true);
    (void)childOwned.release(); // the window deletes itself from here on
    CView* view = viewOwned.get();
    view->SetDocument(doc);
    // If the view fails, viewOwned deletes it on return, its document link is undone first, and
    // the child frame, already self-deleting, is destroyed as a window.
    if (!view->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, area.Width(), area.Height()), child,
                      kFirstPaneId)) {
        view->SetDocument(nullptr);
        child->DestroyWindow();
        return false;
    }
    view->SetAutoDelete(true);
    (void)viewOwned.release(); // the window deletes itself from here on
    child->m_view = view;
    child->m_activeView = view;
    m_children.push_back(child);
    {
        // With signals blocked, adding the first tab makes it current without calling TabChanged.
        // The template's activation then calls MDIActivate, finds the index already current and
        // calls TabChanged itself, so the view is activated only after OnInitialUpdate.
        QSignalBlocker block(m_tabs); // activation comes after the initial update
        m_tabs->addTab(child, child->GetFrameIcon(), PlatformControlText::EscapePrefix(child->GetFrameTitle()));
    }
    // Any change of the document refreshes its tab and, for the active frame, the window title as
    // well.
    QObject::connect(doc, &CDocument::changed, child, [this, child] {
        RefreshTabLabel(child);
        if (child == m_active)
            OnUpdateFrameTitle();
    });
    // A frame deleted by any path leaves m_children.
    QObject::connect(child, &QObject::destroyed, this, [this, child] { ChildGone(child); });
    return true;
}

void CMDIFrameWnd::ChildGone(CMDIChildWnd* child) { std::erase(m_children, child); }

void CMDIFrameWnd::CloseDocumentFrames(CDocument* doc)
{
    // Frames whose view shows another document are skipped; a frame with no view at all is closed
    // as well.
    for (CMDIChildWnd* child : GetChildFrames()) {
        if (child->m_view && child->m_view->GetDocument() != doc)
            continue;
        std::erase(m_children, child);
        if (m_active == child)
            m_active = nullptr; // a closing view hears of no deactivation
        const int index = m_tabs->indexOf(child);
        if (index >= 0)
            m_tabs->removeTab(index);
        child->hide();
        child->DestroyWindow();
    }
    // With m_active cleared, the tab now current becomes active. With no tabs left the index is
    // -1, TabChanged sees null twice and returns early, which is why the title is refreshed
    // separately below.
    if (!m_active)
        TabChanged(m_tabs->currentIndex());
    OnUpdateFrameTitle();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const { return m_active; }

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    // Null frames and frames that are not tabs of this window are ignored.
    if (!child)
        return;
    const int index = m_tabs->indexOf(child);
    if (index < 0)
        return;
    // Calling TabChanged directly when the tab is already current is what activates a frame whose
    // tab was added with signals blocked.
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index); // TabChanged follows
    else
        TabChanged(index);
    // A document brought forward comes out from behind the print preview,
    // which closes: the preview would go on showing the pages of one
    // document while the title, the keys and the commands went to another.
    if (m_preview)
        EndPreview();
}

void CMDIFrameWnd::MDINext(bool previous)
{
    // Fewer than two tabs: nothing to cycle through.
    const int n = m_tabs->count();
    if (n < 2)
        return;
    // Adding n - 1 steps back with wrap-around: with 3 tabs, going back from 0 gives (0 + 2) % 3 =
    // 2, and going on from 2 gives 0.
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + (previous ? n - 1 : 1)) % n);
}

void CMDIFrameWnd::TabChanged(int index)
{
    // A negative index, or a tab that is not a child frame, means no active frame.
    auto* next = index >= 0 ? dynamic_cast<CMDIChildWnd*>(m_tabs->widget(index)) : nullptr;
    // The same frame again refreshes only the close buttons; views are not told twice.
    if (next == m_active) {
        UpdateCloseButtons();
        return;
    }
    CMDIChildWnd* old = m_active;
    m_active = next;
    CView* oldView = old ? old->GetActiveView() : nullptr;
    CView* newView = next ? next->GetActiveView() : nullptr;
    // The old view is deactivated before the new one is activated, and both calls get the same new
    // and old views.
    if (oldView)
        oldView->OnActivateView(false, newView, oldView);
    if (newView) {
        newView->OnActivateView(true, newView, oldView);
        // The focus moves into the view only while this frame is the active window, so activation
        // in the background does not pull the keyboard over.
        if (isActiveWindow())
            newView->SetFocus();
    }
    UpdateCloseButtons();
    OnUpdateFrameTitle();
    emit activeChildChanged();
}

void CMDIFrameWnd::UpdateCloseButtons()
{
    // Close buttons show on the current tab only, whichever side the style puts them on.
    QTabBar* bar = m_tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* b = bar->tabButton(i, side))
                b->setVisible(i == bar->currentIndex());
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const
{
    // Built from the tabs, not from m_children, so the order is the order the user sees after
    // moving tabs.
    std::vector<CMDIChildWnd*> out;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* c = dynamic_cast<CMDIChildWnd*>(m_tabs->widget(i)))
            out.push_back(c);
    return out;
}

CMDIChildWnd* CMDIFrameWnd::FindFrame(const CDocument* doc) const
{
    // The first frame whose main view shows the document.
    for (CMDIChildWnd* c : GetChildFrames())
        if (c->m_view && c->m_view->GetDocument() == doc)
            return c;
    return nullptr;
}

CView* CMDIFrameWnd::GetActiveView() const { return m_active ? m_active->GetActiveView() : nullptr; }

CDocument* CMDIFrameWnd::GetActiveDocument() const { return m_active ? m_active->GetActiveDocument() : nullptr; }

void CMDIFrameWnd::RefreshTabLabel(CWnd* wnd)
{
    // Walks up from any window to the child frame that holds it; a window outside every tab
    // changes nothing.
    for (CWnd* w = wnd; w; w = w->GetParent()) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(w)) {
            const int index = m_tabs->indexOf(child);
            if (index < 0)
                return;
            // Each setter lays the tab bar out and repaints it, even for
            // what it already shows: only changes are set.
            const QString text = PlatformControlText::EscapePrefix(child->GetFrameTitle());
            const QIcon icon = child->GetFrameIcon();
            const QString tip = child->GetActiveDocument() ? child->GetActiveDocument()->GetPathName() : QString();
            if (m_tabs->tabText(index) != text)
                m_tabs->setTabText(index, text);
            // Icons are compared by cache key, which is equal only for copies of the same icon.
            if (m_tabs->tabIcon(index).cacheKey() != icon.cacheKey())
                m_tabs->setTabIcon(index, icon);
            if (m_tabs->tabToolTip(index) != tip)
                m_tabs->setTabToolTip(index, tip);
            return;
        }
    }
}

QString CMDIFrameWnd::GetTabLabel(int index) const
{
    // Undoes the escaping of the tab text: a tab showing "A&&B" gives "A&B".
    return QString(m_tabs->tabText(index)).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    // The document's name before the application's.
    const QString title = m_active ? m_active->GetFrameTitle() + " - " + m_appTitle : m_appTitle;
    SetWindowText(title);
}

CRibbonBar* CMDIFrameWnd::CreateRibbon(const RibbonDesc& desc)
{
    // Creating a ribbon replaces any ribbon made before.
    delete m_ribbon;
    m_ribbon = new CRibbonBar(desc, this);
    // A click on the ribbon reaches the frame as its command keys do.
    m_ribbon->SetCommandSink([this](unsigned id) { SendMessage(WM_COMMAND, id, 0); });
    // Enabled and checked states of ribbon items come from the same command routing as the frame's
    // other command sources, and the subject of a command is asked from this frame.
    m_ribbon->SetStateQuery([this](CCmdUI& ui) { QueryCommandState(this, ui); });
    m_ribbon->SetSubjectQuery([this](unsigned id) { return CommandSubject(id); });
    m_ribbon->SetLook(m_look.id);
    // Index 0 of the frame's layout puts the ribbon above the docking shell.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_ribbon);
    m_ribbon->UpdateStates();
    return m_ribbon;
}

void CMDIFrameWnd::SetLook(int look)
{
    // Each part takes its colours alone: a style sheet or a palette set on the
    // frame or on the workspace would reach every window below them.
    m_look = FrameLook::ForLook(look);
    // Each part is checked because SetLook also runs before the ribbon, the tabs or the document
    // menu button exist.
    if (m_ribbon)
        m_ribbon->SetLook(look);
    if (m_statusBar)
        m_statusBar->SetLook(m_look);
    if (m_center)
        SetSolidFill(m_center, m_look.workspace);
    if (m_tabs)
        SetSheetIfChanged(m_tabs->tabBar(), m_look.TabBarStyleSheet());
    if (auto* button = m_tabs ? qobject_cast<QToolButton*>(m_tabs->cornerWidget(Qt::TopRightCorner)) : nullptr)
        SetSheetIfChanged(button, m_look.DocumentMenuStyleSheet());
    // All docks share one caption style, so the new colours are set once and each dock is only
    // repainted.
    m_paneStyle->SetColors(m_look.paneCaption, m_look.paneCaptionText);
    for (CDockablePane* pane : GetPanes())
        if (pane->m_dock)
            pane->m_dock->update();
}

void CMDIFrameWnd::SetSheetIfChanged(QWidget* widget, const QString& sheet)
{
    // Setting a style sheet polishes the widget again even when it is the same.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void CMDIFrameWnd::AttachPane(CDockablePane* pane, CSize size, Qt::DockWidgetAreas allowed, Qt::DockWidgetArea side,
                              bool gripper)
{
    auto* dock = new QDockWidget(pane->GetWindowText(), m_shell);
    // The object name carries the control id; Qt's saveState and restoreState match docks by
    // object name, so ids must be unique for the saved layout to come back.
    dock->setObjectName(QString("Pane%1").arg(pane->GetDlgCtrlID()));
    dock->setStyle(m_paneStyle.get());
    dock->setAllowedAreas(allowed);
    // Every pane can be closed; only panes with a gripper can be moved or floated.
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable;
    if (gripper)
        features |= QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    dock->setFeatures(features);
    dock->setWidget(pane);
    pane->m_dock = dock;
    m_shell->addDockWidget(side, dock);
    // For example, a size of 250 by 180 docked at the bottom sets a height of 180; docked on the
    // left it sets a width of 250.
    const bool horizontal = side == Qt::TopDockWidgetArea || side == Qt::BottomDockWidgetArea;
    m_shell->resizeDocks({dock}, {horizontal ? static_cast<int>(size.cy) : static_cast<int>(size.cx)},
                         horizontal ? Qt::Vertical : Qt::Horizontal);
    // Shows and hides of the dock reach the pane through OnPaneShown.
    QObject::connect(dock, &QDockWidget::visibilityChanged, pane, [pane](bool shown) { pane->OnPaneShown(shown); });
    new CPaneFocusHandOver(this, dock);
    // GetPanes skips entries that have become null, so destroyed panes drop out of the list.
    m_panes.push_back(pane);
}

std::vector<CDockablePane*> CMDIFrameWnd::GetPanes() const
{
    std::vector<CDockablePane*> out;
    for (const auto& p : m_panes)
        if (p)
            out.push_back(p);
    return out;
}

void CMDIFrameWnd::SaveDockingLayout()
{
    if (!m_shell)
        return;
    // The docking layout, geometry, maximized flag and status bar flag are written together; this
    // runs from OnClose before the docks are destroyed.
    Profile::WriteBinary(kWorkspace, "DockingLayout", m_shell->saveState());
    Profile::WriteBinary(kPlacement, "Geometry", saveGeometry());
    Profile::WriteInt(kPlacement, "Maximized", isMaximized() ? 1 : 0);
    Profile::WriteInt(kWorkspace, "StatusBar", m_statusBar && !m_statusBar->isHidden() ? 1 : 0);
}

bool CMDIFrameWnd::LoadDockingLayout()
{
    QByteArray state;
    if (!m_shell || !Profile::GetBinary(kWorkspace, "DockingLayout", &state))
        return false;
    // The status bar flag is read only when a docking layout was saved; it defaults to shown.
    if (m_statusBar)
        m_statusBar->setVisible(Profile::GetInt(kWorkspace, "StatusBar", 1) != 0);
    // A damaged or foreign state is refused by Qt as a whole.
    return m_shell->restoreState(state);
}

bool CMDIFrameWnd::HasSavedPlacement() { return Profile::Exists(kPlacement, "Geometry"); }

bool CMDIFrameWnd::RestoreWindowPlacement()
{
    QByteArray geometry;
    // Fails when no geometry was saved or Qt refuses it; the maximized flag is then not applied.
    if (!Profile::GetBinary(kPlacement, "Geometry", &geometry) || !restoreGeometry(geometry))
        return false;
    // Maximized is added on top of the restored normal geometry, so that size comes back when the
    // window is restored.
    if (Profile::GetInt(kPlacement, "Maximized", 0))
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void CMDIFrameWnd::ShowPreview(CPreviewView* preview)
{
    if (!preview)
        return;
    // A different preview already shown is ended first; showing the same one again just brings it
    // forward.
    if (m_preview && m_preview != preview)
        EndPreview();
    m_preview = preview;
    QWidget* w = preview;
    m_center->addWidget(w);
    m_center->setCurrentWidget(w);
    preview->SetFocus();
    // The ribbon and the preview's toolbar are updated at once, so their states follow the new
    // command route.
    OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::EndPreview()
{
    CPreviewView* preview = m_preview;
    if (!preview)
        return;
    // m_preview is cleared first, so commands and MDIActivate stop reaching the preview while it
    // is taken down.
    m_preview = nullptr;
    m_center->setCurrentWidget(m_tabs);
    // The document takes the keyboard back before the preview goes: a field
    // of the preview's own panes, hidden with the focus in it, would hand the
    // focus down the focus chain, to whatever window of the document comes
    // next there.
    if (CView* v = GetActiveView())
        v->SetFocus();
    m_center->removeWidget(preview);
    preview->hide();
    preview->DestroyWindow();
    preview->deleteLater();
    // The focus is set again once the preview is gone.
    if (CView* v = GetActiveView())
        v->SetFocus();
    OnIdleUpdateCmdUI();
}

// The id is ignored: every command's subject is the active view.
QObject* CMDIFrameWnd::CommandSubject(unsigned /*id*/) const { return GetActiveView(); }

void CMDIFrameWnd::OnIdleUpdateCmdUI()
{
    if (m_ribbon)
        m_ribbon->UpdateStates();
    if (m_preview)
        m_preview->UpdateToolbar();
}

bool CMDIFrameWnd::OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui)
{
    // Order of the route: preview, then the active child frame (its view before itself), then this
    // frame's own map, then the application.
    if (m_preview && m_preview->OnCmdMsg(id, code, ui))
        return true;
    if (m_active && m_active->OnCmdMsg(id, code, ui))
        return true;
    if (CCmdTarget::OnCmdMsg(id, code, ui))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, ui);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const unsigned id = LOWORD(wParam);
    // lParam 0 marks a command without a control handle, such as a ribbon click or an accelerator;
    // from a control only a button click is taken as a command.
    if (lParam == 0)
        return RouteCommand(this, id) ? TRUE : FALSE;
    if (HIWORD(wParam) == BN_CLICKED)
        return OnCmdMsg(id, CmdCode::Command, nullptr) ? TRUE : FALSE;
    return FALSE;
}

bool CMDIFrameWnd::HandleRibbonKeys(const MSG* msg)
{
    // F1 to F12 are consecutive key codes, so F10 is F1 plus 9.
    constexpr UINT kVkF10 = VK_F1 + 9;
    if (!m_ribbon)
        return false;
    // Keys of this window and its popups only, not of a dialog or a floating pane it owns.
    const CWnd* target = CWnd::FromHandle(msg->hwnd);
    // Messages for another top-level window also disarm a pending Alt.
    if (!target || target->window() != window()) {
        m_altAlone = false;
        return false;
    }
    const UINT m = msg->message;
    const auto vk = static_cast<unsigned>(msg->wParam);
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        m_altAlone = false;
        if (m_ribbon->KeyTipsShown())
            m_ribbon->DismissKeyTips();
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        if (vk == VK_MENU) {
            // Bit 30 of lParam is the key's previous state; a set bit means auto-repeat, which
            // must not arm the lone-Alt toggle again.
            const bool repeat = (static_cast<unsigned>(msg->lParam) >> 30) & 1u;
            if (!repeat)
                m_altAlone = true;
            return false;
        }
        m_altAlone = false;
        // F10 toggles the key tips only with Shift and Ctrl up; GetKeyState is negative for a key
        // held down.
        if (vk == kVkF10 && m == WM_KEYDOWN && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0) {
            if (m_ribbon->KeyTipsShown())
                m_ribbon->HideKeyTips();
            else
                m_ribbon->ShowKeyTips();
            return true;
        }
        // While the key tips are shown, other keys go to them, and are consumed only if a key tip
        // handled them.
        return m_ribbon->KeyTipsShown() && m_ribbon->HandleKeyTipKey(vk);
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt released with no other key or click since it went down toggles the key tips.
        if (vk != VK_MENU || !m_altAlone)
            return false;
        m_altAlone = false;
        if (m_ribbon->KeyTipsShown())
            m_ribbon->HideKeyTips();
        else
            m_ribbon->ShowKeyTips();
        return true;
    default: return false;
    }
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    // In context help mode the next left or right click shows help for what was clicked, and
    // Escape just leaves the mode; both are consumed.
    if (m_contextHelp) {
        switch (msg->message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            CWnd* target = CWnd::FromHandle(msg->hwnd);
            // The click point comes in the clicked window's client coordinates, as ShowHelpFor's
            // hit test expects.
            const CPoint pt(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
            EndContextHelp();
            ShowHelpFor(target ? target : this, pt, true);
            return TRUE;
        }
        case WM_KEYDOWN:
            if (msg->wParam == VK_ESCAPE) {
                EndContextHelp();
                return TRUE;
            }
            break;
        default: break;
        }
    }
    // After context help: ribbon keys, then focus keys, then accelerators, then the base class.
    if (HandleRibbonKeys(msg))
        return TRUE;
    if (FrameFocus::HandleKeys(this, msg))
        return TRUE;
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        // WM_SYSKEYDOWN itself means Alt was held.
        const bool alt = msg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
        if (const unsigned cmd = m_accel.Translate(static_cast<unsigned>(msg->wParam), ctrl, shift, alt)) {
            // A key whose command nobody takes now goes on to the focused
            // window, so that an edit field keeps its own Ctrl+C, Ctrl+V...
            CCmdUI ui(cmd);
            QueryCommandState(this, ui);
            if (ui.IsEnabled()) {
                // A high word of 1 marks an accelerator; with lParam 0, OnCommand routes it like
                // any other command.
                SendMessage(WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
                return TRUE;
            }
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::HtmlHelp(uintptr_t data, UINT command)
{
    // A topic without a page of its own shows the contents; a page that
    // could not be shown has been told, by HelpTopics.
    if (command == HH_HELP_CONTEXT && data != 0) {
        // A topic that ShowTopic cannot show but that has a page returns without showing the
        // contents.
        const auto id = static_cast<uint32_t>(data);
        if (HelpTopics::ShowTopic(id) || !HelpTopics::TopicPage(id).isEmpty())
            return;
    }
    // Any other command, or a zero topic, shows the contents.
    HelpTopics::ShowContents();
}

void CMDIFrameWnd::OnHelp()
{
    CWnd* focus = CWnd::GetFocus();
    // Starts at the focused window when it is this frame or inside it, else at the active view,
    // else at the frame itself; no hit test is made.
    CWnd* start = focus && (focus == this || IsChild(focus)) ? focus : GetActiveView();
    ShowHelpFor(start ? start : this, CPoint(0, 0), false);
}

void CMDIFrameWnd::ShowHelpFor(CWnd* wnd, CPoint clientPoint, bool hitTest)
{
    if (hitTest) {
        CPoint pt = clientPoint;
        // Each window up to the frame is asked for a context at the point, which is mapped into
        // the parent's coordinates at each step; the first nonzero answer is shown.
        for (CWnd* w = wnd; w && w != this; w = w->GetParent()) {
            if (const LRESULT context = w->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y))) {
                HtmlHelp(static_cast<uintptr_t>(context), HH_HELP_CONTEXT);
                return;
            }
            if (CWnd* parent = w->GetParent())
                w->MapWindowPoints(parent, &pt);
        }
    }
    // Then each window up the chain may take the help command itself; if none does, the contents
    // are shown.
    for (CWnd* w = wnd; w && w != this; w = w->GetParent())
        if (w->SendMessage(WM_COMMANDHELP, 0, 0))
            return;
    HtmlHelp(0, HH_HELP_CONTEXT);
}

void CMDIFrameWnd::OnContextHelp()
{
    // The guard keeps the override cursor pushed once, so EndContextHelp's single restore balances
    // it.
    if (m_contextHelp)
        return;
    m_contextHelp = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void CMDIFrameWnd::EndContextHelp()
{
    if (!m_contextHelp)
        return;
    m_contextHelp = false;
    QApplication::restoreOverrideCursor();
}

void CMDIFrameWnd::EnableWindowsDialog(UINT id, const QString& text)
{
    m_windowsId = id;
    m_windowsText = text;
    // The command is mapped on each call; the document menu button is made only once.
    MapCommand(id, [this] { ShowWindowsDialog(); });
    if (m_docMenu)
        return;
    auto* button = new QToolButton(m_tabs);
    button->setObjectName("FrameDocumentMenu");
    button->setText(QStringLiteral("\u25BE"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(m_look.DocumentMenuStyleSheet());
    m_docMenu = new QMenu(button);
    button->setMenu(m_docMenu);
    m_tabs->setCornerWidget(button, Qt::TopRightCorner);
    // The menu is rebuilt at each opening from the tabs as they are then, with the active frame
    // checked.
    QObject::connect(m_docMenu, &QMenu::aboutToShow, this, [this] {
        m_docMenu->clear();
        for (CMDIChildWnd* child : GetChildFrames()) {
            QAction* a = m_docMenu->addAction(PlatformControlText::EscapePrefix(child->GetFrameTitle()));
            a->setCheckable(true);
            a->setChecked(child == m_active);
            // A frame closed while the menu is open is skipped when its entry is chosen.
            QPointer<CMDIChildWnd> target(child);
            QObject::connect(a, &QAction::triggered, this, [this, target] {
                if (target)
                    MDIActivate(target);
            });
        }
        m_docMenu->addSeparator();
        QObject::connect(m_docMenu->addAction(m_windowsText), &QAction::triggered, this,
                         [this] { RouteCommand(this, m_windowsId); });
    });
}

void CMDIFrameWnd::ShowWindowsDialog()
{
    QDialog dialog(this);
    // The title is the command text without its ellipsis, or "Windows" when no text was given.
    dialog.setWindowTitle(m_windowsText.isEmpty() ? QStringLiteral("Windows") : QString(m_windowsText).remove("..."));
    auto* v = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows of the list match this vector by index; its QPointers go null for frames closed while
    // the dialog is open, and selected() skips those.
    std::vector<QPointer<CMDIChildWnd>> children;
    for (CMDIChildWnd* c : GetChildFrames()) {
        list->addItem(c->GetFrameTitle());
        children.emplace_back(c);
        if (c == m_active)
            list->setCurrentRow(list->count() - 1);
    }
    v->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton* activate = buttons->addButton("&Activate", QDialogButtonBox::ActionRole);
    QPushButton* save = buttons->addButton("&Save", QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton("C&lose Window(s)", QDialogButtonBox::ActionRole);
    v->addWidget(buttons);
    auto selected = [list, &children] {
        std::vector<CMDIChildWnd*> out;
        for (const QModelIndex& i : list->selectionModel()->selectedRows())
            if (children[static_cast<size_t>(i.row())])
                out.push_back(children[static_cast<size_t>(i.row())]);
        return out;
    };
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(activate, &QPushButton::clicked, &dialog, [&] {
        const auto s = selected();
        // Activate brings forward the first selected frame only.
        if (!s.empty())
            MDIActivate(s.front());
        dialog.accept();
    });
    // Save leaves the dialog open; documents are saved one by one.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        for (CMDIChildWnd* c : selected())
            if (CDocument* d = c->GetActiveDocument())
                d->DoFileSave();
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, [&] {
        for (CMDIChildWnd* c : selected())
            c->SendMessage(WM_CLOSE);
        dialog.accept();
    });
    // The scope holds a way to end this loop by rejecting the dialog.
    const CModalLoopScope listed([&dialog] { dialog.reject(); });
    dialog.exec();
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* e)
{
    // Any drag carrying URLs is accepted on entry; the drop itself is taken only when some of them
    // are local files.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMDIFrameWnd::dropEvent(QDropEvent* e)
{
    QStringList paths;
    // Non-local URLs are dropped silently; if none is local, the drop is not accepted.
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    e->acceptProposedAction();
    OnDropFiles(paths);
}

void CMDIFrameWnd::OnDropFiles(const QStringList& paths)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // Each file is opened in the order of the drop.
    for (const QString& path : paths)
        app->OpenDocumentFile(path);
}

void CMDIFrameWnd::AddTrayIcon(const QIcon& icon, const QString& tip, UINT callbackMessage)
{
    const HWND self = GetSafeHwnd();
    // The callback posts to the captured window handle, with the mouse code as lParam.
    m_tray.Add(icon, tip, [self, callbackMessage](unsigned mouse) {
        ::PostMessage(self, callbackMessage, 0, static_cast<LPARAM>(mouse));
    });
}

void CMDIFrameWnd::RemoveTrayIcon() { m_tray.Remove(); }

void CMDIFrameWnd::OnClose()
{
    if (DeferCloseUntilLoopsEnd(this))
        return;
    // A preview is ended first, so the save prompts and the closing go to the documents.
    if (m_preview)
        EndPreview();
    CWinApp* app = AfxGetApp();
    if (app) {
        // A cancel in any save prompt keeps the window and every document open.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments();
    } else {
        // Without an application object the documents are only asked to save, not closed.
        for (CMDIChildWnd* child : GetChildFrames())
            if (CDocument* doc = child->GetActiveDocument(); doc && !doc->SaveModified())
                return;
    }
    // The layout is saved before destruction, while the docks and the shell still exist.
    SaveDockingLayout();
    DestroyWindow();
}

void CMDIFrameWnd::OnDestroy()
{
    // Leaving context help pops the override cursor, which would otherwise outlive the window.
    EndContextHelp();
    RemoveTrayIcon();
    CWinApp* app = AfxGetApp();
    // Only the application's main window clears that pointer and ends the event loop with exit
    // code 0.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        QCoreApplication::exit(0);
    }
}
