// The document's per-fix update runs on every fix from the map view's 50 ms timer: spray state,
// a painted pair every 490 ms, the distance to the nearest job polygon edge ahead and target
// tracking. A job holds up to 500 polygons of 1000 corners; the update must stay far below the
// tick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/SPolygon.h"
#include "guidance/SSprayBoom.h"
#include "logging/SLogging.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

constexpr int kCorners = 1000;

std::atomic<uint32_t> g_tick{1000000};
uint32_t ReadTick()
{
    return g_tick.load();
}

// Ragged field outlines about 1.5 km across on a grid of 2 km cells, north of the flight line.
void AddFields(CJob& job, int count)
{
    for (int f = 0; f < count; ++f) {
        const double lat0 = 45.02 + (f / 25) * 0.018;
        const double lon0 = -93.0 + (f % 25) * 0.025;
        auto p = std::make_unique<SPolygon>();
        p->SetId(f + 1);
        p->SetType(POLY_INCLUSION);
        p->SetInUse(true);
        PolygonCorner* c = p->AllocCorners(kCorners);
        for (int i = 0; i < kCorners; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / kCorners;
            const double r = 0.006 * (1.0 + 0.15 * std::sin(7.0 * a + f) + 0.05 * std::sin(53.0 * a));
            c[i].latitude = lat0 + r * std::sin(a);
            c[i].longitude = lon0 + r * 1.4 * std::cos(a);
        }
        p->SetCornerCount(kCorners);
        p->UpdateGeometry();
        job.AddPolygon(std::move(p));
    }
}

void BM_UpdateOnFix(benchmark::State& state)
{
    plat::SetTickSource(&ReadTick);
    CVelmoraDoc doc;
    CVelmoraView view;
    g_pDoc = &doc;
    g_pView = &view;
    g_Logging.SetLoggingOn(false);
    AddFields(*doc.GetJob(), static_cast<int>(state.range(0)));
    SSprayBoom boom;
    boom.SetSegmentCount(1);
    *boom.GetSegment(0) = SSprayBoomSegment(-10.0, 10.0, true);
    g_FlowControl.SetBoomSnapshot(boom);
    doc.ResetCoverage();
    doc.SetSprayState(true);

    SPosGps fix;
    fix.latitude = 45.0;
    fix.longitude = -93.0;
    fix.speed = 50.0f;
    int n = 0;
    for (auto _ : state) {
        // 50 ms and 2.5 m on, heading north-east with a slow weave so pairs keep coming.
        g_tick += 50;
        fix.latitude += 1.6e-5;
        fix.longitude += 2.2e-5;
        fix.heading = static_cast<float>(35.0 + 5.0 * std::sin(++n * 0.05));
        view.SetCurrentFix(fix);
        benchmark::DoNotOptimize(doc.UpdateOnFix());
        // A new field every so often: start over from the first strip.
        if (doc.GetCurrentStripIndex() > 1000)
            doc.ResetCoverage();
    }
    g_pDoc = nullptr;
    g_pView = nullptr;
    g_FlowControl.SetBoomSnapshot(SSprayBoom());
    plat::SetTickSource(nullptr);
}
BENCHMARK(BM_UpdateOnFix)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
