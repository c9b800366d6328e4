// The main frame with real windows: routing from ribbon and keys, tabs of
// documents, a scroll view moving its children, docking layout in the
// profile, print preview of a two-page document, context help.
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/Frame.h"
#include "platform/framework/FrameStatusBar.h"
#include "platform/system/HelpTopics.h"
#include "platform/base/KnownFolders.h"
#include "platform/framework/Print.h"
#include "platform/base/Profile.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "platform/framework/DocView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

enum : unsigned { kViewCmd = 40001, kFrameCmd = 40002, kDisabledCmd = 40003, kAppCmd = 40004 };
const char* const kStrings = "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document";

std::vector<std::string> g_log;

// A view of two printed pages: page 1 red, page 2 blue.
class PagedView : public CScrollView {
public:
    int begun = 0, ended = 0;
    PagedView()
    {
        MapCommand(kViewCmd, [] { g_log.push_back("view"); });
        MapCommand(ID_FILE_PRINT_PREVIEW, [this] { DoPrintPreview(); });
        MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    }
    void OnInitialUpdate() override { SetScrollSizes(CSize(1500, 1200), CSize(300, 200), CSize(10, 20)); }
    void OnActivateView(bool activate, CView*, CView*) override
    {
        g_log.push_back(std::string(activate ? "on:" : "off:") + GetDocument()->GetTitle().toStdString());
    }
    void OnBeginPrinting(CDC*, CPrintInfo* info) override
    {
        ++begun;
        info->SetMaxPage(2);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        CBrush brush(info->m_nCurPage == 1 ? RGB(220, 0, 0) : RGB(0, 0, 220));
        CRect r = info->m_rectDraw;
        r.DeflateRect(r.Width() / 4, r.Height() / 4);
        dc->FillRect(r, &brush);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ended; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMANDHELP) {
            GetParentFrame()->GetMDIFrame()->HtmlHelp(0x10007, HH_HELP_CONTEXT);
            return 1;
        }
        if (msg == WM_HELPHITTEST) return GET_Y_LPARAM(lParam) < 100 ? 0x10008 : 0;
        return CScrollView::WindowProc(msg, wParam, lParam);
    }
};

class TestFrame : public CMDIFrameWnd {
public:
    TestFrame()
    {
        MapCommand(kViewCmd, [] { g_log.push_back("frame"); });
        MapCommand(kFrameCmd, [] { g_log.push_back("frame"); });
        MapCommand(kDisabledCmd, [] { g_log.push_back("disabled ran"); });
        MapUpdate(kDisabledCmd, [](CCmdUI* ui) { ui->Enable(false); });
    }
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Kestrum") { MapCommand(kAppCmd, [] { g_log.push_back("app"); }); }
};

struct FrameFixture {
    TestApp app;
    TestFrame frame;
    CDocTemplate* tmpl = nullptr;
    FrameFixture()
    {
        g_log.clear();
        SetMessageBoxHook([](const MessageBoxRequest&) { return IDNO; });
        app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<CDocument>(); }));
        tmpl = app.GetFirstDocTemplate();
        frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
        frame.ConnectTemplate(tmpl, nullptr, [] { return std::make_unique<PagedView>(); });
        frame.LoadAccelTable(CAcceleratorTable({{FVIRTKEY | FCONTROL, 'K', kViewCmd},
                                                {FVIRTKEY | FCONTROL, 'J', kDisabledCmd},
                                                {FVIRTKEY | FCONTROL, 'A', kDisabledCmd},
                                                {FVIRTKEY, 0x70, ID_HELP},
                                                {FVIRTKEY | FSHIFT, 0x70, ID_CONTEXT_HELP}}));
        app.m_pMainWnd = &frame;
        frame.show();
        frame.activateWindow();
    }
    ~FrameFixture()
    {
        app.m_pMainWnd = nullptr;
        SetMessageBoxHook(nullptr);
    }
    PagedView* ActiveView() const { return static_cast<PagedView*>(frame.GetActiveView()); }
};

} // namespace

