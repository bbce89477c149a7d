// The simulator's drive panel over the main frame, made as the map view makes it: its start
// values from GPSSimConfig.txt on the temporary drive C:, the turn zone under the pointer, the
// speed buttons held on a stepped clock, the heading buttons, the position typed on the real
// number pad, and the current fix of the simulated receiver.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "devices/DGpsDrive.h"
#include "guidance/DMarkMode.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/InjectedTick.h"
#include "ui/DMessageBox.h"

namespace {

using plat::testing::Pump;

class DrivePanel : public SetupPageFixture {
protected:
    void TearDown() override
    {
        if (view->m_pGpsDrive && view->m_pGpsDrive->m_hWnd)
            view->m_pGpsDrive->DestroyWindow();
        plat::testing::SetInputClock(nullptr);
        SetupPageFixture::TearDown();
    }

    void WriteConfig(const std::vector<std::string>& lines)
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Configurations"));
        if (lines.empty()) {
            std::filesystem::remove(drive.OnC("Corvane/Configurations/GPSSimConfig.txt"));
            return;
        }
        std::ofstream file(drive.OnC("Corvane/Configurations/GPSSimConfig.txt"));
        for (const std::string& line : lines)
            file << line << "\r\n";
    }

    // As the view makes it: over the simulator's drive, its pointer kept by the view.
    DGpsDrive* OpenPanel()
    {
        auto* panel = new DGpsDrive(gpsDrive.get(), frame);
        if (!panel->Create(DGpsDrive::kTemplate, frame))
            return nullptr;
        view->m_pGpsDrive = panel;
        panel->ShowWindow(SW_SHOWNOACTIVATE);
        Pump();
        return panel;
    }

    double Latitude() const
    {
        double lat = 0, lon = 0, alt = 0;
        gpsDrive->GetPosition(lat, lon, alt);
        return lat;
    }
};

TEST_F(DrivePanel, TheFileSetsTheStartAndAShortOneLeavesTheDriveWhereItIs)
{
    WriteConfig({"Lat 33.5", "Lon -111.2", "Speed 80", "Heading 270"});
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    double lat = 0, lon = 0, alt = 0;
    gpsDrive->GetPosition(lat, lon, alt);
    EXPECT_DOUBLE_EQ(lat, 33.5);
    EXPECT_DOUBLE_EQ(lon, -111.2);
    EXPECT_DOUBLE_EQ(alt, 50.0);
    EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 80.0);
    EXPECT_DOUBLE_EQ(gpsDrive->GetHeading(), 270.0);
    EXPECT_EQ(Text(panel, DGpsDrive::kGotoLat), "33.5") << "shown as the file has it";
    panel->DestroyWindow();
    EXPECT_EQ(view->m_pGpsDrive, nullptr) << "the panel cleared the view's pointer as it went";

    // Three lines: the edits and the start values come from the drive, which stays put.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } shortFiles[] = {
        {"three lines", {"Lat 40.25", "Lon -100.5", "Speed 90"}},
        {"an empty line", {"Lat 40.25", "", "Speed 90", "Heading 10"}},
        {"a label without a value", {"Lat 40.25", "Lon ", "Speed 90", "Heading 10"}},
        {"no file", {}},
    };
    for (const auto& f : shortFiles) {
        gpsDrive->SetPosition(46.25, -119.5, 120.0);
        gpsDrive->SetSpeed(12.5);
        gpsDrive->SetHeading(45.0);
        WriteConfig(f.lines);
        panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Text(panel, DGpsDrive::kGotoLat), "46.250000") << f.name;
        EXPECT_EQ(Text(panel, DGpsDrive::kGotoLon), "-119.500000") << f.name;
        EXPECT_DOUBLE_EQ(panel->GetStartSpeed(), 12.5) << f.name;
        EXPECT_DOUBLE_EQ(panel->GetStartHeading(), 45.0) << f.name;
        EXPECT_DOUBLE_EQ(Latitude(), 46.25) << f.name << ": the drive did not move";
        // "Go to" restores the start speed and heading too.
        gpsDrive->SetSpeed(100.0);
        gpsDrive->SetHeading(200.0);
        finger.Tap(*panel, DGpsDrive::kGotoButton);
        EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 12.5);
        EXPECT_DOUBLE_EQ(gpsDrive->GetHeading(), 45.0);
        panel->DestroyWindow();
    }
}

