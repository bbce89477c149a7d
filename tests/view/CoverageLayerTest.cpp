// The applied coverage on the map: which strips the frames draw, the fit test after the
// selection, the swath's width on the screen, the strip being recorded drawn as the frame found
// it, the coverage tail, the pairs a closed strip is drawn through, and whole frames of quads and
// of lines saved and looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "guidance/SPolygon.h"
#include "platform/ui/WinUser.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/WaitFor.h"
#include "tests/view/CameraFixture.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;

class CoverageLayer : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_autoZoomKept = AutoZoom;
        AutoZoom = 0;
        doc.ResetCoverage();
    }
    void TearDown() override
    {
        AutoZoom = m_autoZoomKept;
        doc.ResetCoverage();
        CameraFixture::TearDown();
    }

    // A strip of pairs northwards from the point, 2 m apart; a pair far away closes it (and
    // opens a strip of one pair there). The strip's number.
    int PaintStrip(const tagLOC3& from, int pairs, double stepMetres = 2.0)
    {
        const int index = doc.GetCurrentStripIndex() + (doc.GetCoverageStrip(doc.GetCurrentStripIndex())->pairCount > 0);
        for (int i = 0; i < pairs; ++i) {
            tagLOC3 p = from;
            p.latitude += i * stepMetres * kDegreesPerMetre;
            doc.SetLastFixPosition(p);
            doc.PaintCoverage(true);
        }
        doc.SetLastFixPosition(At(-5000.0 - 10.0 * ++m_away, 0.0));
        doc.PaintCoverage(true);
        return index;
    }
    bool Selected(int strip) const
    {
        const auto s = map->GetSelectedStrips();
        return std::find(s.begin(), s.end(), strip) != s.end();
    }
    void Select()
    {
        map->m_selectedStrips.assign(static_cast<size_t>(doc.GetCoverageCapacity()) + 50, 0);
        map->SelectVisibleCoverage(map->GetVisibleBox());
    }

private:
    uint8_t m_autoZoomKept = 0;
    int m_away = 0;
};

