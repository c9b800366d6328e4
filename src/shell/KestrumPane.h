#pragma once
// The program's docking panes: their common base, the settings pane that
// shows the settings bar of the current tool window, and the lists pane with
// its tab control, which remembers the tab order in the profile.
#include "controls/ListMan.h"
#include "platform/framework/Frame.h"
#include "shell/WindowTypes.h"

#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CBarBaseWnd;
class QTabWidget;

// A docking pane that knows the child windows registered with it: it erases
// nothing behind them, re-lays them out after sliding in, and does not hide
// while one of its children holds the mouse capture.
class CDockablePaneBase : public CDockablePane {
    Q_OBJECT

public:
    CDockablePaneBase();
    ~CDockablePaneBase() override;

    void SetRegisteredChildren(std::vector<CWnd*> children) { m_children = std::move(children); }
    const std::vector<CWnd*>& RegisteredChildren() const { return m_children; }
    // After sliding out of auto-hide: every registered child is told to lay
    // itself out again.
    void OnSlide(bool slideOut);
    // False while a child window of the pane holds the mouse capture.
    bool MayAutoHide() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;

    std::vector<CWnd*> m_children; // not owned
};

// The settings pane (control id 367): owns the nine settings bars and shows
// the one of the current tool window. Bars of the libraries above the shell
// (timers, counters, calculators) come from the bar registry; an id without
// a registered maker gets an empty stand-in bar with the right title.
class CKestrumPane : public CDockablePaneBase {
    Q_OBJECT

public:
    static constexpr UINT kPaneId = 367;
    static constexpr std::array<int, 9> kBarIds = {BAR_ALARM,         BAR_COUNT_DOWN,       BAR_COUNT_UP,
                                                   BAR_NONE,          BAR_COUNT_UP_COUNTER, BAR_COUNT_DOWN_COUNTER,
                                                   BAR_ALARM_COUNTER, BAR_NO_TIMER_COUNTER, BAR_MOLAR_MASS};

    using BarMaker = std::function<std::unique_ptr<CBarBaseWnd>()>;
    // Registers the maker of a bar; the pane calls it when it is created.
    static void RegisterBar(int barId, BarMaker maker);
    static void UnregisterBarForTesting(int barId);
    // The title the pane gives a bar ("" for none).
    static QString BarTitle(int barId);

    CKestrumPane();
    ~CKestrumPane() override;

    // Creates the pane in the main frame: docked at the left edge, dockable
    // left or right, with its caption.
    BOOL CreateInFrame(CMDIFrameWnd* frame, int width = 250);

    // The bar of an id, its window made on the first request; null for an id
    // that is not one of the nine, or when its window cannot be made.
    CBarBaseWnd* FindBar(int barId) const;
    // Shows the bar over the whole pane and hides the others; null for an
    // id that is not one of the nine.
    CBarBaseWnd* ShowBar(int barId);
    CBarBaseWnd* GetShownBar() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;

    // The nine bars by id; a bar is made, with its window, when it is first found.
    struct PaneBar {
        int id = 0;
        std::unique_ptr<CBarBaseWnd> bar;
    };
    static std::unique_ptr<CBarBaseWnd> MakeBar(int barId);
    mutable std::vector<PaneBar> m_bars;
};

class CKestrumTabCtrl;

// The lists pane: one tab control (id 123) that fills it.
class CKestrumSplitPane : public CDockablePaneBase, public IListsPane {
    Q_OBJECT

public:
    static constexpr UINT kTabCtrlId = 123;

    CKestrumSplitPane();
    ~CKestrumSplitPane() override;

    // Creates the pane (id 1, 800 x 200) docked at the bottom of the main
    // frame, dockable at the top and bottom edges, and has the lists-pane
    // manager fill its tabs. 1, or 0 when the pane or a container could not
    // be created.
    int CreateInFrame(CMDIFrameWnd* frame, CListMan& listMan);
    static constexpr UINT kPaneId = 1;

    CKestrumTabCtrl* GetTabCtrl() const { return m_pTabs.get(); }
    // The window's text becomes its tab's label; for the active tab also the
    // pane's caption.
    void UpdateTabTitle(CWnd* wnd) override;

    // IListsPane
    CWnd* GetTabParent() override;
    void AddTab(CWnd* wnd) override;
    void LoadTabOrder() override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;

    std::unique_ptr<CKestrumTabCtrl> m_pTabs;
};

// A tab control over the platform's tab widget. Each tab is a child window
// of the control; the order and the active tab are kept in the profile
// section "Kestrum Workspace".
class CKestrumTabCtrl : public CWnd {
    Q_OBJECT

public:
    CKestrumTabCtrl();
    ~CKestrumTabCtrl() override;

    void AddWndTab(CWnd* wnd);
    int GetTabCount() const;
    CWnd* GetTabWnd(int index) const;
    int GetTabIndex(const CWnd* wnd) const;
    int GetActiveTab() const;
    void SetActiveTab(int index);
    QString GetTabLabel(int index) const;
    void SetTabLabel(int index, const QString& label);
    void MoveTab(int from, int to);
    void SaveTabOrder();
    void LoadTabOrder();
    QTabWidget* TabWidget() const { return m_pTabWidget; }

    // The stored positions as a plain rule: for tab i, position[i]; the
    // order to apply (slot j holds the old index of the tab that goes to
    // j), or empty when the stored order is to be ignored.
    static std::vector<int> ResolveTabOrder(const std::vector<int>& positions);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

    void ReleaseTabs();

    QTabWidget* m_pTabWidget = nullptr;
    std::vector<QPointer<CWnd>> m_tabs;
    bool m_bSaved = false;
};

inline constexpr char WORKSPACE_SECTION[] = "Kestrum Workspace";
