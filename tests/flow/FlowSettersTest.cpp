// The flow controller's state as the pages see it: its start values, the setters and their
// bounds, the unit conversions of the pages and the data fields, and the response curve.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "tests/flow/FlowProfileFixture.h"
#include "tests/support/EnglishTexts.h"

namespace {

// Fixture for the setter tests. It adds the English message texts to the profile fixture, so
// labels such as "L/Ha" can be compared as plain strings.
class FlowSettersTest : public FlowProfileFixture {
protected:
    void SetUp() override
    {
        FlowProfileFixture::SetUp();
        UseEnglishTexts();
    }
    // g_pDoc and the unit settings are program-wide, and several tests point g_pDoc at a local
    // document or change the units. Resetting them here keeps one test's document from dangling
    // into the next and leaves the units at US for the others.
    void TearDown() override
    {
        g_pDoc = nullptr;
        g_Units.Volume = UNITS_US;
        g_Units.Area = UNITS_US;
    }
};

TEST_F(FlowSettersTest, ANewControllerStartsUnknownInAutomaticModeWithItsStartValues)
{
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_EQ(flow.CtrlType, FCT_OFF);
    EXPECT_EQ(flow.CtrlMode, FCM_LIQUID);
    EXPECT_TRUE(flow.m_automaticMode);
    EXPECT_EQ(flow.MeterCal, 100.0) << "until the settings are read";
    EXPECT_EQ(flow.DualMeterCal, 5000.0);
    EXPECT_EQ(flow.ZPolyNudgeMS, 1000);
    EXPECT_EQ(flow.m_mapPolygonIndex, -1);
    EXPECT_EQ(flow.m_jobPolygonId, -1);
    EXPECT_TRUE(flow.m_nudgeEnabled);
    EXPECT_TRUE(flow.GetResponseCurve().empty());
    EXPECT_EQ(flow.LookupResponseCurve(0.5), 0.3);
    EXPECT_FALSE(flow.IsPortOpen());
    EXPECT_EQ(flow.m_sprayOffLine, 0);
    EXPECT_TRUE(flow.IsTimerExpired(CFlowControl::FT_KIND));
    EXPECT_TRUE(flow.IsTimerExpired(CFlowControl::FT_SEND));
    EXPECT_FALSE(flow.IsTimerExpired(CFlowControl::FT_NO_DATA)) << "armed for 20 s";
    EXPECT_STREQ(CFlowControl::KindName(FCK_DUAL_RIVULON), "DUAL RIVULON");
    EXPECT_STREQ(CFlowControl::KindName(FCK_RV2), "RV2");
    EXPECT_STREQ(CFlowControl::KindName(12), "???");
    EXPECT_STREQ(CFlowControl::KindName(-1), "???");
}

TEST_F(FlowSettersTest, ControlTypeDerivesItsFlags)
{
    // SetCtrlType consults the program's document through g_pDoc, so one must exist for the call.
    CVelmoraDoc doc;
    g_pDoc = &doc;
    const struct {
        int type;
        bool polygonRate, variableRate, zoneControl;
    } cases[] = {
        {FCT_OFF, false, false, false},
        {FCT_MONITOR_ONLY, false, false, false},
        {FCT_CONSTANT_RATE, false, false, false},
        {FCT_CONSTANT_RATE_POLY, true, false, true},
        {FCT_VARIABLE_RATE, false, true, true},
        {FCT_DUAL_VARIABLE_RATE, false, false, true},  // variable only with a map loaded
        {FCT_SPRAY_OFF_ONLY, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // This is cleared before each call, so the 1 checked below shows that this SetCtrlType
        // call asked for the per-fix setup.
        flow.m_perFixSetupPending = 0;
        flow.SetCtrlType(c.type);
        EXPECT_EQ(flow.CtrlType, c.type);
        EXPECT_EQ(flow.m_polygonRate, c.polygonRate);
        EXPECT_EQ(flow.m_variableRate, c.variableRate);
        EXPECT_EQ(flow.m_zoneControl, c.zoneControl);
        EXPECT_EQ(flow.m_perFixSetupPending, 1);
    }
}

TEST_F(FlowSettersTest, MeterCalibrationGoesToTheChannelTheKindHasAndIsSaved)
{
    const struct {
        int kind;
        bool dual;
        double value;
        double meterCal, dualMeterCal;
        bool calChanged, dualCalChanged;
    } cases[] = {
        {FCK_RIVULON, false, 250.0, 250.0, 5000.0, true, false},
        {FCK_RIVULON, true, 250.0, 250.0, 5000.0, true, false},  // one channel: the first
        {FCK_DUAL_RIVULON, true, 250.0, 100.0, 250.0, false, true},
        {FCK_DUAL_RIVULON, false, 250.0, 250.0, 5000.0, true, false},
        {FCK_RIVULON, false, 99999.0, 99999.0, 5000.0, true, false},
        {FCK_RIVULON, false, 99999.5, 100.0, 5000.0, false, false},
        {FCK_RIVULON, false, 0.0, 100.0, 5000.0, false, false},
        {FCK_DUAL_RIVULON, true, -3.0, 100.0, 5000.0, false, false},
    };
    // Each case deletes the profile and uses a fresh controller, so a missing file afterwards
    // proves a refused value saved nothing. The rows give the accepted range as above 0 up to
    // 99999; 99999.5, 0 and -3 leave 100 and 5000 untouched. The dual flag reaches the second
    // channel only on FCK_DUAL_RIVULON. On a single-channel kind it sets the first channel, as a
    // false flag does on the dual kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.dual ? " dual " : " ") << c.value);
        std::filesystem::remove(ProfilePath());
        CFlowControl f;
        f.m_ctrlKind = c.kind;
        f.SetMeterCal(c.value, c.dual);
        EXPECT_EQ(f.MeterCal, c.meterCal);
        EXPECT_EQ(f.DualMeterCal, c.dualMeterCal);
        EXPECT_EQ(f.m_calChanged, c.calChanged);
        EXPECT_EQ(f.m_dualCalChanged, c.dualCalChanged);
        // Any accepted change writes both calibrations with one decimal, e.g. 250 is stored as
        // "250.0" beside the unchanged "5000.0".
        if (c.calChanged || c.dualCalChanged) {
            EXPECT_EQ(Stored("FlowCtrl", "MeterCal"), plat::Format("%.1f", c.meterCal));
            EXPECT_EQ(Stored("FlowCtrl", "DualMeterCal"), plat::Format("%.1f", c.dualMeterCal));
        } else {
            EXPECT_FALSE(TempDrive::Exists(ProfilePath())) << "nothing saved";
        }
    }
}

TEST_F(FlowSettersTest, TadTakesTwentyOneToOneEightyAndIsSaved)
{
    const struct {
        int kind;
        bool dual;
        int value;
        int tad, tad2;
    } cases[] = {
        {FCK_RIVULON, false, 20, 40, 40},  // the file admits 20, the setter does not
        {FCK_RIVULON, false, 21, 21, 40},
        {FCK_RIVULON, false, 180, 180, 40},
        {FCK_RIVULON, false, 181, 40, 40},
        {FCK_RIVULON, true, 90, 90, 40},
        {FCK_DUAL_RIVULON, true, 90, 40, 90},
        {FCK_DUAL_RIVULON, true, 20, 40, 40},
    };
    // The setter takes 21 to 180 and leaves 40 otherwise, even for 20, which a profile read
    // accepts. No row sets 40 itself, so "not 40" stands for "changed" in the flag and store
    // checks. As with the meter calibration, the dual flag reaches TAD2 only on the dual kind.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.dual ? " dual " : " ") << c.value);
        CFlowControl f;
        f.m_ctrlKind = c.kind;
        f.SetTad(c.value, c.dual);
        EXPECT_EQ(f.TAD, c.tad);
        EXPECT_EQ(f.TAD2, c.tad2);
        EXPECT_EQ(f.m_tadChanged, c.tad != 40);
        EXPECT_EQ(f.m_tad2Changed, c.tad2 != 40);
        if (c.tad != 40) {
            EXPECT_EQ(Stored("Rivulon", "TAD"), std::to_string(c.tad));
        }
        if (c.tad2 != 40) {
            EXPECT_EQ(Stored("Rivulon", "TAD2"), std::to_string(c.tad2));
        }
    }
}

