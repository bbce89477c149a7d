// The map's field objects and text overlays: the rules of each layer as tables (the flashing
// warnings, the polygons drawn, the name and coordinates boxes, the route's skipped waypoints,
// the track labels, the trim box, the map-mode line, the chevron sizes, the coordinates text),
// drawn into the view's off-screen bitmap on the test's thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "guidance/CJob.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPMap.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/Format.h"
#include "foundation/Geodesy.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "tests/view/CameraFixture.h"
#include "view/DataFieldKind.h"
#include "view/DayNight.h"
#include "view/SMap.h"
#include "view/ViewSettings.h"

namespace {

// A polygon of n corners on a circle of radius metres about a point; id, type and name.
std::unique_ptr<SPolygon> Ring(int id, int type, const tagLOC3& centre, double radius, int n, const std::string& name)
{
    // Builds a closed polygon whose corners sit evenly on a circle, with the longitude offset
    // divided by the cosine of the latitude so the ring stays round in metres; with n = 4 and 150
    // m the corners lie 150 m north, east, south and west of the centre. The corners are filled
    // before the count is set and the geometry and area are computed.
    auto p = std::make_unique<SPolygon>();
    p->SetId(id);
    p->SetType(type);
    p->SetName(name);
    PolygonCorner* c = p->AllocCorners(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        c[i].latitude = centre.latitude + radius * std::cos(a) * kPatternDegreesPerMetre;
        c[i].longitude =
            centre.longitude + radius * std::sin(a) * kPatternDegreesPerMetre / std::cos(centre.latitude * M_PI / 180.0);
    }
    p->SetCornerCount(n);
    p->UpdateGeometry();
    p->ComputeArea();
    p->SetInUse(true);
    return p;
}

class FieldObjects : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        // Every layer in this fixture draws into a 640 x 480 off-screen bitmap, and the rectangles
        // the tests check are sized to it.
        ASSERT_TRUE(map->MakeOffscreenBufferForTest(640, 480));
        // Saves the units, the trim settings and the coordinates format, which the tests change,
        // so that TearDown can put them back for later tests.
        m_units = {g_Units.Area.load(), g_Units.Altitude.load(), g_Units.Volume.load(), g_Units.Distance.load()};
        // Holds all three trim values as doubles; TearDown casts TrimMode back to int32_t.
        m_trim = {static_cast<double>(g_Rv2Settings.TrimMode.load()), g_Rv2Settings.TrimPct.load(), g_Rv2Settings.TrimRate.load()};
        m_format = CoordinatesFormat;
        LookAt(At(0.0, 0.0), 5000.0);
    }
    void TearDown() override
    {
        g_Units.Area = m_units[0];
        g_Units.Altitude = m_units[1];
        g_Units.Volume = m_units[2];
        g_Units.Distance = m_units[3];
        g_Rv2Settings.TrimMode = static_cast<int32_t>(m_trim[0]);
        g_Rv2Settings.TrimPct = m_trim[1];
        g_Rv2Settings.TrimRate = m_trim[2];
        // The dual trim values set by the trim-box test are cleared here rather than saved, and
        // the routes, prescription map and job are emptied.
        g_FlowControl.m_dualTrimPct = 0.0;
        g_FlowControl.m_dualTrimRate = 0.0;
        CoordinatesFormat = m_format;
        g_Waypoints.FreeAllRoutes();
        map->m_routeLineSpy = nullptr;
        doc.GetPrescriptionMap()->Reset();
        doc.GetJob()->Reset();
        CameraFixture::TearDown();
    }

    // The map north up at a scale about a point.
    void LookAt(const tagLOC3& p, double scale)
    {
        ShowAircraftAt(p);
        // upMode 2 is set before the scale and camera update so the visible bounds below are
        // worked out north up.
        map->m_working.upMode = 2;
        map->SetMapScale(scale);
        map->UpdateCamera();
        map->ComputeVisibleBounds();
    }
    CDC& Bitmap() { return map->GetMemoryDC(); }
    void Clear()
    {
        const RECT all = map->GetBitmapRect();
        // Fills the whole bitmap with palette entry 2 so the pixel counts only see what the next
        // layer draws.
        Bitmap().FillSolidRect(&all, PickDayNightEntry(MapPalette, 2));
    }
    // Pixels of a colour in a rectangle of the bitmap.
    int Count(const RECT& r, COLORREF colour)
    {
        // Scans the half-open rectangle (right and bottom excluded) one pixel at a time and counts
        // exact colour matches.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Bitmap().GetPixel(x, y) == colour;
        return n;
    }
    // The first row of a rectangle holding the colour; -1 when none.
    int FirstRow(const RECT& r, COLORREF colour)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Bitmap().GetPixel(x, y) == colour)
                    return y;
        return -1;
    }
    // The last column of a rectangle holding the colour; -1 when none.
    int LastColumn(const RECT& r, COLORREF colour)
    {
        // Scans columns from the right, so the first hit is the rightmost inked column; the tests
        // subtract a label's left edge from it to get a drawn text width.
        for (int x = r.right - 1; x >= r.left; --x)
            for (int y = r.top; y < r.bottom; ++y)
                if (Bitmap().GetPixel(x, y) == colour)
                    return x;
        return -1;
    }
    // Runs a drawing lambda through the view's test hook and fails the test if the hook reports
    // failure.
    void Layer(const std::function<void()>& layer) { ASSERT_TRUE(map->RunLayerForTest(layer)); }
    int TextWidth(CFont& font, const std::string& text)
    {
        // Selects the font only to measure the text, then selects the previous font again so the
        // bitmap's state is unchanged for later drawing.
        CFont* old = Bitmap().SelectObject(&font);
        const int width = Bitmap().GetTextExtent(text).cx;
        Bitmap().SelectObject(old);
        return width;
    }

