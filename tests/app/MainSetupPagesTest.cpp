// The main setup page, setup page 2 and the two advanced setup pages in the real main frame,
// opened from the map and through the navigator and driven as a pilot would: the hardware keypad
// through the map view and the key router (with the real field-edit popup), or a finger on the
// page and on the real number pad.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "app/DSetup1.h"
#include "app/DSetup2.h"
#include "app/DSetupAdv.h"
#include "app/DSetupAdv2.h"
#include "app/HqSettings.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/testing/UiHarness.h"
#include "ui/TimedMessage.h"
#include "flow/CFlowControl.h"
#include "guidance/DMarkMode.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPatternMultiB2B.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/InjectedTick.h"
#include "ui/SVLDialog.h"
#include "view/CVelmoraView.h"

namespace {

using namespace keys;

// Saves TotalFields and RotateMode, restores them after each test, and clears the pattern lock.
// The tests below change these through the page.
class MainSetupPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // Taken after the base SetUp, so TearDown puts back whatever the program held before the
        // test wrote to them.
        m_fields = TotalFields;
        m_rotate = RotateMode;
    }
    void TearDown() override
    {
        TotalFields = m_fields;
        RotateMode = m_rotate;
        // One test locks the pattern. Clearing it here keeps the pattern list enabled for the
        // tests that follow.
        doc->m_patternLocked = false;
        SetupPageFixture::TearDown();
    }
    // The page as the SETUP key on the map opens it.
    DSetup1* FromMap(int input = INPUT_KEYPAD)
    {
        // The input mode picks the way in. With the keypad the SETUP key goes through the key
        // router. With touch the navigator opens the page directly, because a touch pilot has no
        // SETUP key.
        theApp.InputMode = input;
        // The SETUP key, or the map's own way in touch input.
        if (input == INPUT_KEYPAD)
            Press({keys::SETUP});
        else
            g_Menus.OpenFromMap(MENU_SETUP1);
        return Current<DSetup1>();
    }

private:
    int m_fields = 0;
    int m_rotate = 0;
};

// The multi-field pattern alone shows the four rotation and total-fields controls. QuickTrack X
// alone shows the Dizerorove D settings button. For each case the pattern list's selected text
// must be the message-table entry for that type.
TEST_F(MainSetupPage, TheMultiFieldPatternAloneShowsRotationAndTotalFields)
{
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
        EXPECT_EQ(Selected(page, DSetup1::kPatternList), g_MsgTable.Get(MSG_PATTERN, static_cast<uint16_t>(13000 + c.type)));
        // Closed at the end of each round so the next FromMap starts again from the map.
        g_Menus.CloseMenus();
    }
}

// 65 ft × 0.3048 = 19.812 m, and that metre value is what the swathing keeps. Switching the
// cross-track unit to metric and refreshing redraws the same width as "19.8 m".
TEST_F(MainSetupPage, SwathWidthTypedInFeetIsStoredInMetres)
{
    g_Units.XTrack = UNITS_US;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title, units;
    // The two strings receive the pad's title and units, which are checked after the tap.
    PadTypes("65.0", &title, &units);
    finger.Tap(*page, DSetup1::kSwathButton);
    EXPECT_NEAR(g_Swathing.GetSwathWidth(), 19.812, 1e-9);
    EXPECT_EQ(Text(page, DSetup1::kSwathText), "  65.0 ft");
    EXPECT_EQ(title, "Swath Width");
    EXPECT_EQ(units, "ft");

    g_Units.XTrack = UNITS_METRIC;
    page->RefreshPage();
    EXPECT_EQ(Text(page, DSetup1::kSwathText), "  19.8 m");
}

