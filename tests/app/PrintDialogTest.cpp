// Printing from the running program: Print from the preview (its button,
// the ribbon, Ctrl+P) asks for the printer in the print dialog, Quick Print
// prints without asking, and every job carries the sheet's name.
#include "platform/framework/Print.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "TestSupport.h"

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

// The program, shown and active, printing into a PDF file; the print dialog
// is answered here and records the job's name it was shown with.
class PrintProgram : public AppProgram {
public:
    PrintProgram()
    {
        m_oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        m_oldPrint = SetPrintDialogHook([this](QPrinter* printer, CPrintInfo*) {
            dialogs.push_back(printer->docName());
            return answer;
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
    }
    QWidget* Focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : Frame(); }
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
    std::vector<QString> boxes;
    QString pdf;

private:
    MessageBoxHook m_oldBox;
    PrintDialogHook m_oldPrint;
};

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

TEST_F(PrintDialogTest, PreviewPrintAsksForThePrinterQuickPrintDoesNot)
{
    PrintProgram program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.ShowActive());
    // A second sheet with a timer: the job's name is the active sheet's.
    QTest::keyClick(program.Focused(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] {
        return program.ActiveSheet() && program.ActiveSheet()->GetDocument()->GetTitle() == "Kestrum2";
    }));
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);

    // The ribbon's Print opens the preview; the preview's Print asks, then
    // prints the sheet under its name.
    QWidget* ribbonPrint = RibbonPrintSheetButton(program.Frame());
    ASSERT_NE(ribbonPrint, nullptr);
    QTest::mouseClick(ribbonPrint, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    auto* previewPrint = program.Frame()->GetPreview()->findChild<QToolButton*>(
        QStringLiteral("PreviewButton%1").arg(AFX_ID_PREVIEW_PRINT));
    ASSERT_NE(previewPrint, nullptr);
    QTest::mouseClick(previewPrint, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_EQ(program.dialogs, std::vector<QString>{"Kestrum2"});
    EXPECT_EQ(PdfTitle(program.pdf), "Kestrum2");

    // Ctrl+P opens the preview and, there, asks again; cancelled, nothing
    // is printed and the preview closes.
    QFile::remove(program.pdf);
    program.answer = false;
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.PreviewShown(); }));
    QTest::keyClick(program.Focused(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !program.PreviewShown(); }));
    EXPECT_EQ(program.dialogs.size(), 2u);
    EXPECT_FALSE(QFile::exists(program.pdf));

    // Quick Print prints at once, on a fresh snapshot of the sheet (the
    // cancelled job kept none), under the sheet's name.
    QAction* quickPrint = QuickPrintInApplicationMenu(program.Frame());
    ASSERT_NE(quickPrint, nullptr);
    quickPrint->trigger();
    EXPECT_EQ(program.dialogs.size(), 2u);
    EXPECT_EQ(PdfTitle(program.pdf), "Kestrum2");
    EXPECT_GT(program.SnapshotRows(), 0u);
    EXPECT_TRUE(program.boxes.empty());
}
