// The alert road: bubble, flash, question, notification jobs and catch-up.
#include "core/Notifier.h"

#include <gtest/gtest.h>

#include "TimerHarness.h"

namespace {

// Stands in for the model's catch-up sink: records handed to Add are only kept as pointers, while
// jobs handed to AttachJob are owned here and deleted with the collector.
class Collector : public IPastAlertCollector {
public:
    ~Collector() override { qDeleteAll(jobs); }
    void Add(CLapData* r) override { records.push_back(r); }
    void AttachJob(CEmailThread* job) override { jobs.push_back(job); }
    std::vector<CLapData*> records;
    QList<CEmailThread*> jobs;
};

void AddEmail(CTimerModel& m, const QString& address)
{
    CNotifierElement e;
    e.SetEmail(address);
    AppendNotifier(m.Notifiers(), e);
}

// Fills the server, port, sender and password, not just hasAccount; with hasAccount alone the
// model posts a "could not be sent" message instead of making a job.
void CompleteAccount(FakeTimerEffects& fx)
{
    fx.hasAccount = true;
    fx.account.m_server = "127.0.0.1";
    fx.account.m_port = 2525;
    fx.account.m_email = "lab@example.org";
    fx.account.m_password = "pw";
}

// Steps the flash at most steps times and keeps the alpha after each step; the zero check runs
// before each step, so a fade stops right after it reaches 0 and that 0 is the last entry.
std::vector<int> FlashAlphas(CTimerModel& m, int steps)
{
    std::vector<int> out;
    for (int i = 0; i < steps && m.GetFlashAlpha() != 0; ++i) {
        m.FlashStep();
        out.push_back(m.GetFlashAlpha());
    }
    return out;
}

} // namespace

TEST(TimerAlert, BubbleTextsOfAWashSequence)
{
    // The clock starts at 10:15:10, so the steps end at 10:15:20 (Soak), 10:15:25 and 10:15:30
    // (the two Rinse cycles) and 10:15:35 (the untitled step): four bubbles in 25 s.
    TimerHarness h(KIND_COUNT_DOWN, (kT0 + 15 * 60 + 10) * 1000);
    CTimerModel& m = *h.model;
    SetSteps(m, {MakeStep("Soak", 10), MakeStep("Rinse", 5, 2), MakeStep("", 5)});
    m.Play(nullptr, true);
    h.Run(25000);
    ASSERT_EQ(h.fx.bubbles.size(), 4);
    EXPECT_EQ(h.fx.bubbles[0], "T|1/3 (1/1) - Soak\nAt 10:15:20.0\nNext: Rinse");
    // An untitled step reads "<No Title>" when it is named as the next one, but "<No Step Title>"
    // in its own bubble.
    EXPECT_EQ(h.fx.bubbles[2], "T|2/3 (2/2) - Rinse\nAt 10:15:30.0\nNext: <No Title>");
    EXPECT_EQ(h.fx.bubbles[3], "T|3/3 (1/1) - <No Step Title>\nAt 10:15:35.0\nFinished!");

    TimerHarness alarm(KIND_ALARM);
    // An alarm's bubble has only the time line, with no step or next lines.
    alarm.model->SetAlarm(CMsTime(kT0 + 2, 500), nullptr);
    alarm.Run(3000);
    ASSERT_EQ(alarm.fx.bubbles.size(), 1);
    EXPECT_EQ(alarm.fx.bubbles[0], "T|At 10:00:02.5");
}

