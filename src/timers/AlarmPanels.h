#pragma once
// The alarm's settings: its calendar (the alarm's days in bold, a click on a
// weekday heading switches that weekday's repetition), the "Alarm Date &
// Time" panel with the weekday boxes and the time selector, the "Other
// Settings" panel with "Alerts...", and the "Alarm Settings" bar that
// carries every change into the current alarm timer.
#include "alerts/TimerNotifyWnd.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumWnd.h"
#include "controls/StandardButton.h"
#include "controls/TimeSelectorWnd.h"
#include "core/MsTime.h"
#include "foundation/TabOrderList.h"
#include "timers/InfoWndCal.h"

#include <array>
#include <memory>

class CTimerWnd;

enum : UINT {
    IDC_ALARM_CALENDAR = 311,
    IDC_ALARM_MONDAY = 320, // .. Sunday 326
    IDC_ALARM_SUNDAY = 326,
    ID_ALARM_ALERTS = 462,
};
inline constexpr int ALARM_BAR_ID = 363;

// A weekday box's command (320 Monday .. 326 Sunday) to its weekday index (0 Sunday).
int WeekdayOfBox(UINT id);
// The weekday mask of the flags: bit i for weekday i (0 Sunday).
int WeekdayMask(const std::array<int, 7>& flags);

class CAlarmCal : public CInfoWndCal {
    Q_OBJECT

public:
    // The alarm date (a date before 1970 gives today) and the weekday flags
    // (null clears them).
    void SetAlarmDate(const CivilDate& date, const int* weekdays);
    void SetWeekday(int index, int value);
    const CivilDate& AlarmDate() const { return m_date; }
    const std::array<int, 7>& Weekdays() const { return m_weekdays; }
    bool HasWeekdays() const { return m_bHasWeekdays; }

protected:
    std::vector<uint32_t> GetDayStates(int year, int month, int count) override;
    void OnSelect(const CivilDate& date) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    CivilDate m_date;
    std::array<int, 7> m_weekdays{};
    bool m_bHasWeekdays = false;
    bool m_bHeadingPress = false;
};

class CAlarmDateWnd : public CKestrumWnd {
    Q_OBJECT

public:
    CAlarmDateWnd();
    ~CAlarmDateWnd() override;
    void Layout(int width) override;
    void SyncWeekdayBoxes();
    CAlarmCal& Calendar() { return m_cal; }
    CStandardCheckBox& Box(int weekday) { return m_boxes[size_t(weekday)]; } // 0 Sunday
    CTimeSelectorWnd& TimeSelector() { return *m_time; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CAlarmCal m_cal;
    std::array<CStandardCheckBox, 7> m_boxes; // by weekday index, 0 Sunday
    std::unique_ptr<CTimeSelectorWnd> m_time;
    CTabOrderList m_tabOrder; // the calendar, then the time selector's fields
    int m_nEveryX = 10;
    int m_nEveryY = 0;
};

class CAlarmOtherSettingsWnd : public CKestrumWnd {
    Q_OBJECT

public:
    CAlarmOtherSettingsWnd();
    void Layout(int width) override;
    void OnAlerts();
    CStandardButton& AlertsButton() { return m_alerts; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CStandardButton m_alerts;
};

class CAlarmBar : public CBarBaseWnd {
    Q_OBJECT

public:
    CAlarmBar();
    void RegisterPanels() override;
    void SetTargetWnd(CWnd* target) override;
    void LoadFromTimer(CTimerWnd* timer);
    // The calendar moves to the day the timer's alarm goes off next (a
    // repeating alarm that went off); the time fields are left as they are.
    void ShowNextAlarmDay(CTimerWnd* timer);
    void ApplyToTimer(bool refresh);
    CAlarmDateWnd& DatePanel() { return m_date; }
    CTimerNotifyWnd& NotifyPanel() { return m_notify; }
    CAlarmOtherSettingsWnd& OtherPanel() { return m_other; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CAlarmOtherSettingsWnd m_other;
    CAlarmDateWnd m_date;
    CTimerNotifyWnd m_notify;

private:
    // The alarm as the bar's fields give it: the calendar's date with the
    // time selector's time, and the calendar's weekdays.
    struct FieldsAlarm {
        CMsTime time;
        std::array<int, 7> weekdays{};
        bool hasWeekdays = false;
        bool operator==(const FieldsAlarm& o) const
        {
            return time == o.time && weekdays == o.weekdays && hasWeekdays == o.hasWeekdays;
        }
    };
    FieldsAlarm ReadFields();
    // What the fields held when they last matched the target's alarm.
    FieldsAlarm m_shown;
};

// Registers the timer and counter settings bars with the settings pane;
// the notification panel of every bar they make goes through `connect`.
void RegisterTimerBars(const NotifyPanelConnector& connect = {});
