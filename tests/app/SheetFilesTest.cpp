// Sheets and their files as the user handles them from the File menu: two
// tabs never share one file, a damaged sheet that opened is among the recent
// documents, recent documents of one name in different folders are told
// apart, and an opened sheet is shown once, its windows in their places.
#include "platform/base/Profile.h"
#include "platform/framework/Ribbon.h"
#include "platform/system/UiServices.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/SheetMotion.h"
#include "shell/WimbrellTimerDoc.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unistd.h>

#include "../alerts/AlertsUiFixture.h"

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace SheetFilesTestFile {

using TestSupport::WaitFor;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int CountContaining(const QStringList& texts, const QString& part)
{
    int n = 0;
    for (const QString& t : texts)
        n += t.contains(part) ? 1 : 0;
    return n;
}

class SheetFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppProgram::UseTestDesktop("instance-sheet-files");
        ForgetWindowLayout();
        Profile::RemoveSection(QStringLiteral("Recent File List"));
        program = std::make_unique<AppProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->ShowActive());
    }
    void TearDown() override
    {
        program.reset();
        Profile::RemoveSection(QStringLiteral("Recent File List"));
        AppProgram::EndTestDesktop();
    }

    static QString Folder(const QString& name)
    {
        const QString dir = TestSupport::ScratchDir() + "/" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }

    CWimbrellTimerDoc* Doc() const { return program->ActiveSheet()->GetSheetDocument(); }

    // A key on the widget that has the focus (the main window when none has).
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : program->Frame();
        QTest::keyClick(target, key, mods);
        TestSupport::DeliverPosted();
    }

    // The File menu (the ribbon's application button), open.
    QWidget* OpenFileMenu()
    {
        AppProgram::Click(program->Frame()->GetRibbonBar()->ApplicationButton());
        QWidget* menu = QApplication::activePopupWidget();
        EXPECT_NE(menu, nullptr);
        return menu;
    }

    // A command of the File menu, clicked.
    void ClickFileMenu(UINT command)
    {
        QWidget* menu = OpenFileMenu();
        ASSERT_NE(menu, nullptr);
        auto* item = menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(command));
        ASSERT_NE(item, nullptr) << command;
        AppProgram::Click(item);
    }

    // The names in the File menu's Recent Documents, as shown.
    QStringList RecentDocuments()
    {
        QStringList names;
        QWidget* menu = OpenFileMenu();
        if (!menu)
            return names;
        for (int i = 0;; ++i) {
            auto* item = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent%1").arg(i));
            if (!item)
                break;
            names << item->text().section(QStringLiteral("  "), 1);
        }
        menu->close();
        TestSupport::DeliverPosted();
        return names;
    }

    // A new sheet (Ctrl+N) with a count-down, saved as `path` with Ctrl+S.
    void NewSheetSavedAs(UiHooks& hooks, const QString& path)
    {
        CWimbrellTimerView* before = program->ActiveSheet();
        Press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() && program->ActiveSheet() != before; }));
        ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        hooks.files = {path};
        Press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(path) && !Doc()->IsModified(); }))
            << hooks.boxes.join("\n").toStdString();
    }

    std::unique_ptr<AppProgram> program;
};

