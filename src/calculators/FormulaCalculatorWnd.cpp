/*
 * Works out the molar mass of a typed formula, and the amount in one unit of mass, against the
 * element database chosen for the window. The formula text goes to m_parser, with start and end
 * groups picked from two combo boxes. For a composition-based database, m_parser's elemental
 * formula is weighed again in the periodic-table database held by m_ptParser. The result then
 * fills the mass field, the amount field, the reduced and elemental fields and the window's list
 * row. m_bCreated gates the work until OnCreate has built every control, m_bBusy holds back
 * list-row updates during a recalculation, and m_bApplyingRecords holds back recalculation while
 * records are loaded.
 */
#include "calculators/FormulaCalculatorWnd.h"

#include "core/ElementDatabase.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "platform/system/Accessible.h"

namespace {

// Goes through intptr_t so a negative int keeps its sign when stored as item data and read back by
// SelectedData.
DWORD_PTR Data(int v) { return static_cast<DWORD_PTR>(static_cast<intptr_t>(v)); }

// Returns -1 when nothing is selected; otherwise the int stored with the selected item.
int SelectedData(const CCustomComboBox& c)
{
    return c.GetCurSel() < 0 ? -1 : static_cast<int>(static_cast<intptr_t>(c.GetItemData(c.GetCurSel())));
}

// Every span that is not an error mark becomes a subscript range; start and length are copied
// unchanged.
std::vector<CRangeFormat> RangeFormats(const std::vector<TFormulaSpan>& spans)
{
    std::vector<CRangeFormat> out;
    out.reserve(spans.size());
    for (const TFormulaSpan& s : spans)
        out.push_back(
            {s.start, s.length, s.kind == TFormulaSpan::ErrorMark ? CRangeFormat::ErrorMark : CRangeFormat::Subscript});
    return out;
}

} // namespace

// The seven amount-unit names in the same order as CalcUnits::kPowers, which OnCreate pairs them
// with; any index outside 0..6 gives an empty string.
QString MolPrefixText(int index)
{
    static const char16_t* const texts[7] = {u"pmol", u"nmol", u"\u03BCmol", u"mmol", u"cmol", u"dmol", u"mol"};
    return index >= 0 && index < 7 ? QString::fromUtf16(texts[index]) : QString();
}

CFormulaCalculatorWnd::CFormulaCalculatorWnd()
{
    m_strCaption = QStringLiteral("Molar Mass Calculator");
    m_nSkinOverlayBitmap = 444;
}

// Destroys the native window here if it still exists when the object goes away.
CFormulaCalculatorWnd::~CFormulaCalculatorWnd()
{
    if (IsWindow())
        DestroyWindow();
}

int CFormulaCalculatorWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CConcentrationWnd::OnCreate(cs) == -1)
        return -1;
    // The side bar fills its own lists when it is shown; a window does not
    // need it to exist.
    BuildElementDatabaseList();
    CElementDatabaseList& list = ElementDatabaseList();
    m_parser.SetDatabase(list.At(list.DefaultIndex()));

    const DWORD fieldStyle = WS_CHILD | WS_BORDER | WS_TABSTOP;
    m_pFormula = std::make_unique<CCustomRichEditCtrl>();
    m_pReduced = std::make_unique<CCustomRichEditCtrl>();
    m_pElemental = std::make_unique<CCustomRichEditCtrl>();
    // If any field fails to be created, creation fails with -1; the controls made so far stay
    // owned by their unique_ptrs.
    if (!m_pFormula->Create(fieldStyle, CRect(0, 0, 50, 20), this, IDC_FORMULA) ||
        !MakeField(m_pMolarMass, IDC_MOLAR_MASS) || !MakeField(m_pAmount, IDC_AMOUNT) ||
        !m_pReduced->Create(fieldStyle, CRect(0, 0, 50, 20), this, IDC_REDUCED) ||
        !m_pElemental->Create(fieldStyle, CRect(0, 0, 50, 20), this, IDC_ELEMENTAL))
        return -1;
    m_pFormula->SetMaxLength(CFormulaParser::kMaxFormulaLength);
    CalcFields::SetResultRole(*m_pMolarMass, true);
    CalcFields::SetResultRole(*m_pAmount, true);
    m_pReduced->SetReadOnly(TRUE);
    m_pElemental->SetReadOnly(TRUE);
    // The labels are painted (in the unit chosen); the fields carry them as names.
    SetFieldName(m_pFormula.get(), QStringLiteral("Formula:"));
    SetFieldName(m_pMolarMass.get(), QStringLiteral("Molar Mass"));
    SetFieldName(m_pAmount.get(), QStringLiteral("Mass of One Amount"));
    SetFieldName(m_pReduced.get(), QStringLiteral("Reduced:"));
    SetFieldName(m_pElemental.get(), QStringLiteral("Elemental Formula"));

    const DWORD listStyle = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_pPrefix = std::make_unique<CCustomComboBox>();
    m_pStart = std::make_unique<CCustomComboBox>();
    m_pEnd = std::make_unique<CCustomComboBox>();
    if (!m_pPrefix->Create(listStyle, CRect(0, 0, 60, 200), this, IDC_MOL_PREFIX) ||
        !m_pStart->Create(listStyle | CBS_SORT, CRect(0, 0, 95, 300), this, IDC_START_GROUP) ||
        !m_pEnd->Create(listStyle | CBS_SORT, CRect(0, 0, 95, 300), this, IDC_END_GROUP))
        return -1;
    SetFieldName(m_pPrefix.get(), QStringLiteral("Amount Unit"));
    SetFieldName(m_pStart.get(), QStringLiteral("Start Group"));
    SetFieldName(m_pEnd.get(), QStringLiteral("End Group"));
    FillTerminalLists();
    // Each prefix item stores its power of ten as item data, so SelectedData on the prefix list
    // returns a power rather than a list position.
    for (int i = 0; i < 7; ++i) {
        const int at = m_pPrefix->AddString(MolPrefixText(i));
        m_pPrefix->SetItemData(at, Data(CalcUnits::kPowers[i]));
    }
    // Starts on the unit whose power is 0.
    m_pPrefix->SelectItemData(Data(0));
    m_pPrefix->FitDroppedWidth();

    // The tab order is rebuilt from scratch, so the base class's default order is dropped; the
    // start-group list comes last.
    CTabOrderList& order = FocusOrder();
    order.RemoveAll();
    for (CWnd* w : std::initializer_list<CWnd*>{m_pFormula.get(), m_pEnd.get(), m_pMolarMass.get(), m_pAmount.get(),
                                                m_pPrefix.get(), m_pReduced.get(), m_pElemental.get(), GetTitleField(),
                                                m_pStart.get()})
        order.Add(w);
    // Set only after every control exists; Recalculate, UpdateListRow, LayoutControls and
    // DrawLabels do nothing, or only the base work, until then.
    m_bCreated = true;
    // Gives the window's list row its first text; with an empty formula that is "<empty>".
    UpdateListRow();
    return 0;
}

// False when no database is selected.
bool CFormulaCalculatorWnd::IsCompositionBased() const
{
    return m_parser.Database() && m_parser.Database()->Info().compositionBased;
}

// Falls back to "unit" so the painted labels never read "/mol:" with nothing before it.
QString CFormulaCalculatorWnd::UnitLabel() const
{
    const QString unit = m_parser.GetUnitText();
    return unit.isEmpty() ? QStringLiteral("unit") : unit;
}

QString CFormulaCalculatorWnd::SelectedSymbol(const CCustomComboBox& list) const
{
    return list.GetCurSel() < 0 ? QString() : list.GetLBText(list.GetCurSel());
}

