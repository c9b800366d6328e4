/*
 * Holds one window list per sheet, indexed by the sheet's list index, and shows at most one of
 * them, the one at m_nShownIndex. AddSheet appends an entry and gives the sheet its index.
 * RemoveSheet erases the entry and shifts the shown index and, on request, the later sheets'
 * indices. A list's window is made lazily in Resize once the container is visible. UpdateTitle
 * copies the shown list's caption to the window text and the tab, and is deferred while HoldTitle
 * holds it.
 */
#include "controls/ListContainer.h"

#include "controls/ListMan.h"
#include "controls/WndListCtrl.h"
#include "foundation/ColourTable.h"
#include "platform/drawing/Gdi.h"

#include <QShowEvent>

CListContainer::CListContainer() = default;

CListContainer::~CListContainer()
{
    // Only windows that exist are destroyed here; the list objects themselves go with the vector.
    for (Entry& entry : m_entries)
        if (entry.list && entry.list->IsWindow())
            entry.list->DestroyWindow();
}

void CListContainer::SetColumns(const CListColumn* columns, int count)
{
    // A negative count copies no column.
    m_columns.assign(columns, columns + std::max(0, count));
}

int CListContainer::AddSheet(IListedSheet* sheet)
{
    Entry entry;
    entry.sheet = sheet;
    // Without a factory, a plain CWndListCtrl is made.
    entry.list = m_makeList ? m_makeList() : std::make_unique<CWndListCtrl>();
    CWndListCtrl* list = entry.list.get();
    list->SetColumnCount(static_cast<int>(m_columns.size()));
    if (!m_columns.empty())
        list->SetColumns(m_columns.data());
    list->SetTitle(m_strCaption);
    m_entries.push_back(std::move(entry));
    const int index = static_cast<int>(m_entries.size()) - 1;
    // The list's window is made when the list is first on screen (MakeListWindow).
    if (!IsWindow()) {
        // Without the container's own window, the new entry is taken back out. The sheet never
        // gets an index to it, and the call returns 0.
        RemoveSheetAt(index);
        return 0;
    }
    if (sheet)
        sheet->SetListIndex(index);
    return 1;
}

void CListContainer::RemoveSheetAt(int index)
{
    if (index < 0 || index >= GetEntryCount())
        return;
    Entry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.list && entry.list->IsWindow())
        entry.list->DestroyWindow();
    m_entries.erase(m_entries.begin() + index);
}

void CListContainer::RemoveSheet(IListedSheet* sheet, int renumber)
{
    if (!sheet)
        return;
    const int index = sheet->GetListIndex();
    if (index < 0 || index >= GetEntryCount())
        return;
    RemoveSheetAt(index);
    // Keeps the shown index on the same entry: with entry 3 shown and entry 1 removed, it becomes
    // 2. Removing the shown entry leaves none shown.
    if (m_nShownIndex == index)
        m_nShownIndex = -1;
    else if (m_nShownIndex > index)
        --m_nShownIndex;
    // Later entries move down by one, so their sheets' indices are renumbered from the removed
    // position onward; without renumber they keep the indices they had.
    if (renumber)
        for (int i = index; i < GetEntryCount(); ++i)
            if (IListedSheet* s = m_entries[static_cast<size_t>(i)].sheet)
                s->SetListIndex(i);
    UpdateTitle();
}

CWndListCtrl* CListContainer::GetListAt(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].list.get();
}

CWndListCtrl* CListContainer::GetList(const IListedSheet* sheet) const
{
    return sheet ? GetListAt(sheet->GetListIndex()) : nullptr;
}

void CListContainer::AddWnd(IListedWnd* wnd)
{
    if (!wnd)
        return;
    if (CWndListCtrl* list = GetList(wnd->ListedSheet()))
        list->AddWnd(wnd);
    UpdateTitle();
}

void CListContainer::RemoveWnd(IListedWnd* wnd)
{
    if (!wnd)
        return;
    if (CWndListCtrl* list = GetList(wnd->ListedSheet()))
        list->RemoveWnd(wnd);
    UpdateTitle();
}

