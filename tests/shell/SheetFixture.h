/*
 * Builds one top-level window for shell tests, holding a settings pane, a sheet and a lists pane,
 * and passes its hub, list manager and frame to SetAppHub, SetListMan and SetToolWindowFrame
 * before any window is created. CTestSheet and CTestFrame answer the host and frame interfaces
 * from plain fields. They record scroll, modification, close, drag and popup requests so tests can
 * inspect them. The fixture owns every tool window it adds. Its destructor destroys those windows
 * first, then removes the sheet from the list manager, then sets the three globals back to null.
 */
#pragma once
// A sheet stand-in with tool windows, a settings pane and the lists pane,
// wired the way the main frame and the sheet view wire them.
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "shell/BaseWnd.h"
#include "shell/BaseWndList.h"
#include "shell/KestrumPane.h"
#include "shell/NotifyHub.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

// A tool window with the least a derived window adds.
class CTestToolWnd : public CBaseWnd {
public:
    // Counts OnClick calls, so a test can check that a click reached the window.
    int clicks = 0;
    int GetHelpId() override { return HELP_MOLARITY; }
    void OnClick() override { ++clicks; }
};

// The sheet view as its windows see it; records what they ask.
class CTestSheet : public CWnd, public ISheetHost {
public:
    int listIndex = -1;
    int layoutMode = LAYOUT_NORMAL;
    // While this is true, MarkModified records nothing.
    bool loading = false;
    bool replicating = false;
    // Each TakeReplicaNumber returns the current value and then increments it, so the first call
    // gives 2 and the next gives 3.
    int replicaNumber = 2;
    std::vector<int> modified;
    std::vector<std::pair<CBaseWnd*, unsigned>> scrolls;
    std::vector<CBaseWnd*> closeRequests;
    std::vector<std::pair<UINT, LPARAM>> dragMessages;
    // QPointer becomes null when its window is destroyed, so the getters return nullptr rather
    // than a dangling pointer.
    QPointer<CBaseWnd> current;
    QPointer<CBaseWnd> pending;

