/*
 * Builds the A:B dilution window on top of CConcentrationWnd: OnCreate makes the inputs, the two
 * result fields and their unit combos, then sets the focus order. Edits to A, B, the desired
 * volume or any unit go through OnCommand to Recalculate, which solves with
 * ConcCalc::SolveABDilution and writes the stock and diluent results. A change to a result field's
 * text comes back through OnCommand and refreshes the list row. Saving keeps only the inputs and
 * units; loading applies them under the applying-records guard, and FollowLoadedRecords then
 * recalculates once.
 */
#include "calculators/ABDilutionWnd.h"

#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "platform/system/Accessible.h"

CABDilutionWnd::CABDilutionWnd()
{
    m_strCaption = QStringLiteral("A:B Dilution Calculator");
    m_nSkinOverlayBitmap = 387;
}

CABDilutionWnd::~CABDilutionWnd()
{
    // The window may already be gone before the destructor runs, so it is destroyed only while it
    // still exists.
    if (IsWindow())
        DestroyWindow();
}

int CABDilutionWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The base window is created first; -1 from it or from any field or combo below aborts the
    // creation.
    if (CConcentrationWnd::OnCreate(cs) == -1)
        return -1;
    if (!MakeField(m_pB, IDC_B) || !MakeField(m_pA, IDC_A) || !MakeField(m_pVolume, IDC_DESIRED_VOLUME) ||
        !MakeField(m_pStock, IDC_STOCK) || !MakeField(m_pDiluent, IDC_DILUENT))
        return -1;
    // Stock and diluent are outputs: they become read-only and follow number-format changes.
    CalcFields::SetResultRole(*m_pStock, true);
    CalcFields::SetResultRole(*m_pDiluent, true);
    if (!MakeCombo(m_pVolumeUnit, IDC_DESIRED_UNIT, CalcUnits::AddVolumeUnitsMl) ||
        !MakeCombo(m_pStockUnit, IDC_STOCK_UNIT, CalcUnits::AddVolumeUnitsMl) ||
        !MakeCombo(m_pDiluentUnit, IDC_DILUENT_UNIT, CalcUnits::AddVolumeUnitsMl))
        return -1;
    // The labels are painted; the fields carry them as their names.
    SetFieldName(m_pA.get(), QStringLiteral("Dilution A"));
    SetFieldName(m_pB.get(), QStringLiteral("Dilution B"));
    SetFieldName(m_pVolume.get(), QStringLiteral("Desired Volume:"));
    SetFieldName(m_pStock.get(), QStringLiteral("Required Stock:"));
    SetFieldName(m_pDiluent.get(), QStringLiteral("Required Diluent:"));
    SetFieldName(m_pVolumeUnit.get(), QStringLiteral("Desired Volume Unit"));
    SetFieldName(m_pStockUnit.get(), QStringLiteral("Required Stock Unit"));
    SetFieldName(m_pDiluentUnit.get(), QStringLiteral("Required Diluent Unit"));
    // The focus order is rebuilt from scratch: A, B, volume and its unit, stock and its unit,
    // diluent and its unit, then the title field.
    CTabOrderList& order = FocusOrder();
    order.RemoveAll();
    for (CWnd* w :
         std::initializer_list<CWnd*>{m_pA.get(), m_pB.get(), m_pVolume.get(), m_pVolumeUnit.get(), m_pStock.get(),
                                      m_pStockUnit.get(), m_pDiluent.get(), m_pDiluentUnit.get(), GetTitleField()})
        order.Add(w);
    // m_bCreated has to be set before Recalculate, which returns at once while it is false.
    m_bCreated = true;
    const int quiet = m_bQuiet;
    // While m_bQuiet is set, the first calculation does not mark the sheet modified; the previous
    // value is put back afterwards.
    m_bQuiet = 1;
    Recalculate();
    m_bQuiet = quiet;
    return 0;
}

void CABDilutionWnd::Recalculate()
{
    // Nothing is solved before the fields exist.
    if (!m_bCreated)
        return;
    // While loaded records are applied, each field's EN_CHANGE would recalculate with half-loaded
    // inputs; FollowLoadedRecords recalculates once after the guard ends.
    if (m_bApplyingRecords)
        return;
    MarkCalcModified();
    // The solver gets the three input texts and the three selected units; a unit with no selection
    // is passed as nullopt.
    const ConcCalc::ABDilutionResult r = ConcCalc::SolveABDilution(
        {m_pA->GetWindowText(), m_pB->GetWindowText(), m_pVolume->GetWindowText(), CalcUnits::Selected(*m_pVolumeUnit),
         CalcUnits::Selected(*m_pStockUnit), CalcUnits::Selected(*m_pDiluentUnit)});
    // The NUL between the two texts keeps pairs apart whose joined texts would be equal, e.g.
    // ("12", "3") and ("1", "23").
    const QString before = m_pStock->GetWindowText() + QChar(0) + m_pDiluent->GetWindowText();
    CalcFields::ShowResult(*m_pStock, r.stock);
    CalcFields::ShowResult(*m_pDiluent, r.diluent);
    if (m_pStock->GetWindowText() + QChar(0) + m_pDiluent->GetWindowText() == before)
        UpdateListInfo(); // unchanged texts raise no change notice
}

void CABDilutionWnd::UpdateListInfo()
{
    if (!m_bCreated)
        return;
    // Produces e.g. "Stock = <stock with unit>, Diluent = <diluent with unit>" for the list row.
    SetListInfo(QStringLiteral("Stock = ") + ValueWithUnit(m_pStock.get(), m_pStockUnit.get()) +
                QStringLiteral(", Diluent = ") + ValueWithUnit(m_pDiluent.get(), m_pDiluentUnit.get()));
}

