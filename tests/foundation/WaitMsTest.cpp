#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "foundation/WaitMs.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

// Every read of the tick count moves it on by 3 ms, so a wait spins a known number of times.
std::atomic<uint32_t> g_tick{0};

uint32_t SteppingTick()
{
    return g_tick.fetch_add(3);
}

constexpr uint32_t kPing = WM_USER + 7;

// Counts the pings it is given and posts itself another while any are left to send, so a
// wait that pumps keeps finding work on every pass.
class PingWindow : public CWnd {
public:
    int received = 0;
    int toRepost = 0;

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPing) {
            ++received;
            if (toRepost > 0) {
                --toRepost;
                PostMessage(kPing);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WaitMsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        ASSERT_TRUE(window.CreateEx(0, nullptr, "ping", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
        plat::testing::Pump();
        plat::SetTickSource(&SteppingTick);
    }
    void TearDown() override
    {
        plat::SetTickSource(nullptr);
        window.DestroyWindow();
        plat::testing::Pump();
    }

    PingWindow window;
};

TEST_F(WaitMsTest, WaitsUntilTheTickReachesTheDeadlineAcrossTheWrap)
{
    const struct {
        uint32_t start;
        uint32_t ms;
    } cases[] = {
        {1000, 300},
        {0xFFFFFF00u, 600},  // the deadline lies past the wrap
        {0xFFFFFFFEu, 30},
        {500, 0},
    };
    for (const auto& c : cases) {
        g_tick = c.start;
        WaitMs(c.ms, false);
        const uint32_t waited = g_tick.load() - c.start;
        EXPECT_GE(waited, c.ms) << c.start;
        EXPECT_LE(waited, c.ms + 6) << c.start;
    }
}

TEST_F(WaitMsTest, WithPumpTheWindowsGetTheirMessagesWhileItWaits)
{
    g_tick = 0xFFFFFF00u;
    window.PostMessage(kPing);
    WaitMs(300, false);
    EXPECT_EQ(window.received, 0) << "without pump nothing is dispatched";

    // The first ping and the 40 it reposts all arrive inside the wait.
    window.toRepost = 40;
    WaitMs(300, true);
    EXPECT_EQ(window.received, 41);
    EXPECT_EQ(window.toRepost, 0);
}

}  // namespace