// Refills the start and end group lists from the current database, keeping the shown symbols where
// the new database has them.
void CFormulaCalculatorWnd::FillTerminalLists()
{
    CElementDatabase* db = m_parser.Database();
    // Without a database both lists end up empty, so SelectedData on them returns -1.
    if (!db) {
        m_pStart->ResetContent();
        m_pEnd->ResetContent();
        return;
    }
    // Read before the reset because ResetContent clears the selection.
    const QString shownStart = SelectedSymbol(*m_pStart);
    const QString shownEnd = SelectedSymbol(*m_pEnd);
    m_pStart->ResetContent();
    m_pEnd->ResetContent();
    QString defaultStart, defaultEnd;
    const auto& entries = db->Entries();
    // Only entries after the last element are groups; with lastElementIndex 117 the scan starts at
    // entry 118. Each item stores its entry index.
    for (int i = db->Info().lastElementIndex + 1; i < static_cast<int>(entries.size()); ++i) {
        const CElementEntry& e = entries[static_cast<size_t>(i)];
        // The lists are sorted, so the position returned by AddString, not i, is the item that
        // gets the data.
        if (e.flags & ELEM_FLAG_START_GROUP)
            m_pStart->SetItemData(m_pStart->AddString(e.symbol), Data(i));
        if (e.flags & ELEM_FLAG_END_GROUP)
            m_pEnd->SetItemData(m_pEnd->AddString(e.symbol), Data(i));
        // A default needs both its group flag and its default flag; when several entries qualify,
        // the last one scanned wins.
        if ((e.flags & (ELEM_FLAG_START_GROUP | ELEM_FLAG_DEFAULT_START)) ==
            (ELEM_FLAG_START_GROUP | ELEM_FLAG_DEFAULT_START))
            defaultStart = e.symbol;
        if ((e.flags & (ELEM_FLAG_END_GROUP | ELEM_FLAG_DEFAULT_END)) == (ELEM_FLAG_END_GROUP | ELEM_FLAG_DEFAULT_END))
            defaultEnd = e.symbol;
    }
    // A shown symbol wins over the default. With neither, the first item is chosen, or none when
    // the list is empty; a wanted symbol that is absent leaves nothing selected.
    auto choose = [](CCustomComboBox& list, const QString& shown, const QString& fallback) {
        const QString wanted = shown.isEmpty() ? fallback : shown;
        if (wanted.isEmpty()) {
            list.SetCurSel(list.GetCount() > 0 ? 0 : -1);
            return;
        }
        int found = -1;
        for (int i = 0; i < list.GetCount() && found < 0; ++i)
            if (list.GetLBText(i) == wanted)
                found = i;
        list.SetCurSel(found);
    };
    choose(*m_pStart, shownStart, defaultStart);
    choose(*m_pEnd, shownEnd, defaultEnd);
    m_pStart->FitDroppedWidth();
    m_pEnd->FitDroppedWidth();
}

// With terminalsOnly, only the group choices are passed on and the formula text is not read again.
void CFormulaCalculatorWnd::Recalculate(bool terminalsOnly)
{
    // Does nothing before creation or while saved records are being applied.
    if (!m_bCreated || m_bApplyingRecords)
        return;
    // Keeps UpdateListRow quiet while the mass field changes below; a single update runs at the
    // end.
    m_bBusy = true;
    CElementDatabase* db = m_parser.Database();
    // A group list counts only when the database declares such groups; otherwise -1 is passed even
    // if the hidden list has a selection.
    const int startRow = db && db->Info().hasStartGroups ? SelectedData(*m_pStart) : -1;
    const int endRow = db && db->Info().hasEndGroups ? SelectedData(*m_pEnd) : -1;
    if (terminalsOnly) {
        m_parser.SetTerminalGroups(startRow, endRow);
    } else {
        // The groups are set before Calculate so that they are part of the computed mass.
        m_molarMass = kHPAZero;
        m_parser.Reset();
        m_parser.SetTerminalGroups(startRow, endRow);
        m_parser.Calculate(m_pFormula->GetWindowText());
    }
    ShowFormats();

    CElementDatabaseList& list = ElementDatabaseList();
    // The periodic-table parser gets a database only when it has none, so a table restored from
    // records or chosen later is kept. For databases that are not composition-based it is given
    // none.
    if (!m_ptParser.Database())
        m_ptParser.SetDatabase(IsCompositionBased() ? list.At(list.PeriodicTableIndex()) : nullptr);
    m_ptParser.Reset();

    m_strMassError.clear();
    // Order of cases: a parse error gives 0 with the parser's own error; a composed formula is
    // weighed in the periodic table; a mass-less entry is an error; otherwise the parser's mass is
    // used.
    if (!m_parser.ErrorText().isEmpty()) {
        m_molarMass = kHPAZero;
    } else if (IsCompositionBased()) {
        // Weighed in the periodic table; a failure there is shown, never a
        // mass of 0 that looks valid. A table that could not be read (its
        // error was reported when it was loaded) is missing data: it has no
        // symbols, and the formula, which is valid, is not blamed.
        const CElementDatabase* table = m_ptParser.Database();
        if (!table || !table->IsLoaded())
            m_strMassError = QString::fromLatin1(ConcCalc::kMissingData);
        else if (!m_ptParser.Calculate(m_parser.ElementalText()))
            m_strMassError =
                m_ptParser.ErrorText().isEmpty() ? QString::fromLatin1(ConcCalc::kInvalidData) : m_ptParser.ErrorText();
        else if (m_ptParser.WeighsUnknownMass())
            m_strMassError = QString::fromLatin1(ConcCalc::kInvalidData);
        // Any error from the periodic-table weighing leaves the mass at zero.
        m_molarMass = m_strMassError.isEmpty() ? m_ptParser.MolarMass() : kHPAZero;
    } else if (m_parser.WeighsUnknownMass()) {
        // An entry without a mass ("N/A") would weigh as nothing.
        m_strMassError = QString::fromLatin1(ConcCalc::kInvalidData);
        m_molarMass = kHPAZero;
    } else {
        m_molarMass = m_parser.MolarMass();
    }
    // The field shows either the number or the error text, never both.
    if (m_strMassError.isEmpty())
        m_pMolarMass->SetValue(m_molarMass);
    else
        m_pMolarMass->SetWindowText(m_strMassError);
    // Must come after the mass and error are settled, since ComputeAmount reads both.
    ComputeAmount();
    if (IsCurrent())
        ShowSettingsBar(1);
    m_bBusy = false;
    UpdateListRow();
}

