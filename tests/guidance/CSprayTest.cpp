/*
 * Drives the document's spray tracker on pass 2 of a back-to-back pattern that the fixture has
 * captured and engaged. Each Update stands for one fix while spraying and reads the heading from
 * doc.m_heading. The tests check three things: the right-hand pass counter of pass 2, the map's
 * m_sprayWarning, and the lightbar's warning indicator. Arming with StartTracking or StopTracking,
 * and the "counted" flag, decide whether a pass is counted again and whether a warning may show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "guidance/CSpray.h"
#include "tests/guidance/SwathingFixture.h"

namespace {

class CSprayTest : public SwathingFixture {
protected:
    // Every test starts engaged on pass 2 with no indicator lit and no map warning, so any warning
    // seen afterwards comes from CSpray.
    void SetUp() override
    {
        SwathingFixture::SetUp();
        CaptureLine(PT_BACK_TO_BACK);
        g_Swathing.SetCurrentPass(2);
        g_Lightbar.ClearIndicators();
        view.m_sprayWarning = false;
    }

    // The right-hand count of pass 2 is the pass that Update counts in every test here.
    int Count() const { return g_Swathing.GetPassCount(PD_RIGHT, 2); }
};

// One sample per fix while spraying, on pass 2 of an engaged back-to-back pattern.
TEST_F(CSprayTest, CountsPassesAndWarnsOfDoubleSprayAndTurns)
{
    struct Case {
        const char* name;
        int mode;
        bool armed;
        int countBefore;
        // Each heading is followed by one Update, so the list's order is the order of the fixes.
        std::vector<double> headings;  // one sample each
        int countAfter;
        bool onMap;
        bool onLightbar;
    };
    // A spread of more than 90 degrees among the sampled headings is a turn, measured the short
    // way round north. For example, 300, 350, 40 spans 100 degrees and warns, while 350, 10 spans
    // only 20. A count already at nine stays at nine.
    const Case cases[] = {
        {"a new pass is counted", DSW_BOTH, true, 0, {10.0}, 1, false, false},
        {"a pass sprayed before warns", DSW_BOTH, true, 1, {10.0}, 2, true, true},
        {"a pass at nine stays nine and warns", DSW_BOTH, true, 9, {10.0}, 9, true, true},
        {"350 then 10 is a small spread across north", DSW_BOTH, true, 0, {350.0, 10.0}, 1, false, false},
        {"10 then 350 likewise", DSW_BOTH, true, 0, {10.0, 350.0}, 1, false, false},
        {"0 to 100 is a turn", DSW_BOTH, true, 0, {0.0, 50.0, 100.0}, 1, true, true},
        {"exactly 90 is not", DSW_BOTH, true, 0, {0.0, 90.0}, 1, false, false},
        {"a turn across north", DSW_BOTH, true, 0, {300.0, 350.0, 40.0}, 1, true, true},
        {"screen only", DSW_SCREEN, true, 1, {10.0}, 2, true, false},
        {"lightbar only", DSW_LIGHTBAR, true, 1, {10.0}, 2, false, true},
        {"warning off", DSW_OFF, true, 1, {0.0, 100.0}, 2, false, false},
        {"disarmed counts once and never warns", DSW_BOTH, false, 0, {0.0, 100.0, 200.0}, 1, false, false},
        {"disarmed on a sprayed pass", DSW_BOTH, false, 1, {0.0}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Swathing.ClearPassCounters();
        for (int i = 0; i < c.countBefore; ++i)
            g_Swathing.IncrementPassCount(PD_RIGHT, 2);
        CSpray& spray = doc.m_spray;
        spray.SetWarningMode(c.mode);
        // Cleared so each case opens its pass as not yet counted; otherwise the first Update might
        // not count.
        spray.SetCounted(false);
        if (c.armed)
            spray.StartTracking();
        else
            spray.StopTracking();
        for (double h : c.headings) {
            doc.m_heading = h;
            spray.Update();
        }
        EXPECT_EQ(Count(), c.countAfter);
        EXPECT_EQ(view.m_sprayWarning, c.onMap);
        EXPECT_EQ(g_Lightbar.IsIndicatorOn(CSpray::kWarningIndicator), c.onLightbar);
        // The lightbar indicator and CSpray's own flag must agree.
        EXPECT_EQ(spray.IsLightbarWarningOn(), c.onLightbar);
    }
}

// A pass counted before tracking was armed is not counted twice when it opens.
TEST_F(CSprayTest, APassCountedBeforeArmingIsNotCountedAgain)
{
    CSpray& spray = doc.m_spray;
    spray.StopTracking();
    // While disarmed, the first Update still counts the pass once and marks it counted.
    spray.Update();
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(spray.IsCounted());
    spray.StartTracking();
    // Arming does not count again a pass already marked counted; the Update only clears the flag.
    spray.Update();
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(spray.IsCounted());
    EXPECT_FALSE(view.m_sprayWarning);
}

TEST_F(CSprayTest, ANewPassOrAResetClearsTheWarning)
{
    CSpray& spray = doc.m_spray;
    g_Swathing.IncrementPassCount(PD_RIGHT, 2);
    spray.StartTracking();
    spray.Update();
    ASSERT_TRUE(view.m_sprayWarning);
    ASSERT_TRUE(g_Lightbar.IsIndicatorOn(4));
    // Stepping to a new pass takes down both warnings but leaves tracking armed; only ResetPattern
    // disarms it.
    g_Swathing.StepSwath(false);
    EXPECT_FALSE(view.m_sprayWarning);
    EXPECT_FALSE(g_Lightbar.IsIndicatorOn(4));
    EXPECT_TRUE(spray.IsArmed());

    g_Swathing.ResetPattern();
    EXPECT_FALSE(spray.IsArmed());
}

TEST_F(CSprayTest, WithoutTheMapOrPanelNothingIsShown)
{
    CSpray spray;
    // With no view, a standalone tracker shows the overlap warning nowhere. The view is put back
    // for the tests that follow.
    g_pView = nullptr;
    spray.SetOverlapWarning(true);
    EXPECT_FALSE(spray.IsLightbarWarningOn());
    EXPECT_FALSE(g_Lightbar.IsIndicatorOn(4));
    g_pView = &view;
}

}  // namespace
