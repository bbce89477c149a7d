// The second-generation controller's product channel against a controller peer on COM1, run by
// the map view's own flow timer on an injected tick count: the channel's commands repeated until
// acknowledged, the acknowledgement rules, the values as they go on the line, the valve
// adjustment and the valve commands, the dual family's target mode, and the applied-flow filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "foundation/SMsg.h"
#include "guidance/SSprayBoom.h"
#include "logging/FlightLogRecord.h"
#include "logging/SLogging.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "tests/flow/Rv2CycleFixture.h"

namespace {

using namespace rv2test;

// The channel's frames by header.
constexpr int kMeterCal = 0x6300;
constexpr int kTad = 0x6301;
constexpr int kDevice = 0x6302;
constexpr int kExtent = 0x6303;
constexpr int kSwitch = 0x6304;
constexpr int kTrimCmd = 0x6305;
constexpr int kValve = 0x6306;
constexpr int kSubCode = 0x6307;
constexpr int kRate = 0x6308;
constexpr int kPerChannelAsk = 0x531C;
constexpr int kValvePositionAsk = 0x531D;
constexpr int kTransducerAsk = 0x531E;
constexpr int kDeviceAsk = 0x531F;

// The channel's commands whose acknowledgement ends their repetition.
constexpr uint16_t kRepeatedCommands[] = {0x300, 0x301, 0x303, 0x304, 0x305, 0x307, 0x309, 0x30A};

// The machine in state 5 (running), the second-generation settings and the flow controller's
// values the tests change put back afterwards.
class Rv2ChannelTest : public Rv2CycleFixture {
protected:
    // Binds to the global second-generation settings, so every change a test makes here outlives
    // the test unless TearDown writes the saved value back.
    Rv2Settings& settings = g_Rv2Settings;

    void SetUp() override
    {
        Rv2CycleFixture::SetUp();
        // The snapshot is taken after the base SetUp and before the assignments below, so TearDown
        // restores the values the test found rather than this fixture's defaults.
        m_saved = {settings.TrimMode.load(),  settings.TrimPct.load(),   settings.TrimRate.load(),
                   settings.ValveAdjust.load(), settings.ValveAdjustPct.load(), settings.HopperZ.load(),
                   settings.PTPri.load(),     settings.BCPri.load(),     flow.MeterCal.load(),
                   flow.TAD.load(),           flow.TargetRate.load()};
        // Baseline values the expectations rely on: a target rate of 50 goes on the line as 5000
        // hundredths, and HopperZ 80 goes as 21133 thousandths on channel 2.
        settings.HopperZ = 80.0;
        settings.TrimMode = 0;
        settings.TrimPct = 0.0;
        settings.ValveAdjust = 0;
        settings.ValveAdjustPct = 0;
        flow.MeterCal = 125.0;
        flow.TargetRate = 50.0;
        flow.SetCtrlType(FCT_CONSTANT_RATE);
        // Canned replies so that the first steps see the machine in state 5; the gains, the trim
        // and the valve adjustment are sent only in a running state.
        controller.SetReply(0x36A, StatusWith(5));
        controller.SetReply(0x36F, {1, 2, 3, 4, 0, 56});
        Running();
    }

    void TearDown() override
    {
        // The timer is held first, so no step runs while the values below are only partly
        // restored.
        HoldTimer();
        flow.m_valveTestDisplay = 0;
        flow.SetValveTestActive(false);
        settings.TrimMode = m_saved.trimMode;
        settings.TrimPct = m_saved.trimPct;
        settings.TrimRate = m_saved.trimRate;
        settings.ValveAdjust = m_saved.valveAdjust;
        settings.ValveAdjustPct = m_saved.valveAdjustPct;
        settings.HopperZ = m_saved.hopperZ;
        settings.PTPri = m_saved.ptPri;
        settings.BCPri = m_saved.bcPri;
        flow.MeterCal = m_saved.meterCal;
        flow.TAD = m_saved.tad;
        flow.TargetRate = m_saved.targetRate;
        // Family 0 is the liquid family; the dual-family test sets 3, which would otherwise leave
        // every later test in target mode 1.
        theApp.m_flowCtrlFamily = 0;
        Rv2CycleFixture::TearDown();
    }

    // The default of 5 matches the status reply set in SetUp; a caller that passes another state
    // should set a matching 0x36A reply.
    void Running(int state = 5) { exchange.Running(state); }

    // The channel's commands not acknowledged (or acknowledged again).
    void Withhold(bool withhold)
    {
        // Besides the commands that repeat until acknowledged, 0x302, 0x306 and 0x308 are switched
        // too, so that with withhold true no acknowledgement of any kind comes back.
        for (const uint16_t id : kRepeatedCommands)
            controller.SetAcknowledging(id, !withhold);
        for (const uint16_t id : {0x302, 0x306, 0x308})
            controller.SetAcknowledging(id, !withhold);
    }

    // The acknowledgement record still holds what the controller said (not taken).
    bool Untaken(int ack) const { return flow.GetRv2Record(RV2Message::kAcknowledgement, ack).U8(2) == 1; }

    // A frame from the controller, read by the timer before the next step.
    void Inject(int cls, int id, const Bytes& data)
    {
        // The frame count is taken before sending, so Settle waits only for what the timer sends
        // after reading the injected frame.
        const size_t before = controller.Frames().size();
        controller.Send(Rv2ControllerPeer::Message(cls, id, data));
        Settle(before);
    }

