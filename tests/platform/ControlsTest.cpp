// Platform controls: which changes notify the parent and which stay silent.
#include "platform/system/PlatformControls.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

#include "CaretPicture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// One notification as the parent receives it, compared as a whole so that tests can expect exact
// sequences.
struct Note {
    int id;
    UINT code;
    bool operator==(const Note&) const = default;
};

// A parent that records the notifications of its children.
class CParentWnd : public CWnd {
public:
    std::vector<Note> notes;
    // The scroll code and the position passed with it, in the order the parent received them.
    std::vector<std::pair<UINT, int>> scrolls; // code, pos
    // When set, the parent answers SB_LINEDOWN by moving this bar one step itself, as an owner
    // that scrolls would.
    CScrollBar* moveBarOnLineDown = nullptr;

    int Count(UINT code) const
    {
        return static_cast<int>(std::count_if(notes.begin(), notes.end(), [&](const Note& n) { return n.code == code; }));
    }

protected:
    // The command word carries the child's id in its low half and the notification code in its
    // high half.
    BOOL OnCommand(WPARAM w, LPARAM) override
    {
        notes.push_back({LOWORD(w), HIWORD(w)});
        return TRUE;
    }
    void OnVScroll(UINT code, UINT pos, CWnd*) override
    {
        scrolls.emplace_back(code, static_cast<int>(pos));
        if (code == SB_LINEDOWN && moveBarOnLineDown) moveBarOnLineDown->SetScrollPos(moveBarOnLineDown->GetScrollPos() + 1);
    }
};

// An edit that swallows digits in its character handler, as a field with its own rules does.
class CNoDigitsEdit : public CEdit {
protected:
    // Returning without calling the base handler drops the character, so it never reaches the
    // text.
    void OnChar(UINT c, UINT repeat, UINT flags) override
    {
        if (c >= '0' && c <= '9') return;
        CEdit::OnChar(c, repeat, flags);
    }
};

// EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros can only be used in functions
// that return void.
std::unique_ptr<CParentWnd> MakeParent()
{
    auto p = std::make_unique<CParentWnd>();
    EXPECT_TRUE(p->CreateEx(0, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr));
    return p;
}

} // namespace

TEST(Edit, ProgrammaticAndTypedChangesNotify)
{
    auto parent = MakeParent();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 100, 25), parent.get(), 1000));
    // Text set by the program notifies just as typing does, with one EN_CHANGE.
    edit.SetWindowText("abc");
    EXPECT_EQ(parent->notes, (std::vector<Note>{{1000, EN_CHANGE}}));
    EXPECT_EQ(edit.GetWindowText(), "abc");

    edit.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    EXPECT_EQ(parent->Count(EN_SETFOCUS), 1);
    edit.SetSel(0, -1);
    QTest::keyClicks(edit.LineEdit(), "xy");
    EXPECT_EQ(edit.GetWindowText(), "xy");
    // Three changes in all: one from SetWindowText, one for "x" replacing the selected "abc", one
    // for "y".
    EXPECT_EQ(parent->Count(EN_CHANGE), 3);

    edit.SetSel(1, 2);
    edit.ReplaceSel("Z");
    EXPECT_EQ(edit.GetWindowText(), "xZ");
    int s = -1, e = -1;
    edit.GetSel(s, e);
    // After ReplaceSel the caret stands at the end of the inserted text: "Z" replaces index 1 and
    // leaves the caret at 2.
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);
}

TEST(Edit, CharHandlersVetTypedText)
{
    auto parent = MakeParent();
    CNoDigitsEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 25), parent.get(), 7));
    edit.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    QTest::keyClicks(edit.LineEdit(), "a1bc");
    EXPECT_EQ(edit.GetWindowText(), "abc"); // '1' swallowed by OnChar

    // Backspace still deletes; a character sent by the program is typed the same way.
    QTest::keyClick(edit.LineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(edit.GetWindowText(), "ab");
    // A WM_CHAR sent by the program passes through OnChar too, so 'q' is typed and '5' is dropped.
    edit.SendMessage(WM_CHAR, 'q');
    edit.SendMessage(WM_CHAR, '5');
    EXPECT_EQ(edit.GetWindowText(), "abq");
}

