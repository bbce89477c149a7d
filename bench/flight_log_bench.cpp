// A long flight in the flight log: eight hours of positions at 10 Hz with a flow record every
// second, written record by record as the per-fix update and the flow cycle write them, read
// back whole as the log playback reads it, and replayed through the playback into a document
// and map view, counting the allocations made while it replays.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "app/CVelmoraDoc.h"
#include "foundation/SPosGps.h"
#include "foundation/STime.h"
#include "guidance/SSprayBoom.h"
#include "guidance/SSprayBoomSegment.h"
#include "logging/CLogIn.h"
#include "logging/CLogViewTracker.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogOut.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/TempDrive.h"
#include "view/CVelmoraView.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every allocation of the program is counted. The replacements hand out and take back malloc's
// memory; g++ takes the free inside a replaced delete for a mismatch once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

constexpr int kFixes = 8 * 3600 * 10;

// Writes the flight into name.log in the data folder; the number of records written. As flown
// for the writer: a flow record every second and the spray off every seventh fix. In legs, for the replay: back and forth along 13 km lines 20 m apart,
// two minutes sprayed and one ferried, a boom record as each sprayed leg starts.
int WriteFlight(SLogOut& out, const std::string& name, bool inLegs = false)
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
    SSprayBoom boom;
    boom.SetSegmentCount(1);
    *boom.GetSegment(0) = SSprayBoomSegment(-10.0, 10.0, true);
    for (int i = 0; i < kFixes; ++i) {
        bool spraying = i % 7 != 0;
        if (inLegs) {
            const int leg = i % 1800;
            const int line = i / 1800;
            spraying = leg < 1200;
            fix.heading = line % 2 ? 270.0f : 90.0f;
            fix.latitude = 46.2 + line * 0.00018;
            fix.longitude = -119.1 + (line % 2 ? 1800 - leg : leg) * 0.0001;
            if (leg == 0)
                records += out.WriteBoomExtent(boom) == 0;
        } else {
            fix.latitude = 46.2 + (i % 3000) * 1e-5;
            fix.longitude = -119.1 - (i % 3000) * 2e-5;
        }
        records += out.WritePosition(start + i * 0.1, fix, -0.5, 2.0, spraying) == 0;
        if (!inLegs && i % 10 == 0)
            records += out.WriteActualFlow(18.5 + (i % 100) * 0.01) == 0;
    }
    out.CloseFile();
    return records;
}

// The header a started log carries, which the reader wants, before a flight written alone.
void AddHeader(const std::string& native)
{
    TempDrive::Write(native, std::string("KW4.01/VLK 1.0.0.0", 19) + TempDrive::Read(native));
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
    AddHeader(drive.drive.OnC("Corvane/Data/read.log"));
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

void BM_ReplayLongFlight(benchmark::State& state)
{
    Drive drive;
    {
        SLogOut out;
        WriteFlight(out, "replay", true);
    }
    AddHeader(drive.drive.OnC("Corvane/Data/replay.log"));
    if (!plat::testing::StartUi()) {
        state.SkipWithError("no screen for the progress box");
        return;
    }
    CVelmoraDoc doc;
    CVelmoraView view;
    g_pDoc = &doc;
    g_pView = &view;
    long allocations = 0;
    int strips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.ResetCoverage();
        CLogViewTracker::Instance()->RemoveAll();
        CLogViewTracker::Instance()->AddLog("replay.log");
        state.ResumeTiming();
        CLogIn playback;
        playback.m_playbackMode = 1;
        const long before = g_allocations;
        if (playback.Play("C:\\Corvane\\Data\\replay.log") != 0) {
            state.SkipWithError("the replay failed");
            break;
        }
        allocations = g_allocations - before;
        strips = doc.GetCoverageStripCount();
    }
    g_pDoc = nullptr;
    g_pView = nullptr;
    CLogViewTracker::Instance()->RemoveAll();
    state.SetItemsProcessed(state.iterations() * kFixes);
    // The coverage store's own strips (one per 49 pairs) and its growths (doubling from 50) are
    // the document's. The rest is the replay's own: the progress box and its hundred steps, the
    // same for a log of one hour as of eight, so nothing per record.
    int growths = 0;
    for (int room = CVelmoraDoc::kStripGrowth; room < strips; room *= 2)
        ++growths;
    state.counters["allocations_per_record"] = static_cast<double>(allocations) / kFixes;
    state.counters["strips"] = strips;
    state.counters["replay_allocations"] = static_cast<double>(allocations - strips - growths);
}
BENCHMARK(BM_ReplayLongFlight)->Unit(benchmark::kMillisecond);

}  // namespace
