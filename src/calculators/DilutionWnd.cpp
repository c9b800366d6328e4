/*
 * Runs the dilution calculator window. OnCreate builds four number fields, a diluent result field,
 * eight unit combo boxes and two pairs of radio buttons, and OnCommand then sends every edit, unit
 * change or radio click on to Recalculate. Recalculate reads all texts and selected units and
 * hands them to ConcCalc::SolveDilution. It writes the solved volume into whichever of V1 or V2
 * holds the result role, and into the diluent when one comes back. The molarity/mass mode decides
 * which concentration combos show, where they sit and which labels are painted. Texts, flags and
 * unit powers are saved and loaded under the REC_ keys, and FollowLoadedRecords brings the window
 * back in step after a load.
 */
#include "calculators/DilutionWnd.h"

#include "controls/CustomButton.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "platform/system/Accessible.h"

CDilutionWnd::CDilutionWnd()
{
    m_strCaption = QStringLiteral("Dilution Calculator");
    m_nSkinOverlayBitmap = 359;
}

CDilutionWnd::~CDilutionWnd()
{
    // Destroys the window only while it still exists.
    if (IsWindow())
        DestroyWindow();
}

int CDilutionWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The base window is created first. Any control that fails to create makes OnCreate return -1
    // at once, so the later controls are never made.
    if (CConcentrationWnd::OnCreate(cs) == -1)
        return -1;
    if (!MakeField(m_pC1, IDC_C1) || !MakeField(m_pC2, IDC_C2) || !MakeField(m_pV1, IDC_V1) ||
        !MakeField(m_pV2, IDC_V2))
        return -1;
    // Both solve-for radios have empty captions and get their names from the accessible names set
    // below. Only the first is created checked, which matches the default that IsV1Solved gives.
    if (!MakeRadio(m_pSolveV1, QString(), IDC_SOLVE_V1, true) || !MakeRadio(m_pSolveV2, QString(), IDC_SOLVE_V2, false))
        return -1;
    if (!MakeField(m_pDiluent, IDC_DILUENT))
        return -1;
    // The diluent never takes input. It gets the result role once, here, and keeps it, unlike V1
    // and V2, whose roles UpdateSolvedField swaps.
    CalcFields::SetResultRole(*m_pDiluent, true);
    if (!MakeCombo(m_pC1Molar, IDC_C1_MOLAR, CalcUnits::AddMolarUnitsTall) ||
        !MakeCombo(m_pC2Molar, IDC_C2_MOLAR, CalcUnits::AddMolarUnitsTall) ||
        !MakeCombo(m_pV1Unit, IDC_V1_UNIT, CalcUnits::AddVolumeUnits) ||
        !MakeCombo(m_pV2Unit, IDC_V2_UNIT, CalcUnits::AddVolumeUnits) ||
        !MakeCombo(m_pC1Mass, IDC_C1_MASS, CalcUnits::AddMassUnits) ||
        !MakeCombo(m_pC2Mass, IDC_C2_MASS, CalcUnits::AddMassUnits) ||
        !MakeCombo(m_pC1PerVol, IDC_C1_PER_VOLUME, CalcUnits::AddVolumeUnits) ||
        !MakeCombo(m_pC2PerVol, IDC_C2_PER_VOLUME, CalcUnits::AddVolumeUnits))
        return -1;
    if (!MakeRadio(m_pByMolarity, QStringLiteral("By Molarity"), IDC_BY_MOLARITY, true) ||
        !MakeRadio(m_pByMass, QStringLiteral("By Mass"), IDC_BY_MASS, false))
        return -1;

    // The labels are painted; the fields and the unlabelled radio buttons
    // carry them as their names.
    SetFieldName(m_pC1.get(), QStringLiteral("Stock Concentration (C1)"));
    SetFieldName(m_pC2.get(), QStringLiteral("Final Concentration (C2)"));
    SetFieldName(m_pV1.get(), QStringLiteral("Stock Volume (V1)"));
    SetFieldName(m_pV2.get(), QStringLiteral("Final Total Volume (V2)"));
    SetFieldName(m_pDiluent.get(), QStringLiteral("Diluent:"));
    SetFieldName(m_pC1Molar.get(), QStringLiteral("C1 Unit"));
    SetFieldName(m_pC2Molar.get(), QStringLiteral("C2 Unit"));
    SetFieldName(m_pV1Unit.get(), QStringLiteral("V1 Unit"));
    SetFieldName(m_pV2Unit.get(), QStringLiteral("V2 Unit"));
    SetFieldName(m_pC1Mass.get(), QStringLiteral("C1 Mass Unit"));
    SetFieldName(m_pC2Mass.get(), QStringLiteral("C2 Mass Unit"));
    SetFieldName(m_pC1PerVol.get(), QStringLiteral("C1 per Volume Unit"));
    SetFieldName(m_pC2PerVol.get(), QStringLiteral("C2 per Volume Unit"));
    m_pSolveV1->setAccessibleName(QStringLiteral("Solve for V1"));
    m_pSolveV2->setAccessibleName(QStringLiteral("Solve for V2"));

    // Tab order is rebuilt from nothing: each field with its unit combos row by row, then the
    // title field, and the four radios last.
    CTabOrderList& order = FocusOrder();
    order.RemoveAll();
    for (CWnd* w :
         std::initializer_list<CWnd*>{m_pC1.get(), m_pC1Molar.get(), m_pC1Mass.get(), m_pC1PerVol.get(), m_pC2.get(),
                                      m_pC2Molar.get(), m_pC2Mass.get(), m_pC2PerVol.get(), m_pV1.get(),
                                      m_pV1Unit.get(), m_pV2.get(), m_pDiluent.get(), m_pV2Unit.get(), GetTitleField()})
        order.Add(w);
    // Then the volume solved for and the mode: Space checks the button Tab
    // brought the focus to.
    for (CWnd* w : std::initializer_list<CWnd*>{m_pSolveV1.get(), m_pSolveV2.get(), m_pByMolarity.get(), m_pByMass.get()})
        order.Add(w);

    // Molarity and solving for V1 are the defaults. m_bCreated must be set before
    // UpdateSolvedField and Recalculate, because Recalculate and OnCommand ignore everything until
    // it is.
    m_pByMolarity->SetCheck(1);
    m_pSolveV1->SetCheck(1);
    m_bCreated = true;
    UpdateSolvedField();
    // The first calculation runs with m_bQuiet set to 1, and the previous value is put back
    // afterwards, whatever it was.
    const int quiet = m_bQuiet;
    m_bQuiet = 1;
    Recalculate();
    m_bQuiet = quiet;
    return 0;
}

