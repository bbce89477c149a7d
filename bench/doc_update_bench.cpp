// The document's per-fix update runs on every fix from the map view's 50 ms timer: spray state,
// a painted pair every 490 ms, the distance to the nearest job polygon edge ahead and target
// tracking. A job holds up to 500 polygons of 1000 corners; the update must stay far below the
// tick. Each case shows what one fix costs; the last, with 500 fields of 1000 corners, the most.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "app/CVelmoraDoc.h"
#include "bench/FieldPolygons.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/SPolygon.h"
#include "guidance/SSprayBoom.h"
#include "logging/SLogging.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

constexpr int kCorners = 1000;
constexpr double kLat0 = 45.02;
constexpr double kLon0 = -93.0;

std::atomic<uint32_t> g_tick{1000000};
uint32_t ReadTick()
{
    return g_tick.load();
}

void BM_UpdateOnFix(benchmark::State& state)
{
    plat::SetTickSource(&ReadTick);
    CVelmoraDoc doc;
    CVelmoraView view;
    g_pDoc = &doc;
    g_pView = &view;
    g_Logging.SetLoggingOn(false);
    const int fields = static_cast<int>(state.range(0));
    AddFieldPolygons(*doc.GetJob(), fields, kCorners, kLat0, kLon0);
    // The aircraft crosses the fields south-west to north-east and starts over at the south-west
    // corner when it leaves them, so every fix is flown over the job, however many are measured.
    const FieldGridExtent extent = FieldExtent(fields, kLat0, kLon0);
    SSprayBoom boom;
    boom.SetSegmentCount(1);
    *boom.GetSegment(0) = SSprayBoomSegment(-10.0, 10.0, true);
    g_FlowControl.SetBoomSnapshot(boom);
    doc.ResetCoverage();
    doc.SetSprayState(true);

    SPosGps fix;
    fix.latitude = extent.south;
    fix.longitude = extent.west;
    fix.speed = 50.0f;
    int n = 0;
    for (auto _ : state) {
        // 50 ms and 2.5 m on, heading north-east with a slow weave so pairs keep coming.
        g_tick += 50;
        fix.latitude += 1.6e-5;
        fix.longitude += 2.2e-5;
        if (fix.latitude > extent.north || fix.longitude > extent.east) {
            fix.latitude = extent.south;
            fix.longitude = extent.west;
        }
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
