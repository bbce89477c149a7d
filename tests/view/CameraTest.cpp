// The map's camera: minimum scale, zoom commands, the display-mode cycle, pan steps, auto-zoom,
// the screen motions and the end of a target navigation, on a real map view offscreen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "guidance/CJob.h"
#include "guidance/SPolygon.h"
#include "platform/ui/WinUser.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/WaitFor.h"
#include "tests/view/CameraFixture.h"

namespace {

using Camera = CameraFixture;

// Zooming in stops where a swath is 4 cm wide on the screen, and at 1:500 at the most; zooming out
// at 1:3,000,000.
TEST_F(Camera, TheScaleStopsWhereASwathIsFourCentimetresWideAndAtTheLimits)
{
    const struct {
        double swathWidth;
        double minimum;
    } cases[] = {{10.0, 500.0}, {19.999, 500.0}, {20.0, 500.0}, {40.0, 1000.0}, {100.0, 2500.0}};
    for (const auto& c : cases) {
        g_Swathing.SetSwathWidth(c.swathWidth);
        map->SetMapScale(1.0);
        EXPECT_DOUBLE_EQ(map->GetMinScale(), c.minimum) << c.swathWidth;
        EXPECT_DOUBLE_EQ(map->GetScaleRatio(), c.minimum) << c.swathWidth;
        map->SetMapScale(1e9);
        EXPECT_DOUBLE_EQ(map->GetScaleRatio(), CVelmoraView::kMaxScale) << c.swathWidth;
    }
}

// An explicit zoom goes to the preset scale mode; the scale stays inside its limits.
TEST_F(Camera, ZoomCommandsSetThePresetScaleWithinTheLimits)
{
    g_Swathing.SetSwathWidth(10.0);
    const struct {
        const char* name;
        double start;
        double zoomFactor;
        bool in;
        double after;
    } cases[] = {
        {"out at 2,000,000", 2000000.0, 1.0, false, 3000000.0},
        {"out at 2000", 2000.0, 1.0, false, 4000.0},
        {"in at 2000", 2000.0, 1.0, true, 1000.0},
        {"in by 300 % at 2000", 2000.0, 3.0, true, 500.0},
        {"in below the minimum", 600.0, 1.0, true, 500.0},
    };
    for (const auto& c : cases) {
        map->SetAutoScale();
        map->SetMapScale(c.start);
        map->m_working.zoomFactor = c.zoomFactor;
        c.in ? map->ZoomIn() : map->ZoomOut();
        EXPECT_DOUBLE_EQ(map->GetScaleRatio(), c.after) << c.name;
        EXPECT_DOUBLE_EQ(map->GetPresetScaleRatio(), c.after) << c.name;
        EXPECT_EQ(map->GetWorkingBlock().scaleMode, 1) << c.name;
        EXPECT_EQ(AutoZoom, 0) << c.name;
        EXPECT_TRUE(map->m_rescale) << c.name;
        EXPECT_NE(map->GetScaleChangeTick(), 0u) << c.name;
    }

    // At a limit a zoom changes nothing, not even the scale mode.
    map->SetAutoScale();
    map->SetMapScale(CVelmoraView::kMaxScale);
    map->m_working.zoomFactor = 1.0;
    map->ZoomOut();
    EXPECT_EQ(map->GetWorkingBlock().scaleMode, 0);
    EXPECT_EQ(AutoZoom, 1);

    // Auto scale follows the aircraft again.
    map->SetMapDisplayMode(3);
    map->SetAutoScale();
    EXPECT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFollow);
    EXPECT_EQ(AutoZoom, 1);
    EXPECT_TRUE(map->IsFitPending());
}

// A polygon of the job: a square of side metres whose south-west corner lies there.
std::unique_ptr<SPolygon> Square(int id, const tagLOC3& corner, double side)
{
    auto p = std::make_unique<SPolygon>();
    p->SetId(id);
    p->SetName("Field " + std::to_string(id));
    PolygonCorner* c = p->AllocCorners(4);
    const double dLat = side * kPatternDegreesPerMetre;
    const double dLon = dLat / std::cos(corner.latitude * M_PI / 180.0);
    const double lat[4] = {0.0, dLat, dLat, 0.0};
    const double lon[4] = {0.0, 0.0, dLon, dLon};
    for (int i = 0; i < 4; ++i) {
        c[i].latitude = corner.latitude + lat[i];
        c[i].longitude = corner.longitude + lon[i];
    }
    p->SetCornerCount(4);
    p->UpdateGeometry();
    return p;
}