TEST_F(CoverageLayer, SelectionTakesTheOpenStripAndClosedOnesNearTheBoxPushedAheadOfTheTrack)
{
    map->ComputeVisibleBounds();
    const LOCRECT box = map->GetVisibleBox();
    const double north = (box.north - kLat) / kDegreesPerMetre;
    const double south = (box.south - kLat) / kDegreesPerMetre;
    const double cosLat = std::cos(kLat * kDegToRad);
    const double east = (box.east - kLon) * cosLat / kDegreesPerMetre;
    const double west = (box.west - kLon) * cosLat / kDegreesPerMetre;
    // Closed strips 4 m long, 15 m wide (the boom), just outside each side and well outside.
    const int northStrip = PaintStrip(At(north + 30.0, 0.0), 3);
    const int southStrip = PaintStrip(At(south - 40.0, 0.0), 3);
    const int eastStrip = PaintStrip(At(0.0, east + 30.0), 3);
    const int westStrip = PaintStrip(At(0.0, west - 30.0), 3);
    const int farStrip = PaintStrip(At(north + 200.0, 0.0), 3);
    const int insideStrip = PaintStrip(At(0.0, 0.0), 3);
    // The strip being recorded lies far off the map.
    const int open = doc.GetCurrentStripIndex();
    ASSERT_FALSE(doc.GetCoverageStrip(open)->closed);
    const struct {
        float heading;
        bool north, south, east, west;
    } cases[] = {
        {0.0f, true, false, false, false},   {180.0f, false, true, false, false},
        {45.0f, true, false, true, false},   {90.0f, false, false, true, false},
        {225.0f, false, true, false, true},  {270.0f, false, false, false, true},
        {315.0f, true, false, false, true},  {135.0f, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        map->m_course = c.heading;
        Select();
        EXPECT_EQ(Selected(northStrip), c.north);
        EXPECT_EQ(Selected(southStrip), c.south);
        EXPECT_EQ(Selected(eastStrip), c.east);
        EXPECT_EQ(Selected(westStrip), c.west);
        EXPECT_FALSE(Selected(farStrip));
        EXPECT_TRUE(Selected(insideStrip));
        EXPECT_TRUE(Selected(open)) << "the strip being recorded is always drawn";
    }
}

TEST_F(CoverageLayer, TheBoxGrowsSeventyMetresOnTheSidesAhead)
{
    const LOCRECT box{-119.2, 46.3, -119.0, 46.1};
    const double d = 0.0006299509079257453;
    const struct {
        double heading;
        double north, south, east, west;
    } cases[] = {
        {0.0, d, 0, 0, 0},   {180.0, 0, d, 0, 0}, {45.0, d, 0, d, 0},  {90.0, 0, 0, d, 0},
        {135.0, 0, d, d, 0}, {270.0, 0, 0, 0, d}, {315.0, d, 0, 0, d}, {359.0, d, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const LOCRECT out = CVelmoraView::ExtendBoxAhead(box, c.heading);
        EXPECT_NEAR(out.north - box.north, c.north, 1e-12) << c.heading;
        EXPECT_NEAR(box.south - out.south, c.south, 1e-12) << c.heading;
        EXPECT_NEAR(out.east - box.east, c.east, 1e-12) << c.heading;
        EXPECT_NEAR(box.west - out.west, c.west, 1e-12) << c.heading;
    }
}

TEST_F(CoverageLayer, TheFitTestFollowsOnlyInAutoScaleAndTwoHundredMillisecondsAfterTheLastAutomaticChange)
{
    InjectedTick tick;
    map->SetMapScale(5000.0);
    const struct {
        uint8_t autoZoom;
        uint32_t sinceChangeMs;
        bool fitted;
    } cases[] = {{1, 201, true}, {1, 200, false}, {1, 50, false}, {0, 5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.autoZoom) << " " << c.sinceChangeMs);
        AutoZoom = c.autoZoom;
        map->MarkRescale();
        tick.Advance(c.sinceChangeMs);
        map->m_zoomInRequest = 0;
        Select();
        // Nothing to fit at 1:5000: the fit test asks to zoom in.
        EXPECT_EQ(map->m_zoomInRequest.load() != 0, c.fitted);
    }
    AutoZoom = 0;
}

TEST(CoverageWidth, OddWidthsBelowTheQuadsAndThirtySevenPixelsAtOneToTwoThousand)
{
    const struct {
        double scale;
        int width;
    } cases[] = {
        {2000.0, 37}, {5000.0, 15}, {9000.0, 9}, {10000.0, 7}, {15000.0, 5},
        {30000.0, 3}, {100000.0, 1}, {3000000.0, 1},
    };
    // 96 pixels per inch: 3779 pixels per metre.
    const int perMetre = static_cast<int>(96 * 39.37007874015747);
    ASSERT_EQ(perMetre, 3779);
    for (const auto& c : cases) {
        const int width = CVelmoraView::CoveragePenWidth(perMetre, 19.812, c.scale);
        EXPECT_EQ(width, c.width) << c.scale;
        EXPECT_EQ(width % 2, 1);
    }
}

TEST_F(CoverageLayer, TheStripBeingRecordedIsDrawnWithThePairsTheFrameFound)
{
    ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
    map->SetMapScale(20000.0);
    map->UpdateCamera();
    map->ComputeVisibleBounds();
    // The open strip: 40 pairs northwards from the aircraft, 20 m apart.
    for (int i = 0; i < 40; ++i) {
        doc.SetLastFixPosition(At(i * 20.0, 0.0));
        doc.PaintCoverage(true);
    }
    Select();
    const int open = doc.GetCurrentStripIndex();
    ASSERT_TRUE(Selected(open));
    CDC& dc = map->GetMemoryDC();
    const COLORREF ink = PickDayNightEntry(MapPalette, 23);
    const struct {
        int snapshotPairs;
        double drawnNorth;  // metres
    } cases[] = {{40, 780.0}, {20, 380.0}, {2, 20.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.snapshotPairs);
        dc.FillSolidRect(0, 0, 640, 480, RGB(255, 255, 255));
        map->m_snapshotStrip = static_cast<int>(map->GetSelectedStrips().size()) - 1;
        map->m_snapshotPairs = c.snapshotPairs;
        int result = -1;
        ASSERT_TRUE(map->RunLayerForTest([&] { result = map->DrawCoverageLines(&dc, 1); }));
        EXPECT_EQ(result, 0);
        const POINT end = Screen(At(c.drawnNorth, 0.0));
        const POINT beyond = Screen(At(c.drawnNorth + 120.0, 0.0));
        ASSERT_GT(end.y - beyond.y, 1);
        int inkAtEnd = 0;
        int inkBeyond = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            inkAtEnd += dc.GetPixel(end.x + dx, end.y + 1) == ink;
            inkBeyond += dc.GetPixel(beyond.x + dx, beyond.y) == ink;
        }
        EXPECT_GT(inkAtEnd, 0);
        EXPECT_EQ(inkBeyond, 0);
    }
}

