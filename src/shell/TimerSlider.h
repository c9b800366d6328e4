#pragma once
// The ribbon's count-down slider and the taskbar progress of the main
// window. The main frame owns the progress (GetTimerProgress) and hands it to
// its slider; the current count-down timer sets it and calls
// CTimerSliderWnd::UpdateAll; every slider window moves its thumb and the
// taskbar entry shows the fraction (error while alerting, paused while
// paused). Dragging the thumb sends ID_TIMER_SLIDER (lParam the slider's
// handle) to the main frame's current tool window, which reads the fraction
// and the notify state; a drag stays with the window it began on, which also
// gets the release when another has become current meanwhile.
//
// User-interface thread only.
#include "platform/system/Wnd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

struct TimerProgress {
    bool alerting = false;
    bool paused = false;
    double fraction = 0.0; // 0..1
};

// The slider's geometry as plain arithmetic.
namespace SliderGeometry {
inline constexpr int kThumbWidth = 6;
inline constexpr int kThumbHeight = 11;
inline constexpr int kHeight = 15;
// The fraction for a press at x: clamped to 0..1.
double FractionFromX(int x, const CRect& track, int thumbWidth = kThumbWidth);
// The thumb's rectangle for a fraction.
CRect ThumbRect(const CRect& track, double fraction, int thumbWidth = kThumbWidth, int thumbHeight = kThumbHeight);
} // namespace SliderGeometry

class CTimerSliderWnd : public CWnd {
    Q_OBJECT

public:
    enum NotifyState { Idle = 0, Pressed = 1, Released = 2, Dragged = 3 };

    // progress: the shared progress the thumb shows and a press sets. Where
    // the slider command goes: the window `target` names when asked (the main
    // frame's current tool window).
    explicit CTimerSliderWnd(std::shared_ptr<TimerProgress> progress, std::function<CWnd*()> target = {});
    ~CTimerSliderWnd() override;
    BOOL CreateSlider(CWnd* parent, UINT id);

    int GetNotifyState() const { return m_nNotify; }
    // The fraction the thumb was last put at (or the timer last showed).
    double GetFraction() const { return m_progress->fraction; }
    const CRect& GetThumb() const { return m_rcThumb; }
    void PositionThumb();
    // Sets the shared fraction from a point and tells the current tool window.
    void SetFromPoint(int x, NotifyState notify);

    // Every slider window places its thumb; the taskbar shows the progress.
    static void UpdateAll(const TimerProgress& progress);
    // A slider's thumb is held (pressed or dragged, not yet released).
    static bool IsAnyPressed();

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnEnable(BOOL enable) override;

private:
    void SendToTarget();

    std::shared_ptr<TimerProgress> m_progress;
    std::function<CWnd*()> m_target;
    // The window that was current when the thumb was pressed: the drag is its
    // own, to the release, whichever window is current meanwhile.
    QPointer<CWnd> m_dragTarget;
    CRect m_rcTrack;
    CRect m_rcThumb;
    int m_nNotify = Idle;
};

// Taskbar progress on (normal) or off (none).
void SetTaskbarProgressShown(bool on);

// The ribbon element: "Count Down:" above the slider window, 100 x 30.
// Made with Make() and handed to the ribbon's custom slot.
class CRibbonTimerSlider : public CWnd {
    Q_OBJECT

public:
    CRibbonTimerSlider(std::shared_ptr<TimerProgress> progress, std::function<CWnd*()> target);
    ~CRibbonTimerSlider() override;
    // The element, showing `progress`; the slider's command goes to the
    // window `target` names.
    static CRibbonTimerSlider* Make(UINT id, std::shared_ptr<TimerProgress> progress, std::function<CWnd*()> target);
    CTimerSliderWnd* GetSliderWnd() const { return m_slider; }
    QSize sizeHint() const override { return QSize(100, 30); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnEnable(BOOL enable) override;

private:
    void PlaceSliderWnd();
    std::shared_ptr<TimerProgress> m_progress;
    std::function<CWnd*()> m_target;
    CTimerSliderWnd* m_slider = nullptr;
};
