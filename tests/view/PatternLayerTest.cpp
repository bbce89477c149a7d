// The swath pattern on the map: which swath lines are drawn and how far, the outline in their
// place, the current swath across the box, widths the line cannot have, the highlighted swaths
// of QUICKTRACK_X, the line extended to the box, and a frame with the lines and labels saved and
// looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/Geodesy.h"
#include "guidance/ABLINE.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "guidance/SPatternQuicktrackX.h"
#include "platform/ui/WinUser.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/WaitFor.h"
#include "tests/view/CameraFixture.h"
#include "view/DayNight.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;

class PatternLayer : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_qtx = QtxSwathCount;
        ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
        map->m_swathLineSpy = [this](const tagLOC2& a, const tagLOC2& b, int kind) {
            drawn.push_back(Drawn{a, b, kind});
        };
    }
    void TearDown() override
    {
        map->m_swathLineSpy = nullptr;
        map->m_abFromPolygon = false;
        QtxSwathCount = m_qtx;
        CameraFixture::TearDown();
    }

    struct Drawn {
        tagLOC2 a;
        tagLOC2 b;
        int kind;
    };
    std::vector<Drawn> drawn;

    // The map at a scale about a point, north up.
    void LookAt(const tagLOC3& p, double scale)
    {
        ShowAircraftAt(p);
        map->SetMapScale(scale);
        map->UpdateCamera();
        map->ComputeVisibleBounds();
    }
    // The swath number of a drawn line of line 0, by its cross-track distance.
    int SwathOf(const tagLOC2& a) const
    {
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        const double w = pattern->GetABLine(0)->swathWidth;
        return static_cast<int>(std::lround(pattern->GetCrossTrack(0, 0, a) / w));
    }
    // Swath number to kind, for the swath lines drawn (not the current one, not the outline).
    std::map<int, int> SwathKinds() const
    {
        std::map<int, int> kinds;
        for (const auto& d : drawn)
            if (d.kind == 0 || d.kind == 1)
                kinds[SwathOf(d.a)] = d.kind;
        return kinds;
    }
    int Count(int kind) const
    {
        int n = 0;
        for (const auto& d : drawn)
            n += d.kind == kind;
        return n;
    }
    void DrawLine0()
    {
        drawn.clear();
        ASSERT_TRUE(map->RunLayerForTest([&] {
            map->TakePatternSnapshot();
            map->DrawSwathLines(&map->GetMemoryDC(), 0);
        }));
    }

private:
    int m_qtx = 3;
};

TEST_F(PatternLayer, TooManySwathsOrAFirstSwathTooFarOutGiveOnlyTheOutline)
{
    CaptureLine(PT_BACK_TO_BACK);
    const struct {
        double east;   // metres from the line
        double scale;
        bool outline;
    } cases[] = {
        {0.0, 2000.0, false},
        {0.0, 30000.0, true},          // about 250 swaths across the box
        {19000.0, 2000.0, false},      // first swath about 940, within the range (999)
        {23000.0, 2000.0, true},       // first swath about 1140
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.east << " m at 1:" << c.scale);
        LookAt(At(250.0, c.east), c.scale);
        DrawLine0();
        EXPECT_EQ(Count(-1) == 4, c.outline);
        EXPECT_EQ(Count(0) + Count(1) == 0, c.outline);
    }
}

TEST_F(PatternLayer, SwathsStopAtThePatternsRangePlusAFifthOfThoseAcrossTheBox)
{
    CaptureLine(PT_BACK_TO_BACK);
    LookAt(At(250.0, 0.0), 2000.0);
    DrawLine0();
    ASSERT_FALSE(map->GetPatternSnapshot().lines.empty());
    const auto& line = map->GetPatternSnapshot().lines[0];
    const double w = line.line.swathWidth;
    const int first = static_cast<int>(std::ceil(line.crossMin / w));
    const int last = static_cast<int>(std::floor(line.crossMax / w));
    const int spare = (last - first) / 5;
    const auto kinds = SwathKinds();
    ASSERT_FALSE(kinds.empty());
    int low = 0;
    int high = 0;
    g_Swathing.GetSwathRange(low, high);

    EXPECT_EQ(kinds.begin()->first, std::max(first - spare, low));
    EXPECT_EQ(kinds.rbegin()->first, std::min(last + spare, high));
    EXPECT_EQ(static_cast<int>(kinds.size()), kinds.rbegin()->first - kinds.begin()->first + 1) << "every swath between";
    EXPECT_EQ(kinds.at(0), 1) << "the A/B line's own swath";
}

