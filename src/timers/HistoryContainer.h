#pragma once
// The history pane: one tab of the lists pane holding, for every open sheet,
// that sheet's history list (only the active sheet's is shown), with the
// command strip along its bottom. With no active sheet a blank placeholder
// fills the pane.
//
// The pane is the sheet history store of the shell: sheet views reach their
// list through ISheetHistoryStore (RegisterHistoryStore).
#include "controls/ListMan.h"
#include "shell/SheetHistory.h"
#include "timers/PaneCommands.h"

#include <QPointer>

#include <memory>
#include <vector>

class CHistoryListCtrl;
class CLapData;
class CNotifyHub;

// Commands of the strip.
enum : int {
    ID_HISTORY_AUTOSCROLL = 997,
    ID_HISTORY_SAVE = 1001,
    ID_HISTORY_CLEAR = 1002,
    ID_HISTORY_COPY = 1003,
};

// The hubs the history lists listen to: the settings hub (event 1, date and
// time format) and the application hub (event 0, a window closed).
struct HistoryHubSet {
    CNotifyHub* settings = nullptr;
    CNotifyHub* app = nullptr;
    void Subscribe(CWnd* wnd) const;
    void Unsubscribe(CWnd* wnd) const;
};
HistoryHubSet& HistoryHubs();

class CHistoryCommands : public CPaneCommands {
    Q_OBJECT

public:
    explicit CHistoryCommands(CAppSettings& settings);
    void SetNote(const QString& text) override;

protected:
    void AddButtons() override;
    void OnNewNote() override;
};

class CHistoryContainer : public CWnd, public ISheetHistoryStore, public IHistoryPane {
    Q_OBJECT

public:
    static constexpr int kStripHeight = 26;

    // settings: those the pane's auto scroll is kept in and its lists show
    // their dates by (the program's, which outlive the pane).
    explicit CHistoryContainer(CAppSettings& settings);
    ~CHistoryContainer() override;

    // A hidden child with the text "History".
    using CWnd::Create;
    BOOL Create(CWnd* parent, UINT id);

    // --- ISheetHistoryStore ---
    int AddSheet(ISheetWindows* sheet) override;
    void RemoveSheet(ISheetWindows* sheet) override;
    void ShowSheet(ISheetWindows* sheet) override;
    RecordResult SerializeHistory(ISheetWindows* sheet, CFileObject& file, bool saving) override;
    void ClearSheetHistory(ISheetWindows* sheet) override;

    // --- IHistoryPane (the lists pane manager keeps the slots in step with
    // its window lists) ---
    BOOL CreatePane(CWnd* tabParent, UINT id) override { return Create(tabParent, id); }
    CWnd* PaneWindow() override { return this; }
    void AddSheet(IListedSheet* sheet) override;
    void RemoveSheetAt(int index) override;
    void ShowSheet(IListedSheet* sheet) override;
    void RefreshWindowEntries(IListedWnd* wnd) override;
    // archive: the sheet's CModeFile; false on a failure.
    bool SerializeHistory(IListedSheet* sheet, void* archive) override;

    // The slot shown, -1 none; laid out again.
    void SetCurrentSlot(int index);
    int GetCurrentSlot() const { return m_nCurrent; }
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    CHistoryListCtrl* GetList(int index) const;
    CHistoryListCtrl* FindList(const ISheetWindows* sheet) const;
    CHistoryListCtrl* GetCurrentList() const { return GetList(m_nCurrent); }
    CHistoryCommands& GetStrip() { return m_strip; }

    // A timer's End, Alarm or Start record: a row in the list of its sheet
    // (the sheet view that is the window's parent).
    void AddRecord(CWnd* timer, const CLapData& record);
    void RefreshWindowEntries(CWnd* window);
    void RecalcLayout(int updateTitle);
    void ShowPlaceholder();
    void UpdateTitle();
    void FocusNoteEdit();

    // The strip's handling of Save, Copy and Clear; public for the tests.
    void OnSave();
    void OnCopy();
    void OnClear();

    // Called by the lists.
    bool IsTypingNote() const;
    bool IsAutoScrollChecked() const;
    void OnListChanged();
    void OnCurrentRowChanged(CHistoryListCtrl* list, int row);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Slot {
        std::unique_ptr<CHistoryListCtrl> list;
        ISheetWindows* sheet = nullptr;
        // Where the list goes in the Tab key's order once made.
        QPointer<QWidget> tabPlace;
    };
    int FindSlot(const ISheetWindows* sheet) const;
    int FindSlot(const CHistoryListCtrl* list) const;
    // Makes the list's window when the pane is on screen; true when made now.
    bool MakeListWindow(CHistoryListCtrl* list);

    std::vector<Slot> m_slots;
    int m_nCurrent = -1;
    CWnd m_placeholder;
    CAppSettings& m_settings;
    CHistoryCommands m_strip;
};

// Makes `pane` the shell's sheet history store and, when the lists pane
// manager exists, its history pane (null to unregister).
// The application hub's window-closed event reaches the history lists made
// from then on.
void RegisterHistoryStore(CHistoryContainer* pane);
// The registered pane (timers add their records through it), or null.
CHistoryContainer* GetHistoryContainer();