TEST(MainFrame, CommandsFromRibbonAndKeysFollowTheRoute)
{
    FrameFixture f;
    RibbonDesc desc;
    desc.categories = {{"Home",
                        {{"Test",
                          {Ribbon::LargeButton(kViewCmd, "View"), Ribbon::Button(kDisabledCmd, "Disabled"),
                           Ribbon::Button(kAppCmd, "App"), Ribbon::Button(kFrameCmd, "Frame")}}}}};
    CRibbonBar* ribbon = f.frame.CreateRibbon(desc);

    // Without a document the view's command falls to the frame.
    RouteCommand(&f.frame, kViewCmd);
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    g_log.clear();
    RouteCommand(&f.frame, kViewCmd);
    EXPECT_EQ(g_log, std::vector<std::string>{"view"}); // the frame never sees it

    f.frame.OnIdleUpdateCmdUI();
    auto* disabled = qobject_cast<QToolButton*>(ribbon->FindByID(kDisabledCmd)->GetWidget());
    EXPECT_FALSE(disabled->isEnabled());
    QTest::mouseClick(qobject_cast<QToolButton*>(ribbon->FindByID(kAppCmd)->GetWidget()), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QToolButton*>(ribbon->FindByID(kFrameCmd)->GetWidget()), Qt::LeftButton);
    EXPECT_FALSE(f.frame.SendMessage(WM_COMMAND, kDisabledCmd, 0)); // not sent even as a message

    QWidget* view = f.ActiveView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view", "app", "frame", "view"}));

    // A disabled accelerator leaves the key to the focused field.
    auto* field = new QLineEdit(f.frame.GetActiveView());
    field->show();
    field->setFocus();
    QTest::keyClicks(field, "ab");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // disabled in the table: the field selects all
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier); // in the table: the command, not the field's
    EXPECT_EQ(field->selectedText(), "ab");
    EXPECT_EQ(g_log.back(), "view");
}

TEST(MainFrame, DocumentsOpenInTabsWithTitlesAndActivation)
{
    FrameFixture f;
    CDocument* one = f.app.OpenDocumentFile(QString());
    CDocument* two = f.app.OpenDocumentFile(QString());
    ASSERT_TRUE(one && two);
    ASSERT_EQ(f.frame.GetChildFrames().size(), 2u);
    EXPECT_EQ(f.frame.GetTabLabel(0), "Kestrum1");
    EXPECT_EQ(f.frame.GetTabLabel(1), "Kestrum2");
    EXPECT_EQ(f.frame.GetActiveDocument(), two);
    EXPECT_EQ(f.frame.GetWindowText(), "Kestrum2 - Kestrum");
    EXPECT_EQ(g_log, (std::vector<std::string>{"on:Kestrum1", "off:Kestrum1", "on:Kestrum2"}));

    one->SetModifiedFlag();
    EXPECT_EQ(f.frame.GetTabLabel(0), "Kestrum1*");
    auto* tabs = f.frame.findChild<QTabWidget*>("FrameTabs");
    tabs->setCurrentIndex(0); // a click on the tab
    EXPECT_EQ(f.frame.GetActiveDocument(), one);
    EXPECT_EQ(f.frame.GetWindowText(), "Kestrum1* - Kestrum");

    // The document menu lists the documents and activates the one picked.
    f.frame.EnableWindowsDialog(131, "Kestrum Sheets...");
    QMenu* menu = f.frame.DocumentMenu();
    menu->popup(QPoint(0, 0));
    ASSERT_EQ(menu->actions().size(), 4); // two documents, a separator, the dialog
    EXPECT_EQ(menu->actions()[1]->text(), "Kestrum2");
    EXPECT_EQ(menu->actions()[3]->text(), "Kestrum Sheets...");
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(f.frame.GetActiveDocument(), two);
    tabs->setCurrentIndex(0);

    // Closing the modified document asks (the hook answers No) and removes its tab.
    RouteCommand(&f.frame, ID_FILE_CLOSE);
    EXPECT_EQ(f.tmpl->DocumentCount(), 1);
    ASSERT_EQ(f.frame.GetChildFrames().size(), 1u);
    EXPECT_EQ(f.frame.GetActiveDocument(), two);
    EXPECT_EQ(f.frame.GetWindowText(), "Kestrum2 - Kestrum");
    TestSupport::DeliverPosted();
}

