// Importing notifiers from the notification panel of the settings pane while
// the pane moves on to another timer: the timer that went off under the
// dialog is brought forward from its question, and the import still goes to
// the timer whose panel opened the dialog. The same for a text-message row
// added while the gateway files' error dialog is up.
#include "alerts/Gateways.h"
#include "alerts/NotifiersDlg.h"
#include "alerts/NotifyRows.h"
#include "alerts/TimerNotifyWnd.h"
#include "core/NotifierFile.h"
#include "platform/system/UiServices.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/KestrumSheetView.h"
#include "timers/CountDownPanels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

#include "AppProgram.h"
#include "LoopProbe.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

QStringList Addresses(CTimerWnd& t)
{
    QStringList out;
    for (const auto& g : t.Notifiers())
        out << g->m_element.m_email;
    return out;
}

// A real click near the left edge of a dialog's button or radio button.
void ClickItem(CDialog& d, int id)
{
    CWnd* item = d.GetDlgItem(id);
    QAbstractButton* button = item ? item->findChild<QAbstractButton*>() : nullptr;
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// A folder of text-message gateways holding one damaged file, in the
// scratch folder; empty when it cannot be written.
QString DamagedGatewayFolder(const QString& name)
{
    const QString folder = TestSupport::ScratchDir() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    QFile damaged(folder + QStringLiteral("/damaged.gate"));
    if (!damaged.open(QIODevice::WriteOnly) || damaged.write("not a gateway file") < 0)
        return QString();
    return folder;
}

// The gateways are read from `folder`, at the next text row, while the
// object lives.
struct GatewaysFrom {
    explicit GatewaysFrom(const QString& folder) { ResetGatewaysForTesting({folder}); }
    ~GatewaysFrom() { ResetGatewaysForTesting(); }
    GatewaysFrom(const GatewaysFrom&) = delete;
    GatewaysFrom& operator=(const GatewaysFrom&) = delete;
};

class NotifierImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearEarlierQuit();
        m_oldBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.text;
            return IDYES; // "would you like to view this timer?"
        });
        m_oldFile = SetFileDialogHook([this](const FileDialogRequest&) { return file; });
        program = std::make_unique<AppProgram>();
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(program->ShowActive());
        program->Settings().setDefSoundFile(WriteSilentWave("notifier-import.wav", 300));
        program->Settings().setShowDialogBox(true);
    }
    void TearDown() override
    {
        program.reset();
        SetMessageBoxHook(m_oldBox);
        SetFileDialogHook(m_oldFile);
    }
    // `second`, a count-down of a second, played to its end from inside a
    // dialog's loop: its question's Yes brings it forward, and the panel
    // moves on to it. With `closeFirst` the timer `first` then closes, as a
    // Shift+click on its close button closes it without asking.
    bool GoesOffAndComesForward(const QPointer<CTimerWnd>& second, CTimerNotifyWnd& panel,
                                QPointer<CTimerWnd>* closeFirst = nullptr)
    {
        second->SendMessage(WM_COMMAND, ID_TIMER_PLAY, 0);
        clock.AdvanceMs(1000);
        const bool cameForward = WaitFor([&] {
            return second && program->Frame()->GetCurrentWindow() == second.data() &&
                   panel.GetTimer() == static_cast<INotifierOwner*>(second.data());
        });
        if (closeFirst) {
            const KeyStateHook old = SetKeyStateHook([](int vk) { return vk == VK_SHIFT; });
            (*closeFirst)->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
            EXPECT_TRUE(WaitFor([&] { return !*closeFirst; }));
            SetKeyStateHook(old);
        }
        return cameForward;
    }
    // The count-down bar of the settings pane once it shows `t`.
    CCountDownBar* BarShowing(CTimerWnd* t)
    {
        CCountDownBar* bar = nullptr;
        const bool shown = WaitFor([&] {
            bar = dynamic_cast<CCountDownBar*>(program->Frame()->GetSettingsPane()->GetShownBar());
            return bar && bar->NotifyPanel().GetTimer() == static_cast<INotifierOwner*>(t) && bar->isVisible();
        });
        return shown ? bar : nullptr;
    }
    // A button of `t`'s notification panel, the panel shown for it and
    // expanded with a click on its caption; nullptr when it never shows.
    CWnd* PanelButton(CTimerWnd* t, UINT id)
    {
        CCountDownBar* bar = BarShowing(t);
        if (!bar)
            return nullptr;
        CTimerNotifyWnd& panel = bar->NotifyPanel();
        if (!panel.IsExpanded())
            QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(20, panel.GetCaptionHeight() / 2));
        CWnd* button = panel.IsExpanded() ? panel.GetDlgItem(id) : nullptr;
        return button && WaitFor([&] { return button->isVisible(); }) ? button : nullptr;
    }
    // A notifiers file of one e-mail notifier, team@example.com, that the
    // file dialog then picks.
    bool WriteTeamFile(const QString& name)
    {
        file = TestSupport::ScratchDir() + QLatin1Char('/') + name;
        CNotifierList team;
        CNotifierElement e;
        e.SetEmail("team@example.com");
        AppendNotifier(team, e);
        return WriteNotifierFile(file, team);
    }

    ScopedProgramDesktop desktop{QStringLiteral("instance-notifier-import")};
    TestSupport::ScopedClock clock{{kT0, 0}};
    std::unique_ptr<AppProgram> program;
    QString file;
    QStringList boxes;

