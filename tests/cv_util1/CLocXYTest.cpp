#include <gtest/gtest.h>

#include <cmath>

#include "cv_util1/CLocXY.h"

namespace {

// The map-scale argument that gives s pixels per degree of latitude at 96 dots per inch.
double ScaleArgumentFor(double s)
{
    return 96.0 * 4374792.0 / s;
}

SLoc At(double lat, double lon)
{
    SLoc l;
    l.dLat = lat;
    l.dLon = lon;
    return l;
}

TEST(CLocXY, ProjectsAroundTheCentreWithRotationAndRounding)
{
    const double lat0 = 45.0, lon0 = -100.0;
    const double eastPixels = 10.0 * std::cos(45.0 * M_PI / 180);  // 0.01 degree east at s = 1000
    struct Case {
        double rotation;
        SLoc loc;
        long x, y;
    };
    const Case cases[] = {
        {0, At(lat0, lon0), 100, 100},
        {0, At(lat0 + 0.01, lon0), 100, 90},
        {0, At(lat0 - 0.01, lon0), 100, 110},
        {0, At(lat0, lon0 + 0.01), 100 + std::lround(std::trunc(eastPixels + 0.5)), 100},
        // Course 90 up (rotation 270): east is straight above, north to the left.
        {270, At(lat0, lon0 + 0.01), 100, 100 - std::lround(std::trunc(eastPixels + 0.5))},
        {270, At(lat0 + 0.01, lon0), 90, 100},
        // Course 180 up: north is below.
        {180, At(lat0 + 0.01, lon0), 100, 110},
    };
    CLocXY xy(static_cast<uint32_t>(std::size(cases)));
    for (uint32_t i = 0; i < std::size(cases); ++i)
        xy.PutLoc(cases[i].loc, i);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        xy.CalcXY(ScaleArgumentFor(1000), cases[i].rotation, lat0, lon0);
        EXPECT_EQ(xy.GetXY(i).x, cases[i].x) << i;
        EXPECT_EQ(xy.GetXY(i).y, cases[i].y) << i;
    }
}

TEST(CLocXY, PixelsAddAHalfAndTruncateTowardZero)
{
    struct Case {
        double pixelsEast;
        long x;
    };
    const Case cases[] = {{-3.7, -3}, {-3.4, -2}, {-0.7, 0}, {0.4, 0}, {0.6, 1}, {3.7, 4}, {-10.2, -9}};
    CLocXY xy(1);
    xy.SetXYCenter(0, 0);
    for (const auto& c : cases) {
        // At the equator with s = 1000 one pixel is 0.001 degree of longitude.
        xy.PutLoc(At(0.0, c.pixelsEast * 0.001));
        xy.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
        EXPECT_EQ(xy.GetXY(0).x, c.x) << c.pixelsEast;
    }
    // Far beyond any screen the pixel saturates instead of overflowing.
    xy.PutLoc(At(0.0, 1e9));
    xy.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(xy.GetXY(0).x, INT32_MAX);
}

TEST(CLocXY, AspectRatioComesFromTheDevice)
{
    // The screen-compatible memory context reports 96 dots per inch both ways: the projection
    // stays that of the defaults.
    CLocXY xy(1);
    xy.PutLoc(At(0.0, 0.01));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    xy.SetAspectRatio(dc);
    DeleteDC(dc);
    xy.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(xy.GetXY(0).x, 110);
    EXPECT_EQ(xy.GetXY(0).y, 100);
}

TEST(CLocXY, CountLimitsTheProjectionAndNeverPassesTheCapacity)
{
    CLocXY xy(4);
    for (uint32_t i = 0; i < 4; ++i) {
        xy.PutLoc(At(0.01 * (i + 1), 0), i);
        xy.PutXY(POINT{-1, -1}, i);
    }
    xy.PutNumPts(5);  // above the capacity: nothing changes, all four are projected
    xy.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(xy.GetXY(3).y, 60);
    for (uint32_t i = 0; i < 4; ++i)
        xy.PutXY(POINT{-1, -1}, i);
    xy.PutNumPts(2);
    xy.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(xy.GetXY(1).y, 80);
    EXPECT_EQ(xy.GetXY(2).y, -1);  // beyond the count: untouched
    EXPECT_EQ(xy.GetXY(3).y, -1);
}

TEST(CLocXY, IndexesAtOrBeyondTheCapacityAreRefused)
{
    CLocXY xy;  // capacity 1
    xy.PutLoc(At(1, 2));
    xy.PutLoc(At(3, 4), 1);
    xy.PutXY(POINT{5, 6}, 7);
    EXPECT_EQ(xy.GetLoc(0).dLat, 1);
    EXPECT_EQ(xy.GetLoc(1).dLat, 0);
    EXPECT_EQ(xy.GetLoc(0xFFFFFFFFu).dLon, 0);
    EXPECT_EQ(xy.GetXY(7).x, 0);
    EXPECT_EQ(xy.GetLoc()[0].dLon, 2);
    // Entries never written read as zero.
    CLocXY fresh(3);
    EXPECT_EQ(fresh.GetLoc(2).dLat, 0);
    EXPECT_EQ(fresh.GetXY(2).y, 0);
    CLocXY empty(0);
    empty.PutLoc(At(1, 1));
    empty.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(empty.GetLoc(0).dLat, 0);
}

TEST(CLocXY, CopiesShareTheArraysAndTheLastOneFreesThem)
{
    auto* original = new CLocXY(3);
    original->PutLoc(At(0.01, 0), 2);
    CLocXY copy(*original);
    CLocXY assigned(10);
    assigned = *original;
    EXPECT_EQ(copy.GetLoc(), original->GetLoc());
    EXPECT_EQ(assigned.GetXY(), original->GetXY());
    copy.PutLoc(At(0.02, 0), 1);
    EXPECT_EQ(original->GetLoc(1).dLat, 0.02);
    delete original;
    // The copies still own the arrays (the sanitizer would report a use after free).
    assigned.CalcXY(ScaleArgumentFor(1000), 0, 0, 0);
    EXPECT_EQ(copy.GetXY(2).y, 90);
    EXPECT_EQ(copy.GetXY(1).y, 80);
    EXPECT_EQ(assigned.GetLoc(0xFFFFFFFFu).dLat, 0);  // the capacity came with the arrays
    EXPECT_EQ(assigned.GetLoc(2).dLat, 0.01);
}

}  // namespace
