// The Units page and the Units Advanced Setup page in the real main frame, opened through the
// navigator and driven as a pilot would: the hardware keypad through the map view and the key
// router (with the real field-edit popup), or a finger on the lists and the real number pad.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "app/CVelmoraDoc.h"
#include "app/DUnits.h"
#include "app/DUnitsAdv.h"
#include "app/UnitSettings.h"
#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// The global system and the seven quantities' units.
struct Units {
    // Field order matches Now() and Set(); the defaulted == compares all eight, so a case fails on
    // any one quantity.
    int global, distance, speed, volume, area, altitude, xtrack, temperature;
    bool operator==(const Units&) const = default;
};

// Lets googletest print a mismatched Units as its eight numbers instead of raw bytes.
void PrintTo(const Units& u, std::ostream* os)
{
    *os << "{" << u.global << ", " << u.distance << ", " << u.speed << ", " << u.volume << ", " << u.area << ", "
        << u.altitude << ", " << u.xtrack << ", " << u.temperature << "}";
}

class UnitsPage : public SetupPageFixture {
protected:
    // Reads the global system and the seven quantities in Units field order; UnitsInEffect is left
    // out here and checked on its own.
    static Units Now()
    {
        return {g_Units.UnitSystem, g_Units.Distance, g_Units.Speed,  g_Units.Volume,
                g_Units.Area,       g_Units.Altitude, g_Units.XTrack, g_Units.Temperature};
    }
    static void Set(const Units& u)
    {
        // The global value goes to both UnitSystem and UnitsInEffect, so the page opens with the
        // two in agreement.
        g_Units.UnitSystem = u.global;
        g_Units.UnitsInEffect = u.global;
        g_Units.Distance = u.distance;
        g_Units.Speed = u.speed;
        g_Units.Volume = u.volume;
        g_Units.Area = u.area;
        g_Units.Altitude = u.altitude;
        g_Units.XTrack = u.xtrack;
        g_Units.Temperature = u.temperature;
    }
    // -1.0 stands for no laser instance, a value no case here expects, so a missing laser fails
    // the offset checks.
    static double Laser() { return CAltivexDev::Instance() ? CAltivexDev::Instance()->GetOffset() : -1.0; }
};

// Per-field presets in Units order: every field 2, every field 0, and global, distance and speed
// at 1 with the rest at 0.
const Units kAllMetric{2, 2, 2, 2, 2, 2, 2, 2};
const Units kAllUs{0, 0, 0, 0, 0, 0, 0, 0};
const Units kNautical{1, 1, 1, 0, 0, 0, 0, 0};

TEST(UnitTable, NamesAndConversionsByUnitValue)
{
    EXPECT_STREQ(UnitName(UQ_DISTANCE, UNITS_NAUTICAL), "Feet");
    EXPECT_STREQ(UnitName(UQ_SPEED, UNITS_NAUTICAL), "KTS");
    EXPECT_STREQ(UnitName(UQ_WEIGHT, UNITS_METRIC), "Kg");
    EXPECT_STREQ(UnitName(UQ_TEMPERATURE, 7), "F") << "a unit out of range reads as US";
    // Each pair is checked both ways: 10 m/s is 36 km/h (×3.6), 28 °C is 82.4 °F (28 × 1.8 + 32),
    // −40 is the same on both scales, and 15.24 m is 600 in.
    const struct {
        UnitConversionId id;
        double internal;
        double shown;
    } cases[] = {
        {UC_METRES_FEET, 0.3048, 1.0},          {UC_MS_KNOTS, 0.5144536310925861, 1.0},
        {UC_MS_KPH, 10.0, 36.0},                {UC_LITRES_GALLONS, 3.7854118177907163, 1.0},
        {UC_CELSIUS_FAHRENHEIT, 28.0, 82.4},    {UC_CELSIUS_FAHRENHEIT, -40.0, -40.0},
        {UC_KPA_INCHES_HG, 101.325, 29.921304444493288},  {UC_METRES_INCHES, 15.24, 600.0},
        {UC_METRES_CENTIMETRES, 0.5, 50.0},     {UC_HECTARES_ACRES, 0.40468564224, 1.0},
    };
    for (const auto& c : cases) {
        // The tolerance is 1e-6 relative above magnitude 1 and 1e-6 absolute below it, so 600 in
        // is held to 0.0006 and 0.5 m to 1e-6.
        EXPECT_NEAR(ToShownUnit(c.id, c.internal), c.shown, 1e-6 * std::max(1.0, std::fabs(c.shown))) << c.id;
        EXPECT_NEAR(FromShownUnit(c.id, c.shown), c.internal, 1e-6 * std::max(1.0, std::fabs(c.internal))) << c.id;
    }
}

