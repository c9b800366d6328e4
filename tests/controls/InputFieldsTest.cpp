/*
 * Exercises the rich-edit number and text fields, the up/down fields and the time selector by
 * driving them with simulated keys, mouse clicks, clipboard pastes, drops and input method events.
 * Each test then checks the resulting text, refusal tip, background colour index, parent
 * notifications or rendered pixels. The Fields fixture shows a parent window that records the
 * messages it receives. It installs a ScopedHost, whose tip window and settings the tests read and
 * change. It also creates a second child window that tests focus to make a field lose focus.
 * Selector places a bar and a panel between that parent and a time selector, so that messages
 * reaching the bar can be counted.
 */
#include "ControlTestUtil.h"
#include "TestSupport.h"

#include "controls/RichEditCtrl.h"
#include "controls/TimeSelectorWnd.h"
#include "controls/UpDownEdit.h"
#include "foundation/ColourTable.h"
#include "core/HPAFormat.h"
#include "foundation/KestrumMessages.h"
#include "foundation/KestrumMessages.h"
#include "foundation/TabOrderList.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets a fresh recording parent, host and focus sink. The host is destroyed in TearDown,
// before the fixture's windows go.
class Fields : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowTopLevel(parent);
        host = std::make_unique<ScopedHost>(&parent);
        // The focus sink sits below every rect the tests use (y 150 to 170), so it never overlaps
        // a field or a grab.
        other.Create("other", WS_CHILD | WS_VISIBLE, CRect(300, 150, 390, 170), &parent, 99);
    }
    void TearDown() override { host.reset(); }

    // Fields are created with empty text and a border. Tests that need a second field pass another
    // rect and id so the two do not overlap.
    template <class Field>
    void Make(Field& f, const CRect& r = CRect(10, 10, 100, 30), UINT id = 40)
    {
        f.Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, r, &parent, id);
    }
    // Focuses the field first, so the clicks sent to the inner line edit reach a focused field.
    // Key does not focus, so its callers must already have given the field focus.
    void Type(CCustomRichEditCtrl& f, const QString& keys)
    {
        f.SetFocus();
        QTest::keyClicks(f.GetLineEdit(), keys);
    }
    void Key(CCustomRichEditCtrl& f, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(f.GetLineEdit(), key, mods);
    }
    // Reads empty when no tip is showing, so comparing against a message also checks that the tip
    // is visible.
    QString TipText() const { return host->tipWnd.IsTipVisible() ? host->tipWnd.GetShownText() : QString(); }

    // Records messages sent to it; tests clear them, then filter them with Of or Count.
    RecorderWnd parent;
    CWnd other;
    std::unique_ptr<ScopedHost> host;
};

TEST_F(Fields, RefusedKeystrokesExplainThemselves)
{
    CNumberRichEditCtrl f;
    Make(f);
    Type(f, "-12");
    EXPECT_EQ(f.GetWindowText(), "-12");
    // A second sign after "-12" is refused and the text is kept. The tip names the rule, carries
    // the error title and is owned by this field.
    Type(f, "-");
    EXPECT_EQ(f.GetWindowText(), "-12");
    EXPECT_EQ(TipText(), "A + or - must occur at the start of the number");
    EXPECT_EQ(host->tipWnd.GetShownTitle(), "Entry Error:");
    EXPECT_EQ(host->tipWnd.GetTipOwner(), &f);
    // Of ".5.", the first point and the 5 are taken; the trailing point is refused, leaving
    // "-12.5".
    Type(f, ".5.");
    EXPECT_EQ(f.GetWindowText(), "-12.5");
    EXPECT_EQ(TipText(), "There is already a decimal point");
    Type(f, "x");
    EXPECT_EQ(TipText(), "Only numbers are allowed");
    // Backspace removes the 5. The trailing point in "-12." still parses as -12.
    Key(f, Qt::Key_Backspace);
    EXPECT_EQ(f.GetWindowText(), "-12.");
    EXPECT_DOUBLE_EQ(f.GetNumber(), -12);
}

// The refusal tip draws what it says: its title line and, below it, the
// text line, in dark ink on the balloon.
TEST_F(Fields, RefusalTipDrawsItsTitleAndText)
{
    CNumberRichEditCtrl f;
    Make(f);
    Type(f, "x");
    ASSERT_EQ(TipText(), "Only numbers are allowed");
    const QImage tip = host->tipWnd.grab().toImage();
    ASSERT_FALSE(tip.isNull());
    // Bands of rows holding ink (dark, opaque pixels), each with the width its ink spans.
    struct Band {
        int top = 0, bottom = 0, left = 0, right = 0;
    };
    std::vector<Band> bands;
    for (int y = 0; y < tip.height(); ++y) {
        // Left starts past the right edge and right at -1, so a row with no ink keeps right below
        // 0 and is skipped.
        int left = tip.width(), right = -1;
        for (int x = 0; x < tip.width(); ++x) {
            const QRgb px = tip.pixel(x, y);
            // Ink is a fully opaque pixel with grey value under 90. Antialiased edges and the
            // balloon fill fall outside that.
            if (qAlpha(px) == 255 && qGray(px) < 90) {
                left = std::min(left, x);
                right = x;
            }
        }
        if (right < 0)
            continue;
        // Example: ink on rows 5 to 12, then on row 15. Since 15 - 12 = 3, row 15 opens a new
        // band. Ink on row 14 instead (14 - 12 = 2) would extend the band to 14.
        if (bands.empty() || y - bands.back().bottom > 2) // a descender's gap stays in its line
            bands.push_back({y, y, left, right});
        bands.back().bottom = y;
        bands.back().left = std::min(bands.back().left, left);
        bands.back().right = std::max(bands.back().right, right);
    }
    // The last band is the text line; the title line (with the icon's mark) lies above it.
    ASSERT_GE(bands.size(), 2u) << "a title line and a text line";
    const Band& text = bands.back();
    int titleWidth = 0;
    // The title width is the widest of all bands but the last. The icon's mark may form a band of
    // its own above or beside the title.
    for (size_t i = 0; i + 1 < bands.size(); ++i)
        titleWidth = std::max(titleWidth, bands[i].right - bands[i].left);
    EXPECT_GT(titleWidth, 40) << "the title";
    EXPECT_GT(text.right - text.left, tip.width() / 2) << "the text spans most of the balloon";
    EXPECT_GT(text.top, tip.height() / 2) << "the text sits below the title";
    EXPECT_LT(text.bottom, tip.height() - 2) << "inside the balloon";
}

