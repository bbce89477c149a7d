// The flow controller's receive side reads every byte the controller sends, 50 ms at a time on
// the flow timer's thread: cost per byte over ten seconds of a single-channel controller at
// 38400 baud as it talks in flight, and of a gate controller's records.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "tests/peers/ControllerPeer.h"

namespace {

using peers::ControllerPeer;

// What arrives in one 50 ms turn, turn after turn.
using Turns = std::vector<std::string>;

// Ten seconds of the single-channel controller: its status and acknowledgement every 180 ms,
// a status packet each second, its version answer once, a second-generation frame each second
// and a burst of line noise every two seconds.
const Turns& RecordedSingleChannel()
{
    static const Turns turns = [] {
        Turns out;
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> byte(0, 255);
        ControllerPeer::Channel channel{40.0, 12.5, 0x80, 377};
        for (int tick = 0; tick < 200; ++tick) {
            std::string turn;
            if (tick == 3)
                turn += ControllerPeer::VersionAnswer("-03G", "Mar 14 2026 09:41");
            if (tick * 50 % 180 < 50) {
                channel.valve = 300 + tick % 100;
                turn += ControllerPeer::RivulonStatus(channel);
                turn += ControllerPeer::Acknowledgement("S,50.0,R,12.50,W,19.81,C,33.022,D,40,E,1,O");
            }
            if (tick % 20 == 5)
                turn += ControllerPeer::StatusPacket(1, 2, 3, 4);
            if (tick % 20 == 12)
                turn += ControllerPeer::Rv2Frame("ABCDEFGHI");
            if (tick % 40 == 30)
                for (int i = 0; i < 64; ++i)
                    turn.push_back(static_cast<char>(byte(random)));
            out.push_back(turn);
        }
        return out;
    }();
    return turns;
}

// Ten seconds of the gate controller: its state record each 100 ms and an acknowledgement
// each second, between line noise.
const Turns& RecordedGate()
{
    static const Turns turns = [] {
        Turns out;
        GateStatus state;
        for (int tick = 0; tick < 200; ++tick) {
            std::string turn;
            if (tick % 2 == 0) {
                state.EPos = static_cast<int16_t>(tick);
                turn += ControllerPeer::GateStateRecord(state);
            }
            if (tick % 20 == 7)
                turn += ControllerPeer::GateAcknowledgement(12) + ControllerPeer::Garbage(16);
            out.push_back(turn);
        }
        return out;
    }();
    return turns;
}

size_t TotalBytes(const Turns& turns)
{
    size_t bytes = 0;
    for (const std::string& t : turns)
        bytes += t.size();
    return bytes;
}

void Run(benchmark::State& state, const Turns& turns, int kind)
{
    CFlowControl flow;
    flow.m_currentBaud = CFlowControl::kHighBaud;
    flow.m_ctrlKind = kind;
    flow.m_firstLine = false;
    flow.m_versionAcknowledged = true;
    for (auto _ : state) {
        int result = 0;
        for (const std::string& turn : turns)
            flow.ReceiveBlock(reinterpret_cast<const uint8_t*>(turn.data()), turn.size(), result);
        benchmark::DoNotOptimize(result);
    }
    const size_t bytes = TotalBytes(turns);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Seconds per byte: shown as n (nanoseconds).
    state.counters["per_byte"] = benchmark::Counter(
        static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseInputSingleChannel(benchmark::State& state)
{
    Run(state, RecordedSingleChannel(), FCK_RIVULON);
}
BENCHMARK(BM_ParseInputSingleChannel);

void BM_ParseInputGate(benchmark::State& state)
{
    Run(state, RecordedGate(), FCK_SLUICOR);
}
BENCHMARK(BM_ParseInputGate);

}  // namespace
