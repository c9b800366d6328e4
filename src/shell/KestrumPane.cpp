#include "shell/KestrumPane.h"

#include "controls/BarBaseWnd.h"
#include "foundation/ColourTable.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/base/Profile.h"

#include <QTabBar>
#include <QTabWidget>

// --- Common base ----------------------------------------------------------------------------------

namespace {
// The colour index that OnPaint fills with when the pane shows no child.
constexpr int kPaneBackground = 56;

// A settings bar whose class lives in a library above the shell and has not
// been registered: empty, with the bar's title.
class CStandInBar : public CBarBaseWnd {
public:
    // With no panels, the bar shows only the title that MakeBar gives it.
    void RegisterPanels() override {}
};

// The map is built on first use, so it exists whenever RegisterBar is first called, even from
// another file's start-up code. A second RegisterBar for the same id replaces the earlier maker.
std::map<int, CKestrumPane::BarMaker>& BarRegistry()
{
    static std::map<int, CKestrumPane::BarMaker> registry;
    return registry;
}
} // namespace

CDockablePaneBase::CDockablePaneBase() = default;
CDockablePaneBase::~CDockablePaneBase() = default;

// A -1 from the base ends creation; WS_CLIPCHILDREN keeps the pane's own painting off the area of
// its children.
int CDockablePaneBase::OnCreate(LPCREATESTRUCT cs)
{
    if (CDockablePane::OnCreate(cs) == -1)
        return -1;
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

// Only an empty pane is painted, and only inside the clip box; once a bar or the tab control is a
// child, that child fills the client area.
void CDockablePaneBase::OnPaint()
{
    CPaintDC dc(this);
    if (!m_children.empty())
        return;
    CRect clip;
    dc.GetClipBox(&clip);
    dc.FillSolidRect(clip, KitColour(kPaneBackground));
}

// Only a slide-out is passed on; null or destroyed children are skipped.
void CDockablePaneBase::OnSlide(bool slideOut)
{
    if (!slideOut)
        return;
    for (CWnd* child : m_children)
        if (child && child->IsWindow())
            child->SendMessage(WM_PANEL_LAYOUT_CHANGED);
}

// Auto-hide is refused only while the capture is held by a window inside this pane; no capture, or
// a capture elsewhere, allows it.
bool CDockablePaneBase::MayAutoHide() const
{
    CWnd* capture = CWnd::GetCapture();
    return !(capture && IsChild(capture));
}

// --- Settings pane ------------------------------------------------------------------------------------

void CKestrumPane::RegisterBar(int barId, BarMaker maker) { BarRegistry()[barId] = std::move(maker); }

void CKestrumPane::UnregisterBarForTesting(int barId) { BarRegistry().erase(barId); }

// Five ids have fixed titles; any other id gives an empty string, and MakeBar then leaves the
// bar's own title.
QString CKestrumPane::BarTitle(int barId)
{
    switch (barId) {
    case BAR_COUNT_DOWN: return QStringLiteral("Count Down Timer Settings");
    case BAR_COUNT_UP_COUNTER: return QStringLiteral("Counter with Count Up Timer");
    case BAR_ALARM_COUNTER: return QStringLiteral("Counter with Alarm Timer");
    case BAR_NO_TIMER_COUNTER: return QStringLiteral("Counter with No Timer");
    case BAR_MOLAR_MASS: return QStringLiteral("Molar Mass Calculator");
    default: return QString();
    }
}

CKestrumPane::CKestrumPane() = default;

// Each live bar window is destroyed here, before m_bars and its unique_ptrs are freed.
CKestrumPane::~CKestrumPane()
{
    for (PaneBar& entry : m_bars)
        if (entry.bar && entry.bar->IsWindow())
            entry.bar->DestroyWindow();
}

int CKestrumPane::OnCreate(LPCREATESTRUCT cs)
{
    if (CDockablePaneBase::OnCreate(cs) == -1)
        return -1;
    // Each bar is made, with its window, the first time it is asked for; the
    // pane starts showing the empty bar, the others wait for their windows.
    for (int id : kBarIds)
        m_bars.push_back({id, nullptr});
    // BAR_NONE must be in kBarIds and its window must be creatable; otherwise the pane fails to
    // create.
    if (!FindBar(BAR_NONE))
        return -1;
    ShowBar(BAR_NONE);
    return 0;
}

// The pane may dock left or right, starts on the left, and asks for the given width and a height
// of 400.
BOOL CKestrumPane::CreateInFrame(CMDIFrameWnd* frame, int width)
{
    return Create(QString(), frame, CSize(width, 400), kPaneId, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                  Qt::LeftDockWidgetArea, true);
}

std::unique_ptr<CBarBaseWnd> CKestrumPane::MakeBar(int barId)
{
    std::unique_ptr<CBarBaseWnd> bar;
    const auto it = BarRegistry().find(barId);
    if (it != BarRegistry().end() && it->second)
        bar = it->second();
    else if (barId == BAR_NONE)
        bar = std::make_unique<CNoneBar>();
    if (!bar)
        bar = std::make_unique<CStandInBar>();
    const QString title = BarTitle(barId);
    if (!title.isEmpty())
        bar->m_strTitle = title;
    return bar;
}

// An entry matches by its id or by the control id of its live window. The bar object and its
// window are made on the first match, with the entry's id as the control id. If Create fails,
// nullptr is returned and the object is kept, so a later call tries Create again; an id outside
// kBarIds always gives nullptr.
CBarBaseWnd* CKestrumPane::FindBar(int barId) const
{
    for (PaneBar& entry : m_bars) {
        if (entry.id != barId && !(entry.bar && entry.bar->IsWindow() && entry.bar->GetDlgCtrlID() == barId))
            continue;
        if (!entry.bar)
            entry.bar = MakeBar(entry.id);
        if (!entry.bar->IsWindow() && !entry.bar->Create(CRect(), const_cast<CKestrumPane*>(this), entry.id))
            return nullptr;
        return entry.bar.get();
    }
    return nullptr;
}

// After ShowBar, m_children holds just the shown bar, so its front element is that bar; the cast
// depends on nothing else being put there.
CBarBaseWnd* CKestrumPane::GetShownBar() const
{
    return m_children.empty() ? nullptr : static_cast<CBarBaseWnd*>(m_children.front());
}

// m_children is set before the visibility test, so GetShownBar and OnPaint see this bar even when
// it was already showing. That early return skips the resize, the hiding of the other bars and
// OnShown, so OnShown runs only when a hidden bar comes to the front.
CBarBaseWnd* CKestrumPane::ShowBar(int barId)
{
    CBarBaseWnd* bar = FindBar(barId);
    if (!bar)
        return nullptr;
    m_children = {bar};
    if (bar->isVisible())
        return bar;
    const CRect client = GetClientRect();
    bar->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    for (const PaneBar& other : m_bars)
        if (other.bar && other.bar.get() != bar && other.bar->IsWindow())
            other.bar->ShowWindow(SW_HIDE);
    bar->OnShown();
    return bar;
}

// Only the shown bar follows the pane's size; a hidden bar takes the client size in ShowBar when
// it is shown.
void CKestrumPane::OnSize(UINT type, int cx, int cy)
{
    CDockablePaneBase::OnSize(type, cx, cy);
    if (CBarBaseWnd* bar = GetShownBar())
        bar->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Lists pane -----------------------------------------------------------------------------------------

CKestrumSplitPane::CKestrumSplitPane() = default;

// The window is destroyed before the unique_ptr frees the control, so the tab control's OnDestroy
// saves the order and hands the tab windows back first.
CKestrumSplitPane::~CKestrumSplitPane()
{
    if (m_pTabs && m_pTabs->IsWindow())
        m_pTabs->DestroyWindow();
}

// kTabCtrlId becomes part of the profile keys for the tab order, so a new value loses the saved
// order.
int CKestrumSplitPane::OnCreate(LPCREATESTRUCT cs)
{
    if (CDockablePaneBase::OnCreate(cs) == -1)
        return -1;
    m_pTabs = std::make_unique<CKestrumTabCtrl>();
    if (!m_pTabs->Create(QString(), WS_CHILD | WS_VISIBLE, GetClientRect(), this, kTabCtrlId))
        return -1;
    return 0;
}

void CKestrumSplitPane::OnSize(UINT type, int cx, int cy)
{
    CDockablePaneBase::OnSize(type, cx, cy);
    if (m_pTabs && m_pTabs->IsWindow())
        m_pTabs->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CKestrumSplitPane::CreateInFrame(CMDIFrameWnd* frame, CListMan& listMan)
{
    if (!Create(QString(), frame, CSize(800, 200), kPaneId, Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea,
                Qt::BottomDockWidgetArea, true))
        return 0;
    return listMan.Create(this, this);
}

CWnd* CKestrumSplitPane::GetTabParent() { return m_pTabs.get(); }

// Before OnCreate, m_pTabs is null and the window gets no tab.
void CKestrumSplitPane::AddTab(CWnd* wnd)
{
    if (m_pTabs)
        m_pTabs->AddWndTab(wnd);
}

void CKestrumSplitPane::LoadTabOrder()
{
    if (m_pTabs)
        m_pTabs->LoadTabOrder();
}

// The label always follows the window's text, but the pane's caption and icon change only when the
// window is the front tab. A window without a tab is ignored.
void CKestrumSplitPane::UpdateTabTitle(CWnd* wnd)
{
    if (!m_pTabs || !wnd)
        return;
    const int index = m_pTabs->GetTabIndex(wnd);
    if (index < 0)
        return;
    const QString text = wnd->GetWindowText();
    m_pTabs->SetTabLabel(index, text);
    if (index == m_pTabs->GetActiveTab()) {
        SetCaption(text);
        SetPaneIcon(wnd->windowIcon());
    }
}

// --- Tab control ----------------------------------------------------------------------------------------------

CKestrumTabCtrl::CKestrumTabCtrl() = default;

CKestrumTabCtrl::~CKestrumTabCtrl() { ReleaseTabs(); }

// Each live window is hidden and unparented, so it does not go down with the tab widget; the
// QPointer skips windows already deleted.
void CKestrumTabCtrl::ReleaseTabs()
{
    // The tab windows belong to their owners, not to the tab widget.
    for (const QPointer<CWnd>& wnd : m_tabs)
        if (wnd) {
            wnd->hide();
            wnd->setParent(nullptr);
        }
    m_tabs.clear();
}

// The tabs sit along the bottom, can be dragged and cannot be closed; the widget first takes the
// control's whole rectangle.
int CKestrumTabCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setTabPosition(QTabWidget::South);
    m_pTabWidget->setDocumentMode(true);
    m_pTabWidget->setTabsClosable(false);
    m_pTabWidget->setMovable(true);
    m_pTabWidget->setGeometry(rect());
    m_pTabWidget->show();
    // The lambda repeats a drag in m_tabs: with [A,B,C] and a move from 0 to 2, erasing A gives
    // [B,C] and inserting it at 2 gives [B,C,A].
    connect(m_pTabWidget->tabBar(), &QTabBar::tabMoved, this, [this](int from, int to) {
        if (from < 0 || to < 0 || from >= int(m_tabs.size()) || to >= int(m_tabs.size()))
            return;
        auto moved = m_tabs[size_t(from)];
        m_tabs.erase(m_tabs.begin() + from);
        m_tabs.insert(m_tabs.begin() + to, moved);
    });
    // A click on another tab hides the page in front. The focus in that page
    // would then go down the focus chain to a window of the sheet and make it
    // the current window; the tab control takes the focus first, as
    // SetActiveTab does.
    connect(m_pTabWidget->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // When the click arrives, the current widget is still the page being left.
        QWidget* page = m_pTabWidget->currentWidget();
        CWnd* focus = CWnd::GetFocus();
        if (index != m_pTabWidget->currentIndex() && page && focus && page->isAncestorOf(focus))
            SetFocus();
    });
    // The pane's caption and icon follow the new front tab, but only when the parent is a
    // CKestrumSplitPane.
    connect(m_pTabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        CWnd* wnd = GetTabWnd(index);
        if (auto* pane = dynamic_cast<CKestrumSplitPane*>(GetParent()); pane && wnd)
            pane->UpdateTabTitle(wnd);
    });
    return 0;
}

