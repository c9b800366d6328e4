#pragma once
// The list of one sheet's windows of one group: a row per window, sorted by
// title (numbered titles first). Each window keeps the index of its row; the
// list keeps those indices right after every insertion, removal and title
// change. Rows hold their window through a guarded pointer.
#include "controls/KestrumListCtrl.h"
#include "controls/ListedWnd.h"

#include <QPointer>

#include <unordered_map>

class CWndListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    CWndListCtrl();
    ~CWndListCtrl() override;

    void AddWnd(IListedWnd* wnd);
    void RemoveWnd(IListedWnd* wnd);
    // Replaces the content of the window's row, keeping its number key.
    void UpdateWndRow(IListedWnd* wnd, const CKestrumListEntry& row);
    // The row takes the window's title and moves to its sorted place.
    void UpdateWndTitle(IListedWnd* wnd);

    // The window of a row; null when it went away or the row is not valid.
    IListedWnd* GetRowWnd(int row) const;
    // Renumbers the row index of the windows of rows from..to (inclusive).
    void RenumberRows(int from, int to);

    // Drawing suspended by the sheet's bulk operations.
    int m_bRedrawSuspended = 0;

protected:
    void OnRowMoved(int row) override;

    // The windows of the rows, guarded: a window that goes away is never
    // reached through its row.
    std::unordered_map<IListedWnd*, QPointer<CWnd>> m_guards;
};
