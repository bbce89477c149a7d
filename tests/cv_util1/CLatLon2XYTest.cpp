/*
 * Checks CLatLon2XY, which maps latitude and longitude to screen pixels around a centre point,
 * rotated by a course, and back again. Each projection sets the course, centre and scale, then
 * calls BuildMatrix for CalcXY and BuildInverseMatrix for CalcLatLon. Until those matrices are
 * built, both calls return the centre. The scale argument is derived from the screen's vertical
 * dots per inch, so one degree of latitude spans a chosen number of pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cv_util1/CLatLon2XY.h"
#include "platform/ui/WinGdi.h"

namespace {

struct ScreenDpi {
    int x = 96;
    int y = 96;
};

ScreenDpi ReadScreenDpi()
{
    // Falls back to 96 dots per inch both ways when no screen context can be created.
    ScreenDpi dpi;
    HDC screen = CreateCompatibleDC(nullptr);
    if (screen) {
        dpi.x = GetDeviceCaps(screen, LOGPIXELSX);
        dpi.y = GetDeviceCaps(screen, LOGPIXELSY);
        DeleteDC(screen);
    }
    return dpi;
}

// A projection centred on (lat0, lon0) at pixel (100, 100) with s pixels per degree of latitude.
CLatLon2XY Projection(double course, double lat0, double lon0, double s)
{
    CLatLon2XY p;
    p.SetCourse(course);
    p.SetCenterLatLon(lat0, lon0);
    p.SetCenterXY(100, 100);
    // dpi × 4374792 / s makes one degree of latitude s pixels tall; with s = 1000, 0.01 degree
    // north is 10 pixels.
    p.SetScale(ReadScreenDpi().y * 4374792.0 / s);
    p.BuildMatrix();
    p.BuildInverseMatrix();
    return p;
}

TEST(CLatLon2XY, NorthUpAndCourseUp)
{
    const ScreenDpi dpi = ReadScreenDpi();
    const double aspect = static_cast<double>(dpi.x) / dpi.y;
    const double lat0 = 45.0, lon0 = -100.0;
    // A degree of longitude shrinks by the cosine of the latitude and is stretched by the x/y dpi
    // ratio. At 45° with equal dpi, 7.07 + 0.5 truncates to 7.
    const int32_t east = static_cast<int32_t>(std::trunc(10.0 * std::cos(lat0 * M_PI / 180) * aspect + 0.5));
    struct Case {
        double course;
        double lat, lon;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, lat0, lon0, 100, 100},
        {0, lat0 + 0.01, lon0, 100, 90},
        {0, lat0, lon0 + 0.01, 100 + east, 100},
        {0, lat0 - 0.01, lon0 - 0.01, 100 - east, 110},
        // Course 90: east is straight above, north to the left.
        {90, lat0, lon0 + 0.01, 100, 100 - east},
        {90, lat0 + 0.01, lon0, 90, 100},
        {180, lat0 + 0.01, lon0, 100, 110},
        {270, lat0 + 0.01, lon0, 110, 100},
    };
    for (const auto& c : cases) {
        CLatLon2XY p = Projection(c.course, lat0, lon0, 1000);
        int32_t x = 0, y = 0;
        p.CalcXY(c.lat, c.lon, &x, &y);
        EXPECT_EQ(x, c.x) << "course " << c.course << " at " << c.lat << "," << c.lon;
        EXPECT_EQ(y, c.y) << "course " << c.course << " at " << c.lat << "," << c.lon;
    }
}

TEST(CLatLon2XY, PixelsAddAHalfAndTruncateTowardZero)
{
    // At the equator with s = 1000, 0.001 degree north is one pixel up.
    struct Case {
        double pixelsNorth;
        int32_t y;
    };
    // With the centre y at 100, 103.7 pixels north gives 100 − 103.7 = −3.7; adding 0.5 gives
    // −3.2, which truncates to −3. For 99.4, 0.6 + 0.5 = 1.1 gives 1.
    const Case cases[] = {{103.7, -3}, {103.4, -2}, {100.7, 0}, {99.6, 0}, {99.4, 1}, {96.3, 4}};
    CLatLon2XY p = Projection(0, 0, 0, 1000);
    for (const auto& c : cases) {
        int32_t x = 0, y = 0;
        p.CalcXY(c.pixelsNorth * 0.001, 0, &x, &y);
        EXPECT_EQ(y, c.y) << c.pixelsNorth;
    }
}

TEST(CLatLon2XY, PixelsComeBackToThePositionForEveryCourse)
{
    const double lat0 = 52.3, lon0 = 4.9, s = 20000;
    // Includes courses above 360 and below 0; the round trip must hold for each of them.
    for (double course : {0.0, 15.0, 90.0, 135.0, 180.0, 271.5, 359.0, 360.0, 400.0, -30.0, 725.0}) {
        CLatLon2XY p = Projection(course, lat0, lon0, s);
        for (double dLat : {-0.004, 0.0, 0.0025})
            for (double dLon : {-0.003, 0.001, 0.005}) {
                int32_t x = 0, y = 0;
                p.CalcXY(lat0 + dLat, lon0 + dLon, &x, &y);
                double lat = 0, lon = 0;
                p.CalcLatLon(x, y, &lat, &lon);
                // Within the rounding of one pixel in each direction.
                const double pixel = 1.0 / s;
                // A pixel east covers 1/(s × cos lat) degrees of longitude, so the longitude
                // tolerance widens by that factor.
                const double tolLon = 1.5 * pixel / std::cos(lat0 * M_PI / 180);
                EXPECT_NEAR(lat, lat0 + dLat, 1.5 * pixel) << "course " << course;
                EXPECT_NEAR(lon, lon0 + dLon, tolLon) << "course " << course;
            }
    }
}

TEST(CLatLon2XY, BeforeTheMatricesAreBuiltEverythingLandsOnTheCentre)
{
    CLatLon2XY p;
    p.SetCenterXY(320, 240);
    int32_t x = 0, y = 0;
    // With neither matrix built, any position lands on the centre pixel, and CalcLatLon gives back
    // the centre position.
    p.CalcXY(10, 20, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    p.SetCenterLatLon(1, 2);
    double lat = 0, lon = 0;
    p.CalcLatLon(0, 0, &lat, &lon);
    EXPECT_EQ(lat, 1);
    EXPECT_EQ(lon, 2);
}

TEST(CLatLon2XY, CopiesCarryEverySetting)
{
    CLatLon2XY original = Projection(33, 40, -98, 5000);
    CLatLon2XY copy(original);
    CLatLon2XY assigned;
    assigned = original;
    int32_t x0, y0, x1, y1, x2, y2;
    original.CalcXY(40.01, -97.99, &x0, &y0);
    copy.CalcXY(40.01, -97.99, &x1, &y1);
    assigned.CalcXY(40.01, -97.99, &x2, &y2);
    // A copy and an assigned object must project exactly as the original, which shows that the
    // matrices travel with the settings.
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(x2, x0);
    EXPECT_EQ(y2, y0);
}

}  // namespace
