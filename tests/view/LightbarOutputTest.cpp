// The view's lightbar output on every fix, against the simulated lightbar on the printer port:
// the bars and arrows of swath guidance and target navigation, the 2 s refresh of arrows and
// spray, the edge-warning LEDs, boundary recording, and the dimming override at start.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/UnitSettings.h"
#include "guidance/CJob.h"
#include "platform/kernel/Format.h"
#include "tests/support/InjectedTick.h"
#include "tests/view/LightbarFixture.h"
#include "view/EdgeWarningSettings.h"

namespace {

constexpr int kLeftArrowOn = 'D';
constexpr int kLeftArrowOff = 'E';
constexpr int kRightArrowOn = 'F';
constexpr int kRightArrowOff = 'G';

class LightbarOutput : public LightbarFixture {
protected:
    InjectedTick tick;

    void SetUp() override
    {
        LightbarFixture::SetUp();
        g_PPIO.SetRunFlagForTest(true);
        m_savedEdge = g_EdgeWarning;
        g_EdgeWarning = EdgeWarningSettings();
        CaptureLine(PT_BACK_TO_BACK);
        ASSERT_EQ(g_Lightbar.GetPatternState(), LBPS_IDLE);
        view.m_aircraft = At(100.0, 0.0);
        // Flying the line north, on it.
        view.m_course = 0.0f;
        view.m_crossTrack = 0.0;
        Settle();
    }
    void TearDown() override
    {
        g_EdgeWarning = m_savedEdge;
        g_Swathing.SetBoundaryRecording(false);
        g_PPIO.SetRunFlagForTest(false);
        LightbarFixture::TearDown();
    }

    // One update past the first one, which applies the pattern state and sends everything once.
    void Settle()
    {
        view.UpdateLightbar();
        tick.Advance(10);
        All();
    }

    // What the global lightbar sent since the last call: at once, then through the ring.
    Frames All()
    {
        Frames out = Direct();
        int command = 0;
        int value = 0;
        while (g_PPIO.DequeueCommand(command, value))
            out.emplace_back(command, value);
        wire.Clear();
        return out;
    }

