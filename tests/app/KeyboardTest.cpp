// The program without a mouse: the ribbon's key tips (Alt or F10, then the
// tips' keys, Escape back), Tab through the sheet's windows and the panes,
// and the focus mark of the program's own controls.
#include "alerts/TimerNotifyWnd.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumLink.h"
#include "controls/KestrumListCtrl.h"
#include "controls/StandardButton.h"
#include "controls/ListContainer.h"
#include "controls/ListMan.h"
#include "controls/RichEditCtrl.h"
#include "controls/WndListCtrl.h"
#include "platform/framework/FocusMark.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "shell/KestrumPane.h"
#include "shell/CommandIds.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "core/TimerModel.h"
#include "timers/AdvCounterWnd.h"
#include "timers/CountDownPanels.h"
#include "timers/LapContainer.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QScopeGuard>
#include <QUrl>
#include <QTabBar>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>
#include <cmath>
#include <map>
#include <algorithm>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<AppProgram>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->ShowActive());
        Frame()->resize(1280, 900); // wide enough for every panel of the ribbon
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ribbon()->width() == 1280; }, 5000));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
    }
    CMainFrame* Frame() const { return m_program->Frame(); }
    CRibbonBar* Ribbon() const { return Frame()->GetRibbonBar(); }
    size_t SheetWindows() const { return m_program->ActiveSheet()->Collection().GetWindows().size(); }

    // Keys go to the widget that has the focus (or the popup that holds the keyboard).
    static QWidget* KeyReceiver()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget();
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* to = KeyReceiver();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key, mods);
        TestSupport::DeliverPosted();
    }
    // Alt pressed and released with no other key between.
    static void Alt() { Key(Qt::Key_Alt); }
    static void Type(const QString& keys)
    {
        for (QChar c : keys)
            Key(static_cast<Qt::Key>(c.toUpper().unicode()));
    }

    // What a failure names: the control's class, its name or its text.
    static std::string Describe(const QWidget* w)
    {
        if (!w)
            return "no control";
        QString name = w->objectName();
        if (auto* wnd = dynamic_cast<const CWnd*>(w); wnd && name.isEmpty())
            name = wnd->GetWindowText();
        return (QString::fromLatin1(w->metaObject()->className()) + " '" + name + "'").toStdString();
    }
    // A key that moves the focus: it lands on another control of the main
    // window that shows on screen, and the picture there changes (the
    // control is drawn as focused). Returns the control.
    QWidget* MoveFocusBy(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* from = QApplication::focusWidget();
        const QImage before = Frame()->grab().toImage();
        Key(key, mods);
        QWidget* to = QApplication::focusWidget();
        EXPECT_NE(to, from) << "the focus stayed on " << Describe(from);
        if (!to || to == from)
            return to;
        EXPECT_EQ(to->window(), Frame()) << Describe(to);
        // The part of it that its parents let show.
        QRect shown(to->mapTo(Frame(), QPoint(0, 0)), to->size());
        for (QWidget* p = to->parentWidget(); p && p != Frame(); p = p->parentWidget())
            shown &= QRect(p->mapTo(Frame(), QPoint(0, 0)), p->size());
        EXPECT_TRUE(to->isVisible() && !shown.isEmpty()) << Describe(to) << " does not show";
        const QRect around = shown.adjusted(-3, -3, 3, 3) & Frame()->rect();
        EXPECT_TRUE(TestSupport::WaitFor(
            [&] { return Frame()->grab().toImage().copy(around) != before.copy(around); }, 3000))
            << Describe(to) << " took the focus and shows nothing of it";
        return to;
    }
    // New windows slide to their places: the keys go on once they stand.
    void Settle()
    {
        auto* sheet = dynamic_cast<CKestrumSheetView*>(m_program->ActiveSheet());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return !sheet->IsAnimating(); }));
        TestSupport::DeliverPosted();
    }
    // Which of `areas` holds `w` (-1 for none).
    static int AreaOf(const std::vector<QWidget*>& areas, const QWidget* w)
    {
        for (size_t i = 0; i < areas.size(); ++i)
            if (w && (areas[i] == w || areas[i]->isAncestorOf(w)))
                return static_cast<int>(i);
        return -1;
    }
    static bool Holds(const QWidget* outer, const QWidget* inner)
    {
        return outer && inner && (outer == inner || outer->isAncestorOf(inner));
    }
    // In F6's order: the sheet, the settings pane, the lists pane, the ribbon.
    std::vector<QWidget*> Areas() const
    {
        return {m_program->ActiveSheet(), Frame()->GetSettingsPane(), Frame()->GetListsPane(), Ribbon()};
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-keyboard")};
    UiHooks hooks;
    std::unique_ptr<AppProgram> m_program;
};

} // namespace

