// The main window's parts fit the screens the program is used on: 1366 x 768,
// and 1920 x 1080 at a scale factor of 2 (960 x 540 in the program's pixels):
// a panel dropped from the ribbon, the settings and print panes across print previews,
// the key tips, the application menu's split arrow, the laps headers, the
// settings panels beside the settings pane's scroll bar.
#include "alerts/NotifyRows.h"
#include "alerts/TimerNotifyWnd.h"
#include "controls/BarBaseWnd.h"
#include "controls/KestrumListCtrl.h"
#include "controls/StandardButton.h"
#include "foundation/DrawKit.h"
#include "platform/base/Profile.h"
#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonPage.h"
#include "platform/system/Desktop.h"
#include "shell/CommandIds.h"
#include "shell/KestrumPane.h"
#include "shell/MainFrame.h"
#include "shell/PrintPane.h"
#include "timers/CountDownPanels.h"
#include "timers/LapContainer.h"
#include "timers/LapListCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

class LayoutsFitTest : public ::testing::Test {
protected:
    ScopedProgramDesktop m_desktop{QStringLiteral("instance-layouts"), CRect(0, 0, 1366, 768)};
    UiHooks m_hooks;

    void SetUp() override
    {
        ForgetWindowLayout();
    }
    void TearDown() override
    {
        m_program.reset();
        SetUp();
    }

    // The program started, its main window at the top left of a screen of
    // that size; null when it did not start or show.
    CMainFrame* Start(int width, int height)
    {
        m_program.reset();
        m_program = std::make_unique<AppProgram>();
        AppProgram& program = *m_program;
        if (!program.Started() || !program.ShowActive() || !ShowMainWindowAt(program, width, height))
            return nullptr;
        program.Frame()->move(0, 0);
        TestSupport::RunEventsFor(50);
        return program.Frame();
    }
    std::unique_ptr<AppProgram> m_program;

    // At 1920 x 1080 with a scale factor of 2 (a 960 x 540 main window): a
    // count-down's lap list shown in the laps pane. Called inside
    // ASSERT_NO_FATAL_FAILURE.
    void ShowLapsOnANarrowWindow(CLapContainer*& laps, CLapListCtrl*& list)
    {
        ASSERT_NE(Start(960, 540), nullptr);
        ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
        laps = GetLapContainer();
        ASSERT_NE(laps, nullptr);
        ASSERT_TRUE(WaitFor([&] { return (list = laps->GetCurrentLapList()) && list->isVisible(); }));
        TestSupport::RunEventsFor(100);
    }

    static void Key(Qt::Key key)
    {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key);
        TestSupport::DeliverPosted();
    }

    static int Dark(const QImage& image, const QRect& part)
    {
        int dark = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() < 70 && c.green() < 70 && c.blue() < 70)
                    ++dark;
        return dark;
    }
    static QRgb MostCommon(const QImage& image, const QRect& part)
    {
        QHash<QRgb, int> count;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                ++count[image.pixel(x, y)];
        QRgb best = 0;
        int most = -1;
        for (auto it = count.begin(); it != count.end(); ++it)
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return best;
    }
};

// Where the ribbon's widgets draw their texts, in the main window: a label
// whole, a check box right of its box, a button's part beside or under its image.
std::vector<std::pair<QString, QRect>> TextParts(QWidget* ribbon, QWidget* frame)
{
    std::vector<std::pair<QString, QRect>> out;
    auto add = [&](QWidget* w, const QString& text, const QRect& r) {
        out.emplace_back(text, QRect(w->mapTo(frame, r.topLeft()), r.size()) & frame->rect());
    };
    for (QWidget* w : ribbon->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            add(l, l->text(), l->rect());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            const int box = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) + 2;
            add(c, c->text(), c->rect().adjusted(box, 0, 0, 0));
        } else if (auto* b = qobject_cast<QToolButton*>(w);
                   b && !b->text().isEmpty() && b->objectName() != QLatin1String("RibbonSpin")) {
            // (Spin arrows are images drawn as glyphs: a tip may cover them.)
            const int image = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                add(b, b->text(), b->rect().adjusted(0, b->iconSize().height() + 4, 0, 0));
            else
                add(b, b->text(), b->rect().adjusted(image, 0, 0, 0));
        }
    }
    return out;
}

} // namespace

