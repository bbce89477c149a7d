// Distance, bearing and point-in-polygon run for every fix and every item drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/Geodesy.h"

namespace {

void BM_LatLonDistance(benchmark::State& state)
{
    double lat = 45.0;
    for (auto _ : state) {
        // Each iteration nudges the start latitude by 1e-7 degrees, so no two calls get the same
        // input; a million iterations drift it only 0.1 degree.
        lat += 1e-7;
        benchmark::DoNotOptimize(LatLonDistance(lat, -93.0, 45.001, -92.999));
    }
}
BENCHMARK(BM_LatLonDistance);

void BM_LatLonBearing(benchmark::State& state)
{
    double lat = 45.0;
    for (auto _ : state) {
        lat += 1e-7;
        benchmark::DoNotOptimize(LatLonBearing(lat, -93.0, 45.001, -92.999));
    }
}
BENCHMARK(BM_LatLonBearing);

void BM_PointInPolygon1000(benchmark::State& state)
{
    std::vector<tagLOC2> polygon(1000);
    for (int i = 0; i < 1000; ++i) {
        const double a = i * 2 * 3.14159265358979 / 1000;
        // The radius swings 30% about 0.01 degree, seven times around, giving a wavy outline with
        // concave stretches that runs from 0.007 to 0.013 degree.
        const double r = 0.01 * (1 + 0.3 * std::sin(7 * a));
        polygon[i] = tagLOC2{45 + r * std::cos(a), -93 + r * std::sin(a)};
    }
    // The point is about 0.0022 degree from the centre, inside even the outline's narrowest 0.007,
    // and the 1e-9 steps below keep it there.
    tagLOC2 p{45.001, -93.002};
    for (auto _ : state) {
        p.latitude += 1e-9;
        benchmark::DoNotOptimize(PointInPolygon(polygon.data(), 1000, p));
    }
}
BENCHMARK(BM_PointInPolygon1000);

}  // namespace