// A shortcut of the window fires once for a key typed into an edit that the
// edit does not take, and never for one it takes (typed instead), whether
// the key comes from the system or is sent by the program.
TEST(Edit, WindowShortcutsSeeKeysTypedIntoAnEditOnce)
{
    auto parent = MakeParent();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 25), parent.get(), 9));
    int refreshes = 0, queries = 0;
    QShortcut refresh(QKeySequence(Qt::Key_F5), parent.get());
    QShortcut query(QKeySequence(Qt::Key_Q), parent.get());
    QObject::connect(&refresh, &QShortcut::activated, [&] { ++refreshes; });
    QObject::connect(&query, &QShortcut::activated, [&] { ++queries; });
    edit.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    ASSERT_EQ(QApplication::focusWidget(), edit.LineEdit());

    // The edit does not take F5, so the window's shortcut fires. It does take Q, which is typed as
    // "q" and does not fire the Q shortcut.
    QTest::keyClick(edit.LineEdit(), Qt::Key_F5);
    QTest::keyClick(edit.LineEdit(), Qt::Key_Q);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(edit.GetWindowText(), "q");

    // The same two keys again, sent straight to the line edit as press and release events: F5
    // fires once more and Q types a second "q".
    for (const auto& [key, text] : {std::pair{Qt::Key_F5, QString()}, std::pair{Qt::Key_Q, QStringLiteral("q")}}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit.LineEdit(), &down);
        QCoreApplication::sendEvent(edit.LineEdit(), &up);
    }
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(edit.GetWindowText(), "qq");
}

// Two edits, 1 and 2, in an active window.
class TwoEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 100, 25), parent.get(), 1));
        ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(5, 35, 100, 55), parent.get(), 2));
        parent->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    }
    // Members are built in declaration order, so the parent exists before SetUp creates the edits
    // in it, and the edits are destroyed before it.
    std::unique_ptr<CParentWnd> parent = MakeParent();
    CEdit a, b;
};

TEST_F(TwoEdits, FocusLossNotifiesTheParent)
{
    EXPECT_TRUE(parent->notes.empty()) << "activating a window must not focus a control by itself";
    a.SetFocus();
    // Only what moving the focus from a to b sends is recorded.
    parent->notes.clear();
    b.SetFocus();
    EXPECT_EQ(parent->notes, (std::vector<Note>{{1, EN_KILLFOCUS}, {2, EN_SETFOCUS}}));
    EXPECT_EQ(CWnd::GetFocus(), &b);
}

// An edit shows its caret only with the focus: text selected in an edit the
// focus has left stays selected and shows no caret until the edit has the
// focus again.
TEST_F(TwoEdits, CaretOnlyWithTheFocus)
{
    // The selection drawn as plain text, so that a caret (drawn inverting
    // what lies under it) shows black wherever it stands.
    QPalette plain = b.LineEdit()->palette();
    // Highlight set to the base colour and highlighted text to the text colour makes selected text
    // look unselected, so ShowsCaret is not fooled by the selection.
    plain.setColor(QPalette::Highlight, plain.color(QPalette::Base));
    plain.setColor(QPalette::HighlightedText, plain.color(QPalette::Text));
    b.LineEdit()->setPalette(plain);
    b.SetWindowText("12");
    b.SetFocus();
    EXPECT_TRUE(TestSupport::ShowsCaret(*b.LineEdit(), b.LineEdit()->grab().toImage()));
    a.SetFocus();
    EXPECT_FALSE(TestSupport::ShowsCaret(*b.LineEdit(), b.LineEdit()->grab().toImage()));
    // Selecting all in b while a has the focus must not bring back b's caret.
    b.SetSel(0, -1);
    int start = -1, end = -1;
    b.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    EXPECT_FALSE(TestSupport::ShowsCaret(*b.LineEdit(), b.LineEdit()->grab().toImage()));
    b.SetFocus();
    EXPECT_TRUE(TestSupport::ShowsCaret(*b.LineEdit(), b.LineEdit()->grab().toImage()));
}

