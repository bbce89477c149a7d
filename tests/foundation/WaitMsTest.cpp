#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "foundation/WaitMs.h"
#include "platform/kernel/SysTime.h"

namespace {

// Every read of the tick count moves it on by 3 ms, so a wait spins a known number of times.
std::atomic<uint32_t> g_tick{0};
std::atomic<int> g_pumps{0};

uint32_t SteppingTick()
{
    return g_tick.fetch_add(3);
}

void CountingPump()
{
    ++g_pumps;
}

class WaitMsTest : public ::testing::Test {
protected:
    WaitMsTest()
    {
        plat::SetTickSource(&SteppingTick);
        SetMessagePump(&CountingPump);
    }
    ~WaitMsTest() override
    {
        plat::SetTickSource(nullptr);
        SetMessagePump(nullptr);
    }
};

TEST_F(WaitMsTest, WaitsUntilTheTickReachesTheDeadlineAcrossTheWrap)
{
    const struct {
        uint32_t start;
        uint32_t ms;
        bool pump;
    } cases[] = {
        {1000, 300, true},
        {0xFFFFFF00u, 600, true},  // the deadline lies past the wrap
        {0xFFFFFFFEu, 30, false},
        {500, 0, true},
    };
    for (const auto& c : cases) {
        g_tick = c.start;
        g_pumps = 0;
        WaitMs(c.ms, c.pump);
        const uint32_t waited = g_tick.load() - c.start;
        EXPECT_GE(waited, c.ms) << c.start;
        EXPECT_LE(waited, c.ms + 6) << c.start;
        // One pump per pass while the wait lasts, none without pump.
        if (c.pump)
            EXPECT_EQ(g_pumps.load(), c.ms == 0 ? 0 : int((c.ms - 1) / 3)) << c.start;
        else
            EXPECT_EQ(g_pumps.load(), 0) << c.start;
    }
}

TEST_F(WaitMsTest, PumpMessagesRunsTheInstalledPumpOnly)
{
    g_pumps = 0;
    PumpMessages();
    EXPECT_EQ(g_pumps.load(), 1);
    SetMessagePump(nullptr);
    PumpMessages();
    EXPECT_EQ(g_pumps.load(), 1);
}

}  // namespace
