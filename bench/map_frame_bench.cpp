// A whole map frame at 1280 x 800 with the largest field data loaded: 10,000 coverage strips,
// 100 job polygons of 200 corners and a route of 99 waypoints, at 1:100,000 around the aircraft
// and with all of it on the map; and the heaviest frame for the coverage and pattern layers: a
// field of 10,000 strips of 49 pairs (all on the map at 1:100,000, as lines; as quads at 1:2000),
// about 200 swath lines and 4000 breadcrumbs. Beside each frame (RenderMap) the same scene's
// primitives drawn by the toolkit's painter alone (PainterOnly): a frame must take at most 1.25
// times its PainterOnly figure of the same run, so that what the frame adds to the drawing stays
// small on any machine; either is far inside the 200 ms redraw period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchDrive.h"
#include "BenchPattern.h"
#include "BenchWorld.h"
#include "FieldCoverage.h"
#include "FieldPolygons.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/ModelLock.h"
#include "foundation/SPosGps.h"
#include "guidance/ABLINE.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"
#include "platform/ui/backend/Backend.h"
#include "platform/ui/backend/PainterScene.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

using plat::backend::PainterScene;

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// all_on_map 0: at 1:100,000 about the aircraft amid the fields, the map shows most polygons and
// a fifth of the strips, selected once. all_on_map 1: at 1:300,000 over the middle of the
// strips (they reach 60 km north and east) every strip and polygon is on the map, and the strips
// are selected anew in every frame, as a frame after the aircraft moved selects them.
class FullFieldScene {
public:
    explicit FullFieldScene(bool allOnMap)
        : m_world(AircraftLatitude(allOnMap), AircraftLongitude(allOnMap)), m_allOnMap(allOnMap)
    {
        CVelmoraDoc& doc = *m_world.doc;
        CVelmoraView& view = *m_world.view;
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.ResetPattern();
        AutoZoom = 0;

        // 10,000 strips of 16 pairs, as a flight log paints them.
        PaintSpreadStrips(doc, 10000, 16, kLat, kLon);
        AddFieldPolygons(*doc.GetJob(), 100, 200, kLat, kLon);
        tagLOC3 aircraft;
        aircraft.latitude = AircraftLatitude(allOnMap);
        aircraft.longitude = AircraftLongitude(allOnMap);
        doc.SetLastFixPosition(aircraft);
        m_world.gps.TakeLatestPosition();
        m_world.gps.SetFixValid(true);
        view.ReadAircraftFix();
        // The current route: 99 waypoints zigzagging over the map about the aircraft.
        doc.m_currentRoute = 1;
        for (int n = 1; n <= 99; ++n) {
            tagLOC2 w;
            w.latitude = aircraft.latitude - 0.08 + n * 0.0016;
            w.longitude = aircraft.longitude + ((n % 2) ? -0.12 : 0.12);
            g_Waypoints.SetWaypoint(1, n, w, "WP" + std::to_string(n));
        }

        if (!view.MakeOffscreenBufferForTest(kWidth, kHeight))
            return;
        view.m_working.upMode = 2;  // North Up
        view.SetScale(allOnMap ? 300000.0 : 100000.0);
        // The first frame grows the selection array for the document's strips; the second
        // places the camera.
        view.RenderMapForTest();
        m_ready = view.RenderMapForTest();
    }
    ~FullFieldScene()
    {
        g_Waypoints.FreeAllRoutes();
        AutoZoom = m_autoZoom;
    }
    FullFieldScene(const FullFieldScene&) = delete;
    FullFieldScene& operator=(const FullFieldScene&) = delete;

    bool Ready() const { return m_toolkit && m_ready; }
    CVelmoraDoc& Doc() { return *m_world.doc; }
    CVelmoraView& View() { return *m_world.view; }
    bool Frame()
    {
        if (m_allOnMap)
            View().m_forceReselect = true;
        return View().RenderMapForTest();
    }

private:
    static double AircraftLatitude(bool allOnMap) { return kLat + (allOnMap ? 0.27 : 0.03); }
    static double AircraftLongitude(bool allOnMap) { return kLon + (allOnMap ? 0.39 : 0.15); }

