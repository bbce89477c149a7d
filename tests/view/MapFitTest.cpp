// What the map shows and the auto-scale fit test: the visible box, the centre box, the rectangle
// and box helpers, the fit test's answers for targets, A/B lines and coverage, and the cached
// swath box of an A/B line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "guidance/ABLINE.h"
#include "tests/view/CameraFixture.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;

using MapFit = CameraFixture;

double Area(const LOCRECT& b)
{
    return (b.east - b.west) * (b.north - b.south);
}

// The visible box holds every ground point the map shows, on a turned map too (with the aircraft
// low on the map as well), and a turned map's box is larger than the unturned one.
TEST_F(MapFit, TheVisibleBoxBoundsWhatTheMapShows)
{
    const struct {
        double rotation;
        int centred;
        bool larger;
    } cases[] = {{0.0, 1, false}, {30.0, 1, true}, {90.0, 1, false}, {200.0, 1, true},
                 {45.0, 0, true}, {135.0, 0, true}, {0.0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " centred " << c.centred);
        doc.m_centerAircraft = c.centred;
        g_ViewTransform.SetAngle(0.0);
        map->UpdateCamera();
        map->ComputeVisibleBounds();
        const LOCRECT flat = map->GetVisibleBox();
        g_ViewTransform.SetAngle(c.rotation);
        map->UpdateCamera();
        map->ComputeVisibleBounds();
        const LOCRECT box = map->GetVisibleBox();

        // Every point of the map's edges shows a ground point inside the box.
        const RECT r = map->GetMapRect();
        for (int x = r.left; x <= r.right; x += 8) {
            for (int y : {static_cast<int>(r.top), static_cast<int>(r.bottom)}) {
                tagLOC2 p;
                g_ViewTransform.ScreenToShownLatLon(x, y, p);
                EXPECT_TRUE(LocInRect(p, box)) << x << "," << y;
            }
        }
        for (int y = r.top; y <= r.bottom; y += 8) {
            for (int x : {static_cast<int>(r.left), static_cast<int>(r.right)}) {
                tagLOC2 p;
                g_ViewTransform.ScreenToShownLatLon(x, y, p);
                EXPECT_TRUE(LocInRect(p, box)) << x << "," << y;
            }
        }
        if (c.larger)
            EXPECT_GT(Area(box), Area(flat) * 1.01);
        else
            EXPECT_NEAR(Area(box), Area(flat), Area(flat) * 0.02);
    }
    doc.m_centerAircraft = 1;
}

TEST_F(MapFit, TheCentreBoxReachesTheBoxRadiusEachWay)
{
    map->UpdateCamera();
    const tagLOC2 centre = map->GetMapCentre();
    LOCRECT box;
    map->ComputeCentreBox(box);
    EXPECT_NEAR(LatLonDistance(centre.latitude, centre.longitude, box.north, centre.longitude), 125.0, 0.5);
    EXPECT_NEAR(LatLonDistance(centre.latitude, centre.longitude, centre.latitude, box.east), 125.0, 0.5);
    EXPECT_NEAR(box.north - centre.latitude, centre.latitude - box.south, 1e-12);
    EXPECT_NEAR(box.east - centre.longitude, centre.longitude - box.west, 1e-12);
}

