/*
 * Tests for the keypad state machine g_KeyProcess. Each test presses key sequences through the
 * fixture's Press helper, or calls the On…Key handlers directly. It then checks the mode, the
 * map's status line and the effects on the document, waypoints, swathing, menus and view. Time is
 * moved with InjectedTick. The numeric keypad dialog is answered by a ModalScript, and
 * confirmation boxes by a timer on a RecordingWindow. The drawn status line is checked pixel by
 * pixel through SavedWindow. State is not reset between the rows of a case table unless a test
 * says so, so several tables depend on their row order.
 */
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "guidance/CJob.h"
#include "guidance/CWaypoints.h"
#include "platform/ui/CDC.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/Canvas.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/ModalScript.h"
#include "ui/DNumKeypad.h"
#include "tests/support/SavedWindow.h"
#include "view/DayNight.h"
#include "tests/ui/KeypadFixture.h"
#include "view/CInfoView.h"

namespace {

using namespace keys;

// Fixture that adds a way to put a saved job on disk, so SET JOB can find an existing job.
class KeyMachine : public KeypadFixture {
protected:
    // A job file in the data folder.
    void WriteJob(int number, const std::string& name)
    {
        CJob job;
        job.SetNumber(number);
        job.SetName(name);
        // A zero result is the success the test requires; being a gtest ASSERT inside a helper, a
        // failure ends only this helper, not the calling test.
        ASSERT_EQ(job.SaveJob(doc->GetDataFolder().c_str(), nullptr), 0);
    }
};

TEST_F(KeyMachine, TheStatusLineShowsTheModeAndTheNumberBeingTyped)
{
    // Rows are cumulative: each row's keys are pressed on top of whatever mode the previous row
    // left. For example, RETURN acts as the digit 7 in SET JOB, turning "00" into "07", and then
    // JOB and MARK append 9 and 4 to give "794". Reordering rows changes what each one tests.
    const struct {
        std::initializer_list<int> keys;
        const char* status;
        int mode;
    } cases[] = {
        {{SET}, "SET", KM_SET},
        {{JOB}, "SET JOB 00", KM_SET_JOB},
        {{RETURN}, "SET JOB 07", KM_SET_JOB},
        {{JOB, MARK}, "SET JOB 794", KM_SET_JOB},
        {{EXIT}, "", KM_NONE},
        {{CLEAR, WPT}, "CLEAR WPT 00", KM_CLEAR_WPT},
        {{EXIT, SAVE}, "SAVE", KM_SAVE},
        {{SAVE}, "", KM_NONE},
        {{INFO}, "INFO", KM_INFO},
    };
    // Collects every key code pressed so far, so a failure message shows the whole sequence that
    // led to it.
    std::string typed;
    for (const auto& c : cases) {
        Press(c.keys);
        for (int k : c.keys)
            typed += std::to_string(k) + " ";
        // The machine's own text and the map's status line are both checked, since either could
        // drift from the mode.
        EXPECT_EQ(g_KeyProcess.GetStatusText(), c.status) << typed;
        EXPECT_EQ(Status(), c.status) << typed << ": the map's status line";
        EXPECT_EQ(g_KeyProcess.GetMode(), c.mode) << typed;
    }
    // ModeTitle yields an empty string for any index outside 0 to kModeCount-1, checked at both
    // ends.
    EXPECT_EQ(std::string(CKeyProcess::ModeTitle(KM_CLEAR_PATTERN)), "CLEAR PATTERN");
    EXPECT_EQ(std::string(CKeyProcess::ModeTitle(CKeyProcess::kModeCount)), "");
    EXPECT_EQ(std::string(CKeyProcess::ModeTitle(-1)), "");
}

TEST_F(KeyMachine, AnActionsOwnMessageOutlivesTheReturnToModeZero)
{
    Press({SET, ROUTE, '4', ENTER});
    // Route 4 was never created, so ENTER ends the action with its own message and falls back to
    // mode 0.
    EXPECT_EQ(Status(), plat::Format(Prompt(30323), 4)) << "route 4 does not exist";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    // ENTER and JOB pressed in mode 0 end there again and must not overwrite the action's message.
    Press({ENTER, JOB});
    EXPECT_EQ(Status(), plat::Format(Prompt(30323), 4)) << "keys that end in mode 0 leave it standing";
    Press({SET});
    EXPECT_EQ(Status(), "SET") << "a new mode replaces it";
    Press({EXIT});
    EXPECT_EQ(Status(), "") << "and the keypad clears what it wrote";
}

TEST_F(KeyMachine, InZoomModeTheDigitsPickDisplayModesAndTheArrowsZoom)
{
    Press({ZOOM});
    // The key that follows ZOOM is taken as a display or zoom command instead of starting an
    // object mode.
    ASSERT_TRUE(g_KeyProcess.IsZoomMode());
    EXPECT_FALSE(view->IsZoomControlEnabled()) << "the view's ZOOM PAN button is off meanwhile";
    EXPECT_EQ(g_pInfoView->GetKeypadSet(), CInfoView::KEYPAD_DAY);
    EXPECT_EQ(Status(), " " + g_MsgTable.Get(MSG_VIEW, 2430));
    // Each digit is pressed from the free display mode, so any change seen comes from that digit
    // alone. The expected display mode equals the digit itself.
    for (int digit = 1; digit <= 9; ++digit) {
        if (digit == 5)
            continue;  // 5 steps the follow-and-fit cycle
        view->SetMapDisplayMode(CVelmoraView::kModeFree);
        Press({'0' + digit});
        EXPECT_EQ(view->GetDisplayMode(), digit) << digit;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << digit;
    }
    view->SetMapDisplayMode(CVelmoraView::kModeFree);
    Press({'0'});
    EXPECT_EQ(view->GetDisplayMode(), CVelmoraView::kModeFree) << "0 does nothing";
    Press({'5'});
    EXPECT_NE(view->GetDisplayMode(), CVelmoraView::kModeFree) << "5 steps the cycle";

    // The global flag stands for the on-screen keypad being open, and while it is set, digits in
    // zoom mode must leave the display mode alone.
    g_KeypadDlgOpen = 1;
    view->SetMapDisplayMode(CVelmoraView::kModeFree);
    Press({'3'});
    EXPECT_EQ(view->GetDisplayMode(), CVelmoraView::kModeFree) << "not while the on-screen keypad is open";
    g_KeypadDlgOpen = 0;

    // Starting at 40000, ABC halves the scale ratio to 20000 and two DECs double it twice to
    // 80000. A manual zoom leaves scaleMode at 1.
    view->SetScale(40000.0);
    Press({ABC});
    EXPECT_DOUBLE_EQ(view->GetScaleRatio(), 20000.0) << "ABC zooms in";
    Press({DEC, DEC});
    EXPECT_DOUBLE_EQ(view->GetScaleRatio(), 80000.0) << "DEC zooms out";
    EXPECT_EQ(view->GetWorkingBlock().scaleMode, 1);
    Press({ZOOM});
    EXPECT_EQ(view->GetWorkingBlock().scaleMode, 0) << "a second ZOOM PAN: automatic scale";
    EXPECT_TRUE(g_KeyProcess.IsZoomMode());

    // EXIT leaves zoom mode, re-enables the view's zoom control and hides the keypad set. A digit
    // pressed afterwards does not start any mode.
    Press({EXIT});
    EXPECT_FALSE(g_KeyProcess.IsZoomMode());
    EXPECT_TRUE(view->IsZoomControlEnabled());
    EXPECT_EQ(g_pInfoView->GetKeypadSet(), CInfoView::KEYPAD_HIDDEN);
    Press({'3'});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
}

TEST_F(KeyMachine, AModeTimesOutOnlyAtThePadsTickAndNeverWhileDigitsAreTyped)
{
    InjectedTick tick;
    // Each row waits a number of milliseconds on the injected clock, then optionally delivers the
    // pad's timer tick. With the tick, 14999 ms keeps SET and 15000 ms drops it to mode 0. Without
    // the tick, even 60000 ms keeps SET. Once a number-taking mode such as SET JOB is reached,
    // with or without a digit, 60000 ms plus a tick keeps it.
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        uint32_t waited;
        bool tick;
        int mode;
    } cases[] = {
        {"SET before 15 s", {SET}, 14999, true, KM_SET},
        {"SET at 15 s", {SET}, 15000, true, KM_NONE},
        {"SET long after, no pad tick", {SET}, 60000, false, KM_SET},
        {"digits being typed", {SET, JOB, '1'}, 60000, true, KM_SET_JOB},
        {"an object mode before any digit", {SET, JOB}, 60000, true, KM_SET_JOB},
    };
    for (const auto& c : cases) {
        Press(c.keys);
        tick.Advance(c.waited);
        Press({});
        if (c.tick)
            g_KeyProcess.OnTimer(nullptr);
        EXPECT_EQ(g_KeyProcess.GetMode(), c.mode) << c.name;
        // Each row starts from mode 0, unlike the cumulative table in the first test.
        g_KeyProcess.ResetMode();
    }
}

