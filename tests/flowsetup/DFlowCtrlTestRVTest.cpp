// The valve test page in the real main frame, opened through the navigator, against the
// controller peer on COM1: the layout by kind, the valve commands the peer receives, the times
// by touch and by keypad, the close-out on every way of leaving, and the reported positions.
#include <string>
#include <vector>

#include "flowsetup/DFlowCtrlTestRV.h"
#include "tests/flowsetup/FlowPageFixture.h"

namespace {

using namespace keys;
using P = DFlowCtrlTestRV;
using Texts = std::vector<std::string>;
// The screen number the navigator opens the valve test page by.
constexpr int kScreen = 44;

// No extra setup: each test picks the controller kind and family with Kind before opening.
class ValveTestPage : public FlowPageFixture {};

TEST_F(ValveTestPage, LayoutByKindAndFamily)
{
    // primaryShown is the primary/secondary toggle; valve2Shown covers the second valve's position
    // and label; openEnabled covers OPEN, CLOSE and the open time button together.
    struct Case {
        const char* name;
        int kind;
        int family;
        bool primaryShown;
        bool valve2Shown;
        bool openEnabled;
        std::string primaryText;
    };
    // The second generation kind is run with two families: family 0 lays out like single RIVULON
    // and family 3 like DUAL; the gate kinds show the toggle but disable every valve control.
    const Case cases[] = {
        {"RIVULON", FCK_RIVULON, 2, false, false, true, Msg18(20147)},
        {"DUAL RIVULON", FCK_DUAL_RIVULON, 2, true, true, true, Msg18(20147)},
        {"second generation liquid", FCK_RV2, 0, false, false, true, Msg18(20240)},
        {"second generation dual", FCK_RV2, 3, true, true, true, Msg18(20240)},
        {"SLUICOR", FCK_SLUICOR, 2, true, false, false, Msg18(20147)},
        {"PWX2", FCK_PWX2, 2, true, false, false, Msg18(20147)},
        {"TRANSLAND", FCK_TRANSLAND, 2, true, false, false, Msg18(20147)},
    };
    for (const Case& c : cases) {
        Kind(c.kind, c.family);
        P* page = Open<P>(kScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Visible(page, P::kPrimaryButton), c.primaryShown) << c.name;
        EXPECT_EQ(Visible(page, P::kValve2Position), c.valve2Shown) << c.name;
        EXPECT_EQ(Visible(page, P::kValve2Label), c.valve2Shown) << c.name;
        EXPECT_EQ(Enabled(page, P::kOpenButton), c.openEnabled) << c.name;
        EXPECT_EQ(Enabled(page, P::kCloseButton), c.openEnabled) << c.name;
        EXPECT_EQ(Enabled(page, P::kOpenTimeButton), c.openEnabled) << c.name;
        EXPECT_FALSE(Visible(page, P::kSprayOffButton)) << c.name;
        EXPECT_EQ(Text(page, P::kPrimaryButton), c.primaryText) << c.name;
        // Opening sets m_valveTestDisplay to 1 for every kind; leaving sets it back to 0.
        EXPECT_EQ(g_FlowControl.m_valveTestDisplay.load(), 1) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// Each pass taps OPEN then CLOSE and reads the two command lines the peer receives.
TEST_F(ValveTestPage, OpenAndCloseDriveTheSelectedValveAtThePeer)
{
    struct Case {
        const char* name;
        int kind;
        bool togglePrimary;
        std::string primaryText;
        Texts sent;
    };
    // Different open and close times show that each command carries its own: 150 goes with open,
    // 250 with close.
    g_FlowControl.OPEN = 150;
    g_FlowControl.CLOSE = 250;
    // On single RIVULON toggling changes nothing: the text stays the primary one and the valve 1
    // commands are still sent; only DUAL switches to open2 and close2.
    const Case cases[] = {
        {"RIVULON: valve 1 only", FCK_RIVULON, true, Msg18(20147), {"open 150\n", "close 250\n"}},
        {"DUAL, primary", FCK_DUAL_RIVULON, false, Msg18(20147), {"open 150\n", "close 250\n"}},
        {"DUAL, secondary", FCK_DUAL_RIVULON, true, Msg18(20148), {"open2 150\n", "close2 250\n"}},
    };
    for (const Case& c : cases) {
        Kind(c.kind);
        P* page = Open<P>(kScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr) << c.name;
        // Sent as a command message rather than a tap because on RIVULON the toggle is hidden and
        // could not be touched.
        if (c.togglePrimary)
            page->SendMessage(WM_COMMAND, MAKEWPARAM(P::kPrimaryButton, BN_CLICKED), 0);
        EXPECT_EQ(Text(page, P::kPrimaryButton), c.primaryText) << c.name;
        const size_t mark = SentCount();
        finger.Tap(*page, P::kOpenButton);
        finger.Tap(*page, P::kCloseButton);
        EXPECT_EQ(SentSince(mark), c.sent) << c.name;
        // A sent command marks the test as used, which decides whether leaving centres the valves.
        EXPECT_TRUE(page->WasValveTestUsed()) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// Gate kinds have OPEN and CLOSE disabled, so taps send nothing, yet DEFAULTS still resets both
// times.
TEST_F(ValveTestPage, GateKindsHaveNoValveCommandsButDefaultsStillSetBothTimes)
{
    for (int kind : {FCK_SLUICOR, FCK_PWX2, FCK_TRANSLAND}) {
        Kind(kind);
        // 700 and 900 are set before opening so the DEFAULTS tap shows as a change of both to 100,
        // in the globals and the fields.
        g_FlowControl.OPEN = 700;
        g_FlowControl.CLOSE = 900;
        P* page = Open<P>(kScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        const size_t mark = SentCount();
        finger.Tap(*page, P::kOpenButton);
        finger.Tap(*page, P::kCloseButton);
        EXPECT_EQ(SentSince(mark), Texts{}) << kind;
        finger.Tap(*page, P::kDefaultsButton);
        EXPECT_EQ(g_FlowControl.OPEN.load(), 100) << kind;
        EXPECT_EQ(g_FlowControl.CLOSE.load(), 100) << kind;
        EXPECT_EQ(Text(page, P::kOpenTimeField), "100") << kind;
        EXPECT_EQ(Text(page, P::kCloseTimeField), "100") << kind;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(ValveTestPage, EveryWayOutEndsTheTestAndCentresTheValvesOnlyAfterACommand)
{
    struct Case {
        const char* name;
        bool pressOpen;
        int leave;  // 0 BACK button, 1 CLEAR key, 2 EXIT key, 3 the navigator replacing the page
        Texts sentOnLeaving;
    };
    // Leaving after a command centres both valves, half then half2, even though only the primary
    // was opened; with no command nothing is sent.
    const Case cases[] = {
        {"BACK, nothing pressed", false, 0, {}},
        {"BACK after OPEN", true, 0, {"half\n", "half2\n"}},
        {"CLEAR after OPEN", true, 1, {"half\n", "half2\n"}},
        {"EXIT after OPEN", true, 2, {"half\n", "half2\n"}},
        {"another screen after OPEN", true, 3, {"half\n", "half2\n"}},
        {"another screen, nothing pressed", false, 3, {}},
    };
    for (const Case& c : cases) {
        Kind(FCK_DUAL_RIVULON);
        // BACK is a touch button; the CLEAR and EXIT keys need keypad input, and the navigator
        // case uses it too.
        P* page = Open<P>(kScreen, c.leave == 0 ? INPUT_TOUCH : INPUT_KEYPAD);
        ASSERT_NE(page, nullptr) << c.name;
        if (c.pressOpen && c.leave == 0) {
            finger.Tap(*page, P::kOpenButton);
        } else if (c.pressOpen) {
            // With the keypad, ENTER on the focused OPEN entry stands for the tap.
            FocusOn(page, P::kOpenEntry);
            Press({ENTER});
        }
        const size_t mark = SentCount();
        switch (c.leave) {
        case 0: finger.Tap(*page, SVLDialog::kBackButton); break;
        case 1: Press({CLEAR}); break;
        case 2: Press({EXIT}); break;
        default: g_Menus.GoToScreen(MENU_SETUP1); break;
        }
        // Whichever way out, the page is gone, the display flag is 0 and automatic mode is on.
        EXPECT_EQ(Current<P>(), nullptr) << c.name;
        EXPECT_EQ(SentSince(mark), c.sentOnLeaving) << c.name;
        EXPECT_EQ(g_FlowControl.m_valveTestDisplay.load(), 0) << c.name;
        EXPECT_TRUE(g_FlowControl.m_automaticMode.load()) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(ValveTestPage, TimesByTouchAndKeypadKeepToFiveTo2000Milliseconds)
{
    Kind(FCK_RIVULON);
    P* page = Open<P>(kScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title;
    // PadTypes queues 1500 for the next pad and records the pad's title into title.
    PadTypes("1500", &title);
    finger.Tap(*page, P::kOpenTimeButton);
    EXPECT_EQ(title, g_MsgTable.Get(MSG_FLOW, 6617));
    EXPECT_EQ(g_FlowControl.OPEN.load(), 1500);
    EXPECT_EQ(Text(page, P::kOpenTimeField), "1500");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    page = Open<P>(kScreen);
    ASSERT_NE(page, nullptr);
    FocusOn(page, P::kCloseTimeEntry);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), g_MsgTable.Get(MSG_FLOW, 6616));
    // The second prompt line shows the allowed range of 5 to 2000 milliseconds.
    EXPECT_EQ(PopupPrompt(2), "5 - 2000 millisec");
    const int32_t before = g_FlowControl.CLOSE.load();
    // 2500 is above 2000 and 3 below 5: each is refused, the popup stays with its text cleared and
    // CLOSE keeps its value.
    for (const char* refused : {"2500", "3"}) {
        Enter(refused);
        ASSERT_NE(Popup(), nullptr) << refused << ": the popup stays open";
        EXPECT_EQ(PopupText(), "") << refused;
        EXPECT_EQ(g_FlowControl.CLOSE.load(), before) << refused;
    }
    Enter("40");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(g_FlowControl.CLOSE.load(), 40);
    EXPECT_EQ(Text(page, P::kCloseTimeField), "40");
}

// Index 0 writes the first valve's field and index 1 the second; updating valve 2 again must leave
// 12 in valve 1.
TEST_F(ValveTestPage, AReportedPositionOfTheSecondValveLeavesTheFirstAsItWas)
{
    Kind(FCK_DUAL_RIVULON);
    P* page = Open<P>(kScreen);
    ASSERT_NE(page, nullptr);
    page->ShowValvePosition(0, 12);
    page->ShowValvePosition(1, 345);
    EXPECT_EQ(Text(page, P::kValve1Position), "12");
    EXPECT_EQ(Text(page, P::kValve2Position), "345");
    page->ShowValvePosition(1, 7);
    EXPECT_EQ(Text(page, P::kValve1Position), "12");
    EXPECT_EQ(Text(page, P::kValve2Position), "7");
}

TEST_F(ValveTestPage, PicturesByDayAndNight)
{
    Kind(FCK_DUAL_RIVULON);
    // Day and night pictures are stored under valve_test.
    SavePictures<P>(kScreen, "valve_test", P::kOpenButton);
}

}  // namespace