TEST_F(Fields, RangeIsCheckedWhileTypingAndWhenEditingEnds)
{
    CNumberRichEditCtrl f;
    Make(f);
    // Bounds are set directly on the validator, giving a range of 1 to 12.
    f.GetNumberValidator()->m_dMinimum = 1;
    f.GetNumberValidator()->m_dMaximum = 12;
    f.SetWindowText("5");
    f.SetFocus();
    // Select all and delete to empty the field.
    f.SetSel(0, -1);
    Key(f, Qt::Key_Delete);
    EXPECT_EQ(f.GetWindowText(), ""); // deleting is never refused
    // "0" is below the minimum, so it is refused while typing, not only at commit.
    Type(f, "0");
    EXPECT_EQ(f.GetWindowText(), "");
    EXPECT_EQ(TipText(), "The number must be between 1 and 12");
    other.SetFocus(); // the empty entry does not stay
    EXPECT_EQ(f.GetWindowText(), "5");
}

TEST_F(Fields, StringFieldLengthLimitCoversPastes)
{
    CCustomRichEditCtrl f;
    Make(f);
    // With a limit of 3, the fourth typed key is refused with the length tip.
    f.SetMaxLength(3);
    Type(f, "abcd");
    EXPECT_EQ(f.GetWindowText(), "abc");
    EXPECT_EQ(TipText(), "Text is too long");
    f.SetWindowText("a");
    f.SetSel(1, 1);
    QApplication::clipboard()->setText("xyz");
    // Pasting "xyz" after "a" would give four characters. The whole paste is refused, the call
    // returns 0 and the text stays "a".
    EXPECT_EQ(f.PasteFromClipboard(TRUE, FALSE), 0);
    EXPECT_EQ(f.GetWindowText(), "a");
    // "xy" brings the text to exactly the limit of 3, so the Ctrl+V paste is taken.
    QApplication::clipboard()->setText("xy");
    Key(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.GetWindowText(), "axy");
}

TEST_F(Fields, PastedNumbersKeepOnlyProperGroups)
{
    CNumberRichEditCtrl f;
    Make(f);
    f.SetFocus();
    // The surrounding spaces and the separator of a proper three-digit group are dropped, so "
    // 1,000 " enters as "1000".
    QApplication::clipboard()->setText(" 1,000 ");
    Key(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.GetWindowText(), "1000");
    f.SetSel(0, -1);
    // In "1,5" the comma is not followed by three digits. The paste is refused whole, the previous
    // text stays and the digit tip shows.
    QApplication::clipboard()->setText("1,5");
    Key(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.GetWindowText(), "1000");
    EXPECT_EQ(TipText(), "Only numbers are allowed");
}

TEST_F(Fields, EscRestoresFocusLossNormalisesAndTellsTheParent)
{
    CNumberRichEditCtrl f;
    Make(f);
    // With normalising on, the text is rewritten when focus leaves.
    f.SetNormaliseOnCommit(1);
    f.SetWindowText("7");
    Type(f, "12");
    EXPECT_NE(f.GetWindowText(), "7");
    // Escape brings back "7", the text the field had before this typing.
    Key(f, Qt::Key_Escape);
    EXPECT_EQ(f.GetWindowText(), "7");

    f.SetFocus();
    // Background index 2 while focused, 1 once focus has left.
    EXPECT_EQ(f.CurrentBackgroundIndex(), 2);
    f.SetWindowText("007.50");
    // Pending events are flushed before the message list is cleared, so only messages caused by
    // the focus change below are counted.
    QCoreApplication::processEvents();
    parent.messages.clear();
    other.SetFocus();
    // Normalising strips the leading zeros of "007.50" and keeps the trailing ones.
    EXPECT_EQ(f.GetWindowText(), "7.50");
    EXPECT_EQ(f.CurrentBackgroundIndex(), 1);
    QCoreApplication::processEvents();
    const auto lost = parent.Of(WM_EDIT_FOCUS_LOST);
    ASSERT_EQ(lost.size(), 1u);
    // The focus-lost message is counted after events are processed. Its wParam is the window that
    // took focus.
    EXPECT_EQ(reinterpret_cast<HWND>(lost[0].wParam), other.GetSafeHwnd());
}