TEST_F(FlowSettersTest, ValveCalibrationAndLeadTimesKeepToTheirBounds)
{
    const struct {
        int value;
        int32_t stored;
    } valveCals[] = {{0, 13}, {1, 1}, {9999, 9999}, {10000, 9999}, {-5, 9999}};
    // Zero becomes 13. Every other value outside 1 to 9999, on either side and including -5,
    // becomes 9999.
    for (const auto& c : valveCals) {
        SCOPED_TRACE(c.value);
        flow.SetValveCal(c.value);
        EXPECT_EQ(flow.ValveCal, c.stored);
    }

    const struct {
        double seconds;
        bool inUse;
    } leads[] = {{0.05, false}, {0.0501, true}, {-0.05, false}, {-0.2, true}, {0.0, false}, {1.5, true}};
    // Each lead time is stored as given, sign included, and counts as in use only when its size
    // exceeds 0.05 s. So 0.05 and -0.05 stay off, while 0.0501 and -0.2 are on.
    for (const auto& c : leads) {
        SCOPED_TRACE(c.seconds);
        flow.SetVrateLeadTime(c.seconds);
        flow.SetEdgeLeadTimeOn(c.seconds);
        flow.SetEdgeLeadTimeOff(c.seconds);
        EXPECT_EQ(flow.VrateLeadTime, c.seconds) << "stored whatever its size";
        EXPECT_EQ(flow.EdgeLeadTimeOn, c.seconds);
        EXPECT_EQ(flow.EdgeLeadTimeOff, c.seconds);
        EXPECT_EQ(flow.m_vrateLeadEnabled, c.inUse);
        EXPECT_EQ(flow.m_edgeLeadOnEnabled, c.inUse);
        EXPECT_EQ(flow.m_edgeLeadOffEnabled, c.inUse);
    }
}

