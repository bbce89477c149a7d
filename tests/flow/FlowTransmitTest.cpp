// The rate that applies where the aircraft will be and what each controller kind is told of it,
// fix by fix: target rules over the control types, kinds, job zones and a prescription map made
// in a temp data folder, the lead times, the boom under zone control, and every kind's
// sentences and records as a controller peer on COM1 receives them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/Format.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/DiagnosticsStandIn.h"
#include "tests/flow/FlowFieldFixture.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/GivenGps.h"
#include "tests/support/InjectedTick.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;
using peers::ControllerPeer;
using Texts = std::vector<std::string>;
using namespace flowfield;

// Litres per hectare in one gallon per acre: 10 gal/acre is about 93.54 L/ha.
constexpr double kLitresPerHaFromGalPerAcre = 9.353956312454907;
// Kilograms per hectare in one pound per acre: 10 lb/acre is about 11.21 kg/ha.
constexpr double kKgPerHaFromLbPerAcre = 1.120851156194456;

// The sentence with a checksum that does not hold.
std::string Garbled(std::string sentence)
{
    // The two hex digits after '*' are the checksum.
    const size_t at = sentence.find('*') + 1;
    // XOR with 0x5A always changes the byte, so the new checksum cannot match the sentence.
    const unsigned wrong = std::stoul(sentence.substr(at, 2), nullptr, 16) ^ 0x5A;
    return sentence.replace(at, 2, plat::Format("%02X", wrong));
}

// The gate records as the peer took them: id, speed, target, level, spray-off word.
struct FixRecord {
    // Record id, byte 5.
    int id = 0;
    // Ground speed, a float from bytes 6 to 9.
    float speed = 0.0f;
    // Target rate, a float from bytes 10 to 13.
    float target = 0.0f;
    // Gate level, bytes 14 and 15.
    int16_t level = 0;
    // Spray-off word, bytes 16 and 17, copied in host byte order.
    uint16_t sprayOff = 0;
};

// A record of 5 bytes or fewer has no id and fails the test. One under 20 bytes yields only its
// id, with the other fields left at zero.
FixRecord Decode(const std::string& r)
{
    FixRecord f;
    if (r.size() <= 5) {
        ADD_FAILURE() << "a fix record of " << r.size() << " bytes, without its id";
        return f;
    }
    f.id = static_cast<uint8_t>(r[5]);
    if (r.size() >= 20) {
        std::memcpy(&f.speed, r.data() + 6, 4);
        std::memcpy(&f.target, r.data() + 10, 4);
        std::memcpy(&f.level, r.data() + 14, 2);
        std::memcpy(&f.sprayOff, r.data() + 16, 2);
    }
    return f;
}

// Ids of the records among the units, in arrival order. Sentences, and records too short to carry
// an id, are left out.
std::vector<int> RecordIds(const std::vector<peers::ControllerUnit>& units)
{
    std::vector<int> ids;
    for (const auto& u : units)
        if (u.kind == peers::ControllerUnitKind::Record && u.text.size() > 5)
            ids.push_back(static_cast<uint8_t>(u.text[5]));
    return ids;
}

// The tests below use FlowFieldFixture's flow, doc, gps, tick and controller members and its
// helpers, such as Kind, LoadMap, Later and SentSince.
class FlowTransmitTest : public FlowFieldFixture {};

// ---- The target rate ----

struct TargetCase {
    const char* name;
    int type;
    int kind;
    SPosGps fix;
    bool autoBoom = false;
    // Whether the document's polygon buffers are enabled for the case.
    bool buffers = false;
    bool dry = false;
    double expected = 0.0;
    // The m_belowMinimum flag expected after ComputeTarget.
    bool belowMinimum = false;
};

TEST_F(FlowTransmitTest, TargetByTypeKindAndJobZoneWithoutAMap)
{
    // Without a map, constant rate gives the target of 20 anywhere. Constant rate poly gives 0
    // outside the field unless AutoBoom is set, or the mode is dry on a non-gate kind. Variable
    // rate with buffers gives 20 inside and outside the field, flagged below the minimum, and the
    // dual kind gives 3 likewise. In a buffer, gate kinds take its value 7 while RIVULON keeps 20,
    // and SKIMWELL ignores buffers.
    const TargetCase cases[] = {
        {"constant outside", FCT_CONSTANT_RATE, FCK_RIVULON, kOutside, false, false, false, 20.0},
        {"poly inside", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, kInField, false, false, false, 20.0},
        {"poly outside", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, kOutside, false, false, false, 0.0},
        {"poly outside, auto boom", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, kOutside, true, false, false, 20.0},
        {"spray-off only outside", FCT_SPRAY_OFF_ONLY, FCK_CORVANE, kOutside, false, false, false, 0.0},
        {"poly outside, dry", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, kOutside, false, false, true, 20.0},
        {"poly outside, dry gate", FCT_CONSTANT_RATE_POLY, FCK_SLUICOR, kOutside, false, false, true, 0.0},
        {"variable, no buffers", FCT_VARIABLE_RATE, FCK_RIVULON, kOutside, false, false, false, 20.0},
        {"variable, plain field", FCT_VARIABLE_RATE, FCK_RIVULON, kInField, false, true, false, 20.0, true},
        {"variable, outside", FCT_VARIABLE_RATE, FCK_RIVULON, kOutside, false, true, false, 20.0, true},
        {"dual, plain field", FCT_DUAL_VARIABLE_RATE, FCK_DUAL_RIVULON, kInField, false, true, false, 3.0, true},
        {"variable, buffer", FCT_VARIABLE_RATE, FCK_RIVULON, kInBuffer, false, true, false, 20.0},
        {"gate, buffer", FCT_VARIABLE_RATE, FCK_SLUICOR, kInBuffer, false, true, false, 7.0},
        {"second gate, buffer", FCT_DUAL_VARIABLE_RATE, FCK_PWX2, kInBuffer, false, true, true, 7.0},
        {"buffers not for it", FCT_VARIABLE_RATE, FCK_SKIMWELL, kInField, false, true, false, 20.0},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kind(c.kind, c.type);
        flow.AutoBoom = c.autoBoom;
        doc.SetPolygonBufferEnabled(c.buffers);
        flow.CtrlMode = c.dry ? FCM_DRY : FCM_LIQUID;
        // The gate level is cleared before each case, so a 7 afterwards can only come from this
        // fix's buffer.
        flow.UpdateGateProfile([](GateProfile& p) { p.gateLevel = 0; });
        EXPECT_DOUBLE_EQ(flow.ComputeTarget(c.fix), c.expected);
        EXPECT_EQ(flow.m_belowMinimum.load(), c.belowMinimum);
        // Only a gate kind in the buffer writes the buffer's value into the gate profile.
        const bool gateBuffer = c.fix.latitude == kInBuffer.latitude && IsGateKind(c.kind);
        EXPECT_EQ(flow.GetGateProfile().gateLevel, gateBuffer ? 7 : 0) << "the buffer's value is the gate level";
    }
    // A buffer value past the gate level's range is held at its top.
    Kind(FCK_SLUICOR, FCT_VARIABLE_RATE);
    doc.SetPolygonBufferEnabled(true);
    flow.CtrlMode = FCM_LIQUID;
    EXPECT_DOUBLE_EQ(flow.ComputeTarget(kInDamagedBuffer), 32767.0);
    EXPECT_EQ(flow.GetGateProfile().gateLevel, 32767);
    doc.SetPolygonBufferEnabled(false);
}

