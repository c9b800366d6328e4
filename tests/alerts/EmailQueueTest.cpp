// Notification jobs and the sheet queue: titles, signatures, equality and
// merging; due times, merging in the queue and the rate limit on a fixed clock.
#include "FakeEmailFrame.h"
#include "TestSupport.h"

#include "alerts/EmailMan.h"
#include "core/EmailThread.h"
#include "alerts/EmailViewMan.h"
#include "shell/AppSettings.h"
#include "shell/WimbrellTimerView.h"

#include <map>

#include <gtest/gtest.h>

namespace {

CEmailThread* Job(int64_t wnd, const QStringList& recipients, const QString& body = "b", int kind = 2)
{
    auto* j = new CEmailThread(wnd);
    j->m_kind = kind;
    for (const QString& r : recipients)
        j->AddEmailRecipient(r);
    j->m_body = body;
    return j;
}

int WndOf(const CEmailEntry& e) { return int(e.m_sourceWndId); }

} // namespace

TEST(EmailJob, TitleMergeAndEquality)
{
    CEmailThread test; // the test e-mail: kind 4, no title
    EXPECT_EQ(test.GetTitle(), "");
    EXPECT_EQ(test.GetSignature(), 800);
    CEmailThread zero;
    zero.m_kind = 0;
    EXPECT_EQ(zero.GetSignature(), 1); // never 0

    std::unique_ptr<CEmailThread> a(Job(7, {"x@y.z"}, ""));
    a->m_due = {100, 500};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CEmailThread> b(Job(7, {"x@y.z"}, QString("run %1").arg(i)));
        b->m_due = {100, i == 0 ? 400 : 900};
        a->Merge(*b);
    }
    EXPECT_EQ(a->GetTitle(), "Count down finished (4 total)");
    EXPECT_EQ(a->m_body, "run 0\r\n\r\nrun 1\r\n\r\nrun 2"); // no leading blank line
    EXPECT_EQ(a->m_due, CMsTime(100, 400));
    std::unique_ptr<CEmailThread> alarm(Job(7, {}, "", 3));
    EXPECT_EQ(alarm->GetTitle(), "Alarm finished");

    struct Case {
        CEmailThread* other;
        bool equal;
    };
    std::unique_ptr<CEmailThread> base(Job(7, {"a@x.y", "b@x.y"}, "one"));
    const Case cases[] = {
        {Job(7, {"a@x.y", "b@x.y"}, "other body"), true},
        {Job(7, {"b@x.y", "a@x.y"}), false},  // order matters
        {Job(7, {"A@x.y", "b@x.y"}), false},  // case matters
        {Job(8, {"a@x.y", "b@x.y"}), false},  // other window
        {Job(7, {"a@x.y", "b@x.y"}, "b", 3), false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CEmailThread> o(c.other);
        EXPECT_EQ(base->IsEqual(*o), c.equal);
        if (c.equal) {
            EXPECT_EQ(base->GetSignature(), o->GetSignature());
        }
    }
    CEmailThread copy(*base);
    EXPECT_EQ(copy.m_signature, base->GetSignature());
    EXPECT_EQ(copy.m_recipients, base->m_recipients);
}

class EmailQueueTest : public ::testing::Test {
protected:
    // An incomplete account: released jobs are dropped by the manager, which
    // lowers the pending count, so releases show without any network.
    FakeEmailFrame frame;
    CEmailMan man{&frame, [] { return CSmtpHostInfo{}; }};
    TestSupport::ScopedClock clock{{1800000000, 0}};
    CAppSettings settings; // the sheet's
    CWimbrellTimerView view{settings};
    CEmailViewMan* q = man.CreateViewMan(&view);
    std::map<int64_t, CWnd> windows; // the jobs' source windows, by id
    CMsTime latest;

    CMsTime In(int64_t ms) const
    {
        const int64_t t = CMsTime::Now().seconds * 1000 + CMsTime::Now().milliseconds + ms;
        return CMsTime(t / 1000, int32_t(t % 1000));
    }
    void Add(CEmailThread* job, CMsTime due)
    {
        const int64_t wnd = job->m_sourceWndId;
        q->AddEmail(std::unique_ptr<CEmailThread>(job), due, &windows[wnd], wnd, latest);
    }
    void Fire()
    {
        frame.KillTimer(q->GetId());
        man.OnQueueTimer(q->GetId());
    }
};

TEST_F(EmailQueueTest, FivePerThirtySeconds)
{
    for (int w = 1; w <= 6; ++w)
        Add(Job(w, {"x@y.z"}), CMsTime::Now());
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(man.GetPendingCount(), 1); // five released (and dropped here)
    EXPECT_EQ(frame.timers.at(q->GetId()), 30000u);
    clock.AdvanceMs(30000);
    Fire();
    EXPECT_EQ(q->GetCount(), 1); // not more than 30000 ms yet
    clock.AdvanceMs(1);
    Fire();
    EXPECT_EQ(q->GetCount(), 0);
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_EQ(frame.timers.count(q->GetId()), 0u);
}

