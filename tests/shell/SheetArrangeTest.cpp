#include "SheetTestHost.h"

#include "platform/system/Rand.h"
#include "shell/SheetGeometry.h"
#include "shell/WindowAnimator.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace SheetGeometry;

TEST(SheetGeometry, FarMovesJumpOnlyWhenLongAndOutOfSight)
{
    // Client 1000 x 800 at scroll (0, 0); rows 102 high: threshold 3000 px.
    const CSize client(1000, 800);
    const CPoint scroll(0, 0);
    struct Case {
        CPoint start, target;
        bool far;
    };
    const Case cases[] = {
        {{7, 900}, {345, 5000}, true},     // wholly below the visible area
        {{7, 801}, {7, 801}, true},        // just below on both ends
        {{7, 799}, {7, 5000}, false},      // long, but it starts in sight
        {{7, -600}, {345, -503}, true},    // wholly above (bottoms above -400)
        {{7, -600}, {345, -502}, false},   // a bottom exactly at -400 is not above
        {{7, 7}, {7, 2900}, false},        // long but starts in sight
        {{-500, -500}, {7, 7}, false},     // a window added from the ribbon slides in
        {{-500, -500}, {7, 4000}, true},   // far, neither end in sight
        {{2000, 100}, {-2000, 200}, true}, // far sideways, both beside the band
        {{1500, 100}, {-1400, 100}, false},// 2900 px: within the threshold
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFarMove(c.start, c.target, scroll, client, kRowHeightNormal), c.far)
            << c.start.x << "," << c.start.y << " -> " << c.target.x << "," << c.target.y;

    // A larger client raises the threshold to 3 x its larger side.
    EXPECT_TRUE(IsFarMove({-2000, 100}, {2000, 150}, scroll, client, kRowHeightNormal));
    EXPECT_FALSE(IsFarMove({-2000, 100}, {2000, 150}, scroll, CSize(1400, 800), kRowHeightNormal));
}