TEST(UnitsOffsetList, FiftyThreeHalfHoursFromPlusFourteenWithTheirZones)
{
    EXPECT_EQ(DUnits::OffsetText(0), "  14.0 hours (Line Is.)");
    EXPECT_EQ(DUnits::OffsetText(17), "   5.5 hours (IST)");
    EXPECT_EQ(DUnits::OffsetText(18), "   5.0 hours (PLT)");
    EXPECT_EQ(DUnits::OffsetText(27), "   0.5 hours");
    EXPECT_EQ(DUnits::OffsetText(28), "   0.0 hours (GMT,UTC)");
    EXPECT_EQ(DUnits::OffsetText(42), "  -7.0 hours (MST,PDT)");
    EXPECT_EQ(DUnits::OffsetText(52), " -12.0 hours");
}

TEST_F(UnitsPage, ChoosingASystemByTouchSetsTheSevenQuantities)
{
    const struct {
        Units before;
        int line;  // of the Global Units list: US, Metric, Nautical
        Units after;
    } cases[] = {
        {kAllMetric, 2, kNautical},  // volume, area, altitude, cross track, temperature US even if metric
        {kAllUs, 1, kAllMetric},
        {{2, 1, 2, 2, 0, 2, 0, 2}, 0, kAllUs},
    };
    for (const auto& c : cases) {
        Set(c.before);
        DUnits* page = Open<DUnits>(53, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        TapListLine(page, DUnits::kGlobalButton, DUnits::kGlobalList, c.line);
        EXPECT_EQ(Now(), c.after) << c.line;
        EXPECT_EQ(g_Units.UnitsInEffect, c.after.global);
        EXPECT_EQ(Selection(page, DUnits::kGlobalList), c.line);
    }
}

TEST_F(UnitsPage, TheKeypadStepsTheSystemAndAppliesItOnceWhenTheEditEnds)
{
    // Per-quantity choices from the advanced page, under a global US.
    const Units mixed{0, 2, 1, 0, 2, 0, 2, 0};
    const struct {
        std::initializer_list<int> steps;
        const char* shown;  // while the list is stepped
        Units after;
    } cases[] = {
        {{DEC, ABC}, "US", mixed},  // US, Metric, US: the seven are untouched
        {{DEC}, "Metric", kAllMetric},
        {{ABC}, "Nautical", kNautical},  // backwards from the first wraps to the last
        {{DEC, DEC, DEC}, "US", mixed},
    };
    for (const auto& c : cases) {
        Set(mixed);
        // Stepping only moves the list; the seven stay as set until ENTER. Ending back on US, as
        // DEC then ABC or three DECs do, leaves the mixed choices alone, while Metric or Nautical
        // overwrite them.
        DUnits* page = Open<DUnits>(53);
        ASSERT_NE(page, nullptr);
        FocusEntry(DUnits::kGlobalEntry);
        Press({SAVE});
        for (int key : c.steps)
            Press({key});
        EXPECT_EQ(Selected(page, DUnits::kGlobalList), c.shown);
        EXPECT_EQ(g_Units.Distance, mixed.distance) << "nothing applied while the list is stepped";
        // ENTER ends the edit and applies the shown system once; the DEC after it moves the focus,
        // so the list keeps showing that system.
        Press({ENTER});
        EXPECT_EQ(Now(), c.after) << c.shown;
        EXPECT_EQ(g_Units.UnitsInEffect, c.after.global);
        Press({DEC});
        EXPECT_EQ(Selected(page, DUnits::kGlobalList), c.shown) << "the edit ended: DEC moves the focus again";
    }
}

TEST_F(UnitsPage, OpeningSelectsTheOffsetWithinAFifthOfAnHour)
{
    const struct {
        int minutes;
        const char* selected;
    } cases[] = {
        {-420, "  -7.0 hours (MST,PDT)"}, {17, "<none>"}, {330, "   5.5 hours (IST)"}, {-10, "   0.0 hours (GMT,UTC)"},
    };
    // A fifth of an hour is 12 minutes. −420 is exactly −7.0 h, and −10 is 10 minutes from 0.0, so
    // it selects that line. 17 is 17 minutes from 0.0 and 13 from 0.5, both over 12, so no line is
    // selected.
    for (const auto& c : cases) {
        doc->m_gmtOffsetMinutes = c.minutes;
        DUnits* page = Open<DUnits>(53, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selected(page, DUnits::kOffsetList), c.selected) << c.minutes;
        EXPECT_EQ(doc->m_gmtOffsetMinutes, c.minutes) << "opening changes nothing";
    }
}

TEST_F(UnitsPage, ATakenOffsetBecomesMinutesAndTheReceiversSeconds)
{
    // By touch: the line is taken as it is chosen.
    const struct {
        int line;
        int minutes;
    } touched[] = {{17, 330}, {29, -30}, {52, -720}};
    for (const auto& c : touched) {
        doc->m_gmtOffsetMinutes = -420;
        DUnits* page = Open<DUnits>(53, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        TapListLine(page, DUnits::kOffsetButton, DUnits::kOffsetList, c.line);
        EXPECT_EQ(doc->m_gmtOffsetMinutes, c.minutes);
        EXPECT_DOUBLE_EQ(theApp.g_pGps.load()->GetLocalOffset(), c.minutes * 60.0);
    }
    // By keypad: each step is taken at once; past either end is +14.0.
    const struct {
        int minutes;
        int key;
        int after;
    } stepped[] = {{-720, DEC, 840}, {840, ABC, 840}, {840, DEC, 810}, {-420, ABC, -390}, {17, DEC, 840}};
    // From −720 on the last line, DEC wraps to 840, and ABC on 840 stays there. 840 DEC gives 13.5
    // h = 810, −420 ABC gives −6.5 h = −390, and 17, on no line, lands on 840 after DEC.
    for (const auto& c : stepped) {
        doc->m_gmtOffsetMinutes = c.minutes;
        DUnits* page = Open<DUnits>(53);
        ASSERT_NE(page, nullptr);
        // SAVE opens the list and the step key takes effect at once, unlike the global units list,
        // which waits for ENTER.
        Press({SAVE, c.key});
        EXPECT_EQ(doc->m_gmtOffsetMinutes, c.after) << c.minutes;
        EXPECT_DOUBLE_EQ(theApp.g_pGps.load()->GetLocalOffset(), c.after * 60.0);
        Press({SAVE});
        EXPECT_EQ(doc->m_gmtOffsetMinutes, c.after) << "ending the edit keeps it";
    }
    // EXIT after the last pass closes the menus, and that closing writes the last value, 840, to
    // the profile.
    Press({EXIT});
    EXPECT_EQ(Profile("SwathDoc", "GMT Offset Minutes"), "840") << "saved as the menus close";
}

TEST_F(UnitsPage, TheLaserOffsetShowsAsANegativeHeightInInchesOrCentimetres)
{
    const struct {
        double metres;
        int xtrack;
        const char* value;
        uint16_t unit;
    } cases[] = {
        {0.5, UNITS_US, "-19.7", 1130}, {0.5, UNITS_METRIC, "-50.0", 1132}, {0.0, UNITS_US, "0.0", 1130},
        {0.0, UNITS_METRIC, "0.0", 1132},
    };
    // The offset shows with a minus sign: 0.5 m is 19.685 in, shown as −19.7, or −50.0 cm; zero
    // shows as 0.0 with no sign. The unit label is the message chosen by the cross-track unit.
    for (const auto& c : cases) {
        SetLaserOffset(c.metres);
        g_Units.XTrack = c.xtrack;
        DUnits* page = Open<DUnits>(53, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DUnits::kLaserValue), c.value);
        EXPECT_EQ(Text(page, DUnits::kLaserUnit), g_MsgTable.Get(MSG_MAIN, c.unit));
    }
}

TEST_F(UnitsPage, AKeypadLaserOffsetAboveTheMaximumIsRefusedAndNothingChanges)
{
    const struct {
        int xtrack;
        const char* prompt2;
        const char* shownText;
        const char* refused;
        const char* accepted;
        double metres;
    } cases[] = {
        {UNITS_US, "0 - 600 Inches", "19.7", "601", "600", 15.24},
        {UNITS_METRIC, "0 - 1500 Centimeters", "50", "1501", "1500", 15.0},
        {UNITS_US, "0 - 600 Inches", "19.7", "600.1", "0", 0.0},
    };
    // Each refused value sits just over its range: 601 over 600 in, 1501 over 1500 cm, 600.1 over
    // 600. The accepted ones convert back, 600 in to 15.24 m and 1500 cm to 15.0 m.
    for (const auto& c : cases) {
        SetLaserOffset(0.5);
        g_Units.XTrack = c.xtrack;
        DUnits* page = Open<DUnits>(53);
        ASSERT_NE(page, nullptr);
        FocusEntry(DUnits::kLaserEntry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(PopupPrompt(1), "Altivex Offset");
        EXPECT_EQ(PopupPrompt(2), c.prompt2);
        // The popup opens on the current offset without its sign: 19.7 in or 50 cm for 0.5 m.
        EXPECT_EQ(PopupText(), c.shownText);

        Enter(c.refused);
        ASSERT_NE(Popup(), nullptr) << c.refused << " leaves the popup open";
        EXPECT_EQ(PopupText(), "") << "with its text cleared";
        EXPECT_DOUBLE_EQ(doc->m_laserOffset, 0.5);
        EXPECT_DOUBLE_EQ(Laser(), 0.5);
        // A refused entry stays with the popup, so the key router's mode is still KM_NONE.
        EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE) << "the router did not take 131 for the map";

        Enter(c.accepted);
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_NEAR(doc->m_laserOffset, c.metres, 1e-9);
        EXPECT_NEAR(Laser(), c.metres, 1e-9) << "given to the laser";
        Press({EXIT});
        EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
        // The profile text, parsed, must match the metres within 1e-9, so the value is saved in
        // metres, not in the shown unit.
        EXPECT_NEAR(std::stod(Profile("SwathDoc", "LaserOffSet")), c.metres, 1e-9) << "read back";
    }
}

TEST_F(UnitsPage, CancellingThePopupOrLeavingItOnAnotherEntryChangesNothing)
{
    SetLaserOffset(0.25);
    DUnits* page = Open<DUnits>(53);
    ASSERT_NE(page, nullptr);
    FocusEntry(DUnits::kLaserEntry);
    // SAVE opens the laser popup; 300 is typed, but CLEAR cancels before any ENTER, so 0.25 m
    // stays and the page stays current.
    Press({SAVE});
    Type("300");
    Press({CLEAR});
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_DOUBLE_EQ(doc->m_laserOffset, 0.25);
    EXPECT_EQ(Current<DUnits>(), page) << "CLEAR went to the popup, not BACK";
    // With the popup gone, ABC moves the focus onto the coordinates entry, whose list SAVE opens
    // dropped down on the current format.
    Press({ABC});
    Press({SAVE});
    EXPECT_EQ(Selected(page, DUnits::kCoordinatesList), kCoordinateFormatNames[CoordinatesFormat])
        << "the focus moves again and the coordinates list opens";
    EXPECT_TRUE(static_cast<CComboBox*>(page->GetDlgItem(DUnits::kCoordinatesList))->GetDroppedState());
}

TEST_F(UnitsPage, TheLaserOffsetOnTheNumberPad)
{
    const struct {
        int xtrack;
        const char* typed;
        const char* units;
        double shown;
        double metres;
    } cases[] = {
        {UNITS_US, "25", "Inches", 19.685, 0.635},
        {UNITS_METRIC, "120", "Centimeters", 50.0, 1.2},
    };
    // Starting from 0.5 m, the pad opens on 19.685 in or 50 cm; typing 25 in gives 25 × 0.0254 =
    // 0.635 m, and 120 cm gives 1.2 m.
    for (const auto& c : cases) {
        SetLaserOffset(0.5);
        g_Units.XTrack = c.xtrack;
        DUnits* page = Open<DUnits>(53, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        std::string title, units;
        double shown = 0;
        PadTypes(c.typed, &title, &units, &shown);
        finger.Tap(*page, DUnits::kLaserButton);
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_EQ(title, "Altivex Offset");
        EXPECT_EQ(units, c.units);
        EXPECT_NEAR(shown, c.shown, 1e-3);
        EXPECT_NEAR(doc->m_laserOffset, c.metres, 1e-9);
        EXPECT_NEAR(Laser(), c.metres, 1e-9);
    }
}

TEST_F(UnitsPage, WithoutALaserItsOffsetCannotBeEdited)
{
    // With the laser released, the offset's button and texts are disabled while other entries stay
    // usable, and the focus skips the offset, so SAVE opens nothing.
    ReleaseLaserDevice();
    DUnits* page = Open<DUnits>(53);
    ASSERT_NE(page, nullptr);
    for (int id : {DUnits::kLaserButton, DUnits::kLaserValue, DUnits::kLaserUnit})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, DUnits::kCoordinatesButton));
    FocusEntry(DUnits::kLaserEntry);
    Press({SAVE});
    EXPECT_EQ(Popup(), nullptr) << "the focus skipped the offset";
    // Rearmed at the end so later tests again find a laser instance.
    CAltivexDev::RearmInstanceForTest();
}

