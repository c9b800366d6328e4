// links: app xinput
// What a user does with the mouse, through the X server, beside plain Qt
// doing the same visible work in the same run (rounds alternate between them,
// KESTRUM_BENCH_ROUNDS, 3 by default, and medians are compared):
//  - The ribbon's "Add Left" button with 100 in its box: a left click
//    pressed through the X server on the real button, the progress box it
//    shows, the 100 count-downs, until the screen is still (no paint for
//    200 ms); against a window whose "Add Left" push button, clicked the same
//    way, shows a box and adds 100 framed panels to a scroll area, and
//    against a second such window, the sliding anchor, that does what the
//    program shows: its button shows the box, makes 100 framed panels the
//    size of a count-down (331 x 102) off the canvas at (-500, -500), and
//    slides them to their places in rows 7 pixels apart (as the sheet lays
//    its windows out, in a scroll area the size of the program's sheet) in
//    10 cosine-eased steps of a 15 ms timer; the first panel is scrolled
//    into view and tinted light green, the tint fading by 18 of 255 every
//    20 ms (15 ticks), as the first new window's highlight fades. Rounds
//    rotate among the three, the program first in the first round.
//  - Wheel notches pressed through the X server over a sheet of 100 windows
//    (buttons 4 and 5, one every 10 ms, down then back up), against a
//    QScrollArea of 100 framed panels: the frames painted while the wheel
//    turns, and how long after the last notch reached the window the last
//    paint came.
// A paint of single lines of text alone (the status bar's clock with its
// tenths, a stopped count-down's next end) does not count as the screen
// moving; those are counted apart. KESTRUM_BENCH_FRAMES=1 prints each frame's
// time, KESTRUM_BENCH_LATE=1 what paints in the last second when the screen
// never goes still, KESTRUM_BENCH_SHOT=file.png the main window after Add Left.
// Needs an X server: QT_QPA_PLATFORM=xcb with a DISPLAY (a private Xvfb
// without other windows, e.g. `Xvfb :9 -screen 0 1600x1000x24`).
#include "common/Alternate.h"
#include "common/AnchorPanels.h"
#include "common/EnvInt.h"
#include "common/Median.h"
#include "common/ProgramInProcess.h"
#include "common/XServerInput.h"
#include "platform/framework/Ribbon.h"
#include "shell/CommandIds.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWindows = 100;
constexpr qint64 kMs = 1'000'000;

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Every paint within `within` (or the whole process), by passes of the event
// loop; a pass that painted is a frame, timed at the pass's end. Notes the
// widgets that painted late, and the top-level windows other than `main`
// shown meanwhile.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* main, QWidget* within = nullptr) : m_main(main), m_within(within)
    {
        qApp->installEventFilter(this);
        m_clock.start();
    }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return QObject::eventFilter(o, e);
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && (!m_within || w == m_within || m_within->isAncestorOf(w))) {
            if (IsTextLine(static_cast<QPaintEvent*>(e)->region())) {
                ++linePaints;
                return QObject::eventFilter(o, e);
            }
            ++paints;
            m_pending = true;
            if (m_noteLate) {
                std::string name = w->metaObject()->className();
                if (name == "QWidget" && w->parentWidget())
                    name += std::string(" in ") + w->parentWidget()->metaObject()->className();
                ++late[name];
                if (qEnvironmentVariableIsSet("KESTRUM_BENCH_LATE")) {
                    const QRect r = static_cast<QPaintEvent*>(e)->rect();
                    std::fprintf(stderr, "late paint at %.1f ms: %s %dx%d+%d+%d\n", Now() / 1e6, name.c_str(), r.width(),
                                 r.height(), r.x(), r.y());
                }
            }
        } else if (e->type() == QEvent::Show && w->isWindow() && w != m_main) {
            ++boxesShown;
        } else if (e->type() == QEvent::Wheel && e->spontaneous()) {
            lastWheelNs = m_clock.nsecsElapsed();
            ++wheels;
        }
        return QObject::eventFilter(o, e);
    }
    qint64 Now() const { return m_clock.nsecsElapsed(); }
    // One pass of the event loop, waiting for something to come; true when
    // it painted.
    bool Pass()
    {
        m_pending = false;
        m_paintsBefore = paints;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!m_pending)
            return false;
        ++frames;
        lastPaintNs = Now();
        if (paints - m_paintsBefore >= kLargeFrame)
            lastLargeNs = lastPaintNs;
        if (qEnvironmentVariableIsSet("KESTRUM_BENCH_FRAMES"))
            std::fprintf(stderr, "frame at %.1f ms, %d paints so far\n", lastPaintNs / 1e6, paints);
        if (!firstPaintNs)
            firstPaintNs = lastPaintNs;
        return true;
    }
    // Runs the loop until nothing has painted for `quietMs` since `fromNs` (or
    // the last paint), or `capMs` have passed; false when it never went quiet.
    bool UntilQuiet(qint64 fromNs, int quietMs, int capMs)
    {
        QTimer wake; // the loop wakes up at least this often to look at the clock
        wake.start(5);
        for (;;) {
            Pass();
            const qint64 now = Now();
            if (now - std::max(fromNs, lastPaintNs) >= quietMs * kMs)
                return true;
            if (now - fromNs > capMs * kMs)
                return false;
            m_noteLate = now - fromNs > (capMs - 1000) * kMs;
        }
    }
    // The late painters, "class x count" each.
    std::string Late() const
    {
        std::string s;
        for (const auto& [name, count] : late)
            s += (s.empty() ? "" : ", ") + name + " x" + std::to_string(count);
        return s;
    }

    // A paint of single lines of text only: the status bar's clock, which
    // shows tenths of a second, and the tenths a stopped count-down shows in
    // its next end ("now" plus its time) change ten times a second on a still
    // screen; such paints are counted apart and do not keep the screen moving.
    static bool IsTextLine(const QRegion& region)
    {
        for (const QRect& r : region)
            if (r.height() > 24 || r.width() > 200)
                return false;
        return true;
    }

    int paints = 0, linePaints = 0, frames = 0, boxesShown = 0, wheels = 0;
    qint64 firstPaintNs = 0, lastPaintNs = 0, lastWheelNs = 0;
    // The last frame that painted at least this many widgets: the last of
    // the windows moving, before the new current window's highlight fades
    // (one window a frame).
    static constexpr int kLargeFrame = 10;
    qint64 lastLargeNs = 0;
    std::map<std::string, int> late;