TEST(TimerAlert, FlashAlphaSequences)
{
    // The first four steps of any flash, up to the peak of 195.
    const std::vector<int> rise{51, 101, 151, 195};
    TimerHarness h(KIND_ALARM);
    CTimerModel& m = *h.model;
    h.settings.defaults.flashBehaviour = FLASH_CUSTOM_TIMES;
    h.settings.defaults.flashTimes = 1;
    m.SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    h.Run(1500);
    ASSERT_TRUE(h.fx.flashTimer);
    EXPECT_EQ(h.fx.alertedCount, 1);
    std::vector<int> once = FlashAlphas(m, 100);
    std::vector<int> expected = rise;
    // After the peak the alpha falls by 9 a step from 186 and is clamped at 0: 186, 177, … 6, then
    // -3 becomes 0, which gives 22 fade values after the 4 rising ones.
    for (int a = 186; a > -9; a -= 9)
        expected.push_back(a > 0 ? a : 0);
    EXPECT_EQ(once, expected) << "one flash rises to 195 and fades out to 0";
    EXPECT_FALSE(h.fx.flashTimer);

    // Until ended: down to 18 and back up, one pulse of 40 steps.
    TimerHarness p(KIND_ALARM);
    p.settings.defaults.flashBehaviour = FLASH_UNTIL_ENDED;
    p.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    p.Run(1500);
    // Asks for 44 steps: the rise, one full pulse down and back up, and the first steps of the
    // next pulse.
    std::vector<int> pulse = FlashAlphas(*p.model, 44);
    ASSERT_EQ(pulse.size(), 44u);
    EXPECT_EQ(pulse[3], 195);
    EXPECT_EQ(pulse[23], 18);
    EXPECT_EQ(pulse[24], 27);
    EXPECT_EQ(pulse[43], 195);
    // Ending the alert during the first rise lets it reach 195, then fade.
    TimerHarness e(KIND_ALARM);
    e.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    e.Run(1500);
    // One step brings the alpha to 51 before the alert ends, so the collected fade starts at 101
    // and reaches 195 on its third value.
    e.model->FlashStep();
    e.model->EndAlert();
    EXPECT_EQ(e.fx.alertedCount, 0);
    std::vector<int> fade = FlashAlphas(*e.model, 100);
    EXPECT_EQ(fade.front(), 101);
    EXPECT_EQ(fade[2], 195);
    EXPECT_EQ(fade.back(), 0);
}

TEST(TimerAlert, NoFlashWithoutFlashesAndQuestionOnlyWhenAsked)
{
    TimerHarness h(KIND_ALARM);
    h.settings.defaults.flashBehaviour = FLASH_CUSTOM_TIMES;
    // Custom times with zero flashes: the bubble still shows, but no flash timer starts and the
    // timer never counts as alerted.
    h.settings.defaults.flashTimes = 0;
    h.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    h.Run(1500);
    EXPECT_EQ(h.fx.bubbles.size(), 1);
    EXPECT_FALSE(h.fx.flashTimer);
    EXPECT_EQ(h.fx.alertedCount, 0) << "behaviour 2 with 0 flashes: no flash, not alerted";
    EXPECT_TRUE(h.fx.questions.isEmpty());

    TimerHarness q(KIND_ALARM);
    // Copies the zero-flash defaults, so the question below comes only from showDialogBox and does
    // not depend on a flash.
    q.settings.defaults = h.settings.defaults;
    q.settings.defaults.showDialogBox = 1;
    q.fx.title = "Incubator";
    q.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    q.Run(1500);
    ASSERT_EQ(q.fx.questions.size(), 1);
    // The question text takes the timer's title from the effects.
    EXPECT_EQ(q.fx.questions[0], "The timer:\n\nIncubator\n\nwent off, would you like to view this timer?");
}

