// The pattern options, manual point C and Dizerorove D pages and the reset-area box in the real
// main frame, opened through the navigator and driven as a pilot would: the hardware keypad
// through the map view and the key router (with the real field-edit popup), or a finger on the
// page and on the real number pad.
#include <cmath>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/DManualC.h"
#include "guidance/DPatterns.h"
#include "guidance/DQtxSettings.h"
#include "guidance/DResetArea.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// The navigator screen numbers these two pages are opened on.
constexpr int kPatternOptionsScreen = 18;
constexpr int kManualCScreen = 26;

// Saves the offset, the user offset and the QuickTrack X swath count, and puts them back after
// each test, together with a cleared user-offset flag and zeroed areas. Every test starts in
// metric units.
class PatternDialogs : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_offset = g_Swathing.GetOffsetDistance();
        m_userOffset = g_Swathing.GetUserOffset();
        m_qtx = g_Swathing.GetQtxNumberOfSwaths();
        SetAllUnits(UNITS_METRIC);
    }
    void TearDown() override
    {
        g_Swathing.SetOffsetDistance(m_offset);
        g_Swathing.SetUserOffset(m_userOffset);
        // The pad sets this flag, as the offset test checks, so it is cleared for the tests that
        // follow.
        g_Swathing.SetUserOffsetFlag(0);
        g_Swathing.SetQtxNumberOfSwaths(m_qtx);
        doc->m_fieldArea = 0.0;
        doc->m_totalAreaSprayed = 0.0;
        SetupPageFixture::TearDown();
    }

    // Metres east of the field's corner.
    static double East(const tagLOC2& p)
    {
        // The longitude difference is shortened by cos(latitude) to make it a ground distance,
        // then divided by degrees per metre. At latitude 60°, for example, cos is 0.5, so a
        // longitude step covers half the ground it would at the equator.
        return (p.longitude - kLon) * std::cos(kLat * M_PI / 180.0) / kPatternDegreesPerMetre;
    }
    // Precondition: a line has been captured, since the first AB line is dereferenced without a
    // check.
    static const ABLINE& Line() { return *g_Swathing.GetABLine(0); }

private:
    double m_offset = 0.0;
    double m_userOffset = 0.0;
    int m_qtx = 0;
};

// ---- Pattern options ----

TEST_F(PatternDialogs, PatternOptionsShowsTheOffsetCutToItsRangeOnTheSideOfTheDirection)
{
    // The offset is shown with the side of the direction in use, R or L. Values are cut to the
    // range and rounded: 5000 m shows as the 3048.0 limit, 12.25 m shows as 12.2, and 10 m ÷
    // 0.3048 = 32.8 ft. Reset stays disabled while no pattern is engaged.
    const struct {
        int unit;
        double offset;  // metres
        int direction;
        const char* text;
        const char* units;
    } cases[] = {
        {UNITS_METRIC, 5000.0, PD_RIGHT, "R 3048.0", "m"},
        {UNITS_METRIC, 12.25, PD_LEFT, "L   12.2", "m"},
        {UNITS_US, 10.0, PD_RIGHT, "R   32.8", "ft"},
    };
    for (const auto& c : cases) {
        SetAllUnits(c.unit);
        g_Swathing.SetUserOffset(c.offset);
        g_Swathing.SetDirection(c.direction);
        auto* page = Open<DPatterns>(kPatternOptionsScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DPatterns::kOffsetText), c.text);
        EXPECT_EQ(Text(page, DPatterns::kUnitText), c.units);
        EXPECT_FALSE(Enabled(page, DPatterns::kResetButton)) << "no pattern in use";
        g_Menus.CloseMenus();
    }
}

