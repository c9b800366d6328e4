// A batch of new windows (Add Left 10) joins the sheet's arrangement at once:
// the canvas is sized once for the whole batch, not row by row, and the
// windows come to rest where adding them one by one puts them. Slid into
// their places, the windows show on the screen what they hold.
#include "platform/framework/DocView.h"
#include "shell/AppSettings.h"
#include "shell/BaseWnd.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/SheetMotion.h"
#include "shell/WimbrellTimerView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../alerts/AlertsUiFixture.h"
#include "AppProgram.h"
#include "TestSupport.h"

using TestSupport::WaitFor;

namespace {

// The part of a tool window that the screen shows of its own frame: what no
// other window and none of its controls cover, in the window's coordinates.
QRegion BareShownPart(QWidget* w)
{
    QRegion bare = w->visibleRegion();
    for (QObject* o : w->children())
        if (auto* child = qobject_cast<QWidget*>(o); child && child->isVisible())
            bare -= child->geometry();
    return bare;
}

// The rectangles of `bare` where the screen's pixels differ from `expected`
// (both in the window's coordinates), as text.
std::string Differences(const QImage& shown, const QImage& expected, const QRegion& bare)
{
    std::string out;
    for (const QRect& r : bare)
        if (shown.copy(r) != expected.copy(r))
            out += " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                   std::to_string(r.height());
    return out;
}

// Counts the resizes of one widget.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~ResizeCounter() override { m_widget->removeEventFilter(this); }
    int resizes = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Resize)
            ++resizes;
        return false;
    }

private:
    QWidget* m_widget;
};

class AddBatchArrangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(ShowMainWindowAt(program, 900, 600));
    }
    // The places of the sheet's windows once every slide has ended.
    std::vector<QRect> RestingPlaces(CWimbrellTimerView* sheet)
    {
        EXPECT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }, 10000));
        std::vector<QRect> places;
        for (CBaseWnd* w : sheet->Collection().GetWindows())
            places.push_back(w->geometry());
        return places;
    }
    ScopedProgramDesktop desktop{QStringLiteral("instance-add-batch")};
    UiHooks hooks;
    AppProgram program;
};

} // namespace

TEST_F(AddBatchArrangeTest, AddLeftSizesTheCanvasOnceAndRestsWhereSingleAddsDo)
{
    CWimbrellTimerView* batchSheet = program.ActiveSheet();
    ASSERT_NE(batchSheet, nullptr);
    {
        ResizeCounter canvas(batchSheet->ChildContainer());
        program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
        // More rows than the sheet shows: the canvas grows, once.
        EXPECT_EQ(canvas.resizes, 1);
    }
    ASSERT_EQ(batchSheet->Collection().GetCount(), 10);
    const std::vector<QRect> batch = RestingPlaces(batchSheet);

    program.Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
    CWimbrellTimerView* singleSheet = program.ActiveSheet();
    ASSERT_NE(singleSheet, nullptr);
    ASSERT_NE(singleSheet, batchSheet);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(program.AddTimer(ID_BUTTON_ADDCOUNTDOWN), nullptr);
    singleSheet->ScrollToPosition(CPoint(0, 0));
    batchSheet->ScrollToPosition(CPoint(0, 0));
    EXPECT_EQ(RestingPlaces(singleSheet), RestingPlaces(batchSheet));
    EXPECT_EQ(RestingPlaces(batchSheet), batch);
}

