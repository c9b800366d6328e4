/*
 * Models a countdown as a doubly linked list of steps, each a duration run for a number of cycles,
 * with one current step and a current cycle within it. A step computes its cycle and total spans
 * lazily from its day, hour, minute, second and tenth parts. The sequence keeps running totals and
 * the time left from the current cycle on, recomputing them after every edit or move. Callers are
 * told through optional callbacks when something changes, when a step's index changes and when a
 * shown entry is freed. Steps and sequence state are saved and loaded as keyed records in a
 * CControlFile.
 */
#include "core/CountDownSequence.h"

#include "core/ControlFile.h"

#include <algorithm>

CMsTimeSpan MultiplySpan(const CMsTimeSpan& span, int64_t n)
{
    // Overflow is avoided only by the ranges that KeepToRanges holds the parts and cycle count to.
    return CMsTimeSpan::FromMilliseconds(span.TotalMilliseconds() * n);
}

namespace {

// Keeps only whole seconds, so the sum of whole-second cycles leaves out the tenths.
CMsTimeSpan WholeSeconds(const CMsTimeSpan& span) { return CMsTimeSpan(span.seconds, 0); }

// Holds the duration parts and the cycle count within the editors' ranges, so
// that no step's total leaves what 64 bits of milliseconds can hold.
void KeepToRanges(CCountDownStep& step)
{
    step.m_nDays = std::clamp(step.m_nDays, 0, STEP_PART_MAX);
    step.m_nHours = std::clamp(step.m_nHours, 0, STEP_PART_MAX);
    step.m_nMinutes = std::clamp(step.m_nMinutes, 0, STEP_PART_MAX);
    step.m_nSeconds = std::clamp(step.m_nSeconds, 0, STEP_PART_MAX);
    step.m_nTenths = std::clamp(step.m_nTenths, 0, STEP_PART_MAX);
    step.m_nCycles = std::clamp(step.m_nCycles, STEP_CYCLES_MIN, STEP_CYCLES_MAX);
}

} // namespace

// ---- step ----

void CCountDownStep::Recompute() const
{
    // Example: 1 day, 2 h, 3 min, 4 s and 5 tenths gives 93784 s and a cycle of 93784500 ms. With
    // 3 cycles the total is 281353500 ms and the whole-second total is 281352000 ms.
    const int64_t seconds = ((int64_t(m_nDays) * 24 + m_nHours) * 60 + m_nMinutes) * 60 + int64_t(m_nSeconds);
    m_cycle = CMsTimeSpan::FromMilliseconds(seconds * 1000 + int64_t(m_nTenths) * 100);
    m_total = MultiplySpan(m_cycle, m_nCycles);
    m_wholeTotal = MultiplySpan(WholeSeconds(m_cycle), m_nCycles);
    m_bNeedsRecompute = false;
}

const CMsTimeSpan& CCountDownStep::CycleDuration() const
{
    // The cached spans are rebuilt only when a part has changed since the last computation, and
    // const callers can trigger that rebuild.
    if (m_bNeedsRecompute)
        Recompute();
    return m_cycle;
}

const CMsTimeSpan& CCountDownStep::Total() const
{
    if (m_bNeedsRecompute)
        Recompute();
    return m_total;
}

const CMsTimeSpan& CCountDownStep::WholeSecondTotal() const
{
    if (m_bNeedsRecompute)
        Recompute();
    return m_wholeTotal;
}

bool CCountDownStep::SameDuration(const CCountDownStep& o) const
{
    // Compares the stored parts rather than the computed spans, and leaves out the cycle count,
    // which SameRest checks.
    return m_nDays == o.m_nDays && m_nHours == o.m_nHours && m_nMinutes == o.m_nMinutes && m_nSeconds == o.m_nSeconds &&
           m_nTenths == o.m_nTenths;
}

bool CCountDownStep::SameRest(const CCountDownStep& o) const
{
    return m_strTitle == o.m_strTitle && m_nPauseAfterCycle == o.m_nPauseAfterCycle &&
           m_nSendNotifications == o.m_nSendNotifications && m_alert == o.m_alert && m_nCycles == o.m_nCycles;
}