// The map keeps what it worked out from each closed strip; strips painted after the store was
// emptied, in the memory the old ones had, are drawn where they are now.
TEST_F(CoverageLayer, StripsPaintedAfterTheStoreIsEmptiedAreDrawnWhereTheyAreNow)
{
    ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
    map->SetMapScale(20000.0);
    map->UpdateCamera();
    map->ComputeVisibleBounds();
    CDC& dc = map->GetMemoryDC();
    const COLORREF ink = PickDayNightEntry(MapPalette, 23);
    auto inkNear = [&](const tagLOC3& at) {
        const POINT p = Screen(at);
        int n = 0;
        for (int dx = -3; dx <= 3; ++dx)
            n += dc.GetPixel(p.x + dx, p.y) == ink;
        return n;
    };
    for (const double east : {-900.0, 900.0}) {
        SCOPED_TRACE(east);
        doc.ResetCoverage();
        for (int s = 0; s < 6; ++s)
            PaintStrip(At(-600.0 + s * 200.0, east), 40, 4.0);
        Select();
        dc.FillSolidRect(0, 0, 640, 480, RGB(255, 255, 255));
        ASSERT_TRUE(map->RunLayerForTest([&] { map->DrawCoverageLines(&dc, 1); }));
        for (int s = 0; s < 6; ++s) {
            EXPECT_GT(inkNear(At(-600.0 + s * 200.0 + 80.0, east)), 0) << "strip " << s;
            EXPECT_EQ(inkNear(At(-600.0 + s * 200.0 + 80.0, -east)), 0) << "strip " << s << " as it was";
        }
    }
}

