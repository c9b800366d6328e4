// The texts of the settings pane and of the timer display shown whole and
// apart at the program's own interface font, in the main window at the
// sizes of the screens it is used on.
#include "alerts/EmailSettingsDlg.h"
#include "alerts/TestEmailDlg.h"
#include "alerts/TimerNotifyWnd.h"
#include "calculators/ConverterWnd.h"
#include "calculators/FormulaCalculatorBar.h"
#include "controls/ComboBoxes.h"
#include "core/ConverterData.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "controls/StandardButton.h"
#include "foundation/DrawKit.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/WindowTypes.h"
#include "timers/AdvCounterWnd.h"
#include "timers/AlarmPanels.h"
#include "timers/AlarmSoundSettingsDlg.h"
#include "timers/CounterBars.h"
#include "timers/LapContainer.h"
#include "timers/LapSettingsExDlg.h"

#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

struct ScreenSize {
    int width, height;
};
constexpr ScreenSize kScreens[] = {{1366, 768}, {1600, 1000}};

class TextsFitTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-texts"), CRect(0, 0, 1600, 1000)};
    UiHooks m_hooks;

    void SetUp() override { ForgetWindowLayout(); }

    // Adds a window from the ribbon and waits for the settings pane to show its bar.
    static CBarBaseWnd* AddAndShowBar(AppProgram& program, UINT command, int barId)
    {
        program.Frame()->SendMessage(WM_COMMAND, command, 0);
        CKestrumPane* pane = program.Frame()->GetSettingsPane();
        CBarBaseWnd* bar = pane->FindBar(barId);
        if (!bar || !WaitFor([&] { return pane->GetShownBar() == bar && bar->isVisible(); }))
            return nullptr;
        TestSupport::RunEventsFor(100);
        return bar;
    }

    // On each screen size: a program, a window added from the ribbon, and the
    // check run on the bar that the settings pane shows for it.
    static void OnEachScreen(UINT command, int barId, const std::function<void(CBarBaseWnd*)>& check)
    {
        for (const ScreenSize screen : kScreens) {
            SCOPED_TRACE(screen.width);
            AppProgram program;
            ASSERT_TRUE(program.Started());
            ASSERT_TRUE(ShowMainWindowAt(program, screen.width, screen.height));
            CBarBaseWnd* bar = AddAndShowBar(program, command, barId);
            ASSERT_NE(bar, nullptr);
            check(bar);
        }
    }

    static CStandardCheckBox* CheckBoxOf(QWidget* parent, const QString& text)
    {
        for (CStandardCheckBox* box : parent->findChildren<CStandardCheckBox*>())
            if (box->GetWindowText() == text && box->isVisible())
                return box;
        return nullptr;
    }

    // The text, word-wrapped when `wrap`, fits the rectangle it is drawn in.
    static ::testing::AssertionResult Fits(const QFont& font, const QString& text, const QRect& room, bool wrap)
    {
        const QFontMetrics fm(font);
        const QRect need = wrap ? fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text)
                                : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
        if (need.width() <= room.width() && need.height() <= room.height())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" needs " << need.width() << " x "
                                             << need.height() << ", has " << room.width() << " x " << room.height();
    }

    // Every text a dialog shows, as the user sees it, has the room it needs
    // where its control draws it: a label its lines, a button its caption.
    static void ExpectDialogTextsFit(CDialog& d)
    {
        d.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFor([&] { return d.isVisible(); }));
        TestSupport::RunEventsFor(50);
        int checked = 0;
        for (QLabel* label : d.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // The control shows no more of its label than lies within it.
            EXPECT_TRUE(QRect(QPoint(0, 0), label->parentWidget()->size()).contains(label->geometry()))
                << '"' << label->text().toStdString() << "\" is " << label->width() << " wide in "
                << label->parentWidget()->width();
            EXPECT_TRUE(Fits(label->font(), label->text(), label->contentsRect(), label->wordWrap()));
            ++checked;
        }
        // A field shows its text only where it lies within its control.
        for (QLineEdit* line : d.findChildren<QLineEdit*>()) {
            if (line->isVisible()) {
                EXPECT_TRUE(QRect(QPoint(0, 0), line->parentWidget()->size()).contains(line->geometry()))
                    << '"' << line->text().toStdString() << "\" is " << line->width() << " x " << line->height()
                    << " in " << line->parentWidget()->width() << " x " << line->parentWidget()->height();
            }
        }
        for (CButton* button : d.findChildren<CButton*>()) {
            const QString text = QString(button->GetWindowText()).remove(u'&');
            if (!button->isVisible() || text.isEmpty() || button->GetButtonStyle() == BS_GROUPBOX)
                continue;
            EXPECT_TRUE(Fits(button->font(), text, button->CaptionRect(), false));
            ++checked;
        }
        EXPECT_GT(checked, 2);
    }
};

} // namespace

