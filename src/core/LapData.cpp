/*
 * Maps lap keys to slots of the 37-entry key table and back, turns a log record into display text,
 * and writes and reads its binary form. Write and Read must keep one field order: version and
 * kind, four times, step title, five counters, frequency as a high-precision value,
 * show-milliseconds byte, note, key byte, reserved block. Read takes the fixed values in three
 * CFixedValueRun loads split by the two texts. On failure the times, texts and frequency may
 * already be overwritten; kind, counters, show-milliseconds and key are assigned only after all
 * fixed values are read.
 */
#include "core/LapData.h"

#include "core/ControlFile.h"
#include "core/FixedValueRun.h"

namespace {
constexpr int32_t LAP_RECORD_VERSION = 2;
}

int LapKeyIndex(char16_t key)
{
    if (key == u' ')
        return 0;
    if (key >= u'0' && key <= u'9')
        return key - u'0' + 1;
    // 'A' is 65, so letters land on 11..36; 'B' and 'P' give -1 even though their slots exist.
    if (key >= u'A' && key <= u'Z' && key != u'B' && key != u'P')
        return key - 54;
    return -1;
}

char16_t LapKeyAt(int index)
{
    if (index == 0)
        return u' ';
    if (index >= 1 && index <= 10)
        return static_cast<char16_t>(u'0' + index - 1);
    // The inverse still returns 'B' and 'P' for slots 12 and 26, so callers that list lap keys
    // must skip them.
    if (index >= 11 && index < LAP_KEY_TABLE_SIZE)
        return static_cast<char16_t>(index + 54);
    // Any index outside 0..36 gives 0.
    return 0;
}

void FormatLapKey(char16_t key, QString& out)
{
    // LapKeyIndex above 0 leaves out the space, handled here, and every key that is not a lap key.
    if (key == u' ')
        out = QStringLiteral("Lap");
    else if (LapKeyIndex(key) > 0)
        out = QStringLiteral("L") + QChar(key);
}

void CLapData::GetActionText(QString& out) const
{
    static const char* const names[] = {"Begin", "Pause", "End", "Alarm", "Start", "Note"};
    // names is indexed by kind minus one, since Begin is 1 and Note is 6.
    if (m_nKind == LAP_KIND_LAP)
        FormatLapKey(m_key, out);
    else if (m_nKind >= LAP_KIND_BEGIN && m_nKind <= LAP_KIND_NOTE)
        out = QString::fromLatin1(names[m_nKind - 1]);
}

void CLapData::GetFrequencyText(QString& out) const
{
    // With no positive elapsed time a frequency means nothing, so "--" is shown.
    if (m_elapsed.IsZeroOrNegative())
        out = QStringLiteral("--");
    else
        out = QString::number(m_dFrequency, 'f', 5);
}

void CLapData::Write(CFileObject& file) const
{
    // Version and kind go out as one 8-byte block, which Read takes first to check the version.
    const int32_t head[2] = {LAP_RECORD_VERSION, m_nKind};
    file.Write(head, sizeof head);
    WriteTimeValue(0, file, m_time);
    WriteTimeSpanValue(0, file, m_elapsed);
    WriteTimeSpanValue(0, file, m_total);
    WriteTimeSpanValue(0, file, m_remaining);
    WriteTextValue(0, file, m_strStepTitle);
    for (const int value : {m_nStepIndex, m_nStepCount, m_nCycleIndex, m_nCycleCount, m_nLapNumber})
        WriteIntValue(0, file, value);
    WriteDoubleAsHPAValue(file, 0, m_dFrequency);
    WriteByteValue(0, file, static_cast<uint8_t>(m_nShowMs));
    WriteTextValue(0, file, m_strNote);
    // Only the low byte of the key is stored; every key-table character is ASCII, so none is lost.
    WriteByteValue(0, file, static_cast<uint8_t>(m_key & 0xff));
    WriteReservedBlock(file);
}

RecordResult CLapData::Read(CFileObject& file)
{
    // The fixed values between the two texts and after the note are each
    // read with one read of the file.
    using Run = CFixedValueRun;
    Run run;
    int32_t version = 0, kind = 0;
    // The first load covers the 8-byte head and the four time values; a version other than 2 fails
    // before any field is touched.
    if (!run.Load(file, 8 + Run::kTimeValueSize + 3 * Run::kTimeValueSize) || !run.RawInt(version) ||
        !run.RawInt(kind) || version != LAP_RECORD_VERSION)
        return RecordResult::Failed;
    if (!run.Time(m_time) || !run.TimeSpan(m_elapsed) || !run.TimeSpan(m_total) || !run.TimeSpan(m_remaining) ||
        !ReadTextValue(1, file, m_strStepTitle))
        return RecordResult::Failed;
    int32_t ints[5];
    uint8_t showMs = 0, key = 0;
    if (!run.Load(file, 5 * Run::kIntValueSize + Run::kHPAValueSize + Run::kByteValueSize))
        return RecordResult::Failed;
    for (int32_t& v : ints)
        if (!run.Int(v))
            return RecordResult::Failed;
    // The second load holds the counters, frequency and show-milliseconds byte; the third, after
    // the note, holds the key byte and the start of the reserved block.
    if (!run.DoubleFromHPA(m_dFrequency) || !run.Byte(showMs) || !ReadTextValue(1, file, m_strNote) ||
        !run.Load(file, Run::kByteValueSize + Run::kReservedBlockSize) || !run.Byte(key))
        return RecordResult::Failed;
    m_nKind = kind;
    m_nStepIndex = ints[0];
    m_nStepCount = ints[1];
    m_nCycleIndex = ints[2];
    m_nCycleCount = ints[3];
    m_nLapNumber = ints[4];
    m_nShowMs = showMs;
    m_key = key;
    // A block shorter than 4 fails; exactly 4 is this version's block; a longer one was written by
    // a newer version, so the record is kept but reported as Skipped.
    const int length = run.ReservedBlock(file);
    if (length < 4)
        return RecordResult::Failed;
    return length == 4 ? RecordResult::Done : RecordResult::Skipped;
}
