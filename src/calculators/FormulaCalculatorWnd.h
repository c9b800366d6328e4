#pragma once
// The molar-mass calculator: a chemical formula typed against an element
// database gives its molar mass, the amount of substance in one unit of
// mass, the reduced formula and, for databases of composed groups, the
// elemental formula, all as the user types.
#include "calculators/CalcWndSupport.h"
#include "core/FormulaParser.h"

class CElementDatabase;

class CFormulaCalculatorWnd : public CConcentrationWnd {
    Q_OBJECT

public:
    enum : UINT {
        IDC_FORMULA = 1,
        IDC_MOLAR_MASS = 2,
        IDC_REDUCED = 3,
        IDC_ELEMENTAL = 4,
        IDC_AMOUNT = 5,
        IDC_MOL_PREFIX = 6,
        IDC_START_GROUP = 7,
        IDC_END_GROUP = 8,
    };
    enum Record : int {
        REC_FORMULA = 600,
        REC_MOL_PREFIX = 601,
        REC_START_GROUP = 602,
        REC_END_GROUP = 603,
        REC_DATABASE = 604,
        REC_PERIODIC_TABLE = 605,
    };

    CFormulaCalculatorWnd();
    ~CFormulaCalculatorWnd() override;

    int GetHelpId() override { return HELP_MOLAR_MASS; }
    int GetSettingsBarId() override { return BAR_MOLAR_MASS; }
    void LayoutControls(int redraw) override;

    void Recalculate(bool terminalsOnly);
    void ComputeAmount();
    void FillTerminalLists();
    void SelectDatabase(int listIndex, bool recalculate);
    void SelectPeriodicTableDatabase(int listIndex);

    const CFormulaParser& Parser() const { return m_parser; }
    const CFormulaParser& PeriodicTableParser() const { return m_ptParser; }
    const CHPANumber& MolarMass() const { return m_molarMass; }
    // False while the molar-mass and amount fields show why the formula
    // could not be weighed instead of numbers.
    bool IsMassKnown() const { return m_strMassError.isEmpty(); }
    CCustomRichEditCtrl* FormulaField() const { return m_pFormula.get(); }
    CHPANumberRichEditCtrl* MolarMassField() const { return m_pMolarMass.get(); }
    CHPANumberRichEditCtrl* AmountField() const { return m_pAmount.get(); }
    CCustomComboBox* MolPrefix() const { return m_pPrefix.get(); }
    // The formula fields, showing the current formulas even while the
    // layout hides them.
    CCustomRichEditCtrl* ReducedField() const;
    CCustomRichEditCtrl* ElementalField() const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawLabels(QPainter& painter) override;
    bool SaveOwnRecords(CControlFile& file) override;
    bool LoadOwnRecords(CControlFile& file) override;

private:
    // A formula for a read-only field. A field the layout hides is not
    // written at every keystroke: it takes its last formula when it is shown
    // or its text is read.
    struct HeldFormula {
        TFormulaText formula;
        bool pending = false;
    };

    void UpdateListRow();
    void ShowFormats();
    void ShowOrHold(CCustomRichEditCtrl& field, const TFormulaText& formula, HeldFormula& held);
    void ShowHeld(CCustomRichEditCtrl& field, HeldFormula& held) const;
    bool IsCompositionBased() const;
    QString UnitLabel() const;
    QString SelectedSymbol(const CCustomComboBox& list) const;

    CFormulaParser m_parser;   // on the chosen database, feeds the fields
    CFormulaParser m_ptParser; // weighs the elemental formula of composed groups
    CHPANumber m_molarMass;
    bool m_bBusy = false;
    // A molar mass that could not be computed: the text shown instead.
    QString m_strMassError;
    // Stored database paths that named no database when loaded; written back
    // as they were, so that saving loses nothing.
    QString m_strUnresolvedDatabase, m_strUnresolvedPeriodicTable;
    std::unique_ptr<CCustomRichEditCtrl> m_pFormula, m_pReduced, m_pElemental;
    std::unique_ptr<CHPANumberRichEditCtrl> m_pMolarMass, m_pAmount;
    std::unique_ptr<CCustomComboBox> m_pPrefix, m_pStart, m_pEnd;
    mutable HeldFormula m_heldReduced, m_heldElemental;
};

// The mol prefixes of the amount, in list order.
QString MolPrefixText(int index);