    // Keeps the frames in the order they were sent, so at(0) is the first frame with that header
    // in a step and at(1) the second; for kMeterCal that is the flow meter, then the hopper.
    static std::vector<RV2Message> All(const std::vector<RV2Message>& sent, int header)
    {
        std::vector<RV2Message> out;
        for (const RV2Message& m : sent)
            if (m.Header() == header)
                out.push_back(m);
        return out;
    }

private:
    // Field types match the loads in SetUp, so restoring copies each value back without
    // conversion.
    struct Saved {
        int trimMode;
        double trimPct;
        double trimRate;
        int valveAdjust;
        uint16_t valveAdjustPct;
        double hopperZ;
        int ptPri;
        int bcPri;
        double meterCal;
        int tad;
        double targetRate;
    } m_saved{};
};

// ---- Repeated until acknowledged ----

TEST_F(Rv2ChannelTest, TheChannelsFramesGoOutInOrderAndEachCommandRepeatsUntilItsAcknowledgementOnly)
{
    // Restart before Withhold is safe here because nothing is stepped in between; the echo step
    // below then goes out with every command unacknowledged.
    Restart();
    Withhold(true);
    Step();  // the echo
    // One step's system group with nothing acknowledged: kMeterCal appears twice, once for the
    // flow meter on channel 0 and once for the hopper on channel 2.
    const Headers all{kRate,   kPerChannelAsk, kMeterCal,      kMeterCal,  kTad,
                      kExtent, kSwitch,        kTrimCmd,       kSubCode,   kPositionGains,
                      kFlowGains, kValvePositionAsk, kAppliedFlowAsk};
    // Three identical steps show that unacknowledged commands are repeated unchanged rather than
    // sent once.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HeadersOf(SystemGroup(Step(), false)), all) << "unacknowledged, step " << i;

    // One by one the acknowledgements are given: the command goes once more, then stops; the
    // others go on.
    // The two calibrations' acknowledgements share one record: of the two that come in one
    // step the hopper's, the later, is taken, and the flow meter's goes once more.
    const struct {
        // The acknowledgement id that is switched on for this row.
        uint16_t command;
        std::vector<int> gone;  // one frame fewer on each further step
    } order[] = {
        {0x300, {kMeterCal, kMeterCal}}, {0x301, {kTad}},     {0x303, {kExtent}},        {0x304, {kSwitch}},
        {0x305, {kTrimCmd}},             {0x307, {kSubCode}}, {0x309, {kPositionGains}}, {0x30A, {kFlowGains}},
    };
    // Acknowledgements are switched on cumulatively, so each row starts from the frames the
    // previous rows left.
    Headers expected = all;
    for (const auto& o : order) {
        SCOPED_TRACE(std::to_string(o.command));
        // For example, with 0x300: the next step still carries both kMeterCal frames, the step
        // after it one, and the step after that none.
        controller.SetAcknowledging(o.command, true);
        EXPECT_EQ(HeadersOf(SystemGroup(Step(), false)), expected) << "sent once more, acknowledged";
        for (const int gone : o.gone) {
            // std::find must find the header, because erasing end() is undefined; each gone header
            // has to be in expected at that point.
            expected.erase(std::find(expected.begin(), expected.end(), gone));
            EXPECT_EQ(HeadersOf(SystemGroup(Step(), false)), expected);
        }
    }
    // Only the frames that go on every step are left: the rate, and the two requests that are
    // always sent in target mode 0.
    EXPECT_EQ(expected, (Headers{kRate, kPerChannelAsk, kValvePositionAsk, kAppliedFlowAsk}))
        << "the rate and the requests go on every step";
}

TEST_F(Rv2ChannelTest, AcknowledgementsClearOnlyTheirOwnPendingFlag)
{
    using Channel = CFlowControl::Rv2Channel;
    // byte2 is the controller's verdict, and only 1 is taken; byte3 names the channel. Where one
    // flag is not enough, the lambda packs several into one number, with the first flag in the
    // tens digit.
    const struct {
        const char* name;
        int ack;
        uint8_t byte2;
        uint8_t byte3;
        std::function<int(const Channel&)> flag;
        int after;
    } cases[] = {
        {"meter channel 0", 0x30E, 1, 0, [](const Channel& c) { return c.calPending[0]; }, 0},
        {"meter channel 0 leaves the hopper", 0x30E, 1, 0, [](const Channel& c) { return c.calPending[2]; }, 1},
        {"hopper channel 2", 0x30E, 1, 2, [](const Channel& c) { return c.calPending[2]; }, 0},
        {"hopper leaves the meter", 0x30E, 1, 2, [](const Channel& c) { return c.calPending[0]; }, 1},
        {"meter channel 1, never sent", 0x30E, 1, 1, [](const Channel& c) { return c.calPending[0] + c.calPending[2]; }, 2},
        {"meter refused (byte 2 is 0)", 0x30E, 0, 0, [](const Channel& c) { return c.calPending[0]; }, 1},
        {"meter byte 2 is 2", 0x30E, 2, 0, [](const Channel& c) { return c.calPending[0]; }, 1},
        {"TAD", 0x30F, 1, 0, [](const Channel& c) { return c.tadPending; }, 0},
        {"TAD2 while TAD is pending", 0x30F, 1, 1, [](const Channel& c) { return c.tadPending; }, 1},
        {"extent", 0x311, 1, 0, [](const Channel& c) { return c.extentPending; }, 0},
        {"switch", 0x312, 1, 0, [](const Channel& c) { return c.switchPending + c.switchToSend; }, 0},
        {"trim channel 0", 0x313, 1, 0, [](const Channel& c) { return c.trimPending[0]; }, 0},
        {"trim channel 1: the first match", 0x313, 1, 1,
         [](const Channel& c) { return c.trimPending[0] * 10 + c.trimPending[1]; }, 10},
        {"trim channel 3", 0x313, 1, 3,
         [](const Channel& c) { return c.trimPending[0] * 10 + c.trimPending[2]; }, 10},
        {"trim channel 2 matches none", 0x313, 1, 2,
         [](const Channel& c) { return c.trimPending[0] + c.trimPending[1] + c.trimPending[2]; }, 3},
        {"position gains", 0x317, 1, 0, [](const Channel& c) { return c.gainsPending[0]; }, 0},
        {"flow gains", 0x318, 1, 0, [](const Channel& c) { return c.gainsPending[1]; }, 0},
        {"second gains, honoured", 0x319, 1, 0, [](const Channel& c) { return c.gainsPending[2]; }, 0},
        {"second flow gains, honoured", 0x31A, 1, 0, [](const Channel& c) { return c.gainsPending[3]; }, 0},
        {"valve command", 0x314, 1, 0, [](const Channel& c) { return c.valveCommandPending * 10 + c.valveCommandDone; }, 1},
        {"valve command names valve 2", 0x314, 1, 2,
         [](const Channel& c) { return c.valveCommandPending * 10 + c.valveCommandDone; }, 11},
        {"sub-code 4 clears all four", 0x315, 1, 4,
         [](const Channel& c) { return c.subPending[0] + c.subPending[1] + c.subPending[2] + c.subPending[3]; }, 0},
        // The rate goes on every step, pending again at once: whether its acknowledgement was
        // taken shows in the record.
        {"rate channel 0", 0x316, 1, 0, [this](const Channel&) { return Untaken(0x316) ? 1 : 0; }, 0},
        {"rate channel 1, not pending", 0x316, 1, 1, [this](const Channel&) { return Untaken(0x316) ? 1 : 0; }, 1},
    };
    // Each row restarts with everything withheld, so every pending flag is set before the single
    // acknowledgement is injected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Withhold comes before Restart, so the echo step that follows gets no acknowledgement
        // that would clear a flag ahead of the one under test.
        Withhold(true);
        Restart();
        Step();  // the echo; every command sent and pending
        Inject(RV2Message::kAcknowledgement, c.ack, {c.byte2, c.byte3});
        Step();
        // Trim rows, traced: channel 1 clears trimPending[1] and leaves trimPending[0], giving
        // 1*10+0=10; channel 3 clears trimPending[2]; channel 2 clears none, giving 1+1+1=3. A
        // valve command naming valve 2 sets done and keeps pending: 1*10+1=11.
        EXPECT_EQ(c.flag(flow.GetRv2Channel()), c.after);
    }
}

