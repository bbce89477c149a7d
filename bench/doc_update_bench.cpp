// The document's per-fix update runs on every fix from the map view's 50 ms timer: spray state,
// a painted pair every 490 ms, the distance to the nearest job polygon edge ahead and target
// tracking. A job holds up to 500 polygons of 1000 corners; the update must stay far below the
// tick. Each case shows what one fix costs; 500 fields of 1000 corners is the largest job, 1000
// shows how the cost grows with the fields.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "bench/BenchDrive.h"
#include "bench/FieldPolygons.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"
#include "guidance/SSprayBoom.h"
#include "logging/SLogging.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

constexpr int kCorners = 1000;
constexpr double kLat0 = 45.02;
constexpr double kLon0 = -93.0;
// The fixes of one crossing of the job.
constexpr int kCrossingFixes = 500;

std::atomic<uint32_t> g_tick{1000000};
uint32_t ReadTick()
{
    return g_tick.load();
}

void BM_UpdateOnFix(benchmark::State& state)
{
    BenchDrive drive;
    plat::SetTickSource(&ReadTick);
    CVelmoraDoc doc;
    CVelmoraView view;
    g_pDoc = &doc;
    g_pView = &view;
    g_Logging.SetLoggingOn(false);
    const int fields = static_cast<int>(state.range(0));
    AddFieldPolygons(*doc.GetJob(), fields, kCorners, kLat0, kLon0);
    // One crossing of the fields, south-west to north-east, in kCrossingFixes fixes evenly spaced
    // along it; the iterations fly it over and over, so every figure is the mean over the same
    // fixes however many iterations run.
    const FieldGridExtent extent = FieldExtent(fields, kLat0, kLon0);
    std::vector<SPosGps> crossing(kCrossingFixes);
    for (int i = 0; i < kCrossingFixes; ++i) {
        const double along = (i + 0.5) / kCrossingFixes;
        SPosGps& fix = crossing[static_cast<size_t>(i)];
        fix.latitude = extent.south + along * (extent.north - extent.south);
        fix.longitude = extent.west + along * (extent.east - extent.west);
        fix.speed = 50.0f;
        // A slow weave about north-east, so pairs keep coming.
        fix.heading = static_cast<float>(35.0 + 5.0 * std::sin(i * 0.05));
    }
    SSprayBoom boom;
    boom.SetSegmentCount(1);
    *boom.GetSegment(0) = SSprayBoomSegment(-10.0, 10.0, true);
    g_FlowControl.SetBoomSnapshot(boom);
    doc.ResetCoverage();
    doc.SetSprayState(true);

    size_t n = 0;
    for (auto _ : state) {
        g_tick += 50;
        view.SetCurrentFix(crossing[n++ % crossing.size()]);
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
BENCHMARK(BM_UpdateOnFix)->Arg(1)->Arg(50)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Painting a long flight's coverage: the given number of strips of two pairs each, as a log
// replay paints them into an empty store, every strip 1.1 km from the last so that each starts
// anew. The cost per strip stays the same however many the store already holds.
void BM_PaintCoverageStrips(benchmark::State& state)
{
    BenchDrive drive;
    CVelmoraDoc doc;
    g_pDoc = &doc;
    const int strips = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        doc.ResetCoverage();
        // The freed strips go back, so every round allocates as a flight does, from fresh
        // memory, not from the free lists a reset of 200,000 strips leaves behind.
        malloc_trim(0);
        state.ResumeTiming();
        for (int s = 0; s < strips; ++s) {
            for (int p = 0; p < 2; ++p) {
                tagLOC3 at;
                at.latitude = kLat0 + (s % 2) * 0.01 + p * 10.0 * kPatternDegreesPerMetre;
                at.longitude = kLon0 + (s % 1000) * 1e-5;
                doc.SetLastFixPosition(at);
                doc.PaintCoverage(true);
            }
        }
        benchmark::DoNotOptimize(doc.GetCoverageStripCount());
    }
    state.counters["strips"] = doc.GetCoverageStripCount();
    state.counters["us_per_strip"] =
        benchmark::Counter(strips * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    doc.ResetCoverage();
    g_pDoc = nullptr;
}
BENCHMARK(BM_PaintCoverageStrips)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