// The main window destroyed while sheets are open (an error at start-up, the
// end of the program): the child frames go with it, and none of their last
// signals reaches the frame's members, already freed by then (the address
// sanitizer reports such a read).
TEST(MainFrame, DestroyedWithDocumentsOpenTakesItsChildFramesAlong)
{
    TestApp app;
    app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<CDocument>(); }));
    auto frame = std::make_unique<TestFrame>();
    frame->Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
    frame->ConnectTemplate(app.GetFirstDocTemplate(), nullptr, [] { return std::make_unique<PagedView>(); });
    app.m_pMainWnd = frame.get();
    ASSERT_TRUE(app.OpenDocumentFile(QString()) && app.OpenDocumentFile(QString()));
    std::vector<QPointer<CMDIChildWnd>> children;
    for (CMDIChildWnd* child : frame->GetChildFrames()) children.emplace_back(child);
    ASSERT_EQ(children.size(), 2u);
    app.m_pMainWnd = nullptr;
    frame.reset();
    for (const auto& child : children) EXPECT_TRUE(child.isNull());
    TestSupport::DeliverPosted();
}

TEST(MainFrame, DroppedFilesOpenAsDocuments)
{
    FrameFixture f;
    const QString path = TestSupport::ScratchDir() + "/dropped.kest";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    f.frame.DragAcceptFiles();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path), QUrl("https://example.org/x.kest")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.frame, &drop);
    ASSERT_EQ(f.tmpl->DocumentCount(), 1);
    EXPECT_EQ(f.frame.GetTabLabel(0), "dropped.kest");
}

TEST(ScrollView, ChildrenMoveWithTheScrollPosition)
{
    FrameFixture f;
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    PagedView* view = f.ActiveView();
    view->MoveWindow(0, 0, 400, 300);
    CWnd child;
    ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 500, 200, 560), view));
    auto clientPos = [&] {
        CRect r = child.GetWindowRect();
        view->ScreenToClient(&r);
        return r.TopLeft();
    };
    EXPECT_EQ(clientPos(), CPoint(100, 500));

    QScrollBar* vbar = view->VerticalBar();
    ASSERT_TRUE(vbar->isVisible());
    vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // a line: 20
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 20));
    vbar->triggerAction(QAbstractSlider::SliderPageStepAdd); // a page: 200
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 220));
    EXPECT_EQ(clientPos(), CPoint(100, 280));
    view->OnScroll(ScrollCode(SB_LINEDOWN, 0xff), 0); // horizontal line: 10
    EXPECT_EQ(clientPos(), CPoint(90, 280));
    view->OnScroll(ScrollCode(0xff, SB_BOTTOM), 0);
    const CPoint limit = view->GetScrollLimit();
    EXPECT_EQ(view->GetScrollPosition().y, limit.y);
    EXPECT_EQ(limit.y, 1200 - view->ChildContainer()->parentWidget()->height());
    EXPECT_EQ(vbar->value(), limit.y);
    view->ScrollToPosition(CPoint(-50, 99999)); // clamped
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, limit.y));

    // A canvas smaller than the window needs no scrolling and resets the position.
    view->SetScrollSizes(CSize(100, 100));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    EXPECT_FALSE(vbar->isVisible());
    view->ShowDisabledScrollBars(true);
    EXPECT_TRUE(vbar->isVisible());
    EXPECT_FALSE(vbar->isEnabled());
    EXPECT_EQ(clientPos(), CPoint(100, 500));
    child.DestroyWindow();
}