TEST(TimerAlert, MailBodyLineAndSpacing)
{
    // The clock starts at 10:15:20, so 10 s covers both Rinse cycles, which end at 10:15:25 and
    // 10:15:30: two jobs, and the second one is checked.
    TimerHarness h(KIND_COUNT_DOWN, (kT0 + 15 * 60 + 20) * 1000);
    CTimerModel& m = *h.model;
    h.fx.title = "Wash";
    CompleteAccount(h.fx);
    AddEmail(m, "tech@example.org");
    AddEmail(m, "bad\r\nBcc: x@example.org");
    CNotifierElement text;
    text.SetText("Carrier", "%s@sms.example", "555-0100");
    AppendNotifier(m.Notifiers(), text);
    SetSteps(m, {MakeStep("Rinse", 5, 2), MakeStep("Dry", 5)});
    m.Play(nullptr, true);
    h.Run(10000);
    ASSERT_EQ(h.fx.jobs.size(), 2u);
    const CEmailThread* job = h.fx.jobs[1].job;
    EXPECT_EQ(job->m_body, "03/05/2024 10:15:30.0 => Wash, 1/2 (2/2), Rinse");
    EXPECT_EQ(job->m_recipients, QStringList({"tech@example.org", "5550100@sms.example"}))
        << "a recipient with control characters is dropped";
    // The dropped address counts as neither an email nor a text, so each count is 1.
    EXPECT_EQ(job->m_emailCount, 1);
    EXPECT_EQ(job->m_textCount, 1);
    // Jobs are spaced by due time, not by the end that made them: the second end is at 10:15:30
    // but its job is due at 10:15:55.
    EXPECT_EQ(h.fx.jobs[0].due, CMsTime(kT0 + 15 * 60 + 25, 0)) << "the first job is due at its end";
    EXPECT_EQ(h.fx.jobs[1].due, CMsTime(kT0 + 15 * 60 + 55, 0)) << "the next one 30 s after the first";
}

TEST(TimerAlert, IncompleteAccountAndDisabledNotifications)
{
    TimerHarness h(KIND_ALARM);
    AddEmail(*h.model, "tech@example.org");
    h.fx.hasAccount = true;
    h.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    h.Run(1500);
    EXPECT_TRUE(h.fx.jobs.empty());
    ASSERT_EQ(h.fx.posted.size(), 1);
    EXPECT_TRUE(h.fx.posted[0].startsWith("Your email and text message notifications could not be sent"));

    TimerHarness d(KIND_ALARM);
    AddEmail(*d.model, "tech@example.org");
    CompleteAccount(d.fx);
    // With a complete account that is disabled, no job is made and nothing is posted.
    d.fx.account.m_disable = 1;
    d.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    d.Run(1500);
    EXPECT_TRUE(d.fx.jobs.empty());
    EXPECT_TRUE(d.fx.posted.isEmpty());
}

// The system clock set between two notifications of a timer: the second is
// still spaced half a minute after the first, on the clock as it now stands.
TEST(TimerAlert, NotificationsKeepTheirSpacingWhenTheClockIsSet)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CTimerModel& m = *h.model;
    CompleteAccount(h.fx);
    AddEmail(m, "tech@example.org");
    SetSteps(m, {MakeStep("Rinse", 5, 2)});
    m.Play(nullptr, true);
    // The first Rinse cycle ends at kT0+5, and its job is due then.
    h.Run(5100);
    ASSERT_EQ(h.fx.jobs.size(), 1u);
    EXPECT_EQ(h.fx.jobs[0].due, CMsTime(kT0 + 5, 0));
    h.clock.clock().StepMs(-60000);
    h.fx.tickDue -= 60000; // the armed tick counts on a clock nobody sets
    m.OnClockChanged(CMsTimeSpan(-60, 0));
    h.Run(5000);
    ASSERT_EQ(h.fx.jobs.size(), 2u);
    // The second job keeps its 30 s after the first job's due time, read on the clock after the 60
    // s step back: kT0+5+30-60.
    EXPECT_EQ(h.fx.jobs[1].due, CMsTime(kT0 + 5 + 30 - 60, 0));
}

TEST(TimerAlert, StepWithoutSendingAlertsWithoutAJob)
{
    TimerHarness h(KIND_COUNT_DOWN);
    CompleteAccount(h.fx);
    AddEmail(*h.model, "tech@example.org");
    CCountDownStep quiet = MakeStep("Quiet", 1);
    // The step's end still shows its bubble, but with notifications off for the step no job is
    // made, even with a complete account and a recipient.
    quiet.m_nSendNotifications = 0;
    SetSteps(*h.model, {quiet});
    h.model->Play(nullptr, true);
    h.Run(1500);
    EXPECT_EQ(h.fx.bubbles.size(), 1);
    EXPECT_TRUE(h.fx.jobs.empty());
}

