#pragma once
// What the controls need of the windows above them, which live in libraries
// built on this one (tool windows, sidebars, the main frame, the settings and
// the event hubs). Those classes implement these interfaces; the controls
// find them by walking up the window tree or through the one registered host.
#include "core/HPAFormat.h"
#include "core/TimeFormat.h"

#include <QString>

class CWnd;
class CCustomToolTipCtrl;

// A tool window of a sheet, as its controls see it.
class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    // Activates the window (how 1: focus its first control) and makes it
    // the sheet's current window.
    virtual void ActivateTool(int how) = 0;
    // Makes the window the sheet's current window.
    virtual void MakeToolCurrent() = 0;
};

// A sidebar that stacks panels and guards its relayout during change batches.
class ISidebarHost {
public:
    virtual ~ISidebarHost() = default;
    virtual void SetRelayoutGuard(bool on) = 0;
};

// A timer window whose milliseconds setting a time selector follows.
class ITimerMsSource {
public:
    virtual ~ITimerMsSource() = default;
    virtual bool GetShowMilliseconds() const = 0;
    // Joins or leaves event 0 (WM_TIMER_MS_CHANGED) of the timer's own hub.
    virtual void SubscribeMsChanged(CWnd* wnd) = 0;
    virtual void UnsubscribeMsChanged(CWnd* wnd) = 0;
};

// Process-wide services of the main frame and the application.
class IControlHost {
public:
    virtual ~IControlHost() = default;
    // The main frame's tracking balloon tip (nullptr when none).
    virtual CCustomToolTipCtrl* GetTrackingToolTip() { return nullptr; }
    virtual void HideTrackingToolTip();
    // The tool window the main frame holds as current (nullptr when none).
    virtual CWnd* GetCurrentToolWindow() { return nullptr; }
    // The "24HourFormat" setting.
    virtual bool Is24HourFormat() const;
    // The settings the number fields and the dates are shown with (the
    // built-in ones when no host is registered).
    virtual const IHPAFormatSettings& NumberFormat() const { return DefaultHPAFormatSettings(); }
    virtual CTimeTextSettings TimeTextSettings() const { return {}; }
    // Events of the settings hub (0 number format, 1 date and time format)
    // and of the application hub (0 window closed).
    virtual void SubscribeSettingsEvent(CWnd*, int /*event*/) {}
    virtual void UnsubscribeSettingsEvent(CWnd*, int /*event*/) {}
    virtual int SettingsEventCount() const { return 2; }
    virtual void SubscribeAppEvent(CWnd*, int /*event*/) {}
    virtual void UnsubscribeAppEvent(CWnd*, int /*event*/) {}
};

// The registered host; a default that reads the profile and owns nothing
// when none is registered. The caller keeps ownership.
IControlHost& ControlHost();
void SetControlHost(IControlHost* host);

// The nearest tool window at or above a window's parent (nullptr when none).
IToolWindow* FindToolWindowAbove(const CWnd* wnd, CWnd** toolWnd = nullptr);
