#include <gtest/gtest.h>

#include "foundation/Geodesy.h"
#include "tests/guidance/SwathingFixture.h"

namespace {

constexpr double kDegPerMetre = 8.999298684653504e-6;
// Guidance steps on the flat earth (111119.77 m a degree); the geodesy measures on the
// ellipsoid, a few parts in a thousand apart across the meridian at this latitude.
double Near(double metres)
{
    return 0.01 + metres * 0.005;
}

// The distances the map and the lightbar show, against the real swathing controller and the
// simulated GPS device.
class GuidanceDistances : public SwathingFixture {
protected:
    void Heading(double degrees)
    {
        gpsDrive->SetHeading(degrees);
        FlyTo(At(0.0, 0.0));
        view.m_course = static_cast<float>(degrees);
    }
};

TEST_F(GuidanceDistances, LookAheadPointsFollowTheHeadingAndPrediction)
{
    const struct {
        double prediction;
        double speed;
        double heading;
        double near;  // metres ahead
        double far;
    } cases[] = {
        // Without prediction the near point is the aircraft and the far one half a swath ahead.
        {0.0, 40.0, 360.0, 0.0, kWidth / 2},
        {2.0, 10.0, 360.0, 20.0, kWidth / 4 + 40.0},
        {0.1, 10.0, 90.0, 1.0, kWidth / 2},
        {1.0, 30.0, 225.0, 30.0, kWidth / 4 + 60.0},
    };
    for (const auto& c : cases) {
        Heading(c.heading);
        const tagLOC3 here = At(100.0, 50.0);
        doc.SetLastFixPosition(here);
        view.FwdPrediction = c.prediction;
        view.m_groundSpeed = static_cast<float>(c.speed);
        view.ComputeBoomEnds();
        view.ComputeLookAhead();
        EXPECT_NEAR(LocDistance(here, view.m_lookAhead), c.near, Near(c.near)) << c.heading;
        EXPECT_NEAR(LocDistance(here, view.m_farLookAhead), c.far, Near(c.far)) << c.heading;
        if (c.near > 0.0) {
            EXPECT_NEAR(LocBearing(here, view.m_lookAhead), std::fmod(c.heading, 360.0), 0.3) << c.heading;
        }
        // The booms reach half a swath to each side, across the heading.
        EXPECT_NEAR(LocDistance(view.m_boomLeft, view.m_boomRight), kWidth, Near(kWidth)) << c.heading;
        EXPECT_NEAR(LocBearing(here, view.m_boomLeft), std::fmod(c.heading + 270.0, 360.0), 0.3) << c.heading;
    }
    view.FwdPrediction = 0.0;
    Heading(360.0);
    doc.SetLastFixPosition(At(0.0, 0.0));
    view.ComputeBoomEnds();
    view.ComputeLookAhead();
    EXPECT_DOUBLE_EQ(view.m_lookAhead.latitude, At(0.0, 0.0).latitude);
    EXPECT_DOUBLE_EQ(view.m_lookAhead.longitude, At(0.0, 0.0).longitude);
    EXPECT_NEAR(view.m_farLookAhead.latitude - At(0.0, 0.0).latitude, kWidth / 2 * kDegPerMetre, 1e-12);
}

TEST_F(GuidanceDistances, WithoutAnABLineThereIsNothingToMeasure)
{
    g_Swathing.ResetPattern();
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 0);
    const tagLOC3 point = At(10.0, 3.0);
    EXPECT_EQ(view.ComputeCrossTrack(point), 0.0);
    EXPECT_EQ(view.ComputeDistToAB(point), -1.0);
    EXPECT_EQ(view.ComputeDistToA(point), -1.0);
    EXPECT_EQ(view.ComputeDistToB(point), -1.0);
    view.m_sprayStart = tagLOC2{};
    EXPECT_EQ(view.ComputeDistToSprayStart(point), -1.0);
}

TEST_F(GuidanceDistances, DistancesToTheLineItsEndsAndTheSprayStart)
{
    CaptureLine(PT_BACK_TO_BACK);
    ASSERT_GT(g_Swathing.GetABLinesUsed(), 0);
    Heading(360.0);
    const tagLOC3 point = At(100.0, 7.0);
    EXPECT_NEAR(view.ComputeCrossTrack(point), -7.0, 0.05);
    EXPECT_NEAR(view.ComputeDistToAB(point), 7.0, 0.05);
    EXPECT_NEAR(view.ComputeDistToA(point), LocDistance(point, At(0.0, 0.0)), 0.5);
    EXPECT_NEAR(view.ComputeDistToB(point), LocDistance(point, At(500.0, 0.0)), 0.5);
    view.m_sprayStart = At(60.0, 7.0);
    EXPECT_NEAR(view.ComputeDistToSprayStart(point), 40.0, 0.05);
}

TEST_F(GuidanceDistances, AnUnusablePointKeepsTheLastCrossTrack)
{
    CaptureLine(PT_BACK_TO_BACK);
    Heading(360.0);
    const double last = view.ComputeCrossTrack(At(50.0, -4.0));
    EXPECT_NEAR(last, 4.0, 0.05);
    for (const tagLOC3& unusable : {tagLOC3{}, [] {
             tagLOC3 p;
             p.latitude = 0.0000001;
             p.longitude = -0.0000001;
             return p;
         }()}) {
        EXPECT_DOUBLE_EQ(view.ComputeCrossTrack(unusable), last);
        EXPECT_DOUBLE_EQ(view.SignedCrossTrack(0, 0, unusable), last);
    }
}

// A point on one side of the aircraft keeps its sign whichever way the swath is flown.
TEST_F(GuidanceDistances, FlyingTheOtherWayKeepsTheSign)
{
    CaptureLine(PT_BACK_TO_BACK);  // due north
    const struct {
        double course;
        double east;  // the point's offset from the line, metres east
        double expected;
    } cases[] = {
        {0.0, 5.0, -5.0},     // northbound: east is the aircraft's right
        {180.0, -5.0, -5.0},  // southbound: west is the aircraft's right
        {0.0, -5.0, 5.0},     // and the left side, both ways
        {180.0, 5.0, 5.0},
        {89.0, 5.0, -5.0},    // within 90 degrees of the line counts as along it
        {91.0, -5.0, -5.0},
        {270.5, 5.0, -5.0},
    };
    for (const auto& c : cases) {
        view.m_course = static_cast<float>(c.course);
        EXPECT_NEAR(view.SignedCrossTrack(0, 0, At(200.0, c.east)), c.expected, 0.05) << c.course << " " << c.east;
    }
    // Without a line for the field, nothing.
    EXPECT_EQ(view.SignedCrossTrack(7, 0, At(200.0, 5.0)), 0.0);
}

}  // namespace
