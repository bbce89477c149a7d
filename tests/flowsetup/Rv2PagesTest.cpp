// The controller-family, advanced flow-control and second-generation pages in the real main
// frame on a temp drive C:, opened through the navigator and driven by touch (the real number
// pad and lists) and by the keypad: what they show, what they store in Ornwell2.ini and the RV2
// settings file, and what they leave behind when the pilot goes.
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/DFlowControlAdv.h"
#include "flowsetup/DRV2InfoList.h"
#include "flowsetup/DRV2InitialSetup.h"
#include "flowsetup/DRV2PGTPrimarySetup.h"
#include "flowsetup/DRV2Warnings.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CListBox.h"
#include "tests/app/SetupPageFixture.h"
#include "view/CVelmoraView.h"

namespace {

using namespace keys;
constexpr int kModeScreen = 63;
constexpr int kWarningsScreen = 64;
constexpr int kInfoScreen = 65;
constexpr int kPgtScreen = 66;
constexpr int kAdvancedScreen = 40;
constexpr const char* kRv2File = "C:\\Corvane\\Data\\OrnwellRV2Liq.ini";
constexpr const char* kOrnwell2 = "C:\\Corvane\\Data\\Ornwell2.ini";

class Rv2Pages : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_family = theApp.m_flowCtrlFamily.load();
        m_variant = theApp.m_rv2Variant;
        m_kind = g_FlowControl.m_ctrlKind.load();
        m_text = g_FlowControl.GetControllerText();
        m_meterCal = g_FlowControl.MeterCal.load();
        m_valveCal = g_FlowControl.ValveCal.load();
        m_target = g_FlowControl.TargetRate.load();
        theApp.LoadSaveRv2Settings(true);
        // The view's flow timer held: with no controller answering, its watchdog would start the
        // exchange again (InitRv2) at a time of its own.
        if (g_pView)
            while (g_pView->GetFlowTimerId() != 0) {
                g_pView->DisarmFlowTimer();
                m_flowTimerHeld = true;
            }
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        doc->ClearRV2Warnings();
        theApp.m_flowCtrlFamily = m_family;
        theApp.m_rv2Variant = m_variant;
        g_FlowControl.m_ctrlKind = m_kind;
        g_FlowControl.SetControllerText(m_text);
        g_FlowControl.MeterCal = m_meterCal;
        g_FlowControl.ValveCal = m_valveCal;
        g_FlowControl.TargetRate = m_target;
        g_FlowControl.m_automaticMode = true;
        g_FlowControl.m_rv2WarningsPageOpen = 0;
        g_FlowControl.m_rv2FlowGainsPending = 0;
        g_FlowControl.m_rv2PositionGainsPending = 0;
        g_FlowControl.m_rv2ClearWarningsPending = 0;
        if (m_flowTimerHeld && g_pView)
            g_pView->ArmFlowTimer(50);
        SetupPageFixture::TearDown();
    }

    static std::vector<std::string> Lines(CWnd* page, int listId)
    {
        auto* list = static_cast<CListBox*>(page->GetDlgItem(listId));
        std::vector<std::string> lines;
        for (int i = 0; list && i < list->GetCount(); ++i)
            lines.push_back(list->GetText(i));
        return lines;
    }
    static std::vector<std::string> Entries(CWnd* page, int listId)
    {
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(listId));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetLBText(i));
        return lines;
    }
    std::string Rv2Key(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", kRv2File, 64);
    }

    // The page by day and by night, saved and kept for a look.
    template <class Page>
    void SaveDayAndNight(int screen, const std::string& name)
    {
        for (int night : {0, 1}) {
            doc->DisplayMode = night;
            SVLButton::SetNightMode(night);
            Page* page = Open<Page>(screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr);
            plat::testing::Pump();
            SavedWindow shot(page->m_hWnd, name + (night ? "_night" : "_day"));
            EXPECT_TRUE(shot.ok()) << name;
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
        doc->DisplayMode = 0;
        SVLButton::SetNightMode(0);
    }

private:
    int m_family = 0;
    int m_variant = 0;
    int m_kind = 0;
    std::string m_text;
    double m_meterCal = 0.0;
    int m_valveCal = 0;
    double m_target = 0.0;
    bool m_flowTimerHeld = false;
};

// ---- Warnings ----

