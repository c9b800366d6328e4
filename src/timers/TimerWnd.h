#pragma once
// The timer window of a sheet: count up, count down (steps and cycles) or
// alarm. The timing, alerts, log and records live in CTimerModel; the window
// shows them, arms the model's one-shot display tick (timer 2) and its alert
// flash (timer 1) as precise window timers, and carries out the model's
// outside effects: sound, taskbar flash, bubble, question, the sheet's
// notification queue, the laps pane and the ribbon slider.
//
// What the sheet and the main frame do for timers (state counts, alerted
// count, notification queue, panes, slider) they do on the window's signals
// (the history on the model's), which the program connects as the factory
// makes each window.
#include "foundation/KestrumMessages.h"
#include "alerts/NotifierOwner.h"
#include "alerts/NotifyBubble.h"
#include "controls/ControlHost.h"
#include "controls/CustomButton.h"
#include "shell/BaseWnd.h"
#include "shell/NotifyHub.h"
#include "shell/SheetHistory.h"
#include "shell/TimerControl.h"
#include "timers/SoundPlayer.h"
#include "core/EmailThread.h"
#include "core/TimerModel.h"

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Commands of the timer window.
enum TimerWndCommand : UINT {
    ID_TIMER_PLAY = 487,
    ID_TIMER_PAUSE = 488,
    ID_TIMER_RESET = 489,
    ID_TIMER_PREVIOUS = 490,
    ID_TIMER_NEXT = 491,
    ID_TIMER_END_ALERT = 492,
    ID_TIMER_SHOW_MS = 33165,
};
inline constexpr UINT_PTR kTimerFlashTimer = 1;
inline constexpr UINT_PTR kTimerTickTimer = 2;
// Colour-table entries of the display.
inline constexpr int kTimerColourTitle = 16;
inline constexpr int kTimerColourValue = 17;
inline constexpr int kTimerColourLabel = 18;
inline constexpr int kTimerColourLabelValue = 19;
inline constexpr int kTimerColourFitted = 21;
inline constexpr int kTimerColourFooterLabel = 22;
inline constexpr int kTimerColourFooterValue = 23;
inline constexpr int kTimerColourEnded = 24;
inline constexpr int kTimerColourProgress = 25;
inline constexpr int kTimerColourProgressEnded = 26;
inline constexpr COLORREF kTimerFlashRed = RGB(255, 20, 20);

class CAppSettings;
class CTimerWnd;
struct CSmtpHostInfo;

// Makes a new timer window's connections (to the panes, the sheet, ...)
// before its window exists.
using TimerWndConnector = std::function<void(CTimerWnd&)>;

// Registers the timer window class with the window factory (type 7); every
// window it makes is handed `settings` (which outlive the registration) and
// goes through `connect` first.
void RegisterTimerWindows(CAppSettings& settings, TimerWndConnector connect = {});
// Presets the clock of a new count-up, count-down or alarm: the alarm time
// becomes now (to tenths), so a new alarm has ended at the moment it was made.
void StartNewTimer(CTimerWnd& wnd);
// A key press (WM_KEYDOWN's key, repeat count and flags) for the frame's
// current tool window: true when it is a timer window that took it.
bool OfferKeyToTimerWindow(CWnd* current, UINT key, UINT repeat, UINT flags);
// The window is a count-down timer window.
bool IsCountDownTimerWindow(const CWnd* wnd);

// The full (expanded) size a timer of the kind gives its window: 409 wide;
// 349 high for a count-up, 348 for a count-down, 347 for an alarm. Without a
// timer (a counter's kind 4) the height stays `current`'s.
CSize TimerFullSize(int kind, CSize current);

