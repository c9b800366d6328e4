// Printing from the running program: Print from the preview (its button,
// its pane, the ribbon, Ctrl+P) and Quick Print print without asking, on the
// printer chosen in Print Setup, and every job carries the sheet's name.
#include "platform/base/Profile.h"
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/PrintPane.h"
#include "shell/SheetMotion.h"
#include "shell/SheetPrinter.h"
#include "shell/WimbrellTimerView.h"
#include "timers/PoppedWindowAdapter.h"
#include "timers/PoppedWnd.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "LoopbackIpp.h"
#include "TestSupport.h"

#include <cstdio>
#include <functional>

// The file's own names, apart from those of the files it shares a unity batch with.
namespace PrintDialogTestFile {

using TestSupport::WaitFor;

namespace {

// The /Title of a PDF's information dictionary: a literal string, in
// UTF-16BE after a byte-order mark or in plain bytes.
QString PdfTitle(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QByteArray pdf = file.readAll();
    qsizetype i = pdf.indexOf("/Title (");
    if (i < 0)
        return QStringLiteral("<no title>");
    QByteArray raw;
    for (i += 8; i < pdf.size() && pdf[i] != ')'; ++i) {
        if (pdf[i] == '\\' && i + 1 < pdf.size())
            ++i;
        raw.append(pdf[i]);
    }
    if (!raw.startsWith("\xfe\xff"))
        return QString::fromLatin1(raw);
    QString title;
    for (qsizetype k = 2; k + 1 < raw.size(); k += 2)
        title.append(QChar(char16_t((uchar(raw[k]) << 8) | uchar(raw[k + 1]))));
    return title;
}

// The pages of a PDF: its page objects.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))));
}

// The program, shown and active, printing into a PDF file; the print dialog
// is answered here and records the job's name it was shown with.
class PrintProgram : public AppProgram {
public:
    PrintProgram()
    {
        m_oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return onBox ? onBox(r) : IDOK;
        });
        m_oldPrint = SetPrintDialogHook([this](QPrinter* printer, CPrintInfo*) {
            dialogs.push_back(printer->docName());
            if (inDialog)
                inDialog(printer);
            return answer;
        });
        m_oldSetup = SetPrintSetupHook([this](QPrinter* printer) {
            ++setups;
            if (inSetup)
                inSetup(printer);
            return true;
        });
        pdf = TestSupport::ScratchDir() + "/print-dialog.pdf";
        QFile::remove(pdf);
        QPrinter* printer = App().GetPrinter();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    }
    ~PrintProgram() override
    {
        App().GetPrinter()->setOutputFileName(QString());
        SetMessageBoxHook(m_oldBox);
        SetPrintDialogHook(m_oldPrint);
        SetPrintSetupHook(m_oldSetup);
    }
    QWidget* Focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : Frame(); }
    // Ctrl+N, then a count-down on the new sheet.
    bool NewSheetWithATimer(const QString& title)
    {
        QTest::keyClick(Focused(), Qt::Key_N, Qt::ControlModifier);
        return WaitFor([&] { return ActiveSheet() && ActiveSheet()->GetDocument()->GetTitle() == title; }) &&
               AddTimer(ID_BUTTON_ADDCOUNTDOWN) != nullptr;
    }
    bool PreviewShown() const { return Frame()->IsPreviewShown(); }
    // Rows of the sheet's print snapshot, all groups together.
    size_t SnapshotRows() const
    {
        size_t rows = 0;
        for (int g = 0; g < 4; ++g)
            rows += ActiveSheet()->GetSheetPrinter().Group(g).m_rows.size();
        return rows;
    }

    std::vector<QString> dialogs;
    bool answer = true;
    // What the user does in the print dialog before Print.
    std::function<void(QPrinter*)> inDialog;
    std::vector<QString> boxes;
    // The user's answer to a message box (OK when not set).
    std::function<int(const MessageBoxRequest&)> onBox;
    // What the user chooses in Print Setup before OK.
    std::function<void(QPrinter*)> inSetup;
    int setups = 0;
    QString pdf;

private:
    MessageBoxHook m_oldBox;
    PrintDialogHook m_oldPrint;
    PrintSetupHook m_oldSetup;
};

// Print Setup chooses a PDF file for the jobs that follow.
std::function<void(QPrinter*)> PrintIntoFile(const QString& path)
{
    return [path](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
    };
}

class PrintDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AppProgram::UseTestDesktop("PrintDialogTest"); }
    static void TearDownTestSuite() { AppProgram::EndTestDesktop(); }
};

QWidget* RibbonPrintSheetButton(CMainFrame* frame)
{
    CRibbonBar* ribbon = frame->GetRibbonBar();
    for (int c = 0; c < ribbon->GetCategoryCount(); ++c)
        if (ribbon->GetCategoryName(c) == QStringLiteral("Current Sheet"))
            ribbon->SetActiveCategory(c);
    CRibbonElement* print = ribbon->FindByID(ID_FILE_PRINT);
    return print ? print->GetWidget() : nullptr;
}