// The popup offers "0 - 3048.0 Meters" or "0 - 9999.9 Feet" and refuses beyond; what it takes is
// the page's until Reset.
TEST_F(PatternDialogs, PatternOptionsKeypadOffsetIsRefusedBeyondItsRangeAndKeptForReset)
{
    // The limits are 3048.0 m or 9999.9 ft. 9999.9 ft × 0.3048 = 3047.96952 m and 100 ft = 30.48
    // m. An accepted value becomes the page's offset, while the swathing keeps 7.0 until Reset. A
    // refused one leaves the page's offset at 7.0 and the popup open.
    const struct {
        int unit;
        const char* typed;
        bool accepted;
        double metres;
    } cases[] = {
        {UNITS_METRIC, "3048.1", false, 0.0}, {UNITS_METRIC, "3048", true, 3048.0},
        {UNITS_METRIC, "0", true, 0.0},       {UNITS_US, "10000", false, 0.0},
        {UNITS_US, "9999.9", true, 3047.96952}, {UNITS_US, "100", true, 30.48},
    };
    for (const auto& c : cases) {
        SetAllUnits(c.unit);
        // Both offsets are set to 7.0 so the page starts from a known value and a change would be
        // seen.
        g_Swathing.SetUserOffset(7.0);
        g_Swathing.SetOffsetDistance(7.0);
        auto* page = Open<DPatterns>(kPatternOptionsScreen);
        ASSERT_NE(page, nullptr);
        page->FocusItem(DPatterns::kOffsetEntry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        EXPECT_EQ(PopupPrompt(1), "Offset Distance");
        EXPECT_EQ(PopupPrompt(2), c.unit == UNITS_METRIC ? "0 - 3048.0 Meters" : "0 - 9999.9 Feet");
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed;
        EXPECT_NEAR(page->GetOffset(), c.accepted ? c.metres : 7.0, 1e-6) << c.typed;
        EXPECT_DOUBLE_EQ(g_Swathing.GetOffsetDistance(), 7.0) << "only Reset applies it";
        if (!c.accepted) {
            EXPECT_EQ(PopupText(), "") << c.typed;
            Press({CLEAR});
        }
        g_Menus.CloseMenus();
    }
}

TEST_F(PatternDialogs, PatternOptionsPadOffsetSideAndResetMoveTheLine)
{
    // The line must be engaged for Reset to be enabled and for the line to move.
    CaptureLine();  // due north, swaths to the east (RIGHT)
    ASSERT_TRUE(g_Swathing.IsEngaged());
    auto* page = Open<DPatterns>(kPatternOptionsScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Enabled(page, DPatterns::kResetButton));

    std::string title, units;
    PadTypes("30", &title, &units);
    finger.Tap(*page, DPatterns::kOffsetButton);
    EXPECT_EQ(title, "Offset Distance");
    EXPECT_EQ(units, "m");
    EXPECT_DOUBLE_EQ(page->GetOffset(), 30.0);
    // The pad sets the swathing's offset and user-offset flag at once. The keypad entry does not.
    EXPECT_DOUBLE_EQ(g_Swathing.GetOffsetDistance(), 30.0) << "the pad sets the controller's offset too";
    EXPECT_DOUBLE_EQ(g_Swathing.GetUserOffset(), 30.0);
    EXPECT_EQ(g_Swathing.GetUserOffsetFlag(), 1);
    EXPECT_EQ(Text(page, DPatterns::kOffsetText), "R   30.0");

    finger.Tap(*page, DPatterns::kSideButton);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(Text(page, DPatterns::kOffsetText), "L   30.0");
    finger.Tap(*page, DPatterns::kSideButton);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_RIGHT);

    // Reset moves points A and B 30 m east of their stored originals A0 and B0, towards the swaths
    // on the right. It then returns to the map.
    finger.Tap(*page, DPatterns::kResetButton);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << "Reset goes back to the map";
    EXPECT_TRUE(g_Swathing.IsEngaged());
    EXPECT_NEAR(East(Line().A) - East(Line().A0), 30.0, 0.5) << "the line moved 30 m towards the swaths";
    EXPECT_NEAR(East(Line().B) - East(Line().B0), 30.0, 0.5);
}

