// The information panel: its texts worked out from the document, the units and the view
// (without a window), and its zoom keypad, area and scale buttons on the main frame in keypad
// input, clicked as a pilot would.
#include <gtest/gtest.h>

#include <string>

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TempDrive.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/ui/KeypadFixture.h"
#include "guidance/DResetArea.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"

namespace {

// Looks up a text of the MSG_INFO section by number in whatever table UseEnglishTexts loaded; the
// expected lines below are built from these, so they follow the message file.
std::string Info(uint16_t number)
{
    return g_MsgTable.Get(MSG_INFO, number);
}
// Same lookup in the MSG_MAIN section, used here for the unit names that follow a distance.
std::string Unit(uint16_t number)
{
    return g_MsgTable.Get(MSG_MAIN, number);
}

// A panel and a document without windows; units put back after each test.
class InfoPanel : public ::testing::Test {
protected:
    // Declared before doc, so the drive is built first and outlives the document, which is
    // destroyed before it.
    TempDrive drive;
    CVelmoraDoc doc;
    CInfoView panel;

    // Saves the global distance unit and the GPS pointer before changing them. Nulling g_pGps
    // leaves the panel with no GPS, which the date and time test relies on.
    void SetUp() override
    {
        UseEnglishTexts();
        g_pDoc = &doc;
        m_distance = g_Units.Distance.load();
        m_gps = theApp.g_pGps;
        theApp.g_pGps = nullptr;
    }
    // Restores what SetUp saved. g_pView is cleared too, because the scale-button test points it
    // at a view local to that test.
    void TearDown() override
    {
        g_Units.Distance = m_distance;
        theApp.g_pGps = m_gps;
        g_pDoc = nullptr;
        g_pView = nullptr;
    }

private:
    int m_distance = 0;
    SGps* m_gps = nullptr;
};

TEST_F(InfoPanel, WithoutGpsTimeTheDateAndTimeAreQuestionMarks)
{
    panel.Refresh();
    EXPECT_EQ(panel.GetDateText(), "?? ?? ??");
    EXPECT_EQ(panel.GetTimeText(), "??:??:??");
}

// Worked cases: 359.6 degrees rounds up to 360 rather than wrapping to 000. Distances are
// right-aligned in a six-wide field with one decimal, so 2.0 gets three leading spaces. Anything
// too large is capped at 9999.9. 1000 m in metric stays in Unit(1101) while 1500 m is shown in
// Unit(1104). A negative bearing and distance give dashes.
TEST_F(InfoPanel, BearingAndDistanceInEveryDistanceUnit)
{
    const struct {
        int unit;
        double bearing;
        double metres;
        std::string bearingText;
        std::string distanceText;
    } cases[] = {
        {UNITS_US, 5.0, 20000000.0, "005°", "9999.9 " + Unit(1074)},
        {UNITS_NAUTICAL, 271.4, 1609.0, "271°", "5278.9 " + Unit(1071)},
        {UNITS_US, 90.0, 3218.688, "090°", "   2.0 " + Unit(1074)},
        {UNITS_METRIC, 359.6, 1500.0, "360°", "   1.5 " + Unit(1104)},
        {UNITS_METRIC, 0.0, 1000.0, "000°", "1000.0 " + Unit(1101)},
        {UNITS_METRIC, 0.0, 20000000.0, "000°", "9999.9 " + Unit(1104)},
        {UNITS_US, -1.0, -1.0, "---°", "----.-"},
    };
    for (const auto& c : cases) {
        g_Units.Distance = c.unit;
        panel.SetBearingDistance(c.bearing, c.metres);
        EXPECT_EQ(panel.GetInfoLine(2), "   " + Info(4401) + " " + c.bearingText) << c.metres;
        EXPECT_EQ(panel.GetInfoLine(3), "   " + Info(4402) + " " + c.distanceText) << c.metres;
    }
}

// Route 0 and route 100 both show "--", so only numbers from 1 to 99 are printed, two digits wide.
// A waypoint of 0 shows "--" too.
TEST_F(InfoPanel, NavigationLinesByNavigationMode)
{
    const struct {
        int mode;
        int route;
        int waypoint;
        std::string line0;
    } cases[] = {
        {NAV_NONE, 0, 1, Info(4101) + "   --"},
        {NAV_NONE, 7, 1, Info(4101) + "   07"},
        {NAV_NONE, 100, 1, Info(4101) + "   --"},
        {NAV_ROUTE, 0, 5, Info(4104) + "   -- / --"},
        {NAV_ROUTE, 3, 5, Info(4104) + "   03 / 05"},
        {NAV_ROUTE, 3, 0, Info(4104) + "   03 / --"},
        {NAV_PATTERN_START, 3, 5, Info(4110)},
    };
    for (const auto& c : cases) {
        doc.SetNavMode(c.mode);
        doc.m_currentRoute = c.route;
        doc.m_currentWpt = c.waypoint;
        panel.Refresh();
        EXPECT_EQ(panel.GetInfoLine(0), c.line0) << c.mode << " " << c.route;
        EXPECT_EQ(panel.GetInfoText().rfind(c.line0 + "\n", 0), 0u);
    }
    doc.SetNavMode(NAV_NONE);
}

TEST_F(InfoPanel, StatusFieldsAreTheLastThreeLinesAndNothingElse)
{
    for (int i = 0; i < CInfoView::kLineCount; ++i)
        panel.SetStatusField(i - 4, "line " + std::to_string(i));
    const std::string lines[7] = {panel.GetInfoLine(0), panel.GetInfoLine(1), panel.GetInfoLine(2), panel.GetInfoLine(3),
                                  panel.GetInfoLine(4), panel.GetInfoLine(5), panel.GetInfoLine(6)};
    const struct {
        int index;
        int changedLine;  // -1: none
    } cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, -1}, {6, -1}, {-1, -1}, {-4, -1}, {-5, -1}, {-100, -1}};
    for (const auto& c : cases) {
        panel.SetStatusField(c.index, "PMap: FIELD");
        for (int line = 0; line < CInfoView::kLineCount; ++line)
            EXPECT_EQ(panel.GetInfoLine(line), line == c.changedLine ? "PMap: FIELD" : lines[line])
                << "index " << c.index << " line " << line;
        // Puts the changed line back so the next case compares against the same snapshot.
        if (c.changedLine >= 0)
            panel.SetStatusField(c.index, lines[c.changedLine]);
    }
}

