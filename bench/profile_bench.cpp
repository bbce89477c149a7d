// The settings file at 5 MB (a valid one: the program's sections, then a long field list): what
// one key costs to read and to write, unchanged and changed, and what the flow controller's
// line handling costs while the kind is unknown, each line saving its settings. A key should
// cost what the key costs; only a changed one rewrites the file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/BenchDrive.h"
#include "flow/CFlowControl.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/LargeProfile.h"

namespace {

constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";
constexpr size_t kProfileBytes = 5 << 20;

// The drive with the large profile, the flow controller's sections first.
class LargeProfile {
public:
    LargeProfile()
    {
        flow.LoadSaveSettings(1);
        std::string bytes;
        plat::ReadWholeFile(kProfile, bytes);
        plat::WriteFileAtomically(kProfile, bytes + LargeProfileLines(kProfileBytes));
        // Read and saved once, as the program does at its start: a value the read puts right
        // is written then, not in the measured loop.
        flow.LoadSaveSettings(0);
        flow.LoadSaveSettings(1);
    }

    BenchDrive drive;
    CFlowControl flow;
};

void Count(benchmark::State& state, uint64_t reads, uint64_t rewrites)
{
    state.counters["file_reads"] = static_cast<double>(plat::ProfileReads() - reads);
    state.counters["file_rewrites"] = static_cast<double>(plat::ProfileRewrites() - rewrites);
}

void BM_ReadOneKeyOf5MB(benchmark::State& state)
{
    LargeProfile profile;
    const uint64_t reads = plat::ProfileReads(), rewrites = plat::ProfileRewrites();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileString("Field 1000", "Point7", "", kProfile));
    Count(state, reads, rewrites);
}
BENCHMARK(BM_ReadOneKeyOf5MB);

void BM_WriteOneKeyUnchangedInto5MB(benchmark::State& state)
{
    LargeProfile profile;
    const uint64_t reads = plat::ProfileReads(), rewrites = plat::ProfileRewrites();
    for (auto _ : state)
        WritePrivateProfileString("Field 1000", "Point7", "45.1234567 -117.1234567 812.500", kProfile);
    Count(state, reads, rewrites);
}
BENCHMARK(BM_WriteOneKeyUnchangedInto5MB);

// A changed key is a rewrite of the whole file by temporary and rename: the one cost that
// grows with the file.
void BM_WriteOneKeyChangedInto5MB(benchmark::State& state)
{
    LargeProfile profile;
    const uint64_t reads = plat::ProfileReads(), rewrites = plat::ProfileRewrites();
    int value = 0;
    for (auto _ : state)
        WritePrivateProfileString("FlowCtrl", "ZPolyNudgeMS", std::to_string(++value % 2 ? 400 : 401).c_str(), kProfile);
    Count(state, reads, rewrites);
}
BENCHMARK(BM_WriteOneKeyChangedInto5MB)->Unit(benchmark::kMillisecond);

// One controller line while the kind is unknown: the line parsed, the controller's settings
// saved (nothing of them changed).
void BM_ControllerLineOfUnknownKindWith5MB(benchmark::State& state)
{
    LargeProfile profile;
    CFlowControl& flow = profile.flow;
    flow.m_currentBaud = CFlowControl::kHighBaud;
    flow.m_ctrlKind = FCK_UNKNOWN;
    flow.m_firstLine = false;
    flow.m_versionAcknowledged = true;
    const std::string line = "$XQ,12.5,40.0,377*00\r\n";
    const uint64_t reads = plat::ProfileReads(), rewrites = plat::ProfileRewrites();
    for (auto _ : state) {
        int result = 0;
        flow.ReceiveBlock(reinterpret_cast<const uint8_t*>(line.data()), line.size(), result);
        benchmark::DoNotOptimize(result);
    }
    Count(state, reads, rewrites);
}
BENCHMARK(BM_ControllerLineOfUnknownKindWith5MB);

}  // namespace
