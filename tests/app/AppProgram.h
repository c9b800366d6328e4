#pragma once
// One run of the program in the test process: started as main starts it (the
// event loop is the test's) with the test settings; closed as the user closes it.
#include "alerts/NotifyBubble.h"
#include "core/Notifier.h"
#include "platform/base/Profile.h"
#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "app/KestrumProgram.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include "../timers/TimerHarness.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// A program that ended before asked the application to quit, which makes
// every later event loop (a menu's, a box's) return at once; the
// application's own loop clears that, as a new run of the program starts.
inline void ClearEarlierQuit()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Each program a test starts comes up as on a first run, without a saved
// window layout.
inline void ForgetWindowLayout()
{
    Profile::RemoveSection(QStringLiteral("WindowPlacement"));
    Profile::RemoveSection(QStringLiteral("Kestrum Workspace"));
    Profile::RemoveSection(QStringLiteral("Workspace"));
}

// A widget's pixels as they stand in its window's backing store (a grab of
// the widget would paint it afresh).
inline QImage ShownPixels(QWidget* widget)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint());
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class AppProgram {
public:
    // arguments: the program's command line (a sheet to open at the start).
    explicit AppProgram(const QStringList& arguments = {}) : m_program(arguments)
    {
        UseTestSettings(m_program.Settings());
        m_started = m_program.App().InitInstance();
    }
    virtual ~AppProgram()
    {
        DismissAllNotifyBubbles();
        if (CMainFrame* f = Frame(); f && f->IsWindow())
            f->DestroyWindow();
        m_program.App().ExitInstance();
    }
    AppProgram(const AppProgram&) = delete;
    AppProgram& operator=(const AppProgram&) = delete;

    bool Started() const { return m_started && Frame(); }
    CMainFrame* Frame() const { return const_cast<CKestrumProgram&>(m_program).App().GetMainFrame(); }
    CKestrumServices& Services() { return m_program.Services(); }
    CAppSettings& Settings() { return m_program.Settings(); }
    CWimbrellTimerApp& App() { return m_program.App(); }
    CWimbrellTimerView* ActiveSheet() const
    {
        return Frame() ? dynamic_cast<CWimbrellTimerView*>(Frame()->GetActiveView()) : nullptr;
    }
    // A new timer of the sheet from the ribbon's command.
    CTimerWnd* AddTimer(UINT command)
    {
        CWimbrellTimerView* sheet = ActiveSheet();
        if (!sheet)
            return nullptr;
        Frame()->SendMessage(WM_COMMAND, command, 0);
        const auto& windows = sheet->Collection().GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<CTimerWnd*>(windows.back());
    }

    // The work area and single-instance folder of a test run, set before the
    // program starts (named after the suite) and put back after it.
    static void UseTestDesktop(const QString& instanceName)
    {
        Desktop::SetWorkAreaForTesting(CRect(0, 0, 1280, 1000));
        const QString instance = TestSupport::ScratchDir() + "/" + instanceName;
        QDir().mkpath(instance);
        SingleInstance::SetDirectoryForTesting(instance);
    }
    static void EndTestDesktop()
    {
        SingleInstance::SetDirectoryForTesting(QString());
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    // The main window shown and active, so that keys and clicks find real focus.
    bool ShowActive()
    {
        Frame()->ShowWindow(SW_SHOW);
        Frame()->activateWindow();
        return QTest::qWaitForWindowActive(Frame());
    }

    // A click of the mouse, and what it posts delivered.
    static void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(w, button, {}, at);
        TestSupport::DeliverPosted();
    }
    static void Click(QWidget* w) { Click(w, w->rect().center()); }
    // Text typed into the widget that has the focus, as the keyboard sends it.
    static void Type(const QString& text)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
        TestSupport::DeliverPosted();
    }
    // A key pressed in the widget that has the focus, and what it posts delivered.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, mods);
        TestSupport::DeliverPosted();
    }

private:
    CKestrumProgram m_program;
    bool m_started = false;
};

#include "platform/system/Desktop.h"
#include "platform/system/SingleInstance.h"
#include "TestSupport.h"

#include <QDir>

