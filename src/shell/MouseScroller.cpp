/*
 * Runs auto-scrolling. A WM_START_AUTOSCROLL message finds the first window under the point, or
 * one of its parents, that accepts WM_QUERY_AUTOSCROLL. It then shows a round topmost marker
 * centred on that point, captures the mouse and starts a timer. Each tick takes the cursor's
 * offset from the marker's centre, and ComputeAutoScrollStep turns it into a direction cursor and
 * a step, which ScrollTarget applies in the way the target's kind needs. A button press, a key,
 * losing focus or capture, or the marker being hidden ends the run through Stop, which restores
 * the arrow cursor and hides the window.
 */
#include "shell/MouseScroller.h"

#include "controls/BarBaseWnd.h"
#include "controls/KestrumListCtrl.h"
#include "platform/framework/DocView.h"
#include "platform/drawing/Gdi.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The eight direction cursors and then the still one; a cursor's index here is also its slot in
// m_cursors.
constexpr int kCursorIds[9] = {IDC_SCROLL_DOWN,   IDC_SCROLL_DOWNLEFT, IDC_SCROLL_DOWNRIGHT,
                               IDC_SCROLL_LEFT,   IDC_SCROLL_RIGHT,    IDC_SCROLL_UP,
                               IDC_SCROLL_UPLEFT, IDC_SCROLL_UPRIGHT,  IDC_SCROLL_STILL};

// An id not in the table gets slot 8, the still cursor's.
int CursorIndex(int cursorId)
{
    for (int i = 0; i < 9; ++i)
        if (kCursorIds[i] == cursorId)
            return i;
    return 8;
}

// A filled triangle pointing from `centre` along the unit direction (ux, uy),
// its tip `reach` pixels away.
void DrawArrowHead(QPainter& p, QPointF centre, double ux, double uy, double reach, double length, double halfWidth)
{
    // The base lies `length` pixels back from the tip, and `side` is the direction turned a
    // quarter turn and scaled to halfWidth. For example, centre (16,16), direction (0,-1), reach
    // 11, length 5 and halfWidth 4 give tip (16,5) and base corners (12,10) and (20,10).
    const QPointF tip = centre + QPointF(ux, uy) * reach;
    const QPointF base = centre + QPointF(ux, uy) * (reach - length);
    const QPointF side(-uy * halfWidth, ux * halfWidth);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(base + side);
    path.lineTo(base - side);
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

AutoScrollStep ComputeAutoScrollStep(int dx, int dy)
{
    AutoScrollStep step;
    // Inside a radius of 16 pixels (squared distance below 256) the default step is returned and
    // nothing scrolls.
    if (dx * dx + dy * dy < 256)
        return step;
    // The speed is a tenth of the offset, truncated toward zero: offset (25,7) gives vx 2 and vy
    // 0.
    int vx = dx / 10;
    int vy = dy / 10;
    if (vx == 0 && vy == 0)
        return step;
    // Sectors of pi/4 around the eight directions, y growing downwards; a
    // boundary belongs to the first sector in this order.
    constexpr double pi = std::numbers::pi;
    // With y growing downwards, angle 0 points right and pi/2 points down. Offset (30,20) gives
    // about 0.59 rad, which lies between e (about 0.39) and 3e (about 1.18), so the step is
    // down-right with vx 3 and vy 2.
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    const double e = pi / 8;
    // In the four straight sectors the other component is zeroed, so scrolling runs along one axis
    // only: offset (40,10) gives about 0.24 rad, so the step is right with vx 4 and vy 0.
    if (a >= -e && a <= e) {
        step.cursor = IDC_SCROLL_RIGHT;
        vy = 0;
    } else if (a >= e && a <= 3 * e) {
        step.cursor = IDC_SCROLL_DOWNRIGHT;
    } else if (a >= 3 * e && a <= 5 * e) {
        step.cursor = IDC_SCROLL_DOWN;
        vx = 0;
    } else if (a >= 5 * e && a <= 7 * e) {
        step.cursor = IDC_SCROLL_DOWNLEFT;
    } else if (a >= 7 * e || a <= -7 * e) {
        step.cursor = IDC_SCROLL_LEFT;
        vy = 0;
    } else if (a >= -7 * e && a <= -5 * e) {
        step.cursor = IDC_SCROLL_UPLEFT;
    } else if (a >= -5 * e && a <= -3 * e) {
        step.cursor = IDC_SCROLL_UP;
        vx = 0;
    } else {
        // What is left, the angles between -3e and -e, points up-right.
        step.cursor = IDC_SCROLL_UPRIGHT;
    }
    step.vx = vx;
    step.vy = vy;
    return step;
}

int ListAutoScrollDistance(int vy)
{
    // Lists move about two thirds of the vertical step, truncated: vy 5 gives 3. A nonzero step
    // that truncates to 0, such as vy 1, still moves 1 in its own direction.
    const int n = static_cast<int>(vy / 1.5);
    if (n == 0 && vy != 0)
        return vy > 0 ? 1 : -1;
    return n;
}

// --- Images ---------------------------------------------------------------------------------

QImage CMouseScroller::MarkerImage()
{
    QImage img(kMarkerSize, kMarkerSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // No antialiasing: every pixel is either inside the shape or fully clear.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(248, 248, 248));
    // The rectangle is one pixel short of the image on each axis, so the outline stays inside it.
    p.drawEllipse(QRect(0, 0, kMarkerSize - 1, kMarkerSize - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 48));
    const QPointF c(kMarkerSize / 2.0, kMarkerSize / 2.0);
    // Four arrowheads point up, down, left and right, each with its tip 11 pixels from the centre;
    // the centre dot is drawn last.
    DrawArrowHead(p, c, 0, -1, 11, 5, 4);
    DrawArrowHead(p, c, 0, 1, 11, 5, 4);
    DrawArrowHead(p, c, -1, 0, 11, 5, 4);
    DrawArrowHead(p, c, 1, 0, 11, 5, 4);
    p.drawEllipse(c, 2.0, 2.0);
    return img;
}

QImage CMouseScroller::CursorImage(int cursorId)
{
    // The cursor is 32 by 32 with a dot in the middle; ShowCursorOf puts its hotspot at (16,16),
    // the centre.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    const QPointF c(16, 16);
    p.drawEllipse(c, 3.0, 3.0);
    const double d = std::numbers::sqrt2 / 2;
    struct Dir {
        int id;
        double ux, uy;
    };
    const Dir dirs[8] = {{IDC_SCROLL_DOWN, 0, 1},     {IDC_SCROLL_DOWNLEFT, -d, d}, {IDC_SCROLL_DOWNRIGHT, d, d},
                         {IDC_SCROLL_LEFT, -1, 0},    {IDC_SCROLL_RIGHT, 1, 0},     {IDC_SCROLL_UP, 0, -1},
                         {IDC_SCROLL_UPLEFT, -d, -d}, {IDC_SCROLL_UPRIGHT, d, -d}};
    for (const Dir& dir : dirs) {
        const bool still = cursorId == IDC_SCROLL_STILL;
        const bool straight = dir.ux == 0 || dir.uy == 0;
        // The still cursor shows the four straight arrows, and a direction cursor shows only its
        // own arrow. An id matching no entry shows only the dot.
        if ((still && straight) || dir.id == cursorId)
            DrawArrowHead(p, c, dir.ux, dir.uy, 15, 7, 5);
    }
    return img;
}

// --- Window ---------------------------------------------------------------------------------

CMouseScroller::CMouseScroller() = default;

CMouseScroller::~CMouseScroller()
{
    if (IsWindow())
        DestroyWindow();
}

BOOL CMouseScroller::CreateScroller()
{
    // The window starts at kWindowSize; Start later resizes it to kMarkerSize around the point.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, QStringLiteral("KestrumScroller"), WS_POPUP,
                  CRect(0, 0, kWindowSize, kWindowSize), nullptr))
        return FALSE;
    // Clicks never activate it.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    return TRUE;
}

