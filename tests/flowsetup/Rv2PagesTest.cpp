// The controller-family, advanced flow-control and second-generation pages in the real main
// frame on a temp drive C:, opened through the navigator and driven by touch (the real number
// pad and lists) and by the keypad: what they show, what they store in Ornwell2.ini and the RV2
// settings file, and what they leave behind when the pilot goes.
#include <cmath>
#include <filesystem>
#include <memory>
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
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/ui/CListBox.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/Rv2Exchange.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/PageLayout.h"
#include "view/CVelmoraView.h"

namespace {

using namespace keys;
// Tests the RV2 mode, warnings, info and PGT pages and the advanced flow-control page, each opened
// by screen number through the setup fixture and driven by touch or keypad. Rv2Pages saves the
// family, variant, controller kind and text, the calibrations and the target rate, loads the RV2
// settings and holds the flow timer. Its TearDown closes the page first and restores afterwards.
// LegacyValveTest runs the valve test against the COM1 controller peer on the finger's clock.
// Rv2PagesAtTheController moves COM1 to an RV2 peer and steps an Rv2Exchange on an injected tick.
// Arrivals reads what a peer received since its last look.
constexpr int kModeScreen = 63;
constexpr int kWarningsScreen = 64;
constexpr int kInfoScreen = 65;
constexpr int kPgtScreen = 66;
constexpr int kAdvancedScreen = 40;
constexpr int kBoomScreen = 46;
// Rv2Key reads this RV2 settings file; the mode tests read the CpuFlowOpMode key from
// Ornwell2.ini.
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
        // With no controller answering, the flow cycle's watchdog would start the exchange
        // again (InitRv2) at a time of its own.
        m_flowTimer.Hold();
    }

    void TearDown() override
    {
        // Closing the page before restoring lets its own close steps, such as lowering the
        // warnings-page flag or writing the settings file, happen while the test's state is still
        // in place.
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
        // These flags are set back to their resting values, so a test that left the valve test or
        // the warnings page open does not carry that into the next test.
        g_FlowControl.m_automaticMode = true;
        g_FlowControl.m_rv2WarningsPageOpen = 0;
        g_FlowControl.m_rv2ClearWarningsPending = 0;
        SetupPageFixture::TearDown();
        // The flow timer is released only after everything is restored, so the flow cycle never
        // runs on the test's changed settings.
        m_flowTimer.Release();
    }

    static std::vector<std::string> Lines(CWnd* page, int listId)
    {
        auto* list = static_cast<CListBox*>(page->GetDlgItem(listId));
        std::vector<std::string> lines;
        // The null check turns a missing control into an empty list; Entries has no such check.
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
        // The document's display mode and the buttons' night mode are both switched, because the
        // page draws with both. Both go back to day afterwards so that later tests draw by day.
        for (int night : {0, 1}) {
            doc->DisplayMode = night;
            SVLButton::SetNightMode(night);
            Page* page = Open<Page>(screen, INPUT_TOUCH);
            ASSERT_NE(page, nullptr);
            // Pending paint messages are pumped first, so the shot holds the finished drawing.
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
    HeldFlowTimer m_flowTimer{false};
};

// ---- Warnings ----

TEST_F(Rv2Pages, WarningsListTheDocumentsWarningsButHideDualTextsInTheLiquidFamily)
{
    // Each line is a space, the code, a tab, a letter and a tab before the text. Family 0 drops
    // warning 301's dual-channel text, while family 3 lists all three; 302 appears in both.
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
        // The heading control holds exactly one line, message 20540 of the dialog table.
        EXPECT_EQ(Lines(page, DRV2Warnings::kHeading), std::vector<std::string>{g_MsgTable.Get(MSG_SVLDIALOG, 20540)});
        // Opening the warnings page raises m_rv2WarningsPageOpen to 1, and closing it lowers the
        // flag to 0 again.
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
    // The reset empties the page's list and the document's list at once, and sets a pending clear
    // for the controller.
    finger.Tap(*page, DRV2Warnings::kResetButton);
    EXPECT_TRUE(Lines(page, DRV2Warnings::kList).empty());
    EXPECT_TRUE(doc->GetRV2Warnings().empty());
    EXPECT_EQ(g_FlowControl.m_rv2ClearWarningsPending.load(), 1) << "the clear went to the controller";
    doc->AddRV2Warning(1);
    // Calling OnTimer with the page's timer id runs one tick directly, and that tick refills the
    // list from the document.
    page->OnTimer(DRV2Warnings::kTimer);
    EXPECT_EQ(Lines(page, DRV2Warnings::kList), std::vector<std::string>{" 1\tL\tLow aircraft supply voltage"});
}

TEST_F(Rv2Pages, InitRv2WhileTheWarningsPageIsOpenStopsTheLatestWarningBeingAskedFor)
{
    theApp.m_flowCtrlFamily = 0;
    ASSERT_NE(Open<DRV2Warnings>(kWarningsScreen), nullptr);
    ASSERT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 1);
    // InitRv2 lowers the flag even though the page is still open.
    g_FlowControl.InitRv2();
    EXPECT_EQ(g_FlowControl.m_rv2WarningsPageOpen.load(), 0);
}

// ---- Info ----