TEST(TimerAlert, CatchUpRecordsAtMostThirtyEndsQuietly)
{
    TimerHarness h(KIND_ALARM);
    CTimerModel& m = *h.model;
    const int every[7] = {1, 1, 1, 1, 1, 1, 1};
    m.SetAlarm(CMsTime(kT0 + 3600, 0), every);
    SetDefaultNote(m, 0, "daily");
    // Advance moves the clock three days with no tick, so ends at kT0+3600, +1 day and +2 days all
    // pass unseen until CheckEnd.
    h.Advance(int64_t(3) * 86400 * 1000);
    Collector c;
    m.SetCollector(&c);
    // With a collector set, CheckEnd records each missed end quietly, adding the note and the
    // "<Since last saved>" mark: no bubble, no question, no alert.
    EXPECT_EQ(m.CheckEnd(), 1);
    m.SetCollector(nullptr);
    ASSERT_EQ(c.records.size(), 3u);
    EXPECT_EQ(c.records[0]->m_strNote, "(daily) <Since last saved>");
    EXPECT_TRUE(h.fx.bubbles.isEmpty());
    EXPECT_TRUE(h.fx.questions.isEmpty());
    EXPECT_EQ(h.fx.alertedCount, 0);
    EXPECT_EQ(m.GetNextEnd(), CMsTime(kT0 + 3 * 86400 + 3600, 0));

    TimerHarness l(KIND_ALARM);
    l.model->SetAlarm(CMsTime(kT0 + 3600, 0), every);
    // Forty days of missed daily ends: only CATCH_UP_LIMIT records are made, and the next end is
    // moved past the present.
    l.Advance(int64_t(40) * 86400 * 1000);
    Collector c40;
    l.model->SetCollector(&c40);
    l.model->CheckEnd();
    l.model->SetCollector(nullptr);
    EXPECT_EQ(c40.records.size(), size_t(CATCH_UP_LIMIT));
    EXPECT_TRUE(l.Now() < l.model->GetNextEnd()) << "then it points past now";

    TimerHarness d(KIND_COUNT_DOWN);
    SetSteps(*d.model, {MakeStep("Loop", 60)});
    d.model->GetSequence().SetLoop(1);
    d.model->Play(nullptr, true);
    // A looping 60 s step left for a day passes 1440 ends; each of the ends kept adds an End and a
    // Start record, and the timer is left waiting.
    d.Advance(int64_t(86400) * 1000);
    Collector cd;
    d.model->SetCollector(&cd);
    d.model->CheckEnd();
    d.model->SetCollector(nullptr);
    EXPECT_EQ(cd.records.size(), size_t(2 * CATCH_UP_LIMIT)) << "30 End records, each with its Start";
    EXPECT_EQ(d.model->GetState(), TIMER_WAITING);
}