TEST_F(DrivePanel, ThePointerTurnsTheAircraftUpToFortyDegreesASecond)
{
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    const CRect zone = panel->GetTurnZone();
    const int cy = zone.CenterPoint().y;
    const int cx = zone.CenterPoint().x;
    auto onPanel = [&](int x, int y) {
        POINT p{x, y};
        panel->ClientToScreen(&p);
        return p;
    };
    auto oneSecond = [&] {
        for (int tick = 0; tick < 20; ++tick)  // one second of 50 ms ticks
            panel->OnTimer(DGpsDrive::kMoveTimer);
    };
    const struct {
        const char* name;
        int x;
        double perSecond;
    } cases[] = {
        {"right edge", zone.right - 1, 40.0},
        {"left edge", zone.left, -40.0},
        {"centre line", cx, 0.0},
        {"half way right", cx + (zone.right - cx) / 2, 20.0},
    };
    for (const auto& c : cases) {
        gpsDrive->SetHeading(180.0);
        plat::testing::MoveTo(onPanel(c.x, cy));
        Pump();
        oneSecond();
        EXPECT_NEAR(gpsDrive->GetHeading() - 180.0, c.perSecond, 1.5) << c.name;
    }

    // The turn stops as the pointer leaves the zone, also where the panel hears no move: over
    // a button in the zone, off the panel, or out of the program's window altogether (onto
    // another program's, where the program's screen hears no move at all).
    const struct {
        const char* name;
        POINT at;
        bool outOfTheWindow;
    } away[] = {
        {"below the zone", onPanel(zone.right - 1, zone.bottom + 20), false},
        {"over BOOM", plat::testing::CenterOf(panel->GetDlgItem(DGpsDrive::kBoomButton)->m_hWnd), false},
        {"over 0.0", plat::testing::CenterOf(panel->GetDlgItem(DGpsDrive::kHeadingZeroButton)->m_hWnd), false},
        {"off the panel", onPanel(zone.right + 100, cy), false},
        {"out of the program's window", POINT{GetSystemMetrics(SM_CXSCREEN) + 40, onPanel(0, cy).y}, true},
    };
    for (const auto& a : away) {
        plat::testing::MoveTo(onPanel(zone.right - 1, cy));
        Pump();
        gpsDrive->SetHeading(180.0);
        if (a.outOfTheWindow)
            plat::testing::LeaveScreen(a.at);
        else
            plat::testing::MoveTo(a.at);
        Pump();
        oneSecond();
        EXPECT_DOUBLE_EQ(gpsDrive->GetHeading(), 180.0) << a.name;
        EXPECT_EQ(panel->GetTurnRate(), 0.0) << a.name;
    }
}

TEST_F(DrivePanel, HeldSpeedButtonsRepeatAndTheSpeedStaysWithinZeroTo180)
{
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    uint32_t now = 0;
    plat::testing::SetInputClock([&now] { return now; });
    const POINT plus = plat::testing::CenterOf(panel->GetDlgItem(DGpsDrive::kSpeedUpButton)->m_hWnd);
    const POINT minus = plat::testing::CenterOf(panel->GetDlgItem(DGpsDrive::kSpeedDownButton)->m_hWnd);

    // Held: nothing before 100 ms, then two steps every 75 ms.
    gpsDrive->SetSpeed(100.0);
    plat::testing::Press(plus);
    std::vector<std::pair<uint32_t, double>> changes;
    double last = gpsDrive->GetSpeed();
    for (now = 0; now <= 260; now += 5) {
        Pump();
        if (gpsDrive->GetSpeed() != last) {
            last = gpsDrive->GetSpeed();
            changes.push_back({now, last});
        }
    }
    plat::testing::Release(plus);
    Pump();
    const std::vector<std::pair<uint32_t, double>> expected = {{100, 102.0}, {175, 104.0}, {250, 106.0}};
    EXPECT_EQ(changes, expected);

    // At the ends, also from a speed with a fraction.
    const struct {
        double start;
        POINT button;
        double after;
    } cases[] = {{179.5, plus, 180.0}, {180.0, plus, 180.0}, {0.5, minus, 0.0}, {0.0, minus, 0.0}, {80.0, minus, 79.0}};
    for (const auto& c : cases) {
        gpsDrive->SetSpeed(c.start);
        now += 1000;  // taps apart, never a double click
        plat::testing::Press(c.button);
        plat::testing::Release(c.button);
        Pump();
        EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), c.after) << c.start;
    }
    // The keyboard's plus and minus keys do the same.
    gpsDrive->SetSpeed(179.5);
    MSG key{panel->m_hWnd, WM_KEYDOWN, VK_ADD, 0, 0, {}};
    EXPECT_TRUE(panel->PreTranslateMessage(&key));
    EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 180.0);
    MSG enter{panel->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    panel->PreTranslateMessage(&enter);
    EXPECT_EQ(enter.wParam, static_cast<WPARAM>(VK_TAB)) << "Enter neither closes nor defaults the panel";
}

