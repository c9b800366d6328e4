// The display texts of each kind, the mirror texts and labels, the weekday
// texts and the ribbon slider's feedback.
#include "core/TimerModel.h"

#include "core/TimeFormat.h"

#include <QStringList>

// Refreshes m_texts and m_mirror for the timer's kind. It does nothing while LoadRecords holds the
// display, and a kind with no timer leaves the texts unchanged.
void CTimerModel::UpdateTexts()
{
    if (m_bDisplayHeld)
        return;
    switch (m_nKind) {
    case KIND_COUNT_UP: UpdateCountUpTexts(); break;
    case KIND_COUNT_DOWN: UpdateCountDownTexts(); break;
    case KIND_ALARM: UpdateAlarmTexts(); break;
    default: break;
    }
}

// Slot 0 is the start, 1 the total and 2 the elapsed time, all taken at m_shownTime with cutting.
// The mirror lists them as elapsed, total, start, the order of MirrorLabels.
void CTimerModel::UpdateCountUpTexts()
{
    const CountUpTimes v = GetCountUpTimes(m_shownTime, true);
    const bool waiting = m_nState == TIMER_WAITING;
    FormatDuration(m_nShowMs, v.elapsed, m_texts[2], !waiting);
    FormatDateTime(m_nShowMs, v.start, m_texts[0], 0, TimeTextSettings());
    FormatDuration(m_nShowMs, v.total, m_texts[1], !waiting);
    m_mirror[0] = m_texts[2];
    m_mirror[1] = m_texts[1];
    m_mirror[2] = m_texts[0];
}

// Slots: 0 remaining, 1 elapsed with step percent, 2 next end, 3 time to final, 4 total elapsed
// with total percent, 5 final end, 6 step and cycle position.
void CTimerModel::UpdateCountDownTexts()
{
    const CountDownTimes v = GetCountDownTimes(m_shownTime, true);
    const bool waiting = m_nState == TIMER_WAITING;
    FormatDuration(m_nShowMs, v.remaining, m_texts[0], 1);
    QString elapsed;
    FormatDuration(m_nShowMs, v.elapsed, elapsed, !waiting);
    m_texts[1] =
        elapsed + QStringLiteral(" / ") + (waiting ? QStringLiteral("--") : QString::asprintf("%0.1f%%", v.percent));
    // Progress is -1 once ended, otherwise the step percent.
    m_dProgress = m_nState == TIMER_ENDED ? -1.0 : v.percent;
    const CTimeTextSettings timeTexts = TimeTextSettings();
    FormatDateTime(m_nShowMs, v.nextEnd, m_texts[2], 0, timeTexts);
    FormatDateTime(m_nShowMs, v.finalEnd, m_texts[5], 0, timeTexts);
    FormatDuration(m_nShowMs, v.toFinal, m_texts[3], 1);
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    // The total percent also shows while waiting if the sequence is past its first step or first
    // cycle.
    const bool showTotal = !waiting || (cur && cur != m_sequence.GetFirst()) || m_sequence.GetCurrentCycle() > 0;
    QString totalElapsed;
    FormatDuration(m_nShowMs, v.totalElapsed, totalElapsed, !waiting);
    m_texts[4] = totalElapsed + QStringLiteral(" / ") +
                 (showTotal ? QString::asprintf("%0.1f%%", v.totalPercent) : QStringLiteral("--"));
    // Step and cycle are shown one-based: step index 1 of 4 in cycle 0 of 3 gives "2/4 (1/3)".
    // With no current step, the step and the cycle count both show 1.
    m_texts[6] = QString::asprintf("%d/%d (%d/%d)", cur ? cur->step.m_nIndex + 1 : 1, m_sequence.GetCount(),
                                   m_sequence.GetCurrentCycle() + 1, cur ? cur->step.m_nCycles : 1);
    // The slider follows only in the current window; an elapsed time of zero or less puts it at 0.
    if (m_fx->IsCurrentWindow()) {
        const double fraction = v.elapsed.IsZeroOrNegative() ? 0.0 : v.percent / 100.0;
        m_fx->SliderChanged(fraction, m_nAlerted != 0, m_nState == TIMER_PAUSED);
    }
    m_mirror[0] = m_texts[0];
    m_mirror[1] = m_texts[1];
    m_mirror[2] = m_texts[6] + u' ' + (cur ? cur->step.m_strTitle : QString());
    m_mirror[3] = m_texts[2];
    m_mirror[4] = m_texts[5];
    m_mirror[5] = m_texts[3];
}

void CTimerModel::UpdateAlarmTexts()
{
    CMsTimeSpan remaining;
    CMsTime next;
    GetAlarmTimes(m_shownTime, remaining, next, true);
    FormatDateTime(m_nShowMs, next, m_texts[0], 0, TimeTextSettings());
    FormatDuration(m_nShowMs, remaining, m_texts[1], 1);
    m_mirror[0] = m_texts[1];
    m_mirror[1] = m_texts[0];
}

QStringList CTimerModel::MirrorLabels() const
{
    QStringList labels;
    switch (m_nKind) {
    case KIND_COUNT_UP:
        labels = {QStringLiteral("Elapsed:"), QStringLiteral("Total:"), QStringLiteral("Start:")};
        break;
    case KIND_COUNT_DOWN:
        labels = {QStringLiteral("Remain:"), QStringLiteral("Elapsed:"), QStringLiteral("Step:"),
                  QStringLiteral("Next @:"), QStringLiteral("Final @:"), QStringLiteral("To Final:")};
        break;
    case KIND_ALARM: labels = {QStringLiteral("Remain:"), QStringLiteral("Alarm:")}; break;
    default: break;
    }
    // Padded to six labels to match the mirror slots, so a count-up gets three empty trailing
    // labels and an alarm four.
    while (labels.size() < 6)
        labels << QString();
    return labels;
}

void CTimerModel::UpdateWeekdayText()
{
    m_strWeekdayLabel.clear();
    m_strWeekdayLetters.clear();
    if (!m_nWeekdayRepeat)
        return;
    m_strWeekdayLabel = QStringLiteral("EVERY");
    // kOrder maps each shown position to an m_weekdays index: index 1 comes first and index 0
    // last, as 'U'. For example, flags set at indices 0 and 1 give "MU".
    static const int kOrder[7] = {1, 2, 3, 4, 5, 6, 0};
    static const char kLetters[7] = {'M', 'T', 'W', 'R', 'F', 'S', 'U'};
    for (int i = 0; i < 7; ++i)
        if (m_weekdays[size_t(kOrder[i])])
            m_strWeekdayLetters += QChar::fromLatin1(kLetters[i]);
}
