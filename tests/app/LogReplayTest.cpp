// A flight flown on the simulator through the program's document and map view and logged by its
// own logging controller, then replayed as the log view page replays it into a fresh document:
// the coverage, the logged-track list and the live settings the replay must leave as they were.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "devices/CGpsDrive.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "guidance/CSwathing.h"
#include "guidance/SSprayBoom.h"
#include "guidance/SSprayBoomSegment.h"
#include "logging/CLogIn.h"
#include "logging/CLogViewTracker.h"
#include "logging/SLogging.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "tests/support/SavedWindow.h"
#include "ui/SVLDialog.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

using plat::testing::Pump;

class LogReplay : public SimulatedFlightFixture {
protected:

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        savedCtrlType = g_FlowControl.CtrlType;
        savedBoom = g_FlowControl.GetBoomSnapshot();
        savedLogging = g_Logging.IsLoggingOn();
        savedStorage = theApp.m_storageReady;
        savedAutoZoom = AutoZoom;
        // No controller: the spray is the pilot's switch; one 20 m boom segment.
        g_FlowControl.CtrlType = FCT_OFF;
        SSprayBoom boom;
        boom.SetSegmentCount(1);
        *boom.GetSegment(0) = SSprayBoomSegment(-10.0, 10.0, true);
        g_FlowControl.SetBoomSnapshot(boom);
        theApp.m_storageReady = true;
    }

    void TearDown() override
    {
        MainFrameFixture::TearDown();
        CLogViewTracker::Instance()->RemoveAll();
        g_FlowControl.CtrlType = savedCtrlType;
        g_FlowControl.SetBoomSnapshot(savedBoom);
        g_Logging.SetLoggingOn(savedLogging);
        theApp.m_storageReady = savedStorage;
        AutoZoom = savedAutoZoom;
    }

    int savedCtrlType = 0;
    SSprayBoom savedBoom;
    bool savedLogging = true;
    bool savedStorage = false;
    uint8_t savedAutoZoom = 0;
};

