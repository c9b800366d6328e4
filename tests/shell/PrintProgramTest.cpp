// Printing in the running program: the sheet view's Print Preview opens the
// preview with the print pane in place of the lists and settings panes, the
// ribbon's Print Preview closes it again, and a sheet closed under its
// preview takes the preview with it.
#include "MainFrameFixture.h"

#include "platform/framework/DocView.h"
#include "platform/framework/Doc.h"
#include "shell/KestrumPane.h"
#include "shell/PrintPane.h"
#include "shell/PrintPreview.h"
#include "shell/WimbrellTimerView.h"

#include <gtest/gtest.h>

TEST(PrintInProgram, PreviewSwapsThePanesAndClosesWithItsSheet)
{
    RunningProgram program;
    ASSERT_TRUE(program.started);
    CMainFrame* frame = program.frame();
    ASSERT_NE(frame, nullptr);
    TestSupport::DeliverPosted();
    auto* view = dynamic_cast<CWimbrellTimerView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    const bool listsShown = frame->GetListsPane()->IsPaneVisible();
    const bool settingsShown = frame->GetSettingsPane()->IsPaneVisible();

    RouteCommand(frame, ID_FILE_PRINT); // Print opens the preview too
    auto* preview = dynamic_cast<CKestrumPreviewView*>(frame->GetPreview());
    ASSERT_NE(preview, nullptr);
    TestSupport::DeliverPosted();
    EXPECT_EQ(preview->GetPrintedSheet(), static_cast<IPrintedSheet*>(view));
    EXPECT_EQ(preview->GetPageCount(), 1u);
    ASSERT_NE(frame->GetPrintPane(), nullptr);
    EXPECT_TRUE(frame->GetPrintPane()->IsPaneVisible());
    EXPECT_TRUE(frame->GetPrintPane()->PrintWnd().IsBound());
    EXPECT_FALSE(frame->GetListsPane()->IsPaneVisible());
    EXPECT_FALSE(frame->GetSettingsPane()->IsPaneVisible());

    // Print Preview again closes it; the panes are as they were.
    EXPECT_TRUE(RouteCommand(frame, ID_FILE_PRINT_PREVIEW));
    TestSupport::DeliverPosted();
    EXPECT_EQ(frame->GetPreview(), nullptr);
    EXPECT_EQ(frame->GetListsPane()->IsPaneVisible(), listsShown);
    EXPECT_EQ(frame->GetSettingsPane()->IsPaneVisible(), settingsShown);
    EXPECT_FALSE(frame->GetPrintPane()->IsPaneVisible());

    // The sheet goes while previewed: so does the preview.
    RouteCommand(frame, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(frame->GetPreview(), nullptr);
    TestSupport::DeliverPosted();
    MessageBoxRecorder boxes(IDNO);
    view->GetDocument()->OnCloseDocument();
    TestSupport::DeliverPosted();
    EXPECT_EQ(frame->GetPreview(), nullptr);
    EXPECT_FALSE(frame->GetPrintPane()->PrintWnd().IsBound());
}
