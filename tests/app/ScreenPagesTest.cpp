// The Screen Setup, Screen Advanced Setup and Screen Displays pages in the real main frame,
// opened through the navigator and driven as a pilot would: the keypad through the map view and
// the key router (with the real field-edit popup), or a finger on the lists and the number pad.
#include <string>

#include "app/CVelmoraDoc.h"
#include "app/DScreenAdv.h"
#include "app/DScreenDisplays.h"
#include "app/DScreenSetup.h"
#include "tests/app/SetupPageFixture.h"
#include "view/DataFieldKind.h"

namespace {

using namespace keys;

// Screen numbers handed to the navigator by Open and compared with Screen(); Setup reaches
// Advanced Setup and Displays through its own keys.
constexpr int kScreenSetup = 5;
constexpr int kScreenAdv = 6;
constexpr int kScreenDisplays = 7;

// SetUp keeps the saved and working display blocks, the five data fields, ShowLL and the visual
// overlap; TearDown puts each of them back, since the tests change all of them through the pages.
class ScreenPages : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_saved = view->GetSavedBlock();
        m_working = view->GetWorkingBlock();
        for (int i = 0; i < 5; ++i)
            m_fields[i] = view->Disp_Field[i];
        m_showLL = ShowLL;
        m_overlap = doc->VisualOverlap;
    }
    void TearDown() override
    {
        // The page is closed and the navigator reset first, then the kept settings are written
        // back.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock& w) {
            s = m_saved;
            w = m_working;
        });
        for (int i = 0; i < 5; ++i)
            view->Disp_Field[i] = m_fields[i];
        // The shown flags are worked out again from the restored fields, as m_showDist2A is in the
        // data field test, where it follows which kinds the fields hold.
        view->ComputeShownFlags();
        ShowLL = m_showLL;
        doc->VisualOverlap = m_overlap;
        // The display mode goes back to day rather than to its kept value; the base TearDown also
        // puts the buttons back on the day scheme.
        doc->DisplayMode = 0;
        SetupPageFixture::TearDown();
    }
    // Reads the scheme in force: SetNightMode's return is taken as the scheme before the call,
    // which is then set again, so the call changes nothing.
    static int NightScheme()
    {
        const int night = SVLButton::SetNightMode(0);
        SVLButton::SetNightMode(night);
        return night;
    }
    // Both blocks get the orientation, so the page opens with the saved and the in-force value
    // agreeing.
    void SetUpMode(int mode)
    {
        view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock& w) {
            s.upMode = mode;
            w.upMode = mode;
        });
    }

    CVelmoraView::DisplayBlock m_saved;
    CVelmoraView::DisplayBlock m_working;
    int32_t m_fields[5] = {};
    uint8_t m_showLL = 0;
    int m_overlap = 0;
};

TEST_F(ScreenPages, NightByTouchTurnsEveryButtonAndThePageAtOnce)
{
    DScreenSetup* page = Open<DScreenSetup>(kScreenSetup, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Selected(page, DScreenSetup::kModeList), "Day");
    TapListLine(page, DScreenSetup::kModeButton, DScreenSetup::kModeList, 1);
    EXPECT_EQ(doc->DisplayMode, 1);
    EXPECT_EQ(NightScheme(), 1) << "every SVLButton takes the night scheme";
    EXPECT_EQ(Selected(page, DScreenSetup::kModeList), "Night");
    // Repainted at once: the Mode button shows the night scheme's red face without another pump.
    SavedWindow shot(page->m_hWnd, "screen_setup_switched_to_night");
    ASSERT_TRUE(shot.ok());
    CRect button;
    page->GetDlgItem(DScreenSetup::kModeButton)->GetWindowRect(&button);
    page->ScreenToClient(&button);
    // More than half of the button's pixels must be pure red, e.g. over 2000 of a 100 by 40
    // button.
    EXPECT_GT(shot.Count(button, RGB(255, 0, 0)), button.Width() * button.Height() / 2);
    TapListLine(page, DScreenSetup::kModeButton, DScreenSetup::kModeList, 0);
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(NightScheme(), 0);
}

