// The controller's receive side: the byte machine fed as the port delivers (whole or cut
// anywhere), its limits, every kind's line parser, the reactions of Poll, and against a
// controller peer on COM1 the detection by what it says, the reopening at 38400, the resend of
// SKIMWELL's set-up, a silent or vanished controller, and the valve positions and received
// sentence on the pages from the user-interface thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DFlowCtrlTestRV.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/serial/CommDefs.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/DiagnosticsStandIn.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/RunningTick.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "ui/SVLDialog.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;
using peers::ControllerPeer;
using Rates = std::vector<uint32_t>;
using Texts = std::vector<std::string>;

// US gallon in litres. CORVANE flows arrive in gallons and are expected back in litres, so 2.5 in
// a $FP reply reads as 2.5 × 3.785 ≈ 9.46.
constexpr double kLitresPerGallon = 3.7854118177907163;

// Everything a unit can change, to compare a stream fed whole with the same stream cut.
struct Effects {
    // The value Feed returned: 0, 1, -1 or an FCR_ code, depending on the last line the stream
    // ended.
    int result = 0;
    int kind = 0;
    int ctrlType = 0;
    double flow = 0.0, rate = 0.0, dualFlow = 0.0, dualRate = 0.0, area = 0.0;
    int valve1 = 0, valve2 = 0;
    bool resendAll = false, valveOk = false;
    bool swath = false, rateChanged = false, dualRateChanged = false, cal = false, dualCal = false, tad = false, tad2 = false;
    bool firstLine = false, sprayOff = false, versionAck = false, noDataArmed = false;
    int garbage = 0, commas = 0, transland = 0, units = 0, controllerCal = 0;
    uint32_t replyTick = 0;
    double controllerSwath = 0.0;
    std::string controllerText, firmwareText;
    int gatePosition = 0;
    bool configWait = false;
    // The defaulted comparison covers every member, doubles included, so one exact ASSERT_EQ
    // checks a cut feed against the whole feed. Exact equality holds because both runs do the same
    // arithmetic on the same bytes.
    bool operator==(const Effects&) const = default;
};

// gtest calls this to print an Effects when ASSERT_EQ fails, so a mismatch after some cut shows
// every field and not a byte dump.
void PrintTo(const Effects& e, std::ostream* os)
{
    *os << "{result " << e.result << ", kind " << e.kind << ", type " << e.ctrlType << ", flow " << e.flow << ", rate "
        << e.rate << ", dual " << e.dualFlow << "/" << e.dualRate << ", area " << e.area << ", valves " << e.valve1
        << "/" << e.valve2 << ", resendAll " << e.resendAll << ", valveOk " << e.valveOk << ", changed " << e.swath
        << e.rateChanged << e.dualRateChanged << e.cal << e.dualCal << e.tad << e.tad2 << ", firstLine " << e.firstLine
        << ", sprayOff " << e.sprayOff << ", versionAck " << e.versionAck << ", noData " << e.noDataArmed
        << ", garbage " << e.garbage << ", commas " << e.commas << ", transland " << e.transland << ", units "
        << e.units << ", ctrl " << e.controllerSwath << "/" << e.controllerCal << ", reply " << e.replyTick
        << ", text '" << e.controllerText << "', firmware '" << e.firmwareText << "', gate " << e.gatePosition
        << ", configWait " << e.configWait << "}";
}

// Takes a snapshot of every flag, reading and text a received unit can change, together with the
// result Feed returned. Two runs can then be compared field by field.
Effects Observe(CFlowControl& f, int result)
{
    Effects e;
    e.result = result;
    e.kind = f.GetControllerKind();
    e.ctrlType = f.CtrlType;
    e.flow = f.GetActualFlow();
    e.rate = f.GetActualRate();
    e.dualFlow = f.GetDualActualFlow();
    e.dualRate = f.GetDualActualRate();
    e.area = f.m_areaPerMinute;
    e.valve1 = f.m_valvePosition1;
    e.valve2 = f.m_valvePosition2;
    e.resendAll = f.m_resendAll;
    e.valveOk = f.m_valveOk;
    e.swath = f.m_swathChanged;
    e.rateChanged = f.m_rateChanged;
    e.dualRateChanged = f.m_dualRateChanged;
    e.cal = f.m_calChanged;
    e.dualCal = f.m_dualCalChanged;
    e.tad = f.m_tadChanged;
    e.tad2 = f.m_tad2Changed;
    e.firstLine = f.m_firstLine;
    e.sprayOff = f.SprayOFF;
    e.versionAck = f.m_versionAcknowledged;
    // Stored the other way round: true while FT_NO_DATA still runs, so a decoded unit shows up as
    // true.
    e.noDataArmed = !f.IsTimerExpired(CFlowControl::FT_NO_DATA);
    e.garbage = f.m_garbageCount;
    e.commas = f.m_commaCount;
    e.transland = f.m_translandStatus;
    e.units = f.PellamUnits;
    e.controllerCal = f.m_controllerMeterCal;
    e.replyTick = f.m_lastReplyTick;
    e.controllerSwath = f.m_controllerSwathWidth;
    e.controllerText = f.GetControllerText();
    e.firmwareText = f.GetFirmwareText();
    // Only the gate's position is compared; the rest of GateStatus is left out.
    e.gatePosition = f.GetGateStatus().EPos;
    e.configWait = f.m_gateConfigWait;
    return e;
}

const uint8_t* Raw(const std::string& bytes)
{
    // ReceiveBlock takes bytes, not chars. Embedded zero bytes and bytes above 0x7F in a
    // std::string pass through unchanged.
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Feeds the blocks as reads would bring them; the result ParseInput would give.
int Feed(CFlowControl& f, const std::vector<std::string>& blocks)
{
    // Stays 0 if no block ends a line, as for a bare run of noise.
    int result = 0;
    for (const std::string& block : blocks)
        if (f.ReceiveBlock(Raw(block), block.size(), result))
            break;
    return result;
}

int Feed(CFlowControl& f, const std::string& bytes)
{
    return Feed(f, std::vector<std::string>{bytes});
}

std::string Swath(double width)
{
    // Two decimals, the way widths are echoed: 20.0 gives "20.00" and 20.02 gives "20.02".
    return plat::Format("%.2f", width);
}

// A flow controller in family 2 with a document and a map view whose aircraft flies at 50 m/s:
// with the 20 m boom it sets up, 6 hectares a minute.
class ReceiveParserTest : public FlowProfileFixture {
protected:
    // The document and view live in the fixture and are published through g_pDoc and g_pView.
    // Parsers and Poll that need them see nullptr once TearDown runs.
    CVelmoraDoc doc;
    CVelmoraView view;

    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        // The global family is saved here and restored in TearDown, so setting it to 2 does not
        // leak into other tests.
        m_family = theApp.m_flowCtrlFamily.load();
        theApp.m_flowCtrlFamily = 2;
        g_pDoc = &doc;
        g_pView = &view;
        // 50 m/s over the 20 m boom is 1000 m² a second: 1000 × 60 / 10000 = 6 hectares a minute.
        // This is the area expected in status cases and the divisor in the SKIMWELL and CORVANE
        // rates.
        view.m_groundSpeed = 50.0f;
        flow.SetLinkTiming(FlowLinkTiming{20, 10, 10, 5});
        // Starts undetected at 38400, the rate the RIVULON family is read at. Tests that need a
        // known kind call Prepare again.
        Prepare(flow, FCK_UNKNOWN, 38400);
    }
    void TearDown() override
    {
        // Undoes what the tests may have set up: the view's flow timer (Poll can rearm it), a
        // prescription map loaded by the Transland test, and the globals, in the reverse order of
        // SetUp.
        view.DisarmFlowTimer();
        doc.GetPrescriptionMap()->Reset();
        g_pView = nullptr;
        g_pDoc = nullptr;
        theApp.m_flowCtrlFamily = m_family;
    }

    // The scene before a unit arrives: kind and rate, a 20 m boom, a line already seen, values
    // sent and not yet confirmed.
    static void Prepare(CFlowControl& f, int kind, int baud)
    {
        // Called before CurrentBoomMode is reset in the acknowledgement test, so the width
        // recorded here is the active width at this moment. It is 10 m with half the boom off.
        f.SetSwathWidth(20.0);
        f.m_ctrlKind = kind;
        f.m_currentBaud = baud;
        // false means a line was already seen, so the 120-character limit for text before the
        // first line does not apply unless a case sets it back to true.
        f.m_firstLine = false;
        // SprayOFF starts true so a test can tell when a whole line was read: the status and CR
        // cases expect it false only then.
        f.SprayOFF = true;
        // Afterwards FT_NO_DATA counts as expired (the $rv2 case expects noDataArmed false when
        // nothing decodes). Any unit that does decode shows by rearming it. FT_PARAM_RESEND is
        // armed the same way in the SKIMWELL test, so its first disagreement is sent at once.
        f.ArmTimer(CFlowControl::FT_NO_DATA, -1);
        // The calibration echo expected for this is "C,33.022": 125 / 3.7854 = 33.0215.
        f.MeterCal = 125.0;
        // The single controller's "R,10.00" echo matches this value. The dual cases match
        // "R,12.00" against TargetRate instead.
        f.m_desiredRate = 10.0;
        f.TargetRate = 12.0;
        // All seven changed flags start set, so an acknowledgement shows exactly which ones it
        // cleared and which it left pending.
        for (std::atomic<bool>* changed : {&f.m_swathChanged, &f.m_rateChanged, &f.m_dualRateChanged, &f.m_calChanged,
                                           &f.m_dualCalChanged, &f.m_tadChanged, &f.m_tad2Changed})
            *changed = true;
    }

private:
    int m_family = 0;
};

