// A batch of new windows (Add Left 10) joins the sheet's arrangement at once:
// the canvas is sized once for the whole batch, not row by row, and the
// windows come to rest where adding them one by one puts them.
#include "platform/framework/DocView.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SheetMotion.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// Counts the resizes of one widget.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~ResizeCounter() override { m_widget->removeEventFilter(this); }
    int resizes = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Resize)
            ++resizes;
        return false;
    }

private:
    QWidget* m_widget;
};

class AddBatchArrangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(ShowMainWindowAt(program, 900, 600));
    }
    // The places of the sheet's windows once every slide has ended.
    std::vector<QRect> RestingPlaces(CWimbrellTimerView* sheet)
    {
        EXPECT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }, 10000));
        std::vector<QRect> places;
        for (CBaseWnd* w : sheet->Collection().GetWindows())
            places.push_back(w->geometry());
        return places;
    }
    ScopedProgramDesktop desktop{QStringLiteral("instance-add-batch")};
    UiHooks hooks;
    AppProgram program;
};

} // namespace

TEST_F(AddBatchArrangeTest, AddLeftSizesTheCanvasOnceAndRestsWhereSingleAddsDo)
{
    CWimbrellTimerView* batchSheet = program.ActiveSheet();
    ASSERT_NE(batchSheet, nullptr);
    {
        ResizeCounter canvas(batchSheet->ChildContainer());
        program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
        // More rows than the sheet shows: the canvas grows, once.
        EXPECT_EQ(canvas.resizes, 1);
    }
    ASSERT_EQ(batchSheet->Collection().GetCount(), 10);
    const std::vector<QRect> batch = RestingPlaces(batchSheet);

    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    CWimbrellTimerView* singleSheet = program.ActiveSheet();
    ASSERT_NE(singleSheet, nullptr);
    ASSERT_NE(singleSheet, batchSheet);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    singleSheet->ScrollToPosition(CPoint(0, 0));
    batchSheet->ScrollToPosition(CPoint(0, 0));
    EXPECT_EQ(RestingPlaces(singleSheet), RestingPlaces(batchSheet));
    EXPECT_EQ(RestingPlaces(batchSheet), batch);
}