TEST_F(UnitsPage, CoordinatesFormatTakesEffectAtOnce)
{
    // With three formats, 2 is the last: DEC wraps to 0 and ABC returns to 2, each taking effect
    // before the edit ends.
    CoordinatesFormat = 2;
    DUnits* page = Open<DUnits>(53);
    ASSERT_NE(page, nullptr);
    FocusEntry(DUnits::kCoordinatesEntry);
    Press({SAVE, DEC});
    EXPECT_EQ(CoordinatesFormat, 0) << "DEC past the last wraps to the first";
    Press({ABC});
    EXPECT_EQ(CoordinatesFormat, 2) << "and ABC back";
    Press({SAVE});
    // Closed and reset so the page opens afresh in touch input.
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    page = Open<DUnits>(53, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    TapListLine(page, DUnits::kCoordinatesButton, DUnits::kCoordinatesList, 1);
    EXPECT_EQ(CoordinatesFormat, 1);
}

TEST_F(UnitsPage, SetupLeadsToThePerQuantityUnitsAndBackReturns)
{
    DUnits* page = Open<DUnits>(53);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(g_MsgTable.GetSection(MSG_SETUP));
    // SETUP goes from screen 53 to 54 and unloads MSG_SETUP, which a second unload shows by
    // returning ERR_MSG_NO_SECTION.
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, 54);
    EXPECT_EQ(g_MsgTable.UnloadSection(MSG_SETUP), ERR_MSG_NO_SECTION) << "the Units page unloaded its texts";
    ASSERT_NE(Current<DUnitsAdv>(), nullptr);
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, 54) << "SETUP does nothing on the advanced page";
    EXPECT_EQ(g_KeyProcess.GetMode(), KM_NONE);
    // CLEAR steps back one screen at a time: 54 to 53, then 53 to MENU_SETUP1.
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, 53);
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
}

