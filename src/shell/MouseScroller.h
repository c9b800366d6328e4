#pragma once
// The middle-button auto-scroll marker: a small top-most tool window shown
// under the cursor while the window beneath scrolls by the cursor's distance
// and direction from the marker's centre. One per program, created hidden at
// start-up; the application's message filter posts it WM_START_AUTOSCROLL on
// a middle-button press and stops it on any key.
//
// User-interface thread only.
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/Wnd.h"

#include <QCursor>
#include <QImage>
#include <QPointer>

#include <array>

// A view that scrolls under the marker in its own way (the print preview,
// which scrolls only while zoomed in). Plain scroll views, settings bars and
// owner-drawn lists need not implement it.
class IAutoScrollView {
public:
    virtual ~IAutoScrollView() = default;
    // Moves the view by (dx, dy) pixels, within its scroll range.
    virtual void AutoScrollBy(int dx, int dy) = 0;
};

// Cursor resources of the scroller, by direction from the marker's centre.
enum : int {
    IDC_SCROLL_DOWN = 407,
    IDC_SCROLL_DOWNLEFT = 408,
    IDC_SCROLL_DOWNRIGHT = 409,
    IDC_SCROLL_LEFT = 410,
    IDC_SCROLL_RIGHT = 411,
    IDC_SCROLL_UP = 412,
    IDC_SCROLL_UPLEFT = 413,
    IDC_SCROLL_UPRIGHT = 414,
    IDC_SCROLL_STILL = 416,
};

// One tick's result for a cursor at (dx, dy) from the marker's centre: the
// cursor to show and the pixels to scroll on each axis.
struct AutoScrollStep {
    int cursor = IDC_SCROLL_STILL;
    int vx = 0;
    int vy = 0;
};
AutoScrollStep ComputeAutoScrollStep(int dx, int dy);
// Rows of pixels an owner-drawn list moves for a vertical speed vy: vy / 1.5
// truncated, at least one row in vy's direction.
int ListAutoScrollDistance(int vy);

class CMouseScroller : public CWnd {
    Q_OBJECT

public:
    static constexpr UINT_PTR kTimerId = 5555;
    static constexpr UINT kTickMs = 20;
    static constexpr int kMarkerSize = 28;
    static constexpr int kWindowSize = 32;
    static constexpr int kMarkerBitmap = 406;

    CMouseScroller();
    ~CMouseScroller() override;

    // The hidden top-most tool window, 32 x 32 pixels, without parent or caption.
    BOOL CreateScroller();

    // The first window at or above the one under the screen point that
    // answers WM_QUERY_AUTOSCROLL with non-zero; nullptr when none does.
    static CWnd* FindTarget(CPoint screenPoint);
    // Shows the marker centred on (x, y), captures the mouse and starts the tick.
    void Start(CWnd* target, int x, int y);
    void Stop();

    CWnd* GetTarget() const { return m_target.data(); }
    bool IsScrolling() const { return !isHidden(); }
    // The resource number of the cursor shown now (416 when still).
    int GetCursorId() const { return m_nCursor; }
    // Images drawn in code: the marker (28 x 28, alpha 0 outside its shape)
    // and the cursor of a resource number.
    static QImage MarkerImage();
    static QImage CursorImage(int cursorId);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Tick();
    void ShowCursorOf(int cursorId);
    void ScrollTarget(int vx, int vy);

    QPointer<CWnd> m_target;
    bool m_bTimer = false;
    int m_nCursor = IDC_SCROLL_STILL;
    QImage m_bitmap;
    QRegion m_region;
    std::array<QCursor, 9> m_cursors;
};
