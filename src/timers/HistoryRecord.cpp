/*
 * Formats a history record's date and step texts and moves the record to and from the sheet file.
 * GetDateText first refreshes the tenths flag from the still-open window, then formats the stored
 * time. Write puts out the flag, the three icon colour bytes, the two id halves, the title, the
 * lap record and a reserved block, and Read takes them back in that same order. Read assigns the
 * members only once every part has been read.
 */
#include "timers/HistoryRecord.h"

#include "core/ControlFile.h"
#include "core/FixedValueRun.h"
#include "shell/SheetHistory.h"
#include "shell/TimeText.h"

void CHistoryRecord::TakeShowMs(const ISheetWindows* sheet)
{
    if (m_pWindow && sheet) {
        SheetWindowFacts facts;
        // Facts the sheet cannot give, or a negative showMilliseconds, leave the stored flag as it
        // was.
        if (sheet->GetWindowFacts(m_pWindow, facts) && facts.showMilliseconds >= 0)
            m_nShowMs = facts.showMilliseconds;
    }
}

QString CHistoryRecord::GetDateText(const ISheetWindows* sheet, const CTimeTextSettings& timeTexts)
{
    TakeShowMs(sheet);
    QString text;
    FormatDateTime(m_nShowMs, m_record.m_time, text, 0, timeTexts);
    return text;
}

QString CHistoryRecord::GetStepText() const
{
    if (m_record.m_nStepCount == 0 && m_record.m_nCycleCount == 0)
        return QString();
    // Indexes are stored from zero and counts are not; for example, step index 1 of 5 and cycle
    // index 0 of 3 give "2/5 (1/3)".
    return QString::number(m_record.m_nStepIndex + 1) + QLatin1Char('/') + QString::number(m_record.m_nStepCount) +
           QLatin1String(" (") + QString::number(m_record.m_nCycleIndex + 1) + QLatin1Char('/') +
           QString::number(m_record.m_nCycleCount) + QLatin1Char(')');
}

void CHistoryRecord::Write(CFileObject& file) const
{
    WriteByteValue(0, file, static_cast<uint8_t>(m_nShowMs));
    WriteByteValue(0, file, static_cast<uint8_t>(GetRValue(m_crIcon)));
    WriteByteValue(0, file, static_cast<uint8_t>(GetGValue(m_crIcon)));
    WriteByteValue(0, file, static_cast<uint8_t>(GetBValue(m_crIcon)));
    WriteIntValue(0, file, static_cast<int32_t>(m_idLow));
    WriteIntValue(0, file, static_cast<int32_t>(m_idHigh));
    WriteTextValue(0, file, m_strTitle);
    m_record.Write(file);
    WriteReservedBlock(file);
}

RecordResult CHistoryRecord::Read(CFileObject& file)
{
    uint8_t showMs = 0, red = 0, green = 0, blue = 0;
    int32_t low = 0, high = 0;
    QString title;
    CFixedValueRun run;
    // The fixed-size bytes and ints are loaded as one run before the title. A short file fails the
    // whole record and leaves every member untouched.
    if (!run.Load(file, 4 * CFixedValueRun::kByteValueSize + 2 * CFixedValueRun::kIntValueSize) || !run.Byte(showMs) ||
        !run.Byte(red) || !run.Byte(green) || !run.Byte(blue) || !run.Int(low) || !run.Int(high) ||
        !ReadTextValue(1, file, title))
        return RecordResult::Failed;
    const RecordResult lap = m_record.Read(file);
    if (lap == RecordResult::Failed || !run.Load(file, CFixedValueRun::kReservedBlockSize))
        return RecordResult::Failed;
    const int length = run.ReservedBlock(file);
    if (length < 4)
        return RecordResult::Failed;
    m_nShowMs = showMs;
    m_crIcon = RGB(red, green, blue);
    m_idLow = static_cast<uint32_t>(low);
    m_idHigh = static_cast<uint32_t>(high);
    m_strTitle = title;
    // A reserved block longer than 4 bytes, or a lap record that itself reported Skipped, means
    // the file holds more than this code reads: the record is kept, but the caller sees Skipped.
    return (length > 4 || lap == RecordResult::Skipped) ? RecordResult::Skipped : RecordResult::Done;
}
