// The alert road: the end check, the alert with its flash, sound, bubble,
// question and notification job, and the end of an alert.
#include "core/TimerModel.h"

#include "core/EmailThread.h"
#include "core/SmtpAccount.h"
#include "core/TimeFormat.h"

#include <algorithm>

namespace {

const char kIncompleteAccount[] =
    "Your email and text message notifications could not be sent because your email account information is not "
    "complete.\n\nTo send future notifications you must set your email account information in the Kestrum Settings "
    "ribbon tab.";

} // namespace

// Returns 1 when at least one end alerted. Outside catch-up, each call handles one end; with a
// collector, it repeats up to CATCH_UP_LIMIT passes.
int CTimerModel::CheckEnd()
{
    const CMsTime t = CMsTime::Now();
    m_lastCheck = t;
    int result = 0;
    int passes = 0;
    if (m_nKind == KIND_ALARM) {
        // There is nothing to do when this instant is already the last end or when this occurrence
        // has already alerted.
        if (m_lastEnd == t || m_lastAlarm == m_nextEnd)
            return 0;
        // A tick that finds more than one occurrence passed (the program
        // stood still) records those before the last as missed, and the
        // last one alerts.
        if (!m_collector && AlarmDue(t) && AnotherEndPassed(t))
            CatchUpMissedEnds(t);
        while (AlarmDue(t)) {
            // Past the limit, a catch-up stops recording and works out the next occurrence from
            // the present.
            if (m_collector && passes >= CATCH_UP_LIMIT) {
                UpdateAlarmState(CMsTime::Now(), false);
                break;
            }
            ++passes;
            AlarmPass(Cut(m_nextEnd));
            result = 1;
            if (!m_collector)
                break;
        }
        return result;
    }
    if (m_nKind != KIND_COUNT_DOWN)
        return 0;
    // Outside catch-up, a count-down does not alert here again while m_nEndedOnce stays set.
    if (!m_collector && m_nEndedOnce)
        return 0;
    if (m_nState != TIMER_PLAYING)
        return 0;
    // A loop that takes no time would alert at every tick.
    if (LoopsWithoutEnd())
        return 0;
    // The missed ends are recorded first, so the loop below alerts only the latest one.
    const bool caughtUp = !m_collector && IsCountDownEnded(&t) && AnotherEndPassed(t) && CatchUpMissedEnds(t);
    while (m_nState == TIMER_PLAYING && IsCountDownEnded(&t)) {
        CountDownPass();
        result = 1;
        if (!m_collector)
            break;
        // A catch-up that reaches the limit puts the timer back to waiting and restarts its timing
        // instead of recording more.
        if (++passes >= CATCH_UP_LIMIT) {
            SetState(TIMER_WAITING, true);
            RestartTiming(true, nullptr);
            UpdateControls(true);
            break;
        }
    }
    // After missed ends the timer goes on from the present: a cycle that
    // would still have ended before now (more ends were missed than the
    // catch-up records) starts now.
    if (caughtUp && m_nState == TIMER_PLAYING && IsCountDownEnded(&t))
        RestartTiming(true, &t);
    return result;
}

bool CTimerModel::AlarmDue(const CMsTime& t) const
{
    const CMsTime e = Cut(m_nextEnd);
    // The alarm is due once t has reached the cut end and that end is not yet recorded as the last
    // one.
    return !(t < e) && m_lastEnd < e;
}

void CTimerModel::AlarmPass(const CMsTime& e)
{
    // Marking the occurrence first lets CheckEnd skip it later. m_lastEnd is set after
    // UpdateAlarmState has moved m_nextEnd on, but before Fire, whose bubble and notification read
    // it as the time that went off.
    m_lastAlarm = m_nextEnd;
    AddRecord(u' ', e, LAP_KIND_ALARM, true, GetLapCount(u' '));
    if (UpdateAlarmState(m_nextEnd, false)) {
        OnStarted();
    } else {
        SetState(TIMER_ENDED, true);
        UpdateControls(true);
    }
    m_lastEnd = e;
    Fire();
}

void CTimerModel::CountDownPass()
{
    const CMsTimeSpan d = Cut(m_duration);
    // The end shown is built from the cut start time, while the record keeps the uncut one.
    m_lastEnd = (Cut(m_startTime) + m_pausedTotal) + d;
    AddRecord(u' ', (m_startTime + m_pausedTotal) + d, LAP_KIND_END, true, GetLapCount(u' '));
    m_nEndedOnce = 1;
    Fire();
}

