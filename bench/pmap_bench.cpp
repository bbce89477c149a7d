// The flow cycle asks the prescription map for the rate at the aircraft every 50 ms on the
// timer's thread: the zone under it, then its grid cell's code, read from the data file only
// when the aircraft has moved into another cell. The largest maps hold 500 zones of up to 1000
// corners over a grid of 100 m cells.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "BenchDrive.h"
#include "bench/FieldPolygons.h"
#include "guidance/SPMap.h"
#include "platform/kernel/WinPath.h"

namespace {

constexpr int kZones = 500;
constexpr int kCorners = 1000;
constexpr double kLat0 = 45.0;
constexpr double kLon0 = -93.0;
// The grid's north-west corner and cells of about 100 m over the 20 x 25 fields.
constexpr double kNorth = 45.37;
constexpr double kWest = -93.01;
constexpr double kCell = 0.001;
constexpr int kRows = 380;
constexpr int kColumns = 640;

// The map as a load leaves it: its zones, the grid header and the data file. (A load of the
// header text itself would cost the smoke run under the sanitizers half a minute.)
struct LoadedMap {
    BenchDrive drive;
    SPMap map;
    LoadedMap()
    {
        std::string grid(static_cast<size_t>(kRows) * kColumns, '\0');
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = static_cast<char>(1 + i % 254);
        std::ofstream(plat::NativePath("C:\\Corvane\\Data\\bench.PMD"), std::ios::binary) << grid;
        SPMap::GridHeader header;
        header.originLat = kNorth;
        header.originLon = kWest;
        header.cellHeight = header.cellWidth = kCell;
        header.rows = kRows;
        header.columns = kColumns;
        header.chemicals = 1;
        header.rate = 10.0;
        header.minimum = 5.0;
        header.maximum = 20.0;
        header.tableKind = 1;
        if (!map.SetGrid(header, "C:\\Corvane\\Data\\bench.PMD"))
            std::abort();
        map.BuildRateTable();
        for (int f = 0; f < kZones; ++f) {
            auto zone = MakeFieldPolygon<SFlowPoly>(f, kCorners, kLat0, kLon0);
            zone->SetType(POLY_INCLUSION);
            if (map.AddPolygon(std::move(zone)) != 0)
                std::abort();
        }
        map.SetLoaded("bench", "", map.ComputeArea());
        map.SetDefaultRate(50.0);
    }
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
