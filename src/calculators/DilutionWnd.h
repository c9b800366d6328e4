/*
 * Declares the dilution window, with its control IDs, its record keys, accessors for its number
 * fields, and the controls it owns through unique_ptr members, which are destroyed with the
 * window.
 */
#pragma once
// The dilution calculator: C1 * V1 = C2 * V2, by molarity or by mass per
// volume, solving the stock or the final volume and the diluent to add.
#include "calculators/CalcWndSupport.h"

class CCustomRadioButton;

class CDilutionWnd : public CConcentrationWnd {
    Q_OBJECT

public:
    // Control IDs run in one block from 2101. OnCommand treats IDC_C1 to IDC_BY_MASS as a range,
    // so a new ID must go inside it or be handled apart.
    enum : UINT {
        IDC_C1 = 2101,
        IDC_C2,
        IDC_V1,
        IDC_V2,
        IDC_DILUENT,
        IDC_C1_MOLAR,
        IDC_C2_MOLAR,
        IDC_C1_MASS,
        IDC_C2_MASS,
        IDC_C1_PER_VOLUME,
        IDC_C2_PER_VOLUME,
        IDC_V1_UNIT,
        IDC_V2_UNIT,
        IDC_SOLVE_V1,
        IDC_SOLVE_V2,
        IDC_BY_MOLARITY,
        IDC_BY_MASS,
    };
    // Keys for the records in the control file. ApplyOwnRecords loops from REC_C1_MOLAR to
    // REC_C2_PER_VOLUME, so those six must stay consecutive, and changing a number changes where
    // saved data is looked for.
    enum Record : int {
        REC_C1 = 700,
        REC_C2 = 701,
        REC_V1 = 702,
        REC_V2 = 703,
        REC_SOLVE_V1 = 704,
        REC_BY_MOLARITY = 705,
        REC_C1_MOLAR = 706,
        REC_C2_MOLAR = 707,
        REC_C1_MASS = 708,
        REC_C2_MASS = 709,
        REC_C1_PER_VOLUME = 710,
        REC_C2_PER_VOLUME = 711,
        REC_V1_UNIT = 712,
        REC_V2_UNIT = 713,
    };

    CDilutionWnd();
    ~CDilutionWnd() override;

    int GetHelpId() override { return HELP_DILUTION; }
    void LayoutControls(int redraw) override;

    bool IsV1Solved() const;
    bool IsByMolarity() const;
    void Recalculate();

    // These return the owned controls, or nullptr before OnCreate has made them.
    CHPANumberRichEditCtrl* C1Field() const { return m_pC1.get(); }
    CHPANumberRichEditCtrl* C2Field() const { return m_pC2.get(); }
    CHPANumberRichEditCtrl* V1Field() const { return m_pV1.get(); }
    CHPANumberRichEditCtrl* V2Field() const { return m_pV2.get(); }
    CHPANumberRichEditCtrl* DiluentField() const { return m_pDiluent.get(); }
    // Units by record key (706 to 713).
    CCustomComboBox* Unit(int recordKey) const;
    // Gives the radio for one of the four radio IDs, and nullptr for any other.
    CCustomRadioButton* Button(UINT id) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawLabels(QPainter& painter) override;
    bool SaveOwnRecords(CControlFile& file) override;
    bool ApplyOwnRecords(CControlFile& file) override;
    void FollowLoadedRecords() override;

private:
    void OnSolveForClicked();
    void OnModeClicked();
    void ShowUnitCombos();
    void UpdateSolvedField();
    void ShowErrorText(const ConcCalc::Result& error);
    void UpdateListInfo();
    void CheckOnly(UINT id, UINT other);

    // Filled in OnCreate. The radios pair as SolveV1/SolveV2 and ByMolarity/ByMass, and CheckOnly
    // keeps each pair exclusive.
    std::unique_ptr<CHPANumberRichEditCtrl> m_pC1, m_pC2, m_pV1, m_pV2, m_pDiluent;
    std::unique_ptr<CCustomComboBox> m_pC1Molar, m_pC2Molar, m_pC1Mass, m_pC2Mass, m_pC1PerVol, m_pC2PerVol, m_pV1Unit,
        m_pV2Unit;
    std::unique_ptr<CCustomRadioButton> m_pSolveV1, m_pSolveV2, m_pByMolarity, m_pByMass;
};