private:
    std::vector<int> m_units;
    std::vector<double> m_trim;
    int32_t m_format = 0;
};

TEST_F(FieldObjects, TheFlashingWarningsShowInTheFirst600MsOfEverySecond)
{
    // The base tick of 5,000,000 ms is a whole number of seconds, so each row's offset is also its
    // phase within the second; 599 is shown and 600 is not, and 1000 starts the next second's
    // shown phase.
    InjectedTick tick(5000000);
    const RECT map_ = map->GetMapRect();
    const int x = map_.right / 2;
    const int y = (map_.top + map_.bottom) / 2 - 80;
    // A band from 30 px above y to 1 px below it, where the warning text is expected; more than 20
    // ink pixels there counts as shown.
    const RECT around{x - 120, y - 30, x + 120, y + 2};
    const COLORREF ink = PickDayNightEntry(MapPalette, 9);
    const struct {
        uint32_t ms;
        bool shown;
    } cases[] = {{0, true}, {1, true}, {599, true}, {600, false}, {750, false}, {999, false}, {1000, true}, {1599, true}};
    for (const auto& c : cases) {
        tick.Set(5000000 + c.ms);
        EXPECT_EQ(CVelmoraView::IsWarningPhase(tick.Get()), c.shown) << c.ms;
        // Both warnings go through the same table, so they are expected to share the same flash
        // timing.
        for (int warning = 0; warning < 2; ++warning) {
            Clear();
            Layer([&] {
                if (warning == 0)
                    map->DrawDoubleSprayWarning(&Bitmap(), x, y);
                else
                    map->DrawTrimLimitWarning(&Bitmap(), x, y);
            });
            EXPECT_EQ(Count(around, ink) > 20, c.shown) << c.ms << " warning " << warning;
            // The text stands on y: nothing of it below.
            EXPECT_EQ(Count(RECT{x - 120, y + 1, x + 120, y + 20}, ink), 0) << c.ms;
        }
    }
}

TEST_F(FieldObjects, APolygonOfThreeCornersIsDrawnOneOfTwoIsNot)
{
    const COLORREF pen = PickDayNightEntry(MapPalette, 15);
    const struct {
        int corners;
        bool drawn;
    } cases[] = {{2, false}, {3, true}, {4, true}, {200, true}};
    for (const auto& c : cases) {
        doc.GetJob()->Reset();
        // The job is reset for each row so only this ring is drawn.
        doc.GetJob()->AddPolygon(Ring(1, POLY_INCLUSION, At(0.0, 0.0), 150.0, c.corners, "Field"));
        Clear();
        Layer([&] { map->DrawJobPolygons(&Bitmap()); });
        EXPECT_EQ(Count(map->GetMapRect(), pen) > 30, c.drawn) << c.corners;
        if (c.drawn)
            EXPECT_EQ(map->GetLastPolygonName(), "Field");
    }
    // Off the visible box: not drawn, whatever its corners.
    doc.GetJob()->Reset();
    // 20 km from the centre at scale 5000 lies outside the visible bounds.
    doc.GetJob()->AddPolygon(Ring(2, POLY_INCLUSION, At(20000.0, 0.0), 150.0, 5, "Far"));
    Clear();
    Layer([&] { map->DrawJobPolygons(&Bitmap()); });
    EXPECT_EQ(Count(map->GetMapRect(), pen), 0);
}