// The view must be reachable through g_pView for Refresh to read its scale. Halving the preset
// ratio makes it a user scale, and ApplyPresetScale returns to the system scale.
TEST_F(InfoPanel, TheScaleButtonSaysWhoseScaleTheMapShows)
{
    CVelmoraView view;
    g_pView = &view;
    panel.Refresh();
    EXPECT_EQ(panel.GetScaleButtonText(), "System Scale");
    view.SetMapScale(view.GetPresetScaleRatio() / 2);
    panel.Refresh();
    EXPECT_EQ(panel.GetScaleButtonText(), "User Scale");
    view.ApplyPresetScale();
    panel.Refresh();
    EXPECT_EQ(panel.GetScaleButtonText(), "System Scale");
}

// 12.25 prints as 12.2 because C formatting rounds this exact tie. Output stops at 24 characters.
// In the last case the degree sign does not fit after 23 characters, and it is dropped whole
// rather than split.
TEST(FormatShortText, LongTextsAreCutAtTheBufferAndNeverInsideACharacter)
{
    EXPECT_EQ(FormatShortText("%6.1lf %s", 12.25, "m"), "  12.2 m");
    EXPECT_EQ(FormatShortText("%s", std::string(40, 'x')), std::string(24, 'x'));
    const std::string cut = FormatShortText("%s°", std::string(23, 'x'));
    EXPECT_EQ(cut, std::string(23, 'x'));
}

// The panel on the main frame in keypad input, its zoom keys clicked.
class PanelKeys : public KeypadFixture {
protected:
    // The base SetUp must run first: it builds the main frame that g_pInfoView points at.
    void SetUp() override
    {
        KeypadFixture::SetUp();
        panel = g_pInfoView;
        ASSERT_NE(panel, nullptr);
        // The simulator's drive panel opens over the information panel: out of the way.
        if (view->m_pGpsDrive)
            view->ToggleGpsDrivePanel();
        ASSERT_NE(panel->m_hWnd, nullptr);
    }
    // Back to day colours and spray off before the base fixture tears the frame down.
    void TearDown() override
    {
        doc->DisplayMode = 0;
        doc->SetSprayState(false);
        KeypadFixture::TearDown();
    }
    // Key gives the window handle the Finger taps. Shown reports the visibility that tells which
    // keypad set is up.
    HWND Key(int id) { return panel->GetDlgItem(id)->m_hWnd; }
    bool Shown(int id) { return panel->GetDlgItem(id)->IsWindowVisible(); }

    CInfoView* panel = nullptr;
    Finger finger;
};

// ZOOM opens the day keypad in place of the info lines. Each number key sets that display mode and
// leaves the keys shown. EXIT hides them and ends zoom mode.
TEST_F(PanelKeys, TheNumberKeysPickDisplayModesOneToNine)
{
    Press({keys::ZOOM});
    ASSERT_EQ(panel->GetKeypadSet(), CInfoView::KEYPAD_DAY);
    EXPECT_FALSE(Shown(CInfoView::kInfoLines));
    for (int n = 1; n <= 9; ++n) {
        EXPECT_TRUE(Shown(CInfoView::kNumberDay1 + n - 1)) << n;
        EXPECT_FALSE(Shown(CInfoView::kNumberNight1 + n - 1)) << n;
        finger.Tap(Key(CInfoView::kNumberDay1 + n - 1));
        EXPECT_EQ(view->GetDisplayMode(), n) << n;
        EXPECT_TRUE(Shown(CInfoView::kNumberDay1 + n - 1)) << "the keys stay";
    }
    finger.Tap(Key(CInfoView::kExitDay));
    EXPECT_EQ(panel->GetKeypadSet(), CInfoView::KEYPAD_HIDDEN);
    EXPECT_TRUE(Shown(CInfoView::kInfoLines));
    EXPECT_FALSE(g_KeyProcess.IsZoomMode());
}

