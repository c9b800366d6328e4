/*
 * Owns the four list containers and forwards each window and sheet change to them and to the laps
 * and history panes. Create builds container i from row i of ContainerTable, and a window's list
 * group picks its container. Within a container, a sheet's list is found by the sheet's list
 * index. One manager is reachable process-wide through SetListMan and GetListMan.
 */
#include "controls/ListMan.h"

#include "controls/WndListCtrl.h"
#include "platform/framework/Frame.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {
// Set by SetListMan; the destructor clears it only while it still points at the manager being
// destroyed.
CListMan* s_listMan = nullptr;

// The 16 x 16 icons of the four containers (resources 535 to 538): a
// clock face for the timers, a grid for the calculators.
QIcon ContainerIcon(int iconId)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour;
    // Ids 535, 537 and 538 pick their own colours; every other id, 536 included, takes the default
    // one.
    switch (iconId) {
    case 535: colour = QColor(200, 60, 40); break;
    case 537: colour = QColor(40, 110, 200); break;
    case 538: colour = QColor(40, 160, 70); break;
    default: colour = QColor(120, 90, 170); break;
    }
    if (iconId == 536) {
        p.fillRect(2, 1, 12, 14, colour);
        p.fillRect(4, 3, 8, 3, Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(4 + c * 3, 7 + r * 3, 2, 2, Qt::white);
    } else {
        p.setBrush(Qt::white);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 8));
    }
    return QIcon(pixmap);
}
} // namespace

void SetListMan(CListMan* man) { s_listMan = man; }

CListMan* GetListMan() { return s_listMan; }

const std::array<CListMan::ContainerInfo, WLG_COUNT>& CListMan::ContainerTable()
{
    // One row per container: caption, icon id, and the columns with their widths and headings. Row
    // i builds container i in Create.
    static const std::array<ContainerInfo, WLG_COUNT> table = {{
        {"Alarm Timers", 535, {{165, QStringLiteral("Alarm Time"), 0}, {100, QStringLiteral("Remaining"), 0}}},
        {"Count Up Timers",
         538,
         {{165, QStringLiteral("Start Time"), 0},
          {100, QStringLiteral("Total Elapsed"), 0},
          {100, QStringLiteral("Elapsed"), 0}}},
        {"Count Down Timers",
         537,
         {{85, QStringLiteral("Until Next"), 0},
          {120, QStringLiteral("Current Elapsed"), 0},
          {155, QStringLiteral("Next End"), 0},
          {85, QStringLiteral("Until Final"), 0},
          {115, QStringLiteral("Total Elapsed"), 0},
          {155, QStringLiteral("Final End"), 0},
          {95, QStringLiteral("Step (Cycle)"), 0}}},
        {"Calculators", 536, {{165, QStringLiteral("Calculator Type"), 0}, {600, QStringLiteral("Information"), 0}}},
    }};
    return table;
}

CListMan::CListMan() = default;

CListMan::~CListMan()
{
    if (s_listMan == this)
        s_listMan = nullptr;
}

int CListMan::Create(IListsPane* pane, CWnd* paneWnd)
{
    m_pPane = pane;
    m_pPaneWnd = paneWnd;
    // The pane members are stored before the checks, so a failed call still leaves them set.
    if (!pane)
        return 0;
    CWnd* tabParent = pane->GetTabParent();
    if (!tabParent)
        return 0;
    // The laps and history panes get their tabs first, each only when it is set, created and
    // holding a live window. Failing here does not stop the containers.
    if (m_pLaps && m_pLaps->CreatePane(tabParent, kLapsPaneId) && m_pLaps->PaneWindow() &&
        m_pLaps->PaneWindow()->IsWindow())
        pane->AddTab(m_pLaps->PaneWindow());
    if (m_pHistory && m_pHistory->CreatePane(tabParent, kHistoryPaneId) && m_pHistory->PaneWindow() &&
        m_pHistory->PaneWindow()->IsWindow())
        pane->AddTab(m_pHistory->PaneWindow());
    const auto& table = ContainerTable();
    for (int i = 0; i < WLG_COUNT; ++i) {
        const ContainerInfo& info = table[static_cast<size_t>(i)];
        auto container = std::make_unique<CListContainer>();
        container->SetListFactory(m_makeList);
        container->SetColumns(info.columns.data(), static_cast<int>(info.columns.size()));
        const QString caption = QString::fromLatin1(info.caption);
        container->SetCaption(caption);
        // A failure returns at once: the containers and tabs already added stay, and the later
        // slots stay empty.
        if (!container->Create(caption, WS_CHILD, CRect(0, 0, 10, 10), tabParent, static_cast<UINT>(i + 1)))
            return 0;
        container->setWindowIcon(ContainerIcon(info.iconId));
        CListContainer* raw = container.get();
        // The manager keeps ownership; the pane gets only the raw pointer.
        m_containers[static_cast<size_t>(i)] = std::move(container);
        pane->AddTab(raw);
        // The first container's caption and icon also label the pane window, and its docking pane
        // when the window is one.
        if (i == 0 && paneWnd) {
            paneWnd->SetWindowText(caption);
            paneWnd->setWindowIcon(raw->windowIcon());
            if (auto* dock = dynamic_cast<CDockablePane*>(paneWnd)) {
                dock->SetCaption(caption);
                dock->SetPaneIcon(raw->windowIcon());
            }
        }
    }
    // Called only after every tab exists, so the stored order applies to the full set.
    pane->LoadTabOrder();
    return 1;
}

