// Every value field of the setup pages under the keypad alone, as a pilot without a touch
// screen meets it: SAVE or ENTER on the field's entry opens the keypad's field-edit popup (never
// a pad that only a finger can work: the script fails on any dialog), and the popup is left by
// CLEAR, by EXIT on what it opened with, and by EXIT with no digit typed. Each way the page stays,
// shows what it showed, and the settings files are written as leaving the untouched page writes
// them.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/DScreenAdv.h"
#include "app/DSetup1.h"
#include "app/DWeatherSetup.h"
#include "devices/DGPSSetup.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DBoomSetup.h"
#include "flowsetup/DEdgeWarning.h"
#include "flowsetup/DFlowControl.h"
#include "flowsetup/DFlowCtrlMiscParamsRV.h"
#include "flowsetup/DFlowCtrlParamsRV.h"
#include "flowsetup/DFlowCtrlTestRV.h"
#include "flowsetup/DFlowMeterCal.h"
#include "flowsetup/DGateInput.h"
#include "guidance/DPolygon.h"
#include "guidance/DWpts.h"
#include "logging/DLogSetup.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/PageLayout.h"
#include "tests/support/ProcessPerTest.h"
#include "view/DLightBar.h"
#include "view/DLightBarIntro.h"
#include "view/DLightbarAdv.h"
#include "view/EdgeWarningSettings.h"
#include "view/ViewSettings.h"