// Save As onto the file of another tab is refused with a message naming the
// file: the other tab's file stays as it was, this sheet keeps its changes
// and no name, and the two are never saved over each other. A sheet saved
// as itself, or under a free name, saves as before.
TEST_F(SheetFilesTest, SaveAsOntoTheFileOfAnotherTabIsRefused)
{
    UiHooks hooks;
    const QString dir = Folder("sheet-files-save-as");
    const QString bench = dir + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, bench));
    CWimbrellTimerDoc* benchDoc = Doc();
    const QByteArray benchBytes = ReadAll(bench);

    CWimbrellTimerView* before = program->ActiveSheet();
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() && program->ActiveSheet() != before; }));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    CWimbrellTimerDoc* other = Doc();
    ASSERT_NE(other, benchDoc);
    ASSERT_TRUE(other->IsModified());

    hooks.boxes.clear();
    hooks.answers = {IDYES}; // a "replace it?" question would be answered Yes
    hooks.files = {bench};
    ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_SAVE_AS));
    TestSupport::RunEventsFor(50);
    ASSERT_EQ(hooks.boxes.size(), 1u) << hooks.boxes.join("\n").toStdString();
    EXPECT_TRUE(hooks.boxes[0].contains(QDir::toNativeSeparators(bench))) << hooks.boxes[0].toStdString();
    EXPECT_EQ(CountContaining(hooks.boxes, "is open in another tab"), 1) << hooks.boxes[0].toStdString();
    EXPECT_EQ(ReadAll(bench), benchBytes);
    EXPECT_TRUE(other->GetPathName().isEmpty());
    EXPECT_TRUE(other->IsModified());
    EXPECT_EQ(benchDoc->GetPathName(), QFileInfo(bench).absoluteFilePath());
    hooks.answers.clear();

    // Ctrl+S of the unnamed sheet asks again, and the same file is refused again.
    hooks.boxes.clear();
    hooks.files = {bench};
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(CountContaining(hooks.boxes, "is open in another tab"), 1) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(ReadAll(bench), benchBytes);

    // Under a free name it saves; Save As onto its own file again needs no question.
    const QString free = dir + "/other.kest";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a free name" : "its own file");
        ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
        hooks.boxes.clear();
        hooks.files = {free};
        ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_SAVE_AS));
        ASSERT_TRUE(WaitFor([&] { return !other->IsModified(); })) << hooks.boxes.join("\n").toStdString();
        EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
        EXPECT_EQ(other->GetPathName(), QFileInfo(free).absoluteFilePath());
    }
    EXPECT_EQ(ReadAll(bench), benchBytes);
}

// One file by another name (a link to it, a path through "..", a second hard
// link) is the sheet already open: File > Open, Recent Documents and a second
// start's hand-over bring its tab forward instead of opening a second tab
// whose save would undo the first's, and Save As of another sheet onto such
// a name is refused as onto the file itself.
TEST_F(SheetFilesTest, OneFileByAnotherNameIsTheSheetAlreadyOpen)
{
    UiHooks hooks;
    const QString dir = Folder("sheet-files-names-of-one");
    QDir().mkpath(dir + "/sub");
    CWimbrellTimerDoc* first = Doc();
    const QString bench = dir + "/bench.kest";
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, bench));
    CWimbrellTimerDoc* benchDoc = Doc();
    const QString link = dir + "/link.kest";
    const QString hard = dir + "/hard.kest";
    const QString dots = dir + "/sub/../bench.kest";
    ASSERT_TRUE(QFile::link(bench, link));
    ASSERT_EQ(::link(QFile::encodeName(bench).constData(), QFile::encodeName(hard).constData()), 0);
    program->App().AddToRecentFileList(link);
    const int documents = program->App().GetFirstDocTemplate()->DocumentCount();

    enum class Way { FileOpen, Recent, HandedOver };
    const struct {
        const char* name;
        Way way;
        QString path;
    } ways[] = {
        {"File > Open of a link", Way::FileOpen, link},
        {"File > Open through ..", Way::FileOpen, dots},
        {"File > Open of a hard link", Way::FileOpen, hard},
        {"Recent Documents' link", Way::Recent, link},
        {"hand-over through ..", Way::HandedOver, dots},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        program->App().GetFirstDocTemplate()->ActivateFrame(first);
        ASSERT_TRUE(WaitFor([&] { return Doc() == first; }));
        hooks.boxes.clear();
        switch (w.way) {
        case Way::FileOpen:
            hooks.files = {w.path};
            ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_OPEN));
            break;
        case Way::Recent: {
            QWidget* menu = OpenFileMenu();
            ASSERT_NE(menu, nullptr);
            auto* recent = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent0"));
            ASSERT_NE(recent, nullptr);
            ASSERT_TRUE(recent->text().endsWith("link.kest")) << recent->text().toStdString();
            AppProgram::Click(recent);
            break;
        }
        case Way::HandedOver: program->Frame()->QueueHandedOverPath(w.path); break;
        }
        ASSERT_TRUE(WaitFor([&] { return Doc() == benchDoc; })) << hooks.boxes.join("\n").toStdString();
        TestSupport::RunEventsFor(50);
        EXPECT_EQ(program->App().GetFirstDocTemplate()->DocumentCount(), documents);
        EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
    }

    // Save As of the first sheet onto the link: refused, the file kept.
    program->App().GetFirstDocTemplate()->ActivateFrame(first);
    ASSERT_TRUE(WaitFor([&] { return Doc() == first; }));
    ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTUP), nullptr);
    const QByteArray benchBytes = ReadAll(bench);
    hooks.boxes.clear();
    hooks.answers = {IDYES}; // a "replace it?" question would be answered Yes
    hooks.files = {link};
    ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_SAVE_AS));
    TestSupport::RunEventsFor(50);
    EXPECT_EQ(CountContaining(hooks.boxes, "is open in another tab"), 1) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(ReadAll(bench), benchBytes);
    EXPECT_TRUE(first->GetPathName().isEmpty());
    EXPECT_TRUE(first->IsModified());
}

