// The two threads that format data fields at once: the draw thread (fields 0 and 1, every map
// frame) and the user-interface thread (fields 2 to 4, every redraw request), while the
// user-interface thread changes what they read. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "platform/ui/WinUser.h"
#include "tests/view/CameraFixture.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"

namespace {

class FieldThreads : public CameraFixture {
protected:
    bool RunsDrawThread() const override { return true; }

    static void Choose(CVelmoraView& map, int n, int kind)
    {
        std::atomic_ref<int32_t>(map.Disp_Field[n]).store(kind, std::memory_order_relaxed);
    }
};

// The draw thread formats fields 0 and 1 at each frame; beside it a second thread formats them
// as fast as it can, so the two sides overlap all through the test, not only at frames.
TEST_F(FieldThreads, DrawAndUserInterfaceThreadsFormatFieldsAtOnce)
{
    ASSERT_TRUE(map->IsDrawThreadRunning());
    ASSERT_TRUE(map->IsFirstPaintDone());
    const int kinds[5] = {DFK_SWNUM, DFK_POLYENTRY, DFK_SWTHHDG, DFK_XTRACK, DFK_VOLLEFT};
    for (int n = 0; n < 5; ++n)
        Choose(*map, n, kinds[n]);
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    CaptureLine(PT_BACK_TO_BACK);

    std::atomic<bool> run{true};
    std::atomic<int> mapFormats{0};
    std::thread mapFields([&] {
        while (run) {
            map->FormatMapFields();
            ++mapFormats;
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int step = 0;
    while ((step < 400 || mapFormats < 400) && std::chrono::steady_clock::now() < end) {
        ++step;
        // What the fields read changes under them.
        map->m_crossTrack = step % 50 - 25.0;
        map->m_groundSpeed = static_cast<float>(step % 30);
        doc.m_sprayVolume = 1000.0 - step;
        if (step % 100 == 0)
            doc.GetJob()->ClearBoundaryPoints();
        else
            doc.GetJob()->AddBoundaryPoint(kLat + step * 1e-5, kLon + (step % 2) * 1e-5);
        if (step % 20 == 0)
            g_Swathing.ClearPassCounters();
        else
            g_Swathing.IncrementPassCount(g_Swathing.GetDirection(), g_Swathing.GetPatternSwathNumber());
        if (step % 40 == 0)
            CaptureLine(step % 80 == 0 ? PT_BACK_TO_BACK : PT_RACETRACK);
        if (step % 25 == 0)
            Choose(*map, step % 2, step % 50 == 0 ? DFK_SWNUM : DFK_JOBID);
        // Fields 2 to 4, and a frame of the draw thread now and then.
        map->RequestRedraw();
    }
    run = false;
    mapFields.join();
    EXPECT_GE(step, 400);
    EXPECT_GE(mapFormats, 400);
    g_FlowControl.CtrlType = FCT_OFF;
    // The last request left each panel display with its kind's text.
    map->RequestRedraw();
    for (int n = 2; n < 5; ++n)
        EXPECT_EQ(panel.GetDataField(n - 1), map->DataFieldText(kinds[n])) << n;
    // The map's two fields are stored while the draw thread runs.
    EXPECT_EQ(map->GetDataFieldText(1), map->DataFieldText(std::atomic_ref<int32_t>(map->Disp_Field[1]).load()));
    doc.GetJob()->ClearBoundaryPoints();
}

}  // namespace
