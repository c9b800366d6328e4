#pragma once
// The side pane's molar-mass bar: the breakdown of the current molar-mass
// window by database entry, copied or saved as comma-separated text.
#include "calculators/BreakdownTable.h"
#include "calculators/PeriodicTableCtrl.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumListCtrl.h"
#include "controls/ComboBoxes.h"
#include "controls/StandardButton.h"
#include "controls/UpDownEdit.h"

#include <QPointer>

#include <memory>

class CFormulaCalculatorWnd;
class CElementDatabase;
class CFormulaParser;

class CElementsListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    enum : UINT {
        IDC_COPY_DATA = 1,
        IDC_DECIMALS = 2,
        IDC_FIXED_DECIMALS = 3,
        IDC_VIEW_BREAKDOWN = 4,
        IDC_VIEW_PERIODIC_TABLE = 5,
        IDC_DATABASE_CHOICE = 6,
        IDC_SAVE_DATA = 381,
    };
    enum View : int { VIEW_BREAKDOWN = 4, VIEW_PERIODIC_TABLE = 5 };
    static constexpr int kMaxDecimals = 20;
    // Colour-table indexes of the view buttons and the decimals field.
    static constexpr int kCurrentViewColour = 72;
    static constexpr int kOtherViewColour = 73;
    static constexpr int kDecimalsColour = 8;
    static constexpr int kDecimalsFocusedColour = 9;

    CElementsListCtrl();
    ~CElementsListCtrl() override;

    // Shows the breakdown of a window (none empties the references and
    // keeps the rows).
    void Update(CFormulaCalculatorWnd* window);
    void RebuildRows();
    void UpdateCaption() override;
    void Layout(int width) override;
    int CompareRows(int a, int b) override;

    // The export text of the shown window; empty when there is nothing.
    QString ExportText() const;
    // Puts the text on the clipboard; false when there is nothing to copy.
    bool CopyData();
    // Asks for a path and writes the text; the outcome was told to the user.
    void SaveData();

    // Shows the formula's own entries or their chemical elements (the
    // latter only for a database of composed groups).
    void SetView(int view);
    int GetView() const { return m_nView; }
    // One item per database of the periodic-table folder; once, after the
    // database list was built.
    void FillDatabaseChoice();
    // Gives the decimals field and its box to the shown database (in memory)
    // and shows its masses with them.
    void ApplyDecimals(bool formatChanged = false);
    // The panel whose masses follow the decimals.
    void SetPeriodicTable(CPeriodicTableCtrl* table) { m_pPeriodicTable = table; }

    CStandardButton* ViewButton(int view) const
    {
        return view == VIEW_BREAKDOWN ? m_pBreakdown.get() : m_pElements.get();
    }
    const CBreakdownTable& Table() const { return m_table; }
    CFormulaCalculatorWnd* ShownWindow() const { return m_pWnd.data(); }
    CStandardButton* CopyButton() const { return m_pCopy.get(); }
    CStandardButton* SaveButton() const { return m_pSave.get(); }
    CStandardComboBox* DatabaseChoice() const { return m_pChoice.get(); }
    CStandardCheckBox* DecimalsBox() const { return m_pFixed.get(); }
    CUpDownNumberEdit* DecimalsField() const { return m_pDecimals.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceControls(int width);
    void LayoutView();
    const CFormulaParser* ShownParser() const;
    CElementDatabase* ShownDatabase() const;
    bool DecimalsShown() const;
    int DecimalsRowHeight() const;
    void ShowDecimalsOf(const CElementDatabase& db);
    void OnDatabaseChosen();
    void SelectChoiceOf(int listIndex);
    void ForgetWindow();
    // Empties the rows and the exported table.
    void ClearRows();
    // Shows the mass cells of the rows with a number of decimals (-1: the
    // number format's digits).
    void ShowMassCells(int decimals);

    QPointer<CFormulaCalculatorWnd> m_pWnd;
    CBreakdownTable m_table;
    std::unique_ptr<CStandardButton> m_pCopy, m_pSave, m_pBreakdown, m_pElements;
    std::unique_ptr<CStandardComboBox> m_pChoice;
    std::unique_ptr<CStandardCheckBox> m_pFixed;
    std::unique_ptr<CUpDownNumberEdit> m_pDecimals;
    CPeriodicTableCtrl* m_pPeriodicTable = nullptr;
    int m_nView = VIEW_BREAKDOWN;
    // The view buttons' colours as last set (none yet: never a kit colour).
    COLORREF m_crBreakdownShown = 0xFFFFFFFFu;
    COLORREF m_crElementsShown = 0xFFFFFFFFu;
    bool m_bChoiceFilled = false;
    bool m_bSubscribed = false;
};

class CFormulaCalculatorBar : public CBarBaseWnd {
    Q_OBJECT

public:
    static constexpr UINT kListId = 380;
    static constexpr UINT kTableId = 465;

    CFormulaCalculatorBar();
    ~CFormulaCalculatorBar() override;
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;
    CElementsListCtrl& List() { return m_list; }
    CPeriodicTableCtrl& PeriodicTable() { return m_table; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    CElementsListCtrl m_list;
    CPeriodicTableCtrl m_table;
};