bool CTimerModel::AnotherEndPassed(const CMsTime& t)
{
    if (m_nKind == KIND_ALARM) {
        const std::array<int, 7> days = GetWeekdays();
        // Only a repeating alarm with a chosen day can have passed more than one occurrence.
        if (!m_nWeekdayRepeat || std::none_of(days.begin(), days.end(), [](int d) { return d != 0; }))
            return false;
        CMsTime next = m_nextEnd;
        FindAlarmOccurrence(next, m_nextEnd, true);
        // True when a later occurrence exists and t has reached it as well.
        return next > m_nextEnd && !(t < Cut(next));
    }
    if (m_nKind != KIND_COUNT_DOWN)
        return false;
    // The cycles that follow by themselves, timed from the end due now; a
    // cycle of no length ends with the one before it and is looked past.
    const CCountDownEntry* entry = m_sequence.GetCurrent();
    int cycle = m_sequence.GetCurrentCycle();
    const CMsTime first = (m_startTime + m_pausedTotal) + Cut(m_duration);
    CMsTime end = first;
    // The walk is bounded by STEP_CYCLES_MAX for each step plus one, so it stops even when every
    // cycle has no length.
    for (int64_t i = 0; i < int64_t(STEP_CYCLES_MAX) * (m_sequence.GetCount() + 1); ++i) {
        if (!m_sequence.GoesOnBySelf(entry, cycle))
            return false;
        CMsTimeSpan d = entry->step.CycleDuration();
        if (!m_nShowMs)
            d.milliseconds = 0;
        end += Cut(d);
        // With the first end at 10:00:00 and five-minute cycles, t = 10:07:00 reaches 10:05:00,
        // which lies past the first end, so the result is true; t = 10:03:00 gives false.
        if (t < end)
            return false;
        if (end > first)
            return true;
    }
    return false;
}

bool CTimerModel::CatchUpMissedEnds(const CMsTime& t)
{
    int passes = 0;
    // While the callback runs, m_collector sends records and jobs to the collector and makes Fire
    // skip the flash, sound, bubble and question; both flags are cleared before the callback
    // returns.
    m_fx->CollectMissedEnds([&](IPastAlertCollector& collector) {
        m_collector = &collector;
        m_bMissedEnds = true;
        // Each pass needs another end to have passed, so the last end by t is left for the caller
        // to alert in the usual way.
        while (passes < CATCH_UP_LIMIT && AnotherEndPassed(t)) {
            if (m_nKind == KIND_ALARM) {
                if (!AlarmDue(t))
                    break;
                AlarmPass(Cut(m_nextEnd));
            } else {
                if (m_nState != TIMER_PLAYING || !IsCountDownEnded(&t))
                    break;
                CountDownPass();
            }
            ++passes;
        }
        m_bMissedEnds = false;
        m_collector = nullptr;
    });
    // Past the limit an alarm leaves out the occurrences not recorded, up to
    // the last one by t, which alerts.
    if (m_nKind == KIND_ALARM && AnotherEndPassed(t)) {
        CMsTime latest = m_nextEnd;
        // Searching back from just past t finds the last occurrence at or before t. m_nextEnd only
        // moves forward to it, so the next check alerts that occurrence.
        FindAlarmOccurrence(latest, t + CMsTimeSpan(0, 1), false);
        if (latest > m_nextEnd)
            m_nextEnd = latest;
    }
    return passes > 0;
}

void CTimerModel::UpdateEffectiveAlertSettings()
{
    if (m_nKind == KIND_COUNT_DOWN) {
        const CCountDownEntry* cur = m_sequence.GetCurrent();
        // A count-down uses the current step's alert, or the built-in alert when no step is
        // current; the other kinds use the timer's own alert.
        m_effectiveAlert = cur ? cur->step.m_alert : CSoundFlashInfo();
    } else {
        m_effectiveAlert = m_alert;
    }
}

void CTimerModel::Fire()
{
    UpdateEffectiveAlertSettings();
    // The visible and audible alerts happen only outside catch-up; the notification is queued
    // either way.
    if (!m_collector) {
        m_fx->FlashTaskbar();
        m_fx->ShowBubble(m_fx->Title(), BubbleText());
        StartFlash();
        m_fx->PlaySound(m_effectiveAlert);
    }
    QueueNotification();
    const QString question = QuestionText();
    // The text and the dialog choice are taken before NextCycle runs, so both belong to the end
    // that fired.
    const bool ask = m_effectiveAlert.EffectiveShowDialog(Defaults());
    if (m_nKind == KIND_COUNT_DOWN)
        NextCycle(false, false);
    if (!m_collector && ask)
        m_fx->AskQuestion(question);
}

QString CTimerModel::QuestionText() const
{
    return QStringLiteral("The timer:\n\n%1\n\nwent off, would you like to view this timer?").arg(m_fx->Title());
}

