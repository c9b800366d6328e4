#include "shell/AnimatedWindow.h"

#include "platform/system/Wnd.h"

#include <cmath>
#include <numbers>

const std::array<double, CAnimatedWindow::kStepCount>& CAnimatedWindow::EaseTable()
{
    static const std::array<double, kStepCount> table = [] {
        std::array<double, kStepCount> t{};
        for (int k = 0; k <= 10; ++k)
            t[k] = (1.0 - std::cos(std::numbers::pi * k / 10.0)) / 2.0;
        t[0] = 0.0;
        t[10] = 1.0;
        t[11] = 1.0;
        return t;
    }();
    return table;
}

void CAnimatedWindow::SetWindow(CWnd* window)
{
    m_pWnd = window;
    m_target = GetCanvasPos();
}

CPoint CAnimatedWindow::GetCanvasPos() const { return m_pWnd ? CPoint(m_pWnd->pos()) : CPoint(); }

void CAnimatedWindow::MoveWindowTo(CPoint canvasPos)
{
    if (!m_pWnd)
        return;
    // Canvas children are placed in canvas coordinates; no resize, no
    // z-order change, no activation. What the window shows has not changed:
    // the toolkit shows it at the new place (copying the pixels where it
    // can), without the window composing its frame anew.
    m_pWnd->SetWindowPos(nullptr, canvasPos.x, canvasPos.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

bool CAnimatedWindow::Step(int k)
{
    if (m_bArrived || !m_bNeedsMove || m_bHeld || m_nStepCount == 0 || k > m_nStepCount || k < 0 || !m_pWnd)
        return false;
    if (GetCanvasPos() == m_target) {
        m_bArrived = true;
        return false;
    }
    if (k == m_nStepCount) {
        m_current = m_target;
    } else {
        const double f = EaseTable()[k];
        m_current = CPoint(static_cast<int>(m_delta.cx * f + m_start.x), static_cast<int>(m_delta.cy * f + m_start.y));
    }
    MoveWindowTo(m_current);
    if (m_current == m_target) {
        m_bArrived = true;
        return false;
    }
    return true;
}

void CAnimatedWindow::Restart(int)
{
    m_start = GetCanvasPos();
    m_delta = m_target - m_start;
    m_bArrived = false;
    m_nCurStep = 0;
    Step(0);
    m_nCurStep = 1;
}

void CAnimatedWindow::JumpToTarget()
{
    MoveWindowTo(m_target);
    m_current = m_target;
    m_bArrived = true;
}
