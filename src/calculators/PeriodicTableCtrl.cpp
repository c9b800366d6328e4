/*
 * Shows the entries of one element database in a sortable four-column list, with a drop-down of
 * every database in the process-wide list and a download link under it. SetDatabase fills the rows
 * and stores each entry's index in the row so that RefreshMasses and the mass sort can reach the
 * entry itself. Choosing a database in the drop-down is passed to the current molar-mass window,
 * which then decides what the list shows.
 */
#include "calculators/PeriodicTableCtrl.h"

#include "calculators/BreakdownTable.h"
#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "controls/ControlHost.h"
#include "core/HPAFormat.h"
#include "shell/SheetHost.h"

#include <QLineEdit>

namespace {
constexpr const char* kMoreDatabasesAddress = "http://www.halvoren.com/kestrum/databases";

// Reduces a case-sensitive comparison to -1, 0 or 1. For example, "Fe" against "Fa" gives 1.
int CompareUnits(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return (c > 0) - (c < 0);
}

// Orders two masses by the value HPAAdd gives for them with flag 1: zero gives 0, a set top bit in
// its first word gives -1, and anything else gives 1.
int Sign(const CHPANumber& a, const CHPANumber& b)
{
    const CHPANumber d = HPAAdd(a, b, 1);
    return HPAIsZero(d) ? 0 : ((d.w[0] & 0x8000) ? -1 : 1);
}
} // namespace

CPeriodicTableCtrl::CPeriodicTableCtrl()
{
    m_strTitle = QStringLiteral("Elements Database In Use");
    // The number column starts with no heading. SetDatabase gives it the heading of each database
    // shown.
    static const CListColumn columns[] = {{40, QString(), 2},
                                          {65, QStringLiteral("Sym"), 2},
                                          {80, QStringLiteral("Name"), 2},
                                          {80, QStringLiteral("Mass"), 3}};
    SetColumnCount(4);
    SetColumns(columns);
    m_bScrollsItself = 1;
    // At most kShownRows (10) rows are shown at a time.
    m_nMaxRows = kShownRows;
}

CPeriodicTableCtrl::~CPeriodicTableCtrl() = default;

int CPeriodicTableCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    m_pLink = std::make_unique<CKestrumLink>();
    m_pDatabases = std::make_unique<CStandardComboBox>();
    // The list first: Tab goes from it to the link below it.
    if (!m_pDatabases->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                              CRect(0, 0, 200, 300), this, IDC_DATABASE_LIST) ||
        !m_pLink->Create(QStringLiteral("Download More Databases"), QString::fromLatin1(kMoreDatabasesAddress), this,
                         TRUE))
        return -1;
    // Named by the list's caption, which it stands under.
    SetFieldName(m_pDatabases.get(), m_strTitle);
    m_pLink->ShowWindow(SW_SHOW);
    FillDatabaseList();
    return 0;
}

void CPeriodicTableCtrl::FillDatabaseList()
{
    if (!m_pDatabases)
        return;
    m_pDatabases->ResetContent();
    CElementDatabaseList& list = ElementDatabaseList();
    for (int i = 0; i < list.Count(); ++i) {
        // The item data keeps the database's index in the process-wide list. For example,
        // databases "B" at 0 and "A" at 1 show "A" first, with item data 1.
        m_pDatabases->SetItemData(m_pDatabases->AddString(list.At(i)->Info().ListText()), static_cast<DWORD_PTR>(i));
    }
    m_pDatabases->FitDroppedWidth();
}

// m_nShownIndex keeps the index as given, so -1 and the default database's own index count as
// different requests.
void CPeriodicTableCtrl::SetDatabase(int listIndex)
{
    if (listIndex == m_nShownIndex && m_pShown)
        return;
    CElementDatabaseList& list = ElementDatabaseList();
    CElementDatabase* db = list.At(listIndex == -1 ? list.DefaultIndex() : listIndex);
    if (!db)
        return;
    m_pShown = db;
    m_nShownIndex = listIndex;
    const CElementDatabaseInfo& info = db->Info();
    m_columns[0].caption = info.numberHeading;
    DeleteAllEntries(0);
    for (int i = 0; i < db->EntryCount(); ++i) {
        const CElementEntry& e = db->Entries()[static_cast<size_t>(i)];
        CKestrumListEntry row(4);
        // The entry's index is stored in the row and survives sorting. RefreshMasses and the mass
        // comparison use it to find the entry.
        row.m_pItem = reinterpret_cast<void*>(static_cast<intptr_t>(i));
        row.m_bHideColourBox = 1;
        row.m_cells[0] = e.number;
        // Entries that are terminal groups show their symbol in parentheses.
        row.m_cells[1] = e.IsTerminalGroup() ? QLatin1Char('(') + e.symbol + QLatin1Char(')') : e.symbol;
        row.m_cells[2] = e.name;
        // Composition-based databases have no mass per entry, so the column shows "N/A".
        row.m_cells[3] = info.compositionBased
                             ? QStringLiteral("N/A")
                             : FormatHPANumber(e.mass, info.MassDecimals(), ControlHost().NumberFormat());
        InsertEntry(-2, row, 0);
    }
    if (m_pDatabases) {
        const int at = m_pDatabases->FindStringExact(-1, info.ListText());
        // If the database's list text is not found in the drop-down, the first item is selected.
        m_pDatabases->SetCurSel(at >= 0 ? at : 0);
    }
    // The rows are sorted again by the current column, or by the number column if none is set.
    Sort(GetSortColumn() >= 0 ? GetSortColumn() : 0, 0);
    UpdateHeader();
    UpdateCaption();
    RefreshLayout();
}

