#pragma once
// A timer with no widget: count up, count down (a step sequence with cycles)
// or alarm (a date and time, optionally on chosen weekdays). It holds the
// fields, states, time values, the one-shot display tick delay, the alarm
// occurrences, the alert road (end check, alert, flash, notification job),
// the log records and the display texts. "Now" comes from the program clock
// (Clock.h), which tests replace. Its state is read and changed through
// its operations; what it does outside goes through ITimerEffects, and what
// the sheet's history takes from it (records, a change of precision) are
// signals.
#include "core/Notifier.h"
#include "core/MsTime.h"
#include "core/CountDownSequence.h"
#include "core/LapData.h"
#include "core/SoundFlashInfo.h"
#include "core/TimeFormat.h"
#include "core/TimerDefaults.h"
#include "core/TimerEffects.h"
#include "core/TimerKind.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class CControlFile;


inline constexpr int WND_TYPE_TIMER = 7;
inline constexpr int WND_TYPE_COUNTER = 6;
inline constexpr int LAP_COUNT_LIMIT = 999999999;
// A catch-up records at most this many ends per timer.
inline constexpr int CATCH_UP_LIMIT = 30;
inline constexpr int NOTIFICATION_SPACING_MS = 30000;

// Flash animation values.
inline constexpr int FLASH_TIMER_MS = 60;
inline constexpr int FLASH_ALPHA_TOP = 195;
inline constexpr int FLASH_ALPHA_LOW = 18;

// One of the window's five buttons.
struct TimerButton {
    bool shown = false;
    bool enabled = false;
    int row = 0;               // settings row when placed on a row
    bool explicitRect = false; // Previous and Next stand beside the display
};

struct TimerButtons {
    TimerButton play, pause, reset, previous, next;
};

struct StepNavigation {
    bool answered = false;
    bool next = false;
    bool previous = false;
};

struct CountUpTimes {
    CMsTimeSpan elapsed, total;
    CMsTime start;
};

struct CountDownTimes {
    CMsTimeSpan remaining, elapsed, toFinal, totalElapsed;
    CMsTime nextEnd, finalEnd;
    double percent = 0.0, totalPercent = 0.0;
};

// What the sheet view tells a loading timer.
struct TimerLoadContext {
    bool replicating = false;
    bool preserveStatus = false;
    CMsTime savedAt;   // when the sheet was saved
    CMsTime loadBegan; // when this load began
    // Counts an alarm or count-down that loads playing.
    std::function<void()> countLoadedPlaying;
};

// Where a timer reads the program's settings, each time it needs them: the
// alert its "use defaults" stands for, whether it starts showing
// milliseconds, and the form of its dates and times. A source left empty
// gives the built-in values. The sources outlive the timer.
struct TimerSettingsSources {
    const ITimerDefaultsSource* defaults = nullptr;
    const ITimeTextSettingsSource* timeTexts = nullptr;
};

class CTimerModel : public QObject {
    Q_OBJECT

public:
    CTimerModel(int kind, ITimerEffects* effects, const TimerSettingsSources& settings, int wndType = WND_TYPE_TIMER);
    ~CTimerModel() override;

    // The settings as they are now.
    CTimerDefaults Defaults() const;
    CTimeTextSettings TimeTextSettings() const;

    // Where a new timer's values come from: its defaults, or records read
    // next (LoadRecords), which make its texts when they are read.
    enum class Origin { Defaults, Records };
    // The creation steps of a new window: default step, start time, texts
    // (for a timer of the defaults), tick.
    void Initialise(Origin origin = Origin::Defaults);
    // The destruction steps that concern the model (sound, state, alert).
    void Shutdown();

    // ---- commands and states ----
    void SetState(int state, bool notify);
    void Play(const CMsTime* t, bool restart);
    void Pause(const CMsTime* t);
    void Reset(bool refreshControls);
    void ResetState(bool refreshControls);
    void RestartTiming(bool refresh, const CMsTime* t);
    void OnStarted();
    StepNavigation GetStepNavigation() const;
    void NextCycle(bool manual, bool notify);
    void PreviousCycle();
    void SetShowMilliseconds(bool show);
    // Recomputes the buttons (may move a count-down between waiting and ended).
    void UpdateControls(bool redraw);
    const TimerButtons& Buttons() const { return m_buttons; }
    bool CanPlay() const { return m_buttons.play.enabled; }
    bool CanPause() const { return m_buttons.pause.enabled; }
    bool CanReset() const { return m_buttons.reset.enabled; }
    bool CanPreviousCycle() const { return m_buttons.previous.enabled; }
    bool CanNextCycle() const { return m_buttons.next.enabled; }
    // A key press for the window (the window checks focus and modifiers):
    // true when it was a lap key in use (consumed).
    bool HandleKey(unsigned key, bool shift, bool repeat);

