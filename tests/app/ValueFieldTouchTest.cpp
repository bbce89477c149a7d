// The value fields of the setup pages under a finger: a touch on the value beside a button (a
// box, or a number alone) does what the button does, once, opening the same pad. The pad it
// opens is left by its EXIT or by accepting a value, and then the page's BACK closes the page
// with the field showing what the pad left. A field that kept the pointer or the focus after its
// pad would open that pad again at every later touch, BACK and EXIT included, and the page could
// not be left.
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/DNavSysSetup.h"
#include "app/DScreenAdv.h"
#include "app/DSetup1.h"
#include "app/DUnits.h"
#include "app/DWeatherSetup.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/DEdgeWarning.h"
#include "flowsetup/DFlowControl.h"
#include "flowsetup/DFlowControlAdv.h"
#include "guidance/CSwathing.h"
#include "guidance/DManualC.h"
#include "guidance/DPatterns.h"
#include "guidance/DPolygon.h"
#include "guidance/DQtxSettings.h"
#include "guidance/DWpts.h"
#include "guidance/PatternType.h"
#include "guidance/SPatternMultiB2B.h"
#include "logging/DLogSetup.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/HeldFlowTimer.h"
#include "ui/DAlphaKeypad.h"
#include "view/DLightBarIntro.h"
#include "view/DLightbarAdv.h"
#include "view/EdgeWarningSettings.h"
#include "view/ViewSettings.h"

namespace {

// Screen numbers given to Open for the pages the cases name by number; after BACK,
// g_Menus.m_nScreen must no longer hold the case's number.
constexpr int kScreenAdv = 6;
constexpr int kNavSystem = 9;
constexpr int kPatternOptions = 18;
constexpr int kManualC = 26;
constexpr int kLogSetup = 30;
constexpr int kLightbarIntro = 34;
constexpr int kLightbarAdv = 37;
constexpr int kEdgeWarning = 38;
constexpr int kFlowAdv = 40;
constexpr int kUnits = 53;
constexpr int kWeather = 56;

// Fixture that saves every global the cases below can change and writes each back in TearDown, so
// one case's accepted value never becomes the next case's starting value or leaks into later
// tests.
class ValueFields : public SetupPageFixture {
protected:
    // The base SetUp runs first so that view and doc exist before their values are read; the flow
    // timer is held from here until after the base TearDown, the reverse order of setting up.
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_flowTimer.Hold();
        // A copy of the view's saved block, put back whole through ChangeDisplayBlocks in
        // TearDown, so the zoom, pan, scale ratio and overlap typed on the screen page are undone
        // together.
        m_saved = view->GetSavedBlock();
        m_desense = LB_Desense_Factor;
        m_desenseValue = LB_Desense_Value;
        m_family = theApp.m_flowCtrlFamily;
        m_valveAdjust = g_Rv2Settings.ValveAdjust;
        m_valveAdjustPct = g_Rv2Settings.ValveAdjustPct;
        m_trimMode = g_Rv2Settings.TrimMode;
        m_trimPct = g_Rv2Settings.TrimPct;
        m_target = g_FlowControl.TargetRate;
        m_job = doc->m_currentJob.load();
        m_pilot = doc->GetPilotName();
        m_aircraft = doc->GetAircraftName();
        m_interval = doc->m_loggingInterval;
        m_speed = doc->m_loggingSpeed;
        m_volume = doc->m_sprayVolume;
        m_fields = TotalFields;
        m_dimming = Z3_Intensity;
        m_dimmerOverride = theApp.m_dimmerOverride;
        m_edge = g_EdgeWarning;
        m_offset = g_Swathing.GetOffsetDistance();
        m_userOffset = g_Swathing.GetUserOffset();
        m_userOffsetFlag = g_Swathing.GetUserOffsetFlag();
    }
    // An ASSERT that fails returns from the test body with a page still open, so the page is
    // closed and the menus reset before any value is restored.
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // Only the first block handed to the lambda is overwritten with the saved copy; the second
        // is left as it is.
        view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock&) { s = m_saved; });
        LB_Desense_Factor = m_desense;
        LB_Desense_Value = m_desenseValue;
        theApp.m_flowCtrlFamily = m_family;
        g_Rv2Settings.ValveAdjust = m_valveAdjust;
        g_Rv2Settings.ValveAdjustPct = m_valveAdjustPct;
        g_Rv2Settings.TrimMode = m_trimMode;
        g_Rv2Settings.TrimPct = m_trimPct;
        g_FlowControl.TargetRate = m_target;
        // The polygon and log pages can open a job, so that job is closed before the saved job
        // number is written back.
        doc->CloseJob();
        doc->m_currentJob = m_job;
        doc->SetPilotName(m_pilot);
        doc->SetAircraftName(m_aircraft);
        doc->m_loggingInterval = m_interval;
        doc->m_loggingSpeed = m_speed;
        doc->m_sprayVolume = m_volume;
        TotalFields = m_fields;
        Z3_Intensity = m_dimming;
        theApp.m_dimmerOverride = m_dimmerOverride;
        g_EdgeWarning = m_edge;
        g_Swathing.SetOffsetDistance(m_offset);
        g_Swathing.SetUserOffset(m_userOffset);
        g_Swathing.SetUserOffsetFlag(m_userOffsetFlag);
        // Undone in the reverse order of SetUp: the base fixture is torn down while the flow timer
        // is still held, and the timer is released last.
        SetupPageFixture::TearDown();
        m_flowTimer.Release();
    }

    HeldFlowTimer m_flowTimer{false};
    // Saved values, one per global changed by the cases; the defaults given here are overwritten
    // in SetUp before use.
    CVelmoraView::DisplayBlock m_saved;
    uint8_t m_desense = 0;
    int32_t m_desenseValue = 0;
    int m_family = 0;
    int32_t m_valveAdjust = 0;
    uint16_t m_valveAdjustPct = 0;
    int32_t m_trimMode = 0;
    double m_trimPct = 0.0;
    double m_target = 0.0;
    int m_job = -1;
    std::string m_pilot, m_aircraft;
    double m_interval = 0.0, m_speed = 0.0, m_volume = 0.0;
    int m_fields = 0;
    int32_t m_dimming = 0;
    uint8_t m_dimmerOverride = 0;
    EdgeWarningSettings m_edge;
    double m_offset = 0.0, m_userOffset = 0.0;
    int m_userOffsetFlag = 0;
};

