/*
 * Drives buttons, check boxes, radio buttons, a link, a tool tip and combo boxes with QTest mouse
 * and key input. Each test checks the control's state, the messages its recording parent receives,
 * or the pixels it paints. gtest builds a fresh fixture for every test, so each test gets a new
 * shown top-level ToolRecorderWnd whose message list and activation count start empty. Controls
 * are created as children of that window, so their WM_COMMAND and WM_USER-range notifications land
 * in its list. Painting checks compare grab() images with each other or with kit colours.
 */
#include "ControlTestUtil.h"

#include "controls/ComboBoxes.h"
#include "controls/CustomButton.h"
#include "controls/KestrumLink.h"
#include "controls/StandardButton.h"
#include "platform/drawing/Gdi.h"
#include "platform/system/UiServices.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Buttons : public ::testing::Test {
protected:
    // ShowTopLevel creates, shows and activates the window, initialising the kit's fonts and
    // brushes the first time it runs.
    void SetUp() override { ShowTopLevel(parent); }
    // Parent of every control here; it records WM_COMMAND and every message from WM_USER up, and
    // counts tool activations.
    ToolRecorderWnd parent;
};

// Creates a shown image button with an empty caption at 10,10, 50x20, drawn from the given strip
// row. The caller owns the returned pointer, which the tests hold in unique_ptr.
CCustomButton* MakeButton(CWnd* parent, int row, UINT id = 77)
{
    auto* b = new CCustomButton;
    b->Create(QString(), parent, id, row);
    b->MoveWindow(10, 10, 50, 20);
    b->ShowWindow(SW_SHOW);
    return b;
}

TEST_F(Buttons, PressMoveOffReleaseSendsNothingMovingBackSendsOne)
{
    std::unique_ptr<CCustomButton> b(MakeButton(&parent, 0));
    QTest::mousePress(b.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->GetState(), CCustomButton::Pressed);
    // Dragging off the button while it is still held drops it back to Normal.
    QTest::mouseMove(b.get(), QPoint(200, 100));
    EXPECT_EQ(b->GetState(), CCustomButton::Normal);
    // Releasing outside the button sends no command.
    QTest::mouseRelease(b.get(), Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);

    QTest::mousePress(b.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(b.get(), QPoint(200, 100));
    // Coming back inside while still held restores Pressed, so the release there clicks.
    QTest::mouseMove(b.get(), QPoint(20, 8));
    EXPECT_EQ(b->GetState(), CCustomButton::Pressed);
    QTest::mouseRelease(b.get(), Qt::LeftButton, {}, QPoint(20, 8));
    ASSERT_EQ(parent.Count(WM_COMMAND), 1);
    const auto m = parent.Of(WM_COMMAND)[0];
    EXPECT_EQ(LOWORD(m.wParam), 77);
    // The command carries the button's id, 77 by default, in the low word of wParam and its window
    // handle in lParam.
    EXPECT_EQ(LParamToHandle(m.lParam), b->GetSafeHwnd());
    EXPECT_EQ(parent.activations, 2); // every press activates the tool window
}

// A caption shows right of the picture where the button has room for it; a
// button as narrow as its picture shows the picture alone, as one without a
// caption does.
TEST_F(Buttons, CaptionShowsRightOfThePictureWhereThereIsRoom)
{
    struct Case {
        int width;
        bool captionShown;
    };
    // The plain 23-pixel button gives the reference picture. At width 120 the captioned button
    // must also show ink right of it; at width 23 only the picture is compared.
    for (const Case c : {Case{120, true}, Case{23, false}}) {
        SCOPED_TRACE(c.width);
        std::unique_ptr<CCustomButton> captioned(MakeButton(&parent, 5));
        captioned->SetWindowText(QStringLiteral("Expand (Ctrl+E)"));
        captioned->MoveWindow(10, 10, c.width, 20);
        std::unique_ptr<CCustomButton> plain(MakeButton(&parent, 5, 78));
        plain->MoveWindow(10, 40, 23, 20);
        const QImage shown = captioned->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Both images are converted to RGB32 so the comparison is not thrown off by differing
        // pixel formats.
        EXPECT_TRUE(shown.copy(0, 0, 23, 20) == picture) << "the picture at the left";
        if (!c.captionShown)
            continue;
        // Glyphs right of the picture and its gap, on the colour of the top row there.
        const int background = qGray(shown.pixel(23 + 6, 0));
        // Counts pixels whose grey level differs from that background by more than 40; more than
        // 40 such pixels counts as drawn text.
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 23 + 6; x < shown.width(); ++x)
                ink += std::abs(qGray(shown.pixel(x, y)) - background) > 40 ? 1 : 0;
        EXPECT_GT(ink, 40);
    }
}