    int GetListIndex() const override { return listIndex; }
    void SetListIndex(int index) override { listIndex = index; }
    IListedWnd* GetCurrentListedWnd() override { return current.data(); }
    void MarkModified(int reason) override
    {
        if (!loading)
            modified.push_back(reason);
    }
    void ScrollToWindow(CBaseWnd* wnd, unsigned flags) override
    {
        // Every call is recorded, even with neither flag set; with SCROLL_ACTIVATE |
        // SCROLL_HIGHLIGHT the window is both activated and highlighted.
        scrolls.push_back({wnd, flags});
        if (flags & SCROLL_ACTIVATE)
            wnd->Activate(1);
        if (flags & SCROLL_HIGHLIGHT)
            wnd->StartHighlight();
    }
    void SetCurrentWindow(CBaseWnd* wnd) override
    {
        // The old window is read before it is replaced, so a different predecessor gets
        // ClearCurrent; setting the same window again clears nothing.
        CBaseWnd* previous = current.data();
        current = wnd;
        if (previous && previous != wnd)
            previous->ClearCurrent();
    }
    CBaseWnd* GetCurrentWindow() const override { return current.data(); }
    CBaseWnd* GetPendingScrollTarget() const override { return pending.data(); }
    void SetPendingScrollTarget(CBaseWnd* wnd) override { pending = wnd; }
    void BringSheetToFront() override {}
    void CloseWindow(CBaseWnd* wnd) override { closeRequests.push_back(wnd); }
    int GetLayoutMode() const override { return layoutMode; }
    bool IsLoading() const override { return loading; }
    bool IsReplicating() const override { return replicating; }
    int TakeReplicaNumber() override { return replicaNumber++; }
    std::vector<CBaseWnd*> popupAdds;
    void AddToPoppedWindow(CBaseWnd* wnd, bool, int) override { popupAdds.push_back(wnd); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Only drag begin and end are recorded, with their lParam; every message still goes on to
        // CWnd.
        if (msg == WM_SHEETWND_DRAG_BEGIN || msg == WM_SHEETWND_DRAG_END)
            dragMessages.push_back({msg, lParam});
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// The main frame as tool windows see it.
class CTestFrame : public IToolWindowFrame {
public:
    CKestrumPane* pane = nullptr;
    QPointer<CBaseWnd> current;
    QString activePane;
    void SetCurrentWindow(CBaseWnd* wnd) override
    {
        // Unlike the sheet, the frame changes the active pane text only when the window changes:
        // to the new title, or to an empty string for null.
        CBaseWnd* previous = current.data();
        if (previous && previous != wnd)
            previous->ClearCurrent();
        if (previous != wnd)
            activePane = wnd ? wnd->GetTitleText() : QString();
        current = wnd;
    }
    CBaseWnd* GetCurrentWindow() const override { return current.data(); }
    void SetActiveWindowPane(const QString& text) override { activePane = text; }
    CKestrumPane* GetSettingsPane() override { return pane; }
};

// A top-level window holding the settings pane (left), a sheet (right) and
// the lists pane (below).
class SheetFixture {
public:
    explicit SheetFixture(int width = 1120, int height = 760)
    {
        // Fonts and brushes are set up once per process, so later fixtures reuse them.
        if (!g_bKitInitialised) {
            InitGlobalFontsAndBrushes();
            InitFontMetrics();
        }
        InstallWindowLists(listMan);
        InitAppHubEvents(hub);
        SetAppHub(&hub);
        SetListMan(&listMan);
        SetToolWindowFrame(&frame);
        top.Create(QStringLiteral("Sheet"), WS_OVERLAPPED | WS_CLIPCHILDREN, CRect(0, 0, width, height), nullptr, 0);
        // With the default 1120 by 760, the pane takes x 0 to 250, the sheet x 250 to 1120, and
        // the lists pane the bottom 220 rows (y 540 to 760).
        pane.CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, height - 220), &top,
                          CKestrumPane::kPaneId);
        frame.pane = &pane;
        sheet.Create(QString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(250, 0, width, height - 220), &top, 2);
        lists.CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, height - 220, width, height), &top, 3);
        // The list manager is built over the lists pane before the sheet is added to it and shown.
        listMan.Create(&lists, &lists);
        listMan.AddSheet(&sheet);
        listMan.ShowSheet(&sheet);
        top.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(&top);
        (void)QTest::qWaitForWindowActive(&top);
    }
    ~SheetFixture()
    {
        // Tool windows go while the sheet and list manager they use still exist.
        windows.clear();
        listMan.RemoveSheet(&sheet);
        SetToolWindowFrame(nullptr);
        SetListMan(nullptr);
        SetAppHub(nullptr);
    }

    CTestToolWnd* AddWindow(int type, int kind, const QString& title, CPoint at, int state = EXPAND_COMPACT)
    {
        auto wnd = std::make_unique<CTestToolWnd>();
        wnd->SetTypeAndKind(type, kind);
        wnd->SetTitleText(title, 1);
        // Height follows the expand state and width is fixed at 331; if creation fails, the
        // unique_ptr destroys the window and nullptr is returned.
        const int h = CWndLayout::WindowHeightFor(state);
        if (!wnd->CreateToolWindow(&sheet, CRect(at.x, at.y, at.x + 331, at.y + h)))
            return nullptr;
        wnd->SetExpandState(state);
        wnd->ShowWindow(SW_SHOWNOACTIVATE);
        windows.push_back(std::move(wnd));
        return windows.back().get();
    }
    // Takes the container at index group and returns its list for this sheet.
    CWndListCtrl* List(int group) const { return listMan.GetContainerAt(group)->GetList(&sheet); }

    // Declaration order matters: hub, list manager and frame are built before the windows and
    // destroyed after them.
    CNotifyHub hub;
    CListMan listMan;
    CTestFrame frame;
    CWnd top;
    CKestrumPane pane;
    CTestSheet sheet;
    CKestrumSplitPane lists;
    std::vector<std::unique_ptr<CTestToolWnd>> windows;
};