bool CCountDownStep::SaveRecords(CControlFile& file) const
{
    // The eight integers go to consecutive keys starting at KEY_STEP_DAYS, and LoadRecords reads
    // them back in this same order; both lists must change together.
    const int32_t ints[] = {m_nDays,   m_nHours,  m_nMinutes,         m_nSeconds,
                            m_nTenths, m_nCycles, m_nPauseAfterCycle, m_nIndex};
    for (int i = 0; i < 8; ++i)
        if (!file.AddData(&ints[i], CF_TYPE_INT, KEY_STEP_DAYS + i))
            return false;
    const uint8_t current = uint8_t(m_nCurrent);
    const uint8_t send = uint8_t(m_nSendNotifications);
    if (!file.AddData(&current, CF_TYPE_BYTE, KEY_STEP_CURRENT) || !file.AddData(&send, CF_TYPE_BYTE, KEY_STEP_SEND) ||
        !file.AddData(&m_strTitle, CF_TYPE_TEXT, KEY_STEP_TITLE))
        return false;
    return m_alert.SaveRecords(file);
}

bool CCountDownStep::LoadRecords(CControlFile& file)
{
    // Values are read into locals first, so the duration, title and flags stay unchanged when any
    // record is missing. The alert's own LoadRecords still writes directly into m_alert.
    int32_t v[8] = {};
    for (int i = 0; i < 8; ++i)
        if (!file.GetData(&v[i], CF_TYPE_INT, KEY_STEP_DAYS + i))
            return false;
    uint8_t current = 0, send = 0;
    QString title;
    if (!file.GetData(&current, CF_TYPE_BYTE, KEY_STEP_CURRENT) || !file.GetData(&send, CF_TYPE_BYTE, KEY_STEP_SEND) ||
        !file.GetData(&title, CF_TYPE_TEXT, KEY_STEP_TITLE))
        return false;
    if (!m_alert.LoadRecords(file))
        return false;
    m_nDays = v[0];
    m_nHours = v[1];
    m_nMinutes = v[2];
    m_nSeconds = v[3];
    m_nTenths = v[4];
    m_nCycles = v[5];
    // Values from a file are clamped to the editors' ranges before the spans are computed.
    KeepToRanges(*this);
    m_nPauseAfterCycle = v[6] != 0;
    m_nIndex = v[7];
    m_nCurrent = current;
    m_nSendNotifications = send;
    m_strTitle = title;
    Recompute();
    return true;
}

// ---- sequence ----

CCountDownSequence::~CCountDownSequence()
{
    // The modification callback is moved out and cleared so that Clear does not call it on an
    // object being destroyed; keep holds it until the destructor ends.
    const auto keep = std::move(m_onModified);
    m_onModified = nullptr;
    Clear();
}

void CCountDownSequence::MarkModified()
{
    if (m_onModified)
        m_onModified();
}

void CCountDownSequence::Clear()
{
    for (CCountDownEntry* e = m_first; e;) {
        CCountDownEntry* next = e->next;
        // The next pointer is taken before Free because Free deletes the entry.
        Free(e);
        e = next;
    }
    m_first = m_last = m_current = nullptr;
    m_nCount = 0;
    m_nCurrentCycle = 0;
    m_nLoop = 0;
    m_total = m_wholeTotal = m_rest = m_wholeRest = CMsTimeSpan();
    MarkModified();
}

void CCountDownSequence::Free(CCountDownEntry* entry)
{
    // The gone callback runs only for an entry that has a row, and it runs before the entry is
    // deleted.
    if (entry->row && m_onEntryGone)
        m_onEntryGone(entry);
    delete entry;
}

CCountDownEntry* CCountDownSequence::GetAt(int index) const
{
    CCountDownEntry* e = m_first;
    for (int i = 0; e && i < index; ++i)
        e = e->next;
    // A negative index gives null, and so does an index at or past the count, because the walk
    // runs off the end.
    return index < 0 ? nullptr : e;
}