TEST(MainFrame, DockingLayoutIsRestoredFromTheProfile)
{
    Profile::RemoveSection("Workspace");
    auto build = [](TestFrame& frame, CDockablePane& side, CDockablePane& bottom) {
        frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
        ASSERT_TRUE(side.Create("Settings", &frame, CSize(250, 500), 367, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                                Qt::LeftDockWidgetArea));
        ASSERT_TRUE(bottom.Create("Lists", &frame, CSize(600, 180), 368, Qt::AllDockWidgetAreas,
                                  Qt::BottomDockWidgetArea));
        frame.show();
    };
    {
        TestFrame frame;
        CDockablePane side, bottom;
        build(frame, side, bottom);
        EXPECT_FALSE(frame.LoadDockingLayout()); // nothing saved yet
        EXPECT_EQ(side.GetDockSide(), Qt::LeftDockWidgetArea);
        EXPECT_TRUE(bottom.IsPaneVisible());
        // The user drags the pane to the right edge.
        auto* shell = qobject_cast<QMainWindow*>(side.DockWidget()->parentWidget());
        ASSERT_NE(shell, nullptr);
        shell->addDockWidget(Qt::RightDockWidgetArea, side.DockWidget());
        bottom.ShowPane(false);
        frame.GetStatusBar()->hide();
        frame.SaveDockingLayout();
        EXPECT_TRUE(CMDIFrameWnd::HasSavedPlacement());
    }
    TestFrame frame;
    CDockablePane side, bottom;
    build(frame, side, bottom);
    EXPECT_TRUE(frame.LoadDockingLayout());
    EXPECT_EQ(side.GetDockSide(), Qt::RightDockWidgetArea);
    EXPECT_TRUE(side.IsPaneVisible());
    EXPECT_FALSE(bottom.IsPaneVisible());
    EXPECT_TRUE(frame.GetStatusBar()->isHidden());
    CCmdUI ui(ID_VIEW_STATUS_BAR);
    QueryCommandState(&frame, ui);
    EXPECT_EQ(ui.Check().value_or(-1), 0);

    // A damaged saved layout is refused and changes nothing.
    Profile::WriteBinary("Workspace", "DockingLayout", QByteArray("\x01\x02garbage", 9));
    EXPECT_FALSE(frame.LoadDockingLayout());
    EXPECT_EQ(side.GetDockSide(), Qt::RightDockWidgetArea);
}

TEST(PrintPreview, TwoPagesShowInPlaceOfTheTabsAndCloseBack)
{
    FrameFixture f;
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    PagedView* view = f.ActiveView();
    auto* tabs = f.frame.findChild<QTabWidget*>("FrameTabs");

    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    CPreviewView* preview = f.frame.GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(view->begun, 1);
    EXPECT_EQ(preview->GetPageCount(), 2u);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);

    // Page 1 is red in the middle, page 2 blue; the corners stay white.
    const QImage one = preview->RenderPage(1), two = preview->RenderPage(2);
    const QPoint mid(one.width() / 2, one.height() / 2);
    EXPECT_EQ(one.pixelColor(mid), QColor(220, 0, 0));
    EXPECT_EQ(two.pixelColor(mid), QColor(0, 0, 220));
    EXPECT_EQ(one.pixelColor(3, 3), QColor(Qt::white));

    CCmdUI prev(AFX_ID_PREVIEW_PREV), next(AFX_ID_PREVIEW_NEXT);
    QueryCommandState(&f.frame, prev);
    EXPECT_FALSE(prev.IsEnabled());
    QTest::mouseClick(preview->findChild<QToolButton*>(QString("PreviewButton%1").arg(AFX_ID_PREVIEW_NEXT)),
                      Qt::LeftButton);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    QueryCommandState(&f.frame, next);
    EXPECT_FALSE(next.IsEnabled());
    // The preview shows what the view prints for page 2.
    const QImage shown = preview->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, (shown.height() + 40) / 2), QColor(0, 0, 220));

    RouteCommand(&f.frame, AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(f.frame.GetPreview(), nullptr);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(view->ended, 1);
    TestSupport::DeliverPosted();
}

