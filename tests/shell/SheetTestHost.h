#pragma once
// A small sheet for the arrangement tests: a scroll view that hosts tool
// windows, forwards its timers and the windows' drag messages to its
// CSheetMotion, and sizes its canvas from the arranger's bounds.
#include "foundation/KestrumMessages.h"
#include "platform/framework/DocView.h"
#include "shell/SheetArranger.h"
#include "shell/SheetMotion.h"

#include <memory>
#include <vector>

class TestSheet : public CScrollView, public ISheetCanvas {
public:
    TestSheet() : m_motion(*this, m_arranger) { m_arranger.SetHost(this); }
    ~TestSheet() override
    {
        if (IsWindow())
            DestroyWindow();
    }

    // A top-level view whose client area (without the disabled scroll bars
    // that stay shown) is clientWidth x clientHeight.
    void Open(int clientWidth, int clientHeight)
    {
        CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, clientWidth, clientHeight), nullptr);
        ShowDisabledScrollBars(true);
        const CRect c = SheetClientRect(this);
        resize(2 * clientWidth - c.Width(), 2 * clientHeight - c.Height());
        m_motion.CreateMarker();
    }

    // A plain window on the canvas at a canvas point.
    CWnd* AddPlainWindow(CPoint at, int width = 331, int height = 102)
    {
        auto w = std::make_unique<CWnd>();
        w->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(at, CSize(width, height)), this);
        CWnd* raw = w.get();
        m_windows.push_back(std::move(w));
        return raw;
    }
    // A window with its entry, placed as the factory and the view place one.
    CWnd* AddArranged(CPoint at, bool atPoint, bool animate, int width = 331)
    {
        CWnd* w = AddPlainWindow(at, width);
        auto* e = new CAnimatedWindow;
        e->SetWindow(w);
        m_motion.PlaceNewWindow(e, atPoint, animate);
        return w;
    }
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
    int GetLayoutMode() const override { return m_layoutMode; }
    bool IsLoadDone() const override { return m_loadDone; }
    bool IsLoadingWindows() const override { return m_loadingWindows; }
    void MarkModified(SheetModifyReason reason) override { m_reasons.push_back(reason); }
    bool UpdateScrollSizes(CWnd*, bool animating) override
    {
        const CRect b = m_arranger.GetBounds(false, nullptr, animating);
        const CSize old = GetTotalSize();
        SetScrollSizes(CSize(b.right + 7, b.bottom + 7));
        return GetTotalSize().cy > old.cy;
    }
    void ScrollToWindow(CWnd* window, ScrollToWindowFlags flags) override
    {
        m_scrolledTo.push_back(window);
        if (flags.activate)
            m_current = window;
    }
    CWnd* GetCurrentWindow() const override { return m_current; }
    CWnd* GetPendingScrollTarget() const override { return m_pending; }
    void SetPendingScrollTarget(CWnd* w) override { m_pending = w; }
    COLORREF GetBackgroundColor() const override { return RGB(240, 240, 250); }

    CSheetArranger m_arranger;
    CSheetMotion m_motion;
    int m_layoutMode = 1;
    bool m_loadDone = true;
    bool m_loadingWindows = false;
    CWnd* m_current = nullptr;
    CWnd* m_pending = nullptr;
    std::vector<SheetModifyReason> m_reasons;
    std::vector<CWnd*> m_scrolledTo;
    std::vector<std::unique_ptr<CWnd>> m_windows;

protected:
    void OnTimer(UINT_PTR id) override
    {
        if (!m_motion.OnTimer(id))
            CScrollView::OnTimer(id);
    }
    void OnSize(UINT type, int cx, int cy) override
    {
        CScrollView::OnSize(type, cx, cy);
        m_motion.OnSize();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_SHEETWND_DRAG_BEGIN) {
            CWnd* w = reinterpret_cast<CWnd*>(wParam);
            if (lParam == 1)
                m_current = w;
            m_motion.OnDragBegin(w, lParam == 1);
            return 0;
        }
        if (msg == WM_SHEETWND_DRAG_END) {
            m_motion.OnDragEnd(reinterpret_cast<CWnd*>(wParam));
            return 0;
        }
        return CScrollView::WindowProc(msg, wParam, lParam);
    }
};
