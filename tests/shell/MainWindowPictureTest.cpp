// Writes build/gallery/main-window.png: the real main window of a started
// program - ribbon, settings pane, lists pane, status bar - with a sheet
// holding several tool windows added through the ribbon's commands.
#include "MainFrameFixture.h"

#include "platform/framework/FrameStatusBar.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/WndFactory.h"
#include "shell/KestrumSheetView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace {

class PictureWnd : public CBaseWnd {
public:
    int GetHelpId() override { return 477; }
};

} // namespace

TEST(MainWindowPicture, RealFrameWithASheetOfWindows)
{
    for (int type : {1, 2, 3, 5, 6, 7, 8}) WndFactory::Register(type, {[](int) { return new PictureWnd; }, {}, {}});
    {
        RunningProgram program;
        ASSERT_TRUE(program.started);
        CMainFrame* frame = program.frame();
        frame->showNormal();
        frame->setGeometry(0, 0, 1600, 1000);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        auto* view = dynamic_cast<CKestrumSheetView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        for (unsigned id : {ID_BUTTON_ADDCOUNTDOWN, ID_BUTTON_ADDCOUNTUP, ID_BUTTON_ADDALARM, ID_BUTTON_ADDDILUTION,
                            ID_BUTTON_ADDMOLARITY, ID_BUTTON_ADDCOUNTER, ID_BUTTON_ADDCONVERTER})
            ASSERT_TRUE(RouteCommand(frame, id)) << id;
        EXPECT_EQ(view->Collection().GetCount(), 7);
        // Let the windows slide into place and the panes follow.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IsAnimating(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            frame->OnIdleUpdateCmdUI();
            return frame->GetStatusBar()->GetPaneText(ID_PANE_WINDOW_COUNT) == "7 Windows";
        }, 10000)) << frame->GetStatusBar()->GetPaneText(ID_PANE_WINDOW_COUNT).toStdString();
        const QString dir = QStringLiteral(KESTRUM_BUILD_DIR "/gallery");
        QDir().mkpath(dir);
        const QImage shot = frame->grab().toImage();
        EXPECT_GE(shot.width(), 1600);
        ASSERT_TRUE(shot.save(dir + "/main-window.png"));
    }
    WndFactory::ClearRegistrations();
}