// Alt shows the top row's tips; a category's tip opens it and shows its
// elements' tips; a tip there runs its command, the tips close and the
// focus goes back where it was.
TEST_F(KeyboardTest, AltThenTipsRunARibbonCommand)
{
    EXPECT_TRUE(Ribbon()->ShownKeyTips().isEmpty());

    Alt();
    const QStringList top = Ribbon()->ShownKeyTips();
    for (const char* tip : {"F", "1", "2", "3", "4", "T", "C", "U", "K", "S", "A"})
        EXPECT_TRUE(top.contains(tip)) << tip << " in " << top.join(' ').toStdString();
    EXPECT_EQ(top.size(), 11);
    EXPECT_TRUE(Ribbon()->isAncestorOf(QApplication::focusWidget()) || Ribbon()->hasFocus());

    Type("T");
    const QStringList timers = Ribbon()->ShownKeyTips();
    EXPECT_EQ(Ribbon()->GetActiveCategory(), 0);
    for (const char* tip : {"1", "2", "3", "D"})
        EXPECT_TRUE(timers.contains(tip)) << tip << " in " << timers.join(' ').toStdString();
    EXPECT_EQ(QStringList(timers).removeDuplicates(), 0) << "every tip of a level is different";

    const size_t windows = SheetWindows();
    Type("3"); // Count Down
    EXPECT_EQ(SheetWindows(), windows + 1);
    auto* added = dynamic_cast<CTimerWnd*>(m_program->ActiveSheet()->Collection().GetWindows().back());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetWndKind(), 2);
    EXPECT_TRUE(Ribbon()->ShownKeyTips().isEmpty());
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    EXPECT_FALSE(Ribbon()->hasFocus());
    // The new window keeps the focus the command gave it, as after a click
    // on the button: its own keys work at once.
    Key(Qt::Key_P);
    EXPECT_EQ(added->Model().GetState(), TIMER_PLAYING);
    Key(Qt::Key_P);

    // With a timer current (it takes P itself), P is still the tip's: Play.
    Frame()->SetCurrentWindow(added);
    ASSERT_NE(added->Model().GetState(), TIMER_PLAYING);
    Alt();
    Type("T");
    ASSERT_TRUE(Ribbon()->ShownKeyTips().contains("P"));
    Type("P");
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    EXPECT_EQ(added->Model().GetState(), TIMER_PLAYING);
}

// Escape steps back a level at a time; a second Alt, or a key that is no
// tip's, leaves as well; keys of no tip are swallowed.
TEST_F(KeyboardTest, EscapeStepsBackAndLeaves)
{
    QWidget* before = QApplication::focusWidget();
    Alt();
    const QStringList top = Ribbon()->ShownKeyTips();
    Type("K");
    EXPECT_EQ(Ribbon()->GetActiveCategory(), 3);
    const QStringList settings = Ribbon()->ShownKeyTips();
    EXPECT_TRUE(settings.contains("S") && settings.contains("B") && settings.contains("H"));

    const size_t windows = SheetWindows();
    Type("Q"); // no such tip
    EXPECT_EQ(Ribbon()->ShownKeyTips(), settings);
    EXPECT_EQ(SheetWindows(), windows);

    Key(Qt::Key_Escape);
    EXPECT_EQ(Ribbon()->ShownKeyTips(), top);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    EXPECT_EQ(QApplication::focusWidget(), before);

    Alt();
    EXPECT_TRUE(Ribbon()->KeyTipsShown());
    Alt();
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    EXPECT_EQ(QApplication::focusWidget(), before);

    // Alt held with another key (a shortcut) shows nothing.
    QWidget* to = KeyReceiver();
    QTest::keyPress(to, Qt::Key_Alt);
    QTest::keyClick(to, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(to, Qt::Key_Alt);
    TestSupport::DeliverPosted();
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
}

// F10 shows the tips as Alt does; F opens the application menu with its own
// tips, Escape closes it and shows the top row again. A check box's tip
// sends its command, an edit's tip gives the edit the focus.
TEST_F(KeyboardTest, F10AppMenuCheckBoxAndEdit)
{
    Key(Qt::Key_F10);
    EXPECT_TRUE(Ribbon()->KeyTipsShown());
    Type("F");
    ASSERT_NE(Ribbon()->ApplicationMenu(), nullptr);
    EXPECT_TRUE(Ribbon()->ApplicationMenu()->isVisible());
    const QStringList menu = Ribbon()->ShownKeyTips();
    for (const char* tip : {"N", "O", "S", "A", "P", "W", "C", "X"})
        EXPECT_TRUE(menu.contains(tip)) << tip << " in " << menu.join(' ').toStdString();
    Key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Ribbon()->ApplicationMenu(); }, 5000));
    EXPECT_TRUE(Ribbon()->ShownKeyTips().contains("F"));

    // Kestrum Settings, Status Bar.
    const bool statusShown = Ribbon()->FindByID(ID_VIEW_STATUS_BAR)->IsChecked();
    Type("KB");
    EXPECT_NE(Ribbon()->FindByID(ID_VIEW_STATUS_BAR)->IsChecked(), statusShown);
    EXPECT_FALSE(Ribbon()->KeyTipsShown());

    // Calculators, Significant Digits: the edit takes the focus.
    Key(Qt::Key_F10);
    Type("CG");
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    auto* edit = qobject_cast<QLineEdit*>(Ribbon()->FindByID(ID_SPIN_SIGDIGITS)->Control());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hasFocus());
}