    bool m_toolkit = plat::backend::Start();  // fonts and pictures need the toolkit
    BenchDrive m_drive;
    BenchWorld m_world;
    const bool m_allOnMap;
    const uint8_t m_autoZoom = AutoZoom;
    bool m_ready = false;
};

// The coverage, pattern and breadcrumb layers at their heaviest, at the scale given.
class DenseScene {
public:
    explicit DenseScene(double scale) : m_world(kLat, kLon)
    {
        CVelmoraDoc& doc = *m_world.doc;
        CVelmoraView& view = *m_world.view;
        CaptureNorthLine(m_world.drive, m_world.gps, kLat, kLon, 5000.0);
        AutoZoom = 0;

        PaintFieldStrips(doc, 10000, 49, kLat, kLon);
        tagLOC3 aircraft;
        aircraft.latitude = kLat + 4900.0 * kPatternDegreesPerMetre;
        aircraft.longitude = kLon + 1000.0 * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
        doc.SetLastFixPosition(aircraft);
        // The camera follows the aircraft's fix.
        m_world.drive.SetPosition(aircraft.latitude, aircraft.longitude, 120.0);
        m_world.gps.TakeLatestPosition();
        m_world.gps.SetFixValid(true);
        view.ReadAircraftFix();
        // About 200 swaths across the map, whatever the look-ahead point.
        const double mapMetres = 1330.0 / 3779.0 * scale;
        {
            ModelLockGuard model(GetModelLock());
            if (ABLINE* line = g_Swathing.GetABLine(0))
                line->swathWidth = mapMetres / 195.0;
        }
        view.m_abFromPolygon = true;
        // 4000 breadcrumbs circling the aircraft.
        for (int i = 0; i < 4000; ++i) {
            SPosGps fix;
            const double r = (50.0 + i * 0.05) * scale / 2000.0;
            fix.latitude = aircraft.latitude + r * std::sin(i * 0.05) * kPatternDegreesPerMetre;
            fix.longitude =
                aircraft.longitude + r * std::cos(i * 0.05) * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
            fix.heading = static_cast<float>(i % 360);
            view.RecordBreadcrumb(fix, true);
        }

        if (!view.MakeOffscreenBufferForTest(kWidth, kHeight))
            return;
        view.m_working.upMode = 2;  // North Up
        view.SetScale(scale);
        // The first frame grows the selection array for the document's strips; the second
        // places the camera.
        view.RenderMapForTest();
        m_ready = view.RenderMapForTest();
    }
    ~DenseScene()
    {
        AutoZoom = m_autoZoom;
        g_Swathing.ResetPattern();
    }
    DenseScene(const DenseScene&) = delete;
    DenseScene& operator=(const DenseScene&) = delete;

    bool Ready() const { return m_toolkit && m_ready; }
    CVelmoraDoc& Doc() { return *m_world.doc; }
    CVelmoraView& View() { return *m_world.view; }
    bool Frame()
    {
        View().m_forceReselect = true;
        return View().RenderMapForTest();
    }

private:
    bool m_toolkit = plat::backend::Start();
    BenchDrive m_drive;
    BenchWorld m_world;
    const uint8_t m_autoZoom = AutoZoom;
    bool m_ready = false;
};

// What a frame drew: the strips (the last selected, at most the view's limit) and the job's
// polygons the outline layer draws (more than two corners, bounds on the map).
void CountDrawn(benchmark::State& state, const CVelmoraDoc& doc, const CVelmoraView& view)
{
    const int selected = static_cast<int>(view.GetSelectedStrips().size());
    int polygons = 0;
    int corners = 0;
    for (const auto& polygon : doc.GetJob()->GetPolygons()) {
        if (polygon->GetCornerCount() > 2 && CVelmoraView::LocRectsOverlap(polygon->GetBounds(), view.GetVisibleBox())) {
            ++polygons;
            corners += polygon->GetCornerCount();
        }
    }
    state.counters["strips"] = doc.GetCoverageStripCount();
    state.counters["strips_drawn"] = std::min(selected, view.m_maxStripsToDraw);
    state.counters["polygons"] = doc.GetJob()->GetPolygonCount();
    state.counters["polygons_drawn"] = polygons;
    state.counters["corners_drawn"] = corners;
}

