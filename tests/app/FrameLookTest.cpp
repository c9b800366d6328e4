// The looks of the main window reach the parts they colour (workspace, pane
// captions) and nothing else: the tool windows' fields keep their own colours
// and the sheet keeps its background colour through a change of look; the
// sheet, the panes and the dialogs run under the application's own style.
#include "MolarMassProgram.h"

#include "../alerts/AlertsUiFixture.h"
#include "controls/RichEditCtrl.h"
#include "foundation/ColourTable.h"
#include "platform/framework/FrameLook.h"
#include "platform/framework/Ribbon.h"
#include "platform/framework/RibbonPage.h"

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Widgets of `root` (itself included) that run under Qt's style-sheet style.
QStringList StyleSheetWidgets(QWidget* root)
{
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all)
        if (QByteArray(w->style()->metaObject()->className()) == "QStyleSheetStyle")
            out << QString::fromLatin1(w->metaObject()->className());
    return out;
}

// The colour the user sees at `at` of `widget` in a picture of the main window.
QColor SeenAt(const QImage& shot, QWidget* frame, QWidget* widget, QPoint at)
{
    return shot.pixelColor(widget->mapTo(frame, at));
}

// How near `widget`'s part of a picture of the main window comes to `colour`
// (the sum of the channels' differences at its nearest pixel): 0 where a
// part is filled with it, small where a text is drawn in it.
int NearestTo(const QImage& shot, QWidget* frame, QWidget* widget, const QColor& colour, QRect part = {})
{
    if (part.isNull())
        part = widget->rect();
    const QRect area(widget->mapTo(frame, part.topLeft()), part.size());
    int best = 3 * 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            best = std::min(best, std::abs(qRed(p) - colour.red()) + std::abs(qGreen(p) - colour.green()) +
                                      std::abs(qBlue(p) - colour.blue()));
        }
    return best;
}

// Inside a field's black ring, beyond its text.
QPoint FieldPoint(QWidget* field) { return {field->width() - 3, field->height() / 2}; }

} // namespace

class FrameLookTest : public MolarMassProgramTest {};

TEST_F(FrameLookTest, LooksAndSheetColourReachOnlyTheirOwnParts)
{
    UiHooks hooks;
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1280, 900));
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTER), nullptr);
    CFormulaCalculatorWnd* mass = AddMassWindow(program);
    ASSERT_NE(mass, nullptr);
    CMainFrame* frame = program.Frame();
    CWimbrellTimerView* sheet = program.ActiveSheet();
    QWidget* canvas = sheet->ChildContainer();
    QWidget* viewport = canvas->parentWidget();
    auto* tabs = frame->findChild<QTabWidget*>("FrameTabs");
    ASSERT_NE(tabs, nullptr);
    QDockWidget* dock = frame->GetSettingsPane()->DockWidget();
    ASSERT_TRUE(dock && dock->isVisible());
    // The fields of the tool windows on show, once the new windows have moved into place.
    auto shownFields = [&] {
        QList<CCustomRichEditCtrl*> out;
        for (CCustomRichEditCtrl* field : canvas->findChildren<CCustomRichEditCtrl*>())
            if (field->isVisible() && viewport->rect().contains(field->mapTo(viewport, FieldPoint(field))))
                out << field;
        return out;
    };
    ASSERT_TRUE(TestSupport::WaitFor([&] { return shownFields().size() >= 6; }));
    CRibbonElement* background = frame->GetRibbonBar()->FindByID(ID_BUTTON_BACKGROUNDCOLOR);
    ASSERT_NE(background, nullptr);

    const QColor sheetColours[] = {QColor(40, 90, 60), QColor(250, 240, 200)};
    int round = 0;
    for (int look : {ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_BLUE}) {
        SCOPED_TRACE(look);
        // A new sheet colour picked in the ribbon, then another look.
        const QColor sheetColour = sheetColours[round++ % 2];
        background->SetColor(RGB(sheetColour.red(), sheetColour.green(), sheetColour.blue()));
        frame->SendMessage(WM_COMMAND, ID_BUTTON_BACKGROUNDCOLOR, 0);
        frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(look), 0);
        const FrameLook expected = FrameLook::ForLook(look);
        // The look and the colour reach the screen with the next paints: wait for them.
        const QRect lastTabRect = tabs->tabBar()->tabRect(tabs->count() - 1);
        ASSERT_TRUE(TestSupport::WaitFor([&] {
            const QImage now = frame->grab().toImage();
            return SeenAt(now, frame, viewport, QPoint(4, viewport->height() - 4)) == sheetColour &&
                   SeenAt(now, frame, tabs->tabBar(), QPoint(lastTabRect.right() + 12, lastTabRect.center().y())) ==
                       expected.workspace &&
                   SeenAt(now, frame, dock, QPoint(2, 2)) == expected.paneCaption;
        }));
        const QImage shot = frame->grab().toImage();
        for (CCustomRichEditCtrl* field : shownFields())
            EXPECT_EQ(SeenAt(shot, frame, field, FieldPoint(field)), KitQColor(field->CurrentBackgroundIndex()))
                << field->metaObject()->className();
        // Nor does the sheet colour become the window colour of the widgets on the sheet.
        for (QWidget* w : canvas->findChildren<QWidget*>())
            EXPECT_NE(w->palette().color(QPalette::Window), sheetColour) << w->metaObject()->className();
    }

    // Only the ribbon and the document tabs carry style sheets; the sheet, the
    // panes and a dialog do not run under the style-sheet style.
    EXPECT_EQ(StyleSheetWidgets(canvas).join(","), "");
    for (CDockablePane* pane : frame->GetPanes())
        EXPECT_EQ(StyleSheetWidgets(pane->DockWidget()).join(","), "");
    EXPECT_EQ(QByteArray(frame->style()->metaObject()->className()),
              QByteArray(qApp->style()->metaObject()->className()));
    QString inDialog = "no dialog";
    hooks.dialog = [&](CDialog& d) {
        inDialog = StyleSheetWidgets(&d).join(",");
        UserClick(d, IDCANCEL);
    };
    frame->SendMessage(WM_COMMAND, ID_BUTTON_EMAILSETTINGS, 0);
    EXPECT_EQ(inDialog, "");
}