// At 1366 x 768 the "Mouse Commands" panel is folded into a button near the
// screen's right edge; dropped down, it is moved left to stay on the screen,
// the spin arrows of "Change Right Add" with it.
TEST_F(LayoutsFitTest, DroppedPanelStaysOnTheScreen)
{
    CMainFrame* frame = Start(1366, 768);
    ASSERT_NE(frame, nullptr);
    CRibbonBar* ribbon = frame->GetRibbonBar();
    ribbon->SetActiveCategory(0);
    CRibbonPage* page = ribbon->CategoryPage(0);
    constexpr int kMouseCommands = 4;
    ASSERT_TRUE(WaitFor([&] { return page->IsCollapsed(kMouseCommands) && page->CollapsedButton(kMouseCommands)->isVisible(); }));
    QToolButton* button = page->CollapsedButton(kMouseCommands);
    ASSERT_EQ(button->text(), QStringLiteral("Mouse Commands"));
    EXPECT_EQ(button->height(), page->PanelBox(kMouseCommands)->sizeHint().height()) << "as tall as its panel";
    const QRect area = Desktop::WorkArea().ToQRect();
    const QRect buttonOnScreen(button->mapToGlobal(QPoint()), button->size());
    ASSERT_TRUE(area.contains(buttonOnScreen));

    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* popup = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }));
    EXPECT_GT(popup->geometry().right(), buttonOnScreen.left() + 2 * button->width()) << "wider than its button";
    EXPECT_TRUE(area.contains(popup->frameGeometry()))
        << popup->frameGeometry().left() << ".." << popup->frameGeometry().right();
    EXPECT_GT(popup->geometry().top(), buttonOnScreen.bottom() - 4) << "below its button";
    CRibbonElement* rightAdd = ribbon->FindByID(ID_SPIN_ADDRIGHT);
    ASSERT_NE(rightAdd, nullptr);
    const QList<QToolButton*> arrows = rightAdd->GetWidget()->findChildren<QToolButton*>(QStringLiteral("RibbonSpin"));
    ASSERT_EQ(arrows.size(), 2);
    for (QToolButton* arrow : arrows) {
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_TRUE(area.contains(QRect(arrow->mapToGlobal(QPoint()), arrow->size())));
    }
    popup->close();
}

// A print preview hides the settings pane and shows the print pane on its
// side; closed, the settings pane comes back at its width, also after a restart.
TEST_F(LayoutsFitTest, SettingsPaneKeepsItsWidthAfterAPrintPreview)
{
    int before = 0;
    {
        CMainFrame* frame = Start(1366, 768);
        ASSERT_NE(frame, nullptr);
        CKestrumPane* pane = frame->GetSettingsPane();
        ASSERT_TRUE(WaitFor([&] { return pane->IsPaneVisible() && pane->DockWidget()->width() > 100; }));
        TestSupport::RunEventsFor(50);
        before = pane->DockWidget()->width();

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
            ASSERT_TRUE(WaitFor([&] { return frame->IsPreviewShown() && !pane->IsPaneVisible(); }));
            TestSupport::RunEventsFor(50);
            frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0); // again: closes it
            ASSERT_TRUE(WaitFor([&] { return !frame->IsPreviewShown() && pane->IsPaneVisible(); }));
            EXPECT_TRUE(WaitFor([&] { return pane->DockWidget()->width() == before; }))
                << pane->DockWidget()->width() << " after, " << before << " before";
        }
        frame->SendMessage(WM_CLOSE, 0, 0);
    }
    CMainFrame* again = Start(1366, 768);
    ASSERT_NE(again, nullptr);
    CKestrumPane* pane = again->GetSettingsPane();
    EXPECT_TRUE(WaitFor([&] { return pane->IsPaneVisible() && pane->DockWidget()->width() == before; }))
        << pane->DockWidget()->width() << " after a restart, " << before << " before";
}

