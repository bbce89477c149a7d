// The whole program's loop on the simulator: the main frame with its document and map view,
// offscreen, flown for a minute of the kernel's tick count. The 50 ms timer's steps are driven
// here, tick by tick, so a simulated minute takes a few seconds.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/CVLMenus.h"
#include "devices/CGpsDrive.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/kernel/Format.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/app/SimulatedFlightFixture.h"
#include "tests/support/SavedWindow.h"
#include "ui/SVLDialog.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

using plat::testing::Pump;

class SimulatedRun : public SimulatedFlightFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
    }
};

TEST_F(SimulatedRun, FixesReachTheDocumentAndTheGuidanceFollowsTheAircraftAcrossTheLine)
{
    Fly(1500);  // the view's start-up steps
    ASSERT_TRUE(view->m_startupDone);
    // Every start shows the main setup page over the map; a touch on its EXIT leaves it.
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    SVLDialog* setup = g_Menus.m_pPage;
    ASSERT_NE(setup, nullptr);
    plat::testing::Touch(plat::testing::CenterOf(setup->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
    Pump();
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    ASSERT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    // A line flown east for 5 s, then south for 10 s, then north across it.
    ASSERT_NO_FATAL_FAILURE(CaptureLineEast());
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 1);
    aircraft->SetHeading(180.0);
    Fly(10000);
    aircraft->SetHeading(360.0);
    tagLOC3 a, b;
    ASSERT_EQ(g_Swathing.GetCurrentSwathLine(a, b), 0);
    EXPECT_NEAR(LocBearing(a, b), 90.0, 0.5);

    // North for 45 s, a fix every 50 ms: the document has each one as the view does, and the
    // cross-track distance follows the aircraft's distance from the line, its sign flipping once
    // as the line is crossed.
    const int paintsBefore = view->GetPaintCopies();
    tagLOC3 last = doc->GetLastFixPosition();
    int southSign = 0, northSign = 0, crossings = 0;
    double previous = 0.0;
    for (int s = 0; s < 45; ++s) {
        Fly(1000);
        const tagLOC3 at = doc->GetLastFixPosition();
        SCOPED_TRACE(s);
        EXPECT_EQ(at.latitude, view->m_aircraft.latitude);
        EXPECT_EQ(at.longitude, view->m_aircraft.longitude);
        EXPECT_NEAR(LocDistance(last, at), 21.5, 1.0) << "50 mph";
        last = at;
        // Measured where the aircraft will be after the prediction time.
        const tagLOC3 ahead = view->m_lookAhead;
        const double fromLine = LocDistance(a, tagLOC3{{ahead.latitude, a.longitude}, 0.0f});
        const double xt = view->m_crossTrack;
        EXPECT_NEAR(std::fabs(xt), fromLine, 0.01 * fromLine + 0.5);
        const int sign = xt < 0.0 ? -1 : 1;
        if (ahead.latitude < a.latitude)
            EXPECT_EQ(sign, southSign ? southSign : (southSign = sign));
        else
            EXPECT_EQ(sign, northSign ? northSign : (northSign = sign));
        if (s > 0 && (xt < 0.0) != (previous < 0.0))
            ++crossings;
        previous = xt;
    }
    EXPECT_EQ(crossings, 1);
    EXPECT_EQ(northSign, -southSign);
    EXPECT_GT(std::fabs(previous), 600.0);
    // The fixes come on an injected clock, the draw thread renders in real time: on a loaded
    // machine its frame may only be shown after the flight.
    EXPECT_TRUE(plat::testing::RunUntil([&] { return view->GetPaintCopies() > paintsBefore; }, 20000))
        << "the map was redrawn as the fixes came";
    EXPECT_EQ(doc->m_satelliteCount, theApp.g_pGps.load()->GetSatelliteCount());

    // The run stops as the pilot closes the program: the view's threads end before the
    // document and the GPS device go.
    frame->SendMessage(WM_CLOSE);
    Pump();
    frame = nullptr;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(theApp.g_pGps, nullptr);
}

}  // namespace