// A count-down step's two check boxes and the notification panel's caption.
TEST_F(TextsFitTest, StepBoxesAndNotificationCaptionShowTheirWholeText)
{
    OnEachScreen(ID_BUTTON_ADDCOUNTDOWN, BAR_COUNT_DOWN, [](CBarBaseWnd* bar) {
        for (const QString& text :
             {QStringLiteral("Pause after each cycle"), QStringLiteral("Send texts and emails")}) {
            CStandardCheckBox* box = CheckBoxOf(bar, text);
            ASSERT_NE(box, nullptr) << text.toStdString();
            EXPECT_TRUE(Fits(box->ButtonFont(), text, box->LabelRect().ToQRect(), false));
        }
        CTimerNotifyWnd* notify = bar->findChild<CTimerNotifyWnd*>();
        ASSERT_NE(notify, nullptr);
        EXPECT_TRUE(notify->GetCaption().startsWith(QStringLiteral("(Not Configured!) ")));
        EXPECT_TRUE(Fits(g_fontLabel.GetQFont(), notify->GetCaption(), notify->CaptionTextRect().ToQRect(), true));
    });
}

// The counter's two options wrap their long labels within the panel.
TEST_F(TextsFitTest, CounterOptionsWrapTheirLabels)
{
    OnEachScreen(ID_BUTTON_ADDCOUNTER, BAR_NO_TIMER_COUNTER, [](CBarBaseWnd* bar) {
        CCounterOptionsWnd* options = bar->findChild<CCounterOptionsWnd*>();
        ASSERT_NE(options, nullptr);
        int below = options->GetCaptionHeight();
        for (CStandardCheckBox* box : {&options->LockBox(), &options->ReverseBox()}) {
            const QString text = box->GetWindowText();
            EXPECT_TRUE(Fits(box->ButtonFont(), text, box->LabelRect().ToQRect(), true));
            EXPECT_LE(box->geometry().right(), options->width() - 10) << text.toStdString();
            EXPECT_GE(box->y(), below + 10) << text.toStdString();
            below = box->geometry().bottom();
        }
        EXPECT_GE(options->height(), below + 10);
    });
}

// The molar-mass bar's view button stands apart from the list's caption and header.
TEST_F(TextsFitTest, BreakdownButtonStandsBelowItsCaption)
{
    OnEachScreen(ID_BUTTON_ADDFWCALC, BAR_MOLAR_MASS, [](CBarBaseWnd* shown) {
        auto* bar = dynamic_cast<CFormulaCalculatorBar*>(shown);
        ASSERT_NE(bar, nullptr);
        CElementsListCtrl& list = bar->List();
        CStandardButton* breakdown = nullptr;
        for (CStandardButton* b : list.findChildren<CStandardButton*>())
            if (b->GetWindowText() == QStringLiteral("Breakdown"))
                breakdown = b;
        ASSERT_NE(breakdown, nullptr);
        ASSERT_TRUE(breakdown->isVisible());
        const QRect button = breakdown->geometry();
        EXPECT_GE(button.top(), list.GetCaptionRect().ToQRect().bottom() + 1);
        EXPECT_LE(button.bottom(), list.GetHeaderRect().ToQRect().top() - 1);
        EXPECT_TRUE(Fits(breakdown->ButtonFont(), breakdown->GetWindowText(), button, false));
    });
}