TEST_F(Fields, ReadOnlyFieldRefusesTypingAndItsMenuIsMostlyDisabled)
{
    CCustomRichEditCtrl f;
    Make(f);
    // A read-only field refuses a key with its own tip and shows background index 6.
    f.SetReadOnly(TRUE);
    Type(f, "a");
    EXPECT_EQ(f.GetWindowText(), "");
    EXPECT_EQ(TipText(), "This text field is read only");
    EXPECT_EQ(f.CurrentBackgroundIndex(), 6);

    // Right-clicks the field to open its menu, then maps each non-separator action's command id,
    // kept in its data, to whether it is enabled. The menu is hidden again before returning.
    auto enabled = [&](CCustomRichEditCtrl& field) {
        QTest::mouseClick(field.GetLineEdit(), Qt::RightButton, {}, QPoint(5, 5));
        std::map<UINT, bool> out;
        for (QAction* a : field.GetContextMenu()->actions())
            if (!a->isSeparator())
                out[a->data().toUInt()] = a->isEnabled();
        field.GetContextMenu()->hide();
        return out;
    };
    QApplication::clipboard()->setText("zz");
    auto ro = enabled(f);
    EXPECT_FALSE(ro[CCustomRichEditCtrl::ID_EDIT_CUT]);
    EXPECT_FALSE(ro[CCustomRichEditCtrl::ID_EDIT_COPY]);
    EXPECT_FALSE(ro[CCustomRichEditCtrl::ID_EDIT_PASTE]);
    EXPECT_FALSE(ro[CCustomRichEditCtrl::ID_EDIT_SELECT_ALL_TEXT]);
    EXPECT_FALSE(ro[CCustomRichEditCtrl::ID_EDIT_CLEAR_ALL_TEXT]);

    CNumberRichEditCtrl n;
    // A second, writable number field with text "42" and the caret inside it.
    Make(n, CRect(10, 40, 100, 60), 41);
    n.SetWindowText("42");
    n.SetFocus();
    n.SetSel(1, 1);
    QApplication::clipboard()->setText("abc");
    auto rw = enabled(n);
    EXPECT_TRUE(rw[CCustomRichEditCtrl::ID_EDIT_SELECT_ALL_TEXT]);
    EXPECT_TRUE(rw[CCustomRichEditCtrl::ID_EDIT_CLEAR_ALL_TEXT]);
    EXPECT_FALSE(rw[CCustomRichEditCtrl::ID_EDIT_PASTE]); // the clipboard's text would be refused
    // A lone digit would be accepted at the caret, so Paste becomes enabled.
    QApplication::clipboard()->setText("5");
    n.SetSel(1, 1);
    rw = enabled(n);
    EXPECT_TRUE(rw[CCustomRichEditCtrl::ID_EDIT_PASTE]);
}

TEST_F(Fields, DropsMoveWithinTheFieldAndCopyWithCtrl)
{
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 10, 300, 30));
    f.SetWindowText("hello world");
    f.SetFocus();
    f.SetSel(0, 5);
    // The dragged text matches the field's selection, "hello" at 0 to 5.
    QMimeData data;
    data.setText("hello");
    CRichEditDropTarget* target = f.findChild<CRichEditDropTarget*>();
    ASSERT_NE(target, nullptr);
    // The third argument is the drop position. Position 2 lies inside the dragged selection, so
    // the drop is ignored. Position 11, the end of the text, moves by default and copies with Ctrl
    // held.
    EXPECT_EQ(target->OnDragOver(&data, {}, 2), Qt::IgnoreAction); // onto itself
    EXPECT_EQ(target->OnDragOver(&data, {}, 11), Qt::MoveAction);
    EXPECT_EQ(target->OnDragOver(&data, Qt::ControlModifier, 11), Qt::CopyAction);
    // Moving "hello" from the front to the end leaves " world" (6 characters) followed by "hello".
    target->OnDrop(&data, Qt::MoveAction, 11);
    EXPECT_EQ(f.GetWindowText(), " worldhello");
    int s = 0, e = 0;
    f.GetSel(s, e);
    // Only the selection's start is checked. It sits at 11, the end of the new text.
    EXPECT_EQ(s, 11);

    CNumberRichEditCtrl n;
    Make(n, CRect(10, 40, 100, 60), 41);
    QMimeData letters;
    letters.setText("abc");
    // A number field ignores drags of letters and drags that carry no text.
    EXPECT_EQ(n.findChild<CRichEditDropTarget*>()->OnDragOver(&letters, {}, 0), Qt::IgnoreAction);
    QMimeData none;
    EXPECT_EQ(n.findChild<CRichEditDropTarget*>()->OnDragOver(&none, {}, 0), Qt::IgnoreAction);
}

TEST_F(Fields, ClickingIntoAToolWindowFieldMakesItCurrent)
{
    ToolRecorderWnd tool;
    // The tool-window recorder counts in madeCurrent how often a child made it current.
    tool.Create("tool", WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 140), &parent, 7);
    CCustomRichEditCtrl f;
    f.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(5, 5, 80, 25), &tool, 3);
    QTest::mouseClick(f.GetLineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tool.madeCurrent, 1);
    Key(f, Qt::Key_Return); // Enter hands the focus to the tool window
    EXPECT_EQ(CWnd::GetFocus(), &tool);
}

// Number-format settings with a significant-digit count the test can change and notation 0.
struct Digits : IHPAFormatSettings {
    int digits = 6;
    int GetSigDigits() const override { return digits; }
    int GetNotation() const override { return 0; }
};

