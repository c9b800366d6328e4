// Scrolling a full sheet with the wheel: what stays in view is moved on the
// screen, not painted again, and the screen then shows what a fresh paint of
// the sheet shows.
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCursor>
#include <QProcess>
#include <QStandardPaths>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"
#include "XServerDamage.h"
#include "XServerInput.h"

namespace {

// Where every window of the sheet stands, to see the sheet come to rest.
std::vector<QRect> Places(CWimbrellTimerView* sheet)
{
    std::vector<QRect> places;
    for (CBaseWnd* w : sheet->Collection().GetWindows())
        places.push_back(w->geometry());
    return places;
}

// The sheet at rest after windows were added: no slide, no scroll to a
// window pending, and no highlight still fading.
bool SheetAtRest(CWimbrellTimerView* sheet)
{
    if (sheet->Motion().IsAnimating() || sheet->GetPendingScrollTarget())
        return false;
    for (CBaseWnd* w : sheet->Collection().GetWindows())
        if (w->IsHighlightRunning())
            return false;
    return true;
}

// What the main window's screen shows of the widget.
QImage OnScreen(QWidget* frame, QWidget* w)
{
    const QImage screen = frame->windowHandle()->screen()->grabWindow(frame->winId()).toImage();
    return screen.copy(QRect(w->mapTo(frame, QPoint(0, 0)), w->size())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(SheetScrollTest, WheelMovesWhatStaysInViewAndPaintsOnlyWhatComesIn)
{
    ScopedProgramDesktop desktop{QStringLiteral("instance-sheet-scroll")};
    UiHooks hooks;
    // A blinking caret would make the screen and a fresh paint differ by the
    // blink that falls between the two pictures.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlash = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* frame = program.Frame();
    // Calculators: nothing on them changes by itself while the sheet scrolls.
    constexpr int kWindows = 12;
    for (int i = 0; i < kWindows; ++i)
        program.Frame()->SendMessage(WM_COMMAND, i % 2 ? ID_BUTTON_ADDMOLARITY : ID_BUTTON_ADDDILUTION, 0);
    // The new windows glide to their places: wait until they stand still.
    std::vector<QRect> before;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = Places(sheet);
            const bool still = now.size() == kWindows && now == before;
            before = now;
            return still;
        },
        10000));
    ASSERT_GT(sheet->GetScrollLimit().y, 0);
    // The slide ends by scrolling to the last window and highlighting it; the
    // highlights fade out before the paints are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SheetAtRest(sheet); }, 10000));
    TestSupport::DeliverPosted();

    QWidget* canvas = sheet->ChildContainer();
    QWidget* viewport = canvas->parentWidget();
    const QRect view(QPoint(0, 0), viewport->size());
    const int top = sheet->GetScrollPosition().y;
    // The sheet shows its last window: a window whose rows are all in view
    // before and after one notch up.
    const auto inView = [&](const QRect& r) { return r.top() >= 0 && r.bottom() < view.height(); };
    CBaseWnd* steady = nullptr;
    for (CBaseWnd* w : sheet->Collection().GetWindows()) {
        const QRect at = w->geometry().translated(canvas->pos());
        if (inView(at) && inView(at.translated(0, 120))) {
            steady = w;
            break;
        }
    }
    ASSERT_NE(steady, nullptr);
    PaintCounter steadyPaints(steady);

    // One notch up over the sheet beside the windows, given to the main window as
    // the window system gives it (as QTest gives a click).
    QPoint at(-1, -1);
    for (int y = view.height() / 4; y < view.height() && at.x() < 0; y += 8)
        for (int x = view.width() - 4; x > 0 && at.x() < 0; x -= 8)
            if (viewport->childAt(QPoint(x, y)) == canvas)
                at = QPoint(x, y);
    ASSERT_GE(at.x(), 0);
    const QPoint inFrame = viewport->mapTo(frame, at);
    QCursor::setPos(frame->mapToGlobal(inFrame));
    QWheelEvent wheel(inFrame, frame->mapToGlobal(inFrame), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(frame->windowHandle(), &wheel);
    ASSERT_LT(sheet->GetScrollPosition().y, top);
    TestSupport::RunEventsFor(200);
    TestSupport::DeliverPosted();

    EXPECT_EQ(steadyPaints.paints, 0) << "a window that only moved in view was painted again";
    // The screen shows the scrolled sheet as a full paint of it does.
    const QImage shown = OnScreen(frame, viewport);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size());
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            wrong += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

// An idle sheet of 100 stopped count-downs sends the X server, after three
// notches of the wheel, what it sent before them: the lines whose text
// changes (each count-down's next end, ten times a second), not the whole
// scrolled view again with each of them.
namespace SheetScrollIdleFile {
namespace {

using TestSupport::ChildFailed;

// The pixels the screen took over a second of the program running.
int64_t DrawnOverASecond(XServerDamage& damage)
{
    damage.TakeArea();
    TestSupport::RunEventsFor(1000);
    return damage.TakeArea();
}

const TestSupport::ChildEntry g_child("idle-after-wheel", [] {
    std::unique_ptr<XServerInput> x = XServerInput::Open();
    std::unique_ptr<XServerDamage> damage = XServerDamage::Open();
    if (!x || !damage)
        return TestSupport::kChildSkipped;
    ScopedProgramDesktop desktop(QStringLiteral("instance-idle-after-wheel"), CRect(0, 0, 1280, 1000));
    AppProgram program;
    if (!program.Started() || !ShowMainWindowAt(program, 1280, 1000) || !program.ShowActive())
        return ChildFailed("the program did not come up");
    CWimbrellTimerView* sheet = program.ActiveSheet();
    program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_100, 0);
    const bool settled = TestSupport::WaitFor([&] { return SheetAtRest(sheet); }, 20000);
    if (!settled || sheet->Collection().GetCount() != 100)
        return ChildFailed("the 100 count-downs did not settle");
    TestSupport::RunEventsFor(500);
    const int64_t before = DrawnOverASecond(*damage);

    // Three notches down over the middle of the sheet.
    QWidget* viewport = sheet->ChildContainer()->parentWidget();
    const QPoint at = viewport->mapToGlobal(viewport->rect().center());
    const int top = sheet->GetScrollPosition().y;
    for (int i = 0; i < 3; ++i)
        x->Click(at.x(), at.y(), 5);
    if (!TestSupport::WaitFor([&] { return sheet->GetScrollPosition().y != top; }))
        return ChildFailed("the wheel did not scroll the sheet");
    TestSupport::RunEventsFor(1000);
    const int64_t after = DrawnOverASecond(*damage);

    if (before <= 0)
        return ChildFailed("the count-downs sent nothing to the server before the wheel");
    // More windows may be partly in view after the scroll than before it.
    if (after > 2 * before)
        return ChildFailed(QStringLiteral("the server took %1 pixels a second before the wheel, %2 after it")
                               .arg(before)
                               .arg(after));
    return 0;
});

} // namespace

TEST(SheetScrollTest, AfterTheWheelAnIdleSheetSendsTheServerOnlyWhatChanges)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(TestSupport::kChildVariable, "idle-after-wheel");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not end within two minutes";
    const QByteArray errors = child.readAllStandardError();
    if (child.exitCode() == TestSupport::kChildSkipped)
        GTEST_SKIP() << "no X input or no DAMAGE (built without xcb, or the server lacks them)";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
}

} // namespace SheetScrollIdleFile