TEST_F(KeyMachine, ANumberOutOfRangeIsTypedAgainOrGivenUp)
{
    // The answer given to the range question decides the row: ENTER (YES) returns to SET ROUTE
    // with an empty number, and EXIT (NO) goes back to mode 0.
    const struct {
        const char* name;
        int answer;
        int mode;
        int active;
    } cases[] = {
        {"YES: SET ROUTE again with an empty number", ENTER, KM_SET_ROUTE, 1},
        {"NO: back to mode 0", EXIT, KM_NONE, 0},
    };
    for (const auto& c : cases) {
        // Cleared per row so questions[0] is this row's question alone.
        questions.clear();
        AnswerWith(c.answer);
        Press({SET, ROUTE, '1', '0', '1', ENTER});
        ASSERT_EQ(questions.size(), 1u) << c.name;
        // The question is formatted with the typed value 101 and the bounds 1 and 100. Route
        // numbers therefore have to lie within 1 to 100.
        EXPECT_EQ(questions[0], plat::Format(Prompt(30601), Prompt(30322), 101, 1, 100)) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), c.mode) << c.name;
        EXPECT_EQ(g_KeypadEntry.active, c.active) << c.name;
        if (c.active) {
            EXPECT_EQ(g_KeypadEntry.value, 0) << c.name;
            EXPECT_EQ(Status(), "SET ROUTE 00") << c.name;
        }
        g_KeyProcess.ResetMode();
    }

    // Twelve nines stay a number the question can name.
    AnswerWith(EXIT);
    // Twelve nines exceed the int range. The expected value 2147483647, the largest int, shows
    // that the typed number is clamped rather than left to wrap or go negative.
    Press({SET, WPT, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', ENTER});
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back(), plat::Format(Prompt(30601), Prompt(30482), 2147483647, 1, 100));
}

