// What the program draws or makes only when it is first needed rather than
// at start: the program's icon, the image buttons' pictures, the scroller's
// cursors, the settings pane's bars; and the lists pane's tabs that follow
// the windows of the sheet.
#include "controls/BarBaseWnd.h"
#include "controls/CustomButton.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "foundation/DrawKit.h"
#include "platform/framework/FrameStatusBar.h"
#include "shell/AppIcon.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/MouseScroller.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WindowTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

class StartUpDrawingTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-startup-drawing")};
};

QImage Rgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// A tool window added by the ribbon's command, as its button sends it.
CBaseWnd* AddFromRibbon(AppProgram& program, unsigned command)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    if (!sheet)
        return nullptr;
    const size_t before = sheet->Collection().GetWindows().size();
    program.Frame()->SendMessage(WM_COMMAND, command, 0);
    if (!WaitFor([&] { return sheet->Collection().GetWindows().size() == before + 1; }))
        return nullptr;
    return sheet->Collection().GetWindows().back();
}

} // namespace

// The main window's icon has the program's picture at every size it offers,
// pixel for pixel, and sizes in between as an icon of those pictures gives
// them. It reaches the window system once the window has first been painted.
TEST_F(StartUpDrawingTest, MainWindowIconShowsTheProgramsPictureAtEachSize)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    const QList<QSize> sizes{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    QWindow* window = program.Frame()->windowHandle();
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitFor([&] { return window->icon().availableSizes() == sizes; }));
    const QIcon icon = program.Frame()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    QIcon drawn;
    for (const QSize& size : sizes)
        drawn.addPixmap(QPixmap::fromImage(KestrumIconImage(size.width())));
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (const QSize& size : sizes)
        EXPECT_EQ(Rgb(icon.pixmap(size)), Rgb(drawn.pixmap(size))) << size.width();
    for (int between : {20, 40, 100, 300}) {
        EXPECT_EQ(icon.actualSize(QSize(between, between)), drawn.actualSize(QSize(between, between))) << between;
        EXPECT_EQ(Rgb(icon.pixmap(between)), Rgb(drawn.pixmap(between))) << between;
    }
    EXPECT_EQ(Rgb(icon.pixmap(32, QIcon::Disabled)), Rgb(drawn.pixmap(32, QIcon::Disabled)));
}

// The program's icon answers for its sizes as an icon of its drawn pictures
// does, for any size and mode asked (a tab or a button laying itself out
// asks), without drawing them; its pictures are drawn when first asked for.
TEST(AppIconTest, SizesAreAnsweredWithoutDrawing)
{
    QIcon drawn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        drawn.addPixmap(QPixmap::fromImage(KestrumIconImage(size)));
    const QIcon icon = MakeKestrumAppIcon();
    const int drawings = KestrumAppIconDrawings();
    const QList<QSize> asked{{0, 0},    {1, 1},    {15, 15},   {16, 16},   {17, 17},     {20, 20},
                             {23, 22},  {16, 8},   {8, 16},    {40, 40},   {64, 65},     {100, 30},
                             {300, 10}, {10, 300}, {256, 256}, {300, 300}, {1000, 1000}, {-1, -1}};
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            EXPECT_EQ(icon.availableSizes(mode, state), drawn.availableSizes(mode, state)) << mode << state;
            for (const QSize& size : asked)
                EXPECT_EQ(icon.actualSize(size, mode, state), drawn.actualSize(size, mode, state))
                    << size.width() << "x" << size.height() << " " << mode << state;
        }
    EXPECT_EQ(KestrumAppIconDrawings(), drawings);
    EXPECT_EQ(Rgb(icon.pixmap(40)), Rgb(drawn.pixmap(40)));
    EXPECT_EQ(KestrumAppIconDrawings(), drawings + 1);
}

// The current document tab's close button shows the picture the
// application's style gives it, plain and pressed: the same as a closable tab
// of a bar with the same style sheet under the application's own style.
TEST_F(StartUpDrawingTest, TabCloseButtonShowsTheApplicationStylesPicture)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    auto* tabs = program.Frame()->findChild<QTabWidget*>("FrameTabs");
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    auto* close = qobject_cast<QAbstractButton*>(bar->tabButton(bar->currentIndex(), QTabBar::RightSide));
    ASSERT_TRUE(close && close->isVisible());

    QTabBar plain;
    plain.setDocumentMode(true);
    plain.setTabsClosable(true);
    plain.setStyleSheet(bar->styleSheet());
    plain.addTab(bar->tabText(bar->currentIndex()));
    auto* plainClose = qobject_cast<QAbstractButton*>(plain.tabButton(0, QTabBar::RightSide));
    ASSERT_NE(plainClose, nullptr);
    plainClose->resize(close->size());
    for (bool down : {false, true}) {
        close->setDown(down);
        plainClose->setDown(down);
        EXPECT_EQ(Rgb(close->grab()), Rgb(plainClose->grab())) << down;
    }
    close->setDown(false);
}

