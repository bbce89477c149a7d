// The second-generation controller's cycle against a controller peer on COM1, run by the map
// view's own flow timer on an injected tick count: the start-up pattern and its echo, the frames
// of each 80 ms step in their order, the identification and the kind, the speed, the link
// watchdog, the machine states, a fix that did not move on, the device faults, garbled frames,
// and the pages' calls while the cycle runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "tests/flow/Rv2CycleFixture.h"
#include "tests/support/GivenGps.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace rv2test;

class Rv2CycleTest : public Rv2CycleFixture {};

// ---- The start ----

TEST_F(Rv2CycleTest, TheStartupPatternGoesOutAtOnceAndOnlyItsExactEchoRestartsTheFlowTimer)
{
    const struct {
        const char* name;
        Bytes echo;
        bool restarts;
    } cases[] = {
        {"the pattern", {}, true},
        {"other bytes", {0xAA, 0x55, 0x44, 0x33, 0x22, 0x12}, false},
        {"all zero", {0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller.SetStartupEcho(c.echo);
        HoldTimer();
        const size_t before = controller.Frames().size();
        EXPECT_EQ(flow.InitRv2(), 0);
        // Sent by the call itself, with no tick of the timer.
        ASSERT_TRUE(WaitFor([&] { return controller.Frames().size() > before; }));
        const std::vector<RV2Message> sent = Settle(before);
        ASSERT_EQ(HeadersOf(sent), Headers{kStartup});
        EXPECT_EQ(Rv2ControllerPeer::FrameOf(sent[0]),
                  std::string("$rv2,\x63\x4E\xAA\x55\x44\x33\x22\x11\r\n", 15));
        EXPECT_EQ(flow.m_rv2InitPending.load(), 1);

        Step();
        EXPECT_EQ(view.GetFlowTimerId() != armed, c.restarts) << "restarted from the receive step";
        EXPECT_EQ(flow.m_rv2InitPending.load(), c.restarts ? 0 : 1);
    }
}

// ---- The frames of each step ----

TEST_F(Rv2CycleTest, EachStepSendsTheSystemGroupInOrderUntilAcknowledgedOrAnswered)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    flow.SetSwathWidth(20.5);
    const struct {
        const char* name;
        std::function<void()> before;
        Headers sent;
    } steps[] = {
        {"after the start everything goes",
         [] {},
         {kSpeed, kWidth, kDevices, kStatus, kHardware, kDate, kUptime, kSerial, kFirmware, kComm, kTrim}},
        {"the width was acknowledged",
         [&] {
             controller.SetReply(0x36B, {1, 0, 0, 0, 0, 7});
             controller.SetReply(0x36C, {0, 5, 6});                   // year 0: not taken
             controller.SetReply(0x36E, {9, 8, 7, 6, 5, 4});
             controller.SetReply(0x36F, {0, 0, 0, 0, 0, 0});          // all zero: not taken
         },
         {kSpeed, kDevices, kStatus, kHardware, kDate, kUptime, kSerial, kFirmware, kComm, kTrim}},
        {"hardware and serial number came",
         [] {},
         {kSpeed, kDevices, kStatus, kDate, kUptime, kFirmware, kComm, kTrim}},
        {"the warnings page is open", [&] { flow.m_rv2WarningsPageOpen = 1; },
         {kSpeed, kDevices, kStatus, kDate, kUptime, kFirmware, kComm, kWarning, kTrim}},
        {"the warnings page closed", [&] { flow.m_rv2WarningsPageOpen = 0; },
         {kSpeed, kDevices, kStatus, kDate, kUptime, kFirmware, kComm, kTrim}},
        {"a new width, the controller not acknowledging (its kind not named yet)",
         [&] {
             controller.SetAcknowledging(false);
             flow.SetSwathWidth(12.0);
         },
         {kSpeed, kWidth, kDevices, kStatus, kDate, kUptime, kFirmware, kComm, kTrim}},
        {"the width again while unacknowledged", [] {},
         {kSpeed, kWidth, kDevices, kStatus, kDate, kUptime, kFirmware, kComm, kTrim}},
        {"the type OFF: no device request", [&] {
             controller.SetAcknowledging(true);
             flow.SetCtrlType(FCT_OFF);
         },
         {kSpeed, kWidth, kStatus, kDate, kUptime, kFirmware, kComm, kTrim}},
    };
    std::vector<RV2Message> sent;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        steps[i].before();
        sent = SystemGroup(Step());
        EXPECT_EQ(HeadersOf(sent), steps[i].sent);
        if (i == 0) {
            EXPECT_EQ(Find(sent, kWidth).U32(2), 2050u) << "20.5 m";
            EXPECT_EQ(Find(sent, kDevices).U8(2), 1) << "no device fitted";
        }
    }
    EXPECT_EQ(Find(sent, kWidth).U32(2), 1200u);
    const Rv2Status status = flow.GetRv2Status();
    EXPECT_TRUE(status.hardwareReceived);
    EXPECT_EQ(status.hardwareBuild, 7);
    EXPECT_TRUE(status.serialReceived);
    EXPECT_FALSE(status.dateReceived);
    EXPECT_FALSE(status.firmwareReceived);
    EXPECT_EQ(flow.GetControllerText(), "");
}