TEST_F(Fields, HighPrecisionFieldFollowsTheNumberFormat)
{
    Digits settings;
    // The field reads the host's number format, here pointed at the stub with 6 significant
    // digits.
    host->host.numberFormat = &settings;
    CHPANumberRichEditCtrl f;
    Make(f);
    f.SetValue(HPAParseText("3.14159265358979"));
    EXPECT_EQ(f.GetWindowText(), "3.14159");
    const QString six = f.GetWindowText();
    settings.digits = 3;
    // After the digit count changes, the format-change message makes the field reformat its value:
    // 3 significant digits give "3.14".
    f.SendMessage(WM_FORMAT_CHANGED, 0, 0);
    EXPECT_NE(f.GetWindowText(), six);
    EXPECT_EQ(f.GetWindowText(), "3.14");
    // Text that is not a number is left as it is by a later format change.
    f.SetWindowText("Not a number");
    settings.digits = 6;
    f.SendMessage(WM_FORMAT_CHANGED, 0, 0);
    EXPECT_EQ(f.GetWindowText(), "Not a number");

    // Two subscriptions are counted separately. The first unsubscribe leaves one and returns true;
    // the next two return false and leave none.
    f.SubscribeFormatChange();
    f.SubscribeFormatChange();
    EXPECT_EQ(host->host.settingsSubscribers.size(), 2u);
    EXPECT_TRUE(f.UnsubscribeFormatChange());
    EXPECT_EQ(host->host.settingsSubscribers.size(), 1u);
    EXPECT_FALSE(f.UnsubscribeFormatChange());
    EXPECT_FALSE(f.UnsubscribeFormatChange());
    EXPECT_TRUE(host->host.settingsSubscribers.empty());
    f.SubscribeFormatChange();
    // Destroying the window removes the last subscription.
    f.DestroyWindow(); // leaves every remaining subscription
    EXPECT_TRUE(host->host.settingsSubscribers.empty());
    // The host outlives this test body, so its format is pointed back at the default before the
    // stub settings go out of scope.
    host->host.numberFormat = &DefaultHPAFormatSettings();

    // The exponent is allowed in these fields.
    CHPANumberRichEditCtrl g;
    Make(g, CRect(10, 40, 100, 60), 41);
    Type(g, "2E5");
    EXPECT_EQ(g.GetWindowText(), "2E5");
}

// ---- up/down fields -------------------------------------------------------------

void SetRange(CUpDownNumberEdit& f, int lo, int hi, bool wrap, bool zeros, int digits)
{
    // Range lo to hi with no sign and no decimal point, so only unsigned whole numbers fit. The
    // length limit is the digit count, which leading zeros pad to.
    f.GetNumberValidator()->m_dMinimum = lo;
    f.GetNumberValidator()->m_dMaximum = hi;
    f.GetNumberValidator()->m_bAllowSign = false;
    f.GetNumberValidator()->m_bAllowDecimal = false;
    f.SetWrap(wrap);
    f.SetLeadingZeros(zeros);
    f.SetMaxLength(digits);
}

TEST_F(Fields, UpDownNumberWrapsOrStops)
{
    CUpDownNumberEdit f;
    Make(f);
    SetRange(f, 0, 59, true, true, 2);
    f.SetValue(59);
    f.SetFocus();
    // Up from the maximum 59 wraps to 0, padded with a leading zero to the 2-digit length as "00".
    // Down from there wraps back to 59.
    Key(f, Qt::Key_Up);
    EXPECT_EQ(f.GetWindowText(), "00");
    Key(f, Qt::Key_Down);
    EXPECT_EQ(f.GetWindowText(), "59");
    // Without wrap, Up at the maximum leaves 59.
    f.SetWrap(0);
    Key(f, Qt::Key_Up);
    EXPECT_EQ(f.GetWindowText(), "59");
    f.SetSel(0, -1);
    // "7" is accepted as a start, but "75" would exceed 59, so the 5 is refused with the range
    // tip.
    QTest::keyClicks(f.GetLineEdit(), "75");
    EXPECT_EQ(f.GetWindowText(), "7");
    EXPECT_EQ(TipText(), "The number must be between 0 and 59");
}

// An emptied field takes back the value it had, never another one (an
// emptied 12-hour field once became 12 and moved an alarm).
TEST_F(Fields, EmptiedUpDownFieldTakesItsValueBackWhenLeft)
{
    // The same check runs with wrap on and off.
    for (bool wrap : {true, false}) {
        CUpDownNumberEdit f;
        Make(f);
        SetRange(f, 1, 12, wrap, false, 2);
        f.SetValue(5);
        f.SetFocus();
        f.SetSel(0, -1);
        Key(f, Qt::Key_Delete);
        other.SetFocus();
        EXPECT_EQ(f.GetWindowText(), "5");
    }
}

TEST_F(Fields, UpDownStepNotifiesOnlyRealChanges)
{
    CUpDownNumberEdit f;
    Make(f);
    SetRange(f, 0, 9, false, false, 1);
    f.SetValue(9);
    f.SetFocus();
    // Messages from setup are cleared, so only the steps below are counted.
    parent.messages.clear();
    // Up at 9 without wrap changes nothing and sends no WM_COMMAND. Down to 8 sends exactly one.
    Key(f, Qt::Key_Up); // stays at 9
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    Key(f, Qt::Key_Down);
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
}

