// The tool-window base: ids, records, current state, drag protocol, the
// highlight fade, the close button and the tool tips.
#include "SheetFixture.h"

#include "controls/CustomButton.h"
#include "core/ControlFile.h"
#include "core/ModeFile.h"
#include "foundation/ColourTable.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/PlatformControls.h"
#include "foundation/KestrumMessages.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// --- Window ids -----------------------------------------------------------------------

TEST(WndIdTest, FreshAndLoadedIdsMoveTheCounter)
{
    // Each case loads the shared counter, then either takes a fresh id with Renew or assigns a
    // loaded one, and checks where the counter ends. With the counter at (kMaxLow, 3), Renew hands
    // out (kMaxLow, 3) and the counter carries to (0, 4): the low word goes back to zero and the
    // high word steps by one.
    struct Case {
        const char* what;
        uint32_t nextLow, nextHigh; // counter before
        bool assign;                // Assign(low, high) rather than a fresh id
        uint32_t low, high;
        uint32_t wantLow, wantHigh; // counter after
    };
    // Ids compare by high word first. So loaded (500, 0) is below counter (9, 1) and leaves it
    // alone, while (40, 2) is above (9, 0) and moves it to (41, 2). The last row stays at
    // (kMaxLow, UINT32_MAX) instead of carrying round to (0, 0).
    const Case cases[] = {
        {"fresh id takes the counter", 5, 0, false, 0, 0, 6, 0},
        {"fresh id at the top of the low word carries", CWndId::kMaxLow, 3, false, 0, 0, 0, 4},
        {"loaded id equal to the counter moves it past", 9, 0, true, 9, 0, 10, 0},
        {"loaded id above the counter moves it past", 9, 0, true, 40, 2, 41, 2},
        {"loaded id below the counter leaves it", 9, 1, true, 500, 0, 9, 1},
        {"loaded low word of 2147483647 carries", 0, 0, true, CWndId::kMaxLow, 7, 0, 8},
        {"loaded low word above 2147483647 carries", 0, 0, true, 0xFFFFFFF0u, 7, 0, 8},
        {"high word compares unsigned", 0, 0x7FFFFFFF, true, 1, 0x80000000u, 2, 0x80000000u},
        {"the counter never wraps onto used ids", 0, 0, true, CWndId::kMaxLow, UINT32_MAX, CWndId::kMaxLow,
         UINT32_MAX},
    };
    for (const Case& c : cases) {
        // The counter is static and shared, so each row sets it first and does not depend on the
        // rows before it.
        CWndId::SetNextForTesting(c.nextLow, c.nextHigh);
        CWndId id(0, 0, true);
        if (c.assign)
            id.Assign(c.low, c.high);
        else
            id.Renew();
        // Only a fresh id is checked against the counter's old value; an assigned id keeps what
        // Assign was given.
        if (!c.assign) {
            EXPECT_EQ(id.GetLow(), c.nextLow) << c.what;
            EXPECT_EQ(id.GetHigh(), c.nextHigh) << c.what;
        }
        // PeekNext is read twice and must give the same counter both times, so reading it must not
        // advance it.
        EXPECT_EQ(CWndId::PeekNext().GetLow(), c.wantLow) << c.what;
        EXPECT_EQ(CWndId::PeekNext().GetHigh(), c.wantHigh) << c.what;
    }
    // Leaves the shared counter at a fixed value for whatever test runs after this one.
    CWndId::SetNextForTesting(1000, 0);
}

// --- Records ------------------------------------------------------------------------------------