// What there is to fit: a prescription map or none, logs chosen for display, job polygons 1 km
// apart.
class CycleWorld : public CameraFixture {
protected:
    void LoadWorld(bool prescriptionMap, int logs, int polygons)
    {
        doc.GetPrescriptionMap()->Reset();
        if (prescriptionMap)
            doc.GetPrescriptionMap()->SetLoaded("Field map", "", 10.0);
        CLogViewTracker::Instance()->RemoveAll();
        for (int i = 0; i < logs; ++i)
            CLogViewTracker::Instance()->AddLog("0610090" + std::to_string(i) + ".log");
        doc.GetJob()->Reset();
        for (int i = 0; i < polygons; ++i)
            doc.GetJob()->AddPolygon(Square(i + 1, At(1000.0 * i, 0.0), 300.0));
    }
    void TearDown() override
    {
        doc.GetPrescriptionMap()->Reset();
        doc.GetJob()->Reset();
        CameraFixture::TearDown();
    }
};

// Pressing the cycle key (display mode 5) from following the aircraft.
TEST_F(CycleWorld, TheCycleStepsThroughWhatThereIsToFit)
{
    const struct {
        const char* name;
        bool prescriptionMap;
        int logs;
        int polygons;
        std::vector<int> modes;  // after each press
    } cases[] = {
        {"nothing loaded", false, 0, 0, {13, 5}},
        {"a prescription map", true, 0, 0, {10, 13, 5}},
        {"chosen logs", false, 2, 0, {11, 11, 13, 5}},
        {"chosen logs and a map: the map", true, 2, 0, {10, 13, 5}},
        {"job polygons", false, 0, 2, {12, 12, 13, 5}},
        {"a map and job polygons", true, 0, 3, {10, 12, 12, 12, 13, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWorld(c.prescriptionMap, c.logs, c.polygons);
        map->SetAutoScale();
        ASSERT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFollow);

        int polygonIndex = 0;
        for (int expected : c.modes) {
            map->SetMapDisplayMode(CVelmoraView::kModeFollow);
            EXPECT_EQ(map->GetDisplayMode(), expected);
            EXPECT_EQ(AutoZoom, expected == CVelmoraView::kModeFollow ? 1 : 0) << expected;
            EXPECT_TRUE(map->IsFitPending());
            if (expected == CVelmoraView::kModeFitPolygon) {
                EXPECT_EQ(map->GetPolygonIndex(), polygonIndex);
                // The camera fits that polygon and remembers it.
                map->UpdateCamera();
                EXPECT_EQ(map->GetFittedPolygonId(), polygonIndex + 1);
                EXPECT_EQ(map->GetFittedPolygonName(), "Field " + std::to_string(polygonIndex + 1));
                ++polygonIndex;
            }
        }
        EXPECT_EQ(polygonIndex, c.polygons) << "each polygon fitted once";
    }
}

// The text of the mode the next press would show, worked out at each change of the mode.
TEST_F(CycleWorld, EachModeChangeNamesTheNextModeOfTheCycle)
{
    const struct {
        const char* name;
        bool prescriptionMap;
        int logs;
        int polygons;
        std::vector<int> modes;  // pressed in turn, from following the aircraft
        std::vector<std::string> texts;
    } cases[] = {
        {"a map and a polygon", true, 0, 1, {5, 5, 5, 5, 3, 0},
         {"Polygon 1", "Polygon 1", "Follow Aircraft", "Prescription Map", "Follow Aircraft", "Follow Aircraft"}},
        {"a map alone", true, 0, 0, {5}, {"Show All"}},
        {"a log", false, 1, 0, {5}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWorld(c.prescriptionMap, c.logs, c.polygons);
        map->SetAutoScale();
        for (size_t i = 0; i < c.modes.size(); ++i) {
            map->SetMapDisplayMode(c.modes[i]);
            EXPECT_EQ(map->GetNextModeText(), c.texts[i]) << i;
        }
    }
}

// The log shown is fitted by its track's box; a log without a sprayed position (its box all 0)
// leaves the map where it was rather than taking it to 0 N 0 E.
TEST_F(Camera, ALogIsFittedByItsTrackAndAnEmptyOneLeavesTheMapAlone)
{
    CLogViewTracker* logs = CLogViewTracker::Instance();
    logs->AddLog("06100900.log");
    logs->AddLog("06100901.log");
    for (const tagLOC3& p : {At(1000.0, 1000.0), At(1600.0, 1400.0)})
        logs->ExtendCurrentBounds(p.latitude, p.longitude);
    map->SetAutoScale();
    map->UpdateCamera();
    const tagLOC2 start = map->GetMapCentre();

    map->SetMapDisplayMode(5);  // the first log: no track
    ASSERT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFitLog);
    map->UpdateCamera();
    EXPECT_FALSE(map->IsFitPending());
    EXPECT_EQ(map->GetMapCentre().latitude, start.latitude);
    EXPECT_EQ(map->GetMapCentre().longitude, start.longitude);

    map->SetMapDisplayMode(5);  // the second: its track
    ASSERT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFitLog);
    map->UpdateCamera();
    EXPECT_NEAR(map->GetMapCentre().latitude, At(1300.0, 0.0).latitude, 1e-9);
    EXPECT_NEAR(map->GetMapCentre().longitude, At(0.0, 1200.0).longitude, 1e-9);
}