struct MapTargetCase {
    const char* name;
    int type;
    int kind;
    SPosGps fix;
    // The map's unit code; going by the row names, 1 is gallons and 2 pounds per acre, 7 litres
    // and 9 kilograms per hectare.
    int units = 1;
    bool sprayOn = true;
    bool autoBoom = false;
    double expected = 0.0;
    bool belowMinimum = false;
};

// In a zone, the map's 10 is converted to the controller's metric units, e.g. 10 gal/acre gives
// about 93.54 L/ha; a map already in L/ha or kg/ha is taken as it is. With the spray switch off,
// RIVULON falls back to the target 20 and the dual kind to 0. SLUICOR and TRANSLAND still take the
// map, and constant rate ignores it.
TEST_F(FlowTransmitTest, TargetFromTheMapByKindSwitchAndUnits)
{
    const double gallons = 10.0 * kLitresPerHaFromGalPerAcre;
    const double pounds = 10.0 * kKgPerHaFromLbPerAcre;
    const MapTargetCase cases[] = {
        {"gallons per acre", FCT_VARIABLE_RATE, FCK_RIVULON, kInZone, 1, true, false, gallons},
        {"pounds per acre", FCT_VARIABLE_RATE, FCK_RIVULON, kInZone, 2, true, false, pounds},
        // A map already in the controller's units is taken as it stands.
        {"litres per hectare", FCT_VARIABLE_RATE, FCK_RIVULON, kInZone, 7, true, false, 10.0},
        {"kilograms per hectare", FCT_VARIABLE_RATE, FCK_RIVULON, kInZone, 9, true, false, 10.0},
        {"litres per hectare as gallons", FCT_DUAL_VARIABLE_RATE, FCK_DUAL_RIVULON, kInZone, 1, true, false, gallons},
        {"switch off", FCT_VARIABLE_RATE, FCK_RIVULON, kInZone, 1, false, false, 20.0},
        {"switch off, dual", FCT_DUAL_VARIABLE_RATE, FCK_DUAL_RIVULON, kInZone, 1, false, false, 0.0},
        {"switch off, gate", FCT_VARIABLE_RATE, FCK_SLUICOR, kInZone, 2, false, false, pounds},
        {"switch off, transland", FCT_VARIABLE_RATE, FCK_TRANSLAND, kInZone, 2, false, false, pounds},
        {"constant with a map", FCT_CONSTANT_RATE, FCK_RIVULON, kInZone, 1, true, false, 20.0},
        // Outside the zone the map answers its default rate, the target rate in its unit.
        {"outside, default", FCT_VARIABLE_RATE, FCK_RIVULON, kOutside, 2, true, false, 20.0},
    };
    for (const MapTargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadMap(c.units);
        Kind(c.kind, c.type);
        doc.SetSprayState(c.sprayOn);
        flow.AutoBoom = c.autoBoom;
        // The map is reset after each case, so its default rate is set again every time.
        doc.GetPrescriptionMap()->SetDefaultRate(20.0);
        EXPECT_NEAR(flow.ComputeTarget(c.fix), c.expected, 1e-9);
        EXPECT_EQ(flow.m_belowMinimum.load(), c.belowMinimum);
        doc.GetPrescriptionMap()->Reset();
    }
    doc.SetSprayState(true);
    // A map's rate asked for while the variable-rate flag is clear.
    LoadMap(1);
    Kind(FCK_RIVULON, FCT_VARIABLE_RATE);
    // Kind set the flag; clearing it afterwards leaves a map without variable rate, and both calls
    // return -1.
    flow.m_variableRate = false;
    EXPECT_EQ(flow.ComputeTarget(kInZone), -1.0);
    EXPECT_EQ(flow.MapRateAt(kInZone), -1.0);
}

