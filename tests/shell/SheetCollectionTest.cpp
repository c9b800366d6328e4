/*
 * Tests a TestSheet's window collection, arranger and motion working together. The cases cover
 * making tool windows from type and kind pairs, numbering titles, the hundred-window limit, saving
 * and loading the window block, mouse drags that reorder windows, layout modes, the sort and
 * enrich commands, and which sheet a window reports its edits to. Each test that makes windows
 * first creates a TestWindowClasses. The sheet records every modification reason in m_reasons,
 * which the tests compare after each step. Block, SavedBlock and LoadBlock build, cut and feed raw
 * window-block bytes so the load paths can be driven with damaged or foreign input.
 */
#include "SheetTestHost.h"

#include "TestSupport.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "platform/system/Rand.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The tool windows living on a sheet's canvas.
int ToolWindowsOn(TestSheet& sheet)
{
    // Counts only direct CBaseWnd children of the canvas container. This checks the widgets
    // actually placed, apart from the collection's own count, so a refused or failed entry that
    // left a stray widget would show.
    return static_cast<int>(sheet.ChildContainer()->findChildren<CBaseWnd*>(Qt::FindDirectChildrenOnly).size());
}

// Writes one int record per pair, keyed by its first number, and returns the saved bytes. Keys 103
// and 104 are used below as an entry's type and kind.
QByteArray Block(std::initializer_list<std::pair<int, int>> intRecords)
{
    CControlFile records;
    for (const auto& [key, value] : intRecords) {
        // AddData takes a pointer, so the value goes through a fixed four-byte int32_t local.
        const int32_t v = value;
        records.AddData(&v, CF_TYPE_INT, key);
    }
    CMemoryFile file;
    records.Save(file);
    return file.Data();
}

// The window block of a sheet, without its tag.
QByteArray SavedBlock(TestSheet& sheet)
{
    CMemoryFile file;
    // Save writes a four-byte tag first; mid(4) drops it so the bytes can go straight to Load,
    // which starts after the tag.
    EXPECT_EQ(sheet.m_collection.Save(file), WndResult::Done);
    return file.Data().mid(4);
}

WndResult LoadBlock(TestSheet& sheet, const QByteArray& block, int64_t* left = nullptr)
{
    CMemoryFile file(block);
    // The flag is true only for the Load call, so windows added later in the test are added in the
    // normal state.
    sheet.m_loadingWindows = true;
    const WndResult code = sheet.m_collection.Load(file, nullptr);
    sheet.m_loadingWindows = false;
    // Bytes Load left unread; the tests append extra bytes after the block to check that Load
    // stops at the block's end.
    if (left)
        *left = file.BytesLeft();
    return code;
}

} // namespace