namespace {

using namespace keys;

constexpr int kLiquid = 0;
constexpr int kSerial = 2;

// The pages by what they set, each group a test of its own.
enum class Pages { kGuidance, kPolygonsAndWaypoints, kLightbar, kFlow, kReceiverAndWeather };

struct Field {
    const char* name;
    int screen;
    int family;  // the flow-controller family the page is opened with
    int entry;
    int enters;  // ENTER presses that open the popup (a row is chosen first on the lightbar lists)
    Pages pages;
};

const Field kFields[] = {
    {"swath width", 1, kLiquid, DSetup1::kSwathEntry, 1, Pages::kGuidance},
    {"zoom level", 6, kLiquid, DScreenAdv::kZoomEntry, 1, Pages::kGuidance},
    {"preset scale ratio", 6, kLiquid, DScreenAdv::kPresetEntry, 1, Pages::kGuidance},
    {"pan level", 6, kLiquid, DScreenAdv::kPanEntry, 1, Pages::kGuidance},
    {"visual overlap", 6, kLiquid, DScreenAdv::kOverlapEntry, 1, Pages::kGuidance},
    {"forward prediction", 9, kLiquid, 1, 1, Pages::kGuidance},
    {"pattern offset", 18, kLiquid, 1, 1, Pages::kGuidance},
    {"polygon's job", DPolygon::kScreen, kLiquid, DPolygon::kJobEntry, 1, Pages::kPolygonsAndWaypoints},
    {"polygon number", DPolygon::kScreen, kLiquid, DPolygon::kPolygonEntry, 1, Pages::kPolygonsAndWaypoints},
    {"polygon's latitude", DPolygon::kScreen, kLiquid, DPolygon::kLatitudeEntry, 1, Pages::kPolygonsAndWaypoints},
    {"polygon's longitude", DPolygon::kScreen, kLiquid, DPolygon::kLongitudeEntry, 1, Pages::kPolygonsAndWaypoints},
    {"route", DWpts::kScreen, kLiquid, DWpts::kRouteEntry, 1, Pages::kPolygonsAndWaypoints},
    {"waypoint", DWpts::kScreen, kLiquid, DWpts::kWaypointEntry, 1, Pages::kPolygonsAndWaypoints},
    {"waypoint's latitude", DWpts::kScreen, kLiquid, DWpts::kLatitudeEntry, 1, Pages::kPolygonsAndWaypoints},
    {"waypoint's longitude", DWpts::kScreen, kLiquid, DWpts::kLongitudeEntry, 1, Pages::kPolygonsAndWaypoints},
    {"arrival radius", DWpts::kScreen, kLiquid, DWpts::kRadiusEntry, 1, Pages::kPolygonsAndWaypoints},
    {"manual C swaths", 26, kLiquid, 2, 1, Pages::kGuidance},
    {"manual C distance", 26, kLiquid, 3, 1, Pages::kGuidance},
    {"logging interval", 30, kLiquid, DLogSetup::kIntervalEntry, 1, Pages::kGuidance},
    {"logging speed", 30, kLiquid, DLogSetup::kSpeedEntry, 1, Pages::kGuidance},
    {"lightbar dimming", 34, kLiquid, DLightBarIntro::kDimmingEntry, 1, Pages::kLightbar},
    {"lightbar threshold", 35, kLiquid, DLightBar::kThresholdEntry, 2, Pages::kLightbar},
    {"desensitize factor", 37, kLiquid, DLightbarAdv::kFactorEntry, 1, Pages::kLightbar},
    {"heading threshold", 37, kLiquid, DLightbarAdv::kHeadingEntry, 2, Pages::kLightbar},
    {"edge warning start", 38, kLiquid, DEdgeWarning::kStartEntry, 1, Pages::kLightbar},
    {"edge warning end", 38, kLiquid, DEdgeWarning::kEndEntry, 1, Pages::kLightbar},
    {"target rate", 39, kLiquid, DFlowControl::kTargetEntry, 1, Pages::kFlow},
    {"tank volume", 39, kLiquid, DFlowControl::kVolumeEntry, 1, Pages::kFlow},
    {"valve minimum", 41, kSerial, 1, 1, Pages::kFlow},
    {"proportional gain", 41, kSerial, 3, 1, Pages::kFlow},
    {"dead band", 41, kSerial, 6, 1, Pages::kFlow},
    {"delay", 41, kSerial, 7, 1, Pages::kFlow},
    {"meter calibration 1", 42, kLiquid, DFlowCtrlParamsRV::kMeterCalEntry1, 1, Pages::kFlow},
    {"target rate 1", 42, kLiquid, DFlowCtrlParamsRV::kTargetEntry1, 1, Pages::kFlow},
    {"tank volume 1", 42, kLiquid, DFlowCtrlParamsRV::kVolumeEntry1, 1, Pages::kFlow},
    {"calibration page's meter calibration", 43, kLiquid, DFlowMeterCal::kMeterCalEntry, 1, Pages::kFlow},
    {"known amount", 43, kLiquid, DFlowMeterCal::kKnownEntry, 1, Pages::kFlow},
    {"valve open time", 44, kLiquid, DFlowCtrlTestRV::kOpenTimeEntry, 1, Pages::kFlow},
    {"valve close time", 44, kLiquid, DFlowCtrlTestRV::kCloseTimeEntry, 1, Pages::kFlow},
    {"TAD 1", 45, kSerial, DFlowCtrlMiscParamsRV::kTadEntry1, 1, Pages::kFlow},
    {"zero polygon rate adjustment", 46, kSerial, DBoomSetup::kNudgeEntry, 1, Pages::kFlow},
    {"valve max flow", 46, kSerial, DBoomSetup::kMaxFlowEntry, 1, Pages::kFlow},
    {"q-Fix latitude", 51, kLiquid, DGPSSetup::kLatitudeEntry, 1, Pages::kReceiverAndWeather},
    {"q-Fix longitude", 51, kLiquid, DGPSSetup::kLongitudeEntry, 1, Pages::kReceiverAndWeather},
    {"q-Fix elevation", 51, kLiquid, DGPSSetup::kElevationEntry, 1, Pages::kReceiverAndWeather},
    {"elevation mask", 51, kLiquid, DGPSSetup::kMaskEntry, 1, Pages::kReceiverAndWeather},
    {"temperature", 56, kLiquid, DWeatherSetup::kTemperatureEntry, 1, Pages::kReceiverAndWeather},
    {"humidity", 56, kLiquid, DWeatherSetup::kHumidityEntry, 1, Pages::kReceiverAndWeather},
    {"wind speed", 56, kLiquid, DWeatherSetup::kWindSpeedEntry, 1, Pages::kReceiverAndWeather},
    {"wind direction", 56, kLiquid, DWeatherSetup::kDirectionEntry, 1, Pages::kReceiverAndWeather},
    {"pressure", 56, kLiquid, DWeatherSetup::kPressureEntry, 1, Pages::kReceiverAndWeather},
    {"gate polygon", 58, kLiquid, DGateInput::kPolygonEntry, 1, Pages::kFlow},
    {"gate base speed", 58, kLiquid, DGateInput::kBaseSpeedEntry, 1, Pages::kFlow},
    {"gate every speed", 58, kLiquid, DGateInput::kEverySpeedEntry, 1, Pages::kFlow},
    {"flow P gain", 66, kLiquid, 2, 1, Pages::kFlow},
    {"flow G gain", 66, kLiquid, 3, 1, Pages::kFlow},
    {"flow tolerance", 66, kLiquid, 4, 1, Pages::kFlow},
    {"position P gain", 66, kLiquid, 7, 1, Pages::kFlow},
    {"position G gain", 66, kLiquid, 8, 1, Pages::kFlow},
    {"position tolerance", 66, kLiquid, 9, 1, Pages::kFlow},
};

class KeypadValueFields : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_family = theApp.m_flowCtrlFamily.load();
        m_kind = g_FlowControl.m_ctrlKind.load();
        m_edgeType = g_EdgeWarning.Type;
        m_desense = LB_Desense_Factor;
        m_lightbar = theApp.LB_Type;
        m_dimmer = theApp.LB_DIM;
        // The edge warning's values, the desensitize factor, the Z3's heading rows and its
        // dimming are offered only while in use.
        g_EdgeWarning.Type = EdgeWarningSettings::kByTime;
        LB_Desense_Factor = 1;
        theApp.LB_Type = 1;
        theApp.LB_DIM = 1;
        m_flowTimer.Hold();
        // The data folder's settings as the program writes them, so that both runs start alike.
        theApp.LoadSaveRv2Settings(false);
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        theApp.m_flowCtrlFamily = m_family;
        g_FlowControl.m_ctrlKind = m_kind;
        g_EdgeWarning.Type = m_edgeType;
        LB_Desense_Factor = m_desense;
        theApp.LB_Type = m_lightbar;
        theApp.LB_DIM = m_dimmer;
        SetupPageFixture::TearDown();
        m_flowTimer.Release();
    }

    SVLDialog* OpenField(const Field& f)
    {
        theApp.m_flowCtrlFamily = f.family;
        g_FlowControl.m_ctrlKind = f.family == kSerial ? FCK_RIVULON : FCK_RV2;
        theApp.InputMode = INPUT_KEYPAD;
        g_Menus.GoToScreen(MENU_SETUP1);
        if (g_Menus.GoToScreen(f.screen) != 0 || Screen() != f.screen)
            return nullptr;
        plat::testing::Pump();
        SVLDialog* page = g_Menus.m_pPage;
        if (page)
            page->FocusItem(f.entry);
        return page;
    }

    // What the page shows: the text of each of its shown controls.
    static std::map<int, std::string> Shown(SVLDialog* page)
    {
        std::map<int, std::string> texts;
        for (const page_layout::Control& c : page_layout::ShownControls(page->m_hWnd))
            texts[c.id] += c.text + "|";
        return texts;
    }

    // Every settings file on drive C:, by name.
    std::map<std::string, std::string> SettingsFiles()
    {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(drive.C())) {
            if (!e.is_regular_file() || e.path().extension() != ".ini")
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[e.path().lexically_relative(drive.C()).string()] = text.str();
        }
        return files;
    }

    // Every field of the group: CLEAR, an untouched EXIT and an emptied EXIT leave the value the
    // page shows and the settings files as the untouched page leaves them.
    void ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages pages);

    // The page left by EXIT (the older controller's parameter page goes back a screen on it),
    // the menus closed, and the settings files as that leaves them.
    std::map<std::string, std::string> LeavePage()
    {
        Press({EXIT});
        if (Screen() != MENU_NONE)
            g_Menus.ExitToMap();
        EXPECT_EQ(Screen(), MENU_NONE);
        g_Menus.Reset();
        return SettingsFiles();
    }