private:
    MessageBoxHook m_oldBox;
    FileDialogHook m_oldFile;
};

} // namespace

// The first timer's panel opens the import; while its dialog is up the
// second timer goes off and its question's Yes makes it current, so the
// panel shows the second timer. "Replace" and "Import Checked" then give the
// first timer the file's notifiers and leave the second timer's alone; when
// the first timer was closed meanwhile, nothing is imported anywhere.
TEST_F(NotifierImportTest, AnImportGoesToTheTimerThatOpenedItWhenAnotherCameForwardMeanwhile)
{
    ASSERT_TRUE(WriteTeamFile("team.mofo"));
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "first timer closed under the dialog" : "first timer still open");
        QPointer<CTimerWnd> second = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(second);
        SetSteps(second->Model(), {MakeStep("Incubate", 1)});
        AddEmailRecipient(*second, "second@example.com");
        QPointer<CTimerWnd> first = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(first);
        AddEmailRecipient(*first, "first@example.com");
        CWnd* import = PanelButton(first, CTimerNotifyWnd::IDC_IMPORT);
        ASSERT_NE(import, nullptr);
        CTimerNotifyWnd& panel = BarShowing(first)->NotifyPanel();
        program->ActiveSheet()->GetDocument()->SetModifiedFlag(false);

        bool secondCameForward = false;
        LoopProbe probe(
            LoopProbe::Modal,
            [&](QWidget* up) {
                auto* dlg = dynamic_cast<CNotifiersDlg*>(up);
                ASSERT_NE(dlg, nullptr);
                secondCameForward = GoesOffAndComesForward(second, panel, closeFirst ? &first : nullptr);
                ClickItem(*dlg, IDC_NOTIFIERS_REPLACE);
                ClickItem(*dlg, IDC_NOTIFIERS_SUBMIT);
            },
            15000);
        QTest::mouseClick(import, Qt::LeftButton, {}, QPoint(6, import->height() / 2));
        ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 20000));
        EXPECT_FALSE(probe.Rescued()) << "the notifiers dialog was not confirmed";
        ASSERT_TRUE(secondCameForward) << "the second timer's question did not bring it forward: "
                                       << boxes.join(" | ").toStdString();

        ASSERT_TRUE(second);
        EXPECT_EQ(Addresses(*second), QStringList{"second@example.com"});
        // The panel goes on showing the second timer, with its own row.
        EXPECT_EQ(panel.GetTimer(), static_cast<INotifierOwner*>(second.data()));
        EXPECT_EQ(panel.m_nEmailCount, 1);
        if (closeFirst) {
            EXPECT_FALSE(first);
        } else {
            ASSERT_TRUE(first);
            EXPECT_EQ(Addresses(*first), QStringList{"team@example.com"});
            EXPECT_TRUE(program->ActiveSheet()->GetDocument()->IsModified());
        }
        second->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
    }
}

