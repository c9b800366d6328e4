// The print preview of a sheet in a real main frame, offscreen: the pages
// it shows, the print pane bound to it (groups, font size, print, cancel),
// the panes it hides and restores, and closing when its view goes. The
// gallery test writes the first preview page of a sheet with windows of
// every type to <build>/gallery/print-preview.png.
#include "SheetFixture.h"

#include "controls/KestrumListModel.h"
#include "platform/framework/App.h"
#include "platform/framework/Doc.h"
#include "platform/framework/DocView.h"
#include "platform/framework/Frame.h"
#include "platform/framework/Print.h"
#include "platform/base/Profile.h"
#include "shell/PrintPane.h"
#include "shell/PrintPreview.h"
#include "shell/WndLayout.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A newline-separated string list for the document template, passed to CDocTemplate below.
const char* const kStrings = "\nKestrum\nKestrum\nKestrum Files (*.kest)\n.kest\nKestrum.Document\nKestrum Document";

// The lists of a sheet, filled by each test.
std::function<void(CSheetPrinter&)> g_snapshot;

// A sheet view as printing sees it: its printer, its keep-snapshot flag and
// the print hooks of the sheet.
class PrintedView : public CScrollView, public IPrintedSheet {
public:
    // These counters let the tests check that repaginating or quick printing reuses the existing
    // snapshot instead of taking a new one.
    int snapshots = 0;
    int quickPrints = 0;
    int dialogPrints = 0;
    PrintedView()
    {
        MapCommand(ID_FILE_PRINT, [this] {
            ++dialogPrints;
            OnFilePrint();
        });
        // Preview first takes a snapshot, so the pages reflect the lists at this moment and not
        // later changes.
        MapCommand(ID_FILE_PRINT_PREVIEW, [this] {
            TakePrintSnapshot();
            DoPrintPreview(new CKestrumPreviewView);
        });
        MapCommand(ID_FILE_PRINT_DIRECT, [this] {
            ++quickPrints;
            OnFilePrintDirect();
        });
    }
    CSheetPrinter& GetSheetPrinter() override { return m_printer; }
    void SetKeepSnapshot(bool keep) override { m_bKeep = keep; }
    bool GetKeepSnapshot() const override { return m_bKeep; }
    // The printer is filled only through g_snapshot; without it, all groups stay empty. The title
    // is taken from the document, or left empty when there is none.
    void TakePrintSnapshot() override
    {
        ++snapshots;
        if (g_snapshot)
            g_snapshot(m_printer);
        m_printer.SetDocumentTitle(GetDocument() ? GetDocument()->GetTitle() : QString());
    }
    // Begin-printing and page printing go to the shared sheet helpers, so preview and real prints
    // paginate the same way.
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override { BeginSheetPrinting(*this, dc, info); }
    void OnPrint(CDC* dc, CPrintInfo* info) override { PrintSheetPage(*this, dc, info); }

private:
    CSheetPrinter m_printer;
    bool m_bKeep = false;
};

// Preview hides the two returned panes, shows printPane, and calls ClearForPreview once per
// preview; `clears` counts those calls.
class PrintFrame : public CMDIFrameWnd, public IPrintPreviewFrame {
public:
    CDockablePane settings, lists;
    CPrintPane printPane;
    int clears = 0;
    CDockablePane* GetPreviewListsPane() override { return &lists; }
    CDockablePane* GetPreviewSettingsPane() override { return &settings; }
    CPrintPane* GetPrintPane() override { return &printPane; }
    void ClearForPreview() override { ++clears; }
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Kestrum") {}
};

// A list of one group with `rows` windows.
class RowsOf : public CKestrumListModel {
public:
    // Columns come from the container table entry for `group`. Each row r is titled "r+1) Timer"
    // and has a colour shifting with r. Every cell reads "00:0d:00" with d = r % 10, so row 12
    // shows "00:02:00".
    RowsOf(int group, int rows)
    {
        const auto& info = CListMan::ContainerTable()[static_cast<size_t>(group)];
        SetColumnCount(static_cast<int>(info.columns.size()));
        SetColumns(info.columns.data());
        for (int r = 0; r < rows; ++r) {
            CKestrumListEntry e(static_cast<int>(info.columns.size()));
            e.m_strTitle = QStringLiteral("%1) Timer").arg(r + 1);
            e.m_crBox = RGB(40 + r * 5, 120, 200);
            for (auto& cell : e.m_cells)
                cell = QStringLiteral("00:0%1:00").arg(r % 10);
            InsertRow(r, e);
        }
    }
};