TEST_F(ScreenPages, KeypadStepsOrientationMotionAndMode)
{
    // DEC steps the orientation forward through 0, 1, 2 and back to 0; ABC steps it backward, 0 to
    // 2 to 1 to 0.
    const struct {
        int key;
        int from;
        int to;
    } orientations[] = {{DEC, 0, 1}, {DEC, 1, 2}, {DEC, 2, 0}, {ABC, 0, 2}, {ABC, 2, 1}, {ABC, 1, 0}};
    for (const auto& c : orientations) {
        SetUpMode(c.from);
        DScreenSetup* page = Open<DScreenSetup>(kScreenSetup);
        ASSERT_NE(page, nullptr);
        FocusEntry(DScreenSetup::kOrientationEntry);
        // SAVE opens the edit of the focused entry, and the key then steps its value.
        Press({SAVE, c.key});
        EXPECT_EQ(view->GetSavedBlock().upMode, c.to) << c.from;
        EXPECT_EQ(view->GetWorkingBlock().upMode, c.to) << "the orientation in force too";
        EXPECT_EQ(Selection(page, DScreenSetup::kOrientationList), c.to);
        // SAVE closes the edit, so the DEC after it moves the focus and leaves the value as it
        // was.
        Press({SAVE, DEC});
        EXPECT_EQ(view->GetSavedBlock().upMode, c.to) << "the edit ended: DEC moves the focus";
    }
    DScreenSetup* page = Open<DScreenSetup>(kScreenSetup);
    ASSERT_NE(page, nullptr);
    const int motion = view->GetSavedBlock().screenMotion;
    FocusEntry(DScreenSetup::kMotionEntry);
    Press({SAVE, ABC});
    EXPECT_EQ(view->GetSavedBlock().screenMotion, motion == 0 ? 1 : 0) << "either key toggles";
    // Still in the edit opened at 272, DEC toggles the motion back.
    Press({DEC});
    EXPECT_EQ(view->GetWorkingBlock().screenMotion, motion);
    Press({SAVE});
    // Opened again, the page has its focus on the first entry, the mode, which the presses below
    // step without FocusEntry; the ABC at 281 steps back within the edit that the SAVE after it
    // closes.
    page = Open<DScreenSetup>(kScreenSetup);
    Press({SAVE, DEC});
    EXPECT_EQ(doc->DisplayMode, 1);
    EXPECT_EQ(NightScheme(), 1);
    Press({ABC, SAVE});
    EXPECT_EQ(doc->DisplayMode, 0);
    EXPECT_EQ(NightScheme(), 0);
}

TEST_F(ScreenPages, SetupAndDisplaysLeadToTheirScreens)
{
    Open<DScreenSetup>(kScreenSetup);
    // SETUP leads to Advanced Setup and CLEAR back; the Displays entry with ENTER leads to
    // Displays.
    Press({SETUP});
    EXPECT_EQ(Screen(), kScreenAdv);
    EXPECT_NE(Current<DScreenAdv>(), nullptr);
    Press({CLEAR});
    EXPECT_EQ(Screen(), kScreenSetup);
    FocusEntry(DScreenSetup::kDisplaysEntry);
    Press({ENTER});
    EXPECT_EQ(Screen(), kScreenDisplays);
    EXPECT_NE(Current<DScreenDisplays>(), nullptr);
}

