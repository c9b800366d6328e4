// What the program leaves until it is first on screen: the window lists of
// the lists pane's tabs that are not in front, the history list and the laps
// pane's lap lists;
// what follows the main window's first picture: the look kept in the
// profile, the window's icon given to the window system and the stored
// e-mail password read; and what it draws once for the whole run: the
// program's icon; and what it measures in one run for the next: the
// stretches that narrow the digit fonts; and the title fields of the tool
// windows of a sheet opened at the start, which their windows show until
// they are made once the first picture is on the screen; and the frame like
// tool windows share, composed once for the first picture.
#include "alerts/SmtpHostInfo.h"
#include "controls/CustomButton.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "controls/WndListCtrl.h"
#include "platform/base/Profile.h"
#include "platform/drawing/FontStretchMemo.h"
#include "platform/drawing/GdiObjects.h"
#include "platform/system/Dialog.h"
#include "shell/AboutDlg.h"
#include "shell/AppIcon.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/KestrumSheetView.h"
#include "timers/HistoryContainer.h"
#include "timers/HistoryListCtrl.h"
#include "timers/LapContainer.h"
#include "timers/TimerWnd.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlatformSurfaceEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

class StartUpLazyTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-startup-lazy")};
    // Every row's texts the same whenever its window was added.
    TestSupport::ScopedClock m_clock;
};

// Adds `count` windows by the ribbon's command, as its button sends it.
bool AddWindows(AppProgram& program, unsigned command, int count)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    if (!sheet)
        return false;
    for (int i = 0; i < count; ++i) {
        const size_t before = sheet->Collection().GetWindows().size();
        program.Frame()->SendMessage(WM_COMMAND, command, 0);
        if (!WaitFor([&] { return sheet->Collection().GetWindows().size() == before + 1; }))
            return false;
    }
    return true;
}

// Which widgets of the focus chain count as stops of the Tab key.
enum class TabStops { InTheChain, ShownAndEnabled };

// The next stop of the Tab key from `w` in the focus chain of the window
// `top`, either way; null when the chain comes back to `top` first.
QWidget* NextTabStop(QWidget* top, QWidget* w, bool forward, TabStops which)
{
    for (w = forward ? w->nextInFocusChain() : w->previousInFocusChain(); w != top;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (which == TabStops::InTheChain || (w->isVisible() && w->isEnabled()))
            return w;
    }
    return nullptr;
}

// The list's picture once its smooth scrolling has come to rest.
QImage Picture(CKestrumListCtrl* list)
{
    if (!WaitFor([&] { return list->GetPendingScroll() == 0; }))
        return {};
    TestSupport::RunEventsFor(50);
    return list->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Notes what stood when the main window received its first paint.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> note) : m_note(std::move(note)) {}
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            m_note();
        }
        return false;
    }

private:
    std::function<void()> m_note;
};

// The main window's first picture comes before the look is written to the
// profile (writing the profile out would hold the picture up); once the
// event loop has run on, the profile holds the look the window shows.
TEST_F(StartUpLazyTest, LookIsKeptInTheProfileAfterTheFirstPicture)
{
    Profile::Remove(QString(), QStringLiteral("ApplicationLook"));
    AppProgram program;
    ASSERT_TRUE(program.Started());
    bool keptAtFirstPaint = true;
    FirstPaintWatch watch([&] { keptAtFirstPaint = Profile::Exists(QString(), QStringLiteral("ApplicationLook")); });
    program.Frame()->installEventFilter(&watch);
    ASSERT_FALSE(watch.painted);

    ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
    EXPECT_FALSE(keptAtFirstPaint);
    EXPECT_TRUE(WaitFor([] { return Profile::Exists(QString(), QStringLiteral("ApplicationLook")); }));
    EXPECT_EQ(Profile::GetInt(QString(), QStringLiteral("ApplicationLook"), 0), program.Frame()->GetLook().id);
    program.Frame()->removeEventFilter(&watch);
}

// The window system gets the main window's icon after the window's first
// picture (its eight sizes handed over at the window's making would hold the
// picture up), not the application's icon before it: the window has none
// when it is first painted, then the program's at every size.
TEST_F(StartUpLazyTest, WindowIconReachesTheWindowSystemAfterTheFirstPicture)
{
    QApplication::setWindowIcon(KestrumAppIcon()); // as the program's start sets it
    AppProgram program;
    ASSERT_TRUE(program.Started());
    QWindow* window = program.Frame()->windowHandle();
    ASSERT_TRUE(window);
    qsizetype sizesAtFirstPaint = -1;
    FirstPaintWatch watch([&] { sizesAtFirstPaint = window->icon().availableSizes().size(); });
    program.Frame()->installEventFilter(&watch);
    ASSERT_FALSE(watch.painted);

    ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
    EXPECT_EQ(sizesAtFirstPaint, 0);
    EXPECT_TRUE(WaitFor([&] { return window->icon().availableSizes().size() == 8; }));
    program.Frame()->removeEventFilter(&watch);
    QApplication::setWindowIcon(QIcon());
}