TEST_F(Rv2Pages, InfoListsOnlyTheHeadingAndMachineStateBeforeAnyStatus)
{
    // InitRv2 first leaves the status undefined, so only the heading and the machine-state line
    // are listed and the rate button stays hidden.
    g_FlowControl.InitRv2();
    DRV2InfoList* page = Open<DRV2InfoList>(kInfoScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Lines(page, DRV2InfoList::kList),
              (std::vector<std::string>{"RV2 Hardware / Firmware / Software Info", " Machine State: 15_MODE_UNDEFINED"}));
    EXPECT_FALSE(Visible(page, DRV2InfoList::kRateButton));
}

TEST_F(Rv2Pages, InfoShowsWhatWasReceivedWhileTheStateIsDefined)
{
    // The status is built by hand. Firmware 2, 1 with build 77 prints as 2.1.0.0.77, the voltage
    // 27.94 rounds to one decimal as 27.9, and the unset UB voltage and CPU temperature print as a
    // padded 0.0.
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
    // Back in the undefined state, only the two lines of the bare list remain.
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
        // Which loop alone goes out is shown at the controller (Rv2PagesAtTheController).
        EXPECT_EQ(g_FlowControl.GetRv2Channel().gainsPending[c.flow ? 1 : 0], 1);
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
    // The pad is scripted to type 567 and to report its title and units text.
    PadTypes("567", &title, &units);
    finger.Tap(*page, DRV2PGTPrimarySetup::kFlowGGain);
    EXPECT_EQ(g_Rv2Settings.PriFGGain.load(), 567);
    EXPECT_EQ(Text(page, DRV2PGTPrimarySetup::kFlowGGainText), "567");
    EXPECT_EQ(g_FlowControl.GetRv2Channel().gainsPending[1], 1);
    EXPECT_EQ(units, "Enter 0 to 1000");
    EXPECT_EQ(title, g_MsgTable.Get(MSG_FLOW, 6111));

    double minimum = 0;
    const uint16_t before = g_Rv2Settings.PriPTOL.load();
    // This scripted step reads the pad's lower limit and then leaves by the pad's exit button
    // without typing.
    script.Then(DNumKeypad::kTemplate, [&](CDialog& dialog) {
        auto& pad = static_cast<DNumKeypad&>(dialog);
        minimum = pad.m_minimum;
        plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
    });
    finger.Tap(*page, DRV2PGTPrimarySetup::kPosTol);
    // The position tolerance's pad starts at 5, where the flow tolerance starts at 0.
    EXPECT_EQ(minimum, 5.0);
    EXPECT_EQ(g_Rv2Settings.PriPTOL.load(), before) << "a cancelled pad changes nothing";
}

// The keypad pilot edits a gain as every other page's value: digits into the popup, EXIT takes
// it within the pad's limits, CLEAR or an empty EXIT leaves it; no number pad opens.
TEST_F(Rv2Pages, TheKeypadTypesTheGainsInItsPopupWithinThePadsLimits)
{
    // Examples: 1001 is over the G gain's 1000, so it is refused and the popup stays open and
    // emptied until CLEAR. A P gain of 0 is under its 1. An empty EXIT and a CLEAR after typing
    // 12345 both leave the value. A position tolerance of 4 is refused and 5 is taken.
    const struct {
        int entry;  // focus entry of the value
        std::atomic<uint16_t> Rv2Settings::*field;
        const char* key;  // in the settings file
        const char* range;
        const char* typed;
        int leaveBy;      // EXIT or CLEAR
        bool refused;     // the popup stays open, emptied
        int stored;       // -1: unchanged
        int loop;         // the loop whose gains are marked (1 flow, 0 position); -1 none
    } cases[] = {
        {3, &Rv2Settings::PriFGGain, "PriFGGain", "0 - 1000", "567", EXIT, false, 567, 1},
        {3, &Rv2Settings::PriFGGain, "PriFGGain", "0 - 1000", "0", EXIT, false, 0, 1},
        {3, &Rv2Settings::PriFGGain, "PriFGGain", "0 - 1000", "1001", EXIT, true, -1, -1},
        {2, &Rv2Settings::PriFPGain, "PriFPGain", "1 - 30000", "30000", EXIT, false, 30000, 1},
        {2, &Rv2Settings::PriFPGain, "PriFPGain", "1 - 30000", "0", EXIT, true, -1, -1},
        {4, &Rv2Settings::PriFTOL, "PriFTOL", "0 - 100", "", EXIT, false, -1, -1},
        {7, &Rv2Settings::PriPPGain, "PriPPGain", "1 - 30000", "12345", CLEAR, false, -1, -1},
        {8, &Rv2Settings::PriPGGain, "PriPGGain", "0 - 1000", "250", EXIT, false, 250, 0},
        {9, &Rv2Settings::PriPTOL, "PriPTOL", "5 - 100", "4", EXIT, true, -1, -1},
        {9, &Rv2Settings::PriPTOL, "PriPTOL", "5 - 100", "5", EXIT, false, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " typed \"" + c.typed + "\"");
        theApp.LoadSaveRv2Settings(true);
        const uint16_t before = (g_Rv2Settings.*c.field).load();
        // The file's value is compared only after the page is left, because leaving the page is
        // what writes the file.
        const std::string fileBefore = Rv2Key("RV2 LPGT", c.key);
        DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen);
        ASSERT_NE(page, nullptr);
        // The focus entries are 2 to 4 for the flow P, G and tolerance, and 7 to 9 for the
        // position loop; 1 and 6 are the preset buttons.
        FocusEntry(c.entry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr) << "ENTER on a value opens the keypad's popup";
        EXPECT_EQ(PopupPrompt(2), c.range);
        Type(c.typed);
        Press({c.leaveBy});
        if (c.refused) {
            ASSERT_NE(Popup(), nullptr) << "a value outside the limits is refused";
            EXPECT_EQ(PopupText(), "");
            Press({CLEAR});
        }
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_EQ(Screen(), kPgtScreen) << "the page stays";
        const int now = (g_Rv2Settings.*c.field).load();
        EXPECT_EQ(now, c.stored < 0 ? before : c.stored);
        if (c.loop >= 0)
            EXPECT_EQ(g_FlowControl.GetRv2Channel().gainsPending[c.loop], 1);
        // Whichever field a row edits, the flow G gain text must still show the stored flow G
        // gain.
        EXPECT_EQ(Text(page, DRV2PGTPrimarySetup::kFlowGGainText), std::to_string(g_Rv2Settings.PriFGGain.load()));
        Press({EXIT});
        EXPECT_EQ(Screen(), MENU_NONE) << "EXIT then leaves the page";
        EXPECT_EQ(Rv2Key("RV2 LPGT", c.key), c.stored < 0 ? fileBefore : std::to_string(c.stored));
        g_Menus.Reset();
    }
}

