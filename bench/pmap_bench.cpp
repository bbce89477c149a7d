// The flow cycle asks the prescription map for the rate at the aircraft every 50 ms on the
// timer's thread: the zone under it, then its grid cell's code, read from the data file only
// when the aircraft has moved into another cell. The largest maps hold 500 zones of up to 1000
// corners over a grid of 100 m cells.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "BenchDrive.h"
#include "app/CVelmoraDoc.h"
#include "bench/FieldPolygons.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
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

void WriteMap(const std::string& folder)
{
    std::string header = plat::Format("Bench\r\n%.3f\r\n%.3f\r\n%.3f\r\n%.3f\r\n%d\r\n%d\r\n1\r\n1\r\nWater\r\n"
                                      "10 5 20\r\nC:\\maps\r\n1\r\n",
                                      kNorth, kWest, kCell, kCell, kRows, kColumns);
    for (int f = 0; f < kZones; ++f) {
        const auto field = MakeFieldPolygon(f, kCorners, kLat0, kLon0);
        header += plat::Format(".POL %04d %d\r\n INC\r\n", f + 1, 10 + f % 7);
        for (int i = 0; i < field->GetCornerCount(); ++i)
            header += plat::Format(" %.8f %.8f\r\n", field->GetCorners()[i].latitude, field->GetCorners()[i].longitude);
    }
    header += ".END\r\n";
    std::ofstream(folder + "/bench.PMH", std::ios::binary) << header;
    std::string grid(static_cast<size_t>(kRows) * kColumns, '\0');
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<char>(1 + i % 254);
    std::ofstream(folder + "/bench.PMD", std::ios::binary) << grid;
}

// The map loaded once for every benchmark of the program.
struct LoadedMap {
    BenchDrive drive;
    CVelmoraDoc doc;
    SPMap map;
    LoadedMap()
    {
        g_pDoc = &doc;
        WriteMap(plat::NativePath("C:\\Corvane\\Data"));
        if (map.LoadPMap("C:\\Corvane\\Data\\bench.PMH") != 0 || !map.IsLoaded() ||
            map.GetPolygonCount() != kZones)
            std::abort();
        map.SetDefaultRate(50.0);
        g_pDoc = nullptr;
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
