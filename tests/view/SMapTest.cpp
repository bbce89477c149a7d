// The older map object: its scale limits, conversions that invert each other, the zoom steps,
// the spray trace with its one-shot full box, the sprayed quadrilateral left out near 0, 0,
// and the grey shading of a prescription map's grid read from its data file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "app/CVelmoraDoc.h"
#include "guidance/SPMap.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/Canvas.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "view/SMap.h"

namespace {

// Every case starts from an accepted 1:5000, so a refused ratio must leave 5000 in place; the
// accepted bounds are exactly 120 and 12672000, with 119.99 and 12672000.5 just outside them, and
// 0, a negative ratio and NaN are refused too.
TEST(SMap, ScalesOutside120To12672000AreRefused)
{
    SMap map;
    map.Init();
    EXPECT_EQ(map.GetScale(), 30000.0);
    const double perDegreeTimesScale = map.GetPixelsPerDegree() * map.GetScale();
    const struct {
        double ratio;
        bool accepted;
    } cases[] = {{119.99, false}, {120.0, true},       {2000.0, true}, {12672000.0, true}, {12672000.5, false},
                 {0.0, false},    {-5000.0, false},    {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases) {
        map.SetScale(5000.0);
        // The changed flag is cleared after the reset to 5000, so IsChanged then reports only what
        // this case's SetScale did.
        map.SetChanged(false);
        EXPECT_EQ(map.SetScale(c.ratio), c.accepted) << c.ratio;
        EXPECT_EQ(map.GetScale(), c.accepted ? c.ratio : 5000.0) << c.ratio;
        EXPECT_EQ(map.IsChanged(), c.accepted) << c.ratio;
        EXPECT_NEAR(map.GetPixelsPerDegree() * map.GetScale(), perDegreeTimesScale, 1e-3) << c.ratio;
    }
}

TEST(SMap, TheConversionsInvertEachOther)
{
    SMap map;
    map.Init();
    const struct {
        double scale;
        double lat;
        double lon;
    } centres[] = {{2000.0, 33.535, -111.926}, {30000.0, -45.0, 170.0}, {500000.0, 60.0, 10.0}};
    for (const auto& c : centres) {
        map.SetScale(c.scale);
        map.SetCentreLatLon(c.lat, c.lon);
        // A 640 by 480 rectangle puts the screen centre at 320, 240, which the north-up and
        // east-right checks below compare against.
        map.SetScreenCentre(RECT{0, 0, 640, 480});
        // A screen point comes back to itself.
        for (int x : {0, 17, 320, 639})
            for (int y : {0, 240, 479}) {
                tagLOC2 p;
                map.ScreenToLatLon(x, y, p);
                int bx = 0, by = 0;
                map.LatLonToScreen(p, bx, by);
                // One pixel of slack, because screen to ground to screen passes through a rounding
                // to whole pixels.
                EXPECT_NEAR(bx, x, 1) << c.scale;
                EXPECT_NEAR(by, y, 1) << c.scale;
            }
        // A ground point comes back within a pixel's ground.
        const double pixel = 1.0 / map.GetPixelsPerDegree();
        // The point lies 37.3 pixels' worth of latitude north and 12.7 pixels' worth of longitude
        // west of the centre, so it lands above and left of 320, 240.
        const tagLOC2 ground{c.lat + 37.3 * pixel, c.lon - 12.7 * pixel};
        int x = 0, y = 0;
        map.LatLonToScreen(ground, x, y);
        tagLOC2 back;
        map.ScreenToLatLon(x, y, back);
        EXPECT_NEAR(back.latitude, ground.latitude, pixel) << c.scale;
        // A degree of longitude is shorter by cos(lat), so one pixel spans more of them; at
        // latitude 60 the longitude slack is two pixels' worth of latitude degrees.
        EXPECT_NEAR(back.longitude, ground.longitude, pixel / std::cos(c.lat * M_PI / 180.0)) << c.scale;
        // North is up, east to the right, and the point in the rectangle test follows them.
        EXPECT_LT(y, 240);
        EXPECT_LT(x, 320);
        // The 1 by 1 rectangle at the point's own pixel holds it, and the same rectangle moved one
        // pixel right does not.
        EXPECT_TRUE(map.IsPointInRect(ground, RECT{x, y, x + 1, y + 1}));
        EXPECT_FALSE(map.IsPointInRect(ground, RECT{x + 1, y, x + 5, y + 1}));
    }
}

TEST(SMap, ZoomStepsStayInsideTheTable)
{
    SMap map;
    map.Init();
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {{30000.0, true, 20000.0},  {30000.0, false, 100000.0}, {50000.0, true, 20000.0},
                 {50000.0, false, 100000.0}, {120.0, true, 120.0},       {12672000.0, false, 12672000.0},
                 {12000000.0, false, 12672000.0}, {130.0, true, 120.0}};
    // Each starting ratio lies within 120 to 12672000, so SetScale must accept it; the cases at
    // the ends show the steps held there, with 120 staying put on zoom in, 130 going in to 120,
    // and 12000000 going out to 12672000.
    for (const auto& c : cases) {
        ASSERT_TRUE(map.SetScale(c.from));
        c.in ? map.ZoomIn() : map.ZoomOut();
        EXPECT_EQ(map.GetScale(), c.to) << c.from << (c.in ? " in" : " out");
    }
}

TEST(SMap, TheTraceFullBoxShowsOnceUntilTheTraceIsCleared)
{
    // Built with 3, the trace takes three appends and refuses the fourth and every later one, as
    // the loop below shows.
    SMap map(3);
    std::vector<std::string> boxes;
    // The hook gathers the full-box texts so the test can count them instead of showing a box.
    map.SetTraceFullBoxForTest([&](const std::string& text) { boxes.push_back(text); });
    const tagLOC2 a{46.0, -119.0}, b{46.0001, -119.0001};
    // The second round shows that clearing the trace lets the full box appear once more.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(map.AppendSprayTrace(a, b, 90.0f, static_cast<float>(i)));
        EXPECT_EQ(map.GetTraceCount(), 3u);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(map.AppendSprayTrace(a, b, 90.0f, 9.0f));
        // Four refused appends in a round raise only one box.
        ASSERT_EQ(boxes.size(), static_cast<size_t>(round + 1)) << "once per filling";
        // An rfind from position 0 that returns 0 is a starts-with test on the box text.
        EXPECT_EQ(boxes.back().rfind("WARNING: SPRAY TRACE MEMORY FULL.", 0), 0u);
        // The last stored entry still holds 2 from i = 2, so refused appends overwrite nothing.
        EXPECT_EQ(map.GetTrace()[2].value, 2.0f);
        map.ClearSprayTrace();
        EXPECT_EQ(map.GetTraceCount(), 0u);
    }
}

TEST(SMap, AQuadrilateralWithinThreeDegreesOfZeroZeroIsNotDrawn)
{
    ASSERT_TRUE(plat::testing::StartUi());
    SMap map;
    map.Init();
    map.SetScale(2000.0);
    const struct {
        double lat;
        double lon;
        bool drawn;
    } cases[] = {{46.0, -119.0, true}, {0.0, 0.0, false}, {2.9, -2.9, false}, {3.1, 0.0, true},
                 {0.0, 3.1, true},     {-2.99, 2.99, false}};
    for (const auto& c : cases) {
        map.SetCentreLatLon(c.lat, c.lon);
        map.SetScreenCentre(RECT{0, 0, 100, 100});
        map.Update();
        // d is 20 pixels in degrees, so each quadrilateral is about 40 pixels square, centred in
        // the 100 by 100 canvas.
        const double d = 20.0 / map.GetPixelsPerDegree();
        const tagLOC2 corners[4] = {{c.lat - d, c.lon - d}, {c.lat - d, c.lon + d}, {c.lat + d, c.lon + d},
                                    {c.lat + d, c.lon - d}};
        Canvas canvas(100, 100);
        map.DrawSprayedQuad(&canvas.dc, corners, 0.0);
        // Ink gives the bounding box of the drawn pixels; when nothing is drawn, right is not
        // greater than left.
        const CRect ink = canvas.Ink(100, 100);
        EXPECT_EQ(ink.right > ink.left, c.drawn) << c.lat << " " << c.lon;
    }
    // The brush of a shade: ten greys from 200 down to 110, held to them.
    const struct {
        double shade;
        int index;
    } shades[] = {{0.0, 0}, {0.09, 0}, {0.1, 1}, {0.55, 5}, {0.99, 9}, {1.5, 9}, {-0.2, 0}};
    // The expected indexes match floor(shade * 10) held to 0 through 9: 0.09 gives 0, 0.55 gives
    // 5, 1.5 is held at 9 and -0.2 at 0.
    for (const auto& s : shades)
        EXPECT_EQ(SMap::ShadeBrushIndex(s.shade), s.index) << s.shade;
}

// A prescription map's grid: 4 rows of 6 cells of 0.001 degrees, codes 0, 1, 128 and 255.
class FlowShading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        // The prescription map is reached through this document by way of g_pDoc; TearDown clears
        // the pointer so no later test sees a destroyed document.
        g_pDoc = &doc;
        std::string bytes;
        // Row by row, one byte per cell: 24 bytes in all, each row filled with its own code.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                bytes.push_back(static_cast<char>(kCodes[r]));
        // The file goes onto the temporary drive's C:, the path that the tests hand to SetGrid.
        TempDrive::Write(drive.OnC("grid.PMD"), bytes);
        // The origin is the grid's north-west corner: rows run south to 46.000 and columns east to
        // -118.997, which the cell table in the first test depends on.
        header.originLat = 46.004;
        header.originLon = -119.003;
        header.cellHeight = 0.001;
        header.cellWidth = 0.001;
        header.rows = 4;
        header.columns = 6;
        header.chemicals = 1;
        header.rate = 10.0;
        // Minimum 1 and maximum 255 set the code range that the greys are spread over.
        header.minimum = 1.0;
        header.maximum = 255.0;
    }
    void TearDown() override { g_pDoc = nullptr; }

    static constexpr int kCodes[4] = {0, 1, 128, 255};
    TempDrive drive;
    CVelmoraDoc doc;
    SPMap::GridHeader header;
};

