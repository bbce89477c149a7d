// Work handed from a worker thread to the main window's thread: run there in order, and only over
// the main window it was handed to.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/testing/UiHarness.h"

namespace {

// A call whose main window goes before it runs is dropped with a trace, not run over the next
// main window; one that cannot even be posted (its window went first) is the caller's alone to
// run, never run a second time later.
TEST(UiThreadCalls, ACallRunsOnlyOverTheMainWindowItWasHandedTo)
{
    ASSERT_TRUE(plat::testing::StartUi());
    std::string traced;
    plat::SetDebugOutputHook([&](const std::string& text) { traced += text; });
    std::vector<std::string> ran;
    // From a worker, as the flow cycle or the parallel-port thread hands it over; false: the
    // worker runs it itself.
    auto handOver = [&](const std::string& name) {
        bool queued = false;
        std::thread([&] { queued = plat::QueueOnUiThread([&ran, name] { ran.push_back(name); }, name); }).join();
        if (!queued)
            ran.push_back(name + " by the worker");
    };
    {
        RecordingWindow first;
        ASSERT_TRUE(first.MakePopup(0, 0, 320, 200));
        AfxSetMainWnd(&first);
        handOver("the first window's");
        first.DestroyWindow();
        handOver("the first window's, gone");
    }
    RecordingWindow second;
    ASSERT_TRUE(second.MakePopup(0, 0, 320, 200));
    AfxSetMainWnd(&second);
    handOver("the second window's");
    EXPECT_TRUE(plat::testing::RunUntil([&] { return ran.size() >= 2; })) << "the second window's call run";
    plat::testing::Pump();
    EXPECT_EQ(ran, (std::vector<std::string>{"the first window's, gone by the worker", "the second window's"}));
    EXPECT_NE(traced.find("the first window's dropped (its main window has gone)"), std::string::npos) << traced;
    plat::SetDebugOutputHook(nullptr);
    AfxSetMainWnd(nullptr);
}

}  // namespace
