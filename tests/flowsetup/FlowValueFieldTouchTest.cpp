// The value fields of the flow controller's pages under a finger, in the real main frame: a
// touch on the box or the number beside a button opens the pad that button opens, with the same
// limits, and what is typed there shows as it does typed through the button.
#include <atomic>
#include <cstdint>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/DBoomSetup.h"
#include "flowsetup/DFlowControl.h"
#include "flowsetup/DFlowCtrlMiscParamsRV.h"
#include "flowsetup/DFlowCtrlParamsRV.h"
#include "flowsetup/DFlowCtrlParamsSkimwell.h"
#include "flowsetup/DFlowCtrlTestRV.h"
#include "flowsetup/DFlowMeterCal.h"
#include "flowsetup/DGateInput.h"
#include "flowsetup/DProfileLevels1.h"
#include "flowsetup/DRV2PGTPrimarySetup.h"
#include "tests/flowsetup/FlowPageFixture.h"
#include "tests/flowsetup/GatePageFixture.h"

namespace {

// Checks that on the flow and gate setup pages a touch on a value field opens the same number pad,
// with the same limits, as the button beside it. It also checks that a volume pad names a volume
// unit. The first and third tests hand table rows of FieldCase to the shared TouchesAsItsButton
// helper. FlowValueFields adds a save and restore of six RV2 gain settings on top of
// FlowPageFixture, and GateValueFields takes GatePageFixture unchanged. Every loop closes the page
// and resets the menus between rows, so each Open starts with no page up.
constexpr unsigned kPad = DNumKeypad::kTemplate;
constexpr int kBack = SVLDialog::kBackButton;
constexpr int kExit = SVLDialog::kExitButton;
// These screens are named by number here because no page class constant is used for them.
constexpr int kValveTestScreen = 44;
constexpr int kPgtScreen = 66;
constexpr int kGateInputScreen = 58;
constexpr int kLevels1Screen = 60;

// A field of a page, the page left by the button given.
struct FieldCase {
    int screen;
    FieldAndButton field;
    // The button pressed after the check to leave the page: BACK on the flow pages and the levels
    // page, EXIT on the gate input page.
    int leave;
};

// The PGT page rows type into six RV2 gains that FlowPageFixture does not put back, so this
// fixture keeps and restores them itself.
class FlowValueFields : public FlowPageFixture {
protected:
    void SetUp() override
    {
        FlowPageFixture::SetUp();
        for (int i = 0; i < kGainCount; ++i)
            m_gains[i] = (g_Rv2Settings.*kGains[i]).load();
    }
    void TearDown() override
    {
        // The base TearDown runs first, closing the page, so a page that stores its gains as it
        // closes cannot overwrite the values written back below.
        FlowPageFixture::TearDown();
        for (int i = 0; i < kGainCount; ++i)
            g_Rv2Settings.*kGains[i] = m_gains[i];
    }

private:
    static constexpr int kGainCount = 6;
    // These are pointers to the atomic gain members: `.load()` reads one and plain assignment
    // stores into it, and kGainCount must match the length of this list.
    static constexpr std::atomic<uint16_t> Rv2Settings::*kGains[kGainCount] = {
        &Rv2Settings::PriFPGain, &Rv2Settings::PriFGGain, &Rv2Settings::PriFTOL,
        &Rv2Settings::PriPPGain, &Rv2Settings::PriPGGain, &Rv2Settings::PriPTOL};
    uint16_t m_gains[kGainCount] = {};
};

class GateValueFields : public GatePageFixture {};

TEST_F(FlowValueFields, ATouchedFieldOpensThePadItsButtonOpens)
{
    using RV = DFlowCtrlParamsRV;
    using Cal = DFlowMeterCal;
    using Misc = DFlowCtrlMiscParamsRV;
    using Skim = DFlowCtrlParamsSkimwell;
    using Test = DFlowCtrlTestRV;
    using Boom = DBoomSetup;
    using Pgt = DRV2PGTPrimarySetup;
    constexpr int kDual = FCK_DUAL_RIVULON;
    // The page opened with the controller of that kind, family and variant (1 the dual one).
    const struct {
        int kind;
        int family;
        int variant;
        FieldCase page;
    } cases[] = {
        {kDual, 2, 1,
         {RV::kScreen, {"meter calibration 1", RV::kMeterCalField1, RV::kMeterCalButton1, kPad, "200"}, kBack}},
        {kDual, 2, 1, {RV::kScreen, {"target rate 1", RV::kTargetField1, RV::kTargetButton1, kPad, "12"}, kBack}},
        {kDual, 2, 1, {RV::kScreen, {"volume 1", RV::kVolumeField1, RV::kVolumeButton1, kPad, "300"}, kBack}},
        {kDual, 2, 1,
         {RV::kScreen, {"meter calibration 2", RV::kMeterCalField2, RV::kMeterCalButton2, kPad, "250"}, kBack}},
        {kDual, 2, 1, {RV::kScreen, {"target rate 2", RV::kTargetField2, RV::kTargetButton2, kPad, "14"}, kBack}},
        {kDual, 2, 1, {RV::kScreen, {"volume 2", RV::kVolumeField2, RV::kVolumeButton2, kPad, "350"}, kBack}},
        {FCK_RV2, 0, 0,
         {RV::kScreen, {"liquid meter calibration", RV::kMeterCalField1, RV::kMeterCalButton1, kPad, "180"}, kBack}},
        {kDual, 2, 1,
         {Cal::kScreen, {"calibrated meter 1", Cal::kMeterCalField[0], Cal::kMeterCalButton[0], kPad, "220"}, kBack}},
        {kDual, 2, 1, {Cal::kScreen, {"known amount 1", Cal::kKnownField[0], Cal::kKnownButton[0], kPad, "40"}, kBack}},
        {kDual, 2, 1,
         {Cal::kScreen, {"calibrated meter 2", Cal::kMeterCalField[1], Cal::kMeterCalButton[1], kPad, "230"}, kBack}},
        {kDual, 2, 1, {Cal::kScreen, {"known amount 2", Cal::kKnownField[1], Cal::kKnownButton[1], kPad, "45"}, kBack}},
        {kDual, 2, 1, {Misc::kScreen, {"TAD 1", Misc::kTadField1, Misc::kTadButton1, kPad, "60"}, kBack}},
        {kDual, 2, 1, {Misc::kScreen, {"TAD 2", Misc::kTadField2, Misc::kTadButton2, kPad, "70"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"MIN", Skim::kFieldIds[Skim::kMin], Skim::kButtonIds[Skim::kMin], kPad, "20"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"MAX", Skim::kFieldIds[Skim::kMax], Skim::kButtonIds[Skim::kMax], kPad, "90"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"PG", Skim::kFieldIds[Skim::kPG], Skim::kButtonIds[Skim::kPG], kPad, "3.5"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"IG", Skim::kFieldIds[Skim::kIG], Skim::kButtonIds[Skim::kIG], kPad, "1.5"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"DG", Skim::kFieldIds[Skim::kDG], Skim::kButtonIds[Skim::kDG], kPad, "4.5"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"DB", Skim::kFieldIds[Skim::kDB], Skim::kButtonIds[Skim::kDB], kPad, "5"}, kBack}},
        {FCK_SKIMWELL, 2, 0,
         {Skim::kScreen, {"DLY", Skim::kFieldIds[Skim::kDLY], Skim::kButtonIds[Skim::kDLY], kPad, "400"}, kBack}},
        {kDual, 2, 1,
         {kValveTestScreen, {"open time", Test::kOpenTimeField, Test::kOpenTimeButton, kPad, "250"}, kBack}},
        {kDual, 2, 1,
         {kValveTestScreen, {"close time", Test::kCloseTimeField, Test::kCloseTimeButton, kPad, "300"}, kBack}},
        {FCK_RV2, 3, 1,
         {Boom::kScreen, {"zero polygon rate", Boom::kNudgeText, Boom::kNudgeButton, kPad, "300"}, kBack}},
        {FCK_RV2, 3, 1,
         {Boom::kScreen, {"valve max flow", Boom::kMaxFlowText, Boom::kMaxFlowButton, kPad, "8"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"flow P gain", Pgt::kFlowPGainText, Pgt::kFlowPGain, kPad, "120"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"flow G gain", Pgt::kFlowGGainText, Pgt::kFlowGGain, kPad, "80"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"flow tolerance", Pgt::kFlowTolText, Pgt::kFlowTol, kPad, "7"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"position P gain", Pgt::kPosPGainText, Pgt::kPosPGain, kPad, "130"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"position G gain", Pgt::kPosGGainText, Pgt::kPosGGain, kPad, "90"}, kBack}},
        {FCK_RV2, 3, 1, {kPgtScreen, {"position tolerance", Pgt::kPosTolText, Pgt::kPosTol, kPad, "9"}, kBack}},
    };
    for (const auto& c : cases) {
        Kind(c.kind, c.family, c.variant);
        // The page is opened for touch input, because the check is about what a finger does on the
        // field and on its button.
        TouchesAsItsButton(Open<SSetupPage>(c.page.screen, INPUT_TOUCH), c.page.field, c.page.leave);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// A pad that takes a tank's volume or a known amount of liquid names a volume, gallons or
// litres as the volume unit says, as the page beside it does; never a rate per area.
TEST_F(FlowValueFields, AVolumePadNamesAVolumeNotARate)
{
    const struct {
        int kind, family, variant;
        int screen;
        int button;
        const char* name;
    } cases[] = {
        {FCK_DUAL_RIVULON, 2, 1, DFlowControl::kScreen, DFlowControl::kVolumeButton, "tank volume"},
        {FCK_DUAL_RIVULON, 2, 1, DFlowCtrlParamsRV::kScreen, DFlowCtrlParamsRV::kVolumeButton1, "volume 1"},
        {FCK_DUAL_RIVULON, 2, 1, DFlowCtrlParamsRV::kScreen, DFlowCtrlParamsRV::kVolumeButton2, "volume 2"},
        {FCK_DUAL_RIVULON, 2, 1, DFlowMeterCal::kScreen, DFlowMeterCal::kKnownButton[0], "known amount 1"},
        {FCK_DUAL_RIVULON, 2, 1, DFlowMeterCal::kScreen, DFlowMeterCal::kKnownButton[1], "known amount 2"},
    };
    // The volume unit in force is kept and put back after the loop, since every row switches it
    // between US and metric.
    const int unit = g_Units.Volume.load();
    for (const auto& c : cases) {
        for (const int volume : {UNITS_US, UNITS_METRIC}) {
            // The expected unit name comes from the main message table, one message for US and one
            // for metric. The pad's gathered text must hold it inside square brackets.
            const std::string expected = g_MsgTable.Get(MSG_MAIN, volume == UNITS_US ? 1311 : 1331);
            SCOPED_TRACE(std::string(c.name) + ", " + expected);
            g_Units.Volume = volume;
            Kind(c.kind, c.family, c.variant);
            SSetupPage* page = Open<SSetupPage>(c.screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr);
            std::string seen;
            // The next pad is scripted to be left with nothing typed, and its texts are collected
            // into seen.
            PadLeaves(kPad, false, "", &seen);
            finger.Tap(*page, c.button);
            // This confirms the tap really opened the scripted pad, so an empty seen fails here
            // with a clear message instead of only at the search below.
            ASSERT_TRUE(script.AllStepsTaken()) << "the button opens the pad";
            EXPECT_NE(seen.find("[" + expected + "]"), std::string::npos) << seen;
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
    }
    g_Units.Volume = unit;
}

TEST_F(GateValueFields, ATouchedFieldOpensThePadItsButtonOpens)
{
    using Gate = DGateInput;
    using Levels = DProfileLevels1;
    // The gate input page is left with EXIT and the profile levels page with BACK, as each row's
    // last member says.
    const FieldCase cases[] = {
        {kGateInputScreen, {"polygon", Gate::kPolygonText, Gate::kPolygonButton, kPad, "7"}, kExit},
        {kGateInputScreen, {"base speed", Gate::kBaseSpeedText, Gate::kBaseSpeedButton, kPad, "120"}, kExit},
        {kGateInputScreen, {"every speed", Gate::kEverySpeedText, Gate::kEverySpeedButton, kPad, "8"}, kExit},
        {kLevels1Screen, {"levels' base speed", Levels::kBaseSpeedText, Levels::kBaseSpeedButton, kPad, "130"}, kBack},
        {kLevels1Screen, {"levels' every speed", Levels::kEverySpeedText, Levels::kEverySpeedButton, kPad, "6"}, kBack},
    };
    for (const FieldCase& c : cases) {
        TouchesAsItsButton(Open<SSetupPage>(c.screen, INPUT_TOUCH), c.field, c.leave);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

}  // namespace