private:
    QWidget* m_main;
    QWidget* m_within;
    QElapsedTimer m_clock;
    bool m_pending = false;
    bool m_noteLate = false;
    int m_paintsBefore = 0;
};

// Runs the loop until `widget` has been painted and the window is still for
// 300 ms: what the user sees before acting.
void SettleShown(QWidget* widget)
{
    PaintLog log(widget->window());
    log.UntilQuiet(log.Now(), 300, 5000);
}

QPoint CentreOnScreen(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

struct Round {
    double settledMs = -1;   // click to the last paint before 200 ms of quiet
    double firstPaintMs = -1;
    double lastLargeMs = -1; // click to the last frame painting 10 widgets or more
    double cpuMs = 0;        // the process's processor time from the click to the end of the 200 ms of quiet
    double paints = 0;
    bool box = false;        // a progress box was shown
    std::string neverQuiet;  // what kept painting, when it never went quiet
    std::string error;
};

std::vector<double> Figures(const std::vector<Round>& rounds, double Round::*field)
{
    std::vector<double> v;
    for (const Round& r : rounds)
        v.push_back(r.*field);
    return v;
}

// --- Add Left --------------------------------------------------------------------------------

constexpr int kQuietMs = 200;
constexpr int kCapMs = 8000;

// Clicks `button` through the X server and times what follows.
Round ClickAndSettle(XServerInput& x, QWidget* button, QWidget* main)
{
    Round r;
    const QPoint at = CentreOnScreen(button);
    PaintLog log(main);
    const qint64 t0 = log.Now();
    const double cpu0 = CpuMs();
    x.Click(at.x(), at.y(), 1);
    const bool quiet = log.UntilQuiet(t0, kQuietMs, kCapMs);
    r.cpuMs = CpuMs() - cpu0;
    r.paints = log.paints;
    r.box = log.boxesShown > 0;
    r.firstPaintMs = log.firstPaintNs ? (log.firstPaintNs - t0) / 1e6 : -1;
    r.settledMs = (log.lastPaintNs - t0) / 1e6;
    r.lastLargeMs = log.lastLargeNs ? (log.lastLargeNs - t0) / 1e6 : -1;
    if (!quiet)
        r.neverQuiet = log.Late();
    return r;
}

// The size of the program's sheet view in its last Add Left round: the
// sliding anchor shows its panels in a scroll area of that size, so that as
// many of them move in sight as the program's windows do.
QSize g_sheetSize(1120, 560);

Round AddLeftThroughTheRibbon(XServerInput& x)
{
    ProgramInProcess program;
    if (!program.Ok())
        return {};
    CRibbonBar* ribbon = program.Frame()->GetRibbonBar();
    CRibbonElement* count = ribbon->FindByID(ID_SPIN_ADDLEFT);
    CRibbonElement* add = ribbon->FindByID(ID_BUTTON_ADDLEFT);
    if (!count || !add) {
        Round r;
        r.error = "the ribbon has no Add Left button";
        return r;
    }
    count->SetEditText(QStringLiteral("100"));
    ribbon->SendCommand(ID_SPIN_ADDLEFT);
    QWidget* button = add->Control();
    SettleShown(button);
    if (!button->isEnabled() || button->visibleRegion().isEmpty()) {
        Round r;
        r.error = "the ribbon's Add Left button is not enabled and showing";
        return r;
    }
    g_sheetSize = program.Sheet()->size();
    Round r = ClickAndSettle(x, button, program.Frame());
    if (qEnvironmentVariableIsSet("KESTRUM_BENCH_SHOT"))
        program.Frame()->grab().save(qEnvironmentVariable("KESTRUM_BENCH_SHOT"));
    if (const int added = program.Sheet()->Collection().GetCount(); added != kWindows)
        r.error = "the ribbon's Add Left added " + std::to_string(added) + " windows, not " + std::to_string(kWindows);
    return r;
}

// An anchor's main window: its "Add Left" push button above a scroll area.
struct AnchorWindow {
    QMainWindow window;
    QPushButton* button = nullptr;
    QScrollArea* area = nullptr;
    QVBoxLayout* layout = nullptr;
    AnchorWindow()
    {
        window.resize(1600, 1000);
        auto* central = new QWidget(&window);
        layout = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("Add Left"), central);
        area = new QScrollArea(central);
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(area, 1);
        window.setCentralWidget(central);
    }
    // The box the button shows while it adds.
    static void ShowBox(QDialog& box)
    {
        auto* text = new QLabel(QStringLiteral("Adding..."), &box);
        text->setMinimumWidth(240);
        box.show();
    }
    // Shows the window, and once it is still clicks the button and times
    // what follows.
    Round ShowAndClick(XServerInput& x)
    {
        window.show();
        SettleShown(button);
        return ClickAndSettle(x, button, &window);
    }
};