struct PreviewFixture {
    TestApp app;
    PrintFrame frame;
    CNotifyHub hub;
    QString pdf;

    PreviewFixture()
    {
        // Stored choices persist between tests: the first test saves font 16 and group 1 unticked.
        // So each fixture resets every group to ticked and the font to 8 before anything reads
        // them.
        for (int i = 0; i < kPrintGroupCount; ++i)
            Profile::WriteInt(kPrintSection, QStringLiteral("PrintGroup-%1").arg(i), 1);
        Profile::WriteInt(kPrintSection, QStringLiteral("PrintFont"), 8);
        // The hub and the preview frame are global registrations; the destructor removes them in
        // reverse.
        InitAppHubEvents(hub);
        SetAppHub(&hub);
        SetPrintPreviewFrame(&frame);
        app.AddDocTemplate(std::make_unique<CDocTemplate>(kStrings, [] { return std::make_unique<CDocument>(); }));
        frame.Create("Kestrum", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 760));
        // Every document opened through the template gets a PrintedView as its view.
        frame.ConnectTemplate(app.GetFirstDocTemplate(), nullptr, [] { return std::make_unique<PrintedView>(); });
        // Settings docks left or right and starts on the left; lists may dock anywhere and start
        // at the bottom.
        frame.settings.Create("Settings", &frame, CSize(250, 500), 367, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                              Qt::LeftDockWidgetArea);
        frame.lists.Create("Lists", &frame, CSize(600, 160), 368, Qt::AllDockWidgetAreas, Qt::BottomDockWidgetArea);
        app.m_pMainWnd = &frame;
        // Letter paper; a print goes to a PDF file.
        QPrinter* printer = app.GetPrinter();
        // Letter paper with no margins; output goes to a PDF file. Any old file is removed first,
        // so PdfPages counts only this run's pages.
        printer->setPageSize(QPageSize(QPageSize::Letter));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0));
        printer->setOutputFormat(QPrinter::PdfFormat);
        pdf = TestSupport::ScratchDir() + "/sheet-print.pdf";
        QFile::remove(pdf);
        printer->setOutputFileName(pdf);
        frame.show();
        frame.activateWindow();
    }
    // Ends any open preview and delivers its posted events before clearing the printer output and
    // the globals. Clearing g_snapshot keeps a lambda that captures the test's locals from
    // outliving them.
    ~PreviewFixture()
    {
        if (frame.GetPreview())
            frame.EndPreview();
        TestSupport::DeliverPosted();
        app.GetPrinter()->setOutputFileName(QString());
        app.m_pMainWnd = nullptr;
        SetPrintPreviewFrame(nullptr);
        SetAppHub(nullptr);
        g_snapshot = nullptr;
    }
    // Null when the active view is not a PrintedView.
    PrintedView* View() const { return dynamic_cast<PrintedView*>(frame.GetActiveView()); }
    CKestrumPreviewView* Preview() const { return dynamic_cast<CKestrumPreviewView*>(frame.GetPreview()); }
    CPrintWnd& Panel() { return frame.printPane.PrintWnd(); }
};

// Returns -1 if the file cannot be opened. The trailing newline in the search text keeps "/Type
// /Pages" entries out of the count.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count("/Type /Page\n"));
}