// Notes each top-level window the window system's window is made for, with
// the number of icon sizes its QWindow holds then, until it is stopped.
class SurfacesWatch : public QObject {
public:
    struct Made {
        bool mainWindow;
        QString className;
        qsizetype iconSizes;
    };
    std::vector<Made> made;
    bool stopped = false;

    const Made* FirstMainWindow() const
    {
        for (const Made& m : made)
            if (m.mainWindow)
                return &m;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* object, QEvent* e) override
    {
        auto* window = qobject_cast<QWindow*>(object);
        if (stopped || !window || e->type() != QEvent::PlatformSurface ||
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                made.push_back({dynamic_cast<CMDIFrameWnd*>(w) != nullptr, QString::fromLatin1(w->metaObject()->className()),
                                window->icon().availableSizes().size()});
        return false;
    }
};

// The main window is made holding an icon without pictures, not the
// application's (whose every size would be drawn, converted and sent to the
// window system as the window is made); and nothing draws the program's icon
// before the window's first picture.
TEST_F(StartUpLazyTest, MainWindowIsMadeWithoutTheProgramIconsPictures)
{
    QApplication::setWindowIcon(KestrumAppIcon()); // as the program's start sets it
    const int drawings = KestrumAppIconDrawings();
    SurfacesWatch surfaces;
    qApp->installEventFilter(&surfaces);
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        int drawingsAtFirstPaint = -1;
        FirstPaintWatch watch([&] { drawingsAtFirstPaint = KestrumAppIconDrawings(); });
        program.Frame()->installEventFilter(&watch);
        ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
        program.Frame()->removeEventFilter(&watch);
        EXPECT_EQ(drawingsAtFirstPaint, drawings);
    }
    qApp->removeEventFilter(&surfaces);
    const SurfacesWatch::Made* frame = surfaces.FirstMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->iconSizes, 0);
    QApplication::setWindowIcon(QIcon());
}

// A sheet opened at the start shows its "Loading..." box before the main
// window's first picture: the captionless box, like the main window, is made
// holding no icon pictures, so the program's icon is neither drawn nor sent
// before that picture.
TEST_F(StartUpLazyTest, LoadingBoxOfASheetOpenedAtTheStartHoldsNoIconPictures)
{
    const QString path = TestSupport::ScratchDir() + "/icon-at-start.kest";
    QFile::remove(path);
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    QApplication::setWindowIcon(KestrumAppIcon()); // as the program's start sets it
    SurfacesWatch surfaces;
    qApp->installEventFilter(&surfaces);
    {
        AppProgram program({path});
        ASSERT_TRUE(program.Started());
        ASSERT_EQ(program.ActiveSheet()->Collection().GetWindows().size(), 1u);
        FirstPaintWatch watch([&] { surfaces.stopped = true; });
        program.Frame()->installEventFilter(&watch);
        ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
        program.Frame()->removeEventFilter(&watch);
    }
    qApp->removeEventFilter(&surfaces);
    QApplication::setWindowIcon(QIcon());
    int boxes = 0;
    for (const SurfacesWatch::Made& m : surfaces.made) // made before the first picture
        if (m.className == "CMessageDlg") {
            ++boxes;
            EXPECT_EQ(m.iconSizes, 0);
        }
    EXPECT_EQ(boxes, 1) << "the loading box was shown";
}

// The stored e-mail password is read once the main window has first been
// painted (asking the keyring opens the session bus, which would hold the
// picture up) and is there afterwards; a send before then reads it itself.
TEST_F(StartUpLazyTest, StoredPasswordIsReadAfterTheFirstPicture)
{
    const QString section = QString::fromLatin1(CEmailSettings::kSection);
    const auto storePassword = [](const QString& password) {
        CEmailSettings earlier; // an earlier run's account dialog
        earlier.m_showMessage = [](const QString&) {};
        CSmtpHostInfo info = earlier.HostInfo();
        info.m_password = password;
        earlier.SetHostInfo(info);
    };
    storePassword(QStringLiteral("s3cret"));
    ASSERT_TRUE(Profile::Exists(section, QStringLiteral("ServerInfo")));
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        CEmailSettings& settings = program.Services().EmailSettings();
        bool pendingAtFirstPaint = false;
        FirstPaintWatch watch([&] { pendingAtFirstPaint = settings.IsPasswordPending(); });
        program.Frame()->installEventFilter(&watch);
        ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
        EXPECT_TRUE(pendingAtFirstPaint);
        EXPECT_TRUE(WaitFor([&] { return !settings.IsPasswordPending(); }));
        EXPECT_EQ(settings.HostInfo().m_password, QStringLiteral("s3cret"));
        program.Frame()->removeEventFilter(&watch);
    }
    {
        // A send asked for before any paint (it asks whether the account is
        // complete) has the password read for it.
        storePassword(QStringLiteral("n3w"));
        AppProgram program;
        ASSERT_TRUE(program.Started());
        CEmailSettings& settings = program.Services().EmailSettings();
        ASSERT_TRUE(settings.IsPasswordPending());
        (void)program.Services().IsSmtpConfigurationComplete();
        EXPECT_FALSE(settings.IsPasswordPending());
        EXPECT_EQ(settings.HostInfo().m_password, QStringLiteral("n3w"));
    }
    Profile::Remove(section, QStringLiteral("ServerInfo"));
}