TEST(CoverageTail, WhereBothEdgesTogetherPassTwiceTheSwathWidth)
{
    // Strips of pairs 10 m apart northwards, 20 m wide: each step adds 20 m to the sum.
    auto strip = [](double fromNorth, int pairs) {
        std::vector<std::array<tagLOC2, 2>> s;
        for (int i = 0; i < pairs; ++i) {
            const double lat = 46.0 + (fromNorth + 10.0 * i) * kDegreesPerMetre;
            s.push_back({tagLOC2{lat, -119.0}, tagLOC2{lat, -119.0 + 20.0 * kDegreesPerMetre / std::cos(46.0 * kDegToRad)}});
        }
        return s;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<std::array<tagLOC2, 2>>> strips;  // oldest first
        double swath;
        int block;
        int record;
    };
    const Case cases[] = {
        // 100 m of edges passes 2 x 45 m at the fifth step back from the last pair (9).
        {"within the newest", {strip(0, 10)}, 45.0, 0, 4},
        // The newest strip carries on from the older one's last pair: the walk goes on.
        {"across a joined strip", {strip(0, 10), strip(90, 3)}, 45.0, 0, 6},
        // An older strip that does not end where the newer begins stops the walk at its end.
        {"at a strip not joined", {strip(0, 10), strip(500, 3)}, 45.0, 0, 10},
        {"nothing reached", {strip(0, 3), strip(20, 3)}, 500.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CVelmoraView::CoverageBlock> blocks;
        std::vector<std::unique_ptr<tagLOC2[][2]>> storage;
        for (const auto& s : c.strips) {
            storage.emplace_back(new tagLOC2[s.size()][2]);
            for (size_t i = 0; i < s.size(); ++i) {
                storage.back()[i][0] = s[i][0];
                storage.back()[i][1] = s[i][1];
            }
            blocks.push_back(CVelmoraView::CoverageBlock{storage.back().get(), static_cast<int>(s.size())});
        }
        const auto tail = CVelmoraView::FindCoverageTail(blocks, c.swath);
        EXPECT_EQ(tail.block, c.block);
        EXPECT_EQ(tail.record, c.record);
    }
}

// A strip's pairs along a path of (north, east) points in metres from (46.2, -119.1): each
// pair the ends of a 15 m boom across the path's heading there.
std::vector<std::array<tagLOC2, 2>> PairsAlong(const std::vector<std::array<double, 2>>& path)
{
    const double cosLat = std::cos(46.2 * kDegToRad);
    std::vector<std::array<tagLOC2, 2>> pairs;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto& from = path[i == 0 ? 0 : i - 1];
        const auto& to = path[i == 0 ? 1 : i];
        const double h = std::atan2(to[1] - from[1], to[0] - from[0]);
        auto at = [&](double across) {
            const double north = path[i][0] - across * std::sin(h);
            const double east = path[i][1] + across * std::cos(h);
            return tagLOC2{46.2 + north * kDegreesPerMetre, -119.1 + east * kDegreesPerMetre / cosLat};
        };
        pairs.push_back({at(-7.5), at(7.5)});
    }
    return pairs;
}