// The print pane takes the settings pane's side while a print preview is
// shown: each preview shows it at its own width, the one it had when the
// last preview closed (dragged narrower there); the settings pane comes back
// at its width.
TEST_F(LayoutsFitTest, PrintPaneKeepsItsWidthFromPreviewToPreview)
{
    CMainFrame* frame = Start(1366, 768);
    ASSERT_NE(frame, nullptr);
    CKestrumPane* settings = frame->GetSettingsPane();
    ASSERT_TRUE(WaitFor([&] { return settings->IsPaneVisible() && settings->DockWidget()->width() > 100; }));
    TestSupport::RunEventsFor(50);
    const int settingsWidth = settings->DockWidget()->width();
    const auto preview = [&](bool show) {
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        const bool done =
            WaitFor([&] { return frame->IsPreviewShown() == show && settings->IsPaneVisible() == !show; });
        TestSupport::RunEventsFor(50);
        return done;
    };
    ASSERT_TRUE(preview(true));
    QDockWidget* print = frame->GetPrintPane()->DockWidget();
    const int first = print->width();
    ASSERT_TRUE(preview(false));
    ASSERT_TRUE(preview(true));
    EXPECT_EQ(print->width(), first);

    // Dragged 40 pixels narrower by the edge beside the preview.
    QWidget* shell = print->parentWidget();
    const int dragged = print->width() - 40;
    const QPoint edge(print->geometry().right() + 2, print->geometry().center().y());
    QTest::mousePress(shell, Qt::LeftButton, {}, edge);
    for (int by = 10; by <= 40; by += 10) {
        QTest::mouseMove(shell, edge - QPoint(by, 0));
        TestSupport::RunEventsFor(20); // the shell moves its edge after the move
    }
    QTest::mouseRelease(shell, Qt::LeftButton, {}, edge - QPoint(40, 0));
    ASSERT_TRUE(WaitFor([&] { return print->width() == dragged; })) << print->width();
    ASSERT_TRUE(preview(false));
    EXPECT_EQ(settings->DockWidget()->width(), settingsWidth);
    ASSERT_TRUE(preview(true));
    EXPECT_EQ(print->width(), dragged);
    ASSERT_TRUE(preview(false));
    EXPECT_EQ(settings->DockWidget()->width(), settingsWidth);
}

// In every category the key tips leave every text of the ribbon readable:
// each pixel of a label's, a check box's or a button's text shows as it did
// without them (the "R" and "G" of "Rovidizozo Notation" and "Significant
// Digits" among them).
TEST_F(LayoutsFitTest, KeyTipsCoverNoText)
{
    CMainFrame* frame = Start(1366, 768);
    ASSERT_NE(frame, nullptr);
    CRibbonBar* ribbon = frame->GetRibbonBar();
    const struct {
        int category;
        Qt::Key tip;
    } categories[] = {{0, Qt::Key_T}, {1, Qt::Key_C}, {2, Qt::Key_U}, {3, Qt::Key_K}};
    for (const auto& c : categories) {
        SCOPED_TRACE(c.category);
        ribbon->SetActiveCategory(c.category);
        TestSupport::RunEventsFor(100);
        Key(Qt::Key_Alt);
        Key(c.tip);
        ASSERT_EQ(ribbon->GetActiveCategory(), c.category);
        const QStringList tips = ribbon->ShownKeyTips();
        ASSERT_GE(tips.size(), 2);
        if (c.category == 1) {
            EXPECT_TRUE(tips.contains("R") && tips.contains("G")) << tips.join(' ').toStdString();
        }
        TestSupport::RunEventsFor(50);
        const QImage after = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The same picture without the tips.
        const QList<QLabel*> labels = frame->findChildren<QLabel*>(QStringLiteral("RibbonKeyTip"));
        ASSERT_EQ(labels.size(), tips.size());
        for (QLabel* l : labels)
            l->hide();
        const QImage before = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (QLabel* l : labels)
            l->show();
        int checked = 0;
        for (const auto& [text, part] : TextParts(ribbon, frame)) {
            if (part.isEmpty())
                continue;
            // The text's ink: every pixel that is not the part's background.
            const QColor ground(MostCommon(before, part));
            int covered = 0;
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x) {
                    const QColor ink = before.pixelColor(x, y);
                    const int off = std::max({std::abs(ink.red() - ground.red()), std::abs(ink.green() - ground.green()),
                                              std::abs(ink.blue() - ground.blue())});
                    if (off > 48 && after.pixel(x, y) != before.pixel(x, y))
                        ++covered;
                }
            EXPECT_EQ(covered, 0) << '"' << text.toStdString() << "\" has pixels under a key tip";
            ++checked;
        }
        EXPECT_GT(checked, 3);
        Key(Qt::Key_Escape);
        Key(Qt::Key_Escape);
        ASSERT_FALSE(ribbon->KeyTipsShown());
    }
}