TEST_F(ScreenPages, ZoomPanAndOverlapByTouchTakeThePadsRanges)
{
    // Typed percentages become factors: 150 gives zoom 1.5 and 25 gives pan 0.25, while the
    // overlap keeps its typed 40. After ResetViewDefaults the values left alone are zoom 1.0 and
    // pan 0.5.
    const struct {
        int button;
        const char* typed;
        double zoom;
        double pan;
        int overlap;
    } cases[] = {
        {DScreenAdv::kZoomButton, "150", 1.5, 0.5, 0},
        {DScreenAdv::kPanButton, "25", 1.0, 0.25, 0},
        {DScreenAdv::kOverlapButton, "40", 1.0, 0.5, 40},
    };
    for (const auto& c : cases) {
        view->ResetViewDefaults();
        doc->VisualOverlap = 0;
        DScreenAdv* page = Open<DScreenAdv>(kScreenAdv, INPUT_TOUCH);
        ASSERT_NE(page, nullptr);
        // The pad's script is queued before the tap, as the tap opens the pad and it runs there.
        PadTypes(c.typed);
        finger.Tap(*page, c.button);
        EXPECT_DOUBLE_EQ(view->GetSavedBlock().zoomFactor, c.zoom) << c.typed;
        EXPECT_DOUBLE_EQ(view->GetSavedBlock().panFactor, c.pan) << c.typed;
        EXPECT_EQ(doc->VisualOverlap, c.overlap) << c.typed;
    }
    // The last case's page is still open, showing the overlap just typed.
    EXPECT_EQ(Text(Current<DScreenAdv>(), DScreenAdv::kOverlapValue), "40");
}