void CCountDownSequence::Renumber(CCountDownEntry* from, int start, CCountDownEntry* last)
{
    for (CCountDownEntry* e = from; e; e = e->next) {
        // Only entries whose index actually changes are reported. Numbering continues until the
        // walk passes last, or reaches the end when last is null.
        if (e->step.m_nIndex != start) {
            e->step.m_nIndex = start;
            if (m_onIndexChanged)
                m_onIndexChanged(e);
        }
        ++start;
        if (e == last)
            break;
    }
}

void CCountDownSequence::Unlink(CCountDownEntry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_first = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_last = entry->prev;
    entry->prev = entry->next = nullptr;
    // The entry stays allocated with its links cleared, so it can be linked again.
    --m_nCount;
}

void CCountDownSequence::LinkAt(CCountDownEntry* entry, int position)
{
    CCountDownEntry* before = GetAt(position);
    // No entry at position, meaning the position equals the count, appends at the end.
    if (!before) {
        entry->prev = m_last;
        if (m_last)
            m_last->next = entry;
        else
            m_first = entry;
        m_last = entry;
    } else {
        entry->next = before;
        entry->prev = before->prev;
        if (before->prev)
            before->prev->next = entry;
        else
            m_first = entry;
        before->prev = entry;
    }
    ++m_nCount;
}

void CCountDownSequence::RecomputeTotals()
{
    m_total = m_wholeTotal = CMsTimeSpan();
    for (CCountDownEntry* e = m_first; e; e = e->next) {
        m_total = CMsTimeSpan::FromMilliseconds(m_total.TotalMilliseconds() + e->step.Total().TotalMilliseconds());
        m_wholeTotal = CMsTimeSpan::FromMilliseconds(m_wholeTotal.TotalMilliseconds() +
                                                     e->step.WholeSecondTotal().TotalMilliseconds());
    }
}

void CCountDownSequence::RecomputeRest()
{
    m_rest = m_wholeRest = CMsTimeSpan();
    if (!m_current)
        return;
    const CCountDownStep& cur = m_current->step;
    const int64_t left = std::max<int64_t>(0, int64_t(cur.m_nCycles) - m_nCurrentCycle - 1);
    int64_t exact = cur.CycleDuration().TotalMilliseconds() * left;
    int64_t whole = cur.CycleDuration().seconds * 1000 * left;
    for (CCountDownEntry* e = m_current->next; e; e = e->next) {
        exact += e->step.Total().TotalMilliseconds();
        whole += e->step.WholeSecondTotal().TotalMilliseconds();
    }
    m_rest = CMsTimeSpan::FromMilliseconds(exact);
    m_wholeRest = CMsTimeSpan::FromMilliseconds(whole);
}

void CCountDownSequence::MakeCurrent(CCountDownEntry* entry)
{
    if (m_current)
        m_current->step.m_nCurrent = 0;
    m_current = entry;
    if (entry)
        entry->step.m_nCurrent = 1;
}

CCountDownEntry* CCountDownSequence::AddStep(const CCountDownStep& data, int position)
{
    if (position < 0 || position > m_nCount)
        return nullptr;
    // The new step is copied from data and clamped; its cached spans are invalidated so they are
    // rebuilt from the clamped parts.
    auto* entry = new CCountDownEntry{data};
    KeepToRanges(entry->step);
    entry->step.Invalidate();
    MarkModified();
    entry->step.m_nCurrent = 0;
    LinkAt(entry, position);
    // Index -1 differs from every real index, so Renumber always reports the new entry's index
    // through the callback.
    entry->step.m_nIndex = -1;
    Renumber(m_first, 0);
    RecomputeTotals();
    RecomputeRest();
    MarkModified();
    return entry;
}

