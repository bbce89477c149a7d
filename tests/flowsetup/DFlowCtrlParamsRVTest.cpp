// The dual-flow parameters page in the real main frame, opened through the navigator: its
// columns by kind and variant, the target rates, calibrations and tank volumes by touch (the
// real number pad) and by keypad (the real field-edit popup), what reaches the flow controller,
// the document and the prescription map, and the ways out.
#include <cstdlib>
#include <string>

#include "app/CVelmoraDoc.h"
#include "flowsetup/DFlowCtrlParamsRV.h"
#include "guidance/SPMap.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/flowsetup/FlowPageFixture.h"

namespace {

using namespace keys;
using P = DFlowCtrlParamsRV;
// This is 1892.70591 litres in the tank, which reads as 500 gallons in US units and as 1893 in
// metric.
constexpr double kDefaultVolume = 1892.70591;

// FlowParamsPage opens the dual-flow parameters page. It gives access to the document's
// prescription map. It can also script the number pad to be left with its exit button.
class FlowParamsPage : public FlowPageFixture {
protected:
    P* OpenParams(int input = INPUT_TOUCH) { return Open<P>(P::kScreen, input); }
    SPMap& Map() { return *doc->GetPrescriptionMap(); }
    // The number pad's next showing is left with its exit button.
    void PadCancelled()
    {
        // The next pad is left by clicking the centre of its exit button, which is the path a
        // pilot's touch takes.
        script.Then(DNumKeypad::kTemplate, [](CDialog& pad) {
            plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
        });
    }
};

// RIVULON shows one column even in the dual variant. DUAL RIVULON shows two only in variant 1. The
// second generation shows two in family 3. The auto boom button is hidden in all five cases, and
// the caption follows the column count.
TEST_F(FlowParamsPage, ColumnsAndTitlesByKindFamilyAndVariant)
{
    struct Case {
        const char* name;
        int kind;
        int family;
        int variant;
        bool twoColumns;
        std::string title1;
    };
    const Case cases[] = {
        {"RIVULON, even in the dual variant", FCK_RIVULON, 2, 1, false, Msg18(20147)},
        {"DUAL RIVULON, dual variant", FCK_DUAL_RIVULON, 2, 1, true, Msg18(20147)},
        {"DUAL RIVULON, first variant", FCK_DUAL_RIVULON, 2, 0, false, Msg18(20147)},
        {"second generation liquid", FCK_RV2, 0, 0, false, Msg18(20240)},
        {"second generation dual", FCK_RV2, 3, 1, true, Msg18(20240)},
    };
    for (const Case& c : cases) {
        Kind(c.kind, c.family, c.variant);
        P* page = OpenParams();
        ASSERT_NE(page, nullptr) << c.name;
        for (int id : {P::kGroup2, P::kMeterCalButton2, P::kTargetField2, P::kVolumeButton2, P::kResetButton2,
                       P::kPrescriptionMapButton, P::kZFactor2, P::kRateUnit2})
            EXPECT_EQ(Visible(page, id), c.twoColumns) << c.name << " control " << id;
        EXPECT_FALSE(Visible(page, P::kAutoBoomButton)) << c.name;
        EXPECT_EQ(Text(page, P::kGroup1), c.title1) << c.name;
        EXPECT_EQ(page->GetWindowText(), c.twoColumns ? "Dual Flow Setup Parameters" : Msg18(20710)) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(FlowParamsPage, VolumeAndRateShownInThePilotsUnits)
{
    struct Case {
        const char* name;
        int volume;
        int area;
        std::string volumeText, volumeUnit, rateUnit;
    };
    const Case cases[] = {
        {"US, acres", UNITS_US, UNITS_US, "  500", "Gal", "Gal/Acre"},
        {"metric volume, acres", UNITS_METRIC, UNITS_US, " 1893", "Lit", "Lit/Acre"},
        {"metric", UNITS_METRIC, UNITS_METRIC, " 1893", "Lit", "Lit/Hect"},
    };
    Kind(FCK_RIVULON);
    // 24.710538 L/ha reads 24.7105 per hectare and 10.0000 per acre (24.710538 × 0.40469).
    g_FlowControl.TargetRate = 24.710538;
    for (const Case& c : cases) {
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        doc->m_sprayVolume = kDefaultVolume;
        P* page = OpenParams();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, P::kVolumeField1), c.volumeText) << c.name;
        EXPECT_EQ(Text(page, P::kVolumeUnit1), c.volumeUnit) << c.name;
        EXPECT_EQ(Text(page, P::kRateUnit1), c.rateUnit) << c.name;
        // The target rate is checked only for metric volume, where the hectare and acre cases
        // differ.
        if (c.volume == UNITS_METRIC)
            EXPECT_EQ(Text(page, P::kTargetField1), c.area == UNITS_METRIC ? "  24.7105" : "  10.0000") << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// On the keypad, 10 per acre becomes 93.539563 L/ha. It becomes the target rate, the desired rate
// and the map's default, and it is shown back as 10.0000.
TEST_F(FlowParamsPage, TargetRateTypedOnTheKeypadGoesToTheControllerAndTheMap)
{
    Kind(FCK_RIVULON);
    Map().SetDefaultRate(7.0);
    P* page = OpenParams(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kTargetEntry1);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), g_MsgTable.Get(MSG_FLOW, 6518));
    EXPECT_EQ(PopupPrompt(2), "0 - 9999.9999 Gallons/Acres");
    Enter("10");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_NEAR(g_FlowControl.TargetRate.load(), 93.539563, 1e-6);
    EXPECT_DOUBLE_EQ(g_FlowControl.m_desiredRate.load(), g_FlowControl.TargetRate.load());
    EXPECT_DOUBLE_EQ(Map().GetDefaultRate(), g_FlowControl.TargetRate.load());
    EXPECT_EQ(Text(page, P::kTargetField1), "  10.0000");
}

// By touch, channel 1's 20 per acre becomes 187.079126 L/ha (20 × 9.3539563), and the map's
// default stays at 7. Channel 2's 5 becomes 46.7697816, and the map's default follows it. On the
// keypad, channel 1 does set the map's default.
TEST_F(FlowParamsPage, DualTargetOneByTouchKeepsTheMapsDefaultByKeypadSetsIt)
{
    Kind(FCK_DUAL_RIVULON, 2, 1);
    Map().SetDefaultRate(7.0);
    P* page = OpenParams();
    ASSERT_NE(page, nullptr);
    std::string title;
    std::string units;
    PadTypes("20", &title, &units);
    finger.Tap(*page, P::kTargetButton1);
    EXPECT_EQ(title, g_MsgTable.Get(MSG_FLOW, 6518));
    EXPECT_EQ(units, g_MsgTable.Get(MSG_MAIN, 1381));
    EXPECT_NEAR(g_FlowControl.TargetRate.load(), 187.079126, 1e-5);
    EXPECT_DOUBLE_EQ(Map().GetDefaultRate(), 7.0) << "the map's default is the second channel's";
    PadTypes("5");
    finger.Tap(*page, P::kTargetButton2);
    EXPECT_NEAR(g_FlowControl.DualTargetRate.load(), 46.7697816, 1e-5);
    EXPECT_DOUBLE_EQ(Map().GetDefaultRate(), g_FlowControl.DualTargetRate.load());
    EXPECT_EQ(Text(page, P::kTargetField2), "   5.0000");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    Map().SetDefaultRate(7.0);
    page = OpenParams(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kTargetEntry1);
    Press({ENTER});
    Enter("20");
    EXPECT_DOUBLE_EQ(Map().GetDefaultRate(), g_FlowControl.TargetRate.load());
}

// By touch, channel 2's calibration of 2500.5 is stored, marked changed for the controller and
// written to the FlowCtrl profile. The keypad popup takes 10 to 15000.
TEST_F(FlowParamsPage, CalibrationsReachTheControllerAndTheSettingsOrAreDropped)
{
    Kind(FCK_DUAL_RIVULON, 2, 1);
    g_FlowControl.MeterCal = 125.0;
    P* page = OpenParams();
    ASSERT_NE(page, nullptr);
    PadTypes("2500.5");
    finger.Tap(*page, P::kMeterCalButton2);
    EXPECT_DOUBLE_EQ(g_FlowControl.DualMeterCal.load(), 2500.5);
    EXPECT_TRUE(g_FlowControl.m_dualCalChanged.load()) << "marked for the controller";
    EXPECT_NEAR(std::atof(plat::GetProfileString("FlowCtrl", "DualMeterCal", "").c_str()), 2500.5, 0.05);
    EXPECT_EQ(Text(page, P::kMeterCalField2), " 2500.5");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    page = OpenParams(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kMeterCalEntry1);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "10 - 15000");
    // Accepted with 0 (nothing typed): the controller drops it, the router gets 131 back.
    EXPECT_EQ(page->OnKey(DFieldEditSup::kAccepted), DFieldEditSup::kAccepted);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_DOUBLE_EQ(g_FlowControl.MeterCal.load(), 125.0);
    EXPECT_EQ(Text(page, P::kMeterCalField1), "  125.0");
}

