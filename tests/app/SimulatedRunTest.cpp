// The whole program's loop on the simulator: the main frame with its document and map view,
// offscreen, flown for a minute of the kernel's tick count. The 50 ms timer's steps are driven
// here, tick by tick, so a simulated minute takes a few seconds.
#include <cmath>
#include <vector>

#include "app/CVLMenus.h"
#include "devices/CGpsDrive.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "ui/SVLDialog.h"

namespace {

using plat::testing::Pump;

class SimulatedRun : public SimulatedFlightFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
    }
};

TEST_F(SimulatedRun, FixesReachTheDocumentAndTheGuidanceFollowsTheAircraftAcrossTheLine)
{
    Fly(1500);  // the view's start-up steps
    ASSERT_TRUE(view->m_startupDone);
    // Every start shows the main setup page over the map; a touch on its EXIT leaves it.
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    SVLDialog* setup = g_Menus.m_pPage;
    ASSERT_NE(setup, nullptr);
    plat::testing::Touch(plat::testing::CenterOf(setup->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
    Pump();
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    ASSERT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    // A line flown east for 5 s, then south for 10 s, then north across it.
    aircraft->SetHeading(90.0);
    Fly(100);
    ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    g_Swathing.OnABKey();
    Fly(5000);
    ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_B);
    g_Swathing.OnABKey();
    ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 1);
    aircraft->SetHeading(180.0);
    Fly(10000);
    aircraft->SetHeading(360.0);
    tagLOC3 a, b;
    ASSERT_EQ(g_Swathing.GetCurrentSwathLine(a, b), 0);
    EXPECT_NEAR(LocBearing(a, b), 90.0, 0.5);

    // North for 45 s, a fix every 50 ms: the document has each one as the view does, and the
    // cross-track distance follows the aircraft's distance from the line, its sign flipping once
    // as the line is crossed.
    const int paintsBefore = view->GetPaintCopies();
    tagLOC3 last = doc->GetLastFixPosition();
    int southSign = 0, northSign = 0, crossings = 0;
    double previous = 0.0;
    for (int s = 0; s < 45; ++s) {
        Fly(1000);
        const tagLOC3 at = doc->GetLastFixPosition();
        SCOPED_TRACE(s);
        EXPECT_EQ(at.latitude, view->m_aircraft.latitude);
        EXPECT_EQ(at.longitude, view->m_aircraft.longitude);
        EXPECT_NEAR(LocDistance(last, at), 21.5, 1.0) << "50 mph";
        last = at;
        // Measured where the aircraft will be after the prediction time.
        const tagLOC3 ahead = view->m_lookAhead;
        const double fromLine = LocDistance(a, tagLOC3{{ahead.latitude, a.longitude}, 0.0f});
        const double xt = view->m_crossTrack;
        EXPECT_NEAR(std::fabs(xt), fromLine, 0.01 * fromLine + 0.5);
        const int sign = xt < 0.0 ? -1 : 1;
        if (ahead.latitude < a.latitude)
            EXPECT_EQ(sign, southSign ? southSign : (southSign = sign));
        else
            EXPECT_EQ(sign, northSign ? northSign : (northSign = sign));
        if (s > 0 && (xt < 0.0) != (previous < 0.0))
            ++crossings;
        previous = xt;
    }
    EXPECT_EQ(crossings, 1);
    EXPECT_EQ(northSign, -southSign);
    EXPECT_GT(std::fabs(previous), 600.0);
    // The fixes come on an injected clock, the draw thread renders in real time: on a loaded
    // machine its frame may only be shown after the flight.
    EXPECT_TRUE(plat::testing::RunUntil([&] { return view->GetPaintCopies() > paintsBefore; }, 20000))
        << "the map was redrawn as the fixes came";
    EXPECT_EQ(doc->m_satelliteCount, theApp.g_pGps.load()->GetSatelliteCount());

    // The run stops as the pilot closes the program: the view's threads end before the
    // document and the GPS device go.
    frame->SendMessage(WM_CLOSE);
    Pump();
    frame = nullptr;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(theApp.g_pGps, nullptr);
}

}  // namespace
