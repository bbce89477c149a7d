// The flow controller's settings on a profile in a temp drive C:: what the sections read as,
// values out of range, the response curve with its damaged and missing forms, what is written
// back, and what a read sends to a controller that takes its settings as sentences.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/LargeProfile.h"
#include "tests/support/TempDrive.h"

// Points print as (x, y) in failure messages.
void PrintTo(const ResponseCurvePoint& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

using namespace std::chrono_literals;

// CurveOf replaces the whole profile with one [FlowCtrlResponseCurve] section of the given lines
// and reads it with mode 0. Each call therefore sees only those lines.
class FlowSettingsTest : public FlowProfileFixture {
protected:
    // The curve read from a [FlowCtrlResponseCurve] section of the given lines.
    std::vector<ResponseCurvePoint> CurveOf(const std::string& lines)
    {
        WriteProfile("[FlowCtrlResponseCurve]\r\n" + lines);
        flow.LoadSaveSettings(0);
        return flow.GetResponseCurve();
    }
};

using Curve = std::vector<ResponseCurvePoint>;

// A profile holding only an unrelated section reads as the defaults, including the 15-point curve.
// Several defaults differ from the constructor's: MeterCal 125 against 100, DualMeterCal 3015
// against 5000, ZPolyNudgeMS 400 against 1000. That shows the read itself set them.
TEST_F(FlowSettingsTest, AProfileWithoutTheSectionsGivesTheDefaults)
{
    WriteProfile("[Application]\r\nDiff=1\r\n");
    flow.LoadSaveSettings(0);
    EXPECT_EQ(flow.CtrlType, FCT_OFF);
    EXPECT_EQ(flow.CtrlMode, FCM_LIQUID);
    EXPECT_EQ(flow.TargetRate, 46.7697816);
    EXPECT_EQ(flow.VrateLeadTime, 0.5);
    EXPECT_EQ(flow.EdgeLeadTimeOn, 0.1);
    EXPECT_EQ(flow.EdgeLeadTimeOff, 0.1);
    EXPECT_EQ(flow.MeterCal, 125.0);
    EXPECT_EQ(flow.DualMeterCal, 3015.0);
    EXPECT_EQ(flow.ValveCal, 13);
    EXPECT_EQ(flow.PellamUnits, 0);
    EXPECT_EQ(flow.ZPolyNudgeMS, 400);
    EXPECT_EQ(flow.ValveMaxFlowLHa, 56.12374);
    EXPECT_EQ(flow.DualTargetRate, 1.8925);
    const SkimwellParams k = flow.GetSkimwellParams();
    EXPECT_EQ(k.Min, 15);
    EXPECT_EQ(k.Max, 100);
    EXPECT_EQ(k.PG, 2.0f);
    EXPECT_EQ(k.IG, 0.0f);
    EXPECT_EQ(k.DG, 5.0f);
    EXPECT_EQ(k.DB, 3);
    EXPECT_EQ(k.DLY, 500);
    EXPECT_EQ(k.CT, 0);
    EXPECT_EQ(flow.TAD, 40);
    EXPECT_EQ(flow.OPEN, 200);
    EXPECT_EQ(flow.CLOSE, 200);
    EXPECT_EQ(flow.TAD2, 40);
    EXPECT_EQ(flow.OPEN2, 100);
    EXPECT_EQ(flow.CLOSE2, 100);
    EXPECT_FALSE(flow.SprayOFF);
    EXPECT_EQ(flow.m_dualDetectionState, 0);
    EXPECT_FALSE(flow.RevPri);
    EXPECT_FALSE(flow.RevSec);
    EXPECT_EQ(flow.Hopper, 0.0f);
    EXPECT_EQ(flow.HopperDual, 0.0f);
    EXPECT_EQ(flow.GetResponseCurve(), CFlowControl::DefaultResponseCurve());
    EXPECT_EQ(flow.GetResponseCurve().size(), 15u);
}

// CtrlType and PellamUnits are stored as names; "Liters" reads as 2. Reading the type sets its
// flags and the pending setup, as SetCtrlType does. PG 10.5 and DB 0 fall back to their defaults,
// TAD2 181 and OPEN 4 to 40 and 200. MAX below MIN is raised to MIN rather than reset. CTRLMode in
// [Rivulon] becomes the dual detection state.
TEST_F(FlowSettingsTest, AStoredFileIsReadWithItsFixUpsApplied)
{
    WriteProfile("[FlowCtrl]\r\nCtrlType=Variable Rate\r\nCtrlMode=Dry\r\nTargetRate=20.5\r\n"
                 "VrateLeadTime=0.04\r\nEdgeLeadTimeOn=-0.3\r\nMeterCal=250.5\r\nValveCal=40\r\n"
                 "PellamUnits=Liters\r\nBoomMode=Left\r\nCurrentBoomMode=Right\r\nAutoBoom=Y\r\n"
                 "ZPolyNudgeMS=250\r\n"
                 "[Skimwell]\r\nMIN=60\r\nMAX=30\r\nPG=10.5\r\nDB=0\r\n"
                 "[Rivulon]\r\nTAD=20\r\nTAD2=181\r\nOPEN=4\r\nSprayOFF=1\r\nCTRLMode=1\r\nRevPri=1\r\n"
                 "Hopper=1200.5\r\n");
    flow.LoadSaveSettings(0);
    EXPECT_EQ(flow.CtrlType, FCT_VARIABLE_RATE);
    EXPECT_TRUE(flow.m_variableRate);
    EXPECT_TRUE(flow.m_zoneControl);
    EXPECT_EQ(flow.m_perFixSetupPending, 1);
    EXPECT_EQ(flow.CtrlMode, FCM_DRY);
    EXPECT_EQ(flow.TargetRate, 20.5);
    EXPECT_EQ(flow.VrateLeadTime, 0.04);
    EXPECT_FALSE(flow.m_vrateLeadEnabled) << "0.04 s is not above 0.05 s";
    EXPECT_TRUE(flow.m_edgeLeadOnEnabled) << "a lead either way counts";
    EXPECT_EQ(flow.MeterCal, 250.5);
    EXPECT_EQ(flow.ValveCal, 40);
    EXPECT_EQ(flow.PellamUnits, 2);
    EXPECT_EQ(flow.ZPolyNudgeMS, 250);
    // Whatever the file holds, the boom starts whole and not following the controller.
    EXPECT_EQ(flow.BoomMode, 0);
    EXPECT_EQ(flow.CurrentBoomMode, 0);
    EXPECT_FALSE(flow.AutoBoom);
    const SkimwellParams k = flow.GetSkimwellParams();
    EXPECT_EQ(k.Min, 60);
    EXPECT_EQ(k.Max, 60) << "MAX below MIN is raised to MIN";
    EXPECT_EQ(k.PG, 2.0f) << "out of range: the default";
    EXPECT_EQ(k.DB, 3);
    EXPECT_EQ(flow.TAD, 20) << "the file admits 20";
    EXPECT_EQ(flow.TAD2, 40);
    EXPECT_EQ(flow.OPEN, 200);
    EXPECT_TRUE(flow.SprayOFF);
    EXPECT_EQ(flow.m_dualDetectionState, 1);
    EXPECT_TRUE(flow.RevPri);
    EXPECT_EQ(flow.Hopper, 1200.5f);
}

// Every stored form tried reads as off, so the true set before the read is always cleared.
TEST_F(FlowSettingsTest, AutoBoomStoredAsYesOrOneReadsOff)
{
    for (const char* stored : {"Y", "1", "ON"}) {
        SCOPED_TRACE(stored);
        WriteProfile(std::string("[FlowCtrl]\r\nAutoBoom=") + stored + "\r\n");
        flow.AutoBoom = true;
        flow.LoadSaveSettings(0);
        EXPECT_FALSE(flow.AutoBoom);
    }
}

// Mode 2 loads the defaults over a file full of other values and writes nothing, so the stored
// TargetRate stays "3".
TEST_F(FlowSettingsTest, ModeTwoGivesTheDefaultsWhateverTheFileHolds)
{
    WriteProfile("[FlowCtrl]\r\nCtrlType=Constant Rate\r\nTargetRate=3\r\nMeterCal=700\r\n"
                 "[Skimwell]\r\nMIN=40\r\n[Rivulon]\r\nTAD=90\r\nRevPri=1\r\n");
    flow.LoadSaveSettings(2);
    EXPECT_EQ(flow.CtrlType, FCT_OFF);
    EXPECT_EQ(flow.TargetRate, 46.7697816);
    EXPECT_EQ(flow.MeterCal, 125.0);
    EXPECT_EQ(flow.GetSkimwellParams().Min, 15);
    EXPECT_EQ(flow.TAD, 40);
    EXPECT_FALSE(flow.RevPri);
    EXPECT_EQ(Stored("FlowCtrl", "TargetRate"), "3") << "the defaults are not written";
}

// A three-point curve is read first, so the curve written is not the default one. Every field then
// gets a non-default value, mode 1 writes them, and a second controller reads them back. Curve
// points are stored as x with two decimals and y with three.
TEST_F(FlowSettingsTest, WritingAndReadingBackGivesTheSameSettings)
{
    WriteProfile("[FlowCtrlResponseCurve]\r\nNumFcrcEnts=3\r\nFcrc00L=0.00,0.150\r\nFcrc01L=0.50,0.400\r\n"
                 "Fcrc02L=1000.00,1.000\r\n");
    flow.LoadSaveSettings(0);
    const Curve own = flow.GetResponseCurve();
    ASSERT_EQ(own.size(), 3u);
    flow.CtrlType = FCT_CONSTANT_RATE_POLY;
    flow.CtrlMode = FCM_DRY;
    flow.TargetRate = 33.125;
    flow.VrateLeadTime = 0.75;
    flow.MeterCal = 321.5;
    flow.DualMeterCal = 2000.5;
    flow.ValveCal = 99;
    flow.PellamUnits = 2;
    flow.ValveMaxFlowLHa = 60.5;
    flow.DualTargetRate = 4.25;
    flow.SetSkimwellParams({20, 90, 1.5f, 0.5f, 7.5f, 4, 650, 1});
    flow.TAD = 55;
    flow.TAD2 = 65;
    flow.OPEN2 = 300;
    flow.m_dualDetectionState = 1;
    flow.RevSec = true;
    flow.HopperDual = 800.5f;
    flow.LoadSaveSettings(1);

    CFlowControl back;
    back.LoadSaveSettings(0);
    EXPECT_EQ(back.CtrlType, FCT_CONSTANT_RATE_POLY);
    EXPECT_EQ(back.CtrlMode, FCM_DRY);
    EXPECT_EQ(back.TargetRate, 33.125);
    EXPECT_EQ(back.VrateLeadTime, 0.75);
    EXPECT_EQ(back.MeterCal, 321.5);
    EXPECT_EQ(back.DualMeterCal, 2000.5);
    EXPECT_EQ(back.ValveCal, 99);
    EXPECT_EQ(back.PellamUnits, 2);
    EXPECT_EQ(back.ValveMaxFlowLHa, 60.5);
    EXPECT_EQ(back.DualTargetRate, 4.25);
    EXPECT_EQ(back.TAD, 55);
    EXPECT_EQ(back.TAD2, 65);
    EXPECT_EQ(back.OPEN2, 300);
    EXPECT_EQ(back.m_dualDetectionState, 1);
    EXPECT_TRUE(back.RevSec);
    EXPECT_EQ(back.HopperDual, 800.5f);
    EXPECT_EQ(back.GetResponseCurve(), own);
    const SkimwellParams k = back.GetSkimwellParams();
    EXPECT_EQ(k.Min, 20);
    EXPECT_EQ(k.Max, 90);
    EXPECT_EQ(k.PG, 1.5f);
    EXPECT_EQ(k.IG, 0.5f);
    EXPECT_EQ(k.DG, 7.5f);
    EXPECT_EQ(k.DB, 4);
    EXPECT_EQ(k.DLY, 650);
    EXPECT_EQ(k.CT, 1);
    EXPECT_EQ(Stored("FlowCtrl", "CtrlType"), "Constant Rate Poly");
    EXPECT_EQ(Stored("FlowCtrl", "MeterCal"), "321.5");
    EXPECT_EQ(Stored("FlowCtrlResponseCurve", "NumFcrcEnts"), "3");
    EXPECT_EQ(Stored("FlowCtrlResponseCurve", "Fcrc01L"), "0.50,0.400");
}

// With a valid settings file of 5 MB (the program's sections, then a long field list), the
// lines of a controller whose kind is not known yet, each of which saves the controller's
// settings, cost no work of the whole file: nothing read, parsed or written while nothing
// changed; a change is one rewrite for all the controller's sections.
TEST_F(FlowSettingsTest, AControllerOfUnknownKindDoesNoWholeFileWorkOnALargeProfile)
{
    // A small profile is read and written so the controller's own sections exist. Then about 5 MB
    // of field lines are appended after them and read once.
    WriteProfile("[Application]\r\nDiff=1\r\n");
    flow.LoadSaveSettings(0);
    flow.LoadSaveSettings(1);
    WriteProfile(TempDrive::Read(ProfilePath()) + LargeProfileLines(5 << 20));
    flow.LoadSaveSettings(0);
    // State as after the link is up: high baud, kind still unknown, past the first line and with
    // the version acknowledged, so each received line goes through kind detection.
    flow.m_currentBaud = CFlowControl::kHighBaud;
    flow.m_ctrlKind = FCK_UNKNOWN;
    flow.m_firstLine = false;
    flow.m_versionAcknowledged = true;

    // Profile-layer counters, taken before the lines so only their differences matter.
    const uint64_t reads = plat::ProfileReads(), parses = plat::ProfileParses(), rewrites = plat::ProfileRewrites();
    const std::string line = "$XQ,12.5,40.0,377*00\r\n";  // a line no kind's parser takes
    // Fifty lines that no parser takes leave the kind unknown. With nothing changed, none of them
    // may read, parse or rewrite the file.
    for (int i = 0; i < 50; ++i) {
        int result = 0;
        flow.ReceiveBlock(reinterpret_cast<const uint8_t*>(line.data()), line.size(), result);
    }
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_EQ(plat::ProfileReads() - reads, 0u);
    EXPECT_EQ(plat::ProfileParses() - parses, 0u);
    EXPECT_EQ(plat::ProfileRewrites() - rewrites, 0u);

    // A real change then costs exactly one rewrite covering both [FlowCtrl] and [Rivulon], still
    // with no read. The appended field section survives it.
    flow.CtrlType = FCT_VARIABLE_RATE;
    flow.TAD = 60;
    flow.LoadSaveSettings(1);
    EXPECT_EQ(plat::ProfileRewrites() - rewrites, 1u);
    EXPECT_EQ(plat::ProfileReads() - reads, 0u);
    EXPECT_EQ(Stored("FlowCtrl", "CtrlType"), "Variable Rate");
    EXPECT_EQ(Stored("Rivulon", "TAD"), "60");
    EXPECT_EQ(Stored("Field 1000", "Point0"), "45.1234567 -117.1234567 812.500");
}

TEST_F(FlowSettingsTest, TheDefaultCurveWrittenReadsBackWhole)
{
    // The written default curve begins "0.00,0.100", a point at x = 0. Reading it back whole shows
    // that x = 0 is accepted, although negative x is not.
    WriteProfile("");
    flow.LoadSaveSettings(0);
    flow.LoadSaveSettings(1);
    EXPECT_EQ(Stored("FlowCtrlResponseCurve", "Fcrc00L"), "0.00,0.100");
    CFlowControl back;
    back.LoadSaveSettings(0);
    EXPECT_EQ(back.GetResponseCurve(), CFlowControl::DefaultResponseCurve()) << "its first point lies at x = 0";
}

TEST_F(FlowSettingsTest, StoredCurvePointsAreTakenOnlyWithinTheirBounds)
{
    const struct {
        const char* name;
        std::string lines;
        Curve curve;
    } cases[] = {
        {"no count: the default curve", "Fcrc00L=0.5,0.5\r\n", CFlowControl::DefaultResponseCurve()},
        {"a negative count: the default curve", "NumFcrcEnts=-4\r\nFcrc00L=0.5,0.5\r\n",
         CFlowControl::DefaultResponseCurve()},
        {"a count of 0: no curve", "NumFcrcEnts=0\r\nFcrc00L=0.5,0.5\r\n", {}},
        {"y = 0 and x = 1001 are left out",
         "NumFcrcEnts=4\r\nFcrc00L=0.1,0.2\r\nFcrc01L=0.2,0\r\nFcrc02L=1001,0.5\r\nFcrc03L=1000.99,1\r\n",
         {{0.1, 0.2}, {1000.99, 1.0}}},
        {"y above 1, a negative x and text are left out",
         "NumFcrcEnts=4\r\nFcrc00L=0.1,1.01\r\nFcrc01L=-0.1,0.5\r\nFcrc02L=abc\r\nFcrc03L=0.3 0.4\r\n", {}},
        {"only the points below the count", "NumFcrcEnts=1\r\nFcrc00L=0.1,0.2\r\nFcrc01L=0.3,0.4\r\n",
         {{0.1, 0.2}}},
        {"points missing from the middle are skipped",
         "NumFcrcEnts=5\r\nFcrc00L=0.1,0.2\r\nFcrc03L=0.3,0.4\r\n", {{0.1, 0.2}, {0.3, 0.4}}},
        {"keys in any case and order, read by index",
         "NumFcrcEnts=3\r\nfcrc02l=0.5,0.6\r\nFCRC00L=0.1,0.2\r\nFcrc1L=0.3,0.4\r\n", {{0.1, 0.2}, {0.5, 0.6}}},
    };
    // A missing or negative count gives the default curve, and a count of 0 an empty one. A point
    // needs y above 0 and at most 1, x from 0 to below 1001, and the form "x,y". Only indices
    // below the count are looked up and absent ones are skipped. Keys match in any letter case but
    // need the two-digit index, so "Fcrc1L" is not index 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurveOf(c.lines), c.curve);
    }
}