TEST_F(FlowSettersTest, BoomModeFollowsIntoTheHalfInUseOnly)
{
    // A 20 m swath gives 10 m halves, which is the right segment's edge checked below. The global
    // swath is put back to 19.812 at the end.
    g_Swathing.SetSwathWidth(20.0);
    // With the current boom mode still 0, a new boom mode is recorded but the half-boom mode stays
    // 0. Only after SetCurrentBoomMode(1) does the next SetBoomMode pass into it; here 2 turns the
    // left half off and leaves the right half on.
    flow.SetBoomMode(1);
    EXPECT_EQ(flow.GetBoomMode(), 1);
    EXPECT_EQ(flow.GetHalfBoomMode(), 0) << "both halves stay on";
    flow.SetCurrentBoomMode(1);
    flow.SetBoomMode(2);
    EXPECT_EQ(flow.GetHalfBoomMode(), 2);
    const SSprayBoom boom = flow.GetBoomSnapshot();
    ASSERT_EQ(boom.GetSegmentCount(), 2);
    EXPECT_FALSE(boom.GetSegment(0)->on);
    EXPECT_TRUE(boom.GetSegment(1)->on);
    EXPECT_EQ(boom.GetSegment(1)->right, 10.0);
    g_Swathing.SetSwathWidth(19.812);
}

TEST_F(FlowSettersTest, ResetTotalsAndWhatTakesAVariableRate)
{
    flow.m_actualRate = 12.0;
    flow.m_dualActualRate = 3.0;
    flow.m_actualFlow = 5.0;
    // ResetTotals zeroes both channels' actual rates but leaves the actual flow at the 5 set
    // above.
    flow.ResetTotals();
    EXPECT_EQ(flow.GetActualRate(), 0.0);
    EXPECT_EQ(flow.GetDualActualRate(), 0.0);
    EXPECT_EQ(flow.GetActualFlow(), 5.0);
    // Kinds from -1 to 12 include an index past each end of the kind list. Only the run from
    // FCK_SKIMWELL to FCK_RV2 answers true.
    for (int kind = -1; kind <= 12; ++kind) {
        flow.m_ctrlKind = kind;
        EXPECT_EQ(flow.SupportsVariableRate(), kind >= FCK_SKIMWELL && kind <= FCK_RV2) << kind;
    }
}