// The order is saved once, and the tabs are released before the base destroys the widget, so the
// tab windows survive.
void CKestrumTabCtrl::OnDestroy()
{
    if (!m_bSaved)
        SaveTabOrder();
    ReleaseTabs();
    CWnd::OnDestroy();
}

void CKestrumTabCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_pTabWidget)
        m_pTabWidget->setGeometry(0, 0, cx, cy);
}

// Each window is added to m_tabs and to the widget together, so an index means the same window in
// both.
void CKestrumTabCtrl::AddWndTab(CWnd* wnd)
{
    if (!wnd || !m_pTabWidget)
        return;
    m_tabs.emplace_back(wnd);
    // The tab widget shows the window while its tab is in front and hides it
    // otherwise: what a tab behind the others holds is not made up or painted.
    m_pTabWidget->addTab(wnd, wnd->windowIcon(), wnd->GetWindowText());
}

int CKestrumTabCtrl::GetTabCount() const { return static_cast<int>(m_tabs.size()); }

CWnd* CKestrumTabCtrl::GetTabWnd(int index) const
{
    if (index < 0 || index >= GetTabCount())
        return nullptr;
    return m_tabs[static_cast<size_t>(index)].data();
}

// A linear search that returns -1 when the window has no tab.
int CKestrumTabCtrl::GetTabIndex(const CWnd* wnd) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[static_cast<size_t>(i)].data() == wnd)
            return i;
    return -1;
}

