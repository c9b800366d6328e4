// The timer's saved records inside its sheet's window block.
#include "core/TimerModel.h"

#include "core/ControlFile.h"
#include "core/ModeFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Record keys of the timer's values in the sheet's window block. Lap counts, default notes and
// in-use flags each take LAP_KEY_TABLE_SIZE consecutive keys from their base, so entry i is stored
// under base + i.
enum : int {
    KEY_STATE = 1100,
    KEY_START = 1102,
    KEY_PAUSE_START = 1103,
    KEY_PAUSED_TOTAL = 1104,
    KEY_WEEKDAY_REPEAT = 1105,
    KEY_WEEKDAYS = 1106,
    KEY_ALARM_TIME = 1107,
    KEY_SHOW_MS = 1108,
    KEY_LOG = 1110,
    KEY_NEXT_END = 1111,
    KEY_RESET_LAPS = 1112,
    KEY_LAP_COUNTS = 1113,
    KEY_DEFAULT_NOTES = 1150,
    KEY_KEY_IN_USE = 1187,
};

// Seven weekday flags written as one 4-byte int32 each; on load, a blob shorter than this is
// ignored.
constexpr int kWeekdayBlobBytes = 28;

// Accepts only the range TIMER_PLAYING..TIMER_ENDED inclusive; LoadRecords turns anything else
// into TIMER_WAITING.
bool IsKnownState(int state) { return state >= TIMER_PLAYING && state <= TIMER_ENDED; }

// Reports a failure while building the in-memory log, which has no record key for RecordFailure to
// name; it always returns false so a caller can return its result directly.
bool LogNotWritten(QString* error)
{
    if (error)
        *error = QStringLiteral("Its log could not be written.");
    return false;
}

} // namespace

// Writes every record into f and stops at the first AddData that fails, returning RecordFailure's
// result. When replicating, the lap counts and the lap log are left out; LoadRecords zeroes the
// counts and skips the log in the same case. Flags and ints are narrowed to fixed-size int32 or
// byte values before being written.
bool CTimerModel::SaveRecords(CControlFile& f, bool replicating, QString* error) const
{
    const int32_t state = m_nState;
    const uint8_t resetLaps = uint8_t(m_nResetLapsWhenStarted);
    if (!f.AddData(&state, CF_TYPE_INT, KEY_STATE) || !f.AddData(&resetLaps, CF_TYPE_BYTE, KEY_RESET_LAPS) ||
        !f.AddData(&m_pauseStart, CF_TYPE_TIME, KEY_PAUSE_START) || !f.AddData(&m_startTime, CF_TYPE_TIME, KEY_START) ||
        !f.AddData(&m_pausedTotal, CF_TYPE_TIMESPAN, KEY_PAUSED_TOTAL) ||
        !f.AddData(&m_nextEnd, CF_TYPE_TIME, KEY_NEXT_END))
        return RecordFailure(f, false, error);
    if (!replicating)
        for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
            const int32_t n = m_lapCounts[size_t(i)];
            if (!f.AddData(&n, CF_TYPE_INT, KEY_LAP_COUNTS + i))
                return RecordFailure(f, false, error);
        }
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i)
        if (!f.AddData(&m_defaultNotes[size_t(i)], CF_TYPE_TEXT, KEY_DEFAULT_NOTES + i))
            return RecordFailure(f, false, error);
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        const uint8_t inUse = uint8_t(m_keyInUse[size_t(i)]);
        if (!f.AddData(&inUse, CF_TYPE_BYTE, KEY_KEY_IN_USE + i))
            return RecordFailure(f, false, error);
    }
    const int32_t showMs = m_nShowMs;
    if (!f.AddData(&showMs, CF_TYPE_INT, KEY_SHOW_MS) || !m_alert.SaveRecords(f))
        return RecordFailure(f, false, error);
    // The flags are packed in m_weekdays order as 4-byte int32 values in host byte order;
    // LoadRecords copies the first seven back with memcpy.
    const uint8_t repeat = uint8_t(m_nWeekdayRepeat);
    QByteArray days;
    for (int d : m_weekdays) {
        const int32_t v = d;
        days.append(reinterpret_cast<const char*>(&v), 4);
    }
    if (!f.AddData(&repeat, CF_TYPE_BYTE, KEY_WEEKDAY_REPEAT) || !f.AddData(&days, CF_TYPE_BLOB, KEY_WEEKDAYS) ||
        !f.AddData(&m_alarmTime, CF_TYPE_TIME, KEY_ALARM_TIME))
        return RecordFailure(f, false, error);
    // Step records exist only for a count-down.
    if (m_nKind == KIND_COUNT_DOWN)
        m_sequence.SaveRecords(f);
    if (!WriteNotifierGroups(m_notifiers, f))
        return RecordFailure(f, false, error);
    // The log blob is an int32 record count followed by each record's own serialization. An empty
    // log writes no blob, which LoadRecords treats the same as having no log.
    if (!replicating && !m_records.empty()) {
        CMemoryFile mem;
        // A CFileException thrown while serializing into memory becomes a false return carrying
        // the log message, not a RecordFailure.
        try {
            const int32_t count = int32_t(m_records.size());
            mem.Write(&count, 4);
            for (const auto& r : m_records)
                r->Write(mem);
        } catch (const CFileException&) {
            return LogNotWritten(error);
        }
        if (!f.AddData(&mem.Data(), CF_TYPE_BLOB, KEY_LOG))
            return RecordFailure(f, false, error);
    }
    return true;
}