TEST_F(KeyMachine, SetSwathFliesTheTypedSwathOrTheOneUnderTheAircraft)
{
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        bool pattern;
        int swath;
    } cases[] = {
        {"no digits: the nearest swath + 1", {SET, SWATH, ENTER}, true, 5},
        {"0: swath 0", {SET, SWATH, INFO, ENTER}, true, 0},
        {"7: swath 7", {SET, SWATH, RETURN, ENTER}, true, 6},
        {"without a pattern: a notice", {SET, SWATH, RETURN, ENTER}, false, 0},
    };
    for (const auto& c : cases) {
        // With a pattern, the line is captured and the manual swath set to 4 before the aircraft
        // is placed 5.2 swath widths across. Without one, the pattern is reset.
        if (c.pattern) {
            CaptureLine();
            g_Swathing.GoToSwath(4);
        } else
            g_Swathing.ResetPattern();
        FlyTo(250.0, 5.2 * kWidth);
        // The router takes SWATH after SET itself; the pad's road goes through the machine.
        g_KeyProcess.SetMode(KM_SET);
        g_KeyProcess.OnSwathKey(nullptr);
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_SET_SWATH) << c.name;
        // The loop starts two keys in because SET and SWATH were already applied above. In the
        // swath mode INFO types 0 and RETURN types 7.
        for (auto k = c.keys.begin() + 2; k != c.keys.end(); ++k)
            Press({*k});
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), c.swath) << c.name;
        if (!c.pattern)
            EXPECT_EQ(Status(), Prompt(30876)) << c.name;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.name;
    }
}