// The keys of a saved block, in file order.
std::vector<int> KeysInOrder(CControlFile& file)
{
    // Saves the block to memory and walks its raw bytes, so the test sees the true file order and
    // not the order of any in-memory map.
    CMemoryFile mem;
    EXPECT_EQ(file.Save(mem), 1);
    const QByteArray& d = mem.Data();
    // memcpy reads four bytes at any offset without an aligned load and takes them in host byte
    // order.
    auto at = [&d](qsizetype i) {
        int32_t v;
        memcpy(&v, d.constData() + i, 4);
        return v;
    };
    std::vector<int> keys;
    // The walk starts after a 12-byte header.
    qsizetype pos = 12;
    // Each record is a key word and a type word followed by its payload. The walk stops at the end
    // marker, or when fewer than eight bytes remain.
    while (pos + 8 <= d.size()) {
        const int key = at(pos), type = at(pos + 4);
        if (key == CF_END_MARKER)
            break;
        keys.push_back(key);
        pos += 8;
        switch (type) {
        // A text payload is a length word followed by that many bytes, a byte payload is one byte,
        // and every other type is one word. A byte record at offset 12 moves the walk to 12 + 8 +
        // 1 = 21.
        case CF_TYPE_TEXT: pos += 4 + at(pos); break;
        case CF_TYPE_BYTE: pos += 1; break;
        default: pos += 4; break;
        }
    }
    return keys;
}

TEST(BaseWndRecordsTest, SaveOrderAndReplicaLeavesOutTheId)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) Molarity", {7, 7});
    ASSERT_NE(w, nullptr);
    CControlFile file;
    ASSERT_TRUE(w->SaveRecords(file, nullptr));
    // The expected list is the save order, not sorted: 1600 and 1601 come between 400 and 402.
    EXPECT_EQ(KeysInOrder(file), (std::vector<int>{103, 104, 102, 101, 400, 1600, 1601, 402, 403, 401, 404, 405}));

    // With the sheet replicating, the same window saves everything except keys 1600 and 1601,
    // which the test name calls the id.
    f.sheet.replicating = true;
    CControlFile replica;
    ASSERT_TRUE(w->SaveRecords(replica, nullptr));
    EXPECT_EQ(KeysInOrder(replica), (std::vector<int>{103, 104, 102, 101, 400, 402, 403, 401, 404, 405}));
}

// Writes the records a window loads, leaving one key out.
void WriteLoadRecords(CControlFile& file, int skipKey, int32_t x = 20, int32_t y = 30)
{
    // Writes the eight records a load needs. A skipKey that matches none of them (the tests pass
    // 0) writes all eight.
    const QString title = QStringLiteral("4) Loaded");
    const int32_t low = 77, high = 0, index = -1;
    const uint32_t colour = RGB(10, 200, 30);
    const uint8_t inPopup = 0;
    // Each value goes by address, so the title is passed as a QString object under the text type.
    auto add = [&](const void* v, int type, int key) {
        if (key != skipKey)
            file.AddData(v, type, key);
    };
    add(&title, CF_TYPE_TEXT, REC_TITLE);
    add(&low, CF_TYPE_INT, REC_ID_LOW);
    add(&high, CF_TYPE_INT, REC_ID_HIGH);
    add(&x, CF_TYPE_INT, REC_CANVAS_X);
    add(&y, CF_TYPE_INT, REC_CANVAS_Y);
    add(&inPopup, CF_TYPE_BYTE, REC_IN_POPUP);
    add(&index, CF_TYPE_INT, REC_POPUP_INDEX);
    add(&colour, CF_TYPE_COLOR, REC_ICON_COLOUR);
}

// A missing record fails the load and is named in the reason.
TEST(BaseWndRecordsTest, LoadFailsWhenARequiredRecordIsMissing)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_DILUTION, 0, "x", {7, 7});
    // Key 0 drops nothing, and each other key drops one required record. Only the pass with key 0
    // may load, and each failure must name the dropped key in its reason.
    for (int key : {0, 400, 1600, 1601, 402, 403, 404, 405, 401}) {
        CControlFile file;
        WriteLoadRecords(file, key);
        QString error;
        EXPECT_EQ(w->LoadRecords(file, nullptr, &error), key == 0) << "without record " << key;
        EXPECT_EQ(error, key == 0 ? QString() : QStringLiteral("Its record %1 is missing or damaged.").arg(key));
    }
    // Every pass writes the same values, so after the failing passes the window still shows what
    // the full load set.
    EXPECT_EQ(w->GetTitleText(), "4) Loaded");
    EXPECT_EQ(w->GetIconColor(), RGB(10, 200, 30));
    EXPECT_EQ(w->GetWndId().GetLow(), 77u);
}