// A tab not in front counts the windows added to its list before it was ever
// shown; clicked, it shows their rows, drawn as a list shown all along draws them.
TEST_F(StartUpLazyTest, HiddenListTabCountsItsWindowsAndShowsThemWhenClicked)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CKestrumTabCtrl* tabs = program.Frame()->GetListsPane()->GetTabCtrl();
    auto* tabWidget = tabs->findChild<QTabWidget*>();
    ASSERT_NE(tabWidget, nullptr);

    struct Case {
        int group;
        unsigned command;
        const char* caption;
    };
    // Two lists, so that one of them is not the tab in front at start.
    std::vector<Case> cases{{WLG_ALARM, ID_BUTTON_ADDALARM, "Alarm Timers"},
                            {WLG_COUNT_DOWN, ID_BUTTON_ADDCOUNTDOWN, "Count Down Timers"}};
    std::erase_if(cases, [&](const Case& c) {
        return tabs->GetTabIndex(GetListMan()->GetContainerAt(c.group)) == tabWidget->currentIndex();
    });
    ASSERT_FALSE(cases.empty());
    const Case& c = cases.front();
    CListContainer* container = GetListMan()->GetContainerAt(c.group);
    const int tab = tabs->GetTabIndex(container);
    ASSERT_GE(tab, 0);
    // More rows than the pane shows: the current one, the last, is scrolled into view.
    constexpr int kWindows = 8;
    const QString counted = QStringLiteral("%1 (%2)").arg(c.caption).arg(kWindows);

    ASSERT_TRUE(AddWindows(program, c.command, kWindows));
    EXPECT_EQ(tabs->GetTabLabel(tab), counted);
    CWndListCtrl* list = container->GetShownList();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->isVisible());

    // The user clicks the tab.
    QTabBar* bar = tabWidget->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->height() > 40; }));
    EXPECT_EQ(tabs->GetTabLabel(tab), counted);
    EXPECT_EQ(list->GetRowCount(), kWindows);
    EXPECT_EQ(list->GetCurSel(), kWindows - 1);
    EXPECT_GT(list->GetScrollPos(), 0);
    EXPECT_EQ(program.Frame()->GetListsPane()->GetCaption(), counted);
    const QImage lazy = Picture(list);

    // A new sheet with its tab in front: its list, shown as the windows join it.
    CWimbrellTimerView* first = program.ActiveSheet();
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != first; }));
    ASSERT_TRUE(WaitFor([&] { return container->GetShownList() != list; }));
    CWndListCtrl* shown = container->GetShownList();
    ASSERT_TRUE(shown && shown->isVisible());
    ASSERT_TRUE(AddWindows(program, c.command, kWindows));
    EXPECT_EQ(tabs->GetTabLabel(tab), counted);
    const QImage all = Picture(shown);
    ASSERT_EQ(lazy.size(), all.size());
    EXPECT_TRUE(lazy == all);
}

// The About box, opened from the frame's command, shows the program's icon
// with the very pictures the main window's icon holds: drawn once for the
// run, not again for each window that takes the icon.
TEST_F(StartUpLazyTest, AboutBoxTakesTheMainWindowsDrawnIcon)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    ASSERT_TRUE(WaitFor([&] { return program.Frame()->windowIcon().availableSizes().size() == 8; }));
    const QIcon frameIcon = program.Frame()->windowIcon();
    const QList<QSize> sizes = frameIcon.availableSizes();
    bool seen = false;
    const DialogHook old = SetDialogHook([&](CDialog& dialog) {
        auto* about = qobject_cast<CAboutDlg*>(&dialog);
        if (!about)
            return;
        seen = true;
        const QIcon icon = about->windowIcon();
        EXPECT_EQ(icon.availableSizes(), sizes);
        for (const QSize& size : sizes)
            EXPECT_EQ(icon.pixmap(size).cacheKey(), frameIcon.pixmap(size).cacheKey()) << size.width();
    });
    program.Frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
    SetDialogHook(old);
    EXPECT_TRUE(seen);
}