TEST_F(KeyMachine, ClearWaypointForgetsTheTargetOrResetsThePattern)
{
    doc->m_currentRoute = 1;
    // Waypoints 3 and 4 on route 1, spaced 0.01 degrees of latitude apart per number.
    for (int n : {3, 4})
        g_Waypoints.SetWaypoint(1, n, tagLOC2{kLat + 0.01 * n, kLon}, "W" + std::to_string(n));
    ASSERT_TRUE(doc->SetTargetWaypoint(3));

    // INFO types 0, and clearing waypoint 0 only forgets the target, keeping the waypoint itself.
    Press({CLEAR, WPT, INFO, ENTER});
    EXPECT_EQ(doc->m_targetNumber, -1);
    EXPECT_EQ(doc->GetTargetName(), "");
    EXPECT_EQ(Status(), plat::Format(Prompt(30334), 1, 0));
    EXPECT_NE(g_Waypoints.GetWaypoint(1, 3), nullptr) << "the waypoint itself stays";

    ASSERT_TRUE(doc->SetTargetWaypoint(4));
    // MARK types 4, which deletes that waypoint. Because it was the target, the target number also
    // becomes -1.
    Press({CLEAR, WPT, MARK, ENTER});
    EXPECT_EQ(g_Waypoints.GetWaypoint(1, 4), nullptr) << "CLEAR WPT 4 deletes waypoint 4";
    EXPECT_EQ(doc->m_targetNumber, -1) << "which was the target";

    CaptureLine();
    ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    // With no digits typed, CLEAR WPT resets the current swath pattern instead of touching any
    // waypoint.
    Press({CLEAR, WPT, ENTER});
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr) << "without digits the pattern is reset";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
}

TEST_F(KeyMachine, SetAndSaveWaypointsAndRoutes)
{
    doc->m_currentRoute = 2;
    g_Waypoints.SetWaypoint(2, 5, tagLOC2{kLat + 0.05, kLon}, "FIVE");
    g_Waypoints.SetWaypoint(3, 1, tagLOC2{kLat + 0.02, kLon}, "ONE");

    // The second WPT types 5, selecting waypoint 5 of the current route 2 as the target.
    Press({SET, WPT, WPT, ENTER});
    EXPECT_EQ(doc->m_targetNumber, 5);
    EXPECT_EQ(doc->GetTargetName(), "FIVE");
    EXPECT_EQ(Status(), plat::Format(Prompt(30635), 5));
    // A duration of 0 means the message has no timeout and stays until another one replaces it.
    EXPECT_EQ(view->GetStatusMessageMs(), 0) << "until replaced";

    TimedMessageSpy spy("keypad_set_wpt");
    // Waypoint 9 does not exist on route 2, so the target is dropped and exactly one timed message
    // names the number.
    Press({SET, WPT, '9', ENTER});
    EXPECT_EQ(doc->m_targetNumber, -1);
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, plat::Format(Prompt(30638), 9));

    // LR types 3 here, activating route 3.
    Press({SET, ROUTE, LR, ENTER});
    EXPECT_EQ(doc->m_currentRoute, 3);
    EXPECT_EQ(Status(), "Route 3 activated.");

    FlyTo(100.0, 40.0);
    // SAVE takes the aircraft's position at this press. The later FlyTo shows that the position at
    // ENTER is ignored, because waypoint 7 is stored on the current route 3 at the first spot.
    Press({SAVE});
    FlyTo(900.0, 900.0);  // where the aircraft is at ENTER does not count
    Press({WPT, '7', ENTER});
    const SWaypoint* saved = g_Waypoints.GetWaypoint(3, 7);
    ASSERT_NE(saved, nullptr);
    EXPECT_NEAR(saved->latitude, At(100.0, 40.0).latitude, 1e-9);
    EXPECT_EQ(Status(), " Waypoint 7 saved.");

    // Clearing route 3, which is also the current route, removes it and sets the current route to
    // 0.
    Press({CLEAR, ROUTE, LR, ENTER});
    EXPECT_EQ(g_Waypoints.FindRoute(3), nullptr);
    EXPECT_EQ(doc->m_currentRoute, 0) << "the current route was cleared first";
    EXPECT_EQ(Status(), plat::Format(Prompt(30324), 3));
}

