/*
 * Exercises the global swathing controller g_Swathing through SwathingFixture, which supplies the
 * document, view, panel, lightbar, simulated GPS and helpers. PressAB and FlyTo put the aircraft
 * at a point built by At and work the A/B key. CaptureLine and CaptureBounded run a whole capture.
 * The tests cover capture of each pattern kind, stepping and go-to-swath, the skip key, reversing,
 * auto-repeat, pass counters, offsets, boundary recording, loading patterns and marks, and profile
 * settings. A pattern type must be set with SetTypeAndDirection before ResetPattern starts a
 * capture at point A; each later press advances the capture state until guidance engages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ModelLock.h"
#include "guidance/CJob.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "guidance/SPatternB2BSkip.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CView.h"
#include "tests/guidance/SwathingFixture.h"

namespace {

class CSwathingTest : public SwathingFixture {};

// The A/B key through every pattern kind: the state after each press and where guidance lands.
TEST_F(CSwathingTest, CaptureSequenceOfEachKind)
{
    // The states list holds the capture state expected after each press. The other fields are
    // checked after the last press.
    struct Case {
        const char* name;
        int type;
        std::vector<tagLOC3> points;
        std::vector<int> states;  // after each press
        int sMax;
        int direction;
        int pass;
        int swath;
    };
    const tagLOC3 a = At(0.0, 0.0);
    const tagLOC3 b = At(500.0, 0.0);
    // C lies 5.4 widths to the right of the A–B line. Only whole widths count, so a racetrack's
    // last swath is 5; a C at -2.4 widths gives -2 and turns the pattern to the left.
    const tagLOC3 c54 = At(250.0, 5.4 * kWidth);
    // Unbounded kinds report 999 swaths and expand reports 0. Only the bounded kinds need a third
    // press. Three fields take six presses and end on pass 2.
    const Case cases[] = {
        {"back to back", PT_BACK_TO_BACK, {a, b}, {2, 19}, 999, PD_RIGHT, 0, 0},
        {"racetrack, C right", PT_RACETRACK, {a, b, c54}, {2, 3, 19}, 5, PD_RIGHT, 1, 5},
        {"racetrack, C left", PT_RACETRACK, {a, b, At(250.0, -2.4 * kWidth)}, {2, 3, 19}, -2, PD_LEFT, 1, -2},
        {"squeeze", PT_SQUEEZE, {a, b, c54}, {2, 3, 19}, 5, PD_RIGHT, 1, 5},
        {"quick racetrack", PT_QUICK_RACETRACK, {a, b, c54}, {2, 3, 19}, 5, PD_RIGHT, 1, 5},
        {"reverse racetrack", PT_REV_RACETRACK, {a, b, c54}, {2, 3, 19}, 5, PD_RIGHT, 1, 5},
        {"expand", PT_EXPAND, {a, b}, {2, 19}, 0, PD_RIGHT, 0, 0},
        {"back to back skip", PT_BACK_TO_BACK_SKIP, {a, b}, {2, 19}, 999, PD_RIGHT, 0, 0},
        {"quicktrack X", PT_QUICKTRACK_X, {a, b}, {2, 19}, 999, PD_RIGHT, 0, 0},
        {"three fields",
         PT_MULTI_BACK_TO_BACK,
         {a, b, At(0.0, 400.0), At(500.0, 400.0), At(0.0, 800.0), At(500.0, 800.0)},
         {2, 3, 4, 5, 6, 19},
         999,
         PD_RIGHT,
         2,
         0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // The type is set first because ResetPattern starts the capture of whatever type is
        // current.
        g_Swathing.SetTypeAndDirection(t.type, PD_RIGHT);
        g_Swathing.ResetPattern();
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
        for (size_t i = 0; i < t.points.size(); ++i) {
            PressAB(t.points[i]);
            EXPECT_EQ(g_Swathing.GetCaptureState(), t.states[i]) << "press " << i + 1;
            // Guidance is engaged exactly when the capture state reaches CAPTURE_ENGAGED, the 19
            // in the table.
            EXPECT_EQ(g_Swathing.IsEngaged(), t.states[i] == CAPTURE_ENGAGED) << "press " << i + 1;
        }
        ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
        int low = 0;
        int high = 0;
        g_Swathing.GetSwathRange(low, high);
        EXPECT_EQ(g_Swathing.GetPatternType(), t.type);
        EXPECT_EQ(g_Swathing.GetMaxSwaths(), t.sMax);
        EXPECT_EQ(g_Swathing.GetDirection(), t.direction);
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), t.pass);
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), t.swath);
        EXPECT_EQ(g_Lightbar.GetPatternState(), LBPS_IDLE);
        EXPECT_TRUE(doc.m_patternActive);
        EXPECT_TRUE(view.AreSwathButtonsEnabled());
    }
}

TEST_F(CSwathingTest, WhileCapturingThePanelAndButtonsNameThePointAwaited)
{
    g_Swathing.SetTypeAndDirection(PT_RACETRACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    PressAB(At(0.0, 0.0));
    // Once A is taken, the panel and left button name point B and the right step button is hidden,
    // since no step is possible yet.
    EXPECT_EQ(panel.GetSwathText(), "Pt-B");
    EXPECT_EQ(view.GetSwathButtonText(CVelmoraView::kLeftStepButton), "Point B");
    EXPECT_FALSE(view.IsSwathButtonShown(CVelmoraView::kRightStepButton));
    EXPECT_EQ(g_Lightbar.GetPatternState(), LBPS_POINT);
    PressAB(At(500.0, 0.0));
    EXPECT_EQ(panel.GetSwathText(), "Pt-C");
    EXPECT_EQ(g_Lightbar.GetPatternState(), LBPS_DONE);
    PressAB(At(250.0, 5.4 * kWidth));
    // After C the panel text empties and both step buttons return.
    EXPECT_EQ(panel.GetSwathText(), "");
    EXPECT_EQ(view.GetSwathButtonText(CVelmoraView::kLeftStepButton), "Step Left");
    EXPECT_TRUE(view.IsSwathButtonShown(CVelmoraView::kRightStepButton));
}

TEST_F(CSwathingTest, ThreeFieldsShowWhichFieldIsCapturedAndEndAtTheLastFieldsPass)
{
    g_Swathing.SetTypeAndDirection(PT_MULTI_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    PressAB(At(0.0, 0.0));
    EXPECT_EQ(view.GetStatusMessage(), "Field 1 of 3: press A/B at points A and B");
    PressAB(At(500.0, 0.0));
    PressAB(At(0.0, 400.0));
    EXPECT_EQ(view.GetStatusMessage(), "Field 2 of 3: press A/B at points A and B");
    EXPECT_EQ(view.GetSwathButtonText(CVelmoraView::kLeftStepButton), "Point D");
    PressAB(At(500.0, 400.0));
    PressAB(At(0.0, 800.0));
    PressAB(At(500.0, 800.0));
    EXPECT_EQ(view.GetStatusMessage(), "");
    // All three lines are used, no line is still being captured (-1), and CurrentField is left on
    // the last field.
    EXPECT_EQ(g_Swathing.GetABLinesUsed(), 3);
    EXPECT_EQ(g_Swathing.GetCaptureLineIndex(), -1);
    EXPECT_EQ(CurrentField, 2);
}

// With one field the pattern is whole after point B: guidance engages and steps are taken.
TEST_F(CSwathingTest, OneFieldEngagesAfterItsLine)
{
    // This must be set before the capture, or the pattern would wait for more fields after point
    // B.
    TotalFields = 1;
    CaptureLine(PT_MULTI_BACK_TO_BACK);
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    EXPECT_TRUE(g_Swathing.IsEngaged());
    g_Swathing.StepSwath(false);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 1);
    // A step that is taken leaves status code 0; a refused step leaves 10.
    EXPECT_EQ(doc.m_statusCode, 0);
}

TEST_F(CSwathingTest, WithoutAFixTheABKeyDoesNothing)
{
    // Without a valid fix the key creates no pattern and stays at point A; once FlyTo restores a
    // fix, the same key starts the capture.
    gps->SetFixValid(false);
    g_Swathing.OnABKey();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    FlyTo(At(0.0, 0.0));
    g_Swathing.OnABKey();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_B);
    ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
}

// A line is shifted sideways towards the pattern's side only by an offset the pilot entered.
TEST_F(CSwathingTest, CapturedLineIsShiftedOnlyByAnEnteredOffset)
{
    const struct {
        int userFlag;
        int direction;
        double eastWidths;
    } cases[] = {{0, PD_RIGHT, 0.0}, {1, PD_RIGHT, 0.5}, {1, PD_LEFT, -0.5}};
    for (const auto& c : cases) {
        g_Swathing.SetOffsetDistance(10.0);
        g_Swathing.SetUserOffsetFlag(c.userFlag);
        CaptureLine(PT_BACK_TO_BACK, c.direction);
        const ABLINE* line = g_Swathing.GetABLine(0);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(EastWidths(line->A), c.eastWidths, 1e-3) << c.userFlag << " " << c.direction;
        EXPECT_NEAR(EastWidths(line->A0), 0.0, 1e-3);
        EXPECT_EQ(g_Swathing.GetUserOffsetFlag(), 0);
    }
}

TEST_F(CSwathingTest, GoToSwathCountsFromOneOnThePatternsSide)
{
    const struct {
        int type;
        int direction;
        int asked;
        int swath;
        int message;  // 0: none
    } cases[] = {
        {PT_BACK_TO_BACK, PD_RIGHT, 1, 0, 0},
        {PT_BACK_TO_BACK, PD_RIGHT, 4, 3, 0},
        {PT_BACK_TO_BACK, PD_LEFT, 4, -3, 0},
        {PT_BACK_TO_BACK, PD_LEFT, 0, 0, 0},
        {PT_BACK_TO_BACK, PD_RIGHT, 1001, 0, 0},  // ignored
        {PT_EXPAND, PD_RIGHT, 601, 0, 30894},     // no pass flies swath 600
    };
    for (const auto& c : cases) {
        CaptureLine(c.type, c.direction);
        // The status line is cleared so that each case sees only its own message.
        view.ShowStatusMessage("", 0);
        g_Swathing.GoToSwath(c.asked);
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), c.swath) << c.asked;
        // The pass guidance chose must map back to the same swath.
        EXPECT_EQ(g_Swathing.GetSwathForPass(g_Swathing.GetPatternSwathNumber()), c.swath) << c.asked;
        EXPECT_EQ(view.GetStatusMessage(), c.message ? Prompt(static_cast<uint16_t>(c.message)) : "") << c.asked;
    }
    g_Swathing.ResetPattern();
    // With no pattern in place, the request is refused with a prompt.
    g_Swathing.GoToSwath(3);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30876));
}

TEST_F(CSwathingTest, StepsAreRefusedUntilGuidanceIsEngaged)
{
    g_Swathing.StepSwath(false);
    // A step before guidance is engaged is refused with status 10 and a prompt shown for 5000 ms.
    // The same holds while point C is still awaited.
    EXPECT_EQ(doc.m_statusCode, 10);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30876));
    EXPECT_EQ(view.GetStatusMessageMs(), 5000);

    g_Swathing.SetTypeAndDirection(PT_RACETRACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    PressAB(At(0.0, 0.0));
    PressAB(At(500.0, 0.0));  // point C awaited
    doc.m_statusCode = 0;
    g_Swathing.StepSwath(false);
    EXPECT_EQ(doc.m_statusCode, 10);
}

TEST_F(CSwathingTest, StepsFollowTheViewsStepDirection)
{
    CaptureLine(PT_BACK_TO_BACK);
    doc.m_swathQuantity = 5.0;
    g_Swathing.StepSwath(false);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 1);
    // A step zeroes the document's swath quantity and frees the draw state.
    EXPECT_EQ(doc.m_swathQuantity, 0.0);
    EXPECT_EQ(view.GetDrawState(), DRAW_FREE);
    // With the step direction at -1, StepSwath(true) moves up and false moves down: pass 1 goes to
    // 2 and back to 1.
    view.SetStepDirection(-1);
    g_Swathing.StepSwath(true);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 2);
    g_Swathing.StepSwath(false);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 1);

    CaptureLine(PT_EXPAND);
    g_Swathing.StepSwath(true);
    // On an expand pattern this step leaves the pass at 0.
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 0);
}

// Past the last pass of a bounded pattern, auto-repeat puts the line beside the flown swaths,
// on the pattern's own side: a left-hand pattern repeats further left.
TEST_F(CSwathingTest, AutoRepeatStartsAgainBesideTheFlownSwaths)
{
    const struct {
        const char* name;
        int type;
        double cWidths;
        bool decrease;
        double lineAt;  // new line 0, widths east of the old one
    } cases[] = {
        {"racetrack right", PT_RACETRACK, 5.4, false, 6.0},
        {"racetrack left", PT_RACETRACK, -5.4, false, -6.0},
        {"squeeze left", PT_SQUEEZE, -3.4, false, -4.0},
        {"reverse racetrack left", PT_REV_RACETRACK, -2.4, false, -5.0},
        {"quick racetrack left", PT_QUICK_RACETRACK, -2.4, false, -4.0},
        {"racetrack right, stepping back", PT_RACETRACK, 5.4, true, -6.0},
        {"racetrack left, stepping back", PT_RACETRACK, -5.4, true, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_Swathing.SetAutoRepeatPattern(true);
        // A C at 5.4 widths bounds the pattern at 5 swaths, so the repeated line lands 6 widths
        // east, one beyond the last swath flown. Stepping back from a right-hand pattern repeats
        // on the opposite side.
        CaptureBounded(c.type, c.cWidths);
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
        // Walk to the first pass that is not valid, as the pilot would.
        int steps = 0;
        // The cap of 50 steps makes a pattern whose passes never end fail the test instead of
        // looping.
        while (g_Swathing.IsValidPass(g_Swathing.GetPatternSwathNumber() + (c.decrease ? -1 : 1)) && steps < 50) {
            g_Swathing.StepSwath(c.decrease);
            ++steps;
        }
        // Pass 1 is counted before the repeat, so the zero count afterwards shows that the repeat
        // clears the counters.
        g_Swathing.IncrementPassCount(g_Swathing.GetDirection(), 1);
        g_Swathing.StepSwath(c.decrease);
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 0);
        EXPECT_EQ(g_Swathing.GetPassCount(g_Swathing.GetDirection(), 1), 0);
        const ABLINE* line = g_Swathing.GetABLine(0);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(EastWidths(line->A), c.lineAt, 1e-3);
        // A and B both move by the same amount, so the new line is parallel to the old one.
        EXPECT_NEAR(EastWidths(line->B), c.lineAt, 1e-3);
    }
}

TEST_F(CSwathingTest, WithoutAutoRepeatThePatternStaysWhereItIs)
{
    CaptureBounded(PT_RACETRACK, 5.4);
    for (int i = 0; i < 5; ++i)
        g_Swathing.StepSwath(false);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 6);
    EXPECT_NEAR(EastWidths(g_Swathing.GetABLine(0)->A), 0.0, 1e-3);
}

// The skip key turns the skip pattern: the swaths left out are flown on the way back.
TEST_F(CSwathingTest, SkipKeyTurnsTheSkipPattern)
{
    CaptureLine(PT_BACK_TO_BACK_SKIP);
    std::vector<int> flown;
    for (int pass = 0; pass < 4; ++pass) {
        flown.push_back(g_Swathing.GetManualSwathNumber());
        if (pass < 3)
            g_Swathing.StepSwath(false);
    }
    // Pressed on pass 3 after swaths 0, 2, 4 and 6 are flown. The pattern turns to pass 4 with 6
    // swaths and flies 1, 3 and 5 on the way back.
    ASSERT_TRUE(g_Swathing.OnSkipKey());  // on pass 3
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 4);
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), 6);
    for (int pass = 4; pass <= 6; ++pass) {
        flown.push_back(g_Swathing.GetManualSwathNumber());
        g_Swathing.StepSwath(false);
    }
    EXPECT_EQ(flown, (std::vector<int>{0, 2, 4, 6, 1, 3, 5}));

    // On a fresh pattern: pressed on pass 3, again, and again.
    CaptureLine(PT_BACK_TO_BACK_SKIP);
    g_Swathing.SetCurrentPass(3);
    const struct {
        int pass;
        int swath;
    } presses[] = {{4, 1}, {0, 0}, {4, 1}};
    for (const auto& p : presses) {
        EXPECT_TRUE(g_Swathing.OnSkipKey());
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), p.pass);
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), p.swath);
    }

    CaptureLine(PT_BACK_TO_BACK_SKIP, PD_LEFT);
    g_Swathing.SetCurrentPass(2);
    EXPECT_TRUE(g_Swathing.OnSkipKey());
    // On a left-hand pattern pressed on pass 2, the maximum becomes -4 and guidance moves to swath
    // -1.
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), -4);
    EXPECT_EQ(g_Swathing.GetManualSwathNumber(), -1);
}

TEST_F(CSwathingTest, SkipKeyIsLeftToOthersOutsideTheSkipPattern)
{
    CaptureLine(PT_BACK_TO_BACK);
    EXPECT_FALSE(g_Swathing.OnSkipKey());

    CaptureLine(PT_BACK_TO_BACK_SKIP);
    // In key-process mode 3 the controller leaves the key alone and the pass is unchanged.
    g_KeyProcess.SetMode(3);
    EXPECT_FALSE(g_Swathing.OnSkipKey());
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 0);
    g_KeyProcess.SetMode(0);

    // While flying to a target, the key moves to the next one.
    doc.SetTarget(NAV_ENTRY_TARGET, At(1000.0, 0.0));
    // While a target is being flown to, the key ends that navigation with a prompt and leaves the
    // pattern's pass alone.
    EXPECT_TRUE(g_Swathing.OnSkipKey());
    EXPECT_EQ(doc.GetNavMode(), NAV_NONE);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30904));
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 0);
}

TEST_F(CSwathingTest, ReverseDirectionMirrorsABoundedPattern)
{
    CaptureBounded(PT_RACETRACK, 5.4);
    // Reversing the 5-swath racetrack gives a left-hand pattern with maximum -5. Pass 1 then flies
    // swath -5; a second reverse restores the right-hand values.
    g_Swathing.ReverseDirection();
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), -5);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 1);
    EXPECT_EQ(g_Swathing.GetManualSwathNumber(), -5);
    g_Swathing.ReverseDirection();
    EXPECT_EQ(g_Swathing.GetDirection(), PD_RIGHT);
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), 5);
}

// The multi-field pattern flies the field of the current pass.
TEST_F(CSwathingTest, CurrentFieldFollowsTheCurrentPass)
{
    g_Swathing.SetTypeAndDirection(PT_MULTI_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    for (const tagLOC3& p : {At(0.0, 0.0), At(500.0, 0.0), At(0.0, 400.0), At(500.0, 400.0), At(0.0, 800.0),
                             At(500.0, 800.0)})
        PressAB(p);
    // Under HALF rotation the fields run 0, 1, 2, then back 2, 1, 0, then 0, 1, 2 again, so each
    // end field is flown twice in a row.
    const int fields[] = {0, 1, 2, 2, 1, 0, 0, 1, 2};  // HALF rotation
    for (int pass = 0; pass < 9; ++pass) {
        g_Swathing.SetCurrentPass(pass);
        EXPECT_EQ(CurrentField, fields[pass]) << pass;
        EXPECT_EQ(g_Swathing.GetCurrentFieldIndex(), fields[pass]) << pass;
    }
}

TEST_F(CSwathingTest, PassCountersStopAtNineAndEndAtAThousand)
{
    const struct {
        int direction;
        int pass;
        int presses;
        int count;
    } cases[] = {
        {PD_RIGHT, 3, 1, 1}, {PD_RIGHT, 4, 12, 9}, {PD_LEFT, -5, 2, 2}, {PD_RIGHT, 999, 1, 1},
        {PD_RIGHT, 1000, 1, 0}, {PD_LEFT, -1000, 1, 0},
    };
    for (const auto& c : cases) {
        g_Swathing.ClearPassCounters();
        int last = 0;
        for (int i = 0; i < c.presses; ++i)
            last = g_Swathing.IncrementPassCount(c.direction, c.pass);
        EXPECT_EQ(last, c.count) << c.pass;
        EXPECT_EQ(g_Swathing.GetPassCount(c.direction, c.pass), c.count) << c.pass;
    }
    // A right-hand pass and the mirrored left-hand pass share their counter; the other side
    // of each has its own.
    g_Swathing.ClearPassCounters();
    g_Swathing.IncrementPassCount(PD_RIGHT, 3);
    EXPECT_EQ(g_Swathing.GetPassCount(PD_LEFT, -3), 1);
    EXPECT_EQ(g_Swathing.GetPassCount(PD_LEFT, 3), 0);
    EXPECT_EQ(g_Swathing.GetPassCount(PD_RIGHT, -3), 0);
}

TEST_F(CSwathingTest, ResetPatternStartsANewLine)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Swathing.StepSwath(false);
    // Each value set here is one that the reset below must clear.
    g_Swathing.IncrementPassCount(PD_RIGHT, 1);
    doc.m_fieldArea = 12.5;
    doc.m_quantityApplied = 300.0;
    doc.m_sprayTime = 100.0f;
    view.SetStepDirection(-1);

    g_Swathing.ResetPattern();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    EXPECT_EQ(g_Swathing.GetSavedCaptureState(), CAPTURE_POINT_A);
    EXPECT_FALSE(g_Swathing.IsEngaged());
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_EQ(g_Swathing.GetPassCount(PD_RIGHT, 1), 0);
    EXPECT_EQ(doc.m_fieldArea, 0.0);
    EXPECT_EQ(doc.m_quantityApplied, 0.0);
    EXPECT_EQ(doc.m_sprayTime, 0.0f);
    EXPECT_FALSE(doc.m_patternActive);
    EXPECT_FALSE(doc.m_spray.IsArmed());
    EXPECT_EQ(view.GetStepDirection(), 1);
    EXPECT_EQ(view.GetStatusMessage(), Prompt(30880));
    EXPECT_EQ(g_Lightbar.GetPatternState(), LBPS_START);
    // The engaged pattern was kept as the last pattern.
    EXPECT_EQ(GetPrivateProfileString("Last Pattern", "Pattern Swath Number", "", kProfile), "1");
}

TEST_F(CSwathingTest, RestartPatternReturnsToAnInterruptedCapture)
{
    g_Swathing.SetTypeAndDirection(PT_RACETRACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    PressAB(At(0.0, 0.0));
    PressAB(At(500.0, 0.0));
    // SetCaptureState returns the state it replaces, point C awaited, which is saved so that
    // RestartPattern can go back to it.
    g_Swathing.SetSavedCaptureState(g_Swathing.SetCaptureState(CAPTURE_NO_GPS));
    EXPECT_EQ(panel.GetSwathText(), "No GPS");
    g_Swathing.RestartPattern();
    EXPECT_EQ(g_Swathing.GetCaptureState(), 3);
    EXPECT_NE(g_Swathing.GetCurrentPattern(), nullptr);

    PressAB(At(250.0, 3.4 * kWidth));
    // A saved state of 0 makes the restart begin a new capture at point A, without a pattern.
    g_Swathing.SetSavedCaptureState(0);
    g_Swathing.RestartPattern();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
}

TEST_F(CSwathingTest, ABKeyWhileRecordingABoundaryTakesABoundaryPoint)
{
    g_Swathing.SetBoundaryRecording(true);
    PressAB(At(0.0, 0.0));
    PressAB(At(0.0, 100.0));
    PressAB(At(100.0, 100.0));
    g_Swathing.SetBoundaryRecording(false);
    EXPECT_EQ(doc.GetJob()->GetBoundaryPointCount(), 3);
    // While a boundary is recorded, the key adds points to the job's boundary instead of the
    // pattern, and capture stays at point A. The triangle is half of a 100 by 100 square, 5000 m²,
    // hence 0.5.
    EXPECT_NEAR(doc.GetJob()->GetBoundaryArea(), 0.5, 0.01);
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    EXPECT_EQ(view.GetStatusMessage().rfind("Boundary points: 3  ", 0), 0u) << view.GetStatusMessage();

    CJob job;
    for (int i = 0; i < kMaxBoundaryPoints; ++i)
        ASSERT_EQ(job.AddBoundaryPoint(kLat + i * 1e-5, kLon), 0);
    // A job already holding kMaxBoundaryPoints refuses one more point and keeps its count.
    EXPECT_EQ(job.AddBoundaryPoint(kLat, kLon), JOB_BOUNDARY_FULL);
    EXPECT_EQ(job.GetBoundaryPointCount(), kMaxBoundaryPoints);
}

// The document records the boundary point while a boundary is recorded; the first point has
// the map show the recorded boundaries from then on.
TEST_F(CSwathingTest, BoundaryPointOnceIsRecordedByTheDocument)
{
    // A fresh controller is needed because the map is told about boundaries only once per
    // controller.
    CSwathing swathing;  // a fresh run: the map has not been told yet
    CEvent& mapDraw = view.GetMapDrawEvent();
    mapDraw.ResetEvent();

    g_pView = nullptr;
    // With no view this call tells nobody, so the following call, with a view, is the one that
    // sets m_showBoundaries and signals the map draw event.
    swathing.AddBoundaryPointOnce();
    g_pView = &view;
    EXPECT_FALSE(view.m_showBoundaries);
    swathing.AddBoundaryPointOnce();
    EXPECT_TRUE(view.m_showBoundaries) << "told once there is a view";
    EXPECT_TRUE(mapDraw.Lock(0));
    mapDraw.ResetEvent();
    EXPECT_TRUE(doc.GetRecordedBoundaries().empty()) << "nothing recorded while not recording";

    g_Swathing.SetBoundaryRecording(true);
    for (const tagLOC3& p : {At(0.0, 0.0), At(0.0, 100.0), At(100.0, 100.0)}) {
        FlyTo(p);
        swathing.AddBoundaryPointOnce();
    }
    gps->SetFixValid(false);
    // A call without a valid fix adds no point, so the recorded boundary keeps three points.
    swathing.AddBoundaryPointOnce();
    g_Swathing.SetBoundaryRecording(false);
    EXPECT_FALSE(mapDraw.Lock(0)) << "only the first point redraws";
    ASSERT_EQ(doc.GetRecordedBoundaries().size(), 1u);
    const CVelmoraDoc::RecordedBoundary& boundary = doc.GetRecordedBoundaries()[0];
    EXPECT_EQ(boundary.points.size(), 3u) << "no point without a fix";
    EXPECT_NEAR(boundary.areaHa, 0.5, 0.01);
    EXPECT_EQ(doc.GetJob()->GetBoundaryPointCount(), 0) << "the job's boundary is another";
}

// A pattern captured or loaded marks the document modified; a new A/B line updates its views.
TEST_F(CSwathingTest, PatternChangesReachTheDocument)
{
    struct RecordingView : CView {
        int updates = 0;
        // OnUpdate counts how often the document updates its views.
        void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }
    };
    doc.m_bAutoDelete = false;  // the fixture owns it
    RecordingView panelView;
    doc.AddView(&panelView);

    g_Swathing.ResetPattern();
    // A reset updates the views once. Point A alone leaves the document unmodified; completing the
    // line with B modifies it.
    EXPECT_EQ(panelView.updates, 1);
    doc.SetModifiedFlag(false);
    PressAB(At(0.0, 0.0));
    EXPECT_FALSE(doc.IsModified());
    PressAB(At(500.0, 0.0));
    EXPECT_TRUE(doc.IsModified());

    std::unique_ptr<SPattern> stored = CreatePattern(PT_BACK_TO_BACK);
    stored->SetSwathWidth(kWidth);
    stored->SetABPoint(0, At(0.0, 0.0));
    stored->SetABPoint(1, At(500.0, 0.0));
    doc.SetModifiedFlag(false);
    panelView.updates = 0;
    // LoadPattern resets before it copies, and that reset gives the single update expected.
    g_Swathing.LoadPattern(stored.get());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(panelView.updates, 1) << "through the reset before the copy";
}

TEST_F(CSwathingTest, LoadPatternPutsACopyInPlaceWithGuidanceOn)
{
    std::unique_ptr<SPattern> stored = CreatePattern(PT_SQUEEZE);
    stored->SetSwathWidth(kWidth);
    stored->SetABPoint(0, At(0.0, 0.0));
    stored->SetABPoint(1, At(500.0, 0.0));
    stored->SetABPoint(2, At(250.0, 4.4 * kWidth));
    g_Swathing.LoadPattern(stored.get());
    ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    // The controller holds its own copy, so the stored pattern can be freed after the call.
    EXPECT_NE(g_Swathing.GetCurrentPattern(), stored.get());
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_SQUEEZE);
    // Squeeze with C at 4.4 widths bounds the pattern at 4 swaths.
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), 4);
    EXPECT_TRUE(g_Swathing.IsEngaged());
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
    EXPECT_TRUE(doc.m_patternActive);
    EXPECT_TRUE(view.m_patternChanged);

    // Loading nullptr leaves no pattern in place.
    g_Swathing.LoadPattern(nullptr);
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
}

// A mark that names a job brings that job back with it; one without a job leaves the current.
TEST_F(CSwathingTest, LoadFromMarkOpensTheMarksJob)
{
    std::filesystem::create_directories(drive.OnC("Corvane/Data"));
    // The job file must lie in the data folder under the mark's job number, 3.
    TempDrive::Write(drive.OnC("Corvane/Data/3.job"), ".JOB 3 North 40\r\n.VERSION 2\r\n\r\n.POL 1 Field\r\n"
                                                       " INC\r\n 46.20 -119.10\r\n 46.21 -119.10\r\n"
                                                       " 46.21 -119.09\r\n 46.20 -119.09\r\n");
    SMark mark;
    mark.m_jobName = "North 40";
    mark.m_sprayTime = 600.0f;
    mark.m_jobNumber = 3;
    EXPECT_EQ(g_Swathing.LoadFromMark(mark), 0);
    EXPECT_EQ(doc.m_currentJob, 3);
    EXPECT_EQ(doc.GetJob()->GetNumber(), 3);
    EXPECT_EQ(doc.GetJob()->GetPolygonCount(), 1);
    EXPECT_EQ(doc.m_sprayTime, 600.0f) << "the mark's work survives the job's opening";

    // A job number of -1 opens no job, so the current job and its polygon stay.
    mark.m_jobNumber = -1;
    EXPECT_EQ(g_Swathing.LoadFromMark(mark), 0);
    EXPECT_EQ(doc.GetJob()->GetPolygonCount(), 1);
    EXPECT_EQ(doc.m_currentJob, 3);
    // Reset here so that later tests do not inherit the polygon.
    doc.GetJob()->Reset();
}

TEST_F(CSwathingTest, LoadFromMarkRestoresTheMarksWorkAndPattern)
{
    SMark mark;
    mark.m_jobName = "North 40";
    mark.m_fieldArea = 12.5;
    mark.m_totalAreaSprayed = 40.0;
    mark.m_sprayTime = 600.0f;
    mark.m_previousSprayTime = 600.0f;
    mark.m_pass = 3;
    // A mark without a pattern leaves no pattern in place but still restores the work totals and
    // sets theApp's check flag, which is cleared for later tests.
    EXPECT_EQ(g_Swathing.LoadFromMark(mark), 0);
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(doc.GetJobName(), "North 40");
    EXPECT_EQ(doc.m_fieldArea, 12.5);
    EXPECT_EQ(doc.m_totalAreaSprayed, 40.0);
    EXPECT_EQ(doc.m_sprayTime, 600.0f);
    EXPECT_EQ(theApp.g_CheckFileSizeForGpsRate, 1);
    theApp.g_CheckFileSizeForGpsRate = 0;

    mark.m_pattern = CreatePattern(PT_RACETRACK);
    mark.m_pattern->SetDirection(PD_LEFT);
    mark.m_pattern->SetSwathWidth(25.0);
    mark.m_pattern->SetABPoint(0, At(0.0, 0.0));
    mark.m_pattern->SetABPoint(1, At(500.0, 0.0));
    mark.m_pattern->SetABPoint(2, At(250.0, -4.4 * 25.0));
    // A left racetrack with C at -4.4 widths of 25 m is restored on stored pass 3, which flies
    // swath -3.
    EXPECT_EQ(g_Swathing.LoadFromMark(mark), 0);
    ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 25.0);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_RACETRACK);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(g_Swathing.GetStoredPass(), 3);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 3);
    EXPECT_EQ(g_Swathing.GetManualSwathNumber(), -3);
}

TEST_F(CSwathingTest, OffsetsOfThePatternOptionsAndManualPointC)
{
    CaptureBounded(PT_RACETRACK, 5.4);
    // A 10 m offset moves the line half a width east, so C at 5.4 widths is 4.9 from it and the
    // maximum is still 5.
    g_Swathing.SetOffsetAndApply(10.0);
    EXPECT_NEAR(EastWidths(g_Swathing.GetABLine(0)->A), 0.5, 1e-3);
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), 5);  // C is 4.9 widths from the shifted line
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);

    g_Swathing.SetTypeAndDirection(PT_SQUEEZE, PD_RIGHT);
    g_Swathing.ResetPattern();
    PressAB(At(0.0, 0.0));
    PressAB(At(500.0, 0.0));
    // A manual C at -3.3 widths bounds the squeeze at -3 and turns it to the left, engaging
    // guidance without a third press.
    g_Swathing.SetManualPointC(-3.3 * kWidth);
    EXPECT_EQ(g_Swathing.GetMaxSwaths(), -3);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
}

TEST_F(CSwathingTest, VisualOverlapWidensTheDrawnSwath)
{
    const struct {
        int overlap;
        double drawn;
    } cases[] = {{0, 20.0}, {10, 22.0}, {50, 30.0}, {100, 40.0}};
    for (const auto& c : cases) {
        doc.VisualOverlap = c.overlap;
        g_Swathing.ApplySwathWidth(kWidth);
        EXPECT_DOUBLE_EQ(g_Swathing.GetDrawnSwathWidth(), c.drawn) << c.overlap;
    }
    doc.VisualOverlap = 0;
}

TEST_F(CSwathingTest, WidthsOutsideTheirRangesAreIgnored)
{
    CaptureLine(PT_BACK_TO_BACK);
    for (double bad : {0.0, -3.0, 10000.0})
        g_Swathing.SetSwathWidth(bad);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), kWidth);
    g_Swathing.SetSwathWidth(1500.0);  // kept, but too wide to apply
    EXPECT_EQ(g_Swathing.GetSwathWidth(), kWidth);
    g_Swathing.SetSwathWidth(30.0);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 30.0);
    EXPECT_EQ(g_Swathing.GetABLine(0)->swathWidth, 30.0);
}

TEST_F(CSwathingTest, SettingsAreReadWrittenAndDefaulted)
{
    // OffSetM=3000000 is not taken: the distance read back is 9.906. Total_Fields=10 is not taken
    // either.
    TempDrive::Write(drive.OnC("Corvane/Data/Ornwell.ini"),
                     "[Pattern]\r\nPattern=RCTRK\r\nPattern_Direction=LEFT\r\nSwathWidth=22.5\r\n"
                     "AutoRepeatPattern=1\r\nTotal_Fields=10\r\nRotate_Mode=FULL\r\nQTX_Number_Of_Swaths=5\r\n"
                     "OffSetM=3000000\r\nOffSetUserM=4.5\r\n");
    TotalFields = 4;
    // LoadSaveSettings reads with 0, writes with 1 and restores defaults with 2, as the three
    // blocks below show.
    g_Swathing.LoadSaveSettings(0);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_RACETRACK);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 22.5);
    EXPECT_TRUE(g_Swathing.GetAutoRepeatPattern());
    EXPECT_EQ(TotalFields, 4);  // 10 passes the table but no pattern has ten fields
    EXPECT_EQ(RotateMode, ROTATE_FULL);
    EXPECT_EQ(g_Swathing.GetQtxNumberOfSwaths(), 5);
    EXPECT_EQ(g_Swathing.GetOffsetDistance(), 9.906);
    EXPECT_EQ(g_Swathing.GetUserOffset(), 4.5);

    TotalFields = 7;
    g_Swathing.LoadSaveSettings(1);
    EXPECT_EQ(GetPrivateProfileString("Pattern", "Total_Fields", "", kProfile), "7");
    EXPECT_EQ(GetPrivateProfileString("Pattern", "Pattern", "", kProfile), "RCTRK");
    // Stored 0/1, as another installation reads it.
    EXPECT_EQ(GetPrivateProfileString("Pattern", "AutoRepeatPattern", "", kProfile), "1");
    TotalFields = 3;
    g_Swathing.LoadSaveSettings(0);
    // The 7 written by mode 1 is what mode 0 then reads back.
    EXPECT_EQ(TotalFields, 7);

    g_Swathing.LoadSaveSettings(2);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_RIGHT);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 19.812);
    EXPECT_FALSE(g_Swathing.GetAutoRepeatPattern());
    EXPECT_EQ(TotalFields, 3);
    EXPECT_EQ(RotateMode, ROTATE_HALF);
}

TEST_F(CSwathingTest, SelectableTypeListRoundTrips)
{
    // List indices 0–8 map to these types, skipping 6–10. An index outside the list gives PT_NONE,
    // and a type not in the list, such as contour, gives index 0.
    const int types[] = {0, 1, 2, 3, 4, 5, 11, 12, 13};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(PatternTypeFromListIndex(i), types[i]);
        EXPECT_EQ(PatternListIndexFromType(types[i]), i);
    }
    EXPECT_EQ(PatternTypeFromListIndex(9), PT_NONE);
    EXPECT_EQ(PatternTypeFromListIndex(-1), PT_NONE);
    EXPECT_EQ(PatternListIndexFromType(PT_CONTOUR), 0);
}

// The flight log and the draw thread read the pattern in use from their own threads while the
// pilot's keys replace it: the old pattern may go only when no reader is inside it.
TEST_F(CSwathingTest, PatternIsReplacedWhileAnotherThreadReadsIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            const int type = g_Swathing.GetPatternType();
            const double width = g_Swathing.GetSwathWidth();
            int low = 0;
            int high = 0;
            g_Swathing.GetSwathRange(low, high);
            {
                // The getters above are read without the lock, but the pattern object itself is
                // dereferenced only under the model lock. Any width that is not positive, or any
                // type outside 0..PT_NONE, counts as bad.
                ModelLockGuard lock(GetModelLock());
                if (const SPattern* p = g_Swathing.GetCurrentPattern())
                    bad += p->GetSwathWidth() <= 0.0;
            }
            bad += type < 0 || type > PT_NONE || !(width > 0.0);
        }
    });
    std::unique_ptr<SPattern> stored = CreatePattern(PT_RACETRACK);
    stored->SetSwathWidth(kWidth);
    for (int i = 0; i < 300; ++i) {
        g_Swathing.SetPatternType(i % 2 ? PT_SQUEEZE : PT_EXPAND);
        g_Swathing.LoadPattern(stored.get());
        // Guidance is turned off so that the next SetPatternType replaces the pattern, giving the
        // reader a fresh object to race with on each of the 300 rounds.
        g_Swathing.ResetCapture();  // guidance off, so the next type replaces the pattern
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
