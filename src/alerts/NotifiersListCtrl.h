#pragma once
// The check-box list of the notifiers dialog: its own copies of notifiers
// (row-less groups it owns), one ticked row each.
#include "core/Notifier.h"
#include "controls/KestrumListCtrl.h"

inline constexpr char kNoneSpecified[] = "<None Specified>";

class CNotifiersListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    static constexpr int kId = 433;

    CNotifiersListCtrl();
    ~CNotifiersListCtrl() override;

    BOOL CreateList(CWnd* parent, const CRect& rect);

    // Copies the notifiers of a list (elements only) and shows them.
    void FillFromList(const CNotifierList& list);
    // Takes row-less groups read from a file.
    void TakeGroups(CNotifierList groups);
    void RebuildRows();
    // Copies of the ticked notifiers, in the list's order, each once
    // (equal ones skipped).
    void CollectChecked(CNotifierList& out) const;
    const CNotifierList& Groups() const { return m_groups; }

    int CompareRows(int a, int b) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    void DeleteGroups();
    CNotifierList m_groups;
};

// The provider as the list shows it.
QString ProviderCellText(const CNotifierElement& element);
