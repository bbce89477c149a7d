// The four lightbar setup pages in the real main frame, opened through the navigator and
// driven as a pilot would (keys through the map view and the key router with the real
// field-edit popup, or a finger on the page, its lists and the number pad), with the printer
// port on the simulated lightbar: what the lightbar is sent is read off its wire (direct
// commands) and the port's ring (queued ones); what is saved is read back from the profile.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flowsetup/DEdgeWarning.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/portio/PortIO.h"
#include "platform/kernel/portio/SimulatedLightbar.h"
#include "platform/kernel/portio/VirtualPit.h"
#include "tests/app/SetupPageFixture.h"
#include "ui/DMessageBox.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/DLightBar.h"
#include "view/DLightBarIntro.h"
#include "view/DLightBarZ3.h"
#include "view/DLightbarAdv.h"
#include "view/DataFieldKind.h"
#include "view/DVirtualLightbar.h"

namespace {

using namespace keys;
using Frames = std::vector<std::pair<int, int>>;

constexpr int kSelectionScreen = 34;
constexpr int kOstraScreen = 35;
constexpr int kZ3Screen = 36;
constexpr int kAdvancedScreen = 37;
constexpr int kEdgeScreen = 38;

// Each test changes the lightbar's globals, the view's LED tables and the spray warning mode
// freely. SetUp copies them and TearDown puts them back, and the port's ring and the simulated
// wire are emptied at both ends so that no frame crosses from one test to the next.
class LightbarPages : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        // The tuples are taken in the same order as the std::tie calls in TearDown assign them
        // back. A member added here must be added there at the same place, or it is restored into
        // the wrong variable.
        m_app = {theApp.LB_Type, theApp.LB_DIM, theApp.LB_DIM_OVR, theApp.m_dimmerOverride};
        m_flags = {LB_Upper_Bar_Solid, LB_Lower_Bar_Solid, LB_Desense_Factor, LB_Center_LEDS, LB_VBL, Display_Arrows};
        m_values = {LB_Desense_Value, Z3_Intensity, LbLeft, LbRight, LbZ3LeftCenter, LbZ3RightCenter};
        // The LED tables are plain arrays, which cannot be assigned whole, so they are copied one
        // element at a time up to the view's own counts.
        for (int i = 0; i < CVelmoraView::kLedXTrackCount; ++i)
            m_xTrack[i] = view->m_ledXTrack[i];
        for (int i = 0; i < CVelmoraView::kLedHdgAngCount; ++i)
            m_heading[i] = view->m_ledHdgAng[i];
        m_warning = doc->m_spray.GetWarningMode();
        m_swathWidth = g_Swathing.GetSwathWidth();
        // The virtual PIT is driven for the whole test and let go with Drive(0) in TearDown.
        plat::VirtualPit::Instance().Drive(1);
        // The start-up self-test is over, as after the program's first minutes: the ring hands
        // out what the pages queue.
        g_Lightbar.ClearSelfTest();
        // The ring takes commands as while the I/O thread runs; the test takes them out.
        ASSERT_FALSE(g_PPIO.IsRunning());
        // The check just above keeps a running I/O thread from draining the ring alongside the
        // test. With the flag raised, queued commands stay in the ring until Queued takes them
        // out, and TearDown lowers it again.
        g_PPIO.SetRunFlagForTest(true);
        // Empties whatever SetUp's own steps put on the wire or in the ring, so that the first
        // check of a test sees only what the test caused.
        Clear();
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // A test that opened the virtual lightbar leaves its window open. It is closed here only
        // when the main window really is a CMainFrame, since dynamic_cast yields null otherwise.
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->CloseVirtualLightbar();
        std::tie(theApp.LB_Type, theApp.LB_DIM, theApp.LB_DIM_OVR, theApp.m_dimmerOverride) = m_app;
        std::tie(LB_Upper_Bar_Solid, LB_Lower_Bar_Solid, LB_Desense_Factor, LB_Center_LEDS, LB_VBL, Display_Arrows) =
            m_flags;
        std::tie(LB_Desense_Value, Z3_Intensity, LbLeft, LbRight, LbZ3LeftCenter, LbZ3RightCenter) = m_values;
        for (int i = 0; i < CVelmoraView::kLedXTrackCount; ++i)
            view->m_ledXTrack[i] = m_xTrack[i];
        for (int i = 0; i < CVelmoraView::kLedHdgAngCount; ++i)
            view->m_ledHdgAng[i] = m_heading[i];
        // The shown-distance flags are worked out from LbLeft, LbRight, the centre windows and the
        // display fields. They are recomputed after those are restored, or a flag such as
        // m_showDist2A would stay as the last test left it.
        view->ComputeShownFlags();
        doc->m_spray.SetWarningMode(m_warning);
        // Tests set the channel to 0 before opening a page, and the pages themselves set it to 1,
        // so 1 is what is put back.
        doc->m_displayChannel = 1;
        // Drains what closing the page and the restores sent while the ring still takes commands;
        // the run flag is lowered only afterwards.
        Clear();
        g_PPIO.SetRunFlagForTest(false);
        plat::VirtualPit::Instance().Drive(0);
        SetupPageFixture::TearDown();
    }

    // The wire and the port's ring emptied.
    void Clear()
    {
        // Queued's result is thrown away: dequeuing every command is what empties the ring.
        Queued();
        wire.Clear();
    }
    // The wire's frames are turned into (command, value) pairs like the ring's, so that Holds
    // checks both kinds the same way.
    Frames Direct() const
    {
        Frames out;
        for (const auto& f : wire.Frames())
            out.emplace_back(f.command, f.value);
        return out;
    }
    // Each call drains the ring, so a second call right after returns nothing. A test that reads
    // the ring calls Clear before the action and Queued once after it.
    static Frames Queued()
    {
        Frames out;
        int command = 0;
        int value = 0;
        while (g_PPIO.DequeueCommand(command, value))
            out.emplace_back(command, value);
        return out;
    }
    // True when the exact (command, value) pair was sent at any point; order and repeats make no
    // difference.
    static bool Holds(const Frames& frames, std::pair<int, int> frame)
    {
        for (const auto& f : frames)
            if (f == frame)
                return true;
        return false;
    }
    // Matches on the command alone, whatever value went with it.
    static bool HoldsCommand(const Frames& frames, int command)
    {
        for (const auto& f : frames)
            if (f.first == command)
                return true;
        return false;
    }
    static std::string Stored(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", plat::ProfileFile(), 64);
    }

    // The caution box's next showing answered YES (or NO), its caption kept.
    void CautionAnswers(bool yes, std::string* caption = nullptr)
    {
        // The step is queued for the next message box the script meets. The lambda captures the
        // caption pointer by value, so the string it points at must live until the box has been
        // answered; the tests pass a local that is checked after AllStepsTaken.
        script.Then(DMessageBox::kTemplate, [=](CDialog& box) {
            if (caption)
                *caption = theApp.g_MessageBoxCaption;
            plat::testing::Touch(plat::testing::CenterOf(
                box.GetDlgItem(yes ? DMessageBox::kYesButton : DMessageBox::kNoButton)->m_hWnd));
        });
    }
    // The selection page with the model set before it opens.
    DLightBarIntro* OpenSelection(int type, int dim, int input = INPUT_KEYPAD)
    {
        // The model is set before opening because the page reads LB_Type and LB_DIM as it opens to
        // choose which controls to show.
        theApp.LB_Type = type;
        theApp.LB_DIM = dim;
        return Open<DLightBarIntro>(kSelectionScreen, input);
    }

    // Points at the single simulated lightbar on the printer port; Clear empties its record of
    // frames.
    plat::SimulatedLightbar& wire = plat::TheSimulatedLightbar();

