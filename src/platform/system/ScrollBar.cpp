/*
 * Wraps a QScrollBar whose shown values always come from the SCROLLINFO copy m_info. Apply pushes
 * that copy into the bar with m_applying set, so OnAction ignores slider actions raised meanwhile.
 * User actions go to the parent as WM_VSCROLL or WM_HSCROLL through Notify, and the thumb is then
 * put back at m_info.nPos until the parent sets a new position.
 */
#include "platform/system/ScrollBar.h"

#include <QScrollBar>

#include <algorithm>

CScrollBar::CScrollBar()
{
    m_bar = new QScrollBar;
    m_bar->setContextMenuPolicy(Qt::NoContextMenu);
    HostWidget(m_bar);
    connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    // After a drag the parent gets the final track position, then SB_ENDSCROLL; Apply then moves
    // the thumb to whatever position the parent set while handling them.
    connect(m_bar, &QAbstractSlider::sliderReleased, this, [this] {
        const int track = m_bar->sliderPosition();
        Notify(SB_THUMBPOSITION, track);
        Notify(SB_ENDSCROLL, 0);
        Apply(); // the thumb stays where the owner put the position
    });
}

BOOL CScrollBar::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(QString(), style, rect, parent, id);
}

int CScrollBar::OnCreate(LPCREATESTRUCT cs)
{
    m_bar->setOrientation((cs->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    Apply();
    return 0;
}

int CScrollBar::GetScrollLimit() const
{
    const int page = static_cast<int>(m_info.nPage);
    // Example: nMin 0, nMax 99, nPage 10 gives 90; nPage 0 gives 99; a page wider than the range
    // (nMax 5, nPage 20) gives -14, which is raised to nMin.
    return std::max(m_info.nMin, m_info.nMax - std::max(page - 1, 0));
}

void CScrollBar::Apply()
{
    m_applying = true;
    m_bar->setRange(m_info.nMin, GetScrollLimit());
    // Setting the steps repaints the bar even when they stay as they were.
    if (const int page = std::max(1, static_cast<int>(m_info.nPage)); m_bar->pageStep() != page)
        m_bar->setPageStep(page);
    if (m_bar->singleStep() != 1)
        m_bar->setSingleStep(1);
    m_bar->setSliderPosition(m_info.nPos);
    m_bar->setValue(m_info.nPos);
    m_applying = false;
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL redraw)
{
    (void)redraw;
    if (!info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        m_info.nMin = info->nMin;
        // A maximum below the minimum is raised to it, leaving a one-position range.
        m_info.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        m_info.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        m_info.nPos = info->nPos;
    // Clamped on every call, so a change of range or page alone can move the position: on 0..99
    // with position 95, setting nPage 10 moves it to 90.
    m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, GetScrollLimit());
    Apply();
    return TRUE;
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw)
{
    (void)redraw;
    const int prev = m_info.nPos;
    m_info.nPos = std::clamp(pos, m_info.nMin, GetScrollLimit());
    Apply();
    return prev;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw)
{
    // Only the range changes; page and position stay, the position clamped to the new limit.
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(&si, redraw);
}

void CScrollBar::Notify(UINT code, int pos)
{
    CWnd* parent = GetParent();
    // Nothing is sent before the window exists or when it has no parent.
    if (!parent || !GetSafeHwnd())
        return;
    parent->SendMessage(IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)),
                        HandleToLParam(GetSafeHwnd()));
}

int ScrollCodeFromSliderAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}

void CScrollBar::OnAction(int action)
{
    if (m_applying)
        return;
    const int code = ScrollCodeFromSliderAction(action);
    if (code < 0)
        return;
    if (code == SB_THUMBTRACK) {
        // The thumb follows the mouse; the owner reads the track position.
        Notify(SB_THUMBTRACK, m_bar->sliderPosition());
        return;
    }
    // The parent's handler may destroy the bar; then nothing of it is touched.
    QPointer<CScrollBar> guard(this);
    Notify(static_cast<UINT>(code), 0);
    if (!guard)
        return;
    // The bar itself does not move: the owner sets the position it wants.
    m_applying = true;
    // m_applying keeps this move from being reported; a position the parent set in its handler is
    // already in m_info.nPos.
    m_bar->setSliderPosition(m_info.nPos);
    m_applying = false;
}
