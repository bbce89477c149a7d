#pragma once
// The program's main frame over a document, as the start-up builds it: the simulated GPS, the
// information panel and the map view in the splitter, the profile file on a temporary drive
// C:, the English texts, the screen offscreen, a quiet flow controller on COM1. Everything is put
// back after each test.
#include <gtest/gtest.h>

#include <string>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/CCreateContext.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/QuietController.h"
#include "tests/support/TempDrive.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"

class MainFrameFixture : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "C:\\Ornwell.ini";

    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        UseEnglishTexts();
        plat::SetProfileFile(kProfile);
        m_inputMode = theApp.InputMode;
        theApp.InputMode = INPUT_TOUCH;
        theApp.m_gpsSimulation = 1;
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();  // the document goes with its last view
        plat::testing::Pump();
        plat::testing::ClearModalAnswers();
        AfxSetMainWnd(nullptr);
        g_pDoc = nullptr;
        g_pView = nullptr;
        g_pInfoView = nullptr;
        theApp.m_gpsSimulation = 0;
        theApp.InputMode = m_inputMode;
    }

    // Makes the frame as the document template would, without showing it yet.
    template <class Frame = CMainFrame>
    bool MakeFrame()
    {
        doc = new CVelmoraDoc;  // deletes itself with its last view
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CVelmoraView);
        context.m_pCurrentDoc = doc;
        frame = new Frame;  // deletes itself when its window goes
        if (!frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
            frame = nullptr;
            delete doc;
            doc = nullptr;
            return false;
        }
        AfxSetMainWnd(frame);
        g_pDoc = doc;
        return true;
    }

    // Made and shown: the views have their first update and the placement is applied.
    // The map view's status step maximizes the main window once a second as the program runs;
    // a test of the placement holds it.
    template <class Frame = CMainFrame>
    bool OpenFrame(bool runStatusStep = true)
    {
        if (!MakeFrame<Frame>())
            return false;
        if (CVelmoraView* view = FindMapView()) {
            view->m_statusStepSuspended = !runStatusStep;
            // The attach thread would adopt devices and make the tracking channel behind a
            // test's back; tests that want it drive it themselves.
            view->m_attachTiming.startMs = 24u * 3600u * 1000u;
        }
        frame->InitialUpdateFrame(doc, true);
        plat::testing::Pump();
        RefreshMapView();
        return g_pView != nullptr;
    }

    static std::string Profile(const char* section, const char* key)
    {
        return GetPrivateProfileString(section, key, "<none>", kProfile);
    }

    TempDrive drive;
    QuietController controller;  // the map view's first update opens the flow controller's link
    CMainFrame* frame = nullptr;
    CVelmoraDoc* doc = nullptr;

private:
    int m_inputMode = INPUT_TOUCH;
};