TEST(BaseWndRecordsTest, PositionsAreCappedAndReplicasRenamed)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_DILUTION, 0, "x", {7, 7});
    struct Case {
        int32_t x, y;
        int wantX, wantY;
    } const cases[] = {{40000, 12, 32700, 12}, {-3, 50, 32700, 50}, {345, 116, 345, 116}};
    for (const Case& c : cases) {
        CControlFile file;
        WriteLoadRecords(file, 0, c.x, c.y);
        ASSERT_TRUE(w->LoadRecords(file, nullptr, nullptr));
        EXPECT_EQ(w->pos(), QPoint(c.wantX, c.wantY)) << c.x << "," << c.y;
    }
    f.sheet.replicating = true;
    // Fixes the counter so the replica's fresh id can be checked exactly.
    CWndId::SetNextForTesting(5000, 0);
    CControlFile file;
    // The load succeeds without REC_ID_LOW because a replicating sheet gives the window a new id
    // from the counter, 5000 here. It also adds " #2" to the loaded title.
    WriteLoadRecords(file, REC_ID_LOW); // a replica needs no id
    ASSERT_TRUE(w->LoadRecords(file, nullptr, nullptr));
    EXPECT_EQ(w->GetTitleText(), "4) Loaded #2");
    EXPECT_EQ(w->GetWndId().GetLow(), 5000u);
}

// --- Type and kind ------------------------------------------------------------------------------------

TEST(BaseWndTest, TypeAndKindPickTheRowCellsAndTheList)
{
    // The result is 1 for an accepted pair and 0 for a rejected one. An accepted pair sets the
    // row's cell count and list, so (7, 3) gives two cells in the alarm list. A rejected pair
    // leaves ten cells, but its group is not always WLG_NONE: (1, 1) still reports the calculators
    // list.
    struct Case {
        int type, kind, result, cells, group;
    } const cases[] = {
        {7, 3, 1, 2, WLG_ALARM},        {7, 1, 1, 3, WLG_COUNT_UP},     {7, 2, 1, 7, WLG_COUNT_DOWN},
        {6, 4, 1, 2, WLG_CALCULATORS},  {8, 0, 1, 2, WLG_CALCULATORS},  {7, 4, 0, 10, WLG_NONE},
        {4, 0, 0, 10, WLG_NONE},        {1, 1, 0, 10, WLG_CALCULATORS},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no pair set earlier can change what this one reports.
        CTestToolWnd w;
        EXPECT_EQ(w.SetTypeAndKind(c.type, c.kind), c.result) << c.type << "," << c.kind;
        EXPECT_EQ(w.ListRow().GetCellCount(), c.cells) << c.type << "," << c.kind;
        EXPECT_EQ(w.GetListGroup(), c.group) << c.type << "," << c.kind;
        // Setting the same pair a second time returns 1, even for the pairs whose first call
        // returned 0.
        EXPECT_EQ(w.SetTypeAndKind(c.type, c.kind), 1) << "the same pair again";
    }
}

TEST(BaseWndTest, ChangingTheKindMovesTheRowToItsNewList)
{
    SheetFixture f;
    // The fixture lists the new window under its kind, so it starts as the only row of the
    // count-up list.
    CTestToolWnd* w = f.AddWindow(WT_TIMER, WK_COUNT_UP, "1) Count Up", {7, 7});
    EXPECT_EQ(f.List(WLG_COUNT_UP)->GetRowCount(), 1);
    w->SetTypeAndKind(WT_TIMER, WK_COUNT_DOWN);
    EXPECT_EQ(f.List(WLG_COUNT_UP)->GetRowCount(), 0);
    ASSERT_EQ(f.List(WLG_COUNT_DOWN)->GetRowCount(), 1);
    EXPECT_EQ(f.List(WLG_COUNT_DOWN)->GetRowWnd(0), w);
    // After the move it is the only row of the count-down list, so its index there is 0.
    EXPECT_EQ(w->GetRowIndex(), 0);
}

// --- Mouse, current state, highlight ------------------------------------------------------------------

