/*
 * Implements CView and CScrollView. A view joins its document's view list, sends commands it does
 * not handle on to the document, paints through OnPrepareDC then OnDraw, and tells its nearest MDI
 * child frame when it takes focus or is destroyed. CScrollView puts a canvas holding the child
 * windows inside a clipping viewport, with two Qt scroll bars beside it. Bar actions, the mouse
 * wheel and WM_ scroll messages all go through OnScroll and OnScrollBy, which clamp to
 * GetScrollLimit. ScrollToPosition then moves the canvas and SyncBars writes m_pos back to the
 * bars. Relayout must run after any change of size or scroll sizes.
 */
#include "platform/framework/DocView.h"

#include "platform/framework/Doc.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Print.h"
#include "platform/system/PlatformControls.h"

#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>

// ---------------------------------------------------------------- view

CView::CView() = default;

// Leaving the document's list here means the document never keeps this pointer after the view is
// gone.
CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// Returning early on the same document keeps AddView from listing the view twice; a new document
// only gets it after the old one has dropped it.
void CView::SetDocument(CDocument* doc)
{
    if (m_pDocument == doc)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = doc;
    if (doc)
        doc->AddView(this);
}

// Walks up the parent chain to the nearest MDI child frame; nullptr when the view is not inside
// one.
CMDIChildWnd* CView::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CMDIChildWnd*>(w))
            return f;
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0); }

void CView::OnUpdate(CView*, intptr_t) { Invalidate(TRUE); }

void CView::OnActivateView(bool, CView*, CView*) {}

void CView::OnDraw(CDC*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* info)
{
    // Without a known page count, print one page.
    if (info && info->GetMaxPage() == CPrintInfo::kUnknownPageCount)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

// OnPrepareDC comes first so an override such as CScrollView's can shift the origin before OnDraw
// draws.
void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// Only the frame's active view is cleared, so the frame keeps no pointer to a destroyed view.
void CView::OnDestroy()
{
    if (CMDIChildWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr);
}

// An lParam of zero is routed through RouteCommand; from a child control only BN_CLICKED is
// dispatched, to this view and then its document, and other notifications return FALSE.
BOOL CView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const unsigned id = LOWORD(wParam);
    if (lParam == 0)
        return RouteCommand(this, id) ? TRUE : FALSE;
    if (HIWORD(wParam) == BN_CLICKED)
        return OnCmdMsg(id, CmdCode::Command, nullptr) ? TRUE : FALSE;
    return FALSE;
}

void CView::OnSetFocus(CWnd*)
{
    if (CMDIChildWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
}

// The view's own handlers come first, then the document's; false when neither handles it or there
// is no document.
bool CView::OnCmdMsg(unsigned id, CmdCode code, CCmdUI* ui)
{
    if (CCmdTarget::OnCmdMsg(id, code, ui))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui);
}

// ---------------------------------------------------------------- scroll view

namespace {
// Thickness of each scroll bar in pixels, taken from the viewport's width or height when that bar
// is shown.
constexpr int kBar = 14;
// How long the view stays unscrolled before it is painted afresh: past the
// notches of one turn of the wheel.
constexpr int kScrollSettleMs = 300;
}

CScrollView::CScrollView() = default;
CScrollView::~CScrollView() = default;

int CScrollView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    m_viewport = new QWidget(this);
    m_viewport->setObjectName("ScrollViewport");
    m_canvas = new QWidget(m_viewport);
    m_canvas->setObjectName("ScrollCanvas");
    // Only the X server keeps moved pixels on its side (see RefreshAfterScroll).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_scrollSettle = new QTimer(this);
        m_scrollSettle->setSingleShot(true);
        m_scrollSettle->setInterval(kScrollSettleMs);
        QObject::connect(m_scrollSettle, &QTimer::timeout, this, [this] { RefreshAfterScroll(); });
    }
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        const bool vertical = bar == m_vbar;
        // The action becomes an SB_ code with 0xFF for the other direction, e.g. a vertical
        // line-down gives ScrollCode(0xFF, SB_LINEDOWN). A negative code has no SB_ counterpart
        // and is ignored.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
            if (m_syncing)
                return;
            const int actionCode = ScrollCodeFromSliderAction(action);
            if (actionCode < 0)
                return;
            const unsigned code = static_cast<unsigned>(actionCode);
            const unsigned pos = static_cast<unsigned>(bar->sliderPosition());
            OnScroll(vertical ? ScrollCode(0xff, code) : ScrollCode(code, 0xff), pos, true);
            // The bar shows what the view did, not what the bar computed.
            SyncBars();
        });
    }
    Relayout();
    return 0;
}

