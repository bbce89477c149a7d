/*
 * Checks CSemaphore's count. Lock takes one unit or times out, Unlock adds units up to the maximum
 * and reports the count before the release, and a blocked Lock wakes when another thread releases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/kernel/CSemaphore.h"

namespace {

TEST(CSemaphore, CountAndMaximum)
{
    CSemaphore s(1, 1);
    EXPECT_TRUE(s.Lock(0));
    EXPECT_FALSE(s.Lock(0));
    long previous = -1;
    EXPECT_TRUE(s.Unlock(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(s.Unlock(1, &previous));  // would pass the maximum
    EXPECT_TRUE(s.Lock(INFINITE));
}

TEST(CSemaphore, TimedWaitReturnsFalseAndAReleaseWakesAWaiter)
{
    CSemaphore s(0, 1);
    EXPECT_FALSE(s.Lock(10));
    std::atomic<bool> got{false};
    // The waiter may block or find the unit already released; either way Lock(INFINITE) returns
    // true.
    std::thread waiter([&] { got = s.Lock(INFINITE); });
    s.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
}

}  // namespace
