// UI services behind their hooks: message boxes, file dialogs, clipboard,
// context menus, key state, links, and the clock-change notice.
#include "TestSupport.h"
#include "platform/system/ClockChangeWatcher.h"
#include "platform/system/UiServices.h"
#include "platform/system/Wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "CommandWnd.h"

#include <memory>
#include <vector>

namespace {

// Restores a hook when the test ends.
template <class Hook, class Setter>
struct ScopedHook {
    // Installs the given hook through the setter and keeps what the setter returns, the hook it
    // replaced, so the destructor can put that one back when the test's scope ends.
    ScopedHook(Setter set, Hook hook) : m_set(set), m_old(set(std::move(hook))) {}
    ~ScopedHook() { m_set(std::move(m_old)); }
    Setter m_set;
    Hook m_old;
};

} // namespace

TEST(MessageBox, HookSeesPlainTextAndStyleAndAnswers)
{
    MessageBoxRequest seen;
    // The hook answers in place of a box, so no window appears and IDYES comes back as the result.
    ScopedHook<MessageBoxHook, decltype(&SetMessageBoxHook)> hook(&SetMessageBoxHook, [&](const MessageBoxRequest& r) {
        seen = r;
        return IDYES;
    });
    EXPECT_EQ(MessageBox(nullptr, "<b>5 & 6</b>", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(seen.text, "<b>5 & 6</b>");
    EXPECT_EQ(seen.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    // With no caption given, AfxMessageBox still hands the hook Kestrum as the caption.
    AfxMessageBox("x");
    EXPECT_EQ(seen.caption, "Kestrum");
}

TEST(MessageBox, RealBoxShowsMarkupAsTextAndMapsButtons)
{
    // Answer the real box from the event loop: check its text format, press No.
    bool plain = false;
    QString shown;
    // The zero-time timer fires once MessageBox runs its own event loop, so it finds the visible
    // box, records its text format and text, and presses No.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                plain = box->textFormat() == Qt::PlainText;
                shown = box->text();
                box->button(QMessageBox::No)->click();
            }
    });
    // Pressing No must come back as IDNO, and the markup must stay literal text rather than being
    // rendered.
    EXPECT_EQ(MessageBox(nullptr, "<i>not italic</i>", "t", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(plain);
    EXPECT_EQ(shown, "<i>not italic</i>");
}

TEST(MessageBox, TheBoxShowsTheOrdinaryPointerUnderAWaitCursor)
{
    QWidget shown; // the wait cursor shows only with a window on the screen
    shown.show();
    // Starts as a non-null dummy so the check below fails if the timer never ran while the box was
    // up.
    const QCursor* overBox = reinterpret_cast<const QCursor*>(1);
    {
        // CWaitCursor sets the application override cursor; the box must lift it while shown and
        // restore it when closed, and the end of the scope must clear it.
        CWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        QTimer::singleShot(0, [&] {
            overBox = QGuiApplication::overrideCursor();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBox(nullptr, "done", "t", MB_OK), IDOK);
        EXPECT_EQ(overBox, nullptr) << "no wait cursor over the box";
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is back after the box";
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(FileDialog, HookAnswersAndFiltersConvert)
{
    FileDialogRequest seen;
    ScopedHook<FileDialogHook, decltype(&SetFileDialogHook)> hook(&SetFileDialogHook, [&](const FileDialogRequest& r) {
        seen = r;
        // Returns an empty path for every open request, which reads as a cancel, and a fixed path
        // for every save request.
        return r.open ? QString() : QString("/tmp/out/History - Sheet1.csv");
    });
    CFileDialog save(FALSE, "csv", "History - Sheet1.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Comma Separated Values (Excel) (*.csv)|*.csv|All Files (*.*)|*.*||");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.defaultExt, "csv");
    EXPECT_EQ(save.GetPathName(), "/tmp/out/History - Sheet1.csv");

    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(open.GetPathName().isEmpty());

    // Windows filters are description|patterns pairs ending in ||; each becomes Qt's description
    // (patterns), joined by ;;, with the description's own list replaced by the pattern field,
    // semicolons turned into spaces and *.* turned into *.
    EXPECT_EQ(ConvertFileFilter("Audio Files (*.mp3; *.wav)|*.mp3;*.aif;*.wav|All Files (*.*)|*.*||"),
              "Audio Files (*.mp3 *.aif *.wav);;All Files (*)");
    EXPECT_EQ(ConvertFileFilter(""), "");
}

TEST(Clipboard, RoundTripAndReportedFailure)
{
    ASSERT_TRUE(SetClipboardText("a,b\r\n1,2"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a,b\r\n1,2");

    // A clipboard that refuses every text, so the failure must reach the caller; the previous
    // clipboard is put back after.
    struct Broken : IClipboard {
        bool SetText(const QString&) override { return false; }
    } broken;
    IClipboard* old = SetClipboardForTesting(&broken);
    EXPECT_FALSE(SetClipboardText("x"));
    SetClipboardForTesting(old);
}

TEST(Menu, BuiltFromTableWithStatesAndChoicesReturnedOrPosted)
{
    // MF_POPUP opens a nested level and MF_END closes the innermost one, so the bar holds Window
    // and Other, and Window holds Play, a separator, Reset and More, with Deep inside More.
    static const MenuTableItem table[] = {
        {0, "Window", MF_POPUP},
        {100, "&Play\tCtrl+P", 0},
        {0, nullptr, MF_SEPARATOR},
        {101, "&Reset", MF_GRAYED},
        {0, "More", MF_POPUP},
        {102, "Deep", 0},
        {0, nullptr, MF_END},
        {0, nullptr, MF_END},
        {0, "Other", MF_POPUP},
        {200, "Alone", 0},
        {0, nullptr, MF_END},
    };
    CMenu menu = CMenu::FromTable(table, std::size(table));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_TRUE(popup->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(popup->GetMenuString(102), "Deep"); // found inside a nested popup
    // Returns the previous check state, here unchecked.
    EXPECT_EQ(popup->CheckMenuItem(100, MF_CHECKED), 0);
    EXPECT_TRUE(menu.GetMenuState(100) & MF_CHECKED); // changes through the popup reach the menu
    // An id found nowhere in the menu gives −1.
    EXPECT_EQ(popup->EnableMenuItem(999, MF_GRAYED), -1);

    UINT answer = 0;
    const CMenu* shown = nullptr;
    // The hook stands in for showing the menu and returns the command the user would have picked,
    // read from answer at each call.
    ScopedHook<MenuHook, decltype(&SetMenuHook)> hook(&SetMenuHook, [&](const CMenu& m, CPoint, CWnd*) {
        shown = &m;
        return answer;
    });
    answer = 100;
    // With TPM_RETURNCMD the chosen command is the result, and the hook is handed the popup object
    // itself.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, nullptr), 100);
    EXPECT_EQ(shown, popup);
    answer = 101; // a greyed item cannot be chosen
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 0);

    CCommandWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr));
    answer = 102;
    // Without TPM_RETURNCMD the call returns TRUE, and the command reaches the owner only once
    // pending events are processed.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, &owner), TRUE);
    EXPECT_TRUE(owner.commands.empty()); // posted, not sent
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(LOWORD(owner.commands[0]), 102);
}

TEST(KeyState, ShiftCtrlAltThroughTheHook)
{
    // Only Ctrl reads as down; a down key gives a negative state and an up key zero.
    ScopedHook<KeyStateHook, decltype(&SetKeyStateHook)> hook(&SetKeyStateHook, [](int vk) { return vk == VK_CONTROL; });
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_MENU), 0);
}

TEST(Links, OnlyHttpAndHttpsWithAHostAreOpened)
{
    std::vector<QString> opened;
    ScopedHook<OpenUrlHook, decltype(&SetOpenUrlHook)> hook(&SetOpenUrlHook, [&](const QUrl& u) {
        opened.push_back(u.toString());
        return true;
    });
    // The scheme may be in any case and surrounding spaces are ignored, but other schemes, a bare
    // host, a path, an empty string and http with no host are refused, leaving three opened.
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://example.org/download", true},
        {"HTTPS://example.org", true},
        {"  https://example.org/a?b=c  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenUrlInBrowser(c.address), c.opens) << c.address;
    EXPECT_EQ(opened.size(), 3u);
}

TEST(Links, AnAddressNoBrowserCouldOpenIsTold)
{
    // The offscreen desktop opens no web page, as a desktop without a browser.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a desktop that cannot open a web page";
    QStringList boxes;
    ScopedHook<MessageBoxHook, decltype(&SetMessageBoxHook)> hook(&SetMessageBoxHook, [&](const MessageBoxRequest& r) {
        boxes << r.text;
        return IDOK;
    });
    // On the offscreen platform the browser cannot be opened, so the failure is reported in a
    // single box that names the address.
    EXPECT_FALSE(OpenUrlInBrowser("https://example.org/download"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("https://example.org/download")) << boxes[0].toStdString();
    // A refused address fails before any attempt to open it, so no second box appears.
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
    EXPECT_EQ(boxes.size(), 1) << "a refused address opens nothing, and there is nothing to tell";
}

TEST(ClockChange, WatcherArmsAndDeliversOnTheOwningThread)
{
    CClockChangeWatcher watcher;
    EXPECT_TRUE(watcher.IsActive());
    int notices = 0;
    QObject::connect(&watcher, &CClockChangeWatcher::ClockChanged, [&] { ++notices; });
    // An armed clock that is not stepped says nothing, though the host may
    // keep it with fine steps many times a second (a virtual machine's).
    TestSupport::RunEventsFor(500);
    EXPECT_EQ(notices, 0);
    // The notice arrives during the call, on this thread, with no event loop run.
    watcher.SimulateClockChangeForTesting();
    EXPECT_EQ(notices, 1);
}

// A notice says how far the wall clock was set since the last one; the time
// that passed meanwhile is no set.
TEST(ClockChange, ANoticeCarriesWhatWasSetSinceTheLastOne)
{
    TestSupport::ScopedClock clock({1'700'000'000, 0});
    CClockChangeWatcher watcher;
    std::vector<qint64> sets;
    QObject::connect(&watcher, &CClockChangeWatcher::ClockChanged, [&](qint64 set) { sets.push_back(set); });
    // Trace: 20 s pass, the clock is set back 60 s and 1 s passes, so the first notice carries
    // −60000; 30 s pass and it is set an hour on, giving 3600000; a notice straight after carries
    // 0, since each measures from the previous one.
    clock.AdvanceMs(20'000);
    clock.clock().StepMs(-60'000);
    clock.AdvanceMs(1'000);
    watcher.SimulateClockChangeForTesting();
    clock.AdvanceMs(30'000);
    clock.clock().StepMs(3'600'000);
    watcher.SimulateClockChangeForTesting();
    watcher.SimulateClockChangeForTesting();
    EXPECT_EQ(sets, (std::vector<qint64>{-60'000, 3'600'000, 0}));
}

TEST(ClockChange, StepsOfTheWallClockFromTenMillisecondsAreChanges)
{
    // The readings count in units where ms is a million and s a thousand ms, that is nanoseconds.
    constexpr qint64 ms = 1'000'000, s = 1000 * ms;
    const struct {
        qint64 before, after;
        bool change;
    } cases[] = {
        {0, 0, false},
        {0, ms / 2, false},           // a host's fine step
        {5 * ms, 5 * ms - ms, false}, // a millisecond back
        {0, 10 * ms - 1, false},
        {0, 10 * ms, true},
        {0, -10 * ms, true},
        {1'700'000'000 * s, 1'700'003'600 * s, true}, // an hour on
        {1'700'003'600 * s, 1'700'000'000 * s, true}, // an hour back
    };
    // A step counts when the two readings differ by at least 10 ms in either direction: 10 ms less
    // one unit is not a step, exactly 10 ms forward or back is.
    for (const auto& c : cases)
        EXPECT_EQ(CClockChangeWatcher::IsClockStep(c.before, c.after), c.change) << c.before << " -> " << c.after;
}
