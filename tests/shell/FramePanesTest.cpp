// The settings pane, the lists pane and the sheet's child frame inside a
// real main frame.
#include "SheetFixture.h"

#include "TestSupport.h"
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/system/UiServices.h"
#include "shell/ChildFrame.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Newline-separated strings for the document template below; they name the .kest file filter and
// extension.
const char* const kStrings = "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document";

// A laps or history pane stand-in: a plain window made where it is asked.
class CStandInPane : public ILapsPane, public IHistoryPane {
public:
    // Keeps only the pointer, so the caption must outlive the pane; the tests pass string
    // literals.
    explicit CStandInPane(const char* caption) : m_caption(caption) {}
    // Creates the pane window as a child of the tab parent under the id it is handed, which
    // becomes its control id.
    BOOL CreatePane(CWnd* tabParent, UINT id) override
    {
        return m_wnd.Create(QString::fromLatin1(m_caption), WS_CHILD, CRect(0, 0, 10, 10), tabParent, id);
    }
    CWnd* PaneWindow() override { return &m_wnd; }
    // These calls do nothing, and SerializeHistory always reports success.
    void ShowLaps(IListedWnd*) override {}
    void AddSheet(IListedSheet*) override {}
    void RemoveSheetAt(int) override {}
    void ShowSheet(IListedSheet*) override {}
    void RefreshWindowEntries(IListedWnd*) override {}
    bool SerializeHistory(IListedSheet*, void*) override { return true; }

private:
    const char* m_caption;
    CWnd m_wnd;
};

TEST(FramePanesTest, PanesDockInTheFrameWithTheirTabsInOrder)
{
    TestSupport::IsolateProfile();
    // Any message box is answered No at once, so a box raised during setup cannot block the test.
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDNO; });
    CWinApp app("Kestrum");
    CMDIFrameWnd frame;
    frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
    CStandInPane laps("Laps"), history("History");
    CKestrumPane settings;
    CKestrumSplitPane lists;
    // Declared after the panes: its containers go while their tab control stands.
    CListMan man;
    man.SetLapsPane(&laps);
    man.SetHistoryPane(&history);
    ASSERT_TRUE(settings.CreateInFrame(&frame));
    // The lists pane reports success as 1, while the settings pane returns a boolean.
    ASSERT_EQ(lists.CreateInFrame(&frame, man), 1);
    frame.show();
    EXPECT_EQ(settings.GetDockSide(), Qt::LeftDockWidgetArea);
    EXPECT_EQ(lists.GetDockSide(), Qt::BottomDockWidgetArea);
    std::vector<QString> labels;
    for (int i = 0; i < lists.GetTabCtrl()->GetTabCount(); ++i)
        labels.push_back(lists.GetTabCtrl()->GetTabLabel(i));
    // The laps and history tabs come first, followed by the four window lists.
    EXPECT_EQ(labels, (std::vector<QString>{"Laps", "History", "Alarm Timers", "Count Up Timers", "Count Down Timers",
                                            "Calculators"}));
    // The list manager gives the laps pane id 6 and the history pane id 5.
    EXPECT_EQ(laps.PaneWindow()->GetDlgCtrlID(), 6);
    EXPECT_EQ(history.PaneWindow()->GetDlgCtrlID(), 5);
    EXPECT_EQ(settings.GetShownBar(), settings.FindBar(BAR_NONE));
    // Cleared so later tests see real message boxes again.
    SetMessageBoxHook(nullptr);
}

TEST(FramePanesTest, SheetTabIconFollowsTheModifiedFlagAndFramesAreCounted)
{
    TestSupport::IsolateProfile();
    SetMessageBoxHook([](const MessageBoxRequest&) { return IDNO; });
    {
        CWinApp app("Kestrum");
        app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<CDocument>(); }));
        CMDIFrameWnd frame;
        frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600));
        // The frame builds a CChildFrame and a CScrollView for each document opened from this
        // template.
        frame.ConnectTemplate(app.GetFirstDocTemplate(), [] { return std::make_unique<CChildFrame>(); },
                              [] { return std::make_unique<CScrollView>(); });
        app.m_pMainWnd = &frame;
        frame.show();
        // The frame count is static, so the test compares against the count before it opens
        // anything.
        const int before = CChildFrame::GetFrameCount();
        // An empty path opens a new, unsaved document in a new child frame.
        CDocument* doc = app.OpenDocumentFile(QString());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(CChildFrame::GetFrameCount(), before + 1);
        auto* child = dynamic_cast<CChildFrame*>(frame.MDIGetActive());
        ASSERT_NE(child, nullptr);
        // The child's icon follows the document's modified flag both ways.
        EXPECT_EQ(child->GetFrameIconId(), kIconSheetSaved);
        doc->SetModifiedFlag(true);
        EXPECT_EQ(child->GetFrameIconId(), kIconSheetModified);
        EXPECT_FALSE(child->GetFrameIcon().isNull());
        doc->SetModifiedFlag(false);
        EXPECT_EQ(child->GetFrameIconId(), kIconSheetSaved);
        // Destroying the main frame ends its child frame too, taking the count back to where it
        // started.
        frame.DestroyWindow();
        EXPECT_EQ(CChildFrame::GetFrameCount(), before);
    }
    SetMessageBoxHook(nullptr);
}

} // namespace