TEST_F(Buttons, CellsFollowStateAndDisabledIgnoresTheMouse)
{
    std::unique_ptr<CCustomButton> arrow(MakeButton(&parent, 3));
    QTest::mouseMove(arrow.get(), QPoint(5, 5));
    EXPECT_EQ(arrow->GetState(), CCustomButton::Hover);
    EXPECT_EQ(arrow->CurrentCell(), 13);

    // Row 19 is expected to show the same cell, 73, for each state value from 1 through 4, whereas
    // row 3 is only checked hovered.
    std::unique_ptr<CCustomButton> circled(MakeButton(&parent, 19));
    for (int s = 1; s <= 4; ++s) {
        circled->SetState(s);
        EXPECT_EQ(circled->CurrentCell(), 73);
    }

    // Once Disabled, moving over and clicking leave the state unchanged and send no command.
    circled->SetState(CCustomButton::Disabled);
    QTest::mouseMove(circled.get(), QPoint(5, 5));
    QTest::mouseClick(circled.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(circled->GetState(), CCustomButton::Disabled);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    EXPECT_EQ(parent.activations, 1); // the press still activates the tool window
}

TEST_F(Buttons, RadioGroupClearsOnlyItsOwnGroup)
{
    // a, b and c form one group started by a; d and e form a second group started by d.
    CCustomRadioButton a, b, c, d, e;
    a.Create("a", &parent, 1, RadioGroup::Starts);
    b.Create("b", &parent, 2, RadioGroup::Continues);
    c.Create("c", &parent, 3, RadioGroup::Continues);
    d.Create("d", &parent, 4, RadioGroup::Starts);
    e.Create("e", &parent, 5, RadioGroup::Continues);
    a.SetCheck(1);
    d.SetCheck(1);
    // Ticking c clears a, in its own group, but leaves d in the other group ticked.
    c.SetCheck(1);
    EXPECT_FALSE(a.GetCheck());
    EXPECT_FALSE(b.GetCheck());
    EXPECT_TRUE(c.GetCheck());
    EXPECT_TRUE(d.GetCheck());
    // Ticked and unticked radio buttons are drawn from different image rows, 22 and 8.
    EXPECT_EQ(c.GetImageRow(), 22);
    EXPECT_EQ(a.GetImageRow(), 8);
    // Ticking e clears d but not c, which is in the first group.
    e.SetCheck(1);
    EXPECT_FALSE(d.GetCheck());
    EXPECT_TRUE(c.GetCheck());
    // Clicking a ticked radio button does nothing; an unticked one ticks and notifies.
    parent.messages.clear();
    c.Click(TRUE);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    // b shares c's group, so ticking it clears c.
    b.Click(TRUE);
    EXPECT_TRUE(b.GetCheck());
    EXPECT_FALSE(c.GetCheck());
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
}

TEST_F(Buttons, StandardButtonClicksOnKeyReleaseAndDrawsChosenBorders)
{
    CStandardButton b;
    // WS_TABSTOP and the focus let the key presses below reach the button.
    b.Create("Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 84, 30), &parent, 9);
    b.SetFocus();
    QTest::keyPress(&b, Qt::Key_Space);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0); // only the release clicks
    QTest::keyRelease(&b, Qt::Key_Space);
    // keyClick sends a press and a release, so Return clicks once, giving two commands counting
    // the Space release.
    QTest::keyClick(&b, Qt::Key_Return);
    EXPECT_EQ(parent.Count(WM_COMMAND), 2);

    // Focus moves to the parent before the grab, so the pixels come from the unfocused look.
    b.SetBorders();
    parent.SetFocus();
    const QImage img = b.grab().toImage();
    const QColor border = KitQColor(69);
    const QColor back = KitQColor(64);
    // The button is 74x20 from CRect(10,10,84,30), so columns 0 and 73 are its left and right
    // edges and rows 0 and 19 its top and bottom.
    EXPECT_EQ(img.pixelColor(0, 10), border);
    EXPECT_EQ(img.pixelColor(73, 10), border);
    EXPECT_EQ(img.pixelColor(30, 0), border);
    EXPECT_EQ(img.pixelColor(30, 19), back); // no bottom line
}

// A button's caption drawn again from kept glyphs shows the pixels of its
// first painting, centred in even and odd widths and heights, enabled or not;
// a caption wider than the button is clipped as before.
TEST_F(Buttons, StandardButtonCaptionRepaintsWithTheSamePixels)
{
    struct Case {
        const char* text;
        int width, height;
        bool enabled;
    };
    // Widths 90 and 91 and heights 24 and 25 cover even and odd centring; one case is disabled;
    // the last caption is far wider than its 60 pixels, so it is clipped.
    for (const Case& c : {Case{"Copy Data 1", 90, 25, true}, Case{"Save Data 2", 91, 24, true},
                          Case{"Breakdown 3", 120, 20, false}, Case{"Elements 4", 75, 23, true},
                          Case{"Export 5", 100, 22, true}, Case{"A caption wider than its button 6", 60, 21, true}}) {
        SCOPED_TRACE(c.text);
        CStandardButton b;
        // Right and bottom are 10 plus the width and height, so the client area is exactly width
        // by height.
        b.Create(QString::fromLatin1(c.text), WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + c.width, 10 + c.height),
                 &parent, 9);
        b.EnableWindow(c.enabled ? TRUE : FALSE);
        // The first grab is the reference; two further grabs must equal it exactly.
        const QImage first = b.grab().toImage();
        for (int again = 0; again < 2; ++again)
            EXPECT_TRUE(b.grab().toImage() == first) << "painting " << again + 2;
    }
}