TEST_F(Fields, UpDownTextCyclesAndJumpsByLetter)
{
    CUpDownTextEdit f;
    Make(f);
    f.AddString("AM");
    f.AddString("PM");
    // The list holds AM then PM, and AM is shown first.
    f.ShowCurrent();
    f.SetFocus();
    // Up moves from AM to PM and Down back again.
    Key(f, Qt::Key_Up);
    EXPECT_EQ(f.GetWindowText(), "PM");
    Key(f, Qt::Key_Down);
    EXPECT_EQ(f.GetWindowText(), "AM");
    // A letter key jumps to the entry starting with it. X matches nothing and leaves PM shown.
    Key(f, Qt::Key_P);
    EXPECT_EQ(f.GetWindowText(), "PM");
    Key(f, Qt::Key_X);
    EXPECT_EQ(f.GetWindowText(), "PM");
    Key(f, Qt::Key_A);
    EXPECT_EQ(f.GetWindowText(), "AM");
    // SelectString with "pm" leaves "AM" shown, whereas the P key reached "PM".
    f.SelectString("pm");
    EXPECT_EQ(f.GetWindowText(), "AM");
}

// ---- time selector ------------------------------------------------------------------

class Selector : public Fields {
protected:
    void Build(bool twentyFour)
    {
        // The clock format is set on the host before the selector is created and laid out, so the
        // selector is built in that format.
        host->host.twentyFour = twentyFour;
        bar.Create("bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &parent, 50);
        panel.Create("panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &bar, 51);
        // The selector sits in a panel inside the recording bar, which is where its notifications
        // are counted. It is laid out across 300 pixels.
        sel.Create(&panel);
        sel.Layout(300);
    }
    // Sets each field's text directly, without typing, and picks AM or PM.
    void Enter(const char* h, const char* m, const char* s, const char* t, const char* ampm)
    {
        sel.m_hour.SetWindowText(h);
        sel.m_minute.SetWindowText(m);
        sel.m_second.SetWindowText(s);
        sel.m_tenths.SetWindowText(t);
        sel.m_ampm.SelectString(ampm);
    }
    RecorderWnd bar;
    CWnd panel;
    CTimeSelectorWnd sel;
};

TEST_F(Selector, TwelveHourEntriesReadAsTimesOfDay)
{
    Build(false);
    const struct {
        const char* hour;
        const char* ampm;
        int hour24;
    } table[] = {{"12", "AM", 0}, {"12", "PM", 12}, {"1", "PM", 13}, {"11", "AM", 11}};
    for (const auto& c : table) {
        Enter(c.hour, "30", "00", "7", c.ampm);
        const CTimeOfDay t = sel.GetTime();
        EXPECT_TRUE(t.valid);
        EXPECT_EQ(t.hour, c.hour24) << c.hour << c.ampm;
        EXPECT_EQ(t.minute, 30);
        // Tenths "7" give 700 milliseconds.
        EXPECT_EQ(t.milliseconds, 700);
    }
    // Minute 60 makes the time invalid. Its total is still reported as 300, the share of the
    // tenths "3" alone.
    Enter("1", "60", "00", "3", "AM");
    EXPECT_FALSE(sel.GetTime().valid);
    EXPECT_EQ(sel.GetTime().TotalMilliseconds(), 300);
}

TEST_F(Selector, SwitchingTheClockFormatConvertsTheHour)
{
    Build(false);
    CTimeOfDay t;
    t.hour = 13;
    t.minute = 5;
    // 13:05 shows in the 12-hour fields as hour "1" with PM.
    sel.SetTimeOfDay(nullptr, t);
    EXPECT_EQ(sel.m_hour.GetWindowText(), "1");
    EXPECT_EQ(sel.m_ampm.GetWindowText(), "PM");
    host->host.twentyFour = true;
    // wParam 1 marks a clock-format change, and the hour is converted between "1 PM" and "13" each
    // way.
    sel.SendMessage(WM_FORMAT_CHANGED, 1, 0);
    EXPECT_EQ(sel.m_hour.GetWindowText(), "13");
    EXPECT_EQ(sel.GetTime().hour, 13);
    host->host.twentyFour = false;
    sel.SendMessage(WM_FORMAT_CHANGED, 1, 0);
    EXPECT_EQ(sel.m_hour.GetWindowText(), "1");
    EXPECT_EQ(sel.m_ampm.GetWindowText(), "PM");
    sel.SendMessage(WM_FORMAT_CHANGED, 0, 0); // number format: nothing to do
    EXPECT_EQ(sel.m_hour.GetWindowText(), "1");
}

TEST_F(Selector, LayoutWidths)
{
    Build(true);
    // L is the width of the "Time:" label in the bold label font. The row widths below are L plus
    // fixed field widths.
    const int L = QFontMetrics(g_fontLabelBold.GetQFont()).horizontalAdvance("Time:");
    EXPECT_EQ(sel.GetRowWidth(), L + 116);
    // The row is centred in 300 pixels, and the hour field starts 5 past the label. Example: with
    // L = 30, the row is 146 wide, starts at (300 - 146) / 2 = 77, and the hour field sits at x
    // 112.
    EXPECT_EQ(sel.m_hour.geometry().x(), (300 - (L + 116)) / 2 + L + 5);
    EXPECT_EQ(sel.m_tenths.geometry().width(), 17);
    EXPECT_TRUE(sel.m_ampm.isHidden());
    host->host.twentyFour = false;
    // Switching to 12 hours hides the tenths and shows AM/PM 30 pixels right of the seconds. The
    // row grows to L + 129.
    sel.ApplyFormat(0);
    EXPECT_EQ(sel.GetRowWidth(), L + 129);
    EXPECT_TRUE(sel.m_tenths.isHidden());
    EXPECT_FALSE(sel.m_ampm.isHidden());
    EXPECT_EQ(sel.m_ampm.geometry().x(), sel.m_second.geometry().x() + 30);
}

TEST_F(Selector, LeavingTheFieldsTellsTheBarOnce)
{
    Build(true);
    sel.m_hour.SetFocus();
    // Moving focus between the selector's own fields sends nothing to the bar.
    sel.m_minute.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.Count(WM_APPLY_TIME_ENTRY), 0);
    // Focus leaving the selector entirely sends exactly one apply message.
    other.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.Count(WM_APPLY_TIME_ENTRY), 1);

