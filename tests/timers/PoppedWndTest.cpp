// The popped window: its column geometry, fitting into the work area, rows
// dragged with real events, the mirrors driving their timers, a picture with
// two timers, and values too long for their boxes shortened with an ellipsis.
#include "platform/system/Desktop.h"
#include "platform/system/UiServices.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerWnd.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TimerHarness.h"

namespace {

class PoppedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestSettings(settings);
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        host.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr);
        ASSERT_TRUE(popped.CreateForView("Cultures.KEST"));
    }
    void TearDown() override
    {
        popped.RemoveAll();
        popped.DestroyWindow();
        timers.clear();
        host.DestroyWindow();
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    CTimerWnd* Make(int kind, const char* title)
    {
        auto w = std::make_unique<CTimerWnd>(kind, settings);
        w->SetTitleText(title, 1);
        EXPECT_TRUE(w->CreateToolWindow(&host, CRect(0, 0, 331, 102)));
        timers.push_back(std::move(w));
        return timers.back().get();
    }
    int RowTop(int i)
    {
        CRect r = popped.Entry(i).child->GetWindowRect();
        popped.ScreenToClient(&r);
        return r.top;
    }
    CAppSettings settings; // handed to the windows made here
    CWnd host;
    CPoppedWnd popped;
    std::vector<std::unique_ptr<CTimerWnd>> timers;
};

} // namespace

TEST(PoppedGeometry, HeightsIndicesTitlesAndFitting)
{
    EXPECT_EQ(PoppedHeight(3), 184);
    EXPECT_EQ(PoppedHeight(2), 130);
    EXPECT_EQ(PoppedRowTop(1), 75);
    EXPECT_EQ(PoppedRowIndexAt(51, 2), 1); // (51 - 21 + 27) / 54
    EXPECT_EQ(PoppedRowIndexAt(500, 2), 1);
    EXPECT_EQ(PoppedTitle("Cultures.KEST"), "Cultures");
    EXPECT_EQ(PoppedTitle("Cultures.kest.bak"), "Cultures.kest.bak");

    int fitting = -1;
    // Docked at the bottom: grows upwards.
    CRect r = FitPoppedRect(CRect(100, 870, 345, 1000), CRect(0, 0, 1280, 1000), 3, fitting);
    EXPECT_EQ(r, CRect(100, 1000 - 184, 345, 1000));
    EXPECT_EQ(fitting, 3);
    // Narrow windows widen to 160 and stay inside the right edge.
    r = FitPoppedRect(CRect(1250, 10, 1300, 20), CRect(0, 0, 1280, 1000), 1, fitting);
    EXPECT_EQ(r.Width(), 160);
    EXPECT_EQ(r.right, 1280);
    // A tiny work area keeps what fits, and none when not even one row does.
    FitPoppedRect(CRect(0, 0, 245, 0), CRect(0, 0, 800, 130), 5, fitting);
    EXPECT_EQ(fitting, 2);
    FitPoppedRect(CRect(0, 0, 245, 0), CRect(0, 0, 800, 129), 5, fitting);
    EXPECT_EQ(fitting, 1);
    FitPoppedRect(CRect(0, 0, 245, 0), CRect(0, 0, 800, 10), 5, fitting);
    EXPECT_EQ(fitting, 0);
}