Round AddPanelsThroughAButton(XServerInput& x)
{
    AnchorWindow w;
    w.area->setWidgetResizable(true);
    QObject::connect(w.button, &QPushButton::clicked, &w.window, [&] {
        QDialog box(&w.window);
        AnchorWindow::ShowBox(box);
        w.area->setWidget(FramedPanels(w.area, kWindows));
    });
    return w.ShowAndClick(x);
}

// A framed panel whose inside can be tinted light green, at an opacity
// 0..255, as a highlighted tool window is.
class TintedPanel : public QFrame {
public:
    explicit TintedPanel(QWidget* parent) : QFrame(parent) {}
    void SetTint(int alpha)
    {
        m_alpha = alpha;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (m_alpha <= 0)
            return;
        QPainter painter(this);
        painter.fillRect(contentsRect(), QColor(200, 255, 200, m_alpha));
    }

private:
    int m_alpha = 0;
};

Round AddSlidingPanelsThroughAButton(XServerInput& x)
{
    constexpr int kGap = 7, kWidth = 331, kHeight = 102, kPitch = kHeight + kGap;
    constexpr int kSlideSteps = 10, kSlideMs = 15, kFadeStep = 18, kFadeMs = 20;
    AnchorWindow w;
    QScrollArea* area = w.area;
    area->setFrameShape(QFrame::NoFrame);
    area->setFixedSize(g_sheetSize);
    w.layout->setAlignment(area, Qt::AlignLeft | Qt::AlignTop);
    auto* canvas = new QWidget;
    area->setWidget(canvas);
    canvas->resize(area->viewport()->size());

    const QPoint start(-500, -500);
    std::vector<TintedPanel*> panels;
    std::vector<QPoint> targets;
    int step = 0, alpha = 0;
    QTimer slide, fade;
    QObject::connect(&slide, &QTimer::timeout, &w.window, [&] {
        ++step;
        const double f = (1.0 - std::cos(std::numbers::pi * step / kSlideSteps)) / 2.0;
        for (size_t i = 0; i < panels.size(); ++i)
            panels[i]->move(step == kSlideSteps ? targets[i] : start + (targets[i] - start) * f);
        if (step == kSlideSteps)
            slide.stop();
    });
    QObject::connect(&fade, &QTimer::timeout, &w.window, [&] {
        alpha = std::max(0, alpha - kFadeStep);
        panels.front()->SetTint(alpha);
        if (alpha == 0)
            fade.stop();
    });
    QObject::connect(w.button, &QPushButton::clicked, &w.window, [&] {
        QDialog box(&w.window);
        AnchorWindow::ShowBox(box);
        // Rows of panels as wide as the scroll area takes, left to right.
        const int width = area->viewport()->width() - area->verticalScrollBar()->sizeHint().width();
        QPoint at(kGap, kGap);
        for (int i = 0; i < kWindows; ++i) {
            auto* panel = new TintedPanel(canvas);
            panel->setFrameShape(QFrame::Box);
            panel->setFixedSize(kWidth, kHeight);
            auto* lines = new QGridLayout(panel);
            lines->addWidget(new QLabel(QStringLiteral("%1) Count Down Timer").arg(i + 1), panel), 0, 0);
            lines->addWidget(new QLabel(QStringLiteral("00:05:00.0"), panel), 1, 0);
            lines->addWidget(new QLabel(QStringLiteral("Remain: 00:05:00.0"), panel), 2, 0);
            panel->move(start);
            panel->show();
            if (at.x() != kGap && at.x() + kWidth > width)
                at = QPoint(kGap, at.y() + kPitch);
            panels.push_back(panel);
            targets.push_back(at);
            at.rx() += kWidth + kGap;
        }
        canvas->resize(std::max(width, targets.back().x() + kWidth + kGap), targets.back().y() + kPitch);
        step = 0;
        slide.start(kSlideMs);
        alpha = 255;
        panels.front()->SetTint(alpha);
        fade.start(kFadeMs);
        const QPoint first = targets.front();
        area->ensureVisible(first.x() + kWidth / 2, first.y() + kHeight / 2, kWidth / 2 + kGap, kHeight / 2 + kGap);
    });
    return w.ShowAndClick(x);
}

