// links: app xinput
// The program's interface against plain Qt doing the same work, each pair
// measured in the same run: rounds alternate between the program and its
// anchor (KESTRUM_BENCH_ROUNDS, 3 by default) and the medians are compared.
//  - Ticking: CPU of 100 running count-downs showing tenths, against 100
//    plain displays on precise timers re-armed to the next tenth of a second
//    (KESTRUM_BENCH_SECONDS of ticking per round, 5 by default).
//  - A keystroke in a molar-mass window's formula to its last paint, with
//    the paints and painted pixels it took, against a bare QLineEdit window.
//    Offscreen the keys are sent to the field back to back, which times the
//    program's own work; on an X server they go through the server as a
//    keyboard's do (XTEST), a fast typist's pace apart, and each is timed from
//    its press to the last paint it caused.
//  - "Add Left" of 100 count-downs to a settled, painted sheet, against
//    adding 100 framed panels to a plain scroll area. This isolates the
//    command's own work: it is sent straight to the frame (no button, no
//    progress box) and timed until three passes of the loop paint nothing,
//    which comes before the windows' slide-in and highlight have run; the
//    user's path (the ribbon button clicked through the X server, until the
//    screen is still) is bench_userpath.
//  - Scrolling a sheet of 100 windows with the wheel as fast as it goes:
//    frames painted per second, against a QScrollArea of 100 panels. The
//    wheel events are sent inside the process, which isolates the painting;
//    the wheel turned through the X server is bench_userpath.
// Offscreen by default; QT_QPA_PLATFORM=xcb with a DISPLAY (Xvfb) measures
// against a real X server.
#include "common/Alternate.h"
#include "common/AnchorPanels.h"
#include "app/KestrumProgram.h"
#include "common/EnvInt.h"
#include "common/Median.h"
#include "common/ProgramInProcess.h"
#include "common/XServerInput.h"
#include "calculators/FormulaCalculatorWnd.h"
#include "platform/framework/Doc.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Profile.h"
#include "platform/system/SingleInstance.h"
#include "shell/CommandIds.h"
#include "shell/KestrumSheetView.h"
#include "shell/MainFrame.h"
#include "shell/WimbrellTimerApp.h"
#include "timers/TimerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWindows = 100;

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every paint of the process (or of one widget and its children): how many,
// how many pixels, and when the last one ended.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* within = nullptr) : m_within(within) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    void Reset()
    {
        paints = 0;
        redraws = 0;
        pixels = 0;
        lastPaintNs = 0;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && Counts(static_cast<QWidget*>(o))) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += int64_t(r.width()) * r.height();
            m_pending = true;
        }
        return QObject::eventFilter(o, e);
    }
    // Delivers what is pending until a few passes paint nothing more; true
    // when the last pass painted (the end of that pass is noted).
    void Settle(const QElapsedTimer& clock)
    {
        for (int quiet = 0; quiet < 3;) {
            m_pending = false;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (m_pending) {
                lastPaintNs = clock.nsecsElapsed();
                ++redraws;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    // One pass of the event loop; true when it painted.
    bool Pass()
    {
        m_pending = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return m_pending;
    }

    int paints = 0;
    int redraws = 0;   // passes of the event loop that painted
    int64_t pixels = 0;
    qint64 lastPaintNs = 0;

private:
    bool Counts(QWidget* w) const { return !m_within || w == m_within || m_within->isAncestorOf(w); }
    QWidget* m_within;
    bool m_pending = false;
};

// The whole program with a new sheet, in this process.
class Program : public ProgramInProcess {
public:
    void Settle()
    {
        QElapsedTimer clock;
        clock.start();
        PaintCounter().Settle(clock);
    }
};

// A plain main window of the program's size.
std::unique_ptr<QMainWindow> BareWindow()
{
    auto w = std::make_unique<QMainWindow>();
    w->resize(1600, 1000);
    return w;
}

using Pair = Alternated<double>;

// `work` and `anchor` alternately, as many rounds as KESTRUM_BENCH_ROUNDS says.
Pair Alternate(const std::function<double()>& work, const std::function<double()>& anchor)
{
    return AlternateRounds<double>(EnvInt("KESTRUM_BENCH_ROUNDS", 3), work, anchor);
}

void Report(benchmark::State& state, const Pair& p, const char* what)
{
    const double w = Median(p.work), a = Median(p.anchor);
    state.counters[std::string(what)] = w;
    state.counters[std::string("anchor_") + what] = a;
    state.counters["ratio"] = a > 0 ? w / a : 0;
}

// --- ticking ---------------------------------------------------------------------------------

// The process's CPU use while the event loop runs for `seconds`, after half a
// second to settle.
double CpuPercentOver(int seconds)
{
    RunEventLoop(500);
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEventLoop(seconds * 1000);
    return 100.0 * (CpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

double TickCpuOfCountDowns(int seconds)
{
    Program program;
    if (!program.Ok())
        return -1;
    program.Command(ID_ADD_LEFT_100);
    for (CBaseWnd* w : program.Sheet()->Collection().GetWindows())
        if (auto* timer = dynamic_cast<CTimerWnd*>(w)) {
            timer->SetShowMilliseconds(true);
            timer->Play();
        }
    return CpuPercentOver(seconds);
}

// A display showing tenths: its own text painted on a fixed face, its precise
// timer re-armed to the next boundary.
class TenthsDisplay : public QWidget {
public:
    explicit TenthsDisplay(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(150, 24);
        Arm();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    void Arm()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QTimer::singleShot(int(100 - now % 100), Qt::PreciseTimer, this, [this] {
            const qint64 at = QDateTime::currentMSecsSinceEpoch();
            m_text = QStringLiteral("%1.%2").arg(at / 1000 % 3600).arg(at / 100 % 10);
            update();
            Arm();
        });
    }
    QString m_text;
};

double TickCpuOfBareTimers(int seconds)
{
    auto window = BareWindow();
    auto* content = new QWidget(window.get());
    window->setCentralWidget(content);
    auto* grid = new QGridLayout(content);
    for (int i = 0; i < kWindows; ++i)
        grid->addWidget(new TenthsDisplay(content), i / 10, i % 10);
    window->show();
    return CpuPercentOver(seconds);
}

void BM_TickCpu(benchmark::State& state)
{
    const int seconds = EnvInt("KESTRUM_BENCH_SECONDS", 5);
    for (auto _ : state) {
        const Pair p = Alternate([&] { return TickCpuOfCountDowns(seconds); }, [&] { return TickCpuOfBareTimers(seconds); });
        Report(state, p, "cpu_percent");
        for (size_t i = 0; i < p.work.size(); ++i)
            std::fprintf(stderr, "tick round %zu: %.2f%% vs %.2f%%\n", i, p.work[i], p.anchor[i]);
    }
}
BENCHMARK(BM_TickCpu)->Iterations(1)->Unit(benchmark::kSecond);

// --- a keystroke -----------------------------------------------------------------------------

struct KeystrokeFigures {
    std::vector<double> ms, paints, redraws, pixels;
    bool typed = false;   // every key reached the field
    std::string failure;  // else why not
};

// Between two keys pressed through the X server the program idles this long:
// twenty keys a second, faster than anybody types.
constexpr int kKeyGapMs = 50;

// Sees a key's release come from the window system.
class ReleaseWatch : public QObject {
public:
    ReleaseWatch() { qApp->installEventFilter(this); }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && e->spontaneous() && static_cast<QKeyEvent*>(e)->key() == key)
            seen = true;
        return QObject::eventFilter(o, e);
    }
    int key = 0;
    bool seen = false;
};

// Types into `target` (a field given the focus), each key timed to the last
// paint it caused. With `xinput` the keys go through the X server to the
// window with the keyboard focus; false when one never came.
bool TypeAndTime(QWidget* target, XServerInput* xinput, KeystrokeFigures& out)
{
    static const char keys[] = "C6H12O6";
    constexpr uint32_t kBackSpaceSym = 0xff08;
    PaintCounter counter;
    ReleaseWatch release;
    QElapsedTimer clock;
    clock.start();
    const auto press = [&](int key, const QString& text, uint32_t keysym) {
        if (xinput)
            RunEventLoop(kKeyGapMs);
        counter.Reset();
        const qint64 t0 = clock.nsecsElapsed();
        if (xinput) {
            release.key = key;
            release.seen = false;
            if (!xinput->Tap(keysym)) {
                out.failure = "no key of the X server's keyboard types " + std::to_string(keysym);
                return false;
            }
            while (!release.seen && clock.nsecsElapsed() - t0 < 5'000'000'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!release.seen) {
                const QWidget* focus = QApplication::focusWidget();
                out.failure = "key " + std::to_string(keysym) + " did not come back from the X server within 5 s; " +
                              "focus on " + (focus ? focus->metaObject()->className() : "nothing") +
                              (QApplication::activeWindow() ? "" : ", no active window");
                return false;
            }
        } else {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &down);
            QCoreApplication::sendEvent(target, &up);
        }
        counter.Settle(clock);
        out.ms.push_back(counter.lastPaintNs > t0 ? (counter.lastPaintNs - t0) / 1e6 : 0);
        out.paints.push_back(counter.paints);
        out.redraws.push_back(counter.redraws);
        out.pixels.push_back(double(counter.pixels));
        return true;
    };
    for (const char* k = keys; *k; ++k)
        if (!press(*k >= 'A' && *k <= 'Z' ? Qt::Key_A + (*k - 'A') : Qt::Key_0 + (*k - '0'), QString(QLatin1Char(*k)),
                   uint32_t(*k)))
            return false;
    for (int i = 0; keys[i]; ++i)
        if (!press(Qt::Key_Backspace, QString(), kBackSpaceSym))
            return false;
    return true;
}

KeystrokeFigures MolarMassKeystrokes(XServerInput* xinput)
{
    KeystrokeFigures f;
    Program program;
    if (!program.Ok())
        return f;
    program.Command(ID_BUTTON_ADDFWCALC);
    const auto& windows = program.Sheet()->Collection().GetWindows();
    auto* w = windows.empty() ? nullptr : dynamic_cast<CFormulaCalculatorWnd*>(windows.back());
    if (!w)
        return f;
    program.Frame()->activateWindow();
    w->FormulaField()->SetFocus();
    // A new window slides in from outside the sheet: a user types once it
    // stands in its place, its field on screen.
    QWidget* field = w->FormulaField()->GetLineEdit();
    QElapsedTimer wait;
    wait.start();
    while ((QApplication::focusWidget() != field || program.Sheet()->Motion().IsAnimating() ||
            field->visibleRegion().isEmpty()) &&
           wait.elapsed() < 5000)
        RunEventLoop(10);
    if (field->visibleRegion().isEmpty()) {
        f.failure = "the molar mass window's field is not on screen";
        return f;
    }
    program.Settle();
    f.typed = TypeAndTime(w->FormulaField()->GetLineEdit(), xinput, f);
    return f;
}

KeystrokeFigures BareLineEditKeystrokes(XServerInput* xinput)
{
    KeystrokeFigures f;
    auto window = BareWindow();
    auto* edit = new QLineEdit(window.get());
    edit->setGeometry(20, 20, 300, 22);
    window->show();
    window->activateWindow();
    edit->setFocus();
    QElapsedTimer wait;
    wait.start();
    while (QApplication::focusWidget() != edit && wait.elapsed() < 2000)
        RunEventLoop(10);
    f.typed = TypeAndTime(edit, xinput, f);
    return f;
}

void BM_Keystroke(benchmark::State& state)
{
    // On an X server the keys come through it; without XTEST they are sent
    // inside the process as offscreen.
    const std::unique_ptr<XServerInput> xinput =
        QGuiApplication::platformName() == QLatin1String("xcb") ? XServerInput::Open() : nullptr;
    for (auto _ : state) {
        KeystrokeFigures program, bare;
        bool typed = true;
        std::string failure;
        const auto gather = [&typed, &failure](KeystrokeFigures& into, const KeystrokeFigures& f) {
            typed = typed && f.typed;
            if (!f.typed && failure.empty())
                failure = f.failure;
            into.paints.insert(into.paints.end(), f.paints.begin(), f.paints.end());
            into.pixels.insert(into.pixels.end(), f.pixels.begin(), f.pixels.end());
            into.redraws.insert(into.redraws.end(), f.redraws.begin(), f.redraws.end());
            return Median(f.ms);
        };
        const Pair p = Alternate([&] { return gather(program, MolarMassKeystrokes(xinput.get())); },
                                 [&] { return gather(bare, BareLineEditKeystrokes(xinput.get())); });
        if (!typed) {
            state.SkipWithError(("a key did not reach its field: " + failure).c_str());
            break;
        }
        Report(state, p, "ms");
        state.counters["via_x_server"] = xinput ? 1 : 0;
        state.counters["keys"] = double(program.paints.size());
        state.counters["paints"] = Median(program.paints);
        state.counters["pixels"] = Median(program.pixels);
        state.counters["redraws"] = Median(program.redraws);
        state.counters["anchor_redraws"] = Median(bare.redraws);
        state.counters["anchor_paints"] = Median(bare.paints);
        state.counters["anchor_pixels"] = Median(bare.pixels);
    }
}
BENCHMARK(BM_Keystroke)->Iterations(1)->Unit(benchmark::kSecond);

// --- adding 100 windows ----------------------------------------------------------------------

double AddLeftHundred(std::vector<double>& paints, std::vector<double>& pixels)
{
    Program program;
    if (!program.Ok())
        return -1;
    program.Settle();
    PaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    program.Command(ID_ADD_LEFT_100);
    counter.Settle(clock);
    paints.push_back(counter.paints);
    pixels.push_back(double(counter.pixels));
    return std::max(counter.lastPaintNs, clock.nsecsElapsed()) / 1e6;
}

double AddHundredPanels(std::vector<double>& paints, std::vector<double>& pixels)
{
    auto window = BareWindow();
    auto* area = new QScrollArea(window.get());
    area->setWidgetResizable(true);
    window->setCentralWidget(area);
    window->show();
    RunEventLoop(100);
    PaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    area->setWidget(FramedPanels(area, kWindows));
    counter.Settle(clock);
    paints.push_back(counter.paints);
    pixels.push_back(double(counter.pixels));
    return std::max(counter.lastPaintNs, clock.nsecsElapsed()) / 1e6;
}

void BM_AddLeft100(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> paints, pixels, anchorPaints, anchorPixels;
        const Pair p = Alternate([&] { return AddLeftHundred(paints, pixels); },
                                 [&] { return AddHundredPanels(anchorPaints, anchorPixels); });
        Report(state, p, "ms");
        state.counters["paints"] = Median(paints);
        state.counters["pixels"] = Median(pixels);
        state.counters["anchor_paints"] = Median(anchorPaints);
        state.counters["anchor_pixels"] = Median(anchorPixels);
    }
}
BENCHMARK(BM_AddLeft100)->Iterations(1)->Unit(benchmark::kSecond);

