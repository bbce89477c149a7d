// The texts of the lightbar's displays: the capture prompts, the last-pass blink and the trim
// alert on the Z3's four windows, the chosen fields in four cells (three in the Z3's centre
// windows) in every unit system, and the wind's compass point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "guidance/PatternType.h"
#include "tests/support/InjectedTick.h"
#include "tests/view/LightbarFixture.h"
#include "view/DataFieldKind.h"
#include "view/ViewSettings.h"

namespace {

class LightbarTexts : public LightbarFixture {
protected:
    InjectedTick tick;

    void SetUp() override
    {
        LightbarFixture::SetUp();
        g_PPIO.SetRunFlagForTest(true);
        UseModel(kZ3);
        m_saved = {LbLeft, LbRight, LbZ3LeftCenter, LbZ3RightCenter, Display_Arrows};
        LbLeft = DFK_HDG;
        LbRight = DFK_SWWIDTH;
        LbZ3LeftCenter = LFK_SPEED;
        LbZ3RightCenter = LFK_POLYID;
        Display_Arrows = 0;
        view.m_course = 123.0f;
        view.m_aircraft = At(100.0, 0.0);
    }
    void TearDown() override
    {
        LbLeft = m_saved[0];
        LbRight = m_saved[1];
        LbZ3LeftCenter = m_saved[2];
        LbZ3RightCenter = m_saved[3];
        Display_Arrows = static_cast<uint8_t>(m_saved[4]);
        g_Lightbar.SetArrowsFlag(1);
        g_FlowControl.m_trimOutOfRange = false;
        g_Lightbar.SetPatternStateIdle();
        g_PPIO.SetRunFlagForTest(false);
        LightbarFixture::TearDown();
    }

    std::vector<std::string> Windows() const
    {
        return {g_Lightbar.GetWindowText(0), g_Lightbar.GetWindowText(1), g_Lightbar.GetWindowText(2),
                g_Lightbar.GetWindowText(3)};
    }

