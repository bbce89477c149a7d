// The gate defaults and levels pages (screens 60 and 61) in the real main frame: the level
// choices by touch and by keypad, the rows beyond the map's levels, the speeds on the number
// pad and in the keypad's popup, the density offset and the rates shown in the pilot's units.
#include <string>
#include <vector>

#include "app/UnitSettings.h"
#include "flowsetup/DProfileLevels1.h"
#include "flowsetup/DProfileLevels2.h"
#include "tests/flowsetup/GatePageFixture.h"

namespace {

using namespace keys;
constexpr int kScreen1 = 60;
constexpr int kScreen2 = 61;

class LevelsPages : public GatePageFixture {
protected:
    DProfileLevels1* OpenLevels1(int input = INPUT_TOUCH) { return Open<DProfileLevels1>(kScreen1, input); }
    // Appends the inch mark that every shown choice ends with.
    static std::string Inch(const char* text) { return std::string(text) + '"'; }
};

TEST_F(LevelsPages, ChoicesStoreInchesAndSixteenthsAndShowTheStoredLevel)
{
    LoadMap("four", {10, 20, 30, 40});
    SetGate([](GateSettings& g) { g.GateLevel[1] = 40; });
    DProfileLevels1* page = OpenLevels1();
    ASSERT_NE(page, nullptr);
    // The page sets the document's levels-page flag when it opens.
    EXPECT_EQ(doc->GetLevelsPageFlag(), 1) << "set once the page is up";
    // Levels are stored in sixteenths: 40 = 2 × 16 + 8, so the inches choice shows 2" and the
    // sixteenths show 8/16 = 1/2".
    EXPECT_EQ(Selected(page, 1678), Inch("2")) << "a stored 40";
    EXPECT_EQ(Selected(page, 1680), Inch("1/2"));
    TapListLine(page, 1673, 1674, 1);
    TapListLine(page, 1675, 1676, 7);
    EXPECT_EQ(Gate().GateLevel[0], 23);
    EXPECT_EQ(Profile("PWX", "Gate Level_1"), "23") << "written at once";
    // The default level's choices of 0 inches and 5 sixteenths store 5.
    TapListLine(page, 1669, 1671, 0);
    TapListLine(page, 1670, 1672, 5);
    EXPECT_EQ(Gate().DefaultLevel, 5);
    // These are the map's rates for levels 1 and 3, padded to six characters with one decimal.
    EXPECT_EQ(Text(page, 1717), "  10.0");
    EXPECT_EQ(Text(page, 1719), "  30.0");
}

TEST_F(LevelsPages, TheKeypadStepsAChoiceAndStoresItWhenItCloses)
{
    LoadMap("four", {10, 20, 30, 40});
    // DEC steps the inches choice up by one and wraps after 11 to 0, and two DECs from 2 reach 4.
    // ABC at 0 does not move.
    const struct {
        int stored;
        std::initializer_list<int> steps;
        int after;
    } cases[] = {
        {11 * 16, {DEC}, 0},   // "11" and DEC: "0"
        {0, {ABC}, 0},         // "0" and ABC: stays
        {2 * 16, {DEC, DEC}, 4 * 16},
    };
    for (const auto& c : cases) {
        const int stored = c.stored;
        GateSettings g = Gate();
        g.GateLevel[1] = stored;
        doc->SetGateSettings(g);
        DProfileLevels1* page = OpenLevels1(INPUT_KEYPAD);
        ASSERT_NE(page, nullptr);
        FocusEntry(7);  // level 2's inches
        Press({SAVE});
        for (int key : c.steps)
            Press({key});
        EXPECT_EQ(Gate().GateLevel[1], stored) << "nothing stored while stepping";
        // Only ENTER ends the edit and stores the stepped choice.
        Press({ENTER});
        EXPECT_EQ(Gate().GateLevel[1], c.after) << c.stored;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LevelsPages, RowsBeyondTheLevelCountAreDisabledOnBothPages)
{
    // On a two-level map the rows from level 3 on are disabled, and level 3's rate shows main
    // message 1600 in place of a number.
    LoadMap("two", {10, 20});
    DProfileLevels1* page = OpenLevels1();
    ASSERT_NE(page, nullptr);
    for (int id : {1681, 1682, 1719, 1683, 1684})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, 1677));
    EXPECT_EQ(Text(page, 1719), g_MsgTable.Get(MSG_MAIN, 1600));
    EXPECT_EQ(Text(page, 1718), "  20.0");

    // SETUP leads to the second levels page, whose seven rows all lie beyond the map's two levels.
    finger.Tap(*page, SVLDialog::kSetupButton);
    ASSERT_EQ(Screen(), kScreen2);
    auto* levels2 = Current<DProfileLevels2>();
    ASSERT_NE(levels2, nullptr);
    for (int k = 0; k < 7; ++k) {
        EXPECT_FALSE(Enabled(levels2, 1686 + 4 * k)) << k;
        EXPECT_EQ(Text(levels2, 1720 + k), g_MsgTable.Get(MSG_MAIN, 1600)) << k;
    }
    // Level 7's stored 12 sixteenths still shows as 0" and 12/16 = 3/4", though its row is
    // disabled.
    EXPECT_EQ(Selected(levels2, 1698), Inch("0")) << "level 7 keeps its stored 12";
    EXPECT_EQ(Selected(levels2, 1700), Inch("3/4"));
}