// Before OnCreate has made the canvas, children go on the view itself.
QWidget* CScrollView::ChildContainer() { return m_canvas ? m_canvas : static_cast<QWidget*>(this); }

// Negative totals become zero, and zero steps are derived. E.g. a total of 2000x1000 gives a page
// of 200x100 and a line of 20x10.
void CScrollView::SetScrollSizes(CSize total, CSize page, CSize line)
{
    m_total = CSize(std::max(0, total.cx), std::max(0, total.cy));
    m_page = CSize(page.cx > 0 ? page.cx : m_total.cx / 10, page.cy > 0 ? page.cy : m_total.cy / 10);
    m_line = CSize(line.cx > 0 ? line.cx : m_page.cx / 10, line.cy > 0 ? line.cy : m_page.cy / 10);
    Relayout();
}

void CScrollView::ShowDisabledScrollBars(bool show)
{
    m_showDisabled = show;
    Relayout();
}

// E.g. a canvas 1000 high in a viewport 300 high gives a vertical limit of 700; it is never below
// zero, and it is (0,0) before OnCreate.
CPoint CScrollView::GetScrollLimit() const
{
    if (!m_viewport)
        return CPoint(0, 0);
    return CPoint(std::max(0, static_cast<int>(m_total.cx) - m_viewport->width()),
                  std::max(0, static_cast<int>(m_total.cy) - m_viewport->height()));
}

void CScrollView::ScrollToPosition(CPoint pos)
{
    const CPoint limit = GetScrollLimit();
    pos.x = std::clamp(static_cast<int>(pos.x), 0, static_cast<int>(limit.x));
    pos.y = std::clamp(static_cast<int>(pos.y), 0, static_cast<int>(limit.y));
    // An unchanged position neither restarts the settle timer nor touches the bars.
    if (pos.x == m_pos.x && pos.y == m_pos.y)
        return;
    m_pos = pos;
    // The canvas is opaque: Qt moves what stays in view on the screen and
    // paints only what comes into it.
    if (m_canvas)
        m_canvas->move(-m_pos.x, -m_pos.y);
    // Restarting the single-shot timer on each scroll makes RefreshAfterScroll run once,
    // kScrollSettleMs after the last one.
    if (m_scrollSettle)
        m_scrollSettle->start();
    SyncBars();
}

namespace {
// Marks `area` of the widget and of every child in it for painting: a parent's
// update leaves out the children that paint all of their place.
void UpdateWithChildren(QWidget* widget, const QRect& area)
{
    widget->update(area);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && child->isVisible() && !child->isWindow() && child->geometry().intersects(area))
            UpdateWithChildren(child, area.intersected(child->geometry()).translated(-child->pos()));
    }
}
} // namespace

// The visible part of the canvas, in canvas coordinates: it starts at m_pos and has the viewport's
// size.
void CScrollView::RefreshAfterScroll()
{
    if (m_canvas && m_viewport)
        UpdateWithChildren(m_canvas, QRect(QPoint(m_pos.x, m_pos.y), m_viewport->size()));
}

// Each byte is stepped on its own, and step may go out of range (e.g. below zero); OnScrollBy
// clamps it. E.g. SB_PAGEDOWN vertically with y=100 and a page of 100 gives 200, while x stays
// put.
bool CScrollView::OnScroll(unsigned scrollCode, unsigned pos, bool doScroll)
{
    auto step = [&](unsigned code, int current, int page, int line, int limit) {
        switch (code) {
        case SB_LINEUP: return current - line;
        case SB_LINEDOWN: return current + line;
        case SB_PAGEUP: return current - page;
        case SB_PAGEDOWN: return current + page;
        case SB_TOP: return 0;
        case SB_BOTTOM: return limit;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: return static_cast<int>(pos);
        default: return current;
        }
    };
    const CPoint limit = GetScrollLimit();
    int x = m_pos.x, y = m_pos.y;
    if ((scrollCode & 0xff) != 0xff)
        x = step(scrollCode & 0xff, x, m_page.cx, m_line.cx, limit.x);
    if (((scrollCode >> 8) & 0xff) != 0xff)
        y = step((scrollCode >> 8) & 0xff, y, m_page.cy, m_line.cy, limit.y);
    return OnScrollBy(CSize(x - m_pos.x, y - m_pos.y), doScroll);
}