// A check box's label drawn again from kept glyphs shows the pixels of its
// first painting, left aligned or centred, ticked or not, enabled or not; a
// label cut to the box's width (with an ellipsis) too.
TEST_F(Buttons, CheckBoxLabelRepaintsWithTheSamePixels)
{
    struct Case {
        const char* text;
        int width; // -1: the label's own
        unsigned format;
        bool ticked, enabled, cut;
    };
    for (const Case& c : {Case{"Fixed # of decimals: 1", -1, 0, true, true, false},
                          Case{"Loop 2", 90, DT_CENTER, false, true, false},
                          Case{"Repeat every day 3", -1, 0, false, false, false},
                          Case{"A label wider than its box 4", 80, 0, true, true, true}}) {
        SCOPED_TRACE(c.text);
        CStandardCheckBox box;
        // The 10x10 rectangle is only a start; SizeToText then resizes the box to its label under
        // the case's format.
        box.Create(QString::fromLatin1(c.text), WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &parent, 998);
        box.SizeToText(-1, nullptr, c.format);
        // Only the centred case and the cut case are then forced to 90 or 80 pixels wide, keeping
        // the height SizeToText chose.
        if (c.width > 0)
            box.SetWindowPos(nullptr, 0, 0, c.width, box.GetClientRect().Height(), SWP_NOMOVE | SWP_NOZORDER);
        box.SetCheck(c.ticked ? 1 : 0);
        box.EnableWindow(c.enabled ? TRUE : FALSE);
        const QImage first = box.grab().toImage();
        for (int again = 0; again < 2; ++again)
            EXPECT_TRUE(box.grab().toImage() == first) << "painting " << again + 2;
        if (c.cut) {
            // Cut with an ellipsis, not clipped: the box sized to its whole
            // label shows other pixels where the cut label stands.
            CStandardCheckBox whole;
            // A second box below with the whole label, sized to it, gives the uncut pixels to
            // compare against.
            whole.Create(QString::fromLatin1(c.text), WS_CHILD | WS_VISIBLE, CRect(10, 40, 20, 50), &parent, 999);
            whole.SizeToText(-1, nullptr, c.format);
            whole.SetCheck(c.ticked ? 1 : 0);
            // The comparison only means something if the whole label is wider than the 80 pixels
            // the cut box has.
            ASSERT_GT(whole.GetClientRect().Width(), c.width);
            // The compared area is the cut box's picture with m_nLeftMargin columns taken off its
            // right edge.
            const QRect label = first.rect().adjusted(0, 0, -box.m_nLeftMargin, 0);
            EXPECT_FALSE(whole.grab().toImage().copy(label) == first.copy(label));
        }
    }
}

