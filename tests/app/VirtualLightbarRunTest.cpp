// The on-screen lightbar on the simulator, as a pilot without a lightbar flies by it: a line
// captured, then flown across from the south: the bar runs from one end through the centre to
// the other. The 50 ms timer's steps are driven here on the kernel's tick count.
#include <string>
#include <vector>

#include "devices/CGpsDrive.h"
#include "devices/SGps.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "tests/support/SavedWindow.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/DVirtualLightbar.h"
#include "view/ViewSettings.h"

namespace {

using plat::testing::Pump;

class OnScreenLightbarRun : public SimulatedFlightFixture {
protected:

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
        // As [Lightbar] LB_VBL would have it once the view has read its settings.
        LB_VBL = 1;
        // As the start-up does: no self-test with the on-screen lightbar, the I/O thread running.
        g_Lightbar.Initialize();
        g_PPIO.SetRunFlagForTest(true);
        ASSERT_TRUE(frame->ShowVirtualLightbar());
    }
    void TearDown() override
    {
        g_PPIO.SetRunFlagForTest(false);
        int command = 0, value = 0;
        while (g_PPIO.DequeueCommand(command, value)) {
        }
        LB_VBL = 0;
        MainFrameFixture::TearDown();
    }

    // The index the LEDs show: the outer end of the lit bar, 15 for the centre alone, -1 dark.
    static int ShownIndex(const DVirtualLightbar& bar)
    {
        for (int led = 0; led < 15; ++led)
            if (bar.GetLedLit(led))
                return led;
        for (int led = 30; led > 15; --led)
            if (bar.GetLedLit(led))
                return led;
        return bar.GetLedLit(15) ? 15 : -1;
    }
};

TEST_F(OnScreenLightbarRun, TheBarFollowsTheAircraftAcrossTheLine)
{
    Fly(1500);
    ASSERT_TRUE(view->m_startupDone);
    ASSERT_NO_FATAL_FAILURE(CaptureLineEast());
    aircraft->SetHeading(180.0);
    Fly(6000);
    aircraft->SetHeading(360.0);

    DVirtualLightbar* bar = frame->GetVirtualLightbar();
    ASSERT_NE(bar, nullptr);
    std::vector<int> shown;
    for (int s = 0; s < 14; ++s) {
        Fly(500);
        shown.push_back(ShownIndex(*bar));
        if (s == 0 || shown.back() == 15 || s == 13) {
            Pump();
            SavedWindow picture(SavedWindow::ScreenAsIs{}, "on_screen_lightbar_run_" + std::to_string(s));
            EXPECT_TRUE(picture.ok());
        }
    }
    std::string trace;
    for (int i : shown)
        trace += std::to_string(i) + " ";
    SCOPED_TRACE(trace);
    // From one end of the bar, through the centre, to the other end, never back.
    ASSERT_TRUE(shown.front() == 0 || shown.front() == 30);
    EXPECT_EQ(shown.back(), 30 - shown.front());
    EXPECT_NE(std::find(shown.begin(), shown.end(), 15), shown.end());
    const int step = shown.front() == 0 ? 1 : -1;
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE((shown[i] - shown[i - 1]) * step, 0) << i;
    // The spray LEDs follow the spray, which stays off here.
    EXPECT_FALSE(bar->IsSprayShown());
}

}  // namespace
