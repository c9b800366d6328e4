#include "alerts/EmailFrameWnd.h"

#include "alerts/WaitForThreadDlg.h"
#include "platform/system/Wnd.h"

#include <algorithm>
#include <limits>

CEmailFrameWnd::CEmailFrameWnd(CWnd* frame) : m_frame(frame), m_hwnd(frame ? frame->GetSafeHwnd() : nullptr) {}

uintptr_t CEmailFrameWnd::SetTimer(unsigned id, uint32_t delayMs)
{
    // Window timers count in int milliseconds: a longer wait fires early and
    // the queue, finding nothing due, sets the timer again for the rest.
    const uint32_t capped = std::min<uint32_t>(delayMs, uint32_t(std::numeric_limits<int>::max()));
    return m_frame ? m_frame->SetTimer(id, capped) : 0;
}

void CEmailFrameWnd::KillTimer(unsigned id)
{
    if (m_frame)
        m_frame->KillTimer(id);
}

void CEmailFrameWnd::PostQueueChanged() { ::PostMessage(m_hwnd.load(), WM_EMAIL_QUEUE_CHANGED, 0, 0); }

void CEmailFrameWnd::PostShowMessage(const QString& text, int style)
{
    ::PostMessage(m_hwnd.load(), WM_SHOW_POSTED_MESSAGE, 0, style, QVariant(text));
}

int CEmailFrameWnd::RunWaitDialog(int total, const std::function<int()>& runningCount)
{
    return RunWaitForThreadDialog(total, runningCount);
}