TEST(PrintPreviewTest, ATwoPageSheetPreviewsWithThePrintPaneAndPrintsFromIt)
{
    PreviewFixture f;
    // 30 alarms fill more than one letter page at 144 dpi and 8 pt.
    auto alarms = std::make_unique<RowsOf>(0, 30);
    // Alarms fill the first of four groups; the other three stay empty.
    g_snapshot = [&](CSheetPrinter& p) { p.TakeSnapshot({alarms.get(), nullptr, nullptr, nullptr}); };
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    PrintedView* view = f.View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(f.frame.lists.IsPaneVisible());

    // Opening the preview hides lists and settings, shows the print pane, and counts one
    // ClearForPreview.
    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    CKestrumPreviewView* preview = f.Preview();
    ASSERT_NE(preview, nullptr);
    // Posted events must run before the panel is bound and the page count is final.
    TestSupport::DeliverPosted(); // the preview's refresh binds the panel
    EXPECT_EQ(preview->GetPageCount(), 2u);
    EXPECT_FALSE(f.frame.lists.IsPaneVisible());
    EXPECT_FALSE(f.frame.settings.IsPaneVisible());
    ASSERT_TRUE(f.frame.printPane.IsWindow());
    EXPECT_TRUE(f.frame.printPane.IsPaneVisible());
    EXPECT_EQ(f.frame.printPane.GetCaption(), QStringLiteral("Kestrum Printing"));
    EXPECT_EQ(f.frame.clears, 1);
    EXPECT_TRUE(f.Panel().IsBound());
    // Group 0 is ticked because the fixture stored 1 for it.
    EXPECT_EQ(f.Panel().GroupBox(0).GetCheck(), 1);

    // Page 2 carries the rest of the alarms under repeated column headers.
    const QImage two = preview->RenderPage(2);
    ASSERT_FALSE(two.isNull());
    // Page 2 is checked at y 72, where the black line is expected. The column headers are checked
    // 4 pixels below it (72 + 2 + 2).
    const int marginY = 72, line = 2;
    // The mask drops alpha so only RGB is compared.
    EXPECT_EQ(two.pixel(300, marginY) & 0xffffff, 0u);                       // the black line
    EXPECT_EQ(two.pixel(400, marginY + line + 2) & 0xffffff, 0xc8c8ffu);     // the column headers

    // A larger font paginates the same snapshot again: a window added to the
    // lists meanwhile does not appear.
    const int snapshots = view->snapshots;
    // The model is replaced with 60 rows. The printer still holds 30 rows afterwards, which shows
    // the snapshot keeps its own copy of the rows.
    alarms = std::make_unique<RowsOf>(0, 60);
    // The field is focused before its text is set, and the new size reaches the printer straight
    // away.
    f.Panel().FontSizeField().SetFocus();
    f.Panel().FontSizeField().SetValidatedText(QStringLiteral("16"));
    EXPECT_EQ(view->GetSheetPrinter().GetFontSize(), 16);
    EXPECT_EQ(view->snapshots, snapshots);
    EXPECT_EQ(view->GetSheetPrinter().Group(0).m_rows.size(), 30u);
    EXPECT_GT(preview->GetPageCount(), 2u);

    // Unticking the only group with rows leaves one page.
    for (int g = 1; g < kPrintGroupCount; ++g) {
        f.Panel().GroupBox(g).Click();
        EXPECT_EQ(view->GetSheetPrinter().GetPrintFlag(g), 0);
    }
    f.Panel().GroupBox(0).Click();
    EXPECT_EQ(preview->GetPageCount(), 1u);
    f.Panel().GroupBox(0).Click();

    // Enter prints at once (Quick Print, no print dialog), from the same
    // snapshot, and closes the preview; the panes come back and the choices
    // are stored.
    int dialogs = 0;
    // The hook counts any print dialog shown; zero afterwards proves Enter took the quick print
    // path.
    SetPrintDialogHook([&](QPrinter*, CPrintInfo*) { return ++dialogs > 0; });
    QTest::keyClick(&f.Panel().FontSizeField(), Qt::Key_Return);
    SetPrintDialogHook(nullptr);
    TestSupport::DeliverPosted();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(view->dialogPrints, 0);
    EXPECT_EQ(view->quickPrints, 1);
    EXPECT_EQ(view->snapshots, snapshots);
    EXPECT_EQ(f.frame.GetPreview(), nullptr);
    // At 16 pt, the 30 rows need more than the two pages they needed at 8 pt.
    EXPECT_GE(PdfPages(f.pdf), 3);
    EXPECT_TRUE(f.frame.lists.IsPaneVisible());
    EXPECT_TRUE(f.frame.settings.IsPaneVisible());
    EXPECT_FALSE(f.frame.printPane.IsPaneVisible());
    // Closing stores the font size and the group choices for later runs.
    EXPECT_EQ(CSheetPrinter::ReadFontSetting(), 16);
    EXPECT_EQ(CSheetPrinter::ReadGroupSetting(1), 0);
    // After printing, the snapshot's rows are released.
    EXPECT_EQ(view->GetSheetPrinter().Group(0).m_rows.size(), 0u); // the snapshot is gone
}