TEST_F(FlowSettingsTest, ADamagedCountReadsOnlyThePointsTheSectionHolds)
{
    // A count of 2147483647 still yields just the three points present, in index order.
    const Curve curve = CurveOf("NumFcrcEnts=2147483647\r\nFcrc00L=0.1,0.2\r\nFcrc01L=0.4,0.5\r\nFcrc02L=1000,1\r\n");
    EXPECT_EQ(curve, (Curve{{0.1, 0.2}, {0.4, 0.5}, {1000.0, 1.0}}));
}

TEST_F(FlowSettingsTest, OtherModesRunOnlyTheCurveAndTheBoom)
{
    WriteProfile("[FlowCtrl]\r\nTargetRate=3\r\n[FlowCtrlResponseCurve]\r\nNumFcrcEnts=1\r\nFcrc00L=0.2,0.3\r\n"
                 "[SprayBoom]\r\nNumSegs=3\r\n");
    // Mode 7 takes the curve and the boom's segment count from the file but leaves TargetRate at
    // its default instead of 3.
    flow.LoadSaveSettings(7);
    EXPECT_EQ(flow.TargetRate, 46.7697816);
    EXPECT_EQ(flow.GetResponseCurve(), (Curve{{0.2, 0.3}}));
    EXPECT_EQ(flow.GetBoomSnapshot().GetSegmentCount(), 3);
}