// Outside the zones with no default rate: the kinds without their own zone logic count the
// misses (the approach nudge reads the count); a fix back inside clears it.
TEST_F(FlowTransmitTest, TheMapMissCountRisesOutsideZonesForTheKindsThatNudge)
{
    LoadMap(1);
    // Both target rates are zeroed so that, outside the zones, no fallback rate stands in for the
    // map.
    flow.TargetRate = 0.0;
    flow.DualTargetRate = 0.0;
    const struct {
        int kind;
        bool counts;
        double outsideTarget;
    } cases[] = {
        {FCK_CORVANE, true, 0.0},  {FCK_SKIMWELL, true, 0.0}, {FCK_PELLAM, true, 0.0},
        {FCK_PWX2, true, 0.0},     {FCK_TRANSLAND, true, 0.0}, {FCK_RIVULON, false, 0.0},
        {FCK_DUAL_RIVULON, false, 0.0}, {FCK_SLUICOR, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CFlowControl::KindName(c.kind));
        Kind(c.kind, c.kind == FCK_DUAL_RIVULON ? FCT_DUAL_VARIABLE_RATE : FCT_VARIABLE_RATE);
        flow.m_mapMissCount = 0;
        flow.m_lastPositiveMapRate = 0.0;
        // Three outside fixes are all flagged below the minimum. They leave the miss count at 3
        // for the counting kinds and at 0 for the others.
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(flow.ComputeTarget(kOutside), c.outsideTarget);
            EXPECT_TRUE(flow.m_belowMinimum.load());
        }
        EXPECT_EQ(flow.m_mapMissCount.load(), c.counts ? 3u : 0u);
        // A fix inside the zone gives the map's rate, above 90, and puts the count back to 0.
        EXPECT_GT(flow.ComputeTarget(kInZone), 90.0);
        EXPECT_EQ(flow.m_mapMissCount.load(), 0u);
        // The last positive rate carries on over a miss, but for the kinds that close instead.
        const double after = flow.ComputeTarget(kOutside);
        // After that hit, an outside fix returns m_lastPositiveMapRate, except for PELLAM and
        // SLUICOR, which return 0.
        EXPECT_DOUBLE_EQ(after, c.kind == FCK_PELLAM || c.kind == FCK_SLUICOR ? 0.0 : flow.m_lastPositiveMapRate.load());
    }
    // A boom the controller switched off is a miss too, the rate there notwithstanding.
    Kind(FCK_CORVANE, FCT_VARIABLE_RATE);
    // With AutoBoom set and m_boomOn 0, even a fix inside a zone counts as one miss.
    flow.AutoBoom = true;
    flow.m_boomOn = 0;
    flow.m_mapMissCount = 0;
    flow.ComputeTarget(kInZone);
    EXPECT_EQ(flow.m_mapMissCount.load(), 1u);
}

// The map's shut-off outside its zones, for the dual controller in dual variable rate, switches
// the second channel off: the peer gets the spray-off packet.
TEST_F(FlowTransmitTest, AMapShutOffSwitchesTheSecondarySprayOff)
{
    LoadMap(1);
    // The map decides its shut-off by the program's controller.
    const int kind = g_FlowControl.m_ctrlKind.load();
    const int type = g_FlowControl.CtrlType.load();
    g_FlowControl.m_ctrlKind = FCK_DUAL_RIVULON;
    g_FlowControl.CtrlType = FCT_DUAL_VARIABLE_RATE;
    Kind(FCK_DUAL_RIVULON, FCT_DUAL_VARIABLE_RATE);
    const size_t before = controller.Units().size();
    flow.ComputeTarget(kInZone);
    // Leaving the zone sets the secondary spray-off state to 1 and sends the same three-byte
    // packet SetBoomOn sends when the dual controller switches off.
    EXPECT_EQ(flow.m_secondarySprayOffState.load(), 0) << "inside the zone nothing is shut off";
    flow.ComputeTarget(kOutside);
    EXPECT_EQ(flow.m_secondarySprayOffState.load(), 1);
    EXPECT_EQ(SentSince(before), Texts{std::string("\xAA\x01\xAB", 3)});
    g_FlowControl.m_ctrlKind = kind;
    g_FlowControl.CtrlType = type;
}

// ---- Lead times ----

TEST_F(FlowTransmitTest, LeadTimesMoveAUsableFixAheadLessTheDelayCompensation)
{
    // The 200 ms delay compensation is taken off each lead time before the fix is moved ahead at
    // the fix's 50 m/s.
    gps.SetDelayCompMs(200.0);
    const struct {
        const char* name;
        bool edge;
        bool below;
        double vrate, on, off;
        double metres;  // moved north at 50 m/s
    } cases[] = {
        {"rate lead", false, false, 0.5, 0.0, 0.0, 15.0},
        {"rate lead disabled", false, false, 0.05, 0.0, 0.0, 0.0},
        {"rate lead disabled below", false, false, -0.05, 0.0, 0.0, 0.0},
        {"edge on below the minimum", true, true, 0.0, 1.0, 0.4, 40.0},
        {"edge off above it", true, false, 0.0, 1.0, 0.4, 10.0},
        {"edge on disabled", true, true, 0.0, 0.05, 0.4, 0.0},
        {"edge off disabled", true, false, 0.0, 1.0, 0.04, 0.0},
    };
    // A rate lead of 0.5 s less 0.2 s is 0.3 s, × 50 m/s = 15 m. The edge lead uses the on-time
    // below the minimum, (1.0 − 0.2) × 50 = 40 m, and the off-time above it, (0.4 − 0.2) × 50 = 10
    // m. A lead of 0.05 s or less in size moves nothing, yet the call still returns true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.SetVrateLeadTime(c.vrate);
        flow.SetEdgeLeadTimeOn(c.on);
        flow.SetEdgeLeadTimeOff(c.off);
        flow.m_belowMinimum = c.below;
        SPosGps fix = kInField;
        EXPECT_TRUE(c.edge ? flow.ApplyEdgeLead(fix) : flow.ApplyVrateLead(fix));
        // The tolerance is 1 cm plus 0.5 % of the distance.
        EXPECT_NEAR(kInField.DistanceTo(fix.latitude, fix.longitude), c.metres, 0.01 + c.metres * 0.005);
        EXPECT_GE(fix.latitude, kInField.latitude) << "ahead, to the north";
    }
    // A latitude of 95° is not a usable position. Both leads return false and leave the fix as it
    // was.
    SPosGps unusable = At(95.0, -119.0);
    flow.SetVrateLeadTime(0.5);
    flow.SetEdgeLeadTimeOff(1.0);
    EXPECT_FALSE(flow.ApplyVrateLead(unusable));
    EXPECT_FALSE(flow.ApplyEdgeLead(unusable));
    EXPECT_EQ(unusable.latitude, 95.0);
    EXPECT_EQ(unusable.longitude, -119.0);
    gps.SetDelayCompMs(0.0);
}

