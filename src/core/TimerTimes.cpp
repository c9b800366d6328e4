// The timer's time values at a moment, the one-shot display tick and its
// delay, clock changes, the count-up's start time and the ribbon slider.
#include "core/TimerModel.h"

namespace {

// Keeps the seconds and passes the milliseconds through TenthsOf.
CMsTime TenthsCut(const CMsTime& t) { return CMsTime(t.seconds, TenthsOf(t.milliseconds)); }

// Milliseconds to the next multiple of the period after phase p.
int DelayForPhase(int p, int period)
{
    // A phase of a second or more is wrapped once. A phase exactly on a boundary waits a full
    // period, never 0. For example, with period 100: p=1250 becomes 250 and gives 50; p=300 gives
    // 100.
    if (p >= 1000)
        p -= 1000;
    return period * (p / period + 1) - p;
}

} // namespace

// Elapsed excludes paused time and stops at the pause start while paused; total runs from the
// start, pauses included. Both stay at their defaults while waiting. The start is cut to tenths
// first.
CountUpTimes CTimerModel::GetCountUpTimes(const CMsTime& t, bool cut) const
{
    CountUpTimes r;
    const CMsTime s = TenthsCut(m_startTime);
    if (m_nState == TIMER_PAUSED)
        r.elapsed = (m_pauseStart - s) - m_pausedTotal;
    else if (m_nState != TIMER_WAITING)
        r.elapsed = (t - s) - m_pausedTotal;
    if (m_nState != TIMER_WAITING)
        r.total = t - s;
    r.start = s;
    if (cut) {
        r.elapsed = Cut(r.elapsed);
        r.total = Cut(r.total);
    }
    return r;
}

// An ended count-down reports its full duration, and any result is capped at m_duration.
CMsTimeSpan CTimerModel::GetElapsed(const CMsTime& t, bool cut) const
{
    const CMsTime s = TenthsCut(m_startTime);
    CMsTimeSpan e;
    if (m_nState == TIMER_PAUSED)
        e = (m_pauseStart - s) - m_pausedTotal;
    else if (m_nState == TIMER_ENDED)
        e = m_duration;
    else
        e = (t - s) - m_pausedTotal;
    if (cut)
        e = Cut(e);
    if (e >= m_duration)
        e = m_duration;
    return e;
}

// Ended once the cut elapsed time reaches the cut duration; a null at means now.
bool CTimerModel::IsCountDownEnded(const CMsTime* at) const
{
    const CMsTime t = at ? *at : CMsTime::Now();
    return GetElapsed(t, true) >= Cut(m_duration);
}

// The next end is t + d while waiting and m_finalEnd once ended. Otherwise it is t + d minus the
// run so far, measured to the pause start if paused; for example, d = 60 s started 20 s ago with
// no pause gives t + 40 s.
CountDownTimes CTimerModel::GetCountDownTimes(const CMsTime& t, bool cut) const
{
    CountDownTimes r;
    const CMsTimeSpan d = Cut(m_duration);
    const bool waiting = m_nState == TIMER_WAITING;
    if (!waiting)
        r.elapsed = GetElapsed(t, false);
    if (waiting) {
        r.nextEnd = t + d;
    } else if (m_nState == TIMER_ENDED) {
        r.nextEnd = m_finalEnd;
    } else {
        const CMsTime p = m_nState == TIMER_PAUSED ? m_pauseStart : t;
        r.nextEnd = (t + d) - ((p - m_startTime) - m_pausedTotal);
    }
    if (cut) {
        r.nextEnd = Cut(r.nextEnd);
        r.elapsed = Cut(r.elapsed);
    }
    if (!waiting)
        r.percent = 100.0 * r.elapsed.GetRatio(d);
    // An elapsed time past the step's duration is pinned to it at 100%.
    if (r.elapsed >= d) {
        r.percent = 100.0;
        r.elapsed = d;
    }
    // An ended count-down leaves remaining at its default.
    if (waiting)
        r.remaining = d;
    else if (m_nState != TIMER_ENDED)
        r.remaining = d - r.elapsed;
    // The sequence's rest and total are taken exactly only when milliseconds are shown.
    const bool exact = m_nShowMs != 0;
    const CMsTimeSpan rest = m_sequence.GetRest(exact);
    r.toFinal = rest + r.remaining;
    const CMsTimeSpan total = m_sequence.GetTotal(exact);
    r.totalElapsed = total - r.toFinal;
    r.totalPercent = 100.0 * r.totalElapsed.GetRatio(total);
    if (r.totalElapsed >= total)
        r.totalPercent = 100.0;
    // Final end is the current step's end plus the rest of the sequence.
    r.finalEnd = r.nextEnd + rest;
    return r;
}