// Pairs left out of a strip at a tolerance lie within it of the lines through the pairs kept
// around them, along both edges and the middle; a straight strip keeps its ends alone.
TEST(StripRanks, EveryPairLeftOutLiesWithinTheToleranceOfTheLinesKept)
{
    std::vector<std::array<double, 2>> straight, corner, turn, zigzag, walk;
    uint32_t seed = 777;
    double north = 0.0, east = 0.0;
    for (int i = 0; i < 49; ++i) {
        straight.push_back({i * 3.0, i * 1.2});
        corner.push_back(i < 20 ? std::array<double, 2>{i * 2.0, 0.0} : std::array<double, 2>{38.0, (i - 19) * 2.0});
        const double a = i * 0.04;
        turn.push_back({120.0 * std::sin(a), 120.0 * (1.0 - std::cos(a))});
        zigzag.push_back({i * 2.0, (i / 7) % 2 == 0 ? (i % 7) * 1.5 : (7 - i % 7) * 1.5});
        seed = seed * 1103515245u + 12345u;
        north += 2.0;
        east += static_cast<double>((seed >> 16) % 9) - 4.0;
        walk.push_back({north, east});
    }
    const struct {
        const char* what;
        std::vector<std::array<double, 2>> path;
    } cases[] = {{"straight", straight}, {"a corner", corner}, {"a turn", turn}, {"a zigzag", zigzag}, {"a walk", walk}};
    const double cosLat = std::cos(46.2 * kDegToRad);
    auto metres = [&](const tagLOC2& p) {
        return std::array<double, 2>{(p.latitude - 46.2) / kDegreesPerMetre, (p.longitude + 119.1) * cosLat / kDegreesPerMetre};
    };
    auto distance = [&](const tagLOC2& p, const tagLOC2& a, const tagLOC2& b) {
        const auto q = metres(p), u = metres(a), v = metres(b);
        const double dx = v[0] - u[0], dy = v[1] - u[1];
        const double t = std::clamp(((q[0] - u[0]) * dx + (q[1] - u[1]) * dy) / std::max(dx * dx + dy * dy, 1e-12), 0.0, 1.0);
        return std::hypot(q[0] - u[0] - t * dx, q[1] - u[1] - t * dy);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto strip = PairsAlong(c.path);
        const int n = static_cast<int>(strip.size());
        tagLOC2 pairs[50][2];
        for (int i = 0; i < n; ++i) {
            pairs[i][0] = strip[static_cast<size_t>(i)][0];
            pairs[i][1] = strip[static_cast<size_t>(i)][1];
        }
        float stray[50];
        CVelmoraView::RankStripPairs(pairs, n, stray);
        if (c.path == straight) {
            for (int i = 1; i + 1 < n; ++i)
                EXPECT_LT(stray[i], 1e-3) << i;
        }
        if (c.path == corner)
            EXPECT_NEAR(*std::max_element(stray + 1, stray + n - 1), stray[19], 1e-6) << "the corner is needed most";
        for (const double tolerance : {0.05, 0.5, 2.0, 10.0}) {
            std::vector<int> kept;
            for (int i = 0; i < n; ++i)
                if (i == 0 || i == n - 1 || stray[i] >= tolerance)
                    kept.push_back(i);
            for (size_t k = 1; k < kept.size(); ++k) {
                const int a = kept[k - 1], b = kept[k];
                for (int i = a + 1; i < b; ++i) {
                    const tagLOC2 mid{(pairs[i][0].latitude + pairs[i][1].latitude) / 2, (pairs[i][0].longitude + pairs[i][1].longitude) / 2};
                    const tagLOC2 midA{(pairs[a][0].latitude + pairs[a][1].latitude) / 2, (pairs[a][0].longitude + pairs[a][1].longitude) / 2};
                    const tagLOC2 midB{(pairs[b][0].latitude + pairs[b][1].latitude) / 2, (pairs[b][0].longitude + pairs[b][1].longitude) / 2};
                    EXPECT_LE(distance(pairs[i][0], pairs[a][0], pairs[b][0]), tolerance + 1e-6) << i;
                    EXPECT_LE(distance(pairs[i][1], pairs[a][1], pairs[b][1]), tolerance + 1e-6) << i;
                    EXPECT_LE(distance(mid, midA, midB), tolerance + 1e-6) << i;
                }
            }
            if (c.path == straight)
                EXPECT_EQ(kept.size(), 2u);
            if (c.path == corner)
                EXPECT_NE(std::find(kept.begin(), kept.end(), 19), kept.end());
        }
    }
}

