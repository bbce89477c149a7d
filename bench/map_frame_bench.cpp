// A whole map frame at 1280 x 800 with the largest field data loaded: 10,000 coverage strips and
// 100 job polygons of 200 corners. The frame must stay within 20 ms (an optimised build) so the
// draw thread keeps up with five redraws a second and leaves the processor to the rest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchDrive.h"
#include "FieldCoverage.h"
#include "FieldPolygons.h"
#include "app/CVelmoraDoc.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "platform/ui/backend/Backend.h"
#include "view/CVelmoraView.h"
#include "view/SViewTransform.h"

namespace {

constexpr double kLat = 46.2;
constexpr double kLon = -119.1;

void BM_RenderMapFullField(benchmark::State& state)
{
    plat::backend::Start();  // fonts and pictures need the toolkit
    BenchDrive benchDrive;
    auto doc = std::make_unique<CVelmoraDoc>();
    auto view = std::make_unique<CVelmoraView>();
    g_pDoc = doc.get();
    g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();

    // 10,000 strips of 16 pairs, as a flight log paints them.
    PaintSpreadStrips(*doc, 10000, 16, kLat, kLon);
    AddFieldPolygons(*doc->GetJob(), 100, 200, kLat, kLon);
    tagLOC3 aircraft;
    aircraft.latitude = kLat + 0.01;
    aircraft.longitude = kLon + 0.01;
    doc->SetLastFixPosition(aircraft);

    if (!view->MakeOffscreenBufferForTest(1280, 800)) {
        state.SkipWithError("no off-screen bitmap");
        return;
    }
    view->SetAutoScale();
    view->SetMapScale(20000.0);
    // The first frame grows the selection array for the document's strips.
    view->RenderMapForTest();
    for (auto _ : state) {
        if (!view->RenderMapForTest()) {
            state.SkipWithError("the frame did not complete");
            break;
        }
    }
    state.counters["strips"] = doc->GetCoverageStripCount();

    view.reset();
    g_pDoc = nullptr;
    doc.reset();
}
BENCHMARK(BM_RenderMapFullField)->Unit(benchmark::kMillisecond);

}  // namespace
