// The meter calibration page in the real main frame, opened through the navigator, its runs
// totalled on timer 2 against an injected tick count: the calibration corrected by a
// known-amount run, the totaliser mode, what is totalled by kind and unit, the known amounts
// kept in the settings, and every way out.
#include <cstdlib>
#include <optional>
#include <string>

#include "flowsetup/DFlowMeterCal.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/flowsetup/FlowPageFixture.h"
#include "tests/support/InjectedTick.h"

namespace {

using namespace keys;
using P = DFlowMeterCal;

// Each test gets a tick count that moves only when it says so, so every total and elapsed time
// follows exactly from the Ticks calls.
class MeterCalPage : public FlowPageFixture {
protected:
    // The tick count stands still from the frame's opening to its closing but where a test
    // moves it.
    void SetUp() override
    {
        FlowPageFixture::SetUp();
        // From here until TearDown the page reads the injected count instead of a real clock.
        m_tick.emplace();
    }
    void TearDown() override
    {
        // The page is closed while the injected count still exists, and only then is the injection
        // dropped.
        g_Menus.CloseCurrentPage();
        m_tick.reset();
        FlowPageFixture::TearDown();
    }
    P* OpenMeterCal(int input = INPUT_TOUCH) { return Open<P>(P::kScreen, input); }
    // Timer 2 fires after ms milliseconds, count times.
    void Ticks(P* page, uint32_t ms, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            m_tick->Advance(ms);
            page->SendMessage(WM_TIMER, P::kTimer, 0);
        }
    }
    // A run of `seconds` at the flow the controller reports (litres per minute) on channel 1.
    void RunFor(P* page, double litresPerMinute, int seconds)
    {
        g_FlowControl.m_actualFlow = litresPerMinute;
        Ticks(page, 1000, 2);  // the flow is seen, then STOP is enabled
        ASSERT_TRUE(Enabled(page, P::kStopButton[0]));
        // The first STOP tap starts the run and the second, after the timed seconds, stops it.
        finger.Tap(*page, P::kStopButton[0]);
        ASSERT_EQ(page->GetRun(0).running, 1);
        Ticks(page, 1000, seconds);
        finger.Tap(*page, P::kStopButton[0]);
    }

    std::optional<InjectedTick> m_tick;
};

