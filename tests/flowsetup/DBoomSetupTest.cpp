// The spray-boom page in the real main frame, opened through the navigator, its boom test and
// settings driven by touch and the keypad, the boom commands checked at a SKIMWELL controller
// peer on COM1.
#include <string>
#include <vector>

#include "flowsetup/DBoomSetup.h"
#include "tests/flowsetup/FlowPageFixture.h"

namespace {

using namespace keys;
using D = DBoomSetup;

// BoomSetupPage adds one helper to the flow page fixture: it opens the boom page by its screen id,
// with touch input unless the keypad is asked for.
class BoomSetupPage : public FlowPageFixture {
protected:
    D* OpenBoom(int input = INPUT_TOUCH) { return Open<D>(D::kScreen, input); }
};

// Each tap of the shutoff button moves the boom mode 0 → 1 → 2 and then back to 0. The text
// follows message 6220 + 2 × mode, so mode 2 reads message 6224 and mode 0 reads 6220 again.
TEST_F(BoomSetupPage, BoomShutoffStepsAllLeftRightAll)
{
    // The mode is set directly so the cycle starts from a known value. The order 1, 2, 0 then
    // shows the wrap after 2.
    g_FlowControl.BoomMode = 0;
    D* page = OpenBoom();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, D::kShutoffText), g_MsgTable.Get(MSG_FLOW, 6220));
    for (int expected : {1, 2, 0}) {
        finger.Tap(*page, D::kShutoffButton);
        EXPECT_EQ(g_FlowControl.GetBoomMode(), expected);
        EXPECT_EQ(Text(page, D::kShutoffText), g_MsgTable.Get(MSG_FLOW, static_cast<uint16_t>(6220 + 2 * expected)));
    }
}

// Three taps step the test state on, off, then idle. Each tap sends exactly one sentence to the
// peer: "$BC,1" for on, and "$BC,0" for both off and idle.
TEST_F(BoomSetupPage, TheBoomTestStepsIdleOnOffIdleWithTheBoomSwitchedAtThePeer)
{
    // The SKIMWELL kind is what makes the boom test send its commands to the peer on COM1.
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    D* page = OpenBoom();
    ASSERT_NE(page, nullptr);
    const struct {
        int state;
        const char* sent;
        uint16_t text;
    } steps[] = {{D::kTestOn, "$BC,1\r\n", 18584}, {D::kTestOff, "$BC,0\r\n", 18586}, {D::kTestIdle, "$BC,0\r\n", 18582}};
    for (const auto& s : steps) {
        // The count is taken before each tap so that SentSince returns only that tap's sentences.
        const size_t before = SentCount();
        finger.Tap(*page, D::kTestButton);
        EXPECT_EQ(page->GetTestState(), s.state);
        EXPECT_EQ(SentSince(before), std::vector<std::string>{s.sent});
        EXPECT_EQ(Text(page, D::kTestText), g_MsgTable.Get(MSG_BUTTONS, s.text));
    }
}

// The stored maximum is 56.12374 L/ha. In liquid mode it reads 6.00 per acre (56.12374 / 9.3540).
// In dry mode it reads 50.07. In liquid mode the spray text follows the switch. In dry mode, with
// no reported flow, both switch positions give the same text.
TEST_F(BoomSetupPage, ShowsTheValvesMaximumFlowAndTheSprayState)
{
    const struct {
        int mode;
        bool switchOn;
        const char* rate;
        uint16_t unit;
        uint16_t state;
    } cases[] = {
        {FCM_LIQUID, false, "6.00", 1381, 2371},
        {FCM_LIQUID, true, "6.00", 1381, 2375},
        {FCM_DRY, true, "50.07", 1383, 2381},  // dry, switch on, nothing flowing
        {FCM_DRY, false, "50.07", 1383, 2381},
    };
    // A controller that reports its flow, reporting none.
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
    g_FlowControl.m_actualFlow = 0.0;
    for (const auto& c : cases) {
        // The expected state message labels each case in a failure, so two dry cases with the same
        // text can only be told apart by their order.
        SCOPED_TRACE(c.state);
        g_FlowControl.CtrlMode = c.mode;
        // The maximum is set again inside the loop so that each opened page starts from the same
        // stored value.
        g_FlowControl.ValveMaxFlowLHa = 56.12374;
        doc->SetSprayState(c.switchOn);
        D* page = OpenBoom();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, D::kMaxFlowText), c.rate);
        EXPECT_EQ(Text(page, D::kMaxFlowUnit), g_MsgTable.Get(MSG_MAIN, c.unit));
        // The state text is only refreshed by the state timer, so one tick is forced before it is
        // read.
        page->OnTimer(D::kStateTimer);
        EXPECT_EQ(Text(page, D::kStateText), g_MsgTable.Get(MSG_VIEW, c.state));
        // The page is closed and the menus reset so that the next case opens a fresh page with its
        // own mode and switch.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    doc->SetSprayState(false);
}