TEST_F(Rv2ChannelTest, TheFlowMeterAndTadAcknowledgementsClearTheirChangedFlags)
{
    // Everything is withheld while the new values are set, so the changed flags can only clear
    // once acknowledgements are switched back on.
    Withhold(true);
    Restart();
    Step();
    flow.SetMeterCal(130.0, false);
    flow.SetTad(60, false);
    Step();
    // Both flags must be set before the acknowledgements are allowed, otherwise the later
    // EXPECT_FALSE checks would pass without proving anything.
    ASSERT_TRUE(flow.m_calChanged.load());
    ASSERT_TRUE(flow.m_tadChanged.load());
    Withhold(false);
    // Three steps are needed because both calibrations share one acknowledgement record: the
    // hopper's later acknowledgement displaces the meter's, so the meter's is only taken on a
    // later step.
    for (int i = 0; i < 3; ++i)  // the flow meter's acknowledgement comes with the hopper's
        Step();
    EXPECT_FALSE(flow.m_calChanged.load());
    EXPECT_FALSE(flow.m_tadChanged.load());
    EXPECT_TRUE(flow.m_dualCalChanged.load()) << "the second meter is never sent";
    EXPECT_TRUE(flow.m_tad2Changed.load());
}

TEST_F(Rv2ChannelTest, TheDeviceMessageGoesOnEveryStepWhileTheDeviceIsOnAndItsRepliesAreAskedFor)
{
    // Setting both priorities to 1 switches the device on, and the device frame and its two
    // requests then go out in the same step.
    settings.BCPri = 1;
    settings.PTPri = 1;
    // 0x01F4 is 500, which is read back below as a transducer reading of 50.0, so the reply
    // carries tenths.
    controller.SetReply(0x31E, {0x01, 0xF4});
    Headers sent = HeadersOf(Step());
    EXPECT_EQ(Count(sent, kDevice), 1);
    EXPECT_EQ(Count(sent, kTransducerAsk), 1);
    EXPECT_EQ(Count(sent, kDeviceAsk), 1);
    // The device frame was acknowledged in the first step and still goes in the next one; it is
    // sent every step while the device is on, not repeated until acknowledged.
    controller.SetAcknowledging(0x302, false);
    sent = HeadersOf(Step());
    EXPECT_EQ(Count(sent, kDevice), 1) << "acknowledged, sent again";
    EXPECT_DOUBLE_EQ(flow.GetRv2Channel().transducerReading, 50.0);
    EXPECT_FALSE(Untaken(0x310)) << "its acknowledgement taken";
    // With both priorities back at 0, the step sends none of the three frames.
    settings.BCPri = 0;
    settings.PTPri = 0;
    sent = HeadersOf(Step());
    EXPECT_EQ(Count(sent, kDevice) + Count(sent, kTransducerAsk) + Count(sent, kDeviceAsk), 0);
}

// ---- Values on the line ----