// A refused value leaves the popup open with an empty entry and changes nothing. CLEAR then closes
// the popup. The table expects these results: width 10000 and 0 are refused, 300.5 is taken; total
// fields 0 and 10 are refused, 1 and 9 are taken.
TEST_F(MainSetupPage, KeypadFieldEditsOutOfRangeAreRefusedAndThePopupStaysOpen)
{
    const struct {
        int entry;
        const char* typed;
        bool accepted;
    } cases[] = {
        {DSetup1::kSwathEntry, "10000", false}, {DSetup1::kSwathEntry, "300.5", true},
        // The page asks again rather than close on a width it cannot apply.
        {DSetup1::kSwathEntry, "0", false},
        {DSetup1::kFieldsEntry, "0", false},    {DSetup1::kFieldsEntry, "10", false},
        {DSetup1::kFieldsEntry, "9", true},     {DSetup1::kFieldsEntry, "1", true},
    };
    g_Units.XTrack = UNITS_METRIC;
    for (const auto& c : cases) {
        // Pattern, fields and width are reset every round, so a refused case can be checked
        // against known values: 3 fields and kWidth.
        g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);
        TotalFields = 3;
        g_Swathing.SetSwathWidth(kWidth);
        DSetup1* page = FromMap();
        ASSERT_NE(page, nullptr);
        page->FocusItem(c.entry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        Enter(c.typed);
        const std::string what = std::string(c.entry == DSetup1::kSwathEntry ? "swath " : "fields ") + c.typed;
        // An accepted entry closes the popup. A refused one keeps it, so the popup's presence
        // equals "refused".
        EXPECT_EQ(Popup() == nullptr, c.accepted) << what;
        if (c.accepted) {
            if (c.entry == DSetup1::kSwathEntry)
                EXPECT_NEAR(g_Swathing.GetSwathWidth(), std::atof(c.typed), 1e-9) << what;
            else
                EXPECT_EQ(TotalFields.load(), std::atoi(c.typed)) << what;
        } else {
            // The popup's text is emptied for the next try, rather than keeping the out-of-range
            // value.
            EXPECT_EQ(PopupText(), "") << what;
            EXPECT_NEAR(g_Swathing.GetSwathWidth(), kWidth, 1e-9) << what;
            EXPECT_EQ(TotalFields.load(), 3) << what;
            // Closes the still-open popup before the menus are closed.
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
    // "7" lies inside the 1-to-9 range that the keypad test checks, so the pad's value is taken as
    // typed.
    PadTypes("7");
    finger.Tap(*page, DSetup1::kFieldsButton);
    EXPECT_EQ(TotalFields.load(), 7);
    EXPECT_EQ(Text(page, DSetup1::kFieldsText), "7");
}

// Starting from back-to-back, ABC walks backward and wraps to QuickTrack X. DEC then walks forward
// and wraps to the first entry. Taking QuickTrack X with ENTER and leaving with EXIT goes on to
// its settings screen, not to the map.
TEST_F(MainSetupPage, AbcOnTheFirstPatternWrapsToTheLastAndExitOpensItsSettingsPage)
{
    g_Swathing.SetPatternType(PT_BACK_TO_BACK);
    DSetup1* page = FromMap();
    ASSERT_NE(page, nullptr);
    // The pattern entry has the focus when the page opens, so SAVE opens its list.
    Press({SAVE});  // the pattern entry has the focus: its list opens
    Press({ABC});
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_QUICKTRACK_X);
    Press({DEC});
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK) << "DEC on the last wraps to the first";
    Press({ABC});
    Press({ENTER});
    EXPECT_TRUE(Visible(page, DSetup1::kPatternSetupButton));
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_QTX_SETTINGS) << "leaving after a switch to Dizerorove D opens its page";
}

// A pattern type the page's list does not hold raises exactly one question. That question is
// answered with ENTER. The type then falls back to back-to-back, which is list row 0.
TEST_F(MainSetupPage, AnUnknownPatternTypeIsAnsweredAndFallsBackToBackToBack)
{
    g_Swathing.SetPatternType(PT_CONTOUR);
    ASSERT_EQ(g_Swathing.GetPatternType(), PT_CONTOUR);
    // Queues the answer before the page opens, because the question comes while the page is being
    // made.
    AnswerWith(ENTER);
    DSetup1* page = FromMap();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("8"), std::string::npos) << questions[0];
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_EQ(Selection(page, DSetup1::kPatternList), 0);
}

// Each button must lead to its navigator screen number. The pattern settings button needs
// QuickTrack X, since only that pattern shows it.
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

// In the multi-field pattern the direction toggles right to left and the rotation toggles FULL to
// HALF, and auto-repeat is disabled. With a racetrack the auto-repeat check runs only if its
// button is enabled.
TEST_F(MainSetupPage, DirectionRotationAndAutoRepeatToggle)
{
    g_Swathing.SetPatternType(PT_MULTI_BACK_TO_BACK);
    g_Swathing.SetDirection(PD_RIGHT);
    RotateMode = ROTATE_FULL;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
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
    // Guarded because this test does not fix whether the racetrack enables auto-repeat. It only
    // checks what a tap does when the button is enabled.
    if (Enabled(page, DSetup1::kAutoRepeatButton)) {
        finger.Tap(*page, DSetup1::kAutoRepeatButton);
        EXPECT_TRUE(g_Swathing.GetAutoRepeatPattern());
        EXPECT_EQ(Text(page, DSetup1::kAutoRepeatText), "YES");
    }
    // Put back by hand, because TearDown does not restore the auto-repeat flag.
    g_Swathing.SetAutoRepeatPattern(false);
}

