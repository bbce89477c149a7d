// Polygon blocks come in job and prescription-map files that travel on sticks: any bytes must
// read without a crash, a hang or a corner beyond the array, the geometry must run on whatever
// was read, and a block written and read back must come out the same the second time.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/HFile.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string g_folder;

std::string WriteBlock(SPolygon& polygon)
{
    {
        CStdioFile out;
        if (!out.Open("C:\\w.pol", CFile::modeCreate | CFile::modeWrite | CFile::typeText))
            std::abort();
        polygon.WritePol(out);
    }
    std::ifstream in(g_folder + "/w.pol", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<SPolygon> ReadWritten()
{
    HFile in;
    if (!in.Open("C:\\w.pol", CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        std::abort();
    std::string empty;
    in.ReadLine(empty);
    auto p = std::make_unique<SPolygon>();
    const int rc = p->ReadPol(in);
    if (rc != 0 && rc != POLY_TOO_MANY_CORNERS)
        std::abort();
    return p;
}

void Check(const SPolygon& p)
{
    if (p.GetCornerCount() < 0 || p.GetCornerCount() > p.GetCapacity() || p.GetCornerCount() > kMaxPolygonFileCorners + 1)
        std::abort();
    for (int i = 0; i < p.GetCornerCount(); ++i)
        if (!p.GetCorner(i))
            std::abort();
    const LOCRECT& b = p.GetBounds();
    const tagLOC2 centre = p.GetCentroid();
    (void)p.Contains(centre.latitude, centre.longitude);
    (void)p.Contains((b.north + b.south) / 2, (b.east + b.west) / 2);
    for (double heading : {0.0, 45.0, 90.0, 180.0, 271.0, -30.0})
        (void)p.DistanceAhead(centre, heading);
    if (p.GetArea() < 0.0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty())
        g_folder = fuzzing::MemoryDrive("polygon-fuzz");
    {
        std::ofstream out(g_folder + "/f.pol", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    HFile in;
    if (!in.Open("C:\\f.pol", CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        std::abort();
    std::vector<std::unique_ptr<SPolygon>> polygons;
    // Every read takes at least one line, so this ends with the data.
    for (int guard = 0;; ++guard) {
        if (guard > static_cast<int>(size) + 1)
            std::abort();
        auto p = std::make_unique<SPolygon>();
        const int rc = p->ReadPol(in);
        if (rc == POLY_NO_DATA)
            break;
        if (rc != 0 && rc != POLY_TOO_MANY_CORNERS)
            std::abort();
        Check(*p);
        polygons.push_back(std::move(p));
    }
    for (std::unique_ptr<SPolygon>& p : polygons) {
        WriteBlock(*p);
        std::unique_ptr<SPolygon> second = ReadWritten();
        Check(*second);
        // A closed outline is written without its last corner and closed again on reading. Only
        // where the first corner is repeated more than once at the end (or, without an id, not
        // closed again) does a save drop one repeat; the saves then settle, with the same area.
        const double area = second->GetArea();
        std::unique_ptr<SPolygon> current = std::move(second);
        for (int round = 0;; ++round) {
            if (round > kMaxPolygonFileCorners + 2)
                std::abort();
            const std::string text = WriteBlock(*current);
            std::unique_ptr<SPolygon> next = ReadWritten();
            if (WriteBlock(*next) == text)
                break;
            if (next->GetCornerCount() >= current->GetCornerCount())
                std::abort();
            current = std::move(next);
        }
        if (std::fabs(current->GetArea() - area) > 1e-9 * (1.0 + area))
            std::abort();
    }
    return 0;
}
