// The flow controller's commands against a controller peer on COM1: valve modes and pulses,
// calibration, loop parameters and flags, swath width and boom halves, the spray-off line, and
// the port when the controller stalls, hangs up or is sent to from two threads at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/InjectedTick.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What CORVANE reads once a sentence is unscrambled: the blank, the text, its checksum, CR LF.
std::string Corvane(const std::string& text)
{
    // The checksum is taken over the text alone, without the leading blank or the CR LF, so a
    // string built here matches only if CFlowControl frames CORVANE sentences the same way.
    return plat::Format(" %s*%02X\r\n", text, CFlowControl::Checksum(text));
}

// A flow controller whose COM1 is a controller peer.
class FlowCommandsTest : public FlowProfileFixture {
protected:
    // Built with the fixture, before SetUp runs, so the peer is already in place when SetUp opens
    // the port; every check reads what it logged in Units().
    peers::ControllerPeer controller;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        // Every test here starts with COM1 open at 9600; a failed open is a fatal failure in
        // SetUp, so the test body does not run.
        ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    }
    // Tests point g_pDoc at a CVelmoraDoc on their own stack; clearing it here keeps later tests
    // from seeing a pointer to a destroyed document.
    void TearDown() override { g_pDoc = nullptr; }

    // Pass Units().size() taken just before a call, so the result holds only what that call sent,
    // and an exact vector comparison catches an extra or a missing sentence.
    std::vector<std::string> SentSince(size_t from) { return TextsSince(flow, controller, from); }
};

TEST_F(FlowCommandsTest, ModeCommandsByKindAndMode)
{
    using Texts = std::vector<std::string>;
    // One row per kind and mode: the return expected, the exact texts the peer must get, and
    // m_automaticMode afterwards; e.g. SKIMWELL mode 1 sends $MC and clears automatic mode, while
    // modes 8 and 2 both send $MS and leave it true.
    const struct {
        int kind;
        int mode;
        int result;
        Texts sent;
        bool automatic;  // automatic mode afterwards, from set
    } cases[] = {
        {FCK_UNKNOWN, 0, FCR_QUERYING, {}, true},
        {FCK_NODATA, 1, FCR_NO_DATA, {}, true},
        {FCK_CORVANE, 0, SCOMM_OK, {Corvane("$FC,999.99,2")}, true},
        {FCK_CORVANE, 1, SCOMM_OK, {Corvane("$FC,000.00,3")}, true},
        {FCK_CORVANE, 8, FCR_REFUSED, {}, true},
        {FCK_SKIMWELL, 0, SCOMM_OK, {"$MO\r\n"}, false},
        {FCK_SKIMWELL, 1, SCOMM_OK, {"$MC\r\n"}, false},
        {FCK_SKIMWELL, 8, SCOMM_OK, {"$MS\r\n"}, true},
        {FCK_SKIMWELL, 2, SCOMM_OK, {"$MS\r\n"}, true},
        {FCK_PELLAM, 0, FCR_REFUSED, {}, true},
        {FCK_RIVULON, 1, FCR_REFUSED, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CFlowControl::KindName(c.kind) << " mode " << c.mode);
        flow.m_ctrlKind = c.kind;
        // Set to true before each row so the expected flag reflects that row's call alone, not
        // what the previous row left.
        flow.m_automaticMode = true;
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SendModeCommand(c.mode), c.result);
        EXPECT_EQ(SentSince(before), c.sent);
        EXPECT_EQ(flow.m_automaticMode, c.automatic);
    }
    // CORVANE's commands go scrambled, SKIMWELL's plain.
    flow.m_ctrlKind = FCK_CORVANE;
    size_t before = controller.Units().size();
    flow.SendModeCommand(0);
    // Its texts are not compared; ASSERT_GT then makes sure a unit arrived before the first new
    // unit's scrambled flag is read, so an empty log ends the test instead of indexing past the
    // end.
    SentSince(before);
    ASSERT_GT(controller.Units().size(), before);
    EXPECT_TRUE(controller.Units()[before].scrambled);
    flow.m_ctrlKind = FCK_SKIMWELL;
    before = controller.Units().size();
    flow.SendModeCommand(0);
    SentSince(before);
    ASSERT_GT(controller.Units().size(), before);
    EXPECT_FALSE(controller.Units()[before].scrambled);
}

