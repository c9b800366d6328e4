#pragma once
// A timer model on a virtual clock, with every outside effect recorded. The
// settings the model reads are the harness's own Settings member (fixed ones
// in TimerHarness.h here).
#include "core/EmailThread.h"
#include "core/SmtpAccount.h"
#include "core/TimerModel.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <ctime>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const CMsTime& t, std::ostream* os) { *os << t.seconds << '.' << t.milliseconds; }
inline void PrintTo(const CMsTimeSpan& t, std::ostream* os) { *os << t.seconds << '.' << t.milliseconds << 's'; }

// The lines, each ended by CR LF.
inline QString CrlfLines(std::initializer_list<const char*> lines)
{
    QString out;
    for (const char* l : lines)
        out += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return out;
}

// 2024-03-05 10:00:00 UTC, a Tuesday.
inline constexpr int64_t kT0 = 1709632800;

class FakeTimerEffects : public ITimerEffects {
public:
    ~FakeTimerEffects() override
    {
        for (auto& j : jobs)
            delete j.job;
    }
    void StateChanged(int o, int n) override { log << QStringLiteral("state %1>%2").arg(o).arg(n); }
    void MarkModified(int reason) override { modified << reason; }
    void AlertedChanged(bool on) override
    {
        alertedCount += on ? 1 : -1;
        log << (on ? QStringLiteral("alerted") : QStringLiteral("unalerted"));
    }
    QString Title() const override { return title; }
    void SetTickTimer(int delay, const CMsTime& from) override
    {
        tickDelay = delay;
        tickDue = std::min(from.seconds * 1000 + from.milliseconds, ClockNow().TotalMilliseconds()) + delay;
    }
    void SetFlashTimer(bool run) override { flashTimer = run; }
    void DisplayChanged(bool) override { ++displayChanges; }
    void FlashTaskbar() override { log << QStringLiteral("taskbar"); }
    void ShowBubble(const QString& t, const QString& text) override { bubbles << t + u'|' + text; }
    void PlaySound(const CSoundFlashInfo&) override
    {
        soundPlaying = true;
        log << QStringLiteral("sound");
    }
    void StopSound() override { soundPlaying = false; }
    bool SoundPlaying() const override { return soundPlaying; }
    void AskQuestion(const QString& text) override { questions << text; }
    const CSmtpHostInfo* Account() const override { return hasAccount ? &account : nullptr; }
    void QueueJob(CEmailThread* job, const CMsTime& due, CMsTime&) override { jobs.push_back({job, due}); }
    void PostMessageText(const QString& text) override { posted << text; }
    void CollectMissedEnds(const std::function<void(IPastAlertCollector&)>& record) override
    {
        class Collector final : public IPastAlertCollector {
        public:
            explicit Collector(FakeTimerEffects& fx) : m_fx(fx) {}
            void Add(CLapData* r) override
            {
                if (r && (r->m_nKind == LAP_KIND_END || r->m_nKind == LAP_KIND_ALARM))
                    m_fx.missed.push_back(r->m_time);
            }
            void AttachJob(CEmailThread* job) override
            {
                ++m_fx.missedJobs;
                delete job;
            }

        private:
            FakeTimerEffects& m_fx;
        } collector(*this);
        record(collector);
    }

    struct Job {
        CEmailThread* job;
        CMsTime due;
    };
    QString title = QStringLiteral("T");
    int tickDelay = -1;
    int64_t tickDue = 0; // clock milliseconds at which the armed tick fires
    bool flashTimer = false;
    bool soundPlaying = false;
    int alertedCount = 0;
    int displayChanges = 0; // times the window was told to show new texts
    bool hasAccount = false;
    CSmtpHostInfo account;
    QStringList log, bubbles, questions, posted;
    QList<int> modified;
    std::vector<const CLapData*> history; // what the model signals to the history
    std::vector<Job> jobs;
    std::vector<CMsTime> missed; // ends recorded as missed while the program stood still
    int missedJobs = 0;
};

