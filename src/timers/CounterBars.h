#pragma once
// The settings bars of counter windows: the "Counter Options" panel (lock
// the counter keys while the timer is stopped, reverse the keys) in front of
// the panels of the counter's timer kind.
#include "controls/KestrumWnd.h"
#include "controls/StandardButton.h"
#include "timers/AlarmPanels.h"
#include "timers/CountDownPanels.h"
#include "timers/CountUpDateWnd.h"

enum : UINT { IDC_COUNTER_LOCK = 371, IDC_COUNTER_REVERSE = 372 };

class CCounterOptionsWnd : public CKestrumWnd {
    Q_OBJECT

public:
    CCounterOptionsWnd();
    void Layout(int width) override;
    // The two check marks from a counter window.
    void SetOptions(bool lock, bool reverse);
    // Hides the lock box, the reverse box, or both; the boxes left move up.
    void SetHidden(bool hideLock, bool hideReverse);
    CStandardCheckBox& LockBox() { return m_lock; }
    CStandardCheckBox& ReverseBox() { return m_reverse; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CStandardCheckBox m_lock, m_reverse;
    bool m_bHideLock = false, m_bHideReverse = false;
};

// The options of the window a bar shows, into its options panel.
void ShowCounterOptions(CCounterOptionsWnd& panel, CWnd* target);

class CCountUpCounterBar : public CCountUpBar {
    Q_OBJECT
public:
    CCountUpCounterBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;
    CCounterOptionsWnd& Options() { return m_options; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    CCounterOptionsWnd m_options;
};

class CCountDownCounterBar : public CCountDownBar {
    Q_OBJECT
public:
    CCountDownCounterBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    CCounterOptionsWnd m_options;
};

class CAlarmCounterBar : public CAlarmBar {
    Q_OBJECT
public:
    CAlarmCounterBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    CCounterOptionsWnd m_options;
};

// The bar of a counter without a timer: its one panel, the options, shows
// those of the counter the bar serves.
class CNoTimerOptionsBar : public CNoTimerCounterBar {
    Q_OBJECT
public:
    CNoTimerOptionsBar();
    void SetTargetWnd(CWnd* target) override;
};

// Registers the four counter bars (368, 369, 455, 378) with the settings
// pane; the notification panel of every bar they make goes through `connect`.
void RegisterCounterBars(const NotifyPanelConnector& connect = {});

// A new bar whose notification panel has gone through `connect` (when set).
template <class Bar>
std::unique_ptr<Bar> WithNotifyPanel(std::unique_ptr<Bar> bar, const NotifyPanelConnector& connect)
{
    if (connect)
        connect(bar->NotifyPanel());
    return bar;
}
// A key press for the frame's current tool window when it is a counter:
// true when the counter took it (offer it before OfferKeyToTimerWindow).
bool OfferKeyToCounterWindow(CWnd* current, UINT key, UINT repeat, UINT flags);
