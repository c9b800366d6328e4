// Clicking another tool window makes it current without painting inside the
// click: the new current window, the old one and the status bar are only
// scheduled for painting, and the screen shows them right once the event loop
// has run.
#include "controls/RichEditCtrl.h"
#include "foundation/ColourTable.h"
#include "platform/framework/FrameStatusBar.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

constexpr unsigned kActiveWindowPane = ID_PANE_ACTIVE_WINDOW;

// Every paint of the process made while `inside` is set.
class PaintsWhile : public QObject {
public:
    PaintsWhile() { qApp->installEventFilter(this); }
    ~PaintsWhile() override { qApp->removeEventFilter(this); }
    bool inside = false;
    QStringList painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (inside && e->type() == QEvent::Paint)
            painted << QString::fromLatin1(o->metaObject()->className());
        return false;
    }
};

// What the main window's screen shows.
QImage Screen(QWidget* frame)
{
    return frame->windowHandle()->screen()->grabWindow(frame->winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The part of the widget the main window's screen shows, in the main window's coordinates.
QRect ShownPart(QWidget* frame, const QImage& screen, QWidget* w)
{
    return w->visibleRegion().boundingRect().translated(w->mapTo(frame, QPoint(0, 0))).intersected(screen.rect());
}

// The screen shows the widget as a fresh paint of it does.
bool ShownAsPainted(QWidget* frame, QWidget* w)
{
    const QImage screen = Screen(frame);
    const QRect part = ShownPart(frame, screen, w);
    const QImage fresh = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !part.isEmpty() && screen.copy(part) == fresh.copy(part.translated(-w->mapTo(frame, QPoint(0, 0))));
}

// A point of the window's own surface, none of its controls under it.
QPoint BarePoint(QWidget* w)
{
    for (int y = 2; y < w->height(); y += 3)
        for (int x = w->width() / 2; x < w->width(); x += 3)
            if (!w->childAt(QPoint(x, y)))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// The colour the title field's line shows on the screen, beside its text.
QColor TitleColour(QWidget* frame, CBaseWnd* w)
{
    return Screen(frame).pixelColor(w->GetTitleField()->GetLineEdit()->mapTo(frame, QPoint(2, 2)));
}

enum class ClickOn { Surface, Title };

// The program started and its main window shown and active.
class CurrentWindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        status = program.Frame()->GetStatusBar();
        ASSERT_NE(status, nullptr);
    }
    ScopedProgramDesktop desktop{QStringLiteral("instance-current-paint")};
    UiHooks hooks;
    AppProgram program;
    CStatusBar* status = nullptr;
};

} // namespace

TEST_F(CurrentWindowPaintTest, ClickMakesAnotherWindowCurrentWithoutPaintingInsideTheClick)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* frame = program.Frame();
    // Calculators: nothing on them changes by itself.
    for (UINT command : {ID_BUTTON_ADDMOLARITY, ID_BUTTON_ADDDILUTION, ID_BUTTON_ADDCONVERTER})
        program.Frame()->SendMessage(WM_COMMAND, command, 0);
    const auto& windows = sheet->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 3u);
    ASSERT_TRUE(WaitFor([&] {
        for (CBaseWnd* w : windows)
            if (!w->isVisible() || ShownPart(frame, Screen(frame), w).width() < w->width() / 2)
                return false;
        return windows[2]->IsCurrent();
    }));
    TestSupport::RunEventsFor(600); // the new windows glide in and their highlight fades

    const struct {
        ClickOn on;
        int window;
    } clicks[] = {{ClickOn::Surface, 0}, {ClickOn::Title, 1}, {ClickOn::Surface, 2}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.window);
        CBaseWnd* old = nullptr;
        for (CBaseWnd* w : windows)
            if (w->IsCurrent())
                old = w;
        CBaseWnd* target = windows[static_cast<size_t>(click.window)];
        ASSERT_NE(old, nullptr);
        ASSERT_NE(old, target);
        ASSERT_NE(old->GetTitleText(), target->GetTitleText());
        TestSupport::DeliverPosted();

        PaintsWhile paints;
        paints.inside = true;
        if (click.on == ClickOn::Surface) {
            const QPoint at = BarePoint(target);
            ASSERT_GE(at.x(), 0);
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(target->GetTitleField()->GetLineEdit(), Qt::LeftButton);
        }
        paints.inside = false;
        ASSERT_TRUE(target->IsCurrent());
        EXPECT_TRUE(paints.painted.isEmpty()) << paints.painted.join(u',').toStdString();

        // Once the loop has run, the screen shows the change.
        EXPECT_EQ(status->GetPaneText(kActiveWindowPane), target->GetTitleText());
        EXPECT_TRUE(WaitFor([&] {
            return ShownAsPainted(frame, status) && ShownAsPainted(frame, target) && ShownAsPainted(frame, old);
        }));
        EXPECT_EQ(TitleColour(frame, target), KitQColor(kTitleColourCurrent));
        EXPECT_EQ(TitleColour(frame, old), KitQColor(kTitleColourIdle));
    }
}

