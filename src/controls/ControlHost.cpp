/*
 * Keeps the one registered control host and a default whose tracking tip is none and whose 24-hour
 * setting comes from the profile. It also finds the nearest tool window by walking up a window's
 * parents.
 */
#include "controls/ControlHost.h"

#include "controls/ToolTipCtrl.h"
#include "platform/base/Profile.h"
#include "platform/system/Wnd.h"

namespace {

IControlHost g_defaultHost;
// Null until SetControlHost; setting it back to null makes ControlHost return the default again.
IControlHost* g_host = nullptr;

} // namespace

void IControlHost::HideTrackingToolTip()
{
    if (CCustomToolTipCtrl* tip = GetTrackingToolTip())
        tip->HideTip();
}

bool IControlHost::Is24HourFormat() const
{
    return Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("24HourFormat"), 0) != 0;
}

IControlHost& ControlHost() { return g_host ? *g_host : g_defaultHost; }

void SetControlHost(IControlHost* host) { g_host = host; }

IToolWindow* FindToolWindowAbove(const CWnd* wnd, CWnd** toolWnd)
{
    // The walk begins at the parent, so wnd itself is never returned, even when it is a tool
    // window.
    for (CWnd* w = wnd ? wnd->GetParent() : nullptr; w; w = w->GetParent()) {
        if (auto* tool = dynamic_cast<IToolWindow*>(w)) {
            if (toolWnd)
                *toolWnd = w;
            return tool;
        }
    }
    if (toolWnd)
        *toolWnd = nullptr;
    return nullptr;
}