void CFormulaCalculatorWnd::ShowFormats()
{
    m_pFormula->SetRangeFormats(RangeFormats(m_parser.InputSpans()));
    ShowOrHold(*m_pReduced, m_parser.ReducedField(), m_heldReduced);
    ShowOrHold(*m_pElemental, m_parser.ElementalField(), m_heldElemental);
}

// A hidden field is not written; its formula is stored with a pending flag, and ShowHeld writes it
// once the field is visible or requested.
void CFormulaCalculatorWnd::ShowOrHold(CCustomRichEditCtrl& field, const TFormulaText& formula, HeldFormula& held)
{
    if (field.isVisibleTo(this)) {
        held.pending = false;
        field.SetTextWithFormats(formula.text, RangeFormats(formula.spans));
    } else {
        held.formula = formula;
        held.pending = true;
    }
}

// Writes a pending formula once and clears the flag, so later calls cost nothing until ShowOrHold
// holds a new one.
void CFormulaCalculatorWnd::ShowHeld(CCustomRichEditCtrl& field, HeldFormula& held) const
{
    if (!held.pending)
        return;
    held.pending = false;
    field.SetTextWithFormats(held.formula.text, RangeFormats(held.formula.spans));
}

// Flushes any held text first, so a caller reading the field gets the latest reduced formula even
// if it was hidden at the time of the calculation.
CCustomRichEditCtrl* CFormulaCalculatorWnd::ReducedField() const
{
    if (m_pReduced)
        ShowHeld(*m_pReduced, m_heldReduced);
    return m_pReduced.get();
}

CCustomRichEditCtrl* CFormulaCalculatorWnd::ElementalField() const
{
    if (m_pElemental)
        ShowHeld(*m_pElemental, m_heldElemental);
    return m_pElemental.get();
}

// Marks the calculation modified even when only an error is shown.
void CFormulaCalculatorWnd::ComputeAmount()
{
    MarkCalcModified();
    if (!m_strMassError.isEmpty()) {
        m_pAmount->SetWindowText(m_strMassError);
        return;
    }
    // A zero mass or no chosen unit shows 0 instead of dividing by zero.
    if (HPAIsZero(m_molarMass) || m_pPrefix->GetCurSel() < 0) {
        m_pAmount->SetValue(kHPAZero);
        return;
    }
    const int power = SelectedData(*m_pPrefix);
    // Amount is 1 / M times 10^(-power). With M = 18.015 and power 0 the field shows about
    // 0.05551; with power -3 it shows about 55.51.
    m_pAmount->SetValue(HPAMultiply(HPADivide(kHPAOne, m_molarMass), HPAPowInt(kHPATen, -power)));
}

// -1 picks the list's default database. Choosing the database already in use does nothing at all,
// not even a refill of the group lists.
void CFormulaCalculatorWnd::SelectDatabase(int listIndex, bool recalculate)
{
    CElementDatabaseList& list = ElementDatabaseList();
    if (listIndex == -1)
        listIndex = list.DefaultIndex();
    if (m_parser.Database() && listIndex == m_parser.DatabaseIndex())
        return;
    CElementDatabase* db = list.At(listIndex);
    // The database is loaded before the parser uses it; a missing list entry leaves the parser
    // without a database.
    if (db)
        db->Load();
    m_parser.SetDatabase(db);
    // A real choice replaces any path that could not be resolved from loaded records.
    m_strUnresolvedDatabase.clear();
    FillTerminalLists();
    // Relayout because the group lists and the reduced/elemental fields depend on the database.
    LayoutControls(1);
    if (recalculate)
        Recalculate(false);
}