TEST_F(Buttons, StandardButtonPressedOnlyWhileOverIt)
{
    CStandardButton b;
    b.Create("Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 84, 30), &parent, 9);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.IsPressed());
    // x=300 lies outside the 74-pixel width, so the held button stops being pressed.
    QTest::mouseMove(&b, QPoint(300, 5));
    EXPECT_FALSE(b.IsPressed());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(300, 5));
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    // A full click inside sends exactly one command.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
}

TEST_F(Buttons, CheckBoxSizingTogglingAndBackground)
{
    CStandardCheckBox box;
    box.Create("Auto Scroll", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 997);
    // With 10 as the first argument the box comes out 17 wide; with -1 it grows to its whole
    // label, more than 20 pixels wider.
    box.SizeToText(10, nullptr, 0);
    EXPECT_EQ(box.GetClientRect().Width(), 17);
    // Both the window height and the label height SizeToText returns are expected to be even.
    EXPECT_EQ(box.GetClientRect().Height() % 2, 0);
    EXPECT_GE(box.GetClientRect().Height(), 12);
    const int labelHeight = box.SizeToText(-1, nullptr, 0);
    EXPECT_EQ(labelHeight % 2, 0);
    EXPECT_GT(box.GetClientRect().Width(), 17 + 20);

    // A click at 3,5 ticks the box and sends one command.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(box.GetCheck());
    // Ticked shows image 3; disabling it while ticked switches to image 5.
    EXPECT_EQ(box.CurrentImage(), 3);
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
    box.EnableWindow(FALSE);
    EXPECT_EQ(box.CurrentImage(), 5);

    // With answerBackground set, the parent answers the background query by writing its colour
    // through wParam, and the box's top-right pixel takes that colour. Without it the box paints
    // kit colour 35 there.
    parent.answerBackground = true;
    parent.background = RGB(10, 200, 30);
    EXPECT_EQ(box.grab().toImage().pixelColor(box.GetClientRect().Width() - 1, 0), QColor(10, 200, 30));
    parent.answerBackground = false;
    EXPECT_EQ(box.grab().toImage().pixelColor(box.GetClientRect().Width() - 1, 0), KitQColor(35));
}

// The hook lambda captures nothing, so it records the addresses it is asked to open into this
// global.
QStringList g_opened;