TEST_F(Rv2CycleTest, TheFittedDevicesGoOutInTheDeviceRequest)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    Rv2Settings& settings = g_Rv2Settings;
    const int saved[] = {settings.PTPri, settings.HTPri, settings.BCPri, settings.RunNODevicesPri};
    const struct {
        int pt, ht, bc, none;
        uint8_t byte2;
    } cases[] = {{0, 0, 0, 0, 0x01}, {1, 0, 0, 0, 0x03}, {0, 1, 0, 0, 0x05}, {0, 0, 2, 0, 0x09}, {0, 0, 0, 1, 0x11},
                 {1, 1, 1, 1, 0x1F}};
    for (const auto& c : cases) {
        settings.PTPri = c.pt;
        settings.HTPri = c.ht;
        settings.BCPri = c.bc;
        settings.RunNODevicesPri = c.none;
        const RV2Message request = Find(Step(), kDevices);
        EXPECT_EQ(request.U8(2), c.byte2);
        EXPECT_EQ(request.U8(3), 0);
    }
    settings.PTPri = saved[0];
    settings.HTPri = saved[1];
    settings.BCPri = saved[2];
    settings.RunNODevicesPri = saved[3];
}

// ---- Identification and the kind ----

TEST_F(Rv2CycleTest, TheFirmwareReplyNamesTheControllerAndTheNextSpeedAcknowledgementSetsTheKind)
{
    LinkUp();
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN) << "before the firmware reply: link up only";
    EXPECT_EQ(flow.GetControllerText(), "");

    controller.SetReply(0x36F, {1, 2, 3, 4, 0, 56});
    Step();  // asked; the reply comes
    Step();  // this step's speed acknowledgement is taken before the firmware reply
    EXPECT_EQ(flow.GetControllerText(), " RV2 Firmware Version: 1.2.3.4.56");
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    const std::vector<RV2Message> sent = Step();
    EXPECT_EQ(flow.GetControllerKind(), FCK_RV2);
    EXPECT_EQ(flow.m_rv2KindAnnounced.load(), 1);
    const Headers headers = HeadersOf(sent);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), kFirmware), 0) << "no more asked for";
}

TEST_F(Rv2CycleTest, TheSpeedGoesOutInHundredthsHeldTo120WithTheControllerMode)
{
    GivenGps gps;
    theApp.g_pGps = &gps;
    const struct {
        float speed;
        int variant;
        uint16_t sent;
        double stored;
    } cases[] = {
        {150.0f, 0, 12000, 120.0},
        {12.5f, 0, 1250, 12.5},
        {50.0f, 1, 5000, 50.0},
        {0.0f, 2, 0, 0.0},
    };
    double gpsTime = 1000.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        theApp.m_rv2Variant = c.variant;
        SPosGps fix;
        fix.latitude = 46.2;
        fix.longitude = -119.1;
        fix.speed = c.speed;
        fix.gpsTime = gpsTime += 1.0;
        gps.Give(fix);
        const RV2Message speed = Find(Step(), kSpeed);
        EXPECT_EQ(speed.U16(2), c.sent);
        EXPECT_EQ(speed.U8(4), c.variant);
        EXPECT_DOUBLE_EQ(flow.m_lastSpeedSent.load(), c.stored);
    }
    HoldTimer();
    theApp.g_pGps = nullptr;
}

// ---- The link ----

