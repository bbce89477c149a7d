// Every coordinate the keypad edits in its field-edit popup (the receiver's q-Fix position, a
// polygon's corner, a waypoint), in each hemisphere and each coordinate format, as the pilot
// meets it: ENTER opens the popup on the coordinate the page shows, hemisphere letter and all;
// what the popup shows when EXIT takes it is what the page then shows and what its file
// (Ornwell.ini, the job file, WAYPTS.DAT on the temporary drive C:) holds.
#include <cmath>
#include <string>

#include "devices/DGPSSetup.h"
#include "foundation/Geodesy.h"
#include "guidance/CJob.h"
#include "guidance/CWaypoints.h"
#include "guidance/DPolygon.h"
#include "guidance/DWpts.h"
#include "guidance/SPolygon.h"
#include "tests/app/SetupPageFixture.h"
#include "tests/support/ProcessPerTest.h"

namespace {

using namespace keys;

enum class Owner { kQFix, kPolygon, kWaypoint };

struct Coordinate {
    const char* name;
    Owner owner;
    bool latitude;
};

const Coordinate kCoordinates[] = {
    {"q-Fix latitude", Owner::kQFix, true},
    {"q-Fix longitude", Owner::kQFix, false},
    {"polygon corner latitude", Owner::kPolygon, true},
    {"polygon corner longitude", Owner::kPolygon, false},
    {"waypoint latitude", Owner::kWaypoint, true},
    {"waypoint longitude", Owner::kWaypoint, false},
};

// A coordinate whose minutes are whole, so that every format shows it exactly, and the degrees
// typed over its own: 46.5 becomes 33.5, 97.5 becomes 96.5.
struct Magnitudes {
    double start;
    const char* typed;
    double afterTyping;
};
constexpr Magnitudes kLatitude{46.5, "33", 33.5};
constexpr Magnitudes kLongitude{97.5, "096", 96.5};
// The other coordinate of the position, left alone.
constexpr double kOtherLatitude = 40.25;
constexpr double kOtherLongitude = -100.75;

constexpr int kJob = 12;
constexpr int kPolygonId = 3;
constexpr int kRoute = 1;
constexpr int kWaypoint = 1;

class CoordinatePopup : public SetupPageFixture {
protected:
    void SetUp() override
    {
        SetupPageFixture::SetUp();
        m_job = doc->m_currentJob.load();
        m_route = doc->m_currentRoute.load();
        m_wpt = doc->m_currentWpt.load();
        g_Waypoints.FreeAllRoutes();
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        doc->CloseJob();
        doc->m_currentJob = m_job;
        g_Waypoints.FreeAllRoutes();
        doc->m_currentRoute = m_route;
        doc->m_currentWpt = m_wpt;
        SetupPageFixture::TearDown();
    }

    // The position put where its page reads it from: the profile, the job file, the waypoint
    // store and its file.
    void Store(Owner owner, double latitude, double longitude)
    {
        switch (owner) {
        case Owner::kQFix:
            ASSERT_TRUE(
                WritePrivateProfileString("QFixPos", "QFixLat", plat::Format("%.8f", latitude).c_str(), kProfile));
            ASSERT_TRUE(
                WritePrivateProfileString("QFixPos", "QFixLon", plat::Format("%.8f", longitude).c_str(), kProfile));
            break;
        case Owner::kPolygon: {
            doc->CloseJob();
            const double north = latitude >= 0 ? 0.01 : -0.01;
            const double east = longitude >= 0 ? 0.01 : -0.01;
            const tagLOC2 corners[4] = {{latitude, longitude},
                                        {latitude + north, longitude},
                                        {latitude + north, longitude + east},
                                        {latitude, longitude + east}};
            ASSERT_NE(
                doc->GetJob()->CreatePolygon(kPolygonId, POLY_INCLUSION, corners, 4, "FIELD", 0.0, PBK_NONE, false),
                nullptr);
            ASSERT_EQ(doc->SaveJobAs(kJob), 0);
            doc->CloseJob();
            doc->m_currentJob = kJob;
            break;
        }
        case Owner::kWaypoint:
            g_Waypoints.FreeAllRoutes();
            ASSERT_EQ(g_Waypoints.SetWaypoint(kRoute, kWaypoint, tagLOC2{latitude, longitude}, "FIELD"), 0);
            ASSERT_EQ(g_Waypoints.WriteFile(kWaypointsFile, nullptr), 0);
            doc->m_currentRoute = kRoute;
            doc->m_currentWpt = kWaypoint;
            break;
        }
    }