TEST_F(LogReplay, AFlightLoggedOnTheSimulatorReplaysAsTwoStripsWithTheFerryLegLeftOut)
{
    // ---- The flight: east spraying, north unsprayed, west spraying, north unsprayed ----
    ASSERT_NO_FATAL_FAILURE(OpenFlight());
    doc->m_loggingSpeed = 0.0;
    doc->m_loggingInterval = 0.2;
    g_Logging.SetInterval(0.2);
    g_Logging.SetLoggingOn(true);
    Fly(1500);  // the view's start-up steps
    // The start showed the main setup page over the map; a touch on its EXIT leaves it.
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    SVLDialog* setup = g_Menus.m_pPage;
    ASSERT_NE(setup, nullptr);
    plat::testing::Touch(plat::testing::CenterOf(setup->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
    Pump();
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    struct Leg {
        double heading;
        bool spray;
        uint32_t ms;
    };
    const Leg legs[] = {{90.0, true, 12000}, {0.0, false, 12000}, {270.0, true, 12000}, {0.0, false, 12000}};
    std::vector<tagLOC3> legStarts, legEnds;
    for (const Leg& leg : legs) {
        legStarts.push_back(doc->GetLastFixPosition());
        aircraft->SetHeading(leg.heading);
        doc->SetSprayState(leg.spray);
        Pump();
        Fly(leg.ms);
        legEnds.push_back(doc->GetLastFixPosition());
    }
    ASSERT_NE(g_Logging.GetLogName(), SLogOut::kNoLog);
    const std::string logName = g_Logging.GetLogName() + ".log";
    const double run1 = legEnds[0].latitude;
    const double run2 = legEnds[2].latitude;
    ASSERT_GT(LocDistance(legEnds[0], tagLOC2{run2, legEnds[0].longitude}), 200.0);
    frame->SendMessage(WM_CLOSE);  // the document closes the log
    Pump();
    frame = nullptr;
    ASSERT_TRUE(TempDrive::Exists(drive.OnC("Corvane/Data/" + logName)));

    // ---- The replay into a fresh document and map view ----
    ASSERT_TRUE(OpenFrame());
    ASSERT_EQ(doc->GetCoverageStripCount() > 0 ? doc->GetCoverageStrip(0)->pairCount : 0, 0);
    g_Logging.SetLoggingOn(true);
    AutoZoom = 1;
    g_Swathing.SetStoredSwathWidth(18.288);
    const SSprayBoom boomBefore = g_FlowControl.GetBoomSnapshot();
    const bool flagBefore = doc->m_returnToMark;

    CLogIn playback;
    playback.m_playbackMode = 1;
    bool loggingDuringReplay = true;
    bool boxSeen = false;
    playback.m_progressSeen = [&](int percent) {
        loggingDuringReplay = g_Logging.IsLoggingOn();
        if (percent == 0) {
            // The progress box over the map: the log's path, yellow on dark blue by day.
            SavedWindow screen(SavedWindow::ScreenAsIs{}, "log_replay_progress");
            const RECT all{0, 0, 480, 460};
            boxSeen = screen.Count(all, RGB(0, 0, 128)) > 1000 && screen.Count(all, RGB(255, 255, 0)) > 50;
        }
    };
    playback.Suspend();
    EXPECT_EQ(AutoZoom, 0);
    EXPECT_TRUE(doc->m_returnToMark);
    CLogViewTracker::Instance()->AddLog(logName);
    EXPECT_EQ(playback.Play("C:\\Corvane\\Data\\" + logName), 0);
    playback.Resume();

    EXPECT_FALSE(loggingDuringReplay);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_EQ(AutoZoom, 1);
    EXPECT_EQ(doc->m_returnToMark, flagBefore);
    EXPECT_FALSE(g_FlowControl.GetBoomSnapshot().IsDifferent(boomBefore));
    EXPECT_EQ(g_Swathing.GetStoredSwathWidth(), 18.288);

    // Two strips along the runs, each some 250 m long; no pair on the ferry legs.
    std::vector<double> stripLengths;
    for (int s = 0; s < doc->GetCoverageStripCount(); ++s) {
        const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(s);
        if (strip->pairCount == 0)
            continue;
        tagLOC2 first{}, last{};
        for (int p = 0; p < strip->pairCount; ++p) {
            const tagLOC2 centre{(strip->pairs[p][0].latitude + strip->pairs[p][1].latitude) / 2,
                                 (strip->pairs[p][0].longitude + strip->pairs[p][1].longitude) / 2};
            const double fromRuns = std::min(LocDistance(centre, tagLOC2{run1, centre.longitude}),
                                             LocDistance(centre, tagLOC2{run2, centre.longitude}));
            EXPECT_LT(fromRuns, 5.0) << "strip " << s << " pair " << p << " lies off the sprayed runs";
            EXPECT_NEAR(LocDistance(strip->pairs[p][0], strip->pairs[p][1]), 20.0, 0.5);
            if (p == 0)
                first = centre;
            last = centre;
        }
        stripLengths.push_back(LocDistance(first, last));
    }
    std::vector<double> runs;
    for (double length : stripLengths)
        if (length > 50.0)
            runs.push_back(length);
    ASSERT_EQ(runs.size(), 2u) << "one strip per sprayed run";
    for (double length : runs)
        EXPECT_NEAR(length, 12.0 * 22.35, 40.0);

    // One entry, named after the file, its box round the sprayed runs only.
    CLogViewTracker* logs = CLogViewTracker::Instance();
    logs->Rewind();
    EXPECT_EQ(logs->GetCurrentName(), logName);
    LOCRECT box;
    ASSERT_TRUE(logs->GetCurrentBounds(box));
    EXPECT_NEAR(box.south, run1, 2e-5);
    EXPECT_NEAR(box.north, run2, 2e-5);
    EXPECT_LT(box.north, legEnds[3].latitude - 0.001) << "the last ferry leg is outside the box";
    logs->Next();
    EXPECT_TRUE(logs->AtEnd());

    // As the log view page ends: the list rewound, and its log with a box fitted on the map
    // (logged tracks mode, AutoZoom off). Half a second on, the map chooses its strips again.
    logs->Rewind();
    ASSERT_TRUE(logs->GetCurrentBounds(box));
    g_pView->SetMapDisplayMode(CVelmoraView::kModeFitLog);
    EXPECT_EQ(AutoZoom, 0);
    tick.Advance(500);
    const int framesBefore = g_pView->GetFramesCompleted();
    EXPECT_TRUE(plat::testing::RunUntil(
        [&] {
            g_pView->RequestRedraw();
            return g_pView->GetFramesCompleted() > framesBefore + 1;
        },
        20000));
    Pump();
    SavedWindow map(g_pView->m_hWnd, "log_replay_map");
    ASSERT_TRUE(map.ok());

    // What the pilot sees: the coverage colour along both runs, none along the ferry legs.
    const COLORREF coverage = PickDayNightEntry(MapPalette, 23);
    RECT mapArea{};
    g_pView->GetClientRect(&mapArea);
    const auto onScreen = [](const tagLOC3& from, const tagLOC3& to, double f) {
        POINT s;
        g_ViewTransform.LatLonToScreen(tagLOC2{from.latitude + f * (to.latitude - from.latitude),
                                               from.longitude + f * (to.longitude - from.longitude)},
                                       s.x, s.y);
        return s;
    };
    struct LegOnMap {
        const char* name;
        int leg;
        bool sprayed;
    };
    const LegOnMap seen[] = {{"first run", 0, true}, {"ferry leg", 1, false}, {"second run", 2, true}};
    for (const LegOnMap& l : seen) {
        for (double f : {0.2, 0.35, 0.5, 0.65, 0.8}) {
            const POINT p = onScreen(legStarts[l.leg], legEnds[l.leg], f);
            SCOPED_TRACE(std::string(l.name) + " at " + std::to_string(f) + ": " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
            ASSERT_TRUE(p.x >= 3 && p.y >= 3 && p.x < mapArea.right - 3 && p.y < mapArea.bottom - 3)
                << "the fitted map shows the leg";
            const RECT around{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
            if (l.sprayed)
                EXPECT_EQ(map.Count(around, coverage), 49);
            else
                EXPECT_EQ(map.Count(around, coverage), 0);
        }
    }
    // Between the runs, away from their 20 m strips, nothing is painted.
    const POINT southWest = onScreen(legStarts[0], legEnds[0], 0.0);
    const POINT northEast = onScreen(legStarts[2], legStarts[2], 0.0);
    const int margin = std::abs(onScreen(legEnds[0], legStarts[2], 0.1).y - southWest.y);
    const RECT between{southWest.x, northEast.y + margin, northEast.x, southWest.y - margin};
    EXPECT_EQ(map.Count(between, coverage), 0);
}

}  // namespace
