#pragma once
// The count-down timer's settings: the "Count Down Settings" panel with the
// loop box, "Add Step" and one row per step of the timer's sequence (title,
// duration, cycles, flags, "Begin Step", "Alerts...", remove), rows that can
// be dragged to another place, and the "Count Down Timer Settings" bar.
#include "foundation/KestrumMessages.h"
#include "alerts/TimerNotifyWnd.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumWnd.h"
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "controls/UpDownEdit.h"
#include "foundation/TabOrderList.h"
#include "shell/WindowAnimator.h"

#include <QPointer>
#include <array>
#include <memory>
#include <vector>

class CNotifyHub;
class CTimerWnd;
struct CCountDownEntry;
class CCountDownStep;
class CSoundFlashInfo;

inline constexpr int COUNTDOWN_BAR_ID = 364;
// Row geometry: rows 163 high, one shared line between neighbours.
inline constexpr int STEP_ROW_HEIGHT = 163;
inline constexpr int STEP_ROW_PITCH = 162;
// The index a row dragged to `top` lands on.
int StepRowIndexAt(int top, int rowsTop, int rowCount);
// How far the bar scrolls on one tick of a row drag with the cursor at
// `cursorY` (bar client coordinates): (cursorY - edge) / 5 beyond an edge
// of [top, bottom), else 0.
int StepDragScrollStep(int cursorY, int top, int bottom);
inline constexpr UINT kStepDragScrollMs = 15;
// "Currently %d step%s".
QString StepCountText(int count);

enum : UINT {
    IDC_STEP_BEGIN = 1,
    IDC_STEP_ALERTS = 2,
    IDC_STEP_REMOVE = 3,
    IDC_STEP_DAYS = 4,
    IDC_STEP_HOURS = 5,
    IDC_STEP_MINUTES = 6,
    IDC_STEP_SECONDS = 7,
    IDC_STEP_TENTHS = 8,
    IDC_STEP_CYCLES = 9,
    IDC_STEP_TITLE = 10,
    IDC_STEP_PAUSE = 11,
    IDC_STEP_SEND = 12,
    IDC_DURATION_ADD = 1,
    IDC_DURATION_LOOP = 2,
};

class CCountDownInfoCtrl : public CWnd {
    Q_OBJECT

public:
    // Without an entry the timer appends a new default step for the row.
    CCountDownInfoCtrl(CTimerWnd* timer, CCountDownEntry* entry);
    ~CCountDownInfoCtrl() override;

    using CWnd::Create;
    BOOL Create(CWnd* parent, const CRect& rect);
    void FillFromStep();
    CCountDownStep ReadStep() const;
    void CommitStep(const CSoundFlashInfo* alert);
    // True when a field was typed in since the row was filled or committed.
    bool HasPendingEdit() const { return m_bEdited; }
    void ForgetStep() { m_pEntry = nullptr; }
    CCountDownEntry* Entry() const { return m_pEntry; }
    CTimerWnd* Timer() const { return m_timer.data(); }
    // While the row is dragged: where in the row it was grabbed.
    bool IsDragging() const { return m_bDragging; }
    int GrabY() const { return m_nGrabY; }
    // The drag's moves are posted to the panel: the part of the offset
    // posted and not yet arrived (the row is not there yet).
    int MovesOnTheWay() const { return m_nMovesOnTheWay; }
    // A posted move arrived; true when the row is still dragged, so the
    // panel moves it.
    bool MoveArrived(int offset);
    // The moves still on the way at the drag's end, which then no longer
    // count when they arrive.
    int TakeMovesOnTheWay();
    void LayoutRow();
    CWnd* Field(UINT id);
    void OnAlerts();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsOwnField(HWND wnd) const;
    // Joins (or leaves) the hubs that re-lay the row out: the settings hub
    // (date and time format) and the timer's own (milliseconds shown).
    void JoinHubs(bool join);

    QPointer<CTimerWnd> m_timer;
    CCountDownEntry* m_pEntry;
    bool m_bFilling = false;
    bool m_bEdited = false;
    bool m_bDragging = false;
    int m_nGrabY = 0;
    int m_nMovesOnTheWay = 0;
    CCustomRichEditCtrl m_title;
    std::array<CUpDownNumberEdit, 6> m_numbers; // days, hours, minutes, seconds, tenths, cycles
    CStandardCheckBox m_pause, m_send;
    CStandardButton m_begin, m_alerts, m_remove;
    CTabOrderList m_tabOrder; // title, days .. tenths, cycles
    CNotifyHub* m_pSettingsHub = nullptr;
    QPointer<CTimerWnd> m_timerHub; // the timer whose hub the row joined
};

class CCountDownDurationCtrl : public CKestrumWnd {
    Q_OBJECT

public:
    CCountDownDurationCtrl();
    ~CCountDownDurationCtrl() override;
    void SetTimer(CTimerWnd* timer, bool force);
    void Layout(int width) override;
    void AddStep();
    int GetRowsTop() const { return m_nRowsTop; }
    const std::vector<CCountDownInfoCtrl*>& Rows() const { return m_rows; }
    CTimerWnd* Timer() const { return m_timer.data(); }
    CStandardCheckBox& LoopBox() { return m_loop; }
    // Slides rows to their places: after a drag, a removal, a new step.
    const CWindowAnimator& Animator() const { return m_animator; }
    // The current step changed: every row repaints its highlight.
    void RepaintRows();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    // Deletes every row; with commit, a row's typing goes to its step first.
    void ClearRows(bool commit);
    // Rows to the places of their steps' indices: sliding there, or at once
    // (a row already sliding keeps on its way).
    void PlaceRows(bool slide);
    // Moves a dragged row by `offset` within the rows and moves its step
    // when the index under it changed.
    void MoveDraggedRow(CCountDownInfoCtrl* row, int offset);
    // One tick of the drag: the bar scrolls when the cursor is past its top
    // or bottom edge, and the dragged row follows the cursor.
    void DragScrollTick();
    void StopDragScroll();
    void NotifyBar();
    int IndexOf(const CCountDownInfoCtrl* row) const;

    QPointer<CTimerWnd> m_timer;
    std::vector<CCountDownInfoCtrl*> m_rows;
    CWindowAnimator m_animator;
    CNotifyHub* m_pAppHub = nullptr; // the hub that tells of closed windows
    CStandardCheckBox m_loop;
    CStandardButton m_add;
    int m_nRowsTop = 0;
    int m_nWidth = 300;
    int m_nDragStartIndex = -1;
    QPointer<CCountDownInfoCtrl> m_dragRow;
};

class CCountDownBar : public CBarBaseWnd {
    Q_OBJECT

public:
    CCountDownBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;
    void ShowTimer(bool force);
    CCountDownDurationCtrl& DurationPanel() { return m_duration; }
    // The bar that shows the timer's steps now, or none.
    static CCountDownBar* ShowingTimer(CTimerWnd* timer);
    CTimerNotifyWnd& NotifyPanel() { return m_notify; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

    CCountDownDurationCtrl m_duration;
    CTimerNotifyWnd m_notify;
};