// Zoom, pan and overlap keep one range whichever way they are typed: the keypad's popup refuses
// what the touch pad refuses, and its hint shows the pad's limits.
TEST_F(ScreenPages, ZoomPanAndOverlapTakeOneRangeByTouchAndByKeypad)
{
    // Each range is tried at its edges: for zoom, 10 and 500 are taken while 9 and 501 are
    // refused.
    const struct {
        int entry;
        int button;
        const char* hint;
        const char* typed;
        bool accepted;
    } cases[] = {
        {DScreenAdv::kZoomEntry, DScreenAdv::kZoomButton, "10 - 500 %", "9", false},
        {DScreenAdv::kZoomEntry, DScreenAdv::kZoomButton, "10 - 500 %", "10", true},
        {DScreenAdv::kZoomEntry, DScreenAdv::kZoomButton, "10 - 500 %", "500", true},
        {DScreenAdv::kZoomEntry, DScreenAdv::kZoomButton, "10 - 500 %", "501", false},
        {DScreenAdv::kZoomEntry, DScreenAdv::kZoomButton, "10 - 500 %", "9999", false},
        {DScreenAdv::kPanEntry, DScreenAdv::kPanButton, "10 - 100 %", "9", false},
        {DScreenAdv::kPanEntry, DScreenAdv::kPanButton, "10 - 100 %", "10", true},
        {DScreenAdv::kPanEntry, DScreenAdv::kPanButton, "10 - 100 %", "100", true},
        {DScreenAdv::kPanEntry, DScreenAdv::kPanButton, "10 - 100 %", "101", false},
        {DScreenAdv::kPanEntry, DScreenAdv::kPanButton, "10 - 100 %", "5000", false},
        {DScreenAdv::kOverlapEntry, DScreenAdv::kOverlapButton, "0 - 100 %", "100", true},
        {DScreenAdv::kOverlapEntry, DScreenAdv::kOverlapButton, "0 - 100 %", "101", false},
    };
    // The value in the units typed: the factors times 100, so zoom 1.5 reads as 150, and the
    // overlap as it is.
    auto value = [&](int entry) {
        const CVelmoraView::DisplayBlock saved = view->GetSavedBlock();
        return entry == DScreenAdv::kZoomEntry  ? saved.zoomFactor * 100.0
               : entry == DScreenAdv::kPanEntry ? saved.panFactor * 100.0
                                                : static_cast<double>(doc->VisualOverlap.load());
    };
    for (const auto& c : cases)
        for (int input : {INPUT_TOUCH, INPUT_KEYPAD}) {
            SCOPED_TRACE(std::string(c.typed) + (input == INPUT_TOUCH ? " by touch" : " by keypad"));
            view->ResetViewDefaults();
            doc->VisualOverlap = 0;
            const double before = value(c.entry);
            DScreenAdv* page = Open<DScreenAdv>(kScreenAdv, input);
            ASSERT_NE(page, nullptr);
            if (input == INPUT_TOUCH) {
                PadTypesOrIsLeft(c.typed);
                finger.Tap(*page, c.button);
                // A refused value brings exactly one box, which PadTypesOrIsLeft answers and
                // records; the list is emptied for the next run.
                EXPECT_EQ(questions.size(), c.accepted ? 0u : 1u) << "the pad names a refused value";
                questions.clear();
            } else {
                // By keypad, SAVE on the focused entry opens the field-edit popup, whose second
                // prompt line holds the range; Enter types the value and sends EXIT.
                FocusEntry(c.entry);
                Press({SAVE});
                ASSERT_NE(Popup(), nullptr);
                EXPECT_EQ(PopupPrompt(2), c.hint);
                Enter(c.typed);
                EXPECT_EQ(Popup() == nullptr, c.accepted);
                // A refused value leaves the popup open with its text emptied; CLEAR then closes
                // it so the value stays as before.
                if (!c.accepted) {
                    EXPECT_EQ(PopupText(), "") << "a refused value is cleared, the popup stays";
                    Press({CLEAR});
                }
            }
            // Accepted values compare with the typed number, e.g. "500" with zoom 5.0 times 100;
            // refused ones with the value before.
            EXPECT_DOUBLE_EQ(value(c.entry), c.accepted ? std::stod(c.typed) : before);
            // Each run opens the page anew, so it is closed here.
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
}

// The preset ratio, which the keypad reaches too, keeps the pad's 1000 - 3000000.
TEST_F(ScreenPages, KeypadPresetRatioIsCheckedInThePopup)
{
    const struct {
        const char* typed;
        bool accepted;
        double preset;
    } cases[] = {
        {"999", false, 2000.0},
        {"50000", true, 50000.0},
        {"3000001", false, 2000.0},
    };
    for (const auto& c : cases) {
        view->ResetViewDefaults();
        DScreenAdv* page = Open<DScreenAdv>(kScreenAdv);
        ASSERT_NE(page, nullptr);
        FocusEntry(DScreenAdv::kPresetEntry);
        Press({SAVE});
        ASSERT_NE(Popup(), nullptr) << c.typed;
        EXPECT_EQ(PopupPrompt(2), "1000 - 3000000");
        Enter(c.typed);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.typed;
        EXPECT_DOUBLE_EQ(view->GetSavedBlock().scaleRatio, c.preset) << c.typed;
        // Only a refused value leaves the popup open, and CLEAR closes it before the next case.
        if (Popup())
            Press({CLEAR});
    }
}

TEST_F(ScreenPages, FactoryDefaultsAskNothingAndClearTheOverlap)
{
    doc->VisualOverlap = 30;
    // Only the saved block is changed, with values away from the defaults so that their return
    // shows.
    view->ChangeDisplayBlocks([](CVelmoraView::DisplayBlock& s, CVelmoraView::DisplayBlock&) {
        s.zoomFactor = 3.0;
        s.upMode = 2;
    });
    DScreenAdv* page = Open<DScreenAdv>(kScreenAdv);
    ASSERT_NE(page, nullptr);
    FocusEntry(DScreenAdv::kDefaultsEntry);
    Press({ENTER});
    // The defaults entry asks no confirm question and puts the zoom at 1.0, the orientation at 1
    // and the overlap at 0.
    EXPECT_EQ(g_Menus.m_pConfirm, nullptr) << "no question";
    EXPECT_EQ(doc->VisualOverlap, 0);
    EXPECT_DOUBLE_EQ(view->GetSavedBlock().zoomFactor, 1.0);
    EXPECT_EQ(view->GetSavedBlock().upMode, 1);
    // The zoom shows as a percentage with a leading space.
    EXPECT_EQ(Text(page, DScreenAdv::kZoomValue), " 100");
    EXPECT_EQ(Text(page, DScreenAdv::kOverlapValue), "0");
}

TEST_F(ScreenPages, LatLonToggleShowsYesOrNo)
{
    ShowLL = 0;
    DScreenAdv* page = Open<DScreenAdv>(kScreenAdv, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DScreenAdv::kLatLonValue), "NO");
    finger.Tap(*page, DScreenAdv::kLatLonButton);
    EXPECT_EQ(ShowLL, 1);
    EXPECT_EQ(Text(page, DScreenAdv::kLatLonValue), "YES");
}

