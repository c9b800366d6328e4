#pragma once
// The side bar's list of the entries of the element database the current
// molar-mass window uses, and the choice of that database.
#include "controls/ComboBoxes.h"
#include "controls/KestrumLink.h"
#include "controls/KestrumListCtrl.h"

#include <memory>

class CElementDatabase;

class CPeriodicTableCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    enum : UINT { IDC_DATABASE_LIST = 1 };
    static constexpr int kShownRows = 10;

    CPeriodicTableCtrl();
    ~CPeriodicTableCtrl() override;

    // One item per database of the process-wide list.
    void FillDatabaseList();
    // Shows the database at a list index (-1: the default database); an
    // index already shown or naming no database changes nothing.
    void SetDatabase(int listIndex);
    // Shows the masses again with the database's current decimals (only
    // when that database is the one shown).
    void RefreshMasses(int listIndex);
    void Layout(int width) override;
    int CompareRows(int a, int b) override;

    int GetShownIndex() const { return m_nShownIndex; }
    CStandardComboBox* DatabaseList() const { return m_pDatabases.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnDatabaseChanged();

    std::unique_ptr<CStandardComboBox> m_pDatabases;
    std::unique_ptr<CKestrumLink> m_pLink;
    CElementDatabase* m_pShown = nullptr;
    int m_nShownIndex = -1;
    // The band the link was last centred in, and where that put it.
    CRect m_rcLinkBand;
    CRect m_rcLinkPlaced;
};
