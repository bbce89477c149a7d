// The document's side of the guidance: the pattern kept across a restart and the steps of
// target navigation.
#include <gtest/gtest.h>

#include <string>

#include "guidance/CWaypoints.h"
#include "guidance/PatternFactory.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/guidance/SwathingFixture.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

// Fixture that adds to SwathingFixture a TearDown for the state these tests change and a reader
// for the stored last pattern. Stored reads a key from the "Last Pattern" section of kProfile and
// returns an empty string when the key is absent, so an expected "" also covers a key that was
// never written.
class CVelmoraDocTest : public SwathingFixture {
protected:
    void TearDown() override
    {
        g_Waypoints.FreeAllRoutes();
        // KeptTypeThatNeedsPointCAsksForIt sets the keep request to 1. Clearing it here, before
        // the base TearDown, stops a failed assertion in that test from carrying the request into
        // the next test.
        doc.m_keepPatternRequest = 0;
        SwathingFixture::TearDown();
    }

    std::string Stored(const char* key) const { return GetPrivateProfileString("Last Pattern", key, "", kProfile); }
};

// What the pilot flew comes back after a restart: type, side, pass, points and width, with
// the line where it was flown.
TEST_F(CVelmoraDocTest, LastPatternComesBackAsItWasFlown)
{
    // A nonzero cWidths chooses a bounded capture with point C, and its sign sets the side. The
    // expected sMax is cWidths with its fraction dropped: 5.4 gives 5, and -3.4 gives -3 with
    // PD_LEFT.
    struct Case {
        const char* name;
        int type;
        double cWidths;  // 0: no point C
        int userOffset;  // the line was shifted by 10 m when captured
        const char* closed;
        int sMax;
        int direction;
    };
    const Case cases[] = {
        {"back to back", PT_BACK_TO_BACK, 0.0, 0, "N", 0, PD_RIGHT},
        {"back to back, shifted", PT_BACK_TO_BACK, 0.0, 1, "N", 0, PD_RIGHT},
        {"racetrack", PT_RACETRACK, 5.4, 0, "Y", 5, PD_RIGHT},
        {"squeeze to the left", PT_SQUEEZE, -3.4, 0, "Y", -3, PD_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Swathing.SetOffsetDistance(10.0);
        g_Swathing.SetUserOffsetFlag(c.userOffset);
        if (c.cWidths != 0.0)
            CaptureBounded(c.type, c.cWidths);
        else
            CaptureLine(c.type);
        // Steps one swath before saving, so the pass compared after the load is one the pattern
        // reached by stepping.
        g_Swathing.StepSwath(false);
        const tagLOC3 a = g_Swathing.GetABLine(0)->A;
        const int pass = g_Swathing.GetPatternSwathNumber();
        // Field area is stored as text ("3.5") and read back into m_fieldArea, while the width is
        // written with six decimals.
        doc.m_fieldArea = 3.5;
        doc.SaveLastPattern();
        EXPECT_EQ(Stored("Closed"), c.closed);
        EXPECT_EQ(Stored("Pattern Type"), PatternShortName(c.type));
        EXPECT_EQ(Stored("Swath Width"), "20.000000");
        EXPECT_EQ(Stored("Field Area"), "3.5");

        // Resetting to a different type, direction and width means the checks after the load only
        // pass if LoadLastPattern overwrites each of them.
        g_Swathing.ResetPattern();
        g_Swathing.SetTypeAndDirection(PT_EXPAND, PD_RIGHT);
        g_Swathing.SetSwathWidth(30.0);
        doc.LoadLastPattern();
        ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
        EXPECT_EQ(g_Swathing.GetPatternType(), c.type);
        EXPECT_EQ(g_Swathing.GetDirection(), c.direction);
        EXPECT_EQ(g_Swathing.GetSwathWidth(), kWidth);
        EXPECT_EQ(g_Swathing.GetMaxSwaths(), c.sMax);
        EXPECT_EQ(g_Swathing.GetABLinesUsed(), 1);
        // A is compared in east widths with a small tolerance because the point goes through text
        // in the profile.
        EXPECT_NEAR(EastWidths(g_Swathing.GetABLine(0)->A), EastWidths(a), 1e-3);
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), pass);
        // The restored manual swath number must agree with the pass mapping for the stored pass,
        // not only the pattern's own counter.
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), g_Swathing.GetSwathForPass(pass));
        EXPECT_EQ(g_Swathing.GetABLine(0)->isCSet != 0, c.cWidths != 0.0);
        EXPECT_EQ(doc.m_fieldArea, 3.5);
        EXPECT_TRUE(doc.m_patternActive);

        // Flying to its start then engages guidance on it, at the stored pass.
        doc.SetTarget(NAV_PATTERN_START, At(0.0, 0.0));
        // Arriving at the pattern's start returns true, engages capture and ends navigation.
        EXPECT_TRUE(doc.AdvanceTarget());
        EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
        EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), pass);
    }
}