TEST_F(MainSetupPage, ALockedPatternCannotBeChangedFromTheList)
{
    // The page reads the lock when it opens, so the lock is set before FromMap.
    doc->m_patternLocked = true;
    DSetup1* page = FromMap(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Enabled(page, DSetup1::kPatternList));
}

TEST_F(MainSetupPage, PicturesByDayAndNight)
{
    // Saved once per pattern, because the multi-field pattern shows controls that back-to-back
    // hides.
    for (int type : {PT_BACK_TO_BACK, PT_MULTI_BACK_TO_BACK}) {
        g_Swathing.SetPatternType(type);
        SavePictures<DSetup1>(MENU_SETUP1, type ? "setup1_multi" : "setup1", DSetup1::kPatternButton);
    }
}

}  // namespace

namespace {

// Adds a held flow timer to the page-1 fixture and restores the controller kind that the tests set
// by hand.
class SecondSetupPage : public MainSetupPage {
protected:
    void SetUp() override
    {
        MainSetupPage::SetUp();
        // With no controller answering, the flow cycle would take back the controller kind the
        // test gives (NODATA), and the blend buttons with it.
        m_flowTimer.Hold();
    }
    void TearDown() override
    {
        // Restored before the base TearDown and before the timer is released. This way a resumed
        // flow cycle finds the original kind.
        g_FlowControl.m_ctrlKind = m_kind;
        MainSetupPage::TearDown();
        m_flowTimer.Release();
    }
    // Initialised when the fixture is built, before SetUp, so it holds the kind from before any
    // test changed it.
    int m_kind = g_FlowControl.m_ctrlKind.load();
    HeldFlowTimer m_flowTimer{false};
};

// Each of the eight ways is tried twice: by a tap on its button, and by focusing its entry and
// pressing ENTER. Entries count from 1 in kWays order, hence i + 1. The logging way must also mark
// that the logging page was opened from here, so the flag is cleared before each tap.
TEST_F(SecondSetupPage, EveryButtonAndItsFocusedKeyOpenTheirScreen)
{
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;  // with the blend-profile buttons
    for (int i = 0; i < 8; ++i) {
        const DSetup2::Way way = DSetup2::kWays[i];
        auto* page = Open<DSetup2>(MENU_SETUP2, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        doc->m_loggingPageOrigin = false;
        finger.Tap(*page, way.button);
        EXPECT_EQ(g_Menus.m_nScreen, way.screen) << way.button;
        if (way.button == DSetup2::kLoggingButton)
            EXPECT_TRUE(doc->m_loggingPageOrigin.load());
        g_Menus.CloseMenus();

        page = Open<DSetup2>(MENU_SETUP2);
        ASSERT_NE(page, nullptr);
        FocusEntry(i + 1);
        Press({ENTER});
        EXPECT_EQ(g_Menus.m_nScreen, way.screen) << "keypad " << way.button;
        g_Menus.CloseMenus();
    }
    auto* page = Open<DSetup2>(MENU_SETUP2);
    ASSERT_NE(page, nullptr);
    // SETUP leads on to the advanced page. Each CLEAR then steps back one screen: to page 2, then
    // to page 1.
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, DSetup2::kAdvancedScreen);
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP2) << "CLEAR goes back a screen";
    Press({CLEAR});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
}

