/*
 * Drives the molar mass calculator's side bar, which holds a breakdown list and an element table
 * panel. When the bar's target becomes a formula window, SetTargetWnd points the table at that
 * window's database and calls the list's Update. Update fills the database choice, picks the view
 * and rebuilds the rows from the window's parsers. The window calls again at each keystroke, so
 * most steps compare before they move or repaint anything. The list's footer holds a database
 * choice, fixed-decimals controls that write into the shown database's info, and Save and Copy
 * buttons that export the same text. Number-format and window-closed messages reformat masses or
 * forget the window.
 */
#include "calculators/FormulaCalculatorBar.h"

#include "calculators/BreakdownExport.h"
#include "core/ElementDatabase.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "controls/ControlHost.h"
#include "controls/ToolTipCtrl.h"
#include "foundation/ColourTable.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "shell/SheetHost.h"
#include "platform/system/UiServices.h"
#include "shell/TimeText.h"
#include "platform/system/Accessible.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace {
int ShowMessage(CWnd* owner, const QString& text, const QString& caption, UINT type)
{
    return MessageBox(owner, text, caption, type);
}
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
// The footer with only the Save and Copy buttons is 20 + 25 = 45 pixels high. LayoutView grows it
// for the choice and decimals rows.
constexpr int kFooterHeight = 20 + kButtonHeight;
constexpr int kViewButtonWidth = 120;
constexpr int kViewButtonsGap = 24;
constexpr int kDecimalsWidth = 40;

// Moves and repaints a control only when its place changes: the side pane is
// placed again at every keystroke of the window it shows.
void Place(CWnd& control, const CRect& r)
{
    if (control.geometry() != r.ToQRect())
        control.MoveWindow(r, TRUE);
}
} // namespace

CElementsListCtrl::CElementsListCtrl()
{
    m_strTitle = QStringLiteral("Breakdown");
    // The five columns match SetColumnCount(5) and the five cells each breakdown row fills.
    // RebuildRows later overwrites all five captions from the table.
    static const CListColumn columns[] = {{40, QStringLiteral("#"), 2},
                                          {65, QStringLiteral("Sym"), 2},
                                          {40, QStringLiteral("#"), 2},
                                          {70, QStringLiteral("Mass"), 3},
                                          {75, QStringLiteral("% Mass"), 3}};
    SetColumnCount(5);
    SetColumns(columns);
}

CElementsListCtrl::~CElementsListCtrl() = default;

int CElementsListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CKestrumListCtrl::OnCreate(cs) == -1)
        return -1;
    // m_bSubscribed records the subscription, so OnDestroy unsubscribes once, and only if this
    // ran.
    ControlHost().SubscribeAppEvent(this, 0);
    m_bSubscribed = true;
    m_pBreakdown = std::make_unique<CStandardButton>();
    m_pElements = std::make_unique<CStandardButton>();
    // Made in the order they stand, which Tab follows: the view buttons, the
    // footer's choices, then "Save Data..." and "Copy Data".
    if (!m_pBreakdown->Create(QStringLiteral("Breakdown"), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              CRect(0, 0, kViewButtonWidth, 20), this, IDC_VIEW_BREAKDOWN) ||
        !m_pElements->Create(QStringLiteral("Periodic Table"), WS_CHILD | WS_TABSTOP, CRect(0, 0, kViewButtonWidth, 20),
                             this, IDC_VIEW_PERIODIC_TABLE))
        return -1;
    m_pBreakdown->SetBorders();
    m_pElements->SetBorders();
    m_pChoice = std::make_unique<CStandardComboBox>();
    m_pFixed = std::make_unique<CStandardCheckBox>();
    m_pDecimals = std::make_unique<CUpDownNumberEdit>();
    // The choice, the Fixed check box and the decimals field start hidden (no WS_VISIBLE).
    // LayoutView shows them by view and database, and does the same for the Periodic Table button.
    if (!m_pChoice->Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 200, 300),
                           this, IDC_DATABASE_CHOICE) ||
        !m_pFixed->Create(QStringLiteral("Fixed # of decimals:"), WS_CHILD | WS_TABSTOP, CRect(0, 0, 20, 20), this,
                          IDC_FIXED_DECIMALS) ||
        !m_pDecimals->Create(WS_CHILD | WS_BORDER | WS_TABSTOP, CRect(0, 0, kDecimalsWidth, 20), this, IDC_DECIMALS))
        return -1;
    m_pSave = std::make_unique<CStandardButton>();
    m_pCopy = std::make_unique<CStandardButton>();
    if (!m_pSave->Create(QStringLiteral("Save Data..."), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         CRect(0, 0, kButtonWidth, kButtonHeight), this, IDC_SAVE_DATA) ||
        !m_pCopy->Create(QStringLiteral("Copy Data"), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         CRect(0, 0, kButtonWidth, kButtonHeight), this, IDC_COPY_DATA))
        return -1;
    // Copy and Save stay disabled until RebuildRows finds rows.
    m_pCopy->EnableWindow(FALSE);
    m_pSave->EnableWindow(FALSE);
    SetFieldName(m_pDecimals.get(), QStringLiteral("Fixed # of decimals:"));
    // The database choice stands in the breakdown's footer, under its caption.
    SetFieldName(m_pChoice.get(), QStringLiteral("Breakdown Database"));
    // The decimals field takes only unsigned whole numbers from 0 to kMaxDecimals, at most two
    // characters long.
    CNumberValidator* v = m_pDecimals->GetNumberValidator();
    v->m_bAllowSign = false;
    v->m_bAllowDecimal = false;
    v->m_dMinimum = 0;
    v->m_dMaximum = kMaxDecimals;
    m_pDecimals->SetMaxLength(2);
    m_pDecimals->SetColours(kDecimalsColour, kDecimalsFocusedColour, FALSE);
    m_pFixed->SizeToText(-1, nullptr, 0);
    m_pFixed->SetCheck(1);
    // The first 0 is written with change notices suspended, so it never reaches OnCommand's
    // EN_CHANGE branch, which would tick Fixed and call ApplyDecimals.
    m_pDecimals->SuspendChangeNotifications(true);
    m_pDecimals->SetValue(0);
    m_pDecimals->SuspendChangeNotifications(false);
    // The margins leave a gap above the header for the view buttons and a footer below the rows.
    SetMargins(kViewButtonsGap, kFooterHeight, 0);
    Layout(GetClientRect().Width());
    DeleteAllEntries(0);
    m_nView = VIEW_BREAKDOWN;
    LayoutView();
    RebuildRows();
    UpdateCaption();
    // The number-format subscription comes last, after the controls that WindowProc's format
    // branch uses all exist.
    ControlHost().SubscribeSettingsEvent(this, SETTINGS_EVENT_NUMBER_FORMAT);
    return 0;
}

void CElementsListCtrl::OnDestroy()
{
    if (m_bSubscribed) {
        ControlHost().UnsubscribeSettingsEvent(this, 0);
        ControlHost().UnsubscribeAppEvent(this, 0);
        m_bSubscribed = false;
    }
    CKestrumListCtrl::OnDestroy();
}

void CElementsListCtrl::Layout(int width)
{
    // The base lays the list out first, so the header and footer rectangles that PlaceControls
    // reads are current.
    CKestrumListCtrl::Layout(width);
    PlaceControls(GetClientRect().Width());
}

bool CElementsListCtrl::DecimalsShown() const
{
    // The decimals controls show only for a shown database that is not composition-based. With no
    // window or no database they are hidden.
    const CElementDatabase* db = ShownDatabase();
    return db && !db->Info().compositionBased;
}

int CElementsListCtrl::DecimalsRowHeight() const
{
    return std::max(m_pFixed->GetClientRect().Height(), m_pDecimals->GetClientRect().Height());
}