TEST(SheetGeometry, EasingTables)
{
    const double sheet[] = {0, 0.02447, 0.09549, 0.20611, 0.34549, 0.5, 0.65451, 0.79389, 0.90451, 0.97553, 1, 1};
    const auto& t = CAnimatedWindow::EaseTable();
    ASSERT_EQ(t.size(), 12u);
    for (size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(t[k], sheet[k], 0.000005) << k;
    const double list[] = {0, 0.09549, 0.34549, 0.65451, 0.90451, 1};
    const auto& l = CWindowAnimator::EaseTable();
    ASSERT_EQ(l.size(), 6u);
    for (size_t k = 0; k < l.size(); ++k)
        EXPECT_NEAR(l[k], list[k], 0.000005) << k;
}

TEST(SheetGeometry, RestAndAutoScroll)
{
    EXPECT_TRUE(IsResting({100, 100}, {100, 100}));
    EXPECT_TRUE(IsResting({100, 100}, {103, 102}));   // 13
    EXPECT_FALSE(IsResting({100, 100}, {104, 100}));  // 16: still moving
    EXPECT_FALSE(IsResting({100, 100}, {97, 103}));   // 18

    // Client area (100, 50)-(1100, 850) on the screen: hot frame (110, 60)-(1080, 830).
    const CRect client(100, 50, 1100, 850);
    struct Case {
        CPoint cursor;
        bool settled;
        CSize delta;
    };
    const Case cases[] = {
        {{500, 400}, true, {0, 0}},
        {{110, 60}, true, {0, 0}},       // on the frame edge
        {{109, 400}, true, {-1, 0}},     // (-1)/4 = 0, at least -1
        {{90, 400}, true, {-5, 0}},
        {{500, 40}, false, {0, -5}},     // up: at least -1 even before settling
        {{500, 831}, true, {0, 1}},      // 1/4 = 0, raised to 1 when settled
        {{500, 831}, false, {0, 0}},     // not raised otherwise
        {{500, 870}, true, {0, 10}},
        {{1090, 900}, true, {2, 17}},
    };
    for (const Case& c : cases) {
        const CSize d = AutoScrollDelta(c.cursor, client, c.settled);
        EXPECT_EQ(d.cx, c.delta.cx) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(d.cy, c.delta.cy) << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(SheetArranger, FlowWrapsRowsAtTheClientWidth)
{
    for (int mode : {1, 2}) {
        TestSheet sheet;
        sheet.m_layoutMode = mode;
        sheet.Open(1000, 600);
        CWnd* a = sheet.AddArranged({0, 0}, false, false);
        CWnd* b = sheet.AddArranged({0, 0}, false, false);
        CWnd* c = sheet.AddArranged({0, 0}, false, false);
        CWnd* wide = sheet.AddArranged({0, 0}, false, false, 1200);
        CWnd* d = sheet.AddArranged({0, 0}, false, false);
        const int pitch = mode == 1 ? 109 : 192;
        EXPECT_EQ(sheet.TargetOf(a), CPoint(7, 7));
        EXPECT_EQ(sheet.TargetOf(b), CPoint(345, 7));
        EXPECT_EQ(sheet.TargetOf(c), CPoint(7, 7 + pitch)) << mode;  // (7, 116) in normal mode
        // A window wider than the client still starts its own row at 7.
        EXPECT_EQ(sheet.TargetOf(wide), CPoint(7, 7 + 2 * pitch));
        EXPECT_EQ(sheet.TargetOf(d), CPoint(7, 7 + 3 * pitch));
        // Without animation the windows stand on their targets.
        EXPECT_EQ(CPoint(c->pos()), sheet.TargetOf(c));
    }
}

TEST(SheetArranger, SlideInEndsWhereAJumpPuts)
{
    TestSheet animated, jumped;
    for (TestSheet* s : {&animated, &jumped})
        s->Open(1000, 600);
    auto tick = [&](TestSheet& sheet) {
        // One tick; no window moves more than the longest eased step of its
        // slide (15.5 %), so nothing jumps.
        std::vector<QPoint> before;
        for (const auto& w : sheet.m_plain)
            before.push_back(w->pos());
        sheet.m_motion.OnTimer(CSheetMotion::kAnimationTimer);
        for (size_t i = 0; i < before.size(); ++i) {
            const int slide = (jumped.m_plain[i]->pos() - kOffCanvasStart.ToQPoint()).manhattanLength();
            EXPECT_LE((sheet.m_plain[i]->pos() - before[i]).manhattanLength(), slide * 16 / 100) << i;
        }
    };
    for (int i = 0; i < 5; ++i)
        jumped.AddArranged(kOffCanvasStart, false, false);
    for (int i = 0; i < 5; ++i) {
        animated.AddArranged(kOffCanvasStart, false, true);
        // Adding while the others are on their way restarts them from where they are.
        for (int k = 0; k < 4 && i < 4; ++k)
            tick(animated);
    }
    EXPECT_TRUE(animated.m_motion.IsAnimating());
    int ticks = 0;
    while (animated.m_motion.IsAnimating() && ticks < 100) {
        tick(animated);
        ++ticks;
    }
    EXPECT_GE(ticks, 10);
    EXPECT_LT(ticks, 40);
    EXPECT_FALSE(animated.m_motion.IsAnimating());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(animated.m_plain[i]->pos(), jumped.m_plain[i]->pos()) << i;
        EXPECT_EQ(CPoint(animated.m_plain[i]->pos()), animated.TargetOf(animated.m_plain[i].get()));
    }
    EXPECT_EQ(CPoint(jumped.m_plain[4]->pos()), CPoint(7, 7 + 2 * 109));
}

TEST(SheetArranger, AnimationFollowsTheEaseOnTheRealTimer)
{
    TestSheet sheet;
    sheet.Open(1000, 600);
    CWnd* w = sheet.AddArranged({7, 7}, false, false);
    // Moved away by hand, the window comes back along the eased path.
    w->move(7, 207);
    ASSERT_TRUE(sheet.m_motion.StartAnimation(true));
    sheet.m_motion.OnTimer(CSheetMotion::kAnimationTimer); // step 0: still at the start
    EXPECT_EQ(w->pos(), QPoint(7, 207));
    sheet.m_motion.OnTimer(CSheetMotion::kAnimationTimer); // step 1
    EXPECT_EQ(w->pos(), QPoint(7, static_cast<int>(-200 * CAnimatedWindow::EaseTable()[1] + 207)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.m_motion.IsAnimating(); }, 5000));
    EXPECT_EQ(w->pos(), QPoint(7, 7));
}

TEST(SheetArranger, InsertByPositionFollowsReadingOrder)
{
    TestSheet sheet;
    sheet.Open(1000, 600);
    std::vector<CWnd*> w;
    for (int i = 0; i < 4; ++i)
        w.push_back(sheet.AddArranged({0, 0}, false, false)); // (7,7) (345,7) (7,116) (345,116)
    CArrangeSlot* slot = sheet.m_arranger.FindSlot(w[3]);

    // Put back into its own place: nothing changes.
    sheet.m_arranger.Remove(slot, false);
    EXPECT_FALSE(sheet.m_arranger.InsertByPosition(slot, slot->oldPrev, true));
    EXPECT_EQ(sheet.m_arranger.GetWindows(), w);

    // Dragged to the left of the first row's second window: goes before it.
    w[3]->move(300, 20);
    sheet.m_arranger.Remove(slot, false);
    EXPECT_TRUE(sheet.m_arranger.InsertByPosition(slot, slot->oldPrev, true));
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{w[0], w[3], w[1], w[2]}));
    // The windows after it make room.
    EXPECT_EQ(sheet.TargetOf(w[3]), CPoint(345, 7));
    EXPECT_EQ(sheet.TargetOf(w[1]), CPoint(7, 116));
    EXPECT_EQ(sheet.TargetOf(w[2]), CPoint(345, 116));

    // Positions sort the whole order again.
    w[0]->move(400, 300);
    sheet.m_arranger.RebuildOrder();
    EXPECT_EQ(sheet.m_arranger.GetWindows().back(), w[0]);
}

