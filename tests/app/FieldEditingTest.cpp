// Input fields of the sheet's windows as a user edits them: the field's
// right-click menu and the Escape key.
#include "controls/RichEditCtrl.h"
#include "controls/TimeSelectorWnd.h"
#include "controls/ToolTipCtrl.h"
#include "controls/UpDownEdit.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerView.h"
#include "timers/AdvCounterWnd.h"
#include "timers/AlarmPanels.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

#include "AppProgram.h"
#include "TestSupport.h"

// The file's own names, apart from those of the files it shares a unity batch with.
namespace FieldEditingTestFile {

namespace {

class FieldEditingTest : public ShownProgramTest {
protected:
    // The field's menu items by command, enabled or not, as a right click
    // on the field shows them; the menu is left open.
    static std::map<UINT, QAction*> RightClickMenu(CCustomRichEditCtrl* field)
    {
        AppProgram::Click(field->GetLineEdit(), QPoint(5, field->GetLineEdit()->height() / 2), Qt::RightButton);
        std::map<UINT, QAction*> items;
        if (QMenu* menu = field->GetContextMenu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    items[a->data().toUInt()] = a;
        return items;
    }
    static void CloseMenu(CCustomRichEditCtrl* field)
    {
        if (QMenu* menu = field->GetContextMenu())
            menu->close();
    }
};

} // namespace

// A right click on a field the user is not in selects its text for the
// menu, so that Copy (and Cut, where the field may change) takes it: a
// timer's title, and the counter's frequency, which the user can only read.
TEST_F(FieldEditingTest, RightClickOnAFieldSelectsItsTextForCopy)
{
    CTimerWnd* first = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    CTimerWnd* second = m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    auto* counter = dynamic_cast<CAdvCounterWnd*>(m_program->AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(counter, nullptr);
    TestSupport::DeliverPosted();
    ASSERT_TRUE(counter->FrequencyFieldShown());

    const struct Case {
        const char* what;
        CCustomRichEditCtrl* field;
        bool canCut;
    } cases[] = {
        {"the title of a timer that is not current", second->GetTitleField(), true},
        {"a read-only field", dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_FREQUENCY)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.field, nullptr);
        // The user is in another field.
        first->GetTitleField()->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == first->GetTitleField(); }, 5000));
        const QString text = c.field->GetWindowText();
        ASSERT_FALSE(text.isEmpty());
        QApplication::clipboard()->setText(QStringLiteral("something else"));

        std::map<UINT, QAction*> items = RightClickMenu(c.field);
        ASSERT_EQ(items.size(), 7u);
        EXPECT_EQ(CWnd::GetFocus(), c.field);
        EXPECT_EQ(c.field->GetLineEdit()->selectedText(), text);
        EXPECT_TRUE(items[CCustomRichEditCtrl::ID_EDIT_COPY]->isEnabled());
        EXPECT_EQ(items[CCustomRichEditCtrl::ID_EDIT_CUT]->isEnabled(), c.canCut);
        items[CCustomRichEditCtrl::ID_EDIT_COPY]->trigger();
        CloseMenu(c.field);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_EQ(c.field->GetWindowText(), text);
    }

    // Within the field, a right click keeps the selection the user made.
    CCustomRichEditCtrl* title = second->GetTitleField();
    title->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == title; }, 5000));
    title->SetSel(0, 2);
    std::map<UINT, QAction*> items = RightClickMenu(title);
    CloseMenu(title);
    EXPECT_EQ(title->GetLineEdit()->selectedText(), title->GetWindowText().left(2));
}

// The counter's frequency is worked out from its laps: a key typed into
// its field changes nothing and tells that the field is read only.
TEST_F(FieldEditingTest, TheCounterFrequencyCannotBeTyped)
{
    auto* counter = dynamic_cast<CAdvCounterWnd*>(m_program->AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(counter, nullptr);
    TestSupport::DeliverPosted();
    auto* frequency = dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_FREQUENCY));
    ASSERT_NE(frequency, nullptr);
    ASSERT_TRUE(counter->FrequencyFieldShown());
    const QString shown = frequency->GetWindowText();

    AppProgram::Click(frequency->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == frequency; }, 5000));
    AppProgram::Type(QStringLiteral("12"));
    EXPECT_EQ(frequency->GetWindowText(), shown);
    const CCustomToolTipCtrl& tip = m_program->Frame()->GetTrackingToolTip();
    EXPECT_EQ(tip.GetShownText(), "This text field is read only");
    EXPECT_EQ(tip.GetTipOwner(), frequency);
}