TEST_F(PatternDialogs, PatternOptionsClearGoesBackAndExitLeaves)
{
    // CLEAR steps back to setup page 1, while EXIT goes straight to the map.
    Open<DPatterns>(kPatternOptionsScreen);
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
    Open<DPatterns>(kPatternOptionsScreen);
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

// ---- Manual point C ----

TEST_F(PatternDialogs, ManualCOpensWithTenSwathsOfTheWidthInUse)
{
    // The page opens with ten swaths of the width in use. 10 × 19.812 m = 198.12 m shows as 198.1
    // m, and 198.12 ÷ 0.3048 = 650.0 ft. The side shown follows the swathing's direction.
    const struct {
        int unit;
        double width;
        const char* distance;
    } cases[] = {
        {UNITS_METRIC, 19.812, " 198.1 m"},
        {UNITS_US, 19.812, " 650.0 ft"},
        {UNITS_METRIC, 20.0, " 200.0 m"},
    };
    for (const auto& c : cases) {
        SetAllUnits(c.unit);
        g_Swathing.SetSwathWidth(c.width);
        auto* page = Open<DManualC>(kManualCScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetCount(), 10);
        EXPECT_NEAR(page->GetSpan(), 10 * c.width, 1e-9);
        EXPECT_EQ(Text(page, DManualC::kCountText), "10");
        EXPECT_EQ(Text(page, DManualC::kDistanceText), c.distance);
        EXPECT_EQ(Text(page, DManualC::kSideText), "Right") << "the controller's direction";
        g_Menus.CloseMenus();
    }
}

// A distance gives the nearest whole count; a count gives its distance; out of range stays open.
TEST_F(PatternDialogs, ManualCKeypadCountAndDistanceFollowEachOther)
{
    // The expected 200 m for ten swaths shows a width of 20 m here. So 51 m ÷ 20 = 2.55 rounds to
    // 3 swaths and 49.9 m ÷ 20 = 2.495 rounds to 2, each keeping the distance typed. A count of 3
    // gives 60 m and 0 gives 0. Refused entries leave the 10 swaths and 200 m.
    const struct {
        int entry;
        const char* typed;
        bool accepted;
        int count;
        double metres;
    } cases[] = {
        {DManualC::kDistanceEntry, "51", true, 3, 51.0},   {DManualC::kDistanceEntry, "49.9", true, 2, 49.9},
        {DManualC::kCountEntry, "3", true, 3, 60.0},       {DManualC::kCountEntry, "0", true, 0, 0.0},
        {DManualC::kCountEntry, "10000", false, 10, 200.0}, {DManualC::kDistanceEntry, "100000", false, 10, 200.0},
    };
    for (const auto& c : cases) {
        auto* page = Open<DManualC>(kManualCScreen);
        ASSERT_NE(page, nullptr);
        page->FocusItem(c.entry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        EXPECT_EQ(PopupPrompt(2), c.entry == DManualC::kCountEntry ? "0 - 9999" : "0 - 99999.9 m");
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed;
        EXPECT_EQ(page->GetCount(), c.count) << c.typed;
        EXPECT_NEAR(page->GetSpan(), c.metres, 1e-9) << c.typed;
        // Closes the popup left open by the refused value.
        if (!c.accepted)
            Press({CLEAR});
        g_Menus.CloseMenus();
    }
}

// ENTER (the EXIT key) puts C at the distance on the side chosen, LEFT as a negative distance;
// CLEAR leaves without C.
TEST_F(PatternDialogs, ManualCPutsPointCOnTheSideChosenOrLeavesWithoutIt)
{
    // sMax counts swaths from B: +3 to the right, −3 to the left, and 0 when cancelled. On the
    // left side the distance from B to C is therefore negative, −60 m east, which is 60 m west.
    const struct {
        const char* name;
        bool toggleSide;
        int key;
        int sMax;
    } cases[] = {
        {"right", false, EXIT, 3},
        {"left", true, EXIT, -3},
        {"cancelled", false, CLEAR, 0},
    };
    for (const auto& c : cases) {
        // A fresh racetrack line every round, so C is unset when each case starts.
        g_Swathing.SetPatternType(PT_RACETRACK);
        CaptureLine();
        ASSERT_FALSE(Line().isCSet);
        auto* page = Open<DManualC>(kManualCScreen);
        ASSERT_NE(page, nullptr);
        if (c.toggleSide) {
            page->FocusItem(DManualC::kSideEntry);
            Press({SAVE});
            EXPECT_EQ(Text(page, DManualC::kSideText), "Left");
        }
        page->FocusItem(DManualC::kCountEntry);
        Press({SAVE});
        Enter("3");
        Press({c.key});
        EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE) << c.name;
        EXPECT_EQ(Line().isCSet != 0, c.key == EXIT) << c.name;
        EXPECT_EQ(g_Swathing.GetMaxSwaths(), c.sMax) << c.name;
        if (c.key == EXIT)
            EXPECT_NEAR(East(Line().C) - East(Line().B), c.sMax * kWidth, 0.5) << c.name << ": square off B";
    }
}

// The pad opens on the distance shown: 200 m ÷ 0.3048 ≈ 656.17 ft. 100 ft typed is 30.48 m, and
// 30.48 ÷ 20 = 1.52 rounds to 2 swaths.
TEST_F(PatternDialogs, ManualCDistanceOnThePadInFeet)
{
    SetAllUnits(UNITS_US);
    auto* page = Open<DManualC>(kManualCScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title, units;
    double shown = 0.0;
    PadTypes("100", &title, &units, &shown);
    finger.Tap(*page, DManualC::kDistanceButton);
    EXPECT_EQ(title, "Distance");
    EXPECT_EQ(units, "ft");
    EXPECT_NEAR(shown, 200.0 / 0.3048, 1e-6) << "the pad starts from the distance shown";
    EXPECT_NEAR(page->GetSpan(), 30.48, 1e-9);
    EXPECT_EQ(page->GetCount(), 2);
    EXPECT_EQ(Text(page, DManualC::kDistanceText), " 100.0 ft");
}

// ---- Dizerorove D settings ----

TEST_F(PatternDialogs, DizeroroveDSelectKeepsTheCountAndCancelLeavesIt)
{
    // A width of 100 m over 20 m swaths gives a count of 5, shown while the page is open. Select
    // keeps the 5 and Cancel puts back the 3. Either way the navigator steps back to setup page 1.
    // The width shown at the start is 3 × 20 = 60.0 m.
    const struct {
        const char* name;
        int input;
        int key;  // keypad: the key that leaves; touch: the button
        int kept;
    } cases[] = {
        {"Select by EXIT", INPUT_KEYPAD, EXIT, 5},
        {"CANCEL by CLEAR", INPUT_KEYPAD, CLEAR, 3},
        {"Select touched", INPUT_TOUCH, DQtxSettings::kSelectButton, 5},
        {"CANCEL touched", INPUT_TOUCH, DQtxSettings::kCancelButton, 3},
    };
    for (const auto& c : cases) {
        g_Swathing.SetQtxNumberOfSwaths(3);
        auto* page = Open<DQtxSettings>(MENU_QTX_SETTINGS, c.input);
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Text(page, DQtxSettings::kCountText), " 3") << c.name;
        EXPECT_EQ(Text(page, DQtxSettings::kWidthText), "  60.0 m") << c.name;
        EXPECT_EQ(Text(page, DQtxSettings::kExplanation), g_MsgTable.Get(MSG_QTXSET, 21400));
        if (c.input == INPUT_KEYPAD) {
            page->FocusItem(DQtxSettings::kWidthEntry);
            Press({SAVE});
            ASSERT_NE(Popup(), nullptr);
            EXPECT_EQ(PopupPrompt(2), "0 - 99999.9 m");
            Enter("100");
            Press({c.key});
        } else {
            PadTypes("100");
            finger.Tap(*page, DQtxSettings::kWidthButton);
            EXPECT_EQ(Text(page, DQtxSettings::kCountText), " 5") << c.name;
            finger.Tap(*page, c.key);
        }
        EXPECT_EQ(g_Swathing.GetQtxNumberOfSwaths(), c.kept) << c.name;
        EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1) << c.name << ": back a screen";
        g_Menus.CloseMenus();
    }
}

