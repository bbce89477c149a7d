// Any bytes as a whole job file through the job loader and the job list's header scan: nothing
// crashes or overruns; the scan reads any file, gives a name of at most 10 characters and counts
// at least the polygons the loader took; a job that loads is saved as it stands and loads again
// whole (its number, or none for a number no job has, its name with its number, polygons and
// patterns); saved under a number, as the document saves a job, each save and load from there
// gives the same file.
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
    if (job.SaveJob("C:\\", "2.job") != 0)
        std::abort();
    const int number = job.GetNumber() >= 0 && job.GetNumber() <= 999 ? job.GetNumber() : -1;
    CJob again;
    // Only the ".JOB" line carries the name, and a job without a number is written without one.
    if (again.LoadJob("C:\\", 2) != 0 || again.GetNumber() != number ||
        (number >= 0 && again.GetName() != job.GetName()) || again.GetPolygonCount() != job.GetPolygonCount() ||
        again.GetPatternCount() != job.GetPatternCount())
        std::abort();
    again.SetNumber(3);
    if (again.SaveJob("C:\\", "3.job") != 0)
        std::abort();
    CJob third;
    if (third.LoadJob("C:\\", 3) != 0 || third.SaveJob("C:\\", "4.job") != 0 ||
        Read(folder + "/3.job") != Read(folder + "/4.job"))
        std::abort();
    return 0;
}