TEST_F(FieldObjects, JobPolygonsTakeTheirKindsColourAndTheBoundaryClosesFromTwoPoints)
{
    const struct {
        int type;
        int entry;
    } kinds[] = {{POLY_INCLUSION, 15}, {POLY_EXCLUSION, 16}, {POLY_OPEN, 17}, {7, 14}};
    for (const auto& k : kinds) {
        doc.GetJob()->Reset();
        doc.GetJob()->AddPolygon(Ring(1, k.type, At(0.0, 0.0), 150.0, 6, "P"));
        Clear();
        Layer([&] { map->DrawJobPolygons(&Bitmap()); });
        EXPECT_GT(Count(map->GetMapRect(), PickDayNightEntry(MapPalette, k.entry)), 30) << k.type;
    }
    // Two boundary points: the segment and the closing one back over it.
    doc.GetJob()->Reset();
    const tagLOC3 a = At(-100.0, -100.0), b = At(100.0, 100.0);
    // Two boundary points alone should still give visible line pixels: the segment plus the
    // closing segment back over it.
    doc.GetJob()->AddBoundaryPoint(a.latitude, a.longitude);
    doc.GetJob()->AddBoundaryPoint(b.latitude, b.longitude);
    Clear();
    Layer([&] { map->DrawJobPolygons(&Bitmap()); });
    EXPECT_GT(Count(map->GetMapRect(), PickDayNightEntry(MapPalette, 14)), 20);
}

TEST_F(FieldObjects, WithoutAMapNameTheNameBoxIsHiddenAndTheCoordinatesBoxMovesBackUp)
{
    ShowLL = 1;
    const COLORREF nameInk = PickDayNightEntry(MapPalette, 36);
    const COLORREF coordInk = PickDayNightEntry(MapPalette, 34);
    // The top-right quarter of the bitmap, where both the name box and the coordinates box are
    // looked for.
    const RECT corner{320, 0, 640, 100};
    const struct {
        const char* name;
        bool loaded;
        bool shown;
    } cases[] = {{"Wheat north", true, true}, {"NONE", true, false}, {"   ", true, false}, {"", false, false}};
    // lowered holds the coordinates text's first row when the name box shows, raised when it does
    // not; the later hidden rows overwrite raised with the same position.
    int lowered = -1, raised = -1;
    for (const auto& c : cases) {
        doc.GetPrescriptionMap()->Reset();
        if (c.loaded)
            doc.GetPrescriptionMap()->SetLoaded(c.name, "", 1.0);
        Clear();
        Layer([&] {
            map->DrawPrescriptionNameBox(&Bitmap());
            map->DrawCoordinatesBox(&Bitmap());
        });
        EXPECT_EQ(map->IsNameBoxShown(), c.shown) << c.name;
        EXPECT_EQ(Count(corner, nameInk) > 10, c.shown) << c.name;
        const int top = FirstRow(corner, coordInk);
        // Stops here if the coordinates text is missing, since its row is needed for the
        // comparisons after the loop.
        ASSERT_GE(top, 0) << c.name;
        (c.shown ? lowered : raised) = top;
    }
    // Reset before the checks so a failed expectation does not leave the coordinates shown.
    ShowLL = 0;
    // The coordinates text starts at the map's top + 12 alone, one text line lower below the
    // name: under the strip of guidance texts and data fields and under the drive badge.
    const int mapTop = map->GetMapRect().top;
    EXPECT_LE(raised, mapTop + 12 + 4);
    EXPECT_GE(raised, mapTop + 12);
    // At least 12 px lower when the name box shows.
    EXPECT_GE(lowered - raised, 12);
}

TEST_F(FieldObjects, ARouteWaypointOffTheMapIsSkippedAndTheDashedLineJoinsTheVisibleOnes)
{
    // The route is chosen by number; route 4 has no waypoint 4, so the numbers drawn need not be
    // consecutive.
    doc.m_currentRoute = 4;
    const struct {
        int number;
        tagLOC3 at;
    } waypoints[] = {{1, At(-200.0, -200.0)}, {2, At(30000.0, 0.0)}, {3, At(200.0, 200.0)}, {5, At(0.0, 250.0)}};
    for (const auto& w : waypoints)
        ASSERT_EQ(g_Waypoints.SetWaypoint(4, w.number, w.at, "W" + std::to_string(w.number)), 0);
    // A waypoint of another route is not on the current one.
    ASSERT_EQ(g_Waypoints.SetWaypoint(5, 1, At(0.0, -250.0), "Other"), 0);
    std::vector<std::pair<int, int>> lines;
    // The spy receives the waypoint numbers at both ends of each dashed segment, so the test can
    // check which waypoints were joined without reading pixels.
    map->m_routeLineSpy = [&](int from, int to) { lines.emplace_back(from, to); };
    Clear();
    Layer([&] { map->DrawCurrentRoute(&Bitmap()); });
    // With waypoint 2 skipped, the line goes from 1 straight to 3 and then to 5.
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{1, 3}, {3, 5}}));
    EXPECT_GT(Count(map->GetMapRect(), PickDayNightEntry(MapPalette, 18)), 40) << "the dashed lines and labels";
    // No route of that number: nothing.
    doc.m_currentRoute = 9;
    lines.clear();
    Clear();
    Layer([&] { map->DrawCurrentRoute(&Bitmap()); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Count(map->GetMapRect(), PickDayNightEntry(MapPalette, 18)), 0);
}

