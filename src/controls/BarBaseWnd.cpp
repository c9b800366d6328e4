/*
 * Provides a side bar that stacks registered panels top to bottom, kGap apart, in a window with
 * its own vertical scroll bar and an optional banner image. OnSize and panel layout changes go
 * through RecalcLayout, which sends WM_BAR_RECALC_LAYOUT. That message measures the content with
 * MeasureAndSetRange, which lays out the panels, shows or hides the scroll bar and sets its range,
 * and does it again if the bar changed the width. Scrolling shifts every child by the change in
 * position. Help requests are answered for the target window until that window reports closing.
 * CNoneBar adds three centred links under the banner, and CNoTimerCounterBar hosts a single
 * options panel.
 */
#include "controls/BarBaseWnd.h"

#include "core/ProductLinks.h"

#include "controls/KestrumLink.h"
#include "controls/KestrumWnd.h"
#include "foundation/KestrumMessages.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/HelpTopics.h"
#include "platform/system/PlatformControls.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

// Used both to size the scroll bar and to place it against the right edge.
constexpr int kScrollBarWidth = 17;

} // namespace

CBarBaseWnd::CBarBaseWnd() = default;
CBarBaseWnd::~CBarBaseWnd() = default;

// The target supplies the help id and is dropped when WM_SHEETWND_CLOSED names it.
void CBarBaseWnd::SetTargetWnd(CWnd* target) { m_pTargetWnd = target; }

void CBarBaseWnd::OnShown() {}

// The id is kept in m_nControlId before creation, so it is already set when OnCreate runs.
BOOL CBarBaseWnd::Create(const CRect& rect, CWnd* parent, int id)
{
    m_nControlId = id;
    return CWnd::Create(QString(), WS_CHILD, rect, parent, static_cast<UINT>(id));
}

int CBarBaseWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // WS_CLIPCHILDREN is removed from the style.
    ModifyStyle(WS_CLIPCHILDREN, 0);
    // The background and banner are painted over the whole window at once.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScrollBar = std::make_unique<CScrollBar>();
    // The bar is created without WS_VISIBLE and disabled. MeasureAndSetRange shows it only when
    // the content is taller than the window.
    m_pScrollBar->Create(WS_CHILD | SBS_VERT, CRect(0, 0, kScrollBarWidth, 40), this, kScrollBarId);
    m_pScrollBar->EnableWindow(FALSE);
    // Panels are registered before any layout, so the first size event finds them in m_panels.
    RegisterPanels();
    // OnDestroy removes this subscription.
    ControlHost().SubscribeAppEvent(this, 0);
    return 0;
}

void CBarBaseWnd::OnDestroy()
{
    ControlHost().UnsubscribeAppEvent(this, 0);
    CWnd::OnDestroy();
}

bool CBarBaseWnd::IsScrollBarShown() const
{
    return m_pScrollBar && m_pScrollBar->IsWindow() && !m_pScrollBar->isHidden();
}

// The client area less the scroll bar when it is shown, never narrower than zero. For example, a
// window 200 wide with a 17-pixel bar gives 183.
CRect CBarBaseWnd::GetBarClientRect() const
{
    CRect r = GetClientRect();
    if (IsScrollBarShown())
        r.right = std::max(r.left, r.right - m_pScrollBar->GetClientRect().Width());
    return r;
}

void CBarBaseWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The scroll bar runs down the full right edge, kScrollBarWidth wide.
    if (m_pScrollBar && m_pScrollBar->IsWindow())
        m_pScrollBar->MoveWindow(cx - kScrollBarWidth, 0, kScrollBarWidth, cy, TRUE);
    RecalcLayout();
}

void CBarBaseWnd::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // Only a bar with a title renames its parent when shown.
    if (show && !m_strTitle.isEmpty()) {
        if (CWnd* parent = GetParent())
            parent->SetWindowText(m_strTitle);
    }
}

