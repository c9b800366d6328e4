#pragma once
// The history list of one sheet: a row for each End, Alarm and Start record
// of the sheet's timers and for each note the user inserts. The rows own
// their CHistoryRecord. Saved in the sheet file as the history block and
// exported as CSV text to a file or the clipboard.
#include "controls/KestrumListCtrl.h"
#include "core/RecordResult.h"
#include "core/TimeFormat.h"
#include "platform/system/UiServices.h"

#include <memory>
#include <vector>

class CAppSettings;
class CFileObject;
class CHistoryContainer;
class CHistoryRecord;
class CLapData;
class CMsTime;
class ISheetWindows;

// Context-menu commands of the list.
enum : UINT {
    ID_HISTORY_REMOVE = 33060,
    ID_HISTORY_GOTO = 33062,
    ID_HISTORY_NOTE_BEFORE = 33117,
    ID_HISTORY_NOTE_AFTER = 33118,
    ID_HISTORY_NOTE_START = 33119,
    ID_HISTORY_NOTE_END = 33120,
    ID_HISTORY_NEW_NOTE = 33130,
};

class CHistoryListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    static constexpr int kColumnCount = 7;
    static constexpr int kNoteColumn = 6;

    // settings: those the dates follow, and auto scroll while the list has
    // no pane.
    CHistoryListCtrl(ISheetWindows* sheet, CAppSettings& settings);
    ~CHistoryListCtrl() override;

    using CKestrumListCtrl::Create;
    // A visible child with id 1.
    BOOL Create(const QString& title, CWnd* parent);
    void SetPane(CHistoryContainer* pane) { m_pPane = pane; }

    CHistoryRecord* GetRecord(int row) const;
    static std::vector<QString> ColumnCaptions();

    // A row for the record: appended (index -2) or replacing row `index`.
    // The new CHistoryRecord copies `source` when given, else takes the
    // window's facts. With refresh the list follows the new row (auto scroll)
    // and repaints.
    void AddEntry(CWnd* window, const CLapData& record, int index, int refresh, const CHistoryRecord* source);
    // An empty note at a position (-1 and 0 the start, -2 the end); its index.
    int InsertNote(int position);
    void SetRowNote(int row, const QString& text);
    // Dates (and, for a window, title and icon colour) rebuilt for the rows
    // of the window, or of every row with null.
    void RefreshWindowEntries(CWnd* window);
    // The window closed: its rows keep their place with the title in angle
    // brackets and lose the window.
    void OnWindowClosed(CWnd* window);
    // A message of the hubs the list follows (a change of the dates' form, a
    // window closed): heard by the list's window, or passed on by its pane
    // while the list has none. False for any other message.
    bool OnHubMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // The CSV text of the list as it stands, stamped with `now`.
    QString BuildCsvText(const CMsTime& now);
    // To a file chosen in the save dialog or to the clipboard; true when the
    // text arrived, false when cancelled or failed (the user was told).
    bool Export(bool toFile);

    // Writes or reads the history block (see the sheet file). A failed read
    // leaves the list empty.
    RecordResult Serialize(CFileObject& file, bool saving);

    // --- Overrides ---
    void UpdateCaption() override;
    void OnRowClick(int row, int left) override;
    void OnRowDblClk(int row) override;
    void OnEmptyClick(int left) override;
    int CanDragRow(int row) override;
    void SetCurSel(int row, int ensureVisible, int repaint, int smooth) override;
    void DeleteAllEntries(int updateScrollBar) override;
    void DeleteEntry(int row, int updateScrollBar) override;

    void DropRow() override;

    // Runs a context-menu command as if chosen from the menu on `menuRow`.
    void RunMenuCommand(UINT id, int menuRow);
    // The user changed the rows (notes, removals, clearing): the sheet has
    // changes to save.
    void MarkSheetChanged();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void MakePendingTexts(CKestrumListEntry& entry) const override;

private:
    // A row that owns `rec`.
    CKestrumListEntry MakeRow(std::shared_ptr<CHistoryRecord> rec);
    void MakeCells(CHistoryRecord& rec, CKestrumListEntry& row) const;
    // The date form of the settings handed in.
    CTimeTextSettings TimeTexts() const;
    int AutoScroll() const;
    // The pane's note field follows the current row where the list moved it
    // without a selection of its own (rows deleted).
    void TellPaneCurrentRow();
    void TrackMenu(const CMenu& menu);

    ISheetWindows* m_pSheet;
    CHistoryContainer* m_pPane = nullptr;
    CAppSettings& m_settings;
    int m_nMenuRow = -1;
    bool m_bMenuOpen = false;
    bool m_bNoteDragPending = false;
    bool m_bBulkLoading = false; // rows go straight into the model while a block loads
};

// Puts the text on the clipboard; false when it did not arrive.
bool PutTextOnClipboard(const QString& text);

// Switches a visible list's drawing off while it is refilled; on release
// (explicit or at destruction, harmless when repeated) drawing comes back,
// and with invalidate the whole list repaints.
class CListRedrawLock {
public:
    explicit CListRedrawLock(CWnd* list, bool invalidate = true);
    ~CListRedrawLock() { Release(); }
    CListRedrawLock(const CListRedrawLock&) = delete;
    CListRedrawLock& operator=(const CListRedrawLock&) = delete;
    void Release();

private:
    CWnd* m_pList;
    bool m_bLocked = false;
    bool m_bInvalidate;
};