TEST(SheetWndCollection, FactoryPairs)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1000, 600);
    struct Case {
        int type, kind;
        bool valid;
    };
    // (4, 0) and (7, 4) pass the check but make no window; the rest fail it.
    const Case refused[] = {{4, 0, true}, {7, 4, true}, {6, 0, false}, {7, 0, false}, {1, 1, false}, {9, 0, false}, {0, 0, false}};
    // IsValidTypeAndKind tells only whether the pair passes the check. CreateWnd returns null with
    // Unsupported either way. result starts as ReadError so the test sees that CreateWnd really
    // wrote it.
    for (const Case& c : refused) {
        EXPECT_EQ(CSheetWndCollection::IsValidTypeAndKind(c.type, c.kind), c.valid) << c.type << "," << c.kind;
        WndResult result = WndResult::ReadError;
        EXPECT_EQ(sheet.m_collection.CreateWnd(c.type, c.kind, CPoint(7, 7), &result, false, false), nullptr);
        EXPECT_EQ(result, WndResult::Unsupported) << c.type << "," << c.kind;
    }
    // The refusals left nothing behind: no entry, no widget on the canvas, no modification reason.
    EXPECT_EQ(sheet.m_collection.GetCount(), 0);
    EXPECT_EQ(ToolWindowsOn(sheet), 0);
    EXPECT_TRUE(sheet.m_reasons.empty());

    // Every creatable pair: its width, its title, its type count.
    const Case made[] = {{1, 0, true}, {2, 0, true}, {3, 0, true}, {5, 0, true}, {6, 1, true},
                         {6, 4, true}, {7, 1, true}, {7, 2, true}, {7, 3, true}, {8, 0, true}};
    const char* titles[] = {"1) Molarity Calculator", "2) Dilution Calculator", "3) A:B Dilution Calculator", "4) Converter",
                            "5) Counter", "6) Counter", "7) Count Up Timer", "8) Count Down Timer", "9) Alarm",
                            "10) Molar Mass Calculator"};
    // Titles count up from 1 in creation order. Type 7 windows are 331 wide and the others 669.
    // Each window's target is the position it was asked for.
    for (size_t i = 0; i < std::size(made); ++i) {
        WndResult result = WndResult::ReadError;
        std::unique_ptr<CAnimatedWindow> entry(
            sheet.m_collection.CreateWnd(made[i].type, made[i].kind, CPoint(7, 7), &result, false, false));
        ASSERT_NE(entry, nullptr) << i;
        auto* w = static_cast<CBaseWnd*>(entry->GetWindow());
        EXPECT_EQ(result, WndResult::Done);
        EXPECT_EQ(w->GetTitleText(), QString(titles[i]));
        EXPECT_EQ(w->width(), made[i].type == 7 ? 331 : 669);
        EXPECT_EQ(w->height(), 102); // normal layout mode: contracted
        EXPECT_EQ(entry->m_target, CPoint(7, 7));
    }
    // Of the made pairs, three are type 7 and two are type 6. Each creation reported exactly one
    // MOD_WINDOW_ADDED.
    EXPECT_EQ(sheet.m_collection.GetTypeCount(7), 3);
    EXPECT_EQ(sheet.m_collection.GetTypeCount(6), 2);
    EXPECT_EQ(sheet.m_reasons, std::vector<int>(std::size(made), MOD_WINDOW_ADDED));
}

// The next title number is one more than the largest leading number among the titles. "Stock" has
// no leading number and is ignored, so 3 and 12 give 13.
TEST(SheetWndCollection, TitleNumberFollowsTheLargestLeadingNumber)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1000, 600);
    EXPECT_EQ(sheet.m_collection.NextTitleNumber(), 1);
    CBaseWnd* a = sheet.AddWindow(7, 3, {}, nullptr);
    CBaseWnd* b = sheet.AddWindow(6, 1, {}, nullptr);
    CBaseWnd* c = sheet.AddWindow(1, 0, {}, nullptr);
    a->SetTitleText("3) Alarm", 1);
    b->SetTitleText("12) Counter", 1);
    c->SetTitleText("Stock", 1);
    EXPECT_EQ(sheet.m_collection.NextTitleNumber(), 13);
    EXPECT_EQ(sheet.AddWindow(7, 2, {}, nullptr)->GetTitleText(), "13) Count Down Timer");
}

TEST(SheetWndCollection, HundredWindowsAtMost)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1000, 600);
    // New windows are placed without a slide-in, so there is no animation left running between the
    // adds.
    sheet.m_animateNew = false;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(sheet.AddWindow(7, 1, {}, nullptr), nullptr) << i;
    WndResult result = WndResult::Done;
    // The 101st add is refused with TooMany. Closing window 50 reports MOD_WINDOW_REMOVED and
    // frees one place, so the next add succeeds and both the collection and the arranger are back
    // at 100.
    EXPECT_EQ(sheet.AddWindow(8, 0, {}, &result), nullptr);
    EXPECT_EQ(result, WndResult::TooMany);
    EXPECT_EQ(ToolWindowsOn(sheet), 100);
    sheet.CloseWindow(sheet.m_collection.GetWindows()[50]);
    EXPECT_EQ(sheet.m_reasons.back(), MOD_WINDOW_REMOVED);
    EXPECT_NE(sheet.AddWindow(8, 0, {}, &result), nullptr);
    EXPECT_EQ(sheet.m_collection.GetCount(), 100);
    EXPECT_EQ(sheet.m_arranger.GetCount(), 100);
}

