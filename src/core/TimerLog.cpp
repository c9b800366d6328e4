// The timer's log: lap keys and their tables, making and adding records,
// notes, and the frequency of laps.
#include "core/TimerModel.h"

#include <algorithm>

// A key that LapKeyIndex does not place in the table (a negative index) counts as zero instead of
// indexing the array.
int CTimerModel::GetLapCount(char16_t key) const
{
    const int i = LapKeyIndex(key);
    return i < 0 ? 0 : m_lapCounts[size_t(i)];
}

void CTimerModel::SetLapCounts(const std::array<int, LAP_KEY_TABLE_SIZE>& counts) { m_lapCounts = counts; }

void CTimerModel::SetDefaultNotes(const std::array<QString, LAP_KEY_TABLE_SIZE>& notes) { m_defaultNotes = notes; }

void CTimerModel::SetKeysInUse(const std::array<int, LAP_KEY_TABLE_SIZE>& inUse) { m_keyInUse = inUse; }

void CTimerModel::SetLapSteps(int increment, int decrement)
{
    m_nLapIncrement = increment;
    m_nLapDecrement = decrement;
}

void CTimerModel::SetLapKeyOptions(bool lock, bool reverse)
{
    m_nLockLapKeys = lock ? 1 : 0;
    m_nReverseLapKeys = reverse ? 1 : 0;
}

// The count goes up when a plain press and the reverse option differ: a plain press with reverse
// off adds m_nLapIncrement, while Shift with reverse off takes m_nLapDecrement. The sum is formed
// in 64 bits so it cannot overflow int. A result beyond ±LAP_COUNT_LIMIT leaves the count
// unchanged. The Lap record is added in every case, even for a key outside the table.
void CTimerModel::RecordLapKey(char16_t key, bool plain)
{
    const int i = LapKeyIndex(key);
    if (i >= 0) {
        const bool up = plain != (m_nReverseLapKeys != 0);
        const int64_t next = int64_t(m_lapCounts[size_t(i)]) + (up ? m_nLapIncrement : -int64_t(m_nLapDecrement));
        if (next >= -LAP_COUNT_LIMIT && next <= LAP_COUNT_LIMIT)
            m_lapCounts[size_t(i)] = int(next);
    }
    AddRecord(key, CMsTime::Now(), LAP_KIND_LAP, false, 0);
}

namespace {

// Matches by pointer identity. It gives end() when the record is not in the log.
LapList::iterator Find(LapList& records, const CLapData* record)
{
    return std::find_if(records.begin(), records.end(), [record](const auto& r) { return r.get() == record; });
}

} // namespace

// A note record carries only key, kind, note and precision; its time, values and lap number stay
// at their defaults. A count-down without a current step records step index 0 and one cycle. For
// an alarm only the remaining time is kept, and the next occurrence is dropped. The frequency uses
// the record's own time, not now.
std::unique_ptr<CLapData> CTimerModel::MakeLapData(char16_t key, const CMsTime& time, int action, bool keepCount,
                                                   int count, const QString& note) const
{
    auto r = std::make_unique<CLapData>();
    r->m_key = key;
    r->m_nKind = action;
    r->m_strNote = note;
    r->m_nShowMs = m_nShowMs;
    if (action == LAP_KIND_NOTE)
        return r;
    r->m_time = time;
    if (m_nKind == KIND_COUNT_UP) {
        const CountUpTimes v = GetCountUpTimes(time, true);
        r->m_elapsed = v.elapsed;
        r->m_total = v.total;
    } else if (m_nKind == KIND_COUNT_DOWN) {
        const CountDownTimes v = GetCountDownTimes(time, true);
        r->m_elapsed = v.elapsed;
        r->m_remaining = v.remaining;
        const CCountDownEntry* cur = m_sequence.GetCurrent();
        r->m_nStepCount = m_sequence.GetCount();
        r->m_nCycleIndex = m_sequence.GetCurrentCycle();
        if (cur) {
            r->m_strStepTitle = cur->step.m_strTitle;
            r->m_nStepIndex = cur->step.m_nIndex;
            r->m_nCycleCount = cur->step.m_nCycles;
        } else {
            r->m_nStepIndex = 0;
            r->m_nCycleCount = 1;
        }
    } else if (m_nKind == KIND_ALARM) {
        CMsTime next;
        GetAlarmTimes(time, r->m_remaining, next, true);
    }
    r->m_nLapNumber = keepCount ? count : GetLapCount(key);
    r->m_dFrequency = GetFrequency(&time, r->m_nLapNumber, nullptr);
    return r;
}