TEST_F(PoppedTest, RowsAddRemoveAndDrag)
{
    EXPECT_EQ(popped.Title(), "Cultures");
    CTimerWnd* a = Make(KIND_COUNT_UP, "A");
    CTimerWnd* b = Make(KIND_COUNT_DOWN, "B");
    CTimerWnd* c = Make(KIND_ALARM, "C");
    for (CTimerWnd* t : {a, b, c})
        ASSERT_TRUE(popped.AddTimer(t, true, 0));
    EXPECT_EQ(popped.GetWindowRect().Height(), 184);
    EXPECT_EQ(RowTop(2), 129);

    popped.RemoveTimer(b, true);
    EXPECT_EQ(popped.GetWindowRect().Height(), 130);
    // The third row slides up to its new place rather than jumping.
    EXPECT_EQ(RowTop(1), 129);
    EXPECT_TRUE(popped.Animator().IsRunning());
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowTop(1) == 75; }));
    EXPECT_EQ(popped.Entry(1).wnd, c);

    // The first row dragged 30 px down takes index 1.
    popped.ShowWindow(SW_SHOWNA);
    CPopChild* first = popped.Entry(0).child.get();
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 30));
    QTest::mouseMove(first, QPoint(20, 60));
    EXPECT_EQ(popped.Entry(1).wnd, a);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return RowTop(0) == 21; }));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(first->GetMirrorIndex(), 1);

    // A damaged index from a file is held in range, and sorting renumbers.
    CTimerWnd* d = Make(KIND_COUNT_UP, "D");
    ASSERT_TRUE(popped.AddTimer(d, false, 2000000000));
    EXPECT_EQ(popped.Entry(2).index, 99);
    popped.SortEntries();
    EXPECT_EQ(popped.Entry(2).index, 2);
    EXPECT_EQ(RowTop(2), 129);
    popped.RemoveTimer(d, true);

    // Closing a mirrored window removes its row.
    timers.erase(timers.begin() + 2); // c
    EXPECT_EQ(popped.GetEntryCount(), 1);
    EXPECT_EQ(popped.Entry(0).wnd, a);
    EXPECT_EQ(popped.Entry(0).index, 0);
    EXPECT_EQ(popped.GetWindowRect().Height(), 76);
}

TEST_F(PoppedTest, MirrorButtonsDriveTheTimer)
{
    CTimerWnd* t = Make(KIND_COUNT_DOWN, "Incubation");
    ASSERT_TRUE(popped.AddTimer(t, true, 0));
    popped.ShowWindow(SW_SHOWNA);
    CPopChild* row = popped.FindRow(t);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->Button(ID_TIMER_PLAY), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return t->Model().GetState() == TIMER_PLAYING; }));
    row->LayoutButtons();
    EXPECT_TRUE(row->Button(ID_TIMER_PLAY)->isHidden());
    EXPECT_FALSE(row->Button(ID_TIMER_PAUSE)->isHidden());
    popped.RunGroupCommand(ID_POPPED_PAUSE_ALL);
    EXPECT_EQ(t->Model().GetState(), TIMER_PAUSED);
}

// Reset All from the caption's menu returns every mirrored timer to its start.
TEST_F(PoppedTest, ResetAllFromTheMenuResetsEveryTimer)
{
    CTimerWnd* up = Make(KIND_COUNT_UP, "Stirring");
    CTimerWnd* down = Make(KIND_COUNT_DOWN, "Incubation");
    CTimerWnd* last = Make(KIND_COUNT_UP, "Drying");
    for (CTimerWnd* t : {up, down, last}) {
        ASSERT_TRUE(popped.AddTimer(t, true, 0));
        t->Play();
        ASSERT_EQ(t->Model().GetState(), TIMER_PLAYING);
    }
    popped.ShowWindow(SW_SHOWNA);
    const MenuHook old = SetMenuHook([](const CMenu& menu, CPoint, CWnd*) {
        EXPECT_FALSE(menu.GetMenuState(ID_POPPED_RESET_ALL) & MF_GRAYED);
        return UINT(ID_POPPED_RESET_ALL);
    });
    QTest::mouseClick(&popped, Qt::LeftButton, {}, QPoint(popped.width() - 10, 10));
    SetMenuHook(old);
    for (CTimerWnd* t : {up, down, last})
        EXPECT_EQ(t->Model().GetState(), TIMER_WAITING) << t->GetTitleText().toStdString();
}