// Until the radios exist, both helpers answer true, the same as the default checks that OnCreate
// makes.
bool CDilutionWnd::IsV1Solved() const { return !m_pSolveV1 || m_pSolveV1->GetCheck(); }
bool CDilutionWnd::IsByMolarity() const { return !m_pByMolarity || m_pByMolarity->GetCheck(); }

// Maps a record key to its combo. Any key outside REC_C1_MOLAR to REC_V2_UNIT, such as REC_C1 or
// REC_SOLVE_V1, gives nullptr, so callers that dereference the result may pass only those eight
// keys.
CCustomComboBox* CDilutionWnd::Unit(int key) const
{
    switch (key) {
    case REC_C1_MOLAR: return m_pC1Molar.get();
    case REC_C2_MOLAR: return m_pC2Molar.get();
    case REC_C1_MASS: return m_pC1Mass.get();
    case REC_C2_MASS: return m_pC2Mass.get();
    case REC_C1_PER_VOLUME: return m_pC1PerVol.get();
    case REC_C2_PER_VOLUME: return m_pC2PerVol.get();
    case REC_V1_UNIT: return m_pV1Unit.get();
    case REC_V2_UNIT: return m_pV2Unit.get();
    default: return nullptr;
    }
}

// Gives nullptr for any ID other than the four radios. CheckOnly dereferences both lookups, so it
// may only be given those IDs.
CCustomRadioButton* CDilutionWnd::Button(UINT id) const
{
    switch (id) {
    case IDC_SOLVE_V1: return m_pSolveV1.get();
    case IDC_SOLVE_V2: return m_pSolveV2.get();
    case IDC_BY_MOLARITY: return m_pByMolarity.get();
    case IDC_BY_MASS: return m_pByMass.get();
    default: return nullptr;
    }
}

// Keeps a radio pair exclusive by hand: id is checked and other unchecked, and both are always
// set, so the pair never shows two checks or none.
void CDilutionWnd::CheckOnly(UINT id, UINT other)
{
    Button(id)->SetCheck(1);
    Button(other)->SetCheck(0);
}

