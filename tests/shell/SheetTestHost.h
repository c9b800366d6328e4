/*
 * TestSheet plays the shell's sheet for the tests. It is a scroll view that owns an arranger, a
 * motion driver built over the sheet and that arranger, and a window collection, and its
 * constructor points each of them back at the sheet. Windows come in through AddArranged, which
 * wraps a plain child window in a new entry, or through AddWindow, which asks the collection to
 * create one. Either way the entry goes to the motion driver to be placed. The public fields
 * record what the code under test asked of its host, so tests can read them afterwards.
 */
#pragma once
// A small sheet for the collection and arrangement tests: a scroll view that
// hosts tool windows through a CSheetWndCollection, arranges them with a
// CSheetArranger and CSheetMotion, forwards its timers and the windows' drag
// messages, and sizes its canvas from the arranger's bounds.
#include "foundation/KestrumMessages.h"
#include "platform/framework/DocView.h"
#include "shell/BaseWnd.h"
#include "shell/SheetGeometry.h"
#include "shell/SheetArranger.h"
#include "shell/SheetMotion.h"
#include "shell/SheetWndCollection.h"
#include "shell/WndFactory.h"

#include <memory>
#include <vector>

// A plain tool window, registered for every window type in the tests.
class TestToolWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
    bool SaveRecords(CControlFile& file, QString* error) override
    {
        // With failSave set the save fails at once and the base save is not called at all;
        // otherwise the base save's result decides.
        return !failSave && CBaseWnd::SaveRecords(file, error);
    }
    void OnClick() override { ++clicks; }
    bool failSave = false;
    int clicks = 0;
};

// Registers TestToolWnd for types 1-3, 5-8 for the lifetime of the object.
struct TestWindowClasses {
    TestWindowClasses()
    {
        // Each listed type gets a factory lambda that ignores its int argument and returns a new
        // TestToolWnd; the other two parts of each registration are left empty.
        for (int type : {1, 2, 3, 5, 6, 7, 8})
            WndFactory::Register(type, {[](int) { return new TestToolWnd; }, {}, {}});
    }
    // The registrations are undone through ClearRegistrations when this object goes out of scope.
    ~TestWindowClasses() { WndFactory::ClearRegistrations(); }
};

// The overrides under the ISheetHost and IListedSheet headings are reached through ISheetCanvas,
// the only interface in the base list.
class TestSheet : public CScrollView, public ISheetCanvas {
public:
    // m_arranger is declared before m_motion, so it is already constructed when m_motion receives
    // a reference to it here.
    TestSheet() : m_motion(*this, m_arranger)
    {
        m_arranger.SetHost(this);
        m_collection.SetSheet(this);
    }
    ~TestSheet() override
    {
        // This runs in the destructor body, while every member still exists, so anything the
        // teardown of the window calls into still finds the motion driver, arranger and
        // collection.
        if (IsWindow())
            DestroyWindow();
    }

