// Texts and times looked up on every frame and every fix: the draw thread and the flow cycle
// fetch their labels from the message tables, and the log writer and the clock field turn GPS
// seconds into a date within the same day again and again.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "tests/support/TempDrive.h"

namespace {

// A message table over the English file and a French one that lacks half of the texts.
struct Tables {
    Tables()
    {
        std::string english = "[VIEW]\n", french = "[VIEW]\n";
        for (int n = 1; n <= 200; ++n) {
            const std::string line = std::to_string(n) + ", 0, \"label " + std::to_string(n) + "\"\n";
            english += line;
            if (n % 2)
                french += line;
        }
        TempDrive::Write(drive.OnC("ENGLISH.MSG"), english);
        TempDrive::Write(drive.OnC("FRENCH.MSG"), french);
        msg.SetSectionNames(g_MsgSectionNames);
        msg.SetEnglishFile("C:\\ENGLISH.MSG");
        msg.SetFileName("C:\\FRENCH.MSG");
        for (uint16_t n = 1; n <= 200; ++n)
            msg.Get(MSG_VIEW, n);  // loads the section and caches the English texts
    }

    TempDrive drive;
    SMsg msg;
};

// Odd numbers are in the French file; even ones come from the English texts cached on first use.
void BM_MessageLookup(benchmark::State& state)
{
    Tables tables;
    const uint16_t first = state.range(0) ? 2 : 1;
    uint16_t n = first;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.msg.Get(MSG_VIEW, n));
        n = n + 2 <= 200 ? n + 2 : first;
    }
}
BENCHMARK(BM_MessageLookup)->ArgName("fallenBackToEnglish")->Arg(0)->Arg(1);

// A fix every tenth of a second stays within the cached day; a day apart each time recomputes
// the date. Both stay within the hundred years converted.
void BM_GpsSecondsToDate(benchmark::State& state)
{
    const double step = state.range(0) ? 86400.5 : 0.1;
    STime time;
    double gps = 1.3e9;
    for (auto _ : state) {
        gps = gps < 1.3e9 + 10000 * step ? gps + step : 1.3e9;
        time.SetGpsSeconds(gps);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_GpsSecondsToDate)->ArgName("dayApart")->Arg(0)->Arg(1);

void BM_TimeFormatted(benchmark::State& state)
{
    STime time;
    time.SetGpsSeconds(1.3e9);
    for (auto _ : state)
        benchmark::DoNotOptimize(time.Format(2));
}
BENCHMARK(BM_TimeFormatted);

}  // namespace
