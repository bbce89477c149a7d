#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cv_util1/CKorMath.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CKorMath, BearingOfPointOneSeenFromPointTwo)
{
    struct Case {
        double lat1, lon1, lat2, lon2;
        double expected;
    };
    const double diagonal = std::atan2(std::cos(0.5 * M_PI / 180), 1.0) * 180 / M_PI;
    const Case cases[] = {
        {10, 20, 10, 20, 270},          // equal points
        {10, 21, 10, 20, 90},           // east on the same latitude
        {10, 19, 10, 20, 270},          // west
        {11, 20, 10, 20, 0},            // north on the same meridian
        {9, 20, 10, 20, 180},           // south
        {1, 1, 0, 0, diagonal},         // just under 45
        {-1, 1, 0, 0, 180 - diagonal},  // south-east
        {-1, -1, 0, 0, 180 + diagonal},
        {1, -1, 0, 0, 360 - diagonal},
        {0, 179, 0, -179, 90},          // no wrap at the date line: flat offsets only
    };
    CKorMath m;
    for (const auto& c : cases) {
        EXPECT_NEAR(m.dRelativeBearing(c.lat1, c.lon1, c.lat2, c.lon2), c.expected, 1e-12)
            << c.lat1 << "," << c.lon1 << " from " << c.lat2 << "," << c.lon2;
        _LATLON p1{c.lat1, c.lon1}, p2{c.lat2, c.lon2};
        EXPECT_EQ(m.dRelativeBearing(&p1, &p2), m.dRelativeBearing(c.lat1, c.lon1, c.lat2, c.lon2));
    }
    EXPECT_LT(m.dRelativeBearing(1, 1, 0, 0), 45.0);
}

TEST(CKorMath, BearingOfUndefinedPointsReturnsNaN)
{
    CKorMath m;
    EXPECT_TRUE(std::isnan(m.dRelativeBearing(kNaN, 1, 0, 0)));
    EXPECT_TRUE(std::isnan(m.dRelativeBearing(1, 1, kNaN, 0)));
    EXPECT_EQ(m.dRelativeBearing(1, kInf, 0, 0), 90.0);  // infinitely far east is still east
    EXPECT_TRUE(std::isnan(m.dRelativeBearing(kInf, 1, 0, 0)));
}

// The stepping the angle normalisation stands for, for angles it can finish.
double NormalizeByStepping(double a)
{
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    return a;
}

TEST(CKorMath, NormalizeDegreesIntoClosedRange)
{
    struct Case {
        double angle, expected;
    };
    const Case cases[] = {
        {-30, 330},  {725, 5},   {360, 360}, {720, 360},     {-360, 0},          {0, 0},
        {-720, 0},   {1080, 360}, {359.5, 359.5}, {-0.25, 359.75}, {-1e-20, 360}, {360.5, 0.5},
    };
    CKorMath m;
    for (const auto& c : cases)
        EXPECT_EQ(m.dNormalizeDegrees(c.angle), c.expected) << c.angle;
    EXPECT_FALSE(std::signbit(m.dNormalizeDegrees(-360)));
}

TEST(CKorMath, NormalizeDegreesGivesTheSteppingsBits)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> angle(-1e5, 1e5);
    CKorMath m;
    for (int i = 0; i < 20000; ++i) {
        const double a = angle(rng);
        EXPECT_EQ(m.dNormalizeDegrees(a), NormalizeByStepping(a)) << a;
    }
}

TEST(CKorMath, NormalizeDegreesReturnsAtOnceForHugeAndNonFiniteAngles)
{
    CKorMath m;
    // Angles where adding or subtracting 360 no longer changes the value.
    for (double a : {1e300, -1e300, 1e20, -1e20, std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max()}) {
        const double r = m.dNormalizeDegrees(a);
        EXPECT_GE(r, 0.0) << a;
        EXPECT_LE(r, 360.0) << a;
    }
    EXPECT_EQ(m.dNormalizeDegrees(std::ldexp(1.0, 60)), std::fmod(std::ldexp(1.0, 60), 360.0));
    EXPECT_TRUE(std::isnan(m.dNormalizeDegrees(kInf)));
    EXPECT_TRUE(std::isnan(m.dNormalizeDegrees(-kInf)));
    EXPECT_TRUE(std::isnan(m.dNormalizeDegrees(kNaN)));
}

