// The breadcrumb track: thinning on straight flight and in turns under the one-second limit,
// the ring of 80 blocks, the point carried across a block switch, clearing, a block that cannot
// be had, gaps in the drawn line, and the draw thread copying the track while it is rebuilt.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "foundation/Geodesy.h"
#include "foundation/SPosGps.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CPen.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/InjectedTick.h"
#include "tests/view/CameraFixture.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;
constexpr double kDegreesPerMetre = 8.999298684653504e-6;

SPosGps FixAt(double northMetres, double eastMetres, double heading)
{
    SPosGps fix;
    fix.latitude = kLat + northMetres * kDegreesPerMetre;
    fix.longitude = kLon + eastMetres * kDegreesPerMetre / std::cos(kLat * kDegToRad);
    fix.heading = static_cast<float>(heading);
    return fix;
}

bool SamePoint(const tagLOC2& a, const tagLOC2& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

int PointCount(const CVelmoraView& view)
{
    int n = 0;
    for (const auto& block : view.GetBreadcrumbBlocks())
        n += static_cast<int>(block.size());
    return n;
}

tagLOC2 TrackEnd(const CVelmoraView& view)
{
    const auto blocks = view.GetBreadcrumbBlocks();
    return blocks.empty() || blocks[0].empty() ? tagLOC2{} : blocks[0].back();
}

TEST(Breadcrumbs, OnAStraightLineAPointComesEverySixteenFixesOrEverySecondAndTheEndFollowsTheAircraft)
{
    const struct {
        uint32_t fixEveryMs;
        int spacingLow;   // fixes between appended points, once under way
        int spacingHigh;
    } cases[] = {
        {100, 16, 17},  // 10 fixes a second: the straight run decides
        {50, 20, 20},   // 20 fixes a second: the one-second limit decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixEveryMs);
        InjectedTick tick;
        CVelmoraView view;
        std::vector<int> gains;
        uint32_t lastGainTick = 0;
        int points = PointCount(view);
        for (int i = 0; i < 400; ++i) {
            tick.Advance(c.fixEveryMs);
            const SPosGps fix = FixAt(0.0, i * 2.5, 90.0);
            view.RecordBreadcrumb(fix, false);
            const int now = PointCount(view);
            if (now > points) {
                if (!gains.empty())
                    EXPECT_GE(tick.Get() - lastGainTick, 1000u) << "at most one point a second";
                gains.push_back(i);
                lastGainTick = tick.Get();
            }
            points = now;
            if (points >= 2)
                EXPECT_TRUE(SamePoint(TrackEnd(view), fix)) << "the line ends at the latest fix " << i;
        }
        ASSERT_GE(gains.size(), 6u);
        EXPECT_EQ(gains[0], 0) << "the track starts at the first fix";
        for (size_t g = 3; g < gains.size(); ++g) {
            EXPECT_GE(gains[g] - gains[g - 1], c.spacingLow) << g;
            EXPECT_LE(gains[g] - gains[g - 1], c.spacingHigh) << g;
        }
    }
}

TEST(Breadcrumbs, ATurnOfTwoDegreesAppendsAtOnceOnceTheSecondHasPassed)
{
    const struct {
        float from;
        float to;
        uint32_t sinceLastPointMs;
        bool appended;
    } cases[] = {
        {90.0f, 91.9f, 1200, false}, {90.0f, 92.0f, 1200, true},  {90.0f, 88.0f, 1200, true},
        {90.0f, 135.0f, 1200, true}, {90.0f, 135.0f, 600, false}, {359.0f, 1.0f, 1200, true},
        {1.0f, 359.5f, 1200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " after " << c.sinceLastPointMs);
        InjectedTick tick;
        CVelmoraView view;
        // Two points on a straight line, the second appended just now.
        view.RecordBreadcrumb(FixAt(0, 0, c.from), false);
        tick.Advance(1000);
        view.RecordBreadcrumb(FixAt(0, 50, c.from), false);
        ASSERT_EQ(PointCount(view), 2);
        tick.Advance(c.sinceLastPointMs);
        const SPosGps turned = FixAt(10, 100, c.to);
        view.RecordBreadcrumb(turned, false);
        EXPECT_EQ(PointCount(view), c.appended ? 3 : 2);
        EXPECT_TRUE(SamePoint(TrackEnd(view), turned)) << "appended or followed, the end is at the aircraft";
    }
}

TEST(Breadcrumbs, ForcedPointsFillTheRingAndTheOldestFiftyGoTogether)
{
    InjectedTick tick;
    CVelmoraView view;
    std::vector<SPosGps> fixes;
    auto record = [&](int i) {
        const SPosGps fix = FixAt(i * 10.0, 0, 0.0);
        fixes.push_back(fix);
        view.RecordBreadcrumb(fix, true);
    };
    // 50 in the first block; each later block carries the last point and takes 49 new ones.
    const int full = 50 + 79 * 49;
    for (int i = 0; i < full; ++i)
        record(i);
    auto blocks = view.GetBreadcrumbBlocks();
    ASSERT_EQ(blocks.size(), 80u);
    EXPECT_EQ(PointCount(view), 4000);
    for (size_t b = 0; b + 1 < blocks.size(); ++b) {
        ASSERT_FALSE(blocks[b].empty() || blocks[b + 1].empty()) << "block " << b;
        EXPECT_TRUE(SamePoint(blocks[b].front(), blocks[b + 1].back())) << "block " << b << " carries on the line";
    }
    ASSERT_FALSE(blocks.back().empty());
    EXPECT_TRUE(SamePoint(blocks.back().front(), fixes.front()));
    // One more point: the oldest block is reused for it, with its 50 points.
    record(full);
    blocks = view.GetBreadcrumbBlocks();
    ASSERT_EQ(blocks.size(), 80u);
    ASSERT_EQ(blocks[0].size(), 2u);
    EXPECT_TRUE(SamePoint(blocks[0][0], fixes[full - 1]));
    EXPECT_TRUE(SamePoint(blocks[0][1], fixes[full]));
    ASSERT_FALSE(blocks.back().empty());
    EXPECT_TRUE(SamePoint(blocks.back().front(), fixes[49])) << "the next block is now the oldest";
    EXPECT_EQ(PointCount(view), 4000 - 50 + 2);
}

TEST(Breadcrumbs, ClearingAndRecordingAgainStartsAtTheFirstNewFix)
{
    InjectedTick tick;
    CVelmoraView view;
    for (int i = 0; i < 120; ++i) {
        tick.Advance(50);
        view.RecordBreadcrumb(FixAt(i * 3.0, 0, 0.0), i % 10 == 0);
    }
    ASSERT_GT(PointCount(view), 5);
    view.ClearBreadcrumbs();
    ASSERT_EQ(view.GetBreadcrumbBlocks().size(), 1u);
    EXPECT_EQ(PointCount(view), 0);
    // Straight away, within the second of the last point: the new line begins at once.
    tick.Advance(50);
    const SPosGps first = FixAt(0, 500, 90.0);
    view.RecordBreadcrumb(first, false);
    ASSERT_EQ(PointCount(view), 1);
    ASSERT_FALSE(view.GetBreadcrumbBlocks()[0].empty());
    EXPECT_TRUE(SamePoint(view.GetBreadcrumbBlocks()[0][0], first));
    for (int i = 1; i < 60; ++i) {
        tick.Advance(50);
        view.RecordBreadcrumb(FixAt(0, 500 + i * 2.5, 90.0), false);
    }
    const auto blocks = view.GetBreadcrumbBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_GE(blocks[0].size(), 2u);
    EXPECT_TRUE(SamePoint(blocks[0][0], first)) << "the first point stays where the line begins";
}

TEST(Breadcrumbs, TheSameFixTwiceIsTakenOnce)
{
    InjectedTick tick;
    CVelmoraView view;
    const SPosGps fix = FixAt(0, 0, 10.0);
    view.RecordBreadcrumb(fix, true);
    view.RecordBreadcrumb(fix, true);
    EXPECT_EQ(PointCount(view), 1);
}

TEST(Breadcrumbs, WithoutANewBlockRecordingStopsAtTheFullBlockAndTheTrackStays)
{
    InjectedTick tick;
    CVelmoraView view;
    view.ClearBreadcrumbs();
    view.SetBreadcrumbBlockLimitForTest(2);
    for (int i = 0; i < 200; ++i)
        view.RecordBreadcrumb(FixAt(i * 10.0, 0, 0.0), true);
    const auto blocks = view.GetBreadcrumbBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size(), 50u);
    EXPECT_EQ(blocks[1].size(), 50u);
    EXPECT_EQ(view.NewBreadcrumbBlock(), -1);
    EXPECT_EQ(view.GetBreadcrumbBlocks().size(), 2u) << "the table keeps its head";
}

