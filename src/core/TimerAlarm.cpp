// The alarm: setting it, its next and previous occurrence and its state.
#include "core/TimerModel.h"

#include "core/AlarmCalendar.h"

namespace {

// True when at least one weekday is chosen; a repeat with no day chosen behaves as a one-off
// alarm.
bool AnyWeekday(const std::array<int, 7>& days)
{
    for (int d : days)
        if (d)
            return true;
    return false;
}

} // namespace

void CTimerModel::SetAlarm(const CMsTime& alarm, const int* weekdays)
{
    m_alarmTime = alarm;
    // A null weekdays array sets a one-off alarm and clears every day.
    m_nWeekdayRepeat = weekdays ? 1 : 0;
    for (int i = 0; i < 7; ++i)
        m_weekdays[size_t(i)] = weekdays ? (weekdays[i] ? 1 : 0) : 0;
    UpdateWeekdayText();
    const CMsTime now = CMsTime::Now();
    UpdateAlarmState(now, false);
    if (m_nWeekdayRepeat && AnyWeekday(m_weekdays)) {
        // A repeating alarm's last end is the occurrence before its next one, found by searching
        // back from m_nextEnd.
        CMsTime previous = m_nextEnd;
        FindAlarmOccurrence(previous, m_nextEnd, false);
        m_lastEnd = previous;
        SetState(TIMER_PLAYING, true);
    } else {
        const bool ahead = now < m_nextEnd;
        // A one-off alarm whose time has passed counts as already ended instead of playing.
        m_lastEnd = ahead ? now : m_nextEnd;
        if (m_nKind == KIND_ALARM)
            SetState(ahead ? TIMER_PLAYING : TIMER_ENDED, true);
    }
    UpdateDisplay(m_shownTime, false, true);
}

void CTimerModel::StartNew()
{
    if (m_nKind < KIND_COUNT_UP || m_nKind > KIND_ALARM)
        return;
    if (m_nKind == KIND_ALARM)
        SetState(TIMER_ENDED, true);
    CMsTime now = CMsTime::Now();
    // The present, cut to tenths, becomes a one-off alarm; the alarm time then takes the
    // occurrence that SetAlarm stored in m_nextEnd.
    now.milliseconds = TenthsOf(now.milliseconds);
    SetAlarm(now, nullptr);
    m_alarmTime = m_nextEnd;
}

bool CTimerModel::FindAlarmOccurrence(CMsTime& out, const CMsTime& fromIn, bool forward)
{
    const CMsTime old = out;
    // A zero start point means the search starts from now.
    const CMsTime from = fromIn.IsZero() ? CMsTime::Now() : fromIn;
    if (m_nWeekdayRepeat && AnyWeekday(m_weekdays)) {
        CivilDate fromDate, alarmDate;
        int h = 0, m = 0, s = 0, ah = 0, am = 0, as = 0;
        if (LocalDateOf(from.seconds, fromDate, h, m, s) && LocalDateOf(m_alarmTime.seconds, alarmDate, ah, am, as)) {
            const int64_t day0 = DaysFromCivil(fromDate);
            // Eight days cover today and the same weekday a week later, which is needed when today
            // is the only chosen day and its time has passed.
            for (int i = 0; i < 8; ++i) {
                const int64_t day = forward ? day0 + i : day0 - i;
                if (!m_weekdays[size_t(WeekdayFromDays(day))])
                    continue;
                const CMsTime candidate(LocalInstant(CivilFromDays(day), ah, am, as), m_alarmTime.milliseconds);
                // The match must lie strictly after the start point when searching forward, and
                // strictly before it when searching back.
                if (forward ? candidate > from : candidate < from) {
                    out = candidate;
                    return out != old;
                }
            }
        }
        out = m_alarmTime;
        return out != old;
    }
    out = m_alarmTime;
    // A repeat with no day chosen is switched off, and the weekday text is rebuilt.
    if (m_nWeekdayRepeat) {
        m_nWeekdayRepeat = 0;
        UpdateWeekdayText();
    }
    return out != old;
}

bool CTimerModel::UpdateAlarmState(const CMsTime& from, bool catchUp)
{
    if (m_nKind != KIND_ALARM)
        return false;
    const bool changed = FindAlarmOccurrence(m_nextEnd, from, true);
    // Otherwise the last alarm and the last end are set to this occurrence, so the early return in
    // CheckEnd skips it.
    if ((m_nWeekdayRepeat && AnyWeekday(m_weekdays)) || CMsTime::Now() < m_nextEnd || catchUp) {
        SetState(TIMER_PLAYING, true);
    } else {
        m_lastAlarm = m_lastEnd = m_nextEnd;
        SetState(TIMER_ENDED, true);
    }
    if (changed)
        UpdateDisplay(m_shownTime, false, true);
    return changed;
}