int CMouseScroller::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_bitmap = MarkerImage();
    // The window takes the marker's shape: its rectangle less the clear pixels.
    m_region = QRegion(0, 0, m_bitmap.width(), m_bitmap.height());
    // Each row's runs of fully clear pixels are subtracted one strip at a time. For example, a row
    // clear from x 0 to 5 removes a strip 6 pixels wide and 1 high at x 0.
    for (int y = 0; y < m_bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(m_bitmap.constScanLine(y));
        for (int x = 0; x < m_bitmap.width();) {
            if (qAlpha(row[x]) != 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m_bitmap.width() && qAlpha(row[end]) == 0)
                ++end;
            m_region -= QRegion(x, y, end - x, 1);
            x = end;
        }
    }
    setMask(m_region);
    return 0;
}

void CMouseScroller::OnPaint()
{
    CPaintDC dc(this);
    dc.DrawImage(0, 0, m_bitmap);
}

CWnd* CMouseScroller::FindTarget(CPoint screenPoint)
{
    // The search walks from the window under the point up through its parents, and the first one
    // that answers nonzero becomes the target; it gives null when none answers.
    for (CWnd* w = CWnd::WindowFromPoint(screenPoint); w; w = w->GetParent())
        if (w->SendMessage(WM_QUERY_AUTOSCROLL, 0, 0))
            return w;
    return nullptr;
}