// A cancelled pad changes nothing, and Reset refills to 500 gallons. A pad that opens on 500 and
// takes 400 fills 400 gallons and records them as the refill amount. The keypad refuses 12000 but
// takes 100.
TEST_F(FlowParamsPage, TankVolumeFilledByTouchOrKeypadCancelledChangesNothingResetRefills)
{
    Kind(FCK_RIVULON);
    doc->m_sprayVolume = 300.0;
    doc->m_previousSprayVolume = kDefaultVolume;
    P* page = OpenParams();
    ASSERT_NE(page, nullptr);
    PadCancelled();
    finger.Tap(*page, P::kVolumeButton1);
    EXPECT_DOUBLE_EQ(doc->m_sprayVolume.load(), 300.0);
    EXPECT_DOUBLE_EQ(doc->m_previousSprayVolume.load(), kDefaultVolume) << "a cancelled pad fills nothing";
    finger.Tap(*page, P::kResetButton1);
    EXPECT_DOUBLE_EQ(doc->m_sprayVolume.load(), kDefaultVolume);
    EXPECT_EQ(Text(page, P::kVolumeField1), "  500");

    double shown = 0.0;
    PadTypes("400", nullptr, nullptr, &shown);
    finger.Tap(*page, P::kVolumeButton1);
    EXPECT_NEAR(shown, 500.0, 1e-3) << "the pad opens on the amount last filled";
    // 400 × 3.7854118177907163 ≈ 1514.16 L, checked to 1e-9.
    EXPECT_NEAR(doc->m_sprayVolume.load(), 400 * 3.7854118177907163, 1e-9);
    EXPECT_DOUBLE_EQ(doc->m_previousSprayVolume.load(), doc->m_sprayVolume.load());
    EXPECT_EQ(doc->m_previousSprayUnit.load(), UNITS_US);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    page = OpenParams(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kVolumeEntry1);
    Press({ENTER});
    EXPECT_EQ(PopupPrompt(2), "0 - 9999 Gallons");
    Enter("12000");
    ASSERT_NE(Popup(), nullptr) << "a volume above 9999 keeps the popup";
    EXPECT_EQ(PopupText(), "");
    Enter("100");
    EXPECT_EQ(Popup(), nullptr);
    // 100 gallons is stored as 378.54118177907163 L and shown as 100.
    EXPECT_NEAR(doc->m_sprayVolume.load(), 378.54118177907163, 1e-9);
    EXPECT_EQ(Text(page, P::kVolumeField1), "  100");
}