// A sheet opened from a damaged file shows as "(Incomplete)" and keeps no
// path, yet the file was opened: it is first in Recent Documents, and the
// entry opens it again.
TEST_F(SheetFilesTest, DamagedSheetThatOpenedIsAmongTheRecentDocuments)
{
    UiHooks hooks;
    hooks.dialog = [](CDialog& d) { d.EndDialog(IDOK); }; // the later-version notice
    const QString dir = Folder("sheet-files-damaged");
    const QString whole = dir + "/whole.kest";
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, whole));
    const QString damaged = dir + "/damaged.kest";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_GT(f.write(ReadAll(whole) + QByteArray("\x07\x00\x00\x00", 4)), 0); // past the end
    }

    hooks.files = {damaged};
    ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([&] { return Doc()->GetTitle() == QStringLiteral("damaged (Incomplete)"); }))
        << Doc()->GetTitle().toStdString();
    CWimbrellTimerDoc* first = Doc();
    EXPECT_TRUE(first->GetPathName().isEmpty());
    EXPECT_EQ(RecentDocuments(), (QStringList{"damaged.kest", "whole.kest"}));

    QWidget* menu = OpenFileMenu();
    ASSERT_NE(menu, nullptr);
    auto* recent = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent0"));
    ASSERT_NE(recent, nullptr);
    AppProgram::Click(recent);
    ASSERT_TRUE(WaitFor([&] { return Doc() != first && Doc()->GetTitle() == QStringLiteral("damaged (Incomplete)"); }))
        << Doc()->GetTitle().toStdString();
    EXPECT_EQ(RecentDocuments(), (QStringList{"damaged.kest", "whole.kest"}));
}

// A file of no bytes (made with touch) is an empty sheet: it opens without a
// word, under its own name and path, among the recent documents, and Ctrl+S
// fills that file without asking for a name.
TEST_F(SheetFilesTest, EmptyFileOpensAsAnEmptySheetThatKeepsItsPath)
{
    UiHooks hooks;
    int dialogs = 0;
    hooks.dialog = [&](CDialog& d) {
        ++dialogs;
        d.EndDialog(IDCANCEL);
    };
    const QString empty = Folder("sheet-files-empty") + "/plates.kest";
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CWimbrellTimerDoc* before = Doc();
    hooks.files = {empty};
    ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([&] { return Doc() != before || !hooks.boxes.isEmpty(); }));
    TestSupport::RunEventsFor(50);
    EXPECT_TRUE(hooks.boxes.isEmpty()) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(dialogs, 0);
    ASSERT_NE(Doc(), before);
    EXPECT_EQ(Doc()->GetTitle(), QStringLiteral("plates.kest"));
    EXPECT_EQ(Doc()->GetPathName(), QFileInfo(empty).absoluteFilePath());
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(program->ActiveSheet()->Collection().GetWindows().empty());
    EXPECT_EQ(RecentDocuments().value(0), QStringLiteral("plates.kest"));

    ASSERT_NE(program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    const size_t asked = hooks.fileRequests.size();
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !Doc()->IsModified(); })) << hooks.boxes.join("\n").toStdString();
    EXPECT_EQ(hooks.fileRequests.size(), asked) << "no name asked for";
    EXPECT_GT(QFileInfo(empty).size(), 0);
    EXPECT_EQ(Doc()->GetPathName(), QFileInfo(empty).absoluteFilePath());
}