void BM_AddLeft100ThroughTheRibbonButton(benchmark::State& state)
{
    const std::unique_ptr<XServerInput> x = XServerInput::Open();
    if (!x || QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X server: QT_QPA_PLATFORM=xcb and a DISPLAY with XTEST");
        return;
    }
    for (auto _ : state) {
        // The program goes first in the first round: the sliding anchor takes
        // the size of its sheet.
        const std::vector<std::vector<Round>> all = RotateRounds<Round>(
            EnvInt("KESTRUM_BENCH_ROUNDS", 3),
            {[&] { return AddLeftThroughTheRibbon(*x); }, [&] { return AddPanelsThroughAButton(*x); },
             [&] { return AddSlidingPanelsThroughAButton(*x); }});
        const std::vector<Round>&work = all[0], &anchor = all[1], &sliding = all[2];
        for (const Round& r : work) {
            if (!r.error.empty() || r.settledMs < 0) {
                state.SkipWithError(r.error.empty() ? "the program did not start" : r.error.c_str());
                return;
            }
            if (!r.neverQuiet.empty()) {
                state.SkipWithError(("the program never went quiet; painting late: " + r.neverQuiet).c_str());
                return;
            }
        }
        for (size_t i = 0; i < work.size(); ++i)
            std::fprintf(stderr,
                         "add left round %zu: %.1f ms (first paint %.1f, last large frame %.1f, cpu %.1f) vs %.1f ms "
                         "(%.1f, %.1f, cpu %.1f), sliding %.1f ms (%.1f, %.1f, cpu %.1f)\n",
                         i, work[i].settledMs, work[i].firstPaintMs, work[i].lastLargeMs, work[i].cpuMs,
                         anchor[i].settledMs, anchor[i].firstPaintMs, anchor[i].lastLargeMs, anchor[i].cpuMs,
                         sliding[i].settledMs, sliding[i].firstPaintMs, sliding[i].lastLargeMs, sliding[i].cpuMs);
        const auto median = [](const std::vector<Round>& rounds, double Round::*field) {
            return Median(Figures(rounds, field));
        };
        const auto ratio = [](double w, double a) { return a > 0 ? w / a : 0; };
        const double w = median(work, &Round::settledMs), a = median(anchor, &Round::settledMs);
        const double wf = median(work, &Round::firstPaintMs), af = median(anchor, &Round::firstPaintMs);
        state.counters["settled_ms"] = w;
        state.counters["anchor_settled_ms"] = a;
        state.counters["ratio"] = ratio(w, a);
        state.counters["first_paint_ms"] = wf;
        state.counters["anchor_first_paint_ms"] = af;
        const double wl = median(work, &Round::lastLargeMs), al = median(anchor, &Round::lastLargeMs);
        state.counters["last_large_frame_ms"] = wl;
        state.counters["anchor_last_large_frame_ms"] = al;
        state.counters["ratio_last_large_frame"] = ratio(wl, al);
        state.counters["ratio_first_paint"] = ratio(wf, af);
        const double wc = median(work, &Round::cpuMs);
        state.counters["cpu_ms"] = wc;
        state.counters["anchor_cpu_ms"] = median(anchor, &Round::cpuMs);
        state.counters["paints"] = median(work, &Round::paints);
        state.counters["anchor_paints"] = median(anchor, &Round::paints);
        state.counters["progress_box"] =
            double(std::count_if(work.begin(), work.end(), [](const Round& r) { return r.box; }));
        // Beside the anchor that slides its panels in and fades a highlight
        // as the program does.
        const double ss = median(sliding, &Round::settledMs), sf = median(sliding, &Round::firstPaintMs),
                     sl = median(sliding, &Round::lastLargeMs), sc = median(sliding, &Round::cpuMs);
        state.counters["sliding_settled_ms"] = ss;
        state.counters["sliding_first_paint_ms"] = sf;
        state.counters["sliding_last_large_frame_ms"] = sl;
        state.counters["sliding_cpu_ms"] = sc;
        state.counters["sliding_paints"] = median(sliding, &Round::paints);
        state.counters["ratio_sliding"] = ratio(w, ss);
        state.counters["ratio_sliding_first_paint"] = ratio(wf, sf);
        state.counters["ratio_sliding_last_large_frame"] = ratio(wl, sl);
        state.counters["ratio_sliding_cpu"] = ratio(wc, sc);
    }
}
BENCHMARK(BM_AddLeft100ThroughTheRibbonButton)->Iterations(1)->Unit(benchmark::kSecond);

