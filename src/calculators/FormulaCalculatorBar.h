#pragma once
// The side pane's molar-mass bar: the breakdown of the current molar-mass
// window by database entry, copied or saved as comma-separated text.
#include "calculators/BreakdownTable.h"
#include "calculators/PeriodicTableCtrl.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumListCtrl.h"
#include "controls/StandardButton.h"

#include <QPointer>

#include <memory>

class CFormulaCalculatorWnd;
class CFormulaParser;

class CElementsListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    enum : UINT { IDC_COPY_DATA = 1, IDC_SAVE_DATA = 381, IDC_VIEW_BREAKDOWN = 4, IDC_VIEW_PERIODIC_TABLE = 5 };
    enum View : int { VIEW_BREAKDOWN = 4, VIEW_PERIODIC_TABLE = 5 };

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
    CStandardButton* ViewButton(int view) const { return view == VIEW_BREAKDOWN ? m_pBreakdown.get() : m_pElements.get(); }
    const CBreakdownTable& Table() const { return m_table; }
    CFormulaCalculatorWnd* ShownWindow() const { return m_pWnd.data(); }
    CStandardButton* CopyButton() const { return m_pCopy.get(); }
    CStandardButton* SaveButton() const { return m_pSave.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceButtons();
    void LayoutView();
    const CFormulaParser* ShownParser() const;

    QPointer<CFormulaCalculatorWnd> m_pWnd;
    CBreakdownTable m_table;
    std::unique_ptr<CStandardButton> m_pCopy, m_pSave, m_pBreakdown, m_pElements;
    int m_nView = VIEW_BREAKDOWN;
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
