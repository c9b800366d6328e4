// The counter window: its key table, buttons, typed count, kind change and
// saved records.
#include "core/ControlFile.h"
#include "foundation/DrawKit.h"
#include "foundation/KestrumMessages.h"
#include "platform/framework/Frame.h"
#include "platform/system/Desktop.h"
#include "shell/KestrumPane.h"
#include "shell/SheetHost.h"
#include "timers/AdvCounterWnd.h"
#include "timers/CounterBars.h"

#include <QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

class CounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 700, 300), nullptr);
        counter = std::make_unique<CAdvCounterWnd>(KIND_NO_TIMER, settings);
        ASSERT_TRUE(counter->CreateToolWindow(&host, CRect(0, 0, 669, 185)));
        counter->SetExpandState(EXPAND_FULL); // as the sheet gives it its height
    }
    void TearDown() override
    {
        counter.reset();
        host.DestroyWindow();
    }
    int Count() const { return counter->Model().GetLapCount(u' '); }
    CAppSettings settings; // handed to the windows made here
    CWnd host;
    std::unique_ptr<CAdvCounterWnd> counter;
};

struct KeyCase {
    UINT key;
    bool shift, reverse;
    int delta;
};

} // namespace

TEST_F(CounterTest, KeyTable)
{
    counter->Model().SetLapSteps(2, 3);
    const KeyCase cases[] = {
        {VK_UP, false, false, 2},    {VK_SPACE, false, false, 2}, {VK_PRIOR, false, false, 2},
        {VK_DOWN, false, false, -3}, {VK_NEXT, false, false, -3}, {VK_SPACE, true, false, -3},
        {VK_DOWN, true, false, 2},   {VK_SPACE, false, true, -3}, {VK_SPACE, true, true, 2},
    };
    for (const KeyCase& c : cases) {
        counter->SetCounterOptions(false, c.reverse);
        const int before = Count();
        EXPECT_TRUE(counter->HandleCounterKey(c.key, c.shift, false, false));
        EXPECT_EQ(Count() - before, c.delta) << c.key << ' ' << c.shift << ' ' << c.reverse;
    }
    // Auto-repeats and Ctrl/Alt do not count; 'B' is consumed without counting.
    const int before = Count();
    EXPECT_TRUE(counter->HandleCounterKey(VK_UP, false, false, true));
    EXPECT_FALSE(counter->HandleCounterKey(VK_SPACE, false, true, false));
    EXPECT_TRUE(counter->HandleCounterKey('B', false, false, false));
    EXPECT_EQ(Count(), before);
}

TEST_F(CounterTest, LockedKeysAndTheLimit)
{
    counter->SetTimerKind(KIND_COUNT_UP); // waiting
    counter->SetCounterOptions(true, false);
    EXPECT_TRUE(counter->HandleCounterKey(VK_UP, false, false, false));
    EXPECT_EQ(Count(), 0);
    counter->SetTimerKind(KIND_NO_TIMER); // never locked
    counter->SetCounterOptions(true, false);
    EXPECT_TRUE(counter->HandleCounterKey(VK_UP, false, false, false));
    EXPECT_EQ(Count(), 1);

    std::array<int, LAP_KEY_TABLE_SIZE> counts{};
    counts[0] = 999999999;
    counter->Model().SetLapCounts(counts);
    const size_t records = counter->Model().GetRecords().size();
    counter->Step(true);
    EXPECT_EQ(Count(), 999999999);
    EXPECT_EQ(counter->Model().GetRecords().size(), records + 1);
}

TEST_F(CounterTest, ButtonsTypedCountAndKindChange)
{
    counter->SetCounterOptions(false, true);
    // The buttons cancel the reverse option.
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_INCREASE), Qt::LeftButton);
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_INCREASE), Qt::LeftButton);
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_DECREASE), Qt::LeftButton);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(counter->GetDlgItem(IDC_COUNTER_COUNT)->GetWindowText(), "1");

    const size_t records = counter->Model().GetRecords().size();
    counter->GetDlgItem(IDC_COUNTER_COUNT)->SetWindowText("42");
    counter->CommitTypedCount();
    EXPECT_EQ(Count(), 42);
    ASSERT_EQ(counter->Model().GetRecords().size(), records + 1);
    EXPECT_EQ(counter->Model().GetRecords().back()->m_nLapNumber, 42);
    counter->CommitTypedCount(); // unchanged: no record
    EXPECT_EQ(counter->Model().GetRecords().size(), records + 1);

    counter->SetTimerKind(KIND_NO_TIMER); // the current kind: nothing
    EXPECT_EQ(Count(), 42);
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_KIND_ALARM), Qt::LeftButton);
    EXPECT_EQ(counter->GetWndKind(), KIND_ALARM);
    EXPECT_EQ(counter->GetWndType(), WND_TYPE_COUNTER);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(counter->Model().GetRecords().empty());
    EXPECT_EQ(counter->GetSettingsBarId(), 455);
}