    // ---- steps ----
    CCountDownEntry* AppendStep(const CCountDownStep& data);
    void OnStepRemoved(CCountDownEntry* entry);
    void OnStepChanged(CCountDownEntry* entry, const CCountDownStep& data);
    void OnStepsMoved(CCountDownEntry* entry, int position);
    void SelectStep(CCountDownEntry* entry);
    void BeginStep();
    void UpdateDurationFromSteps();
    // The current step has cycles and the sequence is not a loop without
    // end: the count-down can run. A step of no length goes off as soon as
    // it is played and the sequence moves past it.
    bool HasRunnableStep() const;
    // Looping, every step takes no time once cut to the shown precision and
    // none waits after its cycles: played, it would go off without end.
    bool LoopsWithoutEnd() const;

    // ---- time values and scheduling ----
    CountUpTimes GetCountUpTimes(const CMsTime& t, bool cut) const;
    CMsTimeSpan GetElapsed(const CMsTime& t, bool cut) const;
    bool IsCountDownEnded(const CMsTime* t = nullptr) const;
    CountDownTimes GetCountDownTimes(const CMsTime& t, bool cut) const;
    void GetAlarmTimes(const CMsTime& t, CMsTimeSpan& remaining, CMsTime& next, bool raise) const;
    int GetTickDelay(const CMsTime* t = nullptr) const;
    void ArmTick(const CMsTime* t = nullptr);
    void KillTick();
    // The display tick fired.
    void OnTick();
    // The system clock was set: `set` is how far (back when negative) beyond
    // the time that passed.
    void OnClockChanged(const CMsTimeSpan& set);
    void SetStartTime(const CMsTime& t);
    void SetAlarm(const CMsTime& alarm, const int* weekdays);
    bool FindAlarmOccurrence(CMsTime& out, const CMsTime& from, bool forward);
    bool UpdateAlarmState(const CMsTime& from, bool catchUp);
    void SetSliderPosition(double fraction, bool dragging);
    void ApplySliderPosition(bool again);
    // A drag of the slider ends where it last put the timer.
    void EndSliderDrag();
    void UpdateDisplay(const CMsTime& t, bool refreshListRow, bool force);

    // ---- alert road ----
    int CheckEnd();
    void SetAlertSettings(const CSoundFlashInfo& settings);
    void EndAlert();
    void FlashStep();
    void StopFlash();
    QString BubbleText() const;
    QString QuestionText() const;
    CEmailThread* BuildNotificationJob() const;
    void GetStepText(QString& out) const;
    void SetCollector(IPastAlertCollector* collector) { m_collector = collector; }
    IPastAlertCollector* Collector() const { return m_collector; }

    // ---- log ----
    // Makes a record and appends it to the log; the pointer stays the log's.
    CLapData* AddRecord(char16_t key, const CMsTime& time, int action, bool keepCount, int count);
    // A record of the timer's state, not yet in the log.
    virtual std::unique_ptr<CLapData> MakeLapData(char16_t key, const CMsTime& time, int action, bool keepCount,
                                                  int count, const QString& note) const;
    virtual void RecordLapKey(char16_t key, bool plain);
    virtual int GetLapCount(char16_t key) const;
    virtual void SetLapCounts(const std::array<int, LAP_KEY_TABLE_SIZE>& counts);
    void SetDefaultNotes(const std::array<QString, LAP_KEY_TABLE_SIZE>& notes);
    // A new empty note in the log: where -1 at the head, -2 at the tail, 1
    // just after the reference, 2 just before it. Null when the reference is
    // not in the log (or where is none of these); the pointer stays the log's.
    CLapData* InsertNote(int where, const CLapData* reference);
    // Takes the record out of the log and deletes it; a record not in the log is left alone.
    void DeleteRecord(const CLapData* record);
    // Moves a record of the log next to another (after it when `after`);
    // false when either is not in the log or both are the same.
    bool MoveRecord(const CLapData* record, const CLapData* reference, bool after);
    void ClearLaps();
    void ResetLapCounts();
    double GetFrequency(const CMsTime* t, int count, QString* text) const;
    // The CSV text of the log (lines end with CR LF), "Saved On:" = savedOn.
    QString BuildLapCsv(const CMsTime& savedOn) const;

