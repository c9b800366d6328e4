#pragma once
// The steps of a count-down timer: each step counts its duration down a
// number of cycles; the sequence keeps the current step and cycle, the loop
// flag and the running sums the display needs (the total of every step and
// the rest that follows the current cycle), exact and in whole seconds.
#include "core/MsTime.h"
#include "core/SoundFlashInfo.h"

#include <QString>
#include <functional>

class CControlFile;

// Editors' ranges of the duration parts and the cycle count.
inline constexpr int STEP_PART_MAX = 999999;
inline constexpr int STEP_CYCLES_MIN = 1;
inline constexpr int STEP_CYCLES_MAX = 999;

// Record keys of the saved form.
enum : int {
    KEY_STEP_DAYS = 1200,
    KEY_STEP_HOURS = 1201,
    KEY_STEP_MINUTES = 1202,
    KEY_STEP_SECONDS = 1203,
    KEY_STEP_TENTHS = 1204,
    KEY_STEP_CYCLES = 1205,
    KEY_STEP_PAUSE = 1206,
    KEY_STEP_INDEX = 1207,
    KEY_STEP_CURRENT = 1208,
    KEY_SEQ_CYCLE = 1209,
    KEY_STEP_TITLE = 1210,
    KEY_STEP_SEND = 1211,
    KEY_SEQ_LOOP = 1212,
};

// Results of CCountDownSequence::Advance.
enum AdvanceResult : int { ADVANCE_FINISHED = 0, ADVANCE_WAIT = 1, ADVANCE_GO_ON = 2 };

class CCountDownStep {
public:
    CCountDownStep() = default;

    // Cycle duration, its whole-second total and total (recomputed first
    // when a duration part or the cycle count changed). 64-bit throughout.
    const CMsTimeSpan& CycleDuration() const;
    const CMsTimeSpan& Total() const;
    const CMsTimeSpan& WholeSecondTotal() const;
    void Recompute() const;
    // Call after changing a duration part or the cycles.
    void Invalidate() { m_bNeedsRecompute = true; }

    bool SameDuration(const CCountDownStep& o) const;
    bool SameRest(const CCountDownStep& o) const;
    bool operator==(const CCountDownStep& o) const { return SameDuration(o) && SameRest(o); }

    bool SaveRecords(CControlFile& file) const;
    // True when the whole step was read (values held within the editors'
    // ranges), false at the first missing record.
    bool LoadRecords(CControlFile& file);

    CSoundFlashInfo m_alert;
    QString m_strTitle;
    int m_nDays = 0;
    int m_nHours = 0;
    int m_nMinutes = 5;
    int m_nSeconds = 0;
    int m_nTenths = 0;
    int m_nCycles = 1;
    int m_nPauseAfterCycle = 1;
    int m_nIndex = -1;
    int m_nCurrent = 0;
    int m_nSendNotifications = 1;

private:
    mutable CMsTimeSpan m_cycle;
    mutable CMsTimeSpan m_wholeTotal;
    mutable CMsTimeSpan m_total;
    mutable bool m_bNeedsRecompute = true;
};

// One entry of the step list, with the row window that shows it (if any).
struct CCountDownEntry {
    CCountDownStep step;
    void* row = nullptr;
    CCountDownEntry* prev = nullptr;
    CCountDownEntry* next = nullptr;
};

class CCountDownSequence {
public:
    CCountDownSequence() = default;
    ~CCountDownSequence();
    CCountDownSequence(const CCountDownSequence&) = delete;
    CCountDownSequence& operator=(const CCountDownSequence&) = delete;

    // Called whenever the sequence marks its sheet modified.
    std::function<void()> m_onModified;
    // Called when a step's index changed (its row slides to its new place).
    std::function<void(CCountDownEntry*)> m_onIndexChanged;
    // Called for an entry that a row still shows, just before it is freed.
    std::function<void(CCountDownEntry*)> m_onEntryGone;

    void Clear();
    // Links a copy of the data at position 0..count; nullptr beyond the end.
    CCountDownEntry* AddStep(const CCountDownStep& data, int position);
    CCountDownEntry* AppendStep(const CCountDownStep& data) { return AddStep(data, m_nCount); }
    void RemoveStep(CCountDownEntry* entry);
    void MoveStep(CCountDownEntry* entry, int position);
    void UpdateStep(CCountDownEntry* entry, const CCountDownStep& data);
    void SetCurrentStep(CCountDownEntry* entry);
    int Advance();
    void PreviousCycle();
    void Rewind();
    void RestartCurrentStep();
    void SetCurrentCycle(int cycle);
    // 1 with the title of what comes next, 0 when the sequence ends here.
    int GetNextStepTitle(QString& out) const;
    // Moves (entry, cycle) on to the cycle that follows it by itself, as
    // Advance would; false where the sequence waits for Play or finishes.
    bool GoesOnBySelf(const CCountDownEntry*& entry, int& cycle) const;

    CMsTimeSpan GetCycleDuration() const;
    CMsTimeSpan GetTotal(bool exact) const { return exact ? m_total : m_wholeTotal; }
    CMsTimeSpan GetRest(bool exact) const { return exact ? m_rest : m_wholeRest; }

    // Loop flag, current cycle, then each step; false when the first record
    // fails (later failures are not told).
    bool SaveRecords(CControlFile& file) const;
    // Reads the steps until one is incomplete.
    void LoadRecords(CControlFile& file);

    int GetCount() const { return m_nCount; }
    int GetCurrentCycle() const { return m_nCurrentCycle; }
    int GetLoop() const { return m_nLoop; }
    void SetLoop(int loop);
    CCountDownEntry* GetCurrent() const { return m_current; }
    CCountDownEntry* GetFirst() const { return m_first; }
    CCountDownEntry* GetLast() const { return m_last; }
    CCountDownEntry* GetAt(int index) const;

private:
    void MarkModified();
    void Renumber(CCountDownEntry* from, int start, CCountDownEntry* last = nullptr);
    void Unlink(CCountDownEntry* entry);
    void Free(CCountDownEntry* entry);
    void LinkAt(CCountDownEntry* entry, int position);
    void RecomputeTotals();
    void RecomputeRest();
    void MakeCurrent(CCountDownEntry* entry);

    CCountDownEntry* m_first = nullptr;
    CCountDownEntry* m_last = nullptr;
    CCountDownEntry* m_current = nullptr;
    int m_nCount = 0;
    int m_nCurrentCycle = 0;
    int m_nLoop = 0;
    CMsTimeSpan m_total, m_wholeTotal, m_rest, m_wholeRest;
};

// A span times a whole number, normalised (64-bit milliseconds).
CMsTimeSpan MultiplySpan(const CMsTimeSpan& span, int64_t n);