TEST_F(KeyMachine, InfoOpensTheObjectsPage)
{
    // Each row's keys should open the page with the given screen number and leave the machine in
    // mode 0.
    const struct {
        std::initializer_list<int> keys;
        int screen;
    } cases[] = {
        {{INFO, INFO}, 39},
        {{INFO, SETUP}, 23},
        {{INFO, LOG}, 32},
        {{INFO, PATTERN}, 18},
        {{INFO, WPT}, 25},
        {{INFO, POLY}, 24},
        {{INFO, JOB}, MENU_LIST},
        {{INFO, MARK}, MENU_LIST},
        {{CLEAR, LOG}, 28},
        {{LOG}, 29},
        {{SETUP}, 1},
    };
    for (const auto& c : cases) {
        Press(c.keys);
        EXPECT_EQ(Screen(), c.screen) << c.screen;
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << c.screen;
        // The page is closed and the menus reset, so the next row starts with no page open.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(KeyMachine, SetSetTogglesDayAndNightAndSaveSaveTheSpray)
{
    // SET twice flips doc->DisplayMode between 0 and 1 and sets the toggled flag. A single SET
    // clears the flag again.
    Press({SET, SET});
    EXPECT_EQ(doc->DisplayMode, 1);
    EXPECT_TRUE(g_KeyProcess.IsSetToggled());
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    Press({SET, SET});
    EXPECT_EQ(doc->DisplayMode, 0);
    Press({SET});
    EXPECT_FALSE(g_KeyProcess.IsSetToggled()) << "every SET clears it";
    Press({EXIT});

    ASSERT_FALSE(doc->GetSprayOn());
    // Through Press, the second SAVE toggles the spray on. A SAVE delivered through OnSaveKey with
    // the frame only cancels the pending SAVE, leaving the spray as it was.
    Press({SAVE, SAVE});
    EXPECT_TRUE(doc->GetSprayOn()) << "the hardware keypad toggles the spray";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    Press({SAVE});
    g_KeyProcess.OnSaveKey(frame);
    EXPECT_TRUE(doc->GetSprayOn()) << "the pad only cancels";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    doc->SetSprayState(false);

    // Without a position fix, SAVE has nothing to record, so it returns to mode 0 at once.
    LoseFix();
    Press({SAVE});
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << "without a fix SAVE does not wait";
}

TEST_F(KeyMachine, SetJobTellsTheOutcomeAndMakesTheTypedNumberTheCurrentJob)
{
    // Only job 12 exists on disk. The two rows expect different outcome messages for an existing
    // and a missing job, yet both make the typed number the current job.
    WriteJob(12, "NORTH");
    const struct {
        std::initializer_list<int> keys;
        int job;
        std::string status;
    } cases[] = {
        {{SET, JOB, PATTERN, SWATH, ENTER}, 12, plat::Format(Prompt(30448), 12)},
        {{SET, JOB, WPT, ENTER}, 5, plat::Format(Prompt(30434), Prompt(30422), 5)},
    };
    for (const auto& c : cases) {
        Press(c.keys);
        EXPECT_EQ(Status(), c.status) << c.job;
        EXPECT_EQ(doc->m_currentJob, c.job);
        EXPECT_EQ(doc->GetJob()->GetNumber(), c.job);
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    }
    EXPECT_EQ(doc->GetJobName(), "NORTH");
    EXPECT_TRUE(g_KeyProcess.CheckJobNumber());
    // With no current job, CheckJobNumber fails and shows exactly one timed message.
    doc->m_currentJob = -1;
    TimedMessageSpy spy("keypad_job_number");
    EXPECT_FALSE(g_KeyProcess.CheckJobNumber());
    EXPECT_EQ(spy.shown().size(), 1u);

    // SAVE JOB with 4 and 2 must create the file 42.job in the data folder on the test drive.
    Press({SAVE, JOB, '4', '2', ENTER});
    EXPECT_TRUE(std::filesystem::exists(drive.OnC("Corvane/Data/42.job"))) << "SAVE JOB 42 writes job 42";
}

TEST_F(KeyMachine, SetAbcAndDecTurnTheSwathStepsAndCaptionsAndAKeyOutOfPlaceIsRefused)
{
    // SET followed by DEC or ABC sets the step direction to -1 or 1, each with its own caption.
    Press({SET, DEC});
    EXPECT_EQ(view->GetStepDirection(), -1);
    EXPECT_EQ(Status(), Prompt(30872));
    Press({SET, ABC});
    EXPECT_EQ(view->GetStepDirection(), 1);
    EXPECT_EQ(Status(), Prompt(30870));

    TimedMessageSpy spy("keypad_refused");
    // CLEAR is not accepted inside SET JOB. It is refused with a 2000 ms message and drops the
    // machine to mode 0.
    Press({SET, JOB, CLEAR});
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, Prompt(30970));
    EXPECT_EQ(spy.shown()[0].ms, 2000u);
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);

    // In mode 0 with a captured line, ABC and DEC step the manual swath 0 to 1 and back, and LR
    // reverses the pattern direction.
    CaptureLine();
    Press({ABC});
    EXPECT_EQ(g_Swathing.GetManualSwathNumber(), 1) << "ABC steps a swath";
    Press({DEC});
    EXPECT_EQ(g_Swathing.GetManualSwathNumber(), 0) << "DEC steps back";
    Press({LR});
    EXPECT_NE(g_Swathing.GetDirection(), PD_RIGHT) << "LeftRight reverses";
}

