#pragma once
// The second-generation controller's exchange run step by step by a map view's own flow timer
// against a controller peer on COM1, on an injected tick count: the frames' headers and the
// stepping that the cycle's, the channel's and the pages' tests share.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace rv2test {

using namespace std::chrono_literals;
using peers::Rv2ControllerPeer;
using peers::Rv2Garble;
// Frames by their header: class and identifier, 0x634C the speed command, 0x536A the status
// request.
using Headers = std::vector<int>;
using Bytes = std::vector<uint8_t>;

constexpr int kSpeed = 0x634C;
constexpr int kWidth = 0x634D;
constexpr int kStartup = 0x634E;
constexpr int kDevices = 0x5369;
constexpr int kStatus = 0x536A;
constexpr int kHardware = 0x536B;
constexpr int kDate = 0x536C;
constexpr int kUptime = 0x536D;
constexpr int kSerial = 0x536E;
constexpr int kFirmware = 0x536F;
constexpr int kComm = 0x5370;
constexpr int kWarning = 0x5371;
constexpr int kTrim = 0x5372;
// The first channel's gains commands, position and flow loop.
constexpr int kPositionGains = 0x6309;
constexpr int kFlowGains = 0x630A;
// The channel step's last frame: the applied-flow request.
constexpr int kAppliedFlowAsk = 0x5320;

// Every step asks for these; the identification only until it came.
const Headers kAlwaysAsked{kStatus, kUptime, kComm, kTrim};

// The status reply with a machine state.
inline Bytes StatusWith(uint8_t state)
{
    return {31, 0x01, 0x1C, 0x00, 0x78, state};
}

inline Headers HeadersOf(const std::vector<RV2Message>& messages)
{
    Headers h;
    for (const RV2Message& m : messages)
        h.push_back(m.Header());
    return h;
}

inline int Count(const Headers& headers, int header)
{
    return static_cast<int>(std::count(headers.begin(), headers.end(), header));
}

// The frames of the system group (0x34C and above), or of the channel (below).
inline std::vector<RV2Message> SystemGroup(const std::vector<RV2Message>& messages, bool system = true)
{
    std::vector<RV2Message> out;
    for (const RV2Message& m : messages)
        if ((m.Id() >= 0x34C) == system)
            out.push_back(m);
    return out;
}

// Steps the exchange: the view's flow timer held while the clock moves on, then running again
// until the controller's answers are read.
class Rv2Exchange {
public:
    Rv2Exchange(CVelmoraView& view, Rv2ControllerPeer& controller, InjectedTick& tick)
        : view(view), controller(controller), tick(tick)
    {
    }

    CVelmoraView& view;
    Rv2ControllerPeer& controller;
    InjectedTick& tick;
    CFlowControl& flow = g_FlowControl;
    uint32_t armed = 0;

    // The flow timer stopped with no tick of it running (a tick may start a new timer).
    void HoldTimer()
    {
        while (view.GetFlowTimerId() != 0)
            view.DisarmFlowTimer();
    }

    // InitRv2 called as a page calls it, the timer held; its start-up pattern echoed and read.
    void Restart()
    {
        HoldTimer();
        const size_t before = controller.Frames().size();
        EXPECT_EQ(flow.InitRv2(), 0);
        EXPECT_TRUE(WaitFor([&] { return controller.Frames().size() > before; }));
        Settle(before);
    }

    // The timer held while the clock moves on, then running again: its next tick runs the
    // receive step and then the send step.
    void MoveClock(uint32_t ms)
    {
        HoldTimer();
        tick.Advance(ms);
        armed = view.ArmFlowTimer(50);
    }

    // One step through the flow timer, after which the controller's answers to it are read:
    // the frames the send step put out.
    std::vector<RV2Message> Step(uint32_t ms = CFlowControl::kRv2StepMs)
    {
        const size_t before = controller.Frames().size();
        MoveClock(ms);
        return WaitForStep(before);
    }

    // A send step ends with the trim request, or with the channel's applied-flow request while
    // the channel is active, or is the start-up pattern alone.
    std::vector<RV2Message> WaitForStep(size_t before)
    {
        EXPECT_TRUE(WaitFor([&] {
            const Headers sent = HeadersOf(Since(before));
            auto has = [&sent](int header) { return std::find(sent.begin(), sent.end(), header) != sent.end(); };
            return has(kStartup) || (has(kTrim) && (!flow.m_rv2ChannelActive.load() || has(kAppliedFlowAsk)));
        })) << "no step ran: " << ::testing::PrintToString(HeadersOf(Since(before)));
        return Settle(before);
    }

    // The controller's answers read: by the timer's ticks, which with the clock standing only
    // read and decode.
    std::vector<RV2Message> Settle(size_t before)
    {
        if (view.GetFlowTimerId() == 0)
            armed = view.ArmFlowTimer(50);
        EXPECT_TRUE(controller.WaitUntilTaken(10s));
        // The port's reader has the answers; two ticks that start after that (each sets the
        // cycle-ok flag when it has the exchange) decode them, and the second holds the
        // exchange until it has stored them.
        for (int i = 0; i < 2; ++i) {
            flow.m_cycleOk = false;
            EXPECT_TRUE(WaitFor([&] { return flow.m_cycleOk.load(); })) << "no tick of the flow timer";
        }
        (void)flow.GetRv2Status();
        return Since(before);
    }

    std::vector<RV2Message> Since(size_t before) const
    {
        std::vector<RV2Message> out;
        const std::vector<peers::Rv2Frame> frames = controller.Frames();
        for (size_t i = before; i < frames.size(); ++i)
            out.push_back(frames[i].message);
        return out;
    }

    // Steps until the controller is known (its replies are read only then) and its state is
    // in.
    void Running(int state = 5)
    {
        for (int i = 0; i < 8 && (flow.GetControllerKind() != FCK_RV2 || flow.GetRv2Status().machineState != state); ++i)
            Step();
        ASSERT_EQ(flow.GetControllerKind(), FCK_RV2);
        ASSERT_EQ(flow.GetRv2Status().machineState, state);
    }

    static RV2Message Find(const std::vector<RV2Message>& messages, int header)
    {
        for (const RV2Message& m : messages)
            if (m.Header() == header)
                return m;
        ADD_FAILURE() << std::hex << "no frame 0x" << header;
        return RV2Message();
    }
};

}  // namespace rv2test