// Returns whether the clamped position differs, so doScroll=false only tests whether a scroll is
// possible.
bool CScrollView::OnScrollBy(CSize size, bool doScroll)
{
    const CPoint limit = GetScrollLimit();
    const int x = std::clamp(static_cast<int>(m_pos.x + size.cx), 0, static_cast<int>(limit.x));
    const int y = std::clamp(static_cast<int>(m_pos.y + size.cy), 0, static_cast<int>(limit.y));
    if (x == m_pos.x && y == m_pos.y)
        return false;
    if (doScroll)
        ScrollToPosition(CPoint(x, y));
    return true;
}

// Printing keeps the DC's origin; only screen painting is shifted by the scroll position.
void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (dc && !info)
        dc->SetViewportOrg(-m_pos.x, -m_pos.y);
    CView::OnPrepareDC(dc, info);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    Relayout();
}

// Scrolls three lines per WHEEL_DELTA (120): a delta of -120 gives +3 lines and 60 gives -1. The
// wheel scrolls vertically when the canvas is taller than the viewport, else horizontally.
BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    const int lines = -delta * 3 / WHEEL_DELTA;
    const bool vertical = m_total.cy > (m_viewport ? m_viewport->height() : 0);
    const CSize by = vertical ? CSize(0, lines * m_line.cy) : CSize(lines * m_line.cx, 0);
    return OnScrollBy(by, true) ? TRUE : FALSE;
}

void CScrollView::OnVScroll(UINT code, UINT pos, CWnd*) { OnScroll(ScrollCode(0xff, code), pos, true); }
void CScrollView::OnHScroll(UINT code, UINT pos, CWnd*) { OnScroll(ScrollCode(code, 0xff), pos, true); }

// E.g. a 500x400 view with a total of 490x1000 needs the vertical bar. The 486 pixels it leaves
// are narrower than 490, so the horizontal bar is needed too.
void CScrollView::Relayout()
{
    if (!m_viewport)
        return;
    const int w = width(), h = height();
    // Which bars are needed depends on the room the other one leaves.
    bool needH = m_total.cx > w, needV = m_total.cy > h;
    if (needH && !needV)
        needV = m_total.cy > h - kBar;
    if (needV && !needH)
        needH = m_total.cx > w - kBar;
    const bool showH = needH || m_showDisabled, showV = needV || m_showDisabled;
    const int vw = w - (showV ? kBar : 0), vh = h - (showH ? kBar : 0);
    m_viewport->setGeometry(0, 0, std::max(0, vw), std::max(0, vh));
    m_canvas->resize(std::max(static_cast<int>(m_total.cx), vw), std::max(static_cast<int>(m_total.cy), vh));
    m_hbar->setGeometry(0, vh, std::max(0, vw), kBar);
    m_vbar->setGeometry(vw, 0, kBar, std::max(0, vh));
    m_hbar->setVisible(showH);
    m_vbar->setVisible(showV);
    // Keep the position inside the new limits.
    const CPoint limit = GetScrollLimit();
    // A canvas that shrank or a view that grew can leave m_pos past the limit; the whole view is
    // repainted after pulling it back.
    const CPoint clamped(std::min(m_pos.x, limit.x), std::min(m_pos.y, limit.y));
    if (clamped.x != m_pos.x || clamped.y != m_pos.y) {
        m_pos = clamped;
        Invalidate(TRUE);
    }
    // Moved even when m_pos is unchanged, since the canvas was just resized.
    m_canvas->move(-m_pos.x, -m_pos.y);
    SyncBars();
}

namespace {
// A Qt scroll bar repaints whenever its steps are set, even to what they
// were: they are set only when they change.
void SetSteps(QScrollBar& bar, int page, int single)
{
    if (bar.pageStep() != page)
        bar.setPageStep(page);
    if (bar.singleStep() != single)
        bar.setSingleStep(single);
}
} // namespace

// m_syncing makes the bars' action handler ignore actions while the bars are rewritten; a bar is
// disabled when its limit is zero.
void CScrollView::SyncBars()
{
    if (!m_hbar)
        return;
    m_syncing = true;
    const CPoint limit = GetScrollLimit();
    m_hbar->setRange(0, limit.x);
    SetSteps(*m_hbar, std::max(1, static_cast<int>(m_page.cx)), std::max(1, static_cast<int>(m_line.cx)));
    m_hbar->setValue(m_pos.x);
    m_hbar->setEnabled(limit.x > 0);
    m_vbar->setRange(0, limit.y);
    SetSteps(*m_vbar, std::max(1, static_cast<int>(m_page.cy)), std::max(1, static_cast<int>(m_line.cy)));
    m_vbar->setValue(m_pos.y);
    m_vbar->setEnabled(limit.y > 0);
    m_syncing = false;
}
