#pragma once
// The month calendar of the alarm and count-up panels: one month at a time
// with its title and arrows, the day-of-week headings (Sunday first) and six
// rows of days; days of the month may be bold. Colours come from the active
// colour table. The selectable range is 1 January 1970 to 31 December 3000.
// It takes the focus when clicked; with the focus the arrow keys choose the
// day before or after (Up and Down a week) and Page Up and Page Down the same
// day a month before or after, as a click on that day does.
#include "platform/system/Wnd.h"
#include "core/AlarmCalendar.h"

#include <cstdint>
#include <vector>

// Bold days of `count` months from (year, month): one mask per month, bit
// d-1 for day d. Without weekdays only the date's own day is bold; with
// weekdays (index 0 Sunday) every day of the flagged weekdays, up to day 31.
// Throws std::invalid_argument for a year before 1900 or a month outside 1..12.
std::vector<uint32_t> ComputeDayStates(int year, int month, int count, const CivilDate& date, const int* weekdays);

class CInfoWndCal : public CWnd {
    Q_OBJECT

public:
    // What lies under a point.
    enum HitPart { HIT_NOWHERE, HIT_PREVIOUS, HIT_NEXT, HIT_TITLE, HIT_DAY_HEADING, HIT_DAY };
    struct Hit {
        HitPart part = HIT_NOWHERE;
        int weekday = -1; // HIT_DAY_HEADING: 0 Sunday .. 6 Saturday
        CivilDate date;   // HIT_DAY (days of the months before and after too)
    };

    static constexpr int kTitleHeight = 22;
    static constexpr int kHeadingHeight = 18;
    static constexpr int kRowHeight = 16;
    static constexpr int kMinWidth = 168;
    // Colour-table entries.
    static constexpr int kColourBack = 35;
    static constexpr int kColourText = 5;
    static constexpr int kColourTitleBack = 37;
    static constexpr int kColourTitleText = 5;
    static constexpr int kColourTrailing = 43;

    CInfoWndCal();
    using CWnd::Create;
    BOOL Create(CWnd* parent, UINT id, const CRect& rect = CRect(0, 0, kMinWidth, 0));
    static int MinHeight() { return kTitleHeight + kHeadingHeight + 6 * kRowHeight + 4; }

    // The month shown and the selected day.
    void ShowMonth(int year, int month);
    int ShownMonth() const { return m_nMonth; }
    void SetSelection(const CivilDate& date);
    const CivilDate& Selection() const { return m_selection; }
    Hit HitTest(CPoint point) const;
    // The point at the centre of a day or a heading (tests).
    CPoint DayPoint(const CivilDate& date) const;
    CPoint HeadingPoint(int weekday) const;
    uint32_t DayStateOfShownMonth() const { return m_states.empty() ? 0 : m_states[0]; }
    // Asks for the bold days again.
    void RefreshDayStates();

protected:
    // The bold days of the shown month (one month); none by default.
    virtual std::vector<uint32_t> GetDayStates(int year, int month, int count);
    // A day was chosen with the mouse or the keyboard.
    virtual void OnSelect(const CivilDate& date);

    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    // The keys that move the chosen day stay with the calendar that has the
    // focus (the main window would give them to the current tool window).
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    // Chooses the day `days` days or `months` months from the chosen one.
    void ChooseByKey(int days, int months);
    int CellWidth() const;
    int64_t FirstCellDay() const;

    int m_nYear = 2000;
    int m_nMonth = 1;
    CivilDate m_selection;
    std::vector<uint32_t> m_states;
};