namespace {
// The picture a strip row shows in its normal state, as the strip holds it.
QImage StripPicture(int row)
{
    const CSize size = ButtonRowSize(row);
    return ButtonImageStrip().copy(ButtonStripCell(row, CCustomButton::Normal) * kButtonCellWidth, 0, size.cx, size.cy)
        .convertToFormat(QImage::Format_RGB32);
}
QImage Rendered(CWnd* button) { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
} // namespace

// The six buttons show pictures of the button strip (no text); the kind
// button of the current kind shows its selected picture.
TEST_F(CounterTest, ButtonsShowTheirStripPictures)
{
    InitGlobalFontsAndBrushes();
    struct Case {
        UINT id;
        int imageWhileNone, imageWhileCountUp;
    };
    const Case cases[] = {
        {ID_COUNTER_INCREASE, 9, 9},    {ID_COUNTER_DECREASE, 10, 10}, {ID_COUNTER_KIND_UP, 12, 19},
        {ID_COUNTER_KIND_DOWN, 13, 13}, {ID_COUNTER_KIND_ALARM, 11, 11}, {ID_COUNTER_KIND_NONE, 21, 14},
    };
    for (const Case& c : cases) {
        CWnd* button = counter->GetDlgItem(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_TRUE(button->GetWindowText().isEmpty()) << c.id;
        EXPECT_EQ(Rendered(button), StripPicture(c.imageWhileNone)) << c.id;
    }
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_KIND_UP), Qt::LeftButton);
    ASSERT_EQ(counter->GetWndKind(), KIND_COUNT_UP);
    for (const Case& c : cases)
        EXPECT_EQ(Rendered(counter->GetDlgItem(c.id)), StripPicture(c.imageWhileCountUp)) << c.id;
}

// Expanded, the timer's display is 252 wide at the right; the kind buttons
// stand bottom-up in a column 64 px left of it, the counter area left of them.
TEST_F(CounterTest, ExpandedAndCompactLayout)
{
    counter->SetExpandState(EXPAND_FULL);
    const CRect display = counter->GetContentRect();
    EXPECT_EQ(display, CRect(669 - 69 - 252, 40, 669 - 69, 175));
    const std::pair<UINT, int> kinds[] = {
        {ID_COUNTER_KIND_UP, 108}, {ID_COUNTER_KIND_ALARM, 82}, {ID_COUNTER_KIND_DOWN, 56}, {ID_COUNTER_KIND_NONE, 30}};
    for (const auto& [id, above] : kinds) {
        CWnd* button = counter->GetDlgItem(id);
        EXPECT_FALSE(button->isHidden()) << id;
        EXPECT_EQ(button->GetWindowRect().Size(), CSize(50, 20)) << id;
        CPoint at = button->GetWindowRect().TopLeft();
        counter->ScreenToClient(&at);
        EXPECT_EQ(at, CPoint(display.left - 64, display.bottom - above)) << id;
    }
    EXPECT_EQ(counter->CounterArea(), CRect(10, 40, display.left - 78, 175));

    // Compact: one row of decrease, its step, the count, the increase step and increase.
    counter->SetExpandState(EXPAND_COMPACT);
    EXPECT_TRUE(counter->GetDlgItem(ID_COUNTER_KIND_UP)->isHidden());
    const CRect area = counter->CounterArea();
    EXPECT_EQ(area, CRect(10, 40, counter->GetContentRect().left - 10, 92));
    const UINT order[5] = {ID_COUNTER_DECREASE, IDC_COUNTER_DEC_STEP, IDC_COUNTER_COUNT, IDC_COUNTER_INC_STEP,
                           ID_COUNTER_INCREASE};
    int x = area.left + 10;
    for (UINT id : order) {
        CRect r = counter->GetDlgItem(id)->GetWindowRect();
        counter->ScreenToClient(&r);
        EXPECT_EQ(r.left, x) << id;
        EXPECT_EQ(r.top, 44) << id;
        x = r.right + 10;
    }
    EXPECT_EQ(x - 10, area.right - 10);
}