TEST_F(FlowCommandsTest, APulseHoldsTheValveTwoSecondsOnTheTickCount)
{
    // The pulse waits on this injected tick count, so it cannot end until the loop below advances
    // it; the units' tick stamps are compared against the same count.
    InjectedTick tick;
    flow.m_ctrlKind = FCK_SKIMWELL;
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "close");
        // A nonzero rate before each pulse shows the end state: opening keeps 12.0, closing zeroes
        // it, as checked at the end of the loop.
        flow.m_lastPositiveMapRate = 12.0;
        const size_t before = controller.Units().size();
        int result = -99;
        // PulseMode blocks until the tick count has moved 2 s past its first sentence, and only
        // this thread moves it, so the pulse has to run on a thread of its own.
        std::thread pulse([&] { result = flow.PulseMode(open); });
        // A real-time bound: if the first sentence never comes the test fails after 5 s instead of
        // hanging.
        ASSERT_TRUE(controller.WaitForUnits(before + 1, 5s));
        const peers::ControllerUnit first = controller.Units()[before];
        EXPECT_EQ(first.text, open ? "$MO\r\n" : "$MC\r\n");
        // The tick moves on in steps until the valve is given back; the pulse starts its wait
        // a moment after its first sentence went out, so it ends a step or a few after 2 s.
        // Past 2 s each step waits longer, so the pulse's answer is not outrun.
        for (uint32_t moved = 0; moved < 10000; moved += 10) {
            if (controller.WaitForUnits(before + 2, moved < 2000 ? 5ms : 50ms))
                break;
            // Ten tick milliseconds a step, at most 1000 steps, far more than a working pulse
            // needs before its second sentence.
            tick.Advance(10);
        }
        // Joined before result and the flow's fields are read, so the pulse thread's writes are
        // visible here.
        pulse.join();
        ASSERT_EQ(controller.Units().size(), before + 2);
        const peers::ControllerUnit second = controller.Units()[before + 1];
        EXPECT_EQ(second.text, "$MS\r\n");
        // Taken on the units' own tick stamps; with 10 ms steps, a gap in [2000, 2600) allows the
        // few steps that pass before the pulse starts its wait.
        EXPECT_GE(second.tick - first.tick, 2000u) << "the valve let go early";
        EXPECT_LT(second.tick - first.tick, 2600u);
        EXPECT_EQ(result, SCOMM_OK);
        // The closing $MS is the same sentence that left automatic mode set in the table of the
        // previous test.
        EXPECT_TRUE(flow.m_automaticMode);
        EXPECT_EQ(flow.m_lastPositiveMapRate, open ? 12.0 : 0.0);
    }
}

TEST_F(FlowCommandsTest, CalibrationGoesToCorvaneOnlyForTheRateTypes)
{
    // Worked: 125.9 goes out as 0125 and 13 as 0013, four digits each, the fraction dropped rather
    // than rounded.
    flow.MeterCal = 125.9;
    flow.ValveCal = 13;
    for (int type = FCT_OFF; type <= FCT_SPRAY_OFF_ONLY; ++type) {
        SCOPED_TRACE(type);
        // Only the types from CONSTANT_RATE to VARIABLE_RATE inclusive send; every other type is
        // refused and sends nothing.
        const bool sends = type >= FCT_CONSTANT_RATE && type <= FCT_VARIABLE_RATE;
        flow.m_ctrlKind = FCK_CORVANE;
        flow.CtrlType = type;
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SendCalibration(), sends ? int{SCOMM_OK} : int{FCR_REFUSED});
        EXPECT_EQ(SentSince(before), sends ? std::vector<std::string>{Corvane("$FB,0125,0013")}
                                           : std::vector<std::string>{});
        // A send leaves FT_KIND running; a refusal leaves it run out, as it is at the start.
        EXPECT_EQ(flow.IsTimerExpired(CFlowControl::FT_KIND), !sends) << "the next target waits 240 ms";
        // Arming it at 0 runs it out again, so each row starts from an expired timer whatever the
        // previous row did.
        flow.ArmTimer(CFlowControl::FT_KIND, 0);
    }
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.CtrlType = FCT_CONSTANT_RATE;
    // Calibration is for CORVANE alone: SKIMWELL is refused even with a rate type.
    EXPECT_EQ(flow.SendCalibration(), FCR_REFUSED);
}