// ---- The scenes' primitives for the painter alone ----
// Every count follows from the scene: a strip, polygon, line or point counts when its pixels
// come onto the picture, where the map's transform puts them before the timing; none follows
// from what a frame chose to draw. The furniture's few marks, arrows and pictures, the same in
// every scene, are left out; its texts are in.

struct PainterCounts {
    int strips = 0;
    int polygons = 0;
    int lines = 0;
    int texts = 0;
};

// A swath wider than this many pixels is drawn as a quad, else as a line.
constexpr int kWidestCoverageLine = 7;
// Breadcrumbs further apart than about 1000 m leave a gap in the track.
constexpr double kBreadcrumbGapDegrees = 0.008999298684653503;

POINT Pixel(const tagLOC2& p)
{
    POINT s;
    g_ViewTransform.LatLonToScreen(p, s.x, s.y);
    return s;
}

tagLOC2 Middle(const tagLOC2 (&pair)[2])
{
    return tagLOC2{(pair[0].latitude + pair[1].latitude) / 2.0, (pair[0].longitude + pair[1].longitude) / 2.0};
}

// Whether the points' box, widened by reach pixels, comes onto the picture.
bool OnPicture(const std::vector<POINT>& points, int reach = 0)
{
    if (points.empty())
        return false;
    int left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const POINT& p : points) {
        left = std::min<int>(left, p.x);
        right = std::max<int>(right, p.x);
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    return right + reach >= 0 && left - reach < kWidth && bottom + reach >= 0 && top - reach < kHeight;
}

PainterScene::Pen PenOf(int entry, int width = 1)
{
    PainterScene::Pen pen;
    pen.colour = PickDayNightEntry(MapPalette, entry);
    pen.width = width;
    pen.round = width > 1;  // a wide pen as CreatePen makes it
    return pen;
}

// Each strip on the picture as one quad filled and edged in the coverage's colours when the
// swath is wide on the screen, else as one line from its first pair's middle to its last's in
// the coverage pen's width; the last 10,000 of them, as many as the map draws at most.
void AddStrips(PainterScene& picture, const CVelmoraDoc& doc, const CVelmoraView& view, PainterCounts& counts)
{
    const int width =
        CVelmoraView::CoveragePenWidth(view.m_pixelsPerMetreX, g_Swathing.GetSwathWidth(), view.GetScaleRatio());
    const bool quads = width > kWidestCoverageLine;
    std::vector<std::vector<POINT>> shapes;
    for (int i = 0; i < doc.GetCoverageStripCount(); ++i) {
        const CVelmoraDoc::CoverageStrip* strip = doc.GetCoverageStrip(i);
        if (!strip || strip->pairCount < 1)
            continue;
        const auto& first = strip->pairs[0];
        const auto& last = strip->pairs[strip->pairCount - 1];
        std::vector<POINT> shape;
        if (quads)
            shape = {Pixel(first[0]), Pixel(last[0]), Pixel(last[1]), Pixel(first[1])};
        else
            shape = {Pixel(Middle(first)), Pixel(Middle(last))};
        if (OnPicture(shape, width / 2))
            shapes.push_back(std::move(shape));
    }
    const size_t most = static_cast<size_t>(view.m_maxStripsToDraw);
    const size_t from = shapes.size() > most ? shapes.size() - most : 0;
    PainterScene::Pen edge = PenOf(22);
    for (size_t k = from; k < shapes.size(); ++k) {
        if (quads)
            picture.AddPolygon(shapes[k], PickDayNightEntry(MapPalette, 23), &edge);
        else
            picture.AddPolyline(shapes[k], PenOf(23, width));
    }
    counts.strips = static_cast<int>(shapes.size() - from);
}

// The point mark of a labelled point: a ring of 17 pixels and a cross of 13.
void AddPointMark(PainterScene& picture, POINT at)
{
    std::vector<POINT> ring{{at.x, at.y - 3}};
    std::vector<POINT> cross;
    for (int dx = -4; dx <= 4; ++dx) {
        for (int dy = -4; dy <= 4; ++dy) {
            const int d = std::abs(dx) + std::abs(dy);
            if (d == 1 || d == 3)
                ring.push_back({at.x + dx, at.y + dy});
            else if (d == 0 || d == 2 || (d == 4 && (dx == 0 || dy == 0)))
                cross.push_back({at.x + dx, at.y + dy});
        }
    }
    picture.AddPoints(ring, RGB(255, 255, 0));
    picture.AddPoints(cross, RGB(255, 0, 0));
}