// A controller that takes its settings as sentences (SKIMWELL) on COM1, with a document.
class FlowSettingsSentTest : public FlowSettingsTest {
protected:
    // Peer at the far end of COM1 that records each sentence or record it receives with its baud.
    peers::ControllerPeer controller;
    CVelmoraDoc doc;

    // The document and a 19.812 m swath are in place before the port opens at 9600.
    void SetUp() override
    {
        FlowSettingsTest::SetUp();
        g_pDoc = &doc;
        g_Swathing.SetSwathWidth(19.812);
        ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    }
    void TearDown() override { g_pDoc = nullptr; }
};

// With an empty profile and kind SKIMWELL, a read sends eleven sentences in this order: units (1
// when not metric), pulses from MeterCal 125, then the swath in feet (19.812 / 0.3048 = 65.000).
// The seven loop parameters follow at their defaults; only the last has no trailing comma.
TEST_F(FlowSettingsSentTest, AReadSendsUnitsPulsesSwathAndLoopParametersToSkimwell)
{
    WriteProfile("");
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.LoadSaveSettings(0);
    const std::vector<std::string> expected = {
        "$TS,1,\r\n",   "$PPV,125,\r\n", "$SW,65.000,\r\n", "$MIN,15,\r\n", "$MAX,100,\r\n", "$PG,2.0,\r\n",
        "$IG,0.0,\r\n", "$DG,5.0,\r\n",  "$DB,3,\r\n",      "$DLY,500,\r\n", "$CT,0\r\n",
    };
    ASSERT_TRUE(controller.WaitForUnits(expected.size(), 5s));
    EXPECT_EQ(controller.Texts(), expected);
    for (const peers::ControllerUnit& u : controller.Units()) {
        EXPECT_EQ(u.kind, peers::ControllerUnitKind::Sentence);
        EXPECT_EQ(u.baud, 9600u);
    }
}