// --- scrolling -------------------------------------------------------------------------------

// Wheel turns sent to `target` as fast as the loop takes them for `ms`,
// turning back at either end: frames painted within `painted` per second.
double WheelFrames(QWidget* target, QWidget* painted, const std::function<int()>& position, int ms)
{
    PaintCounter counter(painted);
    QElapsedTimer clock;
    clock.start();
    int frames = 0, step = -120, last = position();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    while (clock.elapsed() < ms) {
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
        frames += counter.Pass() ? 1 : 0;
        const int now = position();
        if (now == last)
            step = -step;
        last = now;
    }
    return frames * 1000.0 / clock.elapsed();
}

double ScrollSheet(int ms)
{
    Program program;
    if (!program.Ok())
        return -1;
    program.Command(ID_ADD_LEFT_100);
    program.Settle();
    CKestrumSheetView* sheet = program.Sheet();
    return WheelFrames(sheet, sheet, [sheet] { return sheet->GetScrollPosition().y; }, ms);
}

double ScrollPanels(int ms)
{
    auto window = BareWindow();
    auto* area = new QScrollArea(window.get());
    area->setWidgetResizable(true);
    window->setCentralWidget(area);
    area->setWidget(FramedPanels(area, kWindows));
    window->show();
    RunEventLoop(200);
    return WheelFrames(area->viewport(), area->viewport(), [area] { return area->verticalScrollBar()->value(); }, ms);
}

void BM_ScrollFrames(benchmark::State& state)
{
    const int ms = EnvInt("KESTRUM_BENCH_SECONDS", 3) * 1000;
    for (auto _ : state)
        Report(state, Alternate([&] { return ScrollSheet(ms); }, [&] { return ScrollPanels(ms); }), "frames_per_s");
}
BENCHMARK(BM_ScrollFrames)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return RunProgramBenchmarks(argc, argv); }
