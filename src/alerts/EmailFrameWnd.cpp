#include "alerts/EmailFrameWnd.h"

#include "platform/Wnd.h"

CEmailFrameWnd::CEmailFrameWnd(CWnd* frame) : m_frame(frame), m_hwnd(frame ? frame->GetSafeHwnd() : nullptr) {}

uintptr_t CEmailFrameWnd::SetTimer(unsigned id, uint32_t delayMs)
{
    return m_frame ? m_frame->SetTimer(id, delayMs) : 0;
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