// ---- The boom ----

TEST_F(FlowTransmitTest, BoomControlByTypeKindAutoBoomZoneAndMap)
{
    const struct {
        const char* name;
        int type;
        int kind;
        bool map;
        bool autoBoom;
        SPosGps fix;
        bool boom;
    } cases[] = {
        {"poly, no auto boom", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, false, false, kOutside, true},
        {"poly, auto, inside", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, false, true, kInField, true},
        {"poly, auto, outside", FCT_CONSTANT_RATE_POLY, FCK_RIVULON, false, true, kOutside, false},
        {"spray-off only, outside", FCT_SPRAY_OFF_ONLY, FCK_SLUICOR, false, true, kOutside, false},
        {"variable, no map, inside", FCT_VARIABLE_RATE, FCK_RIVULON, false, true, kInField, true},
        {"variable, no map, no auto", FCT_VARIABLE_RATE, FCK_RIVULON, false, false, kInField, false},
        {"variable, no map, other kind", FCT_DUAL_VARIABLE_RATE, FCK_SKIMWELL, false, true, kInField, false},
        {"map, no auto boom", FCT_VARIABLE_RATE, FCK_SKIMWELL, true, false, kOutside, true},
        {"map, in a zone", FCT_VARIABLE_RATE, FCK_SKIMWELL, true, true, kInZone, true},
        {"map, outside", FCT_VARIABLE_RATE, FCK_SKIMWELL, true, true, kOutside, false},
    };
    // Without AutoBoom, poly and map types keep the boom on. With it, a fix inside the field or a
    // zone keeps the boom on and one outside turns it off. Variable rate without a map keeps the
    // boom on only for RIVULON with AutoBoom; without AutoBoom, or for SKIMWELL, it ends off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.map)
            LoadMap(1);
        Kind(c.kind, c.type);
        flow.AutoBoom = c.autoBoom;
        // Each case runs from both starting states, so the result shows what BoomControl sets
        // rather than what it left alone.
        for (const bool from : {false, true}) {
            flow.m_boomOn = from ? 1 : 0;
            // The document's map polygon lookup gives -1 outside every zone, hence index >= 0 as
            // the in-zone flag.
            const int index = doc.FindMapPolygonAt(tagLOC2{c.fix.latitude, c.fix.longitude});
            flow.BoomControl(c.fix, index >= 0, index);
            EXPECT_EQ(flow.m_boomOn.load() != 0, c.boom) << "from " << from;
        }
        doc.GetPrescriptionMap()->Reset();
    }
    // PELLAM switches its boom itself; without zone control nothing is switched.
    Kind(FCK_PELLAM, FCT_CONSTANT_RATE_POLY);
    flow.AutoBoom = true;
    flow.m_boomOn = 1;
    flow.BoomControl(kOutside, false, -1);
    EXPECT_EQ(flow.m_boomOn.load(), 1);
    Kind(FCK_RIVULON, FCT_CONSTANT_RATE);
    flow.m_boomOn = 0;
    flow.BoomControl(kOutside, false, -1);
    EXPECT_EQ(flow.m_boomOn.load(), 0);
}

// A boom the map switches off after a well-followed rate may nudge the next approach.
TEST_F(FlowTransmitTest, ABoomSwitchedOffByTheMapArmsTheNudgeWhenTheRateWasFollowed)
{
    LoadMap(1);
    Kind(FCK_CORVANE, FCT_VARIABLE_RATE);
    flow.AutoBoom = true;
    // Outside a zone the map turns the boom off. With 19 actual against 20 sent the nudge is armed
    // again, with 10 it is not, and m_nudged is cleared either way.
    for (const auto& [actual, armed] : {std::pair{19.0, true}, {10.0, false}}) {
        flow.m_boomOn = 1;
        flow.m_nudgeEnabled = false;
        flow.m_nudged = true;
        flow.m_lastRateSent = 20.0;
        flow.m_actualRate = actual;
        flow.BoomControl(kOutside, false, -1);
        EXPECT_EQ(flow.m_nudgeEnabled.load(), armed) << actual;
        EXPECT_FALSE(flow.m_nudged.load());
    }
}

