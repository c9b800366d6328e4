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

#include <QDockWidget>
#include <QImage>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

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
        QTest::qWait(50);
        const QImage shot = frame->grab().toImage();
        const FrameLook expected = FrameLook::ForLook(look);

        EXPECT_EQ(SeenAt(shot, frame, viewport, QPoint(4, viewport->height() - 4)), sheetColour);
        const QRect lastTab = tabs->tabBar()->tabRect(tabs->count() - 1);
        EXPECT_EQ(SeenAt(shot, frame, tabs->tabBar(), QPoint(lastTab.right() + 12, lastTab.center().y())),
                  expected.workspace);
        EXPECT_EQ(SeenAt(shot, frame, dock, QPoint(2, 2)), expected.paneCaption);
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