// A tip whose command opens a dialog takes the tips away first: none stays
// drawn on the ribbon while the dialog is up.
TEST_F(LayoutsFitTest, KeyTipsGoWhileTheDialogTheyOpenedIsUp)
{
    CMainFrame* frame = Start(1366, 768);
    ASSERT_NE(frame, nullptr);
    CRibbonBar* ribbon = frame->GetRibbonBar();
    int dialogs = 0;
    QStringList tipsDrawn;
    bool tipsShown = true;
    m_hooks.dialog = [&](CDialog& d) {
        ++dialogs;
        tipsShown = ribbon->KeyTipsShown();
        for (QLabel* l : frame->findChildren<QLabel*>(QStringLiteral("RibbonKeyTip")))
            if (l->isVisible())
                tipsDrawn << l->text();
        ClickButton(d, IDCANCEL);
    };
    Key(Qt::Key_Alt);
    Key(Qt::Key_K);
    ASSERT_TRUE(ribbon->ShownKeyTips().contains("D"));
    Key(Qt::Key_D); // Default Alerts
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(tipsShown);
    EXPECT_TRUE(tipsDrawn.isEmpty()) << tipsDrawn.join(' ').toStdString();
    EXPECT_FALSE(ribbon->KeyTipsShown());
}

// The application menu's Print arrow is drawn as the ribbon's other split
// arrows: a small arrow on the menu's own background, not a black bar.
TEST_F(LayoutsFitTest, PrintArrowOfTheApplicationMenuIsNoBlackBar)
{
    CMainFrame* frame = Start(1366, 768);
    ASSERT_NE(frame, nullptr);
    CRibbonBar* ribbon = frame->GetRibbonBar();
    QWidget* menu = ribbon->ShowApplicationMenu();
    ASSERT_NE(menu, nullptr);
    auto* print = menu->findChild<QToolButton*>(QStringLiteral("RibbonAppMenuItem%1").arg(ID_FILE_PRINT));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(WaitFor([&] { return print->isVisible(); }));
    ASSERT_NE(print->menu(), nullptr);
    TestSupport::RunEventsFor(50);
    const QImage picture = ShownPixels(print);
    const QRect arrow(picture.width() - 14, 0, 14, picture.height());
    const QRect text(picture.width() / 2, 0, 14, picture.height());
    EXPECT_EQ(MostCommon(picture, arrow), MostCommon(picture, text)) << "the arrow's part has the menu's background";
    EXPECT_LT(Dark(picture, arrow), arrow.width() * arrow.height() / 8) << "a black bar";
    ribbon->CloseApplicationMenu();
}

// At 1920 x 1080 with a scale factor of 2 the laps pane is narrow: the
// count-down lap list gives up the room its wide columns do not need before
// any header is cut, and every header shows whole.
TEST_F(LayoutsFitTest, LapHeadersShowWholeOnANarrowWindow)
{
    CLapContainer* laps = nullptr;
    CLapListCtrl* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowLapsOnANarrowWindow(laps, list));
    const QFontMetrics bold(g_fontListBold.GetQFont());
    ASSERT_EQ(list->GetColumnCount(), 7);
    int total = 0;
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        const CListColumn& column = list->GetColumn(i);
        const int needs = bold.horizontalAdvance(column.caption) + 2 * list->m_nHorzInset;
        EXPECT_GE(column.width, needs) << '"' << column.caption.toStdString() << "\" is cut";
        total += column.width;
    }
    CRect rows;
    list->GetListRect(&rows, 0);
    EXPECT_EQ(total, rows.Width()) << "the columns fill the list";
    EXPECT_LT(rows.Width(), 695) << "narrower than the columns' own widths";
}

