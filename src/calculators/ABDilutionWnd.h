/*
 * Declares the A:B dilution window, its control ids and its record keys. The ids run on from 2201,
 * and the keys 800 to 805 are laid out in the order the .cpp saves them. The accessors expose the
 * input and result fields and two of the three unit combos.
 */
#pragma once
// The A:B dilution calculator: A parts of stock in B parts of the final
// solution; the stock and diluent for a desired volume.
#include "calculators/CalcWndSupport.h"

class CABDilutionWnd : public CConcentrationWnd {
    Q_OBJECT

public:
    // Consecutive ids from 2201; OnCommand dispatches on them.
    enum : UINT {
        IDC_A = 2201,
        IDC_B,
        IDC_DESIRED_VOLUME,
        IDC_STOCK,
        IDC_DILUENT,
        IDC_DESIRED_UNIT,
        IDC_STOCK_UNIT,
        IDC_DILUENT_UNIT,
    };
    // The keys must stay consecutive: SaveTexts and LoadTexts count up from REC_A for A, B and
    // volume, and SaveUnits and LoadUnits count up from REC_DESIRED_UNIT for the three units.
    enum Record : int {
        REC_A = 800,
        REC_B = 801,
        REC_DESIRED_VOLUME = 802,
        REC_DESIRED_UNIT = 803,
        REC_STOCK_UNIT = 804,
        REC_DILUENT_UNIT = 805,
    };

    CABDilutionWnd();
    ~CABDilutionWnd() override;

    int GetHelpId() override { return HELP_AB_DILUTION; }
    void LayoutControls(int redraw) override;
    void Recalculate();

    CNumberRichEditCtrl* AField() const { return m_pA.get(); }
    CNumberRichEditCtrl* BField() const { return m_pB.get(); }
    CHPANumberRichEditCtrl* VolumeField() const { return m_pVolume.get(); }
    CHPANumberRichEditCtrl* StockField() const { return m_pStock.get(); }
    CHPANumberRichEditCtrl* DiluentField() const { return m_pDiluent.get(); }
    CCustomComboBox* VolumeUnit() const { return m_pVolumeUnit.get(); }
    CCustomComboBox* DiluentUnit() const { return m_pDiluentUnit.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawLabels(QPainter& painter) override;
    bool SaveOwnRecords(CControlFile& file) override;
    bool ApplyOwnRecords(CControlFile& file) override;
    void FollowLoadedRecords() override;

private:
    void UpdateListInfo();

    // Owned by the window and null until OnCreate makes them.
    std::unique_ptr<CNumberRichEditCtrl> m_pA, m_pB;
    std::unique_ptr<CHPANumberRichEditCtrl> m_pVolume, m_pStock, m_pDiluent;
    std::unique_ptr<CCustomComboBox> m_pVolumeUnit, m_pStockUnit, m_pDiluentUnit;
};