// The timer kind sets the window's full size before each rebuild of its
// buffers; a counter without a timer keeps the height it had. The shown
// size (the sheet's column and row) is left alone.
TEST_F(CounterTest, FullSizeByTimerKind)
{
    struct Case {
        int kind;
        int height;
    };
    for (const Case& c : {Case{KIND_COUNT_UP, 349}, Case{KIND_COUNT_DOWN, 348}, Case{KIND_ALARM, 347}}) {
        CTimerWnd timer(c.kind, settings);
        ASSERT_TRUE(timer.CreateToolWindow(&host, CRect(0, 0, 331, 102)));
        EXPECT_EQ(timer.GetFullSize(), CSize(409, c.height)) << c.kind;
        EXPECT_EQ(timer.GetClientRect().Size(), CSize(331, 102)) << c.kind;
    }
    // Created without a timer: the base's expanded height.
    EXPECT_EQ(counter->GetFullSize(), CSize(409, 185));
    EXPECT_EQ(counter->GetClientRect().Size(), CSize(669, 185));
    const std::pair<int, int> changes[] = {
        {KIND_COUNT_DOWN, 348}, {KIND_NO_TIMER, 348}, {KIND_ALARM, 347}, {KIND_COUNT_UP, 349}, {KIND_NO_TIMER, 349}};
    for (const auto& [kind, height] : changes) {
        counter->SetTimerKind(kind);
        EXPECT_EQ(counter->GetFullSize(), CSize(409, height)) << kind;
    }
    EXPECT_EQ(counter->GetClientRect().Size(), CSize(669, 185));
}

TEST_F(CounterTest, SavedRecordsRoundTrip)
{
    counter->SetCounterOptions(true, true);
    counter->GetDlgItem(IDC_COUNTER_INC_STEP)->SetWindowText("7");
    std::array<int, LAP_KEY_TABLE_SIZE> counts{};
    counts[0] = -12;
    counter->Model().SetLapCounts(counts);
    CControlFile file;
    ASSERT_TRUE(counter->SaveRecords(file, nullptr));

    CAdvCounterWnd copy(KIND_NO_TIMER, settings);
    ASSERT_TRUE(copy.CreateToolWindow(&host, CRect(0, 0, 669, 185)));
    file.SetKeepRecords(1);
    EXPECT_TRUE(copy.LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(copy.Model().GetLapCount(u' '), -12);
    EXPECT_EQ(copy.Model().GetLapIncrement(), 7);
    EXPECT_EQ(copy.Model().LocksLapKeys(), 1);
    EXPECT_EQ(copy.Model().ReversesLapKeys(), 1);
    EXPECT_EQ(copy.GetDlgItem(IDC_COUNTER_COUNT)->GetWindowText(), "-12");
}

namespace {
class CounterFrame : public IToolWindowFrame {
public:
    void SetCurrentWindow(CBaseWnd* wnd) override { current = wnd; }
    CBaseWnd* GetCurrentWindow() const override { return current; }
    void SetActiveWindowPane(const QString&) override {}
    CKestrumPane* GetSettingsPane() override { return nullptr; }
    CBaseWnd* current = nullptr;
};
} // namespace

TEST_F(CounterTest, OptionsPanelAndTheFramesKeys)
{
    CounterFrame frame;
    frame.current = counter.get();
    SetToolWindowFrame(&frame);
    counter->SetTimerKind(KIND_COUNT_UP);
    counter->SetCounterOptions(false, true);
    CCountUpCounterBar bar;
    ASSERT_TRUE(bar.Create(CRect(0, 0, 330, 700), &host, 368));
    bar.ShowWindow(SW_SHOW);
    bar.SetTargetWnd(counter.get());
    EXPECT_TRUE(bar.Options().ReverseBox().GetCheck());
    EXPECT_FALSE(bar.Options().LockBox().GetCheck());
    QTest::mouseClick(&bar.Options().LockBox(), Qt::LeftButton);
    EXPECT_EQ(counter->Model().LocksLapKeys(), 1);
    EXPECT_EQ(counter->Model().ReversesLapKeys(), 1);

    // Waiting and locked: the frame's key is taken without counting.
    EXPECT_TRUE(OfferKeyToCounterWindow(counter.get(), VK_UP, 1, 0));
    EXPECT_EQ(Count(), 0);
    counter->SetCounterOptions(false, false);
    EXPECT_TRUE(OfferKeyToCounterWindow(counter.get(), VK_UP, 1, 0));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(OfferKeyToCounterWindow(&host, VK_UP, 1, 0));
    SetToolWindowFrame(nullptr);
}

// A kind button changes the settings pane's bar to the new kind's, showing
// the counter's own settings (the count-down's step rows).
TEST_F(CounterTest, KindChangeShowsTheNewKindsBar)
{
    RegisterCounterBars();
    CMDIFrameWnd mainFrame;
    mainFrame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
    CKestrumPane pane;
    ASSERT_TRUE(pane.CreateInFrame(&mainFrame));
    class PaneFrame : public CounterFrame {
    public:
        CKestrumPane* GetSettingsPane() override { return pane; }
        CKestrumPane* pane = nullptr;
    } frame;
    frame.pane = &pane;
    SetToolWindowFrame(&frame);
    counter->MakeCurrent();
    EXPECT_EQ(pane.GetShownBar(), pane.FindBar(378));

    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_KIND_DOWN), Qt::LeftButton);
    auto* bar = dynamic_cast<CCountDownBar*>(pane.GetShownBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, pane.FindBar(369));
    EXPECT_EQ(bar->GetTargetWnd(), counter.get());
    EXPECT_EQ(int(bar->DurationPanel().Rows().size()), counter->Model().GetSequence().GetCount());
    EXPECT_GT(counter->Model().GetSequence().GetCount(), 0);
    SetToolWindowFrame(nullptr);
}

