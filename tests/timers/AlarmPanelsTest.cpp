// The alarm and count-up settings: bold days and weekday masks, the alarm
// bar driven by real clicks on its calendar, the count-up bar, and the alert
// settings dialog in both modes.
#include "foundation/KestrumMessages.h"
#include "platform/system/ComboBox.h"
#include "platform/system/Dialog.h"
#include "platform/system/PlatformControls.h"
#include "shell/AppSettings.h"
#include "shell/SheetHost.h"
#include "timers/AlarmPanels.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/CountUpDateWnd.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

// Builds the gallery folder path under the build directory and creates it if needed; the path is
// returned even if creation fails, and the later image save asserts instead.
QString GalleryDir()
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

// A tool-window frame that only remembers the window made current; activating a pane does nothing
// and it offers no settings pane.
class CurrentFrame : public IToolWindowFrame {
public:
    void SetCurrentWindow(CBaseWnd* wnd) override { current = wnd; }
    CBaseWnd* GetCurrentWindow() const override { return current; }
    void SetActiveWindowPane(const QString&) override {}
    CKestrumPane* GetSettingsPane() override { return nullptr; }
    // Tests also assign this directly to choose which timer the bars treat as current.
    CBaseWnd* current = nullptr;
};

// Converts the CPoint to a QPoint and left-clicks there, with no modifiers, in the widget's client
// coordinates.
void ClickAt(CWnd* w, CPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(p.x, p.y)); }

// Gives each test a shown 340x700 host and installs the frame globally, so bars created on the
// host find a current window.
class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        host.CreateEx(0, "pane", WS_OVERLAPPED, CRect(0, 0, 340, 700), nullptr);
        host.ShowWindow(SW_SHOW);
        SetToolWindowFrame(&frame);
    }
    void TearDown() override
    {
        // The global frame is cleared before the timers are freed, because frame.current may point
        // at one of them.
        SetToolWindowFrame(nullptr);
        timers.clear();
        host.DestroyWindow();
    }
    // Creates a timer of the given kind on the host, hidden, and keeps ownership in timers until
    // TearDown. Creation failure is a non-fatal expectation, so the pointer is still returned.
    CTimerWnd* Make(int kind)
    {
        auto w = std::make_unique<CTimerWnd>(kind, settings);
        EXPECT_TRUE(w->CreateToolWindow(&host, CRect(0, 0, 331, 102)));
        w->ShowWindow(SW_HIDE);
        timers.push_back(std::move(w));
        return timers.back().get();
    }
    CAppSettings settings; // handed to the windows made here
    CWnd host;
    CurrentFrame frame;
    std::vector<std::unique_ptr<CTimerWnd>> timers;
};

} // namespace

// ComputeDayStates takes a start year and month, a month count, the alarm date and a Sunday-first
// weekday array. It returns one word per month, where bit d-1 marks day d.
TEST(AlarmCalendar, BoldDaysOfWeekdaysAndOfOneDate)
{
    // Index 0 is Sunday, as WeekdayOfBox below shows, so index 3 is Wednesday.
    const int wednesday[7] = {0, 0, 0, 1, 0, 0, 0};
    // February 2023 begins on a Wednesday; the mask runs to day 31.
    EXPECT_EQ(ComputeDayStates(2023, 2, 1, {2023, 2, 14}, wednesday)[0], 0x10204081u);

    const int monFri[7] = {0, 1, 0, 0, 0, 1, 0};
    // Months other than the alarm's get them too, across the year's end.
    const std::vector<uint32_t> m = ComputeDayStates(2023, 12, 2, {2023, 2, 14}, monFri);
    ASSERT_EQ(m.size(), 2u);
    // Bit 3 is day 4, and bit 0 is day 1.
    EXPECT_EQ(m[0] & 1u << (3), 1u << 3);  // Monday 4 December 2023
    EXPECT_EQ(m[0] & 1u << (0), 1u << 0);  // Friday 1 December 2023
    EXPECT_EQ(m[1] & 1u << (0), 1u << 0);  // Monday 1 January 2024

    // No weekdays: the alarm's own day, in its month alone.
    const std::vector<uint32_t> one = ComputeDayStates(2023, 1, 3, {2023, 2, 14}, nullptr);
    // Three months from January give January, February and March. Only February, the alarm's
    // month, has bit 13 set, for day 14.
    EXPECT_EQ(one, (std::vector<uint32_t>{0u, 1u << 13, 0u}));
    const int none[7] = {};
    // An all-zero weekday array acts like nullptr: only the single date is bolded.
    EXPECT_EQ(ComputeDayStates(2023, 2, 1, {2023, 2, 14}, none)[0], 1u << 13);

    // A year before 1900 or month 13 makes ComputeDayStates throw instead of returning.
    EXPECT_THROW(ComputeDayStates(1899, 12, 1, {}, nullptr), std::invalid_argument);
    EXPECT_THROW(ComputeDayStates(2000, 13, 1, {}, nullptr), std::invalid_argument);

    EXPECT_EQ(WeekdayOfBox(IDC_ALARM_MONDAY), 1);
    EXPECT_EQ(WeekdayOfBox(IDC_ALARM_SUNDAY), 0);
}