class CTimerWnd : public CBaseWnd,
                  public ITimerEffects,
                  public ITimerMenuState,
                  public INotifyBubbleSource,
                  public INotifierOwner,
                  public IHistoryTimeSource,
                  public ITimerControl,
                  public ITimerMsSource {
    Q_OBJECT

public:
    // The timer reads its defaults and the form of its times from the
    // settings, which outlive the window.
    CTimerWnd(int kind, CAppSettings& settings);
    ~CTimerWnd() override;

    CTimerModel& Model() { return *m_model; }
    const CTimerModel& Model() const { return *m_model; }
    CSoundPlayer& SoundPlayer() { return m_player; }
    CNotifyHub& Hub() { return m_hub; }

    // Commands.
    void Play() { m_model->Play(nullptr, true); }
    void Pause() { m_model->Pause(nullptr); }
    void Reset() { m_model->Reset(true); }
    void EndAlert() override { m_model->EndAlert(); }
    void SetShowMilliseconds(bool show) override;
    int CheckEnd() { return m_model->CheckEnd(); }
    // The sheet's catch-up after a load.
    void SetPastAlertCollector(IPastAlertCollector* collector) { m_model->SetCollector(collector); }
    void SetTickSuspended(bool suspended);
    // The sheet passes key presses to its current window; true when consumed.
    bool HandleKey(const MSG& msg);
    bool OwnsKeyboard() const;
    // The log as CSV to a chosen file (true) or the clipboard (false).
    bool ExportLaps(bool toFile);
    // The display image as last composed (tests).
    const QImage& Frame() const { return FrameImage(); }
    // How many times timer windows have placed their buttons in this run (tests).
    static int ButtonPlacements();

    // CBaseWnd
    int GetHelpId() override;
    int GetSettingsBarId() override;
    void UpdatePopupLabels() override;
    // Sets the window's full size by its timer kind, then rebuilds the buffers.
    int RebuildBackBuffer(int redraw) override;
    void LayoutControls(int redraw) override;
    void ComposeFrame(const CSize* size) override;
    bool ComposesInPart() const override { return true; }
    bool DrawsOnFrame() const override { return true; } // the display
    void InvalidateDisplay() override;
    int MakeCurrent() override;
    bool SaveRecords(CControlFile& file, QString* error) override;
    bool LoadRecords(CControlFile& file, CWnd* progressDialog, QString* error) override;

    // ITimerMenuState
    bool IsCommandButtonDisabled(unsigned command) const override;
    bool IsAlerted() const override { return m_model->IsAlerted(); }
    bool ShowsMilliseconds() const override { return m_model->ShowsMilliseconds(); }

    // INotifyBubbleSource
    void EndAlertFromBubble() override { EndAlert(); }

    // ITimerControl: the sheet's commands on the window.
    int GetTimerKind() const override { return m_model->GetKind(); }
    bool CanPlay() const override { return m_model->CanPlay(); }
    bool CanPause() const override { return m_model->CanPause(); }
    bool CanReset() const override { return m_model->CanReset(); }
    void Play(const CMsTime* at) override { m_model->Play(at, true); }
    void Pause(const CMsTime* at) override { m_model->Pause(at); }
    void Reset(bool refreshControls) override { m_model->Reset(refreshControls); }
    void SetBatchStart(const CMsTime& at) override { m_model->SetAlarm(at, nullptr); }
    void SetSliderPosition(double fraction, bool dragging) override { m_model->SetSliderPosition(fraction, dragging); }

    // IHistoryTimeSource: the window's history rows show tenths as it does.
    int HistoryShowsMilliseconds() const override { return m_model->ShowsMilliseconds(); }

    // ITimerMsSource: the time fields of the alarm and count-up panels show
    // tenths as the timer shows milliseconds.
    bool GetShowMilliseconds() const override { return m_model->ShowsMilliseconds(); }
    void SubscribeMsChanged(CWnd* wnd) override { m_hub.Subscribe(wnd, 0); }
    void UnsubscribeMsChanged(CWnd* wnd) override { m_hub.Unsubscribe(wnd, 0); }

    // ITimerEffects
    void StateChanged(int oldState, int newState) override;
    void MarkModified(int reason) override;

    // --- INotifierOwner (the notification panel of the settings bar) ---
    CNotifierList& Notifiers() override;
    QString NotifierOwnerTitle() const override { return GetTitleText(); }
    void NotifiersModified() override { MarkModified(kModifiedReasonNotifiers); }
    CWnd* NotifierOwnerWnd() override { return this; }
    void AlertedChanged(bool alerted) override;
    bool IsCurrentWindow() const override;
    QString Title() const override { return GetTitleText(); }
    int64_t WindowId() const override;
    void SetTickTimer(int delayMs, const CMsTime& from) override;
    void SetFlashTimer(bool run) override;
    void CountUpStartChanged(const CMsTime& start) override;
    void AlarmMovedOn(const CMsTime& nextEnd) override;
    void DisplayChanged(bool refreshListRow) override;
    // A timer's row shows its display texts, one a column of its list.
    void FillListCells(CKestrumListEntry& row) override;
    void FlashChanged() override;
    void ControlsChanged(bool redraw) override;
    void StepRowsChanged() override;
    void SetAlertingMarks(bool on) override;
    void FlashTaskbar() override;
    void ShowBubble(const QString& title, const QString& text) override;
    void PlaySound(const CSoundFlashInfo& settings) override;
    void StopSound() override { m_player.Stop(); }
    bool SoundPlaying() const override { return m_player.IsPlaying(); }
    void AskQuestion(const QString& text) override;
    const CSmtpHostInfo* Account() const override;
    bool AccountPasswordPending() const override { return m_passwordPending && m_passwordPending(); }
    void QueueJob(CEmailThread* job, const CMsTime& due, CMsTime& lastDue) override;
    void PostMessageText(const QString& text) override;
    void RecordAdded(CLapData* record) override;
    void LapsChanged() override;
    void SliderChanged(double fraction, bool alerted, bool paused) override;
    void CollectMissedEnds(const std::function<void(IPastAlertCollector&)>& record) override;

    // Test hooks: timers armed by the window and the last question asked.
    int TickDelay() const { return m_nTickDelay; }

    // The SMTP account the notifications go out from (none: they are dropped),
    // and whether its password is still to come.
    void SetAccount(const CSmtpHostInfo* account, std::function<bool()> passwordPending = {})
    {
        m_pAccount = account;
        m_passwordPending = std::move(passwordPending);
    }
    // The application's settings: their hub (event 1: date and time format
    // changed), which the window and its panels follow, and the recent sound
    // files its alert dialogs offer.
    CAppSettings& Settings() const { return m_settings; }
    CNotifyHub& SettingsHub() const;

signals:
    // The state (1 playing .. 4 ended) changed, while the window exists.
    void stateChanged(CTimerWnd* timer, int oldState, int newState);
    void alertedChanged(CTimerWnd* timer, bool alerted);
    // A notification job for the window's sheet queue, due at `due`; the
    // receiver takes the job (a window without a receiver drops it) and may
    // move `lastDue`. Connect it directly.
    void notificationReady(CTimerWnd* timer, CEmailThread* job, const CMsTime& due, CMsTime& lastDue);
    // A message for the user (a dropped notification).
    void messagePosted(const QString& text);
    // The alert's sound could not be played; `text` says which file and why.
    void soundFailed(const QString& text);
    // Where the ribbon slider stands for the current timer.
    void progressChanged(double fraction, bool alerted, bool paused);
    // Any new record of the log, as the laps show it.
    void lapRecordAdded(CTimerWnd* timer, const CLapData* record);
    // The log was rebuilt or emptied.
    void lapsChanged(CTimerWnd* timer);

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // True while the window is being made or filled from a sheet being read
    // (not while replication copies it).
    bool ReadWithItsSheet() const;
    void OnTimerWentOff(const QString& text);
    void OnTimerSlider(LPARAM sliderHandle);
    // Everything the display shows. A tick redraws only the parts whose
    // text changed; a change of layout, state colour or flash redraws all.
    struct DisplayContent {
        enum Field { Title, Value, Label1, Value1, Label2, Value2, Step, Weekdays, Bar, FieldCount };
        int kind = 0;
        bool expanded = false;
        bool ended = false;
        int flashAlpha = 0;
        std::array<QString, Bar> texts;
        double progress = 0;
        // The same kind, layout, colour and labels: every part stays where it was.
        bool SameLayout(const DisplayContent& o) const
        {
            return kind == o.kind && expanded == o.expanded && ended == o.ended && flashAlpha == o.flashAlpha &&
                   texts[Title] == o.texts[Title] && texts[Label1] == o.texts[Label1] &&
                   texts[Label2] == o.texts[Label2] && texts[Value1].isEmpty() == o.texts[Value1].isEmpty() &&
                   texts[Value2].isEmpty() == o.texts[Value2].isEmpty();
        }
        bool SameField(const DisplayContent& o, int field) const
        {
            return field == Bar ? progress == o.progress : texts[size_t(field)] == o.texts[size_t(field)];
        }
        bool operator==(const DisplayContent&) const = default;
    };
    // The fonts and colours the display is drawn with.
    struct DisplayLook;
    // Frames composed whole, kept for windows that would compose the same.
    struct ComposedFrame;
    struct ComposedFrames;
    static ComposedFrames& LastComposedFrames();
    DisplayContent CurrentDisplayContent() const;
    // Draws the display on the frame; returns where each part went.
    std::array<QRect, DisplayContent::FieldCount> PaintDisplay(QImage& frame, const DisplayContent& c,
                                                               const DisplayLook& look);
    void RedrawChangedDisplay();

public:
    // Where the time is drawn: the content rectangle (a counter narrows it to its right part).
    CRect DisplayRect() const;
    // A text of the display as last painted, with the rectangle its glyphs cover.
    struct DisplayText {
        QString text;
        QRect ink;
    };
    const std::vector<DisplayText>& PaintedDisplayTexts() const { return m_paintedTexts; }

private:
    std::vector<DisplayText> m_paintedTexts;
    // What the window shows on screen (none before its first paint), and
    // where each part of it is drawn.
    std::optional<DisplayContent> m_paintedContent;
    std::array<QRect, DisplayContent::FieldCount> m_displayCells;
    void NotePaintedContent(const DisplayContent& c, const std::array<QRect, DisplayContent::FieldCount>& cells);

    std::unique_ptr<CTimerModel> m_model;
    CSoundPlayer m_player;
    CNotifyHub m_hub;
    CCustomButton m_play, m_pause, m_reset, m_previous, m_next;
    int m_nTickDelay = -1;
    bool m_bAlertingMarks = false;
    // Made while its sheet is read: its buttons are placed and shown once,
    // for the state its records give, not for the defaults before them.
    bool m_bButtonsAwaitRecords = false;
    const CSmtpHostInfo* m_pAccount = nullptr;
    std::function<bool()> m_passwordPending;
    CAppSettings& m_settings; // its hub subscribed to, while the window exists
};