// The laps pane makes no lap list (nor its info list) at start: it shows its
// placeholder until a timer is current. The first count-up shows its laps,
// taken by the keys, in a list made then, where the Tab key finds it.
TEST_F(StartUpLazyTest, LapListIsMadeWhenATimerFirstShowsItsLaps)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CLapContainer* laps = GetLapContainer();
    ASSERT_NE(laps, nullptr);
    ASSERT_TRUE(laps->IsWindow());
    EXPECT_TRUE(laps->findChildren<CLapListCtrl*>().isEmpty());
    EXPECT_FALSE(laps->GetInfoList().IsWindow());
    QWidget* top = program.Frame()->window();
    const auto stop = [top](QWidget* w, bool forward) { return NextTabStop(top, w, forward, TabStops::InTheChain); };
    // The stops around the pane's place (its lists once came after its
    // sizer, its commands after them).
    QWidget* firstCommand = laps->GetStrip().Entries().front()->m_pControl.get();
    QWidget* beforePane = stop(firstCommand, false);

    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    CLapListCtrl* list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = laps->GetCurrentLapList()) != nullptr; }));
    EXPECT_EQ(laps->findChildren<CLapListCtrl*>(), QList<CLapListCtrl*>{list});
    // The Tab key reaches the list, then the info list, then the commands
    // below them, where the pane stands.
    EXPECT_EQ(stop(list, false), beforePane);
    EXPECT_EQ(stop(list, true), &laps->GetInfoList());
    EXPECT_EQ(stop(&laps->GetInfoList(), true), firstCommand);
    // A click on the window's display, then Play and three laps by the keys.
    const CRect display = t->DisplayRect();
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(display.left + 20, display.top + 20));
    for (Qt::Key key : {Qt::Key_P, Qt::Key_Space, Qt::Key_Space, Qt::Key_Space}) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), key);
        TestSupport::DeliverPosted();
    }
    EXPECT_EQ(t->Model().GetState(), TIMER_PLAYING);
    ASSERT_TRUE(WaitFor([&] { return list->GetRowCount() == 4; })) << list->GetRowCount();
    EXPECT_EQ(list->GetCaption(), "Laps (3)");
    EXPECT_EQ(list->GetColumnCount(), 6);
}

// A sheet opened at the start makes no lap list while its windows are read:
// its first window, a calculator, shows no laps, and the pane keeps its
// placeholder. A click on a timer shows that timer's laps as they were saved.
TEST_F(StartUpLazyTest, SheetOpenedMakesNoLapListUntilATimerShowsItsLaps)
{
    const QString path = TestSupport::ScratchDir() + "/lazy-laps.kest";
    QFile::remove(path);
    QString title;
    size_t records = 0;
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CWimbrellTimerView* sheet = program.ActiveSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(AddWindows(program, ID_BUTTON_ADDMOLARITY, 1));
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(t, nullptr);
        t->Model().Play(nullptr, true);
        t->Model().RecordLapKey(u' ', true);
        t->Model().RecordLapKey(u' ', true);
        title = t->GetTitleText();
        records = t->Model().GetRecords().size();
        ASSERT_GE(records, 3u);
        auto* view = dynamic_cast<CKestrumSheetView*>(sheet);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !view->IsAnimating(); }));
        ASSERT_TRUE(sheet->GetDocument()->OnSaveDocument(path));
    }
    AppProgram program({path});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Collection().GetWindows().size(), 3u);
    CLapContainer* laps = GetLapContainer();
    ASSERT_NE(laps, nullptr);
    ASSERT_NE(program.Frame()->GetCurrentWindow(), nullptr);
    EXPECT_EQ(dynamic_cast<CTimerWnd*>(program.Frame()->GetCurrentWindow()), nullptr) << "the calculator is current";
    EXPECT_TRUE(laps->findChildren<CLapListCtrl*>().isEmpty());
    EXPECT_EQ(laps->GetCurrentLapList(), nullptr);

    CTimerWnd* t = nullptr;
    for (CBaseWnd* w : sheet->Collection().GetWindows())
        if (w->GetTitleText() == title)
            t = dynamic_cast<CTimerWnd*>(w);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Model().GetRecords().size(), records);
    const CRect display = t->DisplayRect();
    QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(display.left + 20, display.top + 20));
    CLapListCtrl* list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = laps->GetCurrentLapList()) != nullptr; }));
    EXPECT_EQ(list->GetTimer(), t);
    EXPECT_EQ(list->GetRowCount(), int(records));
    EXPECT_EQ(laps->GetInfoList().GetTimer(), t);
}

