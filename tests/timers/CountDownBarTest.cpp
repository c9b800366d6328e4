// The count-down bar: step rows added, removed and dragged with real
// events, the row geometry, and a picture of a bar with three steps.
#include "foundation/KestrumMessages.h"
#include "shell/SheetHost.h"
#include "timers/CountDownPanels.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

class CountDownBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        host.CreateEx(0, "pane", WS_OVERLAPPED, CRect(0, 0, 360, 760), nullptr);
        host.ShowWindow(SW_SHOW);
        timer = std::make_unique<CTimerWnd>(KIND_COUNT_DOWN, settings);
        ASSERT_TRUE(timer->CreateToolWindow(&host, CRect(0, 0, 331, 102)));
        timer->ShowWindow(SW_HIDE);
        ASSERT_TRUE(bar.Create(CRect(0, 0, 350, 750), &host, COUNTDOWN_BAR_ID));
        bar.ShowWindow(SW_SHOW);
        bar.SetTargetWnd(timer.get());
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        timer.reset();
        host.DestroyWindow();
    }
    CCountDownDurationCtrl& Panel() { return bar.DurationPanel(); }
    void ClickAdd()
    {
        QTest::mouseClick(Panel().GetDlgItem(IDC_DURATION_ADD), Qt::LeftButton);
    }
    // Rows stand still at their places.
    bool RowsSettled() { return !Panel().Animator().IsRunning(); }
    int RowTop(const CCountDownInfoCtrl* row) { return row->mapTo(&Panel(), QPoint(0, 0)).y(); }

    CAppSettings settings; // handed to the windows made here
    CWnd host;
    std::unique_ptr<CTimerWnd> timer;
    CCountDownBar bar;
};

} // namespace

TEST(StepRows, GeometryAndCountText)
{
    // Dragged 100 px from index 0: 100 / 162 = 0, remainder 100 > 81.
    EXPECT_EQ(StepRowIndexAt(50 + 100, 50, 2), 1);
    EXPECT_EQ(StepRowIndexAt(50 + 80, 50, 2), 0);
    EXPECT_EQ(StepRowIndexAt(50 + 5 * 162, 50, 3), 2); // never past the last row
    EXPECT_EQ(StepRowIndexAt(0, 50, 3), 0);
    EXPECT_EQ(StepCountText(1), "Currently 1 step");
    EXPECT_EQ(StepCountText(2), "Currently 2 steps");
    EXPECT_EQ(StepCountText(0), "Currently 0 steps");
}

TEST_F(CountDownBarTest, AddRemoveAndDragSteps)
{
    const int before = timer->Model().GetSequence().GetCount();
    ASSERT_EQ(int(Panel().Rows().size()), before);
    ClickAdd();
    ASSERT_EQ(int(Panel().Rows().size()), before + 1);
    EXPECT_EQ(timer->Model().GetSequence().GetCount(), before + 1);
    // Rows stand 162 apart from the rows' top.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    for (size_t i = 0; i < Panel().Rows().size(); ++i) {
        CRect r = Panel().Rows()[i]->GetWindowRect();
        Panel().ScreenToClient(&r);
        EXPECT_EQ(r.top, Panel().GetRowsTop() + 162 * int(i));
        EXPECT_EQ(r.Height(), STEP_ROW_HEIGHT);
    }
    if (Panel().Rows().size() < 2)
        ClickAdd();
    ASSERT_GE(Panel().Rows().size(), 2u);

    // A row's title reaches its step when the focus leaves the row; moving
    // to another field of the row keeps the entry open.
    CCountDownInfoCtrl* first = Panel().Rows()[0];
    CCountDownEntry* firstEntry = first->Entry();
    const QString oldTitle = firstEntry->step.m_strTitle;
    first->Field(IDC_STEP_TITLE)->SetWindowText("Wash");
    first->SendMessage(WM_EDIT_FOCUS_LOST, WPARAM(first->Field(IDC_STEP_MINUTES)->GetSafeHwnd()), 0);
    EXPECT_EQ(firstEntry->step.m_strTitle, oldTitle);
    first->SendMessage(WM_EDIT_FOCUS_LOST, WPARAM(Panel().GetSafeHwnd()), 0);
    EXPECT_EQ(firstEntry->step.m_strTitle, "Wash");

    // Dragged 100 px down, the first row lands at index 1.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(first, QPoint(200, 250));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(200, 250));
    EXPECT_EQ(firstEntry->step.m_nIndex, 1);
    EXPECT_EQ(timer->Model().GetSequence().GetAt(1), firstEntry);
    EXPECT_EQ(Panel().Rows()[1], first);

    // "X" removes the step; the row goes once its handler has returned.
    const int count = timer->Model().GetSequence().GetCount();
    QPointer<CCountDownInfoCtrl> gone = Panel().Rows()[0];
    QTest::mouseClick(gone->GetDlgItem(IDC_STEP_REMOVE), Qt::LeftButton);
    EXPECT_EQ(timer->Model().GetSequence().GetCount(), count - 1);
    EXPECT_EQ(int(Panel().Rows().size()), count - 1);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return gone.isNull(); }));
}