void CCountDownSequence::RemoveStep(CCountDownEntry* entry)
{
    if (!entry)
        return;
    MarkModified();
    const bool wasCurrent = entry == m_current;
    // The following step is preferred, falling back to the preceding one, so removing the last
    // step makes its predecessor current.
    CCountDownEntry* successor = entry->next ? entry->next : entry->prev;
    // m_current is cleared before the entry is freed, so SetCurrentStep further on does not see
    // the freed entry as current.
    if (wasCurrent)
        m_current = nullptr;
    entry->step.m_nIndex = -1;
    // The removed entry is reported with index -1 before it is unlinked and freed.
    if (m_onIndexChanged)
        m_onIndexChanged(entry);
    Unlink(entry);
    Free(entry);
    Renumber(m_first, 0);
    RecomputeTotals();
    if (wasCurrent && successor)
        SetCurrentStep(successor);
    RecomputeRest();
}

void CCountDownSequence::MoveStep(CCountDownEntry* entry, int position)
{
    // Positions count in the list without the entry. For A B C, moving A to 2 gives B C A, and
    // moving C to 0 gives C A B.
    if (!entry || position == entry->step.m_nIndex || position < 0 || position >= m_nCount)
        return;
    MarkModified();
    Unlink(entry);
    LinkAt(entry, position);
    Renumber(m_first, 0);
    RecomputeTotals();
    RecomputeRest();
}

void CCountDownSequence::UpdateStep(CCountDownEntry* entry, const CCountDownStep& data)
{
    if (!entry)
        return;
    CCountDownStep kept = data;
    KeepToRanges(kept);
    // The comparison uses the clamped copy, so data that only differs in out-of-range parts that
    // clamp to the same values does not count as a change.
    if (!(entry->step == kept))
        MarkModified();
    // The entry keeps its index and current flag; only the step content comes from data.
    const int index = entry->step.m_nIndex;
    const int current = entry->step.m_nCurrent;
    entry->step = kept;
    entry->step.m_nIndex = index;
    entry->step.m_nCurrent = current;
    entry->step.Recompute();
    RecomputeTotals();
    RecomputeRest();
}

void CCountDownSequence::SetCurrentStep(CCountDownEntry* entry)
{
    // The current cycle is left as it was when the current step changes.
    if (!entry || entry == m_current)
        return;
    MakeCurrent(entry);
    RecomputeRest();
}

int CCountDownSequence::Advance()
{
    if (!m_current)
        return ADVANCE_WAIT;
    // Whether to pause is taken from the step whose cycle just ended, before the current step
    // moves on.
    const bool pause = m_current->step.m_nPauseAfterCycle != 0;
    const int old = m_nCurrentCycle;
    ++m_nCurrentCycle;
    // Example: with 2 cycles and cycle 1 current, the count becomes 2, which is not below 2, so
    // the next step, or the first one when looping, becomes current.
    if (m_nCurrentCycle < m_current->step.m_nCycles) {
        // the next cycle of the same step
    } else if (m_current->next) {
        MakeCurrent(m_current->next);
        m_nCurrentCycle = 0;
    } else if (m_nLoop && m_first) {
        MakeCurrent(m_first);
        m_nCurrentCycle = 0;
    } else {
        // At the end of the sequence the cycle count is restored, nothing is left to run, and the
        // result is FINISHED whatever the pause flag says.
        m_nCurrentCycle = old;
        m_rest = m_wholeRest = CMsTimeSpan();
        return ADVANCE_FINISHED;
    }
    RecomputeRest();
    return pause ? ADVANCE_WAIT : ADVANCE_GO_ON;
}

void CCountDownSequence::PreviousCycle()
{
    if (!m_current)
        return;
    if (m_nCurrentCycle - 1 >= 0) {
        --m_nCurrentCycle;
    } else {
        // From the first cycle of a step this goes to the previous step's last cycle, or the last
        // step when looping. With neither, it stays at cycle 0 of the current step.
        CCountDownEntry* taken = m_current->prev ? m_current->prev : (m_nLoop ? m_last : nullptr);
        if (taken) {
            MakeCurrent(taken);
            m_nCurrentCycle = std::max(0, taken->step.m_nCycles - 1);
        } else {
            m_nCurrentCycle = 0;
        }
    }
    RecomputeRest();
}

void CCountDownSequence::Rewind()
{
    MakeCurrent(m_first);
    m_nCurrentCycle = 0;
    RecomputeRest();
}