TEST(SheetWndCollection, WindowBlockRoundTrip)
{
    TestWindowClasses classes;
    TestSheet source;
    source.Open(1000, 600);
    source.m_animateNew = false;
    source.AddWindow(7, 2, {}, nullptr);
    source.AddWindow(1, 0, {}, nullptr);
    // The title with "&" checks that text which is not a plain number-and-name survives the save
    // and load.
    source.AddWindow(6, 4, {}, nullptr)->SetTitleText("Cells & media", 1);
    const QByteArray block = SavedBlock(source);

    TestSheet copy;
    copy.Open(1000, 600);
    int64_t left = -1;
    // The extra int after the block must stay unread: Load stops at the block's own end marker,
    // leaving 4 bytes.
    EXPECT_EQ(LoadBlock(copy, block + TestSupport::Ints({4242}), &left), WndResult::Done);
    EXPECT_EQ(left, 4); // the block ends where it says
    ASSERT_EQ(copy.m_collection.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CBaseWnd* a = source.m_collection.GetWindows()[i];
        const CBaseWnd* b = copy.m_collection.GetWindows()[i];
        EXPECT_EQ(b->GetWndType(), a->GetWndType());
        EXPECT_EQ(b->GetWndKind(), a->GetWndKind());
        EXPECT_EQ(b->GetTitleText(), a->GetTitleText());
        EXPECT_EQ(b->pos(), a->pos());
    }

    // A window that cannot write its records fails the save with 5.
    static_cast<TestToolWnd*>(source.m_collection.GetWindows()[1])->failSave = true;
    CMemoryFile file;
    EXPECT_EQ(source.m_collection.Save(file), WndResult::WriteFailed);
}

TEST(SheetWndCollection, DamagedAndForeignEntries)
{
    TestWindowClasses classes;
    using TestSupport::Ints;
    TestSheet source;
    source.Open(1000, 600);
    source.m_animateNew = false;
    source.AddWindow(7, 1, {}, nullptr);
    // chopped(4) drops the trailing four-byte end int, leaving one window's entry that can be
    // spliced with others. Appending Ints({1}) restores a complete block, as the "clean" case
    // shows.
    const QByteArray one = SavedBlock(source).chopped(4); // the entry of one window, without the end
    const QByteArray foreign = Block({{103, 4}, {104, 0}}); // the reserved type
    const QByteArray later = Block({{103, 31}, {104, 0}});  // a type of a later version
    const QByteArray untyped = Block({{400, 1}});           // no type records

    struct Case {
        const char* name;
        QByteArray block;
        WndResult code;
        int windows;
    };
    // Entries that parse but name no creatable type, or carry no type at all, are skipped: loading
    // goes on and ends with Skipped. An unknown marker is passed over using its header and total.
    // A failed header, version, length or end check stops the load with ReadError, and the good
    // entry that follows is not loaded. In "block without end", the window read before the failure
    // stays.
    const Case cases[] = {
        {"clean", one + Ints({1}), WndResult::Done, 1},
        {"reserved type", one + Ints({200}) + foreign + Ints({1}), WndResult::Skipped, 1},
        {"later type", Ints({200}) + later + one + Ints({1}), WndResult::Skipped, 1},
        {"no type records", one + Ints({200}) + untyped + Ints({1}), WndResult::Skipped, 1},
        {"unknown marker", Ints({300}) + foreign + one + Ints({1}), WndResult::Skipped, 1},
        {"unknown marker, bad header", Ints({300, 99, 2, 0, 1}) + one + Ints({1}), WndResult::ReadError, 0},
        {"unknown marker, bad version", Ints({300, 100, 3, 0, 1}) + Ints({1}), WndResult::ReadError, 0},
        {"unknown marker, negative total", Ints({300, 100, 2, -8, 1, 1}), WndResult::ReadError, 0},
        {"unknown marker, huge total", Ints({300, 100, 2, 0x7fffffff, 1, 1}), WndResult::ReadError, 0},
        {"unknown marker, total past the end", Ints({300, 100, 2, 8, 1, 1}), WndResult::ReadError, 0},
        {"unknown marker, no end marker", Ints({300, 100, 2, 0, 7, 1}), WndResult::ReadError, 0},
        {"block without end", one, WndResult::ReadError, 1},
        {"empty", QByteArray(), WndResult::ReadError, 0},
    };
    // Each case gets a fresh sheet. Checking both the collection and the canvas children catches a
    // skipped or failed entry that still left a widget.
    for (const Case& c : cases) {
        TestSheet sheet;
        sheet.Open(1000, 600);
        EXPECT_EQ(LoadBlock(sheet, c.block), c.code) << c.name;
        EXPECT_EQ(sheet.m_collection.GetCount(), c.windows) << c.name;
        EXPECT_EQ(ToolWindowsOn(sheet), c.windows) << c.name;
    }
}

