/*
 * Checks two kinds of control against a recording parent: caption panels (CKestrumWnd) that
 * collapse and expand, paint their caption and batch relayouts, and the command strip
 * (CCommandsWnd) that lays out its entries, forwards commands and shows a copied tip. Each panel
 * is created as a child of a GuardedBar, which counts the layout notices the panel sends and
 * records the relayout guard it sets through ISidebarHost. Strip tests create the strip inside a
 * plain RecorderWnd and read the WM_COMMAND messages it got.
 */
#include "ControlTestUtil.h"

#include "controls/CommandsWnd.h"
#include "controls/KestrumWnd.h"
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "foundation/KestrumMessages.h"

#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A sidebar that counts how its relayout guard is set.
class GuardedBar : public RecorderWnd, public ISidebarHost {
public:
    // Holds the last value the panel passed in, so a test can check the guard after each
    // EndUpdate.
    bool guard = false;
    void SetRelayoutGuard(bool on) override { guard = on; }
};

class Panels : public ::testing::Test {
protected:
    void SetUp() override { ShowTopLevel(bar, 400, 300); }
    // The collapsible flag is set before Create, and the title after it.
    void MakePanel(CKestrumWnd& p, bool collapsible, const char* title = "Alarm")
    {
        p.m_bCollapsible = collapsible;
        p.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), &bar, 5);
        p.SetTitle(title);
    }
    GuardedBar bar;
};

TEST_F(Panels, CollapseToggleAndFocus)
{
    CKestrumWnd fixed;
    MakePanel(fixed, false);
    // A panel that is not collapsible ignores the request: it stays expanded and sends no layout
    // notice.
    fixed.SetExpanded(0);
    EXPECT_TRUE(fixed.IsExpanded());
    EXPECT_EQ(bar.Count(WM_PANEL_LAYOUT_CHANGED), 0);

    CKestrumWnd panel;
    MakePanel(panel, true);
    CCustomRichEditCtrl field;
    field.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(5, 30, 100, 50), &panel, 3);
    // Collapsing while a child field has focus hands focus to the parent bar.
    field.SetFocus();
    panel.SetExpanded(0);
    EXPECT_FALSE(panel.IsExpanded());
    EXPECT_EQ(CWnd::GetFocus(), &bar);
    EXPECT_EQ(bar.Count(WM_PANEL_LAYOUT_CHANGED), 1);
    // Collapsed, Layout keeps only the caption: height is the caption height plus 2, width the
    // given 250.
    panel.Layout(250);
    EXPECT_EQ(panel.GetClientRect().Height(), panel.GetCaptionHeight() + 2);
    EXPECT_EQ(panel.GetClientRect().Width(), 250);

    // A press in the caption toggles; outside the hit width it does not.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_TRUE(panel.IsExpanded());
    // With a hit width of 100, a press at x=150 falls outside the caption's hit area and does not
    // toggle.
    panel.m_nCaptionHitWidth = 100;
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_TRUE(panel.IsExpanded());
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, panel.GetCaptionHeight() + 10));
    EXPECT_TRUE(panel.IsExpanded());
    // Two notices: one for the collapse and one for the caption click that expanded it again; the
    // ignored presses add none.
    EXPECT_EQ(bar.Count(WM_PANEL_LAYOUT_CHANGED), 2);
}

TEST_F(Panels, PlainPanelHasNoCaptionAndCaptionColoursFollowHighlight)
{
    CKestrumWnd plain;
    // A plain panel has no caption height and no border, and its top row shows the same colour as
    // a panel's body.
    plain.m_bPlain = 1;
    MakePanel(plain, true);
    EXPECT_EQ(plain.GetCaptionHeight(), 0);
    EXPECT_FALSE(plain.GetStyle() & WS_BORDER);
    EXPECT_EQ(plain.grab().toImage().pixelColor(150, 2), KitQColor(35));

    CKestrumWnd panel;
    MakePanel(panel, true);
    EXPECT_TRUE(panel.GetStyle() & WS_BORDER);
    // Caption height is the label font's line height plus 4.
    EXPECT_EQ(panel.GetCaptionHeight(), QFontMetrics(g_fontLabel.GetQFont()).height() + 4);
    EXPECT_EQ(panel.grab().toImage().pixelColor(290, 3), KitQColor(37));
    // Highlighting changes only the caption colour; the body and the left border column keep
    // theirs.
    panel.m_bHighlighted = 1;
    EXPECT_EQ(panel.grab().toImage().pixelColor(290, 3), KitQColor(38));
    EXPECT_EQ(panel.grab().toImage().pixelColor(150, 60), KitQColor(35));
    EXPECT_EQ(panel.grab().toImage().pixelColor(0, 60), KitQColor(36)); // border
}