TEST_F(FlowCommandsTest, SkimwellParametersWithTheDeadBandAtLeastOneAndTheStoredControlType)
{
    flow.m_ctrlKind = FCK_SKIMWELL;
    // The values pass through formatting: 0.25 goes out with one decimal as 0.2, a dead band of 0
    // goes out as 1, and the last value becomes $CT,1 with no trailing comma.
    flow.SetSkimwellParams({5, 95, 2.5f, 0.25f, 12.0f, 0, 800, 1});
    const size_t before = controller.Units().size();
    EXPECT_EQ(flow.SendPidSetup(), SCOMM_OK);
    EXPECT_EQ(SentSince(before), (std::vector<std::string>{"$MIN,5,\r\n", "$MAX,95,\r\n", "$PG,2.5,\r\n",
                                                           "$IG,0.2,\r\n", "$DG,12.0,\r\n", "$DB,1,\r\n",
                                                           "$DLY,800,\r\n", "$CT,1\r\n"}));
    flow.m_ctrlKind = FCK_CORVANE;
    // CORVANE gets no PID setup at all.
    EXPECT_EQ(flow.SendPidSetup(), FCR_REFUSED);
}

TEST_F(FlowCommandsTest, UnitsPulsesAndTheSetupAgain)
{
    CVelmoraDoc doc;
    g_pDoc = &doc;
    // Units, pulses and the swath need a document behind g_pDoc; 30.48 m is exactly 100 ft, hence
    // $SW,100.000 below.
    g_Swathing.SetSwathWidth(30.48);
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.MeterCal = 99.9;
    size_t before = controller.Units().size();
    flow.SendUnits(2);
    flow.SendUnits(0);
    flow.SendPulsesPerVolume(1e12);  // a damaged calibration is held at the field's limit
    // For SKIMWELL the resend puts out the swath and the pulses per volume from MeterCal, 99.9 cut
    // to 99; the $TS units are not sent again.
    EXPECT_EQ(flow.ResendSetup(), FCR_OK);
    EXPECT_EQ(SentSince(before), (std::vector<std::string>{"$TS,2,\r\n", "$TS,1,\r\n", "$PPV,2147483647,\r\n",
                                                           "$SW,100.000,\r\n", "$PPV,99,\r\n"}));
    flow.m_ctrlKind = FCK_CORVANE;
    flow.CtrlType = FCT_CONSTANT_RATE;
    before = controller.Units().size();
    // For CORVANE with a rate type the resend is the calibration sentence alone, 99.9 as 0099;
    // units and pulses are refused without sending, so exactly one text arrives.
    EXPECT_EQ(flow.ResendSetup(), FCR_OK);
    EXPECT_EQ(flow.SendUnits(2), FCR_REFUSED);
    EXPECT_EQ(flow.SendPulsesPerVolume(10), FCR_REFUSED);
    EXPECT_EQ(SentSince(before), std::vector<std::string>{Corvane("$FB,0099,0013")});
    // Giving the valve back while the type is not OFF.
    before = controller.Units().size();
    flow.m_ctrlKind = FCK_SKIMWELL;
    // RestoreMode gives the valve back with $MS for SKIMWELL; PELLAM is refused and adds nothing
    // to the log.
    EXPECT_EQ(flow.RestoreMode(), SCOMM_OK);
    flow.m_ctrlKind = FCK_PELLAM;
    EXPECT_EQ(flow.RestoreMode(), FCR_REFUSED);
    EXPECT_EQ(SentSince(before), std::vector<std::string>{"$MS\r\n"});
    // g_Swathing is a global that outlives this test, so its width is set again here rather than
    // left at 30.48.
    g_Swathing.SetSwathWidth(19.812);
}

TEST_F(FlowCommandsTest, LoopAndBoomFlagsInTheirFourVariants)
{
    // Rounding in the sentence: speed 12.46 to 12.5, rate 4.0 to 4.00 and flow 3.126 to 3.13.
    flow.m_lastSpeedSent = 12.46;
    flow.TargetRate = 4.0;
    flow.m_lastFlowSent = 3.126;
    // The tails of variants 0 to 3, indexed by SendLoopBoomFlags' argument.
    const char* const flags[] = {"L,1,B,0,O", "L,0,B,1,O", "L,0,O", "L,1,O"};
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SendLoopBoomFlags(variant), SCOMM_OK);
        const std::string text = std::string("$PDNT,S,12.5,R,4.00,r,3.13,") + flags[variant];
        // Unlike the CORVANE helper's framing, this sentence has no blank before the text.
        EXPECT_EQ(SentSince(before),
                  std::vector<std::string>{plat::Format("%s*%02X\r\n", text, CFlowControl::Checksum(text))});
    }
    // Variants outside 0 to 3 are refused on both sides of the range.
    EXPECT_EQ(flow.SendLoopBoomFlags(4), FCR_REFUSED);
    EXPECT_EQ(flow.SendLoopBoomFlags(-1), FCR_REFUSED);
}