TEST(SheetWndCollection, HundredAndOneEntriesGiveAHundredWindowsAndCode2)
{
    TestWindowClasses classes;
    TestSheet source;
    source.Open(1000, 600);
    source.m_animateNew = false;
    source.AddWindow(7, 1, {}, nullptr);
    const QByteArray entry = SavedBlock(source).chopped(4);
    QByteArray block;
    // 101 copies of a single-window entry, then the end int 1 and one extra int that must stay
    // unread.
    for (int i = 0; i < 101; ++i)
        block += entry;
    block += TestSupport::Ints({1, 4242});

    TestSheet sheet;
    sheet.Open(1000, 600);
    int64_t left = -1;
    // Only the first 100 entries become windows. Load still reads past the 101st up to the end
    // marker, so exactly the extra 4 bytes are left.
    EXPECT_EQ(LoadBlock(sheet, block, &left), WndResult::TooMany);
    EXPECT_EQ(sheet.m_collection.GetCount(), 100);
    // The rest of the block was passed over: the file goes on after it.
    EXPECT_EQ(left, 4);
    // When the rest cannot be passed over, the block fails.
    TestSheet damaged;
    damaged.Open(1000, 600);
    // Cutting 12 bytes removes both trailing ints and the last 4 bytes of the final entry. The
    // surplus cannot be passed over, so the result is ReadError instead of TooMany.
    EXPECT_EQ(LoadBlock(damaged, block.chopped(12)), WndResult::ReadError);
}

TEST(SheetDrag, RealMouseDragReordersAndAClickDoesNot)
{
    TestWindowClasses classes;
    TestSheet sheet;
    // At 1100 wide, three 331-wide windows fit in one row at x 7, 345 and 683, a pitch of 338.
    sheet.Open(1100, 600);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.m_animateNew = false;
    auto* a = static_cast<TestToolWnd*>(sheet.AddWindow(7, 1, {}, nullptr));
    auto* b = static_cast<TestToolWnd*>(sheet.AddWindow(7, 1, {}, nullptr));
    auto* c = static_cast<TestToolWnd*>(sheet.AddWindow(7, 1, {}, nullptr));
    ASSERT_EQ(c->pos(), QPoint(683, 7));
    sheet.m_reasons.clear();

    // A click: press and release without a move.
    const QPoint grip(150, 60);
    // Press and release at the same spot with no move is a click. The window counts it, no drag
    // starts, and the order and the reasons stay untouched.
    QTest::mousePress(a, Qt::LeftButton, {}, grip);
    QTest::mouseRelease(a, Qt::LeftButton, {}, grip);
    EXPECT_EQ(a->clicks, 1);
    EXPECT_EQ(sheet.m_motion.GetDraggedWindow(), nullptr);
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{a, b, c}));
    EXPECT_TRUE(sheet.m_reasons.empty());
    // (The drop lets the windows settle once more.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.m_motion.IsAnimating(); }, 5000));

    // A drag of the first window past the third one.
    QTest::mousePress(a, Qt::LeftButton, {}, grip);
    EXPECT_EQ(sheet.m_motion.GetDraggedWindow(), a);
    // Seven moves of 100 px each take the window from x 7 to 707.
    for (int dx = 100; dx <= 700; dx += 100)
        QTest::mouseMove(a, grip + QPoint(100, 0)); // each move is relative to the window that moved
    EXPECT_EQ(a->pos(), QPoint(707, 7));
    QTest::mouseRelease(a, Qt::LeftButton, {}, grip);
    EXPECT_EQ(a->clicks, 1);
    EXPECT_EQ(sheet.m_motion.GetDraggedWindow(), nullptr);
    // The drop puts a after c, reports one MOD_WINDOWS_MOVED and counts no extra click. a then
    // settles at the row's third slot, 683.
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{b, c, a}));
    EXPECT_EQ(sheet.m_reasons, std::vector<int>{MOD_WINDOWS_MOVED});
    // The others make room and the dropped window settles in its new place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.m_motion.IsAnimating(); }, 5000));
    EXPECT_EQ(b->pos(), QPoint(7, 7));
    EXPECT_EQ(c->pos(), QPoint(345, 7));
    EXPECT_EQ(a->pos(), QPoint(683, 7));
}