namespace {

// The colours of a pixel of the zoomed preview: the page (white, or the red
// middle of page 1) or the grey round it.
bool IsPageAt(const QImage& shown, QPoint at)
{
    const QColor c = shown.pixelColor(at);
    return c == QColor(Qt::white) || c == QColor(220, 0, 0);
}

// The preview of the two-page view, opened in a real frame; its toolbar
// buttons are pressed with the mouse once they are enabled.
struct PreviewFixture : FrameFixture {
    CPreviewView* preview = nullptr;
    PreviewFixture()
    {
        if (app.OpenDocumentFile(QString())) {
            RouteCommand(&frame, ID_FILE_PRINT_PREVIEW);
            preview = frame.GetPreview();
        }
    }
    ~PreviewFixture()
    {
        if (frame.GetPreview())
            RouteCommand(&frame, AFX_ID_PREVIEW_CLOSE);
        TestSupport::DeliverPosted();
    }
    bool Press(unsigned id)
    {
        auto* b = preview->findChild<QToolButton*>(QString("PreviewButton%1").arg(id));
        if (!b || !TestSupport::WaitFor([&] { return b->isEnabled(); }))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    // One notch of the wheel over a point of the preview, as the system sends it.
    void Wheel(QPoint at, int delta)
    {
        QWheelEvent wheel(at, preview->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(preview, &wheel);
    }
};

} // namespace

TEST(PrintPreview, AZoomedPageScrollsToEachEdgeAndNoFurther)
{
    PreviewFixture f;
    ASSERT_NE(f.preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return QApplication::focusWidget() == f.preview; }));
    ASSERT_TRUE(f.Press(AFX_ID_PREVIEW_ZOOMIN) && f.Press(AFX_ID_PREVIEW_ZOOMIN));
    ASSERT_EQ(f.preview->GetZoom(), 2);

    auto* across = f.preview->findChild<QScrollBar*>("PreviewHorizontalBar");
    auto* down = f.preview->findChild<QScrollBar*>("PreviewVerticalBar");
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_TRUE(across->isVisible() && down->isVisible()) << "the zoomed page is larger than the window";
    // The viewport: above the one bar and left of the other.
    const QRect view(QPoint(0, down->y()), QPoint(down->x() - 1, across->y() - 1));
    const QPoint inner = view.bottomRight() - QPoint(40, 40), outer = view.bottomRight() - QPoint(6, 6);
    QImage shown = f.preview->grab().toImage();
    EXPECT_TRUE(IsPageAt(shown, inner) && IsPageAt(shown, outer)) << "the page runs on past the window";