TEST_F(Rv2ChannelTest, ValuesAreHeldToWhatTheControllerTakesBeforeTheyGoOut)
{
    // Each row restarts with everything withheld, so the command carrying the changed value is
    // certain to go out again in the checked step.
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<void(const std::vector<RV2Message>&)> check;
    } cases[] = {
        {"MeterCal 3.0 is one pulse per litre, corrected",
         [&] { flow.MeterCal = 3.0; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kMeterCal).empty());
             // MeterCal is per gallon and goes out as thousandths per litre: 3.0/3.7854118 is
             // below 1 per litre, so it is held at 1 per litre (1000) and stored back as 3.7854118
             // per gallon.
             EXPECT_EQ(All(sent, kMeterCal).at(0).U32(2), 1000u);
             EXPECT_EQ(All(sent, kMeterCal).at(0).U8(6), 0);
             EXPECT_NEAR(flow.MeterCal.load(), 3.7854118, 1e-6);
         }},
        {"MeterCal 100000 holds at 24000 per litre",
         [&] { flow.MeterCal = 100000.0; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kMeterCal).empty());
             // 100000*0.26417205 per litre is above the 24000 per-litre limit, so 24000000 goes
             // out and the stored value becomes 24000/0.26417205.
             EXPECT_EQ(All(sent, kMeterCal).at(0).U32(2), 24000000u);
             EXPECT_NEAR(flow.MeterCal.load(), 24000.0 / 0.26417205, 1e-6);
         }},
        {"HopperZ 80",
         [&] { settings.HopperZ = 80.0; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_GE(All(sent, kMeterCal).size(), 2u);
             // 80*0.26417205 = 21.13 per litre, which goes out as 21133 thousandths, with byte 6
             // naming the hopper's channel 2.
             EXPECT_EQ(All(sent, kMeterCal).at(1).U32(2), 21133u);
             EXPECT_EQ(All(sent, kMeterCal).at(1).U8(6), 2);
             EXPECT_DOUBLE_EQ(settings.HopperZ.load(), 80.0);
         }},
        {"HopperZ 10 holds at 20",
         [&] { settings.HopperZ = 10.0; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_GE(All(sent, kMeterCal).size(), 2u);
             // 10*0.26417205 = 2.64 per litre, below the hopper's minimum of 20, so 20000 goes out
             // and HopperZ is rewritten to match.
             EXPECT_EQ(All(sent, kMeterCal).at(1).U32(2), 20000u);
             EXPECT_NEAR(settings.HopperZ.load(), 20.0 / 0.26417205, 1e-9);
         }},
        {"TAD 180 becomes 100",
         [&] { flow.TAD = 180; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kTad).empty());
             // TAD is held to the range 15 to 100, both on the line and in the stored value.
             EXPECT_EQ(All(sent, kTad).at(0).U8(2), 100);
             EXPECT_EQ(flow.TAD.load(), 100);
         }},
        {"TAD 10 becomes 15",
         [&] { flow.TAD = 10; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kTad).empty());
             EXPECT_EQ(All(sent, kTad).at(0).U8(2), 15);
             EXPECT_EQ(flow.TAD.load(), 15);
         }},
        {"a rate of 0.01 goes as 0.02",
         [&] { flow.TargetRate = 0.01; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kRate).empty());
             const RV2Message rate = All(sent, kRate).at(0);
             // The rate goes in hundredths, with a minimum of 2; bytes 2 and 4 carry the same
             // value here and byte 6 is the channel.
             EXPECT_EQ(rate.U16(2), 2);
             EXPECT_EQ(rate.U16(4), 2);
             EXPECT_EQ(rate.U8(6), 0);
             EXPECT_DOUBLE_EQ(flow.m_lastRateSent.load(), 0.02);
         }},
        {"a rate beyond 655.35 goes as 655.35, not wrapped",
         [&] { flow.TargetRate = 700.0; },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kRate).empty());
             // 700 in hundredths is 70000, which would wrap to 4464 in 16 bits; it is clamped to
             // 65535 instead.
             EXPECT_EQ(All(sent, kRate).at(0).U16(2), 65535);
         }},
        {"the boom's extent as distances",
         [&] { flow.SetSwathWidth(20.5); },
         [&](const std::vector<RV2Message>& sent) {
             double left = 0.0;
             double right = 0.0;
             ASSERT_TRUE(flow.GetBoomSnapshot().GetActiveExtent(left, right));
             ASSERT_FALSE(All(sent, kExtent).empty());
             const RV2Message extent = All(sent, kExtent).at(0);
             // Each side's distance is the absolute value in centimetres; a 20.5 m swath makes the
             // two together more than 2000.
             EXPECT_EQ(extent.U16(2), static_cast<uint16_t>(std::fabs(left) * 100.0));
             EXPECT_EQ(extent.U16(4), static_cast<uint16_t>(std::fabs(right) * 100.0));
             EXPECT_GT(extent.U16(2) + extent.U16(4), 2000);
             EXPECT_EQ(extent.U16(6), 0);
         }},
        {"trim 5 % as thousandths",
         [&] { flow.SetRv2Trim(0, 5.0); },
         [&](const std::vector<RV2Message>& sent) {
             ASSERT_FALSE(All(sent, kTrimCmd).empty());
             // Trim goes in thousandths of a percent: 5 % is 5000.
             EXPECT_EQ(All(sent, kTrimCmd).at(0).U16(2), 5000);
         }},
    };
    Withhold(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Step();  // the echo
        c.set();
        c.check(Step());
    }
}