void CDilutionWnd::UpdateSolvedField()
{
    // Exactly one of V1 and V2 has the result role at any time, chosen by the solve-for radio.
    CalcFields::SetResultRole(*m_pV1, IsV1Solved());
    CalcFields::SetResultRole(*m_pV2, !IsV1Solved());
}

void CDilutionWnd::OnSolveForClicked()
{
    // Runs after CheckOnly has switched the radios, so the field cleared is the one that was
    // solved until now and has just become an input. For example, choosing to solve V1 clears V2's
    // error text.
    CalcFields::ClearErrorText(IsV1Solved() ? *m_pV2 : *m_pV1);
    UpdateSolvedField();
    Recalculate();
}

void CDilutionWnd::OnModeClicked()
{
    // Switching mode changes which combos show and whether the '/' labels are painted. So the back
    // buffer is rebuilt before recalculating with the other set of units.
    ShowUnitCombos();
    RebuildBackBuffer(1);
    Recalculate();
}

void CDilutionWnd::ShowUnitCombos()
{
    // In molarity mode only the two molar combos show. In mass mode the mass and per-volume combos
    // show instead.
    const bool molar = IsByMolarity();
    for (CWnd* w : std::initializer_list<CWnd*>{m_pC1Mass.get(), m_pC2Mass.get(), m_pC1PerVol.get(), m_pC2PerVol.get()})
        w->ShowWindow(molar ? SW_HIDE : SW_SHOWNOACTIVATE);
    m_pC1Molar->ShowWindow(molar ? SW_SHOWNOACTIVATE : SW_HIDE);
    m_pC2Molar->ShowWindow(molar ? SW_SHOWNOACTIVATE : SW_HIDE);
    // Only the compact layout resizes the concentration fields, because there the first visible
    // unit combo depends on the mode.
    if (m_nExpandState != EXPAND_COMPACT)
        return;
    // Contracted, each concentration field ends 5 pixels before its first unit.
    auto fit = [](CWnd* field, CWnd* unit) {
        // Example: a field at left 20 whose unit combo starts at left 110 is resized to end at
        // 105. Its left, top and bottom stay the same.
        const CRect f = RectInParent(field);
        const CRect u = RectInParent(unit);
        field->MoveWindow(CRect(f.left, f.top, u.left - 5, f.bottom), TRUE);
    };
    fit(m_pC1.get(), molar ? m_pC1Molar.get() : m_pC1Mass.get());
    fit(m_pC2.get(), molar ? m_pC2Molar.get() : m_pC2Mass.get());
}

void CDilutionWnd::Recalculate()
{
    // Nothing is computed before OnCreate finishes or while m_bApplyingRecords is set. After
    // loading, FollowLoadedRecords calls this once.
    if (!m_bCreated)
        return;
    if (m_bApplyingRecords)
        return;
    // The calculator is marked modified on every run that gets past the guards, even when the
    // result comes out unchanged.
    MarkCalcModified();
    ConcCalc::DilutionInputs in;
    in.c1 = m_pC1->GetWindowText();
    in.c2 = m_pC2->GetWindowText();
    in.v1 = m_pV1->GetWindowText();
    in.v2 = m_pV2->GetWindowText();
    in.byMolarity = IsByMolarity();
    in.c1Molar = CalcUnits::Selected(*m_pC1Molar);
    in.c2Molar = CalcUnits::Selected(*m_pC2Molar);
    in.c1Mass = CalcUnits::Selected(*m_pC1Mass);
    in.c2Mass = CalcUnits::Selected(*m_pC2Mass);
    in.c1PerVol = CalcUnits::Selected(*m_pC1PerVol);
    in.c2PerVol = CalcUnits::Selected(*m_pC2PerVol);
    in.v1Unit = CalcUnits::Selected(*m_pV1Unit);
    in.v2Unit = CalcUnits::Selected(*m_pV2Unit);
    in.solveV1 = IsV1Solved();
    // All four texts and all eight selected units go in whatever the mode, together with
    // byMolarity and solveV1.
    const ConcCalc::DilutionResult r = ConcCalc::SolveDilution(in);
    if (!r.volume.IsValue()) {
        // A volume that is not a value is shown as an error. ShowErrorText decides whether the
        // diluent shows it too, and the diluent result is skipped.
        ShowErrorText(r.volume);
        return;
    }
    if (r.diluent)
        CalcFields::ShowResult(*m_pDiluent, *r.diluent);
    // When no diluent comes back, the diluent field keeps the text it had.
    CalcFields::ShowResult(IsV1Solved() ? *m_pV1 : *m_pV2, r.volume);
    Invalidate();
    UpdateWindow();
}