TEST_F(FlowSettersTest, CurrentTargetRatesOfBothChannels)
{
    // TargetRate and the two desired rates all differ, so each getter's result shows which field
    // it read.
    flow.TargetRate = 40.0;
    flow.m_desiredRate = 25.0;
    flow.m_dualDesiredRate = 7.0;
    flow.m_ctrlKind = FCK_RIVULON;
    EXPECT_EQ(flow.GetCurrentTargetRate(), 25.0);
    EXPECT_EQ(flow.GetDualCurrentTargetRate(), 7.0);
    // The dual controller runs channel 1 at the constant target, channel 2 at the fix's rate.
    flow.m_ctrlKind = FCK_DUAL_RIVULON;
    EXPECT_EQ(flow.GetCurrentTargetRate(), 40.0);
    EXPECT_EQ(flow.GetDualCurrentTargetRate(), 25.0);
    flow.m_channelSelection = 1;
    EXPECT_EQ(flow.GetChannelSelection(), 1);
}

TEST_F(FlowSettersTest, RatesAndQuantitiesConvertBothWaysByTheUnitsShown)
{
    CVelmoraDoc doc;
    g_pDoc = &doc;
    const struct {
        int mode, volume, area;
        double rate, shown;
        const char* label;
    } rates[] = {
        {FCM_LIQUID, UNITS_US, UNITS_US, 100.0, 10.69066357161074, "Gal/Ac"},
        {FCM_LIQUID, UNITS_NAUTICAL, UNITS_METRIC, 100.0, 26.417205, "Gal/Ha"},
        {FCM_LIQUID, UNITS_METRIC, UNITS_US, 100.0, 40.46856422, "L/Ac"},
        {FCM_LIQUID, UNITS_METRIC, UNITS_METRIC, 100.0, 100.0, "L/Ha"},
        {FCM_DRY, UNITS_US, UNITS_NAUTICAL, 100.0, 89.21791216197045, "Lb/Ac"},
        {FCM_DRY, UNITS_US, UNITS_METRIC, 100.0, 220.46226218487757, "Lb/Ha"},
        {FCM_DRY, UNITS_METRIC, UNITS_US, 100.0, 40.46856422, "Kg/Ac"},
        {FCM_DRY, UNITS_METRIC, UNITS_METRIC, 100.0, 100.0, "Kg/Ha"},
    };
    // Each row shows 100 metric units and converts them back. With US volume and area, 100 L/ha
    // shows as about 10.69 Gal/Ac. Nautical volume shows gallons and nautical area shows acres,
    // while metric on both sides leaves 100. The round trip through FromDisplayRate must come back
    // within 1e-9.
    for (const auto& c : rates) {
        SCOPED_TRACE(c.label);
        flow.CtrlMode = c.mode;
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        std::string label;
        const double shown = flow.ToDisplayRate(c.rate, &label);
        EXPECT_NEAR(shown, c.shown, 1e-6);
        EXPECT_EQ(label, c.label);
        EXPECT_NEAR(flow.FromDisplayRate(shown), c.rate, 1e-9);
    }
    flow.CtrlMode = FCM_LIQUID;
    g_Units.Volume = UNITS_METRIC;
    g_Units.Area = UNITS_US;
    std::string label;
    // The same case, formatted to four decimals, with its label equal to message 1392 of the main
    // table.
    EXPECT_EQ(plat::Format("%.4lf", flow.ToDisplayRate(100.0, &label)), "40.4686");
    EXPECT_EQ(label, g_MsgTable.Get(MSG_MAIN, 1392));

    const struct {
        int mode, volume;
        double quantity, shown;
        const char* label;
    } quantities[] = {
        {FCM_LIQUID, UNITS_US, 100.0, 26.417205, "Gallons"},
        {FCM_LIQUID, UNITS_NAUTICAL, 100.0, 26.417205, "Gallons"},
        {FCM_LIQUID, UNITS_METRIC, 100.0, 100.0, "Liters"},
        {FCM_DRY, UNITS_US, 100.0, 220.46226218487757, "Lb"},
        {FCM_DRY, UNITS_METRIC, 100.0, 100.0, "Kg"},
    };
    // Quantities depend on the volume unit alone. 100 litres show as 26.417205 gallons for US and
    // nautical alike, and 100 kg show as about 220.46 lb.
    for (const auto& c : quantities) {
        SCOPED_TRACE(c.label);
        flow.CtrlMode = c.mode;
        g_Units.Volume = c.volume;
        std::string name;
        const double shown = flow.ToDisplayQuantity(c.quantity, &name);
        EXPECT_NEAR(shown, c.shown, 1e-9);
        EXPECT_EQ(name, c.label);
        EXPECT_NEAR(flow.FromDisplayQuantity(shown), c.quantity, 1e-5);
    }
}