TEST_F(MeterCalPage, ResetCorrectsTheCalibrationByTheKnownAmountUnlessTotalising)
{
    struct Case {
        const char* name;
        bool totaliser;
        double after;
    };
    // Known amount 50 and a measured 55 give 110, which is 100 scaled by 55/50; in totaliser mode
    // the reset leaves 100.
    const Case cases[] = {{"known-amount run", false, 110.0}, {"totaliser mode", true, 100.0}};
    for (const Case& c : cases) {
        Kind(FCK_RIVULON);
        g_Units.Volume = UNITS_METRIC;
        g_FlowControl.m_dataSeen = true;
        g_FlowControl.MeterCal = 100.0;
        g_FlowControl.Hopper = 50.0f;
        P* page = OpenMeterCal();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, P::kKnownField[0]), "  50.00");
        if (c.totaliser) {
            // Totaliser mode disables entering a known amount, so there is nothing to correct
            // against.
            finger.Tap(*page, P::kModeButton[0]);
            EXPECT_FALSE(Enabled(page, P::kKnownButton[0])) << c.name;
        }
        RunFor(page, 55.0, 60);
        EXPECT_NEAR(page->GetRun(0).total, 55.0, 1e-9) << c.name;
        EXPECT_EQ(Text(page, P::kTotalField[0]), "  55.00") << c.name;
        // Elapsed is 60.0 because only the ticks after STOP count; the two before it did not.
        EXPECT_EQ(Text(page, P::kElapsedField[0]), "  60.0") << c.name;
        finger.Tap(*page, P::kResetButton[0]);
        EXPECT_NEAR(g_FlowControl.MeterCal.load(), c.after, 1e-9) << c.name;
        EXPECT_EQ(page->GetRun(0).total, 0.0) << c.name;
        EXPECT_EQ(page->GetRun(0).running, 0) << c.name;
        EXPECT_EQ(Text(page, P::kTotalField[0]), "   0.00") << c.name;
        // After RESET the STOP button shows its starting caption from MSG_BUTTONS again.
        EXPECT_EQ(Text(page, P::kStopButton[0]), g_MsgTable.Get(MSG_BUTTONS, 18524)) << c.name;
        if (!c.totaliser) {
            EXPECT_TRUE(g_FlowControl.m_calChanged.load()) << "marked for the controller";
            // The new calibration is written to FlowCtrl/MeterCal at once; 0.05 allows for
            // rounding in the written text.
            EXPECT_NEAR(std::atof(plat::GetProfileString("FlowCtrl", "MeterCal", "").c_str()), 110.0, 0.05);
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(MeterCalPage, WhatIsTotalledByKindAnswerAndUnit)
{
    struct Case {
        const char* name;
        int kind;
        int family;
        bool answered;
        int volume;
        std::string flowText;  // after a report of 10 litres per minute
        std::string unit;
    };
    // US shows 2.64, 10 litres in gallons; nautical shows litres under a Gallons label; DUAL
    // before an answer and the dry family show 0.00, while the liquid family totals even
    // unanswered.
    const Case cases[] = {
        {"RIVULON, US", FCK_RIVULON, 2, true, UNITS_US, "   2.64", "Gallons"},
        {"RIVULON, nautical: litres under gallons", FCK_RIVULON, 2, true, UNITS_NAUTICAL, "  10.00", "Gallons"},
        {"DUAL before its first answer", FCK_DUAL_RIVULON, 2, false, UNITS_METRIC, "   0.00", "Liters"},
        {"second generation dry", FCK_RV2, 1, true, UNITS_METRIC, "   0.00", "Liters"},
        {"second generation liquid", FCK_RV2, 0, false, UNITS_METRIC, "  10.00", "Liters"},
    };
    for (const Case& c : cases) {
        Kind(c.kind, c.family);
        g_FlowControl.m_dataSeen = c.answered;
        g_Units.Volume = c.volume;
        P* page = OpenMeterCal();
        ASSERT_NE(page, nullptr) << c.name;
        g_FlowControl.m_actualFlow = 10.0;
        // Two 250 ms timer passes let the page take up the reported flow.
        Ticks(page, 250, 2);
        EXPECT_EQ(Text(page, P::kFlowField[0]), c.flowText) << c.name;
        EXPECT_EQ(Text(page, P::kTotalUnit[0]), c.unit) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(MeterCalPage, StopNeedsAFlowAndALongGapAddsNothing)
{
    Kind(FCK_RIVULON);
    g_Units.Volume = UNITS_METRIC;
    g_FlowControl.m_dataSeen = true;
    P* page = OpenMeterCal();
    ASSERT_NE(page, nullptr);
    Ticks(page, 250, 2);
    // No flow has been reported, so STOP stays disabled and no run can start.
    EXPECT_FALSE(Enabled(page, P::kStopButton[0])) << "no flow, no run";
    RunFor(page, 30.0, 2);
    // A third tap starts the stopped run again, so the gap checks below happen during a run.
    finger.Tap(*page, P::kStopButton[0]);  // running again
    const double total = page->GetRun(0).total;
    // A 1500 ms gap is over a second, so nothing is added for it.
    Ticks(page, 1500);
    EXPECT_EQ(page->GetRun(0).total, total) << "a gap over a second";
    // A count moved back 100 ms adds nothing either.
    m_tick->Set(m_tick->Get() - 100);
    page->SendMessage(WM_TIMER, P::kTimer, 0);
    EXPECT_EQ(page->GetRun(0).total, total) << "a tick count that went back";
    g_FlowControl.m_actualFlow = 0.0;
    Ticks(page, 250, 2);
    // A flow falling to zero disables STOP even during a run.
    EXPECT_FALSE(Enabled(page, P::kStopButton[0])) << "also during a run";
}

TEST_F(MeterCalPage, KnownAmountsKeptInTheSettingsAndANewRunAfterComingBack)
{
    // Family 2 DUAL shows a second known amount, read from HopperDual.
    Kind(FCK_DUAL_RIVULON, 2);
    g_FlowControl.m_dataSeen = true;
    g_FlowControl.HopperDual = 12.5f;
    P* page = OpenMeterCal(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, P::kKnownField[1]), "  12.50");
    FocusOn(page, P::kKnownEntry + 1);
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "0 - 3800.0 Gallons");
    // 3800.1 is just over the limit: refused, popup kept, text cleared.
    Enter("3800.1");
    ASSERT_NE(Popup(), nullptr) << "refused, the popup kept";
    EXPECT_EQ(PopupText(), "");
    Enter("3800");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FLOAT_EQ(g_FlowControl.HopperDual.load(), 3800.0f);
    // An accepted amount is written to Rivulon/HopperDual at once.
    EXPECT_NEAR(std::atof(plat::GetProfileString("Rivulon", "HopperDual", "").c_str()), 3800.0, 0.05);

    g_FlowControl.m_actualFlow = 20.0;
    Ticks(page, 1000, 2);
    // On the keypad, ENTER on the STOP entry starts the run.
    FocusOn(page, P::kStopEntry);
    Press({ENTER});
    Ticks(page, 1000, 3);
    EXPECT_GT(page->GetRun(0).total, 0.0);
    // CLEAR leaves the page, clearing the calibration flag and restoring automatic mode.
    Press({CLEAR});
    EXPECT_EQ(g_FlowControl.m_meterCalibration.load(), 0);
    EXPECT_TRUE(g_FlowControl.m_automaticMode.load());
    g_Menus.Reset();
    // Reopening starts a new empty run but reloads the known amount, 3800, from HopperDual and
    // sets the flag to 1 again.
    page = OpenMeterCal();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetRun(0).total, 0.0) << "a new, stopped, empty run";
    EXPECT_EQ(page->GetRun(0).running, 0);
    EXPECT_DOUBLE_EQ(page->GetRun(1).known, 3800.0);
    EXPECT_EQ(g_FlowControl.m_meterCalibration.load(), 1);
}