TEST_F(Rv2CycleTest, ASilentControllerIsStartedAgainEvery3SecondsUntilItAnswers)
{
    LinkUp();
    controller.SetSilent(true);
    Step();  // takes the last acknowledgement the controller gave
    EXPECT_EQ(HeadersOf(Step(CFlowControl::kRv2LinkWatchdogMs)), Headers{kStartup});
    EXPECT_FALSE(flow.m_rv2Detected.load());
    const Headers schedule = HeadersOf(Step());
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), kStartup), 0);
    ASSERT_FALSE(schedule.empty());
    EXPECT_EQ(schedule.front(), kSpeed);
    EXPECT_EQ(HeadersOf(Step(CFlowControl::kRv2LinkWatchdogMs - CFlowControl::kRv2StepMs)), Headers{kStartup});

    controller.SetSilent(false);
    Step();
    Step();
    EXPECT_TRUE(flow.m_rv2Detected.load()) << "the link came back";
}

TEST_F(Rv2CycleTest, AVanishedControllerIsStartedAgainAndTheCycleRunsOn)
{
    LinkUp();
    controller.SetReply(0x36F, {1, 2, 3, 4, 0, 56});
    Step();
    Step();
    ASSERT_FALSE(flow.GetControllerText().empty());
    controller.HangUp();
    // The last acknowledgement the controller gave is taken first.
    MoveClock(CFlowControl::kRv2StepMs);
    ASSERT_TRUE(WaitFor([&] { return !flow.IsRv2TimerExpired(CFlowControl::RT_RECEIVE); }));
    MoveClock(CFlowControl::kRv2LinkWatchdogMs);
    ASSERT_TRUE(WaitFor([&] { return !flow.m_rv2Detected.load(); }));
    EXPECT_EQ(flow.GetControllerText(), "");
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_FALSE(flow.GetRv2Status().firmwareReceived);
    // Three seconds on, again; the writes to the gone line fail without holding the timer.
    MoveClock(CFlowControl::kRv2LinkWatchdogMs);
    ASSERT_TRUE(WaitFor([&] { return flow.IsRv2TimerExpired(CFlowControl::RT_SEND) == false; }));
    EXPECT_FALSE(flow.IsRv2TimerExpired(CFlowControl::RT_LINK)) << "the watchdog armed anew";
}

// ---- Machine states and control types ----

TEST_F(Rv2CycleTest, MachineStatesAndControlTypesDecideWhetherTheExchangeStartsOver)
{
    const struct {
        const char* name;
        int ctrlType;
        std::vector<uint8_t> states;  // the status replies, one a step
        bool reinitialises;           // on the step that takes the last one
    } cases[] = {
        {"5 then 3", FCT_CONSTANT_RATE, {5, 3}, true},
        {"15 then 3", FCT_CONSTANT_RATE, {15, 3}, false},
        {"5 then 7", FCT_CONSTANT_RATE, {5, 7}, false},
        {"200 then 3", FCT_CONSTANT_RATE, {200, 3}, false},
        {"OFF with state 1", FCT_OFF, {1}, true},
        {"OFF with state 14", FCT_OFF, {14}, true},
        {"OFF with state 0", FCT_OFF, {0}, false},
        {"OFF with state 15", FCT_OFF, {15}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.SetCtrlType(c.ctrlType);
        std::vector<Bytes> script;
        for (const uint8_t s : c.states)
            script.push_back(StatusWith(s));
        controller.SetReplies(0x36A, script);
        Restart();
        Step();  // the echo; the first status asked for
        Headers sent;
        for (size_t i = 0; i < c.states.size(); ++i)
            sent = HeadersOf(Step());
        EXPECT_EQ(flow.GetRv2Status().machineState,
                  c.reinitialises ? RV2Message::kStateUndefined : RV2Message::MachineState(c.states.back()));
        EXPECT_EQ(sent == Headers{kStartup}, c.reinitialises) << "the send step of that step";
    }
}

TEST_F(Rv2CycleTest, MonitorOnlyBecomesConstantRateAndStartsOverOnTheFirstStep)
{
    flow.SetCtrlType(FCT_MONITOR_ONLY);
    EXPECT_EQ(HeadersOf(Step()), Headers{kStartup});
    EXPECT_EQ(flow.CtrlType.load(), FCT_CONSTANT_RATE);
    const Headers next = HeadersOf(Step());
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), kSpeed);
    EXPECT_NE(std::find(next.begin(), next.end(), kDevices), next.end()) << "the channel is active";
}

// ---- The fix ----