TEST_F(EmailQueueTest, DueOrderAndTimer)
{
    Add(Job(1, {"x@y.z"}), In(10000));
    EXPECT_EQ(frame.timers.at(q->GetId()), 10000u);
    Add(Job(2, {"x@y.z"}), In(5000));
    EXPECT_EQ(frame.timers.at(q->GetId()), 5000u);
    Add(Job(3, {"x@y.z"}), In(10000)); // same due time: in front of the waiting one
    std::vector<int> order;
    for (const CEmailEntry& e : q->Entries())
        order.push_back(WndOf(e));
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(man.GetPendingCount(), 3);

    clock.AdvanceMs(5000);
    Fire();
    EXPECT_EQ(q->GetCount(), 2);
    EXPECT_EQ(frame.timers.at(q->GetId()), 5000u);

    Add(Job(4, {"x@y.z"}), In(4294967295LL + 100000)); // held to 32 bits
    clock.AdvanceMs(5000);
    Fire();
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(frame.timers.at(q->GetId()), 4294967295u);
}

// Setting the system clock is no time passing: a queued job still goes
// after the delay it was queued with, and the rate window still ends 30000 ms
// after its first send.
TEST_F(EmailQueueTest, AJobKeepsItsDelayWhenTheClockIsSet)
{
    for (int w = 1; w <= 6; ++w)
        Add(Job(w, {"x@y.z"}), CMsTime::Now());
    Add(Job(7, {"x@y.z"}), In(40000));
    ASSERT_EQ(q->GetCount(), 2);
    clock.AdvanceMs(10000);
    clock.clock().StepMs(-60000);
    man.OnClockSet(-60000);
    clock.AdvanceMs(20001);
    Fire();
    EXPECT_EQ(q->GetCount(), 1) << "the sixth job waited for a rate window that ended 30000 ms after the first send";
    EXPECT_EQ(frame.timers.at(q->GetId()), 9999u);
    clock.clock().StepMs(3600000);
    man.OnClockSet(3600000);
    clock.AdvanceMs(9998);
    Fire();
    EXPECT_EQ(q->GetCount(), 1) << "went early";
    clock.AdvanceMs(1);
    Fire();
    EXPECT_EQ(q->GetCount(), 0);
}

TEST_F(EmailQueueTest, MergingKeepsCountAndPlace)
{
    Add(Job(1, {"x@y.z"}, "first"), In(10000));
    Add(Job(2, {"x@y.z"}, "other window"), In(20000));
    const int posted = frame.queueChanged;
    latest = CMsTime();
    Add(Job(1, {"x@y.z"}, "second"), In(15000)); // due later: place and due time stay
    EXPECT_EQ(man.GetPendingCount(), 2);
    EXPECT_EQ(frame.queueChanged, posted);
    ASSERT_EQ(q->GetCount(), 2);
    const CEmailThread* merged = q->Entries().front().m_job.get();
    EXPECT_EQ(WndOf(q->Entries().front()), 1);
    EXPECT_EQ(merged->m_repeat, 2);
    EXPECT_EQ(merged->m_body, "first\r\n\r\nsecond");
    EXPECT_EQ(merged->m_due, In(10000));
    EXPECT_EQ(latest, In(10000));

    Add(Job(2, {"x@y.z"}, "earlier"), In(5000)); // due earlier than all: merged job moves to the head
    EXPECT_EQ(WndOf(q->Entries().front()), 2);
    EXPECT_EQ(q->Entries().front().m_job->m_due, In(5000));
    EXPECT_EQ(frame.timers.at(q->GetId()), 5000u);

    Add(Job(3, {"x@y.z"}, "no partner"), In(12000));
    EXPECT_EQ(q->GetCount(), 3);
    EXPECT_EQ(man.GetPendingCount(), 3);
}

TEST_F(EmailQueueTest, HeldQueueAndSendAll)
{
    q->m_held = 1;
    Add(Job(1, {"x@y.z"}), CMsTime::Now());
    Add(Job(2, {"x@y.z"}), CMsTime::Now());
    EXPECT_EQ(q->GetCount(), 2);
    EXPECT_TRUE(frame.timers.empty());
    q->m_held = 0;
    q->SendAll(); // incomplete account: everything dropped
    EXPECT_EQ(q->GetCount(), 0);
    EXPECT_EQ(man.GetPendingCount(), 0);
}

TEST_F(EmailQueueTest, ClosedSheetQueueLivesUntilItsLastJob)
{
    Add(Job(1, {"x@y.z"}), In(1000));
    man.ReleaseViewMan(&view);
    ASSERT_EQ(man.ViewMans().size(), 1u);
    Fire(); // early: the job is not due, the queue waits on
    ASSERT_EQ(man.ViewMans().size(), 1u);
    EXPECT_EQ(q->GetCount(), 1);
    clock.AdvanceMs(1000);
    Fire();
    EXPECT_TRUE(man.ViewMans().empty());

    CWimbrellTimerView other(settings);
    man.CreateViewMan(&other);
    man.ReleaseViewMan(&other); // empty: gone at once
    EXPECT_TRUE(man.ViewMans().empty());
}

TEST_F(EmailQueueTest, RemoveAllLowersPending)
{
    Add(Job(1, {"x@y.z"}), In(1000));
    Add(Job(2, {"x@y.z"}), In(2000));
    man.DeleteAllViewMans();
    EXPECT_EQ(man.GetPendingCount(), 0);
    EXPECT_TRUE(man.ViewMans().empty());
}