QAction* QuickPrintInApplicationMenu(CMainFrame* frame)
{
    QWidget* menu = frame->GetRibbonBar()->ShowApplicationMenu();
    auto* print = menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_PRINT))
                       : nullptr;
    if (!print || !print->menu())
        return nullptr;
    for (QAction* a : print->menu()->actions())
        if (a->text() == QStringLiteral("&Quick Print"))
            return a;
    return nullptr;
}

} // namespace

// The preview's Print, however it is given (the preview's button, the print
// pane's button, Ctrl+P or the ribbon's Print or Quick Print), prints at once
// on the printer chosen with the print pane's Print Setup, under the sheet's
// name, and the preview closes; the print dialog never shows.
TEST_F(PrintDialogTest, ThePreviewsPrintPrintsOnThePrinterOfPrintSetupWithoutAsking)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    // A second sheet with a timer: the job's name is the active sheet's.
    ASSERT_TRUE(program.NewSheetWithATimer("Kestrum2"));
    const QString chosen = TestSupport::ScratchDir() + "/chosen in setup.pdf";
    QFile::remove(chosen);

    // The ribbon's Print opens the preview; Print Setup in its pane chooses
    // where the pages go.
    QWidget* ribbonPrint = RibbonPrintSheetButton(program.Frame());
    ASSERT_NE(ribbonPrint, nullptr);
    QTest::mouseClick(ribbonPrint, Qt::LeftButton);
    CPrintWnd& panel = program.Frame()->GetPrintPane()->PrintWnd();
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown() && panel.IsBound(); }));
    program.inSetup = PrintIntoFile(chosen);
    QTest::mouseClick(&panel.SetupButton(), Qt::LeftButton);
    ASSERT_EQ(program.setups, 1);
    EXPECT_TRUE(program.PreviewShown());

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the preview's Print",
         [&] {
             auto* button = program.Frame()->GetPreview()->findChild<QToolButton*>(
                 QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_PRINT));
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->text(), QStringLiteral("Print"));
             QTest::mouseClick(button, Qt::LeftButton);
         }},
        {"the print pane's Print", [&] { QTest::mouseClick(&panel.PrintButton(), Qt::LeftButton); }},
        {"Ctrl+P", [&] { QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier); }},
        {"the ribbon's Quick Print",
         [&] {
             QAction* quickPrint = QuickPrintInApplicationMenu(program.Frame());
             ASSERT_NE(quickPrint, nullptr);
             quickPrint->trigger();
         }},
    };
    for (const auto& [name, print] : ways) {
        SCOPED_TRACE(name);
        QFile::remove(chosen);
        if (!program.PreviewShown())
            QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return program.PreviewShown() && panel.IsBound(); }));
        print();
        ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
        EXPECT_EQ(PdfTitle(chosen), "Kestrum2");
        EXPECT_FALSE(QFile::exists(program.pdf));
    }
    EXPECT_TRUE(program.dialogs.empty());
    EXPECT_TRUE(program.boxes.empty());
    EXPECT_EQ(program.setups, 1);

    // Quick Print outside the preview prints at once too, on a fresh
    // snapshot of the sheet, under the sheet's name.
    QFile::remove(chosen);
    QAction* quickPrint = QuickPrintInApplicationMenu(program.Frame());
    ASSERT_NE(quickPrint, nullptr);
    quickPrint->trigger();
    EXPECT_TRUE(program.dialogs.empty());
    EXPECT_EQ(PdfTitle(chosen), "Kestrum2");
    EXPECT_GT(program.SnapshotRows(), 0u);
    EXPECT_TRUE(program.boxes.empty());
    QFile::remove(chosen);
}