void CElementsListCtrl::PlaceControls(int w)
{
    // Layout can run before OnCreate has made the footer controls, and then nothing is placed.
    if (!m_pCopy || !m_pDecimals)
        return;
    // The view buttons stand in the gap above the header.
    const int buttonsTop = GetHeaderRect().top - 20;
    // Both view buttons are 20 pixels high and sit just above the header. The second starts at
    // 128, 4 pixels past the first's right edge at 124.
    Place(*m_pBreakdown, CRect(4, buttonsTop, 4 + kViewButtonWidth, buttonsTop + 20));
    Place(*m_pElements, CRect(128, buttonsTop, 128 + kViewButtonWidth, buttonsTop + 20));

    CRect footer;
    GetFooterRect(&footer);
    // The footer is filled from the top, with 10-pixel gaps: the database choice in periodic table
    // view, then the decimals row, then the buttons.
    int top = footer.top + 10;
    if (m_nView == VIEW_PERIODIC_TABLE) {
        const int h = m_pChoice->GetClientRect().Height();
        Place(*m_pChoice, CRect(10, top, std::max(10, w - 10), top + h));
        top += h + 10;
    }
    if (DecimalsShown()) {
        const CSize box = m_pFixed->GetClientRect().Size();
        const int rowHeight = DecimalsRowHeight();
        // The check box, a 5-pixel gap and the 40-pixel field are centred as one. Example: with w
        // = 300 and a 130-wide box, left is 10 + (280 - 175) / 2 = 62. A narrow pane never pushes
        // it left of 10.
        const int left = std::max(10, 10 + (w - 20 - (box.cx + 5 + kDecimalsWidth)) / 2);
        const int boxTop = top + (rowHeight - box.cy) / 2;
        Place(*m_pFixed, CRect(left, boxTop, left + box.cx, boxTop + box.cy));
        const int fieldLeft = left + box.cx + 5;
        const int fieldTop = top + (rowHeight - 20) / 2;
        Place(*m_pDecimals, CRect(fieldLeft, fieldTop, fieldLeft + kDecimalsWidth, fieldTop + 20));
        top += rowHeight + 10;
    }
    // The two buttons and their 5-pixel gap are centred. If that would leave less than 10 pixels
    // at the left, they start at 10 and split the rest: w = 180 gives a width of (180 - 25) / 2 =
    // 77.
    int left = (w - 2 * kButtonWidth - 5) / 2;
    int bw = kButtonWidth;
    if (left < 10) {
        left = 10;
        bw = (w - 25) / 2;
    }
    Place(*m_pSave, CRect(left, top, left + bw, top + kButtonHeight));
    Place(*m_pCopy, CRect(left + bw + 5, top, left + 2 * bw + 5, top + kButtonHeight));
}

void CElementsListCtrl::Update(CFormulaCalculatorWnd* window)
{
    // The choice is filled once, the first time the database list has been built.
    if (!m_bChoiceFilled && ElementDatabaseList().IsBuilt())
        FillDatabaseChoice();
    m_pWnd = window;
    // The choice follows the database of the window's periodic-table parser, matched by list
    // index.
    if (const CElementDatabase* table = window ? window->PeriodicTableParser().Database() : nullptr)
        SelectChoiceOf(table->Info().listIndex);
    const CElementDatabase* primary = window ? window->Parser().Database() : nullptr;
    // The periodic table view falls back to the breakdown when the primary database is missing or
    // not composition-based. This is the same case in which LayoutView hides the Periodic Table
    // button.
    if (m_nView != VIEW_BREAKDOWN && (!primary || !primary->Info().compositionBased)) {
        DeleteAllEntries(0);
        m_nView = VIEW_BREAKDOWN;
    }
    LayoutView();
    RebuildRows();
}

void CElementsListCtrl::SelectChoiceOf(int listIndex)
{
    if (!m_pChoice)
        return;
    // The items are sorted, so the row is found through the list index kept as item data. With no
    // match the selection is unchanged, and if several match, the last one wins.
    for (int i = 0; i < m_pChoice->GetCount(); ++i)
        if (static_cast<int>(m_pChoice->GetItemData(i)) == listIndex)
            m_pChoice->SetCurSel(i);
}