// Same early return as SelectDatabase, but a change here always recalculates.
void CFormulaCalculatorWnd::SelectPeriodicTableDatabase(int listIndex)
{
    if (m_ptParser.Database() && listIndex == m_ptParser.DatabaseIndex())
        return;
    CElementDatabase* db = ElementDatabaseList().At(listIndex);
    if (db)
        db->Load();
    m_ptParser.SetDatabase(db);
    m_strUnresolvedPeriodicTable.clear();
    Recalculate(false);
}

// Builds the row as "start-formula-end = mass unit/mol"; with start A, formula X, end B, mass
// field "10.5" and unit "u" it reads "A-X-B = 10.5 u/mol". Any error gives "<undefined>" after the
// "=", and with no database nothing follows it.
void CFormulaCalculatorWnd::UpdateListRow()
{
    if (m_bBusy || !m_bCreated)
        return;
    const QString formula = m_pFormula->GetWindowText();
    QString info;
    if (formula.isEmpty()) {
        info = QStringLiteral("<empty>");
    } else {
        CElementDatabase* db = m_parser.Database();
        info = formula;
        if (db && db->Info().hasStartGroups && !SelectedSymbol(*m_pStart).isEmpty())
            info = SelectedSymbol(*m_pStart) + QLatin1Char('-') + info;
        if (db && db->Info().hasEndGroups && !SelectedSymbol(*m_pEnd).isEmpty())
            info += QLatin1Char('-') + SelectedSymbol(*m_pEnd);
        info += QStringLiteral(" = ");
        if (!m_parser.ErrorText().isEmpty() || !m_strMassError.isEmpty())
            info += QStringLiteral("<undefined>");
        else if (db)
            info += m_pMolarMass->GetWindowText() + QLatin1Char(' ') + m_parser.GetUnitText() + QStringLiteral("/mol");
    }
    SetListInfo(info);
}

// Formula edits recompute everything, group changes only the terminals, and a unit change only the
// amount. Changes in the mass field refresh the list row, which stays quiet during Recalculate
// because m_bBusy is set then. The read-only and result fields are swallowed here.
BOOL CFormulaCalculatorWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_FORMULA:
        if (code == EN_CHANGE)
            Recalculate(false);
        return TRUE;
    case IDC_MOLAR_MASS:
        if (code == EN_CHANGE)
            UpdateListRow();
        return TRUE;
    case IDC_MOL_PREFIX:
        if (code == CBN_SELCHANGE) {
            ComputeAmount();
            if (IsCurrent())
                ShowSettingsBar(1);
        }
        return TRUE;
    case IDC_START_GROUP:
    case IDC_END_GROUP:
        if (code == CBN_SELCHANGE)
            Recalculate(true);
        return TRUE;
    case IDC_REDUCED:
    case IDC_ELEMENTAL:
    case IDC_AMOUNT: return TRUE;
    default: break;
    }
    return CConcentrationWnd::OnCommand(wParam, lParam);
}

