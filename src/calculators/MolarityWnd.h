/*
 * Declares the molarity calculator window: the control ids and file records it uses, its solve
 * choice and recalculation, and accessors for its fields, unit lists and radio buttons.
 */
#pragma once
// The molarity calculator: m = C * V * MW, solved for the concentration,
// the volume or the mass as the user picks, recomputed as the user types.
#include "calculators/CalcWndSupport.h"

class CCustomRadioButton;

class CMolarityWnd : public CConcentrationWnd {
    Q_OBJECT

public:
    // The four field ids must stay first and consecutive. OnCommand turns "id - IDC_CONCENTRATION"
    // into a field index 0 to 3.
    enum : UINT {
        IDC_CONCENTRATION = 2001,
        IDC_VOLUME,
        IDC_MOLAR_MASS,
        IDC_MASS,
        IDC_CONCENTRATION_UNIT,
        IDC_VOLUME_UNIT,
        IDC_MASS_UNIT,
        IDC_SOLVE_CONCENTRATION,
        IDC_SOLVE_VOLUME,
        IDC_SOLVE_MASS,
    };
    // Texts are read and written as REC_CONCENTRATION + i and units as REC_CONCENTRATION_UNIT + i,
    // so this order must match the field order.
    enum Record : int {
        REC_CONCENTRATION = 900,
        REC_VOLUME = 901,
        REC_MOLAR_MASS = 902,
        REC_MASS = 903,
        REC_SOLVED = 904,
        REC_CONCENTRATION_UNIT = 905,
        REC_VOLUME_UNIT = 906,
        REC_MASS_UNIT = 907,
    };

    CMolarityWnd();
    ~CMolarityWnd() override;

    int GetHelpId() override { return HELP_MOLARITY; }
    void LayoutControls(int redraw) override;

    // Reads the radio buttons. With none checked, the result is Mass.
    ConcCalc::MolaritySolve GetSolved() const;
    // Does nothing before creation or while records are applied.
    void Recalculate();

    CHPANumberRichEditCtrl* ConcentrationField() const { return m_pConc.get(); }
    CHPANumberRichEditCtrl* VolumeField() const { return m_pVolume.get(); }
    CHPANumberRichEditCtrl* MolarMassField() const { return m_pMolarMass.get(); }
    CHPANumberRichEditCtrl* MassField() const { return m_pMass.get(); }
    CCustomComboBox* ConcentrationUnit() const { return m_pConcUnit.get(); }
    CCustomComboBox* VolumeUnit() const { return m_pVolumeUnit.get(); }
    CCustomComboBox* MassUnit() const { return m_pMassUnit.get(); }
    // Mass and any unlisted value give the mass button.
    CCustomRadioButton* SolveButton(ConcCalc::MolaritySolve which) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawLabels(QPainter& painter) override;
    bool SaveOwnRecords(CControlFile& file) override;
    bool ApplyOwnRecords(CControlFile& file) override;
    void FollowLoadedRecords() override;

private:
    void OnSolveForClicked();
    void OnFieldChanged(int index);
    void UpdateSolvedField();
    void UpdateListInfo();
    // Index 0 to 3 in field order; out-of-range indexes give the mass field.
    CHPANumberRichEditCtrl* Field(int index) const;
    CHPANumberRichEditCtrl* SolvedField() const;
    CCustomComboBox* SolvedUnit() const;

    std::unique_ptr<CHPANumberRichEditCtrl> m_pConc, m_pVolume, m_pMolarMass, m_pMass;
    std::unique_ptr<CCustomComboBox> m_pConcUnit, m_pVolumeUnit, m_pMassUnit;
    std::unique_ptr<CCustomRadioButton> m_pSolveConc, m_pSolveVolume, m_pSolveMass;
    QString m_remembered[4]; // field texts as the last recalculation read them
};
