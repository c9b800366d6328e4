// The timer's states and commands: play, pause, reset, the step commands,
// the buttons' enable rules, the keyboard and the step operations.
#include "core/TimerModel.h"

#include "core/EmailThread.h"
#include "platform/base/Messages.h"

namespace {

// A null time stands for now, read once so each command uses a single instant throughout.
CMsTime TimeOrNow(const CMsTime* t) { return t ? *t : CMsTime::Now(); }

} // namespace

// Without a queue the job is taken and freed at once. The next-due out value is left untouched.
void ITimerEffects::QueueJob(CEmailThread* job, const CMsTime&, CMsTime&) { delete job; }

// Runs the recording code against a collector that keeps nothing and frees each job, so callers
// need no separate path when there is no real collector.
void ITimerEffects::CollectMissedEnds(const std::function<void(IPastAlertCollector&)>& record)
{
    class CDroppingCollector final : public IPastAlertCollector {
    public:
        void Add(CLapData*) override {}
        void AttachJob(CEmailThread* job) override { delete job; }
    } dropping;
    record(dropping);
}

bool HasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString WithoutControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// m_fx is never null after this: a shared do-nothing effects object stands in. The first eleven
// lap-key entries start in use. The tick period follows the default precision: 100 ms with
// milliseconds shown, 1000 ms without.
CTimerModel::CTimerModel(int kind, ITimerEffects* effects, const TimerSettingsSources& settings, int wndType)
    : m_nKind(kind), m_nWndType(wndType), m_fx(effects), m_settings(settings)
{
    static ITimerEffects s_none;
    if (!m_fx)
        m_fx = &s_none;
    for (int i = 0; i <= 10; ++i)
        m_keyInUse[size_t(i)] = 1;
    const CTimerDefaults defaults = Defaults();
    m_alert = CSoundFlashInfo(defaults);
    m_nShowMs = defaults.showMilliseconds ? 1 : 0;
    m_nTickPeriod = m_nShowMs ? 100 : 1000;
    m_sequence.m_onModified = [this] { m_fx->MarkModified(MOD_TIMER_SETTINGS); };
}

// The sequence callback is cleared first, so nothing the sequence does while the model is torn
// down reaches m_fx through this object.
CTimerModel::~CTimerModel()
{
    m_sequence.m_onModified = nullptr;
    m_records.clear();
    m_notifiers.clear();
}

CTimerDefaults CTimerModel::Defaults() const
{
    // The source is read on every call, so changed program settings apply at once; without a
    // source the built-in values are used.
    return m_settings.defaults ? m_settings.defaults->GetTimerDefaults() : CTimerDefaults{};
}

CTimeTextSettings CTimerModel::TimeTextSettings() const
{
    return m_settings.timeTexts ? m_settings.timeTexts->GetTimeTextSettings() : CTimeTextSettings{};
}

// The order matters. The first step is made current and the duration taken before the controls are
// computed, and the controls see a waiting count-down. A zero start time becomes now. A timer made
// from records gets its texts from the load, so only a default timer makes them here.
void CTimerModel::Initialise(Origin origin)
{
    // The controls and the texts are made once, below, for the start time.
    CCountDownStep first;
    first.m_alert = CSoundFlashInfo(Defaults());
    CCountDownEntry* entry = AddStepToSequence(first);
    m_sequence.SetCurrentStep(entry);
    TakeDurationFromSteps();
    UpdateControls(false);
    if (m_startTime.IsZero())
        m_startTime = CMsTime::Now();
    m_shownTime = m_startTime;
    if (origin == Origin::Defaults) {
        UpdateTexts();
        NotifyDisplayChanged(false);
    }
    ArmTick(&m_startTime);
    if (m_nKind == KIND_COUNT_UP || m_nKind == KIND_COUNT_DOWN)
        m_fx->StateChanged(TIMER_NONE, m_nState);
}