TEST_F(Buttons, LinkOpensOnlyWebAddressesAndLightensOnHover)
{
    // Replaces the opener so opened addresses are recorded; the previous hook is put back at the
    // end.
    const OpenUrlHook previous = SetOpenUrlHook([](const QUrl& url) {
        g_opened << url.toString();
        return true;
    });
    g_opened.clear();
    EXPECT_TRUE(OpenLinkInBrowser("http://example.com/x"));
    EXPECT_TRUE(OpenLinkInBrowser("example.com"));
    EXPECT_FALSE(OpenLinkInBrowser("file:///etc/passwd"));
    EXPECT_EQ(g_opened, (QStringList{"http://example.com/x", "http://example.com"}));

    CKestrumLink link;
    link.Create("Help", "www.example.com/help", &parent, FALSE);
    CRect r(0, 50, 400, 80);
    // PlaceCentred positions the link inside r and writes back its rectangle, which keeps top 50
    // and a non-negative left.
    link.PlaceCentred(&r);
    EXPECT_GE(r.left, 0);
    EXPECT_EQ(r.top, 50);
    // From text colour 0,0,180 hovering gives 70,70,250, so here each channel rises by 70.
    link.m_crText = RGB(0, 0, 180);
    QTest::mouseMove(&link, QPoint(2, 2));
    EXPECT_EQ(link.CurrentTextColour(), RGB(70, 70, 250));
    g_opened.clear();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(g_opened, QStringList{"http://www.example.com/help"});
    SetOpenUrlHook(previous);
}

TEST_F(Buttons, ToolTipRepeatsOnlyRestartTheTimer)
{
    CStandardButton owner;
    owner.Create("x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 84, 30), &parent, 9);
    CCustomToolTipCtrl tip;
    tip.Create(&parent);
    tip.ShowTip(&owner, "Entry Error:", "Only numbers are allowed", CCustomToolTipCtrl::IconWarning);
    EXPECT_TRUE(tip.IsTipVisible());
    EXPECT_EQ(tip.PlacementCount(), 1);
    CRect ownerRect = owner.GetWindowRect();
    // The tip is placed with its top edge on the owner's bottom edge.
    EXPECT_EQ(tip.GetWindowRect().top, ownerRect.bottom);
    // Showing identical title, text and icon again leaves the placement count at 1 and the hide
    // timer running.
    tip.ShowTip(&owner, "Entry Error:", "Only numbers are allowed", CCustomToolTipCtrl::IconWarning);
    EXPECT_EQ(tip.PlacementCount(), 1);
    EXPECT_TRUE(tip.IsTimerRunning(CCustomToolTipCtrl::kHideTimer));
    // Changed text makes the tip place itself again.
    tip.ShowTip(&owner, "Entry Error:", "Text is too long", CCustomToolTipCtrl::IconWarning);
    EXPECT_EQ(tip.PlacementCount(), 2);
    // A click on the tip hides it and stops the hide timer.
    QTest::mouseClick(&tip, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(tip.IsTipVisible());
    EXPECT_FALSE(tip.IsTimerRunning(CCustomToolTipCtrl::kHideTimer));
}

TEST_F(Buttons, ComboBoxItemData)
{
    CCustomComboBox combo;
    combo.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 150, 130), &parent, 5);
    // With no items the selected item's data reads as 0.
    EXPECT_EQ(combo.GetSelectedItemData(), 0);
    combo.SetItemData(combo.AddString("one"), 11);
    combo.SetItemData(combo.AddString("two"), 22);
    EXPECT_EQ(combo.GetCurSel(), -1);
    combo.SelectItemData(22);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Data 99 matches no item, so the selection stays at index 1.
    combo.SelectItemData(99);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetSelectedItemData(), 22);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0); // programmatic selection sends nothing
    // After FitDroppedWidth, the larger of the drop-down view's minimum width and the combo's
    // width must exceed the advance of "two" in the label font.
    combo.FitDroppedWidth();
    EXPECT_GT(std::max(combo.Combo()->view()->minimumWidth(), combo.width()), QFontMetrics(g_fontLabel.GetQFont()).horizontalAdvance("two"));

    CStandardComboBox standard;
    standard.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 40, 150, 160), &parent, 6);
    // Focus moving in and then out makes the standard combo send 0x6D0 twice to its parent, wParam
    // 1 then 0, with its handle in lParam.
    standard.SetFocus();
    parent.SetFocus();
    const auto focus = parent.Of(0x6D0);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].wParam, 1u);
    EXPECT_EQ(focus[1].wParam, 0u);
    EXPECT_EQ(LParamToHandle(focus[0].lParam), standard.GetSafeHwnd());
}

} // namespace