// Six presses at three northings capture three fields of a multi-field pattern. These save a field
// count and PatF data, but no Closed key.
TEST_F(CVelmoraDocTest, LastPatternOfSeveralFields)
{
    // The type is set before the reset so that the presses build a multi-field pattern.
    g_Swathing.SetTypeAndDirection(PT_MULTI_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    for (const tagLOC3& p : {At(0.0, 0.0), At(500.0, 0.0), At(0.0, 400.0), At(500.0, 400.0), At(0.0, 800.0),
                             At(500.0, 800.0)})
        PressAB(p);
    ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    doc.SaveLastPattern();
    EXPECT_EQ(Stored("Total Field Number"), "3");
    EXPECT_NE(Stored("PatF"), "");
    EXPECT_EQ(Stored("Closed"), "");

    g_Swathing.ResetPattern();
    doc.LoadLastPattern();
    ASSERT_EQ(g_Swathing.GetPatternType(), PT_MULTI_BACK_TO_BACK);
    EXPECT_EQ(g_Swathing.GetABLinesUsed(), 3);
    // The third line's B lies 800 m east, which the test expects to read back as 40 widths.
    EXPECT_NEAR(EastWidths(g_Swathing.GetABLine(2)->B), 40.0, 1e-3);
}

// The profile is written by hand with the direction INIT and a trailing space after the width. The
// load still takes the type, direction and width, sets up no A/B line and shows prompt 30918.
TEST_F(CVelmoraDocTest, LastPatternWithoutUsablePointsIsDropped)
{
    TempDrive::Write(drive.OnC("Corvane/Data/Ornwell.ini"),
                     "[Last Pattern]\r\nPattern Type=RCTRK\r\nPattern Direction=INIT\r\nSwath Width=18.0 \r\n"
                     "PatA=0.0000000 0.0000000 0.000\r\nPatB=46.2 -119.1 0\r\nClosed=N\r\n");
    doc.LoadLastPattern();
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_RACETRACK);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_RIGHT);  // INIT reads as RIGHT
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 18.0);
    EXPECT_EQ(g_Swathing.GetABLinesUsed(), 0);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30918));
}

// With the pilot's own choice of type kept, a type that needs point C asks for it: a notice
// fitted to its text, for three seconds, in the message colours of the time of day.
TEST_F(CVelmoraDocTest, KeptTypeThatNeedsPointCAsksForIt)
{
    // The UI must be running because the spy inspects the drawn panel's size and pixels.
    ASSERT_TRUE(plat::testing::StartUi());
    const struct {
        const char* name;
        int displayMode;
        COLORREF ink;
        COLORREF ground;
    } cases[] = {
        {"point_c_by_day", 0, RGB(255, 255, 0), RGB(0, 0, 0)},
        {"point_c_by_night", 1, RGB(128, 128, 0), RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DisplayMode 0 and 1 select the day and night message colours that the case expects.
        doc.DisplayMode = c.displayMode;
        CaptureBounded(PT_RACETRACK, 4.4);
        doc.SaveLastPattern();
        g_Swathing.ResetPattern();
        g_Swathing.SetPatternType(PT_SQUEEZE);
        doc.m_keepPatternRequest = 1;
        {
            TimedMessageSpy spy(c.name);
            doc.LoadLastPattern();
            ASSERT_EQ(spy.shown().size(), 1u);
            const TimedMessageSpy::Shown& shown = spy.shown()[0];
            EXPECT_EQ(shown.text, Prompt(30051));
            EXPECT_EQ(shown.ms, 3000u);
            EXPECT_EQ(shown.ground, c.ground);
            EXPECT_GT(shown.Pixels(c.ink), 20);
            // The panel's size must match the size fitted to its text (true), not the other sizing
            // (false).
            EXPECT_EQ(shown.size, TimedMessageSpy::PanelSize(shown.text, true));
            EXPECT_NE(shown.size, TimedMessageSpy::PanelSize(shown.text, false));
        }
        EXPECT_EQ(doc.m_keepPatternRequest, 0);
        EXPECT_EQ(g_Swathing.GetPatternType(), PT_SQUEEZE);
        EXPECT_EQ(g_Swathing.GetCaptureState(), 3);
        EXPECT_EQ(g_Lightbar.GetPatternState(), LBPS_DONE);
        // Point C at 2.4 widths north completes the squeeze, and the fraction is dropped to give 2
        // swaths.
        PressAB(At(250.0, 2.4 * kWidth));
        EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
        EXPECT_EQ(g_Swathing.GetMaxSwaths(), 2);
    }
}

TEST_F(CVelmoraDocTest, RouteNavigationMovesToTheNextUsableWaypoint)
{
    g_Waypoints.SetWaypoint(1, 1, At(100.0, 0.0), "GATE");
    // Waypoint 2 gets raw zero coordinates instead of a position from At, and advancing passes
    // over it to waypoint 3.
    g_Waypoints.SetWaypoint(1, 2, tagLOC2{0.0, 0.0}, "NOWHERE");
    g_Waypoints.SetWaypoint(1, 3, At(900.0, 0.0), "BARN");
    doc.m_currentRoute = 1;
    doc.m_currentWpt = 1;
    doc.SetTarget(NAV_ROUTE, At(100.0, 0.0));

    // A route step returns false even when it moves to a new waypoint. Only arrival on a pattern
    // engages guidance and returns true.
    EXPECT_FALSE(doc.AdvanceTarget());
    EXPECT_EQ(doc.m_currentWpt, 3);
    EXPECT_EQ(doc.m_targetNumber, 3);
    EXPECT_EQ(doc.GetTargetName(), "BARN");
    EXPECT_NEAR(doc.GetTarget().latitude, At(900.0, 0.0).latitude, 1e-12);
    EXPECT_EQ(doc.GetNavMode(), NAV_ROUTE);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30930));

    // Advancing past the route's last waypoint ends navigation and puts m_currentWpt back to 1.
    EXPECT_FALSE(doc.AdvanceTarget());
    EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
    EXPECT_EQ(doc.m_currentWpt, 1);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30934));
}

