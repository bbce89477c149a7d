// Cross-track distance runs on every fix for the current swath and its neighbours, and for the
// map's corners on every frame; the nearest swath for the swath key.
#include <benchmark/benchmark.h>

#include <memory>

#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"

namespace {

std::unique_ptr<SPattern> MultiFieldPattern()
{
    g_Swathing.SetOffsetDistance(0.0);
    std::unique_ptr<SPattern> p = CreatePattern(PT_MULTI_BACK_TO_BACK);
    for (int f = 0; f < 3; ++f) {
        tagLOC3 a;
        a.latitude = 45.0 + 0.02 * f;
        a.longitude = -93.0;
        tagLOC3 b;
        b.latitude = 45.01 + 0.02 * f;
        b.longitude = -92.99 + 0.003 * f;
        p->SetABPoint(2 * f, a);
        p->SetABPoint(2 * f + 1, b);
    }
    p->SetSwathWidth(21.0);
    p->RecomputeLines();
    return p;
}

// One fix: the current swath and both neighbours, the line's heading unchanged.
void BM_GetCrossTrackPerFix(benchmark::State& state)
{
    std::unique_ptr<SPattern> p = MultiFieldPattern();
    tagLOC3 pos;
    pos.latitude = 45.004;
    pos.longitude = -92.9953;
    pos.altitude = 120.0f;
    for (auto _ : state) {
        pos.latitude += 1e-7;
        for (int swath = 6; swath <= 8; ++swath)
            benchmark::DoNotOptimize(p->GetCrossTrack(0, swath, pos));
    }
}
BENCHMARK(BM_GetCrossTrackPerFix);

// Alternating between lines of different headings, so the sine and cosine are taken each time.
void BM_GetCrossTrackChangingHeading(benchmark::State& state)
{
    std::unique_ptr<SPattern> p = MultiFieldPattern();
    tagLOC3 pos;
    pos.latitude = 45.004;
    pos.longitude = -92.9953;
    int line = 0;
    for (auto _ : state) {
        line = (line + 1) % 3;
        benchmark::DoNotOptimize(p->GetCrossTrack(line, 3, pos));
    }
}
BENCHMARK(BM_GetCrossTrackChangingHeading);

void BM_GetNearestSwath(benchmark::State& state)
{
    std::unique_ptr<SPattern> p = MultiFieldPattern();
    tagLOC2 pos;
    pos.latitude = 45.004;
    pos.longitude = -92.9953;
    for (auto _ : state) {
        pos.longitude += 1e-7;
        benchmark::DoNotOptimize(p->GetNearestSwath(1, pos));
    }
}
BENCHMARK(BM_GetNearestSwath);

}  // namespace