TEST_F(LevelsPages, AMapWithoutAFirstRateGivesLevelOneNoOpening)
{
    // With a first rate of 0, level 1 is shown as 0" 0", and 0 is stored over the 21.
    LoadMap("zero", {0, 20});
    ASSERT_EQ(Map().GetLevelTable()->rates[0].load(), 0.0f);
    SetGate([](GateSettings& g) { g.GateLevel[0] = 21; });
    DProfileLevels1* page = OpenLevels1();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page, 1674), Inch("0"));
    EXPECT_EQ(Selected(page, 1676), Inch("0"));
    EXPECT_EQ(Gate().GateLevel[0], 0);
}

TEST_F(LevelsPages, SpeedsByPadAndPopup)
{
    DProfileLevels1* page = OpenLevels1(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    // On the keypad, SAVE opens a number popup for the focused speed.
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), Prompt(31324));
    // 45 is refused, so the popup stays and its text is cleared. 120 is accepted, stored, written
    // to the PWX profile and shown.
    Enter("45");
    EXPECT_NE(Popup(), nullptr) << "45 refused";
    EXPECT_EQ(PopupText(), "");
    Enter("120");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Gate().BaseSpeed, 120);
    EXPECT_EQ(Profile("PWX", "Base Speed"), "120");
    EXPECT_EQ(Text(page, DProfileLevels1::kBaseSpeedText), "120");
    // CLEAR cancels the popup and the focus moves again.
    Press({DEC, SAVE});
    Type("9");
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
    // This moves the focus to the default inches, starts an edit, steps it once and stores it.
    Press({DEC, SAVE, DEC, ENTER});
    EXPECT_EQ(Gate().DefaultLevel, 24) << "focus on the default inches: 8 became 1\" 8/16\"";

    // By touch: accepted, then cancelled (kept, nothing written).
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    page = OpenLevels1();
    ASSERT_NE(page, nullptr);
    // PadTypes queues the digits for the number pad that the next tap opens.
    PadTypes("30");
    finger.Tap(*page, DProfileLevels1::kEverySpeedButton);
    EXPECT_EQ(Gate().EverySpeed, 30);
    SetGate([](GateSettings& g) { g.BaseSpeed = 99; });
    // The script presses the pad's Exit button, so the base speed stays 99 and the PWX value keeps
    // the 120 from the keypad part.
    script.Then(DNumKeypad::kTemplate, [](CDialog& pad) {
        plat::testing::Click(plat::testing::CenterOf(pad.GetDlgItem(DNumKeypad::kExitButton)->m_hWnd));
    });
    finger.Tap(*page, DProfileLevels1::kBaseSpeedButton);
    EXPECT_EQ(Gate().BaseSpeed, 99);
    EXPECT_EQ(Profile("PWX", "Base Speed"), "120");
}

TEST_F(LevelsPages, TheDensityOffsetIsStoredByIndex)
{
    DProfileLevels1* page = OpenLevels1();
    ASSERT_NE(page, nullptr);
    // The offset is (index - 8)/16 inch: index 0 gives -1/2" and index 16 gives +1/2". The index
    // itself is what gets stored.
    EXPECT_EQ(Selected(page, DProfileLevels1::kDensityChoice), "0\"");
    for (int index : {0, 16, 8}) {
        TapListLine(page, DProfileLevels1::kDensityButton, DProfileLevels1::kDensityChoice, index);
        EXPECT_EQ(Gate().DensityOffset, index);
        EXPECT_EQ(Profile("PWX", "Density Offset"), std::to_string(index));
    }
    auto* choice = static_cast<CComboBox*>(page->GetDlgItem(DProfileLevels1::kDensityChoice));
    EXPECT_EQ(choice->GetLBText(0), "-1/2\"");
    EXPECT_EQ(choice->GetLBText(16), "+1/2\"");
}

TEST_F(LevelsPages, TheTargetRateIsShownInThePilotsUnits)
{
    // The rate is held in kg/ha and shown in the pilot's units: 112.085 kg/ha is 100 lb/ac, 24.71
    // kg/ha is 10 kg/ac, and 10 kg/ha is about 22 lb/ha.
    const struct {
        int volume, area;
        double rate;  // kilograms per hectare
        const char* shown;
    } cases[] = {
        {UNITS_US, UNITS_US, 112.08512, " 100.0"},
        {UNITS_METRIC, UNITS_US, 24.71053814671653, "  10.0"},
        {UNITS_US, UNITS_METRIC, 10.0, "  22.0"},
        {UNITS_METRIC, UNITS_METRIC, 10.0, "  10.0"},
    };
    for (const auto& c : cases) {
        g_Units.Volume = c.volume;
        g_Units.Area = c.area;
        g_FlowControl.TargetRate = c.rate;
        DProfileLevels1* page = OpenLevels1();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DProfileLevels1::kDefaultRateText), c.shown) << c.volume << c.area;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LevelsPages, PicturesByDayAndNight)
{
    LoadMap("two", {10, 20});
    SavePictures<DProfileLevels1>(kScreen1, "profile_levels1", DProfileLevels1::kBaseSpeedButton);
    SavePictures<DProfileLevels2>(kScreen2, "profile_levels2", 1685);
}

}  // namespace