// Quick Print into a PDF file that is already there asks first: No keeps
// the earlier file as it was, Yes prints the sheet over it, also from the
// preview; a sheet closed while the question is up prints nothing.
TEST_F(PrintDialogTest, QuickPrintAsksBeforeReplacingAnEarlierFile)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    const QByteArray earlier("the bench notes printed last week");
    const auto writeEarlier = [&] {
        QFile file(program.pdf);
        return file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size();
    };
    const auto fileNow = [&] {
        QFile file(program.pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto quickPrint = [&] {
        QAction* a = QuickPrintInApplicationMenu(program.Frame());
        if (a)
            a->trigger();
        return a != nullptr;
    };
    const std::vector<QString> asked{program.pdf + QStringLiteral(" already exists.\nDo you want to replace it?")};
    ASSERT_TRUE(writeEarlier());

    program.onBox = [](const MessageBoxRequest&) { return IDNO; };
    ASSERT_TRUE(quickPrint());
    EXPECT_EQ(program.boxes, asked);
    EXPECT_EQ(fileNow(), earlier);

    program.boxes.clear();
    program.onBox = [](const MessageBoxRequest&) { return IDYES; };
    ASSERT_TRUE(quickPrint());
    EXPECT_EQ(program.boxes, asked);
    EXPECT_EQ(PdfTitle(program.pdf), QStringLiteral("Kestrum1"));

    // From the preview: No keeps the file, and the preview closes.
    ASSERT_TRUE(writeEarlier());
    program.boxes.clear();
    program.onBox = [](const MessageBoxRequest&) { return IDNO; };
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    ASSERT_TRUE(quickPrint());
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_EQ(program.boxes, asked);
    EXPECT_EQ(fileNow(), earlier);

    // The sheet closed (File > Close, its changes not saved) while the
    // question is up; Yes then prints nothing.
    program.boxes.clear();
    program.onBox = [&](const MessageBoxRequest& r) {
        if (r.text != asked[0])
            return IDNO;
        QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
        if (auto* close = menu ? menu->findChild<QToolButton*>(
                                     QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_CLOSE))
                               : nullptr)
            QTest::mouseClick(close, Qt::LeftButton);
        return IDYES;
    };
    ASSERT_TRUE(quickPrint());
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr; }));
    ASSERT_EQ(program.boxes.size(), 2u) << "the question, then Save changes?";
    EXPECT_EQ(program.boxes[0], asked[0]);
    EXPECT_EQ(fileNow(), earlier);
    TestSupport::RunEventsFor(50);
}

// A PDF is named after the sheet it prints: after a sheet printed into a PDF
// file, another sheet's job is offered, and Quick Print writes, a file of
// that sheet's name in the same folder, leaving the first sheet's pages as
// they were. Another job of the first sheet keeps the name chosen for it.
TEST_F(PrintDialogTest, APdfIsNamedAfterTheSheetItPrints)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    const QString folder = TestSupport::ScratchDir() + "/pdf-names";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plates = folder + "/plates.pdf";
    const auto quickPrint = [&] {
        QAction* a = QuickPrintInApplicationMenu(program.Frame());
        if (a)
            a->trigger();
        return a != nullptr;
    };
    const auto printFromPreview = [&] {
        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        if (!WaitFor([&] { return program.PreviewShown(); }))
            return false;
        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        return WaitFor([&] { return !program.PreviewShown(); });
    };

    // Kestrum1 into plates.pdf, the user's name for the first sheet's PDF
    // chosen in Print Setup.
    program.inSetup = PrintIntoFile(plates);
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    ASSERT_EQ(program.setups, 1);
    ASSERT_TRUE(printFromPreview());
    EXPECT_EQ(PdfTitle(plates), "Kestrum1");

    // Quick Print of the same sheet goes to plates.pdf again (after asking).
    program.onBox = [](const MessageBoxRequest&) { return IDYES; };
    ASSERT_TRUE(quickPrint());
    EXPECT_EQ(program.boxes,
              std::vector<QString>{plates + QStringLiteral(" already exists.\nDo you want to replace it?")});
    EXPECT_EQ(PdfTitle(plates), "Kestrum1");

    // Another sheet: Quick Print writes Kestrum2.pdf beside it without a
    // question, and plates.pdf keeps the first sheet's pages.
    program.boxes.clear();
    program.onBox = nullptr;
    ASSERT_TRUE(program.NewSheetWithATimer("Kestrum2"));
    ASSERT_TRUE(quickPrint());
    EXPECT_TRUE(program.boxes.empty()) << program.boxes.front().toStdString();
    EXPECT_EQ(PdfTitle(folder + "/Kestrum2.pdf"), "Kestrum2");
    EXPECT_EQ(PdfTitle(plates), "Kestrum1");

    // A sheet saved under a name prints into a file of that name without
    // its extension.
    const QString path = folder + "/Gel run.kest";
    const FileDialogHook oldFiles = SetFileDialogHook([&](const FileDialogRequest&) { return path; });
    const auto restoreFiles = qScopeGuard([&] { SetFileDialogHook(oldFiles); });
    QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
    auto* saveAs =
        menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_SAVE_AS)) : nullptr;
    ASSERT_NE(saveAs, nullptr);
    QTest::mouseClick(saveAs, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    ASSERT_TRUE(printFromPreview());
    EXPECT_EQ(PdfTitle(folder + "/Gel run.pdf"), "Gel run.kest");
    EXPECT_TRUE(program.boxes.empty());
    EXPECT_TRUE(program.dialogs.empty());
    QDir(folder).removeRecursively();
}