    // ---- records ----
    // False with the reason in *error at the first record that cannot be added.
    bool SaveRecords(CControlFile& file, bool replicating, QString* error = nullptr) const;
    // False with the reason in *error when a required record is missing.
    bool LoadRecords(CControlFile& file, const TimerLoadContext& context, QString* error = nullptr);
    void RepairCountUp();

    // ---- display ----
    void UpdateTexts();
    void UpdateWeekdayText();
    const QString& Text(int i) const { return m_texts[size_t(i)]; }
    const QString& MirrorText(int i) const { return m_mirror[size_t(i)]; }
    QStringList MirrorLabels() const;
    double Progress() const { return m_dProgress; }

    // ---- state ----
    int GetKind() const { return m_nKind; }
    // A counter changes its kind (the window follows). The mirror's texts
    // start empty: each kind fills only those of its own values.
    void SetKind(int kind);
    int GetWndType() const { return m_nWndType; }
    void SetWndType(int type) { m_nWndType = type; }
    int GetState() const { return m_nState; }
    bool IsAlerted() const { return m_nAlerted != 0; }
    bool ShowsMilliseconds() const { return m_nShowMs != 0; }
    // While suspended the display tick is not armed (a load, a catch-up);
    // ending it arms the tick for now.
    void SetTickSuspended(bool suspended);
    bool IsFlashing() const { return m_bFlashTimer; }
    int GetFlashAlpha() const { return m_nFlashAlpha; }
    const CMsTime& GetShownTime() const { return m_shownTime; }
    bool HasEndedOnce() const { return m_nEndedOnce != 0; }
    const CMsTime& GetStartTime() const { return m_startTime; }
    const CMsTimeSpan& GetDuration() const { return m_duration; }
    const CMsTime& GetAlarmTime() const { return m_alarmTime; }
    const CMsTime& GetNextEnd() const { return m_nextEnd; }
    // Time spent paused since the start time.
    const CMsTimeSpan& GetPausedTotal() const { return m_pausedTotal; }
    // The end (count-down) or alarm time of the last alert, and the next end
    // as it stood when the last alarm went off.
    const CMsTime& GetLastEnd() const { return m_lastEnd; }
    const CMsTime& GetLastAlarm() const { return m_lastAlarm; }
    const std::array<int, 7>& GetWeekdays() const { return m_weekdays; }
    bool RepeatsOnWeekdays() const { return m_nWeekdayRepeat != 0; }
    const QString& GetWeekdayLabel() const { return m_strWeekdayLabel; }
    const QString& GetWeekdayLetters() const { return m_strWeekdayLetters; }
    // A new timer's clock: the alarm becomes now (to tenths), so a new alarm
    // has ended at the moment it was made.
    void StartNew();
    bool IsSliderDragging() const { return m_nSliderDragging != 0; }
    CCountDownSequence& GetSequence() { return m_sequence; }
    const CCountDownSequence& GetSequence() const { return m_sequence; }
    const CSoundFlashInfo& GetAlertSettings() const { return m_alert; }
    CNotifierList& Notifiers() { return m_notifiers; }
    const CNotifierList& Notifiers() const { return m_notifiers; }

