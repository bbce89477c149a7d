// The single gate profile page in the real main frame: the way in from the second setup page
// and back from the gate defaults pages, the summary from the gate defaults, the density offset
// and the map's rates, and the load into the gate profile and the map's level table.
#include <string>
#include <vector>

#include "app/UnitSettings.h"
#include "flowsetup/DProfileLevels1.h"
#include "flowsetup/DProfilesPWX.h"
#include "tests/flowsetup/GatePageFixture.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

using namespace keys;
constexpr int kScreen = 59;
using Lines = std::vector<std::string>;

class SingleProfilePage : public GatePageFixture {
protected:
    // From the second setup page, then SETUP and back: the summary is shown.
    DProfilesPWX* OpenWithSummary()
    {
        theApp.InputMode = INPUT_TOUCH;
        g_Menus.GoToScreen(MENU_SETUP1);
        g_Menus.GoToScreen(MENU_SETUP2);
        g_Menus.GoToScreen(kScreen);
        auto* page = Current<DProfilesPWX>();
        if (!page)
            return nullptr;
        // Visiting the gate defaults pages and coming back sets the flag that makes this page show
        // the summary.
        page->OpenGateLevels();
        g_Menus.GoBack();
        return Current<DProfilesPWX>();
    }
    // The level lines of the summary, "D" first.
    static Lines LevelLines(CWnd* page)
    {
        Lines lines = ListLines(page, DProfilesPWX::kList);
        // The heading line is dropped, so the result starts at the D row.
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
};

TEST_F(SingleProfilePage, TheWayInExplainsAndTheWayBackShowsTheSummary)
{
    LoadMap("three", {10, 20, 30});
    theApp.InputMode = INPUT_TOUCH;
    g_Menus.GoToScreen(MENU_SETUP1);
    g_Menus.GoToScreen(MENU_SETUP2);
    // Straight from the setup pages the levels-page flag is clear, so the page explains rather
    // than summarizes and Load is disabled.
    ASSERT_EQ(g_Menus.GoToScreen(kScreen), 0);
    auto* page = Current<DProfilesPWX>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, DProfilesPWX::kLoadButton));
    EXPECT_FALSE(Visible(page, DProfilesPWX::kSummaryHead));
    // Each explanation line is followed by a blank line.
    Lines explanation;
    for (const char* line : {"Set the gate defaults and levels with SETUP.", "Coming back here shows the profile",
                             "built from them and the map's rates,", "and Load Controller loads it."}) {
        explanation.push_back(line);
        explanation.push_back("");
    }
    EXPECT_EQ(ListLines(page, DProfilesPWX::kList), explanation);
    EXPECT_EQ(Text(page, SGatePage::kStatusText), Prompt(31328));

    // SETUP goes to the first levels page, and its BACK returns here with the flag set.
    finger.Tap(*page, SVLDialog::kSetupButton);
    ASSERT_EQ(Screen(), 60);
    ASSERT_NE(Current<DProfileLevels1>(), nullptr);
    finger.Tap(*Current<DProfileLevels1>(), SVLDialog::kBackButton);
    ASSERT_EQ(Screen(), kScreen);
    page = Current<DProfilesPWX>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enabled(page, DProfilesPWX::kLoadButton));
    EXPECT_TRUE(Visible(page, DProfilesPWX::kSummaryHead));
    // The summary heading shows the gate defaults, with a max level of 8 sixteenths = 1/2".
    EXPECT_EQ(ListLines(page, DProfilesPWX::kSummaryHead),
              (Lines{"\tBase Speed:\t150 MPH\tEvery Speed:\t5 MPH", "\tMax Level:\t1/2\"\tDensity Offset:\t0\""}));
    EXPECT_EQ(ListLines(page, DProfilesPWX::kList).size(), 5u) << "the heading, D and three levels";

    // BACK clears the flag again: the next way in explains.
    finger.Tap(*page, SVLDialog::kBackButton);
    EXPECT_EQ(doc->GetLevelsPageFlag(), 0);
}