    // A top-level view whose client area (without the disabled scroll bars
    // that stay shown) is clientWidth x clientHeight.
    void Open(int clientWidth, int clientHeight)
    {
        CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, clientWidth, clientHeight), nullptr);
        // The scroll bars are forced visible before measuring, so the measured client rect already
        // leaves out their space.
        ShowDisabledScrollBars(true);
        const CRect c = SheetClientRect(this);
        // The window was created clientWidth wide overall, and c shows how much the frame and bars
        // take. For example, clientWidth 400 with c.Width() 380 resizes to 420, which leaves a
        // 400-wide client.
        resize(2 * clientWidth - c.Width(), 2 * clientHeight - c.Height());
        m_motion.CreateMarker();
    }

    // A plain window with its entry, placed as the view places a new one.
    CWnd* AddArranged(CPoint at, bool atPoint, bool animate, int width = 331)
    {
        auto w = std::make_unique<CWnd>();
        w->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(at, CSize(width, 102)), this);
        CWnd* raw = w.get();
        // m_plain owns the window for the sheet's lifetime; the entry is given only the raw
        // pointer.
        m_plain.push_back(std::move(w));
        auto* e = new CAnimatedWindow;
        e->SetWindow(raw);
        m_motion.PlaceNewWindow(e, atPoint, animate);
        return raw;
    }
    // Reads the arranger's target for w, so w must already have a slot in the arranger.
    CPoint TargetOf(CWnd* w) const { return m_arranger.FindSlot(w)->entry->m_target; }
    // Runs the animation to its end by its ticks; the number of ticks.
    int RunAnimation(int limit = 100)
    {
        int ticks = 0;
        while (m_motion.IsAnimating() && ticks < limit) {
            m_motion.OnTimer(CSheetMotion::kAnimationTimer);
            ++ticks;
        }
        return ticks;
    }

    // ISheetCanvas
    CScrollView* GetCanvas() override { return this; }
    bool IsLoadDone() const override { return m_loadDone; }
    bool IsLoadingWindows() const override { return m_loadingWindows; }
    bool UpdateScrollSizes(CBaseWnd*, bool animating) override
    {
        const CRect b = m_arranger.GetBounds(false, nullptr, animating);
        const CSize old = GetTotalSize();
        // The total size is the arranger's bottom-right corner plus a 7-pixel margin; bounds
        // ending at (700, 330) give 707 x 337.
        SetScrollSizes(CSize(b.right + 7, b.bottom + 7));
        // Reports true only when the height grew, not when the width did.
        return GetTotalSize().cy > old.cy;
    }
    COLORREF GetBackgroundColor() const override { return RGB(240, 240, 250); }
    CBaseWnd* AddWindow(int type, int kind, const AddWindowOptions& o, WndResult* result) override
    {
        const bool settled = IsSettled();
        const CPoint scroll = GetScrollPosition();
        CPoint at = o.point ? *o.point : SheetGeometry::kOffCanvasStart;
        // Before the sheet settles, a window without a point starts at the gap corner instead of
        // the off-canvas start. Any start, including a given point, is then shifted by the scroll
        // position: a point of (10, 10) with a scroll of (0, 200) becomes (10, 210).
        if (!settled && !o.point)
            at = CPoint(SheetGeometry::kGap, SheetGeometry::kGap);
        at.Offset(scroll.x, scroll.y);
        WndResult code = WndResult::Done;
        CAnimatedWindow* entry = m_collection.CreateWnd(type, kind, at, &code, o.activateNew, o.startTimer);
        // The result code is passed back even when creation failed, before the null check below.
        if (result)
            *result = code;
        if (!entry)
            return nullptr;
        // Whether a point was given sets the at-point flag, and m_animateNew decides animation for
        // every window added this way.
        m_motion.PlaceNewWindow(entry, o.point != nullptr, m_animateNew);
        return static_cast<CBaseWnd*>(entry->GetWindow());
    }

    // ISheetHost
    int GetLayoutMode() const override { return m_layoutMode; }
    // Reasons are kept in call order, duplicates included.
    void MarkModified(int reason) override { m_reasons.push_back(reason); }
    void ScrollToWindow(CBaseWnd* window, unsigned flags) override
    {
        m_scrolledTo.push_back(window);
        // Every call is recorded, but only SCROLL_ACTIVATE changes the current window.
        if (flags & SCROLL_ACTIVATE)
            m_current = window;
    }
    void SetCurrentWindow(CBaseWnd* w) override { m_current = w; }
    CBaseWnd* GetCurrentWindow() const override { return m_current; }
    CBaseWnd* GetPendingScrollTarget() const override { return m_pending; }
    void SetPendingScrollTarget(CBaseWnd* w) override { m_pending = w; }
    void BringSheetToFront() override {}
    void CloseWindow(CBaseWnd* w) override
    {
        m_motion.ForgetWindow(w);
        // The slot is looked up by w before the collection removes w, so w is still known to the
        // arranger at that step.
        m_arranger.Remove(m_arranger.FindSlot(w), true);
        m_collection.RemoveWnd(w);
    }
    // Loading is exactly the negation of m_loadDone; m_loadingWindows is kept separately.
    bool IsLoading() const override { return !m_loadDone; }
    // IListedSheet
    int GetListIndex() const override { return -1; }
    void SetListIndex(int) override {}
    // m_current serves as both the current window and the current listed window.
    IListedWnd* GetCurrentListedWnd() override { return m_current; }

    CSheetArranger m_arranger;
    CSheetMotion m_motion;
    CSheetWndCollection m_collection;
    // The defaults are layout mode 1, load finished, not loading windows, and new windows
    // animated; tests may change them before acting.
    int m_layoutMode = 1;
    bool m_loadDone = true;
    bool m_loadingWindows = false;
    bool m_animateNew = true;
    CBaseWnd* m_current = nullptr;
    CBaseWnd* m_pending = nullptr;
    std::vector<int> m_reasons;
    std::vector<CBaseWnd*> m_scrolledTo;
    std::vector<std::unique_ptr<CWnd>> m_plain;

protected:
    void OnTimer(UINT_PTR id) override
    {
        // Timers that the motion driver does not claim fall through to the base view.
        if (!m_motion.OnTimer(id))
            CScrollView::OnTimer(id);
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        // The base view resizes first, so the motion driver works from the new size.
        CScrollView::OnSize(type, cx, cy);
        m_motion.OnSize();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_SHEETWND_DRAG_BEGIN) {
            // wParam carries the dragged window. Only an lParam of exactly 1 sets the begin flag;
            // any other value passes false.
            m_motion.OnDragBegin(reinterpret_cast<CWnd*>(wParam), lParam == 1);
            return 0;
        }
        if (msg == WM_SHEETWND_DRAG_END) {
            m_motion.OnDragEnd(reinterpret_cast<CWnd*>(wParam));
            return 0;
        }
        return CScrollView::WindowProc(msg, wParam, lParam);
    }
};