// In touch input SWATH edits the width on the numeric keypad, in the cross-track unit.
TEST_F(KeyMachine, InTouchInputSwathEditsTheWidthOnTheNumericKeypad)
{
    // The cross-track unit is saved here and restored at the end, since each row changes it.
    const int unit = g_Units.XTrack;
    const struct {
        int unit;
        int answer;
        double typed;
        // In US units the keypad shows the width in feet, kWidth / 0.3048. Typing 100 feet stores
        // 100 × 0.3048 = 30.48 metres. IDCANCEL leaves kWidth unchanged.
        double shown;   // what the keypad showed
        double metres;  // the width after it
    } cases[] = {
        {UNITS_US, IDOK, 100.0, kWidth / 0.3048, 30.48},
        {UNITS_METRIC, IDOK, 12.5, kWidth, 12.5},
        {UNITS_METRIC, IDCANCEL, 12.5, kWidth, kWidth},
    };
    theApp.InputMode = INPUT_TOUCH;
    for (const auto& c : cases) {
        g_Units.XTrack = c.unit;
        g_Swathing.SetSwathWidth(kWidth);
        // Set beforehand so the test can see OnSwathKey close the setup page's width edit.
        doc->m_setupPageOpen = true;
        ModalScript script;
        // The script runs inside the modal loop and checks the keypad's title, unit label, field
        // width of 4 and one decimal. It then types the row's value and ends the dialog with the
        // row's answer.
        script.Then(DNumKeypad::kTemplate, [&](CDialog& dialog) {
            auto& keypad = static_cast<DNumKeypad&>(dialog);
            EXPECT_EQ(keypad.m_title, Prompt(30401));
            EXPECT_EQ(keypad.m_units, g_MsgTable.Get(MSG_MAIN, c.unit == UNITS_METRIC ? 1101 : 1071));
            EXPECT_EQ(keypad.m_width, 4);
            EXPECT_EQ(keypad.m_decimals, 1);
            EXPECT_NEAR(keypad.m_value, c.shown, 1e-9);
            keypad.m_value = c.typed;
            keypad.EndDialog(c.answer);
        });
        EXPECT_TRUE(g_KeyProcess.OnSwathKey(nullptr));
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_NEAR(g_Swathing.GetSwathWidth(), c.metres, 1e-9);
        EXPECT_FALSE(doc->m_setupPageOpen) << "the setup page's width edit is over";
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    }
    // Restores keypad input and the unit so later tests see the defaults.
    theApp.InputMode = INPUT_KEYPAD;
    g_Units.XTrack = unit;
}