// The File menu's Print drop-down opens by its tip with the File menu still
// up, its first command active, and its commands run by their letters. The
// arrows move in the File menu as in any menu: Down and Up go through the
// commands and round, Right drops Print's menu down and Escape folds it back
// onto Print, Enter runs the item; Escape closes the menu and the focus goes
// back where it was.
TEST_F(KeyboardTest, FileMenuPrintDropDownAndArrowsByKeys)
{
    QWidget* before = QApplication::focusWidget();
    auto item = [&](unsigned id) {
        QWidget* menu = Ribbon()->ApplicationMenu();
        return menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(id)) : nullptr;
    };
    // Acts in the drop-down from inside its own loop, once it is up.
    struct DropDown {
        bool fileMenuUp = false;
        QString active;
        QStringList commands;
    };
    auto whenDroppedDown = [&](DropDown* seen, Qt::Key key) {
        auto* poll = new QTimer(Frame());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, seen, key] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || !menu->activeAction())
                return;
            poll->deleteLater();
            poll->stop();
            seen->fileMenuUp = Ribbon()->ApplicationMenu() && Ribbon()->ApplicationMenu()->isVisible();
            seen->active = menu->activeAction()->text();
            for (QAction* a : menu->actions())
                if (a->isEnabled()) // not its caption
                    seen->commands << a->text();
            QTest::keyClick(menu, key);
        });
        poll->start(10);
    };

    Key(Qt::Key_F10);
    Type("F");
    ASSERT_NE(Ribbon()->ApplicationMenu(), nullptr);
    DropDown byTip;
    whenDroppedDown(&byTip, Qt::Key_V);
    Type("W");
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !byTip.active.isEmpty(); }));
    EXPECT_TRUE(byTip.fileMenuUp);
    EXPECT_EQ(byTip.commands, QStringList({"&Quick Print", "Print Pre&view", "Print Set&up"}));
    EXPECT_EQ(byTip.active, "&Quick Print");
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Frame()->GetPreview() != nullptr; })) << "V ran no Print Preview";
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !Ribbon()->ApplicationMenu(); }));
    TestSupport::DeliverPosted();
    EXPECT_TRUE(Frame()->GetPreview()->isAncestorOf(QApplication::focusWidget()) ||
                Frame()->GetPreview()->hasFocus())
        << "the preview keeps the focus it took: " << Describe(QApplication::focusWidget());
    Frame()->EndPreview();
    TestSupport::DeliverPosted();
    before = QApplication::focusWidget();

    // Arrows.
    Key(Qt::Key_F10);
    Type("F");
    QPointer<QWidget> menu = Ribbon()->ApplicationMenu();
    ASSERT_TRUE(menu);
    const std::pair<Qt::Key, unsigned> steps[] = {
        {Qt::Key_Down, ID_FILE_NEW}, {Qt::Key_Down, ID_FILE_OPEN}, {Qt::Key_Up, ID_FILE_NEW},
        {Qt::Key_Up, ID_APP_EXIT},   {Qt::Key_Up, ID_FILE_CLOSE},  {Qt::Key_Up, ID_FILE_PRINT},
    };
    for (const auto& [key, id] : steps) {
        Key(key);
        ASSERT_TRUE(menu && menu->isVisible()) << "an arrow closed the menu";
        EXPECT_FALSE(Ribbon()->KeyTipsShown());
        ASSERT_NE(item(id), nullptr);
        EXPECT_TRUE(item(id)->hasFocus()) << id << ": " << Describe(QApplication::focusWidget());
    }
    DropDown byArrow;
    whenDroppedDown(&byArrow, Qt::Key_Escape);
    Key(Qt::Key_Right);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !byArrow.active.isEmpty(); }));
    EXPECT_TRUE(byArrow.fileMenuUp);
    EXPECT_EQ(byArrow.active, "&Quick Print");
    TestSupport::DeliverPosted();
    ASSERT_TRUE(menu && menu->isVisible()) << "Escape in the drop-down closed the File menu";
    EXPECT_TRUE(item(ID_FILE_PRINT)->hasFocus()) << Describe(QApplication::focusWidget());
    Key(Qt::Key_Up);
    EXPECT_TRUE(item(ID_FILE_SAVE_AS)->hasFocus());
    Key(Qt::Key_Escape);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !menu; }));
    EXPECT_EQ(QApplication::focusWidget(), before) << Describe(QApplication::focusWidget());

    // Enter runs the item with the focus: Print opens the preview.
    Key(Qt::Key_F10);
    Type("F");
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Down);
    ASSERT_NE(item(ID_FILE_PRINT), nullptr);
    ASSERT_TRUE(item(ID_FILE_PRINT)->hasFocus());
    Key(Qt::Key_Return);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Frame()->GetPreview() != nullptr; }));
}