// The history pane makes no list window at start (its tab is behind the laps
// pane's): the sheet's list keeps its rows, their count in the tab and the
// closing of their windows until the tab is first shown. Clicked, the tab
// shows them as a list shown all along does, where the Tab key reaches it.
TEST_F(StartUpLazyTest, HistoryListIsMadeWhenItsTabIsFirstShown)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CHistoryContainer* pane = GetHistoryContainer();
    ASSERT_NE(pane, nullptr);
    CKestrumTabCtrl* tabs = program.Frame()->GetListsPane()->GetTabCtrl();
    auto* tabWidget = tabs->findChild<QTabWidget*>();
    ASSERT_NE(tabWidget, nullptr);
    const int tab = tabs->GetTabIndex(pane);
    ASSERT_GE(tab, 0);
    ASSERT_NE(tab, tabWidget->currentIndex());
    CHistoryListCtrl* lazy = pane->GetCurrentList();
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(pane->findChildren<CHistoryListCtrl*>().isEmpty());
    EXPECT_EQ(tabs->GetTabLabel(tab), "History (0)");

    // Three count-ups played (a Start row each), the first closed: its row
    // keeps its place with its title in angle brackets.
    const auto fill = [&program] {
        CWimbrellTimerView* sheet = program.ActiveSheet();
        std::vector<CTimerWnd*> timers;
        for (int i = 0; i < 3; ++i)
            if (CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTUP))
                timers.push_back(t);
        if (!sheet || timers.size() != 3)
            return false;
        for (CTimerWnd* t : timers)
            t->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        sheet->CloseWindow(timers.front());
        return true;
    };
    QWidget* top = program.Frame()->window();
    const auto stop = [top](QWidget* w, bool forward) {
        return NextTabStop(top, w, forward, TabStops::ShownAndEnabled);
    };

    CWimbrellTimerView* first = program.ActiveSheet();
    ASSERT_TRUE(fill());
    QWidget* scroll = tabWidget->tabBar()->findChild<QWidget*>("ScrollRightButton");
    ASSERT_NE(scroll, nullptr);
    ASSERT_EQ(lazy->GetRowCount(), 3);
    EXPECT_FALSE(lazy->IsWindow());
    EXPECT_TRUE(lazy->GetEntry(0).m_strTitle.startsWith(QLatin1Char('<')))
        << lazy->GetEntry(0).m_strTitle.toStdString();
    EXPECT_EQ(tabs->GetTabLabel(tab), "History (3)");
    // The dates' form changed: the rows made so far follow, as shown rows do.
    program.Settings().setTwentyFourHourFormat(!program.Settings().twentyFourHourFormat());

    // The user clicks the tab.
    QTabBar* bar = tabWidget->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_TRUE(WaitFor([&] { return lazy->IsWindow() && lazy->isVisible() && lazy->height() > 40; }));
    EXPECT_EQ(lazy->GetParent(), pane);
    EXPECT_EQ(lazy->GetCurSel(), 2);
    EXPECT_EQ(tabs->GetTabLabel(tab), "History (3)");
    const QImage lazyPicture = Picture(lazy);
    // Where a list made with its sheet stands in the Tab key's order: after
    // the lists pane's tab bar (its scroll button), not last in the window.
    EXPECT_EQ(stop(scroll, true), lazy);
    EXPECT_NE(stop(lazy, true), nullptr);

    // A new sheet with the tab in front: its list, shown as its rows join it.
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != first; }));
    ASSERT_TRUE(WaitFor([&] { return pane->GetCurrentList() && pane->GetCurrentList() != lazy; }));
    CHistoryListCtrl* shown = pane->GetCurrentList();
    ASSERT_TRUE(WaitFor([&] { return shown->isVisible(); }));
    ASSERT_TRUE(fill());
    ASSERT_EQ(shown->GetRowCount(), 3);
    const QImage all = Picture(shown);
    ASSERT_EQ(lazyPicture.size(), all.size());
    EXPECT_TRUE(lazyPicture == all);
}

namespace {

// A new count-down's display as a program started with no font resolved yet
// draws it, once its highlight has faded, and how many times the program
// measured a face to narrow a font to its width on the way.
bool DrawNewCountDown(QImage* display, int* measurements)
{
    CFont::ForgetResolvedFonts();
    const int before = CFont::WidthMeasurements();
    AppProgram program;
    if (!program.Started() || !program.ShowActive() || !AddWindows(program, ID_BUTTON_ADDCOUNTDOWN, 1))
        return false;
    auto* timer = dynamic_cast<CTimerWnd*>(program.ActiveSheet()->Collection().GetWindows().back());
    if (!timer || !WaitFor([&] { return !timer->IsHighlightRunning(); }))
        return false;
    PaintCounter paints(timer);
    timer->RepaintWhole();
    if (!WaitFor([&] { return paints.paints > 0; }))
        return false;
    *display = timer->Frame().copy(timer->DisplayRect().ToQRect());
    *measurements = CFont::WidthMeasurements() - before;
    return !display->isNull();
}

} // namespace