// The notifiers dialog ends with the timer it was opened for: closed by
// another path while the export or import dialog is up, or while the import
// still asks for its file, the timer takes its dialog with it, and the other
// timer shown next keeps its own notifiers.
TEST_F(NotifierImportTest, TheNotifiersDialogEndsWithTheTimerItWasOpenedFor)
{
    ASSERT_TRUE(WriteTeamFile("closing.mofo"));
    struct Case {
        const char* name;
        UINT button;
        bool underFileDialog;
    };
    const Case cases[] = {
        {"export dialog up", CTimerNotifyWnd::IDC_EXPORT, false},
        {"import dialog up", CTimerNotifyWnd::IDC_IMPORT, false},
        {"import's file dialog up", CTimerNotifyWnd::IDC_IMPORT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<CTimerWnd> other = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(other);
        AddEmailRecipient(*other, "other@example.com");
        QPointer<CTimerWnd> timer = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
        ASSERT_TRUE(timer);
        AddEmailRecipient(*timer, "timer@example.com");
        CWnd* button = PanelButton(timer, c.button);
        ASSERT_NE(button, nullptr);

        // Closed as from its close button, Shift held so that nothing asks.
        const auto closeTimer = [&] {
            const KeyStateHook old = SetKeyStateHook([](int vk) { return vk == VK_SHIFT; });
            timer->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
            const bool closed = WaitFor([&] { return !timer; });
            SetKeyStateHook(old);
            return closed;
        };
        bool closedUnderFileDialog = false;
        const FileDialogHook oldFile = SetFileDialogHook([&](const FileDialogRequest&) {
            if (c.underFileDialog)
                closedUnderFileDialog = closeTimer();
            return file;
        });
        bool closedUnderDialog = false;
        // A dialog still up 3 s after the probe acted is ended by it (rescued).
        LoopProbe probe(
            LoopProbe::Modal,
            [&](QWidget* up) {
                ASSERT_NE(dynamic_cast<CNotifiersDlg*>(up), nullptr);
                if (!c.underFileDialog) // else the timer is gone already and the dialog must not be up
                    closedUnderDialog = closeTimer();
            },
            3000);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        const bool settled = WaitFor([&] { return !timer && !LoopProbe::Up(LoopProbe::Modal); }, 20000);
        SetFileDialogHook(oldFile);
        ASSERT_TRUE(settled);
        if (c.underFileDialog) {
            EXPECT_TRUE(closedUnderFileDialog);
            EXPECT_FALSE(probe.Acted()) << "the notifiers dialog came up for a timer closed under its file dialog";
        } else {
            EXPECT_TRUE(closedUnderDialog);
            EXPECT_FALSE(probe.Rescued()) << "the notifiers dialog stayed up after its timer closed";
        }
        ASSERT_TRUE(other);
        EXPECT_EQ(Addresses(*other), QStringList{"other@example.com"});
        const KeyStateHook old = SetKeyStateHook([](int vk) { return vk == VK_SHIFT; });
        other->PostMessage(WM_COMMAND, ID_CLOSE_WINDOW, 0);
        EXPECT_TRUE(WaitFor([&] { return !other; }));
        SetKeyStateHook(old);
    }
}

// The first text-message row of the run loads the gateway files, and a
// damaged one brings up their error dialog; the row is asked for with "Add
// Text Message" or made by an import of an e-mail and two text notifiers.
// While the dialog is up the second timer goes off and its question's Yes
// makes it current, so the panel shows the second timer: once the dialog is
// answered, what was asked for belongs to the first timer (its rows shown
// when it is current again) and never appears among the second timer's
// notifiers; when the first timer was closed meanwhile, nothing is added
// anywhere.
TEST_F(NotifierImportTest, TextRowsMadeUnderTheGatewayErrorGoToTheirTimerWhenAnotherCameForward)
{
    const QString gateways = DamagedGatewayFolder(QStringLiteral("notifier-row-gateways"));
    ASSERT_FALSE(gateways.isEmpty());
    file = TestSupport::ScratchDir() + QStringLiteral("/text-and-mail.mofo");
    {
        CNotifierList three;
        CNotifierElement text, text2, mail;
        text.SetText("Bench Mobile", "%s@sms.example.com", "5550100");
        text2.SetText("Bench Mobile", "%s@sms.example.com", "5550101");
        mail.SetEmail("team@example.com");
        AppendNotifier(three, mail);
        AppendNotifier(three, text);
        AppendNotifier(three, text2);
        ASSERT_TRUE(WriteNotifierFile(file, three));
    }
    const auto visibleTextRows = [](CTimerNotifyWnd& panel) {
        int n = 0;
        for (CSMSNotifyCtrl* row : panel.findChildren<CSMSNotifyCtrl*>())
            n += row->isVisible() ? 1 : 0;
        return n;
    };
    // Clicks the dialog's OK (or, in the notifiers dialog, "Import Checked").
    const auto confirm = [](QWidget* up) {
        if (auto* notifiers = dynamic_cast<CNotifiersDlg*>(up)) {
            ClickItem(*notifiers, IDC_NOTIFIERS_SUBMIT);
            return;
        }
        for (QAbstractButton* b : up->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
    };
    for (const bool import : {false, true})
        for (const bool closeFirst : {false, true}) {
            SCOPED_TRACE(import ? "import" : "Add Text Message");
            SCOPED_TRACE(closeFirst ? "first timer closed under the dialog" : "first timer still open");
            const GatewaysFrom loadedAgain(gateways); // the error dialog comes with the next text row
            QPointer<CTimerWnd> second = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
            ASSERT_TRUE(second);
            SetSteps(second->Model(), {MakeStep("Incubate", 1)});
            AddEmailRecipient(*second, "second@example.com");
            QPointer<CTimerWnd> first = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
            ASSERT_TRUE(first);
            CWnd* button = PanelButton(first, import ? CTimerNotifyWnd::IDC_IMPORT : CTimerNotifyWnd::IDC_ADD_TEXT);
            ASSERT_NE(button, nullptr);
            CTimerNotifyWnd& panel = BarShowing(first)->NotifyPanel();
            program->ActiveSheet()->GetDocument()->SetModifiedFlag(false);

            bool secondCameForward = false;
            const auto underGatewayError = [&](QWidget* up) {
                EXPECT_EQ(up->windowTitle(), QStringLiteral("Gateway File Error"));
                secondCameForward = GoesOffAndComesForward(second, panel, closeFirst ? &first : nullptr);
                confirm(up);
            };
            // The import's dialog first; the error dialog comes once it is confirmed.
            std::unique_ptr<LoopProbe> errorProbe;
            LoopProbe probe(
                LoopProbe::Modal,
                [&](QWidget* up) {
                    if (!import) {
                        underGatewayError(up);
                        return;
                    }
                    errorProbe = std::make_unique<LoopProbe>(LoopProbe::Modal, underGatewayError, 15000);
                    confirm(up);
                },
                15000);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            ASSERT_TRUE(WaitFor(
                [&] {
                    return probe.Acted() && (!import || (errorProbe && errorProbe->Acted())) &&
                           !LoopProbe::Up(LoopProbe::Modal);
                },
                20000));
            EXPECT_FALSE(probe.Rescued() || (errorProbe && errorProbe->Rescued())) << "a dialog was not answered";
            ASSERT_TRUE(secondCameForward)
                << "the second timer's question did not bring it forward: " << boxes.join(" | ").toStdString();
            TestSupport::DeliverPosted();

            // The panel goes on showing the second timer and its one e-mail row.
            ASSERT_TRUE(second);
            EXPECT_EQ(Addresses(*second), QStringList{"second@example.com"});
            EXPECT_EQ(panel.GetTimer(), static_cast<INotifierOwner*>(second.data()));
            EXPECT_EQ(panel.m_nTextCount, 0);
            EXPECT_EQ(panel.m_nEmailCount, 1);
            EXPECT_EQ(visibleTextRows(panel), 0) << "a text row of another timer is shown for the second timer";
            if (closeFirst) {
                EXPECT_FALSE(first);
            } else {
                ASSERT_TRUE(first);
                int texts = 0;
                for (const auto& g : first->Notifiers())
                    texts += g->m_element.m_kind == CNotifierElement::Text ? 1 : 0;
                EXPECT_EQ(texts, import ? 2 : 1);
                EXPECT_EQ(Addresses(*first).contains("team@example.com"), import);
                EXPECT_TRUE(program->ActiveSheet()->GetDocument()->IsModified());
                // The first timer current again: its panel shows its rows.
                const CRect display = first->DisplayRect();
                AppProgram::Click(first.data(), QPoint(display.left + 20, display.top + 20));
                ASSERT_NE(BarShowing(first), nullptr);
                EXPECT_EQ(panel.m_nTextCount, import ? 2 : 1);
                EXPECT_EQ(panel.m_nEmailCount, import ? 1 : 0);
                EXPECT_EQ(visibleTextRows(panel), import ? 2 : 1);
            }
            second->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
        }
}

// The same error dialog, met when the user clicks a timer with a text and
// an e-mail notifier and its panel makes their rows: the second timer,
// brought forward meanwhile from its question, stays the current window
// with its own rows only, and a click on the first timer then shows both of
// its rows.
TEST_F(NotifierImportTest, ATimerBroughtForwardUnderTheGatewayErrorOfAClickedTimerStaysCurrent)
{
    const QString gateways = DamagedGatewayFolder(QStringLiteral("notifier-shown-gateways"));
    ASSERT_FALSE(gateways.isEmpty());
    const GatewaysFrom damagedGateways(gateways);
    QPointer<CTimerWnd> second = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(second);
    SetSteps(second->Model(), {MakeStep("Incubate", 1)});
    AddEmailRecipient(*second, "second@example.com");
    QPointer<CTimerWnd> first = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(first);
    CNotifierElement text;
    text.SetText("Bench Mobile", "%s@sms.example.com", "5550100");
    AppendNotifier(first->Notifiers(), text);
    AddEmailRecipient(*first, "first@example.com");
    // A third timer is current; then the user clicks the first one.
    CTimerWnd* third = program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_TRUE(third && BarShowing(third));
    CTimerNotifyWnd& panel = BarShowing(third)->NotifyPanel();
    auto* sheet = dynamic_cast<CKestrumSheetView*>(program->ActiveSheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !sheet->IsAnimating(); }));

    bool secondCameForward = false;
    LoopProbe probe(
        LoopProbe::Modal,
        [&](QWidget* up) {
            EXPECT_EQ(up->windowTitle(), QStringLiteral("Gateway File Error"));
            secondCameForward = GoesOffAndComesForward(second, panel);
            for (QAbstractButton* b : up->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        },
        15000);
    const CRect display = first->DisplayRect();
    AppProgram::Click(first.data(), QPoint(display.left + 20, display.top + 20));
    ASSERT_TRUE(WaitFor([&] { return probe.Acted() && !LoopProbe::Up(LoopProbe::Modal); }, 20000));
    EXPECT_FALSE(probe.Rescued()) << "the gateway error dialog was not answered";
    ASSERT_TRUE(secondCameForward) << "the second timer's question did not bring it forward: "
                                   << boxes.join(" | ").toStdString();
    TestSupport::DeliverPosted();

    ASSERT_TRUE(second && first);
    EXPECT_EQ(program->Frame()->GetCurrentWindow(), second.data());
    EXPECT_EQ(sheet->GetCurrentWindow(), second.data());
    EXPECT_EQ(panel.GetTimer(), static_cast<INotifierOwner*>(second.data()));
    EXPECT_EQ(panel.m_nTextCount, 0);
    EXPECT_EQ(panel.m_nEmailCount, 1);
    EXPECT_EQ(Addresses(*second), QStringList{"second@example.com"});
    EXPECT_EQ(first->Notifiers().size(), 2u);

    AppProgram::Click(first.data(), QPoint(display.left + 20, display.top + 20));
    EXPECT_EQ(sheet->GetCurrentWindow(), first.data());
    ASSERT_NE(BarShowing(first), nullptr) << "the settings pane stayed with the second timer";
    EXPECT_EQ(panel.m_nTextCount, 1);
    EXPECT_EQ(panel.m_nEmailCount, 1);
    second->SendMessage(WM_COMMAND, ID_TIMER_END_ALERT, 0);
}
