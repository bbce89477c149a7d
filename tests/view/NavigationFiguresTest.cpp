// The navigation figures: the waypoint circle's radius by latitude and rotation, the two-point
// guidance line on the box's edges with its cross-track sign, and leg guidance advancing past
// each leg's end, forward and in reverse, until it gives the display mode back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Geodesy.h"
#include "tests/view/CameraFixture.h"
#include "view/DayNight.h"

namespace {

constexpr double kScale = 2000.0;

class NavigationFigures : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
        map->m_working.upMode = 2;
        Look(At(0.0, 0.0));
    }
    void Look(const tagLOC3& p)
    {
        ShowAircraftAt(p);
        map->SetMapScale(kScale);
        map->UpdateCamera();
        map->ComputeVisibleBounds();
        doc.SetLastFixPosition(p);
        map->ComputeBoomEnds();
        map->ComputeLookAhead();
    }
    // Where the aircraft stands for the next figure; the map stays where it looks.
    void Aircraft(const tagLOC3& p)
    {
        FlyTo(p);
        ASSERT_TRUE(map->ReadAircraftFix());
        doc.SetLastFixPosition(p);
        map->ComputeBoomEnds();
        map->ComputeLookAhead();
    }
    void Draw(void (CVelmoraView::*layer)(CDC*))
    {
        ASSERT_TRUE(map->RunLayerForTest([&] { (map->*layer)(&map->GetMemoryDC()); }));
    }
    static tagLOC3 OnLatitude(double lat)
    {
        tagLOC3 p;
        p.latitude = lat;
        p.longitude = -100.0;
        return p;
    }
};

TEST_F(NavigationFigures, TheWaypointCircleShrinksWithTheLatitudeAndOnARotatedMap)
{
    // 402.336 m of ground at 1:2000 on the screen's pixels per inch, east-west at the equator.
    const double pixelsPerMetre = g_ViewTransform.GetPixelsPerInchY() / 0.0254;
    const double equator = 402.336 / kScale * pixelsPerMetre;
    const struct {
        double lat;
        double heading;
        double factor;
    } cases[] = {{0.0, 0.0, 1.0}, {46.2, 0.0, std::cos(46.2 * M_PI / 180.0)}, {60.0, 0.0, 0.5},
                 {0.0, 60.0, 0.5}, {60.0, 90.0, 0.0}};
    for (const auto& c : cases) {
        Look(OnLatitude(c.lat));
        g_ViewTransform.SetAngle(c.heading);
        const int r = map->WaypointCircleRadius(OnLatitude(c.lat), 402.336);
        EXPECT_NEAR(r, equator * c.factor, 0.02 * equator + 1.0) << c.lat << " " << c.heading;
    }
    g_ViewTransform.SetAngle(0.0);
    // The figure itself: round the target in the circle's colour, in navigation mode 2, with a
    // radius that keeps it on the bitmap.
    Look(At(0.0, 0.0));
    doc.m_wptRadius = 60.0;
    doc.SetTarget(NAV_ROUTE, At(50.0, 0.0));
    const RECT all = map->GetBitmapRect();
    map->GetMemoryDC().FillSolidRect(&all, PickDayNightEntry(MapPalette, 2));
    Draw(&CVelmoraView::DrawWaypointCircle);
    Draw(&CVelmoraView::DrawTargetLine);
    const POINT t = Screen(At(50.0, 0.0));
    const int r = map->WaypointCircleRadius(At(50.0, 0.0), doc.m_wptRadius);
    int onRim = 0;
    for (int a = 0; a < 360; a += 5) {
        const int x = t.x + static_cast<int>(std::lround(r * std::cos(a * M_PI / 180.0)));
        const int y = t.y + static_cast<int>(std::lround(r * std::sin(a * M_PI / 180.0)));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (map->GetMemoryDC().GetPixel(x + dx, y + dy) == PickDayNightEntry(GuideLineColours, 4)) {
                    ++onRim;
                    dx = dy = 2;
                }
    }
    EXPECT_GT(onRim, 20) << "dotted, on the rim where it crosses the bitmap";
}