// A zoomed preview of a sheet longer than a page: the page scrolls within
// its edges with the keys, and Next reaches the last page also from the
// two-page view.
TEST_F(PrintDialogTest, AZoomedPreviewScrollsWithinItsPageAndReachesEveryPage)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    CPreviewView* preview = program.Frame()->GetPreview();
    const unsigned pages = preview->GetPageCount();
    ASSERT_GE(pages, 2u);
    auto press = [&](unsigned id) {
        auto* b = preview->findChild<QToolButton*>(QStringLiteral("PreviewButton%1").arg(id));
        if (!b || !WaitFor([&] { return b->isEnabled(); }))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    };
    ASSERT_TRUE(press(AFX_ID_PREVIEW_NUMPAGE));
    ASSERT_TRUE(press(AFX_ID_PREVIEW_ZOOMIN) && press(AFX_ID_PREVIEW_ZOOMIN));

    auto* down = preview->findChild<QScrollBar*>(QStringLiteral("PreviewVerticalBar"));
    ASSERT_NE(down, nullptr);
    ASSERT_TRUE(down->isVisible()) << "the zoomed page is taller than the window";
    ASSERT_EQ(QApplication::focusWidget(), preview);
    for (int i = 0; i < 100 && down->value() < down->maximum(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(down->value(), down->maximum());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_EQ(preview->GetCurrentPage(), 1u) << "the keys scroll a zoomed page, they do not turn it";

    for (unsigned p = 1; p < pages; ++p)
        ASSERT_TRUE(press(AFX_ID_PREVIEW_NEXT)) << "Next to page " << p + 1;
    EXPECT_EQ(preview->GetCurrentPage(), pages);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_TRUE(program.boxes.empty());
}

// The font size chosen in an earlier run lays out the first preview of a
// sheet, as its field shows it, and a sheet printed without a preview.
TEST_F(PrintDialogTest, TheStoredFontSizeLaysOutTheFirstPreviewAndAPrint)
{
    const QString section = QString::fromLatin1(kPrintSection);
    Profile::WriteInt(section, QStringLiteral("PrintFont"), 20);
    const auto restore = qScopeGuard([&] { Profile::WriteInt(section, QStringLiteral("PrintFont"), 8); });
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    const auto laidOutIn = [](const CSheetPrinter& printer) {
        const CPrintMetrics& m = printer.Metrics();
        return m.fontHeight == CPrintMetrics::For(m.dpiX, m.dpiY, 20).fontHeight;
    };

    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    CUpDownNumberEdit& field = program.Frame()->GetPrintPane()->PrintWnd().FontSizeField();
    ASSERT_TRUE(WaitFor([&] { return field.GetWindowText() == QStringLiteral("20"); }))
        << field.GetWindowText().toStdString();
    EXPECT_TRUE(laidOutIn(program.ActiveSheet()->GetSheetPrinter())) << "the first preview in the size its field shows";
    QTest::keyClick(program.Focused(), Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));

    // A new sheet, printed at once.
    ASSERT_TRUE(program.NewSheetWithATimer("Kestrum2"));
    QAction* quickPrint = QuickPrintInApplicationMenu(program.Frame());
    ASSERT_NE(quickPrint, nullptr);
    quickPrint->trigger();
    ASSERT_TRUE(QFile::exists(program.pdf));
    EXPECT_TRUE(laidOutIn(program.ActiveSheet()->GetSheetPrinter())) << "a print without a preview";
    EXPECT_TRUE(program.boxes.empty());
}

// The sheet closed (File > Close) while its preview is shown: the preview
// closes with it, and the font size and groups chosen there are kept for
// the next preview, as when the preview is closed by itself.
TEST_F(PrintDialogTest, ChoicesInThePreviewAreKeptWhenItsSheetIsClosed)
{
    const QString section = QString::fromLatin1(kPrintSection);
    const auto restore = qScopeGuard([&] {
        Profile::WriteInt(section, QStringLiteral("PrintFont"), 8);
        Profile::WriteInt(section, QStringLiteral("PrintGroup-3"), 1);
    });
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    CPrintWnd& panel = program.Frame()->GetPrintPane()->PrintWnd();
    ASSERT_TRUE(WaitFor([&] { return panel.IsBound(); }));
    ASSERT_EQ(panel.FontSizeField().GetWindowText(), QStringLiteral("8"));

    QLineEdit* field = panel.FontSizeField().GetLineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("14"));
    ASSERT_EQ(program.ActiveSheet()->GetSheetPrinter().GetFontSize(), 14);
    QTest::mouseClick(&panel.GroupBox(3), Qt::LeftButton);
    ASSERT_EQ(program.ActiveSheet()->GetSheetPrinter().GetPrintFlag(3), 0);

    // The sheet has nothing to save: it closes without a question.
    QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
    auto* close =
        menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_CLOSE)) : nullptr;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() == nullptr && !program.PreviewShown(); }));
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("PrintFont"), 0), 14);
    EXPECT_EQ(Profile::GetInt(section, QStringLiteral("PrintGroup-3"), 1), 0);

    // The next sheet's preview opens with them.
    QTest::keyClick(program.Focused(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() != nullptr; }));
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown() && panel.IsBound(); }));
    EXPECT_EQ(panel.FontSizeField().GetWindowText(), QStringLiteral("14"));
    EXPECT_EQ(panel.GroupBox(3).GetCheck(), 0);
    auto* closePreview = program.Frame()->GetPreview()->findChild<QToolButton*>(
        QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_CLOSE));
    ASSERT_NE(closePreview, nullptr);
    QTest::mouseClick(closePreview, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_TRUE(program.boxes.empty());
}