TEST_F(Rv2CycleTest, AFixThatDidNotMoveOnEndsTheCycleAfterTheReceiveStepWithoutSending)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    GivenGps gps;
    theApp.g_pGps = &gps;
    SPosGps fix;
    fix.latitude = 46.2;
    fix.longitude = -119.1;
    fix.speed = 40.0f;
    fix.gpsTime = 5000.0;
    gps.Give(fix);
    controller.SetReplies(0x36A, {StatusWith(5)});
    Step();
    Step();
    ASSERT_EQ(flow.GetRv2Status().machineState, 5);
    controller.SetReplies(0x36A, {StatusWith(6)});
    Step();  // state 6 asked for and read back

    // 80 ms on, a fix with the GPS time the cycle already had (given now: not brought forward).
    HoldTimer();
    tick.Advance(CFlowControl::kRv2StepMs);
    fix.gpsTime = flow.m_lastFixTime.load();
    gps.Give(fix);
    const size_t before = controller.Frames().size();
    EXPECT_EQ(flow.RunRv2Cycle(), -1);
    EXPECT_EQ(flow.GetRv2Status().machineState, 6) << "the receive step ran";
    EXPECT_TRUE(flow.IsRv2TimerExpired(CFlowControl::RT_SEND)) << "the send step did not";
    EXPECT_EQ(Settle(before).size(), 0u);

    // A newer fix: the step goes out. The timer, running again to settle, is held first: its
    // tick would take the fix (or hold the exchange) before the call below.
    HoldTimer();
    fix.gpsTime += 0.1;
    gps.Give(fix);
    EXPECT_EQ(flow.RunRv2Cycle(), 0);
    const Headers step = HeadersOf(WaitForStep(before));
    theApp.g_pGps = nullptr;
    ASSERT_FALSE(step.empty());
    EXPECT_EQ(step.front(), kSpeed);
}

// ---- Device faults ----

TEST_F(Rv2CycleTest, DeviceFaultsAreShownByFamilyForFiveSeconds)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    const struct {
        const char* name;
        int family;
        Bytes reply;
        bool spraying;
        std::string shown;
        uint8_t copies[3];
    } cases[] = {
        {"liquid", 0, {0x03, 0, 0}, false, "RV2 Error(s) - MHBridge - POT", {0x03, 1, 1}},
        {"liquid transducer, spray off", 0, {0x08, 0, 0}, false, "", {0x08, 1, 1}},
        {"liquid transducer, spray on", 0, {0x08, 0, 0}, true, "RV2 Error(s) - Transducer", {0x08, 1, 1}},
        {"liquid, all", 0, {0x1F, 0, 0}, true,
         "RV2 Error(s) - MHBridge - POT - Turbine - Transducer - Hopper", {0x1F, 1, 1}},
        {"dry", 1, {0x1F, 0, 0x0F}, false, "RV2 Error(s) - Encoder - Pump Motor - PWM OPEN - PWM CLOSED", {0, 1, 0x0F}},
        {"dual", 3, {0x03, 0x05, 0}, true, "", {0x03, 0x05, 1}},
        {"none", 0, {0, 0, 0}, true, "", {0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        view.ShowStatusMessage("", 0);
        controller.SetReply(0x369, c.reply);
        Step();  // asked; the reply comes
        // The receive step of the row's family (the dry family's timer runs the serial cycle).
        HoldTimer();
        theApp.m_flowCtrlFamily = c.family;
        doc.SetSprayState(c.spraying);
        flow.ReportRv2DeviceErrors();
        theApp.m_flowCtrlFamily = 0;
        EXPECT_EQ(view.GetShownStatusMessage(), c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(view.GetStatusMessageMs(), CFlowControl::kRv2FaultNoticeMs);
            tick.Advance(CFlowControl::kRv2FaultNoticeMs - 1);
            EXPECT_EQ(view.GetShownStatusMessage(), c.shown);
            tick.Advance(1);
            EXPECT_EQ(view.GetShownStatusMessage(), "");
        }
        const Rv2Status status = flow.GetRv2Status();
        EXPECT_EQ(Bytes(status.deviceFaults, status.deviceFaults + 3), Bytes(c.copies, c.copies + 3));
    }
    doc.SetSprayState(false);
}

TEST_F(Rv2CycleTest, TheReceiveStepRepeatsTheFaultNoticeWhileTheBitsStaySet)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    controller.SetReply(0x369, {0x02, 0, 0});
    Step();
    Step();
    EXPECT_EQ(view.GetShownStatusMessage(), "RV2 Error(s) - POT");
    view.ShowStatusMessage("", 0);
    Step();
    EXPECT_EQ(view.GetShownStatusMessage(), "RV2 Error(s) - POT");
}