TEST(CKorMath, FlatDistancesInDegreesMetresAndNauticalMiles)
{
    CKorMath m;
    EXPECT_DOUBLE_EQ(m.dCalcDistDeg(0, 0, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(m.dCalcDistM(0, 0, 0, 1), 111119.77);
    EXPECT_DOUBLE_EQ(m.dCalcDistNM(0, 0, 0, 1), 60.0);
    // East offsets shrink with the cosine of the mean latitude.
    EXPECT_NEAR(m.dCalcDistDeg(60, 0, 60, 1), 0.5, 1e-12);
    EXPECT_NEAR(m.dCalcDistM(45, 0, 44, 0), 111119.77, 1e-6);
    _LATLON a{30, 10}, b{30.3, 10.4};
    EXPECT_EQ(m.dCalcDistM(&a, &b), m.dCalcDistM(30, 10, 30.3, 10.4));
    EXPECT_EQ(m.dCalcDistNM(&a, &b), m.dCalcDistNM(30, 10, 30.3, 10.4));
    EXPECT_EQ(m.dCalcDistDeg(&a, &b), m.dCalcDistDeg(&b, &a));
}

TEST(CKorMath, LatLonParseKeepsTheSignInEveryPart)
{
    struct Case {
        double value;
        int deg, min;
        double sec;
    };
    const Case cases[] = {
        {33.5125, 33, 30, 45.0}, {-33.5125, -33, -30, -45.0}, {0.0, 0, 0, 0.0},
        {-0.5, 0, -30, 0.0},     {179.999, 179, 59, 56.4},    {-122.25, -122, -15, 0.0},
    };
    CKorMath m;
    for (const auto& c : cases) {
        int d = 99, mi = 99;
        double s = 99;
        m.LatLonParse(c.value, &d, &mi, &s);
        EXPECT_EQ(d, c.deg) << c.value;
        EXPECT_EQ(mi, c.min) << c.value;
        EXPECT_NEAR(s, c.sec, 1e-8) << c.value;
    }
    // Degrees keep 16 bits, as they always did; nothing undefined for values beyond any range.
    int d = 0, mi = 0;
    double s = 0;
    m.LatLonParse(40000.0, &d, &mi, &s);
    EXPECT_EQ(d, 40000 - 65536);
    m.LatLonParse(kNaN, &d, &mi, &s);
    EXPECT_EQ(d, 0);
    m.LatLonParse(1e300, &d, &mi, &s);
}

TEST(CKorMath, PolygonAreaInSquareMetres)
{
    CKorMath m;
    _LATLON square[] = {{0, 0}, {0.001, 0}, {0.001, 0.001}, {0, 0.001}};
    const double side = 0.001 * 111119.77;
    EXPECT_NEAR(m.dPolyArea(square, 4), side * side * std::cos(0.0005 * M_PI / 180), 1e-6);
    EXPECT_NEAR(m.dPolyArea(square, 4), 12347.6, 0.1);
    _LATLON reversed[] = {{0, 0.001}, {0.001, 0.001}, {0.001, 0}, {0, 0}};
    EXPECT_DOUBLE_EQ(m.dPolyArea(reversed, 4), m.dPolyArea(square, 4));
    // A triangle half the square.
    EXPECT_NEAR(m.dPolyArea(square, 3), m.dPolyArea(square, 4) / 2, 1e-6);
    EXPECT_EQ(m.dPolyArea(square, 1), 0.0);
    EXPECT_EQ(m.dPolyArea(square, 0), 0.0);
    EXPECT_EQ(m.dPolyArea(nullptr, -3), 0.0);
}

TEST(CKorMath, PointInQuadrilateralIncludesTheWesternEdgeOnly)
{
    _LATLON c1{0, 0}, c2{0, 2}, c3{1, 2}, c4{1, 0};
    struct Case {
        _LATLON q;
        int inside;
    };
    const Case cases[] = {
        {{0.5, 1}, 1},  {{0.5, 0}, 1},   // western edge
        {{0.5, 2}, 0},                   // eastern edge
        {{1.5, 1}, 0},  {{-0.5, 1}, 0}, {{0.5, -1}, 0}, {{0.5, 3}, 0},
    };
    CKorMath m;
    for (auto c : cases)
        EXPECT_EQ(m.bInRectangle(&c1, &c2, &c3, &c4, &c.q), c.inside) << c.q.latitude << "," << c.q.longitude;

    // Any simple quadrilateral in order: a kite.
    _LATLON k1{0, 0}, k2{1, 1}, k3{0, 2}, k4{-1, 1};
    _LATLON in{0.5, 1}, out{0.9, 0.2};
    EXPECT_EQ(m.bInRectangle(&k1, &k2, &k3, &k4, &in), 1);
    EXPECT_EQ(m.bInRectangle(&k1, &k2, &k3, &k4, &out), 0);
}

TEST(CKorMath, VerticalLineCrossing)
{
    CKorMath m;
    _LATLON a{0, 0}, b{2, 2};
    struct Case {
        _LATLON q;
        int crosses;
    };
    const Case cases[] = {
        {{0.5, 1}, 1},  // the edge passes north of q
        {{1.0, 1}, 1},  // exactly on the edge counts
        {{1.5, 1}, 0},  // q north of the edge
        {{-5, 0}, 1},   // western end included
        {{-5, 2}, 0},   // eastern end excluded
        {{-5, 3}, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(m.bVerticalLineCrosses(&a, &b, &c.q), c.crosses) << c.q.latitude << "," << c.q.longitude;
    _LATLON v1{0, 1}, v2{5, 1}, q{-1, 1};
    EXPECT_EQ(m.bVerticalLineCrosses(&v1, &v2, &q), 0);  // a meridian edge never crosses
}

TEST(CKorMath, IntersectionPointWritesNothing)
{
    CKorMath m;
    _LATLON a{0, 0}, b{1, 1}, c{1, 0}, d{0, 1}, r{7, 8};
    m.IntersectionPt(&a, &b, &c, &d, &r);
    EXPECT_EQ(r.latitude, 7);
    EXPECT_EQ(r.longitude, 8);
}

TEST(CKorMath, LightbarCurve)
{
    struct Case {
        double x, k, p, expected;
    };
    const Case cases[] = {
        {0.75, 2, 50, 0.37890625},
        {0.25, 2, 50, 0.125},               // below the knee: only the straight share
        {0.5, 2, 50, 0.25},                 // at the knee the tail is 0
        {1.0, 2, 50, 1.0},                  // through (1, 1)
        {1.0, 3, 80, 1.0},
        {0.6, 1, 100, std::pow(0.6, 7)},    // knee at 0: pure seventh power
        {0.6, 2, 0, 0.6},                   // no tail weight: the line
        {0.6, -1, 50, 0.3},                 // negative k: knee beyond 1
        {0.6, 0, 50, 0.3},                  // knee 0 has no tail instead of dividing by zero
        {0.6, 0, 0, 0.6},
        {0.6, kInf, 50, 0.3},
    };
    CKorMath m;
    for (const auto& c : cases)
        EXPECT_NEAR(m.dLBCurve(c.x, c.k, c.p), c.expected, 1e-12) << c.x << " " << c.k << " " << c.p;

    // The lightbar's 16-entry table rises from near 0 to 1.
    double previous = 0;
    for (int i = 0; i < 16; ++i) {
        const double v = m.dLBCurve((i + 1) / 16.0, 2.0, 50);
        EXPECT_GT(v, previous);
        previous = v;
    }
    EXPECT_NEAR(previous, 1.0, 1e-12);
}

}  // namespace