// The stretch that narrows a digit font to its width is found in one run
// and kept for the next: a later start measures each narrowed face once, at
// the stretch it draws with, and draws the very pixels the measuring start
// drew. A kept file with wrong stretches, or damaged, is measured afresh.
TEST_F(StartUpLazyTest, NarrowedDigitFontsAreMeasuredInOneRunForTheNext)
{
    const QString kept = FontStretchMemo::FilePath();
    ASSERT_FALSE(kept.isEmpty());
    QFile::remove(kept);
    QImage measured, again;
    int measuring = 0, taking = 0;
    ASSERT_TRUE(DrawNewCountDown(&measured, &measuring));
    ASSERT_TRUE(QFile::exists(kept));
    ASSERT_TRUE(DrawNewCountDown(&again, &taking));
    EXPECT_GT(taking, 0);
    EXPECT_LT(taking, measuring);
    EXPECT_TRUE(again == measured);

    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QString wrong;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        wrong += (tab > 0 ? QStringLiteral("57") + line.mid(tab) : line) + u'\n';
    }
    static const char damaged[] = "\x01\x02kestrum font stretches 1\n\xff\xfe\t\t9999999\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"wrong stretches", wrong.toUtf8()},
                 {"damaged", QByteArray(damaged, sizeof damaged - 1)},
                 {"empty", QByteArray()}};
    for (const auto& f : files) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.name;
        file.write(f.bytes);
        file.close();
        QImage drawn;
        int measurements = 0;
        ASSERT_TRUE(DrawNewCountDown(&drawn, &measurements)) << f.name;
        EXPECT_TRUE(drawn == measured) << f.name;
        EXPECT_GT(measurements, taking) << f.name;
        // Written anew: the next start takes the stretches again.
        ASSERT_TRUE(DrawNewCountDown(&drawn, &measurements)) << f.name;
        EXPECT_EQ(measurements, taking) << f.name;
    }
}

namespace {

// Where a timer's buttons stand, whether they show, their state and tip.
std::vector<std::tuple<QString, QRect, bool, int>> ButtonsOf(const CTimerWnd* timer)
{
    std::vector<std::tuple<QString, QRect, bool, int>> buttons;
    for (const CCustomButton* b : timer->findChildren<CCustomButton*>(Qt::FindDirectChildrenOnly))
        buttons.emplace_back(b->GetWindowText(), b->geometry(), b->isVisibleTo(timer), b->GetState());
    return buttons;
}

} // namespace

// A timer read with its sheet places and shows its buttons once, for the
// state its records give (not first for a new timer's), and they stand
// where the timer's state puts them: laying the window out again moves none.
TEST_F(StartUpLazyTest, TimersReadWithTheirSheetPlaceTheirButtonsOnce)
{
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/buttons-once.kest");
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(AddWindows(program, ID_BUTTON_ADDCOUNTDOWN, 2));
        ASSERT_TRUE(AddWindows(program, ID_BUTTON_ADDCOUNTUP, 1));
        ASSERT_TRUE(AddWindows(program, ID_BUTTON_ADDALARM, 1));
        auto* playing = dynamic_cast<CTimerWnd*>(program.ActiveSheet()->Collection().GetWindows().front());
        ASSERT_NE(playing, nullptr);
        playing->Play();
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    AppProgram program;
    ASSERT_TRUE(program.Started());
    const int before = CTimerWnd::ButtonPlacements();
    ASSERT_NE(program.App().OpenDocumentFile(path), nullptr);
    const int placed = CTimerWnd::ButtonPlacements() - before;
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_EQ(sheet->Collection().GetWindows().size(), 4u);
    // Once each as read, and once more for the window the sheet makes current.
    EXPECT_LE(placed, 4 + 1);
    for (CBaseWnd* w : sheet->Collection().GetWindows()) {
        auto* timer = dynamic_cast<CTimerWnd*>(w);
        ASSERT_NE(timer, nullptr);
        const auto read = ButtonsOf(timer);
        EXPECT_EQ(read.size(), 8u);
        timer->LayoutControls(0);
        EXPECT_EQ(ButtonsOf(timer), read) << timer->GetTitleText().toStdString();
    }
}

namespace {

// A sheet of `count` count-downs saved at `path`, the second one titled `renamed`.
bool SaveCountDowns(const QString& path, int count, const QString& renamed)
{
    AppProgram program;
    if (!program.Started() || !AddWindows(program, ID_BUTTON_ADDCOUNTDOWN, count))
        return false;
    program.ActiveSheet()->Collection().GetWindows().at(1)->SetTitleText(renamed, 0);
    return program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path);
}