BOOL CABDilutionWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control id and the high word is the notification code.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_A:
    case IDC_B:
    case IDC_DESIRED_VOLUME:
        if (code == EN_CHANGE)
            Recalculate();
        // Handled ids return TRUE whatever the code, so the base never sees them.
        return TRUE;
    case IDC_STOCK:
    case IDC_DILUENT:
        // Result fields only refresh the list row; Recalculate changes them, so recalculating here
        // would start over.
        if (code == EN_CHANGE)
            UpdateListInfo();
        return TRUE;
    case IDC_DESIRED_UNIT:
    case IDC_STOCK_UNIT:
    case IDC_DILUENT_UNIT:
        if (code == CBN_SELCHANGE)
            Recalculate();
        return TRUE;
    default: break;
    }
    return CConcentrationWnd::OnCommand(wParam, lParam);
}

void CABDilutionWnd::LayoutControls(int redraw)
{
    // Before creation only the base layout runs.
    if (!m_bCreated) {
        CConcentrationWnd::LayoutControls(redraw);
        return;
    }
    ShowControls({m_pA.get(), m_pB.get(), m_pVolume.get(), m_pStock.get(), m_pDiluent.get(), m_pVolumeUnit.get(),
                  m_pStockUnit.get(), m_pDiluentUnit.get()});
    const int mode = m_nExpandState;
    // Full mode puts each quantity on its own row (four rows); compact packs them into two rows;
    // any other mode leaves the base layout only.
    if (mode == EXPAND_FULL) {
        const CWndLayout::Item r0[] = {Row(m_pA.get(), 120, 50), Row(m_pB.get(), 10, 50)};
        const CWndLayout::Item r1[] = {Row(m_pVolume.get(), 120, 395), Row(m_pVolumeUnit.get(), 10, 45)};
        const CWndLayout::Item r2[] = {Row(m_pStock.get(), 120, 395), Row(m_pStockUnit.get(), 10, 45)};
        const CWndLayout::Item r3[] = {Row(m_pDiluent.get(), 120, 395), Row(m_pDiluentUnit.get(), 10, 45)};
        m_layout.LayoutRow(mode, 0, r0, 2);
        m_layout.LayoutRow(mode, 1, r1, 2);
        m_layout.LayoutRow(mode, 2, r2, 2);
        m_layout.LayoutRow(mode, 3, r3, 2);
    } else if (mode == EXPAND_COMPACT) {
        const CWndLayout::Item r0[] = {Row(m_pA.get(), 110, 52), Row(m_pB.get(), 10, 52),
                                       Row(m_pVolume.get(), 182, 114), Row(m_pVolumeUnit.get(), 5, 45)};
        const CWndLayout::Item r1[] = {Row(m_pStock.get(), 110, 114), Row(m_pStockUnit.get(), 5, 45),
                                       Row(m_pDiluent.get(), 132, 114), Row(m_pDiluentUnit.get(), 5, 45)};
        m_layout.LayoutRow(mode, 0, r0, 4);
        m_layout.LayoutRow(mode, 1, r1, 4);
    }
    CConcentrationWnd::LayoutControls(redraw);
}

void CABDilutionWnd::DrawLabels(QPainter& painter)
{
    if (!m_bCreated)
        return;
    // These label positions are painted into the back buffer and must match the rows laid out
    // above for the same mode.
    if (m_nExpandState == EXPAND_FULL) {
        DrawAt(painter, 20, 52, QStringLiteral("Dilution:"));
        DrawAt(painter, 193, 51, QStringLiteral(":"));
        DrawAt(painter, 20, 84, QStringLiteral("Desired Volume:"));
        DrawAt(painter, 20, 116, QStringLiteral("Required Stock:"));
        DrawAt(painter, 20, 148, QStringLiteral("Required Diluent:"));
    } else {
        DrawAt(painter, 20, 46, QStringLiteral("Dilution:"));
        DrawLabelBetween(painter, m_pA.get(), m_pB.get(), QStringLiteral(":"));
        DrawAt(painter, 306, 46, QStringLiteral("Desired Volume:"));
        DrawAt(painter, 20, 70, QStringLiteral("Required Stock:"));
        // In compact mode the diluent label is placed relative to the stock unit combo, so it
        // follows that combo's position.
        DrawLabelRightOf(painter, m_pStockUnit.get(), QStringLiteral("Required Diluent:"), false, 12);
    }
}

bool CABDilutionWnd::SaveOwnRecords(CControlFile& file)
{
    // The texts go to keys REC_A, REC_A+1, REC_A+2 and the units to REC_DESIRED_UNIT onward; the
    // first failed write stops the rest.
    return SaveTexts(file, {m_pA.get(), m_pB.get(), m_pVolume.get()}, REC_A) &&
           SaveUnits(file, {m_pVolumeUnit.get(), m_pStockUnit.get(), m_pDiluentUnit.get()}, REC_DESIRED_UNIT);
}

// The one recalculation after loading; it also brings the results and the list row up to date.
void CABDilutionWnd::FollowLoadedRecords() { Recalculate(); }

bool CABDilutionWnd::ApplyOwnRecords(CControlFile& file)
{
    // Stock and diluent are not stored; they are recomputed from the loaded inputs.
    const bool complete =
        LoadTexts(file, {m_pA.get(), m_pB.get(), m_pVolume.get()}, REC_A) &&
        LoadUnits(file, {m_pVolumeUnit.get(), m_pStockUnit.get(), m_pDiluentUnit.get()}, REC_DESIRED_UNIT);
    return complete;
}