void CTimerModel::Shutdown()
{
    // The tick is killed first so no tick runs during teardown. The state goes to none with notify
    // false, so no End record is written. Flash and alerted are reported only when they were set.
    KillTick();
    m_fx->StopSound();
    SetState(TIMER_NONE, false);
    if (m_bFlashTimer)
        m_fx->SetFlashTimer(false);
    m_bFlashTimer = false;
    if (m_nAlerted) {
        m_nAlerted = 0;
        m_fx->AlertedChanged(false);
    }
}

CMsTime CTimerModel::Cut(const CMsTime& t) const
{
    // With milliseconds shown, 12.345 s becomes 12.300 s; without them it becomes 12.000 s.
    return CMsTime(t.seconds, m_nShowMs ? TenthsOf(t.milliseconds) : 0);
}

CMsTimeSpan CTimerModel::Cut(const CMsTimeSpan& s) const
{
    return CMsTimeSpan(s.seconds, m_nShowMs ? TenthsOf(s.milliseconds) : 0);
}

void CTimerModel::SetKind(int kind)
{
    // The mirror is emptied only on an actual change of kind.
    if (kind != m_nKind)
        m_mirror.fill(QString());
    m_nKind = kind;
}

// Setting the current state again does nothing. Only count-up and count-down report the change to
// the effects, and they do so before the field changes. An ended count-down fixes its final end as
// start plus paused plus the cut duration: 10:00:00 plus 30 s plus 5 min gives 10:05:30. The End
// record is written only when notify is set.
void CTimerModel::SetState(int state, bool notify)
{
    if (state == m_nState)
        return;
    const int old = m_nState;
    if (m_nKind == KIND_COUNT_UP || m_nKind == KIND_COUNT_DOWN)
        m_fx->StateChanged(old, state);
    m_nState = state;
    if (state == TIMER_ENDED && m_nKind == KIND_COUNT_DOWN) {
        m_finalEnd = (m_startTime + m_pausedTotal) + Cut(m_duration);
        if (notify)
            AddRecord(u' ', m_finalEnd, LAP_KIND_END, true, GetLapCount(u' '));
    }
}

// The tick is killed and any alert ended before the state moves. Resuming adds the pause span: a
// pause from 10:02 resumed at 10:05 adds 3 min. If the start lies after t (the clock went back),
// the paused total restarts at zero; otherwise it is capped so start plus paused never passes t.
// Play from playing or ended only refreshes controls and rearms the tick.
void CTimerModel::Play(const CMsTime* at, bool restart)
{
    const CMsTime t = TimeOrNow(at);
    KillTick();
    EndAlert();
    if (m_nState == TIMER_PAUSED) {
        SetState(TIMER_PLAYING, true);
        if (m_startTime > t) {
            m_pausedTotal = CMsTimeSpan();
        } else {
            m_pausedTotal += t - m_pauseStart;
            if ((m_startTime + m_pausedTotal) > t)
                m_pausedTotal = t - m_startTime;
        }
        m_pauseStart = CMsTime();
        UpdateDisplay(t, false, true);
        AddRecord(u' ', t, LAP_KIND_BEGIN, true, GetLapCount(u' '));
    } else if (m_nState == TIMER_WAITING) {
        SetState(TIMER_PLAYING, true);
        if (restart)
            RestartTiming(true, &t);
        UpdateDisplay(t, false, true);
        // Starting from waiting logs Start through OnStarted, while resuming logs Begin.
        OnStarted();
    }
    UpdateControls(true);
    ArmTick(&t);
}

// Already paused or waiting: nothing happens. A count-up whose start lies after t records its
// pause at the start time instead.
void CTimerModel::Pause(const CMsTime* at)
{
    if (m_nState == TIMER_PAUSED || m_nState == TIMER_WAITING)
        return;
    const CMsTime t = TimeOrNow(at);
    KillTick();
    SetState(TIMER_PAUSED, true);
    m_pauseStart = t;
    if (m_nKind == KIND_COUNT_UP && m_startTime > m_pauseStart)
        m_pauseStart = m_startTime;
    UpdateControls(true);
    UpdateDisplay(CMsTime::Now(), false, true);
    AddRecord(u' ', m_pauseStart, LAP_KIND_PAUSE, true, GetLapCount(u' '));
    ArmTick(&t);
}