// --- the wheel -------------------------------------------------------------------------------

constexpr int kNotches = 40;   // each way
constexpr int kNotchGapMs = 10;

struct WheelRound {
    double frames = 0;       // passes that painted while the wheel turned
    double notches = 0;      // wheel events that reached the program
    double afterMs = -1;     // last paint after the last notch
    std::string neverQuiet;
};

// Turns the wheel over `target` down then back up, a notch every 10 ms.
WheelRound TurnTheWheel(XServerInput& x, QWidget* target, QWidget* painted)
{
    WheelRound r;
    const QPoint at = CentreOnScreen(target);
    PaintLog log(target->window(), painted);
    for (int i = 0; i < 2 * kNotches; ++i) {
        x.Click(at.x(), at.y(), i < kNotches ? 5 : 4);
        const qint64 next = log.Now() + kNotchGapMs * kMs;
        QTimer wake;
        wake.start(2);
        while (log.Now() < next)
            log.Pass();
    }
    const int framesWhileTurning = log.frames;
    const qint64 sent = log.Now();
    // The last notches may still be on their way.
    while (log.wheels < 2 * kNotches && log.Now() - sent < 2000 * kMs)
        log.Pass();
    const bool quiet = log.UntilQuiet(log.lastWheelNs, kQuietMs, 3000);
    r.frames = framesWhileTurning;
    r.notches = log.wheels;
    r.afterMs = log.lastPaintNs > log.lastWheelNs ? (log.lastPaintNs - log.lastWheelNs) / 1e6 : 0;
    if (!quiet)
        r.neverQuiet = log.Late();
    return r;
}