// While the print preview is up its toolbar is in the Tab round after the
// pages, each button drawn as focused; Space and Enter press it. F6 goes on
// to the print pane and the ribbon and comes back to the same button.
TEST_F(KeyboardTest, PrintPreviewToolbarInTheTabAndF6Round)
{
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    QPointer<CPreviewView> preview = Frame()->GetPreview();
    ASSERT_TRUE(preview);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(preview->hasFocus()) << Describe(QApplication::focusWidget());
    auto button = [&](unsigned id) -> QWidget* {
        return preview->findChild<QToolButton*>(QStringLiteral("PreviewButton%1").arg(id));
    };
    // One page: Previous, Next and Two Pages are off, and so out of the round.
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), button(AFX_ID_PREVIEW_PRINT));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), button(AFX_ID_PREVIEW_ZOOMIN));
    Key(Qt::Key_Space);
    EXPECT_EQ(preview->GetZoom(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(preview->GetZoom(), 2);
    // Zoom In is off now: the focus went on to Zoom Out.
    EXPECT_EQ(QApplication::focusWidget(), button(AFX_ID_PREVIEW_ZOOMOUT));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), button(AFX_ID_PREVIEW_CLOSE));
    QWidget* past = MoveFocusBy(Qt::Key_Tab);
    EXPECT_TRUE(Holds(Frame()->GetPrintPane(), past)) << Describe(past);
    // Shift+Tab comes back through the toolbar to the pages.
    button(AFX_ID_PREVIEW_CLOSE)->setFocus();
    EXPECT_EQ(MoveFocusBy(Qt::Key_Backtab, Qt::ShiftModifier), button(AFX_ID_PREVIEW_ZOOMOUT));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Backtab, Qt::ShiftModifier), button(AFX_ID_PREVIEW_PRINT));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Backtab, Qt::ShiftModifier), preview);
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), button(AFX_ID_PREVIEW_PRINT));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), button(AFX_ID_PREVIEW_ZOOMOUT));

    // F6: the print pane, the ribbon, back on Zoom Out.
    std::vector<QWidget*> areas;
    for (int press = 0; press < 4 && !Holds(preview, areas.empty() ? nullptr : areas.back()); ++press)
        areas.push_back(MoveFocusBy(Qt::Key_F6));
    ASSERT_EQ(areas.size(), 3u) << Describe(areas[0]) << ", " << Describe(areas[1]);
    EXPECT_TRUE(Holds(Frame()->GetPrintPane(), areas[0])) << Describe(areas[0]);
    EXPECT_TRUE(Holds(Ribbon(), areas[1])) << Describe(areas[1]);
    EXPECT_EQ(areas[2], button(AFX_ID_PREVIEW_ZOOMOUT));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !Frame()->GetPreview(); })) << "Enter on Close Preview";
}

