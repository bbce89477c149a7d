// The map view's run-time loop and the lightbar: timer 7's bar modes on its third tick, the
// refresh after each new fix on the Ostra, and the refresh when a lost fix comes back.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/view/LightbarFixture.h"

namespace {

class LoopLightbar : public LightbarFixture {
protected:
    GivenGps given;

    void SetUp() override
    {
        LightbarFixture::SetUp();
        // The global lightbar shows guidance over a running I/O thread.
        g_PPIO.SetRunFlagForTest(true);
        CaptureLine(PT_BACK_TO_BACK);
        ASSERT_EQ(g_Lightbar.GetPatternState(), LBPS_IDLE);
        Clear();
    }
    void TearDown() override
    {
        g_PPIO.SetRunFlagForTest(false);
        LightbarFixture::TearDown();
    }

    // The refresh's frames, from the global lightbar's indicators and the bar settings.
    static Frames RefreshFrames()
    {
        return {{32 + g_Lightbar.IsIndicatorOn(4), 0}, {34 + g_Lightbar.IsIndicatorOn(5), 0},
                {36 + g_Lightbar.IsIndicatorOn(0), 0}, {38 + g_Lightbar.IsIndicatorOn(3), 0},
                {LB_Upper_Bar_Solid ? 65 : 64, 0},     {LB_Lower_Bar_Solid ? 67 : 66, 0}};
    }

    bool Refreshed() const
    {
        const Frames direct = Direct();
        const Frames refresh = RefreshFrames();
        return std::search(direct.begin(), direct.end(), refresh.begin(), refresh.end()) != direct.end();
    }
};

// On timer 7's third tick, and only then, each bar's mode is set twice over: solid or
// segmented as the settings say.
TEST_F(LoopLightbar, TheThirdRouteTickSetsTheBarModesOnce)
{
    const struct {
        uint8_t upperSolid;
        uint8_t lowerSolid;
        Frames sent;
    } cases[] = {
        {1, 0, {{65, 0}, {65, 1}, {66, 0}, {66, 1}}},
        {0, 1, {{64, 0}, {64, 1}, {67, 0}, {67, 1}}},
    };
    for (const auto& c : cases) {
        LB_Upper_Bar_Solid = c.upperSolid;
        LB_Lower_Bar_Solid = c.lowerSolid;
        CVelmoraView fresh;
        g_pView = &view;
        for (int tick = 1; tick <= 6; ++tick) {
            Clear();
            fresh.OnTimer(CVelmoraView::kRouteTimer);
            EXPECT_EQ(Direct(), tick == 3 ? c.sent : Frames{}) << "tick " << tick;
        }
    }
    LB_Upper_Bar_Solid = 1;
    LB_Lower_Bar_Solid = 0;
}

// Each new fix refreshes the Ostra lightbar; the Z3 is left to its own update.
TEST_F(LoopLightbar, ANewFixRefreshesTheOstraOnly)
{
    theApp.g_pGps = &given;
    g_LastFixTime = 0.0;
    double gpsTime = 1.0e6;
    for (int model : {kOstra, kZ3}) {
        UseModel(model);
        given.Give(At(50.0, 5.0), gpsTime += 0.2);
        ASSERT_TRUE(view.UpdateOnNewFix()) << model;
        EXPECT_EQ(Refreshed(), model == kOstra) << model;
    }
    theApp.g_pGps = gps.get();
}

// When the fix comes back after a loss the capture goes on and the lightbar is refreshed.
TEST_F(LoopLightbar, AFixBackRefreshesTheLightbar)
{
    gps->SetFixValid(false);
    view.RunWatchdogStep();
    ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_NO_GPS);
    EXPECT_FALSE(Refreshed());
    Clear();
    gps->SetFixValid(true);
    view.RunWatchdogStep();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    EXPECT_TRUE(Refreshed());
}

}  // namespace