// A point's mark and its text, in the small font.
void AddPointLabel(PainterScene& picture, POINT at, const std::string& text, CVelmoraView& view, PainterCounts& counts)
{
    AddPointMark(picture, at);
    picture.AddText(at.x + 3, at.y + 3, text, static_cast<HFONT>(view.m_statusFont.m_hObject),
                    PickDayNightEntry(MapPalette, 38));
    ++counts.texts;
}

// Each job polygon on the picture as its 2-pixel outline, labelled at its middle.
void AddJobPolygons(PainterScene& picture, const CVelmoraDoc& doc, CVelmoraView& view, PainterCounts& counts)
{
    for (const auto& polygon : doc.GetJob()->GetPolygons()) {
        const int n = polygon->GetCornerCount();
        if (n <= 2)
            continue;
        std::vector<POINT> outline;
        for (int i = 0; i <= n; ++i) {
            const PolygonCorner& c = polygon->GetCorners()[i % n];
            outline.push_back(Pixel(tagLOC2{c.latitude, c.longitude}));
        }
        if (!OnPicture(outline, 1))
            continue;
        const int kind = polygon->GetType();
        PainterScene::Pen pen = PenOf(kind == 0 ? 15 : kind == 1 ? 16 : kind == 2 ? 17 : 14, 2);
        pen.round = false;  // the outline pen has flat ends and mitred corners
        picture.AddPolyline(outline, pen);
        const POINT label = Pixel(polygon->GetCentroid());
        picture.AddText(label.x - 2, label.y + 2, " " + polygon->GetName(),
                        static_cast<HFONT>(view.m_statusFont.m_hObject), PickDayNightEntry(MapPalette, 38));
        ++counts.polygons;
        ++counts.texts;
    }
}

// The route's waypoints on the picture: each with its mark, name and chevron, then each with its
// triangle and number, and the dashed leg from the one before.
void AddRoute(PainterScene& picture, CVelmoraView& view, PainterCounts& counts)
{
    const SRoute* route = g_Waypoints.FindRoute(1);
    if (!route)
        return;
    std::vector<const SWaypoint*> shown;
    for (const SWaypoint& w : route->waypoints)
        if (w.number >= 1 && OnPicture({Pixel(tagLOC2{w.latitude, w.longitude})}))
            shown.push_back(&w);
    for (const SWaypoint* w : shown) {
        const POINT s = Pixel(tagLOC2{w->latitude, w->longitude});
        AddPointLabel(picture, s, w->name, view, counts);
        // The chevron at its smallest, 16 pixels, beyond 1:50,000.
        picture.AddPolyline({{s.x - 1, s.y + 1}, {s.x - 1, s.y - 14}, {s.x - 4, s.y - 9}}, PenOf(39));
        ++counts.lines;
    }
    const COLORREF ink = PickDayNightEntry(MapPalette, 18);
    PainterScene::Pen triangle;
    triangle.colour = PickDayNightEntry(GuideLineColours, 4);
    PainterScene::Pen leg = PenOf(18);
    leg.dashed = true;
    const POINT* previous = nullptr;
    POINT last{};
    for (const SWaypoint* w : shown) {
        const POINT s = Pixel(tagLOC2{w->latitude, w->longitude});
        picture.AddPolyline({{s.x, s.y - 4}, {s.x + 3, s.y + 3}, {s.x - 3, s.y + 3}, {s.x, s.y - 4}}, triangle);
        picture.AddText(s.x + 3, s.y + 3, "1-" + std::to_string(w->number) + " " + w->name,
                        static_cast<HFONT>(view.m_statusFont.m_hObject), ink);
        if (previous)
            picture.AddPolyline({*previous, s}, leg);
        last = s;
        previous = &last;
        counts.lines += 2;
        ++counts.texts;
    }
}

