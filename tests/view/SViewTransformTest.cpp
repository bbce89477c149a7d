// The map's transform: ground to screen and back, turned and not, and its values from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "view/SViewTransform.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;

TEST(SViewTransform, TheConstructionValuesDrawTheCentreAtOneHundredOneHundred)
{
    SViewTransform t;
    int x = 0, y = 0;
    t.LatLonToScreen(tagLOC2{33.535, -111.926}, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(t.GetScreenCentre().x, 100);
    EXPECT_EQ(t.GetCentreY(), 100);
    // 1:1000 at the screen's 96 pixels per inch.
    EXPECT_DOUBLE_EQ(t.GetPixelsPerDegree(), SViewTransform::kInchesPerDegree / 1000.0 * 96);
    EXPECT_EQ(t.GetPixelsPerInchX(), 96);
    EXPECT_EQ(t.GetPixelsPerInchY(), 96);
}

// With north up, screen to ground undoes ground to screen within one pixel's size, in every
// quarter of the world and at every scale the camera allows.
TEST(SViewTransform, AtHeadingZeroARoundTripIsWithinOnePixel)
{
    const struct {
        const char* name;
        double lat, lon, scale;
    } cases[] = {
        {"north-west", 46.73, -117.0, 2000.0},   {"north-east", 52.1, 13.4, 500.0},
        {"south-west", -34.6, -58.4, 20000.0},   {"south-east", -27.5, 153.0, 3000000.0},
        {"on the equator", 0.01, 32.5, 2000.0},  {"far north", 69.6, 18.9, 1000.0},
    };
    for (const auto& c : cases) {
        SViewTransform t;
        t.SetAngle(0.0);
        t.SetScale(c.scale);
        t.SetCentre(c.lat, c.lon);
        t.SetScreenCentre(320, 240);
        const double ppd = t.GetPixelsPerDegree();
        const double latPixel = 1.0 / ppd;
        const double lonPixel = latPixel / std::cos(c.lat * M_PI / 180.0);
        for (double north : {-700.0, -3.3, 0.0, 41.7, 2500.0}) {
            for (double east : {-1900.0, -0.4, 0.0, 12.9, 880.0}) {
                const double scaleM = c.scale / 2000.0;
                const tagLOC2 p{c.lat + north * scaleM * kDegreesPerMetre,
                                c.lon + east * scaleM * kDegreesPerMetre / std::cos(c.lat * M_PI / 180.0)};
                int x = 0, y = 0;
                t.LatLonToScreen(p, x, y);
                tagLOC2 back;
                t.ScreenToLatLon(x, y, back);
                EXPECT_LE(std::fabs(back.latitude - p.latitude), latPixel) << c.name << " " << north << " " << east;
                EXPECT_LE(std::fabs(back.longitude - p.longitude), lonPixel) << c.name << " " << north << " " << east;
                tagLOC2 shown;
                t.ScreenToShownLatLon(x, y, shown);
                EXPECT_NEAR(shown.latitude, back.latitude, 1e-12) << c.name;
                EXPECT_NEAR(shown.longitude, back.longitude, 1e-12) << c.name;
            }
        }
    }
}

// With heading h the ground direction h points up the screen. The drawing code's screen-to-ground
// conversion turns the other way on a turned map; the shown-point conversion undoes the drawing.
TEST(SViewTransform, AtHeadingNinetyEastIsUpAndTheDrawingCodesInverseTurnsTheOtherWay)
{
    const double lat = 46.2, lon = -119.1;
    const double east = 100.0 * kDegreesPerMetre / std::cos(lat * M_PI / 180.0);
    const struct {
        const char* name;
        double heading;
        tagLOC2 ground;
        int dx, dy;  // direction on the screen: -1, 0, +1
    } cases[] = {
        {"east at 90", 90.0, {lat, lon + east}, 0, -1},
        {"north at 90", 90.0, {lat + 100 * kDegreesPerMetre, lon}, -1, 0},
        {"east at 0", 0.0, {lat, lon + east}, +1, 0},
        {"south at 180", 180.0, {lat - 100 * kDegreesPerMetre, lon}, 0, -1},
        {"west at 270", 270.0, {lat, lon - east}, 0, -1},
    };
    for (const auto& c : cases) {
        SViewTransform t;
        t.SetScale(2000.0);
        t.SetCentre(lat, lon);
        t.SetScreenCentre(300, 200);
        t.SetAngle(c.heading);
        int x = 0, y = 0;
        t.LatLonToScreen(c.ground, x, y);
        auto sign = [](int v) { return (v > 1) - (v < -1); };
        EXPECT_EQ(sign(x - 300), c.dx) << c.name << " x " << x;
        EXPECT_EQ(sign(y - 200), c.dy) << c.name << " y " << y;
        tagLOC2 shown;
        t.ScreenToShownLatLon(x, y, shown);
        EXPECT_NEAR(shown.latitude, c.ground.latitude, 1.0 / t.GetPixelsPerDegree()) << c.name;
        EXPECT_NEAR(shown.longitude, c.ground.longitude, 2.0 / t.GetPixelsPerDegree()) << c.name;
    }

    // 100 pixels above the centre at heading 90: due west by the drawing code's inverse, due
    // east by what the map shows there.
    SViewTransform t;
    t.SetScale(2000.0);
    t.SetCentre(lat, lon);
    t.SetScreenCentre(300, 200);
    t.SetAngle(90.0);
    tagLOC2 p;
    t.ScreenToLatLon(300, 100, p);
    EXPECT_NEAR(p.latitude, lat, 1e-12);
    EXPECT_LT(p.longitude, lon);
    t.ScreenToShownLatLon(300, 100, p);
    EXPECT_NEAR(p.latitude, lat, 1e-12);
    EXPECT_GT(p.longitude, lon);
    // Distances between converted points are the same either way.
    tagLOC2 a, b, sa, sb;
    t.ScreenToLatLon(120, 80, a);
    t.ScreenToLatLon(410, 330, b);
    t.ScreenToShownLatLon(120, 80, sa);
    t.ScreenToShownLatLon(410, 330, sb);
    const double k = std::cos(lat * M_PI / 180.0);
    EXPECT_NEAR(std::hypot(a.latitude - b.latitude, (a.longitude - b.longitude) * k),
                std::hypot(sa.latitude - sb.latitude, (sa.longitude - sb.longitude) * k), 1e-12);
}

// A scale that is not a positive number is refused; the transform keeps drawing as before.
// Many points placed at once land on the pixels they land on one by one: near the centre, on
// half pixels either side of zero, far off the screen and beyond the 32-bit range, at any angle.
TEST(SViewTransform, PointsPlacedTogetherLandWhereEachLandsAlone)
{
    SViewTransform t;
    t.SetCentre(46.2, -119.1);
    t.SetScreenCentre(640, 400);
    std::vector<tagLOC2> points;
    for (int i = -40; i <= 40; ++i) {
        const double step = i * 0.37 * kDegreesPerMetre;
        points.push_back(tagLOC2{46.2 + step, -119.1 - step * 1.7});
        points.push_back(tagLOC2{46.2 - i * 0.5 / t.GetPixelsPerDegree(), -119.1 + i * 0.5 / t.GetPixelsPerDegree()});
    }
    for (double far : {0.5, 30.0, 1e6, -1e6, 1e300})
        points.push_back(tagLOC2{46.2 + far, -119.1 - far});
    points.push_back(tagLOC2{std::numeric_limits<double>::quiet_NaN(), -119.1});
    for (double scale : {2000.0, 100000.0, 1e-3}) {
        for (double heading : {0.0, 33.0, 90.0, 271.5}) {
            t.SetScale(scale);
            t.SetAngle(heading);
            std::vector<POINT> together(points.size());
            t.LatLonToScreen(points.data(), static_cast<int>(points.size()), together.data());
            for (size_t i = 0; i < points.size(); ++i) {
                int x = 0, y = 0;
                t.LatLonToScreen(points[i], x, y);
                EXPECT_EQ(together[i].x, x) << "point " << i << " at 1:" << scale << " heading " << heading;
                EXPECT_EQ(together[i].y, y) << "point " << i << " at 1:" << scale << " heading " << heading;
            }
        }
    }
}

TEST(SViewTransform, ANonsenseScaleIsRefused)
{
    SViewTransform t;
    const double ppd = t.GetPixelsPerDegree();
    for (double scale : {0.0, -2000.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        t.SetScale(scale);
        EXPECT_EQ(t.GetPixelsPerDegree(), ppd) << scale;
    }
    // Far off the screen the pixels are held at the 32-bit range's ends.
    int x = 0, y = 0;
    t.SetScale(1.0);
    t.LatLonToScreen(tagLOC2{-80.0, 170.0}, x, y);
    EXPECT_EQ(y, 2147483647);
    EXPECT_EQ(x, 2147483647);
}

// The draw thread sets the angle and the camera's values while the user-interface thread
// converts: every conversion sees one whole transform, old or new, never a mix.
TEST(SViewTransform, AReaderNeverSeesHalfAnUpdate)
{
    SViewTransform t;
    t.SetScreenCentre(0, 0);
    // Two transforms that draw the same ground point at (100, 0) and (0, -100).
    const tagLOC2 a{10.0, 20.0};
    auto setA = [&] {
        t.SetCentre(10.0, 20.0 - 100.0 / (t.GetPixelsPerDegree() * std::cos(10.0 * M_PI / 180.0)));
        t.SetAngle(0.0);
    };
    t.SetScale(2000.0);
    setA();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            t.SetAngle(i % 2 ? 90.0 : 0.0);
            t.SetScale(i % 2 ? 1000.0 : 2000.0);
        }
        stop = true;
    });
    int wrong = 0;
    while (!stop) {
        int x = 0, y = 0;
        t.LatLonToScreen(a, x, y);
        // Whatever angle and scale: the point stays on one of the four possible places of a
        // whole transform (scale 1000 or 2000, angle 0 or 90).
        auto near = [](int v, int to) { return std::abs(v - to) <= 1; };
        const bool whole = (near(y, 0) && (near(x, 100) || near(x, 200))) ||
                           (near(x, 0) && (near(y, -100) || near(y, -200)));
        wrong += whole ? 0 : 1;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