namespace {

// The tops a widget passed through on its way.
class MoveTrail : public QObject {
public:
    explicit MoveTrail(QWidget* w) { w->installEventFilter(this); }
    std::vector<int> tops;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Move)
            tops.push_back(static_cast<QWidget*>(o)->y());
        return false;
    }
};

// Somewhere strictly between the start and the end of a move.
bool PassedBetween(const std::vector<int>& tops, int from, int to)
{
    return std::any_of(tops.begin(), tops.end(),
                       [&](int y) { return y > std::min(from, to) && y < std::max(from, to); });
}

} // namespace

// Rows slide to their places rather than jump: a new row from under the one
// before it, the rows after a removed one, the row a drag moved aside and the
// dropped row.
TEST_F(CountDownBarTest, RowsSlideToTheirPlaces)
{
    while (Panel().Rows().size() < 2)
        ClickAdd();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    const int top = Panel().GetRowsTop();

    // Added: it starts on the place of the row before it.
    ClickAdd();
    ASSERT_EQ(Panel().Rows().size(), 3u);
    CCountDownInfoCtrl* added = Panel().Rows()[2];
    EXPECT_EQ(RowTop(added), top + STEP_ROW_PITCH);
    MoveTrail addedTrail(added);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    EXPECT_EQ(RowTop(added), top + 2 * STEP_ROW_PITCH);
    EXPECT_TRUE(PassedBetween(addedTrail.tops, top + STEP_ROW_PITCH, top + 2 * STEP_ROW_PITCH));

    // The first removed: the two below slide up one place each.
    CCountDownInfoCtrl* second = Panel().Rows()[1];
    MoveTrail secondTrail(second), thirdTrail(added);
    QTest::mouseClick(Panel().Rows()[0]->GetDlgItem(IDC_STEP_REMOVE), Qt::LeftButton);
    ASSERT_EQ(Panel().Rows().size(), 2u);
    EXPECT_EQ(RowTop(second), top + STEP_ROW_PITCH) << "jumped";
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    EXPECT_EQ(RowTop(second), top);
    EXPECT_EQ(RowTop(added), top + STEP_ROW_PITCH);
    EXPECT_TRUE(PassedBetween(secondTrail.tops, top + STEP_ROW_PITCH, top));
    EXPECT_TRUE(PassedBetween(thirdTrail.tops, top + 2 * STEP_ROW_PITCH, top + STEP_ROW_PITCH));

    // Dragged 100 px down: the other row slides up under it, and the dropped
    // row slides the rest of the way to its place.
    MoveTrail otherTrail(added);
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(300, 70));
    QTest::mouseMove(second, QPoint(300, 170));
    TestSupport::DeliverPosted(); // the move reaches the panel
    ASSERT_EQ(second->Entry()->step.m_nIndex, 1);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    EXPECT_EQ(RowTop(added), top);
    EXPECT_TRUE(PassedBetween(otherTrail.tops, top + STEP_ROW_PITCH, top));
    EXPECT_EQ(RowTop(second), top + 100);
    MoveTrail droppedTrail(second);
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(300, 170));
    EXPECT_EQ(RowTop(second), top + 100) << "jumped";
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    EXPECT_EQ(RowTop(second), top + STEP_ROW_PITCH);
    EXPECT_TRUE(PassedBetween(droppedTrail.tops, top + 100, top + STEP_ROW_PITCH));
}

// A row dragged below the bar's bottom edge scrolls the bar while the
// cursor stays there; the row follows the cursor down to the last place.
TEST_F(CountDownBarTest, DraggingARowPastTheBarsEdgeScrollsTheBar)
{
    EXPECT_EQ(StepDragScrollStep(-12, 0, 300), -2);
    EXPECT_EQ(StepDragScrollStep(150, 0, 300), 0);
    EXPECT_EQ(StepDragScrollStep(304, 0, 300), 0);
    EXPECT_EQ(StepDragScrollStep(340, 0, 300), 8);

    while (timer->Model().GetSequence().GetCount() < 3)
        ClickAdd();
    bar.SetWindowPos(nullptr, 0, 0, 350, 300, SWP_NOMOVE | SWP_NOZORDER);
    bar.RecalcLayout();
    ASSERT_GT(bar.GetScrollRangeEnd(), 0);
    ASSERT_EQ(bar.GetScrollPos(), 0);
    CCountDownInfoCtrl* first = Panel().Rows()[0];
    CCountDownEntry* entry = first->Entry();
    ASSERT_EQ(entry->step.m_nIndex, 0);

    const QPoint grab(200, 40);
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    // The cursor goes 40 px below the bar and rests there.
    const QPoint below = first->mapFrom(&bar, QPoint(100, bar.height() + 40));
    QTest::mouseMove(first, below);
    QCursor::setPos(first->mapToGlobal(below));
    QCoreApplication::sendPostedEvents(); // the move reaches the panel, before any scroll tick
    // Without scrolling the row reaches the middle place only.
    EXPECT_EQ(entry->step.m_nIndex, 1);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return bar.GetScrollPos() == bar.GetScrollRangeEnd(); }, 5000));
    EXPECT_EQ(entry->step.m_nIndex, 2);
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(timer->Model().GetSequence().GetAt(2), entry);
    EXPECT_EQ(Panel().Rows()[2], first);
    // Dropped: the row stands at its place and the scrolling ends.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowsSettled(); }));
    CRect r = first->GetWindowRect();
    Panel().ScreenToClient(&r);
    EXPECT_EQ(r.top, Panel().GetRowsTop() + 2 * STEP_ROW_PITCH);
    const int pos = bar.GetScrollPos();
    QCursor::setPos(bar.mapToGlobal(QPoint(100, -60)));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(bar.GetScrollPos(), pos);
}

