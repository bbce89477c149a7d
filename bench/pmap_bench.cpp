// The flow cycle asks the prescription map for the rate at the aircraft every 50 ms on the
// timer's thread: the zone under it, then its grid cell's code, read from the data file only
// when the aircraft has moved into another cell. The largest maps hold 500 zones of up to 1000
// corners over a grid of 100 m cells.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDrive.h"
#include "bench/BenchMap.h"
#include "guidance/SPMap.h"

namespace {

using namespace benchmap;

// The map as a load leaves it, with the data file on its drive.
struct LoadedMap {
    BenchDrive drive;
    SPMap map;
    LoadedMap() { FillBenchMap(map); }
};

SPMap& Map()
{
    static LoadedMap loaded;
    return loaded.map;
}

// The aircraft standing in one cell of a zone: the zone test, no read.
void BM_RateInOneCell(benchmark::State& state)
{
    SPMap& map = Map();
    for (auto _ : state)
        benchmark::DoNotOptimize(map.GetPolygonRateAtLoc(0, kLat0 + 0.0001, kLon0, -1));
}
BENCHMARK(BM_RateInOneCell);

// Every look-up in another cell of the same zone: a seek and a read each time.
void BM_RateAcrossCells(benchmark::State& state)
{
    SPMap& map = Map();
    int step = 0;
    for (auto _ : state) {
        const double lon = kLon0 - 0.005 + (step++ % 10) * kCell;
        benchmark::DoNotOptimize(map.GetPolygonRateAtLoc(0, kLat0 + 0.0001, lon, -1));
    }
}
BENCHMARK(BM_RateAcrossCells);

// A fix flying across the map at about 60 m/s sampled every 50 ms: over all 500 zones.
void BM_RateOverFiveHundredZones(benchmark::State& state)
{
    SPMap& map = Map();
    double lat = kLat0;
    double lon = kLon0;
    for (auto _ : state) {
        lat += 0.00003;
        lon += 0.00005;
        if (lat > 45.35)
            lat = kLat0;
        if (lon > -92.4)
            lon = kLon0;
        benchmark::DoNotOptimize(map.GetPolygonRateAtLoc(0, lat, lon, -1));
    }
}
BENCHMARK(BM_RateOverFiveHundredZones);

}  // namespace
