#pragma once
// The lap list: the log records of one timer window (laps, Begin, Pause,
// End, Alarm, Start and notes) in the order the timer keeps them. The rows
// point at the timer's own records; inserting, moving or removing a note
// here does the same in the timer's list. The laps pane owns one per kind
// of timer (count up, count down, alarm, none) and shows the one that fits.
#include "controls/KestrumListCtrl.h"
#include "core/TimeFormat.h"
#include "core/TimerKind.h"

#include <QPointer>

class CLapContainer;
class CLapData;
class CTimerWnd;
class CMenu;

// Context-menu commands of the lap list.
enum : UINT {
    ID_LAPS_NOTE_START = 33131,
    ID_LAPS_NOTE_END = 33132,
    ID_LAPS_NEW_NOTE = 33133,
    ID_LAPS_NOTE_BEFORE = 33135,
    ID_LAPS_NOTE_AFTER = 33136,
    ID_LAPS_GOTO = 33139,
    ID_LAPS_REMOVE = 33156,
};

// Where the timer links a new note (the timer's own position codes).
enum NoteWhere : int {
    NOTE_AT_START = -1,
    NOTE_AT_END = -2,
    NOTE_AFTER = 1,
    NOTE_BEFORE = 2,
};

// The columns of a lap list of the kind (1 count up .. 4 no timer); empty
// for any other kind.
std::vector<CListColumn> LapListColumns(int kind);
// The row of a record in a lap list of the kind, its date in the form given.
CKestrumListEntry BuildLapRow(const CLapData& record, int kind, const CTimeTextSettings& timeTexts);

class CLapListCtrl : public CKestrumListCtrl {
    Q_OBJECT

public:
    CLapListCtrl();
    ~CLapListCtrl() override;

    using CKestrumListCtrl::Create;
    // A hidden child with id 1; the laps pane passes no text.
    BOOL Create(const QString& title, CWnd* parent);
    void SetPane(CLapContainer* pane) { m_pPane = pane; }

    void SetKind(int kind);
    int GetKind() const { return m_nKind; }

    // The timer whose records are shown (the pane sets it before a refill).
    void SetTimer(CTimerWnd* timer);
    CTimerWnd* GetTimer() const { return m_timer.data(); }
    CLapData* GetRecord(int row) const;

    // One row per record of the timer's list, in list order.
    void Fill(CTimerWnd* timer);
    // position -1 the top, -2 appended, else inserted there.
    void AddLapRow(const CLapData* record, int position);
    // A note linked before the record of the row at `position` (the row
    // count: at the end; -1/-2: the start/end of the timer's list).
    void InsertNote(int position);
    void SetRowNote(int row, const QString& text);
    // Rows built again with the current date and time format.
    void RefreshDates();

    // --- Overrides ---
    void UpdateCaption() override;
    void OnRowClick(int row, int left) override;
    void OnRowDblClk(int row) override;
    void OnEmptyClick(int left) override;
    int CanDragRow(int row) override;
    void DropRow() override;
    void SetCurSel(int row, int ensureVisible, int repaint, int smooth) override;

    // Runs a context-menu command as if chosen from the menu on `menuRow`.
    void RunMenuCommand(UINT id, int menuRow);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void TimerGone();
    int AutoScroll() const;
    void TrackMenu(const CMenu& menu);
    void NoteAdded(CLapData* note, int position);
    void GoToTimer(bool activate);
    // The date form of the timer shown.
    CTimeTextSettings TimeTexts() const;

    CLapContainer* m_pPane = nullptr;
    QPointer<CTimerWnd> m_timer;
    QMetaObject::Connection m_timerGone;
    int m_nKind = KIND_NO_TIMER;
    int m_nMenuRow = -1;
    bool m_bMenuOpen = false;
    bool m_bNoteDragPending = false;
};