namespace {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double Contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour in the middle by lightness of the pixels of `image` in `area`.
QColor MiddleColour(const QImage& image, const QRect& area)
{
    std::vector<QColor> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            pixels.push_back(image.pixelColor(x, y));
    std::nth_element(pixels.begin(), pixels.begin() + long(pixels.size() / 2), pixels.end(),
                     [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    return pixels[pixels.size() / 2];
}

} // namespace

// The focus ring stands out from what is beside it all over the ribbon: on
// the dark tab row (File, the quick-access bar, the category tabs, Style and
// help) as on the light panels, each side by at least the 3 to 1 that a mark
// needs to be seen.
TEST_F(KeyboardTest, FocusRingStandsOutOnTheTabRowAsOnThePanels)
{
    auto* mark = Frame()->findChild<CFocusMark*>();
    ASSERT_NE(mark, nullptr);
    for (int press = 0; press < 5 && AreaOf(Areas(), QApplication::focusWidget()) != 3; ++press)
        MoveFocusBy(Qt::Key_F6);
    ASSERT_EQ(AreaOf(Areas(), QApplication::focusWidget()), 3);
    std::map<std::string, double> contrast; // by kind of control
    for (int press = 0; press < 120 && contrast.size() < 5; ++press) {
        QWidget* w = QApplication::focusWidget();
        std::string kind = "a panel's control";
        if (w->objectName() == "RibbonAppButton")
            kind = "File";
        else if (w->objectName() == "RibbonQuickAccess")
            kind = "the quick-access bar";
        else if (w->objectName() == "RibbonCategoryTab")
            kind = "a category tab";
        else if (w->objectName() == "RibbonTabRowElement")
            kind = "Style or help";
        if (!contrast.count(kind) && Ribbon()->isAncestorOf(w)) {
            ASSERT_TRUE(TestSupport::WaitFor([&] { return mark->MarkedWidget() == w; })) << Describe(w);
            const QImage shot = Frame()->grab().toImage();
            QRect control(w->mapTo(Frame(), QPoint(0, 0)), w->size());
            for (QWidget* p = w->parentWidget(); p && p != Frame(); p = p->parentWidget())
                control &= QRect(p->mapTo(Frame(), QPoint(0, 0)), p->size());
            // Each side of the ring (less its corners) against the pixels
            // just outside it, where the window goes on there.
            const int k = CFocusMark::kWidth;
            const QRect sides[] = {
                QRect(control.left(), control.top() - k, control.width(), k),
                QRect(control.left(), control.bottom() + 1, control.width(), k),
                QRect(control.left() - k, control.top(), k, control.height()),
                QRect(control.right() + 1, control.top(), k, control.height()),
            };
            const QPoint outwards[] = {QPoint(0, -k - 1), QPoint(0, k + 1), QPoint(-k - 1, 0), QPoint(k + 1, 0)};
            double least = 21;
            for (int side = 0; side < 4; ++side) {
                const QRect beside = sides[side].translated(outwards[side]);
                if (!shot.rect().contains(sides[side]) || !shot.rect().contains(beside))
                    continue;
                const QColor ring = MiddleColour(shot, sides[side]), around = MiddleColour(shot, beside);
                least = std::min(least, Contrast(ring, around));
                EXPECT_GE(Contrast(ring, around), 3.0) << kind << ", side " << side << ": ring "
                                                        << ring.name().toStdString() << " beside "
                                                        << around.name().toStdString() << ", " << Describe(w);
            }
            contrast[kind] = least;
        }
        Key(Qt::Key_Tab);
    }
    EXPECT_EQ(contrast.size(), 5u) << "Tab missed a kind of control of the ribbon";
}

// Tab past a tool window's last control goes on to the next window of the
// sheet, past the last window to the panes; Shift+Tab comes back.
TEST_F(KeyboardTest, TabGoesOnToTheNextWindowAndThePanes)
{
    CTimerWnd* first = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* second = m_program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_TRUE(first && second);
    TestSupport::DeliverPosted();
    first->Activate(1);
    QWidget* start = QApplication::focusWidget();
    ASSERT_TRUE(first->isAncestorOf(start));
    auto inside = [](const QWidget* w) {
        const QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    };
    auto inPane = [&] {
        for (CDockablePane* p : Frame()->GetPanes())
            if (inside(p)) return true;
        return false;
    };
    int presses = 0;
    while (!inside(second) && presses < 40) {
        Key(Qt::Key_Tab);
        ++presses;
    }
    ASSERT_TRUE(inside(second)) << "Tab never left the first window";
    while (!inPane() && presses < 80) {
        Key(Qt::Key_Tab);
        ++presses;
    }
    EXPECT_TRUE(inPane()) << "Tab never reached a pane";
    // Back from the second window's first control to the first window.
    second->Activate(1);
    presses = 0;
    while (!inside(first) && presses < 40) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        ++presses;
    }
    EXPECT_TRUE(inside(first));
}

// Tab goes through a counter's fields in the order they stand: expanded the
// count first, then the decrease and increase steps, the frequency and the
// title; compact, left to right along the row: decrease step, count,
// increase step, frequency, title. Shift+Tab walks back.
TEST_F(KeyboardTest, TabFollowsTheCounterFields)
{
    auto* counter = dynamic_cast<CAdvCounterWnd*>(m_program->AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(counter, nullptr);
    TestSupport::DeliverPosted();
    enum : int { kIncrease = 1, kDecrease = 2, kCount = 3, kFrequency = 6, kTitle = -1 };
    auto field = [&](int id) -> QWidget* {
        return id == kTitle ? static_cast<QWidget*>(counter->GetTitleField()) : counter->GetDlgItem(id);
    };
    // The field that holds the focus, kTitle for the title, 0 for none of them.
    auto focused = [&]() -> int {
        const QWidget* f = QApplication::focusWidget();
        for (int id : {kIncrease, kDecrease, kCount, kFrequency, kTitle})
            if (f && (f == field(id) || field(id)->isAncestorOf(f)))
                return id;
        return 0;
    };
    auto walk = [&](int from, Qt::Key key, int presses) {
        QWidget* start = field(from);
        auto* edit = start->findChild<QLineEdit*>();
        QTest::mouseClick(edit ? static_cast<QWidget*>(edit) : start, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == from; }, 5000));
        std::vector<int> order;
        for (int i = 0; i < presses; ++i) {
            Key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            order.push_back(focused());
        }
        return order;
    };

    ASSERT_TRUE(counter->FrequencyFieldShown());
    ASSERT_EQ(counter->GetExpandState(), EXPAND_COMPACT);
    EXPECT_EQ(walk(kDecrease, Qt::Key_Tab, 4), (std::vector<int>{kCount, kIncrease, kFrequency, kTitle}));

    counter->SendMessage(WM_COMMAND, ID_EXPAND_CONTRACT, 0);
    ASSERT_EQ(counter->GetExpandState(), EXPAND_FULL);
    EXPECT_EQ(walk(kCount, Qt::Key_Tab, 4), (std::vector<int>{kDecrease, kIncrease, kFrequency, kTitle}));
    EXPECT_EQ(walk(kTitle, Qt::Key_Backtab, 4), (std::vector<int>{kFrequency, kIncrease, kDecrease, kCount}));
}