// ---- The byte machine ----

TEST_F(ReceiveParserTest, EveryUnitGivesTheSameEffectsFedWholeOrCutAtAnyByte)
{
    // The tick stands still during these runs, so the timer and reply-tick fields are the same in
    // the whole run and in every cut run.
    InjectedTick tick;
    GateStatus gate;
    gate.EPos = 400;
    gate.flags = GateStatus::kConfigured;
    // Twelve bytes that form no unit, placed before or after a unit to check that the machine
    // resynchronises and that trailing noise can decide the final result.
    const std::string noise = ControllerPeer::Garbage(12);
    // The width echoed is the one sent: the active width of Prepare's 20 m boom.
    const std::string ack = ControllerPeer::Acknowledgement("S,50.0,R,10.00,W," + Swath(20.0) + ",C,33.022,D,40,E,1,O");
    // Fields in order: flow, rate, flags with bit 7 meaning valve ok, and valve position.
    const ControllerPeer::Channel one{40.0, 12.5, 0x80, 377};
    const ControllerPeer::Channel two{20.0, 8.0, 0x80, 212};
    ControllerPeer::Report metric;
    metric.units = 2;
    metric.flow = 12.5;
    metric.area = 0.8;
    metric.swath = 20.0;
    metric.cal = 125;
    // value is set only in the metric report; the expectations never read it back.
    metric.value = 7;
    ControllerPeer::Report imperial;
    imperial.flow = 10.0;
    imperial.area = 2.0;
    imperial.swath = 60.0;
    // The imperial report keeps the default units, so the $DS case expects PellamUnits 1 and
    // pounds, acres and feet converted to kilograms, hectares and metres.
    imperial.cal = 3015;
    const struct {
        const char* name;
        int kind;
        int baud;
        std::string stream;
        std::function<void(const Effects&)> expect;
        bool firstLine = false;
        int mode = FCM_LIQUID;
    } cases[] = {
        {"CORVANE P reply", FCK_CORVANE, 9600, noise + ControllerPeer::CorvaneReply("$FP,2.50,1", 12345) + noise,
         [](const Effects& e) {
             EXPECT_DOUBLE_EQ(e.flow, 2.5 * kLitresPerGallon);
             EXPECT_TRUE(e.noDataArmed);
             EXPECT_EQ(e.result, 1) << "the noise after it was the last line";
         }},
        {"CORVANE S reply", FCK_CORVANE, 9600, ControllerPeer::CorvaneReply("$FS,VALVE OK", 777),
         [](const Effects& e) {
             EXPECT_EQ(e.result, 0);
             EXPECT_TRUE(e.noDataArmed);
             EXPECT_DOUBLE_EQ(e.flow, 0.0);
         }},
        {"$SKW report", FCK_SKIMWELL, 9600, noise + ControllerPeer::SkimwellReport(metric),
         [](const Effects& e) {
             EXPECT_EQ(e.result, 0);
             EXPECT_DOUBLE_EQ(e.flow, 12.5);
             // The rate comes from the view's 6 ha/min and not from the report's own area of 0.8:
             // 12.5 / 6 ≈ 2.083.
             EXPECT_DOUBLE_EQ(e.rate, 12.5 / 6.0);
             EXPECT_DOUBLE_EQ(e.area, 0.8);
             EXPECT_DOUBLE_EQ(e.controllerSwath, 20.0);
             EXPECT_EQ(e.controllerCal, 125);
             EXPECT_EQ(e.units, 2);
         }},
        {"$DS report, dry, in pounds and acres", FCK_PELLAM, 9600, ControllerPeer::PellamReport(imperial) + noise,
         [](const Effects& e) {
             // 0.45359237 kg a pound, 0.40468564224 ha an acre and 0.3048 m a foot: the report's
             // 10, 2 and 60 become about 4.54 kg, 0.81 ha and 18.29 m.
             EXPECT_DOUBLE_EQ(e.flow, 10.0 * 0.45359237);
             EXPECT_DOUBLE_EQ(e.area, 2.0 * 0.40468564224000003);
             EXPECT_DOUBLE_EQ(e.controllerSwath, 60.0 * 0.3048);
             EXPECT_EQ(e.units, 1);
         },
         false, FCM_DRY},
        {"$FC, status", FCK_RIVULON, 38400, noise + ControllerPeer::RivulonStatus(one),
         [](const Effects& e) {
             EXPECT_EQ(e.result, 0);
             EXPECT_DOUBLE_EQ(e.flow, 40.0);
             EXPECT_DOUBLE_EQ(e.rate, 12.5);
             // The view's area, 6 ha/min, not a field of the status.
             EXPECT_DOUBLE_EQ(e.area, 6.0);
             EXPECT_EQ(e.valve1, 377);
             EXPECT_TRUE(e.valveOk);
             EXPECT_FALSE(e.sprayOff) << "a whole line came";
         }},
        {"$PDNT, acknowledgement", FCK_RIVULON, 38400, ack + noise,
         [](const Effects& e) {
             EXPECT_FALSE(e.swath || e.rateChanged || e.cal || e.tad);
             // These three are not in the pairs sent, so only the single controller's values are
             // confirmed.
             EXPECT_TRUE(e.dualRateChanged && e.dualCal && e.tad2) << "the second channel's are the dual controller's";
         }},
        {"$DFC, with 8 commas", FCK_DUAL_RIVULON, 38400, ControllerPeer::DualRivulonStatus(one, two, false) + noise,
         [](const Effects& e) {
             EXPECT_DOUBLE_EQ(e.flow, 40.0);
             EXPECT_DOUBLE_EQ(e.dualFlow, 20.0);
             EXPECT_DOUBLE_EQ(e.dualRate, 8.0);
             EXPECT_EQ(e.valve2, 212);
             // The ten-comma form below differs only in the extra fields the dual status carries.
             EXPECT_EQ(e.commas, 8);
         }},
        {"$DFC, with more than 8 commas", FCK_DUAL_RIVULON, 38400,
         noise + ControllerPeer::DualRivulonStatus(one, two, true),
         [](const Effects& e) {
             EXPECT_DOUBLE_EQ(e.dualFlow, 20.0);
             EXPECT_EQ(e.valve2, 212);
             EXPECT_EQ(e.commas, 10);
             // The parse itself succeeds, but the extra fields trigger a send that finds no open
             // port in this test, and that failure becomes the result.
             EXPECT_EQ(e.result, FCR_NO_DATA) << "the flags sentence it answers finds no port";
         }},
        {"Version ack", FCK_RIVULON, 38400, ControllerPeer::VersionAnswer("-03G", "Mar 14 2026 09:41"),
         [](const Effects& e) {
             EXPECT_TRUE(e.versionAck);
             // The firmware text is the part number and revision, two spaces, then the compile
             // date. The controller text adds the kind's name and labels.
             EXPECT_EQ(e.firmwareText, "470-2031-03G  Mar 14 2026 09:41");
             EXPECT_EQ(e.controllerText,
                       "RIVULON - Firmware Version: 470-2031-03G\r\nCompile Date/Time: Mar 14 2026 09:41");
         }},
        {"$TLAND, status -10", FCK_NODATA, 9600, noise + ControllerPeer::TranslandStatus(-10),
         [](const Effects& e) {
             // A $TLAND line from an unknown port names the kind and sets the control type:
             // constant rate while no prescription map is loaded.
             EXPECT_EQ(e.kind, FCK_TRANSLAND);
             EXPECT_EQ(e.ctrlType, FCT_CONSTANT_RATE);
             EXPECT_EQ(e.transland, -10);
             EXPECT_DOUBLE_EQ(e.flow, 0.0);
             EXPECT_DOUBLE_EQ(e.rate, 0.0) << "a stopped controller is not applying the commanded rate";
         }},
        {"$TLAND, status 21", FCK_TRANSLAND, 9600, ControllerPeer::TranslandStatus(21),
         [](const Effects& e) {
             EXPECT_EQ(e.transland, 21);
             EXPECT_DOUBLE_EQ(e.rate, 10.0) << "the commanded rate";
         }},
        {"AA status packet", FCK_UNKNOWN, 38400, noise + ControllerPeer::StatusPacket(1, 2, 3, 4) + noise,
         [](const Effects& e) {
             // A valid AA packet at 38400 names the single controller and clears the garbage count
             // of 3 that run sets before each feed.
             EXPECT_EQ(e.kind, FCK_RIVULON);
             EXPECT_EQ(e.garbage, 0);
         }},
        {"gate record 01", FCK_SLUICOR, 38400, noise + ControllerPeer::GateStateRecord(gate) + noise,
         [](const Effects& e) {
             EXPECT_EQ(e.gatePosition, 400);
             // A gate record also sets valve 1 to the gate's position.
             EXPECT_EQ(e.valve1, 400);
             EXPECT_TRUE(e.noDataArmed);
         }},
        {"gate record 02", FCK_SLUICOR, 38400, ControllerPeer::GateVersionRecord("GATE CONTROL1.07  09:41:07 2023-03-14"),
         [](const Effects& e) { EXPECT_EQ(e.firmwareText, "1.07  09:41:07 2023-03-14"); }},
        {"gate record 03", FCK_SLUICOR, 38400, ControllerPeer::GateAcknowledgement(10) + noise,
         [](const Effects& e) { EXPECT_FALSE(e.configWait); }},
        {"PWX2 acknowledgement", FCK_PWX2, 38400, noise + ControllerPeer::Pwx2Acknowledgement(),
         [](const Effects& e) { EXPECT_TRUE(e.noDataArmed); }},
        {"$rv2, frame before the first line", FCK_RIVULON, 38400, ControllerPeer::Rv2Frame("\x01\x02\x03\x0A\x24\x05\x06\x07\x08"),
         [](const Effects& e) {
             EXPECT_TRUE(e.firstLine) << "no line parser saw it";
             EXPECT_TRUE(e.sprayOff);
             EXPECT_FALSE(e.noDataArmed) << "nothing decodes it yet";
         },
         true},
        {"$rv2, frame then a status", FCK_RIVULON, 38400,
         ControllerPeer::Rv2Frame("123456789") + ControllerPeer::RivulonStatus(one),
         [](const Effects& e) {
             EXPECT_EQ(e.valve1, 377);
             EXPECT_FALSE(e.firstLine);
         },
         true},
    };
    // Each case is fed whole once, then cut into two reads at every inner byte. Each run uses a
    // fresh controller with the same preparation, so state from one cut cannot affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](size_t cut) {
            auto f = std::make_unique<CFlowControl>();
            Prepare(*f, c.kind, c.baud);
            // m_gateConfigWait and m_garbageCount are set to non-default values so the cases can
            // see a gate acknowledgement clear the first and a status packet reset the second.
            f->m_firstLine = c.firstLine;
            f->CtrlMode = c.mode;
            f->m_gateConfigWait = true;
            f->m_garbageCount = 3;
            std::vector<std::string> blocks{c.stream};
            if (cut > 0)
                blocks = {c.stream.substr(0, cut), c.stream.substr(cut)};
            return Observe(*f, Feed(*f, blocks));
        };
        const Effects whole = run(0);
        c.expect(whole);
        // A stream of n bytes gives n − 1 cuts. For the 12-byte noise plus a CORVANE reply, every
        // boundary inside the reply and inside the noise is tried.
        for (size_t cut = 1; cut < c.stream.size(); ++cut) {
            const Effects split = run(cut);
            // ASSERT stops at the first differing cut, so a broken split shows only its first
            // offset.
            ASSERT_EQ(split, whole) << "cut after byte " << cut;
        }
    }
}

