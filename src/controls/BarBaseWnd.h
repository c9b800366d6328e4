#pragma once
// The scrolling sidebar of the settings pane: it stacks its panels 10 pixels
// apart, scrolls them with its vertical scroll bar and the wheel, lays them
// out again whenever a panel's height changes, and holds the tool window
// whose settings it shows (forgotten when that window closes).
#include "controls/ControlHost.h"
#include "platform/system/Wnd.h"

#include <memory>
#include <vector>

class CDC;
class CKestrumWnd;
class CScrollBar;

// What a sidebar asks of the tool window whose settings it shows.
class IHelpTarget {
public:
    virtual ~IHelpTarget() = default;
    // The window's help context id (the help page is this + 0x10000).
    virtual int GetHelpId() = 0;
};

class CBarBaseWnd : public CWnd, public ISidebarHost {
    Q_OBJECT

public:
    static constexpr int kGap = 10;
    // The scroll bar takes no control id, so that the panels keep theirs.
    static constexpr int kScrollBarId = 0;

    CBarBaseWnd();
    ~CBarBaseWnd() override;

    // Stores the tool window whose settings the bar shows (not owned).
    virtual void SetTargetWnd(CWnd* target);
    // Called by the settings pane once it has shown and placed the bar.
    virtual void OnShown();
    // Appends the bar's panels to the panel array; called once at creation.
    virtual void RegisterPanels() = 0;
    // Stacks the panels (nothing while layout is suppressed).
    virtual void LayoutPanels(int width, int height);
    using CWnd::Create;
    // A child window (not yet visible) with the given id.
    virtual BOOL Create(const CRect& rect, CWnd* parent, int id);

    void RecalcLayout();
    void ScrollBy(int pixels);
    void ScrollTo(int position);
    int GetScrollPos() const { return m_nScrollPos; }
    int GetScrollRangeEnd() const { return m_nScrollMax; }
    bool IsScrollBarShown() const;
    // The area the panels are laid out in: the window less the scroll bar.
    CRect GetBarClientRect() const;

    CWnd* GetTargetWnd() const { return m_pTargetWnd; }
    const QString& GetTitle() const { return m_strTitle; }
    const std::vector<CKestrumWnd*>& Panels() const { return m_panels; }

    // ISidebarHost
    void SetRelayoutGuard(bool on) override { m_bRelayoutGuard = on ? 1 : 0; }

    int m_nBannerSrcX = 48;
    int m_nBannerSrcY = 81;
    int m_bBanner = 0;
    int m_bRelayoutGuard = 0;
    int m_bLayoutSuppressed = 0;
    QString m_strTitle;
    int m_nControlId = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnPaint() override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Moves the shown panels that are to stand lower, from the bottom up,
    // before any panel above them is laid out.
    void MovePanelsDownFirst(int panelWidth);
    // Measures the content and sets the scroll range.
    void MeasureAndSetRange();
    // Puts the controls that Tab reaches in the order the panels stand.
    void ChainTabStops();
    void ApplyScrollPos(int position);
    // The banner's shown size (the bitmap from the source corner on).
    CSize BannerSize() const;

    CWnd* m_pTargetWnd = nullptr;
    std::vector<CKestrumWnd*> m_panels;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    int m_nScrollPos = 0;
    int m_nScrollMax = 0;
};

// The bar shown when no tool window is current: the banner and three links.
class CKestrumLink;

class CNoneBar : public CBarBaseWnd {
    Q_OBJECT

public:
    CNoneBar();
    ~CNoneBar() override;
    void RegisterPanels() override {}
    CKestrumLink* GetLink(int i) const { return m_links[i].get(); }

    static const char* const kLinkCaptions[3];
    // The address of link 0 (home page), 1 (converters) or 2 (element databases).
    static QString LinkAddress(int index);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;
    void PlaceLinks();

    std::unique_ptr<CKestrumLink> m_links[3];
};

// The bar of a counter window without a timer: one counter options panel,
// which the settings pane hands in (the panel belongs to the timers).
class CNoTimerCounterBar : public CBarBaseWnd {
    Q_OBJECT

public:
    explicit CNoTimerCounterBar(std::unique_ptr<CKestrumWnd> optionsPanel);
    ~CNoTimerCounterBar() override;
    void RegisterPanels() override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

    std::unique_ptr<CKestrumWnd> m_pOptions;
};