// Escape in the counter's count field takes back what the user typed there,
// not a count that the + and - buttons made meanwhile.
TEST_F(FieldEditingTest, EscapeInTheCountFieldKeepsTheCountOfTheButtons)
{
    auto* counter = dynamic_cast<CAdvCounterWnd*>(m_program->AddTimer(ID_BUTTON_ADDCOUNTER));
    ASSERT_NE(counter, nullptr);
    TestSupport::DeliverPosted();
    auto* count = dynamic_cast<CCustomRichEditCtrl*>(counter->GetDlgItem(IDC_COUNTER_COUNT));
    CWnd* increase = counter->GetDlgItem(ID_COUNTER_INCREASE);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(increase, nullptr);
    ASSERT_EQ(counter->GetCount(), 0);

    AppProgram::Click(count->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == count; }, 5000));
    AppProgram::Click(increase);
    AppProgram::Click(increase);
    ASSERT_EQ(counter->GetCount(), 2);
    ASSERT_EQ(CWnd::GetFocus(), count) << "the buttons leave the focus in the field";
    ASSERT_EQ(count->GetWindowText(), "2");

    AppProgram::Key(Qt::Key_Escape);
    EXPECT_EQ(count->GetWindowText(), "2");
    EXPECT_EQ(counter->GetCount(), 2);

    // What the user types is still taken back.
    AppProgram::Click(count->GetLineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return CWnd::GetFocus() == count; }, 5000));
    count->SetSel(0, -1);
    AppProgram::Type(QStringLiteral("40"));
    AppProgram::Key(Qt::Key_Escape);
    EXPECT_EQ(count->GetWindowText(), "2");
    EXPECT_EQ(counter->GetCount(), 2);
}

// The AM/PM field of an alarm's time shows AM or PM and nothing else: its
// menu neither cuts nor clears nor pastes it, and a drop is refused. An
// emptied field had the alarm read as AM, twelve hours earlier.
TEST_F(FieldEditingTest, TheAmPmFieldKeepsToAmAndPm)
{
    m_program->Settings().setTwentyFourHourFormat(false);
    CTimerWnd* alarm = m_program->AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    const QDateTime afternoon(QDate::currentDate().addDays(1), QTime(15, 30));
    alarm->Model().SetAlarm(CMsTime(afternoon.toSecsSinceEpoch(), 0), nullptr);
    auto* bar = dynamic_cast<CAlarmBar*>(m_program->Frame()->GetSettingsPane()->GetShownBar());
    ASSERT_NE(bar, nullptr);
    bar->LoadFromTimer(alarm);
    const CMsTime alarmTime = alarm->Model().GetAlarmTime();
    CTimeSelectorWnd& time = bar->DatePanel().TimeSelector();
    CUpDownTextEdit& ampm = time.m_ampm;
    ASSERT_TRUE(ampm.isVisible());
    ASSERT_EQ(ampm.GetWindowText(), "PM");

    QApplication::clipboard()->setText(QStringLiteral("x"));
    std::map<UINT, QAction*> items = RightClickMenu(&ampm);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(items[CCustomRichEditCtrl::ID_EDIT_COPY]->isEnabled());
    for (UINT id : {CCustomRichEditCtrl::ID_EDIT_CUT, CCustomRichEditCtrl::ID_EDIT_PASTE,
                    CCustomRichEditCtrl::ID_EDIT_CLEAR_ALL_TEXT}) {
        EXPECT_FALSE(items[id]->isEnabled()) << id;
        if (items[id]->isEnabled()) // as the user would choose it
            items[id]->trigger();
    }
    CloseMenu(&ampm);
    EXPECT_EQ(ampm.GetWindowText(), "PM");

    QMimeData data;
    data.setText(QStringLiteral("7"));
    const QPoint at(ampm.GetLineEdit()->width() / 2, 5);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ampm.GetLineEdit(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(ampm.GetWindowText(), "PM");

    // Leaving the time for the alarm window applies nothing.
    AppProgram::Click(alarm);
    ASSERT_NE(CWnd::GetFocus(), &ampm);
    EXPECT_EQ(ampm.GetWindowText(), "PM");
    EXPECT_EQ(alarm->Model().GetAlarmTime(), alarmTime);
}

} // namespace FieldEditingTestFile
