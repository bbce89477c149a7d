// Any bytes as a prescription map: a header file and its grid. The first byte says how much of
// the end is the grid (that many 16-byte blocks); the rest is the header. Nothing crashes,
// hangs or overruns; a map that cannot be used says why; one that loads answers look-ups in
// and around its grid and in each zone, scans its grid and names its zones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "flow/CFlowControl.h"
#include "guidance/SPMap.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string& drive = fuzzing::MemoryDrive("map-file-fuzz");
        SetCurrentDirectory("C:\\");
        return drive;
    }();
    if (size == 0)
        return 0;
    const size_t grid = std::min<size_t>(size - 1, size_t{data[0]} * 16);
    WriteFile(folder + "/map.PMH", data + 1, size - 1 - grid);
    WriteFile(folder + "/map.PMD", data + size - grid, grid);

    // The look-up's rules differ by controller: plain, the dual controller, a gate.
    static const int kinds[][2] = {{FCK_UNKNOWN, FCT_VARIABLE_RATE},
                                   {FCK_DUAL_RIVULON, FCT_DUAL_VARIABLE_RATE},
                                   {FCK_SLUICOR, FCT_VARIABLE_RATE}};
    g_FlowControl.m_ctrlKind = kinds[size % 3][0];
    g_FlowControl.CtrlType = kinds[size % 3][1];

    // Without a document the grid is looked for at the drive's root, beside the header.
    SPMap map;
    map.SetPaths("C:\\map.PMH");
    std::string failure;
    const int result = map.OpenMapFiles(failure);
    if (result != 0 && result != POLY_TOO_MANY_CORNERS) {
        if (failure.empty())
            std::abort();
        return 0;
    }
    map.SetLoaded(map.GetName(), "", map.ComputeArea());
    map.SetDefaultRate(40.0);
    const SPMap::GridHeader& h = map.GetGridHeader();
    for (int i = -1; i <= 2; ++i)
        for (int j = -1; j <= 2; ++j)
            map.GetPolygonRateAtLoc(0, h.originLat - (i + 0.5) * h.cellHeight,
                                    h.originLon + (j + 0.5) * h.cellWidth, -1);
    int cursor = 0;
    while (const SFlowPoly* zone = map.NextPolygon(cursor)) {
        const tagLOC2 at = zone->GetCentroid();
        map.GetPolygonRateAtLoc(0, at.latitude, at.longitude, zone->GetId());
        map.GetDistanceToPolygonAhead(at, 45.0);
    }
    int smallest = 0;
    int largest = 0;
    if (map.ScanCodeRange(smallest, largest) == 0 && (smallest < 0 || largest > 255 || smallest > largest))
        std::abort();
    map.UpdatePolygonRateNames();
    for (int code = 0; code < 256; ++code)
        map.RateToShade(map.GetCodeRate(code));
    return 0;
}
