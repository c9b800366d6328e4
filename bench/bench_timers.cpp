// links: timers widgets-main
// 100 count-down timer windows showing tenths on one sheet, offscreen, for a
// minute (KESTRUM_BENCH_SECONDS to change it): how late each display tick
// comes after the 100 ms boundary it was armed for (p50, p99, max; early
// ticks counted), wake-ups per second against the 1000 a second that the
// displays need, and the process's CPU use. The first tick of each boundary
// is also counted apart (wake_*): how late the thread wakes, without the
// handling of the other windows due at the same boundary.
#include "platform/base/Clock.h"
#include "shell/AppSettings.h"
#include "timers/TimerWnd.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kTimers = 100;

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int64_t RealtimeUs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// A timer window that notes when each tick is due and when it comes.
class MeasuredTimerWnd : public CTimerWnd {
public:
    explicit MeasuredTimerWnd(CAppSettings& settings) : CTimerWnd(KIND_COUNT_DOWN, settings) {}
    // Due: the boundary the delay was worked out for, on the real-time clock.
    void SetTickTimer(int delayMs, const CMsTime& from) override
    {
        if (delayMs >= 0)
            m_dueUs = (from.seconds * 1000 + from.milliseconds + delayMs) * int64_t(1000);
        CTimerWnd::SetTickTimer(delayMs, from);
    }
    std::vector<int64_t>* lateness = nullptr;
    std::vector<int64_t>* wakeLateness = nullptr; // first tick of each boundary
    int64_t* lastDueUs = nullptr;                 // shared by all windows
    int64_t* handling = nullptr;

protected:
    void OnTimer(UINT_PTR id) override
    {
        const int64_t at = RealtimeUs();
        if (id == kTimerTickTimer && lateness && m_dueUs) {
            lateness->push_back(at - m_dueUs);
            if (m_dueUs != *lastDueUs)
                wakeLateness->push_back(at - m_dueUs);
            *lastDueUs = m_dueUs;
        }
        CTimerWnd::OnTimer(id);
        if (handling)
            *handling += RealtimeUs() - at;
    }

private:
    int64_t m_dueUs = 0;
};

void BM_HundredCountDowns(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("KESTRUM_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("KESTRUM_BENCH_SECONDS")
        : 60;
    for (auto _ : state) {
        CAppSettings settings; // the timers'
        CWnd sheet;
        sheet.CreateEx(0, "sheet", WS_OVERLAPPED, CRect(0, 0, 3400, 2000), nullptr);
        std::vector<int64_t> lateness, wakeLateness;
        int64_t handlingUs = 0, lastDueUs = 0;
        lateness.reserve(size_t(kTimers) * 10 * size_t(seconds + 2));
        std::vector<std::unique_ptr<MeasuredTimerWnd>> timers;
        for (int i = 0; i < kTimers; ++i) {
            auto w = std::make_unique<MeasuredTimerWnd>(settings);
            w->CreateToolWindow(&sheet, CRect((i % 10) * 335, (i / 10) * 105, (i % 10) * 335 + 331, (i / 10) * 105 + 102));
            w->SetShowMilliseconds(true);
            w->ShowWindow(SW_SHOW);
            w->lateness = &lateness;
            w->wakeLateness = &wakeLateness;
            w->lastDueUs = &lastDueUs;
            w->handling = &handlingUs;
            timers.push_back(std::move(w));
        }
        if (!qEnvironmentVariableIsSet("KESTRUM_BENCH_HIDDEN"))
            sheet.ShowWindow(SW_SHOW);
        for (auto& w : timers)
            w->Play();
        RunEventLoop(300); // settle
        lateness.clear();
        wakeLateness.clear();
        handlingUs = 0;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        RunEventLoop(seconds * 1000);
        const double wallSeconds = wall.elapsed() / 1000.0;
        const double cpu = CpuSeconds() - cpu0;
        for (auto& w : timers) {
            w->lateness = nullptr;
            w->handling = nullptr;
        }

        std::vector<int64_t> sorted = lateness;
        std::sort(sorted.begin(), sorted.end());
        std::sort(wakeLateness.begin(), wakeLateness.end());
        const auto quantile = [](const std::vector<int64_t>& v, double q) {
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))] / 1000.0;
        };
        const auto pick = [&](double q) { return quantile(sorted, q); };
        const auto early = std::count_if(sorted.begin(), sorted.end(), [](int64_t v) { return v < 0; });
        state.counters["p50_late_ms"] = pick(0.50);
        state.counters["p99_late_ms"] = pick(0.99);
        state.counters["max_late_ms"] = sorted.empty() ? 0.0 : sorted.back() / 1000.0;
        state.counters["min_late_ms"] = sorted.empty() ? 0.0 : sorted.front() / 1000.0;
        state.counters["early_ticks"] = double(early);
        state.counters["wake_p50_ms"] = quantile(wakeLateness, 0.50);
        state.counters["wake_p99_ms"] = quantile(wakeLateness, 0.99);
        state.counters["wakeups_per_s"] = double(lateness.size()) / wallSeconds;
        state.counters["needed_per_s"] = kTimers * 10.0;
        state.counters["tick_handling_us"] = lateness.empty() ? 0.0 : double(handlingUs) / double(lateness.size());
        state.counters["cpu_percent"] = 100.0 * cpu / wallSeconds;
        timers.clear();
        sheet.DestroyWindow();
    }
}

} // namespace

BENCHMARK(BM_HundredCountDowns)->Iterations(1)->Unit(benchmark::kSecond);