    CTabOrderList list;
    sel.AppendTabStops(list);
    // The selector adds five tab stops.
    EXPECT_EQ(list.GetCount(), 5);
}

} // namespace

namespace {

TEST_F(Fields, TabOrderSelectsTheTextOfInputFields)
{
    CCustomRichEditCtrl a, b;
    Make(a, CRect(10, 10, 100, 30), 60);
    Make(b, CRect(10, 40, 100, 60), 61);
    a.SetWindowText("first");
    b.SetWindowText("second");
    CTabOrderList list;
    list.SetOwner(&parent);
    list.Add(&a);
    list.Add(&b);
    // Make does not pass WS_TABSTOP, so adding to the list sets it.
    EXPECT_TRUE(a.GetStyle() & WS_TABSTOP);
    a.SetFocus();
    // Moving forward from a returns b, focuses it and selects all of its text.
    EXPECT_EQ(list.MoveFocus(true, true), &b);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    EXPECT_EQ(b.GetLineEdit()->selectedText(), "second");
}

} // namespace

namespace {

// Per-range formats: subscripts and the error mark change what the field
// shows, never its text, undo history, validator or read-only state.
TEST_F(Fields, RangeFormatsShowWithoutTouchingTheText)
{
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 10, 160, 34));
    f.SetWindowText(QStringLiteral("H2O"));
    // Grabs the inner line edit's rendering, so images can be compared before and after each
    // change.
    auto shot = [&f] { return f.GetLineEdit()->grab().toImage(); };
    const QImage plain = shot();
    // Each format is start, length and kind; {1, 1} covers the "2" of "H2O".
    f.SetRangeFormats({{1, 1, CRangeFormat::Subscript}});
    const QImage lowered = shot();
    EXPECT_NE(lowered, plain);
    EXPECT_EQ(f.GetWindowText(), "H2O");
    f.SetRangeFormats({{0, 3, CRangeFormat::ErrorMark}});
    const QImage marked = shot();
    EXPECT_NE(marked, plain);
    EXPECT_NE(marked, lowered);
    // Red shows only with the mark.
    auto hasRed = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(hasRed(marked));
    EXPECT_FALSE(hasRed(lowered));
    // The mark is bold: its strokes cover more of the field.
    auto ink = [](const QImage& img) {
        // The background is sampled 4 pixels from the right edge at mid-height, past the end of
        // the short text. Pixels differing from it inside a 3-pixel inset count as ink.
        const QColor back = img.pixelColor(img.width() - 4, img.height() / 2);
        int count = 0;
        for (int y = 3; y < img.height() - 3; ++y) // inside the border
            for (int x = 3; x < img.width() - 3; ++x)
                count += img.pixelColor(x, y) != back ? 1 : 0;
        return count;
    };
    // Integer arithmetic: if plain has 400 ink pixels, the marked field needs more than 440.
    EXPECT_GT(ink(marked), ink(plain) * 11 / 10);

    // Read-only fields take formats too and stay read-only.
    f.SetReadOnly(TRUE);
    f.SetRangeFormats({{1, 1, CRangeFormat::Subscript}});
    EXPECT_TRUE(f.IsReadOnly());
    f.SetReadOnly(FALSE);

    // Typing drops the formats with the text they belonged to; undo still
    // works, and the formats added no step of their own.
    f.SetRangeFormats({{1, 1, CRangeFormat::Subscript}});
    // The caret is put at the end, so the typed key appends to "H2O".
    f.SetSel(3, 3);
    Type(f, "x");
    EXPECT_EQ(f.GetWindowText(), "H2Ox");
    EXPECT_TRUE(f.GetRangeFormats().empty());
    // Clearing the formats then changes nothing on screen, which shows no subscript was left
    // drawn.
    const QImage typed = shot(); // no subscript left on screen either
    f.SetRangeFormats({});
    EXPECT_EQ(shot(), typed);
    // Ctrl+Z undoes the typed key in one step, so setting formats added no undo step of its own.
    Key(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.GetWindowText(), "H2O");
    // Formats out of range are cut to the text.
    f.SetRangeFormats({{2, 40, CRangeFormat::Subscript}, {-5, 2, CRangeFormat::ErrorMark}});
    EXPECT_EQ(f.GetWindowText(), "H2O");
}

