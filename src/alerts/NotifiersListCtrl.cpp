/*
 * Shows a dialog's own copies of notifiers as check-box rows with type, contact and provider
 * columns. The control owns its groups in m_groups, and each row points at its group through
 * m_pItem. FillFromList copies elements and TakeGroups adopts groups; both rebuild the rows only
 * once the window exists, and OnCreate rebuilds them otherwise. CollectChecked reads the ticks
 * back in the order of m_groups, not in the rows' sort order.
 */
#include "alerts/NotifiersListCtrl.h"

#include "alerts/Gateways.h"

namespace {

// The fixed-width first column holds the check box; all four columns can be sorted.
const CListColumn kColumns[4] = {
    {20, QString(), LCF_SORTABLE | LCF_FIXED | LCF_CHECK},
    {60, QStringLiteral("Type"), LCF_SORTABLE},
    {225, QStringLiteral("Contact"), LCF_SORTABLE},
    {225, QStringLiteral("Provider"), LCF_SORTABLE},
};

// Reduces a comparison result to -1, 0 or 1.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Valid only for rows built by RebuildRows, whose m_pItem points at a CNotifierGroup in m_groups.
const CNotifierElement& ElementOf(const CKestrumListEntry& e)
{
    return static_cast<const CNotifierGroup*>(e.m_pItem)->m_element;
}

} // namespace

// Non-text notifiers show an empty cell; a text notifier whose provider is empty or still the
// "Select Provider:" placeholder shows kNoneSpecified.
QString ProviderCellText(const CNotifierElement& element)
{
    if (element.m_kind != CNotifierElement::Text)
        return {};
    if (element.m_provider.isEmpty() || element.m_provider == QLatin1String(kSelectProvider))
        return QString::fromLatin1(kNoneSpecified);
    return element.m_provider;
}

CNotifiersListCtrl::CNotifiersListCtrl()
{
    m_bPlain = 1;
    m_bCollapsible = 0;
    m_bKeyboard = 1;
    m_bScrollsItself = 1;
    SetTitle(QStringLiteral("Notifiers"));
    SetColumnCount(4);
    SetColumns(kColumns);
    SetAscending(1);
}

CNotifiersListCtrl::~CNotifiersListCtrl() { DeleteGroups(); }

// Rows are removed before the groups because each row points at a group.
void CNotifiersListCtrl::DeleteGroups()
{
    RemoveAllRows();
    m_groups.clear();
}

BOOL CNotifiersListCtrl::CreateList(CWnd* parent, const CRect& rect)
{
    return Create(QStringLiteral("Notifiers"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, kId);
}

int CNotifiersListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    // Groups handed over before the window was created get their rows here.
    if (!m_groups.empty())
        RebuildRows();
    return 0;
}

void CNotifiersListCtrl::FillFromList(const CNotifierList& list)
{
    DeleteGroups();
    for (const auto& g : list)
        AppendNotifier(m_groups, g->m_element);
    if (GetSafeHwnd())
        RebuildRows();
}

void CNotifiersListCtrl::TakeGroups(CNotifierList groups)
{
    DeleteGroups();
    m_groups = std::move(groups);
    if (GetSafeHwnd())
        RebuildRows();
}

void CNotifiersListCtrl::RebuildRows()
{
    RemoveAllRows();
    // Walks the groups from last to first and then sorts on column 1. Kinds other than Text and
    // Email get no row and so can never be ticked.
    for (size_t i = m_groups.size(); i-- > 0;) {
        CNotifierGroup* g = m_groups[i].get();
        const CNotifierElement& el = g->m_element;
        CKestrumListEntry e(4);
        e.m_pItem = g;
        e.m_bHideColourBox = 1;
        if (el.m_kind == CNotifierElement::Text)
            e.m_cells = {QStringLiteral("C"), QStringLiteral("Text"), el.m_phone, ProviderCellText(el)};
        else if (el.m_kind == CNotifierElement::Email)
            e.m_cells = {QStringLiteral("C"), QStringLiteral("Email"), el.m_email, QString()};
        else
            continue;
        e.m_strTitle = e.m_cells[2];
        InsertRow(-2, e);
    }
    SortRows(1);
    if (GetSafeHwnd()) {
        UpdateHeader();
        UpdateScrollBar();
        RedrawList(0);
    }
}

void CNotifiersListCtrl::CollectChecked(CNotifierList& out) const
{
    // In list order, whatever the rows' sort order.
    for (const auto& g : m_groups) {
        bool ticked = false;
        // Finds the group's row by linear search, so the cost is groups times rows.
        for (int r = 0; r < GetRowCount(); ++r)
            if (GetEntry(r).m_pItem == g.get())
                ticked = GetEntry(r).IsChecked(0);
        if (!ticked)
            continue;
        // Elements equal to one already collected are skipped, so the output keeps the first of
        // each.
        bool seen = false;
        for (const auto& o : out)
            seen = seen || o->m_element == g->m_element;
        if (!seen)
            AppendNotifier(out, g->m_element);
    }
}

int CNotifiersListCtrl::CompareRows(int a, int b)
{
    const CKestrumListEntry& ea = GetEntry(a);
    const CKestrumListEntry& eb = GetEntry(b);
    switch (GetSortColumn()) {
    case 0: {
        const bool ca = ea.IsChecked(0), cb = eb.IsChecked(0);
        // In ascending order unchecked rows come before checked ones.
        return ca == cb ? 0 : ca ? 1 : -1;
    }
    case 1: return Sign(QString::compare(ea.m_cells[1], eb.m_cells[1]));
    case 2: return Sign(QString::compare(ea.m_cells[2], eb.m_cells[2], Qt::CaseInsensitive));
    case 3:
        // Providers compare by their displayed text, so unset ones sort as "<None Specified>".
        return Sign(
            QString::compare(ProviderCellText(ElementOf(ea)), ProviderCellText(ElementOf(eb)), Qt::CaseInsensitive));
    default: return 0;
    }
}
