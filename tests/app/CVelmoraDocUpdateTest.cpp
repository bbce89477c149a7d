// The document's per-fix update: the painted coverage, the spray switch, the route and the flow
// and gate change records, driven fix by fix as the map view's timer drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CWaypoints.h"
#include "guidance/SSprayBoom.h"
#include "logging/SLogging.h"
#include "tests/guidance/SwathingFixture.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

double HeadingDifferenceForTest(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The GPS device with a fix the test gives it, speed and heading included.
class GivenFixGps : public SGpsSimulate {
public:
    using SGpsSimulate::SGpsSimulate;
    using SGps::Publish;
};

class DocUpdateTest : public SwathingFixture {
protected:
    static constexpr double kBoomHalf = 10.0;  // a 20 m boom, all on

    InjectedTick tick;
    std::unique_ptr<GivenFixGps> fixGps;
    double north = 0.0;

    void SetUp() override
    {
        SwathingFixture::SetUp();
        fixGps = std::make_unique<GivenFixGps>(gpsDrive.get());
        fixGps->SetFixValid(true);
        theApp.g_pGps = fixGps.get();
        SSprayBoom boom;
        boom.SetSegmentCount(1);
        *boom.GetSegment(0) = SSprayBoomSegment(-kBoomHalf, kBoomHalf, true);
        g_FlowControl.SetBoomSnapshot(boom);
        g_FlowControl.CtrlType = FCT_OFF;
        g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
        g_Logging.SetLoggingOn(false);
        g_Marks.ClearList();
        doc.ResetCoverage();
    }

    void TearDown() override
    {
        g_Logging.SetLoggingOn(true);
        g_FlowControl.SetBoomSnapshot(SSprayBoom());
        g_Marks.ClearList();
        theApp.g_pGps = nullptr;
        fixGps.reset();
        SwathingFixture::TearDown();
    }

    static SPosGps FixAt(double northMetres, double eastMetres, double heading, double speed)
    {
        SPosGps fix;
        static_cast<tagLOC3&>(fix) = At(northMetres, eastMetres);
        fix.heading = static_cast<float>(heading);
        fix.speed = static_cast<float>(speed);
        fix.gpsTime = 1e9;
        return fix;
    }

    // One fix of the view's timer, ms after the last one, step metres further north.
    bool Fix(uint32_t ms, double step, double heading = 0.0, double speed = 50.0)
    {
        tick.Advance(ms);
        north += step;
        SPosGps fix = FixAt(north, 0.0, heading, speed);
        fix.receiptTime = SGps::GetTickSeconds();
        fix.gpsTime = 1e9 + tick.Get() / 1000.0;
        view.SetCurrentFix(fix);
        fixGps->Publish(fix);
        return doc.UpdateOnFix();
    }

    const CVelmoraDoc::CoverageStrip& Strip(int i) const { return *doc.GetCoverageStrip(i); }
    const CVelmoraDoc::CoverageStrip& Current() const { return Strip(doc.GetCurrentStripIndex()); }

    void SprayOn() { doc.SetSprayState(true); }

    static bool SamePair(const tagLOC2 (&a)[2], const tagLOC2 (&b)[2])
    {
        return a[0].latitude == b[0].latitude && a[0].longitude == b[0].longitude &&
               a[1].latitude == b[1].latitude && a[1].longitude == b[1].longitude;
    }
};

// The edge pair lies across the track, the boom's width apart.
TEST_F(DocUpdateTest, EdgePairsLieAcrossTheTrackAtTheBoomsWidth)
{
    for (double heading : {0.0, 90.0, 225.0}) {
        SCOPED_TRACE(heading);
        doc.ResetCoverage();
        doc.SetSprayState(true);
        Fix(500, 25.0, heading);
        const CVelmoraDoc::CoverageStrip& strip = Current();
        ASSERT_GE(strip.pairCount, 1);
        const auto& pair = strip.pairs[strip.pairCount - 1];
        EXPECT_NEAR(LocDistance(pair[0], pair[1]), 2 * kBoomHalf, 0.1);
        const double across = LocBearing(pair[0], pair[1]);
        EXPECT_NEAR(HeadingDifferenceForTest(across, heading + 90.0), 0.0, 0.5);
        doc.SetSprayState(false);
    }
}

// Fix sequences and what they leave in the coverage store.
TEST_F(DocUpdateTest, GapsJumpsAndSwitchingStartUnbridgedStrips)
{
    struct Case {
        const char* name;
        uint32_t gapMs;      // before the last fix
        double lastStep;     // metres
        int newStrips;       // strips opened by the last fix
        bool areaAdded;      // by the last fix
    };
    const Case cases[] = {
        {"500 ms, 25 m", 500, 25.0, 0, true},
        {"3 s gap", 3000, 25.0, 0, true},
        {"3.5 s gap", 3500, 25.0, 1, true},
        {"499 m jump", 500, 499.0, 0, true},
        {"501 m jump", 500, 501.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ResetCoverage();
        north = 0.0;
        doc.m_fieldArea = 0.0;
        doc.SetSprayState(true);
        for (int i = 0; i < 4; ++i)
            Fix(500, 25.0);
        const int stripsBefore = doc.GetCurrentStripIndex();
        const double areaBefore = doc.m_fieldArea;
        const CVelmoraDoc::CoverageStrip& old = Current();
        ASSERT_GE(old.pairCount, 1);
        tagLOC2 oldLast[2] = {old.pairs[old.pairCount - 1][0], old.pairs[old.pairCount - 1][1]};
        Fix(c.gapMs, c.lastStep);
        EXPECT_EQ(doc.GetCurrentStripIndex() - stripsBefore, c.newStrips);
        EXPECT_EQ(doc.m_fieldArea > areaBefore, c.areaAdded);
        if (c.areaAdded) {
            EXPECT_NEAR(doc.m_fieldArea - areaBefore, 2 * kBoomHalf * c.lastStep * 0.0001, 1e-3);
        }
        if (c.newStrips == 1) {
            EXPECT_TRUE(Strip(stripsBefore).closed);
            EXPECT_EQ(view.m_renderedStrips, 0);
            const CVelmoraDoc::CoverageStrip& fresh = Current();
            ASSERT_GE(fresh.pairCount, 1);
            EXPECT_FALSE(SamePair(fresh.pairs[0], oldLast)) << "the new strip is not joined to the old one";
            const tagLOC2 here{FixAt(north, 0.0, 0.0, 0.0).latitude, FixAt(north, 0.0, 0.0, 0.0).longitude};
            EXPECT_LT(LocDistance(fresh.pairs[0][0], here), kBoomHalf + 0.1);
        }
    }
}

// Off in flight and on again later: one more pair after the switch-off, then a new strip at
// the switch-on that is not joined to the old one and adds no area.
TEST_F(DocUpdateTest, SprayOffAndOnAgainStartsAnUnbridgedStrip)
{
    doc.SetSprayState(true);
    for (int i = 0; i < 4; ++i)
        Fix(500, 25.0);
    const double areaOn = doc.m_fieldArea;
    doc.SetSprayState(false);
    const int pairs = Current().pairCount;
    EXPECT_NEAR(doc.m_fieldArea - areaOn, 0.0, 1e-9) << "the switch-off repaints where it stands";
    Fix(500, 25.0);
    EXPECT_EQ(Current().pairCount, pairs) << "nothing more while off";
    const double areaOff = doc.m_fieldArea;
    const CVelmoraDoc::CoverageStrip& old = Current();
    ASSERT_GE(old.pairCount, 1);
    const tagLOC2 oldLast[2] = {old.pairs[old.pairCount - 1][0], old.pairs[old.pairCount - 1][1]};
    const int strip = doc.GetCurrentStripIndex();

    Fix(500, 25.0);
    doc.SetSprayState(true);
    EXPECT_EQ(doc.GetCurrentStripIndex(), strip + 1);
    EXPECT_TRUE(Strip(strip).closed);
    EXPECT_EQ(doc.m_fieldArea, areaOff);
    ASSERT_EQ(Current().pairCount, 1);
    EXPECT_FALSE(SamePair(Current().pairs[0], oldLast));
    Fix(500, 25.0);
    EXPECT_NEAR(doc.m_fieldArea - areaOff, 2 * kBoomHalf * 25.0 * 0.0001, 1e-3);
}

// A new flight and the framework's clearing leave one empty strip and the spray off; with the
// A/B lines kept, the field's totals stay but the coverage still goes.
TEST_F(DocUpdateTest, ResetAndDeleteContentsClearTheCoverage)
{
    struct Case {
        const char* name;
        bool keepABLines;
        bool viaReset;
        bool totalsKept;
    };
    const Case cases[] = {
        {"delete contents", false, false, false},
        {"delete contents, lines kept", true, false, true},
        {"reset state", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ResetCoverage();
        doc.SetSprayState(true);
        for (int i = 0; i < 3; ++i)
            Fix(500, 25.0);
        doc.SetSprayState(false);
        Fix(500, 25.0);
        doc.SetSprayState(true);
        Fix(500, 25.0);
        ASSERT_GE(doc.GetCoverageStripCount(), 2);
        const double area = doc.m_fieldArea;
        ASSERT_GT(area, 0.0);

        doc.m_keepABLines = c.keepABLines;
        if (c.viaReset)
            doc.ResetState();
        else
            doc.DeleteContents();
        doc.m_keepABLines = false;
        EXPECT_EQ(doc.GetCoverageStripCount(), 1);
        EXPECT_EQ(doc.GetCurrentStripIndex(), 0);
        EXPECT_EQ(Current().pairCount, 0);
        EXPECT_FALSE(doc.GetSprayOn());
        EXPECT_EQ(doc.m_fieldArea, c.totalsKept ? area : 0.0);
        // Painting starts again in the empty store.
        doc.SetSprayState(true);
        Fix(500, 25.0);
        EXPECT_EQ(doc.GetCurrentStripIndex(), 0);
        EXPECT_GE(Current().pairCount, 1);
        doc.SetSprayState(false);
    }
}

// Clearing the coverage in flight (the keypad's SWATH key) turns the spray off but keeps what the
// last fix saw and when the last pair went down: the next fix paints one more pair where the
// spraying ended, as after a switch-off, unless it comes sooner than the painting's pace allows.
// A new flight forgets both.
TEST_F(DocUpdateTest, AClearInFlightEndsTheSprayingWithOneMorePairAtThePaintingsPace)
{
    const struct {
        const char* name;
        bool newFlight;
        uint32_t gaps[2];  // ms before each of the two fixes after the clear
        int pairs[2];      // painted after each
    } cases[] = {
        {"coverage cleared", false, {500, 500}, {1, 1}},
        {"coverage cleared, the next fix too soon", false, {100, 500}, {0, 0}},
        {"new flight", true, {500, 500}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ResetCoverage();
        doc.SetSprayState(true);
        for (int i = 0; i < 3; ++i)
            Fix(500, 25.0);
        if (c.newFlight) {
            doc.ResetState();
        } else {
            doc.DeleteContents();
            view.SetDrawState(DRAW_FREE);
        }
        ASSERT_FALSE(doc.GetSprayOn());
        for (int i = 0; i < 2; ++i) {
            Fix(c.gaps[i], 25.0);
            EXPECT_EQ(Current().pairCount, c.pairs[i]) << "fix " << i;
        }
        EXPECT_EQ(doc.GetCurrentStripIndex(), 0);
        EXPECT_EQ(doc.m_fieldArea, 0.0) << "the lone pair adds no area";
    }
}

// Straight flight replaces the last pair; a turn of 2 degrees or more, or 2 s, adds one.
TEST_F(DocUpdateTest, PairsMergeOnlyBelowTwoDegreesOfTurn)
{
    struct Case {
        double heading1;
        double heading2;
        bool merged;
    };
    const Case cases[] = {
        {0.0, 0.0, true},   {0.0, 1.9, true},    {0.0, 2.0, false},
        {10.0, 8.1, true},  {359.5, 1.0, true},  {359.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading1 << " then " << c.heading2);
        doc.ResetCoverage();
        view.SetCurrentFix(SPosGps());
        SprayOn();
        Fix(500, 25.0, c.heading1);
        Fix(500, 25.0, c.heading1);
        ASSERT_EQ(Current().pairCount, 2);
        Fix(500, 25.0, c.heading2);
        EXPECT_EQ(Current().pairCount, c.merged ? 2 : 3);
        doc.SetSprayState(false);
    }
    // Straight on for longer than the merge timer: a new pair every 2 s at least.
    doc.ResetCoverage();
    view.SetCurrentFix(SPosGps());
    SprayOn();
    std::vector<int> counts;
    for (int i = 0; i < 10; ++i) {
        Fix(500, 25.0);
        counts.push_back(Current().pairCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
}

// Painting is throttled to a pair per 490 ms; a strip holds 49 pairs and carries its bounds.
TEST_F(DocUpdateTest, ThrottleAndFullStrips)
{
    SprayOn();
    Fix(500, 25.0);
    Fix(100, 5.0, 10.0);
    EXPECT_EQ(Current().pairCount, 1) << "100 ms later nothing is painted";
    for (int i = 0; i < 60; ++i)
        Fix(500, 25.0, i % 2 ? 10.0 : 0.0);  // zigzag: nothing merges
    EXPECT_EQ(doc.GetCurrentStripIndex(), 1);
    const CVelmoraDoc::CoverageStrip& first = Strip(0);
    EXPECT_TRUE(first.closed);
    EXPECT_EQ(first.pairCount, CVelmoraDoc::CoverageStrip::kMaxPairs);
    EXPECT_LT(first.bounds.south, first.bounds.north);
    EXPECT_LT(first.bounds.west, first.bounds.east);
    // The full strip's last pair opens the next one.
    ASSERT_GE(doc.GetCoverageStripCount(), 2);
    ASSERT_GE(first.pairCount, 1);
    EXPECT_TRUE(SamePair(Strip(1).pairs[0], first.pairs[first.pairCount - 1]));
}

// A store that cannot grow stops painting and says so, at most every 10 s.
TEST_F(DocUpdateTest, AFullStoreStopsPaintingWithANoticeEveryTenSeconds)
{
    ASSERT_TRUE(plat::testing::StartUi());
    doc.SetCoverageLimit(3);
    TimedMessageSpy spy("coverage_full");
    doc.SetSprayState(true);
    std::vector<int> strips;
    for (int i = 0; i < 7; ++i) {
        Fix(3500, 25.0);  // each gap starts a new strip
        strips.push_back(doc.GetCurrentStripIndex());
    }
    EXPECT_EQ(strips, (std::vector<int>{0, 1, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(doc.IsCoverageFull());
    EXPECT_TRUE(Current().closed);
    EXPECT_EQ(Current().pairCount, 2) << "the pair it opened with and the one painted there, no more";
    ASSERT_EQ(spy.shown().size(), 2u) << "at the 4th fix and 10.5 s later";
    EXPECT_EQ(spy.shown()[0].text, Prompt(30428));
    EXPECT_EQ(spy.shown()[0].ms, 2000u);
    EXPECT_EQ(doc.PaintCoverage(false), CVelmoraDoc::kCoverageFull);

    // Straight on, fix after fix: a merge would take the last strip's pairs away one by one
    // with nothing painted in their place.
    for (int i = 0; i < 6; ++i)
        Fix(500, 25.0);
    EXPECT_EQ(Current().pairCount, 2);
}

// A flight log replayed into the map paints its pairs but adds no area and merges nothing.
TEST_F(DocUpdateTest, ReplayPaintsWithoutAreaOrMerging)
{
    doc.SetSprayState(true);
    Fix(500, 25.0);
    Fix(500, 25.0);
    doc.SetSprayState(false);  // the replay paints by itself
    doc.m_fieldArea = 0.0;
    doc.m_totalAreaSprayed = 0.0;
    const int strip = doc.GetCurrentStripIndex();
    for (int i = 0; i < 5; ++i) {
        Fix(500, 25.0);  // straight on: live painting would merge these
        EXPECT_EQ(doc.PaintCoverage(true), 0);
    }
    // After the switch-off the replay starts a strip of its own, a pair for every call.
    EXPECT_EQ(doc.GetCurrentStripIndex(), strip + 1);
    EXPECT_EQ(Current().pairCount, 5);
    EXPECT_EQ(doc.m_fieldArea, 0.0);
    EXPECT_EQ(doc.m_totalAreaSprayed, 0.0);
}

// Whether product flows: the pilot's switch, unless the controller reports no flow.
TEST_F(DocUpdateTest, SprayIsOnByTheSwitchAndTheControllersFlow)
{
    struct Case {
        int type;
        int kind;
        double flow;
        bool switchOn;
        bool sprayOn;
    };
    const Case cases[] = {
        {FCT_OFF, FCK_RIVULON, 0.0, true, true},
        {FCT_MONITOR_ONLY, FCK_RIVULON, 0.0, true, true},
        {FCT_VARIABLE_RATE, FCK_RIVULON, 0.0, true, false},
        {FCT_VARIABLE_RATE, FCK_RIVULON, 12.0, true, true},
        {FCT_VARIABLE_RATE, FCK_RIVULON, 12.0, false, false},
        {FCT_VARIABLE_RATE, FCK_SLUICOR, 0.0, true, true},
        {FCT_VARIABLE_RATE, FCK_PWX2, 0.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.kind << " " << c.flow << " " << c.switchOn);
        g_FlowControl.CtrlType = c.type;
        g_FlowControl.m_ctrlKind = c.kind;
        g_FlowControl.m_actualFlow = c.flow;
        doc.SetSprayState(c.switchOn);
        EXPECT_EQ(doc.IsSprayOn(), c.sprayOn);
    }
    g_FlowControl.CtrlType = FCT_OFF;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    g_FlowControl.m_actualFlow = 0.0;
}

// Ground speed 0: nothing painted, the distance ahead still worked out, no time ahead.
TEST_F(DocUpdateTest, StandingStillPaintsNothingButMeasuresAhead)
{
    auto polygon = std::make_unique<SPolygon>();
    polygon->SetId(1);
    polygon->SetType(POLY_INCLUSION);
    PolygonCorner* corners = polygon->AllocCorners(4);
    const tagLOC3 square[4] = {At(1000, -500), At(1000, 500), At(2000, 500), At(2000, -500)};
    for (int i = 0; i < 4; ++i) {
        corners[i].latitude = square[i].latitude;
        corners[i].longitude = square[i].longitude;
    }
    polygon->SetCornerCount(4);
    polygon->SetInUse(true);
    polygon->UpdateGeometry();
    doc.GetJob()->AddPolygon(std::move(polygon));

    doc.SetSprayState(true);
    Fix(500, 0.0, 0.0, 0.0);
    EXPECT_EQ(Current().pairCount, 0);
    EXPECT_NEAR(doc.GetDistanceAhead(), 1000.0, 5.0);
    EXPECT_EQ(doc.GetTimeAhead(), -1.0);
    Fix(500, 0.0, 0.0, 50.0);
    EXPECT_NEAR(doc.GetTimeAhead(), doc.GetDistanceAhead() / 50.0, 1e-6);
    Fix(500, 0.0, 180.0, 50.0);
    EXPECT_EQ(doc.GetDistanceAhead(), -1.0) << "nothing behind counts";
    doc.GetJob()->Reset();
}

// No usable fix: nothing changes.
TEST_F(DocUpdateTest, AnUnusableFixChangesNothing)
{
    doc.SetSprayState(true);
    Fix(500, 25.0);
    const tagLOC3 last = doc.GetLastFixPosition();
    tick.Advance(500);
    SPosGps bad;
    bad.speed = 50.0f;
    view.SetCurrentFix(bad);
    EXPECT_FALSE(doc.UpdateOnFix());
    EXPECT_EQ(doc.GetLastFixPosition().latitude, last.latitude);
    EXPECT_EQ(Current().pairCount, 1);
}

// Spray time runs while the spray is on and adds up across spray-on periods.
TEST_F(DocUpdateTest, SprayTimeAddsUpAcrossPeriods)
{
    doc.ClearFieldTotals();
    doc.SetSprayState(true);
    Fix(1500, 25.0);
    EXPECT_FLOAT_EQ(doc.m_sprayTime, 1.5f);
    doc.SetSprayState(false);
    Fix(4000, 25.0);
    EXPECT_FLOAT_EQ(doc.m_sprayTime, 1.5f);
    doc.SetSprayState(true);
    Fix(2000, 25.0);
    EXPECT_FLOAT_EQ(doc.m_sprayTime, 3.5f);
}

// Mark 0 when the spray goes off at working speed; below 10 m/s only the log is flushed.
TEST_F(DocUpdateTest, MarkZeroOnlyAtWorkingSpeed)
{
    struct Case {
        double speed;
        int mark0;
        bool startupComplete;
        int marks;
    };
    const Case cases[] = {{9.9, 1, true, 0}, {10.0, 1, true, 1}, {30.0, 1, true, 1}, {30.0, 0, true, 0},
                          {30.0, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, Mark0 " << c.mark0);
        g_Marks.ClearList();
        doc.m_mark0 = c.mark0;
        view.m_startupComplete = c.startupComplete;
        doc.SetSprayState(true);
        Fix(500, 25.0, 0.0, c.speed);
        doc.SetSprayState(false);
        ASSERT_EQ(g_Marks.GetCount(), c.marks);
        if (c.marks) {
            EXPECT_EQ(g_Marks.GetEntry(0)->number, 0);
            EXPECT_NEAR(g_Marks.GetEntry(0)->position.latitude, At(north, 0.0).latitude, 1e-9);
        }
    }
}

// The boom follows the switch, and an unchanged switch does nothing.
TEST_F(DocUpdateTest, SwitchChangesOnlyOnAChange)
{
    doc.SetSprayState(true);
    EXPECT_EQ(g_FlowControl.m_boomOn, 1);
    Fix(500, 25.0);
    const int pairs = Current().pairCount;
    tick.Advance(100);
    doc.SetSprayState(true);  // no change: no extra update
    EXPECT_EQ(Current().pairCount, pairs);
    doc.SetSprayState(false);
    EXPECT_EQ(g_FlowControl.m_boomOn, 0);
    EXPECT_EQ(Current().pairCount, pairs + 1) << "the switch-off paints its pair at once";
}

// The remote switch from another thread while the view's timer paints: the store stays whole.
TEST_F(DocUpdateTest, RemoteSwitchOnAnotherThreadKeepsTheStoreWhole)
{
    std::atomic<bool> stop{false};
    std::thread remote([&] {
        bool on = true;
        while (!stop) {
            doc.SetSprayState(on);
            on = !on;
        }
    });
    for (int i = 0; i < 400; ++i)
        Fix(500, 25.0, (i % 7) * 3.0);
    stop = true;
    remote.join();
    for (int i = 0; i <= doc.GetCurrentStripIndex(); ++i) {
        EXPECT_LE(Strip(i).pairCount, CVelmoraDoc::CoverageStrip::kMaxPairs);
        EXPECT_EQ(Strip(i).closed != 0, i < doc.GetCurrentStripIndex());
    }
}

// The ROUTE and WPT keys: the next route or waypoint becomes the target, round again with wrap.
TEST_F(DocUpdateTest, RouteAndWaypointKeysStepThroughTheRoutes)
{
    g_Waypoints.FreeAllRoutes();
    g_Waypoints.SetWaypoint(2, 3, At(1000.0, 0.0), "R2W3");
    g_Waypoints.SetWaypoint(2, 5, At(2000.0, 0.0), "R2W5");
    g_Waypoints.SetWaypoint(4, 1, At(3000.0, 0.0), "R4W1");
    doc.m_currentRoute = 1;
    doc.m_currentWpt = 1;
    struct Step {
        bool route;  // else the waypoint key
        bool wrap;
        bool result;
        int routeAfter;
        int wptAfter;
        const char* target;
    };
    const Step steps[] = {
        {true, false, true, 2, 3, "R2W3"},  {false, false, true, 2, 5, "R2W5"}, {false, false, false, 2, 5, "R2W5"},
        {false, true, true, 2, 3, "R2W3"},  {true, false, true, 4, 1, "R4W1"},  {true, false, false, 4, 1, "R4W1"},
        {true, true, true, 2, 3, "R2W3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.route ? "ROUTE" : "WPT") << (s.wrap ? " wrap" : ""));
        EXPECT_EQ(s.route ? doc.SelectRoute(s.wrap) : doc.SelectWaypoint(s.wrap), s.result);
        EXPECT_EQ(doc.m_currentRoute, s.routeAfter);
        EXPECT_EQ(doc.m_currentWpt, s.wptAfter);
        EXPECT_EQ(doc.GetTargetName(), s.target);
        EXPECT_EQ(doc.GetNavMode(), NAV_ROUTE);
    }
    g_Waypoints.FreeAllRoutes();
}

// A route: the next waypoint at the waypoint radius, and after the last one back to 1.
TEST_F(DocUpdateTest, RouteAdvancesWithinTheWaypointRadius)
{
    struct Case {
        double distance;  // metres north of the fix
        int firstWpt;
        int expectWpt;
        const char* notice;  // nullptr: none
        double radius = 402.336;  // "Wpt Radius"
    };
    const Case cases[] = {
        {402.0, 1, 2, nullptr},
        {403.0, 1, 1, nullptr},
        {100.0, 99, 1, "30934"},
        {100.0, 2, 1, "30934"},
        // The radius the settings give is the one the arrival check uses.
        {200.0, 1, 1, nullptr, 150.0},
        {140.0, 1, 2, nullptr, 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m to waypoint " << c.firstWpt << ", radius " << c.radius);
        doc.m_wptRadius = c.radius;
        g_Waypoints.FreeAllRoutes();
        north = 0.0;
        const tagLOC3 p = At(c.distance, 0.0);
        g_Waypoints.SetWaypoint(1, c.firstWpt, p, "W1");
        if (c.firstWpt == 1)
            g_Waypoints.SetWaypoint(1, 2, At(5000.0, 0.0), "W2");
        doc.m_currentRoute = 1;
        doc.m_currentWpt = c.firstWpt;
        view.ShowStatusMessage("", 0);
        ASSERT_TRUE(doc.SetTargetWaypoint(c.firstWpt));
        ASSERT_EQ(doc.GetNavMode(), NAV_ROUTE);
        Fix(500, 0.0);
        EXPECT_EQ(doc.m_currentWpt, c.expectWpt);
        EXPECT_NEAR(doc.GetDistanceToTarget(), c.distance, 1.0);
        if (c.notice) {
            EXPECT_EQ(view.GetStatusMessage(), Prompt(static_cast<uint16_t>(std::stoi(c.notice))));
        }
    }
    g_Waypoints.FreeAllRoutes();
}

}  // namespace

namespace {

// The change records go into a real log file in the data folder; the test reads its frames.
class ChangeRecordTest : public DocUpdateTest {
protected:
    static constexpr uint8_t kTargetRate = 32;
    static constexpr uint8_t kGateState = 37;

    void SetUp() override
    {
        DocUpdateTest::SetUp();
        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
        doc.m_loggingSpeed = 0.0;
        g_Logging.m_lastTargetRate1 = 0.0;
        g_Logging.m_lastActualRate1 = -1.0;
        g_Logging.m_lastGateValue = 0;
        g_FlowControl.CtrlType = FCT_VARIABLE_RATE;
        ASSERT_EQ(g_Logging.m_LogOut.OpenFile("changes", false), 0);
    }

    void TearDown() override
    {
        g_Logging.m_LogOut.CloseFile();
        g_FlowControl.m_desiredRate = 0.0;
        g_FlowControl.SetGateStatus(GateStatus());
        g_FlowControl.CtrlType = FCT_OFF;
        DocUpdateTest::TearDown();
    }

    // How many frames of a record type the log holds.
    int Records(uint8_t type) const
    {
        g_Logging.m_LogOut.FlushFile();
        const std::string bytes = TempDrive::Read(drive.OnC("Corvane/Data/changes.log"));
        int n = 0;
        for (size_t i = 0; i + 2 < bytes.size();) {
            const auto length = static_cast<uint8_t>(bytes[i + 1]);
            if (static_cast<uint8_t>(bytes[i]) != 0xA5 || length < 5)
                return -1;
            n += static_cast<uint8_t>(bytes[i + 2]) == type;
            i += length;
        }
        return n;
    }
};

// A rate record when the target moved by more than 0.85 % of the new value.
TEST_F(ChangeRecordTest, TargetRateRecordsPastTheThreshold)
{
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    struct Case {
        double next;
        int records;
    };
    const Case cases[] = {{100.8, 0}, {100.9, 1}, {99.2, 0}, {99.1, 1}, {0.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        g_FlowControl.m_desiredRate = 100.0;
        doc.LogFlowChanges();
        const int before = Records(kTargetRate);
        g_FlowControl.m_desiredRate = c.next;
        EXPECT_EQ(doc.LogFlowChanges(), c.records > 0);
        EXPECT_EQ(Records(kTargetRate) - before, c.records);
    }
}

// The per-fix update hands the fix to the flight log: true when a position record went in,
// once per logging interval.
TEST_F(ChangeRecordTest, UpdateTellsWhenThePositionWasLogged)
{
    g_Logging.SetInterval(1.0);
    g_Logging.m_lastFixTime = 0.0;
    std::vector<bool> logged;
    for (int i = 0; i < 6; ++i)
        logged.push_back(Fix(500, 25.0));
    EXPECT_EQ(logged, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(Records(1), 3);
    g_Logging.SetLoggingOn(false);
    EXPECT_FALSE(Fix(1000, 25.0)) << "nothing while logging is off";
}

// A gate record when the gate moved by 3 or more from the last one logged.
TEST_F(ChangeRecordTest, GateRecordsFromAStepOfThree)
{
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    struct Case {
        int next;
        int records;
    };
    const Case cases[] = {{12, 0}, {13, 1}, {8, 0}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        GateStatus gate;
        gate.EPos = 10;
        g_FlowControl.SetGateStatus(gate);
        doc.LogGateChanges();
        const int before = Records(kGateState);
        gate.EPos = static_cast<int16_t>(c.next);
        g_FlowControl.SetGateStatus(gate);
        EXPECT_EQ(doc.LogGateChanges(), c.records > 0);
        EXPECT_EQ(Records(kGateState) - before, c.records);
    }
}

// Under the OFF switch with the spray off, a gate that does not report its own values shows none.
TEST_F(ChangeRecordTest, OffSwitchZeroesTheGatesLiveValues)
{
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    struct Case {
        uint8_t off;
        uint32_t statusWord;
        bool zeroed;
    };
    const Case cases[] = {{1, 0x00, true}, {1, 0x80, false}, {0, 0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.off) << " " << c.statusWord);
        GateStatus status;
        status.TKgMin = 3.0f;
        status.AKgHa = 40.0f;
        status.AKgMin = 2.5f;
        status.flags = c.statusWord;
        g_FlowControl.SetGateStatus(status);
        theApp.m_cmdOFF = c.off;
        doc.LogGateChanges();
        const GateStatus after = g_FlowControl.GetGateStatus();
        EXPECT_EQ(after.TKgMin == 0.0f && after.AKgHa == 0.0f && after.AKgMin == 0.0f, c.zeroed);
    }
    theApp.m_cmdOFF = 0;
    g_FlowControl.SetGateStatus(GateStatus());
}

// The flow cycle's thread and the per-fix update check at once: one change, one record.
TEST_F(ChangeRecordTest, ChecksOnTwoThreadsLogAChangeOnce)
{
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    g_FlowControl.m_desiredRate = 50.0;
    doc.LogFlowChanges();
    for (int round = 0; round < 20; ++round) {
        const int before = Records(kTargetRate);
        g_FlowControl.m_desiredRate = round % 2 ? 50.0 : 80.0;
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                ++ready;
                while (ready < 4) {
                }
                doc.LogFlowChanges();
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(Records(kTargetRate) - before, 1);
    }
}

}  // namespace

namespace {

// The distance ahead over many polygons is the nearest of each polygon's own answer, whatever
// the heading: polygons whose bounds lie off the line of sight are passed by, never wrongly.
TEST(DistanceAhead, NearestOverManyPolygonsMatchesEachPolygonsAnswer)
{
    PolygonList fields;
    for (int f = 0; f < 36; ++f) {
        auto p = std::make_unique<SPolygon>();
        p->SetId(f + 1);
        p->SetType(f % 5 == 4 ? POLY_OPEN : POLY_INCLUSION);
        p->SetInUse(true);
        constexpr int kCorners = 40;
        PolygonCorner* c = p->AllocCorners(kCorners);
        const double lat0 = 45.0 + (f / 6) * 0.01;
        const double lon0 = -93.0 + (f % 6) * 0.014;
        for (int i = 0; i < kCorners; ++i) {
            const double a = 2.0 * M_PI * i / kCorners;
            const double r = 0.003 * (1.0 + 0.3 * std::sin(5.0 * a + f));
            c[i].latitude = lat0 + r * std::sin(a);
            c[i].longitude = lon0 + r * 1.4 * std::cos(a);
        }
        p->SetCornerCount(kCorners);
        p->UpdateGeometry();
        fields.push_back(std::move(p));
    }
    int found = 0;
    for (int k = 0; k < 2000; ++k) {
        const tagLOC2 here{44.99 + 0.07 * std::fmod(k * 0.618034, 1.0), -93.01 + 0.09 * std::fmod(k * 0.414214, 1.0)};
        const double heading = std::fmod(k * 37.3, 360.0) - (k % 7 == 0 ? 360.0 : 0.0);
        double expected = -1.0;
        for (const auto& p : fields) {
            const double d = p->DistanceAhead(here, heading);
            if (d >= 0.0 && (expected < 0.0 || d < expected))
                expected = d;
        }
        // The same edge tests, inlined elsewhere, may round in the last digits.
        const double nearest = NearestPolygonAhead(fields, here, heading);
        ASSERT_EQ(nearest < 0.0, expected < 0.0) << k;
        ASSERT_NEAR(nearest, expected, 0.01 + 1e-6 * std::fabs(expected)) << k;
        found += expected >= 0.0;
    }
    EXPECT_GT(found, 1000);
}

}  // namespace
