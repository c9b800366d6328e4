#pragma once
// The sheet view: a scrolling canvas of at most 32700 x 32700 pixels that
// hosts the sheet's tool windows. It owns the window collection and the
// arrangement and the sheet's popped window, keeps the sheet's status
// counts, writes and reads the sheet file (LoadSave), and offers the
// services its tool windows call (ISheetCanvas).
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "core/MsTime.h"
#include "platform/framework/DocView.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/PrintPreview.h"
#include "shell/SheetArranger.h"
#include "shell/SheetCanvas.h"
#include "shell/SheetFile.h"
#include "shell/SheetHistory.h"
#include "shell/SheetMotion.h"
#include "shell/SheetPoppedWindow.h"
#include "shell/SheetViewKind.h"
#include "shell/SheetWndCollection.h"

#include <QPointer>
#include <memory>

class CFileObject;
class CMessageDlg;
class CModeFile;
class CWimbrellTimerDoc;

// The one headline of every failed save of a sheet ("Save Error"): the path
// and the system's reason follow it on lines of their own.
inline constexpr char kSheetSaveErrorText[] = "An error occurred while trying to save your file!";

// Timer states as the status counts know them.
enum TimerStateCount : int { STATE_PLAYING = 1, STATE_PAUSED = 2, STATE_WAITING = 3, STATE_ENDED = 4 };