int CKestrumTabCtrl::GetActiveTab() const { return m_pTabWidget ? m_pTabWidget->currentIndex() : -1; }

// An index out of range is ignored; focus anywhere in the same top-level window first moves to the
// tab control.
void CKestrumTabCtrl::SetActiveTab(int index)
{
    if (!m_pTabWidget || index < 0 || index >= GetTabCount())
        return;
    // The tab control takes the focus first when the focus is in this window.
    if (CWnd* focus = CWnd::GetFocus(); focus && focus->window() == window())
        SetFocus();
    m_pTabWidget->setCurrentIndex(index);
}

QString CKestrumTabCtrl::GetTabLabel(int index) const
{
    return m_pTabWidget ? m_pTabWidget->tabText(index) : QString();
}

// The icon's cacheKey is compared, so an icon that did not change is not set again.
void CKestrumTabCtrl::SetTabLabel(int index, const QString& label)
{
    if (m_pTabWidget && index >= 0 && index < GetTabCount()) {
        // Each change lays the whole tab row out again: a count that moves on
        // every added window changes only the text, the icon stays as it is.
        if (m_pTabWidget->tabText(index) != label)
            m_pTabWidget->setTabText(index, label);
        if (CWnd* wnd = GetTabWnd(index)) {
            const QIcon icon = wnd->windowIcon();
            if (m_pTabWidget->tabIcon(index).cacheKey() != icon.cacheKey())
                m_pTabWidget->setTabIcon(index, icon);
        }
    }
}

