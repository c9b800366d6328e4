// A ribbon button that opened a popup (the Style menu, a collapsed group)
// shows its plain face once the popup has closed and the pointer is
// elsewhere. Real pointer input through an X server of the test's own: while
// a popup holds the pointer, the window system does not tell the window
// below that the pointer left the button, which input sent inside the
// process never shows.
#include "AppProgram.h"
#include "XServerInput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>


namespace PopupHoverTestFile {

namespace {

using TestSupport::ChildFailed;

// The shown ribbon button of that name whose text starts with `text`.
QToolButton* RibbonButton(CMainFrame* frame, const QString& name, const QString& text)
{
    for (QToolButton* b : frame->findChildren<QToolButton*>())
        if (b->objectName() == name && b->text().startsWith(text) && b->isVisible())
            return b;
    return nullptr;
}

QPoint CentreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// The button's face beside its picture and text as it stands on screen.
QRgb ShownFace(QToolButton* b)
{
    const QImage shown = ShownPixels(b);
    return shown.isNull() ? 0 : shown.pixel(3, b->height() / 2);
}

// Opens the popup of `button` with a click, closes it with a click on
// `inPopup` (given the popup), moves the pointer over the sheet and checks
// the button's face; empty when it shows no hover. A menu runs a loop of its
// own until it closes: the click that closes it comes from a timer.
QString OpenCloseAndLeave(XServerInput& x, AppProgram& program, QToolButton* button,
                          const std::function<QPoint(QWidget*)>& inPopup)
{
    // The plain face, the pointer over the sheet; then the hover look.
    const QPoint away = CentreOf(program.ActiveSheet());
    x.Move(away.x(), away.y());
    if (!TestSupport::WaitFor([&] { return !button->underMouse(); }))
        return "the pointer did not leave " + button->text();
    TestSupport::RunEventsFor(100);
    const QRgb plain = ShownFace(button);
    const QPoint at = CentreOf(button);
    x.Move(at.x(), at.y());
    if (!TestSupport::WaitFor([&] { return button->underMouse() && ShownFace(button) != plain; }))
        return button->text() + " shows no hover look under the pointer";
    bool opened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->isVisible())
            return;
        closer.stop();
        opened = true;
        const QPoint close = inPopup(popup);
        x.Click(close.x(), close.y(), 1);
    });
    closer.start(20);
    x.Click(at.x(), at.y(), 1);
    if (!TestSupport::WaitFor([&] { return opened && !QApplication::activePopupWidget(); }))
        return "the popup of " + button->text() + (opened ? " did not close" : " did not open");
    x.Move(away.x(), away.y());
    if (!TestSupport::WaitFor([&] { return !button->underMouse() && ShownFace(button) == plain; }, 3000))
        return button->text() + " keeps its hover look after its popup closed (under the pointer: " +
               (button->underMouse() ? "yes" : "no") + ")";
    return QString();
}

const TestSupport::ChildEntry g_child("popup-hover", [] {
    std::unique_ptr<XServerInput> x = XServerInput::Open();
    if (!x)
        return TestSupport::kChildSkipped;
    ScopedProgramDesktop desktop(QStringLiteral("instance-popup-hover"), CRect(0, 0, 1024, 768));
    AppProgram program;
    // Narrow enough that the ribbon shows the mouse commands as one button.
    if (!program.Started() || !ShowMainWindowAt(program, 1000, 740) || !program.ShowActive())
        return ChildFailed("the program did not come up");
    TestSupport::RunEventsFor(200);
    QToolButton* style = RibbonButton(program.Frame(), QStringLiteral("RibbonTabRowElement"), QStringLiteral("Style"));
    QToolButton* group =
        RibbonButton(program.Frame(), QStringLiteral("RibbonCollapsedPanel"), QStringLiteral("Mouse Commands"));
    if (!style || !group)
        return ChildFailed("the ribbon has no Style button or no collapsed Mouse Commands group");
    // The menu closes as its first item (the style in use) is chosen.
    QString error = OpenCloseAndLeave(*x, program, style, [](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        const QRect item = menu && !menu->actions().isEmpty() ? menu->actionGeometry(menu->actions().first()) : QRect();
        return popup->mapToGlobal(item.center());
    });
    if (!error.isEmpty())
        return ChildFailed(error);
    // The group closes as one of its commands runs: Add Left.
    error = OpenCloseAndLeave(*x, program, group, [](QWidget* popup) {
        for (QToolButton* b : popup->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("Add Left"))
                return CentreOf(b);
        return QPoint();
    });
    return error.isEmpty() ? 0 : ChildFailed(error);
});

} // namespace

TEST(PopupHoverTest, AButtonShowsItsPlainFaceOnceItsPopupClosed)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(TestSupport::kChildVariable, "popup-hover");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child did not end within two minutes";
    const QByteArray errors = child.readAllStandardError();
    if (child.exitCode() == TestSupport::kChildSkipped)
        GTEST_SKIP() << "no X input (built without xcb, or the server has no XTEST)";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
}

} // namespace PopupHoverTestFile