TEST_F(DrivePanel, HeadingButtonsAndTheFixShown)
{
    // The simulator flies on by the tick count: held where it stands, the aircraft is where its
    // fix puts it however long the test takes between the fix and the panel's tick.
    InjectedTick tick(GetTickCount());
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    gpsDrive->SetHeading(350.0);
    finger.Tap(*panel, DGpsDrive::kReverseButton);
    EXPECT_DOUBLE_EQ(gpsDrive->GetHeading(), 170.0);

    finger.Tap(*panel, DGpsDrive::kHeadingZeroButton);
    EXPECT_DOUBLE_EQ(gpsDrive->GetHeading(), 360.0);
    gpsDrive->SetPosition(-33.5, 151.25, 80.0);
    gpsDrive->SetSpeed(80.0);
    gps->TakeLatestPosition();
    panel->OnTimer(DGpsDrive::kMoveTimer);
    EXPECT_EQ(Text(panel, DGpsDrive::kCurrentHeading), "  0.000\xC2\xB0") << "360 is shown as 0";
    EXPECT_EQ(Text(panel, DGpsDrive::kCurrentLat), " 33.5000000 S");
    EXPECT_EQ(Text(panel, DGpsDrive::kCurrentLon), "151.2500000 E");
    EXPECT_EQ(Text(panel, DGpsDrive::kCurrentSpeed), " 80 MPH");

    // BOOM toggles the spray.
    const bool spraying = doc->GetSprayOn();
    finger.Tap(*panel, DGpsDrive::kBoomButton);
    EXPECT_NE(doc->GetSprayOn(), spraying);
    finger.Tap(*panel, DGpsDrive::kBoomButton);
    EXPECT_EQ(doc->GetSprayOn(), spraying);
}

TEST_F(DrivePanel, TheLatitudeIsTypedOnTheNumberPadInTouchInputOnly)
{
    theApp.InputMode = INPUT_TOUCH;
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    std::string title;
    PadTypes("335", &title);
    finger.Tap(*panel, DGpsDrive::kLatButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(title, "Latitude");
    EXPECT_EQ(Text(panel, DGpsDrive::kGotoLat).rfind("33.5", 0), 0u) << Text(panel, DGpsDrive::kGotoLat);
    finger.Tap(*panel, DGpsDrive::kGotoButton);
    EXPECT_NEAR(Latitude(), 33.5, 1e-6);

    theApp.InputMode = INPUT_KEYPAD;
    const std::string before = Text(panel, DGpsDrive::kGotoLat);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(DGpsDrive::kLatButton, BN_CLICKED), 0);
    EXPECT_EQ(Text(panel, DGpsDrive::kGotoLat), before) << "no pad with the hardware keypad";
}

// A touch on the panel, on a button or on the turn zone itself, leaves the keyboard with the
// map: the keypad's ABC then steps a swath, not the speed.
TEST_F(DrivePanel, APanelActionGivesTheKeysBackToTheMap)
{
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    CaptureLine();
    const struct {
        const char* name;
        int id;
    } touched[] = {
        {"180", DGpsDrive::kReverseButton},
        {"+", DGpsDrive::kSpeedUpButton},
        {"Go to", DGpsDrive::kGotoButton},
        {"the turn zone", DGpsDrive::kCompass},
    };
    for (const auto& t : touched) {
        finger.TapAt(plat::testing::CenterOf(panel->GetDlgItem(t.id)->m_hWnd));
        EXPECT_EQ(::GetFocus(), view->m_hWnd) << t.name;
        gpsDrive->SetSpeed(50.0);
        const int swath = g_Swathing.GetManualSwathNumber();
        plat::testing::SendKey(KEY_ABC);
        Pump();
        EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 50.0) << t.name;
        EXPECT_EQ(g_Swathing.GetManualSwathNumber(), swath + 1) << t.name << ": ABC stepped a swath";
    }
}

// The latitude and longitude are typed into their fields with the keyboard too: a minus there
// is the sign of the coordinate, not a slower aircraft.
TEST_F(DrivePanel, AMinusTypedInACoordinateFieldIsItsSign)
{
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    gpsDrive->SetSpeed(50.0);
    CWnd* lon = panel->GetDlgItem(DGpsDrive::kGotoLon);
    finger.Tap(*panel, DGpsDrive::kGotoLon);
    ASSERT_EQ(::GetFocus(), lon->m_hWnd) << "the field keeps the keys for typing";
    lon->SendMessage(EM_SETSEL, 0, -1);
    for (uint32_t key : {VK_OEM_MINUS, static_cast<uint32_t>('1'), static_cast<uint32_t>('2'), static_cast<uint32_t>('0')})
        plat::testing::SendKey(key);
    Pump();
    EXPECT_EQ(Text(panel, DGpsDrive::kGotoLon), "-120");
    EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 50.0);
    finger.Tap(*panel, DGpsDrive::kGotoButton);
    double lat = 0, lonValue = 0, alt = 0;
    gpsDrive->GetPosition(lat, lonValue, alt);
    EXPECT_DOUBLE_EQ(lonValue, -120.0) << "a western longitude";

    // Outside the fields the minus is still the speed.
    gpsDrive->SetSpeed(50.0);
    panel->SetFocus();
    plat::testing::SendKey(VK_OEM_MINUS);
    Pump();
    EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 49.0);
}

