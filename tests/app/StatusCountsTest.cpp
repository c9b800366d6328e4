// The status bar's counts of the sheet in front, while the print preview
// stands in front of it: the preview shows no windows and no timer states,
// and a timer of the sheet that goes off behind it leaves them so; once the
// preview is closed the sheet's counts are back, with what happened meanwhile.
#include "core/TimerModel.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/Print.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

// The file's own names, apart from those of the files it shares a unity batch with.
namespace StatusCountsTestFile {

namespace {

class StatusCountsTest : public ClockedProgramTest {
protected:
    QStringList Panes() const
    {
        const unsigned panes[] = {ID_PANE_WINDOW_COUNT, ID_PANE_PLAYING, ID_PANE_PAUSED,
                                  ID_PANE_WAITING,      ID_PANE_ENDED,   ID_PANE_ALERTED};
        QStringList shown;
        for (unsigned pane : panes)
            shown << program->Frame()->GetStatusBar()->GetPaneText(pane);
        return shown;
    }
};

} // namespace

TEST_F(StatusCountsTest, ATimerGoingOffBehindThePrintPreviewLeavesItsPanesEmpty)
{
    CTimerWnd* countDown = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(countDown, nullptr);
    AppProgram::Click(countDown->GetDlgItem(ID_TIMER_PLAY));
    ASSERT_TRUE(WaitFor([&] { return countDown->Model().GetState() == TIMER_PLAYING; }));
    ASSERT_TRUE(WaitFor([&] {
        return Panes().join(u'|') == "1 Window|1 Playing|0 Paused|0 Waiting|0 Ended|0 Alerted";
    })) << Panes().join(u'|').toStdString();

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program->Frame()->IsPreviewShown(); }));
    const QString empty = QStringLiteral("0 Windows|0 Playing|0 Paused|0 Waiting|0 Ended|0 Alerted");
    ASSERT_TRUE(WaitFor([&] { return Panes().join(u'|') == empty; })) << Panes().join(u'|').toStdString();

    // The five minutes of the count-down pass behind the preview: it goes off.
    clock.AdvanceMs(6 * 60 * 1000);
    ASSERT_TRUE(WaitFor([&] { return countDown->Model().GetState() == TIMER_ENDED; }));
    ASSERT_TRUE(WaitFor([&] { return countDown->Model().IsAlerted(); }));
    TestSupport::DeliverPosted();
    EXPECT_EQ(Panes().join(u'|'), empty) << "the preview shows the counts of the sheet behind it";

    auto* close = program->Frame()->GetPreview()->findChild<QToolButton*>(
        QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_CLOSE));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !program->Frame()->IsPreviewShown(); }));
    EXPECT_TRUE(WaitFor([&] {
        return Panes().join(u'|') == "1 Window|0 Playing|0 Paused|0 Waiting|1 Ended|1 Alerted";
    })) << Panes().join(u'|').toStdString();
}

} // namespace StatusCountsTestFile