TEST_F(MeterCalPage, EveryWayOutClearsTheFlag)
{
    struct Case {
        const char* name;
        int key;  // 0: the navigator replaces the page
        bool automatic;
    };
    // Both keys restore automatic mode; the navigator replacing the page clears the flag but
    // leaves automatic mode as the test set it.
    const Case cases[] = {{"CLEAR", CLEAR, true}, {"EXIT", EXIT, true}, {"another screen", 0, false}};
    for (const Case& c : cases) {
        Kind(FCK_RIVULON);
        P* page = OpenMeterCal(INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(g_FlowControl.m_meterCalibration.load(), 1);
        // Automatic mode is switched off first so its restoring by the keys can be seen.
        g_FlowControl.m_automaticMode = false;
        if (c.key)
            Press({c.key});
        else
            g_Menus.GoToScreen(MENU_SETUP1);
        EXPECT_EQ(Current<P>(), nullptr) << c.name;
        EXPECT_EQ(g_FlowControl.m_meterCalibration.load(), 0) << c.name;
        EXPECT_EQ(g_FlowControl.m_automaticMode.load(), c.automatic) << c.name;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(MeterCalPage, PicturesByDayAndNight)
{
    Kind(FCK_DUAL_RIVULON);
    // Day and night pictures are stored under meter_cal.
    SavePictures<P>(P::kScreen, "meter_cal", P::kMeterCalButton[0]);
}

}  // namespace