// From start-up, Tab goes once round every control of the main window: the
// ribbon's, each tool window's in its own focus order, the panes'; every
// press lands on a control that shows and is drawn as focused. Shift+Tab
// walks the same round backwards.
TEST_F(KeyboardTest, TabGoesRoundEveryControlWithTheFocusAlwaysShown)
{
    Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDMOLARITY, 0);
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    Settle();
    std::vector<QWidget*> round;
    for (int press = 0; press < 400; ++press) {
        QWidget* to = MoveFocusBy(Qt::Key_Tab);
        ASSERT_NE(to, nullptr) << "after " << Describe(round.empty() ? nullptr : round.back());
        if (std::find(round.begin(), round.end(), to) != round.end())
            break;
        round.push_back(to);
    }
    ASSERT_LT(round.size(), 400u);
    const std::vector<QWidget*> areas = Areas();
    for (size_t a = 0; a < areas.size(); ++a)
        EXPECT_TRUE(std::any_of(round.begin(), round.end(), [&](QWidget* w) { return AreaOf(areas, w) == int(a); }))
            << "Tab never reached " << Describe(areas[a]);
    // In the lists pane Tab reaches the shown lists, not only the tab bar.
    EXPECT_TRUE(std::any_of(round.begin(), round.end(), [&](QWidget* w) {
        return qobject_cast<CKestrumListCtrl*>(w) && Frame()->GetListsPane()->isAncestorOf(w);
    })) << "Tab never reached a list of the lists pane";
    // Inside a tool window each Tab gave the next control of its focus
    // order, from its first control (the title) to its last.
    const auto& windows = m_program->ActiveSheet()->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 2u);
    const auto field = [](QWidget* c) {
        while (c && c->focusProxy())
            c = c->focusProxy();
        return c;
    };
    for (CBaseWnd* wnd : windows) {
        std::vector<QWidget*> inWindow;
        for (QWidget* w : round)
            if (wnd->isAncestorOf(w))
                inWindow.push_back(w);
        ASSERT_FALSE(inWindow.empty()) << wnd->GetTitleText().toStdString();
        const auto first = std::find(round.begin(), round.end(), inWindow.front());
        EXPECT_TRUE(std::equal(inWindow.begin(), inWindow.end(), first)) << "the window's controls one after another";
        const auto outside = std::find_if(round.begin(), round.end(), [&](QWidget* w) { return !wnd->isAncestorOf(w); });
        ASSERT_NE(outside, round.end());
        (*outside)->setFocus();
        EXPECT_EQ(field(wnd->FocusOrder().MoveFocus(true, false)), inWindow.front()) << "entered past its first control";
        for (size_t i = 0; i + 1 < inWindow.size(); ++i) {
            inWindow[i]->setFocus();
            EXPECT_EQ(field(wnd->FocusOrder().MoveFocus(true, false)), inWindow[i + 1]) << Describe(inWindow[i]);
        }
        inWindow.back()->setFocus();
        EXPECT_TRUE(wnd->FocusOrder().AtEnd(true)) << Describe(inWindow.back()) << " is not the last";
    }
    round.back()->setFocus();
    TestSupport::DeliverPosted();

    // Backwards: each Shift+Tab gives the control before.
    for (size_t i = round.size() - 1; i > round.size() - 12 && i > 0; --i) {
        ASSERT_EQ(QApplication::focusWidget(), round[i]);
        EXPECT_EQ(MoveFocusBy(Qt::Key_Backtab, Qt::ShiftModifier), round[i - 1]);
    }
}

// F6 goes from the sheet to the settings pane, the lists pane, the ribbon
// and round again, each time onto a control drawn as focused, and back to
// where the focus was in that area; Shift+F6 goes the other way.
TEST_F(KeyboardTest, F6GoesRoundTheAreasWithAVisibleMark)
{
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    Settle();
    const std::vector<QWidget*> areas = Areas();
    int area = AreaOf(areas, QApplication::focusWidget());
    for (int press = 0; press < 5; ++press) {
        QWidget* to = MoveFocusBy(Qt::Key_F6);
        const int now = AreaOf(areas, to);
        if (area >= 0) {
            EXPECT_EQ(now, (area + 1) % 4) << "F6 from " << Describe(areas[area]) << " reached " << Describe(to);
        }
        area = now;
    }
    QWidget* before = MoveFocusBy(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(AreaOf(areas, before), (area + 3) % 4);

    // In the sheet, a Tab further on; four F6 later the focus is back there.
    while (AreaOf(areas, QApplication::focusWidget()) != 0)
        MoveFocusBy(Qt::Key_F6);
    QWidget* inSheet = MoveFocusBy(Qt::Key_Tab);
    ASSERT_EQ(AreaOf(areas, inSheet), 0);
    for (int press = 0; press < 4; ++press)
        MoveFocusBy(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), inSheet);
}

// Ctrl+Tab and Ctrl+F6 bring the next sheet forward, Ctrl+Shift+Tab the one
// before, with the focus on a control of the sheet shown.
TEST_F(KeyboardTest, CtrlTabAndCtrlF6GoFromSheetToSheet)
{
    CWimbrellTimerView* first = m_program->ActiveSheet();
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    Settle();
    Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    TestSupport::DeliverPosted();
    CWimbrellTimerView* second = m_program->ActiveSheet();
    ASSERT_NE(second, first);
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    Settle();

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        CWimbrellTimerView* shown;
    } presses[] = {
        {Qt::Key_Tab, Qt::ControlModifier, first},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, second},
        {Qt::Key_F6, Qt::ControlModifier, first},
    };
    for (const auto& p : presses) {
        QWidget* to = MoveFocusBy(p.key, p.mods);
        EXPECT_EQ(m_program->ActiveSheet(), p.shown);
        EXPECT_TRUE(to && p.shown->isAncestorOf(to)) << Describe(to);
    }
}