void CDilutionWnd::ShowErrorText(const ConcCalc::Result& error)
{
    CalcFields::ShowResult(IsV1Solved() ? *m_pV1 : *m_pV2, error);
    // The error reaches the diluent only when V2 is solved. With V1 solved, the diluent keeps its
    // previous text.
    if (!IsV1Solved())
        CalcFields::ShowResult(*m_pDiluent, error);
    Invalidate();
    UpdateWindow();
}

void CDilutionWnd::UpdateListInfo()
{
    if (!m_bCreated)
        return;
    // Builds the summary row from both volumes, each followed by its selected unit. Nothing is set
    // before creation.
    SetListInfo(QStringLiteral("Stock (V1) = ") + ValueWithUnit(m_pV1.get(), m_pV1Unit.get()) +
                QStringLiteral(", Final (V2) = ") + ValueWithUnit(m_pV2.get(), m_pV2Unit.get()));
}

BOOL CDilutionWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Until OnCreate has finished, notices from any of this window's IDs, IDC_C1 to IDC_BY_MASS,
    // are swallowed, so half-made controls start no calculation.
    if (!m_bCreated && id >= IDC_C1 && id <= IDC_BY_MASS)
        return TRUE;
    switch (id) {
    case IDC_C1:
    case IDC_C2:
        if (code == EN_CHANGE)
            Recalculate();
        return TRUE;
    case IDC_V1:
    case IDC_V2:
        if (code == EN_CHANGE) {
            // Only an edit of the input volume recalculates. With V1 solved, a change to V2 gives
            // true == true. The change raised when Recalculate writes V1's result gives true ==
            // false, so it starts no loop. The list info follows a change to either volume.
            if (IsV1Solved() == (id == IDC_V2))
                Recalculate();
            UpdateListInfo();
        }
        return TRUE;
    // The diluent is output only, so its notices are swallowed.
    case IDC_DILUENT: return TRUE;
    case IDC_C1_MOLAR:
    case IDC_C2_MOLAR:
    case IDC_C1_MASS:
    case IDC_C2_MASS:
    case IDC_C1_PER_VOLUME:
    case IDC_C2_PER_VOLUME:
        if (code == CBN_SELCHANGE)
            Recalculate();
        return TRUE;
    case IDC_V1_UNIT:
    case IDC_V2_UNIT:
        if (code == CBN_SELCHANGE) {
            Recalculate();
            UpdateListInfo();
        }
        return TRUE;
    case IDC_SOLVE_V1:
    case IDC_SOLVE_V2:
        if (code == BN_CLICKED) {
            // The clicked radio is checked and its partner unchecked before the handler reads the
            // new state.
            CheckOnly(id, id == IDC_SOLVE_V1 ? IDC_SOLVE_V2 : IDC_SOLVE_V1);
            OnSolveForClicked();
        }
        return TRUE;
    case IDC_BY_MOLARITY:
    case IDC_BY_MASS:
        if (code == BN_CLICKED) {
            CheckOnly(id, id == IDC_BY_MOLARITY ? IDC_BY_MASS : IDC_BY_MOLARITY);
            OnModeClicked();
        }
        return TRUE;
    default: break;
    }
    return CConcentrationWnd::OnCommand(wParam, lParam);
}

