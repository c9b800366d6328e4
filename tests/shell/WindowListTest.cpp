// The window lists with real clicks, the window menu, the lists pane's
// numbering and the tab order kept in the profile.
#include "SheetFixture.h"

#include "TestSupport.h"
#include "platform/base/Profile.h"
#include "platform/system/UiServices.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The centre of a row of a list, in the list's client coordinates.
QPoint RowPoint(CWndListCtrl* list, int row)
{
    // x is fixed at 60 pixels in; y is the row top plus half a row height, the row's vertical
    // centre.
    return QPoint(60, list->GetRowTop(row) + list->GetRowHeight() / 2);
}

std::vector<QString> Titles(CWndListCtrl* list)
{
    std::vector<QString> out;
    for (int i = 0; i < list->GetRowCount(); ++i)
        out.push_back(list->GetEntry(i).m_strTitle);
    return out;
}

// The list of a group with its tab brought to the front, as the user clicks
// it before clicking its rows (a list is on screen only in its tab).
CWndListCtrl* ShowListTab(SheetFixture& f, int group)
{
    CKestrumTabCtrl* tabs = f.lists.GetTabCtrl();
    // The tab is found through the group's container, since tab positions need not follow group
    // numbers.
    tabs->SetActiveTab(tabs->GetTabIndex(f.listMan.GetContainerAt(group)));
    return f.List(group);
}

// Every window's row index names its own row.
void ExpectIndicesMatch(CWndListCtrl* list)
{
    // A null row window stops the check for that row at once.
    for (int i = 0; i < list->GetRowCount(); ++i) {
        IListedWnd* wnd = list->GetRowWnd(i);
        ASSERT_NE(wnd, nullptr);
        EXPECT_EQ(wnd->GetRowIndex(), i) << wnd->GetListTitle().toStdString();
    }
}

TEST(WindowListTest, RowsFollowTitlesAndRowIndicesStayRight)
{
    SheetFixture f;
    CTestToolWnd* c = f.AddWindow(WT_MOLARITY, 0, "c", {7, 7});
    CTestToolWnd* b = f.AddWindow(WT_DILUTION, 0, "7) b", {345, 7});
    CTestToolWnd* a = f.AddWindow(WT_CONVERTER, 0, "3) a", {683, 7});
    CTestToolWnd* d = f.AddWindow(WT_COUNTER, WK_NO_TIMER, "12) Counter", {7, 116});
    CWndListCtrl* list = f.List(WLG_CALCULATORS);
    // Rows sort by their leading number as a value, so 12 comes after 7, and titles without a
    // number follow the numbered ones. GetMaxNumber returns the highest leading number, 12.
    EXPECT_EQ(Titles(list), (std::vector<QString>{"3) a", "7) b", "12) Counter", "c"}));
    ExpectIndicesMatch(list);
    EXPECT_EQ(f.listMan.GetMaxNumber(&f.sheet), 12);

    // A renamed window moves; every window between keeps its own index and
    // the current row stays on the current window.
    b->MakeCurrent();
    b->SetTitleText("20) b", 0);
    EXPECT_EQ(Titles(list), (std::vector<QString>{"3) a", "12) Counter", "20) b", "c"}));
    ExpectIndicesMatch(list);
    EXPECT_EQ(list->GetCurSel(), b->GetRowIndex());
    // Without a number, "zz" moves behind "c" and after every numbered title.
    a->SetTitleText("zz", 0);
    EXPECT_EQ(Titles(list), (std::vector<QString>{"12) Counter", "20) b", "c", "zz"}));
    ExpectIndicesMatch(list);
    EXPECT_EQ(list->GetCurSel(), b->GetRowIndex());

    // Removing the first row renumbers the rest.
    f.windows.erase(std::find_if(f.windows.begin(), f.windows.end(), [d](auto& w) { return w.get() == d; }));
    EXPECT_EQ(list->GetRowCount(), 3);
    ExpectIndicesMatch(list);
    (void)c;
}