TEST_F(ReceiveParserTest, TheByteMachineAtItsLimits)
{
    const ControllerPeer::Channel first{40.0, 12.5, 0x80, 377};
    const ControllerPeer::Channel second{30.0, 9.0, 0x80, 155};
    const std::string status = ControllerPeer::RivulonStatus(first);
    // Pads the status up to the given total length, so the 200 and 201 cases land on each side of
    // the line limit.
    auto padded = [&](size_t length) { return ControllerPeer::Overlong(status, length); };
    const struct {
        const char* name;
        int kind;
        int baud;
        bool firstLine;
        std::string stream;
        int result;
        int valve;  // the valve position afterwards
        // The kind afterwards: the two-byte starts below can rename an unknown or single
        // controller depending on the port rate.
        int kindAfter;
    } cases[] = {
        {"120 characters before the first line", FCK_RIVULON, 38400, true, std::string(120, 'x'), 0, 0, FCK_RIVULON},
        {"121 characters before the first line", FCK_RIVULON, 38400, true, std::string(121, 'x') + status, -1, 0,
         FCK_RIVULON},
        {"120 characters and a line feed", FCK_RIVULON, 38400, true, std::string(119, 'x') + "\n" + status, 0, 377,
         FCK_RIVULON},
        {"the same after the first line", FCK_RIVULON, 38400, false, std::string(300, 'x') + "\n" + status, 0, 377,
         FCK_RIVULON},
        {"a line of 200 characters", FCK_RIVULON, 38400, false, padded(200), 0, 377, FCK_RIVULON},
        {"a line of 201 characters, then the next", FCK_RIVULON, 38400, false,
         padded(201) + ControllerPeer::RivulonStatus(second), 0, 155, FCK_RIVULON},
        {"A5 11 at 9600 starts a text line", FCK_UNKNOWN, 9600, false, "\xA5\x11" + status, 1, 377, FCK_RIVULON},
        {"A5 11 at 38400 starts a gate record", FCK_UNKNOWN, 38400, false, "\xA5\x11" + status, 0, 0, FCK_SLUICOR},
        {"A6 23 at 38400 from the single controller", FCK_RIVULON, 38400, false, "\xA6\x23" + status, 0, 0, FCK_PWX2},
        {"a status packet with a wrong sum starts a line", FCK_RIVULON, 38400, false,
         std::string("\xAA\x01\x02\x03\x04\x0B", 6) + status, 0, 377, FCK_RIVULON},
        {"a gate controller drops what starts no record", FCK_SLUICOR, 38400, false,
         std::string("\xAA\x01\x02\x03\x04\x0B", 6) + status, 0, 0, FCK_SLUICOR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFlowControl f;
        Prepare(f, c.kind, c.baud);
        f.m_firstLine = c.firstLine;
        EXPECT_EQ(Feed(f, c.stream), c.result);
        EXPECT_EQ(f.m_valvePosition1, c.valve);
        EXPECT_EQ(f.GetControllerKind(), c.kindAfter);
        // Only the overlong-start case returns -1.
        if (c.result == -1)
            EXPECT_EQ(f.m_garbageCount, 0);
    }
}

TEST_F(ReceiveParserTest, AStatusSentenceEndingInACarriageReturnAloneIsWhole)
{
    // With its checksum and a CR alone.
    auto crOnly = [](const std::string& text) {
        // Unlike ControllerPeer::Sentence, this ends in CR with no line feed. The table shows only
        // the first sentence being taken as whole: its R confirms and SprayOFF clears.
        return plat::Format("%s*%02X\r", text, CFlowControl::Checksum(text));
    };
    const struct {
        std::string bytes;
        bool whole;
    } cases[] = {
        {crOnly("$PDNT,S,50.0,R,10.00,O"), true},
        {crOnly("$PDNT,W,20.00,R,10.00,O"), false},
        {"$PDNT,S\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        CFlowControl f;
        Prepare(f, FCK_RIVULON, 38400);
        Feed(f, c.bytes);
        EXPECT_EQ(f.m_rateChanged, !c.whole);
        EXPECT_EQ(f.SprayOFF, !c.whole);
    }
}

TEST_F(ReceiveParserTest, EveryTranslandLineKeepsTheKindAndItsControlType)
{
    for (const bool map : {false, true}) {
        SCOPED_TRACE(map ? "with a map" : "without a map");
        // With a prescription map loaded, a Transland line sets variable rate instead of constant
        // rate.
        if (map)
            doc.GetPrescriptionMap()->SetLoaded("FIELD7", "", 12.0);
        CFlowControl f;
        Prepare(f, FCK_NODATA, 9600);
        for (int line = 0; line < 3; ++line) {
            // Reset before each line, so the check proves that every line, not just the first,
            // sets the control type again.
            f.CtrlType = FCT_MONITOR_ONLY;  // the pilot chose another type meanwhile
            Feed(f, ControllerPeer::TranslandStatus(21));
            EXPECT_EQ(f.GetControllerKind(), FCK_TRANSLAND);
            EXPECT_EQ(f.CtrlType, map ? FCT_VARIABLE_RATE : FCT_CONSTANT_RATE);
        }
        // A line that only looks like one changes nothing.
        f.CtrlType = FCT_MONITOR_ONLY;
        // "$TLAN" is one letter short of the tag and is not taken for a Transland line.
        Feed(f, "$TLAN,1\r\n");
        EXPECT_EQ(f.CtrlType, FCT_MONITOR_ONLY);
    }
}

// ---- The line parsers ----

TEST_F(ReceiveParserTest, TheSingleControllersStatusByFlagsChecksumAndFields)
{
    RunningTick tick;  // naming another kind pulses the valve for 2 s on the tick count
    peers::ControllerPeer controller;
    // The port is opened so that a sentence the parser sends back can reach the peer and be
    // counted through TextsSince.
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    // These two, with Prepare's TargetRate of 12, are the values in the resend expected for a bad
    // field: S,50.0, R,12.00 and r,60.00.
    flow.m_lastSpeedSent = 50.0;
    flow.m_lastFlowSent = 60.0;
    const std::string good = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    std::string wrongSum = good;
    // Changes the low hex digit of the checksum just before CR LF to a different digit, so only
    // the sum is wrong.
    wrongSum[wrongSum.size() - 3] = wrongSum[wrongSum.size() - 3] == '0' ? '1' : '0';
    // One field short of a full status: the parse returns 0 but triggers a resend instead of
    // taking values.
    const std::string missing = ControllerPeer::Sentence("$FC,40.00,12.50,80,377");
    const struct {
        const char* name;
        std::string line;
        // Converted to a ground speed below: 6 ha/min over a 20 m boom gives 6 / (60 × 20 ×
        // 0.0001) = 50 m/s, and 0 gives a stopped aircraft.
        double area;  // the view's speed gives it
        int result;
        double flow;
        double rate;
        bool resendAll;
        bool valveOk;
        int valve;
        Texts sent;
    } cases[] = {
        {"the valve ok", good, 6.0, 0, 40.0, 12.5, false, true, 377, {}},
        {"bit 7 clear", ControllerPeer::RivulonStatus({40.0, 12.5, 0x00, 377}), 6.0, 0, 0.0, 0.0, false, false, 377,
         {}},
        {"bit 1 asks for everything", ControllerPeer::RivulonStatus({40.0, 12.5, 0x82, 377}), 6.0, 0, 0.0, 0.0, true,
         false, 377, {}},
        {"not flying", good, 0.0, 0, 40.0, 0.0, false, true, 377, {}},
        {"a wrong checksum", wrongSum, 6.0, 1, -1.0, -1.0, false, false, -1, {}},
        {"no checksum", "$FC,40.00,12.50,80,377,0\r\n", 6.0, 1, -1.0, -1.0, false, false, -1, {}},
        {"a missing field", missing, 6.0, 0, -1.0, -1.0, false, false, -1,
         {ControllerPeer::Sentence("$PDNT,S,50.0,R,12.00,r,60.00,L,1,O")}},
        {"a field that is no number", ControllerPeer::Sentence("$FC,40.00,nan,80,377,0"), 6.0, 0, -1.0, -1.0, false,
         false, -1, {ControllerPeer::Sentence("$PDNT,S,50.0,R,12.00,r,60.00,L,1,O")}},
        {"the dual controller's status", ControllerPeer::DualRivulonStatus({1, 2, 0x80, 3}, {4, 5, 0x80, 6}, false),
         6.0, 1, -1.0, -1.0, false, false, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(flow, FCK_RIVULON, 38400);
        view.m_groundSpeed = static_cast<float>(c.area / (60.0 * 20.0 * 0.0001));
        // Sentinels: −1 shows a case left the field untouched, and 0 shows it was cleared.
        flow.m_actualFlow = -1.0;
        flow.m_actualRate = -1.0;
        flow.m_valvePosition1 = -1;
        flow.m_resendAll = false;
        flow.m_valveOk = false;
        // Counted before the parse, so only sentences caused by this case are compared.
        const size_t before = controller.Units().size();
        EXPECT_EQ(flow.ParseRivulonLine(c.line), c.result);
        EXPECT_DOUBLE_EQ(flow.GetActualFlow(), c.flow);
        EXPECT_DOUBLE_EQ(flow.GetActualRate(), c.rate);
        EXPECT_EQ(flow.m_resendAll, c.resendAll);
        EXPECT_EQ(flow.m_valveOk, c.valveOk);
        EXPECT_EQ(flow.m_valvePosition1, c.valve);
        EXPECT_EQ(TextsSince(flow, controller, before), c.sent);
    }
    // The dual controller named by the single one's parser: detection begins again.
    flow.m_ctrlKind = FCK_RIVULON;
    EXPECT_EQ(flow.ParseRivulonLine(ControllerPeer::DualRivulonStatus({1, 2, 0x80, 3}, {4, 5, 0x80, 6}, false)), 1);
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
}

TEST_F(ReceiveParserTest, TheDualControllersStatusTakesBothChannels)
{
    RunningTick tick;
    flow.m_ctrlKind = FCK_DUAL_RIVULON;
    EXPECT_EQ(flow.ParseDualRivulonLine(ControllerPeer::DualRivulonStatus({40, 12, 0x80, 3}, {20, 8, 0x00, 6}, false)),
              0);
    EXPECT_DOUBLE_EQ(flow.GetActualFlow(), 40.0);
    // With the second channel's bit 7 clear, its flow reads 0 and m_valveOk ends false, though its
    // valve position 6 is still taken.
    EXPECT_DOUBLE_EQ(flow.GetDualActualFlow(), 0.0) << "the second channel's valve is not ok";
    EXPECT_EQ(flow.m_valvePosition2, 6);
    EXPECT_FALSE(flow.m_valveOk);
    // Nine commas: the long form is expected and not found.
    EXPECT_EQ(flow.ParseDualRivulonLine(ControllerPeer::Sentence("$DFC,1,2,80,3,0,4,5,80,6")), FCR_NO_DATA);
    EXPECT_EQ(flow.m_valvePosition2, 6);
    // The single controller named by the dual one's parser.
    EXPECT_EQ(flow.ParseDualRivulonLine(ControllerPeer::RivulonStatus({1, 2, 0x80, 3})), 1);
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
}

TEST_F(ReceiveParserTest, AnAcknowledgementClearsAChangedFlagOnlyWhenItsValueMatches)
{
    // Prepare's boom: 20 m.
    const std::string width = Swath(20.0);
    const std::string other = Swath(20.02);
    using Flag = std::atomic<bool> CFlowControl::*;
    const struct {
        const char* pairs;
        std::string value;
        bool dual;
        Flag flag;
        bool cleared;
        // Set only around Prepare: with 1, SetSwathWidth records the left half, 10 m.
        int boomHalf;  // CurrentBoomMode: 0 the whole 20 m boom, 1 its left half
    } cases[] = {
        {"W", width, false, &CFlowControl::m_swathChanged, true, 0},
        {"W", other, false, &CFlowControl::m_swathChanged, false, 0},
        // With half the boom off the width sent is the active half: its echo confirms it, the
        // swathing width does not.
        {"W", "10.00", false, &CFlowControl::m_swathChanged, true, 1},
        {"W", "20.00", false, &CFlowControl::m_swathChanged, false, 1},
        {"W", "10.00", true, &CFlowControl::m_swathChanged, true, 1},
        {"R", "10.00", false, &CFlowControl::m_rateChanged, true, 0},
        {"R", "12.00", false, &CFlowControl::m_rateChanged, false, 0},
        {"R", "12.00", true, &CFlowControl::m_rateChanged, true, 0},
        {"R", "10.00", true, &CFlowControl::m_rateChanged, false, 0},
        {"r", "10.00", true, &CFlowControl::m_dualRateChanged, true, 0},
        {"r", "10.00", false, &CFlowControl::m_dualRateChanged, false, 0},
        {"C", "33.022", false, &CFlowControl::m_calChanged, true, 0},
        {"C", "33.05", false, &CFlowControl::m_calChanged, false, 0},
        {"c", "1320.861", true, &CFlowControl::m_dualCalChanged, true, 0},
        {"c", "1320.861", false, &CFlowControl::m_dualCalChanged, false, 0},
        {"D", "40", false, &CFlowControl::m_tadChanged, true, 0},
        {"D", "41", false, &CFlowControl::m_tadChanged, false, 0},
        {"d", "55", true, &CFlowControl::m_tad2Changed, true, 0},
        {"d", "55", false, &CFlowControl::m_tad2Changed, false, 0},
        {"E", "1", false, &CFlowControl::m_tadChanged, false, 0},
        {"D", "4x0", false, &CFlowControl::m_tadChanged, true, 0},  // other characters are skipped
        {"D", "", false, &CFlowControl::m_tadChanged, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pairs << "," << c.value << (c.dual ? " dual" : ""));
        flow.CurrentBoomMode = c.boomHalf;
        Prepare(flow, c.dual ? FCK_DUAL_RIVULON : FCK_RIVULON, 38400);
        // Reset after Prepare, so the width echo is compared with the width recorded when it was
        // sent, not the current boom mode.
        flow.CurrentBoomMode = 0;
        flow.DualMeterCal = 5000.0;
        flow.TAD2 = 55;
        // Every list begins with S,50.0 and ends with O. Without the O (see the last check)
        // nothing is confirmed.
        const std::string pairs = std::string("S,50.0,") + c.pairs + "," + c.value + ",O";
        const std::string line = ControllerPeer::Acknowledgement(pairs, c.dual);
        EXPECT_EQ(c.dual ? flow.ParseDualRivulonLine(line) : flow.ParseRivulonLine(line), 0);
        EXPECT_EQ((flow.*c.flag).load(), !c.cleared);
    }
    // A pair without its value is skipped; the list goes on.
    Prepare(flow, FCK_RIVULON, 38400);
    // The empty value leaves W pending, and R after it is still read and cleared.
    EXPECT_EQ(flow.ParseRivulonLine(ControllerPeer::Acknowledgement("W,,R,10.00,O")), 0);
    EXPECT_TRUE(flow.m_swathChanged);
    EXPECT_FALSE(flow.m_rateChanged);
    // A list without its end is no acknowledgement.
    Prepare(flow, FCK_RIVULON, 38400);
    // Returns 1 as an unrecognised line, and the rate flag stays set.
    EXPECT_EQ(flow.ParseRivulonLine("$PDNT,R,10.00,D,40"), 1);
    EXPECT_TRUE(flow.m_rateChanged);
}

TEST_F(ReceiveParserTest, TheVersionAnswerByItsLastLetter)
{
    const struct {
        std::string revision;
        bool acknowledged;
    } cases[] = {{"-03F", true}, {"-03z", true}, {"-03E", false}, {"-039", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        flow.m_ctrlKind = FCK_DUAL_RIVULON;
        // Starts at the opposite of the expected value, so each case shows the parser setting the
        // flag and not just leaving it.
        flow.m_versionAcknowledged = !c.acknowledged;
        EXPECT_EQ(flow.ParseVersionAnswer(ControllerPeer::VersionAnswer(c.revision, "Mar 14 2026")), 0);
        EXPECT_EQ(flow.m_versionAcknowledged, c.acknowledged);
        EXPECT_EQ(flow.GetControllerText(),
                  "DUAL RIVULON - Firmware Version: 470-2031" + c.revision + "\r\nCompile Date/Time: Mar 14 2026");
    }
    // Another part number is no answer of this controller's: it goes to the status parser.
    Prepare(flow, FCK_RIVULON, 38400);
    flow.SetFirmwareText("");
    // Fed through the byte machine: a part number other than 470-2031 is not taken as a version
    // answer, so the firmware text stays empty.
    Feed(flow, "Version ack 999-0000-03G  Mar 14 2026\r\n");
    EXPECT_EQ(flow.GetFirmwareText(), "");
    // Once acknowledged, a version line is no longer read as one.
    Feed(flow, ControllerPeer::VersionAnswer("-04G", "Apr 1 2026"));
    EXPECT_EQ(flow.GetFirmwareText(), "470-2031-04G  Apr 1 2026");
    // After the first answer sets m_versionAcknowledged, the -05G line is not read as a version,
    // and the firmware text keeps -04G.
    Feed(flow, ControllerPeer::VersionAnswer("-05G", "May 1 2026"));
    EXPECT_EQ(flow.GetFirmwareText(), "470-2031-04G  Apr 1 2026");
}

TEST_F(ReceiveParserTest, CorvaneRepliesByLetterAndChecksum)
{
    // CORVANE results go through the localised texts, so English is loaded for a fixed outcome.
    UseEnglishTexts();
    const struct {
        const char* name;
        std::string line;
        int result;
        double flow;
    } cases[] = {
        {"P", ControllerPeer::CorvaneReply("$FP,2.50,1", 100), 0, 2.5 * kLitresPerGallon},
        {"P with the start index 255", ControllerPeer::CorvaneReply("$FP,3.00,1", 32766), 0, 3.0 * kLitresPerGallon},
        {"P without a flow", ControllerPeer::CorvaneReply("$FP", 100), 1, -1.0},
        {"A", ControllerPeer::CorvaneReply("$FA", 5000), 0, -1.0},
        {"O", ControllerPeer::CorvaneReply("$FO,1", 5000), 1, -1.0},
        {"not F", ControllerPeer::CorvaneReply("$GP,2.50,1", 100), 1, -1.0},
        {"unscrambled", " $FP,2.50,1*" + plat::Format("%02X", CFlowControl::Checksum("$FP,2.50,1")) + "\r\n", 1,
         -1.0},
        // Longer than the copy it is read from: only the first 79 characters are unscrambled.
        {"a long reply", ControllerPeer::CorvaneReply("$FP,4.00,1", 9000, std::string(100, 'x')), 0,
         4.0 * kLitresPerGallon},
        {"a long reply whose checksum lies beyond the copy",
         ControllerPeer::CorvaneReply("$FS," + std::string(90, 'S'), 9000), 1, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each case: only P replies that parse may change the flow.
        flow.m_actualFlow = -1.0;
        EXPECT_EQ(flow.ParseCorvaneLine(c.line), c.result);
        EXPECT_DOUBLE_EQ(flow.GetActualFlow(), c.flow);
    }
    std::string wrong = ControllerPeer::CorvaneReply("$FP,2.50,1", 100);
    // Changes one bit of the checksum's low digit, so the sum no longer matches and the reply is
    // rejected.
    wrong[wrong.size() - 3] ^= 0x01;
    EXPECT_EQ(flow.ParseCorvaneLine(wrong), 1);
}

TEST_F(ReceiveParserTest, SkimwellsVersionLineNamesIt)
{
    UseEnglishTexts();
    // A version line names SKIMWELL and its version in the controller text. The bare "Skimwell
    // 2.31" line after it is rejected.
    EXPECT_EQ(flow.ParseSkimwellLine(ControllerPeer::SkimwellVersion("2.31")), 0);
    EXPECT_EQ(flow.GetControllerText(), "SKIMWELL\r\nVersion: 2.31");
    EXPECT_EQ(flow.ParseSkimwellLine("Skimwell 2.31\r\n"), 1);
    ControllerPeer::Report report;
    g_pView = nullptr;
    // A report needs the view; with g_pView null the same report returns 1.
    EXPECT_EQ(flow.ParseSkimwellLine(ControllerPeer::SkimwellReport(report)), 1) << "without the view";
    g_pView = &view;
    EXPECT_EQ(flow.ParseSkimwellLine(ControllerPeer::SkimwellReport(report)), 0);
    EXPECT_EQ(flow.ParseSkimwellLine("$SKW,1,0,0,2.5,0,0,0.8\r\n"), 1) << "fields missing";
    // Each family's parser rejects the other's report, so a line is taken only by its own parser.
    EXPECT_EQ(flow.ParsePellamLine(ControllerPeer::SkimwellReport(report)), 1);
    EXPECT_EQ(flow.ParseSkimwellLine(ControllerPeer::PellamReport(report)), 1);
}

TEST_F(ReceiveParserTest, TranslandsStatusWantsItsChecksumAndEveryField)
{
    const struct {
        std::string line;
        int result;
    } cases[] = {
        {ControllerPeer::TranslandStatus(21), 0},
        {ControllerPeer::Sentence("$TLAND,1,0,21,12.50,18.29,55.0"), 1},
        {ControllerPeer::Sentence("$TLAND,1,0,21,12.50,18.29,55.0,12.50,9"), 1},
        {"$TLAND,1,0,21,12.50,18.29,55.0,12.50*00\r\n", 1},
        {ControllerPeer::Sentence("$TLAND,1,0,x,12.50,18.29,55.0,12.50"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        flow.m_translandStatus = 0;
        EXPECT_EQ(flow.ParseTranslandLine(c.line), c.result);
        EXPECT_EQ(flow.m_translandStatus, c.result == 0 ? 21 : 0);
    }
}

TEST_F(ReceiveParserTest, TheSwitchesCopyTheRepliesIntoTheCommandLog)
{
    ControllerPeer::Report report;
    report.units = 2;
    report.cal = 125;
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    const std::string ack = ControllerPeer::Acknowledgement("S,50.0,R,10.00,O");
    const std::string skw = ControllerPeer::SkimwellReport(report);
    const std::string ds = ControllerPeer::PellamReport(report);
    const struct {
        const char* name;
        bool acm;
        bool flcm;
        std::string line;
        std::string logged;
    } cases[] = {
        {"SKIMWELL with ACM", true, false, skw, "<<SKW " + skw.substr(0, skw.size() - 2)},
        {"PELLAM with ACM", true, false, ds, "<<PELLAM " + ds},
        {"a status with FLCM", false, true, status, "<<" + status},
        {"an acknowledgement with FLCM", false, true, ack, "<<" + ack + "\n"},
        {"a status with ACM", true, false, status, ""},
        {"SKIMWELL with FLCM", false, true, skw, ""},
    };
    const std::string path = drive.OnC("Corvane/Data/FLOWCMDS.LST");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three parsers run on each line under the switches set here, so the expected text
        // shows which parser logged and which stayed silent.
        theApp.m_cmdACM = c.acm ? 1 : 0;
        theApp.m_cmdFLCM = c.flcm ? 1 : 0;
        Prepare(flow, FCK_RIVULON, 38400);
        flow.ParsePellamLine(c.line);
        flow.ParseSkimwellLine(c.line);
        flow.ParseRivulonLine(c.line);
        // Closed so the log is flushed and can be read and removed before the next case.
        flow.CloseCommandLog();
        // The log is written as UTF-16LE and converted back for the comparison. A missing file
        // counts as nothing logged.
        std::string logged = std::filesystem::exists(path) ? plat::Utf16LeBytesToUtf8(TempDrive::Read(path)) : "";
        // Each entry begins with the seconds of the day: "Now: 047228.44 ".
        if (logged.rfind("Now: ", 0) == 0 && logged.size() > 15)
            logged.erase(0, 15);
        EXPECT_EQ(logged, c.logged);
        // Removed each time, so a case that should log nothing sees no file left from the one
        // before.
        std::filesystem::remove(path);
    }
    // Restored, since the switches are global to the application.
    theApp.m_cmdACM = 0;
    theApp.m_cmdFLCM = 0;
}

// ---- Poll ----

TEST_F(ReceiveParserTest, PollWithoutTheViewOrTheDocumentDoesNothing)
{
    const struct {
        bool view;
        bool doc;
        int result;
    } cases[] = {{false, true, -1}, {true, false, -1}, {false, false, -1}, {true, true, FCR_NO_DATA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << ", document " << c.doc);
        g_pView = c.view ? &view : nullptr;
        g_pDoc = c.doc ? &doc : nullptr;
        flow.m_ctrlKind = FCK_NODATA;
        flow.m_actualFlow = 5.0;
        EXPECT_EQ(flow.Poll(), c.result);
        EXPECT_EQ(flow.GetActualFlow(), c.result == -1 ? 5.0 : 0.0);
    }
}

TEST_F(ReceiveParserTest, PollsReactionsByKind)
{
    const struct {
        const char* name;
        int kind;
        bool spray;
        double speed;
        double flow;  // before
        double rateBefore;
        double flowAfter;
        double rateAfter;
    } cases[] = {
        {"not known", FCK_UNKNOWN, true, 50.0, 30.0, 5.0, 0.0, 0.0},
        {"NODATA", FCK_NODATA, true, 50.0, 30.0, 5.0, 0.0, 0.0},
        {"CORVANE spraying", FCK_CORVANE, true, 50.0, 30.0, 5.0, 30.0, 5.0},
        {"CORVANE with the switch off", FCK_CORVANE, false, 50.0, 30.0, 5.0, 0.0, 0.0},
        {"CORVANE on the ground", FCK_CORVANE, true, 0.0, 30.0, 5.0, 30.0, 0.0},
        {"CORVANE beyond any rate", FCK_CORVANE, true, 0.001, 30.0, 5.0, 30.0, 5.0},
        {"RIVULON", FCK_RIVULON, false, 50.0, 30.0, 5.0, 30.0, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.m_ctrlKind = c.kind;
        doc.SetSprayState(c.spray);
        view.m_groundSpeed = static_cast<float>(c.speed);
        flow.m_actualFlow = c.flow;
        flow.m_actualRate = c.rateBefore;
        // Set for every case, to show that only an unknown or NODATA controller clears the valve
        // position and the dual flow.
        flow.m_dualActualFlow = 3.0;
        flow.m_valvePosition1 = 9;
        EXPECT_EQ(flow.Poll(), FCR_NO_DATA) << "no port";
        EXPECT_DOUBLE_EQ(flow.GetActualFlow(), c.flowAfter);
        // Only CORVANE spraying at 50 m/s recomputes the rate; every other case expects its table
        // value.
        const double rate = c.kind == FCK_CORVANE && c.spray && c.speed == 50.0 ? 30.0 / 6.0 : c.rateAfter;
        EXPECT_DOUBLE_EQ(flow.GetActualRate(), rate);
        const bool unknown = c.kind == FCK_UNKNOWN || c.kind == FCK_NODATA;
        EXPECT_EQ(flow.m_valvePosition1, unknown ? 0 : 9);
        EXPECT_EQ(flow.GetDualActualFlow(), unknown ? 0.0 : 3.0);
    }
    doc.SetSprayState(false);
}

// ---- Against the controller ----

TEST_F(ReceiveParserTest, ALineAt9600NamesTheControllerThatSentIt)
{
    RunningTick tick;  // the older kinds' valve pulse waits 2 s on the tick count
    ControllerPeer::Report report;
    report.swath = 65.0;
    report.cal = 125;
    const struct {
        const char* name;
        std::string line;
        int kind;
    } cases[] = {
        {"PELLAM", ControllerPeer::PellamReport(report), FCK_PELLAM},
        {"SKIMWELL", ControllerPeer::SkimwellReport(report), FCK_SKIMWELL},
        {"CORVANE", ControllerPeer::CorvaneReply("$FA", 21000), FCK_CORVANE},
        {"RIVULON", ControllerPeer::RivulonStatus({1.0, 2.0, 0x80, 3}), FCK_RIVULON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerPeer controller;
        // Reopened each case, and Prepare afterwards resets the kind to unknown, so each line is
        // detected from scratch.
        ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
        Prepare(flow, FCK_UNKNOWN, 9600);
        // The 20 bytes of garbage first check that detection survives noise ahead of the line.
        controller.Send(ControllerPeer::Garbage(20) + c.line);
        EXPECT_TRUE(WaitFor([&] {
            flow.ParseInput();
            return flow.GetControllerKind() != FCK_UNKNOWN;
        }));
        EXPECT_EQ(flow.GetControllerKind(), c.kind);
        flow.ClosePort();
    }
}

TEST_F(ReceiveParserTest, AGarbledSentenceNamesNoController)
{
    ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    Prepare(flow, FCK_UNKNOWN, 38400);
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    // Only the next sentence goes out garbled. The later Send goes out intact and names the
    // controller.
    controller.GarbleSentences(1);
    controller.Send(status);
    ASSERT_TRUE(controller.WaitForSent(status.size(), 10s));
    ASSERT_TRUE(WaitFor([&] {
        flow.ParseInput();
        // SprayOFF clears when the garbled line has been read as a whole line, yet no kind is
        // named from it.
        return !flow.SprayOFF;  // the line has been read
    }));
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_NE(controller.Sent(), status) << "it went out garbled";
    controller.Send(status);
    EXPECT_TRUE(WaitFor([&] {
        flow.ParseInput();
        return flow.GetControllerKind() == FCK_RIVULON;
    }));
}

TEST_F(ReceiveParserTest, TheSingleControllerAt9600IsReopenedAt38400Once)
{
    ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    Prepare(flow, FCK_UNKNOWN, 9600);
    // Cleared so this port has not yet switched, which is the condition for the reopen.
    flow.m_switched9600 = false;
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    controller.Send(status);
    std::vector<int> results;
    ASSERT_TRUE(WaitFor([&] {
        results.push_back(flow.Poll());
        return flow.m_currentBaud == 38400;
    }));
    EXPECT_EQ(results.back(), 1);
    EXPECT_EQ(flow.GetControllerKind(), FCK_RIVULON);
    EXPECT_TRUE(flow.m_switched9600);
    EXPECT_NE(view.GetFlowTimerId(), 0u) << "the flow timer runs again";
    // At 38400 its lines are read and nothing is reopened.
    controller.Send(status);
    ASSERT_TRUE(WaitFor([&] { return flow.Poll() == 0; }));
    // The peer saw only the two rates: once at 38400, the single controller's lines no longer
    // reopen the port.
    EXPECT_EQ(controller.Rates(), (Rates{9600, 38400}));
}

TEST_F(ReceiveParserTest, ASkimwellThatDisagreesIsSentItsSetUpAtMostEveryFiveSeconds)
{
    InjectedTick tick;
    ControllerPeer controller;
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    Prepare(flow, FCK_SKIMWELL, 9600);
    flow.ArmTimer(CFlowControl::FT_PARAM_RESEND, -1);
    flow.PellamUnits = 2;
    ControllerPeer::Report agreeing;
    agreeing.units = 2;
    agreeing.swath = g_Swathing.GetSwathWidth();
    agreeing.cal = 125;
    ControllerPeer::Report otherSwath = agreeing;
    otherSwath.swath += 0.5;
    ControllerPeer::Report otherCal = agreeing;
    otherCal.cal = 126;
    // The set-up sent when a report disagrees: the swathing width to three decimals and the
    // calibration 125.
    const Texts setup{plat::Format("$SW,%.3lf,\r\n", g_Swathing.GetSwathWidth()), "$PPV,125,\r\n"};
    const struct {
        const char* name;
        uint32_t advance;
        ControllerPeer::Report report;
        Texts sent;
    } steps[] = {
        {"the swath disagrees", 0, otherSwath, setup},
        {"again at once", 10, otherSwath, {}},
        {"the calibration disagrees within 5 s", 4989, otherCal, {}},
        {"5 s on", 2, otherCal, setup},
        {"both agree", 6000, agreeing, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        tick.Advance(s.advance);
        const size_t before = controller.Units().size();
        // m_lastReplyTick changes once the report is parsed, so the wait knows the unit was read
        // before the sent texts are compared.
        const uint32_t reply = flow.m_lastReplyTick;
        controller.Send(ControllerPeer::SkimwellReport(s.report));
        ASSERT_TRUE(WaitFor([&] {
            flow.ParseInput();
            return flow.m_lastReplyTick != reply;
        }));
        EXPECT_EQ(TextsSince(flow, controller, before), s.sent);
    }
}

TEST_F(ReceiveParserTest, ASilentOrVanishedControllerIsNoDataFiveSecondsAfterItsLastUnit)
{
    for (const bool vanish : {false, true}) {
        SCOPED_TRACE(vanish ? "vanished" : "silent");
        InjectedTick tick;
        std::optional<ControllerPeer> controller;
        controller.emplace();
        ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
        Prepare(flow, FCK_RIVULON, 38400);
        flow.m_valvePosition1 = 0;
        controller->Send(ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377}));
        ASSERT_TRUE(WaitFor([&] {
            flow.ParseInput();
            return flow.m_valvePosition1 == 377;
        }));
        if (vanish)
            controller->HangUp();
        else
            controller->Speak("", 1ms);
        // Under a tick that stands still, a reading that waited for its 50 ms would never end.
        tick.Advance(4999);
        // 4999 ms after the last unit the link is still fine. The next millisecond makes it
        // FCR_NO_DATA, and it stays so on the following read.
        EXPECT_EQ(flow.ParseInput(), 0);
        tick.Advance(1);
        EXPECT_EQ(flow.ParseInput(), FCR_NO_DATA);
        EXPECT_EQ(flow.ParseInput(), FCR_NO_DATA);
        flow.ClosePort();
    }
    // ParseInput on a closed port also reports FCR_NO_DATA.
    EXPECT_EQ(flow.ParseInput(), FCR_NO_DATA) << "a closed port";
}

TEST_F(ReceiveParserTest, PollTogglesTheRateOnGarbageWithAFramingError)
{
    const struct {
        const char* name;
        uint32_t lineRate;
        bool switched;
        Rates rates;
    } cases[] = {
        {"garbage at the other rate", 38400, false, {9600, 38400}},
        {"after the switch to 38400", 38400, true, {9600}},
        {"noise at the port's own rate", 0, false, {9600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InjectedTick tick;
        ControllerPeer controller;
        controller.SetLineRate(c.lineRate);
        ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
        Prepare(flow, FCK_UNKNOWN, 9600);
        // With m_firstLine true the 120-character limit applies, and 149 characters without a line
        // feed end the read with −1, the poll result awaited below.
        flow.m_firstLine = true;
        flow.m_garbageCount = 0;
        flow.m_switched9600 = c.switched;
        // A 150-character line: at the wrong rate garbage without a line feed until its end.
        controller.Send(std::string(149, 'q') + "\n");
        int result = 0;
        ASSERT_TRUE(WaitFor([&] { return (result = flow.Poll()) == -1; }));
        EXPECT_EQ(controller.Rates(), c.rates);
        flow.ClosePort();
    }
}

// ---- The pages ----

class ReceiveParserPageTest : public ReceiveParserTest {
protected:
    RecordingWindow main;

    void SetUp() override
    {
        ReceiveParserTest::SetUp();
        // The page tests need the user-interface thread and a main window for pages to post to.
        // Each step asserts, so a failure stops the test before any page is made.
        ASSERT_TRUE(plat::testing::StartUi());
        ASSERT_TRUE(main.MakePopup(0, 0, 100, 100));
        AfxSetMainWnd(&main);
    }
    void TearDown() override
    {
        // The menu globals are cleared before the main window goes, so nothing posted late finds a
        // page that no longer exists.
        g_Menus.m_pPage = nullptr;
        g_Menus.m_nScreen = MENU_NONE;
        AfxSetMainWnd(nullptr);
        main.DestroyWindow();
        ReceiveParserTest::TearDown();
    }
};

TEST_F(ReceiveParserPageTest, TheValvePositionsReachTheValveTestPageFromTheUserInterfaceThread)
{
    auto* page = new DFlowCtrlTestRV(nullptr);  // deletes itself with its window
    ASSERT_NE(page->m_hWnd, nullptr);
    g_Menus.m_pPage = page;
    // 44 is the screen whose valve fields the parser fills. The last part of the test switches to
    // 45 to show the update is dropped.
    g_Menus.m_nScreen = 44;
    flow.m_valveTestDisplay = 1;
    auto parse = [&](const std::string& line, bool dual) {
        // Parsed on a separate thread, as the flow timer does, so the page is updated only through
        // the user-interface thread.
        std::thread cycle([&] { dual ? flow.ParseDualRivulonLine(line) : flow.ParseRivulonLine(line); });
        cycle.join();
    };
    const std::string v1 = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    parse(v1, false);
    // Right after the join the field is still empty. It fills only once RunUntil lets the
    // user-interface thread handle the update.
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position), "") << "not from the flow timer's thread";
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] { return page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position) == "377"; }));
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve2Position), "");

    parse(ControllerPeer::DualRivulonStatus({1, 2, 0x80, 1200}, {3, 4, 0x80, 815}, false), true);
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] { return page->GetDlgItemText(DFlowCtrlTestRV::kValve2Position) == "815"; }));
    // The dual status writes both fields: 1200 to valve 1 and 815 to valve 2.
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position), "1200");
    plat::testing::SaveScreen(plat::testing::OutputDir() + "/flow-valve-test-positions.png");

    // Direct, the page shows valve 1 in 1615 and leaves 1614 alone.
    page->ShowValvePosition(1, 42);
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve2Position), "42");
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position), "1200");

    // Another screen by then, or the flag down: the page is not written.
    parse(ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 5}), false);
    g_Menus.m_nScreen = 45;
    plat::testing::Pump();
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position), "1200");
    g_Menus.m_nScreen = 44;
    flow.m_valveTestDisplay = 0;
    // With m_valveTestDisplay down nothing is written, even on screen 44.
    flow.ParseRivulonLine(ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 6}));
    plat::testing::Pump();
    EXPECT_EQ(page->GetDlgItemText(DFlowCtrlTestRV::kValve1Position), "1200");
    // Cleared before the window is destroyed, so the parser cannot reach a page being deleted.
    g_Menus.m_pPage = nullptr;
    page->DestroyWindow();
}