TEST(MapBoxes, EdgesCountAsOverlapAndAsInside)
{
    const LOCRECT a{10.0, 21.0, 11.0, 20.0};
    const struct {
        const char* name;
        LOCRECT b;
        bool overlap;
    } cases[] = {
        {"inside", {10.2, 20.8, 10.8, 20.2}, true},
        {"around", {9.0, 22.0, 12.0, 19.0}, true},
        {"touching the east edge", {11.0, 21.0, 12.0, 20.0}, true},
        {"touching a corner", {11.0, 22.0, 12.0, 21.0}, true},
        {"just east", {11.0001, 21.0, 12.0, 20.0}, false},
        {"just south", {10.0, 19.9999, 11.0, 19.0}, false},
        {"west and north", {8.0, 23.0, 9.0, 22.0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CVelmoraView::LocRectsOverlap(a, c.b), c.overlap) << c.name;
        EXPECT_EQ(CVelmoraView::LocRectsOverlap(c.b, a), c.overlap) << c.name;
        EXPECT_EQ(CVelmoraView::BoxesOverlap(a, c.b), c.overlap) << c.name;
    }
    EXPECT_TRUE(CVelmoraView::IsInsideBox(tagLOC2{21.0, 11.0}, a));
    EXPECT_TRUE(CVelmoraView::IsInsideBox(tagLOC2{20.5, 10.5}, a));
    EXPECT_FALSE(CVelmoraView::IsInsideBox(tagLOC2{21.0001, 10.5}, a));
    EXPECT_FALSE(CVelmoraView::IsInsideBox(tagLOC2{20.5, 9.9999}, a));
}

TEST(MapBoxes, ASmallRectangleIsWidenedAboutItsCentre)
{
    const struct {
        RECT in;
        int minimum;
        RECT out;
    } cases[] = {
        {{0, 0, 300, 200}, 50, {0, 0, 300, 200}},
        {{100, 100, 120, 300}, 50, {85, 100, 135, 300}},
        {{100, 100, 300, 110}, 50, {100, 80, 300, 130}},
        {{200, 300, 100, 250}, 51, {125, 250, 176, 301}},  // turned inside out by a large inset
    };
    for (const auto& c : cases) {
        RECT r = c.in;
        CVelmoraView::EnsureMinRectSize(r, c.minimum);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

// The fit test at the aircraft, the map on it: what it asks the camera for.
TEST_F(MapFit, TheFitTestZoomsOutForWhatIsOffTheMapAndInWhenAllIsWellInside)
{
    // Coverage painted along the points given, one strip.
    auto paint = [this](std::vector<tagLOC3> points) {
        doc.ResetCoverage();
        for (const tagLOC3& p : points) {
            doc.SetLastFixPosition(p);
            doc.PaintCoverage(true);
        }
        map->m_selectedStrips.assign(1, 0);
        map->m_selectedCount = 1;
    };
    // The preset scale the line's swath calls for.
    const double preset = 4000.0;
    // At 1:3000 the outer quad reaches about 117 m north and south of the aircraft, the inner
    // about 59 m.
    const struct {
        const char* name;
        double scale;
        std::function<void()> setUp;
        const char* answer;  // "out", "in", "none", "preset"
        bool present;
    } cases[] = {
        {"a target off the map, coverage on it", 3000.0,
         [&] {
             paint({At(0.0, 0.0), At(10.0, 0.0)});
             doc.SetTarget(NAV_SINGLE_TARGET, At(500.0, 0.0));
         },
         "out", true},
        {"a target well inside", 3000.0, [&] { doc.SetTarget(NAV_SINGLE_TARGET, At(20.0, 20.0)); }, "in", true},
        {"a target well inside, below 2400", 2399.0, [&] { doc.SetTarget(NAV_SINGLE_TARGET, At(20.0, 20.0)); },
         "none", true},
        {"a target between the quads", 3000.0, [&] { doc.SetTarget(NAV_SINGLE_TARGET, At(90.0, 0.0)); }, "none",
         true},
        {"nothing to fit at 2400", 2400.0, [] {}, "in", false},
        {"nothing to fit below 2400", 2399.0, [] {}, "none", false},
        {"only an empty strip", 2400.0,
         [&] {
             doc.ResetCoverage();
             map->m_selectedStrips.assign(1, 0);
             map->m_selectedCount = 1;
         },
         "in", false},
        {"coverage off the map", 3000.0, [&] { paint({At(1000.0, 0.0), At(1010.0, 0.0)}); }, "out", true},
        {"coverage well inside", 3000.0, [&] { paint({At(-10.0, 0.0), At(0.0, 0.0), At(10.0, 0.0)}); }, "in",
         true},
        {"coverage between the quads", 3000.0, [&] { paint({At(90.0, 0.0), At(95.0, 0.0)}); }, "none", true},
        {"the aircraft over the A/B line's swath", 20000.0,
         [&] {
             CaptureLine(PT_BACK_TO_BACK);
             ShowAircraftAt(At(250.0, 30.0));
         },
         "preset", true},
        {"an A/B line off the map", 3000.0,
         [&] {
             CaptureLine(PT_BACK_TO_BACK);
             ShowAircraftAt(At(3000.0, 3000.0));
         },
         "out", true},
        {"an A/B line well inside, the aircraft off its swath", 20000.0,
         [&] {
             CaptureLine(PT_BACK_TO_BACK);
             ShowAircraftAt(At(250.0, 400.0));
         },
         "in", true},
    };
    map->SetScale(preset);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetNavMode(NAV_NONE);
        doc.ResetCoverage();
        map->m_selectedCount = 0;
        g_Swathing.ResetPattern();
        ShowAircraftAt(At(0.0, 0.0));
        map->SetAutoScale();
        c.setUp();
        map->UpdateCamera();
        map->SetMapScale(c.scale);
        map->m_zoomInRequest = 0;
        map->m_zoomOutRequest = 0;

        map->CheckAutoScaleFit();
        const std::string answer = c.answer;
        EXPECT_EQ(map->m_zoomOutRequest, answer == "out" ? 1 : 0);
        EXPECT_EQ(map->m_zoomInRequest, answer == "in" ? 1 : 0);
        EXPECT_DOUBLE_EQ(map->GetScaleRatio(), answer == "preset" ? preset : c.scale);
        EXPECT_EQ(map->AreObjectsPresent(), c.present);
    }
    doc.SetNavMode(NAV_NONE);
    doc.ResetCoverage();
}

// The fit test's quads are the ground the map's inner and outer rectangles show.
TEST_F(MapFit, TheFitQuadsAreWhatTheMapShowsInsideItsEdges)
{
    g_ViewTransform.SetAngle(60.0);
    map->UpdateCamera();
    map->CheckAutoScaleFit();
    tagLOC2 outer[4], inner[4];
    map->GetFitQuads(outer, inner);
    const RECT r = map->GetMapRect();
    const POINT expectOuter[4] = {{r.left + 50, r.top + 50}, {r.right - 50, r.top + 50}, {r.right - 50, r.bottom - 50},
                                  {r.left + 50, r.bottom - 50}};
    for (int i = 0; i < 4; ++i) {
        const POINT s = Screen(outer[i]);
        EXPECT_NEAR(s.x, expectOuter[i].x, 1) << i;
        EXPECT_NEAR(s.y, expectOuter[i].y, 1) << i;
    }
    // The inner rectangle keeps a quarter of the half width more inside.
    const int b = ((r.right - r.left - 50) / 2) / 4 + 50;
    EXPECT_NEAR(Screen(inner[0]).x, r.left + b, 1);
    EXPECT_NEAR(Screen(inner[2]).y, r.bottom - b, 1);
}

// On a turned map the fit test judges by what the screen shows: a target just off the top edge
// zooms out, one near the side edge (on the map, outside the inner quad) does not.
TEST_F(MapFit, OnATurnedMapTheFitTestJudgesByWhatTheScreenShows)
{
    g_ViewTransform.SetAngle(45.0);
    map->UpdateCamera();
    map->SetMapScale(3000.0);
    const POINT anchor = g_ViewTransform.GetScreenCentre();
    const RECT r = map->GetMapRect();
    const struct {
        const char* name;
        POINT at;
        bool out;
    } cases[] = {
        {"above the top edge", {anchor.x, r.top - 10}, true},
        {"near the side edge", {r.right - 70, anchor.y}, false},
        {"below the bottom edge", {anchor.x, r.bottom + 10}, true},
    };
    for (const auto& c : cases) {
        tagLOC2 target;
        g_ViewTransform.ScreenToShownLatLon(c.at.x, c.at.y, target);
        doc.SetTarget(NAV_SINGLE_TARGET, target);
        map->m_zoomOutRequest = 0;
        map->m_zoomInRequest = 0;
        map->CheckAutoScaleFit();
        EXPECT_EQ(map->m_zoomOutRequest, c.out ? 1 : 0) << c.name;
        EXPECT_EQ(map->m_zoomInRequest, 0) << c.name;
    }
    doc.SetNavMode(NAV_NONE);
}

// The box around the current swath of an A/B line, 150 m wider each way, is worked out again
// after ten reuses or at once when the swath changes.
TEST_F(MapFit, TheSwathBoxIsReusedForTenCallsAndRenewedForAnotherSwath)
{
    CaptureLine(PT_BACK_TO_BACK);
    ABLINE* line = g_Swathing.GetABLine(0);
    ASSERT_NE(line, nullptr);
    const double margin = 150.0 * kDegreesPerMetre;
    auto expected = [&](int pass) {
        const int swath = g_Swathing.GetSwathForPass(pass);
        const double shift = swath * line->swathWidth * kDegreesPerMetre / std::cos(line->A.latitude * M_PI / 180.0);
        return LOCRECT{line->A.longitude + shift - margin, line->B.latitude + margin,
                       line->A.longitude + shift + margin, line->A.latitude - margin};
    };
    auto same = [](const LOCRECT& a, const LOCRECT& b) {
        return std::fabs(a.west - b.west) < 1e-9 && std::fabs(a.north - b.north) < 1e-9 &&
               std::fabs(a.east - b.east) < 1e-9 && std::fabs(a.south - b.south) < 1e-9;
    };
    g_Swathing.SetPatternSwathNumber(0);
    const LOCRECT first = map->ComputeSwathBox(*line);
    EXPECT_TRUE(same(first, expected(0)));

    // The line moves: the box stays for ten calls, the eleventh sees the move.
    const tagLOC3 a = line->A;
    line->A.latitude -= 1000.0 * kDegreesPerMetre;
    for (int call = 1; call <= 10; ++call)
        EXPECT_TRUE(same(map->ComputeSwathBox(*line), first)) << call;
    EXPECT_FALSE(same(map->ComputeSwathBox(*line), first));
    EXPECT_TRUE(same(map->ComputeSwathBox(*line), expected(0)));

    // Another swath: at once.
    g_Swathing.SetPatternSwathNumber(3);
    ASSERT_NE(g_Swathing.GetSwathForPass(3), g_Swathing.GetSwathForPass(0));
    EXPECT_TRUE(same(map->ComputeSwathBox(*line), expected(3)));
    line->A = a;

    // A line without point B has no box.
    const uint8_t hadB = line->isBSet;
    line->isBSet = 0;
    g_Swathing.SetPatternSwathNumber(1);
    EXPECT_TRUE(same(map->ComputeSwathBox(*line), LOCRECT{}));
    line->isBSet = hadB;
}

TEST_F(MapFit, PatternPointsAreFoundInAQuad)
{
    auto quadAround = [](const tagLOC3& p, double metres) {
        const double d = metres * kDegreesPerMetre;
        return std::array<tagLOC2, 4>{tagLOC2{p.latitude + d, p.longitude - d}, tagLOC2{p.latitude + d, p.longitude + d},
                                      tagLOC2{p.latitude - d, p.longitude + d}, tagLOC2{p.latitude - d, p.longitude - d}};
    };
    auto inQuad = [&](const tagLOC3& p, double metres) {
        const auto q = quadAround(p, metres);
        const tagLOC2 quad[4] = {q[0], q[1], q[2], q[3]};
        return map->PatternPointsInQuad(quad);
    };
    EXPECT_FALSE(inQuad(At(0.0, 0.0), 50.0)) << "no pattern";
    CaptureLine(PT_BACK_TO_BACK);
    EXPECT_TRUE(inQuad(At(0.0, 0.0), 50.0)) << "point A";
    EXPECT_TRUE(inQuad(At(500.0, 0.0), 50.0)) << "point B";
    EXPECT_FALSE(inQuad(At(250.0, 0.0), 50.0)) << "between them";
    EXPECT_FALSE(inQuad(At(0.0, 300.0), 50.0)) << "beside A";
}

}  // namespace