TEST(PrintPreviewTest, EscapeCancelsAndThePreviewClosesWhenItsViewGoes)
{
    PreviewFixture f;
    // With no snapshot source, every group is empty and the preview has one page.
    g_snapshot = nullptr;
    CDocument* doc = f.app.OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(f.Preview(), nullptr);
    TestSupport::DeliverPosted();
    EXPECT_EQ(f.Preview()->GetPageCount(), 1u); // all groups empty: one page
    // Escape closes the preview once posted events are delivered.
    QTest::keyClick(&f.Panel().FontSizeField(), Qt::Key_Escape);
    TestSupport::DeliverPosted();
    EXPECT_EQ(f.frame.GetPreview(), nullptr);

    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(f.Preview(), nullptr);
    TestSupport::DeliverPosted();
    PrintedView* view = f.View();
    // The view is cast to CWnd* first because PrintedView has two bases. The LPARAM must carry the
    // CWnd subobject's address, which may differ from the view's own.
    f.hub.Broadcast(APP_EVENT_SHEET_VIEW_CLOSED, reinterpret_cast<LPARAM>(static_cast<CWnd*>(view)));
    // The panel unbinds at once; the preview itself closes only after posted events run.
    EXPECT_FALSE(f.Panel().IsBound());
    TestSupport::DeliverPosted();
    EXPECT_EQ(f.frame.GetPreview(), nullptr);
    EXPECT_TRUE(f.frame.lists.IsPaneVisible());
}

TEST(PrintPreviewTest, PrintSetupRepaginatesAndTheWheelTurnsPages)
{
    PreviewFixture f;
    auto alarms = std::make_unique<RowsOf>(0, 30);
    g_snapshot = [&](CSheetPrinter& p) { p.TakeSnapshot({alarms.get(), nullptr, nullptr, nullptr}); };
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    CKestrumPreviewView* preview = f.Preview();
    ASSERT_NE(preview, nullptr);
    TestSupport::DeliverPosted();
    ASSERT_EQ(preview->GetPageCount(), 2u);

    // A backward turn shows the next page, a forward turn the previous one;
    // nothing beyond the ends.
    const QPoint mid(preview->width() / 2, preview->height() / 2);
    // Sends a vertical wheel turn of `delta` at the middle of the preview.
    auto wheel = [&](int delta) {
        QWheelEvent e(mid, preview->mapToGlobal(mid), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &e);
    };
    // A negative delta moves to the next page, and a second one stays on page 2, the last. A
    // positive delta goes back to page 1.
    wheel(-120);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    wheel(-120);
    EXPECT_EQ(preview->GetCurrentPage(), 2u);
    wheel(120);
    EXPECT_EQ(preview->GetCurrentPage(), 1u);

    // Print Setup: a smaller page, the same snapshot, more pages.
    const int snapshots = f.View()->snapshots;
    // The hook stands in for the setup dialog: it switches to A6 and returns true, as if the user
    // accepted.
    SetPrintSetupHook([](QPrinter* printer) {
        printer->setPageSize(QPageSize(QPageSize::A6));
        return true;
    });
    // Setup repaginates the existing snapshot on the smaller page, so the page count rises while
    // the snapshot count stays the same.
    f.Panel().SetupButton().Click();
    SetPrintSetupHook(nullptr);
    EXPECT_GT(preview->GetPageCount(), 2u);
    EXPECT_EQ(f.View()->snapshots, snapshots);
}