    // The keys take the page to its right and bottom edges, and no further;
    // the grey round the page's corner shows there.
    for (int i = 0; i < 200 && across->value() < across->maximum(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    for (int i = 0; i < 200 && down->value() < down->maximum(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(across->value(), across->maximum());
    EXPECT_EQ(down->value(), down->maximum());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    f.Wheel(view.center(), -120);
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_EQ(f.preview->GetCurrentPage(), 1u) << "a zoomed page scrolls; it does not turn";
    shown = f.preview->grab().toImage();
    EXPECT_TRUE(IsPageAt(shown, inner)) << "the page's bottom right corner";
    EXPECT_FALSE(IsPageAt(shown, outer)) << "the grey beyond the page's corner";

    // The wheel takes it back to the top.
    for (int i = 0; i < 200 && down->value() > 0; ++i)
        f.Wheel(view.center(), 120);
    EXPECT_EQ(down->value(), 0);

    // Back to the whole page: no bars, and the arrows turn the pages again.
    ASSERT_TRUE(f.Press(AFX_ID_PREVIEW_ZOOMOUT) && f.Press(AFX_ID_PREVIEW_ZOOMOUT));
    ASSERT_EQ(f.preview->GetZoom(), 0);
    EXPECT_FALSE(across->isVisible() || down->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(f.preview->GetCurrentPage(), 2u);
}

TEST(PrintPreview, ZoomedFromTwoPagesEveryPageCanBeTurnedTo)
{
    PreviewFixture f;
    ASSERT_NE(f.preview, nullptr);
    ASSERT_TRUE(f.Press(AFX_ID_PREVIEW_NUMPAGE));
    ASSERT_EQ(f.preview->GetPagesShown(), 2);
    ASSERT_TRUE(f.Press(AFX_ID_PREVIEW_ZOOMIN));

    // Zoomed, one page shows at a time, and Next goes on to the last one.
    EXPECT_TRUE(f.Press(AFX_ID_PREVIEW_NEXT)) << "Next is enabled";
    EXPECT_EQ(f.preview->GetCurrentPage(), 2u);
    const QImage shown = f.preview->grab().toImage();
    bool blue = false;
    for (int y = 0; y < shown.height() && !blue; y += 4)
        blue = shown.pixelColor(shown.width() / 2, y) == QColor(0, 0, 220);
    EXPECT_TRUE(blue) << "page 2 is on the screen";
    EXPECT_TRUE(f.preview->findChild<QLabel*>()->text().startsWith("Page 2 of 2"));

    // Zoomed out, the two pages shown end at the last.
    ASSERT_TRUE(f.Press(AFX_ID_PREVIEW_ZOOMOUT));
    EXPECT_EQ(f.preview->GetCurrentPage(), 1u);
}

TEST(Printing, APrintJobRunsEveryPageOfTheContract)
{
    FrameFixture f;
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    PagedView* view = f.ActiveView();
    const QString pdf = TestSupport::ScratchDir() + "/print.pdf";
    QFile::remove(pdf);
    QPrinter* printer = f.app.GetPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    int dialogs = 0;
    SetPrintDialogHook([&](QPrinter*, CPrintInfo*) { return ++dialogs > 1; }); // cancel the first
    RouteCommand(&f.frame, ID_FILE_PRINT);
    EXPECT_EQ(view->begun, 0);
    RouteCommand(&f.frame, ID_FILE_PRINT);
    SetPrintDialogHook(nullptr);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(view->begun, 1);
    EXPECT_EQ(view->ended, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Type /Page\n") + 0, 2);
    printer->setOutputFileName(QString());
}

TEST(ContextHelp, F1AndShiftF1OpenTheTopicOfTheActiveWindow)
{
    const QString data = TestSupport::ScratchDir() + "/helpdata";
    QDir().mkpath(data + "/help");
    for (const char* page : {"10007.html", "10008.html", "index.html"}) {
        QFile p(data + "/help/" + page);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    }
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, data);
    QStringList opened;
    HelpTopics::SetOpenerForTesting([&](const QUrl& url) {
        opened << url.fileName();
        return true;
    });
    {
        FrameFixture f;
        ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
        PagedView* view = f.ActiveView();
        view->SetFocus();
        QTest::keyClick(view, Qt::Key_F1);
        EXPECT_EQ(opened, QStringList{"10007.html"});

        QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
        EXPECT_TRUE(f.frame.IsInContextHelpMode());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(50, 50)); // the hit test answers above y 100
        EXPECT_FALSE(f.frame.IsInContextHelpMode());
        QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(50, 150)); // falls back to the window's help
        QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(f.frame.IsInContextHelpMode());
        EXPECT_EQ(opened, (QStringList{"10007.html", "10008.html", "10007.html"}));

        // Without a window that has help of its own: the contents.
        f.app.CloseAllDocuments();
        RouteCommand(&f.frame, ID_HELP);
        EXPECT_EQ(opened.last(), "index.html");
    }
    HelpTopics::SetOpenerForTesting(nullptr);
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
}

TEST(ContextHelp, APageTheDesktopCannotShowIsToldWithItsPath)
{
    // The offscreen desktop opens no web page, as a desktop without a browser.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a desktop that cannot open a web page";
    const QString data = TestSupport::ScratchDir() + "/helpdata-unshown";
    QDir().mkpath(data + "/help");
    for (const char* page : {"10007.html", "index.html"}) {
        QFile p(data + "/help/" + page);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    }
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, data);
    HelpTopics::SetOpenerForTesting(nullptr);
    {
        FrameFixture f;
        QStringList boxes;
        SetMessageBoxHook([&](const MessageBoxRequest& r) {
            boxes << r.text;
            return IDOK;
        });
        ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
        PagedView* view = f.ActiveView();
        view->SetFocus();
        QTest::keyClick(view, Qt::Key_F1);
        ASSERT_EQ(boxes.size(), 1) << "told once, not again for the contents";
        EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(QFileInfo(data + "/help/10007.html").canonicalFilePath())))
            << boxes[0].toStdString();

        // Without the contents page: told that the pages are missing.
        QFile::remove(data + "/help/index.html");
        f.app.CloseAllDocuments();
        RouteCommand(&f.frame, ID_HELP);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[1].contains("missing")) << boxes[1].toStdString();
    }
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
}