TEST_F(Rv2Pages, WarningsListTheDocumentsWarningsButHideDualTextsInTheLiquidFamily)
{
    const struct {
        int family;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {" 1\tL\tLow aircraft supply voltage", " 302\tD\tValve position sensor fault"}},
        {3,
         {" 1\tL\tLow aircraft supply voltage", " 301\tD\tDual channel flow meter not pulsing",
          " 302\tD\tValve position sensor fault"}},
    };
    for (const auto& c : cases) {
        theApp.m_flowCtrlFamily = c.family;
        doc->ClearRV2Warnings();
        for (int code : {1, 301, 302})
            doc->AddRV2Warning(code);
        DRV2Warnings* page = Open<DRV2Warnings>(kWarningsScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Lines(page, DRV2Warnings::kList), c.lines) << "family " << c.family;
        EXPECT_EQ(Lines(page, DRV2Warnings::kHeading), std::vector<std::string>{g_MsgTable.Get(MSG_SVLDIALOG, 20540)});
        EXPECT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 1);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        EXPECT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 0) << "closing lowers the flag";
    }
}

TEST_F(Rv2Pages, ResetWarningsEmptiesTheListAtOnceAndWarningsReportedAgainComeBackOnTheNextTick)
{
    theApp.m_flowCtrlFamily = 0;
    doc->AddRV2Warning(1);
    DRV2Warnings* page = Open<DRV2Warnings>(kWarningsScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Lines(page, DRV2Warnings::kList).size(), 1u);
    finger.Tap(*page, DRV2Warnings::kResetButton);
    EXPECT_TRUE(Lines(page, DRV2Warnings::kList).empty());
    EXPECT_TRUE(doc->GetRV2Warnings().empty());
    EXPECT_EQ(g_FlowControl.m_rv2ClearWarningsPending.load(), 1) << "the clear went to the controller";
    doc->AddRV2Warning(1);
    page->OnTimer(DRV2Warnings::kTimer);
    EXPECT_EQ(Lines(page, DRV2Warnings::kList), std::vector<std::string>{" 1\tL\tLow aircraft supply voltage"});
}

TEST_F(Rv2Pages, InitRv2WhileTheWarningsPageIsOpenStopsTheLatestWarningBeingAskedFor)
{
    theApp.m_flowCtrlFamily = 0;
    ASSERT_NE(Open<DRV2Warnings>(kWarningsScreen), nullptr);
    ASSERT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 1);
    g_FlowControl.InitRv2();
    EXPECT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 0);
}

// ---- Info ----

TEST_F(Rv2Pages, InfoListsOnlyTheHeadingAndMachineStateBeforeAnyStatus)
{
    g_FlowControl.InitRv2();
    DRV2InfoList* page = Open<DRV2InfoList>(kInfoScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Lines(page, DRV2InfoList::kList),
              (std::vector<std::string>{"RV2 Hardware / Firmware / Software Info", " Machine State: 15_MODE_UNDEFINED"}));
    EXPECT_FALSE(Visible(page, DRV2InfoList::kRateButton));
}

TEST_F(Rv2Pages, InfoShowsWhatWasReceivedWhileTheStateIsDefined)
{
    Rv2Status s;
    s.machineState = 5;
    s.dateReceived = true;
    s.manufactureDate[0] = 0x17;
    s.manufactureDate[1] = 0x06;
    s.manufactureDate[2] = 0x21;
    s.firmwareReceived = true;
    s.firmwareVersion[0] = 2;
    s.firmwareVersion[1] = 1;
    s.firmwareBuild = 77;
    s.aircraftVoltage = 27.94;
    const std::vector<std::string> lines = DRV2InfoList::InfoLines(s);
    const std::vector<std::string> expected{"RV2 Hardware / Firmware / Software Info",
                                            " Firmware Version: 2.1.0.0.77",
                                            " Hardware Manufacture Date: 06/21/2017",
                                            " Aircraft Voltage: 27.9 Vdc",
                                            " UB Voltage:  0.0 Vdc",
                                            " RV2 CPU Temperature:  0.0 C",
                                            std::string(" Machine State: 5_") + RV2Message::MachineStateName(5)};
    EXPECT_EQ(lines, expected);
    s.machineState = RV2Message::kStateUndefined;
    EXPECT_EQ(DRV2InfoList::InfoLines(s).size(), 2u) << "an undefined state hides what was received";
}

// ---- PGT ----