// Only the tab bar is moved; its tabMoved signal brings m_tabs into the same order. A move to the
// same place or out of range does nothing.
void CKestrumTabCtrl::MoveTab(int from, int to)
{
    if (!m_pTabWidget || from == to || from < 0 || to < 0 || from >= GetTabCount() || to >= GetTabCount())
        return;
    m_pTabWidget->tabBar()->moveTab(from, to); // tabMoved keeps m_tabs in step
}

// For each tab, the key TabOrder-<control id>-<window's control id> holds its position; with
// control 5 and window 12 in front, TabOrder-5-12 = 0. Setting m_bSaved stops OnDestroy from
// saving a second time.
void CKestrumTabCtrl::SaveTabOrder()
{
    m_bSaved = true;
    const int ctrlId = GetDlgCtrlID();
    for (int i = 0; i < GetTabCount(); ++i)
        if (CWnd* wnd = GetTabWnd(i))
            Profile::WriteInt(WORKSPACE_SECTION, QStringLiteral("TabOrder-%1-%2").arg(ctrlId).arg(wnd->GetDlgCtrlID()),
                              i);
    Profile::WriteInt(WORKSPACE_SECTION, QStringLiteral("ActiveTab-%1").arg(ctrlId), GetActiveTab());
}

// positions[i] is the saved place of tab i, and the result's order[p] is the current index that
// belongs at place p. For example {2,0,1} gives {1,2,0}. A place out of range or used twice, as in
// {0,0}, gives an empty vector.
std::vector<int> CKestrumTabCtrl::ResolveTabOrder(const std::vector<int>& positions)
{
    const int n = static_cast<int>(positions.size());
    std::vector<int> order(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const int p = positions[static_cast<size_t>(i)];
        if (p < 0 || p >= n || order[static_cast<size_t>(p)] != -1)
            return {};
        order[static_cast<size_t>(p)] = i;
    }
    return order;
}

// A window with no saved key keeps its current index as its place. The copy of m_tabs is made
// first because MoveTab reorders m_tabs. Filling places from the left never disturbs a slot
// already filled: with [A,B,C] and order {1,2,0}, B goes 1→0 to give [B,A,C], then C goes 2→1 to
// give [B,C,A], and A is already at 2.
void CKestrumTabCtrl::LoadTabOrder()
{
    const int ctrlId = GetDlgCtrlID();
    const int n = GetTabCount();
    std::vector<int> positions;
    std::vector<QPointer<CWnd>> windows = m_tabs;
    for (int i = 0; i < n; ++i) {
        CWnd* wnd = GetTabWnd(i);
        positions.push_back(Profile::GetInt(
            WORKSPACE_SECTION, QStringLiteral("TabOrder-%1-%2").arg(ctrlId).arg(wnd ? wnd->GetDlgCtrlID() : 0), i));
    }
    const std::vector<int> order = ResolveTabOrder(positions);
    // Invalid saved places leave both the tab order and the front tab as they are.
    if (order.empty() && n > 0)
        return;
    for (int j = 0; j < n; ++j) {
        const int from = GetTabIndex(windows[static_cast<size_t>(order[static_cast<size_t>(j)])].data());
        MoveTab(from, j);
    }
    // The front tab is restored after the moves, so the saved index refers to the new order; a
    // value out of range is ignored.
    const int active = Profile::GetInt(WORKSPACE_SECTION, QStringLiteral("ActiveTab-%1").arg(ctrlId), 0);
    if (active >= 0 && active < n)
        SetActiveTab(active);
}