// Two sheets of one name saved in different folders show in Recent
// Documents with the folder that tells them apart; a name of its own shows
// alone; each entry opens its own file.
TEST_F(SheetFilesTest, RecentDocumentsOfOneNameShowTheirFolders)
{
    UiHooks hooks;
    const QString dir = Folder("sheet-files-names");
    QDir().mkpath(dir + "/monday");
    QDir().mkpath(dir + "/tuesday");
    const QString monday = dir + "/monday/plate.kest";
    const QString tuesday = dir + "/tuesday/plate.kest";
    const QString single = dir + "/tuesday/single.kest";
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, monday));
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, single));
    ASSERT_NO_FATAL_FAILURE(NewSheetSavedAs(hooks, tuesday));

    const QString dots = QStringLiteral("\u2026");
    EXPECT_EQ(RecentDocuments(),
              (QStringList{dots + "/tuesday/plate.kest", "single.kest", dots + "/monday/plate.kest"}));

    // Closed, each opens again from its entry: the Monday one from the third.
    while (program->ActiveSheet()) {
        CWimbrellTimerView* closing = program->ActiveSheet();
        program->Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
        ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() != closing; }));
    }
    QWidget* menu = OpenFileMenu();
    ASSERT_NE(menu, nullptr);
    auto* third = menu->findChild<QToolButton*>(QStringLiteral("RibbonRecent2"));
    ASSERT_NE(third, nullptr);
    AppProgram::Click(third);
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() != nullptr; }));
    EXPECT_EQ(Doc()->GetPathName(), QFileInfo(monday).absoluteFilePath());
}

// Every move and paint of the program's widgets, in the order they come.
class MovesAndPaints : public QObject {
public:
    MovesAndPaints() { qApp->installEventFilter(this); }
    ~MovesAndPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o->isWidgetType() && (e->type() == QEvent::Move || e->type() == QEvent::Paint)) {
            auto* w = static_cast<QWidget*>(o);
            events.push_back({w, e->type() == QEvent::Move,
                              e->type() == QEvent::Paint ? static_cast<QPaintEvent*>(e)->region() : QRegion()});
        }
        return QObject::eventFilter(o, e);
    }
    struct Event {
        QWidget* widget;
        bool move;
        QRegion painted;
    };
    std::vector<Event> events;

    // What the windows of `sheet` did once every one of them in sight had
    // painted: the windows that moved, and those that painted whole again.
    // False while some window in sight has not painted.
    bool AfterFirstPicture(CWimbrellTimerView* sheet, std::set<QWidget*>* moved, std::set<QWidget*>* repainted) const
    {
        std::set<QWidget*> windows, painted;
        for (CBaseWnd* w : sheet->Collection().GetWindows())
            if (!w->visibleRegion().isEmpty())
                windows.insert(w);
        moved->clear();
        repainted->clear();
        for (const Event& e : events) {
            if (!windows.count(e.widget))
                continue;
            if (painted.size() < windows.size()) {
                if (!e.move)
                    painted.insert(e.widget);
                continue;
            }
            if (e.move)
                moved->insert(e.widget);
            else if ((QRegion(e.widget->rect()) - e.painted).isEmpty())
                repainted->insert(e.widget);
        }
        return !windows.empty() && painted.size() == windows.size();
    }
};