TEST_F(FlowTransmitTest, SetBoomOnByKindWithAndWithoutZoneControl)
{
    const struct {
        int kind;
        bool zones;
        bool on;
        Texts sent;
        std::optional<bool> rts;  // the spray-off line as set, nullopt unchanged
        int sprayOffWord;
        bool pending;
    } cases[] = {
        {FCK_SKIMWELL, true, false, {"$BC,0\r\n"}, std::nullopt, 0, false},
        {FCK_SKIMWELL, false, true, {"$BC,1\r\n"}, std::nullopt, 0, false},
        {FCK_PELLAM, true, false, {}, std::nullopt, 0, false},
        {FCK_RIVULON, true, false, {}, true, 0, true},
        {FCK_RIVULON, false, false, {}, std::nullopt, 0, true},
        {FCK_SPRAY_OFF, true, true, {}, false, 0, false},
        {FCK_DUAL_RIVULON, true, false, {std::string("\xAA\x01\xAB", 3)}, true, 0, true},
        {FCK_DUAL_RIVULON, true, true, {std::string("\xAA\x00\xAA", 3)}, false, 0, false},
        {FCK_SLUICOR, true, false, {}, std::nullopt, 1, true},
        {FCK_PWX2, false, false, {}, std::nullopt, 0, true},
        {FCK_TRANSLAND, true, true, {}, std::nullopt, 0, false},
        {FCK_CORVANE, true, false, {}, std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CFlowControl::KindName(c.kind) << (c.zones ? " zones " : " ")
                                        << (c.on ? "on" : "off"));
        flow.m_ctrlKind = c.kind;
        flow.m_zoneControl = c.zones;
        flow.m_perFixSetupPending = 0;
        // Each case starts from the opposite boom state, secondary spray-off state and spray-off
        // line, so every change checked comes from this SetBoomOn call.
        flow.m_boomOn = c.on ? 0 : 1;
        flow.m_secondarySprayOffState = c.on ? 1 : 0;
        flow.SetSprayOffSignal(!c.on);
        flow.UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 0; });
        const size_t before = controller.Units().size();
        // SKIMWELL gets $BC,0 or $BC,1, and PELLAM gets nothing. Under zone control RIVULON and
        // the dual kind set the spray-off line, and the dual kind also sends its on or off packet.
        // SLUICOR switching off sets the spray-off word to 1. Switching off RIVULON, the dual
        // kind, SLUICOR or PWX2 asks for the per-fix setup.
        EXPECT_EQ(flow.SetBoomOn(c.on), SCOMM_OK);
        EXPECT_EQ(SentSince(before), c.sent);
        if (c.rts)
            EXPECT_EQ(flow.m_sprayOffLine.load() != 0, *c.rts);
        EXPECT_EQ(flow.GetGateProfile().sprayOffWord, c.sprayOffWord);
        EXPECT_EQ(flow.m_perFixSetupPending.load() != 0, c.pending);
        EXPECT_EQ(flow.m_boomOn.load() != 0, c.on);
    }
    // The pilot's switch reaches the boom only while zones do not switch it.
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.m_boomOn = 0;
    flow.m_zoneControl = true;
    size_t before = controller.Units().size();
    flow.SetBoomOnManual(true);
    EXPECT_EQ(SentSince(before), Texts{});
    EXPECT_EQ(flow.m_boomOn.load(), 0);
    flow.m_zoneControl = false;
    before = controller.Units().size();
    flow.SetBoomOnManual(true);
    EXPECT_EQ(SentSince(before), Texts{"$BC,1\r\n"});
    EXPECT_EQ(flow.m_boomOn.load(), 1);
}

// ---- At the peer ----

TEST_F(FlowTransmitTest, SkimwellGetsTenTimesTheRateAndItsSpeedEvery990Ms)
{
    Kind(FCK_SKIMWELL, FCT_CONSTANT_RATE);
    // A target of 5 gal/acre expressed in L/ha. SKIMWELL gets ten times the gallon rate,
    // "$TRW,50.00000", and 20 m/s as 38.9 knots, sent as "039".
    flow.TargetRate = 5.0 * kLitresPerHaFromGalPerAcre;  // 5 gallons per acre
    flow.m_lastReplyTick = tick.Get();
    size_t before = controller.Units().size();
    flow.TransmitForFix(At(46.2, -119.1, 20.0));  // 38.9 knots
    EXPECT_EQ(SentSince(before), (Texts{"$TRW,50.00000,\r\n", "$GS,039,\r\n"}));
    // Within the second and the speed within 2 knots: nothing; a jump of the speed: at once.
    tick.Advance(100);
    flow.m_lastReplyTick = tick.Get();
    before = controller.Units().size();
    flow.TransmitForFix(At(46.2, -119.1, 20.5));
    flow.TransmitForFix(At(46.2, -119.1, 22.0));
    EXPECT_EQ(SentSince(before), Texts{"$GS,043,\r\n"});
    // After 990 ms the speed again; after 999 ms the target again.
    tick.Advance(990);
    flow.m_lastReplyTick = tick.Get();
    before = controller.Units().size();
    flow.TransmitForFix(At(46.2, -119.1, 22.0));
    EXPECT_EQ(SentSince(before), (Texts{"$TRW,50.00000,\r\n", "$GS,043,\r\n"}));
    // Dry and metric: kilograms per hectare as they are.
    flow.CtrlMode = FCM_DRY;
    flow.PellamUnits = 2;
    flow.TargetRate = 12.5;
    before = controller.Units().size();
    flow.TransmitForFix(At(46.2, -119.1, 22.0));
    EXPECT_EQ(SentSince(before), (Texts{"$TRD,125.00000,\r\n", "$GS,079,\r\n"})) << "km/h";
}

TEST_F(FlowTransmitTest, PellamAlternatesSpeedAndTargetEvery95Ms)
{
    Kind(FCK_PELLAM, FCT_CONSTANT_RATE);
    flow.TargetRate = 5.0 * kLitresPerHaFromGalPerAcre;
    doc.SetSprayState(false);  // PELLAM gets its rate with the switch off too
    const size_t before = controller.Units().size();
    // Each 95 ms slot sends one sentence, alternating speed and the four-digit target "0050". The
    // second call inside a slot adds nothing, so four slots give four sentences.
    for (int i = 0; i < 4; ++i) {
        flow.TransmitForFix(At(46.2, -119.1, 20.0));
        flow.TransmitForFix(At(46.2, -119.1, 20.0));  // the 95 ms have not run out
        tick.Advance(95);
    }
    EXPECT_EQ(SentSince(before), (Texts{"$GS,039,\r\n", "$TRW,0050,\r\n", "$GS,039,\r\n", "$TRW,0050,\r\n"}));
}