TEST(ComboBox, OnlyUserSelectionNotifies)
{
    auto parent = MakeParent();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(5, 5, 150, 120), parent.get(), 1027));
    // Here 115 is the height of the rectangle passed in, which sizes the dropped list and not the
    // closed field.
    EXPECT_LT(combo.GetWindowRect().Height(), 115); // the given height is the dropped list's
    EXPECT_EQ(combo.AddString("seconds"), 0);
    EXPECT_EQ(combo.AddString("minutes"), 1);
    // Inserting at 0 shifts the others, giving hours, seconds, minutes, and the item data below is
    // set in that order: 3600, 1, 60.
    EXPECT_EQ(combo.InsertString(0, "hours"), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR); // adding never selects
    combo.SetItemData(0, 3600);
    combo.SetItemData(1, 1);
    combo.SetItemData(2, 60);
    EXPECT_EQ(combo.GetItemData(2), 60u);
    // Item 9 does not exist, so the call returns CB_ERR.
    EXPECT_EQ(combo.GetItemData(9), static_cast<DWORD_PTR>(CB_ERR));

    EXPECT_EQ(combo.SetCurSel(1), 1);
    // FindString matches a prefix without regard to case, so "MIN" finds "minutes" at 2.
    EXPECT_EQ(combo.SetCurSel(combo.FindString(-1, "MIN")), 2);
    EXPECT_EQ(combo.GetLBText(combo.GetCurSel()), "minutes");
    EXPECT_EQ(parent->Count(CBN_SELCHANGE), 0);

    combo.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    // Up from "minutes" (2) moves the selection to "seconds" (1), and because the user moved it,
    // one CBN_SELCHANGE follows.
    QTest::keyClick(combo.Combo(), Qt::Key_Up);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(parent->Count(CBN_SELCHANGE), 1);

    EXPECT_EQ(combo.FindStringExact(-1, "SECONDS"), 1);
    // The search starts after item 1, finds no match at 2 and wraps round to "hours" at 0.
    EXPECT_EQ(combo.FindString(1, "h"), 0); // wraps past the end
    EXPECT_EQ(combo.FindString(-1, "x"), CB_ERR);
    EXPECT_EQ(parent->Count(CBN_SELCHANGE), 1);

    // Code working on the widget itself moves the selection: not the user's choice.
    combo.Combo()->insertItem(0, "days");
    combo.Combo()->setCurrentIndex(3);
    // After the clear and the two additions, the combo holds "weeks" and "months" with "weeks"
    // selected, so Down below moves to 1.
    combo.Combo()->clear();
    combo.Combo()->addItem("weeks");
    combo.Combo()->addItem("months");
    EXPECT_EQ(parent->Count(CBN_SELCHANGE), 1);
    QTest::keyClick(combo.Combo(), Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(parent->Count(CBN_SELCHANGE), 2);
}

TEST(ComboBox, SortedKindInsertsInOrder)
{
    auto parent = MakeParent();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(5, 5, 150, 120), parent.get(), 1));
    for (const char* s : {"Nitrogen", "carbon", "Argon", "oxygen"}) combo.AddString(s);
    std::vector<QString> order;
    for (int i = 0; i < combo.GetCount(); ++i) order.push_back(combo.GetLBText(i));
    // With CBS_SORT, order ignores case: "carbon" falls between "Argon" and "Nitrogen".
    EXPECT_EQ(order, (std::vector<QString>{"Argon", "carbon", "Nitrogen", "oxygen"}));
}