TEST_F(FlowCommandsTest, SwathWidthLaysTheBoomOutInHalves)
{
    CVelmoraDoc doc;
    g_pDoc = &doc;
    flow.m_ctrlKind = FCK_SKIMWELL;
    const struct {
        const char* name;
        int currentBoomMode;
        double width;
        int result;
        std::vector<std::string> sent;
        bool leftOn, rightOn;
    } cases[] = {
        {"both halves", 0, 20.0, SCOMM_OK, {"$SW,65.617,\r\n"}, true, true},
        {"the left half", 1, 20.0, SCOMM_OK, {"$SW,65.617,\r\n"}, true, false},
        {"the right half", 2, 20.0, SCOMM_OK, {"$SW,65.617,\r\n"}, false, true},
        {"just below the limit", 0, 327.67, SCOMM_OK, {"$SW,1075.033,\r\n"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CurrentBoomMode picks the halves switched on: 0 both, 1 left only, 2 right only; a width
        // of 20 m goes out as 65.617 ft.
        flow.CurrentBoomMode = c.currentBoomMode;
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SetSwathWidth(c.width), c.result);
        EXPECT_EQ(SentSince(before), c.sent);
        const SSprayBoom boom = flow.GetBoomSnapshot();
        ASSERT_EQ(boom.GetSegmentCount(), 2);
        // The boom is split at the centreline: segment 0 runs from -width/2 to 0 and segment 1
        // from 0 to width/2, whichever halves are on.
        EXPECT_EQ(boom.GetSegment(0)->left, -c.width / 2);
        EXPECT_EQ(boom.GetSegment(0)->right, 0.0);
        EXPECT_EQ(boom.GetSegment(1)->left, 0.0);
        EXPECT_EQ(boom.GetSegment(1)->right, c.width / 2);
        EXPECT_EQ(boom.GetSegment(0)->on, c.leftOn);
        EXPECT_EQ(boom.GetSegment(1)->on, c.rightOn);
    }

    // Widths the controller's field cannot carry change nothing.
    const SSprayBoom kept = flow.GetBoomSnapshot();
    // 327.67 was accepted above and 327.68 is not; zero, negative and NaN widths are refused too,
    // with no sentence and the boom left equal to the snapshot.
    for (double width : {400.0, 327.68, 0.0, -5.0, std::nan("")}) {
        SCOPED_TRACE(width);
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.SetSwathWidth(width), FCR_REFUSED);
        EXPECT_EQ(SentSince(before), std::vector<std::string>{});
        EXPECT_TRUE(flow.GetBoomSnapshot().IsSame(kept));
    }

    // A boom of three segments is the pilot's own layout.
    SSprayBoom three;
    three.SetSegmentCount(3);
    *three.GetSegment(0) = SSprayBoomSegment(-9.0, -3.0, true);
    *three.GetSegment(1) = SSprayBoomSegment(-3.0, 3.0, true);
    *three.GetSegment(2) = SSprayBoomSegment(3.0, 9.0, false);
    flow.SetBoomSnapshot(three);
    // Its result is not checked; only the boom's layout is, and the three segments must come back
    // unchanged.
    flow.SetSwathWidth(30.0);
    EXPECT_TRUE(flow.GetBoomSnapshot().IsSame(three));
}