// The presets' lists by keypad as every page's list: ENTER drops it, ABC and DEC step it, ENTER
// takes the choice and puts the list away; the focus stays on its button meanwhile.
TEST_F(Rv2Pages, TheKeypadPicksAResponsePresetInItsList)
{
    const struct {
        int entry;
        int list;
        int key;
        int line;
        std::atomic<uint16_t> Rv2Settings::*pGain;
        std::atomic<int32_t> Rv2Settings::*quick;
        uint16_t p;
        int loop;
    } cases[] = {
        {1, DRV2PGTPrimarySetup::kFlowPresetList, DEC, 2, &Rv2Settings::PriFPGain, &Rv2Settings::PriFQuick, 6000, 1},
        {6, DRV2PGTPrimarySetup::kPosPresetList, ABC, 0, &Rv2Settings::PriPPGain, &Rv2Settings::PriPQuick, 5000, 0},
    };
    for (const auto& c : cases) {
        g_Rv2Settings.PriFQuick = 1;
        g_Rv2Settings.PriPQuick = 1;
        DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen);
        ASSERT_NE(page, nullptr);
        FocusEntry(c.entry);
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(c.list));
        Press({ENTER});
        EXPECT_TRUE(list->GetDroppedState()) << "ENTER drops the list";
        Press({c.key});
        // While the list is dropped, the key moves the selection and the focus stays on the
        // preset's entry.
        EXPECT_EQ(page->GetFocusIndex(), c.entry) << "the key steps the list, not the focus";
        EXPECT_EQ(list->GetCurSel(), c.line);
        Press({ENTER});
        EXPECT_FALSE(list->GetDroppedState());
        // Taking the choice hides the list altogether, not only its drop-down.
        EXPECT_FALSE(list->IsWindowVisible());
        EXPECT_EQ((g_Rv2Settings.*c.pGain).load(), c.p);
        EXPECT_EQ((g_Rv2Settings.*c.quick).load(), c.line);
        EXPECT_EQ(g_FlowControl.GetRv2Channel().gainsPending[c.loop], 1);
        Press({EXIT});
        EXPECT_EQ(Screen(), MENU_NONE) << "EXIT then leaves the page";
        g_Menus.Reset();
    }
}

// Each gain's pad says its whole range beside the value, on the cockpit's 640 x 480 screen.
TEST_F(Rv2Pages, EveryGainsPadShowsItsWholeRange)
{
    const struct {
        int button;
        const char* range;
    } cases[] = {
        {DRV2PGTPrimarySetup::kFlowPGain, "Enter 1 to 30000"}, {DRV2PGTPrimarySetup::kFlowGGain, "Enter 0 to 1000"},
        {DRV2PGTPrimarySetup::kFlowTol, "Enter 0 to 100"},     {DRV2PGTPrimarySetup::kPosPGain, "Enter 1 to 30000"},
        {DRV2PGTPrimarySetup::kPosGGain, "Enter 0 to 1000"},   {DRV2PGTPrimarySetup::kPosTol, "Enter 5 to 100"},
    };
    DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        std::string shown;
        std::vector<std::string> cut;
        // For each gain, the scripted pad records its units text, collects every text that does
        // not fit and every control off the screen, saves a shot, and then leaves by exit.
        script.Then(DNumKeypad::kTemplate, [&](CDialog& pad) {
            shown = pad.GetDlgItemText(DNumKeypad::kUnits);
            cut = page_layout::TextsThatDoNotFit(pad.m_hWnd);
            for (const std::string& off : page_layout::ControlsOffTheScreen(pad.m_hWnd))
                cut.push_back("off the screen: " + off);
            SavedWindow shot(pad.m_hWnd, "pgt_pad_" + std::to_string(c.button));
            EXPECT_TRUE(shot.ok());
            plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
        });
        finger.Tap(*page, c.button);
        EXPECT_TRUE(script.AllStepsTaken()) << c.range;
        EXPECT_EQ(shown, c.range);
        // Each text that does not fit or control off the screen becomes its own failure, tagged
        // with the range.
        for (const std::string& finding : cut)
            ADD_FAILURE() << c.range << ": " << finding;
    }
}

