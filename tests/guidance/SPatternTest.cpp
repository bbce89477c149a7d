/*
 * Tests the guidance patterns' line geometry against WGS-84 arithmetic done independently here.
 * Each test builds a pattern with CreatePattern or SPatternRacetrack, sets points A, B and
 * sometimes C with SetABPoint, then checks cross-track distance, nearest swath, swath ends,
 * extent, cloning and line bookkeeping. Test positions come from Offset, which steps metres north
 * and then east on exact meridian and prime-vertical radii, so expected values do not depend on
 * the program's own radius table. Every pattern reads the global offset state in g_Swathing, so
 * the fixture resets it before each test and the offset test sets it per case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/Geodesy.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/SPatternRacetrack.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Swath width in metres for most patterns here; expected swath numbers and cross-track values are
// whole multiples of it.
constexpr double kWidth = 20.0;

// Exact WGS-84 radii of curvature, independent of the program's table.
double MeridianRadius(double latDeg)
{
    const double a = 6378137.0;
    const double f = 1 / 298.257223563;
    // e2 is the first eccentricity squared, f(2 − f). At the equator s is 0, so the meridian
    // radius is a(1 − e2), its smallest value.
    const double e2 = f * (2 - f);
    const double s = std::sin(latDeg * kPi / 180);
    return a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
}

// Radius of curvature in the prime vertical, a / sqrt(1 − e2 sin² lat). Multiplied by cos lat it
// gives the radius of the parallel, which turns metres east into longitude.
double PrimeVerticalRadius(double latDeg)
{
    const double a = 6378137.0;
    const double f = 1 / 298.257223563;
    const double e2 = f * (2 - f);
    const double s = std::sin(latDeg * kPi / 180);
    return a / std::sqrt(1 - e2 * s * s);
}

tagLOC3 Loc(double lat, double lon)
{
    tagLOC3 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// The point reached from an origin by metres north, then metres east along the parallel there.
tagLOC3 Offset(const tagLOC3& origin, double north, double east)
{
    // The longitude step uses the radius of the parallel at the new latitude, not at the origin,
    // so the point is reached by going north first and then east. With east at 0 the longitude is
    // unchanged.
    const double lat = origin.latitude + north / MeridianRadius(origin.latitude) * 180 / kPi;
    const double lon = origin.longitude + east / (PrimeVerticalRadius(lat) * std::cos(lat * kPi / 180)) * 180 / kPi;
    return Loc(lat, lon);
}

// SetUp clears the global offset distance and the user-offset flag. Without this, SetABPoint(1, …)
// could shift a line by an offset left over from an earlier test.
class SPatternGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Swathing.SetOffsetDistance(0.0);
        g_Swathing.SetUserOffsetFlag(0);
    }

    // A back-to-back pattern on one line, not shifted.
    std::unique_ptr<SPattern> Line(const tagLOC3& a, const tagLOC3& b, double width = kWidth)
    {
        // Both points must be accepted (return 0), otherwise later expectations would measure an
        // unfinished line.
        std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
        p->SetSwathWidth(width);
        EXPECT_EQ(p->SetABPoint(0, a), 0);
        EXPECT_EQ(p->SetABPoint(1, b), 0);
        return p;
    }
};

TEST_F(SPatternGeometry, CrossTrackAgreesWithIndependentGeometryOnLongLines)
{
    // The A/B line is the straight line from A to B in latitude and longitude, as the map draws
    // it and as the swath ends lie. A position is put on it at a fraction t of the way from A to
    // B, then moved square to it by metres in the local east/north plane (exact WGS-84 radii).
    struct Track {
        const char* name;
        tagLOC3 a;
        double bearing;
        double length;
    };
    // The tracks cover both hemispheres and bearings in all four quadrants, so a wrong sign in a
    // latitude or longitude difference changes the result. They are 10 to 20 km long.
    const Track tracks[] = {
        {"east, north-west hemisphere", Loc(52.1, -106.6), 90, 20000},
        {"north, north-west hemisphere", Loc(52.1, -106.6), 0, 20000},
        {"west, south-east hemisphere", Loc(-34.9, 138.6), 270, 20000},
        {"south, south-east hemisphere", Loc(-34.9, 138.6), 180, 20000},
        {"north-east, south-west hemisphere", Loc(-23.5, -46.6), 45, 10000},
        {"south-west, north-east hemisphere", Loc(60.2, 24.9), 225, 10000},
        {"bearing 120, north-east hemisphere", Loc(45.0, 7.0), 120, 10000},
    };
    struct Where {
        double t;
        double across;  // metres to the right of A to B
        int swath;
    };
    // Each place gives a fraction t along A→B (t of 1.2 and 0.0 reach past or onto the ends),
    // metres to the right, and the swath to measure from. The expected answer is across − swath ×
    // kWidth; for example, {0.5, 22, 1} expects 22 − 20 = 2 m.
    const Where places[] = {
        {0.5, 0.0, 0},     {1.0, 0.0, 0},     {0.5, 3.0, 0},     {0.5, 3.0, 1},   {0.5, -4.0, 0},
        {0.5, 22.0, 1},    {0.5, -21.0, -1},  {0.95, 0.25, 0},   {1.2, -30.0, -2}, {0.01, 41.0, 2},
        {0.7, 50.0, 0},    {0.0, -2.0, 3},
    };
    for (const Track& l : tracks) {
        const double b = l.bearing * kPi / 180;
        // B lies length metres from A on the given bearing: north is length·cos b and east is
        // length·sin b.
        const tagLOC3 end = Offset(l.a, l.length * std::cos(b), l.length * std::sin(b));
        std::unique_ptr<SPattern> p = Line(l.a, end);
        const double dLat = end.latitude - l.a.latitude;
        const double dLon = end.longitude - l.a.longitude;
        for (const Where& w : places) {
            const double lat = l.a.latitude + w.t * dLat;
            const double lon = l.a.longitude + w.t * dLon;
            const double m = MeridianRadius(lat);
            const double n = PrimeVerticalRadius(lat) * std::cos(lat * kPi / 180);
            // Direction of the line here in metres, and the unit vector to its right.
            const double ue = dLon * n;
            const double un = dLat * m;
            const double len = std::hypot(ue, un);
            // Turning the line direction (east, north) a quarter turn clockwise gives its
            // right-hand normal (north, −east). For an eastbound line ue > 0 and un = 0, so re = 0
            // and rn = −1, which means right is south.
            const double re = un / len;
            const double rn = -ue / len;
            // The metres across are turned back into degrees with the same radii at this latitude,
            // so the offset is square to the line in the local plane.
            const tagLOC3 pos = Loc(lat + w.across * rn / m * 180 / kPi, lon + w.across * re / n * 180 / kPi);
            const double expected = w.across - w.swath * kWidth;
            // The tolerance is 1 % of the distance involved plus 1 cm. For across 22 and swath 1
            // it is 0.01 × (22 + 20) + 0.01 = 0.43 m.
            const double tolerance = 0.01 * (std::fabs(w.across) + std::abs(w.swath) * kWidth) + 0.01;
            EXPECT_NEAR(p->GetCrossTrack(0, w.swath, pos), expected, tolerance)
                << l.name << ", t " << w.t << ", " << w.across << " m across, swath " << w.swath;
        }
    }
}

TEST_F(SPatternGeometry, CrossTrackIsZeroForAnUnusablePositionOrAMissingLine)
{
    std::unique_ptr<SPattern> p = Line(Loc(45.0, 7.0), Loc(45.01, 7.0));
    // A position with both coordinates under one degree is treated as no position, like the
    // latitude of 91 and the longitude of 181 below. All of them give exactly 0.
    EXPECT_EQ(p->GetCrossTrack(0, 0, Loc(0.5, 0.5)), 0.0);
    EXPECT_EQ(p->GetCrossTrack(0, 0, Loc(91.0, 7.0)), 0.0);
    EXPECT_EQ(p->GetCrossTrack(0, 0, Loc(45.0, 181.0)), 0.0);
    // Line indexes 1 and −1 hold no finished line in this pattern, so they also give 0.
    EXPECT_EQ(p->GetCrossTrack(1, 0, Loc(45.0, 7.001)), 0.0);
    EXPECT_EQ(p->GetCrossTrack(-1, 0, Loc(45.0, 7.001)), 0.0);
    // A real position 0.001° east of A is about 79 m to the right at 45° north. This shows that
    // the zeros above are not just the line's normal answer.
    EXPECT_GT(p->GetCrossTrack(0, 0, Loc(45.0, 7.001)), 70.0);
}

TEST_F(SPatternGeometry, CrossTrackGivesTheSameAnswerOnEveryThread)
{
    // The UI, draw and I/O threads ask about lines of different headings at the same time.
    std::unique_ptr<SPattern> north = Line(Loc(45.0, 7.0), Loc(45.01, 7.0));
    std::unique_ptr<SPattern> east = Line(Loc(45.0, 7.0), Loc(45.0, 7.01));
    const tagLOC3 pos = Offset(Loc(45.0, 7.0), 300.0, 50.0);
    const double onNorth = north->GetCrossTrack(0, 0, pos);
    const double onEast = east->GetCrossTrack(0, 0, pos);
    // On the north line, 50 m east is 50 m to the right. On the east line right is south, so 300 m
    // north is −300 m.
    ASSERT_NEAR(onNorth, 50.0, 1.0);
    ASSERT_NEAR(onEast, -300.0, 3.0);

    // Each thread alternates between the two headings while the other thread does the same in the
    // opposite order. If the computation kept state between calls, the threads would disturb each
    // other's results. The != comparison requires bit-identical results.
    auto run = [&pos](const SPattern* a, double expectA, const SPattern* b, double expectB, int* wrong) {
        for (int i = 0; i < 20000; ++i) {
            if (a->GetCrossTrack(0, 0, pos) != expectA)
                ++*wrong;
            if (b->GetCrossTrack(0, 0, pos) != expectB)
                ++*wrong;
        }
    };
    int wrong1 = 0;
    int wrong2 = 0;
    std::thread t1(run, north.get(), onNorth, east.get(), onEast, &wrong1);
    std::thread t2(run, east.get(), onEast, north.get(), onNorth, &wrong2);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong1, 0);
    EXPECT_EQ(wrong2, 0);
}

TEST_F(SPatternGeometry, NearestSwathRoundsAndStaysWithin999)
{
    const tagLOC3 a = Loc(-34.9, 138.6);
    std::unique_ptr<SPattern> p = Line(a, Offset(a, 5000.0, 0.0));
    struct Case {
        double widthsRight;
        int swath;
    };
    // widthsRight is the offset to the right in swath widths. The answer rounds to the nearest
    // whole swath (0.4 → 0, 0.6 → 1, −7.45 → −7) and is clamped to ±999, so 1200 widths still
    // gives 999.
    const Case cases[] = {{0.0, 0},   {0.4, 0},      {0.6, 1},       {-0.6, -1},    {3.3, 3},
                          {-7.45, -7}, {5000.0, 999}, {-5000.0, -999}, {1200.0, 999}};
    for (const Case& c : cases) {
        const tagLOC3 pos = Offset(a, 1000.0, c.widthsRight * kWidth);
        EXPECT_EQ(p->GetNearestSwath(0, pos), c.swath) << c.widthsRight;
        // The tagLOC2 overload is checked with the same position and must agree with the tagLOC3
        // one.
        tagLOC2 flat;
        flat.latitude = pos.latitude;
        flat.longitude = pos.longitude;
        EXPECT_EQ(p->GetNearestSwath(0, flat), c.swath) << c.widthsRight;
    }
    // Line index 3 holds no line here and yields swath 0.
    EXPECT_EQ(p->GetNearestSwath(3, Offset(a, 10.0, 100.0)), 0);

    // A pattern without width read from a damaged file must not take guidance anywhere odd.
    p->SetSwathWidth(0.0);
    // With zero width, any distance off the line goes to the limit: 0 m gives 0, +5 m gives 999
    // and −5 m gives −999.
    EXPECT_EQ(p->GetNearestSwath(0, Offset(a, 10.0, 0.0)), 0);
    EXPECT_EQ(p->GetNearestSwath(0, Offset(a, 10.0, 5.0)), 999);
    EXPECT_EQ(p->GetNearestSwath(0, Offset(a, 10.0, -5.0)), -999);
}

TEST_F(SPatternGeometry, PointCSetsTheLastSwathAndTheSide)
{
    struct Case {
        double widthsRight;
        int sMax;
        int direction;
    };
    // The offset of C in widths sets the last swath by rounding (−2.4 → −2, −2.6 → −3), clamped at
    // ±999. The side of C sets the direction. Within half a width of the line the direction goes
    // back to PD_INIT, even though PD_RIGHT was set first.
    const Case cases[] = {
        {-2.4, -2, PD_LEFT}, {-2.6, -3, PD_LEFT},   {-0.4, 0, PD_INIT},       {0.4, 0, PD_INIT},
        {2.4, 2, PD_RIGHT},  {5.4, 5, PD_RIGHT},    {-5000.0, -999, PD_LEFT}, {5000.0, 999, PD_RIGHT},
    };
    const tagLOC3 a = Loc(52.1, -106.6);
    // At a bearing of 200° the line runs south-south-west and its right is roughly
    // west-north-west. This checks that the side is taken relative to the line and not to the map.
    for (const double bearing : {90.0, 200.0}) {
        const double b = bearing * kPi / 180;
        for (const Case& c : cases) {
            SPatternRacetrack p;
            p.SetSwathWidth(kWidth);
            p.SetDirection(PD_RIGHT);
            ASSERT_EQ(p.SetABPoint(0, a), 0);
            ASSERT_EQ(p.SetABPoint(1, Offset(a, 800 * std::cos(b), 800 * std::sin(b))), 0);
            const double across = c.widthsRight * kWidth;
            // C sits halfway along the 800 m line, moved across metres along the right-hand
            // normal, which is (−sin b, cos b) in north and east.
            const tagLOC3 pc = Offset(a, 400 * std::cos(b) - across * std::sin(b), 400 * std::sin(b) + across * std::cos(b));
            EXPECT_EQ(p.SetABPoint(2, pc), 0);
            EXPECT_EQ(p.GetMaxSwaths(), c.sMax) << bearing << " " << c.widthsRight;
            EXPECT_EQ(p.GetDirection(), c.direction) << bearing << " " << c.widthsRight;
            EXPECT_TRUE(p.GetABLine(0)->isCSet);
        }
    }
}

TEST_F(SPatternGeometry, PointCOnALineWithoutWidthUsesThePatternWidth)
{
    const tagLOC3 a = Loc(45.0, 7.0);
    // A pattern width of 30 is used as it is. A pattern width of 0.5 is not used, and the line
    // ends up with 18.288.
    for (const auto& [patternWidth, used] : {std::pair{30.0, 30.0}, std::pair{0.5, 18.288}}) {
        SPatternRacetrack p;
        p.SetABPoint(0, a);
        p.SetABPoint(1, Offset(a, 1000, 0));
        // The line width is written before SetSwathWidth as well as after, because SetSwathWidth
        // also writes the widths of lines in use.
        p.GetABLine(0)->swathWidth = 0.2;
        p.SetSwathWidth(patternWidth);
        // The second write leaves the line with an unusable width at the moment C is set.
        p.GetABLine(0)->swathWidth = 0.2;
        // C is 3.1 widths of the width actually used, so the last swath is 3 in both cases.
        p.SetABPoint(2, Offset(a, 500, 3.1 * used));
        EXPECT_DOUBLE_EQ(p.GetABLine(0)->swathWidth, used);
        EXPECT_EQ(p.GetMaxSwaths(), 3);
    }
}

TEST_F(SPatternGeometry, PointsOfTheBaseRule)
{
    std::unique_ptr<SPattern> p = CreatePattern(PT_RACETRACK);
    p->SetSwathWidth(25.0);
    const tagLOC3 a = Loc(45.0, 7.0);
    const tagLOC3 b = Offset(a, 1000, 1000);
    EXPECT_EQ(p->SetABPoint(0, a), 0);
    const ABLINE* line = p->GetABLine(0);
    EXPECT_TRUE(line->isASet);
    EXPECT_DOUBLE_EQ(line->A0.latitude, 45.0);
    // With only A set, no line counts as in use yet and the extent is collapsed onto A.
    EXPECT_EQ(p->GetABLinesUsed(), 0);
    EXPECT_DOUBLE_EQ(line->extent.west, 7.0);
    EXPECT_DOUBLE_EQ(line->extent.north, 45.0);

    // A width put on the line before B is replaced by the pattern's 25 m when B completes the
    // line.
    p->GetABLine(0)->swathWidth = 3.0;
    EXPECT_EQ(p->SetABPoint(1, b), 0);
    EXPECT_TRUE(line->isBSet);
    EXPECT_EQ(p->GetABLinesUsed(), 1);
    EXPECT_DOUBLE_EQ(line->swathWidth, 25.0);
    // The heading is LocBearing from A to B. Equal north and east steps give close to 45°, but not
    // exactly 45°.
    EXPECT_NEAR(line->heading, LocBearing(a, b), 1e-12);
    EXPECT_NEAR(line->heading, 45.0, 0.2);
    // C is 60 m due east of A, to the right of the north-east line, and setting it is accepted.
    EXPECT_EQ(p->SetABPoint(2, Offset(a, 0, 60)), 0);
    EXPECT_TRUE(line->isCSet);

    // A new point A starts the line again.
    EXPECT_EQ(p->SetABPoint(0, b), 0);
    EXPECT_FALSE(line->isBSet);
    EXPECT_FALSE(line->isCSet);
    EXPECT_DOUBLE_EQ(line->extent.west, b.longitude);
    EXPECT_DOUBLE_EQ(line->extent.east, b.longitude);

    // Point indexes outside 0 to 2 are rejected with −1.
    EXPECT_EQ(p->SetABPoint(3, a), -1);
    EXPECT_EQ(p->SetABPoint(-1, a), -1);
}

TEST_F(SPatternGeometry, PointBShiftsTheLineByTheOffsetTowardsTheDirection)
{
    struct Case {
        const char* name;
        int direction;
        double offset;
        bool fromFile;
        double patternOffset;
        double shiftRight;  // expected, metres
        double offsetAfter;
    };
    // With the user-offset flag on, setting B moves the line by the global offset towards the
    // pattern's direction: + for right, − for left, and no move for PD_INIT. A negative or
    // too-large offset is dropped and the global value is set to 0. A pattern read from a file
    // uses its own offset instead and writes it into the global value (7.5).
    const Case cases[] = {
        {"right", PD_RIGHT, 9.906, false, 0.0, 9.906, 9.906},
        {"left", PD_LEFT, 12.0, false, 0.0, -12.0, 12.0},
        {"no side yet", PD_INIT, 12.0, false, 0.0, 0.0, 12.0},
        {"negative offset", PD_RIGHT, -3.0, false, 0.0, 0.0, 0.0},
        {"offset too large", PD_RIGHT, 10000.0, false, 0.0, 0.0, 0.0},
        {"from a file: its own offset", PD_LEFT, 12.0, true, 7.5, -7.5, 7.5},
    };
    const tagLOC3 a = Loc(-34.9, 138.6);
    for (const Case& c : cases) {
        g_Swathing.SetOffsetDistance(c.offset);
        // The flag is set again for each case because setting B clears it.
        g_Swathing.SetUserOffsetFlag(1);
        std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
        p->SetDirection(c.direction);
        p->SetFromFile(c.fromFile);
        p->SetOffset(c.patternOffset);
        p->SetABPoint(0, a);
        p->SetABPoint(1, Offset(a, 600, 800));
        const ABLINE* line = p->GetABLine(0);
        // The captured line now lies on the other side of the flown one.
        const double tolerance = 0.003 * std::fabs(c.shiftRight) + 0.001;
        // A0 and B0 keep the points as flown. Measured from the shifted line they lie shiftRight
        // metres to its left, hence the minus sign.
        EXPECT_NEAR(p->GetCrossTrack(0, 0, line->A0), -c.shiftRight, tolerance) << c.name;
        EXPECT_NEAR(p->GetCrossTrack(0, 0, line->B0), -c.shiftRight, tolerance) << c.name;
        EXPECT_NEAR(LocDistance(line->A, line->A0), std::fabs(c.shiftRight), 0.05) << c.name;
        EXPECT_DOUBLE_EQ(g_Swathing.GetOffsetDistance(), c.offsetAfter) << c.name;
        EXPECT_EQ(g_Swathing.GetUserOffsetFlag(), 0) << c.name;
    }
}

TEST_F(SPatternGeometry, SwathEndsLieOnTheirSwath)
{
    const tagLOC3 a = Loc(52.1, -106.6);
    tagLOC3 b = Offset(a, 1500, -900);
    // The altitude given to B must reach the end of every swath.
    b.altitude = 412.0f;
    std::unique_ptr<SPattern> p = Line(a, b);
    // Swaths on both sides and swath 0 are checked. Each end must lie on its own swath, n widths
    // to the right of swath 0, and keep the A–B length to within half a metre.
    for (const int n : {-3, -1, 0, 2, 7}) {
        tagLOC3 start;
        tagLOC3 end;
        ASSERT_EQ(p->GetSwathEnds(0, n, start, end), 0);
        EXPECT_NEAR(p->GetCrossTrack(0, n, start), 0.0, 0.001) << n;
        EXPECT_NEAR(p->GetCrossTrack(0, n, end), 0.0, 0.001) << n;
        EXPECT_NEAR(p->GetCrossTrack(0, 0, start), n * kWidth, 0.004 * std::abs(n) * kWidth + 0.01) << n;
        EXPECT_NEAR(LocDistance(start, end), LocDistance(a, b), 0.5) << n;
        EXPECT_FLOAT_EQ(end.altitude, 412.0f);
    }
}

TEST_F(SPatternGeometry, SwathEndsOfAnUnfinishedLine)
{
    std::unique_ptr<SPattern> p = CreatePattern(PT_BACK_TO_BACK);
    tagLOC3 start = Loc(1, 2);
    tagLOC3 end = Loc(3, 4);
    // With no points set, the call returns 3607 and zeroes both outputs, overwriting the values
    // passed in.
    EXPECT_EQ(p->GetSwathEnds(0, 1, start, end), 3607);
    EXPECT_EQ(start.latitude, 0.0);
    EXPECT_EQ(end.latitude, 0.0);

    // With only A set, the same code is returned, start is A and end stays zeroed. Line index 1
    // gives −1.
    p->SetABPoint(0, Loc(45, 7));
    EXPECT_EQ(p->GetSwathEnds(0, 0, start, end), 3607);
    EXPECT_DOUBLE_EQ(start.longitude, 7.0);
    EXPECT_EQ(end.longitude, 0.0);
    EXPECT_EQ(p->GetSwathEnds(1, 0, start, end), -1);
}

TEST_F(SPatternGeometry, MovingTheLineTakesPointCAlong)
{
    const tagLOC3 a = Loc(45.0, 7.0);
    SPatternRacetrack p;
    p.SetSwathWidth(kWidth);
    p.SetABPoint(0, a);
    p.SetABPoint(1, Offset(a, 1000, 0));
    p.SetABPoint(2, Offset(a, 500, 4.2 * kWidth));
    // C at 4.2 widths to the right gives 4 as the last swath.
    ASSERT_EQ(p.GetMaxSwaths(), 4);

    tagLOC3 start;
    tagLOC3 end;
    // The ends of swath 5 become the new A and B. The width is changed to 30 beforehand, to check
    // that MoveABLine takes the pattern width.
    p.GetSwathEnds(0, 5, start, end);
    start.altitude = 10.0f;
    p.SetSwathWidth(30.0);
    ASSERT_EQ(p.MoveABLine(0, start, end), 0);
    const ABLINE* line = p.GetABLine(0);
    // A0 keeps the flown point while A takes the new start, and the heading stays north.
    EXPECT_DOUBLE_EQ(line->A0.longitude, 7.0);
    EXPECT_DOUBLE_EQ(line->A.longitude, start.longitude);
    EXPECT_DOUBLE_EQ(line->swathWidth, 30.0);
    EXPECT_NEAR(line->heading, 0.0, 1e-9);
    // C takes the altitude of the new start and keeps its distance across the line.
    EXPECT_FLOAT_EQ(line->C.altitude, 10.0f);
    // Still 4.2 old widths right of the moved line.
    EXPECT_NEAR(p.GetCrossTrack(0, 0, line->C), 4.2 * kWidth, 0.5);
    // MoveABLine rejects line index 1 with −1.
    EXPECT_EQ(p.MoveABLine(1, start, end), -1);
}

TEST_F(SPatternGeometry, ExtentCoversTwentySwathsEitherSideOfTheCurrentOne)
{
    const tagLOC3 a = Loc(45.0, 7.0);
    const tagLOC3 b = Offset(a, 0, 2000);  // due east: swaths step south
    SPatternRacetrack p;
    p.SetSwathWidth(kWidth);
    // A manual swath of 5 centres the extent on swath 5, south of the line. Twenty widths either
    // side gives 25 widths south and 15 north of A's latitude, scaled by kPatternDegreesPerMetre
    // rather than by true radii.
    p.SetManualSwathNumber(5);
    p.SetABPoint(0, a);
    p.SetABPoint(1, b);
    const double degPerWidth = kWidth * kPatternDegreesPerMetre;
    const LOCRECT& e = p.GetABLine(0)->extent;
    EXPECT_NEAR(e.north, 45.0 + 15 * degPerWidth, 1e-9);
    EXPECT_NEAR(e.south, 45.0 - 25 * degPerWidth, 1e-9);
    EXPECT_NEAR(e.west, 7.0, 1e-9);
    EXPECT_NEAR(e.east, b.longitude, 1e-9);

    // C is 2 km north, beyond the north edge at 15 widths (300 m), so the extent grows to reach
    // C's latitude.
    const tagLOC3 c = Offset(a, 2000, 1000);
    p.SetABPoint(2, c);
    EXPECT_NEAR(e.north, c.latitude, 1e-12);

    // Once A no longer counts as set, UpdateExtent leaves the extent at zero.
    p.GetABLine(0)->isASet = 0;
    p.UpdateExtent(0);
    EXPECT_EQ(e.north, 0.0);
    EXPECT_EQ(e.west, 0.0);
}

TEST_F(SPatternGeometry, PassOfASwathNoPassReaches)
{
    std::unique_ptr<SPattern> b2b = CreatePattern(PT_BACK_TO_BACK);
    // A back-to-back pattern returns each swath as its own pass, even past ±999. The skip pattern
    // maps 3 to 1000 and leaves −3 as it is.
    EXPECT_EQ(b2b->PassOfSwath(999), 999);
    EXPECT_EQ(b2b->PassOfSwath(-999), -999);
    EXPECT_EQ(b2b->PassOfSwath(1000), 1000);
    std::unique_ptr<SPattern> skip = CreatePattern(PT_BACK_TO_BACK_SKIP);
    EXPECT_EQ(skip->PassOfSwath(3), 1000);
    EXPECT_EQ(skip->PassOfSwath(-3), -3);
}

TEST_F(SPatternGeometry, LinesInUseAndWidths)
{
    std::unique_ptr<SPattern> p = CreatePattern(PT_MULTI_BACK_TO_BACK);
    // Counts above 10 or below 0 are refused and the count stays at 0; 10 is accepted.
    p->SetABLinesUsed(11);
    EXPECT_EQ(p->GetABLinesUsed(), 0);
    p->SetABLinesUsed(-1);
    EXPECT_EQ(p->GetABLinesUsed(), 0);
    p->SetABLinesUsed(10);
    EXPECT_EQ(p->GetABLinesUsed(), 10);
    p->SetABLinesUsed(8);
    // AdvanceABLine raises the count by one, from 8 to 9, and the second call leaves it at 9.
    p->AdvanceABLine();
    EXPECT_EQ(p->GetABLinesUsed(), 9);
    p->AdvanceABLine();
    EXPECT_EQ(p->GetABLinesUsed(), 9);

    p->SetABLinesUsed(2);
    p->SetSwathWidth(33.0);
    EXPECT_DOUBLE_EQ(p->GetABLine(0)->swathWidth, 33.0);
    EXPECT_DOUBLE_EQ(p->GetABLine(1)->swathWidth, 33.0);
    EXPECT_DOUBLE_EQ(p->GetABLine(2)->swathWidth, 19.812);

    // RecomputeLines restores the line's width from the pattern and takes its heading from A and
    // B. From (45, 7) to (45, 8) is due east, 90°.
    p->GetABLine(1)->swathWidth = 1.0;
    p->GetABLine(1)->A = Loc(45, 7);
    p->GetABLine(1)->B = Loc(45, 8);
    p->RecomputeLines();
    EXPECT_DOUBLE_EQ(p->GetABLine(1)->swathWidth, 33.0);
    EXPECT_NEAR(p->GetABLine(1)->heading, 90.0, 1e-9);

    // Init clears the count, sets the pattern width back to 19.812 and clears the lines' points.
    p->Init();
    EXPECT_EQ(p->GetABLinesUsed(), 0);
    EXPECT_DOUBLE_EQ(p->GetSwathWidth(), 19.812);
    EXPECT_DOUBLE_EQ(p->GetABLine(1)->swathWidth, 19.812);
    EXPECT_DOUBLE_EQ(p->GetABLine(1)->B.longitude, 0.0);
}

TEST_F(SPatternGeometry, CloneCopiesThePatternButNotItsTotals)
{
    const tagLOC3 a = Loc(45.0, 7.0);
    SPatternRacetrack p;
    p.SetId(12);
    p.SetName("North strip");
    p.SetDirection(PD_LEFT);
    p.SetSwathWidth(24.0);
    p.SetOffset(3.5);
    p.SetFromFile(true);
    p.SetABPoint(0, a);
    p.SetABPoint(1, Offset(a, 1000, 0));
    p.SetABPoint(2, Offset(a, 500, -3 * 24.0));
    p.SetPatternSwathNumber(2);
    p.SetManualSwathNumber(-1);
    p.SetSwathNumberBias(4);
    // The sprayed area and the altitude must start at 0 in the clone, while every setting and
    // point set above is copied.
    p.SetAreaSprayed(12.5);
    p.SetAltitude(300.0);

    std::unique_ptr<SPattern> copy = ClonePattern(&p);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), PT_RACETRACK);
    EXPECT_EQ(copy->GetId(), 12);
    EXPECT_EQ(copy->GetName(), "North strip");
    EXPECT_EQ(copy->GetDirection(), PD_LEFT);
    EXPECT_EQ(copy->GetMaxSwaths(), -3);
    EXPECT_EQ(copy->GetPatternSwathNumber(), 2);
    EXPECT_EQ(copy->GetManualSwathNumber(), -1);
    EXPECT_EQ(copy->GetSwathNumberBias(), 4);
    EXPECT_DOUBLE_EQ(copy->GetSwathWidth(), 24.0);
    EXPECT_DOUBLE_EQ(copy->GetOffset(), 3.5);
    EXPECT_TRUE(copy->IsFromFile());
    EXPECT_TRUE(copy->HasPointC());
    EXPECT_EQ(copy->GetABLinesUsed(), 1);
    EXPECT_DOUBLE_EQ(copy->GetABLine(0)->C.longitude, p.GetABLine(0)->C.longitude);
    EXPECT_DOUBLE_EQ(copy->GetABLine(0)->A0.latitude, p.GetABLine(0)->A0.latitude);
    EXPECT_EQ(copy->GetAreaSprayed(), 0.0);
    EXPECT_EQ(copy->GetAltitude(), 0.0);
    // ClonePattern returns null for null.
    EXPECT_EQ(ClonePattern(nullptr), nullptr);
}

}  // namespace