// A tick that comes late past more than one end (the program stood still)
// records the ends before the last as missed, up to the catch-up limit, with
// their jobs; the last end alerts as any end does, once; then the timer goes
// on from the present. Ends that fall together (a step of no length) are not
// missed ones.
TEST(TimerAlert, ALateTickRecordsTheMissedEndsAndAlertsOnce)
{
    const struct Case {
        const char* what;
        int kind;
        std::vector<CCountDownStep> steps;
        int64_t lateMs;
        size_t missed;
        CMsTime alertedFor, nextEnd;
        int bubbles;
    } cases[] = {
        {"a looping count-down 41 s late", KIND_COUNT_DOWN, {MakeStep("Mix", 2)}, 41000, 19, {kT0 + 40, 0},
         {kT0 + 42, 0}, 1},
        {"past the limit it goes on from now", KIND_COUNT_DOWN, {MakeStep("Mix", 2)}, 100500, CATCH_UP_LIMIT,
         {kT0 + 62, 0}, {kT0 + 102, 500}, 1},
        {"a daily alarm two days late", KIND_ALARM, {}, (2 * 86400 + 3660) * int64_t(1000), 2,
         {kT0 + 2 * 86400 + 3600, 0}, {kT0 + 3 * 86400 + 3600, 0}, 1},
        {"a daily alarm 39 days late", KIND_ALARM, {}, (39 * 86400 + 3660) * int64_t(1000), CATCH_UP_LIMIT,
         {kT0 + 39 * 86400 + 3600, 0}, {kT0 + 40 * 86400 + 3600, 0}, 1},
        {"a step of no length, on time", KIND_COUNT_DOWN, {MakeStep("Mix", 2), MakeStep("Mark", 0)}, 3000, 0,
         {kT0 + 2, 0}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimerHarness h(c.kind);
        CTimerModel& m = *h.model;
        CompleteAccount(h.fx);
        AddEmail(m, "bob@example.com");
        if (c.kind == KIND_ALARM) {
            const int every[7] = {1, 1, 1, 1, 1, 1, 1};
            m.SetAlarm(CMsTime(kT0 + 3600, 0), every);
        } else {
            m.GetSequence().Clear();
            for (const CCountDownStep& s : c.steps)
                m.AppendStep(s);
            m.GetSequence().SetCurrentStep(m.GetSequence().GetFirst());
            m.UpdateDurationFromSteps();
            m.ResetState(true);
            // Only the single-step cases loop; the two-step case runs once and ends.
            m.GetSequence().SetLoop(c.steps.size() == 1);
            m.Play(nullptr, true);
        }
        // Missed cases jump the clock and then run one tick with Run(0); the on-time case ticks
        // normally through the whole span.
        if (c.missed)
            h.Advance(c.lateMs); // the tick comes late, once
        h.Run(c.missed ? 0 : c.lateMs);
        EXPECT_EQ(h.fx.missed.size(), c.missed);
        // Each missed end also gets its own job, counted apart from the alerting ones.
        EXPECT_EQ(h.fx.missedJobs, int(c.missed));
        EXPECT_EQ(h.fx.bubbles.size(), c.bubbles);
        EXPECT_EQ(h.fx.jobs.size(), size_t(c.bubbles));
        ASSERT_FALSE(h.fx.bubbles.isEmpty());
        QString at;
        // Formats the expected time with the model's own millisecond and text settings, so it
        // matches the bubble's "At" line.
        FormatTimeOfDay(m.ShowsMilliseconds(), c.alertedFor, at, m.TimeTextSettings());
        EXPECT_TRUE(h.fx.bubbles.first().contains("At " + at)) << h.fx.bubbles.first().toStdString();
        if (c.missed) {
            // A late tick while running does not add the mark that CheckEnd catch-up adds.
            for (const auto& r : m.GetRecords())
                EXPECT_FALSE(r->m_strNote.contains("Since last saved")) << "the sheet was open";
            if (c.kind == KIND_ALARM)
                EXPECT_EQ(m.GetNextEnd(), c.nextEnd);
            else
                EXPECT_EQ(m.GetCountDownTimes(h.Now(), false).nextEnd, c.nextEnd);
            EXPECT_EQ(m.GetState(), TIMER_PLAYING);
        }
    }
}

TEST(TimerAlert, OneShotAlarmAlertsOnce)
{
    TimerHarness h(KIND_ALARM);
    // No weekday array means a one-shot alarm: it alerts once and then stays ended.
    h.model->SetAlarm(CMsTime(kT0 + 1, 0), nullptr);
    EXPECT_EQ(h.model->GetState(), TIMER_PLAYING);
    h.Run(5000);
    EXPECT_EQ(h.fx.bubbles.size(), 1);
    EXPECT_EQ(h.model->GetState(), TIMER_ENDED);

    TimerHarness past(KIND_ALARM);
    // Set 60 s in the past, it ends at once, and no bubble follows even after ticks.
    past.model->SetAlarm(CMsTime(kT0 - 60, 0), nullptr);
    EXPECT_EQ(past.model->GetState(), TIMER_ENDED) << "an alarm set in the past ends without an alert";
    past.Run(3000);
    EXPECT_TRUE(past.fx.bubbles.isEmpty());
}
