// The program on the simulator against a second-generation controller on COM1, the controller
// family it flies with by default: the link comes up and names the controller, each 80 ms step
// of the 50 ms flow cycle puts out its frames in the order of the system and channel schedules,
// and a new target rate reaches the controller and comes back as the applied rate. The map
// view's 50 ms steps run on the injected tick count; the flow timer runs as in the program, and
// after each step the test waits for two of its cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "tests/flow/Rv2Exchange.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace {

using namespace rv2test;

// The frames of one send step in the order the two schedules put them out: the system group,
// then the channel's target rate, its set-up and its requests.
const Headers kStepOrder{
    kSpeed, kWidth, kDevices, kStatus, kHardware, kDate, kUptime, kSerial, kFirmware, kComm, kWarning, kTrim,
    0x6308, 0x531C, 0x6300, 0x6301, 0x6302, 0x6303, 0x6304, 0x6305, 0x6306, 0x6307, kPositionGains, kFlowGains,
    0x531D, 0x531E, 0x531F, kAppliedFlowAsk};
constexpr int kTargetRate = 0x6308;

class Rv2Flight : public SimulatedFlightFixture {
protected:
    peers::Rv2ControllerPeer controller;  // COM1 from here on
    CFlowControl& flow = g_FlowControl;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_family = theApp.m_flowCtrlFamily.load();
        m_ctrlType = flow.CtrlType.load();
        m_targetRate = flow.TargetRate.load();
        theApp.m_flowCtrlFamily = 0;
        controller.PlayFittedController();
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
    }

    void TearDown() override
    {
        MainFrameFixture::TearDown();
        flow.SetCtrlType(m_ctrlType);
        flow.TargetRate = m_targetRate;
        theApp.m_flowCtrlFamily = m_family;
    }

    // The map view's 50 ms steps for that long, each followed by two cycles of the flow timer
    // that began after it (the cycle sets its ok flag when it starts).
    void FlyWithTheFlowTimer(uint32_t ms)
    {
        Fly(ms, [this] {
            for (int i = 0; i < 2; ++i) {
                flow.m_cycleOk = false;
                EXPECT_TRUE(WaitFor([&] { return flow.m_cycleOk.load(); })) << "no cycle of the flow timer";
            }
        });
    }

    // The frames received from frame `from` on, cut into send steps: each begins with the
    // speed message. Frames before the first speed message are left out.
    std::vector<Headers> StepsSince(size_t from) const
    {
        std::vector<Headers> steps;
        const std::vector<peers::Rv2Frame> frames = controller.Frames();
        for (size_t i = from; i < frames.size(); ++i) {
            const int header = frames[i].message.Header();
            if (header == kSpeed)
                steps.emplace_back();
            if (!steps.empty())
                steps.back().push_back(header);
        }
        return steps;
    }

    RV2Message LastFrame(int header) const
    {
        const std::vector<peers::Rv2Frame> frames = controller.Frames();
        for (auto f = frames.rbegin(); f != frames.rend(); ++f)
            if (f->message.Header() == header)
                return f->message;
        ADD_FAILURE() << std::hex << "no frame 0x" << header;
        return RV2Message();
    }

private:
    int m_family = 0;
    int m_ctrlType = 0;
    double m_targetRate = 0.0;
};

TEST_F(Rv2Flight, TheLinkComesUpEachStepSendsItsFramesInOrderAndANewRateReachesTheController)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    flow.TargetRate = 50.0;

    // The start-up pattern goes out as the map starts; the controller's echo, its firmware
    // version and its acknowledged speed bring the link up and name the controller.
    ASSERT_GE(controller.Frames().size(), 1u);
    EXPECT_EQ(controller.Frames().front().message.Header(), kStartup);
    for (int i = 0; i < 40 && flow.GetControllerKind() != FCK_RV2; ++i)
        ASSERT_NO_FATAL_FAILURE(FlyWithTheFlowTimer(50));
    ASSERT_EQ(flow.GetControllerKind(), FCK_RV2) << "frames " << controller.Frames().size();
    EXPECT_TRUE(flow.m_rv2Detected.load());
    EXPECT_EQ(flow.GetRv2Status().machineState, 5);

    // Two seconds of flight: a send step every other 50 ms cycle (the 80 ms step timer runs
    // out on the second), each in the schedules' order, ending with the applied-flow request.
    const size_t from = controller.Frames().size();
    constexpr uint32_t kFlown = 2000;
    ASSERT_NO_FATAL_FAILURE(FlyWithTheFlowTimer(kFlown));
    std::vector<Headers> steps = StepsSince(from);
    ASSERT_FALSE(steps.empty());
    steps.pop_back();  // the last one may still be on its way
    EXPECT_GE(steps.size(), kFlown / 100 - 2) << "at least one step per 100 ms";
    EXPECT_LE(steps.size(), kFlown / CFlowControl::kRv2StepMs + 1) << "at most one step per 80 ms";
    for (const Headers& step : steps) {
        SCOPED_TRACE(::testing::PrintToString(step));
        size_t rank = 0;
        for (int header : step) {
            const auto at = std::find(kStepOrder.begin() + static_cast<std::ptrdiff_t>(rank), kStepOrder.end(), header);
            ASSERT_NE(at, kStepOrder.end()) << std::hex << "0x" << header << " out of order or not of a step";
            rank = static_cast<size_t>(std::distance(kStepOrder.begin(), at));
        }
        EXPECT_EQ(Count(step, kSpeed), 1);
        EXPECT_EQ(Count(step, kTargetRate), 1);
        for (int asked : kAlwaysAsked)
            EXPECT_EQ(Count(step, asked), 1) << std::hex << "0x" << asked;
        EXPECT_EQ(Count(step, kFirmware), 0) << "the firmware version came: no longer asked";
        EXPECT_EQ(step.back(), kAppliedFlowAsk);
    }
    EXPECT_EQ(LastFrame(kTargetRate).U16(2), 5000) << "50.00 per hectare";

    // A new target rate: the next steps carry it, and the controller's applied rate follows.
    flow.TargetRate = 75.0;
    ASSERT_NO_FATAL_FAILURE(FlyWithTheFlowTimer(500));
    EXPECT_EQ(LastFrame(kTargetRate).U16(2), 7500);
    for (int i = 0; i < 20 && std::fabs(flow.GetActualRate() - 75.0) >= 0.01; ++i)
        ASSERT_NO_FATAL_FAILURE(FlyWithTheFlowTimer(100));
    EXPECT_NEAR(flow.GetActualRate(), 75.0, 0.01) << "the applied rate the controller reports";
    EXPECT_EQ(flow.GetControllerKind(), FCK_RV2) << "the link stayed up";
}

}  // namespace
