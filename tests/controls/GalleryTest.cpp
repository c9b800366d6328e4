// Renders every control in its states, in both colour modes, to PNG files
// under <build>/gallery for review by eye.
#include "ControlTestUtil.h"

#include "controls/ComboBoxes.h"
#include "controls/CommandsWnd.h"
#include "controls/CustomButton.h"
#include "controls/KestrumLink.h"
#include "controls/KestrumWnd.h"
#include "controls/RichEditCtrl.h"
#include "controls/StandardButton.h"
#include "controls/TimeSelectorWnd.h"
#include "controls/UpDownEdit.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Returns the gallery folder under the build directory, creating it and any missing parents first.
// mkpath's result is not checked, so a failure shows only when a save fails.
QString GalleryDir()
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

// A sheet of labelled cells to place controls on.
class Sheet : public CWnd {
public:
    // Each entry is the baseline start point and text of a caption drawn on the sheet.
    std::vector<std::pair<CPoint, QString>> captions;

protected:
    // Fills the sheet with kit colour 56 and draws the captions light grey in a non-zero colour
    // mode and dark grey otherwise.
    void OnPaint() override
    {
        QPainter p(this);
        p.fillRect(rect(), KitQColor(56));
        p.setFont(g_fontList.GetQFont());
        p.setPen(g_nColorMode ? QColor(230, 230, 230) : QColor(60, 60, 60));
        for (const auto& [pt, text] : captions)
            p.drawText(pt.x, pt.y, text);
    }
    // Answers the background query 0x69E with kit colour 56, the same colour the sheet is filled
    // with, so controls that ask their parent draw on the sheet's colour.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == 0x69E) {
            *reinterpret_cast<COLORREF*>(wParam) = KitColour(56);
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Builds one sheet in the given colour mode, fills it with controls in set states, grabs it,
// paints extra samples onto the grab and saves PNG files. The colour mode is set back to 0 at the
// end.
void RenderGallery(int mode)
{
    SelectColourMode(mode);
    const QString suffix = mode ? QStringLiteral("dark") : QStringLiteral("standard");
    Sheet sheet;
    ShowTopLevel(sheet, 900, 640);
    // Installs a control host with a tip window owned by the sheet; it is uninstalled when host
    // goes out of scope.
    ScopedHost host(&sheet);
    // Owns every control made below until the function returns; being declared after sheet and
    // host, it destroys them before those two.
    std::vector<std::unique_ptr<CWnd>> keep;
    auto caption = [&](int x, int y, const QString& t) { sheet.captions.push_back({CPoint(x, y), t}); };

    // Image buttons: every strip row in its four states.
    const char* states[] = {"normal", "hover", "pressed", "disabled"};
    for (int s = 0; s < 4; ++s)
        caption(10 + s * 140, 14, QString("image buttons, %1").arg(states[s]));
    // Rows 0 to 17 get all four states; rows 18 to 22 only state 1, because of the skip below.
    for (int row = 0; row < 23; ++row) {
        for (int s = 1; s <= 4; ++s) {
            if (row >= 18 && s > 1)
                continue;
            auto* b = new CCustomButton;
            b->Create(row == 0 ? QStringLiteral("Start") : QString(), &sheet, 100 + row, row);
            // Each state column is 140 wide, odd rows sit 66 right of even ones, and each pair of
            // rows shares a 24-high line. Row 5 in state 2 lands at x = 10+140+66 = 216, y =
            // 20+2*24 = 68.
            const int x = 10 + (s - 1) * 140 + (row % 2) * 66;
            const int y = 20 + (row / 2) * 24;
            // Row 0 carries the caption Start, so it is made 110 wide instead of 60.
            b->MoveWindow(x, y, row == 0 ? 110 : 60, 22);
            b->SetState(s);
            b->ShowWindow(SW_SHOW);
            keep.emplace_back(b);
        }
    }
    auto* radioA = new CCustomRadioButton;
    radioA->Create("Ticked radio", &sheet, 200, RadioGroup::Starts);
    radioA->MoveWindow(10, 320, 130, 20);
    radioA->ShowWindow(SW_SHOW);
    radioA->SetCheck(1);
    auto* radioB = new CCustomRadioButton;
    radioB->Create("Clear radio", &sheet, 201, RadioGroup::Continues);
    radioB->MoveWindow(150, 320, 130, 20);
    radioB->ShowWindow(SW_SHOW);
    keep.emplace_back(radioA);
    keep.emplace_back(radioB);

    // Standard buttons.
    caption(580, 14, "standard buttons");
    const char* names[] = {"Normal", "Pressed", "Disabled", "Focused", "No bottom"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new CStandardButton;
        b->Create(names[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(580, 20 + i * 26, 654, 40 + i * 26), &sheet, 300 + i);
        // m_bPressed is set directly to show the pressed look without mouse input.
        if (i == 1)
            b->m_bPressed = 1;
        if (i == 2)
            b->EnableWindow(FALSE);
        if (i == 4)
            b->SetBorders();
        keep.emplace_back(b);
    }
    auto* remove = new CStandardButton;
    remove->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(670, 20, 690, 40), &sheet, 310);
    remove->SetRemoveImage();
    keep.emplace_back(remove);

    // Check boxes.
    caption(580, 168, "check boxes");
    for (int i = 0; i < 4; ++i) {
        auto* c = new CStandardCheckBox;
        // Index 0 is clear, 1 to 3 are ticked, 2 is also disabled and 3 is labelled Focused.
        c->Create(i == 3 ? "Focused" : i == 2 ? "Disabled ticked" : i == 1 ? "Ticked" : "Clear",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(580, 174 + i * 22, 700, 190 + i * 22), &sheet, 400 + i);
        c->SetCheck(i >= 1);
        if (i == 2)
            c->EnableWindow(FALSE);
        // Sized to its whole label after the state is set.
        c->SizeToText(-1, nullptr, 0);
        keep.emplace_back(c);
    }

    // Fields.
    caption(10, 360, "fields: unfocused, read-only, bold");
    auto* e1 = new CCustomRichEditCtrl;
    e1->Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 366, 130, 386), &sheet, 500);
    e1->SetWindowText("Sample text");
    auto* e2 = new CCustomRichEditCtrl;
    e2->Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(140, 366, 260, 386), &sheet, 501);
    e2->SetWindowText("Read only");
    e2->SetReadOnly(TRUE);
    auto* e3 = new CNumberRichEditCtrl;
    e3->Create(QString(), WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(270, 366, 390, 386), &sheet, 502);
    e3->SetBold(1);
    e3->SetWindowText("1.5e-3");
    keep.emplace_back(e1);
    keep.emplace_back(e2);
    keep.emplace_back(e3);

    // Combo boxes and link.
    auto* combo = new CCustomComboBox;
    combo->Create(WS_CHILD | WS_VISIBLE, CRect(580, 270, 720, 370), &sheet, 600);
    combo->AddString("Seconds");
    combo->SetCurSel(0);
    keep.emplace_back(combo);
    auto* standardCombo = new CStandardComboBox;
    standardCombo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(730, 270, 870, 370), &sheet, 601);
    standardCombo->AddString("Minutes");
    standardCombo->SetCurSel(0);
    keep.emplace_back(standardCombo);
    auto* link = new CKestrumLink;
    link->Create("Visit the help pages", "example.com", &sheet, FALSE);
    CRect lr(580, 300, 870, 320);
    link->PlaceCentred(&lr);
    keep.emplace_back(link);
    auto* hovered = new CKestrumLink;
    hovered->Create("Hovered link", "example.com", &sheet, FALSE);
    CRect hr(580, 322, 870, 342);
    hovered->PlaceCentred(&hr);
    // m_bHovered is set directly so the hover colour shows without a mouse.
    hovered->m_bHovered = 1;
    keep.emplace_back(hovered);
    auto* empty = new CEmptyWnd;
    empty->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(740, 20, 880, 160), &sheet, 700);
    keep.emplace_back(empty);

    // Time selectors, 24-hour with tenths and 12-hour without.
    for (int i = 0; i < 2; ++i) {
        // The host's 24-hour setting is changed before each selector is created: 24-hour first,
        // then 12-hour.
        host.host.twentyFour = i == 0;
        auto* sel = new CTimeSelectorWnd;
        sel->Create(&sheet);
        sel->MoveWindow(10, 400 + i * 26, 300, 20);
        CTimeOfDay t;
        t.hour = 13;
        t.minute = 7;
        t.second = 42;
        t.milliseconds = 500;
        // 13:07:42.500 falls in the afternoon and has a non-zero fraction of a second.
        sel->SetTimeOfDay(nullptr, t);
        sel->ApplyFormat(i == 0);
        sel->Layout(300);
        keep.emplace_back(sel);
    }

    // Panels.
    const char* panelNames[] = {"Expanded panel", "Collapsed panel", "Highlighted panel"};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new CKestrumWnd;
        panel->m_bCollapsible = 1;
        // Created at a provisional rectangle and then moved; the collapsed panel is 20 high and
        // laid out again after SetExpanded(0).
        panel->Create(QString(), WS_CHILD | WS_VISIBLE, CRect(330 + 0, 360 + i * 0, 560, 440), &sheet, 800 + i);
        panel->SetTitle(panelNames[i]);
        panel->MoveWindow(330, 360 + i * 70, 230, i == 1 ? 20 : 60);
        if (i == 1) {
            panel->SetExpanded(0);
            panel->Layout(230);
        }
        panel->m_bHighlighted = i == 2;
        keep.emplace_back(panel);
    }

    // A command strip.
    auto* strip = new CCommandsWnd;
    strip->Create(CRect(10, 600, 890, 626), &sheet);
    strip->AddEntry(CCommandsWndEntry::Label, -1, "Laps:", 0);
    strip->AddEntry(CCommandsWndEntry::Button, 1003, "Copy", 0);
    strip->AddEntry(CCommandsWndEntry::CheckBox, 997, "Auto Scroll", 0);
    // The pointer is kept so this edit can be disabled after RecalcLayout.
    CCommandsWndEntry* disabledEdit = strip->AddEntry(CCommandsWndEntry::Edit, 998, "", 0);
    strip->AddEntry(CCommandsWndEntry::Edit, 999, "A note", 1);
    strip->RecalcLayout();
    disabledEdit->SetDisabled(1);
    keep.emplace_back(strip);

    // The focus marks last (the focused field and button).
    keep[0]->parentWidget()->update();
    static_cast<CWnd*>(e1)->SetFocus();

    // Runs pending events so paints and the focus change take effect before the grab.
    QCoreApplication::processEvents();
    QImage shot = sheet.grab().toImage();
    {
        // The tip, skin and shade samples drawn onto the sheet picture.
        host.tipWnd.ShowTip(e1, "Entry Error:", "Only numbers are allowed", CCustomToolTipCtrl::IconWarning);
        // These samples are painted onto the grabbed image, not the sheet, so they appear only in
        // the saved picture.
        QPainter p(&shot);
        p.drawImage(600, 360, host.tipWnd.grab().toImage());
        QImage base(270, 99, QImage::Format_RGB888);
        base.fill(QColor(60, 140, 200));
        QImage overlay(120, 60, QImage::Format_ARGB32);
        overlay.fill(qRgba(200, 200, 200, 180));
        // The same base and overlay are composed with the last argument false and then true, each
        // scaled down to 135x50.
        p.drawImage(600, 470, ComposeSkin(base, overlay, RGB(90, 90, 189), CSize(270, 99), false).scaled(135, 50));
        p.drawImage(745, 470, ComposeSkin(base, overlay, RGB(90, 90, 189), CSize(270, 99), true).scaled(135, 50));
        DrawShade(p, 200, 745, 530, 880, 560);
        p.setPen(KitQColor(5));
        DrawMarkedText(p, -1, "cm^3 of H_2O", false, 600, 540);
    }
    ASSERT_TRUE(shot.save(GalleryDir() + QStringLiteral("/controls-%1.png").arg(suffix)));
    // The strip and check-box files have one name for both modes, so the second call overwrites
    // the first.
    ASSERT_TRUE(ButtonImageStrip().save(GalleryDir() + QStringLiteral("/button-strip.png")));
    ASSERT_TRUE(LoadKitImage(505).scaled(288, 48).save(GalleryDir() + QStringLiteral("/check-boxes.png")));
    host.tipWnd.HideTip();
    // The colour mode goes back to 0 so whatever runs next starts in it.
    SelectColourMode(0);
}

// Renders mode 0 and then mode 1, and checks that both sheet files exist.
TEST(Gallery, GalleryStepEveryControlInBothColourModes)
{
    RenderGallery(0);
    RenderGallery(1);
    EXPECT_TRUE(QFile::exists(GalleryDir() + "/controls-standard.png"));
    EXPECT_TRUE(QFile::exists(GalleryDir() + "/controls-dark.png"));
}

} // namespace