TEST_F(PoppedTest, GalleryStepTwoTimers)
{
    CTimerWnd* a = Make(KIND_COUNT_DOWN, "1) PCR extension");
    CTimerWnd* b = Make(KIND_COUNT_UP, "2) Stirring");
    popped.AddTimer(a, true, 0);
    popped.AddTimer(b, true, 0);
    a->Play();
    b->Play();
    popped.SetWindowPos(nullptr, 0, 0, 420, popped.GetWindowRect().Height(), SWP_NOMOVE | SWP_NOZORDER);
    popped.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popped));
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    ASSERT_TRUE(popped.grab().toImage().save(dir + QStringLiteral("/popped-window.png")));
}

TEST_F(PoppedTest, RemoveFromPopupThroughTheMirrorsMenu)
{
    CTimerWnd* a = Make(KIND_ALARM, "A");
    CTimerWnd* b = Make(KIND_COUNT_UP, "B");
    popped.AddTimer(a, true, 0);
    popped.AddTimer(b, true, 0);
    popped.ShowWindow(SW_SHOWNA);
    const MenuHook old = SetMenuHook([](const CMenu&, CPoint, CWnd*) { return UINT(ID_POPUP_REMOVE); });
    QTest::mouseClick(popped.FindRow(a), Qt::RightButton, {}, QPoint(30, 30));
    SetMenuHook(old);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return popped.GetEntryCount() == 1; }));
    EXPECT_EQ(popped.Entry(0).wnd, b);
    EXPECT_EQ(popped.Entry(0).index, 0);
    EXPECT_EQ(popped.FindRow(a), nullptr);
}

TEST_F(PoppedTest, MirrorTakesTheTimersTextsLabelsAndTicks)
{
    const struct {
        int kind;
        QStringList labels;
    } cases[] = {
        {KIND_COUNT_UP, {"Elapsed:", "Total:", "Start:", "", "", ""}},
        {KIND_COUNT_DOWN, {"Remain:", "Elapsed:", "Step:", "Next @:", "Final @:", "To Final:"}},
        {KIND_ALARM, {"Remain:", "Alarm:", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        CTimerWnd* t = Make(c.kind, "T");
        ASSERT_TRUE(popped.AddTimer(t, true, 0));
        CPopChild* row = popped.FindRow(t);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(t->Model().MirrorLabels(), c.labels) << c.kind;
        EXPECT_FALSE(row->Text(0).isEmpty()) << c.kind;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(row->Text(i), t->Model().MirrorText(i)) << c.kind << ' ' << i;
        popped.RemoveTimer(t, true);
    }
    // Each display tick reaches the mirror.
    CTimerWnd* up = Make(KIND_COUNT_UP, "Up");
    ASSERT_TRUE(popped.AddTimer(up, true, 0));
    CPopChild* row = popped.FindRow(up);
    up->Play();
    const QString before = row->Text(0);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return row->Text(0) != before && row->Text(0) == up->Model().MirrorText(0); }, 4000));
}