void CElementsListCtrl::FillDatabaseChoice()
{
    if (!m_pChoice)
        return;
    // The flag is set first, so Update does not fill the choice again. Only databases with
    // periodicTableFolder set are listed, and each keeps its position in the list as item data.
    m_bChoiceFilled = true;
    m_pChoice->ResetContent();
    CElementDatabaseList& list = ElementDatabaseList();
    for (int i = 0; i < list.Count(); ++i) {
        const CElementDatabaseInfo& info = list.At(i)->Info();
        if (info.periodicTableFolder)
            m_pChoice->SetItemData(m_pChoice->AddString(info.ListText()), static_cast<DWORD_PTR>(i));
    }
    SelectChoiceOf(list.PeriodicTableIndex());
    m_pChoice->FitDroppedWidth();
}

void CElementsListCtrl::ShowDecimalsOf(const CElementDatabase& db)
{
    // Set again at every keystroke of the shown window: only a change is
    // written (and repainted).
    const int fixed = db.Info().fixedDecimals ? 1 : 0;
    if (m_pFixed->GetCheck() != fixed) {
        m_pFixed->SetCheck(fixed);
        m_pFixed->Invalidate();
    }
    const int decimals = db.Info().decimals;
    const QString shown = m_pDecimals->GetWindowText();
    // A text that already reads as the number is not rewritten. For example, '03' against 3
    // differs as text, but GetNumber gives 3, so what the user typed stays. Empty text is always
    // replaced, with notices suspended so nothing is applied back.
    if (shown != QString::number(decimals) && (shown.isEmpty() || m_pDecimals->GetNumber() != decimals)) {
        m_pDecimals->SuspendChangeNotifications(true);
        m_pDecimals->SetValue(decimals);
        m_pDecimals->SuspendChangeNotifications(false);
    }
}

void CElementsListCtrl::ApplyDecimals(bool formatChanged)
{
    CElementDatabase* db = ShownDatabase();
    if (!db || !m_pDecimals)
        return;
    // The typed number is clamped to 0 to kMaxDecimals and written, with the Fixed state, into the
    // shown database's info, so the setting belongs to that database.
    const int decimals = std::clamp(static_cast<int>(m_pDecimals->GetNumber()), 0, kMaxDecimals);
    const int fixed = m_pFixed->GetCheck() ? 1 : 0;
    CElementDatabaseInfo& info = db->Info();
    const bool changed = info.decimals != decimals || info.fixedDecimals != fixed;
    info.decimals = decimals;
    info.fixedDecimals = fixed;
    // The element table panel is refreshed for this database on every call. The list's mass cells
    // are redone only when a value or the number format changed.
    if (m_pPeriodicTable)
        m_pPeriodicTable->RefreshMasses(info.listIndex);
    // A new number format re-formats masses that follow it, as the window's
    // own fields do.
    if (changed || formatChanged)
        ShowMassCells(info.MassDecimals());
}

void CElementsListCtrl::ShowMassCells(int decimals)
{
    // Tables of composed groups are skipped. Otherwise only column 3 is rewritten for each row,
    // from its CBreakdownRow and the given decimals.
    if (m_table.byComposition)
        return;
    for (int row = 0; row < GetRowCount(); ++row) {
        auto* r = static_cast<CBreakdownRow*>(EntryAt(row).m_pItem);
        if (!r)
            continue;
        r->cells[3] = BreakdownMassText(*r, decimals);
        SetCellText(row, 3, r->cells[3]);
    }
    RedrawList(1);
}

void CElementsListCtrl::ForgetWindow()
{
    // Nothing of a closed window stays on show or can be exported.
    m_pWnd = nullptr;
    ClearRows();
}

void CElementsListCtrl::ClearRows()
{
    // The entries are deleted before m_table is reset, because each entry's m_pItem points at a
    // row inside it.
    DeleteAllEntries(0);
    m_table = CBreakdownTable();
    m_pCopy->EnableWindow(FALSE);
    m_pSave->EnableWindow(FALSE);
    LayoutView();
    RefreshLayout();
}