TEST(PrintPreviewTest, ThePanelLaysItsControlsOutForItsWidth)
{
    // The program's fonts, as in every run of the program.
    if (!g_bKitInitialised) {
        InitGlobalFontsAndBrushes();
        InitFontMetrics();
    }
    CWnd top;
    ASSERT_TRUE(top.Create(QStringLiteral("Print"), WS_OVERLAPPED, CRect(0, 0, 400, 400), nullptr, 0));
    CPrintWnd panel;
    ASSERT_TRUE(panel.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 200, 200), &top, 1));
    EXPECT_EQ(panel.GetTitle(), QStringLiteral("Print and Print Settings"));
    EXPECT_EQ(panel.GroupBox(2).GetWindowText(), QStringLiteral("Count Down Timers"));
    EXPECT_EQ(panel.GroupBox(3).GetDlgCtrlID(), 4878);
    auto rectOf = [&](CWnd& w) {
        CRect r = w.GetWindowRect();
        panel.ScreenToClient(&r);
        return r;
    };
    struct {
        int width, x0, field;
    } const cases[] = {{275, 67, 54}, {120, 10, 34}, {60, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        panel.Layout(c.width);
        // The groups start 10 below the caption, and each one adds its own height plus 3.
        int y = panel.GetCaptionHeight() + 10;
        for (int g = 0; g < kPrintGroupCount; ++g) {
            EXPECT_EQ(rectOf(panel.GroupBox(g)).top, y);
            y += rectOf(panel.GroupBox(g)).Height() + 3;
        }
        // The field sits 66 right of x0, 7 below the last group, and is 20 high. The three buttons
        // span x0 to field + 66, are 25 high with 5 between them, and the client area ends 10
        // below the print button.
        EXPECT_EQ(rectOf(panel.FontSizeField()), CRect(c.x0 + 66, y + 7, c.x0 + 66 + c.field, y + 27));
        EXPECT_EQ(rectOf(panel.SetupButton()), CRect(c.x0, y + 37, c.x0 + c.field + 66, y + 62));
        EXPECT_EQ(rectOf(panel.CancelButton()), CRect(c.x0, y + 67, c.x0 + c.field + 66, y + 92));
        EXPECT_EQ(rectOf(panel.PrintButton()), CRect(c.x0, y + 97, c.x0 + c.field + 66, y + 122));
        EXPECT_EQ(panel.GetClientRect().Height(), y + 132);
    }
    // Narrowed from one width to the next, the caption wraps on the way; the
    // first group always starts below all of its lines.
    const int oneLine = [&] {
        panel.Layout(275);
        return panel.GetCaptionHeight();
    }();
    bool wrapped = false;
    // Narrowing in steps of 5 from 270 to 40 must wrap the caption at some point, and group 0 must
    // always sit 10 below the caption, whatever its height.
    for (int width = 270; width >= 40; width -= 5) {
        panel.Layout(width);
        wrapped = wrapped || panel.GetCaptionHeight() > oneLine;
        ASSERT_EQ(rectOf(panel.GroupBox(0)).top, panel.GetCaptionHeight() + 10) << width;
    }
    EXPECT_TRUE(wrapped);
    // Unbound, Escape and Enter are taken and do nothing.
    QTest::keyClick(&panel.FontSizeField(), Qt::Key_Escape);
    QTest::keyClick(&panel.FontSizeField(), Qt::Key_Return);
    EXPECT_FALSE(panel.IsBound());
    panel.DestroyWindow();
    top.DestroyWindow();
}

// ---------------------------------------------------------------- gallery

