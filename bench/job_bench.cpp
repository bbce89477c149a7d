// Opening a job reads its whole file while the pilot waits, and saving it (after every boundary
// closed and every polygon edited) writes it whole: the largest jobs hold 500 polygons of 1000
// corners.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/BenchDrive.h"
#include "bench/FieldPolygons.h"
#include "guidance/CJob.h"

namespace {

constexpr int kPolygons = 500;
constexpr int kCorners = 1000;
constexpr const char* kFolder = "C:\\Corvane\\Data\\";

// Job 1 with the largest job's fields, as a load leaves them.
void FillJob(CJob& job)
{
    job.SetNumber(1);
    for (int f = 0; f < kPolygons; ++f)
        job.AddPolygon(MakeFieldPolygon(f, kCorners, 45.0, -93.0));
}

void BM_LoadJobOf500PolygonsOf1000Corners(benchmark::State& state)
{
    BenchDrive drive;
    {
        CJob written;
        FillJob(written);
        if (written.SaveJob(kFolder, nullptr) != 0)
            std::abort();
    }
    CJob job;
    for (auto _ : state) {
        if (job.LoadJob(kFolder, 1) != 0 || job.GetPolygonCount() != kPolygons)
            std::abort();
        benchmark::DoNotOptimize(job.GetArea());
    }
}
BENCHMARK(BM_LoadJobOf500PolygonsOf1000Corners)->Unit(benchmark::kMillisecond);

void BM_SaveJobOf500PolygonsOf1000Corners(benchmark::State& state)
{
    BenchDrive drive;
    CJob job;
    FillJob(job);
    for (auto _ : state) {
        if (job.SaveJob(kFolder, nullptr) != 0)
            std::abort();
    }
}
BENCHMARK(BM_SaveJobOf500PolygonsOf1000Corners)->Unit(benchmark::kMillisecond);

}  // namespace