void CElementsListCtrl::OnDatabaseChosen()
{
    // The database goes to the tool frame's current formula window, not to m_pWnd. With no
    // selection, or no such window, nothing happens. The item data holds the database's position
    // in the list.
    const int sel = m_pChoice->GetCurSel();
    IToolWindowFrame* frame = GetToolWindowFrame();
    auto* wnd = frame ? dynamic_cast<CFormulaCalculatorWnd*>(frame->GetCurrentWindow()) : nullptr;
    if (sel < 0 || !wnd)
        return;
    wnd->SelectPeriodicTableDatabase(static_cast<int>(m_pChoice->GetItemData(sel)));
    wnd->Recalculate(false);
    if (CCustomRichEditCtrl* formula = wnd->FormulaField()) {
        // After recalculating, the caret moves to the end of the formula field and the focus goes
        // back there.
        formula->SetSel(-1, -1);
        formula->GetLineEdit()->end(false);
        formula->SetFocus();
    }
}

LRESULT CElementsListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Fixed decimals ignore a new number format: only masses whose decimals are not fixed are
    // redone.
    if (msg == WM_FORMAT_CHANGED) {
        const CElementDatabase* db = ShownDatabase();
        if (wParam == SETTINGS_EVENT_NUMBER_FORMAT && db && db->Info().compositionBased) {
            // A table of composed groups has no decimals controls (what they
            // show belongs to a table shown before): its masses follow its
            // own decimals.
            if (!db->Info().fixedDecimals)
                ShowMassCells(db->Info().MassDecimals());
        } else if (wParam == SETTINGS_EVENT_NUMBER_FORMAT && m_pFixed && !m_pFixed->GetCheck()) {
            ApplyDecimals(true);
        }
        // The element table panel shows its masses in the new format also
        // when its table is not the breakdown's (no window shown, or one
        // without its table).
        if (wParam == SETTINGS_EVENT_NUMBER_FORMAT && m_pPeriodicTable)
            m_pPeriodicTable->RefreshMasses(m_pPeriodicTable->GetShownIndex());
        return 0;
    }
    if (msg == WM_SHEETWND_CLOSED) {
        // Only compared, never used.
        if (m_pWnd && reinterpret_cast<CWnd*>(lParam) == m_pWnd.data())
            ForgetWindow();
        return 0;
    }
    return CKestrumListCtrl::WindowProc(msg, wParam, lParam);
}

const CFormulaParser* CElementsListCtrl::ShownParser() const
{
    if (!m_pWnd)
        return nullptr;
    // The periodic table view reads the window's periodic-table parser, and the breakdown view
    // reads its primary parser. With no window there is neither.
    return m_nView == VIEW_PERIODIC_TABLE ? &m_pWnd->PeriodicTableParser() : &m_pWnd->Parser();
}

void CElementsListCtrl::SetView(int view)
{
    if (view == m_nView)
        return;
    // Asking for the view already shown does nothing. The periodic table view is refused unless a
    // window's periodic-table parser has a database.
    if (view == VIEW_PERIODIC_TABLE && (!m_pWnd || !m_pWnd->PeriodicTableParser().Database()))
        return;
    DeleteAllEntries(0);
    m_nView = view;
    LayoutView();
    RebuildRows();
}

CElementDatabase* CElementsListCtrl::ShownDatabase() const
{
    const CFormulaParser* parser = ShownParser();
    return parser ? parser->Database() : nullptr;
}