TEST(WindowListTest, NextNumberFollowsEveryList)
{
    SheetFixture f;
    f.AddWindow(WT_TIMER, WK_ALARM, "3) Alarm", {7, 7});
    f.AddWindow(WT_COUNTER, WK_NO_TIMER, "12) Counter", {345, 7});
    // The next number is one above the highest of any list, here the counter's 12.
    EXPECT_EQ(f.listMan.GetMaxNumber(&f.sheet) + 1, 13);
}

TEST(WindowListTest, CurrentWindowAddedTakesTheCurrentRow)
{
    SheetFixture f;
    f.AddWindow(WT_MOLARITY, 0, "5) x", {7, 7})->MakeCurrent();
    CTestToolWnd* w = f.AddWindow(WT_DILUTION, 0, "1) y", {345, 7});
    w->MakeCurrent();
    CWndListCtrl* list = f.List(WLG_CALCULATORS);
    list->RemoveWnd(w);
    // Re-adding the current window puts the selection on its row; "1) y" sorts first, so both are
    // 0.
    list->AddWnd(w);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(w->GetRowIndex(), 0);
}

TEST(WindowListTest, ClickingARowBringsItsWindowWithTheHighlight)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    CTestToolWnd* b = f.AddWindow(WT_DILUTION, 0, "2) B", {345, 7});
    a->MakeCurrent();
    CWndListCtrl* list = ShowListTab(f, WLG_CALCULATORS);
    ASSERT_TRUE(list && list->IsWindow());
    // The list must be on its tab and events processed before a real click can reach its rows.
    QCoreApplication::processEvents();
    QTest::mouseClick(list, Qt::LeftButton, {}, RowPoint(list, b->GetRowIndex()));
    EXPECT_TRUE(b->IsCurrent());
    ASSERT_FALSE(f.sheet.scrolls.empty());
    // A left click asks the sheet to scroll to the window with both the activate and highlight
    // flags.
    EXPECT_EQ(f.sheet.scrolls.back(), std::make_pair(static_cast<CBaseWnd*>(b), unsigned(SCROLL_ACTIVATE | SCROLL_HIGHLIGHT)));
    EXPECT_TRUE(b->IsHighlightRunning());
    EXPECT_EQ(list->GetCurSel(), b->GetRowIndex());
}

TEST(WindowListTest, RightClickOpensTheMenuAndItsCommandReachesTheWindow)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_TIMER, WK_COUNT_DOWN, "1) Down", {7, 7});
    a->m_bCanPop = 1;
    CWndListCtrl* list = ShowListTab(f, WLG_COUNT_DOWN);
    ASSERT_TRUE(list && list->IsWindow());
    QCoreApplication::processEvents();
    std::vector<QString> shown;
    CWnd* owner = nullptr;
    // The hook records the owner and the item texts, then returns IDM_SHOW_IN_POPUP as if the user
    // had chosen it; the old hook is restored right after the click.
    MenuHook old = SetMenuHook([&](const CMenu& menu, CPoint, CWnd* o) -> UINT {
        owner = o;
        for (const auto& item : menu.Items())
            shown.push_back(item.text);
        return IDM_SHOW_IN_POPUP;
    });
    QTest::mouseClick(list, Qt::RightButton, {}, RowPoint(list, 0));
    SetMenuHook(old);
    EXPECT_TRUE(a->IsCurrent());
    EXPECT_EQ(owner, list);
    EXPECT_EQ(shown, (std::vector<QString>{"Play\tP", "Pause\tP", "Reset\tBackspace", "End Alert\tLeft-Click", "",
                                           "Previous Cycle\tLeft", "Next Cycle\tRight", "", "Show MS\tCtrl+M", "",
                                           "Show In Popup\tCtrl+I", "Close Timer\tCtrl+W"}));
    // The chosen command reaches the window as a posted command.
    EXPECT_TRUE(f.sheet.popupAdds.empty());
    // The command is posted, so nothing has arrived just after the click; qWaitFor runs the event
    // loop for up to 5000 ms until it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.sheet.popupAdds.empty(); }, 5000));
    EXPECT_EQ(f.sheet.popupAdds.front(), a);
}