void CListContainer::HoldTitle(bool hold)
{
    m_titleHeld = hold;
    // Releasing the hold makes a single title for all the UpdateTitle calls made while held; a
    // release with no such call does nothing.
    if (!hold && m_titlePending) {
        m_titlePending = false;
        UpdateTitle();
    }
}

void CListContainer::UpdateTitle()
{
    if (m_titleHeld) {
        m_titlePending = true;
        return;
    }
    CWndListCtrl* shown = GetShownList();
    const QString text = shown ? shown->GetCaption() : m_strCaption;
    if (IsWindow()) {
        SetWindowText(text);
        CWnd* parent = GetParent();
        CWnd* grandParent = parent ? parent->GetParent() : nullptr;
        // The tab pane is looked for on the grandparent first, then on the direct parent.
        if (auto* pane = dynamic_cast<IListsPane*>(grandParent))
            pane->UpdateTabTitle(this);
        else if (auto* direct = dynamic_cast<IListsPane*>(parent))
            direct->UpdateTabTitle(this);
    }
}

bool CListContainer::MakeListWindow(CWndListCtrl* list)
{
    // Lists of tabs never opened and of sheets never active keep their rows
    // without a window; the window is made as the list first comes on screen
    // and shows the rows added until then.
    return isVisible() && list->Create(QString(), WS_CHILD, CRect(0, 0, 10, 10), this, static_cast<UINT>(-1));
}

void CListContainer::Resize()
{
    CWndListCtrl* list = GetShownList();
    // A window is made only for a shown list that has none; `made` records that this call made it.
    const bool made = list && !list->IsWindow() && MakeListWindow(list);
    if (list && list->IsWindow()) {
        const CRect client = GetClientRect();
        // The list takes the container's full client height with no row limit, and its scroll
        // position is clamped before it is moved and shown.
        list->m_nMaxRows = -1;
        list->m_nFixedHeight = client.Height();
        list->ClampScrollPos();
        list->SetWindowPos(wndTop, 0, 0, client.Width(), client.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
        list->RefreshLayout();
        // The current row, kept in view as it changed, is in view as the list first shows.
        if (made)
            list->EnsureVisible(list->GetCurrentRow(), 0);
    }
    UpdateTitle();
    RedrawWindow();
}

void CListContainer::ShowSheet(IListedSheet* sheet)
{
    const int index = sheet ? sheet->GetListIndex() : -1;
    // Showing the list already shown, or a sheet without a valid index, changes nothing.
    if (index < 0 || index >= GetEntryCount() || index == m_nShownIndex)
        return;
    if (CWndListCtrl* old = GetShownList(); old && old->IsWindow())
        old->ShowWindow(SW_HIDE);
    m_nShownIndex = index;
    Resize();
}

void CListContainer::HideList()
{
    for (Entry& entry : m_entries)
        if (entry.list && entry.list->IsWindow())
            entry.list->ShowWindow(SW_HIDE);
    m_nShownIndex = -1;
    UpdateTitle();
    RedrawWindow();
}

int CListContainer::GetMaxNumber(IListedSheet* sheet) const
{
    CWndListCtrl* list = GetList(sheet);
    if (!list)
        return 0;
    int best = 0;
    for (int i = 0; i < list->GetRowCount(); ++i) {
        const int key = list->GetEntry(i).m_nNumberKey;
        // The scan stops at the first row whose key is -1: keys 3, 7, -1, 9 give 7.
        if (key == -1)
            break;
        best = std::max(best, key);
    }
    return best;
}

int CListContainer::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    UpdateTitle();
    return 0;
}

void CListContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Resize();
}

void CListContainer::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (show)
        Resize();
}

void CListContainer::showEvent(QShowEvent* event)
{
    CWnd::showEvent(event);
    // MakeListWindow needs the container visible, so a shown list still without a window gets one
    // once the show event arrives.
    if (CWndListCtrl* list = GetShownList(); list && !list->IsWindow())
        Resize();
}

void CListContainer::OnPaint()
{
    CPaintDC dc(this);
    // A shown list with a window covers the client area; the empty colour is painted only when
    // there is none.
    if (CWndListCtrl* list = GetShownList(); list && list->IsWindow())
        return;
    dc.FillSolidRect(GetClientRect(), KitColour(kEmptyColour));
}