// Starts from scale 3000 and zooms in twice. Only when EXIT is pressed in follow mode does the
// scale go back to 3000. In the other mode the zoomed scale stays.
TEST_F(PanelKeys, ExitInFollowModeRestoresTheScaleOfTheKeypadsOpening)
{
    const struct {
        int mode;  // the display mode EXIT is pressed in
        bool restored;
    } cases[] = {{5, true}, {2, false}};
    for (const auto& c : cases) {
        view->SetMapScale(3000.0);
        Press({keys::ZOOM});
        finger.Tap(Key(CInfoView::kZoomInDay));
        finger.Tap(Key(CInfoView::kZoomInDay));
        const double zoomed = view->GetScaleRatio();
        EXPECT_LT(zoomed, 3000.0);
        if (c.mode != 5)
            finger.Tap(Key(CInfoView::kNumberDay1 + c.mode - 1));
        view->SetMapDisplayMode(CVelmoraView::kModeFree);
        if (c.mode == 5)
            view->SetMapDisplayMode(CVelmoraView::kModeFollow);
        ASSERT_EQ(view->GetDisplayMode(), c.mode == 5 ? CVelmoraView::kModeFollow : CVelmoraView::kModeFree);
        finger.Tap(Key(CInfoView::kExitDay));
        EXPECT_EQ(view->GetScaleRatio(), c.restored ? 3000.0 : zoomed) << c.mode;
        // Zoom control may stay disabled only in keypad input.
        EXPECT_TRUE(view->IsZoomControlEnabled() || theApp.InputMode == INPUT_KEYPAD);
    }
}

// Pumping lets the panel see the spray change before the tap. While spraying, the button only
// shows a three-second message.
TEST_F(PanelKeys, TheAreaButtonWhileSprayingOnlySaysSo)
{
    TimedMessageSpy spy("info-panel-area");
    ModalScript modals;
    doc->m_fieldArea = 12.0;
    doc->SetSprayState(true);
    plat::testing::Pump();
    ASSERT_TRUE(doc->IsSprayOn());
    finger.Tap(Key(CInfoView::kAreaButton));
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, g_MsgTable.Get(MSG_PROMPT, 30650));
    EXPECT_EQ(spy.shown()[0].ms, 3000u);

    doc->SetSprayState(false);
    plat::testing::Pump();
    // With the spray off the reset-area box is scripted to close with OK, and the field area is
    // still expected to read 12.0 afterwards.
    bool boxShown = false;
    modals.Then(DResetArea::kTemplate, [&](CDialog& box) {
        boxShown = true;
        box.EndDialog(IDOK);
    });
    finger.Tap(Key(CInfoView::kAreaButton));
    EXPECT_TRUE(boxShown) << "with the spray off the reset-area box opens";
    EXPECT_EQ(doc->m_fieldArea.load(), 12.0);
}

TEST_F(PanelKeys, ThePanelWithItsZoomKeysByNight)
{
    // DisplayMode 1 with ApplyDayNightColours switches to night. ZOOM then brings up the night key
    // set and not the day one.
    doc->DisplayMode = 1;
    view->ApplyDayNightColours();
    Press({keys::ZOOM});
    EXPECT_EQ(panel->GetKeypadSet(), CInfoView::KEYPAD_NIGHT);
    for (int id : {CInfoView::kNumberNight1, CInfoView::kZoomInNight, CInfoView::kZoomOutNight, CInfoView::kExitNight})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(CInfoView::kExitDay));
    plat::testing::Pump();
    SavedWindow picture(panel->m_hWnd, "info-panel-keypad-night");
    ASSERT_TRUE(picture.ok());
    CRect client;
    panel->GetClientRect(&client);
    // A dark panel is taken to mean that more than a quarter of the client pixels are black.
    EXPECT_GT(picture.Count(client, RGB(0, 0, 0)), client.Width() * client.Height() / 4) << "a dark panel";
    finger.Tap(Key(CInfoView::kExitNight));
    EXPECT_EQ(panel->GetKeypadSet(), CInfoView::KEYPAD_HIDDEN);
    // Day colours restored so the saved-window pictures of later tests start from day.
    doc->DisplayMode = 0;
    view->ApplyDayNightColours();
}

}  // namespace