void CMouseScroller::Start(CWnd* target, int x, int y)
{
    m_target = target;
    SetWindowPos(wndTopMost, x - kMarkerSize / 2, y - kMarkerSize / 2, kMarkerSize, kMarkerSize,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // A timer left from an earlier run is killed first, so only one runs at a time.
    if (m_bTimer) {
        KillTimer(kTimerId);
        m_bTimer = false;
    }
    SetCapture();
    // m_bTimer records whether the timer was actually set; Stop and OnCaptureChanged read it.
    m_bTimer = SetTimer(kTimerId, kTickMs) != 0;
}

void CMouseScroller::Stop()
{
    if (m_bTimer) {
        KillTimer(kTimerId);
        m_bTimer = false;
    }
    if (GetCapture() == this)
        ReleaseCapture();
    m_nCursor = IDC_SCROLL_STILL;
    // The scroller's cursor goes back to the arrow, so the next ShowCursorOf sets a bitmap cursor
    // again even for the same id.
    setCursor(Qt::ArrowCursor);
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowWindow(SW_HIDE);
    m_target = nullptr;
}

void CMouseScroller::ShowCursorOf(int cursorId)
{
    // It returns early only when the same id is already shown as a bitmap cursor.
    if (cursorId == m_nCursor && cursor().shape() == Qt::BitmapCursor)
        return;
    m_nCursor = cursorId;
    // Each direction's cursor is drawn the first time it is shown.
    const int index = CursorIndex(cursorId);
    QCursor& shown = m_cursors[size_t(index)];
    if (shown.shape() != Qt::BitmapCursor)
        shown = QCursor(QPixmap::fromImage(CursorImage(kCursorIds[index])), 16, 16);
    setCursor(shown);
}

void CMouseScroller::OnTimer(UINT_PTR id)
{
    if (id == kTimerId)
        Tick();
    else
        CWnd::OnTimer(id);
}

void CMouseScroller::Tick()
{
    // A marker hidden by other means ends the run at the next tick.
    if (isHidden()) {
        Stop();
        return;
    }
    CWnd* target = m_target.data();
    // If the target is gone or no longer a window, the tick does nothing, but the timer keeps
    // running.
    if (!target || !target->IsWindow())
        return;
    CPoint cursorPos;
    GetCursorPos(&cursorPos);
    const CRect r = GetWindowRect();
    // This is the offset from the marker's centre. For a 32-pixel window at (100,100) with the
    // cursor at (150,116), dx is 150-100-16+1 = 35 and dy is 116-16-100+1 = 1, which gives a
    // rightward step of 3.
    const int dy = cursorPos.y - r.Height() / 2 - r.top + 1;
    const int dx = cursorPos.x - r.left - r.Width() / 2 + 1;
    const AutoScrollStep step = ComputeAutoScrollStep(dx, dy);
    ShowCursorOf(step.cursor);
    if (step.vx != 0 || step.vy != 0)
        ScrollTarget(step.vx, step.vy);
}

void CMouseScroller::ScrollTarget(int vx, int vy)
{
    CWnd* target = m_target.data();
    // The kinds are tried in this order: the target's own interface, then a scroll view, a bar and
    // a list. A target of any other kind is not scrolled.
    if (auto* own = dynamic_cast<IAutoScrollView*>(target)) {
        own->AutoScrollBy(vx, vy);
    } else if (auto* view = qobject_cast<CScrollView*>(target)) {
        const CPoint pos = view->GetScrollPosition();
        const CSize total = view->GetTotalSize();
        // Each axis is clamped to the range 0 to the total size, and a negative total counts as 0.
        const CPoint to(std::clamp(static_cast<int>(pos.x) + vx, 0, std::max(0, static_cast<int>(total.cx))),
                        std::clamp(static_cast<int>(pos.y) + vy, 0, std::max(0, static_cast<int>(total.cy))));
        view->ScrollToPosition(to);
    } else if (auto* bar = qobject_cast<CBarBaseWnd*>(target)) {
        // Bars take only the vertical step.
        bar->ScrollBy(vy);
    } else if (auto* list = qobject_cast<CKestrumListCtrl*>(target)) {
        // Lists ignore vx. A distance of 0, which only vy 0 gives, skips the call.
        if (const int n = ListAutoScrollDistance(vy))
            list->ScrollBy(n, 0);
    }
}

// A press of any mouse button on the marker ends the run.
void CMouseScroller::OnLButtonDown(UINT, CPoint) { Stop(); }
void CMouseScroller::OnMButtonDown(UINT, CPoint) { Stop(); }
void CMouseScroller::OnRButtonDown(UINT, CPoint) { Stop(); }

void CMouseScroller::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    Stop();
}

void CMouseScroller::OnCaptureChanged(CWnd* newCapture)
{
    CWnd::OnCaptureChanged(newCapture);
    // Losing the capture while scrolling, or while the timer runs, ends the run.
    if (IsScrolling() || m_bTimer)
        Stop();
}

BOOL CMouseScroller::PreTranslateMessage(MSG* msg)
{
    // A key press ends the run, and the message still goes on to normal handling.
    if (msg->message == WM_KEYDOWN)
        Stop();
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CMouseScroller::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_START_AUTOSCROLL) {
        // A start that arrives while a run is going is ignored. lParam carries the screen point as
        // signed x and y.
        if (IsScrolling())
            return 0;
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (CWnd* target = FindTarget(pt))
            Start(target, pt.x, pt.y);
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
