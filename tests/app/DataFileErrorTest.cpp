// A data file that cannot be read, met while the user works: the file-error
// dialog comes up, and once it is answered the program goes on where the
// user left it.
#include "AppProgram.h"

#include "calculators/ConverterWnd.h"
#include "controls/RichEditCtrl.h"
#include "core/ConverterData.h"
#include "platform/base/KnownFolders.h"
#include "platform/framework/Ribbon.h"
#include "shell/KestrumPane.h"
#include "shell/KestrumSheetView.h"
#include "controls/BarBaseWnd.h"
#include "../common/LoopProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DataFileErrorTest : public ::testing::Test {
protected:
    DataFileErrorTest()
    {
        // The user's converter folder holds a damaged file, the first of the
        // list: a new converter opens on its category.
        const QString folder = m_documents + QStringLiteral("/Kestrum Benchwise/Converter Calculator");
        QDir().mkpath(folder);
        QFile damaged(folder + QStringLiteral("/Aaa Damaged.conv"));
        if (damaged.open(QIODevice::WriteOnly))
            damaged.write(QByteArray("halvorenconv___0001\0\x64\0", 22));
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, m_documents);
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_DATA_OUTPUT_DIR));
        ConverterList().ClearForTesting();
        ClearEarlierQuit(); // the dialog runs its own loop
    }
    ~DataFileErrorTest() override
    {
        ConverterList().ClearForTesting();
        KnownFolders::SetForTesting(KnownFolders::Folder::Documents, QString());
        KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
        QDir(m_documents).removeRecursively();
    }

    // The ribbon's button of `command` on the category that holds it, shown.
    static QWidget* RibbonButton(CMainFrame* frame, const QString& category, UINT command)
    {
        CRibbonBar* ribbon = frame->GetRibbonBar();
        for (int c = 0; c < ribbon->GetCategoryCount(); ++c)
            if (ribbon->GetCategoryName(c) == category)
                ribbon->SetActiveCategory(c);
        CRibbonElement* element = ribbon->FindByID(command);
        return element ? element->GetWidget() : nullptr;
    }

    const QString m_documents = TestSupport::ScratchDir() + QStringLiteral("/data-file-error-documents");
    ScopedProgramDesktop desktop{QStringLiteral("instance-data-file-error")};
};

// With the focus in a timer's title, the ribbon's Unit Converter makes a
// converter whose category file is damaged: the file-error dialog is
// answered, and the new converter is the current window, with the focus,
// the settings pane and the status bar.
TEST_F(DataFileErrorTest, AWindowMadeUnderTheFileErrorDialogStaysCurrent)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ShowActive());
    auto* sheet = dynamic_cast<CKestrumSheetView*>(program.ActiveSheet());
    ASSERT_NE(sheet, nullptr);
    CTimerWnd* timer = program.AddTimer(ID_BUTTON_ADDCOUNTUP);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !sheet->IsAnimating(); }));
    QLineEdit* title = timer->GetTitleField()->GetLineEdit();
    AppProgram::Click(title);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return QApplication::focusWidget() == title; }));
    ASSERT_EQ(sheet->GetCurrentWindow(), timer);

    // The dialog is answered with its OK button, as the user does.
    QString caption;
    LoopProbe answer(LoopProbe::Modal, [&caption](QWidget* dialog) {
        caption = dialog->windowTitle();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
    });
    QWidget* add = RibbonButton(program.Frame(), QStringLiteral("Calculators"), ID_BUTTON_ADDCONVERTER);
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return answer.Acted() && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(answer.Rescued());
    EXPECT_EQ(caption, QStringLiteral("Converter File Error"));

    const auto& windows = sheet->Collection().GetWindows();
    ASSERT_EQ(windows.size(), 2u);
    auto* converter = dynamic_cast<CConverterWnd*>(windows.back());
    ASSERT_NE(converter, nullptr);
    // The window system makes the main window active again once the dialog
    // has gone, and the main window hands out its focus.
    ASSERT_TRUE(program.ShowActive());
    TestSupport::DeliverPosted();
    EXPECT_EQ(sheet->GetCurrentWindow(), converter);
    EXPECT_EQ(program.Frame()->GetCurrentWindow(), converter);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && converter->isAncestorOf(focus));
    CBarBaseWnd* bar = program.Frame()->GetSettingsPane()->GetShownBar();
    EXPECT_TRUE(bar && bar->GetTargetWnd() == converter);
}

} // namespace
