// Any bytes as a whole job file through the job loader and the job list's header scan: nothing
// crashes or overruns; the scan reads any file, gives a name of at most 10 characters and counts
// at least the polygons the loader took; a job that loads is saved and loads again with its
// polygons, and from there each save and load gives the same file. (A pattern block the loader takes from a damaged file may be written in a form it
// then refuses: that pattern is lost at the second load, so patterns are compared from there.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/SPolygon.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string Read(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::MemoryDrive("job-file-fuzz");
    std::ofstream(folder + "/1.job", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CJob job;
    const int loaded = job.LoadJob("C:\\", 1);
    JOBSCAN scan;
    if (ScanJobHeader("C:\\1.job", scan) != 0 || scan.name.size() > kMaxJobScanName ||
        scan.polygonCount < job.GetPolygonCount() || scan.patternCount < 0)
        std::abort();
    if (loaded != 0 && loaded != POLY_TOO_MANY_CORNERS)
        return 0;
    // Saved under a number, as the document saves a job.
    job.SetNumber(2);
    if (job.SaveJob("C:\\", "2.job") != 0)
        std::abort();
    CJob again;
    if (again.LoadJob("C:\\", 2) != 0 || (again.SetNumber(3), again.SaveJob("C:\\", "3.job")) != 0 ||
        again.GetPolygonCount() != job.GetPolygonCount())
        std::abort();
    CJob third;
    if (third.LoadJob("C:\\", 3) != 0 || third.SaveJob("C:\\", "4.job") != 0 ||
        Read(folder + "/3.job") != Read(folder + "/4.job"))
        std::abort();
    return 0;
}
