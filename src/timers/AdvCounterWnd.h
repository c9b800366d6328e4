#pragma once
// The counter window: a tally counter that carries a timer of its own
// (count up, count down, alarm or none). The count is the lap count of the
// space bar, so every step of the count is a lap record. It counts by its
// two buttons with their own steps, by keys, and by a typed value; four
// buttons switch its timer kind.
#include "controls/CustomButton.h"
#include "controls/RichEditCtrl.h"
#include "platform/system/Speech.h"
#include "timers/CounterRichEditCtrl.h"
#include "timers/TimerWnd.h"

#include <array>
#include <memory>
#include <optional>

enum : UINT {
    ID_COUNTER_KIND_UP = 200,
    ID_COUNTER_KIND_DOWN = 201,
    ID_COUNTER_KIND_ALARM = 202,
    ID_COUNTER_KIND_NONE = 203,
    ID_COUNTER_INCREASE = 204,
    ID_COUNTER_DECREASE = 205,
    IDC_COUNTER_INC_STEP = 1,
    IDC_COUNTER_DEC_STEP = 2,
    IDC_COUNTER_COUNT = 3,
    IDC_COUNTER_FREQUENCY = 6,
};
// Saved records of the counter, after the timer's own.
enum : int {
    KEY_COUNTER_COUNT = 1400,
    KEY_COUNTER_LOCK = 1401,
    KEY_COUNTER_REVERSE = 1402,
    KEY_COUNTER_DECREASE = 1403,
    KEY_COUNTER_INCREASE = 1404,
};

// The settings bar id of a counter of the timer kind; 0 for none.
int CounterBarId(int kind);

// Rows of the button image strip that the counter's buttons show.
inline constexpr int kImageCounterIncrease = 9;
inline constexpr int kImageCounterDecrease = 10;
inline constexpr int kImageKindAlarm = 11;
inline constexpr int kImageKindCountUp = 12;
inline constexpr int kImageKindCountDown = 13;
inline constexpr int kImageKindNone = 14;
// The kind button of the counter's current kind shows its selected picture.
inline constexpr int kImageKindAlarmSelected = 18;
inline constexpr int kImageKindCountUpSelected = 19;
inline constexpr int kImageKindCountDownSelected = 20;
inline constexpr int kImageKindNoneSelected = 21;

// The strip row the kind button of `buttonKind` shows while the counter's
// kind is `currentKind`; -1 for a kind without a button.
int CounterKindImage(int buttonKind, int currentKind);

class CAdvCounterWnd : public CTimerWnd {
    Q_OBJECT

public:
    CAdvCounterWnd(int kind, CAppSettings& settings);

    int GetCount() const;
    // One step of the count: up adds the increase step unless reversed. A
    // count being typed into the count field is taken first.
    void Step(bool up);
    // A counter key press (WM_KEYDOWN's key, with Shift, auto-repeat):
    // true when consumed.
    bool HandleCounterKey(UINT key, bool shift, bool ctrlOrAlt, bool repeat);
    void SetTimerKind(int kind);
    void SetCounterOptions(bool lock, bool reverse);
    // The count typed into the count field becomes the count (one lap record).
    void CommitTypedCount();
    // "Count = %d", and for a count-up or count-down ", Freq = %s" with the
    // frequency at `at` (now when null).
    QString CountText(const CMsTime* at = nullptr) const;
    // A notification tells the count at the shown time.
    void AppendNotificationDetails(QString& text) const override;
    // The counter's row in the "Calculators" list: its kind's name and its count.
    void FillListCells(CKestrumListEntry& row) override;
    // The count field and the frequency from the lap counts (after they were replaced).
    void ShowCount();
    // Speaks the count when the voice has finished what it was saying.
    void SpeakCount();

    int GetHelpId() override { return 481; }
    int GetSettingsBarId() override { return CounterBarId(GetWndKind()); }
    // Activating a counter focuses the window itself, never its first field.
    int Activate(int focusFirst) override;
    void LayoutControls(int redraw) override;
    // The timer's buffers, then the counter area (and, expanded, the kind
    // button column) shaded, with the "Frequency:" and "Timer:" labels.
    int RebuildBackBuffer(int redraw) override;
    const CRect& CounterArea() const { return m_rcCounter; }
    // The frequency field shows the frequency while the timer stands still
    // (paused, waiting, ended, or a count-down at its end); while it runs the
    // field is hidden and the text is painted in its place on every tick.
    void UpdateFrequencyField();
    bool FrequencyFieldShown() const;
    // The frequency at the shown time ("--" while it has none).
    QString FrequencyText() const;
    void DisplayChanged(bool refreshListRow) override;
    // The count field follows every change of the count (a lap, a start,
    // a cleared log).
    void RecordAdded(CLapData* record) override;
    void LapsChanged() override;
    void ComposeFrame(const CSize* size) override;
    bool SaveRecords(CControlFile& file, QString* error) override;
    bool LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // A click on the counter, away from its fields, ends the typing in them.
    void OnClick() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadSteps();
    // Each kind button shows its picture, the current kind's the selected one.
    void UpdateKindButtons();

    CRect m_rcCounter;                          // the counter's controls, client pixels
    CRect m_rcKindColumn;                       // the kind buttons (expanded only)
    std::array<CCustomButton, 4> m_kindButtons; // count up, count down, alarm, no timer
    CCustomButton m_increase, m_decrease;
    CCounterRichEditCtrl m_count;
    CNumberRichEditCtrl m_incStep, m_decStep;
    CCustomRichEditCtrl m_frequency;
    bool m_bFilling = false;
    int m_nShownCount = 0;                     // the count the field last showed
    std::optional<QString> m_paintedFrequency; // the frequency painted in the field's place, as on screen
    std::unique_ptr<SpeechVoice> m_voice;      // null when the platform has no voice
    bool m_bVoiceTried = false;
};

// Registers the counter window class with the window factory (type 6); every
// window it makes is handed `settings` (which outlive the registration) and
// goes through `connect` first.
void RegisterCounterWindows(CAppSettings& settings, TimerWndConnector connect = {});