TEST_F(ReceiveParserPageTest, TheDiagnosticsPageShowsEveryLineTheSingleControllerSent)
{
    auto* page = new DiagnosticsStandIn;
    ASSERT_NE(page->m_hWnd, nullptr);
    g_Menus.m_pPage = page;
    g_Menus.m_nScreen = 45;
    flow.m_diagnosticsDisplay = 1;
    // This page has no valve fields, so the raised valve flag must leave it untouched while the
    // diagnostics field is written.
    flow.m_valveTestDisplay = 1;  // a page without the valve fields is left alone
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    std::thread cycle([&] { flow.ParseRivulonLine(status); });
    cycle.join();
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] { return page->GetDlgItemText(CFlowControl::kReceivedSentenceField) == status; }));
    flow.ParseRivulonLine("noise\r\n");
    // Called on this thread, which runs the user interface, so the field changes at once without a
    // pump. Lines that parse to nothing are shown as received too.
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kReceivedSentenceField), "noise\r\n");
    flow.m_diagnosticsDisplay = 0;
    // With m_diagnosticsDisplay down, the next line leaves the last one shown.
    flow.ParseRivulonLine(status);
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kReceivedSentenceField), "noise\r\n");
    g_Menus.m_pPage = nullptr;
    page->DestroyWindow();
}

}  // namespace