    // ---- lap keys and log ----
    const LapList& GetRecords() const { return m_records; }
    const std::array<int, LAP_KEY_TABLE_SIZE>& GetLapCounts() const { return m_lapCounts; }
    const std::array<QString, LAP_KEY_TABLE_SIZE>& GetDefaultNotes() const { return m_defaultNotes; }
    const std::array<int, LAP_KEY_TABLE_SIZE>& GetKeysInUse() const { return m_keyInUse; }
    void SetKeysInUse(const std::array<int, LAP_KEY_TABLE_SIZE>& inUse);
    bool ResetsLapsWhenStarted() const { return m_nResetLapsWhenStarted != 0; }
    void SetResetLapsWhenStarted(bool reset) { m_nResetLapsWhenStarted = reset ? 1 : 0; }
    int GetLapIncrement() const { return m_nLapIncrement; }
    int GetLapDecrement() const { return m_nLapDecrement; }
    // What a plain and a Shift press add to and take from a key's count.
    void SetLapSteps(int increment, int decrement);
    bool LocksLapKeys() const { return m_nLockLapKeys != 0; }
    bool ReversesLapKeys() const { return m_nReverseLapKeys != 0; }
    // Lock: lap keys do not count unless the timer plays. Reverse: Shift
    // counts up and a plain press down.
    void SetLapKeyOptions(bool lock, bool reverse);

signals:
    // A record just added to the log that the sheet's history keeps (End,
    // Alarm, Start).
    void historyRecordAdded(const CLapData& record);
    // Milliseconds are shown or hidden now: the history's rows of the timer follow.
    void precisionChanged();

private:
    int m_nKind;
    int m_nWndType;
    int m_nState = TIMER_WAITING;
    int m_nAlerted = 0;
    int m_nResetLapsWhenStarted = 1;
    std::array<int, LAP_KEY_TABLE_SIZE> m_lapCounts{};
    std::array<QString, LAP_KEY_TABLE_SIZE> m_defaultNotes;
    std::array<int, LAP_KEY_TABLE_SIZE> m_keyInUse{};
    int m_nLapIncrement = 1;
    int m_nLapDecrement = 1;
    int m_nReverseLapKeys = 0;
    int m_nLockLapKeys = 0;
    LapList m_records;
    int m_nShowMs = 1;
    int m_nTickPeriod = 100;
    int m_nTickSuspended = 0;
    bool m_bTickArmed = false;
    int m_nFlashAlpha = 0, m_nFlashStep = 0, m_nFlashStop = 0, m_nFlashCount = 0, m_nFlashEndRequested = 0;
    bool m_bFlashTimer = false;
    CMsTime m_shownTime;
    int m_nEndedOnce = 0;
    CMsTime m_alarmTime;
    CMsTime m_startTime;
    // The timing as saved and as the end check leaves it.
    CMsTimeSpan m_pausedTotal;
    CMsTime m_pauseStart;
    CMsTime m_lastEnd;
    CMsTime m_lastAlarm;
    CMsTimeSpan m_duration;
    CMsTime m_lastCheck;
    CMsTime m_finalEnd;
    std::array<int, 7> m_weekdays{};
    int m_nWeekdayRepeat = 0;
    QString m_strWeekdayLabel, m_strWeekdayLetters;
    CMsTime m_nextEnd;
    CNotifierList m_notifiers;
    CCountDownSequence m_sequence;
    CSoundFlashInfo m_alert;
    CSoundFlashInfo m_effectiveAlert;
    CMsTime m_lastNotificationDue;
    double m_dSliderFraction = 0.0;
    int m_nSliderDragging = 0;

protected:
    // A step added to the sequence (the first one current, a count-down
    // waiting), and the duration taken from the steps: neither the controls
    // nor the texts follow yet.
    CCountDownEntry* AddStepToSequence(const CCountDownStep& data);
    void TakeDurationFromSteps();
    CMsTime Cut(const CMsTime& t) const;
    CMsTimeSpan Cut(const CMsTimeSpan& s) const;
    void Fire();
    // One end of each kind: its record, its alert and the move past it.
    void AlarmPass(const CMsTime& e);
    void CountDownPass();
    // The alarm's next end has come by t and lies after the last end.
    bool AlarmDue(const CMsTime& t) const;
    // Another end after the one due now has passed by t as well.
    bool AnotherEndPassed(const CMsTime& t);
    // Records the ends before the last one passed by t as missed (up to
    // the catch-up limit); true when it recorded any.
    bool CatchUpMissedEnds(const CMsTime& t);
    void StartFlash();
    void UpdateEffectiveAlertSettings();
    void QueueNotification();
    void UpdateCountUpTexts();
    void UpdateCountDownTexts();
    void UpdateAlarmTexts();
    // The window told that the display changed, unless a load holds it.
    void NotifyDisplayChanged(bool refreshListRow);
    // While a load reads the records, the texts are not made and the window
    // is not told of each value read: the load makes them once at its end.
    bool m_bDisplayHeld = false;

    ITimerEffects* m_fx;
    TimerSettingsSources m_settings;
    IPastAlertCollector* m_collector = nullptr;
    // The collector takes ends missed while the program stood still, not
    // while the sheet was closed.
    bool m_bMissedEnds = false;
    TimerButtons m_buttons;
    std::array<QString, 7> m_texts;
    std::array<QString, 6> m_mirror;
    double m_dProgress = 0.0;
};

// Milliseconds cut to tenths (ms / 100 * 100).
inline int TenthsOf(int ms) { return ms / 100 * 100; }
// A text without control characters (a notification title).
QString WithoutControlCharacters(const QString& text);
bool HasControlCharacters(const QString& text);