// A caption shows what Qt draws for its text word-wrapped in the caption's
// text area, whether it fits on one line or wraps, and whether its glyphs are
// seen for the first time or drawn again.
TEST_F(Panels, CaptionTextIsTheWordWrappedText)
{
    struct Case {
        const char* title;
        bool collapsible;
        int width;
    };
    for (const Case& c : {Case{"Alarm", false, 300}, Case{"Breakdown (6 elements)", true, 300},
                          Case{"A caption long enough to wrap onto a second line", false, 160}}) {
        SCOPED_TRACE(c.title);
        CKestrumWnd panel;
        MakePanel(panel, c.collapsible, c.title);
        panel.SetWindowPos(nullptr, 0, 0, c.width, 120, SWP_NOMOVE | SWP_NOZORDER);
        const CRect caption = panel.GetCaptionRect();
        const QRect text = panel.CaptionTextRect().ToQRect();
        ASSERT_FALSE(text.isEmpty());
        // The reference is caption-sized, filled with the caption background, with the title drawn
        // in the label font and caption text colour into the same rectangle using the same wrap
        // flags.
        QImage expected(caption.Width(), caption.Height(), QImage::Format_RGB32);
        expected.fill(KitQColor(37));
        {
            QPainter p(&expected);
            p.setFont(g_fontLabel.GetQFont());
            p.setPen(KitQColor(39));
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(c.title));
        }
        for (int round = 0; round < 2; ++round) {
            const QImage shown = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The text rectangle is relative to the caption, so it is moved by the caption's
            // top-left to find it in the panel image.
            EXPECT_TRUE(shown.copy(text.translated(caption.left, caption.top)) == expected.copy(text))
                << "round " << round;
        }
    }
}

TEST_F(Panels, NestedBatchesClearTheGuardOnlyAtTheLastClose)
{
    CKestrumWnd panel;
    MakePanel(panel, true);
    // The first BeginUpdate sets the guard; a nested one leaves it set until the matching last
    // EndUpdate.
    panel.BeginUpdate();
    panel.BeginUpdate();
    EXPECT_TRUE(bar.guard);
    panel.EndUpdate();
    EXPECT_TRUE(bar.guard);
    panel.EndUpdate();
    EXPECT_FALSE(bar.guard);
}

// ---- command strip ---------------------------------------------------------------------

class Strip : public ::testing::Test {
protected:
    void SetUp() override { ShowTopLevel(pane, 600, 200); }
    RecorderWnd pane;
};

TEST_F(Strip, LayoutShrinksAndStretches)
{
    CCommandsWnd strip;
    // The strip is 130 wide but its entries need 169: the Copy button's 74, the edit's 90 and one
    // 5-pixel gap.
    strip.Create(CRect(0, 100, 130, 126), &pane);
    strip.AddEntry(CCommandsWndEntry::Button, 1003, "Copy", 0);
    strip.AddEntry(CCommandsWndEntry::Edit, 999, "", 1);
    EXPECT_EQ(strip.GetTotalWidth(), 169);
    strip.RecalcLayout();
    // Scale of the entries' own widths, leaving the gap out: the row has 120 pixels after the
    // 5-pixel margins, minus the gap, 115 over 164, about 0.70, so the button spans 5 to 56.
    const double s = (120.0 - 5) / (169 - 5);
    const auto& e = strip.Entries();
    EXPECT_EQ(e[0]->m_rect, CRect(5, 3, 5 + int(74 * s), 23));
    // The stretching edit ends 5 pixels from the right edge, at 125 here and at 495 once the strip
    // is 500 wide.
    EXPECT_EQ(e[1]->m_rect.right, 125);
    EXPECT_EQ(CRect(e[1]->m_pControl->geometry()), e[1]->m_rect);
    strip.MoveWindow(0, 100, 500, 26);
    EXPECT_EQ(e[1]->m_rect.right, 495);
}