// A batch of windows counts them on the status bar once, when it ends: the
// panes then show the sheet's counts.
TEST_F(CurrentWindowPaintTest, AddLeftBatchLeavesTheCountPanesRight)
{
    program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Collection().GetCount(), 10);

    const unsigned panes[] = {ID_PANE_WINDOW_COUNT, ID_PANE_PLAYING, ID_PANE_PAUSED,
                              ID_PANE_WAITING,      ID_PANE_ENDED,   ID_PANE_ALERTED};
    QStringList shown;
    for (unsigned pane : panes)
        shown << status->GetPaneText(pane);
    EXPECT_EQ(shown.front(), QStringLiteral("10 Windows"));
    EXPECT_TRUE(shown.mid(1).join(u'|').contains(QStringLiteral("10 "))) << shown.join(u'|').toStdString();
    // The counts the frame computes afresh are those shown.
    program.Frame()->UpdateStateCountPanes(sheet);
    QStringList fresh;
    for (unsigned pane : panes)
        fresh << status->GetPaneText(pane);
    EXPECT_EQ(shown, fresh);
}

// A calculator's frame with no highlight on it is its background, sharing its
// memory; the highlight gives it a frame of its own while it fades, and the
// screen shows the window as a fresh paint does all along. A count-down's
// frame holds its display and is its own.
TEST_F(CurrentWindowPaintTest, AFrameWithNothingOnItSharesTheBackgroundsMemory)
{
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDMOLARITY, 0);
    CTimerWnd* countDown = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(countDown, nullptr);
    CWimbrellTimerView* sheet = program.ActiveSheet();
    CBaseWnd* calculator = sheet->Collection().GetWindows().front();
    ASSERT_NE(calculator, countDown);
    const auto fadedAndPainted = [&] {
        for (CBaseWnd* w : sheet->Collection().GetWindows())
            if (w->IsHighlightRunning() || w->FrameImage().isNull())
                return false;
        return !sheet->Motion().IsAnimating();
    };
    ASSERT_TRUE(WaitFor(fadedAndPainted, 10000));
    TestSupport::DeliverPosted();
    QWidget* frame = program.Frame();

    EXPECT_FALSE(calculator->FrameImage().isDetached()) << "the calculator's frame is a copy of its background";
    EXPECT_TRUE(countDown->FrameImage().isDetached()) << "the count-down's frame is not its own";
    EXPECT_TRUE(ShownAsPainted(frame, calculator));

    calculator->StartHighlight();
    calculator->RepaintWhole();
    ASSERT_TRUE(WaitFor([&] { return calculator->FrameImage().isDetached(); }));
    EXPECT_TRUE(calculator->IsHighlightRunning());
    ASSERT_TRUE(WaitFor(fadedAndPainted, 10000));
    TestSupport::DeliverPosted();
    EXPECT_FALSE(calculator->FrameImage().isDetached()) << "the faded frame keeps memory of its own";
    EXPECT_TRUE(ShownAsPainted(frame, calculator));
}