    // The configured fields, as the Z3's windows keep them (without their padding).
    std::vector<std::string> Fields() const
    {
        return {Kept(view.LightbarFieldText(LbLeft)), Kept(view.Z3CentreFieldText(LbZ3LeftCenter)),
                Kept(view.Z3CentreFieldText(LbZ3RightCenter)), Kept(view.LightbarFieldText(LbRight))};
    }
    static std::string Kept(const std::string& text)
    {
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
    }

private:
    std::vector<int32_t> m_saved;
};

// Each capture step prompts for its point; the last one counts the swaths from the line.
TEST_F(LightbarTexts, TheCaptureStepsPromptForTheirPoints)
{
    CaptureLine(PT_BACK_TO_BACK);
    view.m_aircraft = At(100.0, 2.4 * kWidth);
    const struct {
        int state;
        const char* left;
    } cases[] = {
        {LBPS_START, "---A"},
        {LBPS_POINT, "---B"},
        {LBPS_DONE, "C003"},
    };
    for (const auto& c : cases) {
        g_Lightbar.SetPatternState(c.state);
        view.UpdateLightbarTexts();
        const std::vector<std::string> w = Windows();
        EXPECT_EQ(w[0], c.left) << c.state;
        // The centre windows show the speed and the heading while a point is awaited.
        EXPECT_EQ(w[1], Kept(view.Z3CentreFieldText(LFK_SPEED))) << c.state;
        EXPECT_EQ(w[2], "123") << c.state;
    }
    // Without a pattern the swath count is not known.
    g_Swathing.ResetPattern();
    g_Lightbar.SetPatternState(LBPS_DONE);
    ASSERT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    view.UpdateLightbarTexts();
    EXPECT_EQ(g_Lightbar.GetWindowText(0), "----");
}

// On the last pass the alert blinks every 0.75 s until the hold runs out, then the fields stay.
TEST_F(LightbarTexts, TheLastPassBlinksUntilItsHoldRunsOut)
{
    CaptureBounded(PT_RACETRACK, 4.4);
    int last = 0;
    while (g_Swathing.GetCurrentPattern()->IsValidPass(last + 1) && last < 100)
        ++last;
    g_Swathing.SetPatternSwathNumber(last);
    ASSERT_TRUE(g_Swathing.IsLastPass(last));
    g_Lightbar.SetPatternStateIdle();
    const int32_t savedHold = g_LightbarHoldMs;
    g_LightbarHoldMs = 3000;
    const std::vector<std::string> alert = {"LAST", "", "", "PASS"};
    const struct {
        uint32_t at;
        bool alert;
    } steps[] = {
        {0, true},     {700, true},    {750, false}, {1400, false}, {1500, true},
        {2249, true},  {2250, false},  {2999, false}, {3000, false}, {3750, false},
    };
    const uint32_t start = tick.Get();
    for (const auto& s : steps) {
        tick.Set(start + s.at);
        view.UpdateLightbarTexts();
        const std::vector<std::string> w = Windows();
        if (s.alert) {
            EXPECT_EQ(w[0], alert[0]) << s.at;
            EXPECT_EQ(w[3], alert[3]) << s.at;
        } else {
            EXPECT_EQ(w, Fields()) << s.at;
        }
    }
    // Off the last pass the next time starts its own hold.
    g_Swathing.SetPatternSwathNumber(0);
    view.UpdateLightbarTexts();
    g_Swathing.SetPatternSwathNumber(last);
    view.UpdateLightbarTexts();
    EXPECT_EQ(g_Lightbar.GetWindowText(0), "LAST");
    g_LightbarHoldMs = savedHold;
}

// The trim at its limit: "TRIM" and "MAX" for 250 of every 350 ms of a 700 ms alert, once per
// time it happens; the map's warning flag follows it.
TEST_F(LightbarTexts, TheTrimAlertShowsOncePerOccurrence)
{
    CaptureLine(PT_BACK_TO_BACK);
    const int family = theApp.m_flowCtrlFamily;
    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.m_trimOutOfRange = true;
    const struct {
        uint32_t at;
        const char* left;
        const char* right;
    } steps[] = {
        {0, "TRIM", "MAX"}, {249, "TRIM", "MAX"}, {250, "", ""},  {349, "", ""},
        {350, "TRIM", "MAX"}, {599, "TRIM", "MAX"}, {600, "", ""}, {700, nullptr, nullptr},
        {5000, nullptr, nullptr},
    };
    const uint32_t start = tick.Get();
    for (const auto& s : steps) {
        tick.Set(start + s.at);
        view.UpdateLightbarTexts();
        EXPECT_TRUE(view.m_trimAlert) << s.at;
        const std::vector<std::string> w = Windows();
        if (s.left) {
            EXPECT_EQ(w[0], s.left) << s.at;
            EXPECT_EQ(w[1], "") << s.at;
            EXPECT_EQ(w[2], "") << s.at;
            EXPECT_EQ(w[3], s.right) << s.at;
        } else {
            EXPECT_EQ(w, Fields()) << s.at;
        }
    }
    g_FlowControl.m_trimOutOfRange = false;
    view.UpdateLightbarTexts();
    EXPECT_FALSE(view.m_trimAlert);
    g_FlowControl.m_trimOutOfRange = true;
    view.UpdateLightbarTexts();
    EXPECT_EQ(g_Lightbar.GetWindowText(0), "TRIM") << "a new occurrence alerts again";
    // The serial controllers have no trim.
    g_FlowControl.m_trimOutOfRange = false;
    view.UpdateLightbarTexts();
    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_trimOutOfRange = true;
    view.UpdateLightbarTexts();
    EXPECT_FALSE(view.m_trimAlert);
    theApp.m_flowCtrlFamily = family;
}

// With the arrows in the centre windows and no capture under way the windows stay blank; without
// them the centre windows show the fields the pilot chose.
TEST_F(LightbarTexts, TheCentreWindowsGiveWayToTheArrows)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Lightbar.SetPatternStateIdle();
    Display_Arrows = 1;
    view.UpdateLightbarTexts();
    EXPECT_EQ(g_Lightbar.GetArrowsFlag(), 1);
    EXPECT_EQ(g_Lightbar.GetWindowText(1), "");
    EXPECT_EQ(g_Lightbar.GetWindowText(2), "");
    Display_Arrows = 0;
    doc.m_polygonId = 12;
    view.UpdateLightbarTexts();
    EXPECT_EQ(g_Lightbar.GetArrowsFlag(), 0);
    EXPECT_EQ(g_Lightbar.GetWindowText(1), Kept(view.Z3CentreFieldText(LFK_SPEED)));
    EXPECT_EQ(g_Lightbar.GetWindowText(2), "12");
}