// Before creation only the base layout runs.
void CFormulaCalculatorWnd::LayoutControls(int redraw)
{
    if (!m_bCreated) {
        CConcentrationWnd::LayoutControls(redraw);
        return;
    }
    CElementDatabase* db = m_parser.Database();
    const bool starts = db && db->Info().hasStartGroups;
    const bool ends = db && db->Info().hasEndGroups;
    const bool composed = IsCompositionBased();
    // Each shown group list takes 105 pixels (95 wide plus a 10 gap). With both lists and W = 500
    // in full mode, the formula field gets 500 - 210 - 90 = 200.
    const int t = 105 * ((starts ? 1 : 0) + (ends ? 1 : 0));
    const int mode = m_nExpandState;
    const int W = m_layout.GetContentRect(mode).Width();
    ShowControls({m_pFormula.get(), m_pMolarMass.get(), m_pAmount.get(), m_pPrefix.get()});
    m_pStart->ShowWindow(starts ? SW_SHOWNOACTIVATE : SW_HIDE);
    m_pEnd->ShowWindow(ends ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (mode == EXPAND_FULL) {
        const CWndLayout::Item r0[] = {Row(m_pStart.get(), 70, starts ? 95 : 0),
                                       Row(m_pFormula.get(), starts ? 10 : 0, W - t - 90),
                                       Row(m_pEnd.get(), ends ? 10 : 0, ends ? 95 : 0)};
        const CWndLayout::Item r1[] = {Row(m_pMolarMass.get(), 70, -1)};
        const CWndLayout::Item r2[] = {Row(m_pAmount.get(), 70, W - 160), Row(m_pPrefix.get(), 10, 60)};
        // Row 3 splits into reduced (200 wide) and elemental only for composition-based databases.
        const CWndLayout::Item r3[] = {Row(m_pReduced.get(), 70, composed ? 200 : -1), Row(m_pElemental.get(), 77, -1)};
        m_layout.LayoutRow(mode, 0, r0, 3);
        m_layout.LayoutRow(mode, 1, r1, 1);
        m_layout.LayoutRow(mode, 2, r2, 2);
        m_layout.LayoutRow(mode, 3, r3, composed ? 2 : 1);
        m_pReduced->ShowWindow(SW_SHOWNOACTIVATE);
        m_pElemental->ShowWindow(composed ? SW_SHOWNOACTIVATE : SW_HIDE);
    } else if (mode == EXPAND_COMPACT) {
        // Compact mode has room for one formula field: the elemental one for composition-based
        // databases, otherwise the reduced one.
        CCustomRichEditCtrl* shown = composed ? m_pElemental.get() : m_pReduced.get();
        CCustomRichEditCtrl* hidden = composed ? m_pReduced.get() : m_pElemental.get();
        const CWndLayout::Item r0[] = {Row(m_pStart.get(), 60, starts ? 95 : 0),
                                       Row(m_pFormula.get(), starts ? 10 : 0, W - t - 80),
                                       Row(m_pEnd.get(), ends ? 10 : 0, ends ? 95 : 0)};
        const CWndLayout::Item r1[] = {Row(m_pMolarMass.get(), 60, 95), Row(m_pAmount.get(), 55, 95),
                                       Row(m_pPrefix.get(), 5, 60), Row(shown, 77, 123)};
        m_layout.LayoutRow(mode, 0, r0, 3);
        m_layout.LayoutRow(mode, 1, r1, 4);
        shown->ShowWindow(SW_SHOWNOACTIVATE);
        hidden->ShowWindow(SW_HIDE);
    }
    // Fields that became visible with this layout now receive any formula held while they were
    // hidden.
    for (auto [field, held] :
         {std::pair{m_pReduced.get(), &m_heldReduced}, std::pair{m_pElemental.get(), &m_heldElemental}})
        if (field->isVisibleTo(this))
            ShowHeld(*field, *held);
    CConcentrationWnd::LayoutControls(redraw);
}

// The label rows sit 32 pixels apart in full mode and 24 in compact mode, matching the rows laid
// out above; the unit text comes from the database via UnitLabel.
void CFormulaCalculatorWnd::DrawLabels(QPainter& painter)
{
    if (!m_bCreated)
        return;
    const QString unit = UnitLabel();
    const bool composed = IsCompositionBased();
    if (m_nExpandState == EXPAND_FULL) {
        painter.drawText(20, 52 + painter.fontMetrics().ascent(), QStringLiteral("Formula:"));
        painter.drawText(20, 84 + painter.fontMetrics().ascent(), unit + QStringLiteral("/mol:"));
        painter.drawText(20, 116 + painter.fontMetrics().ascent(), QStringLiteral("1 ") + unit + QStringLiteral(":"));
        painter.drawText(20, 148 + painter.fontMetrics().ascent(), QStringLiteral("Reduced:"));
        if (composed)
            DrawLabelLeftOf(painter, m_pElemental.get(), QStringLiteral("Formula:"));
    } else {
        painter.drawText(20, 46 + painter.fontMetrics().ascent(), QStringLiteral("Formula:"));
        painter.drawText(20, 70 + painter.fontMetrics().ascent(), unit + QStringLiteral("/mol:"));
        DrawLabelRightOf(painter, m_pMolarMass.get(), QStringLiteral("1 ") + unit + QStringLiteral(":"));
        if (composed)
            DrawLabelLeftOf(painter, m_pElemental.get(), QStringLiteral("Formula:"));
        else
            DrawLabelRightOf(painter, m_pPrefix.get(), QStringLiteral("Reduced:"));
    }
}

// Stores the chosen power rather than a list position, with 0 when nothing is chosen. A database
// that could not be resolved keeps its saved path, so saving again does not lose the reference.
bool CFormulaCalculatorWnd::SaveOwnRecords(CControlFile& file)
{
    const QString formula = m_pFormula->GetWindowText();
    const int32_t prefix = m_pPrefix->GetCurSel() < 0 ? 0 : SelectedData(*m_pPrefix);
    const QString start = SelectedSymbol(*m_pStart);
    const QString end = SelectedSymbol(*m_pEnd);
    const QString dbPath = m_parser.Database() ? m_parser.Database()->Info().path : m_strUnresolvedDatabase;
    const QString ptPath = m_ptParser.Database() ? m_ptParser.Database()->Info().path : m_strUnresolvedPeriodicTable;
    if (!file.AddData(&formula, CF_TYPE_TEXT, REC_FORMULA) || !file.AddData(&prefix, CF_TYPE_INT, REC_MOL_PREFIX) ||
        !file.AddData(&start, CF_TYPE_TEXT, REC_START_GROUP) || !file.AddData(&end, CF_TYPE_TEXT, REC_END_GROUP) ||
        !file.AddData(&dbPath, CF_TYPE_TEXT, REC_DATABASE) || !file.AddData(&ptPath, CF_TYPE_TEXT, REC_PERIODIC_TABLE))
        return false;
    return true;
}

// All six records must be present, or nothing is applied and false is returned.
bool CFormulaCalculatorWnd::LoadOwnRecords(CControlFile& file)
{
    int32_t prefix = 0;
    QString formula, start, end, dbPath, ptPath;
    if (!file.GetData(&prefix, CF_TYPE_INT, REC_MOL_PREFIX) || !file.GetData(&formula, CF_TYPE_TEXT, REC_FORMULA) ||
        !file.GetData(&start, CF_TYPE_TEXT, REC_START_GROUP) || !file.GetData(&end, CF_TYPE_TEXT, REC_END_GROUP) ||
        !file.GetData(&dbPath, CF_TYPE_TEXT, REC_DATABASE) || !file.GetData(&ptPath, CF_TYPE_TEXT, REC_PERIODIC_TABLE))
        return false;
    m_pPrefix->SelectItemData(Data(prefix));
    // Without suspending notifications, setting the text would raise EN_CHANGE and recalculate
    // against the old database.
    m_pFormula->SuspendChangeNotifications(true);
    m_pFormula->SetWindowText(formula);
    m_pFormula->SuspendChangeNotifications(false);

    // The periodic table is resolved first because Recalculate only fills m_ptParser when it has
    // no database; an unknown path is kept for saving.
    CElementDatabase* pt = ptPath.isEmpty() ? nullptr : FindElementDatabase(ptPath);
    if (pt)
        pt->Load();
    m_ptParser.SetDatabase(pt);
    m_strUnresolvedPeriodicTable = pt ? QString() : ptPath;

    CElementDatabase* db = dbPath.isEmpty() ? nullptr : FindElementDatabase(dbPath);
    // No recalculation in this branch, so the mass and amount fields keep whatever they showed.
    if (!db) {
        // The formula stays; without its database nothing is computed.
        m_parser.SetDatabase(nullptr);
        m_strUnresolvedDatabase = dbPath;
        FillTerminalLists();
        LayoutControls(1);
        UpdateListRow();
        return true;
    }
    {
        // The database switch and the group choices happen inside this scope, and the single
        // recalculation runs only after it ends.
        ApplyingRecords applying(*this);
        // recalculate is false, and if this database is already in use SelectDatabase returns
        // without refilling the lists.
        SelectDatabase(db->Info().listIndex, false);
        // SelectDatabase keeps the shown groups when it had none before.
        for (auto [list, text] : {std::pair{m_pStart.get(), start}, std::pair{m_pEnd.get(), end}}) {
            // A saved symbol not found in the list leaves the choice made by FillTerminalLists.
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetLBText(i) == text)
                    list->SetCurSel(i);
        }
    }
    Recalculate(false);
    return true;
}