private:
    int m_family = 0;
    int m_kind = 0;
    int m_edgeType = 0;
    uint8_t m_desense = 0;
    int m_lightbar = 0;
    decltype(theApp.LB_DIM) m_dimmer{};
    HeldFlowTimer m_flowTimer{false};
};

// Each group in a process of its own, so that no one run lasts long on a busy machine.
VELMORA_PROCESS_PER_TEST(KeypadValueFields);

TEST_F(KeypadValueFields, OnTheGuidanceScreenAndLoggingPagesClearAndAnEmptyExitLeaveEveryValue)
{
    ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages::kGuidance);
}

TEST_F(KeypadValueFields, OnThePolygonAndWaypointPagesClearAndAnEmptyExitLeaveEveryValue)
{
    ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages::kPolygonsAndWaypoints);
}

TEST_F(KeypadValueFields, OnTheLightbarPagesClearAndAnEmptyExitLeaveEveryValue)
{
    ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages::kLightbar);
}

TEST_F(KeypadValueFields, OnTheFlowControllerPagesClearAndAnEmptyExitLeaveEveryValue)
{
    ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages::kFlow);
}

TEST_F(KeypadValueFields, OnTheReceiverAndWeatherPagesClearAndAnEmptyExitLeaveEveryValue)
{
    ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages::kReceiverAndWeather);
}

void KeypadValueFields::ClearAndAnEmptyExitLeaveEveryValueAndTheSettingsAsTheyWere(Pages pages)
{
    for (const Field& f : kFields) {
        if (f.pages != pages)
            continue;
        SCOPED_TRACE(f.name);
        // Left untouched, for what the settings files then hold.
        ASSERT_NE(OpenField(f), nullptr);
        const std::map<std::string, std::string> untouched = LeavePage();

        SVLDialog* page = OpenField(f);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetFocusIndex(), f.entry);
        const std::map<int, std::string> before = Shown(page);
        const struct {
            const char* how;
            int key;
            bool emptied;  // a popup that opens on the value as it stands is emptied first
        } leaves[] = {{"CLEAR", CLEAR, false}, {"EXIT untouched", EXIT, false}, {"EXIT emptied", EXIT, true}};
        for (const auto& leave : leaves) {
            SCOPED_TRACE(leave.how);
            for (int i = 0; i < f.enters && !Popup(); ++i)
                Press({ENTER});
            ASSERT_NE(Popup(), nullptr) << "ENTER opens the keypad's popup";
            if (leave.emptied)
                Popup()->SetText("");
            Press({leave.key});
            EXPECT_EQ(Popup(), nullptr) << "the popup is left";
            ASSERT_EQ(Screen(), f.screen) << "the page stays";
            if (f.enters > 1)
                Press({SET});  // the row stays chosen after EXIT; SET ends the choosing

            EXPECT_EQ(Shown(page), before) << "the page shows what it showed";
        }
        EXPECT_EQ(LeavePage(), untouched) << "the settings files are as the untouched page leaves them";
        EXPECT_TRUE(script.AllStepsTaken());
    }
}

}  // namespace