// The blend-profile buttons, their label and their frame appear only for FCK_SLUICOR. The frame is
// checked in the saved picture. The 160 × 2 strip along its top edge has 320 pixels, and more than
// 100 of them in the frame colour count as drawn.
TEST_F(SecondSetupPage, TheGateControllerAloneHasTheBlendButtonsInTheirFrame)
{
    const struct {
        int kind;
        bool blends;
    } cases[] = {{FCK_SLUICOR, true}, {FCK_CORVANE, false}, {FCK_UNKNOWN, false}};
    for (const auto& c : cases) {
        g_FlowControl.m_ctrlKind = c.kind;
        auto* page = Open<DSetup2>(MENU_SETUP2, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        for (int id : {DSetup2::kSingleProfileButton, DSetup2::kBlendsButton, DSetup2::kProfileLabel})
            EXPECT_EQ(Visible(page, id), c.blends) << c.kind << " " << id;
        // Lets the page paint before it is saved, so the picture shows the drawn frame.
        plat::testing::Pump();
        SavedWindow shot(page->m_hWnd, c.blends ? "setup2_blends_day" : "setup2_plain_day");
        ASSERT_TRUE(shot.ok());
        // The frame's top left edge, 2 pixels wide.
        const RECT edge{20, 74, 180, 76};
        EXPECT_EQ(shot.Count(edge, RGB(127, 200, 255)) > 100, c.blends) << c.kind;
        g_Menus.CloseMenus();
    }
}

// The unit-system label follows the unit system: US, Metric or Nautical. With the gate controller
// in dry mode, the flow button reads "GATE CTRL".
TEST_F(SecondSetupPage, UnitSystemLabelAndDryControllerText)
{
    const struct {
        int system;
        const char* label;
    } cases[] = {{UNITS_US, "US"}, {UNITS_METRIC, "Metric"}, {UNITS_NAUTICAL, "Nautical"}};
    for (const auto& c : cases) {
        g_Units.UnitSystem = c.system;
        auto* page = Open<DSetup2>(MENU_SETUP2, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DSetup2::kUnitSystemLabel), c.label);
        g_Menus.CloseMenus();
    }
    const int mode = g_FlowControl.CtrlMode;
    g_FlowControl.CtrlMode = FCM_DRY;
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    auto* page = Open<DSetup2>(MENU_SETUP2, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DSetup2::kFlowButton), "GATE CTRL");
    g_Menus.CloseMenus();
    // CtrlMode is not restored by TearDown, so it is put back here. Only m_ctrlKind is restored
    // there.
    g_FlowControl.CtrlMode = mode;
}

TEST_F(SecondSetupPage, PicturesByDayAndNight)
{
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    SavePictures<DSetup2>(MENU_SETUP2, "setup2", DSetup2::kLoggingButton);
}

}  // namespace

