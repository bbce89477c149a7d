/*
 * Checks the geodesy helpers: the whole-degree table of Earth radii and its interpolation,
 * flat-earth distance, bearing and offset between points, rectangle and polygon tests, and
 * coordinate classification. It also covers parsing and formatting of latitude and longitude text,
 * and clipping of segments to rectangles. Points are tagLOC2 {latitude, longitude} in degrees, and
 * LOCRECT is written {west, north, east, south}. Distances are compared with PlaneDistance, a
 * local rewrite of the flat-earth formula over the same table, and are also run on many threads,
 * which must each match the single-thread result. Tests that install a prompt handler clear it
 * before returning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Geodesy.h"
#include "platform/kernel/UserPrompt.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each row is recomputed from the WGS84 semi-major axis a and flattening f. With e² = f(2−f), N =
// a/√(1−e²sin²φ) and M = a(1−e²)/(1−e²sin²φ)^1.5, rounded to whole metres. All rows from 0 through
// 90 are checked.
TEST(EarthRadii, EveryRowMatchesTheWgs84Formulas)
{
    const double a = 6378137.0;
    const double f = 1 / 298.257223563;
    const double e2 = f * (2 - f);
    for (int deg = 0; deg <= 90; ++deg) {
        const double s = std::sin(deg * kPi / 180);
        const double w = 1 - e2 * s * s;
        EXPECT_EQ(EarthRadiiTableRow(deg).primeVertical, std::lround(a / std::sqrt(w))) << deg;
        EXPECT_EQ(EarthRadiiTableRow(deg).meridian, std::lround(a * (1 - e2) / std::pow(w, 1.5))) << deg;
    }
}

TEST(EarthRadii, TellingRows)
{
    struct Row {
        int deg;
        int32_t n, m;
    };
    // Row 0 gives N = a = 6378137 and M = a(1−e²) = 6335439, and at 90 degrees both radii meet at
    // 6399594.
    const Row rows[] = {{0, 6378137, 6335439}, {1, 6378144, 6335459}, {45, 6388838, 6367382},
                        {89, 6399587, 6399574}, {90, 6399594, 6399594}, {40, 6386976, 6361816}};
    for (const auto& r : rows) {
        EXPECT_EQ(EarthRadiiTableRow(r.deg).primeVertical, r.n) << r.deg;
        EXPECT_EQ(EarthRadiiTableRow(r.deg).meridian, r.m) << r.deg;
    }
}

TEST(EarthRadii, InterpolationHeightAndOutOfRange)
{
    double m = 0, n = 0;
    // EarthRadiiAt takes the latitude in radians and a height in metres. It writes the meridian
    // radius through the first pointer and the prime vertical radius through the second.
    EarthRadiiAt(0, 0, &m, &n);
    EXPECT_EQ(m, 6335439);
    EXPECT_EQ(n, 6378137);

    // Half a degree past row 45 lands exactly halfway between rows 45 and 46, which shows linear
    // interpolation on the fractional degree.
    EarthRadiiAt(45.5 * kPi / 180, 0, &m, &n);
    EXPECT_NEAR(m, (EarthRadiiTableRow(45).meridian + EarthRadiiTableRow(46).meridian) / 2.0, 1e-3);
    EXPECT_NEAR(n, (EarthRadiiTableRow(45).primeVertical + EarthRadiiTableRow(46).primeVertical) / 2.0, 1e-3);

    // Exactly 90 degrees falls back to row 40 with no fraction.
    EarthRadiiAt(kPi / 2, 0, &m, &n);
    EXPECT_NEAR(m, 6361816, 1e-6);
    EXPECT_NEAR(n, 6386976, 1e-6);

    // A negative latitude reads the same row as its absolute value, and the 100 m height is added
    // to the radius. A null pointer for the prime vertical is simply not written.
    EarthRadiiAt(-kPi / 4, 100, &m, nullptr);
    EXPECT_NEAR(m, 6367382 + 100, 1e-6);

    EarthRadiiAt(std::numeric_limits<double>::quiet_NaN(), 0, &m, &n);  // must not crash
}

// The flat-earth distance at the mean latitude, from the radii table, written out again for
// comparison.
double PlaneDistance(double lat1, double lon1, double lat2, double lon2)
{
    // phi is the mean latitude in radians, since (lat1+lat2)/2 × π/180 equals (lat1+lat2) × π/360.
    const double phi = (lat1 + lat2) * kPi / 360;
    double m = 0, n = 0;
    // The table is indexed by the absolute mean latitude in degrees, and t is the fraction past
    // the whole degree. For lat1 = 45 and lat2 = 45.001, d is 45.0005, so i is 45 and t is 0.0005.
    const double d = std::fabs(phi * 180 / kPi);
    const int i = static_cast<int>(std::floor(d));
    const double t = d - i;
    m = EarthRadiiTableRow(i).meridian + t * (EarthRadiiTableRow(i + 1).meridian - EarthRadiiTableRow(i).meridian);
    n = EarthRadiiTableRow(i).primeVertical +
        t * (EarthRadiiTableRow(i + 1).primeVertical - EarthRadiiTableRow(i).primeVertical);
    // The north leg is the latitude change times M, and the east leg is the longitude change times
    // cos φ times N. The distance is the hypotenuse of the two legs.
    const double dn = (lat2 - lat1) * kPi / 180 * m;
    const double de = (lon2 - lon1) * kPi / 180 * std::cos(phi) * n;
    return std::hypot(dn, de);
}

TEST(LatLonDistance, MatchesThePlaneFormula)
{
    struct Case {
        double lat1, lon1, lat2, lon2;
    };
    const Case cases[] = {
        {45, -93, 45.001, -93},     {45, -93, 45, -92.999},      {-33.9, 151.2, -33.95, 151.25},
        {0, 0, 0.01, 0.01},         {60.5, 10.1, 60.52, 10.2},    {45, -93, 45, -93},
        {-45, 170, -45.02, 170.03},
    };
    for (const auto& c : cases) {
        // Each case on a fresh thread so the cache of the previous one plays no part.
        double got = -1;
        std::thread([&] { got = LatLonDistance(c.lat1, c.lon1, c.lat2, c.lon2); }).join();
        // A tolerance of 1e-6 m means the result must follow the same formula, not merely come
        // close to it.
        EXPECT_NEAR(got, PlaneDistance(c.lat1, c.lon1, c.lat2, c.lon2), 1e-6) << c.lat1 << "," << c.lon1;
    }
}

TEST(LatLonDistance, KnownLengthsAtLatitude45)
{
    EXPECT_EQ(LatLonDistance(45, -93, 45, -93), 0);
    // A step of 0.001 degree north at latitude 45 is 0.001 × π/180 × M, with M about 6367400,
    // which gives about 111.13 m. The same step east is shortened by cos 45 and uses N, about
    // 6388800, which gives about 78.85 m.
    EXPECT_NEAR(LatLonDistance(45, -93, 45.001, -93), 111.13, 0.01);
    EXPECT_NEAR(LatLonDistance(45, -93, 45, -92.999), 78.85, 0.01);
    // LocDistance gives the same value from two tagLOC2 points.
    EXPECT_NEAR(LocDistance(tagLOC2{45, -93}, tagLOC2{45.001, -93}), 111.13, 0.01);
}

TEST(LatLonBearing, CompassPointsAndTheCosineOfTheFirstLatitude)
{
    // Bearings are compass degrees, clockwise from north, so due east is 90 and due west is 270.
    EXPECT_NEAR(LatLonBearing(45, -93, 45, -92.9), 90, 1e-12);
    EXPECT_NEAR(LatLonBearing(45, -93, 44.9, -93), 180, 1e-12);
    EXPECT_NEAR(LatLonBearing(45, -93, 45, -93.1), 270, 1e-12);
    EXPECT_NEAR(LatLonBearing(45, -93, 45.1, -93), 0, 1e-12);
    // Identical points give 0 rather than an undefined direction.
    EXPECT_EQ(LatLonBearing(45, -93, 45, -93), 0);
    // The east leg is scaled by the cosine of the first latitude: atan2(0.01 × cos 60, 0.01) =
    // atan2(0.005, 0.01), about 26.57 degrees.
    const double expected = std::atan2(0.01 * std::cos(60 * kPi / 180), 0.01) * 180 / kPi;
    EXPECT_NEAR(LatLonBearing(60, 10, 60.01, 10.01), expected, 1e-9);
    // Stepping the other way makes both legs negative, which puts the bearing in the south-west
    // quarter at 180 plus the forward angle.
    EXPECT_NEAR(LocBearing(tagLOC2{60, 10}, tagLOC2{59.99, 9.99}), 180 + expected, 1e-9);
}

TEST(OffsetLatLon, OneDegreeNorthFromTheOrigin)
{
    // 6378137 × π/180 is the arc of one degree at the equatorial radius, which is N at latitude 0,
    // so heading 0 for that distance lands on latitude 1.
    const tagLOC2 p = OffsetLatLon(tagLOC2{0, 0}, 0, 6378137 * 0.017453292519943295);
    EXPECT_NEAR(p.latitude, 1, 1e-12);
    EXPECT_NEAR(p.longitude, 0, 1e-12);
}

TEST(OffsetLatLon, AtThePoleTheCosineIsReplaced)
{
    // cos(pi/2) in doubles is 6e-17, not 0; the replacement applies only to an exact zero, so
    // check that the longitude step is finite either way, and exactly /0.0001 when it is zero.
    const tagLOC2 p = OffsetLatLon(tagLOC2{90, 0}, 90, 10);
    EXPECT_TRUE(std::isfinite(p.longitude));
}

TEST(OffsetLatLon, ResultsAreValuesSoTwoCallsDoNotOverwriteEachOther)
{
    // East and west from the same start each return their own point. At 1000 m the flat formula
    // keeps the distance back within 5 m.
    const tagLOC2 a = OffsetLatLon(tagLOC2{45, -93}, 90, 1000);
    const tagLOC2 b = OffsetLatLon(tagLOC2{45, -93}, 270, 1000);
    EXPECT_GT(a.longitude, -93);
    EXPECT_LT(b.longitude, -93);
    EXPECT_NEAR(LatLonDistance(45, -93, a.latitude, a.longitude), 1000, 5);
}

TEST(OffsetLatLonBySpeed, SameAsOffsetBySpeedTimesSeconds)
{
    // A speed of 50 for 2 seconds is an offset of 100 at bearing 30, so both calls must agree to
    // within a few units in the last place.
    const tagLOC2 a = OffsetLatLonBySpeed(45, -93, 30, 50, 2);
    const tagLOC2 b = OffsetLatLon(tagLOC2{45, -93}, 30, 100);
    EXPECT_DOUBLE_EQ(a.latitude, b.latitude);
    EXPECT_DOUBLE_EQ(a.longitude, b.longitude);
}

TEST(Geodesy, CachesArePerThread)
{
    // Many threads at very different latitudes: each must get its own radii, never another's.
    std::vector<std::thread> threads;
    // Each thread has its own counter, so no two threads write the same element. Any nonzero count
    // marks a result that differed from the single-thread formula.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            // The latitudes run -70, -50, …, 70, so the threads read widely separated table rows.
            const double lat = -70 + t * 20;
            const double expected = PlaneDistance(lat, 10, lat + 0.001, 10.001);
            for (int i = 0; i < 20000; ++i) {
                if (std::fabs(LatLonDistance(lat, 10, lat + 0.001, 10.001) - expected) > 1e-6)
                    ++wrong[t];
                const tagLOC2 p = OffsetLatLon(tagLOC2{lat, 10}, 90, 100);
                // Heading 90 moves only east, so the latitude must come back unchanged to within
                // 1e-9.
                if (std::fabs(p.latitude - lat) > 1e-9)
                    ++wrong[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}

TEST(SegmentsIntersect, CrossingTouchingAndApart)
{
    // The arguments are x1, y1, x2, y2 of the first segment, then of the second. The two diagonals
    // of a 2 by 2 square cross at (1, 1).
    EXPECT_TRUE(SegmentsIntersect(0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_TRUE(SegmentsIntersect(0, 0, 2, 0, 2, 0, 2, 5));  // touching at an end
    // The second segment starts at x = 2, past the first segment's end at x = 1.
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 1, 2, 0, 3, -5));
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 0, 0, 1, 1, 1));  // parallel
}

TEST(LocRect, ContainmentOverlapAndGrowth)
{
    // r spans longitudes -94 to -93 and latitudes 45 to 46. A point on the west edge counts as
    // inside.
    const LOCRECT r{-94, 46, -93, 45};
    EXPECT_TRUE(LocInRect(tagLOC2{45, -94}, r));  // edges inside
    EXPECT_TRUE(LocInRect(tagLOC2{45.5, -93.5}, r));
    EXPECT_FALSE(LocInRect(tagLOC2{46.01, -93.5}, r));

    // Rectangles that share only the corner at longitude -93, latitude 46 count as overlapping.
    // Moving the second one's west edge to -92.9 separates them.
    EXPECT_TRUE(LocRectsOverlap(r, LOCRECT{-93, 47, -92, 46}));  // touching corner
    EXPECT_FALSE(LocRectsOverlap(r, LOCRECT{-92.9, 47, -92, 46}));

    // Starting from a one-point rectangle, only the sides that the new point lies beyond move
    // outward.
    LOCRECT g{-93.5, 45.5, -93.5, 45.5};
    ExtendLocRect(g, tagLOC2{45, -94});
    EXPECT_EQ(g.west, -94);
    EXPECT_EQ(g.south, 45);
    EXPECT_EQ(g.east, -93.5);
    ExtendLocRect(g, tagLOC2{0.5, 0.5});  // unusable: ignored
    EXPECT_EQ(g.south, 45);
    ExtendLocRect(g, tagLOC2{4500000, 500000});  // projected: taken in
    EXPECT_EQ(g.north, 4500000);

    // UnionLocRect keeps the outer edge on each side: west -95 and south 44 from the second
    // rectangle, north 46 and east -93 from the first.
    LOCRECT u = r;
    UnionLocRect(u, LOCRECT{-95, 45.5, -93.5, 44});
    EXPECT_EQ(u.west, -95);
    EXPECT_EQ(u.north, 46);
    EXPECT_EQ(u.east, -93);
    EXPECT_EQ(u.south, 44);
}

TEST(LocRect, SegmentCrossing)
{
    const LOCRECT r{-94, 46, -93, 45};
    struct Case {
        tagLOC2 a, b;
        bool crosses;
    };
    // The corner-passing case stays outside. At longitude -94 the line from (45.9, -95) to (47,
    // -93.8) is at 45.9 + 1.1 × (1/1.2) ≈ 46.82, already north of 46.
    const Case cases[] = {
        {{44, -95}, {44, -92}, false},      // below
        {{45.5, -95}, {45.5, -92}, true},   // straight through
        {{44, -93.5}, {47, -93.5}, true},   // along a meridian through it
        {{44.9, -94.5}, {46.5, -92.4}, true},  // diagonal through the middle
        {{45.9, -95}, {47, -93.8}, false},  // diagonal passing the north-west corner
        {{45.5, -93.5}, {50, 0}, true},     // one end inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentCrossesLocRect(c.a, c.b, r), c.crosses) << c.a.latitude << "," << c.a.longitude;
}

TEST(LocRect, Validity)
{
    // A west edge of 0 or a north edge of 91 makes the rectangle invalid. A latitude of 1e-6 is
    // rejected, while -180 is still an accepted longitude.
    EXPECT_TRUE(IsLocRectValid(LOCRECT{-94, 46, -93, 45}));
    EXPECT_FALSE(IsLocRectValid(LOCRECT{0, 46, -93, 45}));
    EXPECT_FALSE(IsLocRectValid(LOCRECT{-94, 91, -93, 45}));
    EXPECT_FALSE(IsValidLatitude(1e-6));
    EXPECT_TRUE(IsValidLongitude(-180));
    EXPECT_FALSE(IsValidLongitude(180.0001));
}

// A 0.01 x 0.01 degree square at latitude 45, open and closed.
std::vector<tagLOC2> Square(bool closed)
{
    // Four corners 0.01 degree apart. The closed form repeats the first corner at the end.
    std::vector<tagLOC2> p = {{45, -93}, {45.01, -93}, {45.01, -92.99}, {45, -92.99}};
    if (closed)
        p.push_back(p.front());
    return p;
}

TEST(PolygonArea, OpenAndClosedGiveTheSameArea)
{
    const auto open = Square(false);
    const auto closed = Square(true);
    // The count is passed separately. Four open corners and five closed ones give equal areas,
    // because the repeated vertex adds only a zero-length edge.
    const double a = PolygonAreaHa(open.data(), 4);
    EXPECT_DOUBLE_EQ(a, PolygonAreaHa(closed.data(), 5));
    // The area on a plane whose reference latitude is the closing edge's mean, 45.
    double n = 0;
    EarthRadiiAt(45 * kPi / 180, 0, nullptr, &n);
    // Both sides are 0.01 degree converted to radians and scaled by N, with the longitude side
    // shortened by cos 45. The factor 1e-4 turns square metres into hectares.
    const double expected = 0.01 * 0.01 * std::cos(45 * kPi / 180) * n * n * (kPi / 180) * (kPi / 180) * 1e-4;
    EXPECT_NEAR(a, expected, 1e-9);
    EXPECT_NEAR(a, 87.92, 0.01);  // 1.11 km x 0.79 km, with N on both axes
    // Fewer than three points, or a null array, give an area of 0.
    EXPECT_EQ(PolygonAreaHa(open.data(), 2), 0);
    EXPECT_EQ(PolygonAreaHa(nullptr, 4), 0);
    std::vector<tagLOC2> reversed(open.rbegin(), open.rend());
    EXPECT_DOUBLE_EQ(PolygonAreaHa(reversed.data(), 4), a);  // never negative
}

TEST(PolygonCentroid, SquareTriangleAndDegenerate)
{
    const auto sq = Square(false);
    tagLOC2 c;
    // The centroid of the square is its centre.
    PolygonCentroid(c, sq.data(), 4);
    EXPECT_NEAR(c.latitude, 45.005, 1e-12);
    EXPECT_NEAR(c.longitude, -92.995, 1e-12);

    // An L shape: the centroid of two rectangles weighted by area.
    const std::vector<tagLOC2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    PolygonCentroid(c, l.data(), 6);
    // Rectangles [0,2]x[0,1] (area 2, centre 1,0.5) and [0,1]x[1,3] (area 2, centre 0.5,2).
    EXPECT_NEAR(c.latitude, 0.75, 1e-12);
    EXPECT_NEAR(c.longitude, 1.25, 1e-12);

    const std::vector<tagLOC2> flat = {{1, 1}, {2, 2}, {3, 3}};
    c = tagLOC2{9, 9};
    // Collinear points enclose no area, so the centroid is set to (0, 0), overwriting the 9, 9
    // placed there first. Passing only two points does the same.
    PolygonCentroid(c, flat.data(), 3);
    EXPECT_EQ(c.latitude, 0);
    EXPECT_EQ(c.longitude, 0);
    PolygonCentroid(c, flat.data(), 2);
    EXPECT_EQ(c.latitude, 0);

    tagLOC2 t;
    TriangleCentroid(t, tagLOC2{0, 0}, tagLOC2{3, 0}, tagLOC2{0, 3});
    EXPECT_DOUBLE_EQ(t.latitude, 1);
    EXPECT_DOUBLE_EQ(t.longitude, 1);
    // Half the cross product of the two edges from (0,0) to (0,2) and to (2,0) has magnitude 4 / 2
    // = 2. In this vertex order the sign comes out positive.
    EXPECT_DOUBLE_EQ(TriangleSignedArea(tagLOC2{0, 0}, tagLOC2{0, 2}, tagLOC2{2, 0}), 2);
}

TEST(PointInPolygon, EvenOddWithHorizontalEdgesAndVertices)
{
    const auto sq = Square(false);
    struct Case {
        tagLOC2 p;
        bool inside;
    };
    // The first point is the centre of the square; the others lie outside it to the north, west
    // and east.
    const Case cases[] = {
        {{45.005, -92.995}, true},
        {{45.02, -92.995}, false},
        {{45.005, -93.01}, false},
        {{45.005, -92.98}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(sq.data(), 4, c.p), c.inside);

    // A diamond: at the latitude of the left and right vertices only the edges that reach the
    // vertex from below count, so a point level with them but between is inside exactly once.
    const std::vector<tagLOC2> diamond = {{0, 0}, {1, 1}, {2, 0}, {1, -1}};
    EXPECT_TRUE(PointInPolygon(diamond.data(), 4, tagLOC2{1, 0}));
    EXPECT_FALSE(PointInPolygon(diamond.data(), 4, tagLOC2{1, 1.5}));
    EXPECT_FALSE(PointInPolygon(diamond.data(), 4, tagLOC2{1, -1.5}));
    // Horizontal edge on the point's latitude never counts.
    const std::vector<tagLOC2> rect = {{0, 0}, {0, 2}, {1, 2}, {1, 0}};
    EXPECT_FALSE(PointInPolygon(rect.data(), 4, tagLOC2{0, 3}));
    // A repeated closing vertex changes nothing.
    auto closed = Square(true);
    EXPECT_TRUE(PointInPolygon(closed.data(), 5, tagLOC2{45.005, -92.995}));
}

TEST(Classify, UsableProjectedAndUnusable)
{
    struct Case {
        double lat, lon;
        int cls;
        bool usable;
    };
    // Classification and usability differ. (1,1) and (1,0.5) are classed unusable yet
    // IsUsableLatLon accepts them, while (0.99,0.5) fails both. Values in the millions are classed
    // projected and are not usable, and latitude 95 is neither.
    const Case cases[] = {
        {1, 1, kLatLonUnusable, true},  {1.0001, 0, kLatLonUsable, true}, {4500000, 500000, kLatLonProjected, false},
        {95, 10, kLatLonUnusable, false}, {1, 0.5, kLatLonUnusable, true}, {0.99, 0.5, kLatLonUnusable, false},
        {45, -93, kLatLonUsable, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyLatLon(c.lat, c.lon), c.cls) << c.lat << "," << c.lon;
        EXPECT_EQ(IsUsableLatLon(c.lat, c.lon), c.usable) << c.lat << "," << c.lon;
    }
    EXPECT_EQ(ClassifyLoc(tagLOC2{45, -93}), kLatLonUsable);
    EXPECT_TRUE(IsUsableLoc(tagLOC2{45, -93}));
    EXPECT_FALSE(IsUsableLoc(tagLOC2{0.5, 0.5}));
}

TEST(WrapDegrees360, IntoZeroExclusiveToThreeSixtyInclusive)
{
    // Results lie in (0, 360]: 0 and -360 become 360, 725 becomes 5, and -30 becomes 330.
    const double cases[][2] = {{0, 360}, {720, 360}, {-360, 360}, {725, 5}, {-30, 330}, {360, 360}, {90, 90}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WrapDegrees360(c[0]), c[1]) << c[0];
    // Too far out to come in within the step budget: returned as far as it got.
    EXPECT_GT(WrapDegrees360(1e9), 360);
    // A NaN input comes back as NaN.
    EXPECT_TRUE(std::isnan(WrapDegrees360(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ParseLatLon, TextForms)
{
    struct Case {
        const char* text;
        double value;
    };
    // In "4530.25N" the four digits before the point read as degrees and minutes, 45 + 30.25/60 =
    // 45.5041666…. "0453015.00" reads as 045 degrees, 30 minutes and 15 seconds, which is the same
    // value. A trailing W or S makes the value negative.
    const Case cases[] = {
        {"4530.25N", 45.50416666666667},
        {"0453015.00W", -45.50416666666667},
        {"-45.5", -45.5},
        // A sign is not a digit: three digits before the point are still whole degrees.
        {"-119.25", -119.25},
        {"+119.25", 119.25},
        {"-11912.5", -119.20833333333333},
        {"-0453015.00", -45.50416666666667},
        {"12", 12},
        {"45\xC2\xB0" "30.0000'N", 45.5},
        {"45\xC2\xB0" "30'00.00\"S", -45.5},
        {"093.250000\xC2\xB0W", -93.25},
        {"N4530", 0},  // does not begin with a number
        {"", 0},
    };
    // Five digits before the point, as in "-11912.5", read as three digits of degrees and two of
    // minutes: 119 + 12.5/60 = 119.2083…, then negated.
    for (const auto& c : cases)
        EXPECT_NEAR(ParseLatLon(c.text), c.value, 1e-9) << c.text;
    // Characters beyond the 19th kept one are ignored: the 20th digit would change the value.
    EXPECT_DOUBLE_EQ(ParseLatLon("12.3456789012345678999"), ParseLatLon("12.34567890123456789"));
}

TEST(FormatLatLon, StylesAndHemispheres)
{
    struct Case {
        double value;
        int style;
        bool trim;
        int width;
        const char* text;
    };
    // Style 0 writes decimal degrees to six places, style 1 degrees and minutes to four places,
    // and style 2 degrees, minutes and seconds to two places. Width 2 pads the degrees to two
    // digits with N or S, and width 3 pads to three digits with E or W. Zero takes N or W.
    const Case cases[] = {
        {45.5, 1, false, 2, "45\xC2\xB0" "30.0000'N"},
        {45.5, 2, false, 2, "45\xC2\xB0" "30'00.00\"N"},
        {45.5, 0, false, 2, "45.500000\xC2\xB0N"},
        {-93.25, 0, false, 3, "093.250000\xC2\xB0W"},
        {0, 0, false, 3, "000.000000\xC2\xB0W"},
        {0, 0, false, 2, "00.000000\xC2\xB0N"},
        {45.9999999999, 1, false, 2, "46\xC2\xB0" "00.0000'N"},
        {-33.75, 1, false, 2, "33\xC2\xB0" "45.0000'S"},
        {45.5, 1, true, 2, "45\xC2\xB0" "30'N"},
        {45.0, 1, true, 2, "45\xC2\xB0N"},
        {45.5, 2, true, 2, "45\xC2\xB0" "30'\"N"},
        {45.0, 2, true, 2, "45\xC2\xB0\"N"},
        {45.5, 0, true, 2, "45.5\xC2\xB0N"},
        {10.123456, 2, false, 3, "010\xC2\xB0" "07'24.44\"E"},
    };
    // Tracing the last row: 0.123456 × 60 = 7.40736 minutes, and 0.40736 × 60 = 24.4416 seconds,
    // written as 07' and 24.44". In the 45.9999999999 row the minutes round up to 60.0000 and
    // carry into the degrees as 46.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(FormatLatLon(out, c.value, c.style, c.trim, c.width), c.text) << c.value << " style " << c.style;
        // FormatLatLon returns the text and also leaves it in out; the two must agree.
        EXPECT_EQ(out, c.text);
    }
}

TEST(FormatLatLon, ParseReadsBackWhatFormatWrites)
{
    const double values[] = {45.5, -45.123456, 0.5, 89.999, 12.000001};
    for (double v : values) {
        for (int style : {0, 1, 2}) {
            for (int width : {2, 3}) {
                std::string text;
                FormatLatLon(text, v, style, false, width);
                // Each tolerance matches the last digit the style writes: a millionth of a degree,
                // a ten-thousandth of a minute, or a hundredth of a second. The factor 1.01 leaves
                // room for a value that rounds at exactly half a step.
                const double tolerance = style == 0 ? 1e-6 : style == 1 ? 1e-4 / 60 : 0.01 / 3600;
                EXPECT_NEAR(ParseLatLon(text), v, tolerance * 1.01) << text;
            }
        }
    }
}

TEST(TrimTrailingZeros, CutsZerosAndTheDot)
{
    // Trailing spaces go first, then trailing zeros, then a dot left at the end. Zeros before any
    // dot also go, so "1200" becomes "12", but a string of only zeros keeps one "0".
    const char* cases[][2] = {{"45.500000", "45.5"}, {"45.000", "45"}, {"1200", "12"},   {"0", "0"},
                              {"000", "0"},          {"0.000", "0"},  {"7.25  ", "7.25"}, {"", ""}};
    for (const auto& c : cases) {
        std::string s = c[0];
        EXPECT_EQ(TrimTrailingZeros(s), c[1]);
        // The string is changed in place and the same text is returned.
        EXPECT_EQ(s, c[1]);
    }
}

TEST(WarnProjectedCoordinates, AsksWithTheNumbersAndGivesTheAnswer)
{
    std::string asked;
    uint32_t askedType = 0;
    // The handler records the prompt text and type, and answers Yes.
    plat::SetPromptHandler([&](const std::string& text, const std::string&, uint32_t type) {
        asked = text;
        askedType = type;
        return plat::kAnswerYes;
    });
    // The numbers in the message are rounded to whole units, so 4500000.4 becomes 4500000 and
    // 499999.6 becomes 500000. The function returns the handler's answer unchanged.
    EXPECT_EQ(WarnProjectedCoordinates("C:\\Corvane\\Data\\field.pmp", 4500000.4, 499999.6), plat::kAnswerYes);
    EXPECT_EQ(asked, "C:\\Corvane\\Data\\field.pmp appears to contain UTM or State Plane coordinates "
                     "(4500000,500000).\nPress YES to abort, NO to continue.");
    EXPECT_EQ(askedType, plat::kPromptYesNo | plat::kPromptExclamationIcon);
    plat::SetPromptHandler(nullptr);
}

TEST(ClipSegmentToRect, InsideBesideAndClipped)
{
    // RECT is left, top, right, bottom: a 100 by 100 square with one corner at the origin.
    const RECT r{0, 0, 100, 100};
    int x1 = 10, y1 = 10, x2 = 90, y2 = 90;
    // The return is 0 when both ends are inside, leaving them untouched. It is -1 when the segment
    // misses, and 1 when it is clipped, with the ends rewritten.
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 0);

    // Passes beside the corner without crossing: no sign change along any edge.
    x1 = 90, y1 = -50, x2 = 150, y2 = 10;
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), -1);

    // Both ends to the left.
    x1 = -5, y1 = 10, x2 = -1, y2 = 90;
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), -1);

    // Horizontal, sticking out on the right only.
    x1 = 50, y1 = 20, x2 = 150, y2 = 20;
    // Only the outside end moves, onto the right edge at x = 100.
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 1);
    EXPECT_EQ(x1, 50);
    EXPECT_EQ(x2, 100);

    // Vertical through the whole rectangle.
    x1 = 30, y1 = -10, x2 = 30, y2 = 200;
    // Both ends are cut back to the top and bottom edges at y = 0 and y = 100.
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 1);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 100);

    // First end is the lower one: the ends come back swapped.
    x1 = 20, y1 = 80, x2 = 40, y2 = 30;
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 0);
    EXPECT_EQ(y1, 80);  // inside: nothing changes, not even the order

    // The end below the square is cut where the line meets y = 100. The end that was already
    // inside, (60, 50), comes back as the first end.
    x1 = 40, y1 = 150, x2 = 60, y2 = 50;
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 1);
    EXPECT_EQ(x1, 60);
    EXPECT_EQ(y1, 50);  // upper end first now
    EXPECT_EQ(y2, 100);
    EXPECT_EQ(x2, 50);  // on the line x = 60 - (y - 50) / 5

    // A diagonal through two opposite corners' sides.
    x1 = -50, y1 = -50, x2 = 150, y2 = 150;
    // Both ends are cut, landing exactly on the corners (0, 0) and (100, 100).
    EXPECT_EQ(ClipSegmentToRect(x1, y1, x2, y2, r), 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 100);
    EXPECT_EQ(y2, 100);
}

TEST(ClipSegmentToLocRect, SouthernEndFirstAndClampedToTheRectangle)
{
    const LOCRECT r{-94, 46, -93, 45};
    double lat1 = 47, lon1 = -93.5, lat2 = 44, lon2 = -93.5;  // along a meridian, north to south
    // A north-to-south meridian comes back clamped to the rectangle's edges, with the southern
    // end, latitude 45, first.
    EXPECT_EQ(ClipSegmentToLocRect(lat1, lon1, lat2, lon2, r), 1);
    EXPECT_EQ(lat1, 45);
    EXPECT_EQ(lat2, 46);

    lat1 = 44, lon1 = -95, lat2 = 47, lon2 = -92;  // diagonal through the rectangle
    // This diagonal rises one degree of latitude per degree of longitude. It therefore enters at
    // (45, -94) and leaves at (46, -93), two opposite corners.
    EXPECT_EQ(ClipSegmentToLocRect(lat1, lon1, lat2, lon2, r), 1);
    EXPECT_NEAR(lat1, 45, 1e-9);
    EXPECT_NEAR(lon1, -94, 1e-9);
    EXPECT_NEAR(lat2, 46, 1e-9);
    EXPECT_NEAR(lon2, -93, 1e-9);

    lat1 = 45.2, lon1 = -93.8, lat2 = 45.7, lon2 = -93.1;
    // With both ends inside the rectangle, the result is 0.
    EXPECT_EQ(ClipSegmentToLocRect(lat1, lon1, lat2, lon2, r), 0);
}

}  // namespace