void CBarBaseWnd::RecalcLayout()
{
    // A layout pass can cause WM_PANEL_LAYOUT_CHANGED, which calls back in here; the guard makes
    // that nested call do nothing.
    if (m_bRelayoutGuard)
        return;
    m_bRelayoutGuard = 1;
    const int width = GetBarClientRect().Width();
    SendMessage(WM_BAR_RECALC_LAYOUT, 0, 0);
    // A second pass runs if the first brought or removed the scroll bar and so changed the width
    // available to the panels.
    if (GetBarClientRect().Width() != width)
        SendMessage(WM_BAR_RECALC_LAYOUT, 0, 0);
    m_bRelayoutGuard = 0;
    ChainTabStops();
    Invalidate(TRUE);
}

void CBarBaseWnd::ChainTabStops()
{
    // The panels and their rows are made in an order of their own (a counter's
    // options panel last, a step row when it is added): the keyboard goes
    // through the panels as they stand, top to bottom, each panel's controls
    // in the order they were made. One walk of the window's focus chain
    // (which holds every tool window of the sheet too) puts each stop of the
    // bar in its panel's list.
    QWidget* top = window();
    // One list of focus stops per registered panel, in the order of m_panels.
    std::vector<std::vector<QWidget*>> byPanel(m_panels.size());
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        // A stop must take Tab focus, have no focus proxy and lie inside this bar.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !isAncestorOf(w))
            continue;
        // Each stop goes to the first registered panel that contains it. Stops in no registered
        // panel are left where they are.
        for (size_t p = 0; p < m_panels.size(); ++p)
            if (m_panels[p] && m_panels[p]->IsWindow() && m_panels[p]->isAncestorOf(w)) {
                byPanel[p].push_back(w);
                break;
            }
    }
    std::vector<QWidget*> stops;
    for (const std::vector<QWidget*>& panel : byPanel)
        stops.insert(stops.end(), panel.begin(), panel.end());
    // Only links that differ are changed, so an order that is already right is not touched.
    for (size_t i = 1; i < stops.size(); ++i)
        if (stops[i - 1]->nextInFocusChain() != stops[i])
            QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void CBarBaseWnd::LayoutPanels(int width, int /*height*/)
{
    if (m_bLayoutSuppressed)
        return;
    // Panels get the bar width less kGap on each side.
    const int panelWidth = width - 2 * kGap;
    MovePanelsDownFirst(panelWidth);
    // Positions are offset by the scroll position, so scrolled content starts above the top edge.
    int y = kGap - m_nScrollPos;
    for (CKestrumWnd* panel : m_panels) {
        if (!panel || !panel->IsWindow())
            continue;
        panel->Layout(panelWidth);
        // A panel not shown in the bar is hidden and shrunk to nothing, so MeasureAndSetRange and
        // focus movement pass over it.
        if (!panel->m_bShownInBar) {
            // Takes no room.
            panel->ShowWindow(SW_HIDE);
            panel->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        // SW_SHOWNA shows the panel without activating it.
        panel->ShowWindow(SW_SHOWNA);
        const CRect r = panel->GetWindowRect();
        // A resized panel is repainted whole; a moved one keeps its pixels,
        // which move with it.
        panel->SetWindowPos(nullptr, kGap, y, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        y += r.Height() + kGap;
    }
}

void CBarBaseWnd::MovePanelsDownFirst(int panelWidth)
{
    // Where the panels will stand, as far as the panels above can tell their
    // heights before they are laid out.
    std::vector<std::pair<CKestrumWnd*, int>> tops;
    int y = kGap - m_nScrollPos;
    for (CKestrumWnd* panel : m_panels) {
        if (!panel || !panel->IsWindow() || !panel->m_bShownInBar)
            continue;
        tops.emplace_back(panel, y);
        const int height = panel->HeightForWidth(panelWidth);
        // A negative height stops the walk: the panel is still moved, but the panels below it wait
        // for LayoutPanels.
        if (height < 0)
            break;
        y += height + kGap;
    }
    // The lowest first, each before the panel above grows into its place: a
    // panel whose pixels are covered or to be painted anew cannot take them along.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (it->second > it->first->y())
            it->first->SetWindowPos(nullptr, kGap, it->second, 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void CBarBaseWnd::MeasureAndSetRange()
{
    // Extents are taken in unscrolled coordinates by adding m_nScrollPos back to each child's
    // position.
    const CRect client = GetBarClientRect();
    LayoutPanels(client.Width(), client.Height());
    int bottom = kGap;
    int top = kGap;
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child == m_pScrollBar.get())
            continue;
        // Registered panels that are not shown in the bar are not counted, even though they still
        // exist as children.
        if (auto* panel = dynamic_cast<CKestrumWnd*>(child);
            panel && std::find(m_panels.begin(), m_panels.end(), panel) != m_panels.end() && !panel->m_bShownInBar)
            continue;
        CRect r = child->GetWindowRect();
        ScreenToClient(&r);
        bottom = std::max(bottom, r.bottom + m_nScrollPos);
        top = std::min(top, r.top + m_nScrollPos);
    }
    if (client.Height() < bottom - top + kGap) {
        // The range lets the lowest content end kGap above the bottom edge. For example, content
        // ending at 500 in a 300-high client gives a maximum of 200 plus kGap.
        m_nScrollMax = bottom - client.Height() + kGap;
        m_pScrollBar->SetScrollRange(0, m_nScrollMax, TRUE);
        m_pScrollBar->EnableWindow(TRUE);
        m_pScrollBar->ShowScrollBar(TRUE);
        // The content got shorter than the current position, so the position is pulled back to the
        // new maximum and the panels are laid out again there.
        if (m_nScrollPos > m_nScrollMax) {
            ApplyScrollPos(m_nScrollMax);
            const CRect now = GetBarClientRect();
            LayoutPanels(now.Width(), now.Height());
        }
    } else {
        // Everything fits: position and range return to zero, and the bar is disabled and hidden.
        m_nScrollMax = 0;
        m_nScrollPos = 0;
        m_pScrollBar->SetScrollRange(0, 0, TRUE);
        m_pScrollBar->SetScrollPos(0, TRUE);
        m_pScrollBar->EnableWindow(FALSE);
        m_pScrollBar->ShowScrollBar(FALSE);
    }
}

// Sets the position without moving the children (the caller lays them out).
void CBarBaseWnd::ApplyScrollPos(int position)
{
    m_nScrollPos = position;
    m_pScrollBar->SetScrollPos(position, TRUE);
}

void CBarBaseWnd::ScrollTo(int position)
{
    // The position is kept between 0 and m_nScrollMax, and an unchanged position does nothing.
    position = std::clamp(position, 0, m_nScrollMax);
    const int delta = position - m_nScrollPos;
    if (delta == 0)
        return;
    ApplyScrollPos(position);
    // The contents move by the difference.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (child == m_pScrollBar.get())
            continue;
        CRect r = child->GetWindowRect();
        ScreenToClient(&r);
        // Every child except the scroll bar moves by the difference. For example, going from 50 to
        // 80 moves each child up 30 pixels.
        child->SetWindowPos(nullptr, r.left, r.top - delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate(FALSE);
}

void CBarBaseWnd::ScrollBy(int pixels) { ScrollTo(m_nScrollPos + pixels); }

void CBarBaseWnd::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    switch (code) {
    // Arrow steps move 10 pixels and page steps 80. Thumb messages give an absolute position.
    case SB_LINEUP: ScrollBy(-10); break;
    case SB_LINEDOWN: ScrollBy(10); break;
    case SB_PAGEUP: ScrollBy(-80); break;
    case SB_PAGEDOWN: ScrollBy(80); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(static_cast<int>(pos)); break;
    default: break;
    }
    CWnd::OnVScroll(code, pos, scrollBar);
}

CSize CBarBaseWnd::BannerSize() const
{
    // The banner is the part of the side-bar image from the source offset to its bottom right
    // corner; either side is 0 if the offset is past the image.
    const int w = std::max(0, g_bmpSideBar.width() - m_nBannerSrcX);
    const int h = std::max(0, g_bmpSideBar.height() - m_nBannerSrcY);
    return CSize(w, h);
}

void CBarBaseWnd::OnPaint()
{
    // Two opaque layers straight onto the widget's own buffer: no second
    // buffer, and the banner's part of the picture drawn without a copy.
    CPaintDC dc(this);
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, KitColour(56));
    // The banner scrolls with the content because its top is drawn at minus the scroll position.
    if (m_bBanner && !g_bmpSideBar.isNull()) {
        const CSize size = BannerSize();
        if (QPainter* painter = dc.GetPainter())
            painter->drawImage(QPoint(0, -m_nScrollPos), g_bmpSideBar,
                               QRect(m_nBannerSrcX, m_nBannerSrcY, size.cx, size.cy));
    }
}

LRESULT CBarBaseWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Erasing is skipped: OnPaint fills the whole client itself.
    case WM_ERASEBKGND: return 1;
    case WM_PANEL_LAYOUT_CHANGED: RecalcLayout(); return 0;
    case WM_BAR_RECALC_LAYOUT: {
        // A panel or list that grew or shrank may bring the scroll bar or take
        // it away: the panels then take the width that is left beside it.
        const int width = GetBarClientRect().Width();
        MeasureAndSetRange();
        if (GetBarClientRect().Width() != width)
            MeasureAndSetRange();
        return 0;
    }
    case WM_SCROLL_INTO_VIEW: {
        CWnd* child = CWnd::FromHandle(LParamToHandle(lParam));
        if (!child)
            return 0;
        CRect r = child->GetWindowRect();
        ScreenToClient(&r);
        // The child's top and bottom in unscrolled coordinates. It is scrolled to the top edge if
        // it lies above, or its bottom is scrolled to the bottom edge if it lies below. For
        // example, a child ending at 350 in a 300-high view at position 0 gives ScrollTo(50).
        const int top = r.top + m_nScrollPos;
        const int bottom = r.bottom + m_nScrollPos;
        const int height = GetBarClientRect().Height();
        if (top < m_nScrollPos)
            ScrollTo(top);
        else if (bottom > m_nScrollPos + height)
            ScrollTo(bottom - height);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        CPoint local = pt;
        ScreenToClient(&local);
        QWidget* under = childAt(local.ToQPoint());
        // The direct child under the point.
        while (under && under->parentWidget() != this)
            under = under->parentWidget();
        // The direct child under the pointer may take the wheel first. A non-zero reply means it
        // used it and the bar does not scroll.
        if (CWnd* child = CWnd::FromWidget(under); child && child != this && child != m_pScrollBar.get()) {
            if (child->SendMessage(WM_FORWARD_MOUSEWHEEL, wParam, lParam))
                return 0;
        }
        const int lines = QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : 1;
        // Ten pixels per line the system would scroll. For example, one notch of 120 with 3 lines
        // gives 120 * 3 * -10 / 120 = -30, so the content moves 30 pixels toward the top.
        ScrollBy(GET_WHEEL_DELTA_WPARAM(wParam) * lines * -10 / WHEEL_DELTA);
        return Default();
    }
    // Always answers 1.
    case WM_QUERY_AUTOSCROLL: return 1;
    case WM_SHEETWND_CLOSED:
        // lParam: the closing window itself (compared, never used).
        if (m_pTargetWnd && reinterpret_cast<CWnd*>(lParam) == m_pTargetWnd)
            m_pTargetWnd = nullptr;
        return 0;
    case WM_COMMANDHELP:
        // Both help messages use the target's help id with the same offset, so the hit test and
        // the topic shown agree. Without a help target they return 0.
        if (auto* target = dynamic_cast<IHelpTarget*>(m_pTargetWnd)) {
            HelpTopics::ShowTopic(static_cast<uint32_t>(target->GetHelpId() + 0x10000));
            return 1;
        }
        return 0;
    case WM_HELPHITTEST:
        if (auto* target = dynamic_cast<IHelpTarget*>(m_pTargetWnd))
            return target->GetHelpId() + 0x10000;
        return 0;
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

// --- CNoneBar ------------------------------------------------------------------------------

const char* const CNoneBar::kLinkCaptions[3] = {
    "Halvoren Rovidizozo on the web",
    "Download Converters",
    "Download Elements Databases",
};
QString CNoneBar::LinkAddress(int index)
{
    // Index 0 and any index outside 1 to 2 give the home address. Indexes 1 and 2 give the
    // download address followed by "/" and their kind.
    static const char* const kinds[3] = {nullptr, "converter", "elements"};
    if (index <= 0 || index >= 3)
        return QString::fromLatin1(KESTRUM_HOME_URL);
    return QString::fromLatin1(KESTRUM_DOWNLOAD_URL) + QLatin1Char('/') + QLatin1String(kinds[index]);
}

CNoneBar::CNoneBar()
{
    m_strTitle = QStringLiteral("Halvoren Kestrum");
    // This bar paints the banner, and PlaceLinks puts the links below it.
    m_bBanner = 1;
}

CNoneBar::~CNoneBar() = default;

int CNoneBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    for (int i = 0; i < 3; ++i) {
        m_links[i] = std::make_unique<CKestrumLink>();
        // The three links get the same colours, and each gets its caption and address at the same
        // index.
        m_links[i]->m_crBackground = KitColour(35);
        m_links[i]->m_crText = KitColour(12);
        m_links[i]->Create(QString::fromUtf8(kLinkCaptions[i]), LinkAddress(i), this, FALSE);
    }
    return 0;
}