// The track drawn on a bitmap about its middle: a jump of more than about 1000 m is a gap.
class BreadcrumbDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        m_transform = SavedTransform::Take();
        g_ViewTransform.SetAngle(0.0);
        g_ViewTransform.SetScale(100000.0);
        g_ViewTransform.SetCentre(kLat, kLon);
        g_ViewTransform.SetScreenCentre(320, 240);
        g_ViewTransform.Update();
        ASSERT_TRUE(view.MakeOffscreenBufferForTest(640, 480));
        view.ComputeVisibleBounds();
    }
    void TearDown() override { m_transform.Put(); }

    // Track pixels in the column x from y1 to y2, one pixel either side.
    int InkBetween(int x, int y1, int y2)
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                n += view.GetMemoryDC().GetPixel(x + dx, y) == PickDayNightEntry(MapPalette, 21);
        return n;
    }

    CVelmoraView view;

private:
    SavedTransform m_transform;
};

TEST_F(BreadcrumbDrawing, AJumpOfMoreThanAboutAThousandMetresIsAGap)
{
    const struct {
        double jumpMetres;
        bool joined;
    } cases[] = {{900.0, true}, {1100.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jumpMetres);
        view.ClearBreadcrumbs();
        CDC& dc = view.GetMemoryDC();
        dc.FillSolidRect(0, 0, 640, 480, RGB(255, 255, 255));
        // South to north across the middle: 500 m, the jump, 500 m.
        const double start = -(500.0 + c.jumpMetres / 2.0);
        view.RecordBreadcrumb(FixAt(start, 0, 0.0), true);
        view.RecordBreadcrumb(FixAt(start + 500.0, 0, 0.0), true);
        view.RecordBreadcrumb(FixAt(start + 500.0 + c.jumpMetres, 0, 0.0), true);
        view.RecordBreadcrumb(FixAt(start + 1000.0 + c.jumpMetres, 0, 0.0), true);
        view.DrawBreadcrumbs(&dc);
        POINT a;
        POINT b;
        g_ViewTransform.LatLonToScreen(FixAt(start + 500.0, 0, 0.0), a.x, a.y);
        g_ViewTransform.LatLonToScreen(FixAt(start + 500.0 + c.jumpMetres, 0, 0.0), b.x, b.y);
        ASSERT_GT(a.y - b.y, 4);
        EXPECT_GT(InkBetween(a.x, a.y + 1, a.y + 4), 0) << "the first leg is drawn";
        EXPECT_EQ(InkBetween(a.x, b.y + 2, a.y - 2) > 0, c.joined);
    }
}