// A bordered field draws as a line edit with the style sheet of a thin black
// border and the kit colours: in its idle colour, another colour pair,
// read-only, and focused with its text selected. Its inner edit takes those
// colours from the field's palette, so that making a field resolves one
// palette, not two.
TEST_F(Fields, BorderedFieldLooksAsItsStyleSheetWould)
{
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 40, 130, 62), 41);
    f.SetWindowText("H2O 12.5");
    // The flash time is changed for the selected case and restored after the loop.
    const int flashTime = QApplication::cursorFlashTime();
    struct Case {
        const char* name;
        int unfocused, focused;
        bool readOnly;
        bool selected; // focused, the text selected
    } cases[] = {{"idle", 1, 2, false, false},
                 {"other colours", 8, 9, false, false},
                 {"read-only", 1, 2, true, false},
                 {"focused and selected", 1, 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.SetReadOnly(c.readOnly ? TRUE : FALSE);
        // Colour indices for the unfocused and focused states of this case.
        f.SetColours(c.unfocused, c.focused, TRUE);
        if (c.selected) {
            // Both fields show a steady caret at the selection's end.
            QApplication::setCursorFlashTime(0);
            f.SetFocus();
            ASSERT_TRUE(TestSupport::WaitFor([&] { return CWnd::GetFocus() == &f; }));
            f.SetSel(2, 6);
        }
        const QImage got = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QLineEdit reference(&parent);
        reference.setGeometry(10, 80, f.GetClientRect().Width(), f.GetClientRect().Height());
        reference.setFont(f.GetLineEdit()->font());
        reference.setTextMargins(f.GetLineEdit()->textMargins());
        reference.setText(f.GetWindowText());
        // Read-only shows index 6 whatever the pair; otherwise the focused index applies only in
        // the selected case. Text colour is index 5.
        const int shown = c.readOnly ? 6 : (c.selected ? c.focused : c.unfocused);
        reference.setStyleSheet(
            QStringLiteral("QLineEdit { background-color: %1; color: %2; selection-background-color: %3; "
                           "selection-color: %4; border: 1px solid black; }")
                .arg(KitQColor(shown).name(), KitQColor(5).name(),
                     c.selected ? QStringLiteral("#3070d0") : KitQColor(shown).name(),
                     c.selected ? QStringLiteral("white") : KitQColor(5).name()));
        reference.show();
        if (c.selected) {
            reference.setFocus();
            ASSERT_TRUE(TestSupport::WaitFor([&] { return reference.hasFocus(); }));
            // setSelection takes a start and a length: (2, 4) matches the field's SetSel(2, 6),
            // start 2 to end 6.
            reference.setSelection(2, 4);
        } else {
            // The caret is placed where the field's caret is, so both images draw it in the same
            // spot.
            reference.setCursorPosition(f.GetLineEdit()->cursorPosition());
        }
        const QImage want = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The field and the reference must render identically, pixel for pixel.
        ASSERT_EQ(got.size(), want.size());
        int differing = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                differing += got.pixel(x, y) != want.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        // The top-left corner pixel is the black border.
        EXPECT_EQ(got.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_TRUE(f.GetLineEdit()->styleSheet().isEmpty());
        EXPECT_FALSE(f.GetLineEdit()->testAttribute(Qt::WA_SetPalette));
    }
    QApplication::setCursorFlashTime(flashTime);
}

// Format events (input method events) that reach a line edit.
class FormatEvents : public QObject {
public:
    // The filter is installed at construction. It counts input method events and never consumes
    // them, since it defers to the base filter.
    explicit FormatEvents(QLineEdit* edit) { edit->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        count += e->type() == QEvent::InputMethod ? 1 : 0;
        return QObject::eventFilter(o, e);
    }
    int count = 0;
};

// A field shown a new text with its formats lays it out once, one left as it
// is not at all, and it looks as a field given the same afresh.
TEST_F(Fields, TextWithFormatsIsAppliedOnceAndOnlyWhenItChanges)
{
    constexpr auto Sub = CRangeFormat::Subscript;
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 10, 160, 34), 41);
    f.SetReadOnly(TRUE);
    FormatEvents events(f.GetLineEdit());
    struct Step {
        const char* text;
        std::vector<CRangeFormat> formats;
        int events;
    } const steps[] = {
        {"C6H12O6", {{1, 1, Sub}, {3, 2, Sub}, {6, 1, Sub}}, 1},
        {"C6H12O6", {{1, 1, Sub}, {3, 2, Sub}, {6, 1, Sub}}, 0}, // nothing changed
        {"CH2O", {{2, 1, Sub}}, 1},                              // set once, not cleared first
        {"CH3O", {{2, 1, Sub}}, 0},                              // the line edit keeps them
        {"CH3", {{2, 4, Sub}}, 0},                               // the same once cut to the text
        {"CHO", {}, 1},
        {"COH", {}, 0},
        {"CO2", {{0, 3, CRangeFormat::ErrorMark}}, 1},
        {"C6H12O6", {{1, 1, Sub}, {3, 2, Sub}, {6, 1, Sub}}, 1},
        {"C6H12O", {{1, 1, Sub}, {3, 2, Sub}}, 0},              // the last one lies past the end
        {"C6H12O7", {{1, 1, Sub}, {3, 2, Sub}, {6, 1, Sub}}, 0}, // and is still held
        {"C6H12OC", {{1, 1, Sub}, {3, 2, Sub}}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // The count is reset before each step, so it holds only that step's events.
        events.count = 0;
        f.SetTextWithFormats(QString::fromLatin1(step.text), step.formats);
        EXPECT_EQ(events.count, step.events);
        EXPECT_EQ(f.GetWindowText(), QString::fromLatin1(step.text));
        EXPECT_TRUE(f.IsReadOnly());
        // A fresh read-only field given the same text and formats is the picture the reused field
        // must match.
        CCustomRichEditCtrl fresh;
        Make(fresh, CRect(10, 40, 160, 64), 42);
        fresh.SetReadOnly(TRUE);
        fresh.SetWindowText(QString::fromLatin1(step.text));
        fresh.SetRangeFormats(step.formats);
        EXPECT_EQ(f.GetLineEdit()->grab().toImage(), fresh.GetLineEdit()->grab().toImage());
    }
}