TEST_F(PatternDialogs, PicturesByDayAndNight)
{
    g_Swathing.SetPatternType(PT_RACETRACK);
    // A captured line gives the saved pages a pattern in use.
    CaptureLine();
    SavePictures<DPatterns>(kPatternOptionsScreen, "pattern_options", DPatterns::kOffsetButton);
    SavePictures<DManualC>(kManualCScreen, "manual_c", DManualC::kSideButton);
    SavePictures<DQtxSettings>(MENU_QTX_SETTINGS, "qtx_settings", DQtxSettings::kCountButton);
}

// ---- Reset area ----

// The two areas, held in hectares, in the pilot's area unit.
TEST_F(PatternDialogs, ResetAreaShowsTheAreasInHectaresOrAcres)
{
    // Areas are held in hectares. 10 ha × 2.471 ≈ 24.7 acres and 100 ha ≈ 247.1 acres.
    const struct {
        int unit;
        const char* field;
        const char* total;
    } cases[] = {
        {UNITS_METRIC, "  10.0 Hectares", " 100.0 Hectares"},
        {UNITS_US, "  24.7 Acres", " 247.1 Acres"},
    };
    for (const auto& c : cases) {
        SetAllUnits(c.unit);
        doc->m_fieldArea = 10.0;
        doc->m_totalAreaSprayed = 100.0;
        std::string fieldText, totalText;
        // The hook reads both texts while the box is up, then closes it with OK.
        script.Then(DResetArea::kTemplate, [&](CDialog& box) {
            fieldText = box.GetDlgItemText(DResetArea::kFieldText);
            totalText = box.GetDlgItemText(DResetArea::kTotalText);
            box.EndDialog(IDOK);
        });
        DResetArea box(view);
        box.DoModal();
        EXPECT_EQ(fieldText, c.field);
        EXPECT_EQ(totalText, c.total);
        // Closing with OK after only reading leaves the field area at its 10.0 hectares.
        EXPECT_DOUBLE_EQ(doc->m_fieldArea, 10.0) << "looking changes nothing";
    }
}

}  // namespace