TEST_F(NavigationFigures, ATwoPointLineAtABearingOfOneHundredIsDrawnAsTheLineAt280)
{
    const LOCRECT box = map->GetVisibleBox();
    const tagLOC2 p2 = At(0.0, 0.0);
    const struct {
        double bearing;
        double heading;
        bool eastWest;
    } cases[] = {{100.0, 280.0, true}, {280.0, 280.0, true}, {10.0, 10.0, false}, {200.0, 20.0, false},
                 {350.0, 350.0, false}, {45.0, 45.0, false}, {60.0, 60.0, true}};
    for (const auto& c : cases) {
        const tagLOC2 p1 = OffsetLatLon(p2, c.bearing, 300.0);
        const auto line = CVelmoraView::TwoPointLine(p1, p2, box);
        EXPECT_NEAR(line.heading, c.heading, 0.05) << c.bearing;
        if (c.eastWest) {
            EXPECT_DOUBLE_EQ(line.first.longitude, box.east) << c.bearing;
            EXPECT_DOUBLE_EQ(line.second.longitude, box.west) << c.bearing;
        } else {
            EXPECT_DOUBLE_EQ(line.first.latitude, box.south) << c.bearing;
            EXPECT_DOUBLE_EQ(line.second.latitude, box.north) << c.bearing;
        }
        // The ends lie on the line through the two points.
        const double along = LocBearing(line.first, line.second);
        const double off = std::fmod(std::fabs(along - c.heading) + 360.0, 180.0);
        EXPECT_LT(std::min(off, 180.0 - off), 0.5) << c.bearing;
        const double d = std::sin((LocBearing(line.first, p2) - c.heading) * M_PI / 180.0) * LocDistance(line.first, p2);
        EXPECT_LT(std::fabs(d), 1.0) << c.bearing;
    }
    // The cross-track sign by the track heading: the aircraft 100 m north of the line at 280.
    doc.m_guidancePoints[0] = OffsetLatLon(p2, 100.0, 300.0);
    doc.m_guidancePoints[1] = p2;
    const struct {
        float course;
        double sign;
    } tracks[] = {{280.0f, 1.0}, {300.0f, 1.0}, {100.0f, -1.0}, {10.0f, 1.0}, {190.0f, -1.0}};
    Aircraft(At(100.0, 0.0));
    for (const auto& t : tracks) {
        map->m_course = t.course;
        map->m_lightbarRefresh = false;
        Draw(&CVelmoraView::DrawTwoPointGuidance);
        EXPECT_NEAR(map->m_crossTrack.load(), t.sign * 100.0 * std::cos(10.0 * M_PI / 180.0), 1.0) << t.course;
        EXPECT_NEAR(map->m_guidanceLineHeading.load(), 280.0, 0.05);
        EXPECT_TRUE(map->m_lightbarRefresh.load());
    }
}

TEST_F(NavigationFigures, LegEndsAndNextStatesForwardAndInReverse)
{
    const tagLOC2 s = At(0.0, 0.0), e = At(400.0, 0.0), begin = At(-100.0, 0.0);
    const std::vector<tagLOC3> points = {At(100.0, 0.0), At(200.0, 0.0), At(300.0, 0.0)};
    const tagLOC2 p0 = points[0], p1 = points[1], p2 = points[2];
    const struct {
        int state;
        bool reverse;
        bool has;
        tagLOC2 start;
        tagLOC2 end;
    } legs[] = {
        {-1, false, true, begin, s}, {-1, true, true, begin, e}, {0, false, true, s, p0}, {1, false, true, p0, p1},
        {2, true, true, e, p2},      {1, true, true, p2, p1},    {-2, false, true, p2, e}, {-2, true, true, p0, s},
        {-3, false, true, s, e},     {-3, true, true, e, s},     {3, false, false, s, s},
    };
    for (const auto& l : legs) {
        tagLOC2 start, end;
        ASSERT_EQ(CVelmoraView::LegEnds(s, e, points, l.state, l.reverse, begin, start, end), l.has) << l.state;
        if (!l.has)
            continue;
        EXPECT_DOUBLE_EQ(start.latitude, l.start.latitude) << l.state << " " << l.reverse;
        EXPECT_DOUBLE_EQ(end.latitude, l.end.latitude) << l.state << " " << l.reverse;
    }
    const struct {
        int state;
        bool reverse;
        int count;
        int next;
    } steps[] = {
        {-1, false, 3, 0}, {-1, true, 3, 2}, {-1, false, 0, -3}, {0, false, 3, 1}, {2, false, 3, -2},
        {2, true, 3, 1},   {0, true, 3, -2}, {-2, false, 3, -4}, {-3, true, 0, -4},
    };
    for (const auto& st : steps)
        EXPECT_EQ(CVelmoraView::NextLegState(st.state, st.reverse, st.count), st.next)
            << st.state << " " << st.reverse << " " << st.count;
}