// With metric units the first sentence sends 2. MeterCal 310.7 goes as the whole number 310, and
// the swath goes in metres.
TEST_F(FlowSettingsSentTest, AReadWithMetricUnitsSendsMetresAndMetricUnits)
{
    WriteProfile("[FlowCtrl]\r\nPellamUnits=Liters\r\nMeterCal=310.7\r\n");
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.LoadSaveSettings(0);
    ASSERT_TRUE(controller.WaitForUnits(3, 5s));
    const std::vector<std::string> texts = controller.Texts();
    EXPECT_EQ(texts[0], "$TS,2,\r\n");
    EXPECT_EQ(texts[1], "$PPV,310,\r\n");
    EXPECT_EQ(texts[2], "$SW,19.812,\r\n");
}

// The read runs while the kind is unknown and the write while it is SKIMWELL. The $VER marker is
// sent last, so its arriving alone shows that neither call sent anything.
TEST_F(FlowSettingsSentTest, NothingIsSentWhileTheKindIsNotKnownOrOnWriting)
{
    WriteProfile("");
    flow.LoadSaveSettings(0);
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.LoadSaveSettings(1);
    // A marker shows that everything before it has arrived.
    ASSERT_EQ(flow.SendSentence("$VER", CFlowControl::kSentencePlain), SCOMM_OK);
    ASSERT_TRUE(controller.WaitForUnits(1, 5s));
    EXPECT_EQ(controller.Texts(), std::vector<std::string>{"$VER\r\n"});
}

}  // namespace