void CElementsListCtrl::LayoutView()
{
    if (!m_pBreakdown || !m_pElements)
        return;
    const bool periodicTable = m_nView == VIEW_PERIODIC_TABLE;
    const bool decimals = DecimalsShown();
    // The footer grows by each shown row plus a 10-pixel gap. Example: a 20-high choice and a
    // 20-high decimals row give 45 + 30 + 30 = 105.
    int footer = kFooterHeight;
    if (periodicTable)
        footer += m_pChoice->GetClientRect().Height() + 10;
    if (decimals)
        footer += DecimalsRowHeight() + 10;
    // A nonzero return from SetMargins sets moved, and then the whole list is laid out again.
    // Otherwise only the footer controls are placed.
    const bool moved = SetMargins(kViewButtonsGap, footer, 0) != 0;
    m_pChoice->ShowWindow(periodicTable ? SW_SHOWNOACTIVATE : SW_HIDE);
    m_pFixed->ShowWindow(decimals ? SW_SHOWNOACTIVATE : SW_HIDE);
    m_pDecimals->ShowWindow(decimals ? SW_SHOWNOACTIVATE : SW_HIDE);
    const CElementDatabase* primary = m_pWnd ? m_pWnd->Parser().Database() : nullptr;
    m_pElements->ShowWindow(primary && primary->Info().compositionBased ? SW_SHOWNOACTIVATE : SW_HIDE);
    // Laid out again at every keystroke of the shown window: the buttons are
    // repainted only when their colours change.
    const COLORREF breakdownColour = KitColour(periodicTable ? kOtherViewColour : kCurrentViewColour);
    const COLORREF elementsColour = KitColour(periodicTable ? kCurrentViewColour : kOtherViewColour);
    if (breakdownColour != m_crBreakdownShown || elementsColour != m_crElementsShown) {
        m_crBreakdownShown = breakdownColour;
        m_crElementsShown = elementsColour;
        m_pBreakdown->SetCustomColour(breakdownColour);
        m_pElements->SetCustomColour(elementsColour);
        m_pBreakdown->Invalidate();
        m_pElements->Invalidate();
    }
    if (moved && IsWindow()) {
        Layout(GetClientRect().Width());
        RefreshLayout();
    } else {
        PlaceControls(GetClientRect().Width());
    }
}

void CElementsListCtrl::RebuildRows()
{
    const CFormulaParser* parser = ShownParser();
    if (!parser || !parser->Database()) {
        // A window without its database has no breakdown: the rows of the
        // window shown before do not stay on show for it.
        if (m_pWnd && (GetRowCount() > 0 || !m_table.rows.empty()))
            ClearRows();
        return;
    }
    if (!parser->Database()->Info().compositionBased)
        ShowDecimalsOf(*parser->Database());
    // Typing in the window asks again at every keystroke: a breakdown that is
    // already on show is left as it is, and one with as many rows as the last
    // is repainted without laying the pane out again.
    CBreakdownTable table = BuildBreakdownTable(*parser);
    // m_pWnd is non-null here, because ShownParser returns a parser only while a window is held.
    if (!m_pWnd->IsMassKnown()) {
        // Nor has a formula that could not be weighed (its mass field says
        // why): its shares would be of a mass the window does not have.
        table.rows.clear();
        table.unitTotal = table.molarMass = kHPAZero;
        table.terminalCount = 0;
    }
    // shown means the list holds as many rows as the old table. An equal new table then changes
    // nothing.
    const bool shown = GetRowCount() == static_cast<int>(m_table.rows.size());
    if (shown && table == m_table)
        return;
    const bool sameHeight = shown && table.rows.size() == m_table.rows.size();
    // The rows point into the table; the old rows are only compared with the
    // new ones (their pictures), never read through.
    m_table = std::move(table);
    // The column captions come from the table, so they can change with the database.
    for (int c = 0; c < 5; ++c)
        m_columns[static_cast<size_t>(c)].caption = m_table.captions[static_cast<size_t>(c)];
    std::vector<CKestrumListEntry> rows;
    rows.reserve(m_table.rows.size());
    for (CBreakdownRow& r : m_table.rows) {
        // Each entry points at its row in m_table, so m_table may only be replaced here or in
        // ClearRows while entries are on show.
        CKestrumListEntry& entry = rows.emplace_back(5);
        entry.m_pItem = &r;
        entry.m_bHideColourBox = 1;
        for (int c = 0; c < 5; ++c)
            entry.m_cells[static_cast<size_t>(c)] = r.cells[static_cast<size_t>(c)];
    }
    // Only the cells whose texts changed, the rows that came or went and the
    // caption are repainted.
    ReplaceAllEntries(rows);
    // Copy and Save are enabled only when the table has rows.
    const BOOL any = m_table.rows.empty() ? FALSE : TRUE;
    if (m_pCopy)
        m_pCopy->EnableWindow(any);
    if (m_pSave)
        m_pSave->EnableWindow(any);
    // A different row count lays the list out again. An equal count only repaints the cells that
    // changed.
    if (!sameHeight)
        RefreshLayoutForRows();
}