namespace {

// The screen changing size while the aircraft flies (a desktop maximising the program's
// window, a framebuffer of another size): each frame drawn after the change is drawn at the new
// size, in both input modes. The aircraft, the swath lines the frame drew, the coverage and the
// scale bar are where the map's transform puts them on the new screen, and the top strip runs
// the map's whole width.
class MapAtAnySize : public SimulatedFlightFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        theApp.InputMode = GetParam();
        ASSERT_NO_FATAL_FAILURE(OpenFlight());
    }
    void TearDown() override
    {
        if (view)
            view->m_swathLineSpy = nullptr;
        plat::testing::ResizeScreen(m_screen.cx, m_screen.cy);
        plat::testing::RunUntil([&] { return GetSystemMetrics(SM_CXSCREEN) == m_screen.cx; }, 10000);
        SimulatedFlightFixture::TearDown();
    }
    // A point of the map's client area on the screen.
    POINT OnScreen(POINT p) const
    {
        ::ClientToScreen(view->m_hWnd, &p);
        return p;
    }
    POINT OnScreen(const tagLOC2& at) const
    {
        POINT p{};
        g_ViewTransform.LatLonToScreen(at, p.x, p.y);
        return OnScreen(p);
    }
    static bool Near(const SavedWindow& picture, POINT p, COLORREF colour, int reach)
    {
        return picture.Count(CRect(p.x - reach, p.y - reach, p.x + reach + 1, p.y + reach + 1), colour) > 0;
    }

    SIZE m_screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
};

