#pragma once
// The laps pane: one tab of the lists pane showing the log records of the
// current timer or counter window (a lap list of the window's kind), the lap
// info list with its lap keys, the sizer between them and the command strip
// ("Lap", "Save...", "Copy", "Clear...", "Settings..." and the note
// entries). Any other current window shows a blank placeholder.
#include "controls/ListMan.h"
#include "shell/SizerCtrl.h"
#include "timers/LapInfoListCtrl.h"
#include "timers/LapListCtrl.h"
#include "timers/PaneCommands.h"

#include <array>

class CAppSettings;
class CLapData;
class CTimerWnd;

// Commands of the strip.
enum : int {
    ID_LAPS_AUTOSCROLL = 997,
    ID_LAPS_SAVE = 1001,
    ID_LAPS_CLEAR = 1002,
    ID_LAPS_COPY = 1003,
    ID_LAPS_LAP = 1004,
    ID_LAPS_SETTINGS = 1005,
};

class CLapCommands : public CPaneCommands {
    Q_OBJECT

public:
    explicit CLapCommands(CAppSettings& settings);
    void SetNote(const QString& text) override;

protected:
    void AddButtons() override;
    void OnNewNote() override;
};

class CLapContainer : public CWnd, public ILapsPane {
    Q_OBJECT

public:
    static constexpr int kStripHeight = 26;
    static constexpr int kSizerWidth = 6;
    static constexpr int kDefaultInfoWidth = 220;
    static constexpr UINT kPaneId = 6;

    // settings: those the pane keeps its widths, sort order and auto scroll
    // in (the program's, which it saves; they outlive the pane).
    explicit CLapContainer(CAppSettings& settings);
    ~CLapContainer() override;

    // A hidden child without text.
    using CWnd::Create;
    BOOL Create(CWnd* parent, UINT id);

    // --- ILapsPane ---
    BOOL CreatePane(CWnd* tabParent, UINT id) override;
    CWnd* PaneWindow() override { return this; }
    void ShowLaps(IListedWnd* wnd) override;

    void ShowLaps(CWnd* wnd);
    void RefreshLaps(CWnd* wnd);
    void AddRecord(CWnd* wnd, const CLapData* record);
    void Layout(CLapListCtrl* list);
    void ShowPlaceholder();
    void UpdateTitle();
    void UpdateLapButton(CWnd* wnd);
    void FocusNoteEdit();

    // The lap list of a window's kind; null for a window of no timer kind.
    // A list's window is made when the list is first asked for, the info
    // list's with the first one (the pane starts with neither: it shows its
    // placeholder until a timer is current).
    CLapListCtrl* ListFor(CWnd* wnd);
    CLapListCtrl* GetLapList(int kind);
    // Whether the list of the kind has been asked for (and so has its window
    // once the pane has one).
    bool IsLapListMade(int kind) const { return IsTimerKind(kind) && m_listWanted[size_t(kind - 1)]; }
    CLapListCtrl* GetCurrentLapList() const { return m_pCurrent; }
    CLapInfoListCtrl& GetInfoList() { return m_info; }
    CLapCommands& GetStrip() { return m_strip; }
    CSizerCtrl& GetSizer() { return m_sizer; }
    int GetInfoWidth() const { return m_nInfoWidth; }

    // The strip's commands; public for the tests.
    void OnLap();
    void OnSave();
    void OnCopy();
    void OnClear();
    void OnSettings();

    // Called by the lists.
    bool IsTypingNote() const;
    bool IsAutoScrollChecked() const;
    void OnListChanged();
    void OnCurrentRowChanged(CLapListCtrl* list, int row);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CTimerWnd* CurrentTimer() const;
    void SetInfoWidth(int width);
    // The list of the timer window's kind if it was ever asked for.
    CLapListCtrl* MadeListFor(CWnd* wnd);
    bool MakeLapList(int kind);
    bool MakeInfoList();
    static void FollowInTabOrder(QWidget& part, QWidget* after);

    int m_nInfoWidth = kDefaultInfoWidth;
    CAppSettings& m_settings;
    CSizerCtrl m_sizer;
    CLapCommands m_strip;
    CWnd m_placeholder;
    std::array<CLapListCtrl, 4> m_lists;
    std::array<bool, 4> m_listWanted{};
    CLapInfoListCtrl m_info;
    CLapListCtrl* m_pCurrent = nullptr;
};

// Makes `pane` the laps pane of the lists pane manager (when it exists).
// Null unregisters.
void RegisterLapsPane(CLapContainer* pane);
CLapContainer* GetLapContainer();
// Shows the timer window's new records and refills in `pane`.
void ConnectLapsPane(CTimerWnd& timer, CLapContainer& pane);
