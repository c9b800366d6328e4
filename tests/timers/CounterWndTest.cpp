// The counter window: its key table, buttons, typed count, kind change and
// saved records.
#include "foundation/ControlFile.h"
#include "foundation/KestrumMessages.h"
#include "platform/system/Desktop.h"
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
        UseTestSettings();
        host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 700, 300), nullptr);
        counter = std::make_unique<CAdvCounterWnd>(KIND_NO_TIMER);
        ASSERT_TRUE(counter->CreateToolWindow(&host, CRect(0, 0, 669, 185)));
    }
    void TearDown() override
    {
        counter.reset();
        host.DestroyWindow();
    }
    int Count() const { return counter->Model().GetLapCount(u' '); }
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
    counter->Model().m_nLapIncrement = 2;
    counter->Model().m_nLapDecrement = 3;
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
    const size_t records = counter->Model().m_records.size();
    counter->Step(true);
    EXPECT_EQ(Count(), 999999999);
    EXPECT_EQ(counter->Model().m_records.size(), records + 1);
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

    const size_t records = counter->Model().m_records.size();
    counter->GetDlgItem(IDC_COUNTER_COUNT)->SetWindowText("42");
    counter->CommitTypedCount();
    EXPECT_EQ(Count(), 42);
    ASSERT_EQ(counter->Model().m_records.size(), records + 1);
    EXPECT_EQ(counter->Model().m_records.back()->m_nLapNumber, 42);
    counter->CommitTypedCount(); // unchanged: no record
    EXPECT_EQ(counter->Model().m_records.size(), records + 1);

    counter->SetTimerKind(KIND_NO_TIMER); // the current kind: nothing
    EXPECT_EQ(Count(), 42);
    QTest::mouseClick(counter->GetDlgItem(ID_COUNTER_KIND_ALARM), Qt::LeftButton);
    EXPECT_EQ(counter->GetWndKind(), KIND_ALARM);
    EXPECT_EQ(counter->GetWndType(), WND_TYPE_COUNTER);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(counter->Model().m_records.empty());
    EXPECT_EQ(counter->GetSettingsBarId(), 455);
}

TEST_F(CounterTest, SavedRecordsRoundTrip)
{
    counter->SetCounterOptions(true, true);
    counter->GetDlgItem(IDC_COUNTER_INC_STEP)->SetWindowText("7");
    std::array<int, LAP_KEY_TABLE_SIZE> counts{};
    counts[0] = -12;
    counter->Model().SetLapCounts(counts);
    CControlFile file;
    ASSERT_EQ(counter->SaveRecords(file), 0);

    CAdvCounterWnd copy(KIND_NO_TIMER);
    ASSERT_TRUE(copy.CreateToolWindow(&host, CRect(0, 0, 669, 185)));
    file.SetKeepRecords(1);
    EXPECT_EQ(copy.LoadRecords(file, nullptr), 0);
    EXPECT_EQ(copy.Model().GetLapCount(u' '), -12);
    EXPECT_EQ(copy.Model().m_nLapIncrement, 7);
    EXPECT_EQ(copy.Model().m_nLockLapKeys, 1);
    EXPECT_EQ(copy.Model().m_nReverseLapKeys, 1);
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
    EXPECT_EQ(counter->Model().m_nLockLapKeys, 1);
    EXPECT_EQ(counter->Model().m_nReverseLapKeys, 1);

    // Waiting and locked: the frame's key is taken without counting.
    EXPECT_TRUE(OfferKeyToCounterWindow(counter.get(), VK_UP, 1, 0));
    EXPECT_EQ(Count(), 0);
    counter->SetCounterOptions(false, false);
    EXPECT_TRUE(OfferKeyToCounterWindow(counter.get(), VK_UP, 1, 0));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(OfferKeyToCounterWindow(&host, VK_UP, 1, 0));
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
            if (c->isVisible() || state == EXPAND_COMPACT)
                EXPECT_LE(c->geometry().right(), display.left) << "state " << state << " control " << id;
        }
    }
}
