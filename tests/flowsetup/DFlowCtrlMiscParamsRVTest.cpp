// The controller diagnostics page in the real main frame, opened through the navigator, against
// the controller peer on COM1: the layout by kind, the TADs by touch and keypad and what reaches
// the controller and the settings, the version text, the program load offered only on the
// ground, the sentences exchanged shown while the page is open, and every way out.
#include <string>
#include <vector>

#include "flowsetup/DFlowCtrlMiscParamsRV.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/flowsetup/FlowPageFixture.h"
#include "tests/support/GivenGps.h"

namespace {

using namespace keys;
using P = DFlowCtrlMiscParamsRV;
using peers::ControllerPeer;

// DiagnosticsPage opens the diagnostics page. It can also replace the app's GPS with a given fix
// at a chosen ground speed. TearDown puts the frame's GPS back.
class DiagnosticsPage : public FlowPageFixture {
protected:
    // The frame's GPS is restored before the base TearDown, so that teardown does not run with the
    // given GPS still installed.
    void TearDown() override
    {
        theApp.g_pGps = m_frameGps;
        FlowPageFixture::TearDown();
    }
    P* OpenDiagnostics(int input = INPUT_TOUCH) { return Open<P>(P::kScreen, input); }
    // The aircraft's ground speed, metres per second, on a valid published fix.
    void Speed(double metresPerSecond)
    {
        // The frame's GPS is saved only on the first call, so later calls do not overwrite it with
        // the given one.
        if (!m_frameGps)
            m_frameGps = theApp.g_pGps;
        SPosGps fix;
        fix.latitude = kLat;
        fix.longitude = kLon;
        fix.speed = static_cast<float>(metresPerSecond);
        given.Give(fix);
        // From this point the app reads the given fix, including its speed, until TearDown
        // restores the frame's GPS.
        theApp.g_pGps = &given;
    }

    GivenGps given;

private:
    SGps* m_frameGps = nullptr;
};

// Each kind and family decides whether the second channel, the diagnostics group with the versions
// button, and the sent text are visible. It also decides the group title and the caption. Every
// case sets the diagnostics display to 1 when the page opens.
TEST_F(DiagnosticsPage, LayoutByKindAndFamily)
{
    struct Case {
        const char* name;
        int kind;
        int family;
        bool channel2, diagnostics, sentShown;
        std::string title1, caption;
    };
    const std::string caption = "TAD / Diagnostics & Troubleshooting";
    const Case cases[] = {
        {"RIVULON", FCK_RIVULON, 2, false, true, false, Msg18(20147), caption},
        {"DUAL RIVULON", FCK_DUAL_RIVULON, 2, true, true, true, " Controller 1 ", caption},
        {"second generation liquid", FCK_RV2, 0, false, false, false, Msg18(20240), Msg18(20711)},
        {"second generation dual", FCK_RV2, 3, true, false, false, Msg18(20240), Msg18(20711)},
    };
    for (const Case& c : cases) {
        Kind(c.kind, c.family);
        P* page = OpenDiagnostics();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Visible(page, P::kGroup2), c.channel2) << c.name;
        EXPECT_EQ(Visible(page, P::kTadButton2), c.channel2) << c.name;
        EXPECT_EQ(Visible(page, P::kDiagnosticsGroup), c.diagnostics) << c.name;
        EXPECT_EQ(Visible(page, P::kVersionsButton), c.diagnostics) << c.name;
        EXPECT_EQ(Visible(page, P::kSentText), c.sentShown) << c.name;
        EXPECT_EQ(Text(page, P::kGroup1), c.title1) << c.name;
        EXPECT_EQ(page->GetWindowText(), c.caption) << c.name;
        EXPECT_EQ(Text(page, P::kReceivedLabel), g_MsgTable.Get(MSG_PROMPT, 31103)) << c.name;
        EXPECT_EQ(g_FlowControl.m_diagnosticsDisplay.load(), 1) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }

    // SLUICOR hides the TAD, default, test, load, setup and received controls. It keeps the
    // versions button and the spray-off text, and gives the diagnostics group its own title.
    Kind(FCK_SLUICOR);
    P* page = OpenDiagnostics();
    ASSERT_NE(page, nullptr);
    for (int id : {P::kGroup1, P::kTadButton1, P::kDefaultButton, P::kTestValvesButton, P::kLoadProgramButton,
                   int{SVLDialog::kSetupButton}, P::kReceivedText})
        EXPECT_FALSE(Visible(page, id)) << id;
    EXPECT_TRUE(Visible(page, P::kVersionsButton));
    EXPECT_TRUE(Visible(page, P::kSprayOffText));
    EXPECT_EQ(Text(page, P::kDiagnosticsGroup), " Sluicor CLOSE/OPEN BIN Status Message ");
}