TEST_F(FlowTransmitTest, CorvaneGetsTheFlowFromTheUnzeroedRateAndNothingOutOfRange)
{
    // CORVANE gets a flow worked out from the rate, the 20 m swath and the speed. 20 L/ha over 20
    // m at 50 m/s covers 0.1 ha/s, which is 2 L/s, 120 L/min or 31.70 gal/min.
    Kind(FCK_CORVANE, FCT_CONSTANT_RATE);
    const struct {
        double rate;
        bool sprayOn;
        Texts sent;
    } cases[] = {
        {20.0, true, {" $FC,031.70,1*"}},   // 120 litres a minute
        {20.0, false, {" $FC,031.70,0*"}},  // the switch off: the flag, not the flow
        {0.0, true, {}},
        {1000.0, true, {}},  // 1585 gallons a minute
        {9001.0, true, {" $FC,999.99,2*"}},
    };
    // A rate of 0 sends nothing, and neither does 1000 L/ha (1585 gal/min). 9001 is sent as 999.99
    // with flag 2. The desired rate holds the target in every row, and only the text up to '*' is
    // compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        flow.TargetRate = c.rate;
        doc.SetSprayState(c.sprayOn);
        Later();
        const size_t before = controller.Units().size();
        flow.TransmitForFix(kInField);
        flow.TransmitForFix(kInField);  // within 240 ms: nothing more
        Texts sent = SentSince(before);
        for (std::string& s : sent)
            s = s.substr(0, s.find('*') + 1);
        EXPECT_EQ(sent, c.sent);
        EXPECT_DOUBLE_EQ(flow.m_desiredRate.load(), c.rate);
    }
    // A map loaded after the type was set leaves dual variable rate without its flag: no rate
    // is known, and none below zero is commanded or shown.
    doc.SetSprayState(true);
    LoadMap(1);
    flow.CtrlType = FCT_DUAL_VARIABLE_RATE;
    flow.m_variableRate = false;
    Later();
    size_t before = controller.Units().size();
    // With a map loaded but the variable-rate flag clear, no rate is known. The transmit is
    // refused, nothing is sent, and the desired and last sent rates stay 0. With no view it is
    // refused as well.
    EXPECT_EQ(flow.TransmitForFix(kInZone), FCR_REFUSED);
    EXPECT_EQ(SentSince(before), Texts{});
    EXPECT_EQ(flow.m_desiredRate.load(), 0.0);
    EXPECT_EQ(flow.m_lastRateSent.load(), 0.0);
    g_pView = nullptr;
    Later();
    EXPECT_EQ(flow.TransmitForFix(kInField), FCR_REFUSED);
}

TEST_F(FlowTransmitTest, DualControllerGetsTheTargetOnChannelOneAndTheComputedRateOnTwo)
{
    Kind(FCK_DUAL_RIVULON, FCT_DUAL_VARIABLE_RATE);
    doc.SetPolygonBufferEnabled(true);
    const size_t before = controller.Units().size();
    // The first fix sends channel one's R 20.00 and the computed r 3.00, and a second fix within
    // 160 ms sends nothing. After 160 ms the changed dual calibration adds c and e,1. The target
    // flow is the 120 L/min worked out above, and the dual flow is 0 because its rate is below the
    // minimum.
    flow.TransmitForFix(kInField);
    flow.TransmitForFix(kInField);  // within 160 ms
    tick.Advance(160);
    flow.m_dualCalChanged = true;
    flow.TransmitForFix(kInField);
    EXPECT_EQ(SentSince(before), (Texts{ControllerPeer::Sentence("$PDND,S,50.0,R,20.00,r,3.00,O"),
                                        ControllerPeer::Sentence("$PDND,S,50.0,R,20.00,r,3.00,c,1320.860,e,1,O")}));
    EXPECT_DOUBLE_EQ(flow.m_targetFlow.load(), 120.0);
    EXPECT_DOUBLE_EQ(flow.m_dualTargetFlow.load(), 0.0) << "below the minimum outside a buffer";
    doc.SetPolygonBufferEnabled(false);
}

TEST_F(FlowTransmitTest, TranslandGetsCode21WhileSprayingElse20)
{
    Kind(FCK_TRANSLAND, FCT_CONSTANT_RATE);
    size_t before = controller.Units().size();
    // TRANSLAND sends code 21 while the spray switch is on and 20 while it is off; the rates are
    // otherwise the same.
    flow.TransmitForFix(kInField);
    doc.SetSprayState(false);
    Later();
    flow.TransmitForFix(kInField);
    EXPECT_EQ(SentSince(before), (Texts{ControllerPeer::Sentence("$TLAND,1,0,21,20.00,20.00,50.0,20.00"),
                                        ControllerPeer::Sentence("$TLAND,1,0,20,20.00,20.00,50.0,20.00")}));
    // The gate's spray-off word sends the idle rate.
    flow.UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 1; });
    Later();
    before = controller.Units().size();
    flow.TransmitForFix(kInField);
    EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence("$TLAND,1,0,20,0.10,20.00,50.0,0.10")});
}