TEST_F(PatternLayer, TheCurrentSwathSpansTheBoxWhileTheOthersEndAtTheShiftedPoints)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Swathing.SetManualSwathNumber(2);
    LookAt(At(250.0, 40.0), 2000.0);
    DrawLine0();
    const LOCRECT box = map->GetVisibleBox();
    const ABLINE& line = *g_Swathing.GetABLine(0);
    ASSERT_EQ(Count(2), 1);
    for (const auto& d : drawn) {
        if (d.kind == 2) {
            EXPECT_EQ(SwathOf(d.a), 2);
            EXPECT_NEAR(std::min(d.a.latitude, d.b.latitude), box.south, 1e-12);
            EXPECT_NEAR(std::max(d.a.latitude, d.b.latitude), box.north, 1e-12);
        } else {
            EXPECT_NEAR(d.a.latitude, line.A.latitude, 1e-9);
            EXPECT_NEAR(d.b.latitude, line.B.latitude, 1e-9);
        }
    }
}

TEST_F(PatternLayer, AStoredWidthOfAThousandMetresOrBelowZeroIsDrawnWithTheCurrentWidth)
{
    const struct {
        double stored;
        double drawn;
    } cases[] = {{1000.0, kWidth}, {-5.0, kWidth}, {999.0, 999.0}, {30.0, 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CaptureLine(PT_BACK_TO_BACK);
        LookAt(At(250.0, 0.0), 2000.0);
        g_Swathing.GetABLine(0)->swathWidth = c.stored;
        map->m_abFromPolygon = true;  // drawn wherever the look-ahead point lies
        drawn.clear();
        ASSERT_TRUE(map->RunLayerForTest([&] { map->DrawPatternLines(&map->GetMemoryDC()); }));
        std::vector<double> easts;
        for (const auto& d : drawn)
            if (d.kind == 0 || d.kind == 1)
                easts.push_back((d.a.longitude - kLon) * std::cos(kLat * kDegToRad) / kDegreesPerMetre);
        ASSERT_GE(easts.size(), 1u);
        if (easts.size() > 1)
            EXPECT_NEAR(easts[1] - easts[0], c.drawn, 1e-6);
        EXPECT_EQ(g_Swathing.GetABLine(0)->swathWidth, c.stored) << "the stored width is left as it is";
    }
}

TEST_F(PatternLayer, QuicktrackXHighlightsEveryMultipleOfItsInterval)
{
    const struct {
        int interval;
        int step;  // highlighted swaths are the multiples of this
    } cases[] = {{3, 3}, {4, 4}, {0, 1}, {-2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        CaptureLine(PT_QUICKTRACK_X);
        QtxSwathCount = c.interval;
        LookAt(At(250.0, 0.0), 2000.0);
        DrawLine0();
        const auto kinds = SwathKinds();
        ASSERT_GT(kinds.size(), 6u);
        for (const auto& [n, kind] : kinds)
            EXPECT_EQ(kind, n % c.step == 0 ? 1 : 0) << n;
    }
}

TEST_F(PatternLayer, TheMultiFieldPatternDrawsOnlyTheCurrentFieldsLine)
{
    // Three fields, their lines 400 m apart, all due north.
    g_Swathing.SetTypeAndDirection(PT_MULTI_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    for (double east : {0.0, 400.0, 800.0}) {
        PressAB(At(0.0, east));
        PressAB(At(500.0, east));
    }
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 3);
    const int kept = CurrentField;
    LookAt(At(250.0, 400.0), 20000.0);
    map->m_abFromPolygon = true;
    for (int field : {0, 1, 2}) {
        SCOPED_TRACE(field);
        CurrentField = field;
        drawn.clear();
        ASSERT_TRUE(map->RunLayerForTest([&] { map->DrawPatternLines(&map->GetMemoryDC()); }));
        ASSERT_FALSE(drawn.empty());
        // The one A/B line's own swath drawn is the current field's line.
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        ASSERT_EQ(Count(1), 1);
        for (const auto& d : drawn)
            if (d.kind == 1)
                EXPECT_NEAR(pattern->GetCrossTrack(field, 0, d.a), 0.0, 1e-3);
    }
    CurrentField = kept;
}

TEST(PatternExtend, LinesAreExtendedToTheEdgesTheyCross)
{
    const LOCRECT box{-119.2, 46.3, -119.0, 46.1};
    const struct {
        const char* what;
        tagLOC2 a, b;
        tagLOC2 wantA, wantB;
    } cases[] = {
        {"east-west, given east first", {46.2, -119.05}, {46.2, -119.15}, {46.2, -119.2}, {46.2, -119.0}},
        {"north-south, given north first", {46.25, -119.1}, {46.15, -119.1}, {46.1, -119.1}, {46.3, -119.1}},
        {"sloping east-west", {46.2, -119.1}, {46.21, -119.0}, {46.19, -119.2}, {46.21, -119.0}},
        {"two points of equal latitude", {46.2, -119.1}, {46.2, -119.05}, {46.2, -119.2}, {46.2, -119.0}},
        {"two points of equal longitude", {46.15, -119.1}, {46.2, -119.1}, {46.1, -119.1}, {46.3, -119.1}},
        {"one point twice", {46.2, -119.1}, {46.2, -119.1}, {46.2, -119.1}, {46.2, -119.1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tagLOC2 a = c.a;
        tagLOC2 b = c.b;
        CVelmoraView::ExtendLineToBox(a, b, box);
        EXPECT_NEAR(a.latitude, c.wantA.latitude, 1e-9);
        EXPECT_NEAR(a.longitude, c.wantA.longitude, 1e-9);
        EXPECT_NEAR(b.latitude, c.wantB.latitude, 1e-9);
        EXPECT_NEAR(b.longitude, c.wantB.longitude, 1e-9);
    }
}

}  // namespace

namespace {

// A whole frame by the draw thread: the swath lines with the current swath, the A/B line with
// its labels, and the breadcrumb track of a turn onto the line.
class PatternFrames : public CameraFixture {
protected:
    bool RunsDrawThread() const override { return true; }
    void TearDown() override
    {
        if (map && map->IsDrawThreadRunning())
            map->StopDrawThread();
        CameraFixture::TearDown();
    }
    bool NextFrame() { return NextShownFrame(); }
};

TEST_F(PatternFrames, SwathLinesTheCurrentSwathABLabelsAndTheBreadcrumbs)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Swathing.SetManualSwathNumber(3);
    ShowAircraftAt(At(120.0, 60.0));
    map->SetScale(2500.0);
    map->m_abFromPolygon = true;  // the swath lines whatever the look-ahead point
    // The track west of the line: north at 80 m west, a turn, south again at 40 m west.
    map->ClearBreadcrumbs();
    auto crumb = [&](const tagLOC3& p, double heading) {
        SPosGps fix;
        fix.latitude = p.latitude;
        fix.longitude = p.longitude;
        fix.heading = static_cast<float>(heading);
        map->RecordBreadcrumb(fix, true);
    };
    for (int i = 0; i <= 10; ++i)
        crumb(At(100.0 + i * 10.0, -80.0), 0.0);
    for (int i = 1; i < 20; ++i) {
        const double a = i * M_PI / 20.0;
        crumb(At(200.0 + 20.0 * std::sin(a), -60.0 - 20.0 * std::cos(a)), i * 9.0);
    }
    for (int i = 0; i <= 10; ++i)
        crumb(At(200.0 - i * 10.0, -40.0), 180.0);
    ASSERT_TRUE(NextFrame());
    ASSERT_TRUE(NextFrame());
    map->m_abFromPolygon = false;
    SavedWindow shot(map->m_hWnd, "pattern_swath_lines");
    ASSERT_TRUE(shot.ok());
    const RECT mapRect = map->GetMapRect();
    EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 40)), 200) << "swath lines";
    EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 41)), 100) << "the current swath";
    EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 42)), 100) << "the A/B line";
    EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 38)), 10) << "the labels";
    // The current swath has the track's colour: the track is counted where only it lies.
    const POINT corners[2] = {Screen(At(230.0, -90.0)), Screen(At(90.0, -30.0))};
    const RECT track{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                     std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    EXPECT_GT(shot.Count(track, PickDayNightEntry(MapPalette, 21)), 100) << "the breadcrumbs";
}

}  // namespace