class CWimbrellTimerView : public CScrollView,
                           public ISheetCanvas,
                           public ISheetView,
                           public ISheetWindows,
                           public IPrintedSheet,
                           private ISheetFileBlocks {
    Q_OBJECT

public:
    // settings: the program's settings the sheet reads its defaults from.
    explicit CWimbrellTimerView(CAppSettings& settings);
    ~CWimbrellTimerView() override;

    CWimbrellTimerDoc* GetSheetDocument() const;

    // --- The sheet file ---------------------------------------------------------
    // Writes or reads the whole sheet by the file's mode; true when done
    // (also when a load stopped at the window limit), false when it failed
    // (the user was told).
    bool LoadSave(CModeFile& file);
    bool LoadSave(CFileObject& file, bool saving);
    // The sheet loaded with parts passed over: the title gets " (Incomplete)",
    // the path is dropped, the sheet is modified and the load-version dialog
    // shows the file's versions.
    void MarkIncomplete();
    bool IsIncomplete() const { return m_bIncomplete; }

    // --- Services -------------------------------------------------------------------
    void MarkModified(int reason) override;
    void ClearModified();
    bool IsModifiedFor(int reason) const { return reason >= 0 && reason <= 10 && m_bReasons[reason]; }
    void ScrollToWindow(CBaseWnd* wnd, unsigned flags) override;
    void OnTimerStateChanged(int oldState, int newState);
    void RaiseAlertedCount(int delta);
    // "<prefix> - <name or title without .kest>.csv", with \ / : * ? " < > |
    // replaced by '-'.
    QString GetExportFileName(const QString& prefix, const QString& name) const override;
    void BringSheetToFront() override;
    // True while this sheet is the one the main window shows (also when the
    // main window shows no sheet yet, or the view has none around it).
    bool IsFrontSheet() const override;
    void SetCurrentWindow(CBaseWnd* wnd) override;
    CBaseWnd* GetCurrentWindow() const override { return m_pCurrent; }
    CBaseWnd* GetPendingScrollTarget() const override { return m_pPendingScroll; }
    void SetPendingScrollTarget(CBaseWnd* wnd) override { m_pPendingScroll = wnd; }
    void CloseWindow(CBaseWnd* wnd) override;
    bool UpdateScrollSizes(CBaseWnd* window = nullptr, bool animating = false) override;
    const CMsTime& GetLoadTime() const { return m_loadTime; }
    const CMsTime& GetSavedTime() const { return m_savedTime; }
    void SetBackgroundColor(COLORREF colour);
    void UpdateRibbonColors();
    COLORREF GetBackgroundColor() const override { return m_crBackground; }
    COLORREF GetNewWindowIconColor() const override { return SheetSettings().defaultIcon(); }
    // The settings the sheet was handed.
    CAppSettings& SheetSettings() const { return m_settings; }
    void SetLayoutMode(int mode);
    int GetLayoutMode() const override { return m_nLayoutMode; }
    // ISheetCanvas: a window made through the collection and placed.
    CBaseWnd* AddWindow(int type, int kind, const AddWindowOptions& options, WndResult* result) override;
    void ShowWindowLimit(bool loading);
    // The Clear Data question; on OK the sheet's history and/or the laps of
    // all its windows are emptied (not undoable, not a modification).
    void ClearHistoryAndLaps();

    // --- Replicating a window (the run itself: SheetReplicate.h) ---
    // Begins a run of copies into this sheet: the saved and load times become
    // now, windows are added as while loading (none activated, no ids
    // copied), painting of the view and its lists is suspended.
    // sameSheet: the copied window lives on this sheet (copies are numbered
    // from 2, else from 1); preserveStatus: copied count-downs keep their
    // play/pause/stop/ended status, else they start reset.
    void BeginReplicate(bool sameSheet, bool preserveStatus);
    // Ends the run: painting resumes, the new windows are placed (animated
    // into place on the same sheet for up to 10 copies, else at once) and
    // `first` (the first copy, or null after an error) is scrolled to.
    void EndReplicate(CBaseWnd* first);
    bool IsReplicating() const override { return m_bReplicating; }
    int TakeReplicaNumber() override { return m_nReplicasMade++ + (m_bReplicaSameSheet ? 2 : 1); }
    // Whether copied count-downs keep their status (true outside a run).
    bool PreservesReplicaStatus() const { return m_bPreserveReplicaStatus; }
    // The saved and load times become now (the copied window's sheet, before
    // and after it writes its records).
    void StampReplicateTimes();

    // Timer windows that were running when saved count themselves while they load.
    void AddRunningTimer() { ++m_nRunningTimers; }
    int GetRunningTimerCount() const { return m_nRunningTimers; }
    int GetStateCount(int state) const;
    int GetAlertedCount() const { return m_nAlerted; }

    // The popped window's place (screen coordinates) and visibility; a
    // sheet without a popped window keeps those read from its file.
    CRect GetPoppedRect() const;
    bool IsPoppedVisible() const;
    // 1 while the popped window still takes its automatic first placement.
    uint8_t PoppedPlacementPending() const;
    // The sheet's popped window (null when none could be made).
    ISheetPoppedWindow* GetPoppedWindow() const { return m_popped.get(); }
    bool IsInPoppedWindow(const CBaseWnd* wnd) const;
    // Shown without activation when hidden, else hidden.
    void TogglePoppedVisible();
    void HidePoppedWindow();
    // ISheetHost: membership and display of the popped window.
    void AddToPoppedWindow(CBaseWnd* wnd, bool append, int index) override;
    void RemoveFromPoppedWindow(CBaseWnd* wnd) override;
    void ShowPoppedWindow() override;
    void SortPoppedWindow() override;
    // The document's title changed.
    void UpdatePoppedTitle();

    CSheetWndCollection& Collection() { return m_collection; }
    CSheetArranger& Arranger() { return m_arranger; }
    CSheetMotion& Motion() { return m_motion; }
    bool IsBusy() const { return m_bBusy; }

    // --- ISheetCanvas / ISheetHost ---
    CScrollView* GetCanvas() override { return this; }
    bool IsLoadDone() const override { return m_bLoadDone; }
    bool IsLoadingWindows() const override { return m_bLoadingWindows; }
    bool IsLoading() const override { return !m_bLoadDone; }
    void RecalcScrollRangeFor(CBaseWnd* wnd) override { UpdateScrollSizes(wnd, false); }
    void UpdateDropMarker(CBaseWnd*) override { m_motion.UpdateDropMarker(); }
    int GetListIndex() const override { return m_nListIndex; }
    void SetListIndex(int index) override { m_nListIndex = index; }
    IListedWnd* GetCurrentListedWnd() override;

    // --- ISheetWindows (the history) ---
    CWnd* FindWindowById(uint32_t low, uint32_t high) const override;
    bool GetWindowFacts(const CWnd* window, SheetWindowFacts& out) const override;
    void AssignWindowId(uint32_t low, uint32_t high) override;
    void GoToWindow(CWnd* window) override;
    QString GetSheetTitle() const override;
    CWnd* GetSheetWnd() override { return this; }
    void MarkHistoryChanged() override;

    // --- Printing (IPrintedSheet): the sheet's window lists ---
    CSheetPrinter& GetSheetPrinter() override { return m_printer; }
    void SetKeepSnapshot(bool keep) override { m_bKeepSnapshot = keep; }
    bool GetKeepSnapshot() const override { return m_bKeepSnapshot; }
    void TakePrintSnapshot() override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    // The Print Preview command: the snapshot, then the preview with the
    // print pane ("command failed" when it cannot open).
    void OnPrintPreview();

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, CView* activateView, CView* deactiveView) override;
    // The panes show this sheet again: its lists, history and counts (on
    // activation, and after another file failed to open in its place).
    void RefreshOnActivation();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(CWnd* oldWnd) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // ISheetFileBlocks
    bool SaveWindowBlock(CFileObject& file, QString* error) override;
    WndResult LoadWindowBlock(CFileObject& file) override;
    RecordResult SerializeHistoryBlock(CFileObject& file, bool saving) override;
    void OnBackgroundRead(COLORREF colour) override { SetBackgroundColor(colour); }
    void OnLayoutModeRead(int mode) override { SetLayoutMode(mode); }
    void OnSavedTimeRead(const CMsTime& savedAt) override { m_savedTime = savedAt; }
    void OnWindowLimit() override;
    void OnProgress(const char* detail) override;

    bool Save(CFileObject& file);
    bool Load(CFileObject& file);
    // `unknown`: parts of the file this version does not know were skipped;
    // `windowLimit`: windows past the limit were left out.
    void FinishLoad(const SheetFileValues& values, const SheetReadOutcome& outcome);
    void ShowEmptySettingsBar();
    void ApplyBackground();
    QString FileNameForQuestion() const;

    CSheetWndCollection m_collection;
    CSheetArranger m_arranger;
    CSheetMotion m_motion;

    CMsTime m_savedTime;
    CMsTime m_loadTime;
    int m_nRunningTimers = 0;
    int m_nPlaying = 0;
    int m_nPaused = 0;
    int m_nAlerted = 0;
    int m_nWaiting = 0;
    int m_nEnded = 0;
    bool m_bIncomplete = false;
    bool m_bIncompleteShown = false;
    bool m_bUnknownParts = false; // the incomplete sheet held parts of a later version
    bool m_bCutShort = false;     // the incomplete sheet's file ended before the sheet did
    int m_nFileMajor = SHEET_VERSION_MAJOR;
    int m_nFileMinor = SHEET_VERSION_MINOR;
    int m_nLayoutMode = 1;
    bool m_bBusy = false;
    bool m_bReasons[11] = {};
    int m_nListIndex = -1;
    QPointer<CBaseWnd> m_pCurrent;
    bool m_bLoadDone = true;
    bool m_bLoadingWindows = false;
    // Why the window block or the history of the sheet being loaded could
    // not be read.
    QString m_strLoadError;
    QPointer<CBaseWnd> m_pPendingScroll;
    CAppSettings& m_settings;
    COLORREF m_crBackground;
    std::unique_ptr<ISheetPoppedWindow> m_popped;
    CRect m_rcPopped;
    bool m_bPoppedVisible = false;
    uint8_t m_nPoppedPending = 1;
    CMessageDlg* m_pProgress = nullptr; // during a load only
    // The replicate run.
    bool m_bReplicating = false;
    bool m_bReplicaSavedLoadDone = true;
    bool m_bPreserveReplicaStatus = true;
    bool m_bReplicaSameSheet = true;
    int m_nReplicasMade = 0;
    CSheetPrinter m_printer;
    bool m_bKeepSnapshot = false;
};
