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

void BM_MessageLookupOfALoadedText(benchmark::State& state)
{
    Tables tables;
    uint16_t n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.msg.Get(MSG_VIEW, n));
        n = n < 199 ? n + 2 : 1;
    }
}
BENCHMARK(BM_MessageLookupOfALoadedText);

void BM_MessageLookupFallenBackToEnglish(benchmark::State& state)
{
    Tables tables;
    uint16_t n = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.msg.Get(MSG_VIEW, n));
        n = n < 200 ? n + 2 : 2;
    }
}
BENCHMARK(BM_MessageLookupFallenBackToEnglish);

void BM_GpsSecondsToDateWithinADay(benchmark::State& state)
{
    STime time;
    double gps = 1.3e9;
    for (auto _ : state) {
        gps = gps < 1.3e9 + 86000 ? gps + 0.1 : 1.3e9;  // a fix every tenth of a second
        time.SetGpsSeconds(gps);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_GpsSecondsToDateWithinADay);

void BM_GpsSecondsToDateEveryDay(benchmark::State& state)
{
    STime time;
    int day = 0;
    for (auto _ : state) {
        day = day < 10000 ? day + 1 : 0;  // stays within the hundred years converted
        time.SetGpsSeconds(1.3e9 + day * 86400.5);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_GpsSecondsToDateEveryDay);

void BM_TimeFormatted(benchmark::State& state)
{
    STime time;
    time.SetGpsSeconds(1.3e9);
    for (auto _ : state)
        benchmark::DoNotOptimize(time.Format(2));
}
BENCHMARK(BM_TimeFormatted);

}  // namespace
