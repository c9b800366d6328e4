#include "shell/BaseWndList.h"

#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "foundation/KestrumMessages.h"
#include "shell/BaseWnd.h"

#include <QCursor>

CBaseWndList::CBaseWndList() = default;
CBaseWndList::~CBaseWndList() = default;

void CBaseWndList::OnRowClick(int row, int left)
{
    CWndListCtrl::OnRowClick(row, left);
    IListedWnd* listed = GetRowWnd(row);
    auto* wnd = dynamic_cast<CBaseWnd*>(listed);
    if (!wnd)
        return;
    QPointer<CBaseWnd> guard(wnd);
    // Space on the row of a window that was not current only makes it
    // current; on the current window's row the key goes on to that window.
    if (m_bKeyActivation && !wnd->IsListedCurrent())
        m_bKeyTaken = true;
    wnd->SendMessage(WM_SHEETWND_REFRESH, left ? 1 : 0, 0);
    if (!guard)
        return;
    if (ISheetHost* host = wnd->GetSheetHost()) {
        if (CBaseWnd* current = host->GetCurrentWindow()) {
            host->ScrollToWindow(current, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
            if (CListMan* man = GetListMan())
                man->SelectWnd(current);
        }
    }
    if (!left && guard) {
        m_menu.SetTarget(wnd);
        const QPoint pos = QCursor::pos();
        const CPoint at(pos.x(), pos.y());
        if (!m_menu.Show(this, &at, nullptr))
            return; // the list went while its menu was up
    }
}

BOOL CBaseWndList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWndListCtrl::OnCommand(wParam, lParam))
        return TRUE;
    // Commands of the menu go to its target window, when it still exists.
    if (CBaseWnd* target = m_menu.GetTarget())
        target->PostMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
}

void InstallWindowLists(CListMan& lists)
{
    lists.SetListFactory([] { return std::make_unique<CBaseWndList>(); });
}