TEST_F(Rv2ChannelTest, TheTrimIsAPercentOfTheTargetRateHeldTo15AndNeverNotANumber)
{
    // Mode 0 takes a percent and mode 1 a rate; the percent is held to 0 to 15 and rounded to four
    // decimals, and it is 0 whenever the target rate is not positive, so no division by zero
    // reaches the settings.
    const struct {
        const char* name;
        double targetRate;
        int mode;
        double value;
        double percent;
        double trimRate;
    } cases[] = {
        {"a rate of 2.5 at 50", 50.0, 1, 2.5, 5.0, 2.5},
        {"20 % held to 15", 50.0, 0, 20.0, 15.0, 7.5},
        {"a negative percent", 50.0, 0, -3.0, 0.0, 0.0},
        {"a rate at target rate 0", 0.0, 1, 2.5, 0.0, 0.0},
        {"a rate of 0 at target rate 0", 0.0, 1, 0.0, 0.0, 0.0},
        {"a rate at a negative target rate", -4.0, 1, 2.5, 0.0, 0.0},
        {"a percent rounded to 4 decimals", 30.0, 1, 1.0, 3.3333, 1.0},
    };
    // The last row: 1.0 at 30 is 3.3333 % after rounding, yet TrimRate stays exactly 1.0, so in
    // rate mode the stored rate is the value given and is not recomputed from the rounded percent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.TargetRate = c.targetRate;
        const double percent = flow.SetRv2Trim(c.mode, c.value);
        EXPECT_DOUBLE_EQ(percent, c.percent);
        EXPECT_DOUBLE_EQ(settings.TrimPct.load(), c.percent);
        EXPECT_DOUBLE_EQ(settings.TrimRate.load(), c.trimRate);
        EXPECT_EQ(settings.TrimMode.load(), c.mode);
    }
}

TEST_F(Rv2ChannelTest, ATrimAsARateFollowsANewTargetRateAndGoesOutAgain)
{
    // Acknowledgements are on, so two steps send the trim and clear its pending flag; the trim
    // going out again later can then only come from the new target rate.
    Withhold(false);
    flow.SetRv2Trim(1, 2.5);  // 5 % of 50
    Step();
    Step();
    ASSERT_EQ(flow.GetRv2Channel().trimPending[0], 0);
    // 2.5 over a target of 25 is 10 %, which goes out as 10000 thousandths.
    flow.TargetRate = 25.0;
    const std::vector<RV2Message> sent = Step();
    EXPECT_DOUBLE_EQ(settings.TrimPct.load(), 10.0);
    ASSERT_FALSE(All(sent, kTrimCmd).empty());
    EXPECT_EQ(All(sent, kTrimCmd).at(0).U16(2), 10000);
}

// ---- The target rate and the controller's trim ----

TEST_F(Rv2ChannelTest, TheDesiredRateAndTargetFlowCarryTheControllersAppliedTrim)
{
    // At 50 m/s over a 20 m swath, the active width sets the area flown each minute.
    view.m_groundSpeed = 50.0f;
    flow.SetSwathWidth(20.0);
    const SSprayBoom boom = flow.GetBoomSnapshot();
    // 0x0FA0 is 4000 thousandths, that is 4 %; 4 % of the 50 target is the 2.0 adjustment, giving
    // a desired rate of 52.
    controller.SetReply(0x372, {0x0F, 0xA0, 0, 0, 0, 0});  // 4 %
    // The first step asks for the trim reply and the second uses it.
    Step();
    const std::vector<RV2Message> sent = Step();
    ASSERT_FALSE(All(sent, kRate).empty());
    EXPECT_EQ(All(sent, kRate).at(0).U16(2), 5000) << "the rate without the trim";
    EXPECT_DOUBLE_EQ(flow.GetRv2Channel().controllerTrimAdjustment, 2.0);
    EXPECT_DOUBLE_EQ(flow.m_desiredRate.load(), 52.0);
    // Speed times 60 s times width gives m² per minute, and times 0.0001 gives hectares per
    // minute; the target flow carries the trim, while the flow sent does not.
    const double area = 50.0 * 60.0 * boom.GetActiveWidth() * 0.0001;
    EXPECT_NEAR(flow.m_targetFlow.load(), 52.0 * area, 1e-9);
    EXPECT_NEAR(flow.m_lastFlowSent.load(), 50.0 * area, 1e-9);
}

// ---- Valve commands and the valve adjustment ----

TEST_F(Rv2ChannelTest, EachValveCommandTypeHasItsCodesAndTheFlowTimerRunsAgain)
{
    // Type mapped to action, function and valve bytes; types 6 and 7 match the valve adjustment's
    // on and off frames in the next test, and type 1 matches the valve-test page's command.
    const struct {
        int type;
        uint8_t action, function, valve;
        bool pending;
    } cases[] = {
        {0, 3, 0, 0, true},  {1, 3, 1, 0, true},  {2, 3, 0, 1, true}, {3, 3, 1, 1, true}, {4, 3, 3, 0, true},
        {5, 3, 3, 1, true},  {6, 2, 4, 3, false}, {7, 0, 5, 3, false}, {8, 1, 2, 3, true},
        {9, 0, 0, 3, false},  // above 8: no codes, the valve as the last command left it
    };
    // Valve-command acknowledgements are withheld, so a pending flag set by the send stays set and
    // can be checked.
    controller.SetAcknowledging(0x306, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The timer is held before each send, so the only new frame is the one SendRv2ValveCommand
        // sends itself; the send then restarts the flow timer.
        HoldTimer();
        const size_t before = controller.Frames().size();
        EXPECT_EQ(flow.SendRv2ValveCommand(c.type, 750), 0);
        ASSERT_TRUE(WaitFor([&] { return controller.Frames().size() > before; }));
        EXPECT_NE(view.GetFlowTimerId(), 0u) << "the flow timer runs again";
        EXPECT_TRUE(flow.m_automaticMode.load());
        const std::vector<RV2Message> sent = Settle(before);
        ASSERT_EQ(HeadersOf(sent), Headers{kValve});
        EXPECT_EQ(sent[0].U8(2), c.action);
        EXPECT_EQ(sent[0].U8(3), c.function);
        EXPECT_EQ(sent[0].U16(4), 750);
        EXPECT_EQ(sent[0].U8(6), 0xFF);
        EXPECT_EQ(sent[0].U8(7), c.valve);
        const CFlowControl::Rv2Channel channel = flow.GetRv2Channel();
        // Where pending is false, the comparison is against the channel's own value, so only the
        // rows marked true check the flag.
        EXPECT_EQ(channel.valveCommandPending, c.pending ? 1 : channel.valveCommandPending);
        EXPECT_EQ(channel.valveCommandDone, 0);
        // Each send restarts the valve-command timer, so it has not expired yet.
        EXPECT_FALSE(flow.IsRv2TimerExpired(CFlowControl::RT_VALVE_COMMAND));
    }
}

