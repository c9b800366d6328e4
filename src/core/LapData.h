#pragma once
// One log record of a timer window: a lap taken with a lap key, an event
// (Begin, Pause, End, Alarm, Start) or a note, with the timer's times at
// that moment. Timer windows own their records in a LapList, in the order
// they are shown and saved; the laps pane points at them, the history keeps
// copies.
#include "core/MsTime.h"
#include "core/RecordResult.h"

#include <QString>
#include <memory>
#include <vector>

class CFileObject;
class CLapData;

// Owned records: a record keeps its address while it is in the list, so the
// laps pane's rows may point at it until it is removed.
using LapList = std::vector<std::unique_ptr<CLapData>>;

enum LapKind : int {
    LAP_KIND_LAP = 0,
    LAP_KIND_BEGIN = 1,
    LAP_KIND_PAUSE = 2,
    LAP_KIND_END = 3,
    LAP_KIND_ALARM = 4,
    LAP_KIND_START = 5,
    LAP_KIND_NOTE = 6,
};

// The 37-entry key table: ' ' 0, '0'..'9' 1..10, 'A'..'Z' 11..36.
inline constexpr int LAP_KEY_TABLE_SIZE = 37;
// The 35 lap keys: ' ', digits, letters but 'B' and 'P'.
inline constexpr int LAP_KEY_COUNT = 35;
// Index of a lap key in the key table; -1 for 'B', 'P' and anything else.
int LapKeyIndex(char16_t key);
// The key at an index of the key table.
char16_t LapKeyAt(int index);

class CLapData {
public:
    CLapData() = default;
    virtual ~CLapData() = default;
    CLapData(const CLapData&) = default;
    CLapData& operator=(const CLapData&) = default;

    // "Lap"/"L<key>" for laps, else "Begin", "Pause", "End", "Alarm", "Start"
    // or "Note"; out is left alone for an unknown kind or key.
    void GetActionText(QString& out) const;
    // "--" when elapsed is zero or negative, else the frequency "%0.5f".
    void GetFrequencyText(QString& out) const;

    // The record's binary form. Write can only fail by the file's own
    // exception, which passes through. Read: Failed (discard the record), or
    // Skipped when the closing block came from a newer version.
    void Write(CFileObject& file) const;
    RecordResult Read(CFileObject& file);

    int m_nKind = LAP_KIND_LAP;
    char16_t m_key = u' ';
    CMsTime m_time;
    CMsTimeSpan m_elapsed;
    CMsTimeSpan m_total;
    CMsTimeSpan m_remaining;
    QString m_strStepTitle;
    int m_nStepIndex = 0;
    int m_nStepCount = 0;
    int m_nCycleIndex = 0;
    int m_nCycleCount = 0;
    int m_nLapNumber = 0;
    double m_dFrequency = 0.0;
    int m_nShowMs = 1;
    QString m_strNote;
};

// "Lap" for ' ', "L" and the key for the other lap keys; out is left alone
// for 'B', 'P' and any other character.
void FormatLapKey(char16_t key, QString& out);
