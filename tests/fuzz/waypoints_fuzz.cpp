// WAYPTS.DAT is edited by hand and copied from sticks: any bytes must load without a crash or a
// hang, every waypoint loaded must lie in the store's ranges with a name that fits, and a file
// written and loaded again must come out the same the second time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "guidance/CWaypoints.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string g_folder;

std::string ReadNative(const std::string& name)
{
    std::ifstream in(g_folder + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Check(const CWaypoints& store)
{
    for (SRoute* r = store.NextRoute(-1); r; r = store.NextRoute(r->route)) {
        if (r->route < 1 || r->route > 99)
            std::abort();
        for (SWaypoint* w = store.NextWaypoint(r->route, -1); w; w = store.NextWaypoint(r->route, w->number))
            if (w->number < 1 || w->number > 99 || w->route != r->route ||
                plat::Utf8ToCp1252(w->name).size() > static_cast<size_t>(kMaxWaypointNameLength))
                std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty())
        g_folder = fuzzing::MemoryDrive("waypoints-fuzz");
    {
        std::ofstream out(g_folder + "/WAYPTS.DAT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CWaypoints first;
    if (first.Load("C:\\WAYPTS.DAT") != 0)
        std::abort();
    Check(first);
    if (first.WriteFile("C:\\W1.DAT", "fuzz") != 0)
        std::abort();

    CWaypoints second;
    if (second.Load("C:\\W1.DAT") != 0)
        std::abort();
    Check(second);
    if (second.WriteFile("C:\\W2.DAT", "fuzz") != 0)
        std::abort();

    CWaypoints third;
    if (third.Load("C:\\W2.DAT") != 0 || third.WriteFile("C:\\W3.DAT", "fuzz") != 0)
        std::abort();
    if (ReadNative("W2.DAT") != ReadNative("W3.DAT"))
        std::abort();
    return 0;
}