TEST_F(BarTest, AlarmBarTakesDatesAndWeekdaysFromClicks)
{
    CTimerWnd* alarm = Make(KIND_ALARM);
    CMsTime at;
    at.SetDateTime(2031, 5, 14, 9, 30, 0, 0);
    // A null weekday array makes this a one-time alarm on 14 May 2031 at 09:30.
    alarm->Model().SetAlarm(at, nullptr);
    frame.current = alarm;

    CAlarmBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 330, 680), &host, ALARM_BAR_ID));
    bar.ShowWindow(SW_SHOW);
    bar.SetTargetWnd(alarm);
    // After the target is set, layout opens the calendar on the alarm's month, which is May.
    bar.RecalcLayout();
    CAlarmCal& cal = bar.DatePanel().Calendar();
    EXPECT_EQ(cal.ShownMonth(), 5);
    EXPECT_EQ(cal.DayStateOfShownMonth(), 1u << 13);

    // A click on Monday's heading ticks Monday, and a second unticks it.
    ClickAt(&cal, cal.HeadingPoint(1));
    EXPECT_TRUE(bar.DatePanel().Box(1).GetCheck());
    EXPECT_EQ(alarm->Model().GetWeekdays()[1], 1);
    // WeekdayMask sets bit i for weekday i, so Monday gives 0x2. Adding Friday gives 0x22, and
    // removing Monday again leaves 0x20.
    EXPECT_EQ(WeekdayMask(alarm->Model().GetWeekdays()), 0x2);
    ClickAt(&cal, cal.HeadingPoint(5));
    EXPECT_EQ(WeekdayMask(cal.Weekdays()), 0x22);
    ClickAt(&cal, cal.HeadingPoint(1));
    EXPECT_FALSE(bar.DatePanel().Box(1).GetCheck());
    EXPECT_EQ(WeekdayMask(cal.Weekdays()), 0x20);

    // A date chosen makes the alarm one-time: every box unticked.
    ClickAt(&cal, cal.DayPoint({2031, 5, 20}));
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(bar.DatePanel().Box(i).GetCheck());
    CivilDate d;
    int h, m, s;
    // LocalDateOf splits the alarm's seconds into a local date and hours, minutes and seconds.
    LocalDateOf(alarm->Model().GetAlarmTime().seconds, d, h, m, s);
    EXPECT_EQ(d.day, 20);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(WeekdayMask(alarm->Model().GetWeekdays()), 0);

    // The Tuesday box (a real click) repeats the alarm on Tuesdays.
    QTest::mouseClick(&bar.DatePanel().Box(2), Qt::LeftButton);
    EXPECT_EQ(WeekdayMask(alarm->Model().GetWeekdays()), 0x4);

    // Pending paint events run first so the grabbed picture shows the current state.
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.grab().toImage().save(GalleryDir() + QStringLiteral("/alarm-bar.png")));
}

