#pragma once
// The largest prescription map, as a load leaves it: 500 zones of 1000 corners over a grid of
// about 100 m cells, its data file written to drive C: (which the caller provides). (A load of
// the header text itself would cost the smoke run under the sanitizers half a minute.)
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/FieldPolygons.h"
#include "guidance/SPMap.h"
#include "platform/kernel/WinPath.h"

namespace benchmap {

inline constexpr int kZones = 500;
inline constexpr int kCorners = 1000;
inline constexpr double kLat0 = 45.0;
inline constexpr double kLon0 = -93.0;
// The grid's north-west corner and cells of about 100 m over the 20 x 25 fields.
inline constexpr double kNorth = 45.37;
inline constexpr double kWest = -93.01;
inline constexpr double kCell = 0.001;
inline constexpr int kRows = 380;
inline constexpr int kColumns = 640;

inline void FillBenchMap(SPMap& map)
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

}  // namespace benchmap
