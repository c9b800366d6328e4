#pragma once
// One tab of the lists pane: one window list per open sheet, the list of the
// active sheet shown. Entries follow the open sheets in the order they were
// opened; every sheet keeps one list index, the same in all containers.
#include "controls/ListedWnd.h"
#include "controls/KestrumListModel.h"
#include "platform/system/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CWndListCtrl;

class CListContainer : public CWnd {
    Q_OBJECT

public:
    // Makes the window lists; the shell hands in its own list class (with
    // the window menu), the plain window list serves otherwise.
    using ListFactory = std::function<std::unique_ptr<CWndListCtrl>()>;
    void SetListFactory(ListFactory factory) { m_makeList = std::move(factory); }

    struct Entry {
        std::unique_ptr<CWndListCtrl> list;
        IListedSheet* sheet = nullptr; // not owned
    };

    CListContainer();
    ~CListContainer() override;

    void SetColumns(const CListColumn* columns, int count);
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    const QString& GetCaption() const { return m_strCaption; }

    // 1 when the sheet got an entry (and its list index), 0 when its list
    // could not be created.
    int AddSheet(IListedSheet* sheet);
    void RemoveSheetAt(int index);
    void RemoveSheet(IListedSheet* sheet, int renumber);
    void AddWnd(IListedWnd* wnd);
    void RemoveWnd(IListedWnd* wnd);
    void UpdateTitle();
    // While held (a batch of windows being added), the title is made once
    // when the hold ends rather than at every window.
    void HoldTitle(bool hold);
    bool IsTitleHeld() const { return m_titleHeld; }
    void Resize();
    int GetMaxNumber(IListedSheet* sheet) const;

    // Shows the sheet's list (hiding the one shown before).
    void ShowSheet(IListedSheet* sheet);
    void HideList();
    int GetShownIndex() const { return m_nShownIndex; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // The list of a sheet (by its list index), null when the index is not valid.
    CWndListCtrl* GetList(const IListedSheet* sheet) const;
    CWndListCtrl* GetListAt(int index) const;
    CWndListCtrl* GetShownList() const { return GetListAt(m_nShownIndex); }

    // Colour-table index painted when no list is shown.
    static constexpr int kEmptyColour = 62;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnPaint() override;
    void showEvent(QShowEvent* event) override;
    // Makes the window of a list that has none, when the container is on screen.
    bool MakeListWindow(CWndListCtrl* list);

    int m_nShownIndex = -1;
    QString m_strCaption;
    ListFactory m_makeList;
    std::vector<CListColumn> m_columns;
    std::vector<Entry> m_entries;
    bool m_titleHeld = false;
    bool m_titlePending = false;
};