// Each field is run twice: once left by the pad's EXIT and once with the typed value accepted.
// Both runs must end with BACK leaving the page, which fails when the field kept the pointer or
// the focus after its pad.
TEST_F(ValueFields, ATouchedFieldOpensItsPadOnceAndBackThenLeavesThePage)
{
    // The two pad templates PadLeaves expects to see open: the number pad for numeric fields and
    // the alphanumeric keyboard for names.
    const unsigned kPad = DNumKeypad::kTemplate;
    const unsigned kKeyboard = DAlphaKeypad::kTemplate;
    const struct {
        const char* name;
        int screen;
        int field;
        unsigned pad;
        const char* typed;
        // What the field shows after the pad's EXIT (null: as before; valve adjust is turned on
        // with the percentage it had) and after the typed value was accepted.
        const char* afterExit;
        const char* afterAccept;
    } cases[] = {
        {"zoom", kScreenAdv, DScreenAdv::kZoomValue, kPad, "150", nullptr, " 150"},
        {"pan", kScreenAdv, DScreenAdv::kPanValue, kPad, "25", nullptr, "  25"},
        {"polygon's job", DPolygon::kScreen, DPolygon::kJobText, kPad, "7", nullptr, "7"},
        {"polygon", DPolygon::kScreen, DPolygon::kPolygonText, kPad, "5", nullptr, "5"},
        {"polygon's name", DPolygon::kScreen, DPolygon::kNameText, kKeyboard, "FIELD", nullptr, "FIELD"},
        {"polygon's latitude", DPolygon::kScreen, DPolygon::kLatitudeText, kPad, "12.5", nullptr, "12.500000\xC2\xB0N"},
        {"polygon's longitude", DPolygon::kScreen, DPolygon::kLongitudeText, kPad, "-100.25", nullptr, "100.250000\xC2\xB0W"},
        {"route", DWpts::kScreen, DWpts::kRouteText, kPad, "4", nullptr, "4"},
        {"waypoint", DWpts::kScreen, DWpts::kWaypointText, kPad, "3", nullptr, "3"},
        {"waypoint's name", DWpts::kScreen, DWpts::kNameText, kKeyboard, "GATE", nullptr, "GATE"},
        {"waypoint's latitude", DWpts::kScreen, DWpts::kLatitudeText, kPad, "12.5", nullptr, "12.500000\xC2\xB0N"},
        {"waypoint's longitude", DWpts::kScreen, DWpts::kLongitudeText, kPad, "-100.25", nullptr, "100.250000\xC2\xB0W"},
        {"arrival radius", DWpts::kScreen, DWpts::kRadiusText, kPad, "250", nullptr, "250.0"},
        {"log's job name", kLogSetup, DLogSetup::kNameValue, kKeyboard, "NORTH", nullptr, "NORTH"},
        {"pilot", kLogSetup, DLogSetup::kPilotValue, kKeyboard, "ANNA", nullptr, "ANNA"},
        {"aircraft", kLogSetup, DLogSetup::kAircraftValue, kKeyboard, "N123", nullptr, "N123"},
        {"logging interval", kLogSetup, DLogSetup::kIntervalValue, kPad, "5", nullptr, "    5"},
        {"logging speed", kLogSetup, DLogSetup::kSpeedValue, kPad, "30", nullptr, "   30"},
        {"target rate", DFlowControl::kScreen, DFlowControl::kTargetField, kPad, "12", nullptr, "  12.0000"},
        {"spray volume", DFlowControl::kScreen, DFlowControl::kVolumeField, kPad, "100", nullptr, "  100"},
        {"valve adjust", kFlowAdv, DFlowControlAdv::kValveAdjustText, kPad, "50", "20%", "50%"},
        {"trim", kFlowAdv, DFlowControlAdv::kTrimText, kPad, "2", nullptr, " 2.00%"},
        {"desensitize factor", kLightbarAdv, DLightbarAdv::kFactorValue, kPad, "42", nullptr, "42"},
    };
    for (const auto& c : cases) {
        for (const bool accept : {false, true}) {
            const std::string name = std::string(c.name) + (accept ? ", accepted" : ", left by EXIT");
            // Reset before every run so that each run starts alike: with valve adjust off at 20%
            // the EXIT run expects "20%", and an accepted 50% from the run before cannot carry
            // into the next one.
            LB_Desense_Factor = 1;
            // Family 3 is the value for which the advanced flow page shows the valve adjust and
            // trim fields this table reads.
            theApp.m_flowCtrlFamily = 3;  // the second-generation controller: valve adjust and trim shown
            g_Rv2Settings.ValveAdjust = 0;
            g_Rv2Settings.ValveAdjustPct = 20;
            g_Rv2Settings.TrimMode = 0;
            SSetupPage* page = Open<SSetupPage>(c.screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr) << name;
            // Read before the pad is scripted, so a null afterExit compares the field with exactly
            // what it showed when the page opened.
            const std::string before = Text(page, c.field);
            // The pad's steps are set before the tap because the pad is opened and left while the
            // tap is being handled; AllStepsTaken just after the tap confirms the pad opened.
            PadLeaves(c.pad, accept, c.typed);
            finger.Tap(*page, c.field);
            EXPECT_TRUE(script.AllStepsTaken()) << name << ": the touch opens the pad";
            // For example, "zoom" left by EXIT expects the text read before the tap, while "valve
            // adjust" left by EXIT expects "20%" because EXIT turns it on.
            const char* expected = accept ? c.afterAccept : c.afterExit;
            EXPECT_EQ(Text(page, c.field), expected ? expected : before) << name;
            // The BACK button is tapped on the page itself, not through the menus, so a field that
            // still held the focus would take this tap and reopen its pad.
            finger.Tap(*page, SVLDialog::kBackButton);
            // The screen number and the page pointer are both checked, so the test fails whether
            // or not the page was replaced by another instance of the same screen.
            EXPECT_NE(g_Menus.m_nScreen, c.screen) << name << ": BACK leaves the page";
            EXPECT_NE(g_Menus.m_pPage.load(), page) << name;
            // Closed and reset whatever BACK did, so the next run opens its page from an empty
            // menu stack.
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
    }
}

// Each case pairs a value field with its button; TouchesAsItsButton checks that a touch on the
// value opens the same pad the button opens and then leaves by the case's button. The main setup
// page is left by EXIT and the QTX settings page by its cancel button; every other page is left by
// BACK.
TEST_F(ValueFields, ATouchedFieldOpensThePadItsButtonOpens)
{
    const unsigned kPad = DNumKeypad::kTemplate;
    const int kBack = SVLDialog::kBackButton;
    const int kExit = SVLDialog::kExitButton;
    const struct {
        int screen;
        FieldAndButton field;
        int leave;
    } cases[] = {
        {kScreenAdv, {"preset scale ratio", DScreenAdv::kPresetValue, DScreenAdv::kPresetButton, kPad, "5000"}, kBack},
        {kScreenAdv, {"visual overlap", DScreenAdv::kOverlapValue, DScreenAdv::kOverlapButton, kPad, "12"}, kBack},
        {kUnits, {"laser offset", DUnits::kLaserValue, DUnits::kLaserButton, kPad, "25"}, kBack},
        {kWeather,
         {"temperature", DWeatherSetup::kTemperatureValue, DWeatherSetup::kTemperatureButton, kPad, "70"}, kBack},
        {kWeather, {"humidity", DWeatherSetup::kHumidityValue, DWeatherSetup::kHumidityButton, kPad, "40"}, kBack},
        {kWeather, {"wind speed", DWeatherSetup::kWindSpeedValue, DWeatherSetup::kWindSpeedButton, kPad, "3.5"}, kBack},
        {kWeather,
         {"wind direction", DWeatherSetup::kDirectionValue, DWeatherSetup::kDirectionButton, kPad, "90"}, kBack},
        {kWeather, {"pressure", DWeatherSetup::kPressureValue, DWeatherSetup::kPressureButton, kPad, "30.1"}, kBack},
        {kLightbarIntro, {"dimming", DLightBarIntro::kDimmingValue, DLightBarIntro::kDimmingButton, kPad, "40"}, kBack},
        {kEdgeWarning, {"start trigger", DEdgeWarning::kStartValue, DEdgeWarning::kStartButton, kPad, "9"}, kBack},
        {kEdgeWarning, {"end trigger", DEdgeWarning::kEndValue, DEdgeWarning::kEndButton, kPad, "2"}, kBack},
        {DSetup1::kScreen, {"swath width", DSetup1::kSwathText, DSetup1::kSwathButton, kPad, "80"}, kExit},
        {DSetup1::kScreen, {"total fields", DSetup1::kFieldsText, DSetup1::kFieldsButton, kPad, "4"}, kExit},
        {kNavSystem,
         {"forward prediction", DNavSysSetup::kPredictionValue, DNavSysSetup::kPredictionButton, kPad, "300"}, kBack},
        {kPatternOptions, {"offset", DPatterns::kOffsetText, DPatterns::kOffsetButton, kPad, "20"}, kBack},
        {kManualC, {"swaths to C", DManualC::kCountText, DManualC::kCountButton, kPad, "4"}, kBack},
        {kManualC, {"distance to C", DManualC::kDistanceText, DManualC::kDistanceButton, kPad, "300"}, kBack},
        {MENU_QTX_SETTINGS, {"swaths in pattern", DQtxSettings::kCountText, DQtxSettings::kCountButton, kPad, "5"},
         DQtxSettings::kCancelButton},
        {MENU_QTX_SETTINGS, {"pattern width", DQtxSettings::kWidthText, DQtxSettings::kWidthButton, kPad, "250"},
         DQtxSettings::kCancelButton},
    };
    // Set once before the loop so the fields under test are on screen: the multiple back-to-back
    // pattern shows total fields, and its value starts at 2.
    g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);  // total fields shown
    TotalFields = 2;
    // With the override already set, a touch on dimming goes straight to the number pad instead of
    // first asking the dimming's caution.
    theApp.m_dimmerOverride = 1;  // the dimming's caution was accepted
    // Puts the edge warning in its by-time mode with set trigger values before the start and end
    // trigger fields are touched.
    g_EdgeWarning.SetRange(EdgeWarningSettings::kByTime, 5.0, 1.0);
    for (const auto& c : cases) {
        // Each page is opened in touch mode and closed again with the menus reset before the next,
        // so one case's page cannot take the next case's touches.
        TouchesAsItsButton(Open<SSetupPage>(c.screen, INPUT_TOUCH), c.field, c.leave);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

}  // namespace
