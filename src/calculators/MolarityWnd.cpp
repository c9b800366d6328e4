/*
 * Runs the molarity calculator window: four number fields, three unit lists and three radio
 * buttons that pick which of concentration, volume or mass is computed. Edits and unit changes
 * reach Recalculate through OnCommand. Recalculate reads all four field texts, solves with
 * ConcCalc::SolveMolarity and writes the result into the solved field. That write raises a change
 * notice, which OnFieldChanged turns into a list-row update rather than another recalculation.
 * Saving writes the texts, the solved choice and the units as consecutive records; loading puts
 * them back, and FollowLoadedRecords recomputes afterwards.
 */
#include "calculators/MolarityWnd.h"

#include "controls/CustomButton.h"
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "platform/system/Accessible.h"

using ConcCalc::MolaritySolve;

namespace {
// Field indexes for Field() and m_remembered. They follow the order of the four field control ids
// and of the four text records, so "id - IDC_CONCENTRATION" and "REC_CONCENTRATION + i" both land
// on the right field.
constexpr int kConc = 0, kVolume = 1, kMolarMass = 2, kMass = 3;
} // namespace

CMolarityWnd::CMolarityWnd()
{
    m_strCaption = QStringLiteral("Molarity Calculator");
    m_nSkinOverlayBitmap = 358;
}

CMolarityWnd::~CMolarityWnd()
{
    // The controls are owned by unique_ptr members, so the window is destroyed here while those
    // members still exist.
    if (IsWindow())
        DestroyWindow();
}

int CMolarityWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Any control that cannot be made fails the whole creation with -1, and later steps never see
    // a partly built window.
    if (CConcentrationWnd::OnCreate(cs) == -1)
        return -1;
    if (!MakeField(m_pConc, IDC_CONCENTRATION) || !MakeField(m_pVolume, IDC_VOLUME) ||
        !MakeField(m_pMolarMass, IDC_MOLAR_MASS) || !MakeField(m_pMass, IDC_MASS))
        return -1;
    if (!MakeCombo(m_pConcUnit, IDC_CONCENTRATION_UNIT, CalcUnits::AddMolarUnits) ||
        !MakeCombo(m_pVolumeUnit, IDC_VOLUME_UNIT, CalcUnits::AddVolumeUnits) ||
        !MakeCombo(m_pMassUnit, IDC_MASS_UNIT, CalcUnits::AddMassUnitsTall))
        return -1;
    if (!MakeRadio(m_pSolveConc, QString(), IDC_SOLVE_CONCENTRATION, true) ||
        !MakeRadio(m_pSolveVolume, QString(), IDC_SOLVE_VOLUME, false) ||
        !MakeRadio(m_pSolveMass, QString(), IDC_SOLVE_MASS, false))
        return -1;
    // Mass is the quantity solved for until the user or a loaded file picks another.
    m_pSolveMass->SetCheck(1);
    // The labels are painted; the fields and the unlabelled radio buttons
    // carry them as their names.
    SetFieldName(m_pConc.get(), QStringLiteral("Concentration:"));
    SetFieldName(m_pVolume.get(), QStringLiteral("Volume:"));
    SetFieldName(m_pMolarMass.get(), QStringLiteral("Molar Mass (g/mol)"));
    SetFieldName(m_pMass.get(), QStringLiteral("Mass:"));
    SetFieldName(m_pConcUnit.get(), QStringLiteral("Concentration Unit"));
    SetFieldName(m_pVolumeUnit.get(), QStringLiteral("Volume Unit"));
    SetFieldName(m_pMassUnit.get(), QStringLiteral("Mass Unit"));
    m_pSolveConc->setAccessibleName(QStringLiteral("Solve for Concentration"));
    m_pSolveVolume->setAccessibleName(QStringLiteral("Solve for Volume"));
    m_pSolveMass->setAccessibleName(QStringLiteral("Solve for Mass"));

    // The focus order is rebuilt from nothing: values and units row by row, then the title field.
    CTabOrderList& order = FocusOrder();
    order.RemoveAll();
    for (CWnd* w : {static_cast<CWnd*>(m_pConc.get()), static_cast<CWnd*>(m_pConcUnit.get()),
                    static_cast<CWnd*>(m_pVolume.get()), static_cast<CWnd*>(m_pVolumeUnit.get()),
                    static_cast<CWnd*>(m_pMolarMass.get()), static_cast<CWnd*>(m_pMass.get()),
                    static_cast<CWnd*>(m_pMassUnit.get()), static_cast<CWnd*>(GetTitleField())})
        order.Add(w);
    // Then what is solved for: Space checks the button Tab brought the focus to.
    for (CWnd* w : {m_pSolveConc.get(), m_pSolveVolume.get(), m_pSolveMass.get()})
        order.Add(w);

    // The first recalculation runs with m_bQuiet set to 1. The caller's value is put back
    // afterwards, so a quiet state that was already on stays on.
    UpdateSolvedField();
    const int quiet = m_bQuiet;
    m_bQuiet = 1;
    Recalculate();
    m_bQuiet = quiet;
    return 0;
}

