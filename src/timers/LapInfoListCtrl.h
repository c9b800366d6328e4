#pragma once
// The lap info list of the laps pane: one row per enabled lap key of the
// shown timer with the key's lap count and default note.
#include "controls/KestrumListCtrl.h"

#include <QPointer>

class CAppSettings;
class CTimerWnd;
class CMenu;

inline constexpr UINT ID_LAPINFO_EDIT = 33157;

class CLapInfoListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    // settings: those the sort order is kept in.
    explicit CLapInfoListCtrl(CAppSettings& settings);

    using CKestrumListCtrl::Create;
    // A hidden child "Lap Info" with id 1; 0 when it cannot be created.
    int Create(CWnd* parent);

    // Shows the window's keys: nothing when it is already shown and force is
    // 0; the rows are made again when the window changed or with rebuild,
    // else only the counts and notes of the rows there are set again.
    void SetTimer(CTimerWnd* timer, int force, int rebuild);
    CTimerWnd* GetTimer() const { return m_timer.data(); }
    void SetLapCount(char16_t key, int count);
    // The lap settings of the list's timer with the row's key selected.
    void EditKey(int row);
    char16_t GetRowKey(int row) const;
    int FindKeyRow(char16_t key) const;

    // --- Overrides ---
    void OnRowClick(int row, int left) override;
    void OnRowDblClk(int row) override;
    int CompareRows(int a, int b) override;
    void Sort(int column, int refresh) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_nMenuRow = 0;
    QPointer<CTimerWnd> m_timer;
    CAppSettings& m_settings;
};