void CTimerModel::GetAlarmTimes(const CMsTime& t, CMsTimeSpan& remaining, CMsTime& next, bool raise) const
{
    // With no end set, next is a default time and remaining is measured to it; past the end,
    // remaining goes negative.
    next = m_nextEnd.IsZero() ? CMsTime() : Cut(m_nextEnd);
    remaining = next - t;
    // Raised to the next shown step: with tenths, a remaining time on a
    // tenth within the second (3.300 s) shows the tenth above it until the
    // next millisecond, when the display tick (armed for 1 ms there) shows
    // it on its own tenth; on a whole second it stays as it is.
    if (raise && remaining.milliseconds != 0) {
        // With tenths, rounds up to the next multiple of 100 ms: 3.250 s gives 3.300 s and 3.300 s
        // gives 3.400 s. Without tenths, 3.250 s gives 4 s.
        if (m_nShowMs) {
            remaining =
                CMsTimeSpan::FromMilliseconds(remaining.TotalMilliseconds() + (100 - remaining.milliseconds % 100));
        } else {
            remaining.milliseconds = 0;
            remaining.seconds += 1;
        }
    }
}

// Returns the milliseconds until the display next changes. a and c are phases within a second at
// which a shown value turns over, and the result is the sooner of their next period boundaries
// from DelayForPhase. A phase of 999 gives a 1 ms delay for any period that divides 1000.
int CTimerModel::GetTickDelay(const CMsTime* at) const
{
    const CMsTime t = at ? *at : CMsTime::Now();
    const int d = m_nTickPeriod;
    const int m = t.milliseconds;
    int a = m;
    int c = -1;
    switch (m_nKind) {
    case KIND_ALARM:
        if (m_nShowMs) {
            if (!(m_nextEnd < t)) {
                const CMsTimeSpan r = TenthsCut(m_nextEnd) - t;
                // The phase is 1000 minus the remaining milliseconds: 3.250 s left gives 750,
                // which with period 100 waits 50 ms, until 3.200 s.
                a = r.IsZeroOrNegative() ? 999 : 1000 - r.milliseconds;
                // A remainder on a tenth (a whole second included) comes back
                // at once.
                if (a % 100 == 0)
                    a = 999;
            }
        } else {
            if (!(m_nextEnd < t)) {
                // Without tenths, the phase is measured to the whole second of the next end.
                const CMsTimeSpan r = CMsTime(m_nextEnd.seconds, 0) - t;
                c = r.IsZeroOrNegative() ? 999 : 1000 - r.milliseconds;
            } else if (m_nState == TIMER_PLAYING && m_lastAlarm != m_nextEnd && m_lastEnd != m_nextEnd) {
                // A due occurrence not yet fired: come back at once.
                c = 999;
            }
        }
        break;
    case KIND_COUNT_DOWN:
        // While playing and not dragging, the phase follows the remaining time. When stopped
        // without milliseconds, it follows the next end's milliseconds, since that end moves with
        // t.
        if (m_nState == TIMER_PLAYING && !m_nSliderDragging) {
            const CMsTimeSpan r = Cut(m_duration) - GetElapsed(t, false);
            a = r.IsZeroOrNegative() ? 999 : 1000 - r.milliseconds;
        } else if (!m_nShowMs && m_nState != TIMER_PLAYING) {
            a = GetCountDownTimes(t, false).nextEnd.milliseconds;
        }
        break;
    case KIND_COUNT_UP: {
        const CountUpTimes v = GetCountUpTimes(t, false);
        // While playing without milliseconds, both elapsed and total are shown, so both phases
        // count and the sooner one wins.
        if (m_nShowMs) {
            if (m_nState == TIMER_PLAYING)
                a = v.elapsed.milliseconds;
            else if (m_nState == TIMER_PAUSED)
                a = v.total.milliseconds;
        } else if (m_nState != TIMER_WAITING) {
            if (m_nState == TIMER_PAUSED) {
                a = v.total.milliseconds;
            } else {
                a = v.elapsed.milliseconds;
                c = v.total.milliseconds;
            }
        }
        break;
    }
    // With no kind, phase 0 gives a full period.
    default: a = 0; break;
    }
    int delay = DelayForPhase(a, d);
    if (c >= 0)
        delay = std::min(delay, DelayForPhase(c, d));
    return delay;
}

void CTimerModel::KillTick()
{
    // The timer is cancelled only if one is armed, but the flag is always cleared.
    if (m_bTickArmed)
        m_fx->SetTickTimer(-1, CMsTime());
    m_bTickArmed = false;
}

void CTimerModel::SetTickSuspended(bool suspended)
{
    m_nTickSuspended = suspended ? 1 : 0;
    if (suspended) {
        KillTick();
    } else {
        // Resuming re-arms from the current time.
        const CMsTime now = CMsTime::Now();
        ArmTick(&now);
    }
}

