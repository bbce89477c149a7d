// One 50 ms tick of the map view's window timer: the per-fix update with every guidance distance
// shown, the status and watchdog steps on their own deadlines, on a long back-to-back job whose
// current pass lies hundreds of swaths from the A/B line, over the largest job: 500 fields of
// 1000 corners. The tick count moves 50 ms a tick, so every tick brings the simulated receiver's
// next fix.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "BenchDrive.h"
#include "BenchPattern.h"
#include "BenchWorld.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "bench/FieldPolygons.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "platform/kernel/SysTime.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"

namespace {

std::atomic<uint32_t> s_tick{1000000};

uint32_t Tick()
{
    return s_tick.load();
}

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;
constexpr int kFields = 500;
constexpr int kCorners = 1000;

void BM_ViewTickLargeJob(benchmark::State& state)
{
    BenchDrive benchDrive;
    plat::SetTickSource(&Tick);

    {  // the world goes before the tick source does
        BenchWorld world(kLat, kLon, true);
        CVelmoraDoc* doc = world.doc.get();
        CVelmoraView* view = world.view.get();
        CGpsDrive& drive = world.drive;

        // A line due north, 5 km long, captured from the simulated receiver.
        CaptureNorthLine(drive, world.gps, kLat, kLon, 5000.0);
        // Flying north 400 swaths to the right at 60 m/s.
        drive.SetPosition(kLat + 100.0 * kPatternDegreesPerMetre,
                          kLon + 8000.0 * kPatternDegreesPerMetre / std::cos(kLat * M_PI / 180), 120.0);
        drive.SetHeading(360.0);
        drive.SetSpeed(134.0);
        g_Swathing.SetPatternSwathNumber(400);
        // The fields lie under the whole flight; past their northern edge it starts over.
        AddFieldPolygons(*doc->GetJob(), kFields, kCorners, kLat, kLon);
        const FieldGridExtent extent = FieldExtent(kFields, kLat, kLon);
        double startLat = 0.0, startLon = 0.0, startAlt = 0.0;
        drive.GetPosition(startLat, startLon, startAlt);
        view->Disp_Field[0] = DFK_DIST2AB;
        view->Disp_Field[1] = DFK_DIST2A;
        view->Disp_Field[2] = DFK_DIST2B;
        view->Disp_Field[3] = DFK_DIST2SPRAY;
        view->ComputeShownFlags();
        view->FwdPrediction = 0.5;

        for (auto _ : state) {
            s_tick += 50;
            view->OnTimer(CVelmoraView::kFixTimer);
            double lat = 0.0, lon = 0.0, alt = 0.0;
            drive.GetPosition(lat, lon, alt);
            if (lat > extent.north)
                drive.SetPosition(startLat, startLon, startAlt);
        }
        benchmark::DoNotOptimize(view->m_crossTrack);
    }
    plat::SetTickSource(nullptr);
}
BENCHMARK(BM_ViewTickLargeJob)->Unit(benchmark::kMicrosecond);

}  // namespace