// A listed window that forgets to leave its list when it goes.
class CForgetfulWnd : public CWnd, public IListedWnd {
public:
    IListedSheet* sheet = nullptr;
    int row = -1;
    CWnd* ListedWindow() override { return this; }
    IListedSheet* ListedSheet() override { return sheet; }
    int GetListGroup() const override { return WLG_CALCULATORS; }
    QString GetListTitle() const override { return "1) gone"; }
    COLORREF GetListColour() const override { return 0; }
    int GetListCellCount() const override { return 2; }
    bool IsListedCurrent() const override { return false; }
    int GetRowIndex() const override { return row; }
    // The row index is only stored here, for the list to set and read back.
    void SetRowIndex(int r) override { row = r; }
};

TEST(WindowListTest, ARowWhoseWindowWentAwayReachesNothing)
{
    SheetFixture f;
    CWndListCtrl* list = f.List(WLG_CALCULATORS);
    auto gone = std::make_unique<CForgetfulWnd>();
    gone->sheet = &f.sheet;
    list->AddWnd(gone.get());
    ASSERT_EQ(list->GetRowWnd(0), gone.get());
    gone.reset();
    // Once the window is destroyed, its row reports no window, and the clicks below lead to no
    // scroll on the sheet.
    EXPECT_EQ(list->GetRowWnd(0), nullptr);
    QCoreApplication::processEvents();
    QTest::mouseClick(list, Qt::LeftButton, {}, RowPoint(list, 0));
    QTest::mouseClick(list, Qt::RightButton, {}, RowPoint(list, 0));
    EXPECT_TRUE(f.sheet.scrolls.empty());
}

TEST(WindowMenuTest, MenusByTargetAndOwner)
{
    SheetFixture f;
    CTestToolWnd* calc = f.AddWindow(WT_MOLAR_MASS, 0, "1) Mass", {7, 7});
    auto texts = [](const CMenu& m) {
        std::vector<QString> out;
        for (const auto& item : m.Items())
            out.push_back(item.text);
        return out;
    };
    // With the window as its own owner, a calculator gets just the close item; a null target gives
    // an empty menu.
    EXPECT_EQ(texts(CWindowMenu::BuildMenu(calc, calc)), std::vector<QString>{"Close Calculator\tCtrl+W"});
    EXPECT_TRUE(texts(CWindowMenu::BuildMenu(nullptr, calc)).empty());

    struct Mirror : CWnd, IPopupMirrorMenuOwner {} mirror;
    CTestToolWnd* up = f.AddWindow(WT_TIMER, WK_COUNT_UP, "2) Up", {345, 7});
    // The owner's type picks the menu: a popup-mirror owner gets remove and go-to items, a
    // notify-bubble owner gets dismiss items.
    EXPECT_EQ(texts(CWindowMenu::BuildMenu(up, &mirror)),
              (std::vector<QString>{"Play", "Pause", "Reset", "", "Show MS", "", "Remove From Popup", "Go To Timer\tDouble-Click",
                                    "Close Timer"}));
    struct Bubble : CWnd, INotifyBubbleMenuOwner {} bubble;
    CTestToolWnd* alarm = f.AddWindow(WT_TIMER, WK_ALARM, "3) Alarm", {683, 7});
    EXPECT_EQ(texts(CWindowMenu::BuildMenu(alarm, &bubble)),
              (std::vector<QString>{"End Alert", "", "Show MS", "", "Show In Popup", "Go To Timer", "Close Timer",
                                    "Dismiss All", "Dismiss\tLeft-Click"}));
}