// The facilities no layer calls, drawn on the map's bitmap, shown and looked at: the half-strip
// fill (the right half for a right-hand pattern) and a polygon's bounding rectangle and edges.
TEST_F(CoverageLayer, HalfStripsAndAPolygonsBoundingRectangleAndEdges)
{
    ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
    map->SetMapScale(2000.0);
    map->UpdateCamera();
    map->ComputeVisibleBounds();
    for (int swath = 0; swath < 4; ++swath)
        PaintStrip(At(-60.0, 30.0 + swath * 40.0), 30, 4.0);
    Select();
    SPolygon polygon;
    polygon.SetId(1);
    PolygonCorner* c = polygon.AllocCorners(5);
    const tagLOC3 corners[5] = {At(-80, -140), At(-40, -40), At(60, -60), At(90, -120), At(10, -160)};
    for (int i = 0; i < 5; ++i) {
        c[i].latitude = corners[i].latitude;
        c[i].longitude = corners[i].longitude;
    }
    polygon.SetCornerCount(5);
    ASSERT_EQ(polygon.UpdateGeometry(), 0);

    CDC& dc = map->GetMemoryDC();
    const RECT all = map->GetBitmapRect();
    dc.FillSolidRect(&all, PickDayNightEntry(MapPalette, 2));
    ASSERT_TRUE(map->RunLayerForTest([&] { map->DrawCoverageHalfStrips(&dc); }));
    map->DrawPolygonBounds(&dc, polygon);
    map->DrawPolygonEdges(&dc, polygon);
    map->DrawPrescriptionMapBounds(&dc);  // no map loaded: nothing
    map->Invalidate(false);
    map->UpdateWindow();
    SavedWindow shot(map->m_hWnd, "coverage_half_strips_and_bounds");
    ASSERT_TRUE(shot.ok());
    const COLORREF fill = PickDayNightEntry(MapPalette, 23);
    const COLORREF red = PickDayNightEntry(MapPalette, 42);
    // Right-hand pattern: the right half of each strip (east of its track, heading north).
    for (int swath = 0; swath < 4; ++swath) {
        const POINT right = Screen(At(0.0, 30.0 + swath * 40.0 + 4.0));
        const POINT left = Screen(At(0.0, 30.0 + swath * 40.0 - 4.0));
        EXPECT_EQ(shot.At(right.x, right.y), fill) << swath;
        EXPECT_NE(shot.At(left.x, left.y), fill) << swath;
    }
    // The bounding rectangle's corner and an edge's middle.
    const POINT northWest = Screen(At(90, -160));
    EXPECT_EQ(shot.At(northWest.x, northWest.y), red);
    const POINT middle = Screen(tagLOC2{(corners[0].latitude + corners[1].latitude) / 2.0,
                                       (corners[0].longitude + corners[1].longitude) / 2.0});
    int redNear = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            redNear += shot.At(middle.x + dx, middle.y + dy) == red;
    EXPECT_GT(redNear, 0);
}

// Whole frames with the coverage around the aircraft, drawn by the draw thread.
class CoverageFrames : public CoverageLayer {
protected:
    bool RunsDrawThread() const override { return true; }
    void TearDown() override
    {
        if (map && map->IsDrawThreadRunning())
            map->StopDrawThread();
        CoverageLayer::TearDown();
    }
    bool NextFrame() { return NextShownFrame(); }
};