// Reads back what SaveRecords wrote, in its own order because some keys are shared. A missing
// required record returns through RecordFailure and leaves the load stopped at that point. The
// weekday blob and the log are optional. A missing state is reported only after the kind's state
// has been rebuilt.
bool CTimerModel::LoadRecords(CControlFile& f, const TimerLoadContext& ctx, QString* error)
{
    // The tick is stopped and marked suspended for the whole load; only a replicating load re-arms
    // it at the end.
    KillTick();
    m_nTickSuspended = 1;
    // The texts would follow each value read (the precision, the steps):
    // they are made once, when the load ends, whether it read every record
    // or stopped at a missing one.
    struct DisplayHold {
        CTimerModel& model;
        bool released = false;
        explicit DisplayHold(CTimerModel& m) : model(m) { model.m_bDisplayHeld = true; }
        void Release()
        {
            model.m_bDisplayHeld = false;
            released = true;
        }
        ~DisplayHold()
        {
            if (!released) {
                Release();
                model.UpdateDisplay(model.m_shownTime, false, true);
            }
        }
    } hold(*this);
    int32_t n = 0;
    uint8_t b = 0;
    QString text;
    // When replicating, no counts are read and every count is zeroed.
    if (ctx.replicating) {
        m_lapCounts.fill(0);
    } else {
        for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
            if (!f.GetData(&n, CF_TYPE_INT, KEY_LAP_COUNTS + i))
                return RecordFailure(f, true, error);
            // A stored count above LAP_COUNT_LIMIT is read as LAP_COUNT_LIMIT, and one below
            // -LAP_COUNT_LIMIT as -LAP_COUNT_LIMIT.
            m_lapCounts[size_t(i)] = std::clamp<int32_t>(n, -LAP_COUNT_LIMIT, LAP_COUNT_LIMIT);
        }
    }
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        if (!f.GetData(&text, CF_TYPE_TEXT, KEY_DEFAULT_NOTES + i))
            return RecordFailure(f, true, error);
        m_defaultNotes[size_t(i)] = text;
    }
    // The flags of 'C'..'O' share their keys with the first step's records:
    // they must be read before the steps.
    for (int i = 0; i < LAP_KEY_TABLE_SIZE; ++i) {
        if (!f.GetData(&b, CF_TYPE_BYTE, KEY_KEY_IN_USE + i))
            return RecordFailure(f, true, error);
        // Any nonzero byte reads as in use.
        m_keyInUse[size_t(i)] = b ? 1 : 0;
    }
    // Whatever the file holds, entry 0 always ends up in use and entries 12 and 26 never do.
    m_keyInUse[0] = 1;
    m_keyInUse[12] = 0;
    m_keyInUse[26] = 0;

    if (!f.GetData(&m_pauseStart, CF_TYPE_TIME, KEY_PAUSE_START) || !f.GetData(&m_startTime, CF_TYPE_TIME, KEY_START) ||
        !f.GetData(&m_pausedTotal, CF_TYPE_TIMESPAN, KEY_PAUSED_TOTAL))
        return RecordFailure(f, true, error);
    if (!f.GetData(&n, CF_TYPE_INT, KEY_SHOW_MS))
        return RecordFailure(f, true, error);
    // Any nonzero stored value turns milliseconds on.
    SetShowMilliseconds(n != 0);
    if (!f.GetData(&b, CF_TYPE_BYTE, KEY_RESET_LAPS))
        return RecordFailure(f, true, error);
    m_nResetLapsWhenStarted = b ? 1 : 0;
    // The timer's own alert settings come before the steps that reuse their keys.
    if (!m_alert.LoadRecords(f))
        return RecordFailure(f, true, error);

    if (!f.GetData(&b, CF_TYPE_BYTE, KEY_WEEKDAY_REPEAT) || !f.GetData(&m_alarmTime, CF_TYPE_TIME, KEY_ALARM_TIME))
        return RecordFailure(f, true, error);
    m_nWeekdayRepeat = b ? 1 : 0;
    // If the blob is missing, is shorter than 28 bytes, or repeat is off, m_weekdays keeps its
    // previous values. Otherwise any nonzero int32 marks its day as selected.
    QByteArray days;
    const bool haveDays = f.GetData(&days, CF_TYPE_BLOB, KEY_WEEKDAYS);
    if (m_nWeekdayRepeat && haveDays && days.size() >= kWeekdayBlobBytes) {
        for (int i = 0; i < 7; ++i) {
            int32_t v = 0;
            memcpy(&v, days.constData() + qsizetype{i} * 4, 4);
            m_weekdays[size_t(i)] = v ? 1 : 0;
        }
    }
    // Rebuilt even when the blob was skipped, so the label follows the repeat flag just read.
    UpdateWeekdayText();
    if (!f.GetData(&m_nextEnd, CF_TYPE_TIME, KEY_NEXT_END))
        return RecordFailure(f, true, error);

    // The state is read now but applied later. An unknown value is replaced by TIMER_WAITING, and
    // a missing one fails only after the alarm code below has run.
    int32_t savedState = TIMER_WAITING;
    const bool haveState = f.GetData(&savedState, CF_TYPE_INT, KEY_STATE);
    if (!IsKnownState(savedState))
        savedState = TIMER_WAITING;

    // Duration is derived from the steps, so it must follow loading them.
    if (m_nKind == KIND_COUNT_DOWN) {
        m_sequence.LoadRecords(f);
        UpdateDurationFromSteps();
    } else if (m_nKind == KIND_ALARM) {
        m_nextEnd = CMsTime();
        const CMsTime r = ctx.loadBegan < ctx.savedAt ? ctx.loadBegan : ctx.savedAt;
        UpdateAlarmState(r, true);
        bool anyDay = false;
        for (int d : m_weekdays)
            anyDay = anyDay || d;
        // An alarm that is already ended keeps its last end and last alarm at the occurrence just
        // computed; a still-pending one has both cleared.
        if (m_nState == TIMER_ENDED) {
            m_lastEnd = m_lastAlarm = m_nextEnd;
        } else if (!(m_nWeekdayRepeat && anyDay) && ctx.savedAt > m_nextEnd) {
            // A one-off alarm that fell due while the file was closed.
            m_lastEnd = m_lastAlarm = m_nextEnd;
            m_nState = TIMER_ENDED;
        } else {
            m_lastEnd = m_lastAlarm = CMsTime();
        }
    }
    // A missing state is reported by key, since the file's own failure state was already passed.
    if (!haveState)
        return RecordFailure(KEY_STATE, true, error);
    // An alarm keeps the state UpdateAlarmState gave it. A count-down saved at a moment later than
    // the load began comes back as waiting, not in its saved state.
    if (m_nKind != KIND_ALARM) {
        int state = savedState;
        if (m_nKind == KIND_COUNT_DOWN && ctx.savedAt > ctx.loadBegan)
            state = TIMER_WAITING;
        SetState(state, false);
    }
    // Runs after SetState so the count-up repair sees the final state.
    RepairCountUp();

    // A missing notifier version fails like a missing record; a newer version fails with its own
    // message and no RecordFailure.
    switch (ReadNotifierGroups(m_notifiers, f)) {
    case NotifierRecordsResult::Read: break;
    case NotifierRecordsResult::NoVersion: return RecordFailure(f, true, error);
    case NotifierRecordsResult::Newer:
        if (error)
            *error = QStringLiteral("Its notifiers come from a newer version of Kestrum.");
        return false;
    }

    if (!ctx.replicating) {
        QByteArray log;
        if (f.GetData(&log, CF_TYPE_BLOB, KEY_LOG)) {
            // The counts read above are copied and restored around ClearLaps, so only the log
            // entries are replaced.
            const auto counts = m_lapCounts;
            ClearLaps();
            m_lapCounts = counts;
            CMemoryFile mem(log);
            int32_t count = 0;
            // A log shorter than 4 bytes leaves the list empty. Otherwise records are read until
            // the count is reached, the bytes run out, or one fails or throws; the records read
            // before that are kept.
            if (mem.Read(&count, 4) == 4) {
                for (int32_t i = 0; i < count && mem.BytesLeft() > 0; ++i) {
                    auto r = std::make_unique<CLapData>();
                    RecordResult rc = RecordResult::Failed;
                    try {
                        rc = r->Read(mem);
                    } catch (const CFileException&) {
                        rc = RecordResult::Failed;
                    }
                    if (rc == RecordResult::Failed)
                        break;
                    m_records.push_back(std::move(r));
                }
            }
        }
    }
    // A replicated count-down is reset unless the context asks to keep its status.
    if (ctx.replicating && !ctx.preserveStatus && m_nKind == KIND_COUNT_DOWN)
        ResetState(true);
    // Only alarms and count-downs that finish the load playing are counted, and never on a
    // replicating load.
    if (!ctx.replicating && (m_nKind == KIND_ALARM || m_nKind == KIND_COUNT_DOWN) && m_nState == TIMER_PLAYING &&
        ctx.countLoadedPlaying)
        ctx.countLoadedPlaying();
    // Without replication m_nTickSuspended is left at 1, so ArmTick stays off until the tick is
    // resumed.
    if (ctx.replicating) {
        m_nTickSuspended = 0;
        const CMsTime now = CMsTime::Now();
        ArmTick(&now);
    }
    m_fx->LapsChanged();
    // Released before the redraw so UpdateTexts runs, and so the destructor does not redraw a
    // second time.
    hold.Release();
    UpdateDisplay(CMsTime::Now(), true, true);
    UpdateControls(true);
    return true;
}

// Brings a count-up's saved times in line with the current clock. A pause start later than now
// becomes now with no paused time. When elapsed exceeds total (a negative paused total while
// playing), the excess is added back; for example, a paused total of -5 s gives elapsed = total +
// 5 s, and adding 5 s makes it 0.
void CTimerModel::RepairCountUp()
{
    if (m_nKind != KIND_COUNT_UP)
        return;
    const CMsTime now = CMsTime::Now();
    if (m_nState == TIMER_PAUSED && now < m_pauseStart) {
        m_pausedTotal = CMsTimeSpan();
        m_pauseStart = now;
    }
    const CountUpTimes v = GetCountUpTimes(now, false);
    if (v.elapsed > v.total) {
        if (m_nState == TIMER_PAUSED) {
            m_pauseStart = now;
            m_pausedTotal = CMsTimeSpan();
        } else {
            m_pausedTotal += v.elapsed - v.total;
        }
    }
}