TEST_F(FlowShading, TheGridsCodesBecomeGreysOnEverySecondPixel)
{
    SPMap& pmap = *doc.GetPrescriptionMap();
    // SetLoaded comes before SetGrid in both tests that read the grid.
    pmap.SetLoaded("grid", "", 1.0);
    ASSERT_TRUE(pmap.SetGrid(header, "C:\\grid.PMD"));
    // The cells and outside the grid.
    const struct {
        double lat;
        double lon;
        int result;
        int code;
    } cells[] = {{46.0035, -119.0025, 0, 0}, {46.0025, -119.0005, 0, 1}, {46.0015, -118.9985, 0, 128},
                 {46.0005, -118.9975, 0, 255}, {46.0045, -119.0, 1, 0},   {45.9995, -119.0, 1, 0},
                 {46.002, -119.0035, 1, 0},    {46.002, -118.9965, 1, 0}};
    for (const auto& c : cells) {
        EXPECT_EQ(pmap.ReadGridCell(c.lat, c.lon), c.result) << c.lat << " " << c.lon;
        EXPECT_EQ(pmap.GetCellCode(), c.code) << c.lat << " " << c.lon;
    }
    SMap map;
    map.Init();
    map.SetScale(20000.0);
    map.SetCentreLatLon(46.002, -119.0);
    map.SetScreenCentre(RECT{0, 0, 200, 200});
    map.Update();
    Canvas canvas(200, 200);
    map.DisplayFlowShading(&canvas.dc);
    // Code 0 rows stay white; 1 is the lightest grey, 255 the darkest; odd pixels untouched.
    const struct {
        double lat;
        int grey;
    } rows[] = {{46.0035, 255}, {46.0025, 150}, {46.0015, 150 - 127 * 120 / 254}, {46.0005, 30}};
    for (const auto& r : rows) {
        int x = 0, y = 0;
        map.LatLonToScreen(tagLOC2{r.lat, -119.0}, x, y);
        // Clearing the low bit lands on an even pixel, which is where the shading paints; the
        // pixel diagonal from it must stay background.
        x &= ~1;
        y &= ~1;
        EXPECT_EQ(canvas.At(x, y), RGB(r.grey, r.grey, r.grey)) << r.lat;
        EXPECT_EQ(canvas.At(x + 1, y + 1), Canvas::kBackground) << r.lat;
    }
    // While another thread holds the map lock past 50 ms nothing is shaded.
    Canvas second(200, 200);
    std::atomic<bool> held{false}, release{false};
    // The thread takes the map lock, signals that it holds it, then spins until it is released, so
    // the drawing below meets a lock that is already held.
    std::thread holder([&] {
        pmap.Lock(1000, "test");
        held = true;
        while (!release)
            std::this_thread::yield();
        pmap.Unlock("test");
    });
    // Drawing starts only once the lock is surely held; otherwise the shading could run before the
    // other thread has the lock.
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    map.DisplayFlowShading(&second.dc);
    release = true;
    holder.join();
    const CRect ink = second.Ink(200, 200);
    EXPECT_FALSE(ink.right > ink.left);
}

