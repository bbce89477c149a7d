// The draw thread against the paint handler: the handshake over the off-screen bitmap, frames
// held by a layer, a stop in the middle of a long layer, the selection array's growth, and frames
// rendered without pause while the pilot's keys rebuild the model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "guidance/CWaypoints.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/WinUser.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/WaitFor.h"
#include "tests/view/CameraFixture.h"

namespace {

class MapFrame : public CameraFixture {
protected:
    bool RunsDrawThread() const override { return true; }

    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(map->IsFirstPaintDone());
        ASSERT_TRUE(map->IsDrawThreadRunning());
        // The selection array has grown for the document's strips: requests draw from now on.
        ASSERT_TRUE(Frames([&] { return map->GetFramesCompleted() > 0; }));
    }

    void TearDown() override
    {
        if (map && map->IsDrawThreadRunning())
            map->StopDrawThread();
        CameraFixture::TearDown();
    }

    // Runs the window's messages (the paints) until the condition holds, asking for frames.
    bool Frames(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            map->RequestRedraw();
            Pump();
            return condition();
        });
    }
    // Runs the window's messages until the condition holds, asking for nothing.
    static bool Until(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            Pump();
            return condition();
        });
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    // A layer that holds the frame while the test says so and notes when it was reached.
    struct HoldingLayer {
        std::atomic<bool> hold{true};
        std::atomic<int> entries{0};
        std::atomic<uint32_t> lastEntryTick{0};
        std::atomic<int> stateWhileDrawing{DRAW_RENDERING};
        std::atomic<int> copiesAtEntry{0};
        void Install(CVelmoraView* view)
        {
            view->SetTestLayerForTest([this, view](CDC&) {
                lastEntryTick = GetTickCount();
                copiesAtEntry = view->GetPaintCopies();
                ++entries;
                if (view->GetDrawState() != DRAW_RENDERING)
                    stateWhileDrawing = view->GetDrawState();
                while (hold && view->ContinueRendering())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        }
    };

    // Installs the layer while the bitmap is held, so the draw thread sees it whole.
    void InstallLayer(HoldingLayer& layer)
    {
        ASSERT_TRUE(map->AcquireDrawState(true, 5000));
        layer.Install(map);
        ASSERT_TRUE(map->AcquireDrawState(false, 5000));
    }
};

TEST(MapDrawStatistics, ThePaintingShareIsWorkedOutEveryFiveSeconds)
{
    InjectedTick tick;
    CVelmoraView view;
    // The first paint restarts the accounts with no share.
    view.UpdateDrawStatistics(true);
    EXPECT_EQ(view.GetPaintingShare(), 0.0);
    const struct {
        uint32_t between;
        uint32_t inside;
        double share;  // after the next start
    } paints[] = {
        {900, 100, 0.0},  {900, 100, 0.0},  {900, 100, 0.0}, {900, 100, 0.0}, {900, 100, 0.0},
        {900, 100, 0.1},  {1000, 1000, 0.1}, {2000, 1000, 0.1}, {1000, 0, 2000.0 / 6000.0},
        {20000000, 0, 0.0},
    };
    for (const auto& p : paints) {
        tick.Advance(p.inside);
        view.UpdateDrawStatistics(false);
        tick.Advance(p.between);
        view.UpdateDrawStatistics(true);
        EXPECT_NEAR(view.GetPaintingShare(), p.share, 1e-9) << p.between;
    }
}

TEST(MapDrawThread, ItsPriorityIsSetOnlyWhileItRuns)
{
    CVelmoraView view;
    EXPECT_EQ(view.SetDrawThreadPriority(THREAD_PRIORITY_HIGHEST), -1);
}

// Requests during a frame make one more frame, which starts at the loop's first 50 ms poll
// after the first frame was shown, not one second later.
TEST_F(MapFrame, RequestsDuringAFrameGiveExactlyOneMoreFrameAfterItIsShown)
{
    HoldingLayer layer;
    InstallLayer(layer);
    const int begun = map->GetFramesBegun();
    const int copies = map->GetPaintCopies();
    map->RequestRedraw();
    ASSERT_TRUE(WaitFor([&] { return layer.entries == 1; }));
    for (int i = 0; i < 5; ++i)
        map->RequestRedraw();
    layer.hold = false;
    ASSERT_TRUE(Until([&] { return map->GetPaintCopies() > copies; })) << "the first frame is shown";
    const uint32_t shown = GetTickCount();
    ASSERT_TRUE(Until([&] { return layer.entries == 2; }));
    const uint32_t second = layer.lastEntryTick;
    EXPECT_GT(layer.copiesAtEntry.load(), copies) << "the second frame began after the first was shown";
    // The fault waited out the hold, a second by the same clock; a busy machine only delays the poll.
    EXPECT_LT(static_cast<int32_t>(second - shown), 1000) << "served at a 50 ms poll, not after the 1 s hold";
    // Nothing asks again: the loop's idle wait of 500 ms passes without another frame.
    const uint32_t until = GetTickCount() + 700;
    Until([&] { return static_cast<int32_t>(GetTickCount() - until) > 0; });
    EXPECT_EQ(map->GetFramesBegun(), begun + 2);
    EXPECT_EQ(layer.stateWhileDrawing.load(), DRAW_RENDERING);
}

// A frame never shown (no paint takes the bitmap) holds the next one back for a second.
TEST_F(MapFrame, AFrameNeverShownHoldsTheNextOneBackASecond)
{
    HoldingLayer layer;
    layer.hold = false;
    InstallLayer(layer);
    const int copies = map->GetPaintCopies();
    map->RequestRedraw();
    ASSERT_TRUE(WaitFor([&] { return layer.entries == 1 && map->GetDrawState() == DRAW_RENDERED; }));
    const uint32_t first = layer.lastEntryTick;
    // No messages run: the paint never comes, the bitmap stays rendered and not shown.
    map->RequestRedraw();
    ASSERT_TRUE(WaitFor([&] { return layer.entries == 2; }));
    const int32_t gap = static_cast<int32_t>(layer.lastEntryTick - first);
    EXPECT_GE(gap, 1000);
    EXPECT_LT(gap, 4000);
    EXPECT_EQ(map->GetPaintCopies(), copies);
}

// A paint or a writer holding the bitmap keeps it, even once the second's hold has passed: the
// frame waits for it to be given back.
TEST_F(MapFrame, TheDrawThreadNeverTakesTheBitmapFromItsHolder)
{
    const int begun = map->GetFramesBegun();
    ASSERT_TRUE(map->AcquireDrawState(true, 5000));
    {
        InjectedTick tick(GetTickCount());
        map->RequestRedraw();
        tick.Advance(5000);
        const int polls = map->GetDrawPolls();
        ASSERT_TRUE(WaitFor([&] { return map->GetDrawPolls() >= polls + 3; }));
        EXPECT_EQ(map->GetDrawState(), DRAW_HELD);
        EXPECT_EQ(map->GetFramesBegun(), begun);
        ASSERT_TRUE(map->AcquireDrawState(false, 5000));
        EXPECT_TRUE(WaitFor([&] { return map->GetFramesBegun() == begun + 1; })) << "the request was kept";
    }
}

TEST_F(MapFrame, TheDrawThreadsPriorityIsSetAndThePreviousOneGiven)
{
    EXPECT_EQ(map->SetDrawThreadPriority(THREAD_PRIORITY_HIGHEST), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(map->SetDrawThreadPriority(THREAD_PRIORITY_NORMAL), THREAD_PRIORITY_HIGHEST);
}

// A stop while a long layer draws ends the frame at its next yield check, and the thread has
// ended well inside the 3 s the stop waits.
TEST_F(MapFrame, AStopInALongLayerEndsTheFrameAtTheNextYield)
{
    HoldingLayer layer;
    InstallLayer(layer);
    const int completed = map->GetFramesCompleted();
    map->RequestRedraw();
    ASSERT_TRUE(WaitFor([&] { return layer.entries == 1; }));
    const uint32_t start = GetTickCount();
    EXPECT_TRUE(map->StopDrawThread());
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(map->GetDrawState(), DRAW_ENDED);
    EXPECT_EQ(map->GetFramesCompleted(), completed) << "the stopped frame is not complete";
}

// When the document's strips reach the view's selection array, the array grows and that one
// frame is skipped; the next draws with the larger array.
TEST_F(MapFrame, ASelectionArrayGrownToItsCapacitySkipsOneFrame)
{
    const int capacity = g_pDoc->GetCoverageCapacity();
    ASSERT_EQ(static_cast<int>(map->m_selectedStrips.size()), capacity + 50);
    // The document's store as large as the view's array: as if it had grown by a strip.
    ASSERT_TRUE(map->AcquireDrawState(true, 5000));
    map->m_selectedStrips.resize(static_cast<size_t>(capacity));
    ASSERT_TRUE(map->AcquireDrawState(false, 5000));
    const int begun = map->GetFramesBegun();
    const int completed = map->GetFramesCompleted();
    map->RequestRedraw();
    ASSERT_TRUE(Until([&] { return map->GetFramesBegun() == begun + 1 && map->GetDrawState() != DRAW_RENDERING; }));
    EXPECT_EQ(map->GetFramesCompleted(), completed) << "the frame that grew the array draws nothing";
    EXPECT_NE(map->GetDrawState(), DRAW_RENDERED) << "nothing new waits to be shown";
    EXPECT_EQ(static_cast<int>(map->m_selectedStrips.size()), capacity + 50);
    ASSERT_TRUE(Frames([&] { return map->GetFramesCompleted() > completed; }));
}

// Paints and frames hammered together never share the bitmap, while the user-interface thread
// resets the pattern, clears the coverage and edits waypoints between them.
TEST_F(MapFrame, PaintsAndFramesNeverShareTheBitmapWhileTheModelChanges)
{
    HoldingLayer layer;
    layer.hold = false;
    InstallLayer(layer);
    const int completed = map->GetFramesCompleted();
    int round = 0;
    const bool enough = WaitFor([&] {
        ++round;
        map->RequestRedraw();
        g_Swathing.ResetPattern();
        g_pDoc->ResetCoverage();
        tagLOC2 p = At(round % 50 * 10.0, 0.0);
        g_Waypoints.SetWaypoint(90, round % 5 + 1, p, "HAMMER");
        if (round % 7 == 0)
            g_Waypoints.DeleteRoute(90);
        map->Invalidate(false);
        map->UpdateWindow();
        Pump();
        return map->GetFramesCompleted() >= completed + 20;
    }, std::chrono::minutes(2));  // every round does the user-interface thread's work: slow when loaded
    g_Waypoints.DeleteRoute(90);
    EXPECT_TRUE(enough);
    EXPECT_EQ(layer.stateWhileDrawing.load(), DRAW_RENDERING) << "a paint held the bitmap during a frame";
}

}  // namespace
