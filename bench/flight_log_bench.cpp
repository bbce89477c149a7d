// A long flight in the flight log: eight hours of positions at 10 Hz with a flow record every
// second, written record by record as the per-fix update and the flow cycle write them, and
// read back whole as the log playback reads it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "foundation/SPosGps.h"
#include "foundation/STime.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogOut.h"
#include "tests/support/TempDrive.h"

namespace {

constexpr int kFixes = 8 * 3600 * 10;

// Writes the flight into name.log in the data folder; the number of records written.
int WriteFlight(SLogOut& out, const std::string& name)
{
    if (out.OpenFile(name, false) != 0)
        return 0;
    int records = 0;
    STime start;
    start.Set(2023, 6, 14, 6, 0, 0.0);
    SPosGps fix;
    fix.altitude = 120.0f;
    fix.speed = 55.0f;
    fix.heading = 270.0f;
    for (int i = 0; i < kFixes; ++i) {
        fix.latitude = 46.2 + (i % 3000) * 1e-5;
        fix.longitude = -119.1 - (i % 3000) * 2e-5;
        records += out.WritePosition(start + i * 0.1, fix, -0.5, 2.0, i % 7 != 0) == 0;
        if (i % 10 == 0)
            records += out.WriteActualFlow(18.5 + (i % 100) * 0.01) == 0;
    }
    out.CloseFile();
    return records;
}

struct Drive {
    TempDrive drive;
    Drive() { std::filesystem::create_directories(drive.OnC("Corvane/Data")); }
};

void BM_WriteLongFlight(benchmark::State& state)
{
    Drive drive;
    int records = 0;
    for (auto _ : state) {
        SLogOut out;
        records = WriteFlight(out, "write");
        std::filesystem::remove(drive.drive.OnC("Corvane/Data/write.log"));
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records"] = records;
}
BENCHMARK(BM_WriteLongFlight)->Unit(benchmark::kMillisecond);

void BM_ReadLongFlight(benchmark::State& state)
{
    Drive drive;
    {
        SLogOut out;
        WriteFlight(out, "read");
    }
    // The reader wants the header a started log carries.
    const std::string native = drive.drive.OnC("Corvane/Data/read.log");
    TempDrive::Write(native, std::string("KW4.01/VLK 1.0.0.0", 19) + TempDrive::Read(native));
    int positions = 0;
    for (auto _ : state) {
        SCorvaneLogFile reader;
        if (reader.Open("C:\\Corvane\\Data\\read.log") != LFR_OK) {
            state.SkipWithError("the flight log did not open");
            break;
        }
        positions = 0;
        for (int r = reader.ReadNext(); r != LRR_END; r = reader.ReadNext())
            positions += r == LRR_POSITION;
        benchmark::DoNotOptimize(reader.GetValues().latitude);
    }
    state.SetItemsProcessed(state.iterations() * positions);
    state.counters["positions"] = positions;
}
BENCHMARK(BM_ReadLongFlight)->Unit(benchmark::kMillisecond);

}  // namespace
