// The Edge Warning Setup page in the real main frame, opened through the navigator: the type
// list, the distance texts by unit and size, and the triggers by pad and by keypad.
#include <string>

#include "flowsetup/DEdgeWarning.h"
#include "tests/app/SetupPageFixture.h"
#include "view/EdgeWarningSettings.h"

namespace {

using namespace keys;

// Exercises the edge warning setup page at screen 38 through the shared setup-page fixture. One
// test calls the page's static distance formatter directly over a table of unit systems and sizes.
// The others open the page and drive the type and the start and end triggers with keys, the keypad
// popup or the touch pad. Each test is free to change g_EdgeWarning, because the fixture copies it
// after the base SetUp and writes the copy back at TearDown.
constexpr int kEdgeScreen = 38;

class EdgeWarningPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_kept = g_EdgeWarning;
    }
    void TearDown() override
    {
        // The page is closed and the menus reset before the copy is written back, so whatever the
        // page does as it closes happens first and cannot land over the restored settings.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_EdgeWarning = m_kept;
        SetupPageFixture::TearDown();
    }
    EdgeWarningSettings m_kept;
};

// Each row sets the distance unit and checks the text and the unit string. For example, 1609.343 m
// is just short of a mile and stays in feet as 5280, while 1609.344 m reaches "1.0" mi. Unit 7
// matches none of the named systems, so the value prints as 12 and the unit string is left as it
// was.
TEST_F(EdgeWarningPage, DistancesShowInTheUnitTheirSizeCallsFor)
{
    const struct {
        int unit;
        double metres;
        const char* text;
        const char* unitText;
    } cases[] = {
        {UNITS_US, 1609.343, "   5280", "ft"},     {UNITS_US, 1609.344, "    1.0", "mi"},
        {UNITS_US, 9999.9, "    6.2", "mi"},      {UNITS_METRIC, 999.0, "    999", "m"},
        {UNITS_METRIC, 1000.0, "    1.0", "km"},  {UNITS_NAUTICAL, 1851.9962, "    1.0", "nm"},
        {UNITS_NAUTICAL, 100.0, "    328", "ft"},  {7, 12.0, "     12", "kept"},
    };
    for (const auto& c : cases) {
        g_Units.Distance = c.unit;
        // The unit string is primed with "kept", so the last row can tell that DistanceText left
        // it unwritten.
        std::string unit = "kept";
        EXPECT_EQ(DEdgeWarning::DistanceText(c.metres, unit), c.text) << c.metres;
        EXPECT_EQ(unit, c.unitText) << c.metres;
    }
}

TEST_F(EdgeWarningPage, TypeOffDisablesTheTriggersAndDecStepsTheTypes)
{
    g_EdgeWarning.Type = EdgeWarningSettings::kOff;
    DEdgeWarning* page = Open<DEdgeWarning>(kEdgeScreen);
    ASSERT_NE(page, nullptr);
    // With the type Off, every trigger button, value and unit must be disabled.
    for (int id : {DEdgeWarning::kStartButton, DEdgeWarning::kEndButton, DEdgeWarning::kStartValue,
                   DEdgeWarning::kEndValue, DEdgeWarning::kStartUnit, DEdgeWarning::kEndUnit})
        EXPECT_FALSE(Enabled(page, id)) << id;
    Press({SAVE});
    // After SAVE, each DEC steps the type one place in the order ByTime, ByDistance, Off, then
    // wraps round to ByTime.
    const int expected[] = {EdgeWarningSettings::kByTime, EdgeWarningSettings::kByDistance, EdgeWarningSettings::kOff,
                            EdgeWarningSettings::kByTime};
    for (int type : expected) {
        Press({DEC});
        EXPECT_EQ(g_EdgeWarning.Type, type);
    }
    // ABC steps the other way, so from ByTime it goes back to Off.
    Press({ABC});
    EXPECT_EQ(g_EdgeWarning.Type, EdgeWarningSettings::kOff) << "ABC steps back";
    // DEC from Off lands on ByTime, and the start trigger then enables with its unit in seconds.
    Press({DEC, SAVE});
    EXPECT_TRUE(Enabled(page, DEdgeWarning::kStartButton));
    EXPECT_EQ(Text(page, DEdgeWarning::kStartUnit), "Seconds");
}

TEST_F(EdgeWarningPage, StartDistanceTypedInFeetIsKeptInMetres)
{
    g_EdgeWarning.Type = EdgeWarningSettings::kByDistance;
    g_Units.Distance = UNITS_US;
    DEdgeWarning* page = Open<DEdgeWarning>(kEdgeScreen);
    ASSERT_NE(page, nullptr);
    FocusEntry(DEdgeWarning::kStartEntry);
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    // The popup's range is given in feet because the US distance unit is chosen.
    EXPECT_EQ(PopupPrompt(2), "   0.00 - 9999.99 ft");
    Enter("500");
    EXPECT_EQ(Popup(), nullptr);
    // 500 ft is stored as 500 × 0.3048 = 152.4 m, while the page shows the typed feet again.
    EXPECT_NEAR(g_EdgeWarning.StartDist, 152.4, 1e-9);
    EXPECT_EQ(Text(page, DEdgeWarning::kStartValue), "    500");
    EXPECT_EQ(Text(page, DEdgeWarning::kStartUnit), "ft");
}

TEST_F(EdgeWarningPage, EndTimeOnThePadIsSecondsUnconverted)
{
    g_EdgeWarning.Type = EdgeWarningSettings::kByTime;
    g_EdgeWarning.EndTime = 12.5;
    g_Units.Distance = UNITS_US;
    DEdgeWarning* page = Open<DEdgeWarning>(kEdgeScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    double shown = 0.0;
    std::string units;
    // The pad is scripted to type 30 and to report the units and the value it opened with.
    PadTypes("30", nullptr, &units, &shown);
    finger.Tap(*page, DEdgeWarning::kEndButton);
    // The pad opens on the stored 12.5 s as it is, because the distance unit plays no part in a
    // time.
    EXPECT_DOUBLE_EQ(shown, 12.5);
    EXPECT_EQ(units, "Seconds");
    EXPECT_DOUBLE_EQ(g_EdgeWarning.EndTime, 30.0);
    // The stored 30 is shown with two decimals, as "  30.00".
    EXPECT_EQ(Text(page, DEdgeWarning::kEndValue), "  30.00");
}

TEST_F(EdgeWarningPage, PicturesByDayAndNight)
{
    g_EdgeWarning.Type = EdgeWarningSettings::kByDistance;
    // The pictures are taken with the distance type, so the distance texts are the ones drawn.
    SavePictures<DEdgeWarning>(kEdgeScreen, "edge_warning_page", DEdgeWarning::kTypeButton);
}

}  // namespace