// The mouse scroller's cursors, drawn when first shown: each direction the
// mouse takes from the marker shows that direction's picture, and the still
// cursor shows again when the mouse comes back.
TEST_F(StartUpDrawingTest, ScrollerShowsEachDirectionsCursorWhenTheMouseMoves)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CMouseScroller& scroller = program.App().GetMouseScroller();
    QWidget* canvas = program.ActiveSheet()->ChildContainer();
    const QPoint at(canvas->width() / 2, canvas->height() / 2);
    QTest::mouseClick(canvas, Qt::MiddleButton, {}, at);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(scroller.IsScrolling());
    const QPoint centre = canvas->mapToGlobal(at);
    const struct {
        QPoint offset;
        int cursor;
    } moves[] = {{{0, 60}, IDC_SCROLL_DOWN},
                 {{-60, 0}, IDC_SCROLL_LEFT},
                 {{60, -60}, IDC_SCROLL_UPRIGHT},
                 {{0, 0}, IDC_SCROLL_STILL},
                 {{0, 60}, IDC_SCROLL_DOWN}};
    for (const auto& move : moves) {
        QCursor::setPos(centre + move.offset);
        ASSERT_TRUE(WaitFor([&] { return scroller.GetCursorId() == move.cursor; })) << move.cursor;
        ASSERT_EQ(scroller.cursor().shape(), Qt::BitmapCursor) << move.cursor;
        EXPECT_EQ(scroller.cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  CMouseScroller::CursorImage(move.cursor).convertToFormat(QImage::Format_ARGB32))
            << move.cursor;
    }
    scroller.Stop();
}

// The first tool window's buttons, made after the start, show their pictures.
TEST_F(StartUpDrawingTest, FirstToolWindowsButtonsShowTheirPictures)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CBaseWnd* counter = AddFromRibbon(program, ID_BUTTON_ADDCOUNTER);
    ASSERT_NE(counter, nullptr);
    int pictures = 0;
    for (CCustomButton* button : counter->findChildren<CCustomButton*>()) {
        const int cell = button->CurrentCell();
        if (cell < 0 || !button->isVisible() || !button->GetWindowText().isEmpty())
            continue;
        const CSize size = ButtonRowSize(button->GetImageRow());
        ASSERT_FALSE(size.cx == 0 || size.cy == 0) << button->GetImageRow();
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at((button->width() - size.cx) / 2, (button->height() - size.cy) / 2);
        const QImage picture =
            ButtonImageStrip().copy(cell * kButtonCellWidth, 0, size.cx, size.cy).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(QRect(at, picture.size())), picture) << button->GetImageRow();
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

namespace {

// Calls back as each child joins a widget.
class JoinWatch : public QObject {
public:
    JoinWatch(QWidget* w, std::function<void()> joined) : m_joined(std::move(joined)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded)
            m_joined();
        return false;
    }

private:
    std::function<void()> m_joined;
};

} // namespace

// Each added window counts in its list's tab, which keeps the list's icon;
// windows added many at once count once, when the batch ends (each new label
// lays the whole tab row out again).
TEST_F(StartUpDrawingTest, ListsTabsCountAddedWindowsAndKeepTheirIcons)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CKestrumTabCtrl* tabs = program.Frame()->GetListsPane()->GetTabCtrl();
    CListContainer* alarms = GetListMan()->GetContainerAt(WLG_ALARM);
    CListContainer* countDowns = GetListMan()->GetContainerAt(WLG_COUNT_DOWN);
    ASSERT_TRUE(alarms && countDowns);
    const int tab = tabs->GetTabIndex(alarms), countDownTab = tabs->GetTabIndex(countDowns);
    ASSERT_GE(tab, 0);
    ASSERT_GE(countDownTab, 0);
    auto* tabWidget = tabs->findChild<QTabWidget*>();
    ASSERT_NE(tabWidget, nullptr);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(AddFromRibbon(program, ID_BUTTON_ADDALARM), nullptr) << n;
        EXPECT_EQ(tabs->GetTabLabel(tab), QStringLiteral("Alarm Timers (%1)").arg(n));
        EXPECT_EQ(tabWidget->tabIcon(tab).cacheKey(), alarms->windowIcon().cacheKey());
    }

    // The labels the count-down tab shows as each window of a batch joins the sheet.
    QStringList during;
    JoinWatch joins(program.ActiveSheet()->ChildContainer(), [&] { during << tabs->GetTabLabel(countDownTab); });
    for (const int total : {10, 20}) {
        during.clear();
        const QString before = tabs->GetTabLabel(countDownTab);
        program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
        EXPECT_EQ(tabs->GetTabLabel(countDownTab), QStringLiteral("Count Down Timers (%1)").arg(total));
        ASSERT_FALSE(during.isEmpty());
        EXPECT_EQ(during.count(before), during.size()) << during.join(", ").toStdString();
    }
}

