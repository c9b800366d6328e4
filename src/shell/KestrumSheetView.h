#pragma once
// The sheet view as the program runs it: the sheet view with its commands
// (CSheetCommands routed first), its status counts for the main frame's
// panes, and windows added by a click on the empty canvas.
#include "shell/MainFrame.h"
#include "shell/SheetCommands.h"
#include "shell/WimbrellTimerView.h"

#include <memory>

class CKestrumSheetView : public CWimbrellTimerView, public ISheetCommandView, public ISheetStatusSource {
    Q_OBJECT

public:
    explicit CKestrumSheetView(CAppSettings& settings);
    ~CKestrumSheetView() override;

    CSheetCommands& Commands() { return *m_commands; }
    bool OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui) override;

    // ISheetStatusSource
    SheetStateCounts GetStateCounts() const override;

    // ISheetCommandView
    ISheetCanvas& Canvas() override { return *this; }
    std::vector<CBaseWnd*> WindowsInOrder() const override;
    bool IsAnimating() const override;
    void ChangeLayoutMode(int mode) override;
    void SortWindows(bool ascending) override;
    void ShuffleWindows(bool followCurrent) override;
    void Rearrange() override;
    void ChangeBackgroundColor(COLORREF colour) override;
    void SuspendPainting(bool suspend) override;
    void ReplicateCurrent() override;
    void ClearHistoryAndLaps() override;
    void CloseWindowAsked(CBaseWnd* wnd) override;
    bool IsInPoppedWindow(CBaseWnd* wnd) const override;
    void TogglePoppedMembership(CBaseWnd* wnd) override;
    bool IsPoppedWindowVisible() const override { return IsPoppedVisible(); }
    void TogglePoppedWindow() override;
    CWnd* OwnerWindow() override { return this; }
    CAppSettings& Settings() override { return SheetSettings(); }

    // The main frame's panes and the add errors follow every sheet view.
    static void InstallFrameHooks();

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    void AddAtClick(bool left, CPoint point);
    void AnimateNewOrder();

    std::unique_ptr<CSheetCommands> m_commands;
    // Painting is suspended for a batch of windows: the frame's count panes
    // follow once, when the batch ends.
    bool m_bBatch = false;
};