CListContainer* CListMan::GetContainerAt(int index) const
{
    if (index < 0 || index >= WLG_COUNT)
        return nullptr;
    return m_containers[static_cast<size_t>(index)].get();
}

CListContainer* CListMan::GetContainer(IListedWnd* wnd) const
{
    return wnd ? GetContainerAt(wnd->GetListGroup()) : nullptr;
}

void CListMan::UpdateWndRow(IListedWnd* wnd, const CKestrumListEntry& row)
{
    if (CListContainer* container = GetContainer(wnd))
        if (CWndListCtrl* list = container->GetList(wnd->ListedSheet()))
            list->UpdateWndRow(wnd, row);
}

void CListMan::SelectWnd(IListedWnd* wnd)
{
    if (wnd) {
        CListContainer* own = GetContainer(wnd);
        IListedSheet* sheet = wnd->ListedSheet();
        // Every container's list for the sheet is touched: the window's own container selects its
        // row, and the others clear their selection.
        for (const auto& container : m_containers) {
            if (!container)
                continue;
            CWndListCtrl* list = container->GetList(sheet);
            if (!list)
                continue;
            if (container.get() == own)
                list->SetCurSel(wnd->GetRowIndex(), 1, 1, 1);
            else
                list->SetCurSel(-1, 1, 1, 1);
        }
    }
    // Runs even when wnd is null, so the laps pane is handed the null too.
    if (m_pLaps)
        m_pLaps->ShowLaps(wnd);
}

void CListMan::UpdateWndTitle(IListedWnd* wnd)
{
    if (CListContainer* container = GetContainer(wnd))
        if (CWndListCtrl* list = container->GetList(wnd->ListedSheet()))
            list->UpdateWndTitle(wnd);
    if (m_pHistory && wnd)
        m_pHistory->RefreshWindowEntries(wnd);
}

void CListMan::AddSheet(IListedSheet* sheet)
{
    if (!sheet)
        return;
    for (const auto& container : m_containers)
        if (container)
            container->AddSheet(sheet);
    if (m_pHistory)
        m_pHistory->AddSheet(sheet);
}

void CListMan::ShowSheet(IListedSheet* sheet)
{
    for (const auto& container : m_containers)
        if (container)
            container->ShowSheet(sheet);
    if (m_pHistory)
        m_pHistory->ShowSheet(sheet);
    if (m_pLaps && sheet)
        m_pLaps->ShowLaps(sheet->GetCurrentListedWnd());
}

void CListMan::HideAllLists()
{
    for (const auto& container : m_containers)
        if (container)
            container->HideList();
}

void CListMan::RemoveSheet(IListedSheet* sheet)
{
    if (!sheet)
        return;
    const int index = sheet->GetListIndex();
    // The history goes first, while the sheet still holds its index. Each container then reads
    // that same index, because renumbering starts at the removed position and the removed sheet is
    // no longer among the entries. Only afterwards is the index set to -1.
    if (m_pHistory && index >= 0)
        m_pHistory->RemoveSheetAt(index);
    for (const auto& container : m_containers)
        if (container)
            container->RemoveSheet(sheet, 1);
    sheet->SetListIndex(-1);
    // Only container 0's entry count decides that the last sheet is gone.
    if (m_containers[0] && m_containers[0]->GetEntryCount() == 0 && m_onLastSheetClosed)
        m_onLastSheetClosed();
}

int CListMan::GetSheetLists(IListedSheet* sheet, std::vector<CWndListCtrl*>& out) const
{
    out.clear();
    // One slot per container, null for a missing container or list, so slot i matches container i.
    // The count returned is always WLG_COUNT.
    for (const auto& container : m_containers)
        out.push_back(container ? container->GetList(sheet) : nullptr);
    return WLG_COUNT;
}

int CListMan::GetMaxNumber(IListedSheet* sheet) const
{
    int best = 0;
    for (const auto& container : m_containers)
        if (container)
            best = std::max(best, container->GetMaxNumber(sheet));
    return best;
}

void CListMan::SetRedraw(int redraw, IListedSheet* sheet)
{
    for (const auto& container : m_containers) {
        if (!container)
            continue;
        // The title hold follows redraw on every container, even those whose list is skipped
        // below.
        container->HoldTitle(!redraw);
        CWndListCtrl* list = container->GetList(sheet);
        if (!list || list != container->GetShownList() || !list->IsWindow())
            continue;
        if (redraw) {
            if (list->m_bRedrawSuspended)
                list->SetRedraw(TRUE);
            list->m_bRedrawSuspended = 0;
            list->RefreshLayout();
        } else if (!list->m_bRedrawSuspended) {
            // m_bRedrawSuspended records whether this call turned drawing off, which happens only
            // for a visible list, so a later redraw turns it back on only then. A second suspend
            // leaves it as it is.
            list->m_bRedrawSuspended = list->IsWindowVisible() ? 1 : 0;
            if (list->m_bRedrawSuspended)
                list->SetRedraw(FALSE);
        }
    }
}

bool CListMan::SerializeHistory(IListedSheet* sheet, void* archive)
{
    // False when no history pane is set.
    return m_pHistory && m_pHistory->SerializeHistory(sheet, archive);
}