// The single-channel controller repeats every value it has not confirmed; only an
// acknowledgement that echoes it within 0.01 confirms it.
TEST_F(FlowTransmitTest, AnUnconfirmedSwathRidesInEverySentenceUntilEchoed)
{
    Kind(FCK_RIVULON, FCT_CONSTANT_RATE);
    flow.m_swathChanged = true;
    // The sentence carrying the unconfirmed swath W,20.00 together with E,1.
    const std::string w = "$PDNT,S,50.0,R,20.00,W,20.00,E,1,O";
    const struct {
        const char* name;
        std::string ack;
        std::string next;
    } steps[] = {
        {"far off", ControllerPeer::Acknowledgement("W,20.02,O"), w},
        {"garbled", Garbled(ControllerPeer::Acknowledgement("W,20.00,O")), w},
        {"echoed", ControllerPeer::Acknowledgement("W,20.005,O"), "$PDNT,S,50.0,R,20.00,O"},
    };
    size_t before = controller.Units().size();
    flow.TransmitForFix(kInField);
    EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence(w)});
    // 20.02 is 0.02 off, and 20.00 under a broken checksum is refused, so W rides on. 20.005 is
    // within 0.01, and the next sentence drops W and E.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        flow.ParseRivulonLine(s.ack);
        // Each fix comes 180 ms after the last so that it sends.
        tick.Advance(180);
        before = controller.Units().size();
        flow.TransmitForFix(kInField);
        EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence(s.next)});
    }
    // With the right half of the boom off the width sent is the left half's; the controller's
    // echo of it confirms it (the swathing width, 20 m, is not what was sent).
    flow.SetCurrentBoomMode(1);
    const std::string half = "$PDNT,S,50.0,R,20.00,W,10.00,E,1,O";
    const struct {
        const char* name;
        std::string ack;
        std::string next;
    } halfSteps[] = {
        {"the swathing width", ControllerPeer::Acknowledgement("W,20.00,O"), half},
        {"the half echoed", ControllerPeer::Acknowledgement("W,10.00,O"), "$PDNT,S,50.0,R,20.00,O"},
    };
    tick.Advance(180);
    before = controller.Units().size();
    flow.TransmitForFix(kInField);
    EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence(half)});
    for (const auto& s : halfSteps) {
        SCOPED_TRACE(s.name);
        flow.ParseRivulonLine(s.ack);
        tick.Advance(180);
        before = controller.Units().size();
        flow.TransmitForFix(kInField);
        EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence(s.next)});
    }
    flow.SetCurrentBoomMode(0);
    flow.m_swathChanged = false;
    // ",E,1" goes only with W, C or D, and not with resend-all; the valve request goes once.
    const struct {
        const char* name;
        bool resendAll, tad, valve;
        std::string sent;
    } flags[] = {
        {"resend all", true, false, false, "$PDNT,S,50.0,R,20.00,W,20.00,C,33.022,O"},
        {"TAD", false, true, false, "$PDNT,S,50.0,R,20.00,D,40,E,1,O"},
        {"valve request", false, false, true, "$PDNT,S,50.0,R,20.00,Z,1,O"},
    };
    flow.MeterCal = 125.0;
    flow.TAD = 40;
    // Resend-all sends W and C without E, a changed TAD sends D,40 with E,1, and a valve request
    // adds Z,1. Resend-all and the valve request are cleared after one sentence.
    for (const auto& f : flags) {
        SCOPED_TRACE(f.name);
        flow.m_resendAll = f.resendAll;
        flow.m_tadChanged = f.tad;
        flow.m_valvePositionRequest = f.valve;
        tick.Advance(180);
        before = controller.Units().size();
        flow.TransmitForFix(kInField);
        EXPECT_EQ(SentSince(before), Texts{ControllerPeer::Sentence(f.sent)});
        EXPECT_FALSE(flow.m_resendAll.load());
        EXPECT_FALSE(flow.m_valvePositionRequest.load());
    }
}

TEST_F(FlowTransmitTest, TheSentSentenceReachesTheDiagnosticsPageFromTheUserInterfaceThread)
{
    ASSERT_TRUE(plat::testing::StartUi());
    RecordingWindow main;
    ASSERT_TRUE(main.MakePopup(0, 0, 100, 100));
    AfxSetMainWnd(&main);
    auto* page = new DiagnosticsStandIn;
    g_Menus.m_pPage = page;
    g_Menus.m_nScreen = 45;
    flow.m_diagnosticsDisplay = 1;
    Kind(FCK_RIVULON, FCT_CONSTANT_RATE);
    // The send runs on its own thread. After join the field is still empty; only the UI loop
    // driven by RunUntil fills it, so the text is passed to the UI thread rather than set from the
    // sender.
    std::thread cycle([&] { flow.TransmitForFix(kInField); });
    cycle.join();
    EXPECT_EQ(page->GetDlgItemText(CFlowControl::kSentSentenceField), "") << "not from the timer's thread";
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] { return page->GetDlgItemText(CFlowControl::kSentSentenceField) == "$PDNT,S,50.0,R,20.00,O"; }));
    // The page hooks are cleared before the windows are destroyed.
    flow.m_diagnosticsDisplay = 0;
    g_Menus.m_pPage = nullptr;
    g_Menus.m_nScreen = MENU_NONE;
    page->DestroyWindow();
    AfxSetMainWnd(nullptr);
    main.DestroyWindow();
}

// ---- The gate controllers ----

TEST_F(FlowTransmitTest, SluicorSendsItsProfileUntilConfiguredAndCancelsOnceAtFirst)
{
    Kind(FCK_SLUICOR, FCT_CONSTANT_RATE);
    flow.UpdateGateProfile([](GateProfile& p) {
        p.blendProfile = true;
        p.profileTargetRate = 30.0f;
        p.gateLevel = 12;
    });
    // Until the gate reports configured, each fix sends profile records 10 and 11, and the first
    // fix also sends the one-time cancel 20. Applying the profile sets TargetRate to its 30.
    size_t before = controller.Units().size();
    flow.TransmitForFix(kInField);
    EXPECT_EQ(RecordIds(UnitsSince(flow, controller, before)), (std::vector<int>{10, 11, 20}));
    EXPECT_TRUE(flow.IsGateProfileApplied());
    EXPECT_DOUBLE_EQ(flow.TargetRate.load(), 30.0);
    tick.Advance(180);
    before = controller.Units().size();
    flow.TransmitForFix(kInField);
    // Of two fixes within 180 ms, the first sends 10 and 11 and the second only 10.
    flow.TransmitForFix(kInField);  // within 180 ms: the profile only
    EXPECT_EQ(RecordIds(UnitsSince(flow, controller, before)), (std::vector<int>{10, 11, 10}));
    GateStatus configured;
    configured.flags = GateStatus::kConfigured;
    // Once configured, only fix record 11 goes: speed 50, target 0 without a map, the profile's
    // level 12 and spray-off 0. The desired rate is still the profile's 30.
    flow.SetGateStatus(configured);
    tick.Advance(180);
    before = controller.Units().size();
    flow.TransmitForFix(kInField);
    const auto units = UnitsSince(flow, controller, before);
    ASSERT_EQ(RecordIds(units), std::vector<int>{11});
    const FixRecord r = Decode(units[0].text);
    EXPECT_FLOAT_EQ(r.speed, 50.0f);
    EXPECT_FLOAT_EQ(r.target, 0.0f) << "without a map the gate works by level";
    EXPECT_EQ(r.level, 12);
    EXPECT_EQ(r.sprayOff, 0);
    EXPECT_DOUBLE_EQ(flow.m_desiredRate.load(), 30.0);
}