// Any value other than Concentration or Volume gives the mass button, so the result is never null
// once the window is created.
CCustomRadioButton* CMolarityWnd::SolveButton(MolaritySolve which) const
{
    switch (which) {
    case MolaritySolve::Concentration: return m_pSolveConc.get();
    case MolaritySolve::Volume: return m_pSolveVolume.get();
    case MolaritySolve::Mass: break;
    }
    // Also reached by an enum value outside the three cases.
    return m_pSolveMass.get();
}

// Safe to call before creation: a button not made yet counts as unchecked. With no button checked,
// as after loading an out-of-range choice, the answer is Mass.
MolaritySolve CMolarityWnd::GetSolved() const
{
    if (m_pSolveConc && m_pSolveConc->GetCheck())
        return MolaritySolve::Concentration;
    if (m_pSolveVolume && m_pSolveVolume->GetCheck())
        return MolaritySolve::Volume;
    return MolaritySolve::Mass;
}

// Indexes 0 to 2 give concentration, volume and molar mass. Every other index, not only 3, gives
// the mass field.
CHPANumberRichEditCtrl* CMolarityWnd::Field(int index) const
{
    switch (index) {
    case kConc: return m_pConc.get();
    case kVolume: return m_pVolume.get();
    case kMolarMass: return m_pMolarMass.get();
    default: return m_pMass.get();
    }
}

// The field that receives the computed value. Molar mass is never solved for and is always an
// input.
CHPANumberRichEditCtrl* CMolarityWnd::SolvedField() const
{
    switch (GetSolved()) {
    case MolaritySolve::Concentration: return m_pConc.get();
    case MolaritySolve::Volume: return m_pVolume.get();
    case MolaritySolve::Mass: break;
    }
    return m_pMass.get();
}

CCustomComboBox* CMolarityWnd::SolvedUnit() const
{
    switch (GetSolved()) {
    case MolaritySolve::Concentration: return m_pConcUnit.get();
    case MolaritySolve::Volume: return m_pVolumeUnit.get();
    case MolaritySolve::Mass: break;
    }
    return m_pMassUnit.get();
}

// Exactly the solved field gets the result role, and each of the other three is set back to an
// input.
void CMolarityWnd::UpdateSolvedField()
{
    CHPANumberRichEditCtrl* solved = SolvedField();
    for (int i = 0; i < 4; ++i)
        if (CHPANumberRichEditCtrl* f = Field(i))
            CalcFields::SetResultRole(*f, f == solved);
}

// A field that was solved may still hold an error text from SolveMolarity. Once it becomes an
// input, that text is cleared so it is not read as a value. The solved field keeps its text
// because the recalculation below overwrites it.
void CMolarityWnd::OnSolveForClicked()
{
    const MolaritySolve solved = GetSolved();
    if (solved != MolaritySolve::Concentration)
        CalcFields::ClearErrorText(*m_pConc);
    if (solved != MolaritySolve::Volume)
        CalcFields::ClearErrorText(*m_pVolume);
    if (solved != MolaritySolve::Mass)
        CalcFields::ClearErrorText(*m_pMass);
    UpdateSolvedField();
    Recalculate();
}

// Handles a text change in one of the four fields.
void CMolarityWnd::OnFieldChanged(int index)
{
    CHPANumberRichEditCtrl* field = Field(index);
    // m_pSolveMass is made last in OnCreate, so while it is null the window is still being built
    // and nothing is computed.
    if (!field || !m_pSolveMass)
        return; // still being created
    // The solved field changes only when Recalculate writes its result. Recalculating here would
    // loop, so only the list row follows the new value.
    if (field == SolvedField()) {
        UpdateListInfo();
        return;
    }
    // The last recalculation read an error text from this field, so this change is that text being
    // cleared in OnSolveForClicked. The new text is only remembered; OnSolveForClicked
    // recalculates afterwards itself.
    if (ConcCalc::IsErrorText(m_remembered[index])) {
        m_remembered[index] = field->GetWindowText();
        return;
    }
    Recalculate();
}

