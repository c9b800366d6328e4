// The status bar's counts of the sheet in front, while the print preview
// stands in front of it: the preview shows no windows and no timer states,
// and a timer of the sheet that goes off behind it leaves them so; once the
// preview is closed the sheet's counts are back, with what happened meanwhile.
// A sheet opened into an empty main window is counted while its questions are up.
#include "alerts/PastAlertsDlg.h"
#include "core/TimerModel.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/framework/Print.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SheetDialogs.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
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

// A sheet opened into a main window that holds no other shows its windows and
// their states in the status bar as soon as they are read: "Resume Timers"
// and the alerted timers' list are answered with them in view, not with zeros.
TEST_F(StatusCountsTest, ASheetBeingOpenedIsCountedWhileItsQuestionsAreUp)
{
    UiHooks hooks;
    CTimerWnd* alarm = program->AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    AddEmailRecipient(*alarm, QStringLiteral("bench@example.com"));
    alarm->Model().SetAlarm(CMsTime(kT0 + 60, 0), nullptr);
    for (UINT add : {ID_BUTTON_ADDCOUNTDOWN, ID_BUTTON_ADDCOUNTUP}) {
        CTimerWnd* t = program->AddTimer(add);
        ASSERT_NE(t, nullptr);
        AppProgram::Click(t->GetDlgItem(ID_TIMER_PLAY));
        ASSERT_TRUE(WaitFor([&] { return t->Model().GetState() == TIMER_PLAYING; }));
    }
    const QString running = QStringLiteral("3 Windows|2 Playing|0 Paused|0 Waiting|0 Ended|0 Alerted");
    ASSERT_TRUE(WaitFor([&] { return Panes().join(u'|') == running; })) << Panes().join(u'|').toStdString();
    const QString path = TestSupport::ScratchDir() + "/counted-while-asked.kest";
    ASSERT_TRUE(program->ActiveSheet()->GetSheetDocument()->OnSaveDocument(path));
    program->Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() == nullptr; }));
    const QString none = QStringLiteral("0 Windows|0 Playing|0 Paused|0 Waiting|0 Ended|0 Alerted");
    ASSERT_TRUE(WaitFor([&] { return Panes().join(u'|') == none; })) << Panes().join(u'|').toStdString();

    // Two minutes later the alarm has gone off; the count-down still runs.
    clock.AdvanceMs(2 * 60 * 1000);
    QStringList shown;
    hooks.dialog = [&](CDialog& d) {
        TestSupport::DeliverPosted();
        if (dynamic_cast<CAskResumeDlg*>(&d)) {
            shown << "resume: " + Panes().join(u'|');
            d.EndDialog(IDOK);
        } else if (dynamic_cast<CPastAlertsDlg*>(&d)) {
            shown << "alerted: " + Panes().join(u'|');
            d.EndDialog(IDCANCEL);
        } else {
            d.EndDialog(IDCANCEL);
        }
    };
    ASSERT_NE(program->App().OpenDocumentFile(path), nullptr);
    EXPECT_EQ(shown, (QStringList{"resume: " + running, "alerted: " + running}));
    EXPECT_TRUE(WaitFor([&] { return Panes().join(u'|') == running; })) << Panes().join(u'|').toStdString();
}

} // namespace StatusCountsTestFile