// The subscripts of a formula: the digits that follow anything but a digit.
std::vector<CRangeFormat> Subscripts(const QString& formula)
{
    std::vector<CRangeFormat> out;
    // Starts at index 1, so a leading digit is never a subscript. Example: "C6H12O6" gives {1, 1},
    // {3, 2} and {6, 1}.
    for (int i = 1; i < formula.size(); ++i) {
        if (!formula[i].isDigit())
            continue;
        if (formula[i - 1].isDigit())
            ++out.back().length;
        else
            out.push_back({i, 1, CRangeFormat::Subscript});
    }
    return out;
}

// A field typed into, given the formats of its new text after every key as
// a calculator does, looks as a field given the same text and formats
// afresh: no format left from an earlier text shows, none set is missing.
TEST_F(Fields, TypedTextShowsTheFormatsSetForIt)
{
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 10, 160, 34), 41);
    f.SetFocus();
    // '<' is a Backspace.
    for (QChar k : QStringLiteral("C6H12O6<7<C<<<<<2O<<7<C4")) {
        // End first each time, so every key acts at the end of the text.
        Key(f, Qt::Key_End);
        if (k == QLatin1Char('<'))
            Key(f, Qt::Key_Backspace);
        else
            QTest::keyClicks(f.GetLineEdit(), QString(k));
        const QString text = f.GetWindowText();
        SCOPED_TRACE(text.toStdString());
        // Formats are recomputed from the current text after each key.
        f.SetRangeFormats(Subscripts(text));
        other.SetFocus(); // no caret in the picture
        CCustomRichEditCtrl fresh;
        Make(fresh, CRect(10, 40, 160, 64), 42);
        fresh.SetFocus(); // framed as the field typed into
        other.SetFocus();
        fresh.SetWindowText(text);
        fresh.SetRangeFormats(Subscripts(text));
        EXPECT_EQ(f.GetLineEdit()->grab().toImage(), fresh.GetLineEdit()->grab().toImage());
        // Focus returns to the typed field for the next key.
        f.SetFocus();
    }
    EXPECT_EQ(f.GetWindowText(), QStringLiteral("C6C4"));
}

// An input method's composition lays the text out with formats of its own;
// the field's show again when they are set after it.
TEST_F(Fields, RangeFormatsShowAgainAfterAComposition)
{
    CCustomRichEditCtrl f;
    Make(f, CRect(10, 10, 160, 34));
    // Focused once and left, as in the typed-field test, before the formats are set.
    f.SetFocus();
    other.SetFocus();
    f.SetWindowText(QStringLiteral("H2O"));
    f.SetRangeFormats({{1, 1, CRangeFormat::Subscript}});
    const QImage lowered = f.GetLineEdit()->grab().toImage();
    f.SetFocus();
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // A composition of "x" carrying its own underline format, followed by an empty event that
    // cancels it.
    QInputMethodEvent compose(QStringLiteral("x"),
                              {QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 1, underline)});
    QCoreApplication::sendEvent(f.GetLineEdit(), &compose);
    QInputMethodEvent cancel(QString(), {});
    QCoreApplication::sendEvent(f.GetLineEdit(), &cancel);
    other.SetFocus();
    // Setting the same formats after the composition restores the subscript picture taken before
    // it.
    f.SetRangeFormats({{1, 1, CRangeFormat::Subscript}});
    EXPECT_EQ(f.GetWindowText(), "H2O");
    EXPECT_EQ(f.GetLineEdit()->grab().toImage(), lowered);
}

} // namespace

// A field laid out while its window is hidden (a tool window read with its
// sheet) keeps its black ring when the window is shown.
TEST_F(Fields, FieldResizedWhileItsWindowIsHiddenKeepsItsRing)
{
    CWnd hidden;
    // Created without WS_VISIBLE, so the field's window is hidden while the field is resized.
    ASSERT_TRUE(hidden.Create(QString(), WS_CHILD, CRect(10, 100, 250, 140), &parent, 77));
    CCustomRichEditCtrl f;
    ASSERT_TRUE(f.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(4, 4, 60, 24), &hidden, 78));
    f.SetWindowText("Title");
    // The field is resized to 180 by 20 while its window is still hidden.
    f.SetWindowPos(nullptr, 10, 8, 180, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    hidden.ShowWindow(SW_SHOW);
    // The check waits until the shown window makes the field visible.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return f.isVisible(); }));
    // The inner edit sits 1 pixel inside the field on every side, leaving the ring free.
    EXPECT_EQ(f.GetLineEdit()->geometry(), f.rect().adjusted(1, 1, -1, -1));
    const QImage got = f.grab().toImage();
    ASSERT_EQ(got.size(), QSize(180, 20));
    // The midpoints of the left, right, top and bottom edges must all be black.
    for (const QPoint at : {QPoint(0, 10), QPoint(179, 10), QPoint(90, 0), QPoint(90, 19)})
        EXPECT_EQ(got.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
}