void CMolarityWnd::Recalculate()
{
    if (!m_pSolveMass)
        return;
    // While records are being applied, each field write raises a change notice. Recalculating then
    // would use a mix of old and new values, so FollowLoadedRecords recomputes once everything is
    // in place.
    if (m_bApplyingRecords)
        return;
    MarkCalcModified();
    // The texts are remembered as read, so OnFieldChanged can tell later whether a field held an
    // error text.
    for (int i = 0; i < 4; ++i)
        m_remembered[i] = Field(i)->GetWindowText();
    ConcCalc::MolarityInputs in;
    in.concentration = m_remembered[kConc];
    in.volume = m_remembered[kVolume];
    in.molarMass = m_remembered[kMolarMass];
    in.mass = m_remembered[kMass];
    in.concentrationUnit = CalcUnits::Selected(*m_pConcUnit);
    in.volumeUnit = CalcUnits::Selected(*m_pVolumeUnit);
    in.massUnit = CalcUnits::Selected(*m_pMassUnit);
    in.solve = GetSolved();
    CHPANumberRichEditCtrl* solved = SolvedField();
    const ConcCalc::Result r = ConcCalc::SolveMolarity(in);
    // ShowResult raises a change notice only if the text actually changes, and that notice is what
    // normally updates the list row through OnFieldChanged.
    const QString before = solved->GetWindowText();
    CalcFields::ShowResult(*solved, r);
    // The same text raises no change notice; the row still follows.
    if (solved->GetWindowText() == before)
        UpdateListInfo();
}

// Builds the list row from the name of the solved quantity and its field value with the selected
// unit.
void CMolarityWnd::UpdateListInfo()
{
    QString prefix;
    switch (GetSolved()) {
    case MolaritySolve::Concentration: prefix = QStringLiteral("Concentration = "); break;
    case MolaritySolve::Volume: prefix = QStringLiteral("Volume = "); break;
    case MolaritySolve::Mass: prefix = QStringLiteral("Mass = "); break;
    }
    SetListInfo(prefix + ValueWithUnit(SolvedField(), SolvedUnit()));
}

BOOL CMolarityWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control id and the high word is the notification code.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_CONCENTRATION:
    case IDC_VOLUME:
    case IDC_MOLAR_MASS:
    case IDC_MASS:
        if (code == EN_CHANGE)
            OnFieldChanged(static_cast<int>(id - IDC_CONCENTRATION));
        // Every notification from these controls is consumed here, not only EN_CHANGE, so the base
        // class never sees them.
        return TRUE;
    case IDC_CONCENTRATION_UNIT:
    case IDC_VOLUME_UNIT:
    case IDC_MASS_UNIT:
        if (code == CBN_SELCHANGE)
            Recalculate();
        return TRUE;
    case IDC_SOLVE_CONCENTRATION:
    case IDC_SOLVE_VOLUME:
    case IDC_SOLVE_MASS:
        if (code == BN_CLICKED) {
            // The other two buttons are unchecked by hand before the choice is acted on, so
            // GetSolved sees only the clicked one.
            for (CCustomRadioButton* b : {m_pSolveConc.get(), m_pSolveVolume.get(), m_pSolveMass.get()})
                if (b->GetDlgCtrlID() != static_cast<int>(id))
                    b->SetCheck(0);
            OnSolveForClicked();
        }
        return TRUE;
    default: break;
    }
    return CConcentrationWnd::OnCommand(wParam, lParam);
}

void CMolarityWnd::LayoutControls(int redraw)
{
    // Before the controls exist only the base layout runs.
    if (!m_pSolveMass) {
        CConcentrationWnd::LayoutControls(redraw);
        return;
    }
    ShowControls({m_pConc.get(), m_pVolume.get(), m_pMolarMass.get(), m_pMass.get(), m_pConcUnit.get(),
                  m_pVolumeUnit.get(), m_pMassUnit.get(), m_pSolveConc.get(), m_pSolveVolume.get(),
                  m_pSolveMass.get()});
    const int mode = m_nExpandState;
    // Full layout: one row each for concentration, volume, molar mass and mass. The molar-mass row
    // has no radio button and its field carries a larger first number instead.
    if (mode == EXPAND_FULL) {
        const CWndLayout::Item r0[] = {Row(m_pSolveConc.get(), 100, 20), Row(m_pConc.get(), 5, 385),
                                       Row(m_pConcUnit.get(), 10, 50)};
        const CWndLayout::Item r1[] = {Row(m_pSolveVolume.get(), 100, 20), Row(m_pVolume.get(), 5, 385),
                                       Row(m_pVolumeUnit.get(), 10, 50)};
        const CWndLayout::Item r2[] = {Row(m_pMolarMass.get(), 125, 385)};
        const CWndLayout::Item r3[] = {Row(m_pSolveMass.get(), 100, 20), Row(m_pMass.get(), 5, 385),
                                       Row(m_pMassUnit.get(), 10, 50)};
        m_layout.LayoutRow(mode, 0, r0, 3);
        m_layout.LayoutRow(mode, 1, r1, 3);
        m_layout.LayoutRow(mode, 2, r2, 1);
        m_layout.LayoutRow(mode, 3, r3, 3);
    } else if (mode == EXPAND_COMPACT) {
        const CWndLayout::Item r0[] = {Row(m_pSolveConc.get(), 98, 20), Row(m_pConc.get(), 3, 123),
                                       Row(m_pConcUnit.get(), 5, 50),   Row(m_pSolveVolume.get(), 70, 20),
                                       Row(m_pVolume.get(), 3, 123),    Row(m_pVolumeUnit.get(), 5, 50)};
        const CWndLayout::Item r1[] = {Row(m_pMolarMass.get(), 121, 123), Row(m_pSolveMass.get(), 125, 20),
                                       Row(m_pMass.get(), 3, 123), Row(m_pMassUnit.get(), 5, 50)};
        m_layout.LayoutRow(mode, 0, r0, 6);
        m_layout.LayoutRow(mode, 1, r1, 4);
    }
    CConcentrationWnd::LayoutControls(redraw);
}