// Reuses the Units fixture's Set, Now and Laser for the advanced page at screen 54.
class UnitsAdvPage : public UnitsPage {};

TEST_F(UnitsAdvPage, OpeningShowsEachQuantitysUnit)
{
    const struct {
        Units units;
        const char* distance;
        const char* speed;
        const char* volume;
        const char* temperature;
    } cases[] = {
        {kAllUs, "Feet", "MPH", "Gallon / Pound", "Fahrenheit"},
        {kAllMetric, "Meters", "KM/H", "Liter / Kilogram", "Celsius"},
        {kNautical, "Feet", "KNOTS", "Gallon / Pound", "Fahrenheit"},  // nautical distance shows feet
    };
    for (const auto& c : cases) {
        Set(c.units);
        DUnitsAdv* page = Open<DUnitsAdv>(54, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        // The lists are read by control id; under kNautical the distance list still shows Feet
        // while speed shows KNOTS.
        EXPECT_EQ(Selected(page, 1171), c.distance);
        EXPECT_EQ(Selected(page, 1005), c.speed);
        EXPECT_EQ(Selected(page, 1229), c.volume);
        EXPECT_EQ(Selected(page, 1176), c.temperature);
    }
}

TEST_F(UnitsAdvPage, AChoiceChangesItsQuantityAloneAndBackWritesTheUnits)
{
    Set(kAllUs);
    DUnitsAdv* page = Open<DUnitsAdv>(54, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Each tap changes only its own quantity. The profile still holds US until BACK, which writes
    // the [Units] section and returns to MENU_SETUP1, not to screen 53 as CLEAR does.
    TapListLine(page, 1137, 1005, 2);  // KNOTS
    EXPECT_EQ(g_Units.Speed, UNITS_NAUTICAL);
    TapListLine(page, 1205, 1171, 1);  // Meters
    EXPECT_EQ(g_Units.Distance, UNITS_METRIC);
    EXPECT_EQ(g_Units.UnitSystem, UNITS_US) << "the global system is kept";
    EXPECT_EQ(g_Units.UnitsInEffect, UNITS_US);
    EXPECT_EQ(Profile("Units", "Speed Unit"), "US") << "as the menus' opening left it";
    finger.Tap(*page, SVLDialog::kBackButton);
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
    EXPECT_EQ(Profile("Units", "Speed Unit"), "Nautical") << "BACK writes [Units]";
    EXPECT_EQ(Profile("Units", "Distance Unit"), "Metric");
    EXPECT_EQ(Profile("Units", "Global Units"), "US");
}

TEST_F(UnitsAdvPage, TheKeypadStepsAListAndAppliesItWhenTheEditEnds)
{
    const struct {
        int entry;
        std::initializer_list<int> steps;
        // Pointer to the UnitSettings member the case steps, read through g_Units.*unit and also
        // used to pick the profile key.
        std::atomic<int> UnitSettings::*unit;
        int after;
    } cases[] = {
        {2, {DEC, DEC}, &UnitSettings::Speed, UNITS_NAUTICAL},  // MPH, KM/H, KNOTS
        {2, {DEC, DEC, DEC}, &UnitSettings::Speed, UNITS_US},   // past the end: the first
        {2, {ABC}, &UnitSettings::Speed, UNITS_US},             // past the start: the first
        {6, {DEC}, &UnitSettings::XTrack, UNITS_METRIC},
        {7, {DEC, ABC}, &UnitSettings::Temperature, UNITS_US},
    };
    // From all US, the speed list runs MPH, KM/H, KNOTS: two DECs give KNOTS, a third wraps to the
    // first, and ABC on the first stays there, unlike the global list, where ABC wraps to the
    // last.
    for (const auto& c : cases) {
        Set(kAllUs);
        DUnitsAdv* page = Open<DUnitsAdv>(54);
        ASSERT_NE(page, nullptr);
        FocusEntry(c.entry);
        Press({SAVE});
        for (int key : c.steps)
            Press({key});
        EXPECT_EQ(g_Units.*c.unit, UNITS_US) << "shown, not yet applied";
        Press({ENTER});
        EXPECT_EQ(g_Units.*c.unit, c.after) << c.entry;
        // EXIT closes the menus, and that closing writes [Units]; kSystemNames turns the applied
        // unit value into the saved text.
        Press({EXIT});
        EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
        EXPECT_EQ(Profile("Units", c.unit == &UnitSettings::Speed         ? "Speed Unit"
                                   : c.unit == &UnitSettings::XTrack ? "XTrack Unit"
                                                                     : "Temperature Unit"),
                  UnitSettings::kSystemNames[c.after])
            << "the menus' closing saves [Units]";
    }
}

TEST_F(UnitsPage, PicturesByDayAndNight)
{
    // 0.5 m fixes the laser row's shown value; the advanced page's pictures are taken with its
    // first row's button.
    SetLaserOffset(0.5);
    SavePictures<DUnits>(53, "units_page", DUnits::kOffsetButton);
    SavePictures<DUnitsAdv>(54, "units_adv_page", DUnitsAdv::kRows[0].button);
}

}  // namespace
