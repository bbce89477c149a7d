// The waypoint page (screen 25) in the real main frame, opened through the navigator and by the
// keypad's INFO then WPT, driven by the keypad (the real field-edit popup) and by touch (the
// real number pad): the buffer, the store, the document's current waypoint and radii, and
// WAYPTS.DAT on the temporary drive C:.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "guidance/CWaypoints.h"
#include "guidance/DWpts.h"
#include "tests/app/SetupPageFixture.h"

namespace {

using namespace keys;

// Saves the document's current route, waypoint and both radii before each test and restores them
// after. It also empties the waypoint store at both ends, so one test's edits and stored waypoints
// never reach the next.
class WaypointPage : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_route = doc->m_currentRoute.load();
        m_wpt = doc->m_currentWpt.load();
        m_wptRadius = doc->m_wptRadius.load();
        m_markRadius = doc->m_markRadius.load();
        g_Waypoints.FreeAllRoutes();
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        g_Waypoints.FreeAllRoutes();
        doc->m_currentRoute = m_route;
        doc->m_currentWpt = m_wpt;
        doc->m_wptRadius = m_wptRadius;
        doc->m_markRadius = m_markRadius;
        SetupPageFixture::TearDown();
    }
    // Keypad input unless told otherwise; the touch test passes INPUT_TOUCH so that taps reach the
    // number pad.
    DWpts* OpenPage(int input = INPUT_KEYPAD) { return Open<DWpts>(DWpts::kScreen, input); }
    // The focus put on the entry, its popup's text as given, accepted.
    void EditWith(int entry, const std::string& text)
    {
        // The focus must be on the entry before ENTER, so the popup that opens edits that field;
        // the assertion names the entry if no popup appears.
        Current<DWpts>()->FocusItem(entry);
        Press({ENTER});
        ASSERT_NE(Popup(), nullptr) << entry;
        Popup()->SetText(text);
        // EXIT offers the popup's text to the page; whether the popup then closes is how callers
        // tell acceptance from refusal.
        Press({EXIT});
    }
    // The file is checked on the temporary drive under the same path the reload test later reads
    // as C:\Corvane\Data\WAYPTS.DAT.
    std::string WaypointsFile() const { return drive.OnC("Corvane/Data/WAYPTS.DAT"); }

private:
    int m_route = 0;
    int m_wpt = 1;
    double m_wptRadius = 0;
    double m_markRadius = 0;
};

TEST_F(WaypointPage, WithoutARouteItShowsRouteOneWaypointOneAndTheRadiusInFeet)
{
    doc->m_currentRoute = 0;
    doc->m_currentWpt = 0;
    // 152.4 m is 500 ft (152.4 / 0.3048), which the page shows in feet with one decimal.
    doc->m_wptRadius = 152.4;
    DWpts* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DWpts::kRouteText), "1");
    EXPECT_EQ(Text(page, DWpts::kWaypointText), "1");
    EXPECT_EQ(Text(page, DWpts::kRadiusText), "500.0");
    EXPECT_EQ(Text(page, DWpts::kRadiusUnit), "Feet");
    EXPECT_EQ(Text(page, DWpts::kNameText), "");
}

TEST_F(WaypointPage, AnEditedWaypointIsStoredBeforeAnotherIsShown)
{
    // Waypoint 2 of route 1 exists beforehand so the page has a name to load when moved to it;
    // waypoint 1 starts absent from the store.
    g_Waypoints.SetWaypoint(1, 2, tagLOC2{46.25, -119.5}, "SECOND");
    doc->m_currentRoute = 1;
    doc->m_currentWpt = 1;
    DWpts* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EditWith(DWpts::kNameEntry, "NORTH");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Text(page, DWpts::kNameText), "NORTH");
    EXPECT_EQ(g_Waypoints.GetWaypoint(1, 1), nullptr) << "not stored yet";
    Press({ABC});  // back to Waypoint
    Press({ENTER});
    // Moving to waypoint 2 is what writes the edited waypoint 1 into the store, before waypoint
    // 2's name replaces the shown one.
    Enter("2");
    ASSERT_NE(g_Waypoints.GetWaypoint(1, 1), nullptr);
    EXPECT_EQ(g_Waypoints.GetWaypoint(1, 1)->name, "NORTH");
    EXPECT_EQ(Text(page, DWpts::kNameText), "SECOND");
    EXPECT_EQ(page->GetWaypoint(), 2);
}