TEST_F(CVelmoraDocTest, ArrivingAtAPickedPatternsStartPutsItInPlace)
{
    // The unique_ptr keeps the picked pattern alive while swathing holds it as pending. Arrival
    // clears that pending pointer.
    std::unique_ptr<SPattern> stored = CreatePattern(PT_EXPAND);
    stored->SetSwathWidth(25.0);
    stored->SetABPoint(0, At(0.0, 0.0));
    stored->SetABPoint(1, At(500.0, 0.0));
    g_Swathing.SetPendingPattern(stored.get());
    g_Swathing.SetGuidanceStartPending(true);
    EXPECT_EQ(g_Swathing.GetActivePatternType(), PT_EXPAND);
    doc.SetTarget(NAV_PATTERN_TARGET, At(0.0, 0.0));
    // Swath buttons stay disabled while flying to a picked pattern and are enabled again on
    // arrival.
    EXPECT_FALSE(view.AreSwathButtonsEnabled());

    EXPECT_TRUE(doc.AdvanceTarget());
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_EXPAND);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 25.0);
    EXPECT_TRUE(g_Swathing.IsEngaged());
    EXPECT_EQ(g_Swathing.GetPendingPattern(), nullptr);
    EXPECT_FALSE(g_Swathing.IsGuidanceStartPending());
    EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
    EXPECT_TRUE(view.AreSwathButtonsEnabled());
}

TEST_F(CVelmoraDocTest, ArrivingAtASingleTarget)
{
    // Only a waiting capture engages (at pass 4) and returns true. Return modes 2 and 5 keep the
    // pattern without engaging, and mode 0 with nothing waiting drops it. Every case ends with
    // navigation off and nothing pending.
    const struct {
        const char* name;
        bool startPending;
        int returnMode;
        bool result;
        bool patternKept;
    } cases[] = {
        {"a capture waits to start", true, 0, true, true},
        {"nothing waits: a new line", false, 0, false, false},
        {"guidance-only return keeps the pattern", false, 2, false, true},
        {"likewise the other guidance-only mode", false, 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLine(PT_BACK_TO_BACK);
        g_Swathing.SetCurrentPass(4);
        doc.m_markReturnMode = c.returnMode;
        doc.SetTarget(NAV_SINGLE_TARGET, At(1000.0, 0.0));
        // Setting a single target puts capture back to idle before the arrival is tested.
        EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_IDLE);
        g_Swathing.SetGuidanceStartPending(c.startPending);
        EXPECT_EQ(doc.AdvanceTarget(), c.result);
        EXPECT_EQ(g_Swathing.GetCurrentPattern() != nullptr, c.patternKept);
        if (c.result) {
            EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
            EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 4);
        }
        EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
        EXPECT_FALSE(g_Swathing.IsGuidanceStartPending());
    }
    // The fixture's TearDown resets only routes and the keep request, so the return mode is
    // cleared here.
    doc.m_markReturnMode = 0;
}

}  // namespace
