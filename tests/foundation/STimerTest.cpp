/*
 * Tests STimer against a tick count that the fixture controls through plat::SetTickSource, so
 * every expiry is checked at exact ticks. Deadlines are compared across the 32-bit wrap of the
 * tick, and negative or zero spans expire at once. Seconds given as double or float are cut to
 * whole milliseconds.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/STimer.h"
#include "platform/kernel/SysTime.h"

namespace {

// The tick the timer sees; each test sets it before creating or checking a timer.
uint32_t g_tick = 0;

uint32_t TestTick()
{
    return g_tick;
}

class STimerTest : public ::testing::Test {
protected:
    // The constructor installs the source and the destructor removes it, so the fake tick doesn't
    // reach other tests.
    STimerTest() { plat::SetTickSource(&TestTick); }
    ~STimerTest() override { plat::SetTickSource(nullptr); }
};

TEST_F(STimerTest, ExpiresWhenTheTickReachesTheDeadlineAcrossTheWrap)
{
    const struct {
        uint32_t start;
        // 0xFFFFFF00 is 256 ticks before the wrap, so a 1000 ms deadline falls at tick 744 after
        // it.
        int ms;
    } cases[] = {
        {1000, 250},
        {0xFFFFFF00u, 1000},  // the deadline lies past the wrap of the tick count
        {0xFFFFFFFFu, 1},
        {5, -5},              // negative: expired at once
        {5, 0},
    };
    for (const auto& c : cases) {
        g_tick = c.start;
        STimer timer(c.ms);
        // A negative ms counts as a span of 0.
        const uint32_t span = c.ms > 0 ? uint32_t(c.ms) : 0;
        EXPECT_EQ(timer.IsExpired(), span == 0) << c.start;
        EXPECT_EQ(timer.Remaining(), span) << c.start;
        if (span > 0) {
            g_tick = c.start + span - 1;
            EXPECT_FALSE(timer.IsExpired()) << c.start;
            EXPECT_EQ(timer.Remaining(), 1u) << c.start;
        }
        g_tick = c.start + span;
        EXPECT_TRUE(timer.IsExpired()) << c.start;
        EXPECT_EQ(timer.Remaining(), 0u) << c.start;
        // Checking 100000 ticks past the deadline shows that an expired timer stays expired, also
        // after the wrap.
        g_tick = c.start + span + 100000;
        EXPECT_TRUE(timer.IsExpired()) << c.start;
    }
}

TEST_F(STimerTest, SetRearmsAndReturnsTheDeadline)
{
    g_tick = 500;
    STimer timer;
    EXPECT_TRUE(timer.IsExpired());
    // Set returns the tick at which the timer expires: 500 + 1000 = 1500.
    EXPECT_EQ(timer.Set(1000), 1500u);
    EXPECT_FALSE(timer.IsExpired());
    g_tick = 1499;
    // A negative span arms the timer at the current tick, so it is expired at once.
    EXPECT_EQ(timer.Set(-1), 1499u);
    EXPECT_TRUE(timer.IsExpired());
}

TEST_F(STimerTest, SecondsAreCutToWholeMilliseconds)
{
    // Seconds become truncated milliseconds: 0.0019 s is 1.9 ms, so 1, and 0.0009 s gives 0; 1e12
    // stops at 2147483647, the largest int, and negatives give 0.
    const struct {
        double seconds;
        uint32_t remaining;
    } cases[] = {
        {0.0019, 1}, {1.5, 1500}, {0.0009, 0}, {-5.0, 0}, {2.9999, 2999}, {1e12, 2147483647u}, {-1e12, 0},
    };
    g_tick = 0xFFFFFFF0u;  // every case also spans the wrap
    for (const auto& c : cases) {
        STimer fromDouble(c.seconds);
        STimer fromFloat(static_cast<float>(c.seconds));
        EXPECT_EQ(fromDouble.Remaining(), c.remaining) << c.seconds;
        if (c.seconds != 2.9999) {  // float has no exact 2.9999
            EXPECT_EQ(fromFloat.Remaining(), c.remaining) << c.seconds;
        }
        STimer rearmed;
        rearmed.SetSeconds(c.seconds);
        EXPECT_EQ(rearmed.Remaining(), c.remaining) << c.seconds;
        EXPECT_EQ(rearmed.IsExpired(), c.remaining == 0) << c.seconds;
    }
}

}  // namespace