// The swath lines on the picture, the current swath's line across the map, the A/B line and the
// labels of A and B (which the A/B-line and the point-label layers both write).
void AddPattern(PainterScene& picture, CVelmoraView& view, PainterCounts& counts)
{
    ABLINE line;
    int low = 0;
    int high = -1;
    int current = 0;
    {
        ModelLockGuard model(GetModelLock());
        const SPattern* pattern = g_Swathing.GetCurrentPattern();
        if (!pattern || !pattern->GetABLine(0))
            return;
        line = *pattern->GetABLine(0);
        current = pattern->GetManualSwathNumber();
    }
    g_Swathing.GetSwathRange(low, high);
    const double w = line.swathWidth < 1.0 ? kDefaultSwathWidth : line.swathWidth;
    const double h = line.heading * M_PI / 180.0;
    const double dLat = -w * kPatternDegreesPerMetre * std::sin(h);
    const double dLon = w * kPatternDegreesPerMetre * std::cos(h) / std::cos(line.A.latitude * M_PI / 180.0);
    auto shifted = [&](const tagLOC3& p, int n) { return tagLOC2{p.latitude + n * dLat, p.longitude + n * dLon}; };
    const int width = view.GetScaleRatio() < 12000.0 ? 3 : 1;
    for (int n = std::max(low, -10000); n <= std::min(high, 10000); ++n) {
        const std::vector<POINT> ends{Pixel(shifted(line.A, n)), Pixel(shifted(line.B, n))};
        if (OnPicture(ends, width)) {
            picture.AddPolyline(ends, PenOf(n == 0 ? 42 : 40, width));
            ++counts.lines;
        }
    }
    tagLOC2 a = shifted(line.A, current);
    tagLOC2 b = shifted(line.B, current);
    CVelmoraView::ExtendLineToBox(a, b, view.GetVisibleBox());
    picture.AddPolyline({Pixel(a), Pixel(b)}, PenOf(41, width));
    const POINT pointA = Pixel(tagLOC2{line.A.latitude, line.A.longitude});
    const POINT pointB = Pixel(tagLOC2{line.B.latitude, line.B.longitude});
    picture.AddPolyline({pointA, pointB}, PenOf(42));
    counts.lines += 2;
    for (int twice = 0; twice < 2; ++twice) {
        AddPointLabel(picture, pointA, "A", view, counts);
        AddPointLabel(picture, pointB, "B", view, counts);
    }
}

// The breadcrumb track: each pair of consecutive points on the picture as a 1-pixel line.
void AddBreadcrumbs(PainterScene& picture, const CVelmoraView& view, PainterCounts& counts)
{
    for (const std::vector<tagLOC2>& block : view.GetBreadcrumbBlocks()) {
        for (size_t i = block.size(); i-- > 1;) {
            const tagLOC2& p = block[i];
            const tagLOC2& q = block[i - 1];
            if (std::fabs(p.latitude - q.latitude) >= kBreadcrumbGapDegrees ||
                std::fabs(p.longitude - q.longitude) >= kBreadcrumbGapDegrees)
                continue;
            const std::vector<POINT> ends{Pixel(p), Pixel(q)};
            if (OnPicture(ends)) {
                picture.AddPolyline(ends, PenOf(21));
                ++counts.lines;
            }
        }
    }
}

// The texts of the map's edges in these scenes, in the view's fonts where the frame writes them:
// the two guidance texts, the trim, the logging line, the scale bar's text and the boom line.
void AddEdgeTexts(PainterScene& picture, CVelmoraView& view, PainterCounts& counts)
{
    const struct {
        int x;
        int y;
        const char* text;
        CFont* font;
        int entry;
    } texts[] = {
        {7, 2, "XTE 12.3 R", &view.m_font20a, 11},    {644, 2, "Swath 12", &view.m_font20a, 11},
        {4, 104, "TRIM: +0.00%", &view.m_statusFont, 34}, {1189, 754, "Log Off", &view.m_statusFont, 27},
        {34, 775, "10 km: 1 cm", &view.m_scaleFont, 32},  {630, 774, " ", &view.m_statusFont, 30},
    };
    for (const auto& t : texts) {
        picture.AddText(t.x, t.y, t.text, static_cast<HFONT>(t.font->m_hObject), PickDayNightEntry(MapPalette, t.entry));
        ++counts.texts;
    }
}

void SetPainterCounters(benchmark::State& state, const PainterScene& picture, const PainterCounts& counts)
{
    state.counters["strips_drawn"] = counts.strips;
    state.counters["polygons_drawn"] = counts.polygons;
    state.counters["lines"] = counts.lines;
    state.counters["texts"] = counts.texts;
    state.counters["primitives"] = picture.Primitives();
}