void CElementsListCtrl::UpdateCaption()
{
    const QString caption = BreakdownTitle(m_table, m_strTitle);
    // Nothing is written when both the cached caption and the window text already match. Otherwise
    // only the caption rectangle is repainted.
    if (caption == m_strCaption && IsWindow() && GetWindowText() == caption)
        return;
    m_strCaption = caption;
    if (IsWindow()) {
        SetWindowText(m_strCaption);
        InvalidateRect(&m_rcCaption, FALSE);
    }
}

int CElementsListCtrl::CompareRows(int a, int b)
{
    const auto* ra = static_cast<const CBreakdownRow*>(EntryAt(a).m_pItem);
    const auto* rb = static_cast<const CBreakdownRow*>(EntryAt(b).m_pItem);
    if (!ra || !rb)
        return 0;
    const int c = CompareBreakdownRows(m_table, *ra, *rb, GetSortColumn());
    // Rows without an item compare equal. Any other result is reduced to -1, 0 or 1, so 37 becomes
    // 1.
    return (c > 0) - (c < 0);
}

QString CElementsListCtrl::ExportText() const
{
    // A formula that could not be weighed has no molar mass and no amount
    // to export: its fields show the reason, not the numbers of a formula
    // weighed before.
    if (!m_pWnd || !m_pWnd->IsMassKnown())
        return QString();
    CBreakdownExportSource src;
    src.primary = &m_pWnd->Parser();
    src.periodicTable = &m_pWnd->PeriodicTableParser();
    src.reducedText = m_pWnd->ReducedField()->GetWindowText();
    src.molarMass = m_pWnd->MolarMass();
    src.amount = m_pWnd->AmountField()->GetValue();
    CCustomComboBox* prefix = m_pWnd->MolPrefix();
    // With no prefix selected, the prefix text is empty. The save time is taken now, at each
    // export.
    src.molPrefixText = prefix->GetCurSel() < 0 ? QString() : prefix->GetLBText(prefix->GetCurSel());
    FormatDateTime(1, CMsTime::Now(), src.savedOn, 0, ControlHost().TimeTextSettings());
    return BuildBreakdownExportText(src, ControlHost().NumberFormat());
}