// An e-mail recipient of the timer's notifications.
inline void AddEmailRecipient(CTimerWnd& t, const QString& address)
{
    CNotifierElement e;
    e.SetEmail(address);
    AppendNotifier(t.Notifiers(), e);
}

// `count` alarms of the program's sheet, each with a recipient of its own
// (r0@example.com...), set a minute and more after `now`, and the sheet
// saved as `path`.
inline bool SaveAlarmsWithRecipients(AppProgram& program, const QString& path, int count, int64_t now)
{
    for (int i = 0; i < count; ++i) {
        CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDALARM);
        if (!t)
            return false;
        AddEmailRecipient(*t, QString("r%1@example.com").arg(i));
        t->Model().SetAlarm(CMsTime(now + 60 + i, 0), nullptr);
    }
    return program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path);
}

// A sheet saved as `path` with an alarm running an hour after `now` (the
// test's clock): opening it asks "Resume Timers".
inline bool SaveSheetWithARunningAlarm(const QString& path, int64_t now)
{
    AppProgram program;
    CTimerWnd* t = program.Started() ? program.AddTimer(ID_BUTTON_ADDALARM) : nullptr;
    if (!t)
        return false;
    t->Model().SetAlarm(CMsTime(now + 3600, 0), nullptr);
    return program.ActiveSheet()->GetSheetDocument()->OnSaveDocument(path);
}

// The desktop a program test runs on: a 1280 x 1000 work area and its own
// single-instance folder, both put back when the object goes.
class ScopedProgramDesktop {
public:
    explicit ScopedProgramDesktop(const QString& instanceFolder, const CRect& workArea = CRect(0, 0, 1280, 1000))
    {
        Desktop::SetWorkAreaForTesting(workArea);
        const QString instance = TestSupport::ScratchDir() + "/" + instanceFolder;
        QDir().mkpath(instance);
        SingleInstance::SetDirectoryForTesting(instance);
    }
    ~ScopedProgramDesktop()
    {
        SingleInstance::SetDirectoryForTesting(QString());
        Desktop::SetWorkAreaForTesting(std::nullopt);
    }
    ScopedProgramDesktop(const ScopedProgramDesktop&) = delete;
    ScopedProgramDesktop& operator=(const ScopedProgramDesktop&) = delete;
};

// A program started on its own desktop with its main window shown and active,
// so that clicks and keys reach its fields as the user's do.
class ShownProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<AppProgram>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->ShowActive());
    }
    void TearDown() override { m_program.reset(); }

    ScopedProgramDesktop desktop{QStringLiteral("instance-shown-program")};
    std::unique_ptr<AppProgram> m_program;
};

// A program started on its own desktop and shown, on the test's clock, with a
// short silent alert sound: the set-up of the tests that run timers to their end.
class ClockedProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearEarlierQuit();
        program = std::make_unique<AppProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->ShowActive());
        program->Settings().setDefSoundFile(WriteSilentWave("clocked-program.wav", 300));
    }
    void TearDown() override { program.reset(); }

    ScopedProgramDesktop desktop{QStringLiteral("instance-clocked-program")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    std::unique_ptr<AppProgram> program;
};

// The main window of a program shown at a screen's size.
inline bool ShowMainWindowAt(AppProgram& program, int width, int height)
{
    program.Frame()->ShowWindow(SW_SHOW);
    program.Frame()->resize(width, height);
    return TestSupport::WaitFor([&] { return program.Frame()->width() == width; });
}

// The set-up of the Replicate Window tests (their program started after
// ClearEarlierQuit, as the dialog runs its own loop): the program shown and
// active with the dialog's count at `copies`, a count-up timer current in its
// first sheet and, when asked, a new sheet in front of that one. Called
// inside ASSERT_NO_FATAL_FAILURE.
struct ReplicateSheets {
    CWimbrellTimerView* first = nullptr;
    QPointer<CTimerWnd> source;
    CWimbrellTimerView* second = nullptr;

    void Make(AppProgram& program, int copies, bool secondSheet)
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        program.Settings().setReplicateCount(copies);
        first = program.ActiveSheet();
        source = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_TRUE(source);
        if (!secondSheet)
            return;
        program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        ASSERT_TRUE(TestSupport::WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != first; }));
        second = program.ActiveSheet();
    }
};

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