TEST_F(FieldObjects, RecordedTrackLabelsNeverExceedFiveAndThreeCharacters)
{
    // The original label texts are kept so they can be restored once the cases have replaced them.
    const std::string start = g_MsgTable.Get(MSG_VIEW, 2191);
    const std::string end = g_MsgTable.Get(MSG_VIEW, 2192);
    const COLORREF ink = PickDayNightEntry(MapPalette, 38);
    const struct {
        const char* startText;
        const char* endText;
        const char* startShown;
        const char* endShown;
    } cases[] = {{"WWWWWWWWW", "WWWWWW", "WWWWW", "WWW"}, {"WW", "W", "WW", "W"}};
    const tagLOC3 s = At(0.0, -200.0), e = At(0.0, 150.0);
    {
        // One track, built in its own scope and pushed as a copy; later parts of the test change
        // it through back().
        CVelmoraDoc::RecordedTrack track;
        track.start = s;
        track.end = e;
        track.points = {At(50.0, -100.0), At(-50.0, 0.0), At(50.0, 100.0)};
        doc.GetRecordedTracks().push_back(track);
    }
    for (const auto& c : cases) {
        g_MsgTable.ReplaceText(MSG_VIEW, 2191, c.startText);
        g_MsgTable.ReplaceText(MSG_VIEW, 2192, c.endText);
        Clear();
        Layer([&] { map->DrawRecordedTracks(&Bitmap()); });
        const POINT ps = Screen(s), pe = Screen(e);
        // Each label is looked for to the right of its point; its drawn width is the last inked
        // column minus x + 5, which should match the truncated text's width within 3 px.
        const int startRight = LastColumn(RECT{ps.x + 3, ps.y, ps.x + 200, ps.y + 16}, ink);
        const int endRight = LastColumn(RECT{pe.x + 3, pe.y, pe.x + 200, pe.y + 16}, ink);
        EXPECT_NEAR(startRight - (ps.x + 5), TextWidth(map->m_scaleFont, c.startShown), 3) << c.startText;
        EXPECT_NEAR(endRight - (pe.x + 5), TextWidth(map->m_scaleFont, c.endShown), 3) << c.endText;
    }
    g_MsgTable.ReplaceText(MSG_VIEW, 2191, start);
    g_MsgTable.ReplaceText(MSG_VIEW, 2192, end);
    // The label flag leaves both out; the mark symbols sit on the points.
    doc.GetRecordedTracks().back().labelFlag = true;
    Clear();
    Layer([&] { map->DrawRecordedTracks(&Bitmap()); });
    const POINT ps = Screen(s);
    EXPECT_EQ(Count(RECT{ps.x + 5, ps.y, ps.x + 200, ps.y + 16}, ink), 0);
    const POINT p1 = Screen(At(50.0, -100.0));
    EXPECT_EQ(Bitmap().GetPixel(p1.x, p1.y), RGB(255, 0, 0)) << "the mark symbol's centre";
    // A first track without a start point: no track is drawn.
    doc.GetRecordedTracks().insert(doc.GetRecordedTracks().begin(), CVelmoraDoc::RecordedTrack());
    Clear();
    Layer([&] { map->DrawRecordedTracks(&Bitmap()); });
    EXPECT_EQ(Count(map->GetMapRect(), PickDayNightEntry(GuideLineColours, 5)), 0);
}

TEST_F(FieldObjects, TheTrimBoxByFlowControllerFamily)
{
    // Single trim values 2.5 % and 10; dual values -1.25 % and 20.
    g_Rv2Settings.TrimPct = 2.5;
    g_Rv2Settings.TrimRate = 10.0;
    g_FlowControl.m_dualTrimPct = -1.25;
    g_FlowControl.m_dualTrimRate = 20.0;
    const struct {
        int family;
        int mode;
        int volume;
        // Mode 0 shows the trim as a percentage and mode 1 as a rate. Family 3 takes the dual
        // values, so the US rate doubles from 1.07 to 2.14 Gal/Ac. Family 1 gives two lines and
        // family 2 none.
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, UNITS_US, {"TRIM: +2.50%"}},
        {3, 0, UNITS_US, {"TRIM: -1.25%"}},
        {0, 1, UNITS_METRIC, {"TRIM: +10.00 L/Ha"}},
        {0, 1, UNITS_US, {"TRIM: +1.07 Gal/Ac"}},
        {3, 1, UNITS_US, {"TRIM: +2.14 Gal/Ac"}},
        {1, 0, UNITS_US, {"TRIM: +7", "GPS:  -3"}},
        {2, 0, UNITS_US, {}},
    };
    for (const auto& c : cases) {
        g_Rv2Settings.TrimMode = c.mode;
        g_Units.Volume = c.volume;
        EXPECT_EQ(CVelmoraView::TrimBoxLines(c.family), c.lines) << c.family << " " << c.mode;
    }
}

