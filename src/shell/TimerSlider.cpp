/*
 * Draws the count-down slider and keeps every created slider in a registry, so one tick moves all
 * thumbs and updates the taskbar progress. The shared TimerProgress holds the fraction. UpdateAll
 * reads it, while a drag writes it and sends WM_COMMAND with the slider's control id to the target
 * window. SliderGeometry converts between x positions and fractions. CRibbonTimerSlider is a
 * ribbon element that draws a "Count Down:" caption and places one slider along its bottom.
 */
#include "shell/TimerSlider.h"

#include "platform/drawing/Gdi.h"
#include "platform/system/Taskbar.h"

#include <algorithm>
#include <vector>

namespace {
// Sliders join in CreateSlider and leave in their destructor, so UpdateAll and IsAnyPressed see
// only created, live ones.
std::vector<CTimerSliderWnd*> g_sliders;

// Each channel is scaled and truncated: 0.7 turns 200 into 140.
COLORREF Scale(COLORREF c, double f)
{
    return RGB(static_cast<int>(GetRValue(c) * f), static_cast<int>(GetGValue(c) * f),
               static_cast<int>(GetBValue(c) * f));
}
} // namespace

double SliderGeometry::FractionFromX(int x, const CRect& track, int thumbWidth)
{
    // The span is the room left for the thumb's left edge. With track 0..110 and a 10-pixel thumb
    // it is 100, and x 55 puts the thumb's left at 50 for a fraction of 0.5.
    const double span = static_cast<double>(track.right - thumbWidth - track.left);
    if (span <= 0)
        return 0.0;
    const int thumbLeft = x - thumbWidth / 2; // whole pixels, as the thumb is drawn
    const double f = (thumbLeft - track.left) / span;
    if (f > 1.0)
        return 1.0;
    // Catches negatives, zero and NaN alike, since NaN fails every comparison.
    if (!(f > 0.0))
        return 0.0;
    return f;
}

CRect SliderGeometry::ThumbRect(const CRect& track, double fraction, int thumbWidth, int thumbHeight)
{
    // The thumb stays 2 pixels inside each end: track 0..110, thumb 10 and fraction 0.5 give left
    // 2 + 48 = 50. It is centred vertically.
    const int left = track.left + 2 + static_cast<int>((track.Width() - thumbWidth - 4) * fraction);
    const int top = (track.top + track.bottom) / 2 - thumbHeight / 2;
    return CRect(left, top, left + thumbWidth, top + thumbHeight);
}

CTimerSliderWnd::CTimerSliderWnd(std::shared_ptr<TimerProgress> progress, std::function<CWnd*()> target)
    : m_progress(std::move(progress)), m_target(std::move(target))
{
}

CTimerSliderWnd::~CTimerSliderWnd()
{
    g_sliders.erase(std::remove(g_sliders.begin(), g_sliders.end(), this), g_sliders.end());
}

BOOL CTimerSliderWnd::CreateSlider(CWnd* parent, UINT id)
{
    if (!Create(QString(), WS_CHILD | WS_VISIBLE, CRect(), parent, id))
        return FALSE;
    g_sliders.push_back(this);
    setCursor(Qt::SizeHorCursor);
    return TRUE;
}

// True while any slider in the registry is mid-drag.
bool CTimerSliderWnd::IsAnyPressed()
{
    return std::any_of(g_sliders.begin(), g_sliders.end(),
                       [](const CTimerSliderWnd* s) { return s->m_nNotify == Pressed || s->m_nNotify == Dragged; });
}

void CTimerSliderWnd::PositionThumb() { m_rcThumb = SliderGeometry::ThumbRect(m_rcTrack, m_progress->fraction); }

void CTimerSliderWnd::UpdateAll(const TimerProgress& progress)
{
    // Called at every tick of the current timer: only a slider whose thumb moved is repainted,
    // and with the next paint rather than at once.
    for (CTimerSliderWnd* s : g_sliders) {
        const CRect before = s->m_rcThumb;
        // Each slider reads its own progress object, so the argument only drives the taskbar.
        s->PositionThumb();
        if (s->m_rcThumb != before)
            s->Invalidate(FALSE);
    }
    // Alerting wins over paused. The fraction is clamped and sent in thousandths, so 0.25 becomes
    // 250 of 1000.
    Taskbar::SetProgressState(progress.alerting ? Taskbar::TBPF_ERROR
                              : progress.paused ? Taskbar::TBPF_PAUSED
                                                : Taskbar::TBPF_NORMAL);
    Taskbar::SetProgressValue(static_cast<uint64_t>(std::clamp(progress.fraction, 0.0, 1.0) * 1000), 1000);
}

void SetTaskbarProgressShown(bool on)
{
    Taskbar::SetProgressState(on ? Taskbar::TBPF_NORMAL : Taskbar::TBPF_NOPROGRESS);
}