// The print pane by keyboard: Tab goes round its group boxes, the font size
// and its three buttons as they stand, Shift+Tab back; Space ticks the box
// that has the focus (the preview lays its pages out again), and Enter on a
// button presses that button: Cancel closes the preview, printing nothing.
TEST_F(PrintDialogTest, ThePrintPaneIsWorkedByKeyboard)
{
    const QString section = QString::fromLatin1(kPrintSection);
    const auto restore = qScopeGuard([&] { Profile::WriteInt(section, QStringLiteral("PrintGroup-1"), 1); });
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    CPrintWnd& panel = program.Frame()->GetPrintPane()->PrintWnd();
    ASSERT_TRUE(WaitFor([&] { return panel.IsBound(); }));
    const std::vector<QWidget*> order{&panel.GroupBox(0),    &panel.GroupBox(1),     &panel.GroupBox(2),
                                      &panel.GroupBox(3),    &panel.FontSizeField(), &panel.SetupButton(),
                                      &panel.CancelButton(), &panel.PrintButton()};
    const auto focusIs = [](QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    };
    QTest::mouseClick(panel.FontSizeField().GetLineEdit(), Qt::LeftButton);
    ASSERT_TRUE(focusIs(&panel.FontSizeField()));
    for (size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(program.Focused(), Qt::Key_Tab);
        EXPECT_TRUE(focusIs(order[(4 + i) % order.size()])) << "Tab " << i;
    }
    for (size_t i = 1; i <= 3; ++i) {
        QTest::keyClick(program.Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(focusIs(order[4 - i])) << "Shift+Tab " << i;
    }
    ASSERT_TRUE(focusIs(&panel.GroupBox(1)));
    ASSERT_EQ(program.ActiveSheet()->GetSheetPrinter().GetPrintFlag(1), 1);
    QTest::keyClick(program.Focused(), Qt::Key_Space);
    EXPECT_EQ(panel.GroupBox(1).GetCheck(), 0);
    EXPECT_EQ(program.ActiveSheet()->GetSheetPrinter().GetPrintFlag(1), 0);
    EXPECT_TRUE(program.PreviewShown());

    while (!focusIs(&panel.CancelButton()) && focusIs(&panel))
        QTest::keyClick(program.Focused(), Qt::Key_Tab);
    ASSERT_TRUE(focusIs(&panel.CancelButton()));
    QTest::keyClick(program.Focused(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_FALSE(QFile::exists(program.pdf)) << "Enter on Cancel printed";
}

// The sheet saved under a new name while its preview is shown: the pages
// laid out again, and the job printed from there, carry the new name in
// their header, as the job itself does.
TEST_F(PrintDialogTest, APreviewLaidOutAgainAfterSaveAsShowsTheNewName)
{
    const QString section = QString::fromLatin1(kPrintSection);
    const auto restore = qScopeGuard([&] { Profile::WriteInt(section, QStringLiteral("PrintFont"), 8); });
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    const QString path = TestSupport::ScratchDir() + "/Gel run.kest";
    QFile::remove(path);
    const FileDialogHook oldFiles = SetFileDialogHook([&](const FileDialogRequest&) { return path; });
    const auto restoreFiles = qScopeGuard([&] { SetFileDialogHook(oldFiles); });

    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    CPrintWnd& panel = program.Frame()->GetPrintPane()->PrintWnd();
    ASSERT_TRUE(WaitFor([&] { return panel.IsBound(); }));
    const CSheetPrinter& printer = program.ActiveSheet()->GetSheetPrinter();
    EXPECT_EQ(printer.GetDocumentTitle(), QStringLiteral("Kestrum1"));

    QWidget* menu = program.Frame()->GetRibbonBar()->ShowApplicationMenu();
    auto* saveAs =
        menu ? menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_SAVE_AS)) : nullptr;
    ASSERT_NE(saveAs, nullptr);
    QTest::mouseClick(saveAs, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    const QString title = program.ActiveSheet()->GetDocument()->GetTitle();
    ASSERT_NE(title, QStringLiteral("Kestrum1"));

    QLineEdit* field = panel.FontSizeField().GetLineEdit();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("10"));
    ASSERT_EQ(printer.GetFontSize(), 10);
    EXPECT_EQ(printer.GetDocumentTitle(), title) << "the pages laid out again";

    auto* previewPrint = program.Frame()->GetPreview()->findChild<QToolButton*>(
        QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_PRINT));
    ASSERT_NE(previewPrint, nullptr);
    QTest::mouseClick(previewPrint, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_EQ(PdfTitle(program.pdf), title);
    EXPECT_EQ(printer.GetDocumentTitle(), title) << "the printed pages";
    EXPECT_TRUE(program.boxes.empty());
    QFile::remove(path);
}

// A sheet brought forward while the print preview is shown comes out from
// behind it, and the preview closes first: a new sheet (Ctrl+N), a sheet
// opened (Ctrl+O) or handed over by a second start of the program, and the
// previewed sheet itself when the user goes to one of its timers from the
// popped window. The window's title, the keys and the panes are then the
// sheet's in front; before, the preview stayed over the sheet in front,
// showing the other sheet, and Escape no longer closed it.
TEST_F(PrintDialogTest, ASheetBroughtForwardClosesThePrintPreviewFirst)
{
    const QString other = TestSupport::ScratchDir() + "/Plate reader.kest";
    QFile::remove(other);
    {
        AppProgram maker;
        ASSERT_TRUE(maker.Started());
        ASSERT_NE(maker.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        ASSERT_TRUE(maker.ActiveSheet()->GetSheetDocument()->OnSaveDocument(other));
    }
    const FileDialogHook oldFiles = SetFileDialogHook([&](const FileDialogRequest&) { return other; });
    const auto restoreFiles = qScopeGuard([&] { SetFileDialogHook(oldFiles); });

    enum class Way { NewSheet, OpenSheet, HandedOver, GoToTimer };
    const std::pair<Way, const char*> ways[] = {{Way::NewSheet, "Ctrl+N"},
                                                {Way::OpenSheet, "Ctrl+O"},
                                                {Way::HandedOver, "handed over by a second start"},
                                                {Way::GoToTimer, "a mirror of the popped window double-clicked"}};
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        ClearEarlierQuit();
        PrintProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CMainFrame* frame = program.Frame();
        CWimbrellTimerView* previewed = program.ActiveSheet();
        CTimerWnd* timer = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(timer, nullptr);
        frame->SendMessage(WM_COMMAND, ID_CHECK_SHOWINPOPUP, 0); // the ribbon's Show In Popup
        auto* popped = dynamic_cast<CSheetPoppedWindow*>(previewed->GetPoppedWindow());
        ASSERT_NE(popped, nullptr);
        ASSERT_TRUE(WaitFor([&] { return popped->Window().isVisible(); }));
        const bool listsShown = frame->GetListsPane()->IsPaneVisible();
        const bool settingsShown = frame->GetSettingsPane()->IsPaneVisible();

        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        CPrintWnd& panel = frame->GetPrintPane()->PrintWnd();
        ASSERT_TRUE(WaitFor([&] { return program.PreviewShown() && panel.IsBound(); }));
        switch (way) {
        case Way::NewSheet: QTest::keyClick(program.Focused(), Qt::Key_N, Qt::ControlModifier); break;
        case Way::OpenSheet: QTest::keyClick(program.Focused(), Qt::Key_O, Qt::ControlModifier); break;
        case Way::HandedOver: frame->QueueHandedOverPath(other); break;
        case Way::GoToTimer:
            QTest::mouseDClick(popped->Window().FindRow(timer), Qt::LeftButton, {}, QPoint(30, 30));
            break;
        }
        ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
        CWimbrellTimerView* front = program.ActiveSheet();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front == previewed, way == Way::GoToTimer);
        if (way == Way::OpenSheet || way == Way::HandedOver) {
            EXPECT_EQ(front->GetDocument()->GetPathName(), QFileInfo(other).absoluteFilePath());
        }
        EXPECT_TRUE(frame->windowTitle().startsWith(front->GetDocument()->GetTitle()))
            << frame->windowTitle().toStdString();
        EXPECT_TRUE(front->isVisible());
        TestSupport::DeliverPosted();
        EXPECT_TRUE(front->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == front);
        EXPECT_EQ(frame->GetListsPane()->IsPaneVisible(), listsShown);
        EXPECT_EQ(frame->GetSettingsPane()->IsPaneVisible(), settingsShown);
        EXPECT_FALSE(frame->GetPrintPane()->IsPaneVisible());
        EXPECT_FALSE(panel.IsBound());
        if (way == Way::GoToTimer) {
            EXPECT_TRUE(WaitFor([&] { return frame->GetCurrentWindow() == timer; }));
        }
        EXPECT_TRUE(program.boxes.empty());
    }
    QFile::remove(other);
}