TEST_F(AddBatchArrangeTest, WindowsSlidIntoPlaceShowTheirFramesAndTheSheetBetweenThem)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // Calculators: nothing on them changes by itself while the screen is read.
    CAppSettings& settings = sheet->SheetSettings();
    const int type = settings.lButtonWndType(), kind = settings.lButtonSubType();
    settings.setLButtonCommand(1, 0);
    program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
    settings.setLButtonCommand(type, kind);
    ASSERT_EQ(sheet->Collection().GetCount(), 10);
    // The slide, then the first window's highlight fading out.
    ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }, 10000));
    CBaseWnd* first = sheet->Collection().GetWindows().front();
    ASSERT_TRUE(first->IsCurrent());
    ASSERT_TRUE(WaitFor([&] { return !first->IsHighlightRunning(); }, 10000));
    TestSupport::RunEventsFor(100);

    QWidget* canvas = sheet->ChildContainer();
    const QImage screen = ShownPixels(canvas);
    QRegion covered;
    int seen = 0;
    for (CBaseWnd* w : sheet->Collection().GetWindows()) {
        const QRegion bare = BareShownPart(w);
        covered += w->visibleRegion().translated(w->pos());
        if (bare.isEmpty())
            continue;
        ++seen;
        w->ComposeFrame(nullptr); // what the window holds now
        const QImage shown = screen.copy(QRect(w->pos(), w->size()));
        EXPECT_EQ(Differences(shown, w->FrameImage(), bare), "") << w->GetTitleText().toStdString();
    }
    EXPECT_GE(seen, 4);
    // The current window is not darkened as the others are: windows share a
    // background only where they look alike.
    CBaseWnd* other = sheet->Collection().GetWindows()[1];
    const QPoint margin(4, 60); // left of the content, under no control
    ASSERT_TRUE(BareShownPart(first).contains(margin));
    ASSERT_TRUE(BareShownPart(other).contains(margin));
    EXPECT_GT(screen.pixelColor(first->pos() + margin).lightness(),
              screen.pixelColor(other->pos() + margin).lightness() + 20);
    // Between the windows: the sheet's colour, nothing left behind by a slide.
    const QRegion between = QRegion(canvas->visibleRegion()) - covered;
    const QColor sheetColour = ToQColor(sheet->GetBackgroundColor());
    int wrong = 0;
    for (const QRect& r : between)
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                wrong += screen.pixelColor(x, y) != sheetColour;
    EXPECT_EQ(wrong, 0);
}

// A window sliding into sight shows the frame it composed when it first
// showed; it composes it again only for a change of its own (the current
// window's highlight fading), not at every step that brings more of it into
// sight.
TEST_F(AddBatchArrangeTest, WindowsSlidingIntoSightComposeTheirFramesOnce)
{
    CWimbrellTimerView* sheet = program.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    CAppSettings& settings = sheet->SheetSettings();
    const int type = settings.lButtonWndType(), kind = settings.lButtonSubType();
    settings.setLButtonCommand(1, 0); // calculators: nothing on them changes by itself
    // The frame each window holds, as each of its paints begins.
    struct Seen {
        int paints = 0;
        std::vector<qint64> frames;
    };
    std::map<CBaseWnd*, Seen> seen;
    struct FrameWatch : QObject {
        std::map<CBaseWnd*, Seen>* seen = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                if (auto* w = dynamic_cast<CBaseWnd*>(o)) {
                    Seen& s = (*seen)[w];
                    ++s.paints;
                    const qint64 key = w->FrameImage().cacheKey();
                    if (s.frames.empty() || s.frames.back() != key)
                        s.frames.push_back(key);
                }
            return false;
        }
    } watch;
    watch.seen = &seen;
    qApp->installEventFilter(&watch);
    program.Frame()->SendMessage(WM_COMMAND, ID_ADD_LEFT_10, 0);
    settings.setLButtonCommand(type, kind);
    ASSERT_EQ(sheet->Collection().GetCount(), 10);
    ASSERT_TRUE(WaitFor([&] { return !sheet->Motion().IsAnimating(); }, 10000));
    CBaseWnd* first = sheet->Collection().GetWindows().front();
    ASSERT_TRUE(WaitFor([&] { return !first->IsHighlightRunning(); }, 10000));
    TestSupport::RunEventsFor(100);
    qApp->removeEventFilter(&watch);

    int slidIn = 0;
    for (CBaseWnd* w : sheet->Collection().GetWindows()) {
        if (w == first || !seen.count(w))
            continue;
        const Seen& s = seen[w];
        std::vector<qint64> frames = s.frames;
        if (frames.back() != w->FrameImage().cacheKey())
            frames.push_back(w->FrameImage().cacheKey());
        // Before its first paint the window holds no frame; then the one.
        EXPECT_LE(frames.size(), 2u) << w->GetTitleText().toStdString() << ": " << s.paints << " paints";
        slidIn += s.paints > 1;
    }
    EXPECT_GE(slidIn, 3); // windows painted step by step as they came into sight
    // The current window composed its frame for the highlight's ticks.
    EXPECT_GT(seen[first].frames.size(), 5u);
}