void CPeriodicTableCtrl::RefreshMasses(int listIndex)
{
    // Only the database on show is refreshed, and never a composition-based one, whose cells read
    // "N/A".
    if (listIndex != m_nShownIndex || !m_pShown || m_pShown->Info().compositionBased)
        return;
    const int decimals = m_pShown->Info().MassDecimals();
    for (int row = 0; row < GetRowCount(); ++row) {
        const auto i = static_cast<size_t>(reinterpret_cast<intptr_t>(EntryAt(row).m_pItem));
        // Rows whose stored index is past the entry count are skipped.
        if (i < m_pShown->Entries().size())
            SetCellText(row, 3, FormatHPANumber(m_pShown->Entries()[i].mass, decimals, ControlHost().NumberFormat()));
    }
    RedrawList(1);
}

void CPeriodicTableCtrl::Layout(int width)
{
    if (m_pDatabases && m_pLink) {
        // The drop-down stands 10 pixels under the caption and spans the width less 10 on each
        // side, but never ends before x = 10.
        const int top = GetCaptionHeight() + 10;
        const int h = m_pDatabases->GetClientRect().Height();
        // Laid out again whenever a panel above it changes height: the
        // controls are moved (and repainted) only when their places change.
        const CRect choice(10, top, std::max(10, width - 10), top + h);
        if (m_pDatabases->geometry() != choice.ToQRect())
            m_pDatabases->MoveWindow(choice, TRUE);
        // The link band is 30 pixels high and starts 18 pixels below the drop-down.
        const CRect band(10, top + h + 18, std::max(10, width - 10), top + h + 48);
        if (band != m_rcLinkBand) {
            m_rcLinkBand = band;
            m_rcLinkPlaced = band;
            m_pLink->PlaceCentred(&m_rcLinkPlaced);
        }
        // The list's top margin reaches 10 pixels past the placed link, so the rows start under
        // it.
        SetMargins(m_rcLinkPlaced.bottom - GetCaptionHeight() + 10, 0, 0);
    }
    CKestrumListCtrl::Layout(width);
}

int CPeriodicTableCtrl::CompareRows(int a, int b)
{
    const CKestrumListEntry& ra = EntryAt(a);
    const CKestrumListEntry& rb = EntryAt(b);
    switch (GetSortColumn()) {
    case 0: {
        bool bothNonZero = false;
        // Numbers such as 9 and 10 are ordered by value when CompareLeadingIntegers reports both
        // as non-zero and different. Otherwise the cell text decides.
        const int byValue = CompareLeadingIntegers(ra.m_cells[0], rb.m_cells[0], &bothNonZero);
        return bothNonZero && byValue != 0 ? byValue : CompareUnits(ra.m_cells[0], rb.m_cells[0]);
    }
    case 3:
        // Masses are compared from the entries, not from the formatted text, which depends on the
        // decimals or may be "N/A". Without a database, or with an index out of range, rows count
        // as equal.
        if (m_pShown) {
            const auto ia = static_cast<size_t>(reinterpret_cast<intptr_t>(ra.m_pItem));
            const auto ib = static_cast<size_t>(reinterpret_cast<intptr_t>(rb.m_pItem));
            if (ia < m_pShown->Entries().size() && ib < m_pShown->Entries().size())
                return Sign(m_pShown->Entries()[ia].mass, m_pShown->Entries()[ib].mass);
        }
        return 0;
    default:
        // Column 2 sorts by name; every other column sorts by the symbol cell.
        return CompareUnits(ra.m_cells[static_cast<size_t>(GetSortColumn() == 2 ? 2 : 1)],
                            rb.m_cells[static_cast<size_t>(GetSortColumn() == 2 ? 2 : 1)]);
    }
}

void CPeriodicTableCtrl::OnDatabaseChanged()
{
    // Nothing is selected, so there is no database to pass on.
    if (m_pDatabases->GetCurSel() < 0)
        return;
    IToolWindowFrame* frame = GetToolWindowFrame();
    // The choice is acted on only when the frame's current window is a formula calculator.
    // Otherwise the selection changes and nothing else does.
    auto* wnd = frame ? dynamic_cast<CFormulaCalculatorWnd*>(frame->GetCurrentWindow()) : nullptr;
    if (!wnd)
        return;
    // The item data gives the database's index in the process-wide list, not the item's position
    // in the sorted drop-down.
    wnd->SelectDatabase(static_cast<int>(m_pDatabases->GetItemData(m_pDatabases->GetCurSel())), true);
    // The user goes on typing the formula: the caret stands at its end.
    if (CCustomRichEditCtrl* formula = wnd->FormulaField()) {
        formula->SetSel(-1, -1);
        formula->GetLineEdit()->end(false);
        formula->SetFocus();
    }
}

BOOL CPeriodicTableCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_DATABASE_LIST) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnDatabaseChanged();
        // Every notification from the drop-down is consumed, not only a selection change.
        return TRUE;
    }
    return CKestrumListCtrl::OnCommand(wParam, lParam);
}