void CTimerModel::ArmTick(const CMsTime* t)
{
    // Cancelling first keeps at most one tick pending. Nothing is armed while suspended or with no
    // timer.
    KillTick();
    if (m_nTickSuspended || m_nKind == KIND_NO_TIMER)
        return;
    m_bTickArmed = true;
    const CMsTime from = t ? *t : CMsTime::Now();
    m_fx->SetTickTimer(GetTickDelay(&from), from);
}

// Each tick is one-shot: it is cancelled, and then in timer and counter windows the end is checked
// for an alarm or a count-down not being dragged. The display is redrawn if the time moved, and
// the next tick is armed from the same t.
void CTimerModel::OnTick()
{
    KillTick();
    const CMsTime t = CMsTime::Now();
    if (m_nWndType == WND_TYPE_TIMER || m_nWndType == WND_TYPE_COUNTER) {
        if ((m_nKind == KIND_COUNT_DOWN && !m_nSliderDragging) || m_nKind == KIND_ALARM)
            CheckEnd();
        if (t != m_shownTime)
            UpdateDisplay(t, true, false);
    }
    NotifyDisplayChanged(false);
    ArmTick(&t);
}

void CTimerModel::OnClockChanged(const CMsTimeSpan& set)
{
    const CMsTime t = CMsTime::Now();
    // set is how far the clock moved. With a default-constructed set, the queued notification's
    // due time is cleared instead of moved.
    const bool paused = m_nState == TIMER_PAUSED;
    // Setting the clock is no time passing: a running or paused count-down
    // or count-up has run as long as before, so the clock times its run is
    // measured from move with the clock. An alarm keeps its time of day, and
    // a count-up whose start was typed for a time still to come starts when
    // the clock shows it.
    if (set != CMsTimeSpan()) {
        const bool running = m_nState == TIMER_PLAYING || paused;
        // Started means the start is not later than the clock before the change (t - set). For
        // example, a clock moved forward 1 h on a count-up started 10 min earlier shifts its start
        // by 1 h.
        const bool started = !(m_startTime > t - set);
        if (running && (m_nKind == KIND_COUNT_DOWN || (m_nKind == KIND_COUNT_UP && started))) {
            m_startTime += set;
            if (paused)
                m_pauseStart += set;
            if (m_nKind == KIND_COUNT_DOWN && !m_lastCheck.IsZero())
                m_lastCheck += set;
        }
        // A notification still queued keeps its delay, and the next one its
        // spacing from it.
        if (!m_lastNotificationDue.IsZero())
            m_lastNotificationDue += set;
    } else {
        m_lastNotificationDue = CMsTime();
    }
    switch (m_nKind) {
    case KIND_COUNT_DOWN:
        // With the clock now before the last check, b is the start plus the paused total. A pause
        // start later than now is pulled back to now, and the difference is added to b. If now is
        // still before b, the run restarts at t with nothing paused.
        if ((m_nState == TIMER_PLAYING || paused) && t < m_lastCheck) {
            CMsTime b = m_startTime + m_pausedTotal;
            if (paused && m_pauseStart > t) {
                b += m_pauseStart - t;
                m_pauseStart = t;
            }
            if (t < b) {
                m_startTime = t;
                m_pausedTotal = CMsTimeSpan();
                if (paused)
                    m_pauseStart = t;
            }
        }
        break;
    case KIND_COUNT_UP:
        // A count-up starting later than now clears its paused time, with the pause start at now
        // if paused or default otherwise. When it has started, a non-positive elapsed time or a
        // waiting state sets the paused total so elapsed measures zero from the uncut start.
        if (t < m_startTime) {
            m_pausedTotal = CMsTimeSpan();
            m_pauseStart = paused ? t : CMsTime();
        } else {
            if (paused && m_pauseStart > t)
                m_pauseStart = t;
            const CMsTime s = TenthsCut(m_startTime);
            CMsTimeSpan elapsed;
            if (paused)
                elapsed = (m_pauseStart - s) - m_pausedTotal;
            else
                elapsed = (t - s) - m_pausedTotal;
            if (elapsed.IsZeroOrNegative() || m_nState == TIMER_WAITING)
                m_pausedTotal = (paused ? m_pauseStart : t) - m_startTime;
        }
        break;
    case KIND_ALARM:
        if (t < m_lastCheck) {
            // The occurrence that went off last has gone off: a clock put
            // back before it does not bring it round a second time.
            const CMsTime wentOff = m_lastAlarm;
            m_lastAlarm = CMsTime();
            m_lastEnd = t;
            m_nextEnd = CMsTime();
            // Recomputed from now with the last end at t. If this lands on the occurrence that
            // already fired, a repeating alarm recomputes from that occurrence to move past it,
            // and a one-off alarm ends.
            UpdateAlarmState(t, false);
            if (!wentOff.IsZero() && m_nextEnd == wentOff) {
                if (m_nWeekdayRepeat) {
                    UpdateAlarmState(wentOff, false);
                } else {
                    m_lastAlarm = m_lastEnd = m_nextEnd;
                    SetState(TIMER_ENDED, true);
                }
            }
        } else {
            CheckEnd();
        }
        break;
    default: break;
    }
    // Redraws at the current time after any of these changes.
    UpdateDisplay(CMsTime::Now(), true, true);
}