TEST_F(FieldObjects, TheMapModeLineForModesTenToThirteen)
{
    // Polygon id 7 with 40 corners on a 200 m circle, used by the fit mode below.
    doc.GetJob()->AddPolygon(Ring(7, POLY_INCLUSION, At(0.0, 0.0), 200.0, 40, "Seven"));
    ASSERT_FALSE(doc.GetJob()->GetPolygons().empty());
    const double hectares = doc.GetJob()->GetPolygons().front()->GetArea();
    // A 40-corner ring of 200 m has an area of 20 x 40000 x sin 9 degrees, about 125,150 m2 or
    // 12.51 ha, within 0.1 of pi x 4 = 12.57 ha.
    ASSERT_NEAR(hectares, M_PI * 4.0, 0.1);
    // Fitting the map to a polygon is what makes the mode-12 text name polygon 7, so the id is
    // checked before the table.
    map->SetMapDisplayMode(CVelmoraView::kModeFitPolygon);
    map->UpdateCamera();
    ASSERT_EQ(map->GetFittedPolygonId(), 7);
    // The log name shown by mode 11 comes from the log tracker.
    CLogViewTracker::Instance()->AddLog("06140907.log");
    const struct {
        int mode;
        int area;
        std::string text;
    } cases[] = {
        {10, UNITS_METRIC, "Prescription Map"},
        {11, UNITS_METRIC, "06140907.log"},
        {12, UNITS_METRIC, plat::Format("Polygon 7 %.2lf Hectares", hectares)},
        {12, UNITS_US, plat::Format("Polygon 7 %.2lf Acres", hectares * 2.471053814671653)},
        {13, UNITS_METRIC, "All Objects"},
        {5, UNITS_METRIC, ""},
        {0, UNITS_METRIC, ""},
    };
    for (const auto& c : cases) {
        g_Units.Area = c.area;
        EXPECT_EQ(map->MapModeText(c.mode), c.text) << c.mode;
    }
    // A polygon the job no longer has: no line.
    doc.GetJob()->Reset();
    EXPECT_EQ(map->MapModeText(12), "");
}

TEST_F(FieldObjects, ChevronSizesAcrossTheScales)
{
    const struct {
        double scale;
        int size;
    } cases[] = {{2000.0, 40}, {10000.0, 40}, {10001.0, 24}, {50000.0, 24}, {50001.0, 16}, {1.0e6, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(CVelmoraView::ChevronSize(c.scale), c.size) << c.scale;
        // At 360 degrees (the course along the map's up) the long arm runs up from the waypoint;
        // the pixels are truncated, so a rounding error may cost one.
        POINT p[3];
        // For size 40 the long arm's tip is expected near (96, 64) and p[2].x near 88.
        CVelmoraView::ChevronPoints(100, 100, c.size, 360.0, p);
        EXPECT_NEAR(p[1].y, 100 - 0.9 * c.size, 1.0) << c.scale;
        EXPECT_NEAR(p[1].x, 100 - 0.1 * c.size, 1.0) << c.scale;
        EXPECT_NEAR(p[2].x, 100 - 0.3 * c.size, 1.0) << c.scale;
    }
    // Turned by 90 degrees it runs left.
    POINT p[3];
    // At 90 degrees the same tip is expected near (64, 104).
    CVelmoraView::ChevronPoints(100, 100, 40, 90.0, p);
    EXPECT_NEAR(p[1].x, 100 - 36, 1.0);
    EXPECT_NEAR(p[1].y, 100 + 4, 1.0);
}

TEST_F(FieldObjects, TheCoordinatesTextWithAndWithoutAFix)
{
    // Format 1 gives degrees with decimal minutes to four places, e.g. -33.5 becomes S33 30.0000'
    // and 151.25 becomes E151 15.0000'.
    CoordinatesFormat = 1;
    SPosGps fix;
    fix.latitude = -33.5;
    fix.longitude = 151.25;
    // The altitude stays at 100 m in both rows; only its unit changes, giving 100 M and, in feet,
    // 328'.
    fix.altitude = 100.0f;
    const struct {
        double lat;
        double lon;
        int altitudeUnit;
        const char* text;
    } cases[] = {
        {-33.5, 151.25, UNITS_METRIC, "S33\xC2\xB0 30.0000'  E151\xC2\xB0 15.0000'   100 M"},
        {46.75, -119.5, UNITS_US, "N46\xC2\xB0 45.0000'  W119\xC2\xB0 30.0000'   328'"},
    };
    for (const auto& c : cases) {
        fix.latitude = c.lat;
        fix.longitude = c.lon;
        g_Units.Altitude = c.altitudeUnit;
        EXPECT_EQ(CVelmoraView::CoordinatesText(&fix), c.text);
    }
    // Without a fix the text comes from message 2400.
    EXPECT_EQ(CVelmoraView::CoordinatesText(nullptr), g_MsgTable.Get(MSG_VIEW, 2400));
}

TEST_F(FieldObjects, RecordedBoundariesShowTheirAreaInHectaresOrAcres)
{
    map->m_showBoundaries = true;
    CVelmoraDoc::RecordedBoundary b;
    // North, then west of the first point: no edge runs through its label.
    b.points = {At(0.0, 0.0), At(200.0, 0.0), At(200.0, -200.0), At(0.0, -200.0)};
    // A 4 ha area is shown as "  4.00 Ha" and, in US units, "  9.88 Acres" (4 x 2.471).
    b.areaHa = 4.0;
    b.type = 0;
    doc.GetRecordedBoundaries().push_back(b);
    const POINT first = Screen(b.points.front());
    // The label band starts 4 px right of the first point; its width is measured from x + 5.
    const RECT label{first.x + 4, first.y, first.x + 200, first.y + 16};
    const COLORREF ink = PickDayNightEntry(MapPalette, 38);
    // widths[0] is filled by the metric pass and widths[1] by the US pass, in the loop's order.
    int widths[2] = {0, 0};
    int i = 0;
    for (int unit : {UNITS_METRIC, UNITS_US}) {
        g_Units.Area = unit;
        Clear();
        Layer([&] { map->DrawBoundaries(&Bitmap()); });
        EXPECT_GT(Count(map->GetMapRect(), PickDayNightEntry(GuideLineColours, 2)), 50);
        widths[i++] = LastColumn(label, ink) - (first.x + 5);
    }
    EXPECT_NEAR(widths[0], TextWidth(map->m_scaleFont, "  4.00 Ha"), 3);
    EXPECT_NEAR(widths[1], TextWidth(map->m_scaleFont, "  9.88 Acres"), 3);
    // Not shown until a boundary was recorded in this run.
    map->m_showBoundaries = false;
    Clear();
    Layer([&] { map->DrawBoundaries(&Bitmap()); });
    EXPECT_EQ(Count(map->GetMapRect(), PickDayNightEntry(GuideLineColours, 2)), 0);
}

}  // namespace