void BM_RenderMapFullField(benchmark::State& state)
{
    FullFieldScene scene(state.range(0) != 0);
    if (!scene.Ready()) {
        state.SkipWithError("no frame");
        return;
    }
    int routeLines = 0;
    scene.View().m_routeLineSpy = [&](int, int) { ++routeLines; };
    for (auto _ : state) {
        if (!scene.Frame()) {
            state.SkipWithError("the frame did not complete");
            break;
        }
    }
    CountDrawn(state, scene.Doc(), scene.View());
    state.counters["route_lines"] = benchmark::Counter(routeLines, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderMapFullField)->ArgName("all_on_map")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The full field's strips, job polygons, route and texts, in the frame's order and pens.
void BM_PainterOnlyFullField(benchmark::State& state)
{
    FullFieldScene scene(state.range(0) != 0);
    if (!scene.Ready()) {
        state.SkipWithError("no frame");
        return;
    }
    PainterScene picture(kWidth, kHeight, PickDayNightEntry(MapPalette, 2));
    PainterCounts counts;
    AddStrips(picture, scene.Doc(), scene.View(), counts);
    AddJobPolygons(picture, scene.Doc(), scene.View(), counts);
    AddRoute(picture, scene.View(), counts);
    AddEdgeTexts(picture, scene.View(), counts);
    // The painter begun and the glyphs cached, as the frames before a measured one leave them.
    picture.Draw();
    for (auto _ : state)
        picture.Draw();
    SetPainterCounters(state, picture, counts);
}
BENCHMARK(BM_PainterOnlyFullField)->ArgName("all_on_map")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The coverage, pattern and breadcrumb layers at their heaviest, at the scale of the argument.
void BM_RenderMapDenseCoverage(benchmark::State& state)
{
    DenseScene scene(static_cast<double>(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state) {
        if (!scene.Frame()) {
            state.SkipWithError("the frame did not complete");
            break;
        }
    }
    state.counters["selected"] = static_cast<double>(scene.View().GetSelectedStrips().size());
}
BENCHMARK(BM_RenderMapDenseCoverage)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The dense field's breadcrumbs, strips, swath lines, A/B line and texts, in the frame's order
// and pens.
void BM_PainterOnlyDenseCoverage(benchmark::State& state)
{
    DenseScene scene(static_cast<double>(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("no frame");
        return;
    }
    PainterScene picture(kWidth, kHeight, PickDayNightEntry(MapPalette, 2));
    PainterCounts counts;
    AddBreadcrumbs(picture, scene.View(), counts);
    AddStrips(picture, scene.Doc(), scene.View(), counts);
    AddPattern(picture, scene.View(), counts);
    AddEdgeTexts(picture, scene.View(), counts);
    picture.Draw();
    for (auto _ : state)
        picture.Draw();
    SetPainterCounters(state, picture, counts);
}
BENCHMARK(BM_PainterOnlyDenseCoverage)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The selection of the strips to draw, over 10,000 strips spread over 60 km.
void BM_SelectVisibleCoverage(benchmark::State& state)
{
    BenchDrive benchDrive;
    auto doc = std::make_unique<CVelmoraDoc>();
    auto view = std::make_unique<CVelmoraView>();
    g_pDoc = doc.get();
    const uint8_t autoZoom = AutoZoom;
    AutoZoom = 0;
    PaintSpreadStrips(*doc, 10000, 49, kLat, kLon);
    view->m_selectedStrips.assign(static_cast<size_t>(doc->GetCoverageCapacity()) + 50, 0);
    LOCRECT box;
    box.south = kLat;
    box.north = kLat + 0.3;
    box.west = kLon;
    box.east = kLon + 0.4;
    for (auto _ : state)
        view->SelectVisibleCoverage(box);
    state.counters["selected"] = static_cast<double>(view->GetSelectedStrips().size());
    AutoZoom = autoZoom;
    view.reset();
    g_pDoc = nullptr;
    doc.reset();
}
BENCHMARK(BM_SelectVisibleCoverage)->Unit(benchmark::kMicrosecond);

}  // namespace