// TearDown left g_pDoc null. Without a document both directions pass values through unchanged with
// metric labels, even with US units selected.
TEST_F(FlowSettersTest, WithoutADocumentValuesStayMetric)
{
    g_Units.Volume = UNITS_US;
    g_Units.Area = UNITS_US;
    std::string label;
    EXPECT_EQ(flow.ToDisplayRate(100.0, &label), 100.0);
    EXPECT_EQ(label, "L/Ha");
    EXPECT_EQ(flow.FromDisplayRate(100.0), 100.0);
    EXPECT_EQ(flow.ToDisplayQuantity(100.0, &label), 100.0);
    EXPECT_EQ(label, "Liters");
    EXPECT_EQ(flow.FromDisplayQuantity(100.0), 100.0);
}

TEST_F(FlowSettersTest, ResponseCurveInterpolatesBetweenTheEnclosingPoints)
{
    // An empty profile makes LoadSaveSettings(0) install the default curve.
    WriteProfile("");
    flow.LoadSaveSettings(0);  // the default curve
    const struct {
        double ratio, opening;
    } cases[] = {
        {0.0, 0.1},                        // at the first point: its own segment
        {0.09, 0.12},                      // at a point's x: the segment that begins there
        {0.045, 0.11},                     // half way
        {0.7, 0.3},
        {0.92, 0.39 + 0.04 / 0.08 * 0.21},  // (0.88, 0.96) encloses it before (0.9, 1.0) does
        {0.97, 0.9 + 0.07 / 0.1 * 0.1},     // only (0.9, 1.0) encloses it
        {1.0, 1.0},
        {500.0, 1.0},
        {-0.01, 0.3},  // below the first point
        {1000.0, 0.3},  // at the last point
        {1e9, 0.3},     // beyond it
    };
    // The lookup interpolates the first segment whose x range holds the ratio. So 0.045, half way
    // from (0, 0.1) to (0.09, 0.12), gives 0.11. For 0.92 the segment from x 0.88 (y 0.39) to x
    // 0.96 comes before the one from 0.9 to 1.0, giving 0.39 + 0.5 × 0.21 = 0.495. Ratios held by
    // no segment get 0.3: below 0, at the last point or beyond it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_NEAR(flow.LookupResponseCurve(c.ratio), c.opening, 1e-12);
    }

    // Points closer than a millionth give the first one's opening.
    WriteProfile("[FlowCtrlResponseCurve]\r\nNumFcrcEnts=3\r\nFcrc00L=0.5,0.2\r\nFcrc01L=0.5000005,0.9\r\n"
                 "Fcrc02L=2,1\r\n");
    // Two points only 0.0000005 apart do not interpolate; the lookup returns the first point's
    // 0.2.
    flow.LoadSaveSettings(0);
    EXPECT_EQ(flow.LookupResponseCurve(0.5), 0.2);
    // A controller whose settings were never read has no curve and answers 0.3.
    CFlowControl none;
    EXPECT_EQ(none.LookupResponseCurve(0.5), 0.3);
}

}  // namespace