TEST_F(FlowShading, AGridHeaderWithoutCellsReadsNothingAndDividesByNothing)
{
    SPMap& pmap = *doc.GetPrescriptionMap();
    pmap.SetLoaded("grid", "", 1.0);
    const struct {
        const char* name;
        void (*spoil)(SPMap::GridHeader&);
    } cases[] = {
        {"cell height 0", [](SPMap::GridHeader& h) { h.cellHeight = 0.0; }},
        {"cell width below 0", [](SPMap::GridHeader& h) { h.cellWidth = -0.001; }},
        {"no rows", [](SPMap::GridHeader& h) { h.rows = 0; }},
        {"columns below 0", [](SPMap::GridHeader& h) { h.columns = -6; }},
    };
    for (const auto& c : cases) {
        SPMap::GridHeader spoilt = header;
        c.spoil(spoilt);
        ASSERT_TRUE(pmap.SetGrid(spoilt, "C:\\grid.PMD")) << c.name;
        EXPECT_NE(pmap.ReadGridCell(46.0025, -119.0005), 0) << c.name;
        EXPECT_EQ(pmap.GetCellCode(), 0) << c.name;
    }
    // No data file: no grid.
    EXPECT_FALSE(pmap.SetGrid(header, "C:\\missing.PMD"));
    EXPECT_NE(pmap.ReadGridCell(46.0035, -119.0025), 0);
}

TEST(SMapShade, GreysHoldToTheScaleForCodesBeyondTheChemicalsRange)
{
    const struct {
        int code;
        double minimum;
        double maximum;
        int grey;
    } cases[] = {{1, 1.0, 255.0, 150}, {255, 1.0, 255.0, 30}, {50, 50.0, 50.0, 150}, {200, 1.0, 100.0, 0},
                 {1, 100.0, 200.0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(SMap::ShadeGrey(c.code, c.minimum, c.maximum), c.grey) << c.code << " " << c.maximum;
}

}  // namespace
