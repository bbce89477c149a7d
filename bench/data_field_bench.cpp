// The data fields' formatting, which runs in every map frame (fields 0 and 1) and at every
// redraw request (fields 2 to 4): every one of the 50 kinds in turn from a live world, a
// captured pattern, a liquid flow controller and a job with a recorded boundary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchDrive.h"
#include "BenchPattern.h"
#include "BenchWorld.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"

namespace {

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;

void BM_FormatDataFieldAllKinds(benchmark::State& state)
{
    BenchDrive benchDrive;
    BenchWorld world(kLat, kLon, true);
    CVelmoraDoc* doc = world.doc.get();
    CVelmoraView* view = world.view.get();
    CaptureNorthLine(world.drive, world.gps, kLat, kLon, 5000.0);
    for (int i = 0; i < 200; ++i)
        doc->GetJob()->AddBoundaryPoint(kLat + std::sin(i * 0.0314) * 0.01, kLon + std::cos(i * 0.0314) * 0.01);
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    doc->m_gpsTimeKnown = true;
    view->m_crossTrack = -3.0;
    view->m_groundSpeed = 60.0f;

    for (auto _ : state) {
        for (int kind = 0; kind < kDataFieldKindCount; ++kind) {
            view->Disp_Field[0] = kind;
            view->FormatDataField(0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDataFieldKindCount);

    g_FlowControl.CtrlType = FCT_OFF;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    g_Swathing.ResetPattern();
}
BENCHMARK(BM_FormatDataFieldAllKinds)->Unit(benchmark::kMicrosecond);

}  // namespace