QString CTimerModel::BubbleText() const
{
    QString line;
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    if (m_nKind == KIND_COUNT_DOWN && cur) {
        line = cur->step.m_strTitle;
        // A step number is shown only when there is more than one step or cycle. For example, "2/3
        // (1/4) - Warm up" means the second of three steps, in its first of four cycles.
        if (m_sequence.GetCount() > 1 || cur->step.m_nCycles > 1) {
            const QString prefix = QString::asprintf("%d/%d (%d/%d) - ", cur->step.m_nIndex + 1, m_sequence.GetCount(),
                                                     m_sequence.GetCurrentCycle() + 1, cur->step.m_nCycles);
            line = prefix + (line.isEmpty() ? QStringLiteral("<No Step Title>") : line);
        }
    }
    QString text = line;
    if (!line.isEmpty())
        text += u'\n';
    QString at;
    // The time shown is m_lastEnd, the end that has just gone off.
    FormatTimeOfDay(m_nShowMs, m_lastEnd, at, TimeTextSettings());
    text += QStringLiteral("At ") + at;
    if (m_nKind == KIND_COUNT_DOWN) {
        QString next;
        if (m_sequence.GetNextStepTitle(next))
            text += QStringLiteral("\nNext: ") + (next.isEmpty() ? QStringLiteral("<No Title>") : next);
        else
            text += QStringLiteral("\nFinished!");
    }
    return text;
}

void CTimerModel::StartFlash()
{
    const int b = m_effectiveAlert.EffectiveFlashBehaviour(Defaults());
    // No flash starts when it would follow a sound that plays zero times, when a custom count is
    // zero, or for an unknown behaviour.
    if (b == FLASH_WHILE_SOUND && m_effectiveAlert.EffectiveSoundTimes(Defaults()) == 0)
        return;
    if (b == FLASH_CUSTOM_TIMES && m_effectiveAlert.EffectiveFlashTimes(Defaults()) == 0)
        return;
    if (b != FLASH_UNTIL_ENDED && b != FLASH_WHILE_SOUND && b != FLASH_CUSTOM_TIMES)
        return;
    // The sheet's alerted count rises only at the first alert, because m_nAlerted stays set until
    // EndAlert.
    if (!m_nAlerted)
        m_fx->AlertedChanged(true);
    m_nAlerted = 1;
    // The fade starts at alpha 1 and rises by 50 per step. m_nFlashStop starts set and is first
    // cleared at the top, unless an end has been requested by then.
    m_nFlashAlpha = 1;
    m_nFlashStep = 50;
    m_nFlashStop = 1;
    m_nFlashCount = 0;
    m_nFlashEndRequested = 0;
    m_fx->SetAlertingMarks(true);
    if (!m_bFlashTimer) {
        m_bFlashTimer = true;
        m_fx->SetFlashTimer(true);
    }
}

void CTimerModel::FlashStep()
{
    if (m_nFlashAlpha == 0)
        return;
    const int b = m_effectiveAlert.EffectiveFlashBehaviour(Defaults());
    // Each peak turns the step to -9 and counts one flash. Falling below FLASH_ALPHA_LOW bounces
    // the alpha back up by 9, unless a stop or end is pending; in that case it fades on to zero
    // and StopFlash runs.
    m_nFlashAlpha += m_nFlashStep;
    if (m_nFlashAlpha >= FLASH_ALPHA_TOP) {
        m_nFlashStop = m_nFlashEndRequested;
        m_nFlashStep = -9;
        m_nFlashAlpha = FLASH_ALPHA_TOP;
        // With a custom count of 3, the third peak sets the stop, so the fade after it runs out.
        if (b == FLASH_CUSTOM_TIMES && ++m_nFlashCount >= m_effectiveAlert.EffectiveFlashTimes(Defaults()))
            m_nFlashStop = 1;
    } else if (m_nFlashAlpha < FLASH_ALPHA_LOW && !m_nFlashStop && !m_nFlashEndRequested) {
        m_nFlashAlpha = FLASH_ALPHA_LOW;
        m_nFlashStep = 9;
    }
    // When following the sound, the flash winds down as soon as the sound is no longer playing.
    if (b == FLASH_WHILE_SOUND && !m_fx->SoundPlaying())
        m_nFlashStop = 1;
    if (m_nFlashAlpha <= 0) {
        StopFlash();
        m_nFlashAlpha = 0;
    }
    m_fx->FlashChanged();
}

void CTimerModel::StopFlash()
{
    if (m_bFlashTimer)
        m_fx->SetFlashTimer(false);
    m_bFlashTimer = false;
    m_nFlashAlpha = 0;
    m_nFlashStop = 0;
    m_fx->SetAlertingMarks(false);
}