// Keys in any order: the status line names the mode the next key acts in (with the number
// being typed only in a mode that takes one), and every ENTER completes an action, or asks
// why not and waits for the number again. Questions are answered at random, the one that would
// end the program with NO. Keys that only open pages (SETUP, LOG) and zoom mode are left out,
// and the pages the keys open are closed again: the walk is about the map's keys.
TEST_F(KeyMachine, RandomKeysKeepTheStatusOnTheModeAndEveryEnterActsOrSaysWhy)
{
    CKeyProcess& k = g_KeyProcess;
    const std::pair<int, std::function<void()>> kKeys[] = {
        {SET, [&] { k.OnSetKey(nullptr); }},         {SAVE, [&] { k.OnSaveKey(nullptr); }},
        {CLEAR, [&] { k.OnClearKey(nullptr); }},     {EXIT, [&] { k.OnExitKey(nullptr); }},
        {ENTER, [&] { k.OnEnterKey(nullptr); }},     {ABC, [&] { k.OnAbcKey(nullptr); }},
        {DEC, [&] { k.OnDecKey(nullptr); }},         {INFO, [&] { k.OnInfoKey(nullptr); }},
        {PATTERN, [&] { k.OnPatternKey(nullptr); }}, {SWATH, [&] { k.OnSwathKey(nullptr); }},
        {LR, [&] { k.OnLeftRightKey(nullptr); }},    {MARK, [&] { k.OnMarkKey(nullptr); }},
        {WPT, [&] { k.OnWptKey(nullptr); }},         {POLY, [&] { k.OnPolyKey(nullptr); }},
        {RETURN, [&] { k.OnReturnKey(nullptr); }},   {ROUTE, [&] { k.OnRouteKey(nullptr); }},
        {JOB, [&] { k.OnJobKey(nullptr); }},
    };
    // Lists the modes in which digits make a number, relying on the KM_ enum order within each
    // range. SET ZOOM is excluded from the first range.
    auto takesNumber = [](int mode) {
        return (mode >= KM_SET_SWATH && mode <= KM_SET_WPT && mode != KM_SET_ZOOM) ||
               (mode >= KM_SAVE_MARK && mode <= KM_SAVE_PATTERN) || (mode >= KM_CLEAR_MARK && mode <= KM_CLEAR_PATTERN);
    };
    // The fixed seed makes the 400-key walk the same on every run, so a failure can be replayed
    // from the printed walk.
    std::mt19937 random(70);
    int asked = 0;
    RecordingWindow answerer;
    ASSERT_TRUE(answerer.MakePopup(0, 0, 10, 10, WS_POPUP));
    // On every WM_TIMER tick, an open confirmation box is counted and answered by sending ENTER
    // (YES) or EXIT (NO) to the view. The question matching Prompt(30090) is always answered NO so
    // the walk never ends the program.
    answerer.onMessage = [&](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_TIMER)
            return -2;
        if (DConfirm* box = DConfirm::Open(); box && box->m_hWnd) {
            ++asked;
            const bool endsProgram = box->GetDlgItemText(DConfirm::kQuestion) == Prompt(30090);
            const bool yes = !endsProgram && random() % 2 == 0;
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(yes ? ENTER : EXIT), 0);
        }
        return 0;
    };
    answerer.SetTimer(1, 1);
    CaptureLine();
    std::string walk;
    for (int step = 0; step < 400; ++step) {
        // Keys are drawn uniformly from the table, one handler call per step.
        const auto& [key, press] = kKeys[random() % std::size(kKeys)];
        walk += std::to_string(key) + " ";
        const int before = asked;
        press();
        // Pumping lets the answerer's 1 ms timer fire, so any question raised by this key is
        // answered before the checks.
        plat::testing::Pump();
        const int mode = k.GetMode();
        // A number can be on display only in a mode that takes one.
        if (g_KeypadEntry.active)
            ASSERT_TRUE(takesNumber(mode)) << walk << ": a number shown in mode " << mode;
        // While a boundary is recorded the line shows its points, as the recorder keeps it.
        if (mode != KM_NONE && !g_Swathing.IsBoundaryRecording()) {
            // The expected line is the mode title plus the number padded to two digits. For
            // example, value 7 in SET JOB gives "SET JOB 07".
            const std::string shown = std::string(CKeyProcess::ModeTitle(mode)) +
                                      (g_KeypadEntry.active ? plat::Format(" %02d", g_KeypadEntry.value) : "");
            ASSERT_EQ(Status(), shown) << walk;
        }
        // If the entry is still active after ENTER, the number was refused. A question must then
        // have been asked during this step, and the typed digits must be cleared for a fresh
        // attempt. Any other ENTER must finish in mode 0.
        if (key == ENTER && g_KeypadEntry.active) {
            ASSERT_GT(asked, before) << walk << ": ENTER neither acted nor said why";
            ASSERT_EQ(g_KeypadEntry.digitTyped, 0) << walk << ": the number is asked for again";
        } else if (key == ENTER) {
            ASSERT_EQ(mode, KM_NONE) << walk;
        }
        // Pages opened by keys such as INFO are closed so they cannot swallow later keys.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    answerer.KillTimer(1);
    answerer.DestroyWindow();
}

