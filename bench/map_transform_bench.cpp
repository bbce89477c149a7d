// Parts of the 20 ms map frame: the transform of every corner of the largest field polygon a job
// holds, and the auto-scale fit test over the most coverage strips the map draws, all of them
// off the map so that the test looks at every point it may.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchDrive.h"
#include "FieldCoverage.h"
#include "FieldPolygons.h"
#include "app/CVelmoraDoc.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "view/CVelmoraView.h"
#include "view/SViewTransform.h"

namespace {

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;

void BM_LatLonToScreenPolygon(benchmark::State& state)
{
    const auto polygon = MakeFieldPolygon(0, 1000, kLat, kLon);
    const PolygonCorner* corners = polygon->GetCorners();
    const int count = polygon->GetCornerCount();
    g_ViewTransform.SetAngle(37.0);
    g_ViewTransform.SetScale(5000.0);
    g_ViewTransform.SetCentre(kLat + 0.006, kLon + 0.008);
    g_ViewTransform.SetScreenCentre(320, 240);
    long sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            int x = 0, y = 0;
            g_ViewTransform.LatLonToScreen(tagLOC2{corners[i].latitude, corners[i].longitude}, x, y);
            sum += x + y;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LatLonToScreenPolygon)->Unit(benchmark::kMicrosecond);

void BM_CheckAutoScaleFit10000Strips(benchmark::State& state)
{
    BenchDrive benchDrive;

    auto doc = std::make_unique<CVelmoraDoc>();
    auto view = std::make_unique<CVelmoraView>();
    g_pDoc = doc.get();
    g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();

    // 10,000 strips of 16 pairs, as a flight log paints them.
    PaintSpreadStrips(*doc, 10000, 16, kLat, kLon);
    view->m_selectedStrips.resize(static_cast<size_t>(doc->GetCoverageStripCount()));
    for (int i = 0; i < doc->GetCoverageStripCount(); ++i)
        view->m_selectedStrips[static_cast<size_t>(i)] = i;
    view->m_selectedCount = doc->GetCoverageStripCount();
    g_ViewTransform.SetAngle(0.0);
    g_ViewTransform.SetCentre(kLat - 1.0, kLon);
    view->SetMapScale(3000.0);

    for (auto _ : state) {
        view->m_zoomOutRequest = 0;
        view->CheckAutoScaleFit();
    }
    if (view->m_zoomOutRequest != 1)
        state.SkipWithError("the coverage should lie off the map");
    state.counters["strips"] = view->m_selectedCount;

    view.reset();
    g_pDoc = nullptr;
    doc.reset();
}
BENCHMARK(BM_CheckAutoScaleFit10000Strips)->Unit(benchmark::kMicrosecond);

}  // namespace