// A count-down goes back to its first step; the step rows are refreshed only if the current entry
// moved. Setting waiting writes no record.
void CTimerModel::ResetState(bool refreshControls)
{
    if (m_nKind == KIND_COUNT_DOWN) {
        CCountDownEntry* before = m_sequence.GetCurrent();
        m_sequence.Rewind();
        UpdateDurationFromSteps();
        if (before != m_sequence.GetCurrent())
            m_fx->StepRowsChanged();
    }
    SetState(TIMER_WAITING, true);
    m_nEndedOnce = 0;
    m_pausedTotal = CMsTimeSpan();
    m_pauseStart = CMsTime();
    if (refreshControls)
        UpdateControls(true);
}

void CTimerModel::Reset(bool refreshControls)
{
    EndAlert();
    ResetState(refreshControls);
    UpdateDisplay(CMsTime::Now(), false, true);
}

// The texts and the window are refreshed only when t differs from the time already shown.
void CTimerModel::RestartTiming(bool refresh, const CMsTime* at)
{
    const CMsTime t = TimeOrNow(at);
    m_startTime = t;
    m_pausedTotal = CMsTimeSpan();
    m_pauseStart = CMsTime();
    m_nEndedOnce = 0;
    if (t != m_shownTime) {
        m_shownTime = t;
        if (m_nKind == KIND_COUNT_DOWN && m_nSliderDragging)
            ApplySliderPosition(true);
        UpdateTexts();
        NotifyDisplayChanged(refresh);
    }
}

// The state is set directly, bypassing SetState, so no state change is reported here. An alarm
// only reports its next end and never resets laps or logs Start. The Start record always carries
// lap number 0.
void CTimerModel::OnStarted()
{
    m_nState = TIMER_PLAYING;
    if (m_nKind == KIND_COUNT_UP)
        m_fx->CountUpStartChanged(m_startTime);
    if (m_nKind == KIND_ALARM) {
        m_fx->AlarmMovedOn(m_nextEnd);
        return;
    }
    if (m_nResetLapsWhenStarted) {
        m_lapCounts.fill(0);
        m_fx->LapsChanged();
    }
    AddRecord(u' ', m_startTime, LAP_KIND_START, true, 0);
    m_fx->LapInfoChanged();
}

bool CTimerModel::HasRunnableStep() const
{
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    return cur && cur->step.m_nCycles > 0 && !LoopsWithoutEnd();
}

// Any step that waits after its cycles, or whose cut cycle length is positive, ends the search.
// For example, with milliseconds hidden a 400 ms step cuts to zero and does not count as taking
// time.
bool CTimerModel::LoopsWithoutEnd() const
{
    if (!m_sequence.GetLoop())
        return false;
    for (const CCountDownEntry* e = m_sequence.GetFirst(); e; e = e->next)
        if (e->step.m_nPauseAfterCycle || !Cut(e->step.CycleDuration()).IsZeroOrNegative())
            return false;
    return true;
}

// Only a count-down answers. A loop can always go both ways. Next is closed only on the last cycle
// of the last step: with 3 cycles, at cycle index 2. Previous is closed only while waiting at
// cycle 0 of the first step.
StepNavigation CTimerModel::GetStepNavigation() const
{
    StepNavigation nav;
    if (m_nKind != KIND_COUNT_DOWN)
        return nav;
    nav.answered = true;
    const CCountDownEntry* cur = m_sequence.GetCurrent();
    if (m_sequence.GetCount() == 0 || !HasRunnableStep())
        return nav;
    if (m_sequence.GetLoop()) {
        nav.next = nav.previous = true;
        return nav;
    }
    nav.next = !(cur == m_sequence.GetLast() && m_sequence.GetCurrentCycle() >= cur->step.m_nCycles - 1);
    nav.previous = !(m_nState == TIMER_WAITING && cur == m_sequence.GetFirst() && m_sequence.GetCurrentCycle() == 0);
    return nav;
}