TEST_F(Rv2Pages, ClosingThePgtPageUnchangedStillWritesTheSettingsFile)
{
    ASSERT_NE(Open<DRV2PGTPrimarySetup>(kPgtScreen), nullptr);
    // The file is removed while the page is open, so its return proves that closing writes it even
    // with nothing changed.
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
            // A button counts as green when more than a third of its pixels have the on face's
            // colour; a 100 × 40 button needs over 1333 such pixels.
            const bool green = shot.Count(r, DRV2InitialSetup::kOnFace) > r.Width() * r.Height() / 3;
            EXPECT_EQ(green, button == DRV2InitialSetup::FamilyButton(family)) << family << " " << button;
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// A page in keypad input takes no click: the keypad's focus reaches the two mode buttons shown
// and ENTER on one chooses its family, back and forth.
TEST_F(Rv2Pages, TheKeypadReachesBothModeButtonsAndEnterChoosesTheFamily)
{
    theApp.m_flowCtrlFamily = 0;
    DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    // Before each DEC the lambda checks the button's focus mark, for up to kFocusEntries + 1
    // looks, so a full round of the entries is tried before it gives up.
    const auto focusOn = [&](int id) {
        for (int i = 0; i <= DRV2InitialSetup::kFocusEntries; ++i) {
            if (static_cast<SVLButton*>(page->GetDlgItem(id))->HasFocusMark())
                return true;
            Press({DEC});
        }
        return false;
    };
    // The order 2, 0, 2 chooses each family from the other one, so both directions are checked.
    for (int family : {2, 0, 2}) {
        ASSERT_TRUE(focusOn(DRV2InitialSetup::FamilyButton(family))) << family;
        Press({ENTER});
        EXPECT_EQ(theApp.m_flowCtrlFamily.load(), family);
        EXPECT_EQ(GetPrivateProfileString("RV2", "CpuFlowOpMode", "<none>", kOrnwell2, 16), std::to_string(family));
        EXPECT_EQ(g_Menus.m_pPage.load(), page) << "the page stays";
    }
    // The logging error is cleared so it does not carry into the next test.
    g_Logging.SetError(0);
}

TEST_F(Rv2Pages, ChangingTheFamilyWritesOrnwell2AndRestartsLoggingOnlyWhenItChanged)
{
    theApp.m_flowCtrlFamily = 2;
    DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Error 7 is planted first: a logging restart clears it to 0, so a 7 left behind after the
    // second tap shows that no restart happened.
    g_Logging.SetError(7);
    finger.Tap(*page, DRV2InitialSetup::kLiquidButton);
    EXPECT_EQ(theApp.m_flowCtrlFamily.load(), 0);
    EXPECT_EQ(theApp.m_rv2Variant, 0);
    EXPECT_EQ(GetPrivateProfileString("RV2", "CpuFlowOpMode", "<none>", kOrnwell2, 16), "0");
    EXPECT_EQ(g_Logging.GetError(), 0) << "logging restarted";
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    // Changing the family also restarts the RV2 exchange, which leaves the machine state
    // undefined.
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
    // Examples: a meter calibration of 15000 becomes 150 and 1200 is kept, while infinity and NaN
    // pass through as they are. A valve calibration of 25000 or 250000 becomes 2500, 9999 is kept,
    // and 10000 becomes 1000.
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
    // Opening the page with a PELLAM controller writes the normalised values back into the
    // controller's calibrations.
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
    // At this target the US list runs from 0.10 to 1.50.
    const std::vector<std::string> large = asText(DFlowControlAdv::TrimRateEntries(UNITS_US, 93.539563));
    ASSERT_FALSE(large.empty());
    EXPECT_EQ(large.front(), "0.10");
    EXPECT_EQ(large.back(), "1.50");
    ASSERT_FALSE(DFlowControlAdv::TrimRateTable(UNITS_US, 18.7).empty());
    ASSERT_FALSE(DFlowControlAdv::TrimRateTable(UNITS_US, 18.71).empty());
    // A target of 18.7 or below takes the small table starting at 0.01, and a target above it
    // takes the table starting at 0.1.
    EXPECT_EQ(DFlowControlAdv::TrimRateTable(UNITS_US, 18.7).front(), 0.01) << "18.7 takes the small table";
    EXPECT_EQ(DFlowControlAdv::TrimRateTable(UNITS_US, 18.71).front(), 0.1);

    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.TargetRate = 93.539563;
    g_Rv2Settings.TrimMode = 1;
    // An index of 500 lies past the list's end, so the page selects the last entry and writes that
    // index back to the settings and to the file.
    g_Rv2Settings.TrimRateIdx = 500;
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Entries(page, DFlowControlAdv::kTrimList), large);
    EXPECT_EQ(Selected(page, DFlowControlAdv::kTrimList), "1.50") << "an index past the list: the last entry";
    EXPECT_EQ(g_Rv2Settings.TrimRateIdx.load(), static_cast<int>(large.size()) - 1);
    EXPECT_EQ(Rv2Key("RV2 Liquid", "TrimRateIdx"), std::to_string(large.size() - 1));
    g_Rv2Settings.TrimMode = 0;
}