namespace {

// What the row's picture shows of a text drawn in `box`: the rightmost column
// with ink and how many rows the ink covers near it (a run of dots covers
// two or three, a letter or a digit cut at the box's edge many more).
struct TextEnd {
    int right = -1;
    int height = 0;
};

TextEnd InkEnd(const QImage& img, const QRect& box)
{
    // The texts are green on a darkened skin; ink is what is clearly greener
    // and brighter than that background.
    auto ink = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.green() >= 75 && c.green() > c.red() + 15;
    };
    TextEnd end;
    for (int x = box.right(); x >= box.left() && end.right < 0; --x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (ink(x, y))
                end.right = x;
    if (end.right < 0)
        return end;
    int top = box.bottom() + 1, bottom = box.top() - 1;
    for (int x = std::max(box.left(), end.right - 1); x <= end.right; ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (ink(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    end.height = bottom - top + 1;
    return end;
}

} // namespace

TEST_F(PoppedTest, ValuesTooLongForTheirBoxesEndInAnEllipsis)
{
    // A started count-up's start date and time is longer than the 135-pixel
    // box of its column; its total is short.
    CTimerWnd* up = Make(KIND_COUNT_UP, "Up");
    ASSERT_TRUE(popped.AddTimer(up, true, 0));
    up->Play();
    up->Pause();
    popped.SetWindowPos(nullptr, 0, 0, 640, popped.GetWindowRect().Height(), SWP_NOMOVE | SWP_NOZORDER);
    popped.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popped));
    CPopChild* row = popped.FindRow(up);
    ASSERT_GT(row->width(), 440); // the first value column ends 5 px before the second

    // The values of the second column run from x 253 up to x 387; its first
    // row lies at y 20, its second at y 33.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(11);
    const QFontMetrics fm(mono);
    const QImage picture = row->grab().toImage();
    const QRect totalBox(253, 20, 135, 13), startBox(253, 33, 135, 13);
    ASSERT_EQ(up->Model().MirrorLabels().value(2), "Start:");
    ASSERT_GT(fm.horizontalAdvance(row->Text(2)), startBox.width()) << row->Text(2).toStdString();
    const TextEnd start = InkEnd(picture, startBox);
    ASSERT_GE(start.right, 0);
    EXPECT_LT(start.right, startBox.right() - 1) << "the start runs to the edge of its box";
    EXPECT_LE(start.height, 3) << "the start does not end in an ellipsis";

    ASSERT_LT(fm.horizontalAdvance(row->Text(1)), totalBox.width() - 10) << row->Text(1).toStdString();
    const TextEnd total = InkEnd(picture, totalBox);
    EXPECT_GE(total.right, totalBox.left() + fm.horizontalAdvance(row->Text(1)) - 8) << "the total is not drawn whole";
    EXPECT_GT(total.height, 3) << "a total that fits ends in an ellipsis";
}

TEST_F(PoppedTest, TheLastColumnRunsToTheRightEdge)
{
    // A count-down's third column holds only "To Final:"; held long enough,
    // the time to its end is wider than the 135 pixels a column between two
    // others gives its value. The longest step the editors allow does that.
    CTimerWnd* down = Make(KIND_COUNT_DOWN, "Long-term storage");
    CCountDownStep longest = MakeStep("Hold", STEP_PART_MAX, STEP_CYCLES_MAX);
    longest.m_nDays = longest.m_nHours = longest.m_nMinutes = STEP_PART_MAX;
    longest.Invalidate();
    SetSteps(down->Model(), {longest});
    ASSERT_TRUE(popped.AddTimer(down, true, 0));
    down->Play();
    down->Pause();
    popped.SetWindowPos(nullptr, 0, 0, 1000, popped.GetWindowRect().Height(), SWP_NOMOVE | SWP_NOZORDER);
    popped.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popped));
    CPopChild* row = popped.FindRow(down);
    ASSERT_EQ(down->Model().MirrorLabels().value(5), "To Final:");

    // Its value starts at x 633, 50 px into the column at 583, in the first
    // row (y 20), and may run up to the text area's right edge.
    QFont mono(QStringLiteral("Courier New"));
    mono.setPixelSize(11);
    const QFontMetrics fm(mono);
    const QString toFinal = row->Text(5);
    const QRect box(633, 20, row->width() - 45 - 633, 13);
    ASSERT_GT(fm.horizontalAdvance(toFinal), 135) << toFinal.toStdString();
    ASSERT_LT(fm.horizontalAdvance(toFinal), box.width() - 10) << row->width();
    const TextEnd end = InkEnd(row->grab().toImage(), box);
    EXPECT_GE(end.right, box.left() + fm.horizontalAdvance(toFinal) - 8) << "the time to the end is cut short";
    EXPECT_GT(end.height, 3) << "a time to the end that fits ends in an ellipsis";
}
