// The program without a mouse: the ribbon's key tips (Alt or F10, then the
// tips' keys, Escape back), Tab through the sheet's windows and the panes,
// and the focus mark of the program's own controls.
#include "platform/framework/Ribbon.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "core/TimerModel.h"
#include "timers/AdvCounterWnd.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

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
    EXPECT_EQ(added->Model().m_nState, TIMER_PLAYING);
    Key(Qt::Key_P);

    // With a timer current (it takes P itself), P is still the tip's: Play.
    Frame()->SetCurrentWindow(added);
    ASSERT_NE(added->Model().m_nState, TIMER_PLAYING);
    Alt();
    Type("T");
    ASSERT_TRUE(Ribbon()->ShownKeyTips().contains("P"));
    Type("P");
    EXPECT_FALSE(Ribbon()->KeyTipsShown());
    EXPECT_EQ(added->Model().m_nState, TIMER_PLAYING);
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