// A counter's timer display, expanded and compact, for each timer kind: no
// label's letters touch the digits under it, nor any other text's glyphs.
TEST_F(TextsFitTest, CounterDisplayLabelsKeepClearOfTheirDigits)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1366, 768));
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCOUNTER, 0);
    auto* counter = dynamic_cast<CAdvCounterWnd*>(program.ActiveSheet()->Collection().GetWindows().back());
    ASSERT_NE(counter, nullptr);
    for (const int kind : {KIND_COUNT_UP, KIND_COUNT_DOWN, KIND_ALARM}) {
        for (const int state : {EXPAND_FULL, EXPAND_COMPACT}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", state " << state);
            counter->SetTimerKind(kind);
            counter->SetExpandState(state);
            TestSupport::RunEventsFor(50);
            counter->grab();
            const auto& texts = counter->PaintedDisplayTexts();
            ASSERT_GE(texts.size(), 3u);
            for (size_t i = 0; i < texts.size(); ++i) {
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const QRect a = texts[i].ink, b = texts[j].ink;
                    const bool sideBySide = a.right() < b.left() || b.right() < a.left();
                    const bool clear = a.bottom() + 1 < b.top() || b.bottom() + 1 < a.top();
                    EXPECT_TRUE(sideBySide || clear)
                        << '"' << texts[i].text.toStdString() << "\" and \"" << texts[j].text.toStdString() << '"';
                }
            }
        }
    }
}

// The alert settings (from the ribbon's defaults and from an alarm's
// "Alerts..."), the lap settings, the e-mail account and the test e-mail
// dialogs show every text whole. All but the lap settings keep their size:
// the window manager then gives them no sizing frame (the strip along
// their bottom edge, with its grips) and no maximise button.
TEST_F(TextsFitTest, DialogsShowTheirTextsWhole)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1366, 768));
    QStringList seen;
    m_hooks.dialog = [&](CDialog& d) {
        seen << QString::fromLatin1(d.metaObject()->className());
        SCOPED_TRACE(seen.back().toStdString());
        ExpectDialogTextsFit(d);
        if (dynamic_cast<CLapSettingsExDlg*>(&d)) {
            EXPECT_GT(d.maximumSize().width(), d.minimumSize().width()) << "the lap settings are resizable";
            EXPECT_GT(d.maximumSize().height(), d.minimumSize().height());
        } else {
            EXPECT_EQ(d.minimumSize(), d.size());
            EXPECT_EQ(d.maximumSize(), d.size());
        }
        if (dynamic_cast<CEmailSettingsDlg*>(&d)) {
            d.SetDlgItemText(IDC_EMAIL_SERVER, QStringLiteral("smtp.example.org"));
            d.SetDlgItemText(IDC_EMAIL_PORT, QStringLiteral("587"));
            d.SetDlgItemText(IDC_EMAIL_ADDRESS, QStringLiteral("bench@example.org"));
            ClickButton(d, IDC_EMAIL_SEND_TEST);
        }
        ClickButton(d, IDCANCEL);
    };
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_DEFAULTALERTS, 0);

    CTimerWnd* alarm = program.AddTimer(ID_BUTTON_ADDALARM);
    ASSERT_NE(alarm, nullptr);
    CKestrumPane* pane = program.Frame()->GetSettingsPane();
    CAlarmBar* alarmBar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        alarmBar = dynamic_cast<CAlarmBar*>(pane->GetShownBar());
        return alarmBar && alarmBar->GetTargetWnd() == alarm && alarmBar->isVisible();
    }));
    QTest::mouseClick(&alarmBar->OtherPanel().AlertsButton(), Qt::LeftButton);

    CLapContainer* laps = GetLapContainer();
    ASSERT_NE(laps, nullptr);
    ASSERT_TRUE(WaitFor([&] { return laps->GetInfoList().GetTimer() == alarm; }));
    laps->GetStrip().SendMessage(WM_COMMAND, ID_LAPS_SETTINGS, 0);

    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    EXPECT_EQ(seen, (QStringList{"CAlarmSoundSettingsDlg", "CAlarmSoundSettingsDlg", "CLapSettingsExDlg",
                                 "CEmailSettingsDlg", "CTestEmailDlg"}));
}

