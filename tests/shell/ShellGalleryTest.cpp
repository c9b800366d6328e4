// Renders a sheet of base windows in both layout modes, one highlighted, with
// the settings pane and the lists pane beside it, to <build>/gallery for
// review by eye.
#include "SheetFixture.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QString GalleryDir()
{
    const QString dir = QStringLiteral(KESTRUM_BUILD_DIR) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

void RenderSheet(int mode, const QString& name)
{
    SheetFixture f(1260, 760);
    f.sheet.layoutMode = mode;
    const int state = mode == LAYOUT_NORMAL ? EXPAND_COMPACT : EXPAND_FULL;
    const int pitch = CWndLayout::WindowHeightFor(state) + 7;
    struct Spec {
        int type, kind;
        const char* title;
        COLORREF colour;
    } const specs[] = {
        {WT_TIMER, WK_COUNT_DOWN, "1) Count Down Timer", RGB(200, 60, 40)},
        {WT_TIMER, WK_COUNT_UP, "2) Count Up Timer", RGB(40, 160, 70)},
        {WT_TIMER, WK_ALARM, "3) Alarm & Reminder", RGB(230, 180, 30)},
        {WT_COUNTER, WK_NO_TIMER, "4) Counter", RGB(120, 90, 170)},
        {WT_MOLARITY, 0, "5) Molarity Calculator", RGB(40, 110, 200)},
    };
    std::vector<CTestToolWnd*> wnds;
    // Placed by hand the way the arrangement places them: three columns,
    // the fifth window to the right of the expanded current one.
    const CPoint places[5] = {{7, 7}, {345, 7}, {683, 7}, {7, 7 + pitch}, {683, 7 + pitch}};
    for (int i = 0; i < 5; ++i) {
        const CPoint at = places[i];
        CTestToolWnd* w = f.AddWindow(specs[i].type, specs[i].kind, specs[i].title, at, state);
        ASSERT_NE(w, nullptr);
        w->SetIconColor(specs[i].colour);
        wnds.push_back(w);
    }
    // The current window: expanded in the normal mode, and highlighted.
    wnds[1]->Activate(0);
    if (mode == LAYOUT_NORMAL)
        wnds[1]->SetExpandState(EXPAND_FULL);
    wnds[1]->StartHighlight();
    f.lists.GetTabCtrl()->SetActiveTab(1);
    QCoreApplication::processEvents();
    wnds[1]->RedrawWindow();
    const QImage shot = f.top.grab().toImage();
    EXPECT_TRUE(wnds[1]->IsHighlightRunning());
    ASSERT_TRUE(shot.save(GalleryDir() + QStringLiteral("/") + name));
}

TEST(ShellGalleryTest, GalleryStepSheetOfBaseWindowsInBothLayoutModes)
{
    RenderSheet(LAYOUT_NORMAL, QStringLiteral("sheet-normal.png"));
    RenderSheet(LAYOUT_LARGE, QStringLiteral("sheet-large.png"));
    EXPECT_TRUE(QFile::exists(GalleryDir() + "/sheet-normal.png"));
    EXPECT_TRUE(QFile::exists(GalleryDir() + "/sheet-large.png"));
}

} // namespace