TEST(BaseWndTest, PressAndReleaseIsAClickAndAMoveIsADrag)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) Molarity", {7, 7});
    const QPoint press(200, 60);

    QTest::mousePress(w, Qt::LeftButton, {}, press);
    // The press alone makes the window held; the release ends it.
    EXPECT_TRUE(w->IsHeld());
    QTest::mouseRelease(w, Qt::LeftButton, {}, press);
    EXPECT_EQ(w->clicks, 1);
    EXPECT_FALSE(w->IsHeld());
    EXPECT_TRUE(w->IsCurrent());
    // A plain click still sends a drag begin with 1 and a drag end with 0 to the sheet.
    ASSERT_EQ(f.sheet.dragMessages.size(), 2u);
    EXPECT_EQ(f.sheet.dragMessages[0], std::make_pair(WM_SHEETWND_DRAG_BEGIN, LPARAM(1)));
    EXPECT_EQ(f.sheet.dragMessages[1], std::make_pair(WM_SHEETWND_DRAG_END, LPARAM(0)));

    // A move at the press point already counts as a drag but moves nothing.
    QTest::mousePress(w, Qt::LeftButton, {}, press);
    // A move to the very point of the press turns the press into a drag. The release is then no
    // click, and the window stays at (7, 7).
    QTest::mouseMove(w, press);
    QTest::mouseRelease(w, Qt::LeftButton, {}, press);
    EXPECT_EQ(w->clicks, 1);
    EXPECT_EQ(w->pos(), QPoint(7, 7));

    // Cleared so the message indices below count from this drag only.
    f.sheet.dragMessages.clear();
    QTest::mousePress(w, Qt::LeftButton, {}, press);
    // Moving 30 right and 12 down carries the window from (7, 7) to (37, 19).
    QTest::mouseMove(w, press + QPoint(30, 12));
    QTest::mouseRelease(w, Qt::LeftButton, {}, press + QPoint(30, 12));
    EXPECT_EQ(w->clicks, 1);
    EXPECT_EQ(w->pos(), QPoint(37, 19));
    // This drag gives three messages, and the second one is a begin with 0.
    ASSERT_EQ(f.sheet.dragMessages.size(), 3u);
    EXPECT_EQ(f.sheet.dragMessages[1], std::make_pair(WM_SHEETWND_DRAG_BEGIN, LPARAM(0)));
}

TEST(BaseWndTest, OneWindowIsCurrentAndTheSettingsPaneShowsItsBar)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    CTestToolWnd* b = f.AddWindow(WT_DILUTION, 0, "2) B", {345, 7});
    // MakeCurrent returns 1 when it changes the current window and 0 when the window was already
    // current.
    EXPECT_EQ(a->MakeCurrent(), 1);
    EXPECT_EQ(a->MakeCurrent(), 0);
    // With no more specific bar, the settings pane shows its BAR_NONE bar, aimed at the current
    // window.
    EXPECT_EQ(f.pane.GetShownBar(), f.pane.FindBar(BAR_NONE));
    EXPECT_EQ(f.pane.GetShownBar()->GetTargetWnd(), a);
    EXPECT_EQ(f.frame.activePane, "1) A");
    // A click on b, with no move, hands the current state from a to b everywhere: frame, sheet,
    // pane and list selection.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_TRUE(b->IsCurrent());
    EXPECT_FALSE(a->IsCurrent());
    EXPECT_EQ(f.frame.GetCurrentWindow(), b);
    EXPECT_EQ(f.sheet.GetCurrentWindow(), b);
    EXPECT_EQ(f.pane.GetShownBar()->GetTargetWnd(), b);
    // Each list selects the current window's row only.
    EXPECT_EQ(f.List(WLG_CALCULATORS)->GetCurSel(), b->GetRowIndex());
}