// A sheet handed over while the preview's Print asks whether to replace the
// PDF file comes to the front and the preview closes under the question; Yes
// still prints the pages the preview showed, all of them.
TEST_F(PrintDialogTest, ThePreviewClosedUnderItsPrintQuestionStillPrintsItsPages)
{
    const QString section = QString::fromLatin1(kPrintSection);
    const auto restore = qScopeGuard([&] { Profile::WriteInt(section, QStringLiteral("PrintFont"), 8); });
    Profile::WriteInt(section, QStringLiteral("PrintFont"), 40); // a page holds a few rows
    const QString other = TestSupport::ScratchDir() + "/Handed over while printing.kest";
    QFile::remove(other);
    {
        AppProgram maker;
        ASSERT_TRUE(maker.Started());
        ASSERT_TRUE(maker.ActiveSheet()->GetSheetDocument()->OnSaveDocument(other));
    }
    ClearEarlierQuit();
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    CWimbrellTimerView* printed = program.ActiveSheet();

    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    const unsigned pages = program.Frame()->GetPreview()->GetPageCount();
    ASSERT_GT(pages, 1u);
    {
        QFile earlier(program.pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier pages") > 0);
    }
    bool closedUnderTheQuestion = false;
    program.onBox = [&](const MessageBoxRequest&) {
        program.Frame()->QueueHandedOverPath(other);
        closedUnderTheQuestion = WaitFor([&] {
            return !program.PreviewShown() && program.ActiveSheet() && program.ActiveSheet() != printed;
        });
        return IDYES;
    };
    auto* previewPrint = program.Frame()->GetPreview()->findChild<QToolButton*>(
        QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_PRINT));
    ASSERT_NE(previewPrint, nullptr);
    QTest::mouseClick(previewPrint, Qt::LeftButton);
    TestSupport::DeliverPosted();
    EXPECT_TRUE(closedUnderTheQuestion);
    EXPECT_FALSE(program.PreviewShown());
    EXPECT_TRUE(program.dialogs.empty());
    EXPECT_EQ(PdfTitle(program.pdf), "Kestrum1");
    EXPECT_EQ(PdfPageCount(program.pdf), int(pages));
    // The snapshot is let go: the next print takes its own.
    EXPECT_FALSE(printed->GetKeepSnapshot());
    for (int g = 0; g < 4; ++g)
        EXPECT_TRUE(printed->GetSheetPrinter().Group(g).m_rows.empty()) << g;
    EXPECT_EQ(program.boxes.size(), 1u); // the question only
    QFile::remove(other);
}

