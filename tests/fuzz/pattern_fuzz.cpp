// Pattern blocks come from job and marks files that travel on sticks: any bytes must read
// without a crash or a hang, every pattern read must answer its rules and geometry, and a block
// written and read back must come out the same the second time (no drift on reload).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/HFile.h"
#include "guidance/PatternFactory.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/WinPath.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string g_folder;

std::string WriteBlock(SPattern& pattern)
{
    {
        CStdioFile out;
        if (!out.Open("C:\\w.pat", CFile::modeCreate | CFile::modeWrite | CFile::typeText))
            std::abort();
        pattern.WritePat(out, true);
    }
    std::ifstream in(g_folder + "/w.pat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<SPattern> ReadWritten()
{
    HFile in;
    if (!in.Open("C:\\w.pat", CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        std::abort();
    return ReadPatternBlock(in);
}

void Exercise(SPattern& p)
{
    for (int pass = -40; pass < 40; ++pass) {
        (void)p.SwathForPass(pass);
        (void)p.IsValidPass(pass);
        (void)p.IsLastPass(pass);
    }
    (void)p.PassOfSwath(p.GetMaxSwaths());
    int low = 0;
    int high = 0;
    p.SwathRange(low, high);
    for (int i = 0; i < p.GetABLineCapacity(); ++i) {
        const ABLINE* line = p.GetABLine(i);
        tagLOC3 start;
        tagLOC3 end;
        (void)p.GetSwathEnds(i, 3, start, end);
        (void)p.GetCrossTrack(i, -2, line->B);
        (void)p.GetNearestSwath(i, line->C);
        p.UpdateExtent(i);
    }
    p.RecomputeLines();
    (void)p.SetMaxFromPointC(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty())
        g_folder = fuzzing::MemoryDrive("pattern-fuzz");
    {
        std::ofstream out(g_folder + "/f.pat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    HFile in;
    if (!in.Open("C:\\f.pat", CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        std::abort();
    std::vector<std::unique_ptr<SPattern>> patterns;
    // Every call takes at least one line, so this ends with the file.
    for (int guard = 0; guard <= static_cast<int>(size); ++guard) {
        std::unique_ptr<SPattern> p = ReadPatternBlock(in);
        if (p)
            patterns.push_back(std::move(p));
        else if (LastPatternError == 0)
            break;
        if (guard == static_cast<int>(size))
            std::abort();
    }
    for (std::unique_ptr<SPattern>& p : patterns) {
        WriteBlock(*p);
        std::unique_ptr<SPattern> second = ReadWritten();
        if (!second)
            std::abort();
        const std::string text = WriteBlock(*second);
        std::unique_ptr<SPattern> third = ReadWritten();
        if (!third || WriteBlock(*third) != text)
            std::abort();
        Exercise(*third);
        std::unique_ptr<SPattern> copy = ClonePattern(third.get());
        Exercise(*copy);
    }
    return 0;
}