TEST_P(MapAtAnySize, EachFrameAfterANewScreenSizeIsDrawnAtThatSize)
{
    const bool touch = GetParam() == INPUT_TOUCH;
    Fly(1500);
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_SETUP1);
    if (touch)
        plat::testing::Touch(plat::testing::CenterOf(g_Menus.m_pPage.load()->GetDlgItem(SVLDialog::kExitButton)->m_hWnd));
    else
        view->SendMessage(WM_KEYDOWN, VK_F4, 0);
    Pump();
    ASSERT_EQ(g_Menus.m_nScreen.load(), MENU_NONE);
    // A line flown east, then south over the swaths with the boom on.
    ASSERT_NO_FATAL_FAILURE(CaptureLineEast());
    doc->SetSprayState(true);
    aircraft->SetHeading(180.0);
    Fly(8000);
    std::mutex linesLock;
    std::vector<std::pair<tagLOC2, tagLOC2>> lines;
    view->m_swathLineSpy = [&](const tagLOC2& a, const tagLOC2& b, int kind) {
        std::lock_guard<std::mutex> lock(linesLock);
        if (kind == 0)
            lines.emplace_back(a, b);
    };

    const COLORREF ink = PickDayNightEntry(MapPalette, 20);
    const COLORREF swathGrey = PickDayNightEntry(MapPalette, 40);
    const COLORREF strip = PickDayNightEntry(MapPalette, 10);
    const COLORREF covered[] = {PickDayNightEntry(MapPalette, 22), PickDayNightEntry(MapPalette, 23)};
    for (const SIZE size : {SIZE{1280, 800}, SIZE{1024, 768}, SIZE{640, 480}}) {
        SCOPED_TRACE(plat::Format("%dx%d", size.cx, size.cy));
        plat::testing::ResizeScreen(size.cx, size.cy);
        CRect mapWindow;
        ASSERT_TRUE(plat::testing::RunUntil([&] {
            view->GetWindowRect(&mapWindow);
            return GetSystemMetrics(SM_CXSCREEN) == size.cx && mapWindow.right >= size.cx - 8;
        }, 10000));
        // Two frames begun after the change, each drawn whole and copied to the window: the
        // spy holds the lines of frames at the new size.
        for (int i = 0; i < 2; ++i) {
            {
                std::lock_guard<std::mutex> lock(linesLock);
                lines.clear();
            }
            const int begun = view->GetFramesBegun();
            const int copies = view->GetPaintCopies();
            ASSERT_TRUE(plat::testing::RunUntil([&] {
                view->RequestRedraw();
                return view->GetFramesBegun() > begun + 1 && view->GetPaintCopies() > copies;
            }, 20000));
        }
        plat::testing::Pump();
        SavedWindow picture(SavedWindow::ScreenAsIs{},
                            plat::Format("map-%dx%d-%s", size.cx, size.cy, touch ? "touch" : "keypad"));
        ASSERT_TRUE(picture.ok());
        const CRect map(view->GetMapRect());
        const POINT topLeft = OnScreen(map.TopLeft());
        const CRect mapOnScreen(topLeft, SIZE{map.Width(), map.Height()});
        EXPECT_GE(mapOnScreen.right, size.cx - 8);
        EXPECT_GE(mapOnScreen.bottom, size.cy - (touch ? 60 : 8));

        const POINT plane = OnScreen(tagLOC2{view->m_aircraft.latitude, view->m_aircraft.longitude});
        EXPECT_TRUE(mapOnScreen.PtInRect(plane));
        EXPECT_TRUE(Near(picture, plane, ink, 2)) << "the aircraft at " << plane.x << "," << plane.y;

        // The scale bar's rule, at the bottom of the map.
        const POINT rule = OnScreen(POINT{map.left + 31, map.bottom - 27});
        EXPECT_EQ(picture.Count(CRect(rule.x, rule.y, rule.x + 30, rule.y + 1), ink), 30)
            << "the scale bar at " << rule.x << "," << rule.y;

        // Every swath line drawn whole inside the map shows at its middle.
        int inside = 0, shown = 0;
        {
            std::lock_guard<std::mutex> lock(linesLock);
            for (const auto& [a, b] : lines) {
                const POINT pa = OnScreen(a), pb = OnScreen(b);
                if (!mapOnScreen.PtInRect(pa) || !mapOnScreen.PtInRect(pb))
                    continue;
                ++inside;
                shown += Near(picture, POINT{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2}, swathGrey, 1);
            }
        }
        EXPECT_GE(inside, 5);
        EXPECT_GE(shown, inside * 9 / 10) << inside << " swath lines inside the map";

        // The boom's coverage: points down the middle of every strip, between the middles of
        // its pairs of edge points.
        int inCoverage = 0, painted = 0;
        for (int k = 0; k < doc->GetCoverageStripCount(); ++k) {
            const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(k);
            for (int i = 0; strip && i + 1 < strip->pairCount; ++i) {
                for (int step = 0; step < 10; ++step) {
                    const double f = step / 10.0;
                    double lat = 0.0, lon = 0.0;
                    for (int end = 0; end < 2; ++end) {
                        const double w = end == 0 ? 1.0 - f : f;
                        for (const tagLOC2& edge : strip->pairs[i + end]) {
                            lat += w * edge.latitude / 2;
                            lon += w * edge.longitude / 2;
                        }
                    }
                    const POINT p = OnScreen(tagLOC2{lat, lon});
                    if (!mapOnScreen.PtInRect(p) || Near(picture, p, ink, 2))
                        continue;  // under the aircraft
                    ++inCoverage;
                    painted += Near(picture, p, covered[0], 1) || Near(picture, p, covered[1], 1);
                }
            }
        }
        EXPECT_GE(inCoverage, 10);
        EXPECT_GE(painted, inCoverage * 9 / 10) << inCoverage << " points of the coverage inside the map";

        // The top strip to the map's right edge, under the drive picture at its top right.
        const POINT stripEnd{std::min<int>(mapOnScreen.right, size.cx) - 3, OnScreen(POINT{0, 40}).y};
        EXPECT_EQ(picture.At(stripEnd.x, stripEnd.y), strip) << "the top strip at " << stripEnd.x;
    }
}

INSTANTIATE_TEST_SUITE_P(BothInputModes, MapAtAnySize, testing::Values(INPUT_TOUCH, INPUT_KEYPAD),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == INPUT_TOUCH ? "Touch" : "Keypad");
                         });

}  // namespace
