// The second-generation controller's cycle on the flow timer's thread must end well inside its
// 50 ms tick: one whole step (the receive step taking every acknowledgement and reply, the send
// step putting the full system schedule and the channel's frames on the line) against a
// controller on a pseudo-terminal that reads every frame and answers it. The channel's commands
// are never acknowledged, so every one of them goes out on every step. With the argument 1 the
// rate comes from the largest prescription map, looked up for a fix crossing its zones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "bench/BenchDrive.h"
#include "bench/BenchMap.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/support/InjectedTick.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;

// The last frame of a step: the channel's applied-flow request.
constexpr uint16_t kLastRequest = 0x5320;

void BM_Rv2CycleFullSchedule(benchmark::State& state)
{
    const bool withMap = state.range(0) != 0;
    InjectedTick tick;
    BenchDrive drive;
    peers::Rv2ControllerPeer controller;
    // Answers to every request, so each step takes a full set of replies; the identification
    // never arrives whole (zero firmware, year 0), so it is asked for on every step.
    controller.SetReply(0x36A, {31, 0x01, 0x1C, 0x00, 0x78, 5});
    controller.SetReply(0x36B, {0, 0, 0, 0, 0, 0});
    controller.SetReply(0x36C, {0, 5, 6});
    controller.SetReply(0x36D, {0x01, 0x20});
    controller.SetReply(0x36E, {0, 1, 2, 3, 4, 5});
    controller.SetReply(0x36F, {0, 0, 0, 0, 0, 0});
    controller.SetReply(0x370, {0, 3, 0, 0, 0x10, 0});
    controller.SetReply(0x371, {0, 150});
    controller.SetReply(0x372, {0x03, 0xE8, 0, 0, 0, 1});
    controller.SetReply(0x369, {0, 0, 0});
    controller.SetReply(0x31C, {0, 0, 0, 0x10, 0});
    controller.SetReply(0x31D, {0x01, 0x2C});
    controller.SetReply(0x31E, {0x01, 0xF4});
    controller.SetReply(0x31F, {0, 0, 0});
    controller.ReportAppliedFlow(30000, true);
    for (const uint16_t command : {0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x307, 0x308, 0x309, 0x30A})
        controller.SetAcknowledging(command, false);
    Rv2Settings& settings = g_Rv2Settings;
    const int devices[] = {settings.PTPri.load(), settings.BCPri.load()};
    settings.PTPri = 1;
    settings.BCPri = 1;
    CVelmoraDoc doc;
    CVelmoraView view;
    const int family = theApp.m_flowCtrlFamily.load();
    theApp.m_flowCtrlFamily = 0;
    g_pDoc = &doc;
    g_pView = &view;
    // A receiver over the map's zones, flying north-east at about 60 m/s.
    CGpsDrive gpsDrive(benchmap::kLat0 + 0.0001, benchmap::kLon0, 120.0);
    gpsDrive.SetHeading(45.0);
    gpsDrive.SetSpeed(134.0);
    SGpsSimulate gps(&gpsDrive);
    if (withMap) {
        benchmap::FillBenchMap(*doc.GetPrescriptionMap());
        theApp.g_pGps = &gps;
        gps.TakeLatestPosition();
        gps.SetFixValid(true);
    }
    CFlowControl& flow = g_FlowControl;
    flow.SetCtrlType(withMap ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
    flow.m_rv2WarningsPageOpen = 1;
    if (flow.OpenPort(CFlowControl::kRv2Baud) != SCOMM_OK) {
        state.SkipWithError("the controller's port did not open");
        return;
    }
    flow.InitRv2();
    size_t seen = 0;
    for (auto _ : state) {
        tick.Advance(CFlowControl::kRv2StepMs);
        flow.m_swathChanged = true;  // the width too, every step
        benchmark::DoNotOptimize(flow.RunRv2Cycle());
        state.PauseTiming();
        // The controller reads the step (it ends with the trim request) and answers before the
        // next tick, whose cycle reads and decodes the answers.
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < until) {
            const std::vector<peers::Rv2Frame> frames = controller.Frames();
            if (frames.size() > seen && frames.back().message.Header() == kLastRequest) {
                seen = frames.size();
                break;
            }
            std::this_thread::sleep_for(100us);
        }
        controller.WaitUntilAnswered(2s);
        // The start-up pattern's echo restarts the view's flow timer: the benchmark is the timer.
        while (view.GetFlowTimerId() != 0)
            view.DisarmFlowTimer();
        // The next fix, where the aircraft is now.
        if (withMap)
            gps.TakeLatestPosition();
        state.ResumeTiming();
    }
    if (withMap)
        state.counters["map_rate"] = flow.m_lastMapRate.load();
    theApp.g_pGps = nullptr;
    while (view.GetFlowTimerId() != 0)
        view.DisarmFlowTimer();
    flow.ClosePort();
    flow.InitRv2();
    flow.SetCtrlType(FCT_OFF);
    flow.m_swathChanged = false;
    g_pView = nullptr;
    g_pDoc = nullptr;
    theApp.m_flowCtrlFamily = family;
    settings.PTPri = devices[0];
    settings.BCPri = devices[1];
}
BENCHMARK(BM_Rv2CycleFullSchedule)->ArgName("map")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