// Settings: the test's known settings, handed to the timer through Sources().
template <class Settings>
struct BasicTimerHarness {
    explicit BasicTimerHarness(int kind, int64_t startMs = kT0 * 1000) : clock(ClockReading::FromMilliseconds(startMs))
    {
        model = std::make_unique<CTimerModel>(kind, &fx, settings.Sources());
        QObject::connect(model.get(), &CTimerModel::historyRecordAdded,
                         [this](const CLapData& r) { fx.history.push_back(&r); });
        model->Initialise();
    }
    CMsTime Now() const { return CMsTime::Now(); }
    // Runs the display tick in virtual time for ms milliseconds; returns the ticks run.
    int Run(int64_t ms)
    {
        const int64_t end = clock.clock().Now().TotalMilliseconds() + ms;
        int ticks = 0;
        while (fx.tickDelay >= 0 && fx.tickDue <= end) {
            clock.AdvanceMs(std::max<int64_t>(fx.tickDue - clock.clock().Now().TotalMilliseconds(), 0));
            fx.tickDelay = -1;
            model->OnTick();
            ++ticks;
        }
        clock.AdvanceMs(end - clock.clock().Now().TotalMilliseconds());
        return ticks;
    }
    void Advance(int64_t ms) { clock.AdvanceMs(ms); }

    Settings settings;
    TestSupport::ScopedClock clock;
    FakeTimerEffects fx;
    std::unique_ptr<CTimerModel> model;
};

// Sets TZ for the lifetime of the object and restores it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    QByteArray m_old;
};

// A step of the given seconds and cycles that goes on by itself.
inline CCountDownStep MakeStep(const QString& title, int seconds, int cycles = 1, bool pause = false)
{
    CCountDownStep s;
    s.m_strTitle = title;
    s.m_nMinutes = 0;
    s.m_nSeconds = seconds;
    s.m_nCycles = cycles;
    s.m_nPauseAfterCycle = pause ? 1 : 0;
    s.Invalidate();
    return s;
}

// A short silent RIFF WAVE file (8 kHz, 8-bit mono) in the scratch folder;
// a file that cannot be written fails the test.
inline QString WriteSilentWave(const QString& name, int ms)
{
    const int samples = 8 * ms;
    QByteArray b("RIFF");
    b += TestSupport::Ints({36 + samples});
    b += "WAVEfmt ";
    b += TestSupport::Ints({16});
    b += QByteArray::fromHex("01000100401f0000401f000001000800");
    b += "data";
    b += TestSupport::Ints({samples});
    b += QByteArray(samples, char(0x80));
    const QString path = QDir(TestSupport::ScratchDir()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return path;
}

// Replaces the count-down's steps.
inline void SetSteps(CTimerModel& m, std::initializer_list<CCountDownStep> steps)
{
    m.GetSequence().Clear();
    for (const CCountDownStep& s : steps)
        m.AppendStep(s);
    m.GetSequence().SetCurrentStep(m.GetSequence().GetFirst());
    m.UpdateDurationFromSteps();
    m.ResetState(true);
}

// One entry of the model's lap-key tables (index as LapKeyIndex gives it).
inline void SetKeyInUse(CTimerModel& m, int index, bool inUse)
{
    std::array<int, LAP_KEY_TABLE_SIZE> keys = m.GetKeysInUse();
    keys[size_t(index)] = inUse ? 1 : 0;
    m.SetKeysInUse(keys);
}
inline void SetDefaultNote(CTimerModel& m, int index, const QString& note)
{
    std::array<QString, LAP_KEY_TABLE_SIZE> notes = m.GetDefaultNotes();
    notes[size_t(index)] = note;
    m.SetDefaultNotes(notes);
}
inline void SetLapCount(CTimerModel& m, int index, int count)
{
    std::array<int, LAP_KEY_TABLE_SIZE> counts = m.GetLapCounts();
    counts[size_t(index)] = count;
    m.SetLapCounts(counts);
}
