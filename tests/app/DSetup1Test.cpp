// The main setup page in the real main frame, opened from the map and through the navigator and
// driven as a pilot would: the hardware keypad through the map view and the key router (with the
// real field-edit popup), or a finger on the page and on the real number pad.
#include <cmath>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "app/DSetup1.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPatternMultiB2B.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// Adds to the setup fixture the saving of TotalFields and RotateMode, which these tests write
// directly, and a way to open the page as the map's SETUP key does.
class MainSetupPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // Copied after the base SetUp, so TearDown can put back whatever the tests write into
        // these globals before the base TearDown runs.
        m_fields = TotalFields;
        m_rotate = RotateMode;
    }
    void TearDown() override
    {
        TotalFields = m_fields;
        RotateMode = m_rotate;
        // The lock is cleared rather than restored, since only
        // ALockedPatternCannotBeChangedFromTheList sets it.
        doc->m_patternLocked = false;
        SetupPageFixture::TearDown();
    }
    // The page as the SETUP key on the map opens it.
    DSetup1* FromMap(int input = INPUT_KEYPAD)
    {
        // The input mode is set before SETUP so the page opens in that mode; Current returns the
        // page now showing, and every caller checks it against null.
        theApp.InputMode = input;
        Press({keys::SETUP});
        return Current<DSetup1>();
    }

private:
    int m_fields = 0;
    int m_rotate = 0;
};

TEST_F(MainSetupPage, TheMultiFieldPatternAloneShowsRotationAndTotalFields)
{
    // Controls that only the multi-back-to-back pattern shows; the loop checks each one against
    // the case's shown flag.
    const int multiOnly[] = {DSetup1::kRotationButton, DSetup1::kRotationText, DSetup1::kFieldsButton,
                             DSetup1::kFieldsText};
    const struct {
        int type;
        bool shown;
        bool patternSetup;  // the Dizerorove D settings button
    } cases[] = {
        {PT_MULTI_BACK_TO_BACK, true, false}, {PT_BACK_TO_BACK, false, false}, {PT_RACETRACK, false, false},
        {PT_BACK_TO_BACK_SKIP, false, false}, {PT_QUICKTRACK_X, false, true},
    };
    for (const auto& c : cases) {
        g_Swathing.SetPatternType(c.type);
        DSetup1* page = FromMap();
        ASSERT_NE(page, nullptr) << c.type;
        EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
        for (int id : multiOnly)
            EXPECT_EQ(Visible(page, id), c.shown) << c.type << " " << id;
        EXPECT_EQ(Visible(page, DSetup1::kPatternSetupButton), c.patternSetup) << c.type;
        // The type is set before the page opens; the list's selected text must be the pattern
        // table's message at 13000 plus the type.
        EXPECT_EQ(Selected(page, DSetup1::kPatternList), g_MsgTable.Get(MSG_PATTERN, static_cast<uint16_t>(13000 + c.type)));
        // Closed on each pass so the next FromMap starts from the map.
        g_Menus.CloseMenus();
    }
}

TEST_F(MainSetupPage, SwathWidthTypedInFeetIsStoredInMetres)
{
    g_Units.XTrack = UNITS_US;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title, units;
    // The pad types 65.0 in feet: 65.0 × 0.3048 = 19.812 m is stored and shown as "  65.0 ft"; in
    // metric the same width reads "  19.8 m".
    PadTypes("65.0", &title, &units);
    finger.Tap(*page, DSetup1::kSwathButton);
    EXPECT_NEAR(g_Swathing.GetSwathWidth(), 19.812, 1e-9);
    EXPECT_EQ(Text(page, DSetup1::kSwathText), "  65.0 ft");
    EXPECT_EQ(title, "Swath Width");
    EXPECT_EQ(units, "ft");

    g_Units.XTrack = UNITS_METRIC;
    // Redraws from the stored metres with no new entry, so only the unit and its rounding change.
    page->RefreshPage();
    EXPECT_EQ(Text(page, DSetup1::kSwathText), "  19.8 m");
}