// The keypad drives a page through the map while the drive panel floats over the map, as after
// a start on the simulator: a box the page opens, closed again, gives the keys back to the map
// and leaves the page over the panel. The next EXIT leaves the page; the panel's speed is
// untouched.
TEST_F(DrivePanel, AfterABoxOverAPageClosesTheNextExitLeavesThePage)
{
    DGpsDrive* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    const auto lightbar = std::make_tuple(theApp.LB_Type, theApp.LB_DIM, theApp.m_dimmerOverride, Z3_Intensity);
    // Keys as the keypad sends them: to whichever window has the keyboard.
    const auto send = [](std::initializer_list<int> sent) {
        for (int key : sent)
            plat::testing::SendKey(static_cast<uint32_t>(key));
        Pump();
    };
    const struct {
        const char* name;
        int screen;
        std::function<void()> before;
        std::initializer_list<int> opening;
        unsigned box;
        ModalScript::Step inTheBox;
    } cases[] = {
        {"Return/Mark MODE left by CLEAR", 4, nullptr, {keys::DEC, keys::DEC, keys::DEC, keys::ENTER},
         DMarkMode::kTemplate, [&](CDialog&) { send({keys::CLEAR}); }},
        {"Return/Mark MODE, a mode chosen, then CLEAR", 4, nullptr, {keys::DEC, keys::DEC, keys::DEC, keys::ENTER},
         DMarkMode::kTemplate, [&](CDialog&) { send({keys::DEC, keys::ENTER, keys::CLEAR}); }},
        {"the lightbar dimming's caution answered YES", 34,
         [] {
             theApp.LB_Type = 1;
             theApp.LB_DIM = 1;
             theApp.m_dimmerOverride = 0;
         },
         {keys::DEC, keys::SAVE}, DMessageBox::kTemplate,
         [](CDialog& box) {
             plat::testing::Touch(plat::testing::CenterOf(box.GetDlgItem(DMessageBox::kYesButton)->m_hWnd));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        ASSERT_NE(Open<CWnd>(c.screen), nullptr);
        Pump();
        ASSERT_EQ(::GetFocus(), view->m_hWnd) << "the keypad drives the page through the map";
        gpsDrive->SetSpeed(50.0);
        const POINT overlap = plat::testing::CenterOf(panel->m_hWnd);
        const HWND page = g_Menus.m_pPage.load()->m_hWnd;
        ASSERT_EQ(::GetAncestor(::WindowFromPoint(overlap), GA_ROOT), page) << "the page lies over the panel";
        script.Then(c.box, c.inTheBox);
        send(c.opening);
        EXPECT_TRUE(script.AllStepsTaken()) << "the box came and went";
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_EQ(::GetFocus(), view->m_hWnd) << "the keys are back with the map";
        EXPECT_EQ(::GetAncestor(::WindowFromPoint(overlap), GA_ROOT), page) << "the page stays over the panel";
        send({keys::DEC, keys::EXIT});
        EXPECT_EQ(Screen(), MENU_NONE) << "EXIT left the page";
        EXPECT_DOUBLE_EQ(gpsDrive->GetSpeed(), 50.0) << "no key reached the panel";
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    std::tie(theApp.LB_Type, theApp.LB_DIM, theApp.m_dimmerOverride, Z3_Intensity) = lightbar;
}

TEST_F(DrivePanel, PicturesByDayAndNight)
{
    WriteConfig({"Lat 33.5", "Lon -111.2", "Speed 80", "Heading 270"});
    for (int night : {0, 1}) {
        doc->DisplayMode = night;
        DGpsDrive* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        gps->TakeLatestPosition();
        panel->OnTimer(DGpsDrive::kMoveTimer);
        panel->OnTimer(DGpsDrive::kCompassTimer);
        Pump();
        SavedWindow shot(panel->m_hWnd, night ? "gps_drive_panel_night" : "gps_drive_panel_day");
        EXPECT_TRUE(shot.ok());
        panel->DestroyWindow();
    }
    doc->DisplayMode = 0;
}

}  // namespace