// The preview closed from its print pane, with the keyboard in the font-size
// field (Escape cancels, Enter prints), hands the keys back to the window that
// was current before it opened. Before, the field's focus went down the focus
// chain as the pane hid, into another window of the sheet, which became
// current in its place.
TEST_F(PrintDialogTest, ThePreviewClosedFromItsPrintPaneKeepsTheCurrentWindow)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
        ClearEarlierQuit();
        PrintProgram program;
        program.answer = false; // Enter's print dialog is cancelled
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        CTimerWnd* first = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
        ASSERT_NE(first, nullptr);
        // A first preview (which makes the print pane), then a window added.
        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
        QTest::keyClick(program.Focused(), Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
        CTimerWnd* second = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_NE(second, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !program.ActiveSheet()->Motion().IsAnimating(); }));
        const QPoint inDisplay(first->width() / 3, first->height() * 2 / 3); // its time display
        ASSERT_EQ(first->childAt(inDisplay), nullptr);
        AppProgram::Click(first, inDisplay);
        ASSERT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == first; }));

        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        CPrintWnd& panel = program.Frame()->GetPrintPane()->PrintWnd();
        ASSERT_TRUE(WaitFor([&] { return program.PreviewShown() && panel.IsBound(); }));
        QLineEdit* field = panel.FontSizeField().GetLineEdit();
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
        QTest::keyClick(field, key);
        ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
        TestSupport::DeliverPosted();
        EXPECT_TRUE(WaitFor([&] { return program.Frame()->GetCurrentWindow() == first; }));
        EXPECT_TRUE(first->IsCurrent());
        EXPECT_FALSE(second->IsCurrent());
        EXPECT_TRUE(program.ActiveSheet()->isAncestorOf(QApplication::focusWidget()));
    }
}

namespace {

// Print to File onto a device that is full: the user is told which file and
// why, and the preview closes.
TEST_F(PrintDialogTest, APdfTheDiskDoesNotTakeIsReported)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    program.inSetup = PrintIntoFile(QStringLiteral("/dev/full"));
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    ASSERT_EQ(program.boxes.size(), 1u);
    EXPECT_EQ(program.boxes[0],
              QStringLiteral("The document could not be printed.\n\n/dev/full\nNo space left on device"));
}

using TestSupport::ChildFailed;