void CCountDownSequence::RestartCurrentStep()
{
    m_nCurrentCycle = 0;
    RecomputeRest();
}

void CCountDownSequence::SetCurrentCycle(int cycle)
{
    // Only negative values are clamped; a cycle past the step's count is kept, and RecomputeRest
    // counts no cycles left for it.
    m_nCurrentCycle = std::max(0, cycle);
    RecomputeRest();
}

void CCountDownSequence::SetLoop(int loop)
{
    // The value is stored as 0 or 1, and the modification callback runs only when that changes.
    if (m_nLoop != (loop != 0)) {
        m_nLoop = loop != 0;
        MarkModified();
    }
}

int CCountDownSequence::GetNextStepTitle(QString& out) const
{
    out.clear();
    if (!m_current)
        return 0;
    // The same step's title is returned while it still has cycles left after the current one.
    if (m_nCurrentCycle + 1 < m_current->step.m_nCycles) {
        out = m_current->step.m_strTitle;
        return 1;
    }
    if (m_current->next) {
        out = m_current->next->step.m_strTitle;
        return 1;
    }
    if (m_nLoop && m_first) {
        out = m_first->step.m_strTitle;
        return 1;
    }
    return 0;
}

// Moves entry and cycle in place the way Advance would, without changing the sequence. It returns
// false when the given entry pauses after its cycle or nothing follows it.
bool CCountDownSequence::GoesOnBySelf(const CCountDownEntry*& entry, int& cycle) const
{
    if (!entry || entry->step.m_nPauseAfterCycle)
        return false;
    if (cycle + 1 < entry->step.m_nCycles) {
        ++cycle;
    } else if (entry->next) {
        entry = entry->next;
        cycle = 0;
    } else if (m_nLoop && m_first) {
        entry = m_first;
        cycle = 0;
    } else {
        return false;
    }
    return true;
}

CMsTimeSpan CCountDownSequence::GetCycleDuration() const
{
    return m_current ? m_current->step.CycleDuration() : CMsTimeSpan();
}

bool CCountDownSequence::SaveRecords(CControlFile& file) const
{
    const uint8_t loop = uint8_t(m_nLoop);
    if (!file.AddData(&loop, CF_TYPE_BYTE, KEY_SEQ_LOOP))
        return false;
    const int32_t cycle = m_nCurrentCycle;
    // The cycle record's result is not checked; a step whose save fails is not reported either.
    file.AddData(&cycle, CF_TYPE_INT, KEY_SEQ_CYCLE);
    for (CCountDownEntry* e = m_first; e; e = e->next)
        e->step.SaveRecords(file);
    return true;
}

void CCountDownSequence::LoadRecords(CControlFile& file)
{
    // Clear runs first and calls the callbacks for the entries it frees.
    Clear();
    uint8_t loop = 0;
    int32_t cycle = 0;
    // A missing loop or cycle record leaves that value at 0.
    file.GetData(&loop, CF_TYPE_BYTE, KEY_SEQ_LOOP);
    file.GetData(&cycle, CF_TYPE_INT, KEY_SEQ_CYCLE);
    m_nLoop = loop != 0;
    CCountDownEntry* current = nullptr;
    // The number of steps is not stored: steps are read until one step's records are missing.
    for (;;) {
        CCountDownStep step;
        if (!step.LoadRecords(file))
            break;
        const bool isCurrent = step.m_nCurrent != 0;
        CCountDownEntry* entry = AppendStep(step);
        // When several loaded steps are flagged as current, the last of them wins.
        if (isCurrent)
            current = entry;
    }
    // With no flagged step the first step becomes current, but its stored flag is cleared again.
    MakeCurrent(current ? current : m_first);
    if (m_current && !current)
        m_current->step.m_nCurrent = 0;
    // A saved cycle outside the current step's range is clamped to between 0 and its cycle count
    // minus 1.
    m_nCurrentCycle = m_current ? std::clamp<int>(cycle, 0, m_current->step.m_nCycles - 1) : 0;
    RecomputeRest();
}