TEST_F(Rv2ChannelTest, TheValveTestPageSendsTheValveMessageForTheSecondGeneration)
{
    HoldTimer();
    const size_t before = controller.Frames().size();
    // Valve-test command 1 produces the same action 3 and function 1 as valve-command type 1.
    EXPECT_EQ(flow.ValveTestCommand(1, 400), FCR_OK);
    ASSERT_TRUE(WaitFor([&] { return controller.Frames().size() > before; }));
    const std::vector<RV2Message> sent = Settle(before);
    ASSERT_EQ(HeadersOf(sent), Headers{kValve});
    EXPECT_EQ(sent[0].U8(2), 3);
    EXPECT_EQ(sent[0].U8(3), 1);
    EXPECT_EQ(sent[0].U16(4), 400);
}

TEST_F(Rv2ChannelTest, TheValveAdjustmentWaitsForTheValveTestAndRecentTestCommands)
{
    auto valveFrames = [&](const std::vector<RV2Message>& sent) { return All(sent, kValve); };
    // The start's valve-command time runs out: the adjustment (off) goes, and its acknowledgement
    // (the first after the start) holds it 2 s before it goes once more.
    for (int i = 0; i < 2; ++i) {
        Step(CFlowControl::kRv2ValveCommandMs);
        Step();
    }
    // From here on, no earlier adjustment or command can hold back the frames this test counts.
    ASSERT_EQ(flow.GetRv2Channel().valveAdjustChanged, 0);
    ASSERT_EQ(flow.GetRv2Channel().valveCommandPending, 0);

    // Held while the valve-test page is open.
    flow.m_valveTestDisplay = 1;
    flow.SetRv2ValveAdjust(true, 40);
    // The setter stores the values at once; only sending is held back.
    EXPECT_EQ(settings.ValveAdjust.load(), 1);
    EXPECT_EQ(settings.ValveAdjustPct.load(), 40);
    EXPECT_TRUE(valveFrames(Step()).empty());
    EXPECT_TRUE(valveFrames(Step()).empty());
    flow.m_valveTestDisplay = 0;
    std::vector<RV2Message> sent = valveFrames(Step());
    ASSERT_EQ(sent.size(), 1u);
    // The adjustment being on goes as action 2 with function 4 and the percent, the same codes as
    // valve-command type 6.
    EXPECT_EQ(sent[0].U8(2), 2);
    EXPECT_EQ(sent[0].U8(3), 4);
    EXPECT_EQ(sent[0].U16(4), 40);
    EXPECT_TRUE(valveFrames(Step()).empty()) << "sent once";

    // The valve test active: off.
    flow.SetValveTestActive(true);
    sent = valveFrames(Step());
    ASSERT_EQ(sent.size(), 1u);
    // An active valve test forces the adjustment off: function 5 with 0, as in type 7; once the
    // test ends the stored adjustment goes out again, once.
    EXPECT_EQ(sent[0].U8(3), 5);
    EXPECT_EQ(sent[0].U16(4), 0);
    flow.SetValveTestActive(false);
    EXPECT_EQ(valveFrames(Step()).size(), 1u);

    // An acknowledged test command: 2 s of quiet.
    HoldTimer();
    EXPECT_EQ(flow.ValveTestCommand(0, 300), FCR_OK);
    Step();  // its acknowledgement taken
    ASSERT_EQ(flow.GetRv2Channel().valveCommandDone, 1);
    flow.SetRv2ValveAdjust(true, 60);
    EXPECT_TRUE(valveFrames(Step()).empty());
    // These steps bring the time since the acknowledgement to just short of kRv2ValveCommandMs, so
    // the adjustment still waits; the next single step ends the quiet and lets it go out with 60.
    EXPECT_TRUE(valveFrames(Step(CFlowControl::kRv2ValveCommandMs - 3 * CFlowControl::kRv2StepMs)).empty());
    sent = valveFrames(Step(CFlowControl::kRv2StepMs));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].U16(4), 60);

    // Outside states 3 to 14 it stays marked.
    controller.SetReply(0x36A, StatusWith(15));
    // Two steps: one to ask for the status and one to take the reply.
    Step();
    Step();
    ASSERT_EQ(flow.GetRv2Status().machineState, 15);
    flow.SetRv2ValveAdjust(false, 0);
    EXPECT_TRUE(valveFrames(Step()).empty());
    // The adjustment is neither sent nor dropped; its changed flag stays set for when the state
    // returns to the range 3 to 14.
    EXPECT_EQ(flow.GetRv2Channel().valveAdjustChanged, 1);
}