TEST(ScrollBar, SendsCodesAndMovesOnlyWhenTheOwnerSetsThePosition)
{
    auto parent = MakeParent();
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(280, 0, 296, 200), parent.get(), 1));
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    // With 0 to 99 and a page of 10, the limit is 99 - 10 + 1 = 90, so 200 comes out as 90.
    si.nPos = 200; // clamped to the limit
    bar.SetScrollInfo(&si);
    EXPECT_EQ(bar.GetScrollLimit(), 90);
    EXPECT_EQ(bar.GetScrollPos(), 90);
    bar.SetScrollPos(5);

    // The step is reported to the parent as SB_LINEDOWN, but the bar stays at 5 because no one set
    // a new position.
    bar.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(parent->scrolls.size(), 1u);
    EXPECT_EQ(parent->scrolls[0].first, SB_LINEDOWN);
    EXPECT_EQ(bar.GetScrollPos(), 5); // nobody moved it
    EXPECT_EQ(bar.Bar()->value(), 5);

    parent->moveBarOnLineDown = &bar;
    // This time the parent's OnVScroll sets position 6, and both the stored position and the
    // widget's value follow it.
    bar.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.GetScrollPos(), 6);
    EXPECT_EQ(bar.Bar()->value(), 6);

    bar.Bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(parent->scrolls.back().first, SB_PAGEUP);

    // Dragging the thumb reports track positions.
    bar.Bar()->setSliderDown(true);
    // Dragging reports SB_THUMBTRACK with the track position 40 while the scroll position stays at
    // 6.
    bar.Bar()->setSliderPosition(40);
    EXPECT_EQ(parent->scrolls.back(), std::make_pair(UINT(SB_THUMBTRACK), 40));
    EXPECT_EQ(bar.GetScrollPos(), 6);
}

TEST(Button, AutomaticRadioButtonsClearOnlyTheirGroup)
{
    auto parent = MakeParent();
    CButton a1, a2, b1, b2;
    // WS_GROUP starts a new group, so a1 and a2 form one group and b1 and b2 another.
    ASSERT_TRUE(a1.Create("&One", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 0, 80, 20), parent.get(), 11));
    ASSERT_TRUE(a2.Create("Two", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 20, 80, 40), parent.get(), 12));
    ASSERT_TRUE(b1.Create("Three", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 40, 80, 60), parent.get(), 13));
    ASSERT_TRUE(b2.Create("Four", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 60, 80, 80), parent.get(), 14));
    a1.SetCheck(BST_CHECKED);
    b1.SetCheck(BST_CHECKED);
    EXPECT_TRUE(parent->notes.empty()); // SetCheck is silent

    // Clicking a2 unchecks a1 within the same group and sends one BN_CLICKED, while b1 in the
    // other group stays checked.
    a2.Click();
    EXPECT_EQ(a1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(a2.GetCheck(), BST_CHECKED);
    EXPECT_EQ(b1.GetCheck(), BST_CHECKED); // the other group is left alone
    a2.Click();                            // clicking the ticked one keeps it ticked
    EXPECT_EQ(a2.GetCheck(), BST_CHECKED);
    EXPECT_EQ(parent->notes, (std::vector<Note>{{12, BN_CLICKED}, {12, BN_CLICKED}}));

    CButton check;
    ASSERT_TRUE(check.Create("Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(100, 0, 180, 20), parent.get(), 20));
    check.Click();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    CButton manual;
    ASSERT_TRUE(manual.Create("Manual", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(100, 20, 180, 40), parent.get(), 21));
    // A plain check box sends BN_CLICKED but keeps its state until the owner sets it.
    manual.Click(); // the plain kind leaves its state to the owner
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED);
    // Four clicks in all: two on a2, one on the auto box and one on the plain box.
    EXPECT_EQ(parent->Count(BN_CLICKED), 4);
}

TEST(ComboBox, DroppingTheListNotifiesOpenAndClose)
{
    auto parent = MakeParent();
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 5, 150, 120), parent.get(), 9));
    combo.AddString("a");
    combo.AddString("b");
    combo.SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.get()));
    // The notes are cleared after focusing, so only the drop-down and close-up are compared.
    parent->notes.clear();
    combo.Combo()->showPopup();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.Combo()->hidePopup();
    EXPECT_FALSE(combo.GetDroppedState());
    EXPECT_EQ(parent->notes, (std::vector<Note>{{9, CBN_DROPDOWN}, {9, CBN_CLOSEUP}}));
}
