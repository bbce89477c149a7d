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

    // Runs the window's messages, and the step, until the condition holds (20 s at most).
    static bool Until(const std::function<bool()>& stepAndCheck)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            if (stepAndCheck())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    static void Choose(CVelmoraView& map, int n, int kind)
    {
        std::atomic_ref<int32_t>(map.Disp_Field[n]).store(kind, std::memory_order_relaxed);
    }
};

TEST_F(FieldThreads, DrawAndUserInterfaceThreadsFormatFieldsAtOnce)
{
    ASSERT_TRUE(map->IsDrawThreadRunning());
    ASSERT_TRUE(map->IsFirstPaintDone());
    const int kinds[5] = {DFK_SWNUM, DFK_POLYENTRY, DFK_SWTHHDG, DFK_XTRACK, DFK_VOLLEFT};
    for (int n = 0; n < 5; ++n)
        Choose(*map, n, kinds[n]);
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    CaptureLine(PT_BACK_TO_BACK);
    const int copies = map->GetPaintCopies();
    int step = 0;
    const bool enough = Until([&] {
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
        map->RequestRedraw();
        return map->GetPaintCopies() >= copies + 40;
    });
    EXPECT_TRUE(enough) << map->GetPaintCopies() - copies << " frames in " << step << " steps";
    g_FlowControl.CtrlType = FCT_OFF;
    // The last request left each panel display with its kind's text.
    map->RequestRedraw();
    for (int n = 2; n < 5; ++n)
        EXPECT_EQ(panel.GetDataField(n - 1), map->DataFieldText(kinds[n])) << n;
    // The frames stored the map's two fields.
    EXPECT_FALSE(map->GetDataFieldText(0).empty());
    EXPECT_FALSE(map->GetDataFieldText(1).empty());
    doc.GetJob()->ClearBoundaryPoints();
}

}  // namespace