TEST(WindowMenuTest, MenuTargetGoneLeavesNoDanglingTarget)
{
    SheetFixture f;
    CTestToolWnd* a = f.AddWindow(WT_MOLARITY, 0, "1) A", {7, 7});
    CWindowMenu menu;
    menu.SetTarget(a);
    // Clearing the fixture's windows destroys the target, and the menu then reports none.
    f.windows.clear();
    EXPECT_EQ(menu.GetTarget(), nullptr);
}

// --- Tab order -----------------------------------------------------------------------------------------

TEST(TabOrderTest, StoredPositionsResolveOrAreIgnoredWhole)
{
    struct Case {
        std::vector<int> positions;
        std::vector<int> order; // empty: ignored
    } const cases[] = {
        {{0, 1, 2}, {0, 1, 2}},
        {{2, 0, 1}, {1, 2, 0}},
        {{0, 0, 1}, {}},  // two tabs claim one position
        {{0, 3, 1}, {}},  // equal to the number of tabs
        {{-1, 0, 1}, {}}, // negative
    };
    // Entry i is the position of tab i, so {2, 0, 1} gives the order {1, 2, 0}. Any duplicate,
    // negative or too-large position discards the whole stored order.
    for (const Case& c : cases)
        EXPECT_EQ(CKestrumTabCtrl::ResolveTabOrder(c.positions), c.order);
}

TEST(TabOrderTest, OrderAndActiveTabSurviveARestartAndABadOrderIsIgnored)
{
    TestSupport::IsolateProfile();
    auto makePane = [](CWnd& top, CKestrumSplitPane& pane, std::vector<std::unique_ptr<CWnd>>& tabs) {
        top.Create(QStringLiteral("T"), WS_OVERLAPPED, CRect(0, 0, 600, 200), nullptr, 0);
        pane.CWnd::Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &top, 1);
        for (int i = 0; i < 4; ++i) {
            auto tab = std::make_unique<CWnd>();
            tab->Create(QStringLiteral("Tab %1").arg(i), WS_CHILD, CRect(0, 0, 10, 10), pane.GetTabParent(), 10 + i);
            pane.AddTab(tab.get());
            tabs.push_back(std::move(tab));
        }
        // The stored order is read only after all four tabs exist.
        pane.LoadTabOrder();
    };
    auto labels = [](CKestrumSplitPane& pane) {
        std::vector<QString> out;
        for (int i = 0; i < pane.GetTabCtrl()->GetTabCount(); ++i)
            out.push_back(pane.GetTabCtrl()->GetTabLabel(i));
        return out;
    };
    {
        CWnd top;
        CKestrumSplitPane pane;
        std::vector<std::unique_ptr<CWnd>> tabs;
        makePane(top, pane, tabs);
        // After the move the order is Tab 3, Tab 0, Tab 1, Tab 2, so active index 2 is Tab 1, and
        // both must come back in the next pane.
        pane.GetTabCtrl()->MoveTab(3, 0);
        pane.GetTabCtrl()->SetActiveTab(2);
        pane.GetTabCtrl()->DestroyWindow(); // saves
    }
    {
        CWnd top;
        CKestrumSplitPane pane;
        std::vector<std::unique_ptr<CWnd>> tabs;
        makePane(top, pane, tabs);
        EXPECT_EQ(labels(pane), (std::vector<QString>{"Tab 3", "Tab 0", "Tab 1", "Tab 2"}));
        EXPECT_EQ(pane.GetTabCtrl()->GetActiveTab(), 2);
    }
    // This gives a second tab position 0, so the next pane drops the stored order and shows the
    // default order with tab 0 active.
    Profile::WriteInt(WORKSPACE_SECTION, QStringLiteral("TabOrder-123-12"), 0); // a duplicate position
    {
        CWnd top;
        CKestrumSplitPane pane;
        std::vector<std::unique_ptr<CWnd>> tabs;
        makePane(top, pane, tabs);
        EXPECT_EQ(labels(pane), (std::vector<QString>{"Tab 0", "Tab 1", "Tab 2", "Tab 3"}));
        EXPECT_EQ(pane.GetTabCtrl()->GetActiveTab(), 0);
    }
}

} // namespace
