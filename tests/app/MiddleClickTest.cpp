// The middle button: on the sheet it starts the mouse scroller; in a text
// field it pastes the desktop's selection, as every text field does, and
// starts nothing.
#include "platform/framework/Print.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/MouseScroller.h"
#include "shell/WimbrellTimerApp.h"
#include "shell/WimbrellTimerView.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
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

// In the print preview the scroller moves a zoomed page under the marker,
// down and back up to its top; a page shown whole stays where it is, though
// the marker shows.
TEST_F(MiddleClickTest, ScrollerMovesAZoomedPreviewPageOnly)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    AppProgram::Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Frame()->IsPreviewShown(); }));
    CPreviewView* preview = Frame()->GetPreview();
    ASSERT_GE(preview->GetPageCount(), 2u);
    auto* bar = preview->findChild<QScrollBar*>(QStringLiteral("PreviewVerticalBar"));
    ASSERT_NE(bar, nullptr);
    const QPoint at(preview->width() / 2, preview->height() / 2);
    const QPoint centre = preview->mapToGlobal(at);

    // The whole page: no page turns and nothing scrolls.
    MiddleClick(preview, at);
    ASSERT_TRUE(Scroller().IsScrolling());
    EXPECT_EQ(Scroller().GetTarget(), preview);
    QCursor::setPos(centre + QPoint(0, 60));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Scroller().GetCursorId() == IDC_SCROLL_DOWN; }));
    TestSupport::RunEventsFor(100);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    EXPECT_FALSE(bar->isVisible());
    MiddleClick(preview, at); // a second press stops it
    ASSERT_FALSE(Scroller().IsScrolling());

    auto* zoomIn = preview->findChild<QToolButton*>(QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_ZOOMIN));
    ASSERT_NE(zoomIn, nullptr);
    AppProgram::Click(zoomIn);
    ASSERT_TRUE(bar->isVisible()) << "the zoomed page is taller than the window";
    ASSERT_EQ(bar->value(), 0);
    MiddleClick(preview, at);
    ASSERT_TRUE(Scroller().IsScrolling());
    QCursor::setPos(centre + QPoint(0, 60));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return bar->value() >= 20; })) << bar->value();
    QCursor::setPos(centre + QPoint(0, -60));
    EXPECT_TRUE(TestSupport::WaitFor([&] { return bar->value() == 0; })) << bar->value();
    EXPECT_EQ(preview->GetCurrentPage(), 1u);
    Scroller().Stop();
}