    // The page opened over the map with the focus on the coordinate's entry, in keypad input.
    SVLDialog* OpenOn(const Coordinate& p)
    {
        int screen = 0, entry = 0;
        switch (p.owner) {
        case Owner::kQFix:
            screen = DGPSSetup::kScreen;
            entry = p.latitude ? DGPSSetup::kLatitudeEntry : DGPSSetup::kLongitudeEntry;
            break;
        case Owner::kPolygon:
            screen = DPolygon::kScreen;
            entry = p.latitude ? DPolygon::kLatitudeEntry : DPolygon::kLongitudeEntry;
            break;
        case Owner::kWaypoint:
            screen = DWpts::kScreen;
            entry = p.latitude ? DWpts::kLatitudeEntry : DWpts::kLongitudeEntry;
            break;
        }
        theApp.InputMode = INPUT_KEYPAD;
        if (g_Menus.GoToScreen(screen) != 0 || Screen() != screen)
            return nullptr;
        SVLDialog* page = g_Menus.m_pPage;
        if (page)
            page->FocusItem(entry);
        return page;
    }

    static int FieldOf(const Coordinate& p)
    {
        switch (p.owner) {
        case Owner::kQFix: return p.latitude ? DGPSSetup::kLatitudeText : DGPSSetup::kLongitudeText;
        case Owner::kPolygon: return p.latitude ? DPolygon::kLatitudeText : DPolygon::kLongitudeText;
        case Owner::kWaypoint: return p.latitude ? DWpts::kLatitudeText : DWpts::kLongitudeText;
        }
        return 0;
    }

    // The coordinate as its file holds it once the page was left by EXIT: Ornwell.ini, the job
    // file read back, WAYPTS.DAT read back.
    double Filed(const Coordinate& p)
    {
        switch (p.owner) {
        case Owner::kQFix: return std::stod(Profile("QFixPos", p.latitude ? "QFixLat" : "QFixLon"));
        case Owner::kPolygon: {
            doc->CloseJob();
            if (doc->OpenJob(kJob) != 0)
                return NAN;
            SPolygon* polygon = doc->GetJob()->FindPolygonById(kPolygonId);
            if (!polygon || polygon->GetCornerCount() < 1)
                return NAN;
            return p.latitude ? polygon->GetCorner(0)->latitude : polygon->GetCorner(0)->longitude;
        }
        case Owner::kWaypoint: {
            g_Waypoints.FreeAllRoutes();
            if (g_Waypoints.Load(kWaypointsFile) != 0)
                return NAN;
            const SWaypoint* w = g_Waypoints.GetWaypoint(kRoute, kWaypoint);
            return !w ? NAN : p.latitude ? w->latitude : w->longitude;
        }
        }
        return NAN;
    }

    // A key pressed again and again, the way a pilot walks the caret along.
    void PressTimes(int key, int times)
    {
        for (int i = 0; i < times; ++i)
            view->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        plat::testing::Pump();
    }

    static std::string Shown(const Coordinate& p, double degrees)
    {
        std::string text;
        return FormatLatLon(text, degrees, CoordinatesFormat, false, p.latitude ? 2 : 3);
    }

    static constexpr const char* kWaypointsFile = "C:\\Corvane\\Data\\WAYPTS.DAT";