TEST_F(ScreenPages, ScaleModeToggleSwitchesAutoAndPreset)
{
    DScreenAdv* page = Open<DScreenAdv>(kScreenAdv);
    ASSERT_NE(page, nullptr);
    // ToggleScaleMode is called on the page directly; scale mode 1 reads Preset and 0 reads Auto,
    // and two calls bring it back.
    const int before = view->GetWorkingBlock().scaleMode;
    page->ToggleScaleMode();
    EXPECT_EQ(view->GetWorkingBlock().scaleMode, before == 0 ? 1 : 0);
    EXPECT_EQ(page->m_scaleModeText, before == 0 ? "Preset" : "Auto");
    page->ToggleScaleMode();
    EXPECT_EQ(view->GetWorkingBlock().scaleMode, before);
}

TEST_F(ScreenPages, DataFieldKindsWrapAndDistancesFollowTheFields)
{
    const struct {
        // DEC from blank wraps to cross-track, ABC from cross-track wraps to blank, and DEC from
        // speed moves on to pattern direction.
        int kind;
        int key;
        int after;
    } cases[] = {{DFK_BLANK, DEC, DFK_XTRACK}, {DFK_XTRACK, ABC, DFK_BLANK}, {DFK_SPEED, DEC, DFK_PATDIR}};
    for (const auto& c : cases) {
        view->Disp_Field[2] = c.kind;
        DScreenDisplays* page = Open<DScreenDisplays>(kScreenDisplays);
        ASSERT_NE(page, nullptr);
        // The third entry edits the third data field, index 2.
        FocusEntry(3);
        Press({SAVE, c.key});
        EXPECT_EQ(view->Disp_Field[2], c.after) << c.kind;
        EXPECT_EQ(Selection(page, DScreenDisplays::kLists[2]), c.after);
        Press({SAVE});
    }
    // DIST2A shown in a field by touch, then in none: the view computes it only while shown.
    const int lbLeft = LbLeft, lbRight = LbRight;
    LbLeft = DFK_BLANK;
    LbRight = DFK_BLANK;
    for (int i = 0; i < 5; ++i)
        view->Disp_Field[i] = DFK_BLANK;
    DScreenDisplays* page = Open<DScreenDisplays>(kScreenDisplays, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(view->m_showDist2A);
    // The list line is the kind's value, so DIST2A is tapped by its kind number.
    TapListLine(page, DScreenDisplays::kButtons[1], DScreenDisplays::kLists[1], DFK_DIST2A);
    EXPECT_EQ(view->Disp_Field[1], DFK_DIST2A);
    EXPECT_TRUE(view->m_showDist2A);
    TapListLine(page, DScreenDisplays::kButtons[1], DScreenDisplays::kLists[1], DFK_SPEED);
    EXPECT_FALSE(view->m_showDist2A);
    LbLeft = lbLeft;
    LbRight = lbRight;
}

TEST_F(ScreenPages, PicturesByDayAndNight)
{
    // Each page is saved by day and by night, with its given button red only by night.
    SavePictures<DScreenSetup>(kScreenSetup, "screen_setup_page", DScreenSetup::kModeButton);
    SavePictures<DScreenAdv>(kScreenAdv, "screen_adv_page", DScreenAdv::kZoomButton);
    SavePictures<DScreenDisplays>(kScreenDisplays, "screen_displays_page", DScreenDisplays::kButtons[0]);
}

}  // namespace
