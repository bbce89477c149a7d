// The serial flow cycle runs every 50 ms on the flow timer's thread and must end well within
// that: one cycle per iteration against a controller peer on COM1, with a new fix each time
// flying across the grid cells of the largest prescription map (500 zones of 1000 corners) over
// a job of 500 polygons, for each controller kind. Goal: 0.5 ms per cycle in the optimised
// build (scripts/build bench).
#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchDrive.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "bench/BenchMap.h"
#include "bench/FieldPolygons.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/SPMap.h"
#include "logging/SLogging.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/GivenGps.h"
#include "view/CVelmoraView.h"

namespace {

using namespace benchmap;
using peers::ControllerPeer;

// The world of the cycle: drive, document with the map and the job, map view, GPS device.
struct Field {
    BenchDrive drive;
    CVelmoraDoc doc;
    CVelmoraView view;
    GivenGps gps;
    Field()
    {
        FillBenchMap(*doc.GetPrescriptionMap());
        AddFieldPolygons(*doc.GetJob(), kZones, kCorners, kLat0, kLon0);
        doc.SetSprayState(true);
        view.m_groundSpeed = 60.0f;
        g_pDoc = &doc;
        g_pView = &view;
        theApp.g_pGps = &gps;
        theApp.m_flowCtrlFamily = 2;
        g_Logging.SetLoggingOn(false);  // the flight log's costs are its own benchmark's
    }
};

Field& TheField()
{
    static Field field;
    return field;
}

void BM_SerialCycle(benchmark::State& state)
{
    Field& field = TheField();
    const int kind = static_cast<int>(state.range(0));
    ControllerPeer controller;
    if (kind == FCK_SLUICOR)
        controller.PlayGate(peers::ControllerGate::Sluicor);
    else if (kind == FCK_PWX2)
        controller.PlayGate(peers::ControllerGate::Pwx2);
    const ControllerPeer::Channel channel{40.0, 12.5, 0x80, 377};
    if (kind == FCK_RIVULON)
        controller.Speak(ControllerPeer::RivulonStatus(channel), std::chrono::milliseconds(180));
    else if (kind == FCK_DUAL_RIVULON)
        controller.Speak(ControllerPeer::DualRivulonStatus(channel, channel, true), std::chrono::milliseconds(180));
    CFlowControl& flow = g_FlowControl;
    if (flow.OpenPort(kind == FCK_SKIMWELL || kind == FCK_CORVANE ? CFlowControl::kLowBaud : CFlowControl::kHighBaud) !=
        SCOMM_OK) {
        state.SkipWithError("no port");
        return;
    }
    flow.ArmTimer(CFlowControl::FT_NO_DATA, 3600000);
    flow.m_ctrlKind = kind;
    flow.SetCtrlType(kind == FCK_DUAL_RIVULON ? FCT_DUAL_VARIABLE_RATE : FCT_VARIABLE_RATE);
    SPosGps fix;
    fix.latitude = kLat0;
    fix.longitude = kLon0;
    fix.speed = 60.0f;
    fix.heading = 45.0f;
    fix.gpsTime = 1000.0;
    field.gps.Give(fix);
    flow.m_lastFixTime = 0.0;
    flow.RunSerialCycle();
    int processed = 0;
    for (auto _ : state) {
        // About 60 m/s north-east sampled every 50 ms: a new grid cell every other fix or so.
        fix.latitude += 0.00003;
        fix.longitude += 0.00005;
        if (fix.latitude > 45.35)
            fix.latitude = kLat0;
        if (fix.longitude > -92.4)
            fix.longitude = kLon0;
        fix.gpsTime += 0.05;
        field.gps.Give(fix);
        processed += flow.RunSerialCycle() == 0;
    }
    state.counters["processed"] = benchmark::Counter(processed, benchmark::Counter::kAvgIterations);
    flow.ClosePort();
}
BENCHMARK(BM_SerialCycle)
    ->ArgName("kind")
    ->Arg(FCK_CORVANE)
    ->Arg(FCK_SKIMWELL)
    ->Arg(FCK_PELLAM)
    ->Arg(FCK_RIVULON)
    ->Arg(FCK_DUAL_RIVULON)
    ->Arg(FCK_SLUICOR)
    ->Arg(FCK_PWX2)
    ->Arg(FCK_TRANSLAND)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