TEST_F(LightbarTexts, FieldsShowTheirValuesInTheLightbarsOwnForm)
{
    UseModel(kOstra);
    g_Units.Volume = UNITS_METRIC;
    const int32_t ctrlType = g_FlowControl.CtrlType;
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    doc.m_quantityApplied = 12345.0;
    doc.m_displayChannel = 1;
    EXPECT_EQ(view.LightbarFieldText(DFK_VOLSPRAYED), "2345");
    doc.m_quantityApplied = -12345.0;
    doc.m_dualQuantityApplied = -5.0;
    EXPECT_EQ(view.LightbarFieldText(DFK_VOLSPRAYED), "-345");
    g_FlowControl.CtrlType = FCT_OFF;
    EXPECT_EQ(view.LightbarFieldText(DFK_VOLSPRAYED), "NA");
    g_FlowControl.CtrlType = ctrlType;
    g_Units.Volume = UNITS_US;

    const struct {
        int id;
        const char* four;
        const char* three;
    } polygons[] = {
        {2147483637, "000", "000"},
        {-1, "----", "---"},
        {7, "7", "7"},
        {12345, "----", "---"},
    };
    for (const auto& p : polygons) {
        doc.m_polygonId = p.id;
        EXPECT_EQ(view.LightbarFieldText(DFK_POLYID), p.four) << p.id;
        EXPECT_EQ(view.Z3CentreFieldText(LFK_POLYID), p.three) << p.id;
    }
    doc.m_currentJob = 42;
    EXPECT_EQ(view.LightbarFieldText(DFK_JOBID), "J 42");
    doc.m_currentJob = 1000;
    EXPECT_EQ(view.LightbarFieldText(DFK_JOBID), "----");
}

TEST_F(LightbarTexts, TheWindIsNamedByItsCompassPoint)
{
    const struct {
        double direction;
        const char* text;
    } cases[] = {
        {350.0, "N "}, {10.0, "N "},   {337.5, "N "}, {22.4, "N "},  {22.5, "NE"}, {40.0, "NE"},
        {90.0, "E "},  {135.0, "SE"},  {200.0, "S "}, {225.0, "SW"}, {270.0, "W "}, {315.0, "NW"},
        // A probe reporting outside 0..360 still gets its point, never a text from elsewhere.
        {-10.0, "N "}, {400.0, "NE"}, {-3600.0, "N "}, {NAN, "--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVelmoraView::WindCompassText(c.direction), c.text) << c.direction;
}

// Whatever the values and the units, a field takes no more cells than its display has: four
// (a decimal point lights beside its digit) or three in a centre window.
TEST_F(LightbarTexts, EveryKindFitsItsDisplayInEveryUnitSystem)
{
    const auto cells = [](const std::string& text) {
        int n = 0;
        for (char c : text)
            n += c != '.';
        return n;
    };
    CaptureBounded(PT_BACK_TO_BACK, 3.0);
    const int32_t ctrlType = g_FlowControl.CtrlType;
    g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
    struct Values {
        double big;
        double small;
    };
    for (const Values& v : {Values{98765.4, 12345.6}, Values{1.25, 0.5}, Values{-9876.5, -3.0}}) {
        doc.m_quantityApplied = v.big;
        doc.m_sprayVolume = v.small;
        doc.m_swathQuantity = v.big;
        doc.m_fieldArea = v.big;
        doc.m_totalAreaSprayed = v.small;
        doc.m_polygonId = static_cast<int>(v.big);
        doc.SetEdgeAheadForTest(v.big, v.small);
        doc.SetTargetDistanceForTest(v.big, 359.96);
        view.m_groundSpeed = static_cast<float>(std::fabs(v.big));
        view.m_crossTrack = v.big;
        view.m_course = static_cast<float>(std::fmod(std::fabs(v.big), 360.0));
        view.m_aircraft = At(0.0, 0.0);
        view.m_aircraft.altitude = static_cast<float>(v.big);
        for (int units = UNITS_US; units <= UNITS_METRIC; ++units) {
            for (std::atomic<int>* u : {&g_Units.UnitSystem, &g_Units.Distance, &g_Units.Speed, &g_Units.Volume,
                                        &g_Units.Area, &g_Units.Altitude, &g_Units.XTrack, &g_Units.Temperature})
                *u = units;
            for (int kind = 0; kind < kDataFieldKindCount; ++kind)
                EXPECT_LE(cells(view.LightbarFieldText(kind)), 4)
                    << "kind " << kind << " units " << units << " value " << v.big << ": '"
                    << view.LightbarFieldText(kind) << "'";
            for (int kind = 0; kind < kLightbarFieldKindCount; ++kind)
                EXPECT_LE(view.Z3CentreFieldText(kind).size(), 3u)
                    << "centre kind " << kind << " units " << units << " value " << v.big << ": '"
                    << view.Z3CentreFieldText(kind) << "'";
        }
    }
    for (std::atomic<int>* u : {&g_Units.UnitSystem, &g_Units.Distance, &g_Units.Speed, &g_Units.Volume, &g_Units.Area,
                                &g_Units.Altitude, &g_Units.XTrack, &g_Units.Temperature})
        *u = UNITS_US;
    g_FlowControl.CtrlType = ctrlType;
}

}  // namespace