void CTimerModel::EndAlert()
{
    if (m_nAlerted) {
        m_nAlerted = 0;
        m_fx->AlertedChanged(false);
    }
    m_fx->StopSound();
    // The flash is not cut off: the end request lets the current fade run down to zero in
    // FlashStep.
    if (m_bFlashTimer)
        m_nFlashEndRequested = 1;
    m_fx->SetAlertingMarks(false);
}

void CTimerModel::SetAlertSettings(const CSoundFlashInfo& settings)
{
    // The timer is marked modified only when the new settings differ from the old ones.
    const bool changed = settings != m_alert;
    m_alert = settings;
    if (changed)
        m_fx->MarkModified(MOD_TIMER_SETTINGS);
}

void CTimerModel::GetStepText(QString& out) const
{
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    if (m_nKind != KIND_COUNT_DOWN || !cur)
        return;
    // Appends ", 2/3 (1/4)" when there is more than one step or cycle, then ", " and the step
    // title if it has one.
    if (m_sequence.GetCount() > 1 || cur->step.m_nCycles > 1)
        out += QString::asprintf(", %d/%d (%d/%d)", cur->step.m_nIndex + 1, m_sequence.GetCount(),
                                 m_sequence.GetCurrentCycle() + 1, cur->step.m_nCycles);
    if (!cur->step.m_strTitle.isEmpty())
        out += QStringLiteral(", ") + cur->step.m_strTitle;
}

CEmailThread* CTimerModel::BuildNotificationJob() const
{
    // Returns no job when there are no notifiers, or for a count-down whose current step has
    // notifications off; otherwise the caller owns the returned job.
    if (m_notifiers.empty())
        return nullptr;
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    if (m_nKind == KIND_COUNT_DOWN && (!cur || !cur->step.m_nSendNotifications))
        return nullptr;
    auto* job = new CEmailThread(m_fx->WindowId());
    const QString title = WithoutControlCharacters(m_fx->Title());
    job->m_title = title;
    job->m_kind = m_nKind;
    CMsTime time;
    if (m_nKind == KIND_COUNT_DOWN)
        time = (m_startTime + Cut(m_duration)) + m_pausedTotal;
    else if (m_nKind == KIND_ALARM)
        time = m_lastEnd; // the occurrence that went off: a repeating alarm has moved on already
    else
        time = CMsTime::Now();
    job->m_due = time;
    QString when, stepText;
    FormatDateTime(m_nShowMs, time, when, 0, TimeTextSettings());
    GetStepText(stepText);
    m_fx->AppendNotificationDetails(stepText);
    // The body is the formatted date and time, " => ", the title and the step details, with
    // control characters removed.
    job->m_body = when + QStringLiteral(" => ") + title + WithoutControlCharacters(stepText);
    for (const auto& group : m_notifiers) {
        const CNotifierElement& n = group->m_element;
        if (n.m_kind == CNotifierElement::Text) {
            if (n.m_template.isEmpty())
                continue;
            const QString address = FormatGatewayAddress(n.m_template, n.m_phone);
            // Empty addresses and addresses with control characters are skipped.
            if (!address.isEmpty() && !HasControlCharacters(address))
                job->AddTextRecipient(address);
        } else if (n.m_kind == CNotifierElement::Email) {
            if (!n.m_email.isEmpty() && !HasControlCharacters(n.m_email))
                job->AddEmailRecipient(n.m_email);
        }
    }
    return job;
}

void CTimerModel::QueueNotification()
{
    const CSmtpHostInfo* account = m_fx->Account();
    // A disabled account stops notifications only outside catch-up; a job made during catch-up
    // still goes to the collector.
    if (!m_collector && account && account->m_disable)
        return;
    CEmailThread* job = BuildNotificationJob();
    if (!job)
        return;
    // A job with no recipients is deleted instead of queued.
    if (job->m_emailCount == 0 && job->m_textCount == 0) {
        delete job;
        return;
    }
    if (m_collector) {
        m_collector->AttachJob(job);
        return;
    }
    // A password still to come from the keyring is waited for by the send.
    const bool complete =
        account && (account->IsComplete() || (m_fx->AccountPasswordPending() && account->HasServerAndAddress()));
    if (complete) {
        CMsTime due = job->m_due;
        // Jobs are spaced at least NOTIFICATION_SPACING_MS / 1000 whole seconds after the last due
        // time, and a job due earlier is moved to that point.
        const CMsTime spaced = m_lastNotificationDue + CMsTimeSpan(NOTIFICATION_SPACING_MS / 1000, 0);
        if (due < spaced)
            due = spaced;
        m_lastNotificationDue = due;
        job->m_due = due;
        m_fx->QueueJob(job, due, m_lastNotificationDue);
        return;
    }
    // With no usable account, the job is deleted and the user is told why.
    delete job;
    m_fx->PostMessageText(QString::fromLatin1(kIncompleteAccount));
}
