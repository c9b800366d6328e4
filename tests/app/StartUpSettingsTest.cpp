// What one run of the program leaves for the next: its recent sheets and its
// settings, there from the first moment of the next start.
#include "platform/base/Profile.h"
#include "platform/base/SaveFile.h"
#include "platform/framework/FrameLook.h"
#include "platform/framework/Ribbon.h"
#include "alerts/EmailSettingsDlg.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace StartUpSettingsTestFile {

using TestSupport::WaitFor;

class StartUpSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppProgram::UseTestDesktop("instance-startup-settings");
        ForgetWindowLayout();
        ForgetWhatThisTestStores();
    }
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        ForgetWhatThisTestStores();
        AppProgram::EndTestDesktop();
    }
    // The other tests start without the recent sheets and settings kept here.
    static void ForgetWhatThisTestStores()
    {
        Profile::RemoveSection(QStringLiteral("Recent File List"));
        Profile::RemoveSection(QStringLiteral("Settings"));
        Profile::Remove(QString(), QStringLiteral("ApplicationLook"));
    }

    static QString Folder(const QString& name)
    {
        const QString dir = TestSupport::ScratchDir() + "/" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }
};

// A sheet saved in one run is in the File menu's Recent Documents as soon as
// the next run starts, and a click there opens it.
TEST_F(StartUpSettingsTest, RecentDocumentsOfTheLastRunAreInTheFileMenuAtTheStart)
{
    const QString path = Folder("startup-recent") + "/kept.kest";
    std::vector<MessageBoxRequest> boxes;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDNO;
    });
    SetFileDialogHook([&](const FileDialogRequest&) { return path; });
    {
        AppProgram first;
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(first.ShowActive());
        ASSERT_NE(first.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : first.Frame();
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(path); }));
    }
    ClearEarlierQuit();

    AppProgram next;
    ASSERT_TRUE(next.Started());
    ASSERT_TRUE(next.ShowActive());
    CRibbonBar* ribbon = next.Frame()->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    AppProgram::Click(ribbon->ApplicationButton());
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    auto* recent = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent0"));
    ASSERT_NE(recent, nullptr) << "Recent Documents is empty";
    EXPECT_TRUE(recent->text().endsWith("kept.kest")) << recent->text().toStdString();
    EXPECT_EQ(menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent1")), nullptr);

    AppProgram::Click(recent);
    ASSERT_TRUE(WaitFor([&] {
        CWimbrellTimerView* sheet = next.ActiveSheet();
        return sheet && QFileInfo(sheet->GetSheetDocument()->GetPathName()) == QFileInfo(path);
    }));
    EXPECT_EQ(next.ActiveSheet()->Collection().GetCount(), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
}

// A number typed into the ribbon's Significant Digits and left with Tab, as a
// click elsewhere leaves it, is in force as if Enter had been pressed (clamped
// as Enter clamps it), and the next run shows it.
TEST_F(StartUpSettingsTest, RibbonNumberLeftWithoutEnterIsKept)
{
    struct Case {
        QString typed;
        int kept;
    };
    for (const Case& c : {Case{"3", 3}, Case{"30", 25}, Case{"0", 1}}) {
        SCOPED_TRACE(c.typed.toStdString());
        {
            AppProgram program;
            ASSERT_TRUE(program.Started());
            ASSERT_TRUE(program.ShowActive());
            CRibbonBar* ribbon = program.Frame()->GetRibbonBar();
            ribbon->SetActiveCategory(1); // Calculators
            CRibbonElement* element = ribbon->FindByID(ID_SPIN_SIGDIGITS);
            ASSERT_NE(element, nullptr);
            auto* field = element->GetWidget()->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(WaitFor([&] { return field->isVisible(); }));
            AppProgram::Click(field);
            ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            AppProgram::Type(c.typed);
            QTest::keyClick(field, Qt::Key_Tab);
            TestSupport::DeliverPosted();
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(field->text(), QString::number(c.kept));
            EXPECT_EQ(program.Settings().sigDigits(), c.kept);
        }
        ClearEarlierQuit();
        AppProgram next;
        ASSERT_TRUE(next.Started());
        EXPECT_EQ(next.Settings().sigDigits(), c.kept);
        EXPECT_EQ(next.Frame()->GetRibbonBar()->FindByID(ID_SPIN_SIGDIGITS)->GetEditText(), QString::number(c.kept));
    }
}

// The subject confirmed in the e-mail account dialog is written with the
// account at once: a run that never reaches its end (killed, a power cut)
// leaves the next one the account and its subject together.
TEST_F(StartUpSettingsTest, EmailSubjectIsWrittenWithTheAccount)
{
    UiHooks hooks;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("EmailTextSubject")), QString());
    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        ASSERT_NE(dynamic_cast<CEmailSettingsDlg*>(&d), nullptr);
        ++dialogs;
        d.SetDlgItemText(IDC_EMAIL_SUBJECT, QStringLiteral("Lab Alert"));
        UserClick(d, IDOK);
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(program.Settings().emailTextSubject(), "Lab Alert");
    EXPECT_EQ(Profile::GetString(QStringLiteral("Settings"), QStringLiteral("EmailTextSubject")), "Lab Alert");
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("|").toStdString();
}