TEST_F(FlowCommandsTest, SwathWidthByKind)
{
    // Per kind: SKIMWELL sends the width, in feet (65.617) with PellamUnits 0 and as given
    // (20.000) with 2, and nothing without a document; the RIVULON kinds and RV2 only set
    // m_swathChanged; CORVANE does neither.
    const struct {
        int kind;
        int pellamUnits;
        bool withDocument;
        std::vector<std::string> sent;
        bool swathChanged;
    } cases[] = {
        {FCK_SKIMWELL, 0, true, {"$SW,65.617,\r\n"}, false},
        {FCK_SKIMWELL, 2, true, {"$SW,20.000,\r\n"}, false},
        {FCK_SKIMWELL, 0, false, {}, false},
        {FCK_RIVULON, 0, true, {}, true},
        {FCK_DUAL_RIVULON, 0, true, {}, true},
        {FCK_RV2, 0, true, {}, true},
        {FCK_CORVANE, 0, true, {}, false},
    };
    // One document for every row; rows without a document set g_pDoc to null instead.
    CVelmoraDoc doc;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CFlowControl::KindName(c.kind) << " units " << c.pellamUnits
                                        << (c.withDocument ? "" : " without a document"));
        g_pDoc = c.withDocument ? &doc : nullptr;
        flow.m_ctrlKind = c.kind;
        flow.PellamUnits = c.pellamUnits;
        // Cleared each row so the flag shows what this row's call did.
        flow.m_swathChanged = false;
        const size_t before = controller.Units().size();
        flow.SetSwathWidth(20.0);
        EXPECT_EQ(SentSince(before), c.sent);
        EXPECT_EQ(flow.m_swathChanged, c.swathChanged);
    }
}

TEST_F(FlowCommandsTest, SprayOffSignalPutsItsLevelOnRts)
{
    const struct {
        bool on, revPri, level;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " RevPri " << c.revPri);
        flow.RevPri = c.revPri;
        EXPECT_EQ(flow.SetSprayOffSignal(c.on), SCOMM_OK);
        // Rts() is optional, so comparing with an engaged value also fails if the peer never saw
        // RTS set at all.
        EXPECT_EQ(controller.Rts(), std::optional<bool>(c.level));
        EXPECT_EQ(flow.m_sprayOffLine, c.level ? 1 : 0);
    }
    ASSERT_EQ(flow.ClosePort(), SCOMM_OK);
    flow.RevPri = false;
    // With the port closed the call reports SCOMM_NOT_OPEN but still records the level.
    EXPECT_EQ(flow.SetSprayOffSignal(true), SCOMM_NOT_OPEN);
    EXPECT_EQ(flow.m_sprayOffLine, 1) << "the level is kept for the next open";
}

TEST_F(FlowCommandsTest, AClosedControllerDropsItsSprayOffLine)
{
    {
        // A second controller object opens COM1 once flow has let it go; what its destruction at
        // the end of this block does is checked after it.
        CFlowControl other;
        flow.ClosePort();
        ASSERT_EQ(other.OpenPort(9600), SCOMM_OK);
        other.SetSprayOffSignal(true);
        ASSERT_EQ(controller.Rts(), std::optional<bool>(true));
        EXPECT_TRUE(other.m_automaticMode);
    }
    // Destroying it dropped RTS to low and released COM1, so flow can open the port again.
    EXPECT_EQ(controller.Rts(), std::optional<bool>(false));
    EXPECT_EQ(flow.OpenPort(9600), SCOMM_OK) << "the port was given back";
}

TEST_F(FlowCommandsTest, AStalledControllerHoldsNoSenderPastItsTimeOut)
{
    flow.m_ctrlKind = FCK_SKIMWELL;
    // Stalled and filled, the peer takes no more bytes, so any write blocks until its sender gives
    // up.
    controller.Stall();
    controller.FillLine();
    // Two senders at once: the one waiting for the port counts that wait into its time-out.
    int pageResult = 0;
    Clock::duration pageTook{};
    // The page sends on its own thread while this thread sends with a 0.5 s time-out, so both
    // contend for the port at once.
    std::thread page([&] {
        const auto start = Clock::now();
        // No time-out is passed here; the 1 s + 3 s bound below is what the test allows this
        // sender.
        pageResult = flow.SendSentence("$MIN,15,", CFlowControl::kSentencePlain);
        pageTook = Clock::now() - start;
    });
    const auto start = Clock::now();
    const int cycleResult = flow.SendText("$PDNT,S,12.5,R,4.00,O\n", false, 0.5);
    const auto cycleTook = Clock::now() - start;
    page.join();
    EXPECT_EQ(cycleResult, SCOMM_TIMEOUT);
    EXPECT_EQ(pageResult, SCOMM_TIMEOUT);
    // Generous bounds for a loaded machine: without a time-out these never end.
    EXPECT_LT(cycleTook, 0.5s + 3s);
    EXPECT_LT(pageTook, 1s + 3s);

    // Resumed, the peer reads again, and the next sentence must go through as usual.
    controller.Resume();
    EXPECT_EQ(flow.SendSentence("$VER", CFlowControl::kSentencePlain), SCOMM_OK);
    ASSERT_TRUE(controller.WaitForUnits(1, 5s));
    // Earlier bytes may still reach the peer first, so this waits up to 5 s, in 100 ms steps, for
    // the last text to hold $VER.
    for (auto until = Clock::now() + 5s; Clock::now() < until && controller.Texts().back().find("$VER") == std::string::npos;)
        controller.WaitForUnits(controller.Units().size() + 1, 100ms);
    EXPECT_NE(controller.Texts().back().find("$VER\r\n"), std::string::npos) << "the line works again";
}