TEST(SheetArranger, LayoutModeSetsHeightsAndRowPitch)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1000, 600);
    sheet.m_animateNew = false;
    // a is 669 wide, so b (331) no longer fits beside it in 1000 px (7 + 669 + 7 + 331 > 1000) and
    // starts the second row at y 7 + 109 = 116.
    CBaseWnd* a = sheet.AddWindow(1, 0, {}, nullptr); // two columns
    CBaseWnd* b = sheet.AddWindow(7, 3, {}, nullptr);
    ASSERT_EQ(b->pos(), QPoint(7, 116));
    sheet.m_layoutMode = 2;
    // ApplyLayoutMode changes the heights at once, but positions only change through the
    // animation. With height 185 the row pitch is 192, so b's row moves to 7 + 192 = 199.
    sheet.m_arranger.ApplyLayoutMode(2);
    EXPECT_EQ(a->height(), 185);
    EXPECT_EQ(b->height(), 185);
    ASSERT_TRUE(sheet.m_motion.StartAnimation(true));
    sheet.RunAnimation();
    EXPECT_EQ(b->pos(), QPoint(7, 199));
    // SetIconColorAll returns true only when some colour changed, so repeating the same colour
    // returns false.
    EXPECT_TRUE(sheet.m_arranger.SetIconColorAll(RGB(200, 0, 0)));
    EXPECT_EQ(b->GetIconColor(), RGB(200, 0, 0));
    EXPECT_FALSE(sheet.m_arranger.SetIconColorAll(RGB(200, 0, 0)));
}

TEST(SheetMotion, SortAndEnrichCommands)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1000, 600);
    sheet.m_animateNew = false;
    CBaseWnd* a = sheet.AddWindow(7, 2, {}, nullptr);
    // A single window has nothing to sort: false, and no animation starts.
    EXPECT_FALSE(sheet.m_motion.SortWindows(true)); // one window: nothing
    CBaseWnd* b = sheet.AddWindow(7, 3, {}, nullptr);
    a->SetTitleText("9) Count Down Timer", 1);
    b->SetTitleText("2) Alarm", 1);
    sheet.m_current = a;
    sheet.m_reasons.clear();

    // The sort reorders, reports one MOD_WINDOWS_MOVED and starts the animation. A second sort
    // while the windows still move is refused.
    EXPECT_TRUE(sheet.m_motion.SortWindows(true));
    EXPECT_EQ(sheet.m_arranger.GetWindows(), (std::vector<CWnd*>{b, a}));
    EXPECT_EQ(sheet.m_reasons, std::vector<int>{MOD_WINDOWS_MOVED});
    EXPECT_TRUE(sheet.m_motion.IsAnimating());
    EXPECT_FALSE(sheet.m_motion.SortWindows(false)); // not while it runs
    sheet.RunAnimation();
    // The current window is scrolled to once the windows stand.
    EXPECT_EQ(sheet.m_scrolledTo, std::vector<CBaseWnd*>{a});
    EXPECT_EQ(a->pos(), QPoint(345, 7));

    // Sorted again: nothing moves, the current window is shown at once.
    EXPECT_FALSE(sheet.m_motion.SortWindows(true));
    EXPECT_EQ(sheet.m_scrolledTo.size(), 2u);
    EXPECT_FALSE(sheet.m_motion.IsAnimating());
    EXPECT_EQ(sheet.m_reasons.size(), 1u);

    // Enrichment marks the sheet only when the order changed.
    for (uint32_t seed = 1; seed < 6; ++seed) {
        Rand::srand(seed);
        const size_t before = sheet.m_reasons.size();
        const bool changed = sheet.m_motion.EnrichWindows(false);
        EXPECT_EQ(sheet.m_reasons.size(), before + (changed ? 1 : 0));
        sheet.RunAnimation();
    }
}