TEST_F(Rv2ChannelTest, TheValveAdjustmentSetterHoldsThePercentAndSavesOnlyChanges)
{
    const struct {
        bool enabled;
        uint16_t percent;
        int adjust;
        uint16_t stored;
    } cases[] = {
        {true, 0, 1, 1}, {true, 250, 1, 100}, {true, 40, 1, 40}, {false, 70, 0, 40}, {true, 40, 1, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        flow.SetRv2ValveAdjust(c.enabled, c.percent);
        EXPECT_EQ(settings.ValveAdjust.load(), c.adjust);
        EXPECT_EQ(settings.ValveAdjustPct.load(), c.stored) << "a disabled adjustment keeps the percent";
    }
}

// ---- The dual family ----

TEST_F(Rv2ChannelTest, TargetModeOneSendsNoRateNorTrimAndGainsOnlyWhileRunning)
{
    // 0x012C is 300, the position expected in m_valvePosition1 when the reply is taken.
    controller.SetReply(0x31D, {0x01, 0x2C});  // 300
    const struct {
        const char* name;
        int family;
        uint8_t state;
        bool rate;
        bool gains;
    } cases[] = {
        {"liquid, running", 0, 5, true, true},
        {"liquid, state 2", 0, 2, true, false},
        {"dual, running", 3, 5, false, true},
        {"dual, state 15", 3, 15, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Family 3 is the dual family and puts the channel in target mode 1, where the rate, the
        // per-channel request and the trim are not sent.
        theApp.m_flowCtrlFamily = c.family;
        controller.SetReply(0x36A, StatusWith(c.state));
        Withhold(true);
        Restart();
        Running(c.state);
        // Cleared so that the check after the next step shows whether this step's valve-position
        // reply was taken.
        flow.m_valvePosition1 = 0;
        const Headers sent = HeadersOf(Step());
        EXPECT_EQ(Count(sent, kRate), c.rate ? 1 : 0);
        EXPECT_EQ(Count(sent, kPerChannelAsk), c.rate ? 1 : 0);
        EXPECT_EQ(Count(sent, kTrimCmd), c.rate ? 1 : 0);
        // Gains go only in the running state 5, not in state 2 or 15, in either family.
        EXPECT_EQ(Count(sent, kPositionGains), c.gains ? 1 : 0);
        EXPECT_EQ(Count(sent, kFlowGains), c.gains ? 1 : 0);
        EXPECT_EQ(Count(sent, 0x630B) + Count(sent, 0x630C), 0) << "never the second channel's gains";
        EXPECT_EQ(Count(sent, kValvePositionAsk), 1);
        EXPECT_EQ(flow.GetRv2TargetMode(), c.family == 3 ? 1 : 0);
        Step();
        EXPECT_EQ(flow.m_valvePosition1.load(), c.rate ? 300 : 0) << "the valve position taken in mode 0 only";
    }
}

// ---- The applied flow ----

TEST_F(Rv2ChannelTest, TheAppliedFlowFilterSmoothsAndDrawsToTheTarget)
{
    // The timer is held so that no cycle step rewrites the records or the flows between the setup
    // and the call to the filter.
    HoldTimer();
    const struct {
        const char* name;
        double history;     // both histories filled with it
        double last;        // then the newest flow report (the rate report the same)
        double actual;      // the actual flow and rate before
        double target;      // target flow and desired rate
        uint8_t flowing;    // byte 7 of reply 0x320
        uint8_t suspended;  // byte 2 of reply 0x321
        double after;
    } cases[] = {
        {"near the target", 10.0, 10.2, 10.0, 10.0, 1, 0, (2.5 * 10.0 + 10.2) / 3.5},
        {"near the target after a jump", 10.0, 10.2, 5.0, 10.0, 1, 0, (2.5 * 10.0 + 10.2) / 3.5},
        {"a jump away from the target", 4.0, 4.4, 1.0, 10.0, 1, 0, 4.4},
        {"steady away from the target", 4.0, 4.0, 4.0, 10.0, 1, 0, 4.0},
        {"nothing flows", 10.0, 10.2, 10.0, 10.0, 0, 0, 0.0},
        {"a report of nothing", 10.0, 0.0, 10.0, 10.0, 1, 0, 0.0},
        {"suspended", 10.0, 10.2, 7.0, 10.0, 0, 1, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.FillHistories(c.history, c.history);
        flow.PushRateAndFlow(c.last, c.last);
        flow.m_actualFlow = c.actual;
        flow.m_actualRate = c.actual;
        flow.m_targetFlow = c.target;
        flow.m_desiredRate = c.target;
        flow.SetRv2Record(Rv2ControllerPeer::Message(RV2Message::kReply, 0x320, {0, 0, 0, 0, 0, c.flowing}));
        flow.SetRv2Record(Rv2ControllerPeer::Message(RV2Message::kReply, 0x321, {c.suspended, 0, 0, 0, 0, 0}));
        flow.FilterRv2AppliedFlow();
        EXPECT_NEAR(flow.m_actualFlow.load(), c.after, 1e-9);
        EXPECT_NEAR(flow.m_actualRate.load(), c.after, 1e-9);
    }
    EXPECT_NEAR((2.5 * 10.0 + 10.2) / 3.5, 10.057, 5e-4);
    // The records and histories are cleared so later tests do not start from this test's last
    // case.
    flow.ResetRv2Record(RV2Message::kReply, 0x320);
    flow.ResetRv2Record(RV2Message::kReply, 0x321);
    flow.FillHistories(0.0, 0.0);
}

TEST_F(Rv2ChannelTest, TheControllersFlowReportsBecomeTheActualFlowAndStopAtOnce)
{
    // 50 m/s over 20 m: 6 ha a minute, 300 l a minute at 50 l/ha.
    view.m_groundSpeed = 50.0f;
    flow.SetSwathWidth(20.0);
    // 50 l/ha × 50 m/s × 60 s × width × 0.0001 gives litres per minute; the controller reports it
    // in hundredths.
    const double flowPerMinute = 50.0 * 50.0 * 60.0 * flow.GetBoomSnapshot().GetActiveWidth() * 0.0001;
    controller.ReportAppliedFlow(static_cast<uint16_t>(flowPerMinute * 100.0), true);
    flow.m_actualFlow = 0.0;
    // Several steps let the reports pass through the filter's histories until the actual flow
    // matches the report.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_NEAR(flow.m_targetFlow.load(), flowPerMinute, 1e-9);
    EXPECT_NEAR(flow.m_actualFlow.load(), flowPerMinute, 1e-9);
    EXPECT_NEAR(flow.m_actualRate.load(), 50.0, 1e-9) << "the rate it was sent";
    // Flowing false drops the actual flow and rate to 0 within two steps, without going through
    // the averaging.
    controller.ReportAppliedFlow(static_cast<uint16_t>(flowPerMinute * 100.0), false);
    Step();
    Step();
    EXPECT_EQ(flow.m_actualFlow.load(), 0.0);
    EXPECT_EQ(flow.m_actualRate.load(), 0.0);
}

}  // namespace

namespace {

// A whole flight on the GPS simulator: fixes read as the program reads them, the cycle on the
// view's own flow timer, the flight log open in the data folder.
TEST_F(Rv2ChannelTest, OnTheGpsSimulatorTheAppliedFlowReachesTheFlowStatusAndTheFlightLog)
{
    // The timer is held while the simulator, the logging and the spray flag are set up, so no step
    // runs half configured.
    HoldTimer();
    CGpsDrive route(46.2, -119.1, 300.0);
    route.SetHeading(90.0);
    route.SetSpeed(112.0);  // 50 m/s
    SGpsSimulate gps(&route);
    theApp.g_pGps = &gps;
    // Put back whatever way the test ends: the log closed, the simulator no longer the GPS.
    struct Leave {
        CVelmoraDoc& doc;
        ~Leave()
        {
            g_Logging.m_LogOut.CloseFile();
            g_Logging.SetLoggingOn(false);
            doc.SetSprayOnFlag(false);
            theApp.g_pGps = nullptr;
        }
    } leave{doc};
    doc.m_loggingSpeed = 0.0;
    g_Logging.SetLoggingOn(true);
    g_Logging.SetError(0);
    g_Logging.m_lastActualRate1 = -1.0;
    // OpenFile returns 0 on success; the log goes to Corvane/Data/rv2flow.log, which is read back
    // below.
    ASSERT_EQ(g_Logging.m_LogOut.OpenFile("rv2flow", false), 0);
    doc.SetSprayOnFlag(true);
    flow.SetSwathWidth(20.0);
    flow.TargetRate = 40.0;

    // The controller applies what it is sent: 40 l/ha over the area flown each minute.
    SPosGps fix;
    double flowPerMinute = 0.0;
    std::vector<RV2Message> rates;
    // Each fix sets the ground speed; the controller is then told it applies 40 l/ha at that
    // speed, rounded to hundredths, before the step sends the rate.
    for (int i = 0; i < 8; ++i) {
        gps.ReadFix(0);
        ASSERT_TRUE(gps.GetProjectedFix(fix));
        view.m_groundSpeed = fix.speed;
        flowPerMinute = 40.0 * fix.speed * 60.0 * flow.GetBoomSnapshot().GetActiveWidth() * 0.0001;
        controller.ReportAppliedFlow(static_cast<uint16_t>(std::lround(flowPerMinute * 100.0)), true);
        for (const RV2Message& m : All(Step(), kRate))
            rates.push_back(m);
    }
    ASSERT_FALSE(rates.empty());
    // 40.00 in hundredths is 4000.
    EXPECT_EQ(rates.back().U16(2), 4000) << "the fix's target rate";
    EXPECT_NEAR(flow.GetActualFlow(), flowPerMinute, 0.01);
    EXPECT_NEAR(flow.GetActualRate(), 40.0, 0.01);
    EXPECT_TRUE(WaitFor([&] { return view.GetBoomStatusText() == g_MsgTable.Get(MSG_VIEW, 2370); }))
        << view.GetBoomStatusText();

    HoldTimer();
    // The log is flushed so the bytes read below include the latest records.
    g_Logging.m_LogOut.FlushFile();
    const std::string bytes = TempDrive::Read(drive.OnC("Corvane/Data/rv2flow.log"));
    std::vector<float> flows;
    // Each record starts with 0xA5, followed by a length byte that counts the whole record; i+2 <
    // size makes sure the type byte exists.
    for (size_t i = 0; i + 2 < bytes.size();) {
        const auto length = static_cast<uint8_t>(bytes[i + 1]);
        ASSERT_EQ(static_cast<uint8_t>(bytes[i]), 0xA5);
        // A length below 5 would make i stop advancing, or run past a record, so it is rejected
        // before the loop moves on.
        ASSERT_GE(length, 5);
        // The frame's four header bytes, then the flow as a little-endian float.
        if (static_cast<uint8_t>(bytes[i + 2]) == FLRT_ACTUAL_FLOW && i + 8 <= bytes.size()) {
            uint32_t bits = 0;
            for (size_t b = 0; b < 4; ++b)
                bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 4 + b])) << (8 * b);
            float value = 0.0f;
            // Building the bits byte by byte fixes little-endian order whatever the host's order
            // is, and memcpy turns them into a float without aliasing the buffer.
            std::memcpy(&value, &bits, sizeof value);
            flows.push_back(value);
        }
        i += length;
    }
    ASSERT_FALSE(flows.empty()) << "flow records in the flight log";
    // The last record is written after the filter has settled, so it should match the last flow
    // reported.
    EXPECT_NEAR(flows.back(), flowPerMinute, 0.01);
}

}  // namespace