TEST_F(BarTest, CountUpBarAppliesOnlyAnEditToAWindowThatExists)
{
    CTimerWnd* a = Make(KIND_COUNT_UP);
    CTimerWnd* b = Make(KIND_COUNT_UP);
    CMsTime start;
    start.SetDateTime(2030, 3, 1, 8, 0, 0, 0);
    a->Model().SetStartTime(start);
    // B's default start is recorded so any unwanted write into b can be detected.
    const CMsTime bStart = b->Model().GetStartTime();

    CCountUpBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 280, 600), &host, COUNTUP_BAR_ID));
    bar.SetTargetWnd(a);
    // The calendar selection follows the target's start date, 1 March.
    EXPECT_EQ(bar.DatePanel().Calendar().Selection().day, 1);
    // Switching windows without an edit changes neither.
    bar.SetTargetWnd(b);
    EXPECT_EQ(a->Model().GetStartTime(), start);
    EXPECT_EQ(b->Model().GetStartTime(), bStart);

    // A date picked reaches the shown timer.
    bar.SetTargetWnd(a);
    CStartDateCal& cal = bar.DatePanel().Calendar();
    // Only the date changes; the 08:00 time of day is kept.
    ClickAt(&cal, cal.DayPoint({2030, 3, 5}));
    CivilDate d;
    int h, m, s;
    LocalDateOf(a->Model().GetStartTime().seconds, d, h, m, s);
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(h, 8);

    // The window goes away: switching later applies nothing anywhere.
    bar.SendMessage(WM_DATE_SELECTION_CHANGED, 0, 0);
    timers.erase(timers.begin());
    bar.SetTargetWnd(b);
    EXPECT_EQ(b->Model().GetStartTime(), bStart);
}

TEST(AlertSettingsDlg, DefaultsModeReadsAndWritesTheSettings)
{
    CAppSettings settings;
    UseTestSettings(settings);
    // These values are set before the dialog opens so its fields can be checked against them.
    settings.setSoundTimes(3);
    settings.setFlashBeh(FLASH_WHILE_SOUND);
    QStringList data;
    QString caption;
    int chosen = -1;
    // The hook runs with the dialog once it is shown and drives it to OK. The previous hook is
    // returned so it can be restored afterwards.
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        auto& dlg = static_cast<CAlarmSoundSettingsDlg&>(d);
        data = dlg.SoundData();
        chosen = dlg.GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST)->GetCurSel();
        caption = dlg.GetWindowText();
        EXPECT_EQ(dlg.GetDlgItemText(IDC_ALERT_SOUND_COUNT), "3");
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ALERT_FLASH_WHILE_SOUND), BST_CHECKED);
        // In defaults mode the title field is hidden.
        EXPECT_TRUE(dlg.GetDlgItem(IDC_ALERT_TITLE)->isHidden());
        dlg.SetDlgItemText(IDC_ALERT_SOUND_COUNT, "7");
        dlg.GetDlgItemAs<CButton>(IDC_ALERT_FLASH_CUSTOM)->Click();
        dlg.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(CAlarmSoundSettingsDlg::EditDefaults(nullptr, settings), IDOK);
    // Restoring the previous hook keeps this lambda from driving dialogs in later tests.
    SetDialogHook(old);
    EXPECT_EQ(caption, "Default Alert Settings");
    // The program's own sound is the default's "Default Sound", chosen, and
    // stays so rather than turning into the path it lies at.
    EXPECT_EQ(data.value(0), "<default>");
    EXPECT_EQ(data.value(1), "<mute>");
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(settings.defSoundFile(), "<default>");
    EXPECT_EQ(settings.soundTimes(), 7);
    EXPECT_EQ(settings.flashBeh(), FLASH_CUSTOM_TIMES);
}