void CTimerModel::NextCycle(bool manual, bool notify)
{
    const StepNavigation nav = GetStepNavigation();
    if (!nav.next) {
        SetState(TIMER_ENDED, notify);
    } else if (m_nKind == KIND_COUNT_DOWN) {
        const CMsTime now = CMsTime::Now();
        // The exact end is taken before Advance, while m_duration still holds the cycle that just
        // ended.
        const CMsTime exactEnd = (m_startTime + m_pausedTotal) + Cut(m_duration);
        CCountDownEntry* before = m_sequence.GetCurrent();
        const int result = m_sequence.Advance();
        if (manual || result == ADVANCE_WAIT) {
            SetState(TIMER_WAITING, notify);
            RestartTiming(true, &now);
        }
        m_duration = m_sequence.GetCycleDuration();
        if (!m_nShowMs)
            m_duration.milliseconds = 0;
        // An automatic go-on starts the new cycle at the exact end of the old one rather than now,
        // so late ticks do not shift later cycles.
        if (!manual && result == ADVANCE_GO_ON) {
            RestartTiming(false, &now);
            m_startTime = exactEnd;
            UpdateDisplay(exactEnd, true, true);
            OnStarted();
        }
        if (result == ADVANCE_FINISHED)
            SetState(TIMER_ENDED, notify);
        if (before != m_sequence.GetCurrent())
            m_fx->StepRowsChanged();
    }
    UpdateControls(true);
    NotifyDisplayChanged(false);
}

// While waiting, the timer steps back one cycle. From any other state it only restarts the current
// cycle.
void CTimerModel::PreviousCycle()
{
    if (m_nKind != KIND_COUNT_DOWN || !GetStepNavigation().previous)
        return;
    const CMsTime now = CMsTime::Now();
    if (m_nState == TIMER_WAITING) {
        CCountDownEntry* before = m_sequence.GetCurrent();
        m_sequence.PreviousCycle();
        SetState(TIMER_WAITING, true);
        RestartTiming(true, &now);
        UpdateDurationFromSteps();
        if (before != m_sequence.GetCurrent())
            m_fx->StepRowsChanged();
    } else {
        SetState(TIMER_WAITING, true);
        RestartTiming(true, &now);
    }
    UpdateControls(true);
}

// The tick period and, for a count-down, the cut duration follow the new precision. The texts are
// always remade; controls, tick, the modified mark and the signal follow only on a real change.
void CTimerModel::SetShowMilliseconds(bool show)
{
    const bool changed = (m_nShowMs != 0) != show;
    m_nShowMs = show ? 1 : 0;
    m_nTickPeriod = show ? 100 : 1000;
    if (m_nKind == KIND_COUNT_DOWN) {
        m_duration = m_sequence.GetCycleDuration();
        if (!m_nShowMs)
            m_duration.milliseconds = 0;
    }
    UpdateTexts();
    NotifyDisplayChanged(false);
    if (changed) {
        UpdateControls(true);
        ArmTick(&m_shownTime);
        m_fx->MarkModified(MOD_TIMER_SETTINGS);
        emit precisionChanged();
    }
}