TEST_F(SingleProfilePage, TheDensityOffsetAdjustsEachLevel)
{
    LoadMap("three", {10, 20, 30});
    // 112.08512 kg/ha shows as 100.0 lb/ac on the D row.
    g_FlowControl.TargetRate = 112.08512;
    // Each row gives the rate, the stored level, the level after the offset, and Adj where the
    // result was raised to the 2-sixteenth minimum. For index 4 the offset is -4: level 2's 10
    // gives 6 = 3/8", while level 1's 0 gives -4, raised to 2 = 1/8" and marked. For index 0 the
    // offset is -8: level 3's 6 is raised from -2 to 2 and marked, but D's 6 - 8 shows 0"
    // unmarked.
    const struct {
        int index;
        int level2, level3, defaultLevel;
        const char* offset;
        Lines levels;
    } cases[] = {
        {4, 10, 7, 8, "-1/4\"",
         {"D:\t100.0\t1/2\"\t1/4\"\t", "1:\t10.0\t0\"\t1/8\"\tAdj", "2:\t20.0\t5/8\"\t3/8\"\t", "3:\t30.0\t7/16\"\t3/16\"\t"}},
        {12, 10, 7, 8, "+1/4\"",
         {"D:\t100.0\t1/2\"\t3/4\"\t", "1:\t10.0\t0\"\t1/4\"\t", "2:\t20.0\t5/8\"\t7/8\"\t", "3:\t30.0\t7/16\"\t11/16\"\t"}},
        {0, 10, 6, 6, "-1/2\"",
         {"D:\t100.0\t3/8\"\t0\"\t", "1:\t10.0\t0\"\t1/8\"\tAdj", "2:\t20.0\t5/8\"\t1/8\"\t", "3:\t30.0\t3/8\"\t1/8\"\tAdj"}},
        {16, 10, 7, 8, "+1/2\"",
         {"D:\t100.0\t1/2\"\t1\"\t", "1:\t10.0\t0\"\t1/2\"\t", "2:\t20.0\t5/8\"\t1\" 1/8\"\t", "3:\t30.0\t7/16\"\t15/16\"\t"}},
    };
    for (const auto& c : cases) {
        GateSettings g = Gate();
        g.DensityOffset = c.index;
        g.GateLevel[0] = 0;
        g.GateLevel[1] = c.level2;
        g.GateLevel[2] = c.level3;
        g.DefaultLevel = c.defaultLevel;
        doc->SetGateSettings(g);
        doc->LoadSaveGateSettings(1);
        DProfilesPWX* page = OpenWithSummary();
        ASSERT_NE(page, nullptr);
        ASSERT_GE(ListLines(page, DProfilesPWX::kSummaryHead).size(), 2u) << c.index;
        EXPECT_EQ(ListLines(page, DProfilesPWX::kSummaryHead)[1],
                  std::string("\tMax Level:\t1/2\"\tDensity Offset:\t") + c.offset);
        EXPECT_EQ(LevelLines(page), c.levels) << c.index;
        // Close and reset so the next case opens the page afresh.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(SingleProfilePage, AMapWithoutAFirstRateKeepsLevelOneRaw)
{
    LoadMap("zero", {0, 20});
    GateSettings g = Gate();
    g.DensityOffset = 12;
    doc->SetGateSettings(g);
    doc->LoadSaveGateSettings(1);
    DProfilesPWX* page = OpenWithSummary();
    ASSERT_NE(page, nullptr);
    // The levels page made level 1 no opening; it stays so, offset or not.
    EXPECT_EQ(page->GetAdjustedLevel(1), 0);
    // Index 12 adds 12 - 8 = 4 sixteenths to level 2's stored 6.
    EXPECT_EQ(page->GetAdjustedLevel(2), 6 + 4);
}

TEST_F(SingleProfilePage, LoadWritesTheProfileAndTheLevelsOfTheMapsCount)
{
    LoadMap("three", {10, 20, 30});
    // Lead times given in seconds become milliseconds in the profile: 0.25 gives 250 and 0.4 gives
    // 400.
    g_FlowControl.SetEdgeLeadTimeOn(0.25);
    g_FlowControl.SetEdgeLeadTimeOff(0.4);
    g_FlowControl.TargetRate = 112.08512;
    SPMapLevelTable& table = *Map().GetLevelTable();
    // Levels 4 to 10 get markers 103 to 109, to show the load writes only the map's three levels.
    for (size_t i = 3; i < 10; ++i)
        table.levels[i] = static_cast<int16_t>(100 + i);
    DProfilesPWX* page = OpenWithSummary();
    ASSERT_NE(page, nullptr);
    TimedMessageSpy spy("single_load");
    finger.Tap(*page, DProfilesPWX::kLoadButton);
    plat::testing::Pump();
    const GateProfile p = g_FlowControl.GetGateProfile();
    EXPECT_EQ(p.ApCode, 'D');
    EXPECT_EQ(p.MCode, 1);
    EXPECT_EQ(p.UCode, 'E');
    EXPECT_EQ(p.GateUnitType, 0);
    EXPECT_EQ(p.BaseSpeed, 150);
    EXPECT_EQ(p.EverySpeed, 5);
    EXPECT_EQ(p.AjCode, 1);
    // MaxLevel 8 sixteenths is the 1/2" shown in the summary.
    EXPECT_EQ(p.MaxLevel, 8);
    EXPECT_EQ(p.LeadTimeOnMs, 250);
    EXPECT_EQ(p.LeadTimeOffMs, 400);
    EXPECT_EQ(p.DefaultLevel, 8);
    EXPECT_EQ(p.LevelCount, 3) << "as the map set it";
    EXPECT_NEAR(p.profileTargetRate, 112.08512f, 1e-4);
    EXPECT_TRUE(p.blendProfile);
    const int16_t written[3] = {2, 6, 7};  // level 1's 0 raised to 2
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(table.levels[i].load(), written[i]) << i;
    for (size_t i = 3; i < 10; ++i)
        EXPECT_EQ(table.levels[i].load(), static_cast<int16_t>(100 + i)) << "kept " << i;
    EXPECT_EQ(table.rates[1].load(), 20.0f) << "rates left as they are";
    EXPECT_EQ(Text(page, SGatePage::kStatusText), Prompt(31320));
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, Prompt(31315));
}

// The rate is shown in the pilot's units and goes to the controller in kilograms per hectare,
// whatever those units are.
TEST_F(SingleProfilePage, TheLoadedTargetIsTheControllersRateInAnyUnits)
{
    LoadMap("three", {10, 20, 30});
    const struct {
        int volume, area;
    } cases[] = {{UNITS_US, UNITS_US}, {UNITS_METRIC, UNITS_METRIC}, {UNITS_US, UNITS_METRIC}, {UNITS_METRIC, UNITS_US}};
    for (const auto& c : cases) {
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        // 40 kg/ha goes in, and whatever units it is shown in, the loaded profile rate comes back
        // as 40 kg/ha within 1e-4.
        g_FlowControl.TargetRate = 40.0;
        DProfilesPWX* page = OpenWithSummary();
        ASSERT_NE(page, nullptr);
        page->LoadController();
        EXPECT_NEAR(g_FlowControl.GetGateProfile().profileTargetRate, 40.0f, 1e-4) << c.volume << c.area;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(SingleProfilePage, TheMapsOwnProfileIsReplacedOnlyOnYes)
{
    LoadMap("three", {10, 20, 30});
    const struct {
        int key;  // 0: another question is open
        bool loaded;
    } cases[] = {{EXIT, false}, {0, false}, {ENTER, true}};
    for (const auto& c : cases) {
        g_FlowControl.UpdateGateProfile([](GateProfile& p) {
            p.mapProfile = true;
            p.ApCode = 'M';
            p.LevelCount = 3;
        });
        DProfilesPWX* page = OpenWithSummary();
        ASSERT_NE(page, nullptr);
        // While the map's own profile is in place, opening shows its own status prompt.
        EXPECT_EQ(Text(page, SGatePage::kStatusText), Prompt(31327));
        theApp.InputMode = INPUT_KEYPAD;
        questions.clear();
        if (c.key) {
            // The queued key answers the question that LoadController asks: EXIT refuses and ENTER
            // loads.
            AnswerWith(c.key);
            page->LoadController();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], Prompt(31329));
        } else {
            // A box already waits: the question cannot be asked, and nothing is loaded.
            later.Post([this, page] {
                page->LoadController();
                view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(EXIT), 0);
            });
            EXPECT_EQ(ShowConfirmBox("Another question", CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0), CONFIRM_NO);
        }
        // When loaded, the single profile replaces the map's own ('D' for 'M') and the map flag
        // clears; when refused, both stay.
        EXPECT_EQ(g_FlowControl.GetGateProfile().ApCode, c.loaded ? 'D' : 'M') << c.key;
        EXPECT_EQ(g_FlowControl.GetGateProfile().mapProfile, !c.loaded);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(SingleProfilePage, PicturesByDayAndNight)
{
    LoadMap("three", {10, 20, 30});
    for (int night : {0, 1}) {
        // The document's display mode and the buttons' night mode are set together for each
        // picture, then both are put back to day.
        doc->DisplayMode = night;
        SVLButton::SetNightMode(night);
        DProfilesPWX* page = OpenWithSummary();
        ASSERT_NE(page, nullptr);
        plat::testing::Pump();
        SavedWindow shot(page->m_hWnd, std::string("profiles_pwx") + (night ? "_night" : "_day"));
        EXPECT_TRUE(shot.ok());
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    doc->DisplayMode = 0;
    SVLButton::SetNightMode(0);
    // The way in, with its explanation.
    g_Menus.GoToScreen(MENU_SETUP1);
    g_Menus.GoToScreen(kScreen);
    SavedWindow shot(Current<DProfilesPWX>()->m_hWnd, "profiles_pwx_explained");
    EXPECT_TRUE(shot.ok());
}

}  // namespace