namespace {

// Whole frames by the draw thread with every field object and text of the layers, by day in
// metric units and by night in US units, saved and looked at.
class ObjectFrames : public CameraFixture {
protected:
    // Unlike FieldObjects, these frames are drawn by the view's own draw thread, so the tests wait
    // for shown frames instead of calling layers.
    bool RunsDrawThread() const override { return true; }
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_units = g_Units.UnitSystem.load();
        m_areaUnit = g_Units.Area.load();
        m_distanceUnit = g_Units.Distance.load();
        m_altitudeUnit = g_Units.Altitude.load();
    }
    void TearDown() override
    {
        // The draw thread is stopped before the test layer and the shared globals are reset, so no
        // frame is drawn while they change.
        if (map && map->IsDrawThreadRunning())
            map->StopDrawThread();
        map->SetTestLayerForTest(nullptr);
        ShowLL = 0;
        g_Units.UnitSystem = m_units;
        g_Units.Area = m_areaUnit;
        g_Units.Distance = m_distanceUnit;
        g_Units.Altitude = m_altitudeUnit;
        g_Waypoints.FreeAllRoutes();
        doc.GetPrescriptionMap()->Reset();
        doc.GetJob()->Reset();
        doc.DisplayMode = 0;
        // The map object as it was made.
        g_Map.Init();
        g_Map.SetCentreLatLon(33.535, -111.926);
        g_Map.SetScreenCentre(RECT{0, 0, 200, 200});
        g_Map.SetScale(1000000.0);
        g_Map.Update();
        CameraFixture::TearDown();
    }

    // One corner line of a zone in the prescription file: latitude and longitude to seven
    // decimals.
    static std::string Corner(const tagLOC3& p) { return plat::Format(" %.7f %.7f\r\n", p.latitude, p.longitude); }