// The converter's category list shows the longest category whole, in both
// layouts.
TEST_F(TextsFitTest, ConverterShowsItsCategoryWhole)
{
    // The program's own converter files.
    KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QStringLiteral(KESTRUM_DATA_OUTPUT_DIR));
    ConverterList().ClearForTesting();
    struct Restore {
        ~Restore()
        {
            ConverterList().ClearForTesting();
            KnownFolders::SetForTesting(KnownFolders::Folder::ProgramData, QString());
        }
    } restore;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1366, 768));
    program.Frame()->SendMessage(WM_COMMAND, ID_BUTTON_ADDCONVERTER, 0);
    auto* converter = dynamic_cast<CConverterWnd*>(program.ActiveSheet()->Collection().GetWindows().back());
    ASSERT_NE(converter, nullptr);
    auto* category = dynamic_cast<CCustomComboBox*>(converter->GetDlgItem(3));
    ASSERT_NE(category, nullptr);
    QString longest;
    for (int i = 0; i < category->GetCount(); ++i)
        if (category->GetLBText(i).size() > longest.size())
            longest = category->GetLBText(i);
    EXPECT_EQ(longest, QStringLiteral("Amount of Substance"));
    category->SetCurSel(category->FindStringExact(-1, longest));
    for (const int state : {EXPAND_FULL, EXPAND_COMPACT}) {
        SCOPED_TRACE(state);
        converter->SetExpandState(state);
        TestSupport::RunEventsFor(50);
        category->grab();
        EXPECT_EQ(category->m_strShown, longest);
        EXPECT_TRUE(Fits(category->FaceFont(longest), longest, category->FaceTextRect(), false));
    }
}

// A count-down of the longest step the fields take, many cycles over, playing:
// its value shows whole within its place, clear of the display's other texts
// (the step and cycle at the top right when compact), expanded and compact.
TEST_F(TextsFitTest, LongestCountDownShowsItsValuesWhole)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1366, 768));
    CTimerWnd* t = program.AddTimer(ID_BUTTON_ADDCOUNTDOWN);
    ASSERT_NE(t, nullptr);
    CCountDownStep longest = MakeStep("Longest", 59, 999);
    longest.m_nDays = 999999;
    longest.m_nHours = 23;
    longest.m_nMinutes = 59;
    longest.m_nTenths = 9;
    longest.Invalidate();
    SetSteps(t->Model(), {longest, MakeStep("Next", 5)});
    AppProgram::Click(t->GetDlgItem(ID_TIMER_PLAY)); // the step and cycle show while it plays
    for (const int state : {EXPAND_FULL, EXPAND_COMPACT}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        t->SetExpandState(state);
        TestSupport::RunEventsFor(50);
        t->grab();
        const CRect d = t->DisplayRect();
        // The value's cell: 210 pixels from 17 in when expanded, the display's
        // width when compact. A value that runs past it is cut at its edge.
        const int cellLeft = state == EXPAND_FULL ? d.left + 17 : d.left;
        const int cellRight = state == EXPAND_FULL ? cellLeft + 210 - 1 : d.right - 1;
        const auto& texts = t->PaintedDisplayTexts();
        const auto value = std::find_if(texts.begin(), texts.end(),
                                        [](const CTimerWnd::DisplayText& x) { return x.text.startsWith("999999."); });
        ASSERT_NE(value, texts.end());
        EXPECT_GT(value->ink.left(), cellLeft) << "the value runs past its cell's left edge";
        EXPECT_LT(value->ink.right(), cellRight) << "the value runs past its cell's right edge";
        for (const auto& other : texts)
            if (&other != &*value) {
                EXPECT_FALSE(other.ink.intersects(value->ink))
                    << '"' << other.text.toStdString() << "\" over the value";
            }
    }
}
