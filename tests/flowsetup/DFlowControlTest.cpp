// The flow control setup page in the real main frame, opened through the navigator (and from the
// map with INFO INFO), driven by touch (the real lists and number pad) and by the hardware keypad
// (the real field-edit popup), its controller commands checked at a controller peer on COM1.
#include <string>
#include <vector>

#include "flowsetup/DFlowControl.h"
#include "guidance/SPMap.h"
#include "tests/flowsetup/FlowPageFixture.h"
#include "tests/support/RunningTick.h"

namespace {

using namespace keys;
using D = DFlowControl;

// FlowControlPage opens the flow control page by its screen id. It also reads the type list's
// lines and looks up display messages.
class FlowControlPage : public FlowPageFixture {
protected:
    D* OpenFlow(int input = INPUT_TOUCH) { return Open<D>(D::kScreen, input); }
    // This reads every line of the type combo box in list order, so a test can compare the whole
    // list at once.
    static std::vector<std::string> TypeLines(CWnd* page)
    {
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(D::kTypeList));
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetLBText(i));
        return lines;
    }
    static std::string Display(uint16_t n) { return g_MsgTable.Get(MSG_DISPLAY, n); }
};

// Family 2 offers three type lines, and the other families offer two without the middle one. Only
// family 2 enables the mode controls. Only family 1 hides the setup button. The map and channel
// controls are hidden for all four families.
TEST_F(FlowControlPage, TheTypeListOffersMonitorOnlyToTheSerialControllersOnly)
{
    const struct {
        int family;
        std::vector<std::string> lines;
        bool modeEnabled;
        bool setupShown;
    } cases[] = {
        {2, {Display(11614), Display(11612), Display(11610)}, true, true},
        {0, {Display(11614), Display(11610)}, false, true},
        {1, {Display(11614), Display(11610)}, false, false},
        {3, {Display(11614), Display(11610)}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        theApp.m_flowCtrlFamily = c.family;
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(TypeLines(page), c.lines);
        EXPECT_EQ(Enabled(page, D::kModeButton), c.modeEnabled);
        EXPECT_EQ(Enabled(page, D::kModeList), c.modeEnabled);
        EXPECT_EQ(Visible(page, SVLDialog::kSetupButton), c.setupShown);
        for (int hidden : {D::kPmapButton, D::kPmapText, D::kChannelButton, D::kChannelText})
            EXPECT_FALSE(Visible(page, hidden));
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(FlowControlPage, ATypeSetElsewhereShowsAsConstantRateAndIsKeptUntilThePilotPicks)
{
    g_FlowControl.SetCtrlType(FCT_VARIABLE_RATE);
    D* page = OpenFlow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page, D::kTypeList), Display(11614));
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_VARIABLE_RATE);
    TapListLine(page, D::kTypeButton, D::kTypeList, 2);  // OFF
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_OFF);
    TapListLine(page, D::kTypeButton, D::kTypeList, 0);
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_CONSTANT_RATE);
}

TEST_F(FlowControlPage, ShowsTheDefaultsInTheUnitsOfTheSettings)
{
    const struct {
        int volume, area, mode;
        const char* target;
        const char* rateUnit;
        const char* tank;
        const char* tankUnit;
    } cases[] = {
        {UNITS_US, UNITS_US, FCM_LIQUID, "   5.0000", "Gal/Acre", "  500", "Gallons"},
        {UNITS_METRIC, UNITS_METRIC, FCM_LIQUID, "  46.7698", "Lit/Hect", " 1893", "Liters"},
        {UNITS_US, UNITS_US, FCM_DRY, "  41.7270", "Lb/Acre", " 4173", "Lb"},
    };
    // The target field is nine characters wide with four decimals. The tank field is five wide
    // with no decimals, so the spaces are part of the expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rateUnit);
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        g_FlowControl.CtrlMode = c.mode;
        g_FlowControl.TargetRate = 46.7697816;
        doc->m_sprayVolume = 1892.70591;
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, D::kTargetField), c.target);
        EXPECT_EQ(Text(page, D::kRateUnitText), c.rateUnit);
        EXPECT_EQ(Text(page, D::kVolumeField), c.tank);
        EXPECT_EQ(Text(page, D::kVolumeUnitText), c.tankUnit);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// Monitor only disables the target button, the target field and the rate unit. Constant rate