void CDilutionWnd::LayoutControls(int redraw)
{
    // Before creation the controls do not exist, so only the base layout runs.
    if (!m_bCreated) {
        CConcentrationWnd::LayoutControls(redraw);
        return;
    }
    ShowControls({m_pC1.get(), m_pC2.get(), m_pV1.get(), m_pV2.get(), m_pV1Unit.get(), m_pV2Unit.get(),
                  m_pSolveV1.get(), m_pSolveV2.get(), m_pByMolarity.get(), m_pByMass.get()});
    const int mode = m_nExpandState;
    if (mode == EXPAND_FULL) {
        // V2 and the diluent share the width left over. Example: with a content width of 621, w is
        // (621 - 421) / 2 = 100.
        const int w = (m_layout.GetContentRect(EXPAND_FULL).Width() - 421) / 2;
        const CWndLayout::Item r0[] = {Row(m_pC1.get(), 183, 229), Row(m_pC1Mass.get(), 10, 45),
                                       Row(m_pC1PerVol.get(), 10, 45)};
        const CWndLayout::Item r1[] = {Row(m_pC2.get(), 183, 229), Row(m_pC2Mass.get(), 10, 45),
                                       Row(m_pC2PerVol.get(), 10, 45)};
        const CWndLayout::Item r2[] = {Row(m_pSolveV1.get(), 158, 20), Row(m_pV1.get(), 5, 229),
                                       Row(m_pV1Unit.get(), 10, 50), Row(m_pByMolarity.get(), 7, 97)};
        const CWndLayout::Item r3[] = {Row(m_pSolveV2.get(), 158, 20), Row(m_pV2.get(), 5, w),
                                       Row(m_pDiluent.get(), 61, w), Row(m_pV2Unit.get(), 10, 50),
                                       Row(m_pByMass.get(), 7, 97)};
        m_layout.LayoutRow(mode, 0, r0, 3);
        m_layout.LayoutRow(mode, 1, r1, 3);
        m_layout.LayoutRow(mode, 2, r2, 4);
        m_layout.LayoutRow(mode, 3, r3, 5);
        // The molar combos are not in the rows. Each is 50 pixels wide from its mass combo's left
        // edge, at fixed heights of 50 to 70 and 82 to 102. The two unit sets share one place, and
        // ShowUnitCombos shows only one of them.
        const CRect m1 = RectInParent(m_pC1Mass.get());
        const CRect m2 = RectInParent(m_pC2Mass.get());
        m_pC1Molar->MoveWindow(CRect(m1.left, 50, m1.left + 50, 70), TRUE);
        m_pC2Molar->MoveWindow(CRect(m2.left, 82, m2.left + 50, 102), TRUE);
        m_pDiluent->ShowWindow(SW_SHOWNOACTIVATE);
    } else if (mode == EXPAND_COMPACT) {
        const CWndLayout::Item r0[] = {Row(m_pC1.get(), 48, 67),       Row(m_pC1Mass.get(), 5, 50),
                                       Row(m_pC1PerVol.get(), 10, 50), Row(m_pC2.get(), 59, 66),
                                       Row(m_pC2Mass.get(), 5, 50),    Row(m_pC2PerVol.get(), 10, 50),
                                       Row(m_pByMolarity.get(), 7, 97)};
        const CWndLayout::Item r1[] = {Row(m_pSolveV1.get(), 25, 20), Row(m_pV1.get(), 3, 127),
                                       Row(m_pV1Unit.get(), 5, 50),   Row(m_pSolveV2.get(), 36, 20),
                                       Row(m_pV2.get(), 3, 126),      Row(m_pV2Unit.get(), 5, 50),
                                       Row(m_pByMass.get(), 7, 97)};
        m_layout.LayoutRow(mode, 0, r0, 7);
        m_layout.LayoutRow(mode, 1, r1, 7);
        // In the compact layout each molar combo takes its per-volume combo's rectangle, and the
        // diluent is hidden.
        m_pC1Molar->MoveWindow(RectInParent(m_pC1PerVol.get()), TRUE);
        m_pC2Molar->MoveWindow(RectInParent(m_pC2PerVol.get()), TRUE);
        m_pDiluent->ShowWindow(SW_HIDE);
    }
    // Visibility and the compact field fitting come after the combos are placed, because
    // ShowUnitCombos reads their rectangles.
    ShowUnitCombos();
    CConcentrationWnd::LayoutControls(redraw);
}