TEST(StatusBar, FixedAndStretchingPanes)
{
    CStatusBar bar;
    bar.resize(800, 24);
    bar.AddPane(120, "Active Window", CStatusBar::Part::Left);
    bar.AddPane(122, "Number of Windows", CStatusBar::Part::Right);
    bar.AddPane(121, "Time", CStatusBar::Part::Right, 0, Qt::AlignHCenter);
    bar.SetPaneWidthText(121, "12/12/2000 23:00:00.0X");
    EXPECT_TRUE(bar.SetPaneText(122, "3 Windows"));
    EXPECT_FALSE(bar.SetPaneText(999, "none"));
    const QRect clock = bar.PaneRect(121), count = bar.PaneRect(122), left = bar.PaneRect(120);
    EXPECT_EQ(clock.right(), 799);
    EXPECT_EQ(count.right() + 1, clock.left());
    EXPECT_EQ(left.left(), 0);
    EXPECT_EQ(left.right() + 1, count.left());
    // The clock keeps its width whatever it shows; the left pane takes what is left.
    bar.SetPaneText(121, "1");
    EXPECT_EQ(bar.PaneRect(121), clock);
    bar.resize(1000, 24);
    EXPECT_EQ(bar.PaneRect(121).width(), clock.width());
    EXPECT_EQ(bar.PaneRect(120).width(), left.width() + 200);
    EXPECT_EQ(bar.GetPaneLabel(121), "Time");
}

// However its panes' texts change, the bar shows what a bar made afresh with
// the same texts shows: a pane that keeps its width is painted alone, one
// that grows or shrinks moves the others.
TEST(StatusBar, ChangedTextsShowAsOnAFreshBar)
{
    // The texts set before the bar is first shown (and so laid out).
    const auto make = [](CStatusBar& bar, const QMap<unsigned, QString>& texts) {
        bar.resize(600, 24);
        bar.AddPane(120, "Active Window", CStatusBar::Part::Left);
        bar.AddPane(122, "Number of Windows", CStatusBar::Part::Right);
        bar.AddPane(121, "Time", CStatusBar::Part::Right, 0, Qt::AlignHCenter);
        bar.SetPaneWidthText(121, "12/12/2000 23:00:00.0X");
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            bar.SetPaneText(it.key(), it.value());
        bar.show(); // a hidden bar is sent a resize, and so laid out, at each grab
    };
    CStatusBar bar;
    make(bar, {});
    const struct {
        unsigned pane;
        const char* text;
    } steps[] = {
        {122, "3 Windows"}, {122, "4 Windows"},     {122, "100 Windows"}, {122, "101 Windows"},
        {122, "5 Windows"}, {121, "10:00:00.0"},    {121, "1"},           {120, "Count Down Timer 1"},
        {120, ""},          {122, "12345 Windows"},
    };
    // What the screen shows of the bar: only the panes each change repaints
    // are painted again there.
    const auto onScreen = [&] {
        return bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QMap<unsigned, QString> texts;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        ASSERT_TRUE(bar.SetPaneText(step.pane, step.text));
        texts[step.pane] = step.text;
        CStatusBar fresh;
        make(fresh, texts);
        const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(bar.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen() == expected; }, 2000));
    }
}