// Default with both TADs already at 40 marks neither as changed. A TAD of 20 is not taken, and the
// page and field keep 40. A TAD of 95 on channel 2 is taken, shown, and written to the Rivulon
// TAD2 profile entry.
TEST_F(DiagnosticsPage, TadsReachTheSettingsAndThePeerOnlyWhatTheControllerTakesIsShown)
{
    Kind(FCK_DUAL_RIVULON);
    g_FlowControl.TAD = 40;
    g_FlowControl.TAD2 = 40;
    g_FlowControl.m_tadChanged = false;
    g_FlowControl.m_tad2Changed = false;
    P* page = OpenDiagnostics();
    ASSERT_NE(page, nullptr);
    finger.Tap(*page, P::kDefaultButton);
    EXPECT_FALSE(g_FlowControl.m_tadChanged.load()) << "both already 40: no SetTad";
    EXPECT_FALSE(g_FlowControl.m_tad2Changed.load());

    PadTypes("20");
    finger.Tap(*page, P::kTadButton1);
    EXPECT_EQ(g_FlowControl.TAD.load(), 40) << "the controller takes no 20";
    EXPECT_EQ(page->GetTad(false), 40);
    EXPECT_EQ(Text(page, P::kTadField1), "40");
    PadTypes("95");
    finger.Tap(*page, P::kTadButton2);
    EXPECT_EQ(g_FlowControl.TAD2.load(), 95);
    EXPECT_EQ(Text(page, P::kTadField2), "95");
    EXPECT_EQ(plat::GetProfileInt("Rivulon", "TAD2", -1), 95);

    // The next transmission carries the new TAD to the controller; the page shows it as sent.
    const size_t before = SentCount();
    SPosGps fix;
    fix.speed = 20.0f;
    // The send timer is armed at 0 so that the transmission for this 20 m/s fix sends at once.
    // Exactly one sentence goes out, and it carries ",d,95".
    g_FlowControl.ArmTimer(CFlowControl::FT_SEND, 0);
    g_FlowControl.TransmitForFix(fix);
    const std::vector<std::string> sent = SentSince(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(",d,95"), std::string::npos) << sent[0];
    // Pumping the messages lets the page show the sentence it was handed as sent.
    plat::testing::Pump();
    EXPECT_NE(Text(page, P::kSentText).find(",d,95"), std::string::npos) << Text(page, P::kSentText);
}

// On the keypad, TAD 1's popup takes 20 to 180. 120 is stored and shown. With a single channel,
// DEC then skips the hidden TAD 2 and lands on the test valves entry.
TEST_F(DiagnosticsPage, TadOnTheKeypadPopup)
{
    Kind(FCK_RIVULON);
    g_FlowControl.TAD = 40;
    P* page = OpenDiagnostics(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kTadEntry1);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), g_MsgTable.Get(MSG_FLOW, 6618));
    EXPECT_EQ(PopupPrompt(2), "20 - 180 millisec");
    Enter("120");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(g_FlowControl.TAD.load(), 120);
    EXPECT_EQ(Text(page, P::kTadField1), "120");
    Press({DEC});
    EXPECT_EQ(page->GetFocusIndex(), P::kTestValvesEntry) << "TAD 2 is hidden for the single channel";
}

// The 26-character text gives its first 12 characters, "ABCDEFGHIJKL", and its last 20,
// "GHIJKLMNOPQRSTUVWXYZ". The two parts overlap on G to L.
TEST_F(DiagnosticsPage, FirmwareTextShowsItsFirstTwelveAndLastTwentyCharacters)
{
    Kind(FCK_RIVULON);
    g_FlowControl.SetFirmwareText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    P* page = OpenDiagnostics();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, P::kVersionText), g_MsgTable.Get(MSG_FLOW, 6792) + " ABCDEFGHIJKL\n" +
                                                g_MsgTable.Get(MSG_FLOW, 6793) + " GHIJKLMNOPQRSTUVWXYZ");
}