TEST_F(Rv2Pages, ChoosingAResponsePresetSetsItsGainsAndMarksThatLoop)
{
    const struct {
        int button, list, line;
        uint16_t p, g, tol;
        bool flow;
    } cases[] = {
        {DRV2PGTPrimarySetup::kFlowPreset, DRV2PGTPrimarySetup::kFlowPresetList, 2, 6000, 100, 50, true},
        {DRV2PGTPrimarySetup::kPosPreset, DRV2PGTPrimarySetup::kPosPresetList, 0, 5000, 100, 50, false},
    };
    for (const auto& c : cases) {
        g_FlowControl.m_rv2FlowGainsPending = 0;
        g_FlowControl.m_rv2PositionGainsPending = 0;
        DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        TapListLine(page, c.button, c.list, c.line);
        if (c.flow) {
            EXPECT_EQ(g_Rv2Settings.PriFPGain.load(), c.p);
            EXPECT_EQ(g_Rv2Settings.PriFGGain.load(), c.g);
            EXPECT_EQ(g_Rv2Settings.PriFTOL.load(), c.tol);
            EXPECT_EQ(g_Rv2Settings.PriFQuick.load(), c.line);
            EXPECT_EQ(Text(page, DRV2PGTPrimarySetup::kFlowPGainText), std::to_string(c.p));
        } else {
            EXPECT_EQ(g_Rv2Settings.PriPPGain.load(), c.p);
            EXPECT_EQ(g_Rv2Settings.PriPQuick.load(), c.line);
            EXPECT_EQ(Text(page, DRV2PGTPrimarySetup::kPosPGainText), std::to_string(c.p));
        }
        EXPECT_EQ(g_FlowControl.m_rv2FlowGainsPending.load(), c.flow ? 1 : 0);
        EXPECT_EQ(g_FlowControl.m_rv2PositionGainsPending.load(), c.flow ? 0 : 1);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(Rv2Pages, AGainTypedOnThePadIsStoredAndThePositionToleranceStartsAtFive)
{
    DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title;
    std::string units;
    PadTypes("567", &title, &units);
    finger.Tap(*page, DRV2PGTPrimarySetup::kFlowGGain);
    EXPECT_EQ(g_Rv2Settings.PriFGGain.load(), 567);
    EXPECT_EQ(Text(page, DRV2PGTPrimarySetup::kFlowGGainText), "567");
    EXPECT_EQ(g_FlowControl.m_rv2FlowGainsPending.load(), 1);
    EXPECT_EQ(units, "Enter 0 to 1000");
    EXPECT_EQ(title, g_MsgTable.Get(MSG_FLOW, 6111));

    double minimum = 0;
    const uint16_t before = g_Rv2Settings.PriPTOL.load();
    script.Then(DNumKeypad::kTemplate, [&](CDialog& dialog) {
        auto& pad = static_cast<DNumKeypad&>(dialog);
        minimum = pad.m_minimum;
        plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
    });
    finger.Tap(*page, DRV2PGTPrimarySetup::kPosTol);
    EXPECT_EQ(minimum, 5.0);
    EXPECT_EQ(g_Rv2Settings.PriPTOL.load(), before) << "a cancelled pad changes nothing";
}

TEST_F(Rv2Pages, ClosingThePgtPageUnchangedStillWritesTheSettingsFile)
{
    ASSERT_NE(Open<DRV2PGTPrimarySetup>(kPgtScreen), nullptr);
    std::filesystem::remove(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini"));
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    EXPECT_TRUE(std::filesystem::exists(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini")));
}

// ---- Mode ----

TEST_F(Rv2Pages, TheModePageShowsOnlyTheLiquidAndLegacyButtonsWithTheFamilysButtonGreen)
{
    for (int family : {0, 2}) {
        theApp.m_flowCtrlFamily = family;
        DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        plat::testing::Pump();
        EXPECT_TRUE(Visible(page, DRV2InitialSetup::kLiquidButton));
        EXPECT_TRUE(Visible(page, DRV2InitialSetup::kLegacyButton));
        EXPECT_FALSE(Visible(page, DRV2InitialSetup::kDryButton));
        EXPECT_FALSE(Visible(page, DRV2InitialSetup::kDualButton));
        EXPECT_FALSE(Visible(page, DRV2InitialSetup::kLiquidSetup));
        EXPECT_FALSE(Visible(page, DRV2InitialSetup::kDrySetup));
        SavedWindow shot(page->m_hWnd, "rv2_mode_family" + std::to_string(family));
        ASSERT_TRUE(shot.ok());
        for (int button : {DRV2InitialSetup::kLiquidButton, DRV2InitialSetup::kLegacyButton}) {
            CRect r;
            page->GetDlgItem(button)->GetWindowRect(&r);
            page->ScreenToClient(&r);
            const bool green = shot.Count(r, DRV2InitialSetup::kOnFace) > r.Width() * r.Height() / 3;
            EXPECT_EQ(green, button == DRV2InitialSetup::FamilyButton(family)) << family << " " << button;
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(Rv2Pages, ChangingTheFamilyWritesOrnwell2AndRestartsLoggingOnlyWhenItChanged)
{
    theApp.m_flowCtrlFamily = 2;
    DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    g_Logging.SetError(7);
    finger.Tap(*page, DRV2InitialSetup::kLiquidButton);
    EXPECT_EQ(theApp.m_flowCtrlFamily.load(), 0);
    EXPECT_EQ(theApp.m_rv2Variant, 0);
    EXPECT_EQ(GetPrivateProfileString("RV2", "CpuFlowOpMode", "<none>", kOrnwell2, 16), "0");
    EXPECT_EQ(g_Logging.GetError(), 0) << "logging restarted";
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_EQ(g_FlowControl.GetRv2Status().machineState, RV2Message::kStateUndefined) << "exchange re-initialised";

    g_Logging.SetError(7);
    finger.Tap(*page, DRV2InitialSetup::kLiquidButton);
    EXPECT_EQ(g_Logging.GetError(), 7) << "the same family does not restart logging";
    g_Logging.SetError(0);
}

TEST_F(Rv2Pages, LegacyResetIsDisabledOnceAControllerWasFound)
{
    const struct {
        int kind;
        bool enabled;
    } cases[] = {{FCK_UNKNOWN, true}, {FCK_NODATA, true}, {FCK_CORVANE, false}};
    theApp.m_flowCtrlFamily = 2;
    for (const auto& c : cases) {
        g_FlowControl.m_ctrlKind = c.kind;
        DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Enabled(page, DRV2InitialSetup::kLegacyReset), c.enabled) << c.kind;
        EXPECT_EQ(Text(page, DRV2InitialSetup::kLegacyState), g_MsgTable.Get(MSG_SVLDIALOG, c.enabled ? 20144 : 20145));
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// ---- Advanced ----

TEST_F(Rv2Pages, CalibrationsAreNormalisedAndAMeterCalThatIsNoNumberIsLeftAlone)
{
    EXPECT_EQ(DFlowControlAdv::NormalisedPellamMeterCal(15000), 150);
    EXPECT_EQ(DFlowControlAdv::NormalisedPellamMeterCal(1200), 1200);
    EXPECT_TRUE(std::isinf(DFlowControlAdv::NormalisedPellamMeterCal(HUGE_VAL)));
    EXPECT_TRUE(std::isnan(DFlowControlAdv::NormalisedPellamMeterCal(NAN)));
    const struct {
        int in, out;
    } valves[] = {{25000, 2500}, {250000, 2500}, {9999, 9999}, {10000, 1000}};
    for (const auto& v : valves)
        EXPECT_EQ(DFlowControlAdv::NormalisedValveCal(v.in), v.out) << v.in;

    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_ctrlKind = FCK_PELLAM;
    g_FlowControl.MeterCal = 15000;
    g_FlowControl.ValveCal = 25000;
    ASSERT_NE(Open<DFlowControlAdv>(kAdvancedScreen), nullptr);
    EXPECT_EQ(g_FlowControl.MeterCal.load(), 150);
    EXPECT_EQ(g_FlowControl.ValveCal.load(), 2500);
}

TEST_F(Rv2Pages, TheTrimRateListStopsAtFifteenPercentOfTheTarget)
{
    const auto asText = [](std::span<const double> v) {
        std::vector<std::string> out;
        for (double d : v)
            out.push_back(plat::Format("%.2f", d));
        return out;
    };
    const std::vector<std::string> large = asText(DFlowControlAdv::TrimRateEntries(UNITS_US, 93.539563));
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(large.front(), "0.10");
    EXPECT_EQ(large.back(), "1.50");
    EXPECT_EQ(DFlowControlAdv::TrimRateTable(UNITS_US, 18.7).front(), 0.01) << "18.7 takes the small table";
    EXPECT_EQ(DFlowControlAdv::TrimRateTable(UNITS_US, 18.71).front(), 0.1);

    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.TargetRate = 93.539563;
    g_Rv2Settings.TrimMode = 1;
    g_Rv2Settings.TrimRateIdx = 500;
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Entries(page, DFlowControlAdv::kTrimList), large);
    EXPECT_EQ(Selected(page, DFlowControlAdv::kTrimList), "1.50") << "an index past the list: the last entry";
    EXPECT_EQ(g_Rv2Settings.TrimRateIdx.load(), static_cast<int>(large.size()) - 1);
    EXPECT_EQ(Rv2Key("RV2 Liquid", "TrimRateIdx"), std::to_string(large.size() - 1));
    g_Rv2Settings.TrimMode = 0;
}

TEST_F(Rv2Pages, TheLiquidFamilyWithoutAnRv2KindDisablesParametersAndTestWithRv2OnlyPrompts)
{
    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, DFlowControlAdv::kParamsButton));
    EXPECT_FALSE(Enabled(page, DFlowControlAdv::kTestButton));
    EXPECT_EQ(Text(page, DFlowControlAdv::kParamsPrompt), "RV2 Only");
    EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), "RV2 Only");
    EXPECT_TRUE(Visible(page, DFlowControlAdv::kValveAdjustButton));
    EXPECT_FALSE(Visible(page, DFlowControlAdv::kMeterCalButton));
}

TEST_F(Rv2Pages, TheValveTestHoldsAutomaticModeOffAndEveryWayOutGivesItBack)
{
    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    for (int way : {0, 1}) {
        DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        finger.Tap(*page, DFlowControlAdv::kTestButton);
        EXPECT_TRUE(page->IsValveTestRunning());
        EXPECT_FALSE(g_FlowControl.m_automaticMode.load());
        std::filesystem::remove(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini"));
        finger.Tap(*page, way == 0 ? SVLDialog::kBackButton : SVLDialog::kExitButton);
        EXPECT_TRUE(g_FlowControl.m_automaticMode.load()) << way;
        EXPECT_TRUE(std::filesystem::exists(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini"))) << way;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(Rv2Pages, TheValveTestAlternatesOpenAndClosedOnItsTicksAndStopsOnTheSecondPress)
{
    theApp.m_flowCtrlFamily = 2;
    const struct {
        int kind;
        std::vector<std::string> prompts;  // after each of three ticks
    } cases[] = {
        {FCK_SKIMWELL,
         {g_MsgTable.Get(MSG_FLOW, 6781), g_MsgTable.Get(MSG_FLOW, 6782), g_MsgTable.Get(MSG_FLOW, 6781)}},
        {FCK_CORVANE,
         {g_MsgTable.Get(MSG_FLOW, 6781), g_MsgTable.Get(MSG_FLOW, 6782), g_MsgTable.Get(MSG_FLOW, 6781)}},
    };
    for (const auto& c : cases) {
        g_FlowControl.m_ctrlKind = c.kind;
        DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        finger.Tap(*page, DFlowControlAdv::kTestButton);
        for (const std::string& prompt : c.prompts) {
            page->OnTimer(DFlowControlAdv::kTestTimer);
            EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), prompt) << c.kind;
        }
        finger.Tap(*page, DFlowControlAdv::kTestButton);
        EXPECT_FALSE(page->IsValveTestRunning());
        EXPECT_TRUE(g_FlowControl.m_automaticMode.load());
        EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), "");
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// ---- Pictures ----

TEST_F(Rv2Pages, EveryPageByDayAndByNight)
{
    theApp.m_flowCtrlFamily = 0;
    doc->AddRV2Warning(1);
    doc->AddRV2Warning(601);
    SaveDayAndNight<DRV2InitialSetup>(kModeScreen, "rv2_mode");
    SaveDayAndNight<DRV2Warnings>(kWarningsScreen, "rv2_warnings");
    SaveDayAndNight<DRV2InfoList>(kInfoScreen, "rv2_info");
    SaveDayAndNight<DRV2PGTPrimarySetup>(kPgtScreen, "rv2_pgt");
    SaveDayAndNight<DFlowControlAdv>(kAdvancedScreen, "flow_advanced_rv2");
    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    SaveDayAndNight<DFlowControlAdv>(kAdvancedScreen, "flow_advanced_legacy");
}

}  // namespace