CLapData* CTimerModel::AddRecord(char16_t key, const CMsTime& time, int action, bool keepCount, int count)
{
    const int i = LapKeyIndex(key);
    // Only keys in the table have a default note. Records other than Lap show it in parentheses,
    // for example "(Coffee)".
    QString note = i >= 0 ? m_defaultNotes[size_t(i)] : QString();
    if (!note.isEmpty() && action != LAP_KIND_LAP)
        note = QStringLiteral("(") + note + QStringLiteral(")");
    // The collector marker is added while a collector is attached and m_bMissedEnds is false.
    if (m_collector && !m_bMissedEnds) {
        if (!note.isEmpty())
            note += u' ';
        note += QStringLiteral("<Since last saved>");
    }
    // The record is in the log before the collector, the modified mark, the history signal and the
    // effects see its pointer.
    CLapData* r = m_records.emplace_back(MakeLapData(key, time, action, keepCount, count, note)).get();
    if (m_collector)
        m_collector->Add(r);
    m_fx->MarkModified(MOD_LAP_RECORDED);
    if (action == LAP_KIND_END || action == LAP_KIND_ALARM || action == LAP_KIND_START)
        emit historyRecordAdded(*r);
    m_fx->RecordAdded(r);
    return r;
}

CLapData* CTimerModel::InsertNote(int where, const CLapData* reference)
{
    LapList::iterator at;
    switch (where) {
    case -1: at = m_records.begin(); break;
    case -2: at = m_records.end(); break;
    case 1:
    case 2:
        at = Find(m_records, reference);
        if (!reference || at == m_records.end())
            return nullptr;
        // Stepping one past the reference places the note after it; without the step it goes
        // before it.
        if (where == 1)
            ++at;
        break;
    default: return nullptr;
    }
    return m_records.insert(at, MakeLapData(u' ', CMsTime(), LAP_KIND_NOTE, true, 0, QString()))->get();
}

void CTimerModel::DeleteRecord(const CLapData* record)
{
    if (auto it = Find(m_records, record); record && it != m_records.end())
        m_records.erase(it);
}

// The reference is searched for again after the erase, because positions taken before the erase
// may no longer hold.
bool CTimerModel::MoveRecord(const CLapData* record, const CLapData* reference, bool after)
{
    auto from = Find(m_records, record);
    if (!record || !reference || record == reference || from == m_records.end() ||
        Find(m_records, reference) == m_records.end())
        return false;
    std::unique_ptr<CLapData> moved = std::move(*from);
    m_records.erase(from);
    auto to = Find(m_records, reference);
    m_records.insert(after ? std::next(to) : to, std::move(moved));
    return true;
}

// Unlike ResetLapCounts, this also empties the log. Both zero every key's count and tell the
// effects.
void CTimerModel::ClearLaps()
{
    m_records.clear();
    m_lapCounts.fill(0);
    m_fx->LapsChanged();
}

void CTimerModel::ResetLapCounts()
{
    m_lapCounts.fill(0);
    m_fx->LapsChanged();
}

// Laps per second over the elapsed time. For example, count 3 over 1500 ms gives 3*1000/1500 =
// 2.0, with the text "2.00000". Alarms, no-timer, waiting timers and zero or negative elapsed time
// give 0 and "--", which also avoids dividing by zero.
double CTimerModel::GetFrequency(const CMsTime* at, int count, QString* text) const
{
    const auto none = [text] {
        if (text)
            *text = QStringLiteral("--");
        return 0.0;
    };
    if (m_nKind == KIND_ALARM || m_nKind == KIND_NO_TIMER || m_nState == TIMER_WAITING)
        return none();
    const CMsTime t = at ? *at : CMsTime::Now();
    // A count-down measures the elapsed time of its current cycle through GetElapsed; a count-up
    // uses the elapsed value from GetCountUpTimes.
    const CMsTimeSpan e = m_nKind == KIND_COUNT_DOWN ? GetElapsed(t, true) : GetCountUpTimes(t, true).elapsed;
    if (e.IsZeroOrNegative())
        return none();
    const double f = double(count) * 1000.0 / double(e.TotalMilliseconds());
    if (text)
        *text = QString::asprintf("%0.5f", f);
    return f;
}