// A sheet being read counts its windows in the lists' tabs and the status
// bar once they are all in, not as each joins the sheet (each new label lays
// the whole tab row out again); the counts are the sheet's from then on.
TEST_F(StartUpDrawingTest, ASheetBeingReadCountsItsWindowsOnceTheyAreAllIn)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CKestrumTabCtrl* tabs = program.Frame()->GetListsPane()->GetTabCtrl();
    const int tab = tabs->GetTabIndex(GetListMan()->GetContainerAt(WLG_COUNT_DOWN));
    ASSERT_GE(tab, 0);
    CStatusBar* status = program.Frame()->GetStatusBar();
    const auto counts = [&] {
        return QStringList{tabs->GetTabLabel(tab), status->GetPaneText(ID_PANE_WINDOW_COUNT),
                           status->GetPaneText(ID_PANE_WAITING)}
            .join(u'|');
    };
    for (int n = 0; n < 3; ++n)
        ASSERT_NE(AddFromRibbon(program, ID_BUTTON_ADDCOUNTDOWN), nullptr) << n;
    const QString path = TestSupport::ScratchDir() + "/counted-once-read.kest";
    ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr; }));

    // What the counts are as each window joins the sheet being read: those
    // of the sheet before its first window.
    struct JoinCounts : QObject {
        std::function<void()> joined;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::ChildAdded && dynamic_cast<CBaseWnd*>(static_cast<QChildEvent*>(e)->child()))
                joined();
            return false;
        }
    } watch;
    QStringList during;
    watch.joined = [&] { during << counts(); };
    qApp->installEventFilter(&watch);
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    qApp->removeEventFilter(&watch);
    ASSERT_EQ(during.size(), 3);
    const QString before = QStringLiteral("Count Down Timers (0)|0 Windows|0 Waiting");
    EXPECT_EQ(during.count(before), during.size()) << during.join(", ").toStdString();
    EXPECT_EQ(counts(), "Count Down Timers (3)|3 Windows|3 Waiting");
}

// The settings pane starts with its empty bar; a window's bar, made when the
// window first becomes current, fills the pane and serves that window, and
// the next window of the same kind gets the same bar.
TEST_F(StartUpDrawingTest, SettingsBarMadeWhenItsWindowFirstBecomesCurrent)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CKestrumPane* pane = program.Frame()->GetSettingsPane();
    ASSERT_NE(pane, nullptr);
    CBarBaseWnd* none = pane->GetShownBar();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none, pane->FindBar(BAR_NONE));
    // The bars made so far without a window (none of the pane's, which are
    // made with their windows when first found).
    std::vector<QWidget*> early;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CBarBaseWnd*>(w))
            early.push_back(w);
    const struct {
        unsigned command;
        int bar;
    } adds[] = {{ID_BUTTON_ADDCOUNTDOWN, BAR_COUNT_DOWN},
                {ID_BUTTON_ADDALARM, BAR_ALARM},
                {ID_BUTTON_ADDCOUNTDOWN, BAR_COUNT_DOWN}};
    for (const auto& add : adds) {
        CBaseWnd* wnd = AddFromRibbon(program, add.command);
        ASSERT_NE(wnd, nullptr) << add.bar;
        ASSERT_TRUE(WaitFor([&] { return pane->GetShownBar() && pane->GetShownBar()->GetTargetWnd() == wnd; }))
            << add.bar;
        CBarBaseWnd* bar = pane->GetShownBar();
        EXPECT_EQ(bar, pane->FindBar(add.bar));
        EXPECT_EQ(bar->GetDlgCtrlID(), add.bar);
        EXPECT_TRUE(bar->isVisible()) << add.bar;
        EXPECT_EQ(bar->size(), pane->size()) << add.bar;
        EXPECT_FALSE(none->isVisible());
        for (int other : CKestrumPane::kBarIds)
            if (other != add.bar) {
                EXPECT_FALSE(pane->FindBar(other)->isVisible()) << other;
            }
    }
    for (int id : CKestrumPane::kBarIds)
        EXPECT_EQ(std::find(early.begin(), early.end(), pane->FindBar(id)), early.end()) << id;
}