TEST(SheetArranger, ShuffleOfTwoSwapsOrLeavesThem)
{
    // The platform's rand: the first draws after srand(1) are 41, 18467, 6334,
    // 26500, 19169; after srand(3): 48, 7196, 9294, 9091 ...
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        TestSheet sheet;
        sheet.Open(1000, 600);
        CWnd* a = sheet.AddArranged({0, 0}, false, false);
        CWnd* b = sheet.AddArranged({0, 0}, false, false);
        Rand::srand(seed);
        const int r1 = Rand::rand(), r2 = Rand::rand();
        (void)r1;
        Rand::srand(seed);
        const bool changed = sheet.m_arranger.Shuffle();
        EXPECT_EQ(changed, r2 < 16383) << seed;
        const std::vector<CWnd*> expect = changed ? std::vector<CWnd*>{b, a} : std::vector<CWnd*>{a, b};
        EXPECT_EQ(sheet.m_arranger.GetWindows(), expect) << seed;
        EXPECT_EQ(sheet.m_arranger.GetCount(), 2);
    }
}

TEST(SheetArranger, SortMergesTheWindowListsByTitle)
{
    TestSheet sheet;
    sheet.Open(1000, 600);
    // (list, title): the lists are alarm 0, count up 1, count down 2, calculators 3.
    const std::pair<int, QString> rows[] = {
        {3, "10) Counter"}, {0, "2) Alarm"}, {1, "beta"}, {2, "1) Count Down Timer"}, {1, "3) Count Up Timer"}, {3, "Alpha"},
    };
    std::map<CWnd*, std::pair<int, QString>> info;
    std::vector<CWnd*> w;
    for (const auto& r : rows) {
        w.push_back(sheet.AddArranged({0, 0}, false, false));
        info[w.back()] = r;
    }
    auto listOf = [&](CWnd* x) { return info[x].first; };
    auto titleOf = [&](CWnd* x) { return info[x].second; };
    EXPECT_TRUE(sheet.m_arranger.Sort(true, listOf, titleOf));
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{w[3], w[1], w[4], w[0], w[5], w[2]}));
    EXPECT_FALSE(sheet.m_arranger.Sort(true, listOf, titleOf));
    EXPECT_TRUE(sheet.m_arranger.Sort(false, listOf, titleOf));
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{w[2], w[5], w[0], w[4], w[1], w[3]}));
}

TEST(WindowAnimator, RowsSlideInFiveSteps)
{
    CWnd owner;
    owner.Create(QString(), WS_OVERLAPPED, CRect(0, 0, 400, 400), nullptr);
    CWnd row;
    row.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(10, 100, 110, 120), &owner);
    CWindowAnimator anim;
    anim.SetOwner(&owner);
    anim.SetGeometry(10, 0, 25);
    anim.MoveTo(&row, 0);   // from y 100 to 0
    EXPECT_TRUE(anim.IsRunning());
    const int expect[] = {90, 65, 34, 9, 0};
    for (int y : expect) {
        anim.Step();
        EXPECT_EQ(row.pos().y(), y);
    }
    EXPECT_FALSE(anim.Step());
    EXPECT_FALSE(anim.IsRunning());
    anim.MoveTo(&row, 0);   // already there: nothing to do
    EXPECT_EQ(anim.GetEntryCount(), 0);
    owner.DestroyWindow();
}

TEST(SheetArranger, DropAboveALoneRowStartGoesBeforeIt)
{
    // b stands alone at the start of the second row; c is dropped on that row.
    for (int y : {110, 130}) {
        TestSheet sheet;
        sheet.Open(1000, 600);
        CWnd* a = sheet.AddArranged({0, 0}, false, false, 669); // (7, 7)
        CWnd* b = sheet.AddArranged({0, 0}, false, false, 669); // (7, 116)
        CWnd* c = sheet.AddArranged({0, 0}, false, false, 669); // (7, 225)
        CArrangeSlot* slot = sheet.m_arranger.FindSlot(c);
        c->move(300, y);
        sheet.m_arranger.Remove(slot, false);
        sheet.m_arranger.InsertByPosition(slot, slot->oldPrev, true);
        if (y < 116) { // higher than b's top: before b
            EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{a, c, b}));
            EXPECT_EQ(sheet.TargetOf(c), CPoint(7, 116));
            EXPECT_EQ(sheet.TargetOf(b), CPoint(7, 225));
        } else {
            EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{a, b, c}));
        }
    }
}

TEST(SheetMotion, DropBeforeTheSheetSettledIsClampedToTheCanvas)
{
    TestSheet sheet;
    sheet.Open(1000, 600);
    CWnd* a = sheet.AddArranged({0, 0}, false, false);
    sheet.m_loadDone = false;
    sheet.m_motion.OnDragBegin(a, true);
    a->move(-40, 40000);
    sheet.m_motion.OnDragEnd(a);
    EXPECT_EQ(a->pos(), QPoint(0, 32700));
    EXPECT_EQ(sheet.m_reasons, std::vector<int>{MOD_WINDOWS_MOVED});
}