// Each look colours each part of the ribbon: the row of tabs, the active tab
// and its text, the application button, the panels with their line below,
// separators and captions; captions and spin arrows keep their smaller type.
TEST_F(FrameLookTest, RibbonShowsEachLooksColoursOnEachOfItsParts)
{
    AppProgram program;
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(ShowMainWindowAt(program, 1600, 900));
    CMainFrame* frame = program.Frame();
    CRibbonBar* ribbon = frame->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    QWidget* row = ribbon->findChild<QWidget*>("RibbonTabRow");
    QWidget* panels = ribbon->findChild<QWidget*>("RibbonPanels");
    ASSERT_TRUE(row && panels);
    QList<QToolButton*> tabs = row->findChildren<QToolButton*>("RibbonCategoryTab");
    ASSERT_EQ(tabs.size(), ribbon->GetCategoryCount());
    QToolButton* app = ribbon->ApplicationButton();
    CRibbonPage* page = ribbon->CategoryPage(0);
    ASSERT_NE(page, nullptr);
    auto* separator = page->findChild<QFrame*>("RibbonPanelSeparator");
    auto* caption = page->findChild<QLabel*>("RibbonPanelCaption");
    QToolButton* spin = page->findChild<QToolButton*>("RibbonSpin");
    ASSERT_TRUE(separator && caption && spin);
    // Without a tool window Play cannot run and New can.
    auto pageButton = [&](const QString& text) {
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->text() == text)
                return b;
        return static_cast<QToolButton*>(nullptr);
    };
    QToolButton* play = pageButton("Play");
    QToolButton* add = pageButton("New");
    auto* slider = page->findChild<QWidget*>("RibbonTimerSlider");
    ASSERT_TRUE(play && add && slider);
    ribbon->UpdateStates();
    ASSERT_FALSE(play->isEnabled());
    ASSERT_TRUE(add->isEnabled());
    ASSERT_FALSE(slider->isEnabled());
    // Their words, beside their pictures.
    auto words = [](QToolButton* b) {
        const int left = b->iconSize().width() + 6;
        return QRect(left, 0, b->width() - left, b->height());
    };
    // Texts are smoothed at their edges: their colour shows nearly whole in their strokes.
    constexpr int kText = 24;

    for (int look : {ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_AQUA,
                     ID_VIEW_APPLOOK_WINDOWS_7, ID_VIEW_APPLOOK_OFF_2007_BLUE}) {
        SCOPED_TRACE(look);
        frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(look), 0);
        const FrameLook l = FrameLook::ForLook(look);
        QToolButton* last = tabs.back();
        // The new look is drawn with the next paints: wait for the tab row's colours.
        ASSERT_TRUE(TestSupport::WaitFor([&] {
            const QImage now = frame->grab().toImage();
            return SeenAt(now, frame, row, QPoint(last->geometry().right() + 10, 2)).rgb() == l.tabRow.rgb() &&
                   SeenAt(now, frame, tabs[0], QPoint(tabs[0]->width() - 2, tabs[0]->height() - 2)).rgb() ==
                       l.tabActive.rgb();
        }));
        const QImage shot = frame->grab().toImage();
        EXPECT_LE(NearestTo(shot, frame, tabs[0], l.tabActiveText), kText);
        if (l.tabText.alpha() == 255) {
            EXPECT_LE(NearestTo(shot, frame, tabs[1], l.tabText), kText);
        }
        // Darker under the mouse.
        const QColor appColour = l.accent.darker(app->underMouse() ? 130 : 112);
        EXPECT_EQ(SeenAt(shot, frame, app, QPoint(2, app->height() / 2)).rgb(), appColour.rgb());
        EXPECT_LE(NearestTo(shot, frame, app, Qt::white), kText);

        EXPECT_EQ(SeenAt(shot, frame, panels, QPoint(panels->width() - 3, panels->height() / 2)).rgb(), l.panel.rgb());
        EXPECT_EQ(SeenAt(shot, frame, panels, QPoint(panels->width() - 3, panels->height() - 1)).rgb(), l.border.rgb());
        EXPECT_EQ(SeenAt(shot, frame, separator, QPoint(0, separator->height() / 2)).rgb(), l.border.rgb());
        EXPECT_LE(NearestTo(shot, frame, caption, l.caption), kText);
        EXPECT_EQ(caption->font().pointSize(), 8);
        EXPECT_EQ(spin->font().pointSize(), 6);
        // A command that cannot run is written in a colour far from the panel's text.
        EXPECT_LE(NearestTo(shot, frame, add, l.panelText, words(add)), kText);
        EXPECT_GE(NearestTo(shot, frame, play, l.panelText, words(play)), 150);
        // So is the slider's caption, above the slider, without a count-down.
        EXPECT_GE(NearestTo(shot, frame, slider, l.panelText, QRect(0, 0, slider->width(), slider->height() / 2)), 150);
    }
}