// A window's controls as a screen reader is told of them, in order.
std::vector<std::pair<QAccessible::Role, QString>> AccessibleChildren(CBaseWnd* window)
{
    std::vector<std::pair<QAccessible::Role, QString>> children;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    for (int i = 0; iface && i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            children.emplace_back(child->role(), child->text(QAccessible::Name));
    return children;
}

// A window's child controls in order: class and control id.
std::vector<std::pair<QString, UINT>> ChildControls(CBaseWnd* window)
{
    std::vector<std::pair<QString, UINT>> controls;
    for (QObject* child : window->children())
        if (auto* wnd = qobject_cast<CWnd*>(child))
            controls.emplace_back(QString::fromLatin1(wnd->metaObject()->className()), wnd->GetDlgCtrlID());
    return controls;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            differing += x.pixel(col, row) != y.pixel(col, row) ? 1 : 0;
    return differing;
}

} // namespace

// The tool windows of a sheet opened at the start make their title fields
// once the main window's first picture is on the screen. Until then a window
// shows its title in the field's place as its field shows it, and its title
// is read where it is shown (its list row, its name to a screen reader, the
// saved sheet); once made, each field stands first among its window's
// controls, in the keyboard's order and to a screen reader, as in a window
// added later, which makes its field at once.
TEST_F(StartUpLazyTest, TitleFieldsOfASheetOpenedAtTheStartAreMadeAfterTheFirstPicture)
{
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/late-titles.kest");
    ASSERT_TRUE(SaveCountDowns(path, 4, QStringLiteral("Buffer A")));
    const QString copy = TestSupport::ScratchDir() + QStringLiteral("/late-titles-copy.kest");
    std::vector<QString> wanted;
    {
        AppProgram program({path});
        ASSERT_TRUE(program.Started());
        CWimbrellTimerView* sheet = program.ActiveSheet();
        ASSERT_NE(sheet, nullptr);
        const std::vector<CBaseWnd*> windows = sheet->Collection().GetWindows();
        ASSERT_EQ(windows.size(), 4u);
        int late = 0;
        for (CBaseWnd* w : windows)
            late += w->IsTitleFieldMade() ? 0 : 1;
        EXPECT_EQ(late, 3) << "all but the window the sheet makes current";

        CBaseWnd* renamed = windows[1];
        ASSERT_FALSE(renamed->IsTitleFieldMade());
        EXPECT_EQ(renamed->GetTitleText(), QStringLiteral("Buffer A"));
        CWndListCtrl* list = GetListMan()->GetContainer(renamed)->GetList(renamed->ListedSheet());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetEntry(renamed->GetRowIndex()).m_strTitle, QStringLiteral("Buffer A"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(renamed)->text(QAccessible::Name), QStringLiteral("Buffer A"));
        ASSERT_TRUE(sheet->GetSheetDocument()->OnSaveDocument(copy));
        ASSERT_FALSE(renamed->IsTitleFieldMade());

        // The same picture before and after the field is made.
        const QImage shown = renamed->grab().toImage();
        ASSERT_NE(renamed->GetTitleField(), nullptr);
        EXPECT_TRUE(renamed->IsTitleFieldMade());
        EXPECT_EQ(renamed->GetTitleField()->GetWindowText(), QStringLiteral("Buffer A"));
        EXPECT_EQ(DifferingPixels(renamed->grab().toImage(), shown), 0);

        // A screen reader asking for a window's controls is given its field.
        CBaseWnd* asked = windows[2];
        ASSERT_FALSE(asked->IsTitleFieldMade());
        const auto askedChildren = AccessibleChildren(asked);
        EXPECT_TRUE(asked->IsTitleFieldMade());
        ASSERT_FALSE(askedChildren.empty());
        QAccessibleInterface* first = QAccessible::queryAccessibleInterface(asked)->child(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->object(), asked->GetTitleField());

        // The rest once the first picture is on the screen, looking as they did.
        CBaseWnd* untouched = windows[3];
        ASSERT_FALSE(untouched->IsTitleFieldMade());
        const QImage untouchedShown = untouched->grab().toImage();
        ASSERT_TRUE(program.ShowActive());
        ASSERT_TRUE(WaitFor([&] {
            return std::all_of(windows.begin(), windows.end(), [](CBaseWnd* w) { return w->IsTitleFieldMade(); });
        }));
        EXPECT_EQ(DifferingPixels(untouched->grab().toImage(), untouchedShown), 0);
        CTimerWnd* added = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_NE(added, nullptr);
        ASSERT_TRUE(added->IsTitleFieldMade());
        for (CBaseWnd* w : windows) {
            SCOPED_TRACE(w->GetTitleText().toStdString());
            EXPECT_EQ(ChildControls(w), ChildControls(added));
            EXPECT_EQ(AccessibleChildren(w), AccessibleChildren(added));
            EXPECT_EQ(w->FocusOrder().MoveFocus(true, false), static_cast<QWidget*>(w->GetTitleField()));
        }

        for (CBaseWnd* w : windows)
            wanted.push_back(w->GetTitleText());
    }
    // The sheet saved before any field was made holds the titles.
    AppProgram reopened({copy});
    ASSERT_TRUE(reopened.Started());
    std::vector<QString> titles;
    for (CBaseWnd* w : reopened.ActiveSheet()->Collection().GetWindows())
        titles.push_back(w->GetTitleText());
    EXPECT_EQ(titles, wanted);
}

