// The blend-profile table reader, header and records, on any bytes: it must answer 0 or -1
// without a crash or an overrun, add profiles only when the layout is the blend table's, leave
// levels 8 to 10 of every profile at 0 and close the file after a whole read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CVelmoraDoc.h"
#include "flow/HProfBlendsObject.h"
#include "flow/HReadDbfFiles.h"
#include "tests/fuzz/FuzzRequire.h"
#include "tests/fuzz/MemoryDrive.h"

namespace {

std::string g_native;

void Once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    g_native = fuzzing::MemoryDrive("blend-fuzz") + "/BlendProfiles.dbf";
    g_pDoc = new CVelmoraDoc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Once();
    FILE* out = std::fopen(g_native.c_str(), "wb");
    if (!out)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    g_pDoc->ClearBlendProfiles();
    HReadDbfFiles reader;
    const int opened = reader.Open("C:\\BlendProfiles.dbf");
    Require(opened == 0 || opened == -1);
    if (opened != 0)
        return 0;
    Require(reader.GetHeader().fieldCount >= 0);
    const int read = reader.ReadBlendProfiles();
    Require(read == 0 || read == -1);
    if (reader.GetHeader().fieldCount != HReadDbfFiles::kBlendFieldCount)
        Require(g_pDoc->GetBlendProfiles().empty());
    if (read == 0)
        Require(!reader.IsOpen());
    for (const auto& profile : g_pDoc->GetBlendProfiles()) {
        for (int level = 7; level < HProfBlendsObject::kLevelSlots; ++level)
            Require(profile->LevelRates[level] == 0.0 && profile->LevelGates[level] == 0);
    }
    return 0;
}