// Showing everything fits the aircraft, the map and the polygons; leaving it puts back the scale
// the cycle started at.
TEST_F(Camera, ShowAllFitsEverythingAndTheCycleEndsAtItsStartingScale)
{
    ShowAircraftAt(At(0.0, 0.0));
    doc.GetJob()->AddPolygon(Square(1, At(2000.0, 3000.0), 500.0));
    map->SetMapScale(3000.0);
    map->SetMapDisplayMode(5);  // to the polygon
    map->UpdateCamera();
    map->SetMapDisplayMode(5);  // to everything
    ASSERT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFitAll);
    map->UpdateCamera();
    EXPECT_FALSE(map->IsFitPending());
    // Both ends of the box are on the map, and the box's middle at its anchor.
    const RECT rect = map->GetMapRect();
    for (const tagLOC3& p : {At(0.0, 0.0), At(2500.0, 3500.0)}) {
        const POINT s = Screen(p);
        EXPECT_TRUE(s.x >= rect.left && s.x < rect.right && s.y >= rect.top && s.y < rect.bottom)
            << s.x << "," << s.y;
    }
    const tagLOC2 centre = map->GetMapCentre();
    const tagLOC3 aircraft = map->GetAircraftPosition();
    ASSERT_FALSE(doc.GetJob()->GetPolygons().empty());
    const LOCRECT field = doc.GetJob()->GetPolygons().front()->GetBounds();
    EXPECT_NEAR(centre.latitude, (aircraft.latitude + field.north) / 2, 1e-9);
    EXPECT_NEAR(centre.longitude, (aircraft.longitude + field.east) / 2, 1e-9);
    EXPECT_GT(map->GetScaleRatio(), 3000.0);

    map->SetMapDisplayMode(5);
    EXPECT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFollow);
    EXPECT_DOUBLE_EQ(map->GetScaleRatio(), 3000.0);
    doc.GetJob()->Reset();
}

// The box fits whichever way it is longer; an invalid box leaves the map alone.
TEST_F(Camera, AFitShowsTheWholeBoxWithAMargin)
{
    const RECT rect = map->GetMapRect();
    const int widthInches = (rect.right - rect.left) / 96;
    const int heightInches = (rect.bottom - rect.top) / 96;
    const double inchesPerDegree = 111119.77 * 39.37007874015747;
    const tagLOC3 sw = At(0.0, 0.0);
    const struct {
        const char* name;
        tagLOC3 ne;
        double scale;
    } cases[] = {
        {"tall", At(3000.0, 500.0), (At(3000.0, 0.0).latitude - sw.latitude) * inchesPerDegree / heightInches * 1.2},
        {"wide", At(500.0, 3000.0),
         3000.0 * kPatternDegreesPerMetre * std::cos((At(250.0, 0.0).latitude) * M_PI / 180.0) /
             std::cos(kLat * M_PI / 180.0) * inchesPerDegree / widthInches * 1.2},
    };
    for (const auto& c : cases) {
        const LOCRECT box{sw.longitude, c.ne.latitude, c.ne.longitude, sw.latitude};
        EXPECT_NEAR(map->ScaleToFitBox(box), c.scale, c.scale * 1e-6) << c.name;
        map->FitToBox(box);
        EXPECT_NEAR(map->GetScaleRatio(), c.scale, c.scale * 1e-6) << c.name;
        for (const tagLOC3& p : {sw, c.ne}) {
            const POINT s = Screen(p);
            EXPECT_TRUE(s.x >= rect.left && s.x < rect.right && s.y >= rect.top && s.y < rect.bottom) << c.name;
        }
    }
    const double before = map->GetScaleRatio();
    map->FitToBox(LOCRECT{-200.0, 95.0, -100.0, 90.0});
    EXPECT_DOUBLE_EQ(map->GetScaleRatio(), before);
}