// The look chosen in the Style menu is the look of the next run from its
// first picture, on the ribbon as on the rest of the main window.
TEST_F(StartUpSettingsTest, StoredLookColoursTheRibbonAtTheStart)
{
    for (int look : {ID_VIEW_APPLOOK_WINDOWS_7, ID_VIEW_APPLOOK_OFF_2007_BLACK}) {
        SCOPED_TRACE(look);
        Profile::WriteInt(QString(), QStringLiteral("ApplicationLook"), look);
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(ShowMainWindowAt(program, 1600, 900));
        CMainFrame* frame = program.Frame();
        EXPECT_EQ(frame->GetLook().id, look);
        CRibbonBar* ribbon = frame->GetRibbonBar();
        ASSERT_NE(ribbon, nullptr);
        QWidget* row = ribbon->findChild<QWidget*>("RibbonTabRow");
        ASSERT_NE(row, nullptr);
        const QList<QToolButton*> tabs = row->findChildren<QToolButton*>("RibbonCategoryTab");
        ASSERT_FALSE(tabs.isEmpty());
        QToolButton* app = ribbon->ApplicationButton();
        ASSERT_NE(app, nullptr);
        const FrameLook l = FrameLook::ForLook(look);
        // What the user sees: the tab row beyond its last tab, and the File button.
        auto seen = [&](QWidget* w, QPoint at) {
            return frame->grab().toImage().pixelColor(w->mapTo(frame, at)).rgb();
        };
        const QPoint beyondTabs(tabs.back()->geometry().right() + 10, 2);
        EXPECT_TRUE(WaitFor([&] { return seen(row, beyondTabs) == l.tabRow.rgb(); }))
            << std::hex << seen(row, beyondTabs) << " shown, " << l.tabRow.rgb() << " stored";
        EXPECT_EQ(seen(app, QPoint(2, app->height() / 2)), l.accent.darker(app->underMouse() ? 130 : 112).rgb());
    }
}

// A settings file whose folder cannot be made (a file stands where it should
// be): the first change that does not reach the disk (a saved sheet among the
// recent documents) is told at once, with the file and the reason and that
// what is set now is lost; later changes, and the end, do not tell it again.
TEST_F(StartUpSettingsTest, UnwritableSettingsAreToldOnceAtTheFirstWrite)
{
    const QString home = QFileInfo(Profile::FilePath()).absolutePath();
    const QString dir = Folder("startup-unwritable");
    {
        QFile blocker(dir + "/config");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Profile::SetDirectoryForTesting(dir + "/config/Halvoren Rovidizozo");
    QStringList boxes;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes << r.text;
        return IDNO;
    });
    QStringList files{dir + "/first.kest", dir + "/second.kest"};
    SetFileDialogHook([&](const FileDialogRequest&) { return files.isEmpty() ? QString() : files.takeFirst(); });
    const QString told = QStringLiteral("Kestrum cannot save its settings in\n%1\n%2\n\nSettings made now will not "
                                        "be kept when Kestrum ends.")
                             .arg(Profile::FilePath(), SystemErrorText(ENOTDIR));
    {
        AppProgram program;
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.ShowActive());
        for (const QString& path : {dir + "/first.kest", dir + "/second.kest"}) {
            SCOPED_TRACE(path.toStdString());
            CWimbrellTimerView* before = program.ActiveSheet();
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame();
            QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
            ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != before; }));
            ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
            target = QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame();
            QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(path) && boxes.contains(told); }))
                << boxes.join("\n").toStdString();
            TestSupport::RunEventsFor(50);
            EXPECT_EQ(boxes.count(told), 1) << boxes.join("\n").toStdString();
        }
    }
    EXPECT_EQ(boxes.count(told), 1) << boxes.join("\n").toStdString();
    Profile::SetDirectoryForTesting(home);
}

} // namespace StartUpSettingsTestFile
