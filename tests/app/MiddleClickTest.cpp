// The middle button: on the sheet it starts the mouse scroller; in a text
// field it pastes the desktop's selection, as every text field does, and
// starts nothing.
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/MouseScroller.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

namespace {

class MiddleClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<AppProgram>();
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(m_program->ShowActive());
    }
    void TearDown() override
    {
        if (Scroller().IsWindow()) Scroller().Stop();
    }
    CMainFrame* Frame() const { return m_program->Frame(); }
    CMouseScroller& Scroller() { return m_program->App().GetMouseScroller(); }
    // A middle click as the mouse makes it: press and release on the widget under the point.
    static void MiddleClick(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::MiddleButton, {}, at);
        TestSupport::DeliverPosted();
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-middle")};
    UiHooks hooks;
    std::unique_ptr<AppProgram> m_program;
};

} // namespace

// The scroller starts on a blank part of the sheet, and not over a text
// field, which takes the press and pastes the selection.
TEST_F(MiddleClickTest, ScrollerOnTheSheetSelectionPasteInATextField)
{
    CWimbrellTimerView* sheet = m_program->ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    CTimerWnd* timer = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(timer, nullptr);
    TestSupport::DeliverPosted();

    QWidget* canvas = sheet->ChildContainer();
    MiddleClick(canvas, QPoint(canvas->width() - 20, canvas->height() - 20));
    ASSERT_TRUE(Scroller().IsScrolling());
    EXPECT_EQ(Scroller().GetTarget(), sheet);
    Scroller().Stop();
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));

    QLineEdit* field = nullptr;
    for (QLineEdit* e : timer->findChildren<QLineEdit*>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && !field) field = e;
    ASSERT_NE(field, nullptr);
    // The new window glides to its place on the sheet first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return canvas->rect().contains(QRect(field->mapTo(canvas, QPoint(0, 0)), field->size())); }, 5000));
    sheet->SetFocus();
    ASSERT_FALSE(field->hasFocus());
    field->setText(QStringLiteral("Buffer"));
    field->setCursorPosition(field->text().size());
    // Offscreen there may be no selection clipboard: then the field must
    // still be the one that took the press (it takes the focus).
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    if (selection) clipboard->setText(QStringLiteral(" B"), QClipboard::Selection);
    MiddleClick(field, QPoint(field->width() - 4, field->height() / 2));
    EXPECT_FALSE(Scroller().IsScrolling());
    EXPECT_TRUE(field->hasFocus());
    if (selection) {
        EXPECT_EQ(field->text(), QStringLiteral("Buffer B"));
    }
}