// Count-downs of a sheet opened at the start that show the same texts over
// the same background share the frame composed for the first of them; one
// showing other texts composes its own, and so does one composed after the
// frame it would share was drawn on. Each frame is what composing the window
// afresh gives.
TEST_F(StartUpLazyTest, LikeCountDownsShareTheFrameComposedForTheFirstPicture)
{
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/alike.kest");
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(AddWindows(program, ID_BUTTON_ADDCOUNTDOWN, 4)); // all in sight
        auto* odd = dynamic_cast<CTimerWnd*>(program.ActiveSheet()->Collection().GetWindows().at(2));
        ASSERT_NE(odd, nullptr);
        SetSteps(odd->Model(), {MakeStep(QStringLiteral("Incubate"), 90)});
        ASSERT_TRUE(program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    }
    AppProgram program({path});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    std::vector<CTimerWnd*> windows;
    for (CBaseWnd* w : program.ActiveSheet()->Collection().GetWindows())
        windows.push_back(dynamic_cast<CTimerWnd*>(w));
    ASSERT_EQ(windows.size(), 4u);
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(windows.begin(), windows.end(), [](CTimerWnd* t) {
            return t && !t->visibleRegion().isEmpty() && !t->FrameImage().isNull() && !t->IsHighlightRunning();
        });
    }));
    TestSupport::RunEventsFor(200);
    CTimerWnd* odd = windows[2];
    std::vector<CTimerWnd*> alike;
    for (CTimerWnd* t : windows)
        if (t != odd && !t->IsCurrent())
            alike.push_back(t);
    ASSERT_GE(alike.size(), 2u);
    const auto shows = [](CTimerWnd* t, const QString& text) {
        const auto& texts = t->PaintedDisplayTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const CTimerWnd::DisplayText& d) { return d.text == text; });
    };
    ASSERT_NE(odd->Model().Text(0), alike[0]->Model().Text(0));
    for (CTimerWnd* t : alike) {
        EXPECT_EQ(t->FrameImage().constBits(), alike[0]->FrameImage().constBits())
            << "a like window's frame of its own";
        EXPECT_TRUE(shows(t, t->Model().Text(0)));
    }
    EXPECT_NE(odd->FrameImage().constBits(), alike[0]->FrameImage().constBits());
    EXPECT_TRUE(shows(odd, odd->Model().Text(0)));

    // Composed afresh (the whole window asked to paint), each frame stays.
    for (CTimerWnd* t : windows) {
        SCOPED_TRACE(t->GetTitleText().toStdString());
        const QImage shared = t->FrameImage().copy();
        const qint64 composed = t->FrameImage().cacheKey();
        t->RepaintWhole();
        ASSERT_TRUE(WaitFor([&] { return t->FrameImage().cacheKey() != composed; }));
        EXPECT_EQ(DifferingPixels(t->FrameImage(), shared), 0);
    }

    // A frame drawn on after it was composed is shared no more.
    CTimerWnd *first = alike[0], *second = alike[1];
    const QImage want = second->FrameImage().copy();
    first->ComposeFrame(nullptr);
    const_cast<QImage&>(first->FrameImage()).setPixel(2, 2, qRgb(255, 0, 255));
    second->ComposeFrame(nullptr);
    EXPECT_EQ(DifferingPixels(second->FrameImage(), want), 0);
}

// A click into a window's title before its field is made (the pointer came
// there without moving first) puts the caret where it was clicked in the
// field made for it, as a click into a field does: typing goes on at the end
// of the title.
TEST_F(StartUpLazyTest, ClickIntoATitleBeforeItsFieldIsMadeTypesIntoIt)
{
    const QString path = TestSupport::ScratchDir() + QStringLiteral("/late-title-click.kest");
    ASSERT_TRUE(SaveCountDowns(path, 3, QStringLiteral("Buffer A")));
    AppProgram program({path});
    ASSERT_TRUE(program.Started());
    CBaseWnd* renamed = program.ActiveSheet()->Collection().GetWindows().at(1);
    program.Frame()->ShowWindow(SW_SHOW);
    ASSERT_FALSE(renamed->IsTitleFieldMade());
    // The title's place: after the expand button, up to the close button.
    const QPoint end(renamed->width() - 69 - 3, 20);
    QTest::mouseClick(renamed, Qt::LeftButton, {}, end);
    ASSERT_TRUE(renamed->IsTitleFieldMade());
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == renamed->GetTitleField()->GetLineEdit(); }));
    EXPECT_TRUE(renamed->IsCurrent());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    EXPECT_EQ(renamed->GetTitleText(), QStringLiteral("Buffer A!"));
}