    static bool Has(const Frames& frames, int command, int value = 0)
    {
        return std::find(frames.begin(), frames.end(), std::make_pair(command, value)) != frames.end();
    }

private:
    EdgeWarningSettings m_savedEdge;
};

// The arrow points back to the line beyond 1 m either side; within it neither is lit.
TEST_F(LightbarOutput, CrossTrackBeyondOneMetreLightsTheArrowOnItsSide)
{
    const struct {
        double crossTrack;
        bool left;
        bool right;
    } cases[] = {
        {-1.5, true, false},
        {0.9, false, false},
        {1.5, false, true},
        {-0.9, false, false},
    };
    for (const auto& c : cases) {
        view.m_crossTrack = c.crossTrack;
        view.UpdateLightbar();
        const Frames sent = All();
        EXPECT_EQ(Has(sent, kLeftArrowOn), c.left) << c.crossTrack;
        EXPECT_EQ(Has(sent, kLeftArrowOff), !c.left) << c.crossTrack;
        EXPECT_EQ(Has(sent, kRightArrowOn), c.right) << c.crossTrack;
        EXPECT_EQ(Has(sent, kRightArrowOff), !c.right) << c.crossTrack;
        // The upper bar shows the side the cross-track lies on.
        EXPECT_EQ(g_Lightbar.GetLastXTrackIndex(), g_Lightbar.GetXTrackIndex(c.crossTrack)) << c.crossTrack;
    }
}

// Flying the line either way is aligned: the heading error is folded into -90..90.
TEST_F(LightbarOutput, TheHeadingErrorIsFoldedOntoTheLineEitherWay)
{
    const struct {
        float course;  // the line runs north (0 degrees)
        double shown;
    } cases[] = {
        {-179.0f, -1.0},  // swath heading - course = 179
        {-271.0f, -89.0},
        {-10.0f, 10.0},
        {-190.0f, 10.0},
        {10.0f, -10.0},
        {180.0f, 0.0},
    };
    for (const auto& c : cases) {
        view.m_course = c.course;
        view.UpdateLightbar();
        EXPECT_NEAR(view.m_lightbarHeadingError, c.shown, 1e-9) << c.course;
        EXPECT_EQ(g_Lightbar.GetLastHeadingIndex(), g_Lightbar.GetHeadingIndex(c.shown)) << c.course;
        All();
    }
}

// In target navigation both bars show the bearing difference, held within -89..89.
TEST_F(LightbarOutput, TargetNavigationClampsTheBearingDifference)
{
    doc.SetTarget(NAV_SINGLE_TARGET, At(100.0, 1000.0));  // due east
    const struct {
        float course;
        double shown;
        int arrow;
    } cases[] = {
        {210.0f, 89.0, kLeftArrowOn},
        {330.0f, -89.0, kRightArrowOn},
        {100.0f, 10.0, kLeftArrowOn},
        {90.0f, 0.0, kLeftArrowOff},
    };
    for (const auto& c : cases) {
        view.m_course = c.course;
        view.UpdateLightbar();
        EXPECT_NEAR(view.m_lightbarHeadingError, c.shown, 0.05) << c.course;
        const int index = g_Lightbar.GetHeadingIndex(c.shown);
        EXPECT_EQ(g_Lightbar.GetLastXTrackIndex(), index) << c.course;
        EXPECT_EQ(g_Lightbar.GetLastHeadingIndex(), index) << c.course;
        EXPECT_TRUE(Has(All(), c.arrow)) << c.course;
    }
    doc.SetNavMode(NAV_NONE);
}

// Unchanged arrows and spray go out again every 2 s, and at once when either changes.
TEST_F(LightbarOutput, ArrowsAndSprayAreSentOnChangeAndEveryTwoSeconds)
{
    view.m_crossTrack = -1.5;
    view.UpdateLightbar();
    ASSERT_TRUE(Has(All(), kLeftArrowOn));
    const struct {
        uint32_t advance;
        bool spray;
        bool sent;
    } steps[] = {
        {100, false, false}, {1800, false, false}, {99, false, false},
        {1, false, true},    {100, false, false},  {100, true, true},
        {100, true, false},  {2000, true, true},
    };
    for (const auto& s : steps) {
        tick.Advance(s.advance);
        doc.SetSprayState(s.spray);
        view.UpdateLightbar();
        const Frames sent = All();
        EXPECT_EQ(Has(sent, kLeftArrowOn), s.sent) << tick.Get();
        // Ostra status LEDs 1 to 4 show the spray: 'H' 0, 2, 4, 6 on, one more off.
        EXPECT_EQ(Has(sent, 'H', s.spray ? 0 : 1), s.sent) << tick.Get();
        EXPECT_EQ(Has(sent, 'H', s.spray ? 6 : 7), s.sent) << tick.Get();
    }
    doc.SetSprayState(false);
}

// An edge warning held over several fixes switches the warning LEDs on once, and off once
// when it ends; they then wait for the next warning.
TEST_F(LightbarOutput, TheEdgeWarningLedsSwitchOncePerWarning)
{
    g_EdgeWarning.SetRange(EdgeWarningSettings::kByTime, 30.0, 5.0);
    const struct {
        double timeToEdge;
        bool on;
        bool off;
    } fixes[] = {
        {40.0, false, false}, {20.0, true, false}, {15.0, false, false}, {10.0, false, false},
        {4.0, false, true},   {-1.0, false, false}, {25.0, true, false},  {-1.0, false, true},
    };
    for (const auto& f : fixes) {
        doc.SetEdgeAheadForTest(100.0, f.timeToEdge);
        view.UpdateLightbar();
        const Frames sent = All();
        // Ostra: indicators 0 and 3.
        EXPECT_EQ(Has(sent, 37) && Has(sent, 39), f.on) << f.timeToEdge;
        EXPECT_EQ(Has(sent, 36) && Has(sent, 38), f.off) << f.timeToEdge;
        EXPECT_EQ(view.m_lightbarOutput.edgeWarning, f.timeToEdge < 30.0 && f.timeToEdge > 5.0) << f.timeToEdge;
    }
    doc.SetEdgeAheadForTest(-1.0, -1.0);
}

// Recording a boundary: zero guidance, no arrows, and the displays show the point count and
// the area, in acres with US units.
TEST_F(LightbarOutput, BoundaryRecordingShowsZeroGuidanceThePointsAndTheArea)
{
    UseModel(kZ3);
    view.m_crossTrack = 5.0;
    g_Swathing.SetBoundaryRecording(true);
    ASSERT_NE(doc.GetJob(), nullptr);
    for (const tagLOC3& corner : {At(0.0, 0.0), At(100.0, 0.0), At(100.0, 100.0), At(0.0, 100.0)})
        doc.GetJob()->AddBoundaryPoint(corner.latitude, corner.longitude);
    const double hectares = doc.GetJob()->GetBoundaryArea();
    const int points = doc.GetJob()->GetBoundaryPointCount();
    const struct {
        int area;
        std::string right;
    } cases[] = {
        {UNITS_US, plat::Format("%.2lf", hectares * 2.471053814671653)},
        {UNITS_METRIC, plat::Format("%.2lf", hectares)},
    };
    for (const auto& c : cases) {
        g_Units.Area = c.area;
        g_Lightbar.ForceBars();
        view.UpdateLightbar();
        EXPECT_EQ(g_Lightbar.GetWindowText(0), plat::Format("%d", points));
        EXPECT_EQ(g_Lightbar.GetWindowText(3), c.right);
        // Zero guidance: the centre LEDs of both bars, whatever the view's cross-track.
        EXPECT_EQ(g_Lightbar.GetLastXTrackIndex(), 21);
        EXPECT_EQ(g_Lightbar.GetLastHeadingIndex(), 17);
    }
    g_Units.Area = UNITS_US;
}

// The dimming override at start: the Z3 brightness one step beside, then at its level.
TEST_F(LightbarOutput, TheDimmingOverrideSetsTheBrightnessOrTheExternalDimmer)
{
    UseModel(kZ3);
    const int32_t saved = Z3_Intensity;
    const struct {
        bool on;
        int32_t intensity;
        Frames sent;
        int32_t stored;
    } cases[] = {
        {true, 0, {{'U', 21}, {'U', 20}}, 20},
        {true, 100, {{'U', 99}, {'U', 100}}, 100},
        {true, 150, {{'U', 99}, {'U', 100}}, 100},
        {true, 45, {{'U', 46}, {'U', 45}}, 45},
        {false, 45, {{'o', 0}}, 45},
    };
    for (const auto& c : cases) {
        Z3_Intensity = c.intensity;
        All();
        view.ApplyDimmingOverride(c.on);
        EXPECT_EQ(Direct(), c.sent) << c.on << " " << c.intensity;
        EXPECT_EQ(Z3_Intensity, c.stored);
        EXPECT_EQ(theApp.m_dimmerOverride, c.on ? 1 : 0);
        EXPECT_EQ(g_Lightbar.IsAutoDim(), !c.on);
    }
    Z3_Intensity = saved;
    theApp.m_dimmerOverride = 0;
}

}  // namespace