// CLEAR and EXIT set automatic mode back. SETUP opens the diagnostics screen and leaves automatic
// mode off.
TEST_F(FlowParamsPage, BackAndExitGiveTheControllerItsAutomaticModeSetupOpensTheDiagnostics)
{
    struct Case {
        const char* name;
        int key;
        int screen;
        bool automatic;
    };
    const Case cases[] = {
        {"CLEAR", CLEAR, MENU_SETUP1, true},
        {"EXIT", EXIT, MENU_NONE, true},
        {"SETUP", SETUP, P::kDiagnosticsScreen, false},
    };
    for (const Case& c : cases) {
        Kind(FCK_RIVULON);
        P* page = OpenParams(INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        g_FlowControl.m_automaticMode = false;
        Press({c.key});
        EXPECT_EQ(Screen(), c.screen) << c.name;
        EXPECT_EQ(g_FlowControl.m_automaticMode.load(), c.automatic) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// Both the two-column and the single-column layouts are saved in each look, under separate names.
TEST_F(FlowParamsPage, PicturesByDayAndNight)
{
    Kind(FCK_DUAL_RIVULON, 2, 1);
    SavePictures<P>(P::kScreen, "flow_params_dual", P::kMeterCalButton1);
    Kind(FCK_RIVULON);
    SavePictures<P>(P::kScreen, "flow_params_single", P::kMeterCalButton1);
}

}  // namespace