// The boom setup hangs off this page's SETUP for the serial controllers: a touch pilot needs the
// button as much as the keypad pilot has the key.
TEST_F(Rv2Pages, WithTheSerialControllersSetupIsShownAndATouchOnItOpensTheBoomSetup)
{
    theApp.m_flowCtrlFamily = 2;
    // With the serial family and a RIVULON controller, the SETUP button and its hint show, and a
    // tap on SETUP opens the boom setup at screen 46.
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Visible(page, SVLDialog::kSetupButton));
    EXPECT_TRUE(Visible(page, SVLDialog::kSetupHint));
    finger.Tap(*page, SVLDialog::kSetupButton);
    EXPECT_EQ(g_Menus.m_nScreen, kBoomScreen);
}

// A serial controller found and not yet asked its version is named on the page, never "???".
TEST_F(Rv2Pages, TheAdvancedPageNamesTheControllerFoundBeforeItsVersionComes)
{
    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_ctrlKind = FCK_NODATA;
    g_FlowControl.SetControllerKind(FCK_UNKNOWN);
    ASSERT_EQ(g_FlowControl.GetControllerText(), "???") << "the search";
    g_FlowControl.SetControllerKind(FCK_RIVULON);
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DFlowControlAdv::kControllerText), "RIVULON");
}

TEST_F(Rv2Pages, TheLiquidFamilyWithoutAnRv2KindDisablesParametersAndTestWithRv2OnlyPrompts)
{
    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen);
    ASSERT_NE(page, nullptr);
    // In the liquid family with no RV2 kind, the parameters and test buttons are disabled and
    // labelled "RV2 Only", while valve adjust stays shown and meter calibration is hidden.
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
    // Way 0 leaves by BACK and way 1 by EXIT. The settings file is removed first, so its return
    // shows that the way out wrote it.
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
    // The prompts are message 6781 after the first and third ticks and 6782 after the second. A
    // second press stops the test, empties the prompt and gives automatic mode back.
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

// ---- At the controllers ----

// What a controller peer received since the last look; the first look is now, once what was
// sent before has arrived.
class Arrivals {
public:
    // The constructor records the peer's count and then calls New once, so anything sent earlier
    // that is still on its way is drained and never reported.
    explicit Arrivals(const peers::ControllerPeer& peer) : m_peer(peer), m_seen(peer.Units().size()) { New(); }
    std::vector<std::string> New()
    {
        std::vector<std::string> out;
        // UnitsSince waits until what was sent has arrived before returning the units after
        // m_seen.
        for (const peers::ControllerUnit& unit : UnitsSince(g_FlowControl, m_peer, m_seen))
            out.push_back(unit.text);
        m_seen = m_peer.Units().size();
        return out;
    }

private:
    const peers::ControllerPeer& m_peer;
    size_t m_seen;
};

// The older controllers' valve test against the frame's controller peer on COM1; the page's
// window timer runs on the finger's clock.
class LegacyValveTest : public Rv2Pages {
protected:
    void SetUp() override
    {
        Rv2Pages::SetUp();
        m_type = g_FlowControl.CtrlType.load();
        // With the type OFF, BACK and EXIT pulse the valve for 2 s before giving it back.
        g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
        theApp.m_flowCtrlFamily = 2;
        // The COM1 port is opened at 9600 only if it is closed.
        if (!g_FlowControl.IsPortOpen())
            ASSERT_EQ(g_FlowControl.OpenPort(9600), SCOMM_OK);
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_FlowControl.SetCtrlType(m_type);
        Rv2Pages::TearDown();
    }

    // The page open with its valve test started; the press's time on the finger's clock.
    DFlowControlAdv* StartValveTest(uint32_t& pressed, int input = INPUT_TOUCH)
    {
        DFlowControlAdv* page = Open<DFlowControlAdv>(kAdvancedScreen, input);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        if (input == INPUT_TOUCH)
            finger.Tap(*page, DFlowControlAdv::kTestButton);
        else
            Press({keys::DEC, keys::ENTER});  // from Set Controller Parameters to Test Valve
        // The start time is taken once the tap or keypress has happened, so every later interval
        // is measured from the test's start.
        pressed = finger.Now();
        EXPECT_TRUE(page->IsValveTestRunning());
        return page;
    }

private:
    int m_type = 0;
};

