#include "platform/drawing/StartWarmUp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Jobs run at once on threads of their own, beside each other. Wait waits for
// those run so far, and the end of the warm-up for those run after it.
TEST(StartWarmUp, JobsRunOnTheirOwnThreadsAndAreWaitedForAtTheEnd)
{
    std::atomic<int> finished{0};
    std::thread::id first;
    std::thread::id second;
    {
        CStartWarmUp warmUp;
        warmUp.Run([&] {
            first = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++finished;
        });
        warmUp.Run([&] {
            second = std::this_thread::get_id();
            ++finished;
        });
        warmUp.Wait();
        EXPECT_EQ(finished.load(), 2);
        warmUp.Run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++finished;
        });
    }
    EXPECT_EQ(finished.load(), 3);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_NE(second, std::this_thread::get_id());
    EXPECT_NE(first, second);
}

} // namespace