bool CElementsListCtrl::CopyData()
{
    const QString text = ExportText();
    if (text.isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    // The clipboard is read back. Text that does not match counts as a failed copy, and a message
    // says so.
    if (QApplication::clipboard()->text() != text) {
        ShowMessage(this, QStringLiteral("Kestrum could not open the clipboard. The data were not copied."),
                    QStringLiteral("Clipboard Error"), MB_ICONEXCLAMATION);
        return false;
    }
    // A successful copy is confirmed by a tooltip on the Copy button when the host has a tracking
    // tooltip.
    if (CCustomToolTipCtrl* tip = ControlHost().GetTrackingToolTip())
        tip->ShowTip(m_pCopy.get(), QString::fromLatin1(BreakdownExportText::kCopiedTitle),
                     QString::fromLatin1(BreakdownExportText::kCopiedText), CCustomToolTipCtrl::IconInfo);
    return true;
}

void CElementsListCtrl::SaveData()
{
    const QString text = ExportText();
    // An empty export (no window, or a mass not known) ends in an information message, not a file
    // dialog.
    if (text.isEmpty()) {
        ShowMessage(this, QString::fromLatin1(BreakdownExportText::kNothingToExport),
                    QString::fromLatin1(BreakdownExportText::kSaveErrorCaption), MB_ICONINFORMATION);
        return;
    }
    const QString prefix = QStringLiteral("Elements");
    const QString title = m_pWnd ? m_pWnd->GetTitleText() : QString();
    ISheetHost* host = m_pWnd ? m_pWnd->GetSheetHost() : nullptr;
    // The proposed file name comes from the window's sheet host when it has one, and otherwise
    // from MakeExportFileName with the 'Elements' prefix and the window title. Cancelling the
    // dialog writes nothing.
    CFileDialog dlg(FALSE, QStringLiteral("csv"),
                    host ? host->GetExportFileName(prefix, title) : MakeExportFileName(prefix, title, QString()),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    QStringLiteral("Comma Separated Values (Excel) (*.csv)|*.csv|All Files (*.*)|*.*||"), this);
    if (dlg.DoModal() != IDOK)
        return;
    const QString path = dlg.GetPathName();
    QString reason;
    // Any result other than Done shows a message with the path and the reason.
    if (SaveBreakdownExport(path, text, &reason) != ExportResult::Done)
        ShowMessage(this, SaveFailureText(QString::fromLatin1(BreakdownExportText::kSaveError), path, reason),
                    QString::fromLatin1(BreakdownExportText::kSaveErrorCaption), MB_ICONERROR);
}

BOOL CElementsListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_COPY_DATA: CopyData(); return TRUE;
    case IDC_SAVE_DATA: SaveData(); return TRUE;
    case IDC_VIEW_BREAKDOWN: SetView(VIEW_BREAKDOWN); return TRUE;
    case IDC_VIEW_PERIODIC_TABLE: SetView(VIEW_PERIODIC_TABLE); return TRUE;
    // Clicking Fixed applies its new state with the number shown.
    case IDC_FIXED_DECIMALS: ApplyDecimals(); return TRUE;
    case IDC_DECIMALS:
        // Typing in the decimals field ticks Fixed before applying, so edited decimals are always
        // fixed ones.
        if (HIWORD(wParam) == EN_CHANGE) {
            m_pFixed->SetCheck(1);
            m_pFixed->Invalidate();
            ApplyDecimals();
        }
        return TRUE;
    case IDC_DATABASE_CHOICE:
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnDatabaseChosen();
        return TRUE;
    default: return CKestrumListCtrl::OnCommand(wParam, lParam);
    }
}

// --- the bar ---------------------------------------------------------------------------

CFormulaCalculatorBar::CFormulaCalculatorBar()
{
    m_strTitle = QStringLiteral("Molar Mass Calculator");
    // The list is given the table panel before either is created, so ApplyDecimals and format
    // changes can refresh the panel's masses.
    m_list.SetPeriodicTable(&m_table);
}
CFormulaCalculatorBar::~CFormulaCalculatorBar() = default;

int CFormulaCalculatorBar::OnCreate(LPCREATESTRUCT cs)
{
    // Both panels are made before the base OnCreate, and if either fails, creation stops with -1.
    if (!m_list.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 230, 260), this, kListId) ||
        !m_table.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 230, 260), this, kTableId))
        return -1;
    return CBarBaseWnd::OnCreate(cs);
}

void CFormulaCalculatorBar::RegisterPanels() { m_panels = {&m_list, &m_table}; }

void CFormulaCalculatorBar::SetTargetWnd(CWnd* target)
{
    CBarBaseWnd::SetTargetWnd(target);
    // Only formula calculator windows update the panels. Any other target leaves them as they are.
    if (auto* wnd = dynamic_cast<CFormulaCalculatorWnd*>(target)) {
        // The database list is made by the first molar-mass window.
        if (m_table.DatabaseList() && m_table.DatabaseList()->GetCount() != ElementDatabaseList().Count())
            m_table.FillDatabaseList();
        const CElementDatabase* db = wnd->Parser().Database();
        // With no database, the table gets -1.
        m_table.SetDatabase(db ? db->Info().listIndex : -1);
        m_list.Update(wnd);
    }
}