    // The owner's coordinates in every format, hemisphere and way of editing.
    void KeepsTheHemisphereAndTheFileTakesWhatItShowed(Owner owner);

private:
    int m_job = -1;
    int m_route = 0;
    int m_wpt = 1;
};

// Each owner's coordinates in every format, hemisphere and way of editing: a test of its own in
// a process of its own, so that no one run lasts long on a busy machine.
VELMORA_PROCESS_PER_TEST(CoordinatePopup);

TEST_F(CoordinatePopup, TheQFixPositionKeepsItsHemisphereAndTheFileTakesWhatThePopupShowed)
{
    KeepsTheHemisphereAndTheFileTakesWhatItShowed(Owner::kQFix);
}

TEST_F(CoordinatePopup, APolygonsCornerKeepsItsHemisphereAndTheFileTakesWhatThePopupShowed)
{
    KeepsTheHemisphereAndTheFileTakesWhatItShowed(Owner::kPolygon);
}

TEST_F(CoordinatePopup, AWaypointKeepsItsHemisphereAndTheFileTakesWhatThePopupShowed)
{
    KeepsTheHemisphereAndTheFileTakesWhatItShowed(Owner::kWaypoint);
}

void CoordinatePopup::KeepsTheHemisphereAndTheFileTakesWhatItShowed(Owner owner)
{
    enum class Way { kDigits, kNothing, kTurnedThenDigits };
    const struct {
        const char* name;
        Way way;
    } ways[] = {
        {"digits typed", Way::kDigits},
        {"nothing typed", Way::kNothing},
        {"DEC on the hemisphere, then digits", Way::kTurnedThenDigits},
    };
    for (int format : {0, 1, 2}) {
        CoordinatesFormat = format;
        for (const Coordinate& p : kCoordinates) {
            if (p.owner != owner)
                continue;
            const Magnitudes& m = p.latitude ? kLatitude : kLongitude;
            for (double sign : {1.0, -1.0}) {
                for (const auto& way : ways) {
                    const double start = sign * m.start;
                    SCOPED_TRACE(
                        plat::Format("format %d, %s, %s, %s", format, p.name, Shown(p, start).c_str(), way.name));
                    ASSERT_NO_FATAL_FAILURE(Store(p.owner, p.latitude ? start : kOtherLatitude,
                                                  p.latitude ? kOtherLongitude : start));
                    SVLDialog* page = OpenOn(p);
                    ASSERT_NE(page, nullptr);
                    const int field = FieldOf(p);
                    ASSERT_EQ(Text(page, field), Shown(p, start));

                    Press({ENTER});
                    ASSERT_NE(Popup(), nullptr) << "ENTER opens the popup";
                    EXPECT_EQ(PopupText(), Text(page, field)) << "the popup opens on the coordinate the page shows";

                    double expected = start;
                    switch (way.way) {
                    case Way::kDigits:
                        Type(m.typed);
                        expected = sign * m.afterTyping;
                        break;
                    case Way::kNothing: break;
                    case Way::kTurnedThenDigits:
                        PressTimes(SAVE, 20);  // over the digits and marks to the hemisphere
                        Press({DEC});
                        PressTimes(SET, 20);  // back to the first digit
                        Type(m.typed);
                        expected = -sign * m.afterTyping;
                        break;
                    }
                    const std::string showing = PopupText();
                    EXPECT_EQ(showing, Shown(p, expected)) << "the popup shows the coordinate meant";
                    Press({EXIT});
                    ASSERT_EQ(Popup(), nullptr) << "EXIT takes it";
                    EXPECT_EQ(Text(page, field), showing) << "the page shows what the popup showed";

                    Press({EXIT});
                    ASSERT_EQ(Screen(), MENU_NONE) << "EXIT leaves the page";
                    g_Menus.Reset();
                    const double filed = Filed(p);
                    EXPECT_NEAR(filed, expected, 1e-6) << "the file holds what the popup showed";
                    EXPECT_EQ(Shown(p, filed), showing);
                }
            }
        }
    }
}

}  // namespace
