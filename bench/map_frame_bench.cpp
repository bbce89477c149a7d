// A whole map frame at 1280 x 800 with the largest field data loaded: 10,000 coverage strips,
// 100 job polygons of 200 corners and a route of 99 waypoints, at 1:100,000 around the aircraft
// and with all of it on the map; and the heaviest frame for the coverage and pattern layers: a
// field of 10,000 strips of 49 pairs (all on the map at 1:100,000, as lines; as quads at 1:2000),
// about 200 swath lines and 4000 breadcrumbs. A frame must stay within 20 ms (an optimised build) so
// the draw thread keeps up with five redraws a second and leaves the processor to the rest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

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
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "platform/ui/backend/Backend.h"
#include "view/CVelmoraView.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;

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

// all_on_map 0: at 1:100,000 about the aircraft amid the fields, the map shows most polygons and
// a fifth of the strips, selected once. all_on_map 1: at 1:300,000 over the middle of the
// strips (they reach 60 km north and east) every strip and polygon is on the map, and the strips
// are selected anew in every frame, as a frame after the aircraft moved selects them.
void BM_RenderMapFullField(benchmark::State& state)
{
    const bool allOnMap = state.range(0) != 0;
    plat::backend::Start();  // fonts and pictures need the toolkit
    BenchDrive benchDrive;
    auto doc = std::make_unique<CVelmoraDoc>();
    auto view = std::make_unique<CVelmoraView>();
    g_pDoc = doc.get();
    g_pView = view.get();
    g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    const uint8_t autoZoom = AutoZoom;
    AutoZoom = 0;

    // 10,000 strips of 16 pairs, as a flight log paints them.
    PaintSpreadStrips(*doc, 10000, 16, kLat, kLon);
    AddFieldPolygons(*doc->GetJob(), 100, 200, kLat, kLon);
    tagLOC3 aircraft;
    aircraft.latitude = kLat + (allOnMap ? 0.27 : 0.03);
    aircraft.longitude = kLon + (allOnMap ? 0.39 : 0.15);
    doc->SetLastFixPosition(aircraft);
    CGpsDrive drive(aircraft.latitude, aircraft.longitude, 120.0);
    drive.SetSpeed(0.001);
    SGpsSimulate gps(&drive);
    theApp.g_pGps = &gps;
    gps.TakeLatestPosition();
    gps.SetFixValid(true);
    view->ReadAircraftFix();
    // The current route: 99 waypoints zigzagging over the map about the aircraft.
    doc->m_currentRoute = 1;
    for (int n = 1; n <= 99; ++n) {
        tagLOC2 w;
        w.latitude = aircraft.latitude - 0.08 + n * 0.0016;
        w.longitude = aircraft.longitude + ((n % 2) ? -0.12 : 0.12);
        g_Waypoints.SetWaypoint(1, n, w, "WP" + std::to_string(n));
    }

    if (!view->MakeOffscreenBufferForTest(1280, 800)) {
        state.SkipWithError("no off-screen bitmap");
        return;
    }
    view->m_working.upMode = 2;  // North Up
    view->SetScale(allOnMap ? 300000.0 : 100000.0);
    int routeLines = 0;
    view->m_routeLineSpy = [&](int, int) { ++routeLines; };
    // The first frame grows the selection array for the document's strips.
    view->RenderMapForTest();
    routeLines = 0;
    for (auto _ : state) {
        if (allOnMap)
            view->m_forceReselect = true;
        if (!view->RenderMapForTest()) {
            state.SkipWithError("the frame did not complete");
            break;
        }
    }
    CountDrawn(state, *doc, *view);
    state.counters["route_lines"] = benchmark::Counter(routeLines, benchmark::Counter::kAvgIterations);

    g_Waypoints.FreeAllRoutes();
    AutoZoom = autoZoom;
    theApp.g_pGps = nullptr;
    g_pView = nullptr;
    view.reset();
    g_pDoc = nullptr;
    doc.reset();
}
BENCHMARK(BM_RenderMapFullField)->ArgName("all_on_map")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The coverage, pattern and breadcrumb layers at their heaviest, at the scale of the argument.
void BM_RenderMapDenseCoverage(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    plat::backend::Start();
    BenchDrive benchDrive;
    BenchWorld world(kLat, kLon);
    CVelmoraDoc* doc = world.doc.get();
    CVelmoraView* view = world.view.get();
    CGpsDrive& drive = world.drive;
    SGpsSimulate& gps = world.gps;
    CaptureNorthLine(drive, gps, kLat, kLon, 5000.0);
    const uint8_t autoZoom = AutoZoom;
    AutoZoom = 0;

    PaintFieldStrips(*doc, 10000, 49, kLat, kLon);
    tagLOC3 aircraft;
    aircraft.latitude = kLat + 4900.0 * kPatternDegreesPerMetre;
    aircraft.longitude = kLon + 1000.0 * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
    doc->SetLastFixPosition(aircraft);
    // The camera follows the aircraft's fix.
    drive.SetPosition(aircraft.latitude, aircraft.longitude, 120.0);
    gps.TakeLatestPosition();
    gps.SetFixValid(true);
    view->ReadAircraftFix();
    // About 200 swaths across the map, whatever the look-ahead point.
    const double mapMetres = 1330.0 / 3779.0 * scale;
    {
        ModelLockGuard model(GetModelLock());
        if (ABLINE* line = g_Swathing.GetABLine(0))
            line->swathWidth = mapMetres / 195.0;
    }
    view->m_abFromPolygon = true;
    // 4000 breadcrumbs circling the aircraft.
    for (int i = 0; i < 4000; ++i) {
        SPosGps fix;
        const double r = (50.0 + i * 0.05) * scale / 2000.0;
        fix.latitude = aircraft.latitude + r * std::sin(i * 0.05) * kPatternDegreesPerMetre;
        fix.longitude = aircraft.longitude + r * std::cos(i * 0.05) * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180.0);
        fix.heading = static_cast<float>(i % 360);
        view->RecordBreadcrumb(fix, true);
    }

    if (!view->MakeOffscreenBufferForTest(1280, 800)) {
        state.SkipWithError("no off-screen bitmap");
        return;
    }
    view->m_working.upMode = 2;  // North Up
    view->SetScale(scale);
    // The first frame grows the selection array for the document's strips.
    view->RenderMapForTest();
    for (auto _ : state) {
        view->m_forceReselect = true;
        if (!view->RenderMapForTest()) {
            state.SkipWithError("the frame did not complete");
            break;
        }
    }
    state.counters["selected"] = static_cast<double>(view->GetSelectedStrips().size());

    AutoZoom = autoZoom;
    g_Swathing.ResetPattern();
}
BENCHMARK(BM_RenderMapDenseCoverage)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