TEST(SheetDrag, OthersMakeRoomOnceTheDraggedWindowRests)
{
    TestWindowClasses classes;
    TestSheet sheet;
    sheet.Open(1100, 600);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.m_animateNew = false;
    auto* a = sheet.AddWindow(7, 1, {}, nullptr);
    auto* b = sheet.AddWindow(7, 1, {}, nullptr);
    auto* c = sheet.AddWindow(7, 1, {}, nullptr);

    // The relayout after the view was shown runs while the window is held
    // still after its last move: the others make room all the same.
    const QPoint grip(150, 60);
    // Press, then one move of 700 px puts a at x 707, past c, where it is then held still.
    QTest::mousePress(a, Qt::LeftButton, {}, grip);
    QTest::mouseMove(a, grip + QPoint(700, 0));
    // Held still: after the rest check the others slide left, the marker
    // shows where the dragged window will land.
    const bool roomMade = QTest::qWaitFor([&] { return b->pos() == QPoint(7, 7) && c->pos() == QPoint(345, 7); }, 5000);
    ASSERT_TRUE(roomMade) << b->pos().x() << "," << c->pos().x();
    CMarkerWnd& marker = sheet.m_motion.GetMarker();
    EXPECT_TRUE(marker.isVisible());
    // The marker takes the dragged window's landing slot and size: x 683, row 7, 331 x 102.
    EXPECT_EQ(marker.geometry(), QRect(683, 7, 331, 102));
    EXPECT_EQ(a->pos(), QPoint(707, 7)); // the held window stays under the mouse
    QTest::mouseRelease(a, Qt::LeftButton, {}, grip);
    // On release a slides from 707 into the marked slot at 683, and the marker is hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->pos() == QPoint(683, 7) && !sheet.m_motion.IsAnimating(); }, 5000));
    EXPECT_FALSE(marker.isVisible());
}

// A window tells the sheet it stands on now of its changes: after it is
// moved to another sheet that sheet hears of an edited title, and the first
// does not; taken off every sheet it tells none; back on the first, the first.
TEST(SheetWndCollection, WindowReportsToTheSheetItStandsOn)
{
    TestWindowClasses classes;
    TestSheet first, second;
    first.Open(1000, 600);
    second.Open(1000, 600);
    CBaseWnd* window = first.AddWindow(1, 0, AddWindowOptions{}, nullptr);
    ASSERT_NE(window, nullptr);
    // Both reason lists are cleared first, so each check sees only the edit that follows.
    const auto edit = [&](const char* title) {
        first.m_reasons.clear();
        second.m_reasons.clear();
        window->SetTitleText(QString::fromLatin1(title), 0);
    };
    const std::vector<int> edited{MOD_TITLE_EDITED};
    edit("On the first");
    EXPECT_EQ(window->GetSheetHost(), static_cast<ISheetHost*>(&first));
    EXPECT_EQ(first.m_reasons, edited);

    // Re-parenting onto another sheet's canvas alone changes the host: GetSheetHost follows the
    // window's current parent, with no separate registration step.
    window->setParent(second.GetCanvas());
    edit("On the second");
    EXPECT_EQ(window->GetSheetHost(), static_cast<ISheetHost*>(&second));
    EXPECT_TRUE(first.m_reasons.empty());
    EXPECT_EQ(second.m_reasons, edited);

    // With no parent the window has no host, so its edits reach neither sheet.
    window->setParent(nullptr);
    edit("On none");
    EXPECT_EQ(window->GetSheetHost(), nullptr);
    EXPECT_TRUE(first.m_reasons.empty());
    EXPECT_TRUE(second.m_reasons.empty());

    window->setParent(first.GetCanvas());
    edit("Back");
    EXPECT_EQ(window->GetSheetHost(), static_cast<ISheetHost*>(&first));
    EXPECT_EQ(first.m_reasons, edited);
    EXPECT_TRUE(second.m_reasons.empty());
}
