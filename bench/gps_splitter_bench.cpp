// The GPS reader's splitters look at every byte the receiver sends (57600 baud, about 5.8 kB/s):
// cost per byte over ten seconds of receiver output as it comes in flight.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "devices/CGPSDataReader.h"
#include "devices/GpsBinBlock.h"
#include "tests/peers/ReceiverStream.h"

namespace {

using peers::Bytes;

void Append(Bytes& stream, const Bytes& bytes)
{
    stream.insert(stream.end(), bytes.begin(), bytes.end());
}

void Append(Bytes& stream, const std::string& text)
{
    stream.insert(stream.end(), text.begin(), text.end());
}

// Ten seconds of a configured receiver: positions at 20 Hz, satellites at 0.2 Hz, GGA, VTG and
// RMC at 5 Hz for the auxiliary port, a command reply each second, and a burst of line noise
// ('$' included) every two seconds.
const Bytes& RecordedMix()
{
    static const Bytes mix = [] {
        Bytes stream;
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> byte(0, 255);
        peers::Bin1Fix fix;
        fix.velocityNorth = 40.0f;
        fix.velocityEast = 12.0f;
        const peers::Bin2Sats sats;
        for (int tick = 0; tick < 200; ++tick) {  // 50 ms each
            Append(stream, GpsBinBlock::EncodeLine(1, GpsBinBlock::Bin1Payload(fix)));
            if (tick % 4 == 0) {
                Append(stream, peers::GgaSentence(fix, 8, 0.9));
                Append(stream, peers::VtgSentence(fix));
                Append(stream, peers::RmcSentence(fix));
            }
            if (tick % 100 == 0)
                Append(stream, GpsBinBlock::EncodeLine(2, GpsBinBlock::Bin2Payload(sats)));
            if (tick % 20 == 10)
                Append(stream, std::string("$>\r\n"));
            if (tick % 40 == 30)
                for (int i = 0; i < 64; ++i)
                    stream.push_back(static_cast<uint8_t>(byte(random)));
            peers::Advance(fix, 0.05);
        }
        return stream;
    }();
    return mix;
}

void Report(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Seconds per byte: shown as n (nanoseconds).
    state.counters["per_byte"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_BlockSplitter(benchmark::State& state)
{
    const Bytes& mix = RecordedMix();
    CGPSDataReader::BinarySplitter splitter;
    for (auto _ : state) {
        int blocks = 0;
        for (uint8_t b : mix)
            blocks += splitter.Feed(b) == CGPSDataReader::BinarySplitter::Result::Block;
        benchmark::DoNotOptimize(blocks);
    }
    Report(state, mix.size());
}
BENCHMARK(BM_BlockSplitter);

void BM_LineSplitter(benchmark::State& state)
{
    const Bytes& mix = RecordedMix();
    CGPSDataReader::LineSplitter splitter;
    for (auto _ : state) {
        int lines = 0;
        for (uint8_t b : mix)
            lines += splitter.Feed(b);
        benchmark::DoNotOptimize(lines);
    }
    Report(state, mix.size());
}
BENCHMARK(BM_LineSplitter);

// Both splitters as the reader thread runs them, with a position handler, a reply handler and
// the reply capture on.
void BM_ReaderSplitByte(benchmark::State& state)
{
    const Bytes& mix = RecordedMix();
    auto reader = CreateGpsReader();
    static int positions = 0, replies = 0;
    reader->AddBinaryHandler([](const uint8_t*, size_t, void*) { ++positions; }, 1, nullptr);
    reader->AddReplyHandler([](const char*, void*) { ++replies; }, CGPSDataReader::kAllReplyLists, nullptr);
    reader->SetReplyCapture(true);
    for (auto _ : state)
        for (uint8_t b : mix)
            reader->SplitByte(b);
    benchmark::DoNotOptimize(positions + replies);
    Report(state, mix.size());
}
BENCHMARK(BM_ReaderSplitByte);

}  // namespace