// A pan step moves the centre to the ground point the frame showed at the pan offset from the
// anchor, on a turned map too, then leaves the map where it is.
TEST_F(Camera, APanStepCentresWhatTheFrameShowsAtThePanOffset)
{
    const struct {
        int mode;
        double angle;  // of the step on the screen, y downwards
    } modes[] = {{8, 90.0}, {3, 315.0}, {4, 180.0}, {1, 225.0}};
    for (double rotation : {0.0, 90.0, 200.0}) {
        for (const auto& m : modes) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << " mode " << m.mode);
            map->SetAutoScale();
            map->UpdateCamera();
            g_ViewTransform.SetAngle(rotation);
            const tagLOC2 before = g_ViewTransform.GetCentre();
            const POINT anchor = g_ViewTransform.GetScreenCentre();
            const double f = map->m_saved.panFactor;
            const double a = m.angle * M_PI / 180.0;
            const POINT shown{anchor.x + static_cast<int>(std::trunc(anchor.x * f * std::cos(a) + 0.5)),
                              anchor.y + static_cast<int>(std::trunc(anchor.y * f * std::sin(a) + 0.5))};

            map->SetMapDisplayMode(m.mode);
            map->UpdateCamera();
            EXPECT_EQ(map->GetDisplayMode(), CVelmoraView::kModeFree);
            EXPECT_EQ(AutoZoom, 0);
            const tagLOC2 after = map->GetMapCentre();
            // Drawn by the frame before the step, the new centre lies at the pan offset.
            g_ViewTransform.SetCentre(before.latitude, before.longitude);
            const POINT s = Screen(after);
            EXPECT_NEAR(s.x, shown.x, 1);
            EXPECT_NEAR(s.y, shown.y, 1);
            // Mode 0 keeps it there.
            g_ViewTransform.SetCentre(after.latitude, after.longitude);
            map->UpdateCamera();
            EXPECT_EQ(map->GetMapCentre().latitude, after.latitude);
            EXPECT_EQ(map->GetMapCentre().longitude, after.longitude);
        }
    }
}

// Requests of the fit test step the scale by 1.2: once after a pause, more the more time passed
// since the last step of that kind.
TEST_F(Camera, AutoZoomStepsByTheTimeSinceItsLastStep)
{
    InjectedTick tick;
    const struct {
        const char* name;
        uint32_t advanceMs;
        bool out;
        double factor;
    } steps[] = {
        {"a first zoom-out", 0, true, 1.2},
        {"600 ms later", 600, true, std::pow(1.2, 4)},
        {"199 ms later", 199, true, 1.2},
        {"10 s later", 10000, true, 1.2},
        {"a first zoom-in", 100, false, 1 / 1.2},
        {"400 ms later", 400, false, std::pow(1.2, -3)},
    };
    map->SetMapScale(20000.0);
    for (const auto& s : steps) {
        tick.Advance(s.advanceMs);
        const double before = map->GetScaleRatio();
        (s.out ? map->m_zoomOutRequest : map->m_zoomInRequest) = 1;
        map->m_rescale = false;
        map->UpdateCamera();
        EXPECT_NEAR(map->GetScaleRatio(), before * s.factor, 1e-6) << s.name;
        EXPECT_EQ(map->GetScaleChangeTick(), tick.Get()) << s.name;
        EXPECT_TRUE(map->m_rescale) << s.name;
        EXPECT_EQ(map->m_zoomOutRequest, 0) << s.name;
        EXPECT_EQ(map->m_zoomInRequest, 0) << s.name;
    }

    // A frame without a request forgets the last steps: the next one is a first one again.
    tick.Advance(100);
    map->UpdateCamera();
    tick.Advance(600);
    const double before = map->GetScaleRatio();
    map->m_zoomOutRequest = 1;
    map->UpdateCamera();
    EXPECT_NEAR(map->GetScaleRatio(), before * 1.2, 1e-6);

    // Held at the limits; and without AutoZoom the requests wait.
    map->SetMapScale(2900000.0);
    tick.Advance(200);
    map->m_zoomOutRequest = 1;
    map->UpdateCamera();
    EXPECT_DOUBLE_EQ(map->GetScaleRatio(), CVelmoraView::kMaxScale);
    AutoZoom = 0;
    map->m_zoomInRequest = 1;
    map->UpdateCamera();
    EXPECT_DOUBLE_EQ(map->GetScaleRatio(), CVelmoraView::kMaxScale);
    EXPECT_EQ(map->m_zoomInRequest, 1);
}