void CDilutionWnd::DrawLabels(QPainter& painter)
{
    if (!m_bCreated)
        return;
    if (m_nExpandState == EXPAND_FULL) {
        // The full layout paints its labels at fixed points. The compact layout paints C_1 and V_1
        // at fixed points, and C_2 and V_2 to the right of the C1 molar combo and the V1 unit
        // combo.
        DrawMarkedAt(painter, 20, 52, QStringLiteral("Stock Concentration (C_1):"));
        DrawMarkedAt(painter, 20, 84, QStringLiteral("Final Concentration (C_2):"));
        DrawMarkedAt(painter, 20, 116, QStringLiteral("Stock Volume (V_1):"));
        DrawMarkedAt(painter, 20, 148, QStringLiteral("Final Total Volume (V_2):"));
        DrawLabelLeftOf(painter, m_pDiluent.get(), QStringLiteral("Diluent:"), 5);
    } else {
        DrawMarkedAt(painter, 20, 46, QStringLiteral("C_1:"));
        DrawLabelRightOf(painter, m_pC1Molar.get(), QStringLiteral("C_2:"), false, 12, true);
        DrawMarkedAt(painter, 20, 70, QStringLiteral("V_1:"));
        DrawLabelRightOf(painter, m_pV1Unit.get(), QStringLiteral("V_2:"), false, 12, true);
    }
    // In mass mode a '/' is painted between each mass combo and its per-volume combo.
    if (!IsByMolarity()) {
        DrawLabelBetween(painter, m_pC1Mass.get(), m_pC1PerVol.get(), QStringLiteral("/"));
        DrawLabelBetween(painter, m_pC2Mass.get(), m_pC2PerVol.get(), QStringLiteral("/"));
    }
}

bool CDilutionWnd::SaveOwnRecords(CControlFile& file)
{
    // The four texts start at REC_C1. The two flags are stored as single bytes, 1 or 0.
    if (!SaveTexts(file, {m_pC1.get(), m_pC2.get(), m_pV1.get(), m_pV2.get()}, REC_C1))
        return false;
    const uint8_t v1 = IsV1Solved() ? 1 : 0, molar = IsByMolarity() ? 1 : 0;
    if (!file.AddData(&v1, CF_TYPE_BYTE, REC_SOLVE_V1) || !file.AddData(&molar, CF_TYPE_BYTE, REC_BY_MOLARITY))
        return false;
    // Writes the volume units from REC_V1_UNIT, then the six concentration units from
    // REC_C1_MOLAR. All six are saved whichever mode is shown, so both sets come back on load.
    return SaveUnits(file, {Unit(REC_V1_UNIT), Unit(REC_V2_UNIT)}, REC_V1_UNIT) &&
           SaveUnits(file,
                     {Unit(REC_C1_MOLAR), Unit(REC_C2_MOLAR), Unit(REC_C1_MASS), Unit(REC_C2_MASS),
                      Unit(REC_C1_PER_VOLUME), Unit(REC_C2_PER_VOLUME)},
                     REC_C1_MOLAR);
}

void CDilutionWnd::FollowLoadedRecords()
{
    // Runs once loading has finished. Combo visibility and result roles follow the loaded radios
    // before the single recalculation.
    ShowUnitCombos();
    UpdateSolvedField();
    Recalculate();
    // The volumes' texts reached the row while their units were still being
    // read, and a result that comes out as it was raises no change notice.
    UpdateListInfo();
    RebuildBackBuffer(1);
}

bool CDilutionWnd::ApplyOwnRecords(CControlFile& file)
{
    if (!LoadTexts(file, {m_pC1.get(), m_pC2.get(), m_pV1.get(), m_pV2.get()}, REC_C1))
        return false;
    uint8_t flag = 0;
    if (!file.GetData(&flag, CF_TYPE_BYTE, REC_SOLVE_V1))
        return false;
    // A nonzero byte means V1 is solved, and zero means V2.
    CheckOnly(flag ? IDC_SOLVE_V1 : IDC_SOLVE_V2, flag ? IDC_SOLVE_V2 : IDC_SOLVE_V1);
    // Reads one unit as an int32 power and selects it in the combo that Unit gives for the key. A
    // missing record stops the whole load.
    auto loadUnit = [&](int key) {
        int32_t power = 0;
        if (!file.GetData(&power, CF_TYPE_INT, key))
            return false;
        CalcUnits::SelectPower(*Unit(key), power);
        return true;
    };
    // Each failed read returns false at once, and the records read so far stay applied.
    if (!loadUnit(REC_V1_UNIT) || !loadUnit(REC_V2_UNIT))
        return false;
    if (!file.GetData(&flag, CF_TYPE_BYTE, REC_BY_MOLARITY))
        return false;
    CheckOnly(flag ? IDC_BY_MOLARITY : IDC_BY_MASS, flag ? IDC_BY_MASS : IDC_BY_MOLARITY);
    // This loop needs REC_C1_MOLAR to REC_C2_PER_VOLUME to stay consecutive, with Unit mapping
    // each of them.
    for (int key = REC_C1_MOLAR; key <= REC_C2_PER_VOLUME; ++key)
        if (!loadUnit(key))
            return false;

    return true;
}