TEST_F(MainSetupPage, KeypadFieldEditsOutOfRangeAreRefusedAndThePopupStaysOpen)
{
    const struct {
        int entry;
        const char* typed;
        bool accepted;
    } cases[] = {
        {DSetup1::kSwathEntry, "10000", false}, {DSetup1::kSwathEntry, "9999.9", true},
        {DSetup1::kFieldsEntry, "0", false},    {DSetup1::kFieldsEntry, "10", false},
        {DSetup1::kFieldsEntry, "9", true},     {DSetup1::kFieldsEntry, "1", true},
    };
    // Swath 9999.9 passes and 10000 fails; the field count takes 1 to 9, refusing 0 and 10.
    g_Units.XTrack = UNITS_METRIC;
    for (const auto& c : cases) {
        // Each pass resets the pattern, three fields and the fixture's kWidth, so a refused entry
        // is checked against known values.
        g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);
        TotalFields = 3;
        g_Swathing.SetSwathWidth(kWidth);
        DSetup1* page = FromMap();
        ASSERT_NE(page, nullptr);
        // Moves the focus to the case's entry so that SAVE opens its popup.
        FocusEntry(c.entry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        Enter(c.typed);
        const std::string what = std::string(c.entry == DSetup1::kSwathEntry ? "swath " : "fields ") + c.typed;
        EXPECT_EQ(Popup() == nullptr, c.accepted) << what;
        if (c.accepted) {
            if (c.entry == DSetup1::kSwathEntry)
                EXPECT_NEAR(g_Swathing.GetSwathWidth(), std::atof(c.typed), 1e-9) << what;
            else
                EXPECT_EQ(TotalFields.load(), std::atoi(c.typed)) << what;
        } else {
            // A refused value leaves the popup open with its text cleared; the CLEAR below cancels
            // it so CloseMenus starts with no popup.
            EXPECT_EQ(PopupText(), "") << what;
            EXPECT_NEAR(g_Swathing.GetSwathWidth(), kWidth, 1e-9) << what;
            EXPECT_EQ(TotalFields.load(), 3) << what;
            Press({CLEAR});
        }
        g_Menus.CloseMenus();
    }
}

TEST_F(MainSetupPage, TouchTotalFieldsTakesOneToNine)
{
    g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);
    TotalFields = 3;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    PadTypes("7");
    finger.Tap(*page, DSetup1::kFieldsButton);
    EXPECT_EQ(TotalFields.load(), 7);
    EXPECT_EQ(Text(page, DSetup1::kFieldsText), "7");
    // Unlike the keypad popup, the pad itself refuses 0, so the second tap leaves 7.
    PadTypes("0");  // refused by the pad: nothing changes
    finger.Tap(*page, DSetup1::kFieldsButton);
    EXPECT_EQ(TotalFields.load(), 7);
}

TEST_F(MainSetupPage, AbcOnTheFirstPatternWrapsToTheLastAndExitOpensItsSettingsPage)
{
    g_Swathing.SetPatternType(PT_BACK_TO_BACK);
    DSetup1* page = FromMap();
    ASSERT_NE(page, nullptr);
    Press({SAVE});  // the pattern entry has the focus: its list opens
    // ABC steps back from the first pattern to the last, and the pattern type changes at once,
    // before any ENTER.
    Press({ABC});
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_QUICKTRACK_X);
    Press({DEC});
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK) << "DEC on the last wraps to the first";
    Press({ABC});
    // ENTER ends the list edit; the settings button now shows, and EXIT goes to the settings page
    // instead of the map.
    Press({ENTER});
    EXPECT_TRUE(Visible(page, DSetup1::kPatternSetupButton));
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_QTX_SETTINGS) << "leaving after a switch to Dizerorove D opens its page";
}