// At 1920 x 1080 with a scale factor of 2 the laps pane's commands do not
// fit one row: they go on to a second, each at its own width with its text
// whole ("Auto Scroll", " Note:"), and the lists above make room for them.
TEST_F(LayoutsFitTest, LapCommandsShowWholeOnANarrowWindow)
{
    CLapContainer* laps = nullptr;
    CLapListCtrl* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowLapsOnANarrowWindow(laps, list));
    CLapCommands& strip = laps->GetStrip();
    ASSERT_LT(strip.width() - 10, strip.GetTotalWidth()) << "the commands fit one row: the test shows nothing";
    const QFontMetrics labelFont(g_fontLabel.GetQFont());
    std::vector<QRect> taken;
    for (const auto& e : strip.Entries()) {
        SCOPED_TRACE(e->m_strText.toStdString());
        const QRect r = e->m_pControl ? e->m_pControl->geometry() : e->m_rect.ToQRect();
        EXPECT_TRUE(strip.rect().contains(r)) << "outside the strip";
        for (const QRect& other : taken)
            EXPECT_FALSE(other.intersects(r)) << "over another command";
        taken.push_back(r);
        if (!e->m_bStretch) {
            EXPECT_EQ(r.width(), e->m_nWidth) << "not at its own width";
        }
        if (e->m_nKind == CCommandsWndEntry::Label) {
            EXPECT_GE(r.width(), labelFont.horizontalAdvance(e->m_strText));
        }
        if (auto* box = dynamic_cast<CStandardCheckBox*>(e->m_pControl.get())) {
            EXPECT_GE(box->LabelRect().Width(), QFontMetrics(box->ButtonFont()).horizontalAdvance(e->m_strText));
        }
    }
    EXPECT_LE(list->geometry().bottom(), strip.geometry().top()) << "the list reaches under the commands";
    EXPECT_EQ(strip.geometry().bottom(), laps->rect().bottom());
}

// At 1366 x 768 the settings pane is short: a count-down's notifications,
// opened and given recipients, grow past its bottom; its scroll bar comes
// and every panel narrows beside it, none reaching under it. With the
// recipients removed again, the scroll bar goes and the panels widen.
TEST_F(LayoutsFitTest, SettingsPanelsStandBesideThePanesScrollBar)
{
    ASSERT_NE(Start(1366, 768), nullptr);
    ASSERT_NE(m_program->AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    CCountDownBar* bar = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        bar = dynamic_cast<CCountDownBar*>(m_program->Frame()->GetSettingsPane()->GetShownBar());
        return bar && bar->isVisible();
    }));
    const auto panelsBesideTheScrollBar = [&](const char* when) {
        SCOPED_TRACE(when);
        const CRect client = bar->GetBarClientRect();
        for (CKestrumWnd* panel : bar->Panels()) {
            if (!panel->isVisible())
                continue;
            CRect r = panel->GetWindowRect();
            bar->ScreenToClient(&r);
            EXPECT_EQ(r.right, client.right - CBarBaseWnd::kGap) << panel->metaObject()->className();
        }
    };

    CTimerNotifyWnd& notify = bar->NotifyPanel();
    QTest::mouseClick(&notify, Qt::LeftButton, {}, QPoint(30, 5));
    ASSERT_TRUE(WaitFor([&] { return notify.IsExpanded(); }));
    ASSERT_FALSE(bar->IsScrollBarShown()) << "the pane scrolls already: the test shows nothing";
    for (int added = 0; added < 8 && !bar->IsScrollBarShown(); ++added) {
        QTest::mouseClick(notify.GetDlgItem(CTimerNotifyWnd::IDC_ADD_EMAIL), Qt::LeftButton);
        TestSupport::DeliverPosted();
    }
    ASSERT_TRUE(bar->IsScrollBarShown());
    panelsBesideTheScrollBar("scroll bar come");

    // The recipients removed by their own buttons, one by one.
    for (int removed = 0; removed < 8 && bar->IsScrollBarShown(); ++removed) {
        CWnd* remove = nullptr;
        for (CEmailNotifyCtrl* row : notify.findChildren<CEmailNotifyCtrl*>())
            if (row->isVisible())
                remove = row->GetDlgItem(CTimerNotifyCtrl::IDC_REMOVE);
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
        TestSupport::DeliverPosted();
    }
    ASSERT_FALSE(bar->IsScrollBarShown());
    panelsBesideTheScrollBar("scroll bar gone");
}