// The program started while the print system ran with a printer "Bench";
// then the print system stops, refuses jobs, goes away while the print
// dialog is open, and comes back.
const TestSupport::ChildEntry g_printSystem("print-system-refusals", [] {
    LoopbackIpp server;
    if (!server.Start(LoopbackIpp::Jobs::Take))
        return ChildFailed(server.Error());
    qputenv("CUPS_SERVER", server.Address());
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("Bench"))) {
        std::fprintf(stderr, "the print support does not reach the print system (CUPS)\n");
        return TestSupport::kChildSkipped;
    }
    AppProgram::UseTestDesktop("PrintSystem");
    PrintProgram program; // its printer last wrote a PDF file
    if (!program.Started() || !program.ShowActive() || !program.AddTimer(ID_BUTTON_ADDCOUNTDOWN))
        return ChildFailed("the program did not start");
    const auto quickPrint = [&] {
        if (QAction* a = QuickPrintInApplicationMenu(program.Frame()))
            a->trigger();
        else
            program.boxes.push_back(QStringLiteral("<no Quick Print>"));
    };
    const QString failed = QStringLiteral("The document could not be printed.\n\n");
    const QString gone = failed + QStringLiteral("The printer \"Bench\" cannot be reached. Is the print system running?");

    // With a printer there, Quick Print prints on it, not into the PDF file.
    quickPrint();
    if (!WaitFor([&] { return server.Documents().size() == 1; }))
        return ChildFailed("the printer got no job: " + QStringList(program.boxes.begin(), program.boxes.end()).join('|'));
    if (server.Documents()[0].value("head").toString() != QStringLiteral("%PDF-1.4") || QFile::exists(program.pdf))
        return ChildFailed("the job went elsewhere");

    // The print system stopped.
    server.Stop();
    quickPrint();
    if (program.boxes != std::vector<QString>{gone})
        return ChildFailed("after the print system stopped: " + QStringList(program.boxes.begin(), program.boxes.end()).join('|'));

    // The printer refuses jobs.
    program.boxes.clear();
    if (!server.Start(LoopbackIpp::Jobs::Refuse))
        return ChildFailed(server.Error());
    quickPrint();
    const QString refused = failed + QStringLiteral("The printer \"Bench\" did not accept the job.\nBench is not accepting jobs.");
    if (program.boxes != std::vector<QString>{refused})
        return ChildFailed("a refused job: " + QStringList(program.boxes.begin(), program.boxes.end()).join('|'));

    // Print from the preview: the preview's Print prints on the printer at
    // once, and the preview closes.
    const auto printFromPreview = [&] {
        QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
        if (!WaitFor([&] { return program.PreviewShown(); }))
            return QStringLiteral("no preview");
        auto* button = program.Frame()->GetPreview()->findChild<QToolButton*>(
            QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_PRINT));
        if (!button)
            return QStringLiteral("no Print in the preview");
        QTest::mouseClick(button, Qt::LeftButton);
        return WaitFor([&] { return !program.PreviewShown(); }) ? QString() : QStringLiteral("the preview stayed");
    };
    program.boxes.clear();
    if (!server.Start(LoopbackIpp::Jobs::Take))
        return ChildFailed(server.Error());
    if (const QString failure = printFromPreview(); !failure.isEmpty())
        return ChildFailed(failure);
    if (!WaitFor([&] { return server.Documents().size() == 2; }) || !program.boxes.empty() ||
        !program.dialogs.empty())
        return ChildFailed("the preview's Print: no job on the printer, or a question: " +
                           QStringList(program.boxes.begin(), program.boxes.end()).join('|'));

    // A PDF file chosen in Print Setup takes the preview's pages, although
    // the printer is there; the printer chosen there again takes the next.
    const QString chosen = TestSupport::ScratchDir() + "/setup-file.pdf";
    QFile::remove(chosen);
    program.inSetup = PrintIntoFile(chosen);
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    if (const QString failure = printFromPreview(); !failure.isEmpty())
        return ChildFailed(failure);
    if (PdfTitle(chosen) != QStringLiteral("Kestrum1") || server.Documents().size() != 2 || !program.boxes.empty())
        return ChildFailed("the file chosen in Print Setup was not printed into");
    QFile::remove(chosen);
    program.inSetup = [](QPrinter* printer) {
        printer->setOutputFileName(QString());
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(QStringLiteral("Bench"));
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    if (const QString failure = printFromPreview(); !failure.isEmpty())
        return ChildFailed(failure);
    if (!WaitFor([&] { return server.Documents().size() == 3; }) || QFile::exists(chosen))
        return ChildFailed("the printer chosen again in Print Setup got no job");

    // The print system goes away while the preview is open.
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    if (!WaitFor([&] { return program.PreviewShown(); }))
        return ChildFailed("no preview");
    server.Stop();
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    if (!WaitFor([&] { return !program.PreviewShown(); }))
        return ChildFailed("the preview stayed");
    if (program.boxes != std::vector<QString>{gone})
        return ChildFailed("the printer gone under the preview: " + QStringList(program.boxes.begin(), program.boxes.end()).join('|'));

    // Back again: Quick Print prints.
    program.boxes.clear();
    if (!server.Start(LoopbackIpp::Jobs::Take))
        return ChildFailed(server.Error());
    quickPrint();
    if (!WaitFor([&] { return server.Documents().size() == 4; }) || !program.boxes.empty())
        return ChildFailed("the print system back: no job");
    AppProgram::EndTestDesktop();
    return 0;
});

} // namespace

// Run in a process of its own: the print system's client library reads its
// server's address once.
TEST_F(PrintDialogTest, AJobThePrintSystemDoesNotTakeIsReported)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(TestSupport::kChildVariable, QStringLiteral("print-system-refusals"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardError());
    if (child.exitCode() == TestSupport::kChildSkipped)
        GTEST_SKIP() << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

} // namespace PrintDialogTestFile
