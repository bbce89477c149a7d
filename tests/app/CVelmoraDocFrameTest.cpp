// The document with the real main frame and map view around it: what the document's changes
// show on the screen.
#include <gtest/gtest.h>

#include "tests/app/MainFrameFixture.h"
#include "tests/support/SavedWindow.h"
#include "view/ViewSettings.h"

namespace {

using DocumentInFrame = MainFrameFixture;

// Flying to a target or a pattern's start, the map fits itself and the skip button stands where
// the swath steps were; the other modes give the steps back and leave the scale as it was.
TEST_F(DocumentInFrame, NavigationModesSwapTheStepButtonsForTheSkipButtonAndFitTheMap)
{
    ASSERT_TRUE(OpenFrame());
    CVelmoraView* view = g_pView;
    CButton* skip = view->GetButton(CVelmoraView::kNavModeButton);
    CButton* step = view->GetButton(CVelmoraView::kLeftStepButton);
    ASSERT_NE(skip, nullptr);
    ASSERT_NE(step, nullptr);
    const struct {
        int mode;
        bool toTarget;
    } cases[] = {
        {NAV_SINGLE_TARGET, true}, {NAV_NONE, false},           {NAV_PATTERN_TARGET, true},
        {NAV_ROUTE, false},        {NAV_PATTERN_START, true},   {NAV_ENTRY_TARGET, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view->SetScaleMode(1);  // the pilot's preset scale
        doc->SetNavMode(c.mode);
        EXPECT_EQ(doc->GetNavMode(), c.mode);
        EXPECT_EQ(skip->IsWindowVisible(), c.toTarget);
        EXPECT_EQ(step->IsWindowEnabled(), !c.toTarget);
        EXPECT_EQ(view->AreSwathButtonsEnabled(), !c.toTarget);
        EXPECT_EQ(view->m_working.scaleMode, c.toTarget ? 0 : 1);
        EXPECT_EQ(AutoZoom != 0, c.toTarget);
        if (c.mode == NAV_SINGLE_TARGET || c.mode == NAV_NONE) {
            plat::testing::Pump();
            SavedWindow picture(frame->m_hWnd, c.toTarget ? "nav_to_target" : "nav_none");
            EXPECT_TRUE(picture.ok());
        }
    }

    // The keypad has no skip button to show.
    theApp.InputMode = INPUT_KEYPAD;
    doc->SetNavMode(NAV_SINGLE_TARGET);
    EXPECT_FALSE(skip->IsWindowVisible());
    theApp.InputMode = INPUT_TOUCH;
    doc->SetNavMode(NAV_NONE);
}

// A new flight's caption names the crew and the job as the settings hold them, also when no job
// is opened (the pilot has not chosen to run yet).
TEST_F(DocumentInFrame, ANewDocumentPutsItsCrewAndJobInTheCaption)
{
    ASSERT_TRUE(MakeFrame());
    const struct {
        const char* settings;
        const char* captionStart;
    } cases[] = {
        {"Pilot Name=Ann\r\nAircraft Name=ZK-ABC\r\nJob Name=North\r\n", "Ann : ZK-ABC : North : "},
        {"Job Name=South 40\r\n", ": : South 40 : "},
    };
    const int answer = theApp.g_MessageBoxAnswer;
    theApp.g_MessageBoxAnswer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDrive::Write(drive.OnC("Ornwell.ini"), std::string("[SwathDoc]\r\n") + c.settings);
        ASSERT_TRUE(doc->OnNewDocument());
        EXPECT_EQ(frame->GetCaption().rfind(c.captionStart, 0), 0u) << frame->GetCaption();
    }
    theApp.g_MessageBoxAnswer = answer;
}

// A settings file copied in brings the map view's and the lightbar's settings too, and they are
// in force at once; before a file is copied out, the view's and the lightbar's are written.
TEST_F(DocumentInFrame, ReloadingAllSettingsTakesTheViewAndTheLightbarAlong)
{
    TempDrive::Write(drive.OnC("Ornwell.ini"), "[SwathView]\r\nViewIniVersion=4\r\n");
    ASSERT_TRUE(OpenFrame());
    CVelmoraView* view = g_pView;
    TempDrive::Write(drive.OnC("Ornwell.ini"),
                     "[SwathView]\r\nViewIniVersion=4\r\nFwdPrediction=2.5\r\nUpMode=North Up\r\n"
                     "[Lightbar]\r\nLED_XTrack_1=0.25\r\n");
    doc->ReloadAllSettings(true);
    EXPECT_EQ(view->FwdPrediction, 2.5);
    EXPECT_EQ(view->m_saved.upMode, 2);
    EXPECT_EQ(view->m_working.upMode, 2) << "in force, not only stored";
    EXPECT_EQ(view->m_ledXTrack[0], 0.25f);

    view->FwdPrediction = 3.0;
    view->m_ledXTrack[0] = 0.75f;
    doc->ReloadAllSettings(false);
    EXPECT_EQ(Profile("SwathView", "FwdPrediction"), "3.0000");
    EXPECT_EQ(Profile("SwathView", "UpMode"), "North Up");
    EXPECT_EQ(Profile("Lightbar", "LED_XTrack_1"), "0.75000");
    theApp.m_differentialSource = 1;
}

}  // namespace