// A keyboard user reaches the rows of the lists pane: F6 to the pane, the
// arrows along its tab bar to a tab, Tab into the tab's list; there the
// arrows move from row to row, each drawn as current, the focus marked on
// the list. Tab goes on from the list.
TEST_F(KeyboardTest, ArrowsWalkTheRowsOfTheListsPane)
{
    std::vector<CTimerWnd*> timers;
    for (int i = 0; i < 3; ++i)
        timers.push_back(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN));
    ASSERT_TRUE(timers.back());
    Settle();
    const std::vector<QWidget*> areas = Areas();
    for (int press = 0; press < 4 && AreaOf(areas, QApplication::focusWidget()) != 2; ++press)
        MoveFocusBy(Qt::Key_F6);
    auto* bar = qobject_cast<QTabBar*>(QApplication::focusWidget());
    ASSERT_NE(bar, nullptr) << "F6 gave the lists pane " << Describe(QApplication::focusWidget());
    CListContainer* container = GetListMan()->GetContainer(timers.back());
    CKestrumTabCtrl* tabs = Frame()->GetListsPane()->GetTabCtrl();
    const int wanted = tabs->GetTabIndex(container);
    for (int press = 0; press < tabs->GetTabCount() && tabs->GetActiveTab() != wanted; ++press)
        Key(tabs->GetActiveTab() < wanted ? Qt::Key_Right : Qt::Key_Left);
    ASSERT_EQ(tabs->GetActiveTab(), wanted);

    CWndListCtrl* list = container->GetList(timers.back()->ListedSheet());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 3);
    ASSERT_EQ(MoveFocusBy(Qt::Key_Tab), list);
    auto* mark = Frame()->findChild<CFocusMark*>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return mark->MarkedWidget() == list; }));

    // The row of the current window (the last added) is current; Up, Up,
    // Down make rows 1, 0, 1 current, each repainted as it changes.
    ASSERT_EQ(list->GetCurSel(), 2);
    const int rows[] = {1, 0, 1};
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const int before = list->GetCurSel();
        const QImage picture = list->grab().toImage();
        Key(keys[i]);
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->GetCurSel(), rows[i]);
        const QRect row = list->RowArea(rows[i]).ToQRect();
        ASSERT_FALSE(row.isEmpty());
        EXPECT_TRUE(TestSupport::WaitFor([&] { return list->grab().toImage().copy(row) != picture.copy(row); }))
            << "row " << rows[i] << " after row " << before << " is not drawn as current";
    }
    QWidget* after = MoveFocusBy(Qt::Key_Tab);
    EXPECT_NE(after, list);
}

