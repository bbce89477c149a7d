#include <gtest/gtest.h>

#include "tests/guidance/SwathingFixture.h"

namespace {

using Watchdog = SwathingFixture;

// While the receiver has no valid fix the capture waits for a position; when it comes back
// the capture goes on where it was.
TEST_F(Watchdog, ALostFixHoldsTheCaptureUntilItReturns)
{
    const struct {
        const char* name;
        bool engage;
        int before;
    } cases[] = {
        {"engaged", true, CAPTURE_ENGAGED},
        {"waiting for point A", false, CAPTURE_POINT_A},
    };
    for (const auto& c : cases) {
        if (c.engage)
            CaptureLine(PT_BACK_TO_BACK);
        else
            g_Swathing.ResetPattern();
        ASSERT_EQ(g_Swathing.GetCaptureState(), c.before) << c.name;
        gps->SetFixValid(false);
        view.RunWatchdogStep();
        EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_NO_GPS) << c.name;
        view.RunWatchdogStep();  // still lost: the state it had is kept, not the lost one
        gps->SetFixValid(true);
        view.RunWatchdogStep();
        EXPECT_EQ(g_Swathing.GetCaptureState(), c.before) << c.name;
    }
}

TEST_F(Watchdog, NoPatternTypeBecomesBackToBack)
{
    g_Swathing.SetPatternType(PT_NONE);
    doc.m_passAdvance = true;
    view.RunWatchdogStep();
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_FALSE(doc.m_passAdvance);
}

}  // namespace
