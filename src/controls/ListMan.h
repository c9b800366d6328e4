#pragma once
// The lists pane: the window lists of every open sheet in four containers
// ("Alarm Timers", "Count Up Timers", "Count Down Timers", "Calculators"),
// the laps pane and the history pane, as tabs of one docked pane. CListMan
// routes every per-window and per-sheet change to the right container and
// list. Window lists are rebuilt from the windows and never saved.
//
// The pane itself, the laps pane and the history pane live in libraries
// above this one; they are reached through the interfaces below.
#include "controls/ListContainer.h"
#include "controls/ListedWnd.h"
#include "platform/system/Wnd.h"

#include <QPointer>

#include <functional>

#include <array>
#include <memory>
#include <vector>

class CMDIFrameWnd;
class CWndListCtrl;

// The docked pane with its tab control, as the lists pane sees it.
class IListsPane {
public:
    virtual ~IListsPane() = default;
    // The window the containers and panes are created in (the tab control).
    virtual CWnd* GetTabParent() = 0;
    // Adds a tab for the window, labelled with its text.
    virtual void AddTab(CWnd* wnd) = 0;
    // The window's text (and icon) became its tab's label.
    virtual void UpdateTabTitle(CWnd* wnd) = 0;
    // Restores the stored tab order and active tab.
    virtual void LoadTabOrder() = 0;
};

// The laps pane, as the lists pane sees it.
class ILapsPane {
public:
    virtual ~ILapsPane() = default;
    // Creates the pane's window as a child of the lists pane's tab control;
    // the default does nothing (a pane its owner has already created there).
    virtual BOOL CreatePane(CWnd* tabParent, UINT id)
    {
        (void)tabParent, (void)id;
        return TRUE;
    }
    virtual CWnd* PaneWindow() = 0;
    virtual void ShowLaps(IListedWnd* wnd) = 0;
};

// The history pane, as the lists pane sees it.
class IHistoryPane {
public:
    virtual ~IHistoryPane() = default;
    // Creates the pane's window as a child of the lists pane's tab control;
    // the default does nothing (a pane its owner has already created there).
    virtual BOOL CreatePane(CWnd* tabParent, UINT id)
    {
        (void)tabParent, (void)id;
        return TRUE;
    }
    virtual CWnd* PaneWindow() = 0;
    virtual void AddSheet(IListedSheet* sheet) = 0;
    // Removes the history list at the index and adjusts the shown index.
    virtual void RemoveSheetAt(int index) = 0;
    virtual void ShowSheet(IListedSheet* sheet) = 0;
    virtual void RefreshWindowEntries(IListedWnd* wnd) = 0;
    // Writes or reads the sheet's history block; false on a failure.
    virtual bool SerializeHistory(IListedSheet* sheet, void* archive) = 0;
};

class CListMan {
public:
    CListMan();
    ~CListMan();
    CListMan(const CListMan&) = delete;
    CListMan& operator=(const CListMan&) = delete;

    // The laps and history panes (owned by their library; not owned here).
    void SetLapsPane(ILapsPane* pane) { m_pLaps = pane; }
    void SetHistoryPane(IHistoryPane* pane) { m_pHistory = pane; }
    ILapsPane* GetLapsPane() const { return m_pLaps; }
    IHistoryPane* GetHistoryPane() const { return m_pHistory; }
    IListsPane* GetListsPane() const { return m_pPane; }
    // How the containers made by Create make their window lists.
    void SetListFactory(CListContainer::ListFactory factory) { m_makeList = std::move(factory); }

    // Creates the laps pane (id 6) and the history pane (id 5), when they
    // are set, and the four containers (ids 1 to 4) as tabs of the pane, and
    // restores the tab order; 1, or 0 when a container could not be created
    // (the tabs made so far stay). `paneWnd` is the pane's window (its text
    // and icon become the first container's).
    int Create(IListsPane* pane, CWnd* paneWnd);

    static constexpr UINT kLapsPaneId = 6;
    static constexpr UINT kHistoryPaneId = 5;

    CListContainer* GetContainer(IListedWnd* wnd) const;
    CListContainer* GetContainerAt(int index) const;
    void UpdateWndRow(IListedWnd* wnd, const CKestrumListEntry& row);
    void SelectWnd(IListedWnd* wnd);
    void UpdateWndTitle(IListedWnd* wnd);
    // A new sheet: an entry (and its list) in every container and the history.
    void AddSheet(IListedSheet* sheet);
    void ShowSheet(IListedSheet* sheet);
    void HideAllLists();
    void RemoveSheet(IListedSheet* sheet);
    // The sheet's list in each of the four containers (null where none).
    int GetSheetLists(IListedSheet* sheet, std::vector<CWndListCtrl*>& out) const;
    int GetMaxNumber(IListedSheet* sheet) const;
    void SetRedraw(int redraw, IListedSheet* sheet);
    bool SerializeHistory(IListedSheet* sheet, void* archive);

    // Called when no sheet is left (the frame resets its panes).
    std::function<void()> m_onLastSheetClosed;

    // The static table of the four containers.
    struct ContainerInfo {
        const char* caption;
        int iconId;
        std::vector<CListColumn> columns;
    };
    static const std::array<ContainerInfo, WLG_COUNT>& ContainerTable();

private:
    CListContainer::ListFactory m_makeList;
    IListsPane* m_pPane = nullptr;
    QPointer<CWnd> m_pPaneWnd;
    std::array<std::unique_ptr<CListContainer>, WLG_COUNT> m_containers;
    ILapsPane* m_pLaps = nullptr;
    IHistoryPane* m_pHistory = nullptr;
};

// The process-wide lists pane manager (a member of the application object);
// null before it is set.
void SetListMan(CListMan* man);
CListMan* GetListMan();