namespace {

// Saves the crew names, HQ status and the three page-2 options, and restores them after each test.
// Timed-message waits are sent into `waits` so each notice's duration can be checked without
// waiting for it.
class AdvancedSetupPages : public MainSetupPage {
protected:
    void SetUp() override
    {
        MainSetupPage::SetUp();
        m_pilot = doc->GetPilotName();
        m_aircraft = doc->GetAircraftName();
        m_hq = g_HqSettings.HQStatus;
        m_mark0 = doc->m_mark0;
        m_trails = doc->m_displayTurns;
        m_center = doc->m_centerAircraft;
        // The returned previous wait function is kept and handed back in TearDown. Each notice's
        // wait in ms is appended to `waits`.
        m_noticesBefore = SetTimedMessageWait([this](uint32_t ms) { waits.push_back(ms); });
    }
    void TearDown() override
    {
        SetTimedMessageWait(std::move(m_noticesBefore));
        doc->SetPilotName(m_pilot);
        doc->SetAircraftName(m_aircraft);
        g_HqSettings.HQStatus = m_hq;
        doc->m_mark0 = m_mark0;
        doc->m_displayTurns = m_trails;
        doc->m_centerAircraft = m_center;
        MainSetupPage::TearDown();
    }
    std::vector<uint32_t> waits;
    std::function<void(uint32_t)> m_noticesBefore;

private:
    std::string m_pilot, m_aircraft;
    int m_hq = 0, m_mark0 = 0, m_trails = 0, m_center = 0;
};

// Both crew names are set so the tracking way opens its screen, as the next test requires. Screen
// 3 is this page, and SETUP from it leads to screen 4, the second advanced page.
TEST_F(AdvancedSetupPages, EveryWayOfTheAdvancedPageOpensItsScreen)
{
    doc->SetPilotName("Ann");
    doc->SetAircraftName("N1");
    for (int i = 0; i < 7; ++i) {
        const DSetupAdv::Way way = DSetupAdv::kWays[i];
        auto* page = Open<DSetupAdv>(3, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        finger.Tap(*page, way.button);
        EXPECT_EQ(g_Menus.m_nScreen, way.screen) << way.button;
        g_Menus.CloseMenus();

        page = Open<DSetupAdv>(3);
        ASSERT_NE(page, nullptr);
        // Entries count from 1 in kWays order, so way i sits at entry i + 1.
        FocusEntry(i + 1);
        Press({ENTER});
        EXPECT_EQ(g_Menus.m_nScreen, way.screen) << "keypad " << way.button;
        g_Menus.CloseMenus();
    }
    ASSERT_NE(Open<DSetupAdv>(3), nullptr);
    Press({SETUP});
    EXPECT_EQ(g_Menus.m_nScreen, 4);
}

// Each case is run with touch and with the keypad. A refused case stays on screen 3, sets HQStatus
// to 0 and shows one notice of 4000 ms. An accepted case opens the tracking screen, keeps HQStatus
// at 1 and shows no notice. The table gives the expected verdict for each name.
TEST_F(AdvancedSetupPages, TrackingSetupWantsBothCrewNames)
{
    const struct {
        const char* pilot;
        const char* aircraft;
        bool opens;
    } cases[] = {
        {"", "N1", false}, {" ", "N1", false}, {"  ", "N1", true}, {"Ann", "", false}, {"Ann", "N1", true},
    };
    for (const auto& c : cases)
        for (int input : {INPUT_TOUCH, INPUT_KEYPAD}) {
            doc->SetPilotName(c.pilot);
            doc->SetAircraftName(c.aircraft);
            // HQStatus is set to 1 every round, so a refused case shows a change to 0.
            g_HqSettings.HQStatus = 1;
            // Cleared every round so only this case's notice is compared.
            waits.clear();
            auto* page = Open<DSetupAdv>(3, input);
            ASSERT_NE(page, nullptr);
            if (input == INPUT_TOUCH) {
                finger.Tap(*page, DSetupAdv::kTrackerButton);
            } else {
                FocusEntry(DSetupAdv::kTrackerEntry);
                Press({ENTER});
            }
            const std::string what = std::string("'") + c.pilot + "' '" + c.aircraft + "' input " + std::to_string(input);
            EXPECT_EQ(g_Menus.m_nScreen, c.opens ? DSetupAdv::kTrackerScreen : 3) << what;
            EXPECT_EQ(g_HqSettings.HQStatus.load(), c.opens ? 1 : 0) << what;
            EXPECT_EQ(waits, c.opens ? std::vector<uint32_t>{} : std::vector<uint32_t>{4000}) << what;
            g_Menus.CloseMenus();
        }
}

// The notice that a crew name is missing is fitted to its text: it must stand on the screen whole.
TEST_F(AdvancedSetupPages, TheMissingCrewNoticeFitsOnTheScreen)
{
    doc->SetPilotName("");
    doc->SetAircraftName("N1");
    // The spy records each timed message shown, with its text and size, for the check below.
    TimedMessageSpy spy("crew_missing");
    auto* page = Open<DSetupAdv>(3, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    finger.Tap(*page, DSetupAdv::kTrackerButton);
    const auto notice = std::find_if(spy.shown().begin(), spy.shown().end(), [](const TimedMessageSpy::Shown& s) {
        return s.text.find("pilot name") != std::string::npos;
    });
    ASSERT_NE(notice, spy.shown().end());
    // The notice's width must not exceed the screen's width in pixels.
    EXPECT_LE(notice->size.cx, GetSystemMetrics(SM_CXSCREEN));
}

// All three options are flipped by touch, then flipped back by the keypad. The centre option's
// text is inverted: m_centerAircraft 1 reads "NO", and after the tap 0 reads "YES".
TEST_F(AdvancedSetupPages, TheSecondPageSwitchesItsThreeOptions)
{
    doc->m_mark0 = 1;
    doc->m_displayTurns = 0;
    doc->m_centerAircraft = 1;
    auto* page = Open<DSetupAdv2>(4, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DSetupAdv2::kMark0Text), "YES");
    EXPECT_EQ(Text(page, DSetupAdv2::kTrailsText), "NO");
    EXPECT_EQ(Text(page, DSetupAdv2::kCenterText), "NO") << "centred: not at the bottom";
    finger.Tap(*page, DSetupAdv2::kMark0Button);
    finger.Tap(*page, DSetupAdv2::kTrailsButton);
    finger.Tap(*page, DSetupAdv2::kCenterButton);
    EXPECT_EQ(doc->m_mark0.load(), 0);
    EXPECT_EQ(doc->m_displayTurns.load(), 1);
    EXPECT_EQ(doc->m_centerAircraft.load(), 0);
    EXPECT_EQ(Text(page, DSetupAdv2::kCenterText), "YES");
    g_Menus.CloseMenus();

    // The keypad switches all three back.
    page = Open<DSetupAdv2>(4);
    ASSERT_NE(page, nullptr);
    // For entry n the loop sends SAVE, then n − 1 ABC presses. The checks after it expect all
    // three values back at their starting values.
    for (int entry = 1; entry <= 3; ++entry) {
        FocusEntry(entry);
        Press({SAVE});
        for (int i = 1; i < entry; ++i)
            Press({ABC});
    }
    EXPECT_EQ(doc->m_mark0.load(), 1);
    EXPECT_EQ(doc->m_displayTurns.load(), 0);
    EXPECT_EQ(doc->m_centerAircraft.load(), 1);
    EXPECT_EQ(Text(page, DSetupAdv2::kTrailsText), "NO");
}

// The return/mark mode by keypad: ENTER on its entry opens the dialog, whose keys pick a mode.
TEST_F(AdvancedSetupPages, TheKeypadOpensTheReturnMarkModeAndPicksAMode)
{
    // Starts from mode 0 so that two DEC presses land on mode 2.
    doc->m_markReturnMode = 0;
    auto* page = Open<DSetupAdv2>(4);
    ASSERT_NE(page, nullptr);
    bool shown = false;
    // The hook runs once the mark-mode dialog is up. DEC twice moves down two rows, ENTER takes
    // the row and CLEAR leaves.
    script.Then(DMarkMode::kTemplate, [&](CDialog&) {
        shown = true;
        for (int key : {DEC, DEC, ENTER, CLEAR})
            plat::testing::SendKey(static_cast<uint32_t>(key));
    });
    FocusEntry(DSetupAdv2::kMarkModeEntry);
    Press({ENTER});
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->m_markReturnMode.load(), 2) << "two rows down and taken";
    EXPECT_EQ(g_Menus.m_nScreen, 4) << "the page stays";
}

TEST_F(AdvancedSetupPages, ReturnMarkModeOpensItsDialogOverThePage)
{
    auto* page = Open<DSetupAdv2>(4, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    bool shown = false;
    CWnd* owner = nullptr;
    // Reads the dialog's parent, then cancels, so only the ownership and the unchanged screen are
    // checked.
    script.Then(DMarkMode::kTemplate, [&](CDialog& dialog) {
        shown = true;
        owner = dialog.GetParent();
        dialog.EndDialog(IDCANCEL);
    });
    finger.Tap(*page, DSetupAdv2::kMarkModeButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(owner, static_cast<CWnd*>(page));
    EXPECT_EQ(g_Menus.m_nScreen, 4) << "the page stays";
}

// Each page, on closing, must write the flow target rate to the profile. The profile is first
// seeded with 1.0 and the rate is set to 15.5 on screen 3 and 16.5 on screen 4. Reading either
// value back therefore shows this page's write.
TEST_F(AdvancedSetupPages, ClosingEitherPageWritesTheFlowSettings)
{
    const double rate = g_FlowControl.TargetRate;
    for (int screen : {3, 4}) {
        // GoToScreen returns 0 when the screen opened.
        ASSERT_EQ(g_Menus.GoToScreen(screen), 0);
        WritePrivateProfileString("FlowCtrl", "TargetRate", "1.0", kProfile);
        g_FlowControl.TargetRate = 12.5 + screen;
        g_Menus.CloseCurrentPage();
        EXPECT_NEAR(std::atof(Profile("FlowCtrl", "TargetRate").c_str()), 12.5 + screen, 1e-6) << screen;
        g_Menus.Reset();
    }
    // The rate is restored after the loop because the closing pages wrote the test values.
    g_FlowControl.TargetRate = rate;
    g_FlowControl.LoadSaveSettings(1);
}

TEST_F(AdvancedSetupPages, PicturesByDayAndNight)
{
    // Both advanced pages are saved, each with a different button named.
    SavePictures<DSetupAdv>(3, "setup_adv", DSetupAdv::kWaypointsButton);
    SavePictures<DSetupAdv2>(4, "setup_adv2", DSetupAdv2::kMark0Button);
}

}  // namespace

namespace {

// The program on the simulator: SETUP on the map opens the main setup page, and its buttons lead
// through the setup menus to the pages there are, each saved as the pilot sees it.
class SetupFromTheMap : public MainFrameFixture {
protected:
    // The route table and the press helper use these key codes.
    static constexpr int SETUP = keys::SETUP, ENTER = keys::ENTER, DEC = keys::DEC, CLEAR = keys::CLEAR,
                         EXIT = keys::EXIT;
    InjectedTick tick;  // before the frame: the view stamps its deadlines when made
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // OpenFrame runs the map view's status step, so the program starts as it would on the
        // aircraft.
        ASSERT_TRUE(OpenFrame());
        m_kind = g_FlowControl.m_ctrlKind;
        // Thirty 50 ms ticks (1.5 s) of the fix timer take the start far enough to show the main
        // setup page.
        for (uint32_t t = 0; t < 1500; t += 50) {
            tick.Advance(50);
            g_pView->OnTimer(CVelmoraView::kFixTimer);
        }
        plat::testing::Pump();
        // The start showed the main setup page over the map; a touch on its EXIT leaves it.
        ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
        SVLDialog* setup = g_Menus.m_pPage;
        ASSERT_NE(setup, nullptr);
        // A touch at the centre of the page's EXIT button leaves it, as a pilot's finger would.
        plat::testing::Touch(plat::testing::CenterOf(setup->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
        plat::testing::Pump();
        ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    }
    void TearDown() override
    {
        // The page is closed and the navigator reset before the frame goes in the base TearDown.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_FlowControl.m_ctrlKind = m_kind;
        MainFrameFixture::TearDown();
    }
    // Call only while a page is open, because the current page's window is used without a check.
    // Pumping first lets the page paint before it is saved.
    void Shot(const char* name)
    {
        plat::testing::Pump();
        SavedWindow shot(g_Menus.m_pPage.load()->m_hWnd, name);
        EXPECT_TRUE(shot.ok()) << name;
    }

private:
    int m_kind = 0;
};

TEST_F(SetupFromTheMap, SetupOnTheMapOpensTheMainPageAndItsKeysReachThePages)
{
    // The keypad's keys, as it sends them to the map view.
    const auto press = [](int key, int times = 1) {
        for (int i = 0; i < times; ++i)
            g_pView->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        plat::testing::Pump();
    };
    theApp.InputMode = INPUT_KEYPAD;
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;  // the gate controller's blend pages too
    press(SETUP);
    ASSERT_NE(dynamic_cast<DSetup1*>(g_Menus.m_pPage.load()), nullptr);
    Shot("run_setup1");

    const struct {
        int downs;  // DEC presses from the first entry, then ENTER; -1: the key alone
        int key;
        int screen;
        const char* shot;
    } route[] = {
        {-1, SETUP, MENU_SETUP2, "run_setup2"},
        {6, ENTER, 53, "run_units"},
        {-1, CLEAR, MENU_SETUP2, nullptr},
        {7, ENTER, 9, "run_navsys"},
        {-1, CLEAR, MENU_SETUP2, nullptr},
        {2, ENTER, 59, "run_single_profile"},
        {-1, CLEAR, MENU_SETUP2, nullptr},
        {3, ENTER, 57, "run_blends"},
        {-1, CLEAR, MENU_SETUP2, nullptr},
        {-1, SETUP, 3, "run_setup_adv"},
        {3, ENTER, 51, "run_gps"},
        {-1, CLEAR, 3, nullptr},
        {4, ENTER, 56, "run_weather"},
        {-1, CLEAR, 3, nullptr},
        {-1, SETUP, 4, "run_setup_adv2"},
        {-1, CLEAR, 3, nullptr},
        {-1, CLEAR, MENU_SETUP2, nullptr},
        {-1, CLEAR, MENU_SETUP1, nullptr},
        {4, ENTER, 63, "run_flow"},  // PATTERN, SWATH, LEFT/RIGHT, LOG, FLOW: the rest are hidden or off
        {-1, CLEAR, MENU_SETUP1, nullptr},
        {-1, EXIT, MENU_NONE, nullptr},
    };
    // A step with a count moves the focus down from the first entry with DEC, then presses its
    // key. ASSERT stops the route at the first wrong screen, because every later step depends on
    // being on the expected page.
    for (const auto& step : route) {
        if (step.downs >= 0)
            press(DEC, step.downs);
        press(step.key);
        ASSERT_EQ(g_Menus.m_nScreen, step.screen) << step.screen;
        if (step.shot)
            Shot(step.shot);
    }
}

}  // namespace