private:
    // These fields hold the values SetUp copies and TearDown restores.
    std::tuple<int, int, uint8_t, uint8_t> m_app;
    std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t> m_flags;
    std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t> m_values;
    float m_xTrack[CVelmoraView::kLedXTrackCount] = {};
    float m_heading[CVelmoraView::kLedHdgAngCount] = {};
    int m_warning = 0;
    double m_swathWidth = 0.0;
};

// ---- Selection ----

TEST_F(LightbarPages, ChoosingAModelSetsTheKeysShowsItsControlsResetsTheLightbarAndWritesTheProfile)
{
    const struct {
        int line;
        int type;
        int dim;
        bool dimming;
        bool test;
    } cases[] = {
        {2, 1, 1, true, true},
        {1, 1, 0, false, true},
        {0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // The page opens on the other model, so that each tap is a real change. For the Ostra case
        // (type 0) it opens as a Z3, and for both Z3 cases as an Ostra.
        DLightBarIntro* page = OpenSelection(c.type == 0 ? 1 : 0, 1, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selected(page, DLightBarIntro::kWarningList), CSpray::kWarningNames[doc->m_spray.GetWarningMode()]);
        // Only frames sent by the tap are looked at.
        Clear();
        TapListLine(page, DLightBarIntro::kSelectButton, DLightBarIntro::kModelList, c.line);
        EXPECT_EQ(theApp.LB_Type, c.type) << c.line;
        EXPECT_EQ(theApp.LB_DIM, c.dim) << c.line;
        for (int id : {DLightBarIntro::kUpButton, DLightBarIntro::kDownButton, DLightBarIntro::kDimmingButton,
                       DLightBarIntro::kDimmingValue, DLightBarIntro::kDimmingGroup, DLightBarIntro::kExternalButton})
            EXPECT_EQ(Visible(page, id), c.dimming) << c.line << " " << id;
        EXPECT_EQ(Visible(page, DLightBarIntro::kTestButton), c.test) << c.line;
        // The Z3 goes to display mode 2; the Ostra's outputs are blanked, nothing for the Z3.
        EXPECT_EQ(Holds(Direct(), {'T', 2}), c.type == 1) << c.line;
        // The profile is written as soon as the model is chosen, not only when the page closes.
        EXPECT_EQ(Stored("Application", "LB_Type"), std::to_string(c.type)) << c.line;
        EXPECT_EQ(Stored("Application", "LB_DIM"), std::to_string(c.dim)) << c.line;
        // The page is closed and the menus reset between cases, so the next OpenSelection builds a
        // fresh page.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, ChangingTheModelCountsTheZ3CentreWindowsAmongTheShownDistances)
{
    // Every display field and both Ostra windows are blanked. That leaves the Z3's left centre
    // window as the only place DIST2A can come from, so m_showDist2A then follows the model alone.
    for (int& field : view->Disp_Field)
        field = DFK_BLANK;
    LbLeft = DFK_BLANK;
    LbRight = DFK_BLANK;
    LbZ3LeftCenter = LFK_DIST2A;
    DLightBarIntro* page = OpenSelection(0, 0, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // The starting flags are worked out by hand under the Ostra model that the page opened with.
    view->ComputeShownFlags();
    EXPECT_FALSE(view->m_showDist2A);
    TapListLine(page, DLightBarIntro::kSelectButton, DLightBarIntro::kModelList, 1);
    EXPECT_TRUE(view->m_showDist2A) << "the Z3's left centre window shows DIST2A from the next fix on";
    TapListLine(page, DLightBarIntro::kSelectButton, DLightBarIntro::kModelList, 0);
    EXPECT_FALSE(view->m_showDist2A) << "the Ostra has no centre windows";
}

TEST_F(LightbarPages, DimmingStepsWrapAndTheCautionIsAskedOnceARun)
{
    // The flag is cleared only once, before the loop. Only the first case is asked, and once it is
    // answered YES the flag stays 1, so the later cases go through without the caution.
    theApp.m_dimmerOverride = 0;
    // Worked steps: from 98, up wraps to 1; from 3, down wraps to 100; from 30, up gives 35.
    const struct {
        int from;
        int entry;
        int to;
        bool asked;
    } cases[] = {
        {98, DLightBarIntro::kUpEntry, 1, true},
        {3, DLightBarIntro::kDownEntry, 100, false},
        {30, DLightBarIntro::kUpEntry, 35, false},
    };
    for (const auto& c : cases) {
        Z3_Intensity = c.from;
        DLightBarIntro* page = OpenSelection(1, 1);
        ASSERT_NE(page, nullptr);
        Clear();
        // A value the caution would never set, so a step that never ran shows up as this text
        // rather than as an empty caption.
        std::string caption = "<not asked>";
        if (c.asked)
            CautionAnswers(true, &caption);
        // The entry gets the focus and SAVE presses it, as the keypad does.
        FocusEntry(c.entry);
        Press({SAVE});
        EXPECT_TRUE(script.AllStepsTaken()) << c.from;
        if (c.asked)
            EXPECT_EQ(caption, " CAUTION!!!");
        EXPECT_EQ(theApp.g_MessageBoxCaption, "") << "the caption is emptied afterwards";
        EXPECT_EQ(theApp.m_dimmerOverride, 1);
        EXPECT_EQ(Z3_Intensity, c.to) << c.from;
        EXPECT_EQ(Text(page, DLightBarIntro::kDimmingValue), std::to_string(c.to));
        EXPECT_TRUE(Holds(Direct(), {'U', c.to})) << "the brightness goes to the Z3 at once";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, DecliningTheCautionLeavesTheDimmingAlone)
{
    theApp.m_dimmerOverride = 0;
    Z3_Intensity = 40;
    DLightBarIntro* page = OpenSelection(1, 1, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    Clear();
    // The box answers NO. Intensity, flag and wire must all stay as they were, so the loop below
    // checks that no 'U' frame went out.
    CautionAnswers(false);
    finger.Tap(*page, DLightBarIntro::kUpButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(Z3_Intensity, 40);
    EXPECT_EQ(theApp.m_dimmerOverride, 0);
    for (const auto& f : Direct())
        EXPECT_NE(f.first, 'U') << "no brightness sent";
}

TEST_F(LightbarPages, DimmingTypedInThePopupTakesNoCautionAndThePadsLimits)
{
    theApp.m_dimmerOverride = 0;
    const struct {
        const char* typed;
        bool taken;
        int stored;
    } cases[] = {{"250", false, 50}, {"101", false, 50}, {"0", false, 50}, {"1", true, 1}, {"100", true, 100},
                 {"77", true, 77}};
    for (const auto& c : cases) {
        Z3_Intensity = 50;
        DLightBarIntro* page = OpenSelection(1, 1);
        ASSERT_NE(page, nullptr);
        Clear();
        FocusEntry(DLightBarIntro::kDimmingEntry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr);
        // The second line of the popup's prompt gives the number pad's limits.
        EXPECT_EQ(PopupPrompt(2), "1 - 100 levels") << "the number pad's limits";
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.taken) << c.typed << ": a refused value stays in the emptied popup";
        EXPECT_EQ(Z3_Intensity, c.stored) << c.typed;
        if (c.taken)
            EXPECT_TRUE(Holds(Direct(), {'U', c.stored})) << c.typed << ": the lightbar's brightness is 1 to 100";
        else
            Press({CLEAR});
        EXPECT_EQ(Popup(), nullptr);
        EXPECT_EQ(theApp.m_dimmerOverride, 0) << "the popup asks nothing and sets no flag";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, DimmingOnThePadAfterTheOneButtonCaution)
{
    theApp.m_dimmerOverride = 0;
    Z3_Intensity = 30;
    DLightBarIntro* page = OpenSelection(1, 1, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    Clear();
    // The one-button caution is answered by its picture button. This step is queued before the
    // pad's, in the order the page shows them.
    script.Then(DMessageBox::kTemplate, [](CDialog& box) {
        plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(DMessageBox::kPictureButton)->m_hWnd));
    });
    std::string units;
    double shown = 0.0;
    // The number pad is scripted to type 60 and to report its units text and the value it opened
    // with. The 30 it shows is the intensity before the change.
    PadTypes("60", nullptr, &units, &shown);
    finger.Tap(*page, DLightBarIntro::kDimmingButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(units, "Enter Levels 1 to 100");
    EXPECT_DOUBLE_EQ(shown, 30.0);
    EXPECT_EQ(Z3_Intensity, 60);
    EXPECT_TRUE(Holds(Direct(), {'U', 60}));
}

TEST_F(LightbarPages, DoubleSprayWarningStepsWithTheKeysAndWraps)
{
    doc->m_spray.SetWarningMode(DSW_BOTH);
    DLightBarIntro* page = OpenSelection(0, 0);
    ASSERT_NE(page, nullptr);
    FocusEntry(DLightBarIntro::kWarningEntry);
    Press({SAVE});
    // The order DEC walks from DSW_BOTH. Its last step lands on DSW_BOTH again, which shows the
    // wrap.
    const int expected[] = {DSW_LIGHTBAR, DSW_SCREEN, DSW_OFF, DSW_BOTH};
    for (int mode : expected) {
        Press({DEC});
        EXPECT_EQ(doc->m_spray.GetWarningMode(), mode);
        EXPECT_EQ(Selection(page, DLightBarIntro::kWarningList), mode);
    }
    // The loop ends on DSW_BOTH; ABC from there gives OFF.
    Press({ABC});
    EXPECT_EQ(doc->m_spray.GetWarningMode(), DSW_OFF) << "ABC below the first wraps to OFF";
    // SAVE ends the editing. DEC then moves the focus instead of the mode, so OFF stays.
    Press({SAVE, DEC});
    EXPECT_EQ(doc->m_spray.GetWarningMode(), DSW_OFF) << "the edit ended: DEC moves the focus";
}

TEST_F(LightbarPages, ClosingSavesTheLightbarSettingsAndResetsTheLightbarForItsModel)
{
    for (int type : {0, 1}) {
        DLightBarIntro* page = OpenSelection(type, 0);
        ASSERT_NE(page, nullptr);
        // LbLeft is set after the page has opened, so the profile can only hold it if the page
        // saved it while closing. Each model gets a different value, so a leftover entry from the
        // first pass cannot satisfy the second.
        LbLeft = type == 1 ? DFK_DIST2B : DFK_DIST2A;
        Clear();
        Press({CLEAR});
        EXPECT_EQ(Current<DLightBarIntro>(), nullptr);
        EXPECT_EQ(Stored("Lightbar", "LbLeft"), type == 1 ? "DIST2B" : "DIST2A");
        EXPECT_EQ(Holds(Direct(), {'T', 2}), type == 1) << type;
        // Resetting the lightbar on closing leaves no self-test running.
        EXPECT_FALSE(g_Lightbar.IsSelfTestRunning());
        g_Menus.Reset();
    }
}

// The advanced page writes its [Lightbar] settings as it closes, not only the program at its
// end: a crash later keeps them. The lightbar is reset for its model as the selection page does.
TEST_F(LightbarPages, AdvancedPageClosingSavesTheLightbarSettingsAndResetsTheLightbar)
{
    for (int type : {0, 1}) {
        theApp.LB_Type = type;
        LB_Upper_Bar_Solid = 1;
        // Saving first puts "1" in the profile, as the assert checks. That way a "0" read later
        // can only have come from the page's own closing.
        view->SerializeLightbarSettings(false);
        ASSERT_EQ(Stored("Lightbar", "LB_Upper_Bar_Solid"), "1");
        DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen);
        ASSERT_NE(page, nullptr);
        // The focus starts on the first entry, so SAVE toggles the upper bar without moving the
        // focus first.
        Press({SAVE});  // the first entry: the upper bar solid toggles
        EXPECT_EQ(LB_Upper_Bar_Solid, 0) << type;
        Clear();
        Press({CLEAR});
        EXPECT_EQ(Current<DLightbarAdv>(), nullptr) << type;
        EXPECT_EQ(Stored("Lightbar", "LB_Upper_Bar_Solid"), "0") << type;
        EXPECT_FALSE(Direct().empty()) << type << ": the lightbar reset at once";
        EXPECT_EQ(Holds(Direct(), {'T', 2}), type == 1) << type;
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, SetupOpensTheModelsDisplayPageAndEdgeWarningItsPage)
{
    ASSERT_NE(OpenSelection(0, 0), nullptr);
    // Under the Ostra, SETUP opens the Ostra's display page. The Z3, opened by a finger below,
    // leads to its own page instead.
    Press({SETUP});
    EXPECT_NE(Current<DLightBar>(), nullptr);
    g_Menus.Reset();
    DLightBarIntro* page = OpenSelection(1, 0, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    finger.Tap(*page, SVLDialog::kSetupButton);
    EXPECT_NE(Current<DLightBarZ3>(), nullptr);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();
    // The edge warning entry is used with dimming on (the second argument); its SAVE moves the
    // navigator to the edge warning's screen.
    ASSERT_NE(OpenSelection(1, 1), nullptr);
    FocusEntry(DLightBarIntro::kEdgeEntry);
    Press({SAVE});
    EXPECT_EQ(g_Menus.m_nScreen, kEdgeScreen);
    EXPECT_NE(Current<DEdgeWarning>(), nullptr);
}

TEST_F(LightbarPages, Z3TestAndExternalDimmerReachTheLightbar)
{
    theApp.LB_DIM_OVR = 1;
    DLightBarIntro* page = OpenSelection(1, 1, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    Clear();
    // Tapping the external button switches to automatic dimming. That is sent straight down the
    // wire as ('o', 0), and the override flag is cleared.
    finger.Tap(*page, DLightBarIntro::kExternalButton);
    EXPECT_TRUE(Holds(Direct(), {'o', 0})) << "automatic dimming";
    EXPECT_EQ(theApp.LB_DIM_OVR, 0);
    EXPECT_TRUE(g_Lightbar.IsAutoDim());
}

// ---- Advanced ----

TEST_F(LightbarPages, AdvancedPageFollowsTheModel)
{
    // The Ostra's page has no version button and 15 heading rows; the Z3's has the button and 17
    // rows.
    const struct {
        int type;
        const char* caption;
        bool version;
        int rows;
    } cases[] = {{0, "Ostra Lightbar Advanced Setup", false, 15}, {1, "Z3 Lightbar Advanced Setup", true, 17}};
    for (const auto& c : cases) {
        theApp.LB_Type = c.type;
        DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(page, DLightbarAdv::kTitle), c.caption);
        EXPECT_EQ(Visible(page, DLightbarAdv::kVersionButton), c.version);
        auto* list = static_cast<CListBox*>(page->GetDlgItem(DLightbarAdv::kHeadingList));
        EXPECT_EQ(list->GetCount(), c.rows);
        EXPECT_EQ(list->GetCurSel(), -1);
        // Each row reads as "%2d  %6.1f". An angle of 5, for example, would read " 1     5.0".
        EXPECT_EQ(list->GetText(0), plat::Format("%2d  %6.1f", 1, static_cast<double>(view->m_ledHdgAng[0])));
        // The keys choose a row and wrap past the last.
        FocusEntry(DLightbarAdv::kHeadingEntry);
        Press({SAVE});
        EXPECT_EQ(list->GetCurSel(), 0);
        Press({ABC});
        EXPECT_EQ(list->GetCurSel(), c.rows - 1);
        Press({DEC});
        EXPECT_EQ(list->GetCurSel(), 0) << "DEC on the last row selects the first";
        Press({SET});
        EXPECT_EQ(list->GetCurSel(), -1);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// 0 would blank the cross-track shown while point A is awaited and comes back as 50 after a
// restart: the pages take 1 to 99.
TEST_F(LightbarPages, DesensitizeFactorFromTheKeypadIsOneTo99)
{
    // The desensitize is turned on, so its factor entry is in use.
    LB_Desense_Factor = 1;
    const struct {
        const char* typed;
        bool taken;
        int stored;
    } cases[] = {{"0", false, 42}, {"1", true, 1}, {"98", true, 98}, {"99", true, 99}, {"100", false, 42}};
    for (const auto& c : cases) {
        LB_Desense_Value = 42;
        theApp.LB_Type = 1;
        DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen);
        ASSERT_NE(page, nullptr);
        FocusEntry(DLightbarAdv::kFactorEntry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(PopupPrompt(2), "1 - 99");
        Enter(c.typed);
        EXPECT_EQ(LB_Desense_Value, c.stored) << c.typed;
        EXPECT_EQ(Popup() != nullptr, !c.taken) << c.typed << ": a refused value stays in the emptied popup";
        if (!c.taken)
            EXPECT_EQ(PopupText(), "");
        // kWidth is the swath width the fixture set. If it is unchanged, the typed value was not
        // also handed to the map's field edit.
        EXPECT_DOUBLE_EQ(g_Swathing.GetSwathWidth(), kWidth) << "nothing passed on to the map's field edit";
        if (c.taken)
            EXPECT_EQ(Text(page, DLightbarAdv::kFactorValue), plat::Format("%2d", c.stored));
        else
            Press({CLEAR});
        EXPECT_EQ(Popup(), nullptr);
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, DesensitizeFactorOnThePadIsOneTo99)
{
    LB_Desense_Factor = 1;
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"0", 42}, {"100", 42}, {"98", 98}};
    for (const auto& c : cases) {
        LB_Desense_Value = 42;
        DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        // The pad is scripted for the typed value, whether the pad takes it or refuses it and is
        // left. Only the stored value is checked after.
        PadTypesOrIsLeft(c.typed);
        finger.Tap(*page, DLightbarAdv::kFactorButton);
        EXPECT_TRUE(script.AllStepsTaken());
        EXPECT_EQ(LB_Desense_Value, c.stored) << c.typed;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(LightbarPages, HeadingThresholdFromTheKeypadIsAtMost180)
{
    theApp.LB_Type = 1;
    DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen);
    ASSERT_NE(page, nullptr);
    FocusEntry(DLightbarAdv::kHeadingEntry);
    // SAVE chooses row 1, two DECs move to row 3, and the second SAVE opens the popup for that
    // row.
    Press({SAVE, DEC, DEC, SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(1), "LED 3 Heading Angle");
    // 180.1 is just over the 180 limit and is refused; 180 itself is taken.
    Enter("180.1");
    ASSERT_NE(Popup(), nullptr) << "refused: the popup stays, emptied";
    EXPECT_EQ(PopupText(), "");
    EXPECT_DOUBLE_EQ(g_Swathing.GetSwathWidth(), kWidth) << "nothing passed on to the map's field edit";
    Enter("180");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FLOAT_EQ(view->m_ledHdgAng[2], 180.0f);
    auto* list = static_cast<CListBox*>(page->GetDlgItem(DLightbarAdv::kHeadingList));
    // 180 in "%2d  %6.1f" reads " 3" + "  " + " 180.0".
    EXPECT_EQ(list->GetText(2), " 3   180.0");
    EXPECT_EQ(list->GetCurSel(), 2) << "the row stays chosen";
}

TEST_F(LightbarPages, TogglesReachTheLightbarAndTheScreen)
{
    theApp.LB_Type = 1;
    LB_Upper_Bar_Solid = 1;
    LB_Center_LEDS = 0;
    LB_VBL = 0;
    DLightbarAdv* page = Open<DLightbarAdv>(kAdvancedScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Emptied before each toggle, so the frames checked are that toggle's alone.
    Clear();
    finger.Tap(*page, DLightbarAdv::kUpperButton);
    EXPECT_EQ(LB_Upper_Bar_Solid, 0);
    // The upper bar's change goes through the ring rather than straight down the wire, so it is
    // read with Queued.
    EXPECT_TRUE(Holds(Queued(), {64, 0})) << "upper bar segmented, queued";
    EXPECT_EQ(Text(page, DLightbarAdv::kUpperState), "NO");
    Clear();
    finger.Tap(*page, DLightbarAdv::kCentreButton);
    EXPECT_EQ(LB_Center_LEDS, 1);
    EXPECT_TRUE(Holds(Direct(), {'n', 7}));
    EXPECT_EQ(Text(page, DLightbarAdv::kCentreState), "YES");
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    // The first tap turns on the virtual lightbar and opens its window; the second tap closes it.
    finger.Tap(*page, DLightbarAdv::kVirtualButton);
    EXPECT_EQ(LB_VBL, 1);
    EXPECT_NE(frame->GetVirtualLightbar(), nullptr);
    EXPECT_EQ(Text(page, DLightbarAdv::kVirtualState), "ENABLED");
    finger.Tap(*page, DLightbarAdv::kVirtualButton);
    EXPECT_EQ(frame->GetVirtualLightbar(), nullptr);
    // The desense is turned off first so that the tap turns it on. Its factor value then becomes
    // usable.
    LB_Desense_Factor = 0;
    finger.Tap(*page, DLightbarAdv::kDesenseButton);
    EXPECT_EQ(LB_Desense_Factor, 1);
    EXPECT_TRUE(Enabled(page, DLightbarAdv::kFactorValue));
    EXPECT_EQ(Text(page, DLightbarAdv::kDesenseState), "ENABLED");
}

// ---- Display pages ----

TEST_F(LightbarPages, ThresholdRowsAndTouchEntriesInTheCrossTrackUnit)
{
    // Worked numbers: under US units, 5 typed is 5 ft × 0.3048 = 1.524 m stored. Under metric, 5
    // is stored as 5.0. Row 1's defaults read 3.0 ft and 1.0 m.
    const struct {
        int unit;
        const char* row1;
        const char* units;
        double stored;
    } cases[] = {{UNITS_US, " 1     3.0", "Feet", 1.524}, {UNITS_METRIC, " 1     1.0", "Meters", 5.0}};
    for (const auto& c : cases) {
        g_Units.XTrack = c.unit;
        // The defaults are reset after the unit is set, so that row 1 shows that unit's default.
        view->ResetLedXTrackDefaults();
        theApp.LB_Type = 0;
        DLightBar* page = Open<DLightBar>(kOstraScreen, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        auto* list = static_cast<CListBox*>(page->GetDlgItem(DLightBar::kThresholdList));
        EXPECT_EQ(list->GetCount(), DLightBar::kRows);
        EXPECT_EQ(list->GetText(0), c.row1);
        EXPECT_EQ(Text(page, DLightBar::kUnits), c.units);
        std::string units;
        PadTypes("5", nullptr, &units);
        finger.TapLine(*page, DLightBar::kThresholdList, 4);
        EXPECT_EQ(units, c.unit == UNITS_METRIC ? "m" : "ft");
        EXPECT_NEAR(view->m_ledXTrack[4], c.stored, 1e-6) << c.units;
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

// The label names the unit the rows are in, whatever the distance unit.
TEST_F(LightbarPages, UnitsTextFollowsTheCrossTrackUnit)
{
    g_Units.XTrack = UNITS_US;
    // The distance unit differs on purpose, so the label can only have followed the cross-track
    // unit.
    g_Units.Distance = UNITS_NAUTICAL;
    DLightBar* page = Open<DLightBar>(kOstraScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLightBar::kUnits), "Feet");
}

TEST_F(LightbarPages, OstraKeysStepKindsAndRowsAndRefuseLargeThresholds)
{
    theApp.LB_Type = 0;
    LbLeft = 0;
    DLightBar* page = Open<DLightBar>(kOstraScreen);
    ASSERT_NE(page, nullptr);
    // ABC on kind 0 wraps to BLANK. DEC then comes back to 0, and SAVE ends the choosing.
    Press({SAVE, ABC});
    EXPECT_EQ(LbLeft, DFK_BLANK) << "ABC on kind 0 gives BLANK";
    EXPECT_EQ(Selection(page, DLightBar::kLeftList), DFK_BLANK);
    Press({DEC, SAVE});
    EXPECT_EQ(LbLeft, 0);
    FocusEntry(DLightBar::kThresholdEntry - 1);  // the hidden controller button is skipped
    EXPECT_EQ(page->GetFocusIndex(), DLightBar::kThresholdEntry);
    auto* list = static_cast<CListBox*>(page->GetDlgItem(DLightBar::kThresholdList));
    // SAVE chooses the first row and ABC wraps to the last, index 14.
    Press({SAVE, ABC});
    EXPECT_EQ(list->GetCurSel(), 14);
    Press({DEC});
    EXPECT_EQ(list->GetCurSel(), 0) << "DEC on row 15 selects row 1";
    const float before = view->m_ledXTrack[0];
    Press({SAVE});
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupPrompt(2), "0 - 9999.9 Feet") << "the number pad's limits";
    // 10000 is just past the 9999.9 limit and is refused.
    Enter("10000");
    ASSERT_NE(Popup(), nullptr) << "refused as the pad refuses it: the popup stays, emptied";
    EXPECT_EQ(PopupText(), "");
    EXPECT_FLOAT_EQ(view->m_ledXTrack[0], before);
    Enter("10");
    // 10 is typed in feet and stored in metres: 10 × 0.3048 = 3.048. The row shows it back in
    // feet.
    EXPECT_NEAR(view->m_ledXTrack[0], 3.048, 1e-5);
    EXPECT_EQ(list->GetText(0), " 1    10.0");
}

TEST_F(LightbarPages, ChosenDistanceKindIsComputedAndTheSingleControllerChannelShown)
{
    theApp.LB_Type = 0;
    for (int& field : view->Disp_Field)
        field = DFK_BLANK;
    LbLeft = DFK_BLANK;
    LbRight = DFK_BLANK;
    // Set to 0 so that the page's opening has to set channel 1 for the check below to pass.
    doc->m_displayChannel = 0;
    DLightBar* page = Open<DLightBar>(kOstraScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(doc->m_displayChannel, 1) << "no dual controller: channel 1";
    EXPECT_FALSE(Enabled(page, DLightBar::kControllerButton));
    view->ComputeShownFlags();
    EXPECT_FALSE(view->m_showDist2A);
    // The line tapped is the kind's own value, since list lines are in kind order.
    TapListLine(page, DLightBar::kRightButton, DLightBar::kRightList, DFK_DIST2A);
    EXPECT_EQ(LbRight, DFK_DIST2A);
    EXPECT_TRUE(view->m_showDist2A);
    TapListLine(page, DLightBar::kRightButton, DLightBar::kRightList, DFK_XTRACK);
    EXPECT_FALSE(view->m_showDist2A);
}

TEST_F(LightbarPages, Z3PageSetsTheArrowsAndClosingSavesAndResetsTheDisplayMode)
{
    theApp.LB_Type = 1;
    // The arrows are cleared in both places, so that the page's opening has to set them to 1.
    Display_Arrows = 0;
    g_Lightbar.SetArrowsFlag(0);
    doc->m_displayChannel = 0;
    DLightBarZ3* page = Open<DLightBarZ3>(kZ3Screen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Display_Arrows, 1);
    EXPECT_EQ(g_Lightbar.GetArrowsFlag(), 1);
    EXPECT_EQ(doc->m_displayChannel, 1);
    for (int id : {DLightBarZ3::kLeftCentreList, DLightBarZ3::kRightCentreList, DLightBarZ3::kLeftCentreButton,
                   DLightBarZ3::kRightCentreButton, DLightBarZ3::kArrowsButton})
        EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_EQ(Text(page, DLightBarZ3::kArrowsState), "YES");
    auto* list = static_cast<CListBox*>(page->GetDlgItem(DLightBarZ3::kThresholdList));
    EXPECT_EQ(list->GetCount(), DLightBarZ3::kRows);
    // Left, then the focus skips both centre windows to the right one.
    LbRight = 0;
    Press({DEC});
    EXPECT_EQ(page->GetFocusIndex(), DLightBarZ3::kRightEntry);
    Press({SAVE, ABC, SAVE});
    EXPECT_EQ(LbRight, DFK_BLANK);
    Clear();
    // CLEAR closes the page. Closing saves the lightbar's keys and sends the Z3 back to display
    // mode 2.
    Press({CLEAR});
    EXPECT_EQ(Stored("Lightbar", "LbRight"), "BLANK");
    EXPECT_EQ(Stored("Lightbar", "Display_Arrows"), "1");
    EXPECT_TRUE(Holds(Direct(), {'T', 2}));
}

// A profile of the older layout keeps the lightbar's keys in [SwathView]. The Z3 page's
// closing saves only the lightbar: the profile must read back what the pilot set, in this run
// and at the next start, not the older keys.
TEST_F(LightbarPages, LightbarSavedIntoAnOlderProfileReadsBackWhatThePilotSet)
{
    const std::string profile = plat::ProfileFile();
    // An older-layout profile: version 3, with the lightbar keys, one threshold and the zoom all
    // kept under [SwathView].
    WritePrivateProfileString("SwathView", "ViewIniVersion", "3", profile);
    WritePrivateProfileString("SwathView", "LbRight", "DIST2A", profile);
    WritePrivateProfileString("SwathView", "LED_XTrack_1", "2.5", profile);
    WritePrivateProfileString("SwathView", "ZoomFactor", "1.5", profile);
    // Loading reads the older keys in, as the asserts after it check.
    view->SerializeViewSettings(true);
    ASSERT_EQ(LbRight, DFK_DIST2A);
    ASSERT_FLOAT_EQ(view->m_ledXTrack[0], 2.5f);
    theApp.LB_Type = 1;
    ASSERT_NE(Open<DLightBarZ3>(kZ3Screen), nullptr);
    // The centre windows are skipped, and the LbRight check after shows the edits land on the
    // right window. DEC there steps DIST2A on to DIST2B.
    FocusEntry(DLightBarZ3::kRightEntry - 2);
    Press({SAVE, DEC, SAVE, CLEAR});
    ASSERT_EQ(LbRight, DFK_DIST2B);
    // The page's save rewrites the profile in the newer layout, so the version becomes 4.
    EXPECT_EQ(Stored("SwathView", "ViewIniVersion"), "4");
    // The values in memory are spoiled and then loaded again. What comes back must be what the
    // page saved and the threshold and zoom already held, not the older [SwathView] keys.
    LbRight = DFK_XTRACK;
    view->m_ledXTrack[0] = 9.0f;
    view->SerializeViewSettings(true);
    EXPECT_EQ(LbRight, DFK_DIST2B);
    EXPECT_FLOAT_EQ(view->m_ledXTrack[0], 2.5f);
    EXPECT_DOUBLE_EQ(view->GetSavedBlock().zoomFactor, 1.5) << "the zoom kept as a fraction";
}

// ---- Pictures ----

TEST_F(LightbarPages, PicturesByDayAndNight)
{
    // The selection, advanced and Z3 pages are pictured with the Z3 and dimming on. The Ostra's
    // display page and the advanced page as the Ostra shows it follow under model 0.
    theApp.LB_Type = 1;
    theApp.LB_DIM = 1;
    SavePictures<DLightBarIntro>(kSelectionScreen, "lightbar_selection_page", DLightBarIntro::kUpButton);
    SavePictures<DLightbarAdv>(kAdvancedScreen, "lightbar_advanced_page", DLightbarAdv::kUpperButton);
    SavePictures<DLightBarZ3>(kZ3Screen, "lightbar_z3_page", DLightBarZ3::kLeftButton);
    theApp.LB_Type = 0;
    SavePictures<DLightBar>(kOstraScreen, "lightbar_ostra_page", DLightBar::kLeftButton);
    SavePictures<DLightbarAdv>(kAdvancedScreen, "lightbar_advanced_ostra_page", DLightbarAdv::kUpperButton);
}

}  // namespace