// The map's status line while SET JOB waits with 7 typed, drawn by the map's status-message
// layer over the map's background. Saved as keypad_status_line.png to look at.
TEST_F(KeyMachine, TheMapShowsTheModeAndTheTypedNumberInItsStatusLine)
{
    Press({SET, JOB, RETURN});
    ASSERT_EQ(Status(), "SET JOB 07");
    const RECT map = view->GetMapRect();
    // The map's day or night background colour, used both to fill the window and to tell ink from
    // background.
    const COLORREF background = PickDayNightEntry(MapPalette, 2);
    RecordingWindow window;
    window.onMessage = [&](uint32_t message, WPARAM, LPARAM) -> LRESULT {
        if (message != WM_PAINT)
            return -2;
        // Only the status-message layer is drawn over a plain background, so every dark-blue pixel
        // comes from the status text.
        CPaintDC dc(&window);
        dc.FillSolidRect(0, 0, map.right, map.bottom, background);
        view->DrawStatusMessage(&dc);
        return 0;
    };
    ASSERT_TRUE(window.MakePopup(0, 0, map.right, map.bottom));
    SavedWindow saved(window.m_hWnd, "keypad_status_line");
    ASSERT_TRUE(saved.ok());
    // The text is looked for in a 30-pixel band starting 90 pixels below the map's vertical centre
    // and spanning its middle 80 percent of width.
    const int top = (map.top + map.bottom) / 2 + 90;
    const RECT band{map.right / 10, top, map.right * 9 / 10, top + 30};
    EXPECT_GT(saved.Count(band, RGB(0, 0, 128)), 20) << "the text in dark blue below the map's centre";
    EXPECT_EQ(saved.Count(RECT{0, 0, map.right, top}, RGB(0, 0, 128)), 0) << "and nothing above it";
    const int left = saved.FirstInkColumn(band, background);
    const int right = saved.LastInkColumn(band, background);
    // For centred text the first and last ink columns sum to about the width. For example, with an
    // 800-pixel map, ink from 300 to 500 gives 800, within 4.
    EXPECT_NEAR(left + right, map.right, 4) << "centred";

    // Once the text's time is over the layer draws nothing and empties it.
    InjectedTick tick;
    // A 10 ms message checked 11 ms later has expired. Drawing it then must leave no ink (right
    // edge -1) and clear the status text.
    view->ShowStatusMessage("gone", 10);
    tick.Advance(11);
    Canvas canvas(map.right, map.bottom);
    view->DrawStatusMessage(&canvas.dc);
    EXPECT_EQ(canvas.Ink(map.right, map.bottom).right, -1);
    EXPECT_EQ(Status(), "");
}

}  // namespace
