/*
 * Copies one window of a sheet, up to kMaxReplicas times, into the same sheet or another.
 * ReplicateWindow saves the window's records once, then has the target's collection load a new
 * window from them for each copy, rewinding the read marks between loads. BeginReplicate on the
 * target stops redraw and marks it as loading; EndReplicate restores the saved load state and
 * redraw, then places or animates the copies, picks a current window and marks the sheet modified.
 * The run stops at the first failed load, keeps the copies already made and reports the failure in
 * a message box.
 */
#include "shell/SheetReplicate.h"

#include "controls/ListMan.h"
#include "core/ControlFile.h"
#include "platform/framework/Frame.h"
#include "platform/system/UiServices.h"
#include "shell/AnimatedWindow.h"
#include "shell/BaseWnd.h"
#include "shell/MessageDlg.h"
#include "shell/SheetLoadHooks.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// More copies than this on the same sheet are placed at once, not animated.
constexpr int kAnimatedReplicasMax = 10;

// Shows the wait cursor while the object lives and restores the previous one when it leaves scope,
// on every return after it.
class ReplicateWaitCursor {
public:
    ReplicateWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ReplicateWaitCursor() { QApplication::restoreOverrideCursor(); }
    ReplicateWaitCursor(const ReplicateWaitCursor&) = delete;
    ReplicateWaitCursor& operator=(const ReplicateWaitCursor&) = delete;
};

} // namespace

// --- The target sheet's side ---------------------------------------------------------------

void CWimbrellTimerView::StampReplicateTimes() { m_savedTime = m_loadTime = CMsTime::Now(); }

// Must be paired with EndReplicate, which restores m_bLoadDone from m_bReplicaSavedLoadDone and
// turns redraw back on.
void CWimbrellTimerView::BeginReplicate(bool sameSheet, bool preserveStatus)
{
    StampReplicateTimes();
    m_bPreserveReplicaStatus = preserveStatus;
    m_bReplicaSavedLoadDone = m_bLoadDone;
    m_bLoadDone = false;
    m_bReplicating = true;
    m_bLoadingWindows = true;
    m_bReplicaSameSheet = sameSheet;
    m_nReplicasMade = 0;
    // The view and its lists pane stop redrawing while the copies are loaded.
    SetRedraw(FALSE);
    if (CListMan* lists = GetListMan())
        lists->SetRedraw(0, this);
}

void CWimbrellTimerView::EndReplicate(CBaseWnd* first)
{
    m_bReplicating = false;
    m_bLoadingWindows = false;
    m_bLoadDone = m_bReplicaSavedLoadDone;
    SetRedraw(TRUE);
    if (CListMan* lists = GetListMan())
        lists->SetRedraw(1, this);
    Invalidate();
    if (CWnd* frame = GetParentFrame())
        frame->Invalidate();
    SortPoppedWindow();

    const bool otherSheet = !m_bReplicaSameSheet;
    if (otherSheet)
        m_arranger.RebuildOrder();
    m_motion.StopAnimation();
    // Copies on another sheet, or more than kAnimatedReplicasMax (11 or more on the same sheet),
    // are laid out and jumped into place at once; otherwise the view animates toward the first
    // copy.
    if (otherSheet || m_nReplicasMade > kAnimatedReplicasMax) {
        m_arranger.Layout(true);
        m_arranger.ClearMoving();
        m_arranger.JumpAll();
        UpdateScrollSizes();
    } else {
        SetPendingScrollTarget(first);
        // When no animation starts, the scroll sizes are updated here instead.
        if (!m_motion.StartAnimation(true))
            UpdateScrollSizes();
    }
    if (otherSheet && first) {
        // The copy that becomes current is shown: its sheet comes to the front.
        BringSheetToFront();
        ScrollToWindow(first, SCROLL_ACTIVATE | SCROLL_HIGHLIGHT);
    }
    // A sheet with no current window makes the window of its first arranged slot current.
    if (!m_pCurrent)
        if (CArrangeSlot* slot = m_arranger.GetFirst(); slot && slot->entry)
            if (auto* w = dynamic_cast<CBaseWnd*>(slot->entry->GetWindow()))
                SetCurrentWindow(w);
    // Only a run that made copies marks the sheet modified.
    if (m_nReplicasMade > 0)
        MarkModified(MOD_WINDOW_ADDED);
    // The replica flags go back to same sheet and preserved status until the next BeginReplicate.
    m_bReplicaSameSheet = true;
    m_bPreserveReplicaStatus = true;
    m_nReplicasMade = 0;
    // The frame hook is called only when one is set.
    if (GetSheetFrameHooks().updateWindowCount)
        GetSheetFrameHooks().updateWindowCount(*this);
}