void CMolarityWnd::DrawLabels(QPainter& painter)
{
    if (!m_pSolveMass)
        return;
    // The positions match the rows of LayoutControls for the same expand state.
    if (m_nExpandState == EXPAND_FULL) {
        DrawAt(painter, 20, 52, QStringLiteral("Concentration:"));
        DrawAt(painter, 20, 84, QStringLiteral("Volume:"));
        DrawAt(painter, 20, 116, QStringLiteral("Molar Mass:"));
        DrawAt(painter, 20, 148, QStringLiteral("Mass:"));
        DrawLabelRightOf(painter, m_pMolarMass.get(), QStringLiteral("g/mol"), false, 9);
    } else {
        DrawAt(painter, 20, 46, QStringLiteral("Concentration:"));
        // In the compact layout the volume label follows the concentration unit list on the same
        // row.
        DrawLabelRightOf(painter, m_pConcUnit.get(), QStringLiteral("Volume:"), false, 12);
        DrawAt(painter, 20, 70, QStringLiteral("Molar Mass:"));
        DrawAt(painter, 331, 70, QStringLiteral("Mass:"));
        DrawLabelRightOf(painter, m_pMolarMass.get(), QStringLiteral("g/mol"));
    }
}

bool CMolarityWnd::SaveOwnRecords(CControlFile& file)
{
    // The choice is stored as the int value of the enum, and ApplyOwnRecords accepts only 0 to 2
    // when reading it back.
    const int32_t solved = static_cast<int32_t>(GetSolved());
    // The && chain stops at the first record that cannot be added and reports failure.
    return SaveTexts(file, {Field(0), Field(1), Field(2), Field(3)}, REC_CONCENTRATION) &&
           file.AddData(&solved, CF_TYPE_INT, REC_SOLVED) &&
           SaveUnits(file, {m_pConcUnit.get(), m_pVolumeUnit.get(), m_pMassUnit.get()}, REC_CONCENTRATION_UNIT);
}

// Runs once all records are in: it clears stale error texts, sets the result role and recomputes,
// which Recalculate skipped while records were applied.
void CMolarityWnd::FollowLoadedRecords() { OnSolveForClicked(); }

bool CMolarityWnd::ApplyOwnRecords(CControlFile& file)
{
    // All four texts are read before any field is set, so a missing text record leaves every field
    // unchanged.
    QString texts[4];
    for (int i = 0; i < 4; ++i)
        if (!file.GetData(&texts[i], CF_TYPE_TEXT, REC_CONCENTRATION + i))
            return false;
    for (int i = 0; i < 4; ++i)
        Field(i)->SetWindowText(texts[i]);
    int32_t solved = 0;
    if (!file.GetData(&solved, CF_TYPE_INT, REC_SOLVED))
        return false;
    // All three buttons are cleared first. An out-of-range stored value then leaves none checked,
    // and GetSolved falls back to Mass.
    m_pSolveConc->SetCheck(0);
    m_pSolveVolume->SetCheck(0);
    m_pSolveMass->SetCheck(0);
    if (solved >= 0 && solved <= 2)
        SolveButton(static_cast<MolaritySolve>(solved))->SetCheck(1);
    // The three unit records are read in full before any list is changed.
    int32_t units[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (!file.GetData(&units[i], CF_TYPE_INT, REC_CONCENTRATION_UNIT + i))
            return false;
    CalcUnits::SelectPower(*m_pConcUnit, units[0]);
    CalcUnits::SelectPower(*m_pVolumeUnit, units[1]);
    CalcUnits::SelectPower(*m_pMassUnit, units[2]);

    return true;
}