TEST(BaseWndTest, HighlightRestartsWithoutASecondTimerAndFadesOut)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    w->StartHighlight();
    // Waits until the fade is under way, so the restart below has something to reset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetHighlightAlpha() < 200; }, 5000));
    // Restarting puts alpha straight back to 255 while the same fade keeps running.
    w->StartHighlight();
    EXPECT_EQ(w->GetHighlightAlpha(), 255);
    EXPECT_TRUE(w->IsHighlightRunning());
    // While it runs, the content area is tinted green.
    QCoreApplication::processEvents();
    w->ComposeFrame(nullptr);
    // (40, 60) lies in the content area of the composed frame.
    const QColor tinted = w->FrameImage().pixelColor(40, 60);
    // Green must beat red by more than 40, so a plain or grey background fails.
    EXPECT_GT(tinted.green(), tinted.red() + 40);
    // The fade ends by itself, leaving alpha at 0 and nothing running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsHighlightRunning(); }, 5000));
    EXPECT_EQ(w->GetHighlightAlpha(), 0);
}

// A window nobody sees (a sheet loading before its frame shows) makes its
// background when its frame is next composed: the same as made at once.
TEST(BaseWndTest, HiddenWindowComposesItsBackgroundWhenNextDrawn)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    QWidget* top = w->window();
    // Remembered so the top window is put back as it was at the end.
    const bool wasShown = top->isVisible();
    top->show();
    ASSERT_TRUE(w->isVisible());
    const CRect shown = w->GetClientRect();
    w->SetIconColor(RGB(0, 208, 99));
    w->ComposeFrame(nullptr);
    // A deep copy, so later composes cannot change the reference image.
    const QImage green = w->FrameImage().copy();

    // Hidden: resized and tinted red, composed only when drawn.
    top->hide();
    ASSERT_FALSE(w->isVisible());
    // Widened and then set back while hidden. The red frame must still come out at the shown size,
    // not the wider one.
    w->SetWindowPos(nullptr, 0, 0, shown.Width() + 40, shown.Height(), SWP_NOMOVE | SWP_NOZORDER);
    w->SetWindowPos(nullptr, 0, 0, shown.Width(), shown.Height(), SWP_NOMOVE | SWP_NOZORDER);
    w->SetIconColor(RGB(139, 0, 0));
    w->ComposeFrame(nullptr);
    const QImage red = w->FrameImage().copy();
    EXPECT_EQ(red.size(), QSize(shown.Width(), shown.Height()));
    EXPECT_TRUE(red != green);

    top->show();
    // Rebuilding after the show and composing again must give the same image the hidden compose
    // made.
    w->RebuildBackBuffer(0);
    w->ComposeFrame(nullptr);
    EXPECT_TRUE(w->FrameImage() == red);
    if (!wasShown) top->hide();
}

TEST(BaseWndTest, CloseButtonAsksTheViewAfterItsHandlerReturns)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    // The close command is sent synchronously; the request must not reach the sheet while its
    // handler runs.
    w->SendMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
    EXPECT_TRUE(f.sheet.closeRequests.empty());
    // It arrives only later, through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.sheet.closeRequests.empty(); }, 5000));
    EXPECT_EQ(f.sheet.closeRequests.front(), w);
}

TEST(BaseWndTest, ExpandWorksOnlyInTheNormalLayoutAndToolTipsShortenWhenNotCurrent)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    // A window that is not current shows the short tip, and only the current one adds its
    // shortcut.
    EXPECT_EQ(w->ButtonToolTip(w->GetCloseButton()), "Close");
    w->MakeCurrent();
    EXPECT_EQ(w->ButtonToolTip(w->GetCloseButton()), "Close (Ctrl+W)");

    // In the normal layout the command expands the window to full height.
    w->SendMessage(WM_COMMAND, ID_EXPAND_CONTRACT, 0);
    EXPECT_EQ(w->GetExpandState(), EXPAND_FULL);
    EXPECT_EQ(w->height(), kFullWindowHeight);
    f.sheet.layoutMode = LAYOUT_LARGE;
    // In the large layout the same command is ignored, so the state stays full.
    w->SendMessage(WM_COMMAND, ID_EXPAND_CONTRACT, 0);
    EXPECT_EQ(w->GetExpandState(), EXPAND_FULL);
}