void CNoneBar::PlaceLinks()
{
    const CRect client = GetBarClientRect();
    const CSize banner = BannerSize();
    // The links start 10 pixels under the banner and move with the scroll position.
    int top = banner.cy + 10 - m_nScrollPos;
    // The right edge is the nearer of 10 pixels inside the client and 40 pixels inside the banner
    // width.
    const int right = std::min(client.Width() - 10, banner.cx - 40);
    for (auto& link : m_links) {
        if (!link || !link->IsWindow())
            continue;
        CRect r(10, top, right, top + 30);
        link->PlaceCentred(&r);
        // Each link is centred in a 30-pixel band, and the next band starts 5 pixels below where
        // that link ended up.
        top = r.bottom + 5;
    }
}

void CNoneBar::OnSize(UINT type, int cx, int cy)
{
    CBarBaseWnd::OnSize(type, cx, cy);
    // The links are placed after the base has moved the scroll bar and relaid the panels, so the
    // client width is current.
    PlaceLinks();
}

void CNoneBar::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    CBarBaseWnd::OnVScroll(code, pos, scrollBar);
    // The whole window is invalidated, erased and painted at once after the base handler has
    // scrolled.
    RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// --- CNoTimerCounterBar -------------------------------------------------------------------------

CNoTimerCounterBar::CNoTimerCounterBar(std::unique_ptr<CKestrumWnd> optionsPanel) : m_pOptions(std::move(optionsPanel))
{
}

CNoTimerCounterBar::~CNoTimerCounterBar()
{
    // The options window is destroyed here, before the member that owns it is released.
    if (m_pOptions && m_pOptions->IsWindow())
        m_pOptions->DestroyWindow();
}

void CNoTimerCounterBar::RegisterPanels()
{
    // Runs from the base OnCreate before the options window exists. The panel is listed before
    // creation, and the layout skips it until it is a window.
    if (m_pOptions)
        m_panels.push_back(m_pOptions.get());
}

int CNoTimerCounterBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CBarBaseWnd::OnCreate(cs) == -1)
        return -1;
    // The options panel is created as a visible, bordered child with id 1.
    if (m_pOptions)
        m_pOptions->Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 100), this, 1);
    return 0;
}