void CTimerModel::UpdateControls(bool redraw)
{
    // The buttons are built fresh each time, so anything not set here ends up hidden and disabled;
    // an alarm or no-timer shows none.
    TimerButtons b;
    b.previous.explicitRect = b.next.explicitRect = true;
    if (m_nKind == KIND_COUNT_UP) {
        // The count-up Reset sits on row 1 and is enabled unless the timer is waiting; Play and
        // Pause take turns.
        b.reset = {true, m_nState != TIMER_WAITING, 1};
        if (m_nState == TIMER_WAITING || m_nState == TIMER_PAUSED)
            b.play = {true, true, 0};
        else
            b.pause = {true, true, 0};
    } else if (m_nKind == KIND_COUNT_DOWN) {
        b.previous.shown = b.next.shown = true;
        b.reset.row = 1;
        const CCountDownEntry* cur = m_sequence.GetCurrent();
        if (m_sequence.GetCount() > 0 && HasRunnableStep()) {
            // An ended timer that can go on waits; Previous and Next are those
            // of the state it is left in.
            if (m_nState == TIMER_ENDED && GetStepNavigation().next)
                SetState(TIMER_WAITING, false);
            const StepNavigation nav = GetStepNavigation();
            b.previous.enabled = nav.answered && nav.previous;
            b.next.enabled = nav.answered && nav.next;
            switch (m_nState) {
            case TIMER_WAITING:
                b.play = {true, true, 0};
                b.reset.shown = true;
                b.reset.enabled = !(cur == m_sequence.GetFirst() && m_sequence.GetCurrentCycle() == 0);
                break;
            case TIMER_PAUSED:
                b.play = {true, true, 0};
                b.reset.shown = b.reset.enabled = true;
                break;
            case TIMER_ENDED:
                b.play = {true, false, 0};
                b.reset.shown = b.reset.enabled = true;
                break;
            default:
                // A playing count-down whose time is up keeps Play shown but disabled until the
                // end check moves it on.
                if (IsCountDownEnded())
                    b.play = {true, false, 0};
                else
                    b.pause = {true, true, 0};
                b.reset.shown = b.reset.enabled = true;
                break;
            }
        } else {
            b.play = {true, false, 0};
            b.reset.shown = true;
            // A loop that takes no time and never waits stops where it stands;
            // the user can still take the timer back to its first step.
            b.reset.enabled = cur && !(cur == m_sequence.GetFirst() && m_sequence.GetCurrentCycle() == 0);
            // A count-down that cannot run is forced to ended, unless its state is none.
            if (m_nState != TIMER_NONE)
                SetState(TIMER_ENDED, false);
        }
    }
    m_buttons = b;
    m_fx->ControlsChanged(redraw);
}

// Lap keys are locked only with the lock option on, a timer present, and the timer paused, waiting
// or ended. A lap key in use is consumed even when the press is a repeat or locked, so it never
// reaches the commands. Shift reverses the count's direction. Command keys are acted on when their
// button is enabled and always return false.
bool CTimerModel::HandleKey(unsigned key, bool shift, bool repeat)
{
    const bool locked = m_nLockLapKeys && m_nKind != KIND_NO_TIMER &&
                        (m_nState == TIMER_PAUSED || m_nState == TIMER_WAITING || m_nState == TIMER_ENDED);
    if (key < 0x80) {
        const char16_t c = char16_t(key);
        const int index = LapKeyIndex(c);
        if (index >= 0 && m_keyInUse[size_t(index)]) {
            if (!repeat && !locked)
                RecordLapKey(c, !shift);
            return true;
        }
    }
    if (key == 'P') {
        // P plays when it can, otherwise pauses.
        if (CanPlay())
            Play(nullptr, true);
        else if (CanPause())
            Pause(nullptr);
    } else if (key == VK_LEFT) {
        if (CanPreviousCycle())
            PreviousCycle();
    } else if (key == VK_RIGHT) {
        if (CanNextCycle())
            NextCycle(true, true);
    } else if (key == VK_BACK) {
        if (CanReset())
            Reset(true);
    }
    return false;
}

// ---- steps ----

CCountDownEntry* CTimerModel::AppendStep(const CCountDownStep& data)
{
    CCountDownEntry* entry = AddStepToSequence(data);
    UpdateControls(false);
    UpdateDisplay(m_shownTime, false, true);
    return entry;
}