// A title field tells its row which window takes the focus, by handle: a
// field of the same row keeps the entry open, another row's field commits it.
TEST_F(CountDownBarTest, LeavingAFieldForAnotherRowCommitsTheStep)
{
    while (timer->Model().GetSequence().GetCount() < 2)
        ClickAdd();
    CCountDownInfoCtrl* a = Panel().Rows()[0];
    CCountDownInfoCtrl* b = Panel().Rows()[1];
    const auto handle = [](CWnd* w) { return reinterpret_cast<WPARAM>(w->GetSafeHwnd()); };
    a->Field(IDC_STEP_TITLE)->SetWindowText("Soak");
    a->SendMessage(WM_EDIT_FOCUS_LOST, handle(a->Field(IDC_STEP_MINUTES)), 0);
    EXPECT_NE(a->Entry()->step.m_strTitle, "Soak");
    a->SendMessage(WM_EDIT_FOCUS_LOST, handle(b->Field(IDC_STEP_TITLE)), 0);
    EXPECT_EQ(a->Entry()->step.m_strTitle, "Soak");
}

TEST_F(CountDownBarTest, GalleryStepBarWithThreeSteps)
{
    while (timer->Model().GetSequence().GetCount() < 3)
        ClickAdd();
    const char* titles[3] = {"Denature", "Anneal", "Extend"};
    for (int i = 0; i < 3; ++i) {
        Panel().Rows()[size_t(i)]->Field(IDC_STEP_TITLE)->SetWindowText(titles[i]);
        Panel().Rows()[size_t(i)]->CommitStep(nullptr);
    }
    bar.RecalcLayout();
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    ASSERT_TRUE(bar.grab().toImage().save(dir + QStringLiteral("/countdown-bar.png")));
}

// The bar hosts the notification panel of the timer it shows: a recipient
// added there lands in the timer's own list.
TEST_F(CountDownBarTest, NotificationPanelEditsTheShownTimersRecipients)
{
    CTimerNotifyWnd* panel = nullptr;
    for (CKestrumWnd* p : bar.Panels())
        if (auto* n = dynamic_cast<CTimerNotifyWnd*>(p))
            panel = n;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTimer(), static_cast<INotifierOwner*>(timer.get()));

    const size_t before = timer->Notifiers().size();
    ASSERT_NE(panel->AddEmailRow(true, "lab@example.org", nullptr), nullptr);
    EXPECT_EQ(timer->Notifiers().size(), before + 1);

    bar.SetTargetWnd(nullptr);
    EXPECT_EQ(panel->GetTimer(), nullptr);
}

// Typing in a field and then clicking another timer switches the bar before
// the field's focus-lost notice arrives: the typing still reaches its step.
TEST_F(CountDownBarTest, TypedDurationSurvivesSwitchingTimers)
{
    CTimerWnd other(KIND_COUNT_DOWN, settings);
    ASSERT_TRUE(other.CreateToolWindow(&host, CRect(0, 0, 331, 102)));
    other.ShowWindow(SW_HIDE);
    CCountDownEntry* entry = Panel().Rows()[0]->Entry();
    CWnd* minutes = Panel().Rows()[0]->Field(IDC_STEP_MINUTES);
    QWidget* edit = minutes->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "7");
    bar.SetTargetWnd(&other);
    EXPECT_EQ(entry->step.m_nMinutes, 7);
    // Refilling a row is not an edit: switching back commits nothing.
    bar.SetTargetWnd(timer.get());
    EXPECT_FALSE(Panel().Rows()[0]->HasPendingEdit());
    bar.SetTargetWnd(nullptr);
}

// Steps freed under the bar (the sequence cleared, as a reload does) leave
// no row pointing at them; the rows still paint.
TEST_F(CountDownBarTest, RowsLetGoOfStepsTheSequenceFrees)
{
    ClickAdd();
    ASSERT_GE(Panel().Rows().size(), 2u);
    timer->Model().GetSequence().Clear();
    for (CCountDownInfoCtrl* row : Panel().Rows()) {
        EXPECT_EQ(row->Entry(), nullptr);
        row->repaint();
    }
}