TEST_F(NavigationFigures, LegGuidanceAdvancesPastEachEndAndGivesTheModeBack)
{
    CVelmoraDoc::RecordedTrack track;
    track.start = At(0.0, 0.0);
    track.end = At(400.0, 0.0);
    track.points = {At(100.0, 0.0), At(200.0, 0.0), At(300.0, 0.0)};
    doc.GetRecordedTracks().push_back(track);
    Look(At(200.0, 0.0));
    map->m_legFollowsTrack = true;
    map->m_legIndex = 0;
    const struct {
        bool reverse;
        double beginNorth;
        // The aircraft's steps (north, east of the corner) and the state after each.
        std::vector<std::pair<tagLOC3, int>> path;
    } runs[] = {
        {false,
         -100.0,
         {{At(-50.0, 0.0), -1},
          {At(10.0, 0.0), 0},
          {At(50.0, 0.0), 0},
          // Abeam the leg's end, 30 m off: just short of it, then just past it.
          {At(99.0, 30.0), 0},
          {At(101.0, 30.0), 1},
          {At(210.0, 0.0), 2},
          {At(310.0, 0.0), -2},
          {At(390.0, 0.0), -2}}},
        {true,
         500.0,
         {{At(450.0, 0.0), -1}, {At(390.0, 0.0), 2}, {At(290.0, 0.0), 1}, {At(190.0, 0.0), 0}, {At(90.0, 0.0), -2}}},
    };
    for (const auto& run : runs) {
        map->m_guidanceMode = 4;
        map->m_legRestoreMode = 1;
        map->m_legState = CVelmoraView::LEG_TO_TRACK;
        map->m_legReverse = run.reverse;
        map->m_legStart = At(run.beginNorth, 0.0);
        for (const auto& [at, state] : run.path) {
            Aircraft(at);
            Draw(&CVelmoraView::DrawLegGuidance);
            EXPECT_EQ(map->m_legState.load(), state) << run.reverse << " at " << (at.latitude - At(0.0, 0.0).latitude) / kPatternDegreesPerMetre;
            EXPECT_EQ(map->m_guidanceMode.load(), 4);
        }
        // Past the last leg's end: the mode before the legs comes back.
        Aircraft(run.reverse ? At(-10.0, 0.0) : At(410.0, 0.0));
        Draw(&CVelmoraView::DrawLegGuidance);
        EXPECT_EQ(map->m_guidanceMode.load(), 1) << run.reverse;
    }
    // Along a leg flown north the leg's heading is the bearing from its end back to its start,
    // and the cross-track distance the aircraft's distance off the leg.
    map->m_guidanceMode = 4;
    map->m_legReverse = false;
    map->m_legState = 1;
    Aircraft(At(150.0, 25.0));
    Draw(&CVelmoraView::DrawLegGuidance);
    EXPECT_NEAR(std::fabs(map->m_crossTrack.load()), 25.0, 0.5);
    EXPECT_NEAR(map->m_guidanceLineHeading.load(), 180.0, 0.1);
}

}  // namespace