    // A prescription map of two zones and a grid of 6 x 5 cells of 40 m north-west of the
    // aircraft, loaded from its files.
    void LoadPrescriptionMap()
    {
        std::string body;
        const tagLOC3 zones[2][4] = {{At(120.0, -390.0), At(240.0, -390.0), At(240.0, -270.0), At(120.0, -270.0)},
                                     {At(120.0, -250.0), At(240.0, -250.0), At(240.0, -150.0), At(120.0, -150.0)}};
        const char* rates[2] = {"12.5", "20.0"};
        for (int z = 0; z < 2; ++z) {
            // Each zone is written as a .POL line with a four-digit number and its rate, then INC,
            // then four corner lines; .END closes the list.
            body += plat::Format(".POL %04d %s\r\n INC\r\n", z + 1, rates[z]);
            for (const tagLOC3& c : zones[z])
                body += Corner(c);
        }
        body += ".END\r\n";
        const tagLOC3 origin = At(260.0, -400.0);
        const double cellLat = 40.0 * kPatternDegreesPerMetre;
        // Longitude degrees are divided by the cosine of the latitude so each cell is 40 m wide as
        // well as 40 m high.
        const double cellLon = cellLat / std::cos(origin.latitude * M_PI / 180.0);
        TempDrive::Write(drive.OnC("Corvane/Data/Wheat North.PMH"),
                         plat::Format("Wheat North\r\n%.7f\r\n%.7f\r\n%.9f\r\n%.9f\r\n5\r\n6\r\n1\r\n1\r\nWater\r\n"
                                      "10 1 255\r\nC:\\maps\r\n1\r\n",
                                      origin.latitude, origin.longitude, cellLat, cellLon) +
                             body);
        std::string grid;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c)
                grid.push_back(static_cast<char>(r * 50 + c * 8 + 1));
        TempDrive::Write(drive.OnC("Corvane/Data/Wheat North.PMD"), grid);
        SPMap& pmap = *doc.GetPrescriptionMap();
        pmap.LoadPMap("C:\\Corvane\\Data\\Wheat North.PMH");
        ASSERT_TRUE(pmap.IsLoaded());
        SPMap::GridHeader header;
        // This header repeats the origin, cell size, grid size and limits written to the .PMH
        // file, and SetGrid reads the .PMD cells with it.
        header.originLat = origin.latitude;
        header.originLon = origin.longitude;
        header.cellHeight = cellLat;
        header.cellWidth = cellLon;
        header.rows = 5;
        header.columns = 6;
        header.chemicals = 1;
        header.rate = 10.0;
        header.minimum = 1.0;
        header.maximum = 255.0;
        ASSERT_TRUE(pmap.SetGrid(header, "C:\\Corvane\\Data\\Wheat North.PMD"));
    }

    void PlaceObjects()
    {
        LoadPrescriptionMap();
        CJob& job = *doc.GetJob();
        job.AddPolygon(Ring(1, POLY_INCLUSION, At(-150.0, -250.0), 60.0, 7, "North 40"));
        job.AddPolygon(Ring(2, POLY_EXCLUSION, At(-150.0, -100.0), 40.0, 5, "Creek"));
        job.AddPolygon(Ring(3, POLY_OPEN, At(-150.0, 40.0), 40.0, 4, "Ditch"));
        job.AddPolygon(Ring(4, 7, At(-150.0, 170.0), 40.0, 6, "Other"));
        map->m_showBoundaries = true;
        CVelmoraDoc::RecordedBoundary b;
        b.points = {At(120.0, 130.0), At(230.0, 130.0), At(230.0, 300.0), At(120.0, 300.0)};
        // The recorded boundary's area is computed from its four points, not given.
        b.areaHa = PolygonAreaHa(b.points.data(), 4);
        doc.GetRecordedBoundaries().push_back(b);
        doc.m_currentRoute = 1;
        g_Waypoints.SetWaypoint(1, 1, At(-200.0, -330.0), "Gate");
        // The middle waypoint has an empty name, so the route is drawn with an unnamed waypoint
        // too.
        g_Waypoints.SetWaypoint(1, 2, At(-230.0, 0.0), "");
        g_Waypoints.SetWaypoint(1, 3, At(-200.0, 300.0), "Strip");
        // A waypoint on route 2, which is not the current route.
        g_Waypoints.SetWaypoint(2, 1, At(190.0, 360.0), "Barn");
        CVelmoraDoc::RecordedTrack track;
        track.start = At(20.0, 80.0);
        for (int i = 1; i < 8; ++i)
            track.points.push_back(At(20.0 + 30.0 * std::sin(i * 0.8), 80.0 + 35.0 * i));
        track.end = At(30.0, 380.0);
        doc.GetRecordedTracks().push_back(track);
        doc.m_wptRadius = 60.0;
        doc.SetTarget(NAV_ROUTE, At(-60.0, 330.0));
        // A status message long enough to stay up for the whole test.
        map->ShowStatusMessage("Spray log saved to the transfer drive", 600000);
        ShowLL = 1;
        // The prescription map's shading, drawn by the map object over the same ground.
        g_Map.Init();
        g_Map.SetScale(map->GetScaleRatio());
        const tagLOC2 centre = g_ViewTransform.GetCentre();
        g_Map.SetCentreLatLon(centre.latitude, centre.longitude);
        const POINT screen = g_ViewTransform.GetScreenCentre();
        g_Map.SetScreenCentre(RECT{screen.x, screen.y, screen.x, screen.y});
        map->SetTestLayerForTest([](CDC& dc) { g_Map.DisplayFlowShading(&dc); });
    }

    bool NextFrame() { return NextShownFrame(); }