TEST(AlertSettingsDlg, NormalModeEmptySoundIsMuteAndDefaultsDisableTheControls)
{
    CAppSettings settings;
    UseTestSettings(settings);
    CSoundFlashInfo info;
    // An empty sound file together with use-defaults set: the greyed list shows the default sound.
    info.m_nUseDefaults = 1;
    info.m_strSoundFile = "";
    CAlarmSoundSettingsDlg dlg(nullptr, settings);
    // The title and the initial values must be set before DoModal reads them into the controls.
    dlg.m_strTitle = "Incubation";
    dlg.SetFrom(info);
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        auto& a = static_cast<CAlarmSoundSettingsDlg&>(d);
        EXPECT_EQ(a.SoundData().value(0), "<default>");
        // The defaults, greyed, play the default sound.
        EXPECT_EQ(a.GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST)->GetCurSel(), 0);
        for (int id : {IDC_ALERT_SOUND_LIST, IDC_ALERT_SOUND_COUNT, IDC_ALERT_FLASH_COUNT, IDC_ALERT_PLAY,
                       IDC_ALERT_STOP, IDC_ALERT_POPUP})
            EXPECT_FALSE(a.GetDlgItem(id)->IsWindowEnabled()) << id;
        // Switching to custom settings enables the controls and shows the empty sound as entry 1,
        // "No Sound".
        a.GetDlgItemAs<CButton>(IDC_ALERT_USE_CUSTOM)->Click();
        EXPECT_TRUE(a.GetDlgItem(IDC_ALERT_SOUND_LIST)->IsWindowEnabled());
        EXPECT_EQ(a.GetDlgItemAs<CComboBox>(IDC_ALERT_SOUND_LIST)->GetCurSel(), 1); // "No Sound"
        // "No Sound" plays nothing, yet the stop button stands until Stop.
        EXPECT_TRUE(a.GetDlgItem(IDC_ALERT_PLAY)->IsWindowEnabled());
        EXPECT_FALSE(a.GetDlgItem(IDC_ALERT_PLAY)->isHidden());
        // Previewing "No Sound" still counts as playing, so Stop replaces Play until it is
        // clicked.
        a.GetDlgItemAs<CButton>(IDC_ALERT_PLAY)->Click();
        EXPECT_TRUE(a.IsPreviewPlaying());
        EXPECT_FALSE(a.GetDlgItem(IDC_ALERT_STOP)->isHidden());
        EXPECT_TRUE(a.GetDlgItem(IDC_ALERT_PLAY)->isHidden());
        a.GetDlgItemAs<CButton>(IDC_ALERT_STOP)->Click();
        EXPECT_FALSE(a.IsPreviewPlaying());
        QCoreApplication::processEvents();
        ASSERT_TRUE(a.grab().toImage().save(GalleryDir() + QStringLiteral("/alert-settings.png")));
        a.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetDialogHook(old);
    const CSoundFlashInfo r = dlg.Result();
    // After OK, the empty sound file comes back as "<mute>" and use-defaults is off.
    EXPECT_EQ(r.m_strSoundFile, "<mute>");
    EXPECT_EQ(r.m_nUseDefaults, 0);
}

TEST_F(BarTest, AlertsButtonGivesTheTimerItsSettings)
{
    CTimerWnd* alarm = Make(KIND_ALARM);
    frame.current = alarm;
    CAlarmBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 330, 680), &host, ALARM_BAR_ID));
    bar.SetTargetWnd(alarm);
    QString title;
    const DialogHook old = SetDialogHook([&](CDialog& d) {
        // The timer has no title, so the dialog shows "<No Title>".
        title = d.GetDlgItemText(IDC_ALERT_TITLE);
        d.GetDlgItemAs<CButton>(IDC_ALERT_USE_CUSTOM)->Click();
        d.GetDlgItemAs<CButton>(IDC_ALERT_FLASH_CUSTOM)->Click();
        // The flash count is typed after choosing custom flashing, and the timer's settings keep
        // it.
        d.SetDlgItemText(IDC_ALERT_FLASH_COUNT, "12");
        d.GetDlgItemAs<CButton>(IDOK)->Click();
    });
    // A real click opens the dialog modally. The hook completes it before mouseClick returns, and
    // the hook is restored after that.
    QTest::mouseClick(&bar.OtherPanel().AlertsButton(), Qt::LeftButton);
    SetDialogHook(old);
    EXPECT_EQ(title, "<No Title>");
    EXPECT_EQ(alarm->Model().GetAlertSettings().m_nUseDefaults, 0);
    EXPECT_EQ(alarm->Model().GetAlertSettings().m_nFlashBeh, FLASH_CUSTOM_TIMES);
    EXPECT_EQ(alarm->Model().GetAlertSettings().m_nFlashTimes, 12);
}