TEST_F(FlowTransmitTest, GateSprayOffWordFromTheMapAndTheLevelPwx2Sends)
{
    LoadMap(1);
    // The first cancel is marked done and the gate configured, so each fix sends exactly one
    // record.
    flow.m_gateFirstCancel = false;
    flow.SetGateStatus(GateStatus{.flags = GateStatus::kConfigured});
    const struct {
        const char* name;
        int kind;
        double target;
        int level;
        FixRecord expected;
    } cases[] = {
        {"tiny target, no default", FCK_SLUICOR, 0.00005, 9, {11, 50.0f, 0.0f, 9, 2}},
        {"at the minimum", FCK_SLUICOR, 0.0001, 9, {11, 50.0f, 0.0f, 9, 1}},
        {"a rate", FCK_SLUICOR, 20.0, 9, {11, 50.0f, 20.0f, 9, 0}},
        {"PWX2 off: level 0", FCK_PWX2, 0.00005, 9, {1, 50.0f, 0.0f, 0, 2}},
        {"PWX2 on", FCK_PWX2, 20.0, 9, {1, 50.0f, 20.0f, 9, 0}},
    };
    // A target of 0.00005 gives spray-off word 2 with target 0; 0.0001 gives 1; a rate of 20 gives
    // 0 and is sent as it is. PWX2 sends record 1, with level 0 while spraying is off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kind(c.kind, FCT_CONSTANT_RATE);
        flow.TargetRate = c.target;
        flow.UpdateGateProfile([&](GateProfile& p) { p.gateLevel = static_cast<int16_t>(c.level); });
        Later();
        const size_t before = controller.Units().size();
        flow.TransmitForFix(kInField);
        const auto units = UnitsSince(flow, controller, before);
        ASSERT_EQ(units.size(), 1u);
        const FixRecord r = Decode(units[0].text);
        EXPECT_EQ(r.id, c.expected.id);
        EXPECT_FLOAT_EQ(r.target, c.expected.target);
        EXPECT_EQ(r.level, c.expected.level);
        EXPECT_EQ(r.sprayOff, c.expected.sprayOff);
    }
}

// ---- Valve test and a vanished peer ----

TEST_F(FlowTransmitTest, ValveTestCommandsAndTheSpeedLimit)
{
    flow.m_ctrlKind = FCK_RIVULON;
    gps.Give(At(46.2, -119.1, 6.0));
    size_t before = controller.Units().size();
    // At 6 m/s the valve test is refused; with the fix invalid the speed is ignored. The first
    // accepted command leaves automatic mode, command 5 is refused, and command 8 sends "half" and
    // "half2" and returns to automatic mode.
    EXPECT_EQ(flow.ValveTestCommand(0, 500), FCR_REFUSED);
    gps.SetFixValid(false);  // on the ground without a fix the speed says nothing
    EXPECT_EQ(flow.ValveTestCommand(0, 500), SCOMM_OK);
    EXPECT_FALSE(flow.m_automaticMode.load());
    gps.Give(At(46.2, -119.1, 4.0));
    EXPECT_EQ(flow.ValveTestCommand(1, 250), SCOMM_OK);
    EXPECT_EQ(flow.ValveTestCommand(2, 10), SCOMM_OK);
    EXPECT_EQ(flow.ValveTestCommand(3, 20), SCOMM_OK);
    EXPECT_EQ(flow.ValveTestCommand(5, 20), FCR_REFUSED);
    EXPECT_EQ(flow.ValveTestCommand(8, 0), SCOMM_OK);
    EXPECT_TRUE(flow.m_automaticMode.load());
    EXPECT_EQ(SentSince(before),
              (Texts{"open 500\n", "close 250\n", "open2 10\n", "close2 20\n", "half\n", "half2\n"}));
    // The second-generation controllers get their valve message instead, under the same speed
    // limit.
    const int family = theApp.m_flowCtrlFamily.load();
    // With family 0 the command goes as an $rv2 valve frame, and 6 m/s is refused there too. The
    // family is restored afterwards.
    theApp.m_flowCtrlFamily = 0;
    before = controller.Units().size();
    EXPECT_EQ(flow.ValveTestCommand(0, 500), FCR_OK);
    gps.Give(At(46.2, -119.1, 6.0));
    EXPECT_EQ(flow.ValveTestCommand(0, 500), FCR_REFUSED);
    ASSERT_TRUE(controller.WaitForUnits(before + 1, std::chrono::seconds(5)));
    EXPECT_EQ(controller.Texts().at(before).rfind("$rv2,", 0), 0u) << "a valve frame, no sentence";
    theApp.m_flowCtrlFamily = family;
    gps.SetFixValid(false);
}

TEST_F(FlowTransmitTest, APeerThatVanishesBetweenTwoFixesGivesThePortsError)
{
    const int kinds[] = {FCK_CORVANE, FCK_SKIMWELL, FCK_RIVULON, FCK_DUAL_RIVULON, FCK_TRANSLAND, FCK_SLUICOR,
                         FCK_PWX2};
    for (const int kind : kinds) {
        SCOPED_TRACE(CFlowControl::KindName(kind));
        Kind(kind, FCT_CONSTANT_RATE);
        Later();
        EXPECT_EQ(flow.TransmitForFix(kInField), SCOMM_OK);
    }
    // After the peer hangs up, every kind's transmit returns an error other than SCOMM_OK and
    // FCR_REFUSED within 5 s.
    controller.HangUp();
    for (const int kind : kinds) {
        SCOPED_TRACE(CFlowControl::KindName(kind));
        Kind(kind, FCT_CONSTANT_RATE);
        Later();
        const auto start = std::chrono::steady_clock::now();
        const int result = flow.TransmitForFix(kInField);
        EXPECT_NE(result, SCOMM_OK);
        EXPECT_NE(result, FCR_REFUSED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "nothing hangs";
    }
}

}  // namespace