TEST_F(CounterTest, SpeaksTheCount)
{
    if (!SpeechVoice::Create())
        GTEST_SKIP() << "no speech voice on this machine";
    QStringList spoken;
    SpeechVoice::SetObserverForTesting([&](const QString& t) { spoken << t; });
    counter->Step(true);
    counter->Step(true);
    EXPECT_TRUE(counter->HandleCounterKey(VK_OEM_PERIOD, false, false, true));
    SpeechVoice::SetObserverForTesting({});
    EXPECT_EQ(spoken, QStringList{"2"});
}

// The time display is the content's right 252 px and no count field or button
// lies under it, contracted or expanded (the display's text never overprints them).
TEST_F(CounterTest, DisplayLiesRightOfTheCountFields)
{
    for (const int state : {EXPAND_COMPACT, EXPAND_FULL}) {
        counter->SetExpandState(state);
        counter->LayoutControls(0);
        const CRect display = counter->DisplayRect();
        EXPECT_EQ(display.right, counter->GetContentRect().right);
        EXPECT_EQ(display.Width(), 252);
        for (const int id : {ID_COUNTER_DECREASE, IDC_COUNTER_DEC_STEP, IDC_COUNTER_COUNT, IDC_COUNTER_INC_STEP,
                             ID_COUNTER_INCREASE, IDC_COUNTER_FREQUENCY, ID_COUNTER_KIND_UP}) {
            CWnd* c = counter->GetDlgItem(id);
            ASSERT_NE(c, nullptr) << id;
            if (c->isVisible() || state == EXPAND_COMPACT) {
                EXPECT_LE(c->geometry().right(), display.left) << "state " << state << " control " << id;
            }
        }
    }
}

// The frequency field shows while the timer stands still; while it runs the
// field hides and the frequency is painted in its place.
TEST_F(CounterTest, FrequencyFieldHidesWhileTheTimerRuns)
{
    host.ShowWindow(SW_SHOW);
    counter->ShowWindow(SW_SHOW);
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_KIND_UP), Qt::LeftButton);
    ASSERT_EQ(counter->GetWndKind(), KIND_COUNT_UP);
    CWnd* field = counter->GetDlgItem(IDC_COUNTER_FREQUENCY);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(counter->FrequencyFieldShown()); // waiting
    EXPECT_TRUE(field->IsWindowVisible());

    // Blank where the field stands, before the timer runs.
    CRect r = field->GetWindowRect();
    counter->ScreenToClient(&r);
    auto region = [&] {
        counter->ComposeFrame(nullptr);
        return counter->FrameImage().copy(r.left, r.top + 2, r.Width() - 2, r.Height() - 2);
    };
    const QImage blank = region();

    counter->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
    ASSERT_EQ(counter->Model().GetState(), TIMER_PLAYING);
    EXPECT_FALSE(counter->FrequencyFieldShown());
    EXPECT_FALSE(field->IsWindowVisible());
    const QImage painted = region();
    int changed = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            changed += painted.pixel(x, y) != blank.pixel(x, y);
    EXPECT_GT(changed, 8); // the frequency text ("--" at first) is painted there

    counter->SendMessage(WM_COMMAND, ID_TIMER_PAUSE, 0);
    EXPECT_TRUE(counter->FrequencyFieldShown());
    EXPECT_TRUE(field->IsWindowVisible());
}