// For a count-up, keeps the pause values consistent with the new start. A start later than now
// clears the paused time. While paused, a negative elapsed time resets the pause to the start, and
// an elapsed time longer than the time since the start resets it to now. While playing, a negative
// elapsed time makes the paused total equal the time since the start, so elapsed is zero.
void CTimerModel::SetStartTime(const CMsTime& t)
{
    m_startTime = t;
    if (m_nKind == KIND_COUNT_UP) {
        const CMsTime n = CMsTime::Now();
        if (n < t) {
            m_pausedTotal = CMsTimeSpan();
            if (m_nState == TIMER_PAUSED)
                m_pauseStart = t;
        } else if (m_nState == TIMER_PAUSED) {
            const CMsTimeSpan e = (m_pauseStart - t) - m_pausedTotal;
            if (e.seconds < 0) {
                m_pausedTotal = CMsTimeSpan();
                m_pauseStart = t;
            } else if (e > (n - t)) {
                m_pausedTotal = CMsTimeSpan();
                m_pauseStart = n;
            }
        } else if (m_nState == TIMER_PLAYING) {
            if (((n - t) - m_pausedTotal).seconds < 0)
                m_pausedTotal = n - t;
        }
    }
    UpdateDisplay(m_shownTime, false, true);
}

void CTimerModel::SetSliderPosition(double fraction, bool dragging)
{
    // Clears the last end and the ended-once flag. While dragging, only the fraction is stored; a
    // count-down applies it on release.
    m_lastEnd = CMsTime();
    m_dSliderFraction = fraction;
    m_nSliderDragging = dragging ? 1 : 0;
    m_nEndedOnce = 0;
    if (m_nKind == KIND_COUNT_DOWN && !dragging)
        ApplySliderPosition(true);
    UpdateDisplay(CMsTime::Now(), false, true);
}

void CTimerModel::EndSliderDrag()
{
    // Applies the fraction last stored during the drag.
    if (m_nSliderDragging)
        SetSliderPosition(m_dSliderFraction, false);
}

// Moves a count-down's elapsed time to the slider fraction by changing only the paused total. A
// waiting timer at fraction 0 is left alone. A waiting or ended one first starts paused at now
// with a start lap record, and its lap counts are zeroed if that is set.
void CTimerModel::ApplySliderPosition(bool again)
{
    if (m_nKind != KIND_COUNT_DOWN || m_nState == TIMER_NONE)
        return;
    if (m_nState == TIMER_WAITING && m_dSliderFraction == 0.0)
        return;
    if (m_nState == TIMER_WAITING || m_nState == TIMER_ENDED) {
        m_startTime = CMsTime::Now();
        if (m_nResetLapsWhenStarted) {
            m_lapCounts.fill(0);
            m_fx->LapsChanged();
            m_fx->LapInfoChanged();
        }
        AddRecord(u' ', m_startTime, LAP_KIND_START, true, 0);
        SetState(TIMER_PAUSED, false);
        m_pauseStart = m_startTime;
        m_pausedTotal = CMsTimeSpan();
        UpdateControls(false);
    }
    m_shownTime = CMsTime::Now();
    // The paused total absorbs the difference between the current elapsed time and the target.
    // With duration 60 s and fraction 0.5 the target is 30 s; an elapsed time of 10 s with no
    // paused time gives a paused total of -20 s, making elapsed 30 s.
    const auto place = [this] {
        const CMsTimeSpan e = GetCountDownTimes(m_shownTime, false).elapsed;
        CMsTimeSpan g = m_duration.Scale(m_dSliderFraction);
        g.Normalize();
        m_pausedTotal = CMsTimeSpan::FromMilliseconds(m_pausedTotal.TotalMilliseconds() + e.TotalMilliseconds() -
                                                      g.TotalMilliseconds());
    };
    place();
    // Without milliseconds, a second pass rounds the result down to whole seconds: a fraction of
    // 0.505 of 60 s places 30.3 s, and the fraction becomes 30/60 = 0.5, placing 30 s.
    if (again && !m_nShowMs) {
        const CMsTimeSpan e = GetCountDownTimes(m_shownTime, false).elapsed;
        m_dSliderFraction = CMsTimeSpan(e.seconds, 0).GetRatio(m_duration);
        place();
    }
}