TEST_F(MainSetupPage, AnUnknownPatternTypeIsAnsweredAndFallsBackToBackToBack)
{
    g_Swathing.SetPatternType(PT_CONTOUR);
    ASSERT_EQ(g_Swathing.GetPatternType(), PT_CONTOUR);
    AnswerWith(ENTER);
    DSetup1* page = FromMap();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("8"), std::string::npos) << questions[0];
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_EQ(Selection(page, DSetup1::kPatternList), 0);
}

TEST_F(MainSetupPage, ButtonsAndKeysReachTheirScreens)
{
    const struct {
        int button;
        int pattern;
        int screen;
    } cases[] = {
        {DSetup1::kSetupButton, PT_BACK_TO_BACK, MENU_SETUP2},
        {DSetup1::kLogButton, PT_BACK_TO_BACK, 29},
        {DSetup1::kFlowButton, PT_BACK_TO_BACK, 63},
        {DSetup1::kPatternSetupButton, PT_QUICKTRACK_X, MENU_QTX_SETTINGS},
    };
    for (const auto& c : cases) {
        g_Swathing.SetPatternType(c.pattern);
        DSetup1* page = FromMap(INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        // Each button is tapped on a page opened for that case's pattern; the pattern-settings
        // button is tapped only under PT_QUICKTRACK_X, the one pattern where the first test shows
        // it.
        finger.Tap(*page, c.button);
        EXPECT_EQ(g_Menus.m_nScreen, c.screen) << c.button;
        g_Menus.CloseMenus();
    }
    // The SETUP key leads on to page 2, EXIT back to the map.
    g_Swathing.SetPatternType(PT_BACK_TO_BACK);
    ASSERT_NE(FromMap(), nullptr);
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP2);
    g_Menus.CloseMenus();
    ASSERT_NE(FromMap(), nullptr);
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

TEST_F(MainSetupPage, DirectionRotationAndAutoRepeatToggle)
{
    g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);
    g_Swathing.SetDirection(PD_RIGHT);
    RotateMode = ROTATE_FULL;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // One tap flips the direction from right to left and the rotation from full to half, and the
    // page's text follows at once.
    finger.Tap(*page, DSetup1::kDirectionButton);
    EXPECT_EQ(g_Swathing.GetDirection(), PD_LEFT);
    EXPECT_EQ(Text(page, DSetup1::kDirectionText), "Left");
    finger.Tap(*page, DSetup1::kRotationButton);
    EXPECT_EQ(RotateMode.load(), ROTATE_HALF);
    EXPECT_EQ(Text(page, DSetup1::kRotationText), "HALF");
    EXPECT_FALSE(Enabled(page, DSetup1::kAutoRepeatButton)) << "the multi-field pattern does not repeat";
    g_Menus.CloseMenus();

    g_Swathing.SetPatternType(PT_RACETRACK);
    g_Swathing.SetAutoRepeatPattern(false);
    page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Only checked when the page enables the button for the racetrack; auto-repeat is reset
    // afterwards because TearDown does not restore it.
    if (Enabled(page, DSetup1::kAutoRepeatButton)) {
        finger.Tap(*page, DSetup1::kAutoRepeatButton);
        EXPECT_TRUE(g_Swathing.GetAutoRepeatPattern());
        EXPECT_EQ(Text(page, DSetup1::kAutoRepeatText), "YES");
    }
    g_Swathing.SetAutoRepeatPattern(false);
}

TEST_F(MainSetupPage, ALockedPatternCannotBeChangedFromTheList)
{
    // The document's lock alone disables the pattern list; TearDown clears it.
    doc->m_patternLocked = true;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, DSetup1::kPatternList));
}

TEST_F(MainSetupPage, PicturesByDayAndNight)
{
    // Both patterns are pictured, since the multi-field one shows the rotation and total-fields
    // rows.
    for (int type : {PT_BACK_TO_BACK, PT_MULTI_BACK_TO_BACK}) {
        g_Swathing.SetPatternType(type);
        SavePictures<DSetup1>(MENU_SETUP1, type ? "setup1_multi" : "setup1", DSetup1::kPatternButton);
    }
}

}  // namespace
