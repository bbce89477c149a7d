#pragma once
// The main frame on the simulator, flown by the test: the kernel's tick count is injected and
// the map view's 50 ms timer steps are driven here, tick by tick, so a simulated minute takes a
// few seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "devices/CGpsDrive.h"
#include "guidance/CSwathing.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/support/InjectedTick.h"
#include "view/CVelmoraView.h"

class SimulatedFlightFixture : public MainFrameFixture {
protected:
    InjectedTick tick;  // before the frame: the view stamps its deadlines when made
    CVelmoraView* view = nullptr;
    CGpsDrive* aircraft = nullptr;

    // Opens the frame and finds its map view and simulated aircraft (wrap in
    // ASSERT_NO_FATAL_FAILURE).
    void OpenFlight()
    {
        ASSERT_TRUE(OpenFrame());
        view = g_pView;
        aircraft = frame->GetSimDrive();
        ASSERT_NE(aircraft, nullptr);
    }

    // The 50 ms timer's steps for that many milliseconds of the tick count, each followed by
    // afterStep when given; the messages are let through every half second.
    void Fly(uint32_t ms, const std::function<void()>& afterStep = {})
    {
        for (uint32_t t = 0; t < ms; t += 50) {
            tick.Advance(50);
            g_pView->OnTimer(CVelmoraView::kFixTimer);
            if (tick.Get() % 500 == 0)
                plat::testing::Pump();
            if (afterStep)
                afterStep();
        }
    }

    // An A/B line flown east for 5 s, engaged at its end (wrap in ASSERT_NO_FATAL_FAILURE).
    void CaptureLineEast()
    {
        aircraft->SetHeading(90.0);
        Fly(100);
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
        g_Swathing.OnABKey();
        Fly(5000);
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_B);
        g_Swathing.OnABKey();
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    }
};