TEST_F(Strip, CommandsReachTheParentWithTheStripHandle)
{
    CCommandsWnd strip;
    strip.Create(CRect(0, 100, 500, 126), &pane);
    CCommandsWndEntry* button = strip.AddEntry(CCommandsWndEntry::Button, 1003, "Copy", 0);
    CCommandsWndEntry* edit = strip.AddEntry(CCommandsWndEntry::Edit, 999, "", 1);
    strip.RecalcLayout();
    QTest::mouseClick(button->m_pControl.get(), Qt::LeftButton, {}, QPoint(5, 5));
    static_cast<CCustomRichEditCtrl*>(edit->m_pControl.get())->SetWindowText("note");
    const auto cmds = pane.Of(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 2u);
    // The wParam carries only the id, so the edit's change notice and the button click look alike;
    // the lParam is the strip's handle, not the child control's.
    EXPECT_EQ(cmds[0].wParam, 1003u);
    EXPECT_EQ(cmds[1].wParam, 999u); // the change notice looks like a click
    EXPECT_EQ(LParamToHandle(cmds[0].lParam), strip.GetSafeHwnd());
}

TEST_F(Strip, DisablingTheFocusedEditMovesFocusAndPaintsItsPlace)
{
    CCommandsWnd strip;
    strip.Create(CRect(0, 100, 500, 126), &pane);
    strip.AddEntry(CCommandsWndEntry::Label, -1, "Note:", 0);
    CCommandsWndEntry* edit = strip.AddEntry(CCommandsWndEntry::Edit, 999, "", 1);
    strip.RecalcLayout();
    edit->m_pControl->SetFocus();
    // Disabling the focused edit moves focus away and hides the control; the strip then paints the
    // edit's place itself, one colour inside and another at its left edge.
    edit->SetDisabled(1);
    EXPECT_NE(CWnd::GetFocus(), edit->m_pControl.get());
    EXPECT_TRUE(edit->m_pControl->isHidden());
    const QImage img = strip.grab().toImage();
    const CRect r = edit->m_rect;
    EXPECT_EQ(img.pixelColor(r.left + 10, r.top + 5), KitQColor(60));
    EXPECT_EQ(img.pixelColor(r.left, r.top + 5), KitQColor(61));
    edit->SetDisabled(0);
    EXPECT_FALSE(edit->m_pControl->isHidden());
}

TEST_F(Strip, CopiedTipNeedsTheCopyButton)
{
    ScopedHost host(&pane);
    CCommandsWnd strip;
    strip.Create(CRect(0, 100, 500, 126), &pane);
    strip.AddEntry(CCommandsWndEntry::CheckBox, 997, "Auto Scroll", 0);
    // No entry with id 1003 exists yet, so no tip is shown.
    strip.ShowCopiedTip("The data have been copied to the clipboard");
    EXPECT_FALSE(host.tipWnd.IsTipVisible());
    // Sets the check box with id 997.
    strip.SetAutoScrollCheck(1);
    EXPECT_TRUE(static_cast<CStandardCheckBox*>(strip.FindEntry(997)->m_pControl.get())->GetCheck());
    strip.AddEntry(CCommandsWndEntry::Button, 1003, "Copy", 0);
    strip.RecalcLayout();
    strip.ShowCopiedTip("The data have been copied to the clipboard");
    EXPECT_TRUE(host.tipWnd.IsTipVisible());
    EXPECT_EQ(host.tipWnd.GetShownTitle(), "Copied to clipboard");
    // RemoveAll drops every entry, so the lookup fails and the total width falls to 0.
    strip.RemoveAll();
    EXPECT_EQ(strip.FindEntry(1003), nullptr);
    EXPECT_EQ(strip.GetTotalWidth(), 0);
}

} // namespace