TEST_F(CoverageFrames, QuadsAtOneToTwoThousandAndLinesAtOneToOneHundredThousand)
{
    // Every other swath sprayed, 30 m apart, east of the aircraft, 150 m long.
    for (int swath = 0; swath < 60; ++swath)
        PaintStrip(At(-100.0, 20.0 + swath * 30.0), 20, 8.0);
    doc.SetLastFixPosition(map->GetAircraftPosition());
    const struct {
        double scale;
        const char* name;
        bool quads;
    } cases[] = {{2000.0, "coverage_quads_2000", true}, {100000.0, "coverage_lines_100000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->SetScale(c.scale);
        map->m_forceReselect = true;
        ASSERT_TRUE(NextFrame());
        map->m_forceReselect = true;
        ASSERT_TRUE(NextFrame());
        SavedWindow shot(map->m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        const RECT mapRect = map->GetMapRect();
        const int fill = shot.Count(mapRect, PickDayNightEntry(MapPalette, 23));
        EXPECT_GT(fill, c.quads ? 5000 : 200) << "the coverage is drawn";
    }
}

// Strips drawn through the pairs they need differ from strips drawn through every pair only at
// their edges, at the scales of quads, of wide lines and of 1-pixel lines. Each pair left out lies
// within half a pixel of the lines kept, so a line or a fill's edge may take the neighbouring
// pixel where the pairs rounded otherwise, and the pinholes that a fill through many rounded
// points leaves a pixel inside its edge may close. So every pixel that differs is coverage in one
// picture, each picture has the other's colour for it within two pixels, the coverage keeps its
// amount of pixels (within 2 %), and a fill's inside never changes (quads: at most 5 % of their
// pixels differ). A 1-pixel line is all edge: along a slanting or bending strip about half its
// pixels may step aside.
TEST_F(CoverageFrames, StripsDrawnThroughTheirNeededPairsDifferFromEveryPairOnlyAtEdges)
{
    const struct {
        double scale;
        const char* name;
    } cases[] = {{2000.0, "quads_2000"}, {20000.0, "lines_20000"}, {100000.0, "lines_100000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A U-turn, a zigzag and a slanting swath about the aircraft, sized to the scale.
        const double f = c.scale / 2000.0;
        doc.ResetCoverage();
        auto fly = [&](double north, double east, double heading) {
            doc.m_heading = heading;
            doc.SetLastFixPosition(At(north * f, east * f));
            doc.PaintCoverage(g_FlowControl.GetBoomSnapshot());
        };
        for (int i = 0; i <= 150; ++i) {
            const double a = i * M_PI / 150.0;
            fly(-40.0 + 90.0 * std::sin(a), -60.0 - 90.0 * std::cos(a), 90.0 - a * 180.0 / M_PI);
        }
        doc.BeginReplayStrip();
        for (int i = 0; i < 120; ++i) {
            const bool up = (i / 12) % 2 == 0;
            fly(-100.0 + i * 1.5, 60.0 + (up ? i % 12 : 12 - i % 12) * 1.2, up ? 38.7 : -38.7);
        }
        doc.BeginReplayStrip();
        for (int i = 0; i < 100; ++i)
            fly(80.0 + i * 0.7, -120.0 + i * 1.9, 69.8);
        doc.SetLastFixPosition(map->GetAircraftPosition());
        map->SetScale(c.scale);

        auto shoot = [&](bool everyPair, const std::string& name) {
            map->m_everyPair = everyPair;
            map->m_forceReselect = true;
            EXPECT_TRUE(NextFrame());
            map->m_forceReselect = true;
            EXPECT_TRUE(NextFrame());
            return std::make_unique<SavedWindow>(map->m_hWnd, name);
        };
        const auto every = shoot(true, std::string("coverage_every_pair_") + c.name);
        const auto thinned = shoot(false, std::string("coverage_thinned_") + c.name);
        map->m_everyPair = false;
        ASSERT_TRUE(every->ok() && thinned->ok());
        const RECT mapRect = map->GetMapRect();
        const COLORREF ink = PickDayNightEntry(MapPalette, 23);
        const COLORREF edgeInk = PickDayNightEntry(MapPalette, 22);
        const int coverage = every->Count(mapRect, ink);
        EXPECT_GT(coverage, 500) << "the strips are on the map";
        int differing = 0;
        for (int y = mapRect.top; y < mapRect.bottom; ++y) {
            for (int x = mapRect.left; x < mapRect.right; ++x) {
                const COLORREF was = every->At(x, y);
                const COLORREF is = thinned->At(x, y);
                if (was == is)
                    continue;
                ++differing;
                ASSERT_TRUE(was == ink || was == edgeInk || is == ink || is == edgeInk)
                    << "pixel " << x << "," << y << " changed outside the coverage";
                // Each picture holds the other's colour for this pixel within two pixels of it.
                bool wasBeside = false;
                bool isBeside = false;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        wasBeside = wasBeside || thinned->At(x + dx, y + dy) == was;
                        isBeside = isBeside || every->At(x + dx, y + dy) == is;
                    }
                }
                ASSERT_TRUE(wasBeside && isBeside) << "pixel " << x << "," << y << " changed away from any edge";
            }
        }
        RecordProperty(std::string("differing_") + c.name, differing);
        EXPECT_NEAR(thinned->Count(mapRect, ink), coverage, coverage / 50);
        if (c.scale == 2000.0)
            EXPECT_LE(differing, coverage / 20) << "of " << coverage << " coverage pixels";
    }
}

}  // namespace