void CTimerSliderWnd::SendToTarget()
{
    // The release goes to the window the drag began on even when another is
    // current by now, so that it lets go of its time; the press and the
    // moves go to the current window.
    CWnd* target = m_nNotify == Released ? m_dragTarget.data() : (m_target ? m_target() : nullptr);
    if (target && target->IsWindow())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CTimerSliderWnd::SetFromPoint(int x, NotifyState notify)
{
    // The target is asked again at each event, so a change of current window is noticed mid-drag.
    CWnd* current = m_target ? m_target() : nullptr;
    if (notify == Pressed)
        m_dragTarget = current;
    else if (current != m_dragTarget)
        return; // another window became current (or the dragged one closed): the thumb shows that one
    // Written into the shared progress, so sliders sharing it follow on the next UpdateAll.
    m_progress->fraction = SliderGeometry::FractionFromX(x, m_rcTrack);
    m_nNotify = notify;
    PositionThumb();
    SendToTarget();
}

void CTimerSliderWnd::OnPaint()
{
    CPaintDC dc(this);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                   light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const bool enabled = IsWindowEnabled();
    dc.FillSolidRect(m_rcTrack, face);
    if (enabled)
        dc.Draw3dRect(m_rcTrack, shadow, light);
    else
        dc.Draw3dRect(m_rcTrack, shadow, shadow);
    // A disabled slider draws its track with a flat shadow frame and no thumb.
    if (enabled) {
        dc.FillSolidRect(m_rcThumb, Scale(face, 0.7));
        dc.Draw3dRect(m_rcThumb, Scale(light, 0.7), Scale(shadow, 0.7));
    }
}

void CTimerSliderWnd::OnSize(UINT, int cx, int cy)
{
    // The track fills the whole client area, and the thumb is placed again for the new size.
    m_rcTrack = CRect(0, 0, cx, cy);
    PositionThumb();
}

void CTimerSliderWnd::OnLButtonDown(UINT, CPoint point)
{
    SetCapture();
    SetFromPoint(point.x, Pressed);
    RedrawWindow();
}

void CTimerSliderWnd::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this)
        return;
    SetFromPoint(point.x, Dragged);
    RedrawWindow();
}

void CTimerSliderWnd::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this)
        ReleaseCapture();
}

// Runs on release and on any other loss of capture alike, so the drag target is told Released once
// capture ends; afterwards the slider is idle with no target.
void CTimerSliderWnd::OnCaptureChanged(CWnd*)
{
    RedrawWindow();
    m_nNotify = Released;
    SendToTarget();
    m_nNotify = Idle;
    m_dragTarget = nullptr;
}

void CTimerSliderWnd::OnEnable(BOOL enable)
{
    // Enabling or disabling a slider also shows or hides the taskbar progress.
    SetTaskbarProgressShown(enable != FALSE);
    Invalidate();
}

CRibbonTimerSlider::CRibbonTimerSlider(std::shared_ptr<TimerProgress> progress, std::function<CWnd*()> target)
    : m_progress(std::move(progress)), m_target(std::move(target))
{
    // The ribbon's look colours its caption, as it colours the panel's other texts.
    setObjectName(QStringLiteral("RibbonTimerSlider"));
}

CRibbonTimerSlider::~CRibbonTimerSlider()
{
    if (IsWindow())
        DestroyWindow();
}

// Made as a 100 by 30 child without a parent and fixed to that width; if creation fails, the
// element is deleted and nullptr returned.
CRibbonTimerSlider* CRibbonTimerSlider::Make(UINT id, std::shared_ptr<TimerProgress> progress,
                                             std::function<CWnd*()> target)
{
    auto* element = new CRibbonTimerSlider(std::move(progress), std::move(target));
    if (!element->Create(QString(), WS_CHILD, CRect(0, 0, 100, 30), nullptr, id)) {
        delete element;
        return nullptr;
    }
    element->setMinimumSize(100, 30);
    element->setFixedWidth(100);
    return element;
}

int CRibbonTimerSlider::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The inner slider shares the element's progress, target and control id, so its commands
    // arrive under the element's id.
    m_slider = new CTimerSliderWnd(m_progress, m_target);
    m_slider->SetAutoDelete(true);
    if (!m_slider->CreateSlider(this, GetDlgCtrlID())) {
        delete m_slider;
        m_slider = nullptr;
        return -1;
    }
    return 0;
}

void CRibbonTimerSlider::PlaceSliderWnd()
{
    if (!m_slider)
        return;
    const CRect r = GetClientRect();
    // An empty client area hides the slider instead of placing it.
    if (r.IsRectEmpty()) {
        m_slider->ShowWindow(SW_HIDE);
        return;
    }
    // The slider takes the bottom kHeight pixels over the full width; OnPaint puts the caption in
    // the top kHeight band.
    m_slider->MoveWindow(0, r.Height() - SliderGeometry::kHeight, r.Width(), SliderGeometry::kHeight);
    m_slider->ShowWindow(SW_SHOWNOACTIVATE);
}

void CRibbonTimerSlider::OnSize(UINT, int, int) { PlaceSliderWnd(); }

void CRibbonTimerSlider::OnEnable(BOOL) { Invalidate(); }

void CRibbonTimerSlider::OnPaint()
{
    CPaintDC dc(this);
    const CRect r = GetClientRect();
    dc.SetBkMode(TRANSPARENT);
    // The caption follows the palette's window text colour, in its disabled form when the element
    // is disabled.
    dc.SetTextColor(isEnabled() ? FromQColor(palette().color(QPalette::WindowText))
                                : FromQColor(palette().color(QPalette::Disabled, QPalette::WindowText)));
    CRect text(0, 0, r.Width(), SliderGeometry::kHeight);
    dc.DrawText(QStringLiteral("Count Down:"), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}