// Runs of the track on the map are drawn as one line each: pixel for pixel the segments drawn one
// by one, clipped to the visible box, with the gaps and the segments reaching off the map.
TEST_F(BreadcrumbDrawing, TheTrackIsDrawnPixelForPixelAsItsSegmentsOneByOne)
{
    view.ClearBreadcrumbs();
    // A spiral out past the map's edges (the visible box reaches 16 km about the middle at
    // 1:100,000), 300 points in six blocks, with two jumps of 1.5 km.
    for (int i = 0; i < 300; ++i) {
        const double r = 200.0 + i * 40.0 + (i >= 120 ? 1500.0 : 0.0) + (i >= 200 ? 1500.0 : 0.0);
        view.RecordBreadcrumb(FixAt(r * std::sin(i * 0.11), r * std::cos(i * 0.11), i % 360), true);
    }
    const LOCRECT box = view.GetVisibleBox();
    const auto blocks = view.GetBreadcrumbBlocks();
    ASSERT_GT(blocks.size(), 5u);
    CDC& dc = view.GetMemoryDC();
    auto picture = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                pixels.push_back(dc.GetPixel(x, y));
        return pixels;
    };
    dc.FillSolidRect(0, 0, 640, 480, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 21));
    CPen* old = dc.SelectObject(&pen);
    int outside = 0;
    for (const auto& block : blocks) {
        for (size_t i = block.size(); i-- > 1;) {
            const tagLOC2& p = block[i];
            const tagLOC2& q = block[i - 1];
            outside += !CVelmoraView::IsInsideBox(p, box);
            if (std::fabs(p.latitude - q.latitude) < 0.008999298684653503 &&
                std::fabs(p.longitude - q.longitude) < 0.008999298684653503)
                view.DrawClippedLine(&dc, p, q, box);
        }
    }
    dc.SelectObject(old);
    ASSERT_GT(outside, 10) << "the track leaves the map";
    const auto segments = picture();
    dc.FillSolidRect(0, 0, 640, 480, RGB(255, 255, 255));
    view.DrawBreadcrumbs(&dc);
    const auto runs = picture();
    int ink = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        ink += runs[i] == PickDayNightEntry(MapPalette, 21);
        ASSERT_EQ(runs[i], segments[i]) << "pixel " << i % 640 << "," << i / 640;
    }
    EXPECT_GT(ink, 1000);
}

// The draw thread copies the track while the user-interface thread records, switches blocks
// and clears it: nothing it reads is freed or shifted under it.
TEST_F(BreadcrumbDrawing, DrawingWhileTheTrackIsRebuiltReadsNothingFreed)
{
    std::atomic<bool> run{true};
    std::thread drawer([&] {
        while (run)
            view.DrawBreadcrumbs(&view.GetMemoryDC());
    });
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 300; ++i)
            view.RecordBreadcrumb(FixAt(i * 5.0, round * 5.0, 0.0), true);
        view.ClearBreadcrumbs();
    }
    run = false;
    drawer.join();
    EXPECT_EQ(PointCount(view), 0);
}

}  // namespace