// Each tap of Versions sends one "version" line. The load button appears, enabled, only when the
// version is acknowledged and the speed is 5 m/s. At 6 m/s it does not appear, even when
// acknowledged.
TEST_F(DiagnosticsPage, VersionsAsksThePeerAndTheLoadIsOfferedOnlyOnTheGroundOnceAcknowledged)
{
    struct Case {
        double speed;
        bool acknowledged;
        bool offered;
    };
    const Case cases[] = {{6.0, true, false}, {5.0, false, false}, {5.0, true, true}};
    for (const Case& c : cases) {
        Kind(FCK_RIVULON);
        Speed(c.speed);
        // The flag is cleared before the page opens so the load button starts hidden. The case's
        // value is set only once the page is open.
        g_FlowControl.m_versionAcknowledged = false;
        P* page = OpenDiagnostics();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(Visible(page, P::kLoadProgramButton));
        g_FlowControl.m_versionAcknowledged = c.acknowledged;
        const size_t before = SentCount();
        finger.Tap(*page, P::kVersionsButton);
        EXPECT_EQ(SentSince(before), std::vector<std::string>{"version\n"});
        EXPECT_EQ(Visible(page, P::kLoadProgramButton), c.offered) << c.speed;
        EXPECT_EQ(Enabled(page, P::kLoadProgramButton), c.offered) << c.speed;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(DiagnosticsPage, NoToTheLoadQuestionChangesNothing)
{
    Kind(FCK_RIVULON);
    Speed(0.0);
    g_FlowControl.m_versionAcknowledged = true;
    P* page = OpenDiagnostics();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Visible(page, P::kLoadProgramButton));
    const size_t before = SentCount();
    // EXIT answers the load question with no. No sentence goes out, the acknowledgement stays set,
    // the button stays enabled and the sent label is unchanged.
    AnswerInTurn({EXIT});  // NO
    finger.Tap(*page, P::kLoadProgramButton);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("ABSOLUTELY SURE"), std::string::npos);
    EXPECT_EQ(SentSince(before), std::vector<std::string>{});
    EXPECT_TRUE(g_FlowControl.m_versionAcknowledged.load());
    EXPECT_TRUE(Enabled(page, P::kLoadProgramButton));
    EXPECT_EQ(Text(page, P::kSentLabel), g_MsgTable.Get(MSG_PROMPT, 31102));
}

// A RIVULON status with a flow of 12.5 is sent from the peer. Parsing runs up to 100 times until
// data is seen. The received text must then contain the status up to its first '*'.
TEST_F(DiagnosticsPage, SentencesReceivedFromThePeerShowWhileThePageIsOpen)
{
    Kind(FCK_RIVULON);
    P* page = OpenDiagnostics();
    ASSERT_NE(page, nullptr);
    ControllerPeer::Channel channel;
    channel.flow = 12.5;
    const std::string status = ControllerPeer::RivulonStatus(channel);
    Peer().Send(status);
    for (int i = 0; i < 100 && !g_FlowControl.m_dataSeen.load(); ++i)
        g_FlowControl.ParseInput();
    ASSERT_TRUE(g_FlowControl.m_dataSeen.load());
    plat::testing::Pump();
    EXPECT_NE(Text(page, P::kReceivedText).find(status.substr(0, status.find('*'))), std::string::npos)
        << Text(page, P::kReceivedText);
}

// CLEAR and EXIT restore automatic mode. SETUP, Test Valve(s) and a navigator change do not. Every
// way out clears the diagnostics display.
TEST_F(DiagnosticsPage, EveryWayOutStopsTheDiagnosticsBackAndExitGiveAutomaticMode)
{
    struct Case {
        const char* name;
        // A key of 0 means the navigator goes to another screen instead of a key being pressed.
        int key;  // 0: the navigator replaces the page
        int screen;
        bool automatic;
    };
    const Case cases[] = {
        {"CLEAR", CLEAR, MENU_SETUP1, true},
        {"EXIT", EXIT, MENU_NONE, true},
        {"SETUP", SETUP, P::kMeterCalScreen, false},
        {"Test Valve(s)", ENTER, P::kValveTestScreen, false},
        {"another screen", 0, MENU_SETUP1, false},
    };
    for (const Case& c : cases) {
        Kind(FCK_RIVULON);
        P* page = OpenDiagnostics(INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        g_FlowControl.m_automaticMode = false;
        // ENTER only leads to the valve test when the focus is on the test valves entry, so the
        // focus is moved there first.
        if (c.key == ENTER)
            FocusOn(page, P::kTestValvesEntry);
        if (c.key)
            Press({c.key});
        else
            g_Menus.GoToScreen(MENU_SETUP1);
        EXPECT_EQ(Screen(), c.screen) << c.name;
        EXPECT_EQ(g_FlowControl.m_diagnosticsDisplay.load(), 0) << c.name;
        EXPECT_EQ(g_FlowControl.m_automaticMode.load(), c.automatic) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// The dual layout is saved in both looks with a set firmware text, so the version text is filled
// in. The default button is passed along with the screen id.
TEST_F(DiagnosticsPage, PicturesByDayAndNight)
{
    Kind(FCK_DUAL_RIVULON);
    g_FlowControl.SetFirmwareText("RV 4.12G     2026-11-02 10:14:55");
    SavePictures<P>(P::kScreen, "flow_diagnostics", P::kDefaultButton);
}

}  // namespace
