#pragma once
// The map view's camera in the swathing controller's world (tests/guidance/SwathingFixture.h):
// a map view on a real 640 x 480 window offscreen, so the map and follow boxes are the ones the
// layout gives, with its draw thread stopped so that the test alone drives the camera. The
// map's transform, the auto-zoom switch, the log list and the zoom mode are put back after each
// test.
#include <gtest/gtest.h>

#include <cmath>

#include "guidance/SPMap.h"
#include "logging/CLogViewTracker.h"
#include "platform/ui/testing/UiHarness.h"
#include "platform/ui/WinUser.h"
#include "tests/guidance/SwathingFixture.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/WaitFor.h"
#include "ui/CKeyProcess.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

// The process-wide transform as it was, put back by Put.
struct SavedTransform {
    double heading = 0.0;
    double scale = 1000.0;
    tagLOC2 centre;
    POINT screen;

    static SavedTransform Take()
    {
        SavedTransform t;
        t.heading = 360.0 - g_ViewTransform.GetAngle() * 180.0 / M_PI;
        t.scale = SViewTransform::kInchesPerDegree * g_ViewTransform.GetPixelsPerInchY() /
                  g_ViewTransform.GetPixelsPerDegree();
        t.centre = g_ViewTransform.GetCentre();
        t.screen = g_ViewTransform.GetScreenCentre();
        return t;
    }
    void Put() const
    {
        g_ViewTransform.SetAngle(heading);
        g_ViewTransform.SetScale(scale);
        g_ViewTransform.SetCentre(centre.latitude, centre.longitude);
        g_ViewTransform.SetScreenCentre(screen.x, screen.y);
    }
};

class CameraFixture : public SwathingFixture {
protected:
    void SetUp() override
    {
        SwathingFixture::SetUp();
        ASSERT_TRUE(plat::testing::StartUi());
        m_transform = SavedTransform::Take();
        m_autoZoom = AutoZoom;
        ASSERT_TRUE(m_frame.MakePopup(0, 0, 640, 480));
        map = new CVelmoraView;  // deletes itself with its window
        ASSERT_TRUE(map->CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, m_frame.m_hWnd, 0));
        g_pView = map;
        g_ViewTransform.SetAngle(0.0);
        // Aircraft Stationary, Course Up, at 1:2000 in Auto scale mode.
        map->m_working.screenMotion = 0;
        map->m_working.upMode = 1;
        map->SetAutoScale();
        map->SetMapScale(2000.0);
        ShowAircraftAt(At(0.0, 0.0));
        map->UpdateCamera();
        if (RunsDrawThread()) {
            // The first paint makes the off-screen bitmap the frames are drawn into; the first
            // frame after it grows the coverage selection for the document's strips and draws
            // nothing, so the tests' own requests draw.
            map->Invalidate(false);
            map->UpdateWindow();
            const int begun = map->GetFramesBegun();
            ASSERT_TRUE(WaitFor([&] {
                map->RequestRedraw();
                return map->GetFramesBegun() > begun && map->GetDrawState() != DRAW_RENDERING;
            }));
        } else {
            // The test alone runs the camera.
            map->StopDrawThread();
        }
    }

    // Whether the view's draw thread runs on, as in the program.
    virtual bool RunsDrawThread() const { return false; }

    void TearDown() override
    {
        if (map)
            map->DestroyWindow();
        m_frame.DestroyWindow();
        CLogViewTracker::Instance()->RemoveAll();
        g_KeyProcess.SetZoomMode(false);
        AutoZoom = m_autoZoom;
        m_transform.Put();
        SwathingFixture::TearDown();
    }

    // The aircraft's fix, as the per-fix update copies it into the view.
    void ShowAircraftAt(const tagLOC3& p)
    {
        FlyTo(p);
        ASSERT_TRUE(map->ReadAircraftFix());
    }

    // A complete frame drawn by the draw thread and copied to the window, asking for frames and
    // running the window's messages meanwhile.
    bool NextShownFrame()
    {
        const int completed = map->GetFramesCompleted();
        const int copies = map->GetPaintCopies();
        return WaitFor([&] {
            map->RequestRedraw();
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            return map->GetFramesCompleted() > completed && map->GetPaintCopies() > copies;
        });
    }

    // Where the map draws a ground point.
    static POINT Screen(const tagLOC2& p)
    {
        POINT s;
        g_ViewTransform.LatLonToScreen(p, s.x, s.y);
        return s;
    }

    CVelmoraView* map = nullptr;

private:
    RecordingWindow m_frame;
    SavedTransform m_transform;
    uint8_t m_autoZoom = 0;
};