// Background Stationary: the map holds still while the aircraft crosses the follow box, and jumps
// ahead of it when it leaves the box; outside the map, or flying to a target, it follows.
TEST_F(Camera, BackgroundStationaryHoldsTheMapWhileTheAircraftIsInTheFollowBox)
{
    map->m_working.screenMotion = 1;
    map->m_working.upMode = 2;  // North Up: the recentre step goes by the course
    ShowAircraftAt(At(0.0, 0.0));
    map->m_working.screenMotion = 0;
    map->UpdateCamera();
    map->m_working.screenMotion = 1;
    const POINT anchor = g_ViewTransform.GetScreenCentre();
    const RECT follow = map->GetFollowRect();

    // At 1:2000 and 96 pixels per inch a metre is 1.89 pixels.
    const struct {
        const char* name;
        double north, east, course;
        bool navigating;
        const char* expect;  // "still", "aircraft", "jump up-down", "jump sideways", "moved"
    } cases[] = {
        {"inside the follow box", 60.0, 40.0, 0.0, false, "still"},
        {"out through the top", 100.0, 20.0, 10.0, false, "jump up-down"},
        {"out through the side", 10.0, 150.0, 80.0, false, "jump sideways"},
        {"out at a slant", 100.0, 150.0, 45.0, false, "moved"},
        {"off the map", 400.0, 0.0, 0.0, false, "aircraft"},
        {"flying to a target", 30.0, 0.0, 0.0, true, "aircraft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the aircraft at the centre.
        map->m_working.screenMotion = 0;
        ShowAircraftAt(At(0.0, 0.0));
        map->UpdateCamera();
        map->m_working.screenMotion = 1;
        const tagLOC2 start = map->GetMapCentre();
        ASSERT_EQ(start.latitude, map->GetAircraftPosition().latitude);

        if (c.navigating)
            doc.SetTarget(NAV_SINGLE_TARGET, At(5000.0, 0.0));
        const tagLOC3 p = At(c.north, c.east);
        ShowAircraftAt(p);
        map->m_course = static_cast<float>(c.course);
        const POINT before = Screen(p);
        map->UpdateCamera();
        const tagLOC2 centre = map->GetMapCentre();
        const POINT after = Screen(p);
        const std::string expect = c.expect;
        if (expect == "still") {
            EXPECT_EQ(centre.latitude, start.latitude);
            EXPECT_EQ(centre.longitude, start.longitude);
            EXPECT_TRUE(after.x > follow.left && after.x < follow.right && after.y > follow.top && after.y < follow.bottom);
        } else if (expect == "aircraft") {
            EXPECT_EQ(centre.latitude, map->GetAircraftPosition().latitude);
            EXPECT_EQ(centre.longitude, map->GetAircraftPosition().longitude);
        } else if (expect == "jump up-down") {
            // The aircraft keeps its height on the other side of the anchor, 0.9 of its offset.
            EXPECT_NEAR(after.x, anchor.x, 1);
            EXPECT_NEAR(after.y - anchor.y, -0.9 * (before.y - anchor.y), 2);
        } else if (expect == "jump sideways") {
            EXPECT_NEAR(after.y, anchor.y, 1);
            EXPECT_NEAR(after.x - anchor.x, -0.9 * (before.x - anchor.x), 2);
        } else {
            EXPECT_NEAR(after.x - anchor.x, -0.9 * (before.x - anchor.x), 2);
            EXPECT_NEAR(after.y - anchor.y, -0.9 * (before.y - anchor.y), 2);
        }
        if (c.navigating)
            doc.SetNavMode(NAV_NONE);
    }
}

// Cancelling a target navigation puts back the auto-zoom and the scale kept as it began, and the
// map on the aircraft.
TEST_F(Camera, CancellingATargetNavigationRestoresTheKeptScale)
{
    const struct {
        const char* name;
        double keptScale;  // 0: none kept
        uint8_t keptAutoZoom;
        double after;
    } cases[] = {
        {"a kept scale", 5000.0, 1, 5000.0},
        {"none kept", 0.0, 0, 20000.0},
    };
    for (const auto& c : cases) {
        ShowAircraftAt(At(100.0, 200.0));
        map->SetMapDisplayMode(0);
        map->SetMapScale(20000.0);
        doc.SetTarget(NAV_SINGLE_TARGET, At(5000.0, 0.0));
        doc.m_targetNumber = 3;
        doc.SetTargetName("Mark 3");
        doc.m_targetFlag = true;
        map->m_keptScale = c.keptScale;
        map->m_keptAutoZoom = c.keptAutoZoom;
        map->m_fullRedraw = false;

        EXPECT_TRUE(map->CancelTargetNavigation()) << c.name;
        EXPECT_EQ(doc.GetNavMode(), NAV_NONE) << c.name;
        EXPECT_EQ(doc.m_targetNumber, -1) << c.name;
        EXPECT_EQ(doc.GetTargetName(), "") << c.name;
        EXPECT_FALSE(doc.m_targetFlag) << c.name;
        EXPECT_EQ(AutoZoom, c.keptAutoZoom) << c.name;
        EXPECT_DOUBLE_EQ(map->GetScaleRatio(), c.after) << c.name;
        EXPECT_EQ(map->m_keptScale, 0.0) << c.name;
        EXPECT_EQ(map->GetMapCentre().latitude, map->GetAircraftPosition().latitude) << c.name;
        EXPECT_EQ(map->GetMapCentre().longitude, map->GetAircraftPosition().longitude) << c.name;
        EXPECT_TRUE(map->m_fullRedraw) << c.name;
        EXPECT_FALSE(map->CancelTargetNavigation()) << c.name << ": nothing left to cancel";
    }
}

// The map turns by the working UpMode: the A/B line's direction nearer the course, the course,
// or none.
TEST_F(Camera, TheMapTurnsByTheUpMode)
{
    CaptureLine(PT_BACK_TO_BACK);  // due north
    const struct {
        int upMode;
        float course;
        double rotation;
    } cases[] = {
        {0, 10.0f, 0.0}, {0, 170.0f, 180.0}, {0, 271.0f, 0.0}, {1, 123.0f, 123.0}, {2, 123.0f, 0.0},
    };
    for (const auto& c : cases) {
        map->m_working.upMode = c.upMode;
        map->m_course = c.course;
        EXPECT_NEAR(map->GetMapRotation(), c.rotation, 1e-6) << c.upMode << " " << c.course;
    }
    g_Swathing.ResetPattern();
    map->m_working.upMode = 0;
    map->m_course = 77.0f;
    EXPECT_FLOAT_EQ(map->GetMapRotation(), 77.0) << "without A/B lines the course";
}

// The map view with its draw thread running, as the program has it.
class DrawThreadCamera : public CameraFixture {
protected:
    bool RunsDrawThread() const override { return true; }

    // Runs the window's messages until the condition holds.
    static bool Until(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            return condition();
        });
    }
};

// The pan step runs inside the draw thread's frame and leaves the mode at 0 there: it must not
// wait for that same frame to end. With the clock standing still, such a wait would never end.
TEST_F(DrawThreadCamera, APanStepOnTheDrawThreadDoesNotWaitForItsOwnFrame)
{
    ASSERT_TRUE(map->IsFirstPaintDone());
    ASSERT_TRUE(map->IsDrawThreadRunning());
    InjectedTick tick;
    map->SetMapDisplayMode(8);
    const tagLOC2 before = map->GetMapCentre();
    const int copies = map->GetPaintCopies();
    map->RequestRedraw();
    const bool shown = Until([&] { return map->GetDisplayMode() == CVelmoraView::kModeFree && map->GetPaintCopies() > copies; });
    if (!shown)
        tick.Advance(100000);  // frees a draw thread caught waiting for itself
    EXPECT_TRUE(shown);
    EXPECT_EQ(AutoZoom, 0);
    EXPECT_NE(map->GetMapCentre().latitude, before.latitude);
}

}  // namespace