// leaves all three enabled.
TEST_F(FlowControlPage, MonitorOnlyDisablesTheTargetRate)
{
    for (const int type : {FCT_MONITOR_ONLY, FCT_CONSTANT_RATE}) {
        g_FlowControl.SetCtrlType(type);
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        for (int id : {D::kTargetButton, D::kTargetField, D::kRateUnitText})
            EXPECT_EQ(Enabled(page, id), type != FCT_MONITOR_ONLY) << id;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// Three DEC presses reach the volume entry, and SAVE opens the field-edit popup on it. The popup
// takes whole units up to 9999.
TEST_F(FlowControlPage, AKeypadVolumeAbove9999EmptiesThePopupAndKeepsItOpen)
{
    doc->m_sprayVolume = 100.0;
    D* page = OpenFlow(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    Press({DEC, DEC, DEC});  // the hidden map entry is skipped
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), g_MsgTable.Get(MSG_FLOW, 6512));
    EXPECT_EQ(PopupPrompt(2), "0 - 9999 Gallons") << "whole units, as the popup takes digits only";
    // The value 10000 is refused: the popup is emptied and stays open, and the volume stays at
    // 100.
    Enter("10000");
    ASSERT_NE(Popup(), nullptr) << "the popup stays open";
    EXPECT_EQ(PopupText(), "");
    EXPECT_DOUBLE_EQ(doc->m_sprayVolume, 100.0);
    Enter("9999");
    EXPECT_EQ(Popup(), nullptr);
    // 9999 gallons is stored in litres: 9999 × 3.785411784 ≈ 37850.3. It also becomes the previous
    // volume that Reset Volume refills to.
    EXPECT_NEAR(doc->m_sprayVolume, 9999.0 * 3.785411784, 0.01);
    EXPECT_DOUBLE_EQ(doc->m_previousSprayVolume, doc->m_sprayVolume);
    EXPECT_EQ(Text(page, D::kVolumeField), " 9999");
}

// On the keypad, the target entry takes 0 to 9999.9999 per acre. 10 per acre is stored as
// 93.5395631 L/ha. The desired rate and the prescription map's default both follow it.
TEST_F(FlowControlPage, AKeypadTargetRateIsTakenPerAcreWithinThePadsLimitAndBecomesTheMapsDefault)
{
    D* page = OpenFlow(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    FocusEntry(D::kTargetEntry);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "0 - 9999.9999 Gallons/Acres") << "the number pad's limits";
    const double before = g_FlowControl.TargetRate;
    Enter("10000");
    ASSERT_NE(Popup(), nullptr) << "above the pad's limit: refused";
    EXPECT_EQ(PopupText(), "");
    EXPECT_DOUBLE_EQ(g_FlowControl.TargetRate, before);
    Enter("10");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_NEAR(g_FlowControl.TargetRate, 93.5395631, 1e-4);
    EXPECT_DOUBLE_EQ(g_FlowControl.GetDesiredRate(), g_FlowControl.TargetRate);
    EXPECT_DOUBLE_EQ(doc->GetPrescriptionMap()->GetDefaultRate(), g_FlowControl.TargetRate);
    EXPECT_EQ(Text(page, D::kTargetField), "  10.0000");
}

// When the pad is cancelled, the volume, the previous volume and the previous unit all stay as
// they were. Reset Volume still copies the previous volume, 1892.70591, into the tank.
TEST_F(FlowControlPage, ACancelledTouchVolumeChangesNothing)
{
    doc->m_sprayVolume = 500.0;
    doc->m_previousSprayVolume = 1892.70591;
    doc->m_previousSprayUnit = UNITS_METRIC;
    D* page = OpenFlow();
    ASSERT_NE(page, nullptr);
    // The next number pad is closed with IDCANCEL as soon as it opens.
    script.Then(DNumKeypad::kTemplate, [](CDialog& pad) { pad.EndDialog(IDCANCEL); });
    finger.Tap(*page, D::kVolumeButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_DOUBLE_EQ(doc->m_sprayVolume, 500.0);
    EXPECT_DOUBLE_EQ(doc->m_previousSprayVolume, 1892.70591);
    EXPECT_EQ(doc->m_previousSprayUnit, UNITS_METRIC);
    // Reset Volume still refills the tank.
    finger.Tap(*page, D::kResetVolumeButton);
    EXPECT_DOUBLE_EQ(doc->m_sprayVolume, 1892.70591);
}

// The pad opens on 500, which is the previous 1892.70591 L in gallons. Typing 300 fills the tank
// with 300 × 3.785411784 ≈ 1135.6 L. It also records that amount and the US unit for Reset Volume.
TEST_F(FlowControlPage, ATouchVolumeFillsTheTankAndIsWhatResetRefillsTo)
{
    std::string units;
    double shown = 0.0;
    doc->m_previousSprayVolume = 1892.70591;
    D* page = OpenFlow();
    ASSERT_NE(page, nullptr);
    PadTypes("300", nullptr, &units, &shown);
    finger.Tap(*page, D::kVolumeButton);
    EXPECT_EQ(units, g_MsgTable.Get(MSG_MAIN, 1311));
    EXPECT_NEAR(shown, 500.0, 0.01);
    EXPECT_NEAR(doc->m_sprayVolume, 300 * 3.785411784, 0.01);
    // The tank is set to 1 so that the refill done by Reset Volume can be seen.
    doc->m_sprayVolume = 1.0;
    finger.Tap(*page, D::kResetVolumeButton);
    EXPECT_NEAR(doc->m_sprayVolume, 300 * 3.785411784, 0.01);
    EXPECT_EQ(doc->m_previousSprayUnit, UNITS_US);
}

// When the pad is accepted with nothing typed, the target rate keeps its exact stored value under
// nautical, US and metric volume units. The pad's title is "Application rate" in each case.
TEST_F(FlowControlPage, ATouchTargetAcceptedUnchangedLeavesTheRate)
{
    const struct {
        int volume, area;
    } cases[] = {{UNITS_NAUTICAL, UNITS_US}, {UNITS_US, UNITS_US}, {UNITS_METRIC, UNITS_US}};
    for (const auto& c : cases) {
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        g_FlowControl.TargetRate = 46.7697816;
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        std::string title;
        PadTypes("", &title);
        finger.Tap(*page, D::kTargetButton);
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_EQ(title, "Application rate") << "the pad says what is typed, not a polygon's buffer";
        EXPECT_DOUBLE_EQ(g_FlowControl.TargetRate, 46.7697816) << c.volume;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// With CORVANE, picking OFF sends one sentence containing "$FC,999.99,2". Picking constant rate
// sends one "$FB," sentence. Picking monitor only sends nothing. Each of BACK, EXIT and SETUP then
// leaves m_automaticMode set.
TEST_F(FlowControlPage, CorvaneIsPulsedOrCalibratedByTheTypePickedAndGivenTheValveBackOnLeaving)
{
    RunningTick tick;
    g_FlowControl.m_ctrlKind = FCK_CORVANE;
    g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
    D* page = OpenFlow();
    ASSERT_NE(page, nullptr);
    size_t before = SentCount();
    TapListLine(page, D::kTypeButton, D::kTypeList, 2);  // OFF: the valve pulsed open
    std::vector<std::string> sent = SentSince(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("$FC,999.99,2"), std::string::npos);
    before = SentCount();
    TapListLine(page, D::kTypeButton, D::kTypeList, 0);  // Constant Rate: calibration
    sent = SentSince(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("$FB,"), std::string::npos);
    before = SentCount();
    TapListLine(page, D::kTypeButton, D::kTypeList, 1);  // Monitor Only: nothing
    EXPECT_TRUE(SentSince(before).empty());
    // For each button, the type is put back to constant rate before the page is reopened, so every
    // way out starts from the same type.
    for (int button : {SVLDialog::kBackButton, SVLDialog::kExitButton, SVLDialog::kSetupButton}) {
        SCOPED_TRACE(button);
        g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
        page = OpenFlow();
        ASSERT_NE(page, nullptr);
        before = SentCount();
        finger.Tap(*page, button);
        sent = SentSince(before);
        // Back under control (mode 8 gives CORVANE nothing to send, its valve returns itself).
        EXPECT_TRUE(g_FlowControl.m_automaticMode);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// With SKIMWELL, each of BACK, EXIT and SETUP sends exactly one "$MS" sentence to the peer.
TEST_F(FlowControlPage, SkimwellIsGivenItsValveBackAtThePeerOnBackExitAndSetup)
{
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
    for (int button : {SVLDialog::kBackButton, SVLDialog::kExitButton, SVLDialog::kSetupButton}) {
        SCOPED_TRACE(button);
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        const size_t before = SentCount();
        finger.Tap(*page, button);
        EXPECT_EQ(SentSince(before), std::vector<std::string>{"$MS\r\n"});
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// The page opens with no known controller. Setting the kind to SKIMWELL and forcing one tick of
// the kind timer updates the controller text to message 6302. It also updates the kind the page
// reports as shown.
TEST_F(FlowControlPage, AControllerFoundWhileOpenIsShownByTheTimer)
{
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    D* page = OpenFlow();
    ASSERT_NE(page, nullptr);
    const std::string before = Text(page, D::kControllerText);
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    // One tick of the page's one-second timer.
    page->OnTimer(D::kKindTimer);
    EXPECT_EQ(Text(page, D::kControllerText), g_MsgTable.Get(MSG_FLOW, 6302)) << before;
    EXPECT_EQ(D::GetKindShown(), FCK_SKIMWELL);
}

// DEC answers no, so every total is kept (factor 1). ENTER answers yes, so all five totals are
// zeroed. In both cases the page asks exactly one question, message 6770.
TEST_F(FlowControlPage, ResetTotalAreaClearsTheAppliedTotalsOnYesOnly)
{
    for (const int answer : {DEC, ENTER}) {
        doc->m_totalAreaSprayed = 12.0;
        doc->m_quantityApplied = 30.0;
        doc->m_dualQuantityApplied = 31.0;
        doc->m_swathQuantity = 4.0;
        doc->m_dualSwathQuantity = 5.0;
        D* page = OpenFlow();
        ASSERT_NE(page, nullptr);
        AnswerInTurn({answer});
        finger.Tap(*page, D::kResetAreaButton);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], g_MsgTable.Get(MSG_FLOW, 6770));
        questions.clear();
        const double zeroIfYes = answer == ENTER ? 0.0 : 1.0;
        EXPECT_EQ(doc->m_totalAreaSprayed, 12.0 * zeroIfYes);
        EXPECT_EQ(doc->m_quantityApplied, 30.0 * zeroIfYes);
        EXPECT_EQ(doc->m_dualQuantityApplied, 31.0 * zeroIfYes);
        EXPECT_EQ(doc->m_swathQuantity, 4.0 * zeroIfYes);
        EXPECT_EQ(doc->m_dualSwathQuantity, 5.0 * zeroIfYes);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// SAVE opens the type list. ABC from the first line wraps to the last line, OFF. Each DEC steps
// down, wrapping from OFF back to constant rate. Each step sets the type at once. ENTER closes the
// list on monitor only, which disables the target button.
TEST_F(FlowControlPage, TheKeypadStepsTheTypeListAndClosingItRefreshes)
{
    g_FlowControl.SetCtrlType(FCT_CONSTANT_RATE);
    D* page = OpenFlow(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    Press({SAVE});
    Press({ABC});  // past the first entry: the last, OFF
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_OFF);
    Press({DEC});
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_CONSTANT_RATE);
    Press({DEC, ENTER});
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_MONITOR_ONLY);
    EXPECT_FALSE(Enabled(page, D::kTargetButton));
    // The list closed: ABC moves the focus again.
    Press({DEC});
    EXPECT_EQ(g_FlowControl.CtrlType, FCT_MONITOR_ONLY);
}

// On the map in keypad mode, two '0' presses open this page as the current screen.
TEST_F(FlowControlPage, InfoInfoOnTheMapOpensThePage)
{
    theApp.InputMode = INPUT_KEYPAD;
    Press({'0', '0'});
    EXPECT_EQ(Screen(), D::kScreen);
    EXPECT_NE(Current<D>(), nullptr);
}

TEST_F(FlowControlPage, SavedByDayAndNight)
{
    // The flow control page is saved in both the day and the night look. The type button is passed
    // along with the screen id.
    SavePictures<D>(D::kScreen, "flow_control", D::kTypeButton);
}

}  // namespace
