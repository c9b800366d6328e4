#pragma once
// The unit converter: a category, a unit to convert from and one to convert
// to, and a value converted as it is typed, "=" for an exact conversion and
// "≈" for an approximate one.
#include "calculators/CalcWndSupport.h"

class CConverterData;

class CConverterWnd : public CConcentrationWnd {
    Q_OBJECT

public:
    enum : UINT { IDC_FROM_UNIT = 1, IDC_TO_UNIT = 2, IDC_CATEGORY = 3, IDC_INPUT = 4, IDC_RESULT = 5 };
    enum Record : int { REC_CATEGORY = 1000, REC_FROM_UNIT = 1001, REC_TO_UNIT = 1002, REC_INPUT = 1003 };
    // Result states: the last value of the conversion.
    enum : int { RESULT_NONE = -1, RESULT_APPROXIMATE = 1, RESULT_EXACT = 2 };

    CConverterWnd();
    ~CConverterWnd() override;

    int GetHelpId() override { return HELP_CONVERTER; }
    void ComposeFrame(const CSize* size) override;
    bool DrawsOnFrame() const override { return true; } // the unit symbols and the sign
    void LayoutControls(int redraw) override;

    void Recalculate();
    int GetResultState() const { return m_nResultState; }
    // The sign between the values: "=", "≈" or nothing.
    QString SignText() const;
    // The symbol of the selected unit of a side; empty without a selection.
    QString GetSelectedUnitSymbol(bool fromSide) const;
    // Where a side's symbol is drawn, in client coordinates.
    CRect GetSymbolRect(bool fromSide) const;

    CCustomComboBox* CategoryList() const { return m_pCategory.get(); }
    CCustomComboBox* FromUnitList() const { return m_pFrom.get(); }
    CCustomComboBox* ToUnitList() const { return m_pTo.get(); }
    CHPANumberRichEditCtrl* InputField() const { return m_pInput.get(); }
    CHPANumberRichEditCtrl* ResultField() const { return m_pResult.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawLabels(QPainter& painter) override;
    bool SaveOwnRecords(CControlFile& file) override;
    bool ApplyOwnRecords(CControlFile& file) override;
    void FollowLoadedRecords() override;

private:
    void OnCategoryChanged();
    void FillUnitLists(CConverterData* category);
    void UpdateListRow();
    CConverterData* Category() const;

    std::unique_ptr<CCustomComboBox> m_pCategory;
    int m_bRefilling = 0;
    int m_nCategory = 0;
    std::unique_ptr<CCustomComboBox> m_pFrom, m_pTo;
    int m_nResultState = RESULT_NONE;
    std::unique_ptr<CHPANumberRichEditCtrl> m_pInput, m_pResult;
};

// The text of the engine's error code after a failed conversion.
QString ConversionErrorText(int hpaError);