TEST_F(LegacyValveTest, TheValveOpensAtThreeSecondsClosesAtSixAndIsGivenBackAtOnceOnTheSecondPress)
{
    using peers::ControllerPeer;
    // SKIMWELL opens, closes and gives the valve back with $MO, $MC and $MS. CORVANE opens and
    // closes with $FC sentences and sends nothing on the second press.
    const struct {
        int kind;
        std::string open, closed;
        std::vector<std::string> back;  // on the second press
    } cases[] = {
        {FCK_SKIMWELL, "$MO\r\n", "$MC\r\n", {"$MS\r\n"}},
        // CORVANE has no command that gives the valve back: the cycle's next rate does.
        {FCK_CORVANE, ControllerPeer::Sentence(" $FC,999.99,2"), ControllerPeer::Sentence(" $FC,000.00,3"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_FlowControl.m_ctrlKind = c.kind;
        Arrivals got(controller.peer);
        uint32_t pressed = 0;
        DFlowControlAdv* page = StartValveTest(pressed);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(g_FlowControl.m_automaticMode.load()) << "the cycle sends nothing meanwhile";
        // After 2999 ms nothing has gone out; one more millisecond brings the open command at
        // exactly 3000 ms.
        finger.LetPass(2999);
        EXPECT_TRUE(got.New().empty()) << "nothing before 3 s";
        finger.LetPass(1);
        EXPECT_EQ(got.New(), std::vector<std::string>{c.open}) << "at 3 s";
        EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), g_MsgTable.Get(MSG_FLOW, 6781));
        if (c.kind == FCK_SKIMWELL) {
            SavedWindow shot(page->m_hWnd, "flow_advanced_valve_open");
            EXPECT_TRUE(shot.ok());
        }
        // Another 3000 ms brings the close command at 6000 ms.
        finger.LetPass(3000);
        EXPECT_EQ(got.New(), std::vector<std::string>{c.closed}) << "at 6 s";
        EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), g_MsgTable.Get(MSG_FLOW, 6782));
        finger.Tap(*page, DFlowControlAdv::kTestButton);  // a tap comes a second after the last
        ASSERT_EQ(finger.Now() - pressed, 7000u);
        EXPECT_EQ(got.New(), c.back) << "at once";
        EXPECT_FALSE(page->IsValveTestRunning());
        EXPECT_TRUE(g_FlowControl.m_automaticMode.load());
        EXPECT_EQ(Text(page, DFlowControlAdv::kTestPrompt), "");
        // Six more quiet seconds show that the test's timer was killed and not only paused.
        finger.LetPass(6000);
        EXPECT_TRUE(got.New().empty()) << "the timer is gone";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LegacyValveTest, EveryWayOutOfARunningValveTestGivesTheValveBackAndWritesTheSettings)
{
    constexpr int kUnchecked = -1;
    // kUnchecked marks the ways out whose landing screen is not checked.
    const struct {
        const char* way;
        int button;  // touched, or 0
        int key;     // pressed, or 0; neither: the menus closed under the page
        int screen;  // where the pilot is afterwards
    } ways[] = {
        {"BACK", SVLDialog::kBackButton, 0, MENU_SETUP1},
        {"EXIT", SVLDialog::kExitButton, 0, kUnchecked},
        {"CLEAR key", 0, keys::CLEAR, MENU_SETUP1},
        {"EXIT key", 0, keys::EXIT, kUnchecked},
        {"SETUP", SVLDialog::kSetupButton, 0, kBoomScreen},
        {"SETUP key", 0, keys::SETUP, kBoomScreen},
        {"menus closed", 0, 0, kUnchecked},
    };
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        Arrivals got(controller.peer);
        uint32_t pressed = 0;
        // The key ways open the page in keypad input and all other ways in touch input, because
        // the page takes keys only in keypad input.
        DFlowControlAdv* page = StartValveTest(pressed, w.key ? INPUT_KEYPAD : INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        finger.LetPass(3000);
        ASSERT_EQ(got.New(), std::vector<std::string>{"$MO\r\n"}) << "the valve held open";
        // The file is removed after the valve is open, so its return shows that the way out wrote
        // it.
        std::filesystem::remove(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini"));
        if (w.button)
            finger.Tap(*page, w.button);
        else if (w.key)
            Press({w.key});
        else
            g_Menus.CloseCurrentPage();
        // Exactly one $MS must arrive, so a way out that gives the valve back twice fails.
        EXPECT_EQ(got.New(), std::vector<std::string>{"$MS\r\n"}) << "the valve given back, once";
        EXPECT_TRUE(g_FlowControl.m_automaticMode.load());
        EXPECT_TRUE(std::filesystem::exists(drive.OnC("Corvane/Data/OrnwellRV2Liq.ini")));
        if (w.screen != kUnchecked)
            EXPECT_EQ(Screen(), w.screen);
        finger.LetPass(6000);
        EXPECT_TRUE(got.New().empty()) << "the test's timer is gone";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// The second-generation controller on COM1 (a peer in place of the frame's quiet one), run by
// the frame's own view and flow timer on the test's clock; no GPS, so every step is a send
// step. The frame's controller and link are given back afterwards.
class Rv2PagesAtTheController : public Rv2Pages {
protected:
    void SetUp() override
    {
        Rv2Pages::SetUp();
        CFlowControl& flow = g_FlowControl;
        m_type = flow.CtrlType.load();
        // The GPS and the last fix time are saved and cleared here, and TearDown puts them back.
        m_gps = theApp.g_pGps.load();
        m_lastFixTime = flow.m_lastFixTime.load();
        // The injected tick starts at the current tick count.
        m_tick = std::make_unique<InjectedTick>(GetTickCount());
        // The frame's port is closed before the RV2 peer exists; TearDown later points COM1 back
        // at the frame's peer with SetComDevice.
        flow.ClosePort();
        m_peer = std::make_unique<rv2test::Rv2ControllerPeer>();
        theApp.g_pGps = nullptr;
        flow.m_lastFixTime = 0.0;
        theApp.m_flowCtrlFamily = 0;
        // A state of 1 to 14 with the type OFF would start the exchange again.
        flow.SetCtrlType(FCT_CONSTANT_RATE);
        ASSERT_EQ(flow.OpenPort(CFlowControl::kRv2Baud), SCOMM_OK);
        exchange = std::make_unique<rv2test::Rv2Exchange>(*g_pView, *m_peer, *m_tick);
        // The firmware reply is what makes the kind FCK_RV2; the row with an all-zero reply at
        // 1498 keeps the kind from changing.
        rv2().SetReply(0x36F, {1, 2, 3, 4, 0, 56});
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        CFlowControl& flow = g_FlowControl;
        // The exchange's timer is held before the port closes, so no step runs while teardown is
        // in progress.
        if (exchange)
            exchange->HoldTimer();
        flow.ClosePort();
        flow.InitRv2();
        exchange.reset();
        m_peer.reset();
        plat::SetComDevice(1, controller.peer.DevicePath());
        flow.OpenPort(9600);
        flow.SetCtrlType(m_type);
        flow.m_lastFixTime = m_lastFixTime;
        theApp.g_pGps = m_gps;
        m_tick.reset();
        Rv2Pages::TearDown();
    }

    rv2test::Rv2ControllerPeer& rv2() { return *m_peer; }

    // The exchange started again with the controller reporting this state, stepped until the
    // controller is known and in it.
    void RunningIn(uint8_t state)
    {
        rv2().SetReply(0x36A, rv2test::StatusWith(state));
        exchange->Restart();
        exchange->Running(state);
    }

    // The controller reporting another state, stepped until it is taken.
    void ToState(uint8_t state)
    {
        rv2().SetReply(0x36A, rv2test::StatusWith(state));
        // At most four steps are taken; the kind checked afterwards must still be FCK_RV2, showing
        // the exchange did not start over.
        for (int i = 0; i < 4 && g_FlowControl.GetRv2Status().machineState != state; ++i)
            exchange->Step();
        ASSERT_EQ(g_FlowControl.GetRv2Status().machineState, state);
        ASSERT_EQ(g_FlowControl.GetControllerKind(), FCK_RV2) << "no new start";
    }

    std::unique_ptr<rv2test::Rv2Exchange> exchange;

private:
    std::unique_ptr<InjectedTick> m_tick;
    std::unique_ptr<rv2test::Rv2ControllerPeer> m_peer;
    int m_type = 0;
    SGps* m_gps = nullptr;
    double m_lastFixTime = 0.0;
};

TEST_F(Rv2PagesAtTheController, TheStatusLineShowsTheMachineStateOnlyOfAKnownControllerInADefinedState)
{
    const std::string liquid = g_MsgTable.Get(MSG_FLOW, 6305);
    const struct {
        const char* name;
        bool firmware;  // the firmware reply makes the kind 11
        uint8_t state;
        std::string line;
    } cases[] = {
        {"kind 11, state 5", true, 5, liquid + " 5_LIQ_PRIMARY"},
        {"kind 11, state 14", true, 14, liquid + " 14_" + RV2Message::MachineStateName(14)},
        {"kind 11, state undefined", true, RV2Message::kStateUndefined, liquid},
        {"link up, kind not yet 11", false, 5, liquid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rv2().SetReply(0x36F, c.firmware ? rv2test::Bytes{1, 2, 3, 4, 0, 56} : rv2test::Bytes{0, 0, 0, 0, 0, 0});
        rv2().SetReply(0x36A, rv2test::StatusWith(c.state));
        exchange->Restart();
        // Up to eight steps are taken, until both the machine state and whether the kind is
        // FCK_RV2 match the row.
        for (int i = 0; i < 8 && (g_FlowControl.GetRv2Status().machineState != c.state ||
                                  (g_FlowControl.GetControllerKind() == FCK_RV2) != c.firmware);
             ++i)
            exchange->Step();
        ASSERT_EQ(g_FlowControl.GetControllerKind() == FCK_RV2, c.firmware);
        ASSERT_EQ(g_FlowControl.GetRv2Status().machineState, c.state);
        // Even in the row whose kind never becomes FCK_RV2, the link is up, so only the kind keeps
        // the state off the status line.
        ASSERT_TRUE(g_FlowControl.m_rv2Detected.load()) << "the link is up";
        DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DRV2InitialSetup::kStatusLine), c.line);
        if (c.state == 5 && c.firmware) {
            plat::testing::Pump();
            SavedWindow shot(page->m_hWnd, "rv2_mode_running");
            EXPECT_TRUE(shot.ok());
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(Rv2PagesAtTheController, TheStatusLineAndWarningLineFollowTheControllerOnThePagesTimer)
{
    RunningIn(5);
    DRV2InitialSetup* page = Open<DRV2InitialSetup>(kModeScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // With no warning yet, the warning line shows message 31634.
    ASSERT_EQ(Text(page, DRV2InitialSetup::kWarningLine), g_MsgTable.Get(MSG_PROMPT, 31634));
    rv2().SetReply(0x36A, rv2test::StatusWith(7));
    exchange->Step();
    exchange->Step();
    ASSERT_EQ(g_FlowControl.GetRv2Status().machineState, 7);
    doc->AddRV2Warning(1);
    // After 999 ms the page still shows state 5; one more millisecond lets the page's
    // once-a-second timer show state 7 and, with a warning now present, message 31632.
    finger.LetPass(999);
    EXPECT_EQ(Text(page, DRV2InitialSetup::kStatusLine), g_MsgTable.Get(MSG_FLOW, 6305) + " 5_LIQ_PRIMARY")
        << "not before the page's second";
    finger.LetPass(1);
    EXPECT_EQ(Text(page, DRV2InitialSetup::kStatusLine),
              g_MsgTable.Get(MSG_FLOW, 6305) + " 7_" + RV2Message::MachineStateName(7));
    EXPECT_EQ(Text(page, DRV2InitialSetup::kWarningLine), g_MsgTable.Get(MSG_PROMPT, 31632));
}

TEST_F(Rv2PagesAtTheController, TheFlowGainsChosenOnThePgtPageReachTheControllerInARunningStateOnly)
{
    const struct {
        uint8_t state;
        bool running;
    } cases[] = {{2, false}, {3, true}, {14, true}, {RV2Message::kStateUndefined, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // What the start marked goes out and is acknowledged while running; then the state of
        // the case, reached without the controller seeming to restart (a configuration state
        // after a running one would start the exchange again).
        RunningIn(5);
        // The first steps after the start send and acknowledge the gains the start marked, so the
        // second step carries no flow gains and later counts belong to the page alone.
        exchange->Step();
        ASSERT_EQ(rv2test::Count(rv2test::HeadersOf(exchange->Step()), rv2test::kFlowGains), 0);
        // The undefined state comes in between, because reaching a configuration state straight
        // from a running one would restart the exchange.
        ToState(RV2Message::kStateUndefined);
        ToState(c.state);
        g_Rv2Settings.PriFQuick = 0;  // the page opens on Slow Response
        DRV2PGTPrimarySetup* page = Open<DRV2PGTPrimarySetup>(kPgtScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        TapListLine(page, DRV2PGTPrimarySetup::kFlowPreset, DRV2PGTPrimarySetup::kFlowPresetList, 2);
        ASSERT_EQ(g_Rv2Settings.PriFQuick.load(), 2);
        if (c.state == 3) {
            plat::testing::Pump();
            SavedWindow shot(page->m_hWnd, "rv2_pgt_fast_response");
            EXPECT_TRUE(shot.ok());
        }
        // One step is taken after the choice. In a row that does not run, the state moves to 5 and
        // two more steps pass before the gains go out.
        std::vector<RV2Message> sent = exchange->Step();
        if (!c.running) {
            EXPECT_EQ(rv2test::Count(rv2test::HeadersOf(sent), rv2test::kFlowGains), 0) << "not in this state";
            rv2().SetReply(0x36A, rv2test::StatusWith(5));
            exchange->Step();
            sent = exchange->Step();
            ASSERT_EQ(g_FlowControl.GetRv2Status().machineState, 5);
        }
        const rv2test::Headers headers = rv2test::HeadersOf(sent);
        ASSERT_EQ(rv2test::Count(headers, rv2test::kFlowGains), 1) << ::testing::PrintToString(headers);
        const RV2Message gains = rv2test::Rv2Exchange::Find(sent, rv2test::kFlowGains);
        // Words at offsets 2, 4 and 6 carry the fast preset's P, G and tolerance: 6000, 100 and
        // 50.
        EXPECT_EQ(gains.U16(2), 6000);
        EXPECT_EQ(gains.U16(4), 100);
        EXPECT_EQ(gains.U16(6), 50);
        EXPECT_EQ(rv2test::Count(headers, rv2test::kPositionGains), 0) << "the position loop was not changed";
        // The step after the send carries no flow gains, because the controller acknowledged them.
        EXPECT_EQ(rv2test::Count(rv2test::HeadersOf(exchange->Step()), rv2test::kFlowGains), 0) << "acknowledged";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// ---- Pictures ----

TEST_F(Rv2Pages, EveryPageByDayAndByNight)
{
    theApp.m_flowCtrlFamily = 0;
    // Warnings 1 and 601 give the warnings page lines to draw.
    doc->AddRV2Warning(1);
    doc->AddRV2Warning(601);
    SaveDayAndNight<DRV2InitialSetup>(kModeScreen, "rv2_mode");
    SaveDayAndNight<DRV2Warnings>(kWarningsScreen, "rv2_warnings");
    SaveDayAndNight<DRV2InfoList>(kInfoScreen, "rv2_info");
    SaveDayAndNight<DRV2PGTPrimarySetup>(kPgtScreen, "rv2_pgt");
    SaveDayAndNight<DFlowControlAdv>(kAdvancedScreen, "flow_advanced_rv2");
    // The serial family with a SKIMWELL controller draws the advanced page's legacy layout.
    theApp.m_flowCtrlFamily = 2;
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    SaveDayAndNight<DFlowControlAdv>(kAdvancedScreen, "flow_advanced_legacy");
}

}  // namespace