private:
    int m_units = 0, m_areaUnit = 0, m_distanceUnit = 0, m_altitudeUnit = 0;
};

TEST_F(ObjectFrames, DayAndNightFramesShowTheFieldObjectsAndTheTexts)
{
    map->m_working.upMode = 2;
    // North up at scale 5000 with swath width and altitude in the two data fields.
    map->SetScale(5000.0);
    map->Disp_Field[0] = DFK_SWWIDTH;
    map->Disp_Field[1] = DFK_ALT;
    // The last fix is set to the aircraft's position and one frame is drawn before any objects are
    // placed.
    doc.SetLastFixPosition(map->GetAircraftPosition());
    ASSERT_TRUE(NextFrame());
    PlaceObjects();
    std::vector<std::string> fields;
    const struct {
        int mode;
        int units;
        const char* name;
    } cases[] = {{0, UNITS_METRIC, "field_objects_day_metric"}, {1, UNITS_US, "field_objects_night_us"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DisplayMode = c.mode;
        g_Units.UnitSystem = c.units;
        g_Units.Area = c.units;
        g_Units.Distance = c.units;
        g_Units.Altitude = c.units;
        ASSERT_TRUE(NextFrame());
        ASSERT_TRUE(NextFrame()) << "a frame drawn wholly in this scheme and these units";
        SavedWindow shot(map->m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        const RECT mapRect = map->GetMapRect();
        auto around = [&](const tagLOC3& p, int r) {
            const POINT s = Screen(p);
            return RECT{s.x - r, s.y - r, s.x + r, s.y + r};
        };
        EXPECT_GT(shot.Count(around(At(-150.0, -250.0), 70), PickDayNightEntry(MapPalette, 15)), 40) << "inclusion";
        EXPECT_GT(shot.Count(around(At(-150.0, -100.0), 45), PickDayNightEntry(MapPalette, 16)), 30) << "exclusion";
        EXPECT_GT(shot.Count(around(At(-150.0, 40.0), 45), PickDayNightEntry(MapPalette, 17)), 30) << "open";
        EXPECT_GT(shot.Count(around(At(180.0, -270.0), 60), PickDayNightEntry(MapPalette, 13)), 40) << "zones";
        // Counts neutral grey pixels (R = G = B, between 21 and 159) in the shading area; over 200
        // is taken as the shading being drawn.
        int grey = 0;
        const RECT shading = around(At(160.0, -280.0), 60);
        for (int y = shading.top; y < shading.bottom; ++y)
            for (int x = shading.left; x < shading.right; ++x) {
                const COLORREF p = shot.At(x, y);
                grey += GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p) && GetRValue(p) > 20 &&
                        GetRValue(p) < 160;
            }
        EXPECT_GT(grey, 200) << "the flow shading";
        EXPECT_GT(shot.Count(around(At(175.0, 215.0), 120), PickDayNightEntry(GuideLineColours, 2)), 100)
            << "the boundary";
        EXPECT_GT(shot.Count(around(At(-200.0, -330.0), 40), PickDayNightEntry(MapPalette, 39)), 10) << "chevron";
        EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 18)), 100) << "the route";
        EXPECT_GT(shot.Count(around(At(20.0, 250.0), 200), RGB(255, 0, 0)), 20) << "the mark symbols";
        // Over 5000 pixels of entry 10 in the top 46 rows show the information box filled across
        // the width.
        EXPECT_GT(shot.Count(RECT{0, 0, 640, 46}, PickDayNightEntry(MapPalette, 10)), 5000) << "the information box";
        EXPECT_GT(shot.Count(RECT{0, 0, 640, 46}, PickDayNightEntry(MapPalette, 11)), 30) << "the fields' texts";
        EXPECT_GT(shot.Count(around(At(-60.0, 330.0), 40), PickDayNightEntry(GuideLineColours, 4)), 20)
            << "the target's circle";
        const int middle = (mapRect.top + mapRect.bottom) / 2 + 90;
        // The status message is looked for in a band 90 px below the middle of the map, between x
        // = 64 and 576.
        EXPECT_GT(shot.Count(RECT{64, middle, 576, middle + 40}, RGB(0, 0, 128)), 30) << "the status message";
        // Each scheme adds both data fields' texts, joined by " | ", for the unit checks after the
        // loop.
        fields.push_back(map->GetDataFieldText(0) + " | " + map->GetDataFieldText(1));
    }
    // The altitude of 120 m in the box's second field, in metres and then in feet.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_NE(fields[0].find("| Alt 120.0"), std::string::npos) << fields[0];
    // 120 m is 393.7 ft, so the US frame should show 394 and no 120.
    EXPECT_NE(fields[1].find("394"), std::string::npos) << fields[1];
    EXPECT_EQ(fields[1].find("120"), std::string::npos) << fields[1];
}

}  // namespace