// A sheet of six count-downs saved in a main window `width` wide, closed.
constexpr int kSheetWindows = 6;
void SaveSheetAtWidth(AppProgram& program, UiHooks& hooks, const QString& path, int width)
{
    CWimbrellTimerView* before = program.ActiveSheet();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame(), Qt::Key_N,
                    Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() && program.ActiveSheet() != before; }));
    CWimbrellTimerView* narrow = program.ActiveSheet();
    for (int i = 0; i < kSheetWindows; ++i)
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    program.Frame()->showNormal();
    program.Frame()->resize(width, 800);
    // Laid out at that width: one window a row in a narrow window, more in a wide one.
    ASSERT_TRUE(WaitFor([&] {
        const auto& windows = narrow->Collection().GetWindows();
        return !narrow->Motion().IsAnimating() && (windows[1]->x() == 7) == (width < 1000);
    }));
    hooks.files = {path};
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : program.Frame(), Qt::Key_S,
                    Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(path) && !narrow->GetSheetDocument()->IsModified(); }));
    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return program.ActiveSheet() != narrow; }));
}

// Once every window of `sheet` in sight has painted, and while the layout
// that follows a sheet newly shown may come (a few tenths), no window moves
// and none paints whole again; the second window stands on the first row or
// not, as `secondOnFirstRow` says the present width has it.
void ExpectStillAfterFirstPicture(const MovesAndPaints& seen, CWimbrellTimerView* sheet, bool secondOnFirstRow)
{
    ASSERT_EQ(sheet->Collection().GetCount(), kSheetWindows);
    std::set<QWidget*> moved, repainted;
    ASSERT_TRUE(WaitFor([&] { return seen.AfterFirstPicture(sheet, &moved, &repainted); }));
    EXPECT_FALSE(WaitFor([&] { return seen.AfterFirstPicture(sheet, &moved, &repainted) && !moved.empty(); }, 1500))
        << moved.size() << " windows moved after the first picture";
    ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }));
    seen.AfterFirstPicture(sheet, &moved, &repainted);
    EXPECT_TRUE(moved.empty()) << moved.size() << " windows moved after the first picture";
    EXPECT_TRUE(repainted.empty()) << repainted.size() << " windows painted whole again";
    EXPECT_EQ(sheet->Collection().GetWindows()[1]->x() > 7, secondOnFirstRow);
}

// A sheet saved in a narrow main window opens in a wide one with its
// windows in the wide window's rows from its first picture.
TEST_F(SheetFilesTest, OpenedSheetShowsItsWindowsInPlaceFromTheFirstPicture)
{
    UiHooks hooks;
    const QString path = Folder("sheet-files-open-in-place") + "/narrow.kest";
    ASSERT_NO_FATAL_FAILURE(SaveSheetAtWidth(*program, hooks, path, 760));
    CWimbrellTimerView* before = program->ActiveSheet();
    program->Frame()->resize(1280, 900);

    MovesAndPaints seen;
    hooks.files = {path};
    ASSERT_NO_FATAL_FAILURE(ClickFileMenu(ID_FILE_OPEN));
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() && program->ActiveSheet() != before; }));
    ExpectStillAfterFirstPicture(seen, program->ActiveSheet(), true);
}

// A sheet saved in a wide main window given on the command line of a
// program that starts narrower (the screen's width): its first picture has
// the windows in the narrow rows.
TEST_F(SheetFilesTest, SheetOnTheCommandLineShowsItsWindowsInPlaceFromTheFirstPicture)
{
    const QString path = Folder("sheet-files-start-in-place") + "/narrow.kest";
    {
        UiHooks hooks;
        ASSERT_NO_FATAL_FAILURE(SaveSheetAtWidth(*program, hooks, path, 1280));
    }
    program.reset();
    ForgetWindowLayout();

    MovesAndPaints seen;
    program = std::make_unique<AppProgram>(QStringList{path});
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitFor([&] { return program->ActiveSheet() != nullptr; }));
    ASSERT_TRUE(program->ShowActive());
    ASSERT_LT(program->ActiveSheet()->width(), 1000);
    ExpectStillAfterFirstPicture(seen, program->ActiveSheet(), false);
}

} // namespace SheetFilesTestFile