// The polygon constant-rate type turns zone control on. The test checks that the boom test still
// sends "$BC,1". It then checks that each of the three ways out sends "$BC,0" first and leaves
// zone control set.
TEST_F(BoomSetupPage, WithZoneControlTheTestStillSwitchesTheBoomAndLeavingPutsZoneControlBack)
{
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE_POLY);
    ASSERT_TRUE(g_FlowControl.m_zoneControl);
    // BACK, EXIT and the navigator closing the page all end the test with the boom off.
    for (int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        D* page = OpenBoom();
        ASSERT_NE(page, nullptr);
        size_t before = SentCount();
        finger.Tap(*page, D::kTestButton);
        EXPECT_EQ(SentSince(before), std::vector<std::string>{"$BC,1\r\n"});
        before = SentCount();
        if (way == 0)
            finger.Tap(*page, SVLDialog::kBackButton);
        else if (way == 1)
            finger.Tap(*page, SVLDialog::kExitButton);
        else
            g_Menus.CloseCurrentPage();
        // The boom off first; the flow cycle's zone control decides the boom from then on.
        const std::vector<std::string> sent = SentSince(before);
        // This is an ASSERT, not an EXPECT, because sent[0] is read on the next line.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0], "$BC,0\r\n");
        EXPECT_TRUE(g_FlowControl.m_zoneControl);
        // After each way out, the menus are closed and reset whatever screen that way left open.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// With the keypad, ENTER on the nudge entry opens the popup. The value 2500 is stored as typed.
// DEC then moves on to the maximum flow entry, whose pad takes 0 to 999 in the displayed unit.
TEST_F(BoomSetupPage, TheKeypadTakesTheTravelTimeAndTheMaximumFlowWithinThePadsLimits)
{
    D* page = OpenBoom(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusEntry(D::kNudgeEntry);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), g_MsgTable.Get(MSG_FLOW, 6531));
    Enter("2500");
    EXPECT_EQ(g_FlowControl.ZPolyNudgeMS, 2500);
    EXPECT_EQ(Text(page, D::kNudgeText), "2500");
    Press({DEC, ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "0 - 999 " + g_MsgTable.Get(MSG_MAIN, 1381)) << "the number pad's limits";
    const double before = g_FlowControl.ValveMaxFlowLHa;
    // The value 1000 is above the pad's 999. The popup is cleared and stays open, and the stored
    // maximum is left unchanged.
    Enter("1000");
    ASSERT_NE(Popup(), nullptr) << "above the pad's 999: refused";
    EXPECT_EQ(PopupText(), "");
    EXPECT_EQ(g_FlowControl.ValveMaxFlowLHa, before);
    Enter("12.5");
    // 12.5 per acre is stored in L/ha: 12.5 × 9.3539563 ≈ 116.92. It is shown back with two
    // decimals.
    EXPECT_NEAR(g_FlowControl.ValveMaxFlowLHa, 12.5 * 9.353956312454907, 1e-6);
    EXPECT_EQ(Text(page, D::kMaxFlowText), "12.50");
}

// The pad's upper limit follows the volume unit: 999 for US units and 9999 for metric.
TEST_F(BoomSetupPage, TheTouchPadLimitsTheMaximumFlowByTheVolumeUnit)
{
    for (const int unit : {UNITS_US, UNITS_METRIC}) {
        g_Units.Volume = unit;
        g_Units.Area = unit;
        D* page = OpenBoom();
        ASSERT_NE(page, nullptr);
        double maximum = 0.0;
        // This scripts the next number pad to be opened. The handler records the pad's maximum and
        // then cancels, so the tap returns without changing anything.
        script.Then(DNumKeypad::kTemplate, [&](CDialog& dialog) {
            maximum = static_cast<DNumKeypad&>(dialog).m_maximum;
            dialog.EndDialog(IDCANCEL);
        });
        finger.Tap(*page, D::kMaxFlowButton);
        EXPECT_EQ(maximum, unit == UNITS_METRIC ? 9999.0 : 999.0);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(BoomSetupPage, SavedByDayAndNight)
{
    // The boom page is saved in both the day and the night look. The auto boom button is passed
    // along with the screen id.
    SavePictures<D>(D::kScreen, "boom_setup", D::kAutoBoomButton);
}

}  // namespace
