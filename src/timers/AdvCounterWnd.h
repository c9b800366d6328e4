#pragma once
// The counter window: a tally counter that carries a timer of its own
// (count up, count down, alarm or none). The count is the lap count of the
// space bar, so every step of the count is a lap record. It counts by its
// two buttons with their own steps, by keys, and by a typed value; four
// buttons switch its timer kind.
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "platform/system/Speech.h"
#include "timers/TimerWnd.h"

#include <array>
#include <memory>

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

class CAdvCounterWnd : public CTimerWnd {
    Q_OBJECT

public:
    explicit CAdvCounterWnd(int kind);

    int GetCount() const;
    // One step of the count: up adds the increase step unless reversed.
    void Step(bool up);
    // A counter key press (WM_KEYDOWN's key, with Shift, auto-repeat):
    // true when consumed.
    bool HandleCounterKey(UINT key, bool shift, bool ctrlOrAlt, bool repeat);
    void SetTimerKind(int kind);
    void SetCounterOptions(bool lock, bool reverse);
    // The count typed into the count field becomes the count (one lap record).
    void CommitTypedCount();
    QString CountText() const;
    // The count field and the frequency from the lap counts (after they were replaced).
    void ShowCount();
    // Speaks the count when the voice has finished what it was saying.
    void SpeakCount();

    int GetHelpId() override { return 481; }
    int GetSettingsBarId() override { return CounterBarId(GetWndKind()); }
    void LayoutControls(int redraw) override;
    // The display keeps the content's right edge and is 252 px wide; the count fields lie left of it.
    CRect DisplayRect() const override;
    int SaveRecords(CControlFile& file) override;
    int LoadRecords(CControlFile& file, CWnd* progressDialog) override;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadSteps();

    std::array<CStandardButton, 4> m_kindButtons;
    CStandardButton m_increase, m_decrease;
    CNumberRichEditCtrl m_count, m_incStep, m_decStep;
    CCustomRichEditCtrl m_frequency;
    bool m_bFilling = false;
    std::unique_ptr<SpeechVoice> m_voice; // null when the platform has no voice
    bool m_bVoiceTried = false;
};

// Registers the counter window class with the window factory (type 6).
void RegisterCounterWindows();