TEST_F(WaypointPage, TheKeypadRefusesWhatTheStoreCouldNotTake)
{
    // The rows pair refused values with accepted ones near each limit: route 0 and 150 are
    // refused, 99 taken; waypoint 0 and 100 are refused, 7 taken; a radius below 0 or above 10000
    // is refused, 0 taken; latitude 91 and longitude -181 are refused.
    const struct {
        int entry;
        const char* text;
        bool accepted;
    } cases[] = {
        {DWpts::kRouteEntry, "150", false},    {DWpts::kRouteEntry, "0", false},
        {DWpts::kRouteEntry, "99", true},      {DWpts::kWaypointEntry, "0", false},
        {DWpts::kWaypointEntry, "100", false}, {DWpts::kWaypointEntry, "7", true},
        {DWpts::kRadiusEntry, "-5", false},    {DWpts::kRadiusEntry, "10000.1", false},
        {DWpts::kRadiusEntry, "0", true},      {DWpts::kLatitudeEntry, "91.0", false},
        {DWpts::kLatitudeEntry, "-45.5", true}, {DWpts::kLongitudeEntry, "-181.0", false},
        {DWpts::kNameEntry, "ABCDEFGHIJKL", false},
    };
    for (const auto& c : cases) {
        // Route 3, waypoint 4 are set afresh for each case, so a refused edit can be shown to
        // leave both as they were.
        doc->m_currentRoute = 3;
        doc->m_currentWpt = 4;
        DWpts* page = OpenPage();
        ASSERT_NE(page, nullptr);
        EditWith(c.entry, c.text);
        EXPECT_EQ(Popup() == nullptr, c.accepted) << c.text;
        if (!c.accepted) {
            // A refused number leaves the popup empty; the twelve-letter name shows cut to its
            // first eleven letters.
            EXPECT_EQ(PopupText(), c.entry == DWpts::kNameEntry ? "ABCDEFGHIJK" : "") << c.text;
            // CLEAR drops the refused popup, and the page must then report no change.
            Press({CLEAR});
            EXPECT_EQ(Popup(), nullptr);
            EXPECT_EQ(page->GetRoute(), 3) << c.text;
            EXPECT_EQ(page->GetWaypoint(), 4) << c.text;
            EXPECT_FALSE(page->IsChanged()) << c.text;
        }
        // Closing and resetting inside the loop lets each case open a fresh page with the route
        // and waypoint just set.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(WaypointPage, LeavingCommitsTheWaypointTheRadiiAndTheFile)
{
    doc->m_currentRoute = 2;
    doc->m_currentWpt = 5;
    DWpts* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EditWith(DWpts::kLatitudeEntry, "46.5");
    Press({DEC});  // on to longitude
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    Popup()->SetText("-119.25");
    Press({EXIT});
    Press({DEC});  // on to radius
    Press({ENTER});
    ASSERT_NE(Popup(), nullptr);
    // The radius popup's second prompt line carries the unit, feet here.
    EXPECT_EQ(PopupPrompt(2), "Feet");
    // The popup is emptied first, so the radius ends up exactly 1000, as the page then shows.
    Popup()->SetText("");
    Enter("1000");
    EXPECT_EQ(Text(page, DWpts::kRadiusText), "1000.0");
    // Leaving by EXIT returns to no menu and commits everything: 1000 ft is 304.8 m (1000 ×
    // 0.3048), set as both the waypoint radius and the mark radius.
    Press({EXIT});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    EXPECT_EQ(doc->m_currentRoute.load(), 2);
    EXPECT_EQ(doc->m_currentWpt.load(), 5);
    EXPECT_NEAR(doc->m_wptRadius.load(), 304.8, 1e-9);
    EXPECT_NEAR(doc->m_markRadius.load(), 304.8, 1e-9);
    const SWaypoint* stored = g_Waypoints.GetWaypoint(2, 5);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->latitude, 46.5);
    EXPECT_DOUBLE_EQ(stored->longitude, -119.25);
    ASSERT_TRUE(std::filesystem::exists(WaypointsFile()));

    // Read back from the file: the waypoint is there.
    g_Waypoints.FreeAllRoutes();
    // Emptying the store before loading proves the waypoint comes back from disk, not memory.
    ASSERT_EQ(g_Waypoints.Load("C:\\Corvane\\Data\\WAYPTS.DAT"), 0);
    ASSERT_NE(g_Waypoints.GetWaypoint(2, 5), nullptr);
    EXPECT_NEAR(g_Waypoints.GetWaypoint(2, 5)->longitude, -119.25, 1e-6);
}

TEST_F(WaypointPage, ASaveThatFailsIsToldForFiveSecondsAndTheWaypointsStay)
{
    std::filesystem::create_directories(WaypointsFile());  // a folder where the file would go
    // The spy records timed messages under this name, so the test can check their text (prompt
    // 30701 of the message table) and their 5000 ms duration.
    TimedMessageSpy spy("waypoints_save_failed");
    DWpts* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EditWith(DWpts::kLatitudeEntry, "46.5");
    Press({CLEAR});  // BACK
    // The failed save is reported once, yet waypoint 1 of route 1 stays in the store and the page
    // still returns to setup screen 1.
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, g_MsgTable.Get(MSG_PROMPT, 30701));
    EXPECT_EQ(spy.shown()[0].ms, 5000u);
    EXPECT_NE(g_Waypoints.GetWaypoint(1, 1), nullptr) << "kept in memory";
    EXPECT_EQ(g_Menus.m_nScreen, MENU_SETUP1);
}

TEST_F(WaypointPage, TouchOpensTheNumberPadAndInfoThenWptOpensThePage)
{
    g_Waypoints.SetWaypoint(4, 1, tagLOC2{46.0, -119.0}, "FOUR");
    DWpts* page = OpenPage(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    std::string title;
    // The script types 4 into the number pad that the route button's tap opens, and it captures
    // the pad's title.
    PadTypes("4", &title);
    finger.Tap(*page, DWpts::kRouteButton);
    // Every scripted step must have run; otherwise the tap never reached the pad.
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(title, "Route");
    EXPECT_EQ(page->GetRoute(), 4);
    EXPECT_EQ(Text(page, DWpts::kNameText), "FOUR");
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    // Keypad mode and focus on the view are needed so that INFO then WPT go through the keypad and
    // open the page by its screen number.
    theApp.InputMode = INPUT_KEYPAD;
    view->SetFocus();
    Press({INFO, WPT});
    EXPECT_EQ(g_Menus.m_nScreen, DWpts::kScreen);
    EXPECT_NE(Current<DWpts>(), nullptr);
}

TEST_F(WaypointPage, PicturesByDayAndNight)
{
    // A stored waypoint made current gives the day and night pictures a filled page.
    g_Waypoints.SetWaypoint(1, 1, tagLOC2{46.2, -119.1}, "HANGAR");
    doc->m_currentRoute = 1;
    doc->m_currentWpt = 1;
    SavePictures<DWpts>(DWpts::kScreen, "waypoint_page", DWpts::kRouteButton);
}

}  // namespace