QString GalleryDir()
{
    // The folder is created under the build directory if missing.
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

TEST(PrintPreviewGalleryTest, FirstPreviewPageOfASheetWithEveryWindowType)
{
    // The sheet fixture is built before PreviewFixture and outlives it, so the snapshot lambda can
    // read its lists.
    SheetFixture sheet(900, 600);
    struct Spec {
        int type, kind;
        const char* title;
        COLORREF colour;
        std::vector<QString> cells;
    } const specs[] = {
        {WT_TIMER, WK_ALARM, "1) Incubator check", RGB(230, 180, 30), {"12/12/2026 21:30:00", "02:41:07"}},
        {WT_TIMER, WK_COUNT_UP, "2) Western blot transfer", RGB(40, 160, 70),
         {"12/12/2026 17:05:12", "01:43:55", "00:12:04"}},
        {WT_TIMER, WK_COUNT_DOWN, "3) PCR cycles", RGB(200, 60, 40),
         {"00:03:12", "00:01:48", "18:52:12", "01:27:12", "00:33:48", "20:16:12", "Step 2 (Cycle 4)"}},
        {WT_COUNTER, WK_NO_TIMER, "4) Colony counter", RGB(120, 90, 170), {"Counter", "Count: 137"}},
        {WT_MOLARITY, 0, "5) NaCl stock", RGB(40, 110, 200), {"Molarity", ""}},
        {WT_DILUTION, 0, "6) Ethanol 70%", RGB(20, 150, 150), {"Dilution", ""}},
        {WT_AB_DILUTION, 0, "7) Buffer 1:9", RGB(160, 100, 40), {"A:B Dilution", ""}},
        {WT_CONVERTER, 0, "8) Pressure", RGB(90, 90, 90), {"Unit Converter", ""}},
        {WT_MOLAR_MASS, 0, "9) Glucose", RGB(190, 40, 140), {"Molar Mass", ""}},
    };
    QString value;
    const QString grams = QStringLiteral("g"), litres = QStringLiteral("L"), bar = QStringLiteral("bar");
    // Each window gets a title, colour and cells. Calculator rows have their second cell composed
    // with a unit, such as "Mass: 5.844 g, …", and UpdateWndRow pushes the row into the lists.
    for (const Spec& s : specs) {
        CTestToolWnd* w = sheet.AddWindow(s.type, s.kind, QString::fromLatin1(s.title), CPoint(7, 7));
        ASSERT_NE(w, nullptr);
        w->SetIconColor(s.colour);
        CKestrumListEntry& row = w->ListRow();
        row.m_cells.assign(s.cells.begin(), s.cells.end());
        if (s.type == WT_MOLARITY) {
            FormatValueWithUnit(value, QStringLiteral("5.844"), &grams);
            row.m_cells[1] = QStringLiteral("Mass: ") + value + QStringLiteral(", Volume: 1 L, Molarity: 0.1 M");
        } else if (s.type == WT_DILUTION) {
            FormatValueWithUnit(value, QStringLiteral("0.7368"), &litres);
            row.m_cells[1] = QStringLiteral("C1: 95%, C2: 70%, V2: 1 L, V1: ") + value;
        } else if (s.type == WT_AB_DILUTION) {
            row.m_cells[1] = QStringLiteral("A: 100 mL, B: 900 mL, Total: 1 L");
        } else if (s.type == WT_CONVERTER) {
            FormatValueWithUnit(value, QStringLiteral("1.01325"), &bar);
            row.m_cells[1] = QStringLiteral("1 atm = ") + value;
        } else if (s.type == WT_MOLAR_MASS) {
            row.m_cells[1] = QStringLiteral("C6H12O6: 180.156 g/mol");
        }
        row.m_crBox = s.colour;
        sheet.listMan.UpdateWndRow(w, row);
    }

    PreviewFixture f;
    // Here the snapshot is taken from the sheet's real lists instead of a single model.
    g_snapshot = [&](CSheetPrinter& p) { p.TakeSnapshot(sheet.listMan, &sheet.sheet); };
    ASSERT_NE(f.app.OpenDocumentFile(QString()), nullptr);
    RouteCommand(&f.frame, ID_FILE_PRINT_PREVIEW);
    CKestrumPreviewView* preview = f.Preview();
    ASSERT_NE(preview, nullptr);
    TestSupport::DeliverPosted();
    const CSheetPrinter& printer = f.View()->GetSheetPrinter();
    // The calculators group holds 6 rows: the counter, filed under calculators, plus the five
    // calculator windows.
    EXPECT_EQ(printer.Group(WLG_ALARM).m_rows.size(), 1u);
    EXPECT_EQ(printer.Group(WLG_COUNT_DOWN).m_rows.size(), 1u);
    EXPECT_EQ(printer.Group(WLG_CALCULATORS).m_rows.size(), 6u);
    const QImage page = preview->RenderPage(1);
    ASSERT_FALSE(page.isNull());
    // Saves the first preview page and a grab of the whole main window.
    ASSERT_TRUE(page.save(GalleryDir() + QStringLiteral("/print-preview.png")));
    ASSERT_TRUE(f.frame.grab().toImage().save(GalleryDir() + QStringLiteral("/print-preview-window.png")));
}

} // namespace