// ---- Garbled frames ----

TEST_F(Rv2CycleTest, GarbledAndUnknownFramesFromTheControllerChangeNothing)
{
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    LinkUp();
    controller.SetReply(0x36A, StatusWith(5));
    Step();
    Step();
    const Rv2Status before = flow.GetRv2Status();
    ASSERT_EQ(before.machineState, 5);
    auto records = [&] {
        std::vector<RV2Message> all;
        for (const RV2MessageDef& d : RV2Message::MessageSet())
            all.push_back(flow.GetRv2Record(d.cls, d.id));
        return all;
    };
    const std::vector<RV2Message> stored = records();
    const int kind = flow.GetControllerKind();
    // What would change the most if it were taken: a restart state, the firmware, an echo.
    const RV2Message status = Rv2ControllerPeer::Message(RV2Message::kReply, 0x36A, StatusWith(2));
    const RV2Message firmware = Rv2ControllerPeer::Message(RV2Message::kReply, 0x36F, {9, 9, 9, 9, 0, 9});
    const Rv2Garble garbles[] = {Rv2Garble::WrongPrefix, Rv2Garble::Short,        Rv2Garble::Long,
                                 Rv2Garble::NoLineFeed,  Rv2Garble::UnknownClass, Rv2Garble::UnknownId};
    HoldTimer();
    armed = view.ArmFlowTimer(50);  // reading and decoding only: the clock stands
    for (const Rv2Garble g : garbles) {
        SCOPED_TRACE(static_cast<int>(g));
        for (const RV2Message& m : {status, firmware}) {
            controller.Garble(g);
            controller.Send(m);
            // A frame cut short takes the next one's first byte with it: a line end ends both.
            controller.SendRaw("\r\n");
            ASSERT_TRUE(controller.WaitUntilTaken(10s));
            (void)flow.GetRv2Status();
        }
        EXPECT_EQ(records(), stored);
    }
    // The receive step finds nothing new either.
    controller.SetReply(0x36A, StatusWith(5));
    Step();
    const Rv2Status after = flow.GetRv2Status();
    EXPECT_EQ(after.machineState, 5);
    EXPECT_FALSE(after.firmwareReceived);
    EXPECT_EQ(flow.GetControllerKind(), kind);
    EXPECT_TRUE(flow.m_rv2Detected.load());
}

// ---- The pages while the cycle runs ----

// The mode page starts the exchange over and the warnings page resets the warnings on the
// user-interface thread while the timer's thread runs the steps: every frame whole, and what
// the pages read is never half of a step.
TEST_F(Rv2CycleTest, PageCallsWhileTheCycleRunsWaitForTheStepAndSeeWholeState)
{
    HoldTimer();
    controller.SetReply(0x36F, {1, 2, 3, 4, 0, 56});
    controller.SetReply(0x36B, {5, 6, 7, 8, 0, 9});
    controller.SetReply(0x36A, StatusWith(5));
    std::atomic<bool> torn{false};
    {
        // The clock runs on by itself meanwhile, 20 ms every millisecond.
        std::atomic<bool> stop{false};
        std::thread clock([&] {
            while (!stop.load()) {
                tick.Advance(20);
                std::this_thread::sleep_for(1ms);
            }
        });
        view.ArmFlowTimer(50);
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        int calls = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (++calls % 7 == 0)
                flow.InitRv2();
            else
                flow.SendRv2ClearWarnings();
            const Rv2Status s = flow.GetRv2Status();
            const bool firmwareWhole = !s.firmwareReceived || (s.firmwareVersion[0] == 1 && s.firmwareVersion[3] == 4 &&
                                                               s.firmwareBuild == 56);
            const bool hardwareWhole = !s.hardwareReceived || (s.hardwareVersion[0] == 5 && s.hardwareBuild == 9);
            const std::string text = flow.GetControllerText();
            if (!firmwareWhole || !hardwareWhole ||
                !(text.empty() || text == " RV2 Firmware Version: 1.2.3.4.56"))
                torn = true;
            std::this_thread::sleep_for(3ms);
        }
        HoldTimer();
        stop = true;
        clock.join();
    }
    EXPECT_FALSE(torn.load());
    for (const peers::Rv2Frame& f : controller.Frames())
        ASSERT_TRUE(f.whole) << "a frame cut by another";
}

}  // namespace