CCountDownEntry* CTimerModel::AddStepToSequence(const CCountDownStep& data)
{
    // Adding a step is the only thing that gives an empty sequence its current step again.
    CCountDownEntry* entry = m_sequence.AppendStep(data);
    // A sequence without a current step could never run again.
    if (!m_sequence.GetCurrent())
        m_sequence.SetCurrentStep(entry);
    // The first step of a count-down puts it in waiting, with notify false so no record is
    // written.
    if (m_nKind == KIND_COUNT_DOWN && m_sequence.GetCount() == 1)
        SetState(TIMER_WAITING, false);
    return entry;
}

// A current step that was running is put to waiting and restarted before it is removed; after the
// removal the new current step starts from its first cycle.
void CTimerModel::OnStepRemoved(CCountDownEntry* entry)
{
    const bool wasCurrent = entry == m_sequence.GetCurrent();
    if (wasCurrent && m_nState != TIMER_WAITING) {
        SetState(TIMER_WAITING, true);
        RestartTiming(true, nullptr);
    }
    m_sequence.RemoveStep(entry);
    if (wasCurrent)
        m_sequence.RestartCurrentStep();
    UpdateDurationFromSteps();
    UpdateControls(true);
}

void CTimerModel::OnStepChanged(CCountDownEntry* entry, const CCountDownStep& data)
{
    if (!entry)
        return;
    // Compared before UpdateStep overwrites the old values.
    const bool durationChanged = !entry->step.SameDuration(data);
    m_sequence.UpdateStep(entry, data);
    if (durationChanged)
        UpdateDurationFromSteps();
    if (entry == m_sequence.GetCurrent()) {
        if (m_nState == TIMER_ENDED && durationChanged) {
            SetState(TIMER_WAITING, true);
            RestartTiming(true, nullptr);
        }
        // Lowering cycles below the current one clamps to the last: current cycle 4 with cycles
        // cut to 3 becomes cycle 2.
        if (m_sequence.GetCurrentCycle() >= entry->step.m_nCycles) {
            m_sequence.SetCurrentCycle(entry->step.m_nCycles - 1);
            if (!IsCountDownEnded()) {
                SetState(TIMER_WAITING, true);
                RestartTiming(true, nullptr);
            }
        }
    }
    UpdateControls(true);
    UpdateDisplay(m_shownTime, false, true);
}

void CTimerModel::OnStepsMoved(CCountDownEntry* entry, int position)
{
    m_sequence.MoveStep(entry, position);
    UpdateControls(true);
    UpdateDisplay(m_shownTime, false, true);
}

void CTimerModel::SelectStep(CCountDownEntry* entry)
{
    if (entry != m_sequence.GetCurrent())
        m_sequence.SetCurrentStep(entry);
    UpdateDurationFromSteps();
    UpdateControls(true);
}

// The start time becomes zero, not now, and the cycle returns to 0.
void CTimerModel::BeginStep()
{
    SetState(TIMER_WAITING, true);
    m_nEndedOnce = 0;
    m_startTime = CMsTime();
    m_pausedTotal = CMsTimeSpan();
    m_pauseStart = CMsTime();
    m_sequence.SetCurrentCycle(0);
}

// Unlike TakeDurationFromSteps, this also refreshes the display, with force.
void CTimerModel::UpdateDurationFromSteps()
{
    TakeDurationFromSteps();
    UpdateDisplay(m_shownTime, false, true);
}

void CTimerModel::TakeDurationFromSteps()
{
    m_duration = m_sequence.GetCycleDuration();
    if (!m_nShowMs)
        m_duration.milliseconds = 0;
}

void CTimerModel::NotifyDisplayChanged(bool refreshListRow)
{
    // While a load holds the display, the window is not told.
    if (!m_bDisplayHeld)
        m_fx->DisplayChanged(refreshListRow);
}

void CTimerModel::UpdateDisplay(const CMsTime& t, bool refreshListRow, bool force)
{
    // Without force, a time equal to the one shown changes nothing.
    if (t == m_shownTime && !force)
        return;
    m_shownTime = t;
    if (m_nKind == KIND_COUNT_DOWN && m_nSliderDragging)
        ApplySliderPosition(true);
    UpdateTexts();
    NotifyDisplayChanged(refreshListRow);
}