TEST_F(FlowCommandsTest, AfterAHangUpSendersAnswerThePortsError)
{
    flow.m_ctrlKind = FCK_SKIMWELL;
    controller.HangUp();
    // After the peer hangs up, each sender gets the port's error, SCOMM_SYSTEM_ERROR, whether it
    // goes through SendSentence, SendText or SendPidSetup.
    EXPECT_EQ(flow.SendSentence("$VER", CFlowControl::kSentencePlain), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(flow.SendText("version\n", false), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(flow.SendPidSetup(), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(flow.SetSprayOffSignal(true), SCOMM_OK) << "a line that went away takes any level";
    EXPECT_EQ(flow.ClosePort(), SCOMM_OK);
    // Once closed the port answers FCR_NO_DATA here, where SetSprayOffSignal on a closed port
    // gives SCOMM_NOT_OPEN.
    EXPECT_EQ(flow.SendSentence("$VER", CFlowControl::kSentencePlain), FCR_NO_DATA);
}

TEST_F(FlowCommandsTest, APageAndTheCycleSendingAtOnceSendWholeSentences)
{
    // A slow controller behind a full line takes a long text (a page's, an upload block) in
    // pieces as room comes. The cycle's sentence, sent meanwhile from another thread, must not
    // land between the pieces: the controller would drop both.
    constexpr double kPatient = 20.0;
    // 100001 bytes, far more than the filled line takes at once, so the page goes out in many
    // pieces.
    const std::string pageText = std::string(100000, 'p') + "\n";
    const std::string cycleText = "$CYCLE," + std::string(60, 'c') + ",\r\n";
    controller.Stall();
    controller.FillLine();
    int pageResult = -99;
    int cycleResult = -99;
    // The page starts first, while the peer is stalled, so its first write blocks.
    std::thread page([&] { pageResult = flow.SendText(pageText.c_str(), false, kPatient); });
    // The peer reads slowly once resumed, stretching the page out long enough for the cycle to
    // start mid-page.
    controller.SetReadPace(64, 1ms);
    controller.Resume();
    // Once the page's first bytes are through the line, the rest of its text is still to come.
    for (auto until = Clock::now() + 20s;
         Clock::now() < until && controller.Received().find('p') == std::string::npos;)
        controller.WaitForUnits(controller.Units().size() + 1, 10ms);
    // Fails if no page byte came through within 20 s, since the cycle has to start after the page
    // has begun.
    ASSERT_NE(controller.Received().find('p'), std::string::npos);
    // Both use the same 20 s time-out, so neither fails merely by waiting for the other to finish.
    std::thread cycle([&] { cycleResult = flow.SendText(cycleText.c_str(), false, kPatient); });
    page.join();
    cycle.join();
    controller.SetReadPace(0, 0ms);
    EXPECT_EQ(pageResult, SCOMM_OK);
    EXPECT_EQ(cycleResult, SCOMM_OK);
    // The only order accepted: the whole page, then the whole cycle sentence, with nothing between
    // them.
    const std::string expected = pageText + cycleText;
    for (auto until = Clock::now() + 20s; Clock::now() < until;) {
        std::string got = controller.Received();
        // Filler from FillLine leads the received bytes and is dropped before comparing.
        got.erase(0, got.find_first_not_of(peers::ControllerPeer::kFiller));
        if (got.size() >= expected.size())
            break;
        controller.WaitForUnits(controller.Units().size() + 1, 10ms);
    }
    std::string got = controller.Received();
    got.erase(0, got.find_first_not_of(peers::ControllerPeer::kFiller));
    // On failure the message gives where the first '$' landed, showing how far into the page the
    // cycle's text cut in.
    EXPECT_TRUE(got == expected) << "the cycle's sentence came at " << got.find('$') << " of " << got.size();
}

}  // namespace