// The controls the program draws in its panes take the keys as any other:
// Tab reaches the laps pane's commands, the notification panel's caption
// and the side bar's links, each drawn as focused; Space or Enter presses
// the one the focus is on. Space there is the control's, not a lap of the
// current timer, which Space in its own window still takes.
TEST_F(KeyboardTest, PanesOwnControlsAreReachedAndPressedByKeys)
{
    CTimerWnd* t = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    Settle();
    const auto laps = [t] { return t->Model().GetLapCount(u' '); };
    const std::vector<QWidget*> areas = Areas();
    const auto toArea = [&](int area) {
        for (int press = 0; press < 5 && AreaOf(areas, QApplication::focusWidget()) != area; ++press)
            MoveFocusBy(Qt::Key_F6);
        return AreaOf(areas, QApplication::focusWidget()) == area;
    };
    // Tab on (at most `presses` times) until the focus is on `control`.
    const auto tabTo = [&](QWidget* control, int presses) {
        for (int press = 0; press < presses && QApplication::focusWidget() != control; ++press)
            MoveFocusBy(Qt::Key_Tab);
        return QApplication::focusWidget() == control;
    };

    // The laps pane's commands, from the check box to "New Note".
    CLapContainer* pane = GetLapContainer();
    ASSERT_NE(pane, nullptr);
    CKestrumTabCtrl* tabs = Frame()->GetListsPane()->GetTabCtrl();
    tabs->SetActiveTab(tabs->GetTabIndex(pane));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return pane->isVisible(); }));
    CLapCommands& strip = pane->GetStrip();
    const auto control = [&](int id) { return strip.FindEntry(id)->m_pControl.get(); };
    auto* autoScroll = static_cast<CStandardCheckBox*>(control(ID_LAPS_AUTOSCROLL));
    ASSERT_TRUE(toArea(2));
    ASSERT_TRUE(tabTo(autoScroll, 12)) << Describe(QApplication::focusWidget());
    const int checked = autoScroll->GetCheck();
    Key(Qt::Key_Space);
    EXPECT_NE(autoScroll->GetCheck(), checked) << "Space on the check box";
    EXPECT_EQ(laps(), 0) << "Space on the check box took a lap";
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), control(ID_LAPS_LAP));
    Key(Qt::Key_Space);
    ASSERT_EQ(laps(), 1) << "Space on Lap takes one lap";
    for (int id : {ID_LAPS_SAVE, ID_LAPS_COPY, ID_LAPS_CLEAR})
        EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), control(id)) << id;
    hooks.answers = {IDCANCEL, IDCANCEL};
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_EQ(hooks.boxes.size(), 2) << "Space and Enter on Clear... ask before clearing";
    EXPECT_EQ(laps(), 1);
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), control(ID_LAPS_SETTINGS));
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), control(CListCommands::kNewNoteId));

    // The count-down's notifications, collapsed to their caption.
    auto* bar = dynamic_cast<CCountDownBar*>(Frame()->GetSettingsPane()->GetShownBar());
    ASSERT_NE(bar, nullptr);
    CTimerNotifyWnd& notify = bar->NotifyPanel();
    QWidget* caption = notify.GetCaptionKey();
    ASSERT_NE(caption, nullptr);
    ASSERT_FALSE(notify.IsExpanded());
    ASSERT_TRUE(toArea(1));
    ASSERT_TRUE(tabTo(caption, 40)) << Describe(QApplication::focusWidget());
    Key(Qt::Key_Space);
    EXPECT_TRUE(notify.IsExpanded());
    EXPECT_EQ(QApplication::focusWidget(), caption);
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), notify.GetDlgItem(CTimerNotifyWnd::IDC_CONFIGURE)) << "into the opened panel";
    MoveFocusBy(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Return);
    EXPECT_FALSE(notify.IsExpanded());
    EXPECT_EQ(QApplication::focusWidget(), caption);
    EXPECT_EQ(laps(), 1) << "Space on the caption took a lap";

    // Space in the timer's own window is still its lap.
    t->SetFocus();
    Key(Qt::Key_Space);
    EXPECT_EQ(laps(), 2);

    // A sheet without windows: the side bar's links.
    std::vector<QString> opened;
    const OpenUrlHook previous = SetOpenUrlHook([&](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    const auto restore = qScopeGuard([&] { SetOpenUrlHook(previous); });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    TestSupport::DeliverPosted();
    auto* none = dynamic_cast<CNoneBar*>(Frame()->GetSettingsPane()->GetShownBar());
    ASSERT_NE(none, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return none->isVisible(); }));
    ASSERT_TRUE(toArea(1));
    ASSERT_TRUE(tabTo(none->GetLink(0), 6)) << Describe(QApplication::focusWidget());
    Key(Qt::Key_Space);
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), none->GetLink(1));
    Key(Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], none->GetLink(0)->m_strAddress);
    EXPECT_EQ(opened[1], none->GetLink(1)->m_strAddress);
    EXPECT_EQ(MoveFocusBy(Qt::Key_Tab), none->GetLink(2));
}

// While a screen reader listens, the desktop's accessibility bridge holds
// each key until the reader has seen it and then posts a copy of it, no
// longer spontaneous but with the keyboard's scan code: the program's own
// keys (F6 here, and Tab round the main window) still work.
TEST_F(KeyboardTest, KeysPassedOnByAScreenReaderStillWork)
{
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    Settle();
    const std::vector<QWidget*> areas = Areas();
    while (AreaOf(areas, QApplication::focusWidget()) != 0)
        MoveFocusBy(Qt::Key_F6);
    auto pass = [&](Qt::Key key) {
        const quint32 scan = key == Qt::Key_F6 ? 72 : 23; // the keys' codes on a PC keyboard under X
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(Frame()->windowHandle(), new QKeyEvent(type, key, Qt::NoModifier, scan, 0, 0));
        TestSupport::DeliverPosted();
    };
    pass(Qt::Key_F6);
    EXPECT_EQ(AreaOf(areas, QApplication::focusWidget()), 1) << Describe(QApplication::focusWidget());
    QWidget* before = QApplication::focusWidget();
    pass(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), before);
    EXPECT_EQ(AreaOf(areas, QApplication::focusWidget()), 1) << Describe(QApplication::focusWidget());
}

// Alt+Backspace is the other undo key of a field, as Ctrl+Z: it takes back
// what was typed, where it used to delete one more character. (Qt's own
// keys of the offscreen platform already read it as undo; on X11, where the
// program runs, they do not: run this with QT_QPA_PLATFORM=xcb to see it.)
TEST_F(KeyboardTest, AltBackspaceUndoesTheTypingInAField)
{
    CTimerWnd* t = m_program->AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(t, nullptr);
    Settle();
    ASSERT_TRUE(t->GetTitleField());
    QLineEdit* line = t->GetTitleField()->GetLineEdit();
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    TestSupport::DeliverPosted();
    ASSERT_EQ(QApplication::focusWidget(), line);
    const QString before = t->GetTitleText();
    Key(Qt::Key_End);
    Type("AB");
    ASSERT_EQ(t->GetTitleText(), before + "ab");
    Key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(t->GetTitleText(), before);
}