WheelRound WheelOverTheSheet(XServerInput& x)
{
    ProgramInProcess program;
    if (!program.Ok())
        return {};
    program.Command(ID_ADD_LEFT_100);
    CKestrumSheetView* sheet = program.Sheet();
    SettleShown(sheet);
    return TurnTheWheel(x, sheet, sheet);
}

WheelRound WheelOverPanels(XServerInput& x)
{
    QMainWindow window;
    window.resize(1600, 1000);
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    window.setCentralWidget(area);
    area->setWidget(FramedPanels(area, kWindows));
    window.show();
    SettleShown(area->viewport());
    return TurnTheWheel(x, area->viewport(), area->viewport());
}

void BM_WheelThroughTheXServer(benchmark::State& state)
{
    const std::unique_ptr<XServerInput> x = XServerInput::Open();
    if (!x || QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X server: QT_QPA_PLATFORM=xcb and a DISPLAY with XTEST");
        return;
    }
    for (auto _ : state) {
        std::vector<WheelRound> work, anchor;
        const int rounds = EnvInt("KESTRUM_BENCH_ROUNDS", 3);
        for (int i = 0; i < rounds; ++i) {
            if (i % 2) {
                anchor.push_back(WheelOverPanels(*x));
                work.push_back(WheelOverTheSheet(*x));
            } else {
                work.push_back(WheelOverTheSheet(*x));
                anchor.push_back(WheelOverPanels(*x));
            }
        }
        std::vector<double> frames, anchorFrames, after, anchorAfter, notches;
        for (size_t i = 0; i < work.size(); ++i) {
            std::fprintf(stderr,
                         "wheel round %zu: %.0f frames, last paint %.1f ms after the last notch (%.0f notches%s%s) vs "
                         "%.0f frames, %.1f ms\n",
                         i, work[i].frames, work[i].afterMs, work[i].notches,
                         work[i].neverQuiet.empty() ? "" : "; never quiet: ", work[i].neverQuiet.c_str(),
                         anchor[i].frames, anchor[i].afterMs);
            frames.push_back(work[i].frames);
            anchorFrames.push_back(anchor[i].frames);
            after.push_back(work[i].afterMs);
            anchorAfter.push_back(anchor[i].afterMs);
            notches.push_back(work[i].notches);
        }
        const double f = Median(frames), af = Median(anchorFrames);
        state.counters["frames"] = f;
        state.counters["anchor_frames"] = af;
        state.counters["ratio"] = af > 0 ? f / af : 0;
        state.counters["paint_after_ms"] = Median(after);
        state.counters["anchor_paint_after_ms"] = Median(anchorAfter);
        state.counters["notches"] = Median(notches);
    }
}
BENCHMARK(BM_WheelThroughTheXServer)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv); }
