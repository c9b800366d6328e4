#pragma once
// The "Lap Settings" dialog of one timer window: per lap key whether it is
// in use, its current lap count and its default note, and whether the
// timer resets its laps when it, a step or a cycle starts. Nothing reaches
// the timer before OK.
#include "controls/KestrumListCtrl.h"
#include "platform/system/Dialog.h"

#include <array>
#include <memory>

class CTimerWnd;
class CUpDownNumberEdit;
class CTimerModel;

enum : int {
    IDD_LAP_SETTINGS = 581,
    IDC_LAPSET_TITLE = 1146,
    IDC_LAPSET_RESET = 1210,
    IDC_LAPSET_USE = 1220,
    IDC_LAPSET_NOTE = 1222,
    IDC_LAPSET_COUNT = 1223,
    IDC_LAPSET_PICTURE = 1226,
    IDC_LAPSET_CHECK_ALL = 1137,
    IDC_LAPSET_UNCHECK_ALL = 1138,
    IDC_LAPSET_LIST = 1230,
};

// What the dialog edits of a timer: the three tables of 37 and the flag.
struct LapSettingsTables {
    std::array<int, 37> counts{};
    std::array<QString, 37> notes;
    std::array<int, 37> enabled{};
    int resetOnStart = 0;

    static LapSettingsTables From(const CTimerModel& model);
    // Into the timer (the space bar always enabled, 'B' and 'P' never);
    // true when anything changed.
    bool ApplyTo(CTimerModel& model) const;
};

// The 35 rows of the lap keys, check box first.
class CLapSettingsListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    CLapSettingsListCtrl();
    void FillRows(const LapSettingsTables& tables);
    // Reads the rows back into the tables (rows of other keys are ignored).
    void ReadRows(LapSettingsTables& tables) const;
    char16_t GetRowKey(int row) const;
    int FindKeyRow(char16_t key) const;
    std::function<void()> onCurrentChanged;

    void SetCurSel(int row, int ensureVisible, int repaint, int smooth) override;
    void Sort(int column, int refresh) override;
    void ToggleCheck(int row, int column) override;
    int CanChangeCheck(int row, int column, int newState) override;
    int CompareRows(int a, int b) override;
};

class CLapSettingsExDlg : public CDialogEx {
    Q_OBJECT

public:
    CLapSettingsExDlg(CTimerWnd* timer, char16_t selectKey, CWnd* parent = nullptr);
    ~CLapSettingsExDlg() override;

    CLapSettingsListCtrl& List() { return m_list; }
    CUpDownNumberEdit& CountField() { return *m_count; }
    void ShowCurrentRow();
    // Places the controls for the client size (also on every resize).
    void Layout();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    bool CreateCountField();

    std::unique_ptr<CUpDownNumberEdit> m_count;
    CLapSettingsListCtrl m_list;
    CTimerWnd* m_pTimer;
    char16_t m_selectKey;
    bool m_bFilling = false;
};