TEST(BaseWndTest, TitleEditsMarkTheSheetAndMoveTheRow)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    CTestToolWnd* b = f.AddWindow(WT_DILUTION, 0, "2) B", {345, 7});
    // A title edit with 0 as its second argument marks the sheet once. The list then orders "9) A
    // & co" after "2) B", so a moves to row 1 and b to row 0.
    a->SetTitleText("9) A & co", 0);
    EXPECT_EQ(f.sheet.modified, std::vector<int>{MOD_TITLE_EDITED});
    EXPECT_EQ(f.List(WLG_CALCULATORS)->GetEntry(1).m_strTitle, "9) A & co");
    EXPECT_EQ(a->GetRowIndex(), 1);
    EXPECT_EQ(b->GetRowIndex(), 0);
    // With 1 as its second argument the edit adds no mark.
    a->SetTitleText("0) quiet", 1);
    EXPECT_EQ(f.sheet.modified.size(), 1u);
}

TEST(BaseWndTest, DestroyedWindowLeavesItsListAndTellsTheHub)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    CTestToolWnd* b = f.AddWindow(WT_DILUTION, 0, "2) B", {345, 7});
    a->MakeCurrent();
    int heard = 0;
    // Counts the closed notices the hub passes on, then lets the base class handle every message.
    struct Listener : CWnd {
        int* count;
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
        {
            if (msg == WM_SHEETWND_CLOSED)
                ++*count;
            return CWnd::WindowProc(msg, w, l);
        }
    } listener;
    listener.count = &heard;
    listener.Create(QString(), WS_CHILD, CRect(0, 0, 1, 1), &f.top, 9);
    f.hub.Subscribe(&listener, APP_EVENT_WINDOW_CLOSED);
    // Erasing the fixture's entry for a ends that window; the checks below follow from it.
    f.windows.erase(f.windows.begin());
    EXPECT_EQ(heard, 1);
    // a was current, so its end leaves the frame with no current window.
    EXPECT_EQ(f.frame.GetCurrentWindow(), nullptr);
    EXPECT_EQ(f.List(WLG_CALCULATORS)->GetRowCount(), 1);
    EXPECT_EQ(b->GetRowIndex(), 0);
}

} // namespace

namespace {

TEST(BaseWndTest, TabMovesThroughTheFocusOrderBothWays)
{
    SheetFixture f;
    // Built full height, so both edits lie inside the window.
    CTestToolWnd* w = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7}, EXPAND_FULL);
    CEdit first, second;
    ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 50, 120, 70), w, 2001));
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 82, 120, 102), w, 2002));
    // The focus order is first, then second.
    w->FocusOrder().Add(&first);
    w->FocusOrder().Add(&second);
    // Activated from outside, the window itself takes the focus.
    w->Activate(1);
    EXPECT_EQ(CWnd::GetFocus(), w);
    first.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    // Tab from the last control in the order goes to the title field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), w->GetTitleField());
    // Shift+Tab from the title field goes back to the last control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus(), &second);
}

TEST(WndLayoutTest, ArrowSitsBetweenTwoControls)
{
    SheetFixture f;
    CTestToolWnd* w = f.AddWindow(WT_CONVERTER, 0, "1) Units", {7, 7}, EXPAND_FULL);
    CEdit left, right;
    ASSERT_TRUE(left.Create(WS_CHILD | WS_VISIBLE, CRect(20, 50, 120, 70), w, 2001));
    ASSERT_TRUE(right.Create(WS_CHILD | WS_VISIBLE, CRect(140, 50, 240, 70), w, 2002));
    CClientDC reference(w);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&reference));
    CBitmap bitmap;
    // The arrow is drawn into an off-screen bitmap so single pixels can be read back.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&reference, 331, 185));
    dc.SelectObject(&bitmap);
    // The gap runs from left's right edge at 120 to right's left edge at 140.
    w->m_layout.DrawArrow(&dc, &left, &right, 0);
    // x = (140 + 120 - 11) / 2 = 124, a = (50 + 70 - 9) / 2 = 55.
    EXPECT_EQ(dc.GetPixel(126, 59), KitColour(14)); // the shaft
    EXPECT_EQ(dc.GetPixel(133, 59), KitColour(14)); // the head
    // Three pixels above the shaft row, the bitmap must stay black.
    EXPECT_EQ(dc.GetPixel(126, 56), RGB(0, 0, 0));  // above the shaft
}

} // namespace