namespace {

// An application whose message filter swallows Ctrl+K before any window.
class FilteringApp : public TestApp {
public:
    int seen = 0;
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == 'K') {
            ++seen;
            return true;
        }
        return TestApp::PreTranslateMessage(msg);
    }
};

// A frame that records the tray callback message.
class TrayFrame : public TestFrame {
public:
    std::vector<LPARAM> trayClicks;
    bool enabled = true;
    TrayFrame() { MapUpdate(kFrameCmd, [this](CCmdUI* ui) { ui->Enable(enabled); }); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_USER + 0x2A8) {
            trayClicks.push_back(lParam);
            return 0;
        }
        return TestFrame::WindowProc(msg, wParam, lParam);
    }
};

} // namespace

TEST(Application, MessageFilterIdleUpdatesAndTrayHook)
{
    g_log.clear();
    FilteringApp app;
    app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<CDocument>(); }));
    TrayFrame frame;
    frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600));
    frame.ConnectTemplate(app.GetFirstDocTemplate(), nullptr, [] { return std::make_unique<PagedView>(); });
    frame.LoadAccelTable(CAcceleratorTable({{FVIRTKEY | FCONTROL, 'K', kViewCmd}}));
    RibbonDesc desc;
    desc.categories = {{"Home", {{"Test", {Ribbon::Button(kFrameCmd, "Frame")}}}}};
    CRibbonBar* ribbon = frame.CreateRibbon(desc);
    app.m_pMainWnd = &frame;
    frame.show();
    ASSERT_NE(app.OpenDocumentFile(QString()), nullptr);
    g_log.clear();

    // The application's filter sees the key first and keeps it from the accelerators.
    QTest::keyClick(frame.GetActiveView(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(app.seen, 1);
    EXPECT_TRUE(g_log.empty());

    // At idle time the ribbon asks the route again.
    auto* button = qobject_cast<QToolButton*>(ribbon->FindByID(kFrameCmd)->GetWidget());
    EXPECT_TRUE(button->isEnabled());
    auto runLoopUntilIdle = [] {
        QEventLoop loop; // a real loop waits, and waiting is idle time
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    frame.enabled = false;
    runLoopUntilIdle();
    EXPECT_FALSE(button->isEnabled());
    frame.enabled = true;
    runLoopUntilIdle();
    EXPECT_TRUE(button->isEnabled());

    // Tray clicks come back as the frame's own message.
    frame.AddTrayIcon(QIcon(), "Halvoren Kestrum", WM_USER + 0x2A8);
    EXPECT_EQ(frame.GetTrayIcon().Tip(), "Halvoren Kestrum");
    frame.GetTrayIcon().ClickForTesting(TrayIcon::kLeftButtonDoubleClick);
    TestSupport::DeliverPosted();
    EXPECT_EQ(frame.trayClicks, std::vector<LPARAM>{0x203});
    app.m_pMainWnd = nullptr;
}

TEST(MainFrame, ClosingAsksForEachModifiedDocumentAndCancelKeepsEverything)
{
    FrameFixture f;
    CDocument* one = f.app.OpenDocumentFile(QString());
    CDocument* two = f.app.OpenDocumentFile(QString());
    ASSERT_TRUE(one && two);
    one->SetModifiedFlag();
    two->SetModifiedFlag();
    QStringList asked;
    std::vector<int> answers = {IDNO, IDCANCEL};
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        asked << r.text;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    });
    f.frame.SendMessage(WM_CLOSE);
    EXPECT_EQ(asked, (QStringList{"Save changes to Kestrum1?", "Save changes to Kestrum2?"}));
    EXPECT_TRUE(f.frame.IsWindow());
    EXPECT_EQ(f.tmpl->DocumentCount(), 2);

    asked.clear();
    answers = {IDNO, IDNO};
    f.app.m_pMainWnd = nullptr;
    f.frame.SendMessage(WM_CLOSE);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(f.frame.IsWindow());
    EXPECT_EQ(f.tmpl->DocumentCount(), 0);
    TestSupport::DeliverPosted();
}