// --- The run ------------------------------------------------------------------------------------

QString ReplicateErrorText(WndResult result, int made)
{
    // Examples: TooMany with 0 made gives the "None" text, with 1 "Only 1 replicant", with 3 "Only
    // 3 replicants"; any other result gives the unknown-error text.
    if (result != WndResult::TooMany)
        return QStringLiteral("Not all the replicants could be created due to an unknown error!");
    if (made <= 0)
        return QStringLiteral("None of your replicants could be created because there are too many windows!");
    return QStringLiteral("Only %1 replicant%2 could be created because there are too many windows!")
        .arg(made)
        .arg(made == 1 ? QString() : QStringLiteral("s"));
}

int ReplicateWindow(CWimbrellTimerView& source, CBaseWnd& window, CWimbrellTimerView& target, int count,
                    bool preserveStatus)
{
    // A count of zero or less returns 0 before any cursor, dialog or BeginReplicate.
    count = std::clamp(count, 0, kMaxReplicas);
    if (count == 0)
        return 0;
    source.StampReplicateTimes();
    ReplicateWaitCursor wait;
    std::unique_ptr<CMessageDlg> progress;
    // The progress dialog appears only above kReplicateProgressAbove copies and is handed to each
    // LoadWindow.
    if (count > kReplicateProgressAbove) {
        progress = std::make_unique<CMessageDlg>(&source);
        progress->CreateModeless(&source);
        progress->SetDlgItemText(IDC_MESSAGE_TEXT, QStringLiteral("Replicating..."));
        progress->ShowWindow(SW_SHOWNOACTIVATE);
    }

    // The same-sheet case is told by the identity of the two views.
    target.BeginReplicate(&source == &target, preserveStatus);
    CControlFile records;
    // The records are kept so the one save can be read once per copy; ResetReadMarks rewinds them
    // after each load.
    records.SetKeepRecords(1);
    // A failed save sets WriteFailed, so no copy is loaded, yet EndReplicate still runs and the
    // unknown-error text is shown.
    WndResult result = window.SaveRecords(records, nullptr) ? WndResult::Done : WndResult::WriteFailed;
    source.StampReplicateTimes();

    CBaseWnd* first = nullptr;
    int made = 0;
    for (int i = 0; i < count && !WndFailed(result); ++i) {
        CBaseWnd* copy = nullptr;
        result = target.Collection().LoadWindow(records, &copy, progress.get());
        if (WndFailed(result)) {
            // A copy that could not read its records is not kept half made.
            if (copy)
                target.CloseWindow(copy);
            break;
        }
        // A load that succeeds without a window is not counted; first is the first copy made.
        if (copy) {
            ++made;
            if (!first)
                first = copy;
        }
        records.ResetReadMarks();
    }
    // The copies made before the limit or a failure stay, and are shown as
    // any copies are.
    target.EndReplicate(first);
    // The progress dialog is destroyed before any error message box appears.
    if (progress)
        progress->DestroyWindow();
    if (WndFailed(result))
        MessageBox(&source, ReplicateErrorText(result, made), ApplicationCaption(), MB_OK | MB_ICONEXCLAMATION);
    return made;
}
