#pragma once
// The count-up timer's settings: the "Start Date & Time" panel (calendar,
// time selector, "Start at Specified Time" and "Start at Current Time") and
// the "Count Up Settings" bar that carries an edited start time into the
// timer.
#include "controls/BarBaseWnd.h"
#include "controls/KestrumWnd.h"
#include "controls/StandardButton.h"
#include "controls/TimeSelectorWnd.h"
#include "foundation/TabOrderList.h"
#include "core/MsTime.h"
#include "timers/InfoWndCal.h"

#include <QPointer>
#include <memory>

class CTimerWnd;

enum : UINT { ID_COUNTUP_START_SPECIFIED = 429, ID_COUNTUP_START_NOW = 430 };
inline constexpr int COUNTUP_BAR_ID = 365;

class CStartDateCal : public CInfoWndCal {
    Q_OBJECT

public:
    CivilDate m_bold;

protected:
    std::vector<uint32_t> GetDayStates(int year, int month, int count) override;
    void OnSelect(const CivilDate& date) override;
};

class CCountUpDateWnd : public CKestrumWnd {
    Q_OBJECT

public:
    CCountUpDateWnd();
    ~CCountUpDateWnd() override;
    void Layout(int width) override;
    // Shows the time (zero: now) as the start date and time, the time's
    // tenths as `timer` shows milliseconds (nullptr: as they were).
    void SetStartDate(const CMsTime& time, ITimerMsSource* timer = nullptr);
    // The date chosen and the time of day entered, as one time: the instant
    // the fields were filled with while they still show it, else the time
    // the clock showed them last (in the repeated hour of a fall-back change
    // the showing at or before now; a time the clock skipped, the change).
    CMsTime GetStartTime() const;
    CStartDateCal& Calendar() { return m_cal; }
    CTimeSelectorWnd& TimeSelector() { return *m_time; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CStartDateCal m_cal;
    std::unique_ptr<CTimeSelectorWnd> m_time;
    CTabOrderList m_tabOrder; // the calendar, the time selector's fields, the two buttons
    CStandardButton m_specified, m_now;
    CMsTime m_shown; // the instant the fields were filled with
};

class CCountUpBar : public CBarBaseWnd {
    Q_OBJECT

public:
    CCountUpBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;
    void SetStartTime(const CMsTime& time);
    // The panel's date and time become the timer's start time.
    void ApplyStartTime();
    CCountUpDateWnd& DatePanel() { return m_date; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnStartMode(bool specified);

    CCountUpDateWnd m_date;
    CMsTime m_start;
    CMsTime m_panelShown;   // the panel's date and time as last filled or applied, read back
    QPointer<CWnd> m_shown; // the window the panel's values belong to
    bool m_bEdited = false; // the user changed the panel since it showed the window
};
