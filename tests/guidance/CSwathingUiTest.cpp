// The swathing controller with the real window code offscreen: the remote switches arriving
// from another thread, and the list screen of the swaths not yet sprayed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/testing/UiHarness.h"
#include "guidance/CJob.h"
#include "tests/guidance/SwathingFixture.h"
#include "tests/support/TimedMessageSpy.h"
#include "ui/DList.h"
#include "ui/DMessageBox.h"

namespace {

// The main window as the controller needs it: it takes the remote switches.
class MainWindow : public CWnd {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainWindow, CWnd)
ON_REMOTE_SWITCH()
END_MESSAGE_MAP()

class CSwathingUiTest : public SwathingFixture {
protected:
    MainWindow mainWindow;

    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        SwathingFixture::SetUp();
        ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, "Velmora", WS_POPUP, 0, 0, 640, 480, nullptr, 0));
        AfxSetMainWnd(&mainWindow);
    }

    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        plat::testing::Pump();
        mainWindow.DestroyWindow();
        AfxSetMainWnd(nullptr);
        plat::testing::Pump();
        SwathingFixture::TearDown();
    }

    // The lines of the list screen, after its title and message were checked.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        EXPECT_EQ(g_Menus.m_nScreen, MENU_LIST);
        auto* page = dynamic_cast<DList*>(g_Menus.m_pPage.load());
        if (!page)
            return rows;
        EXPECT_EQ(page->GetWindowText(), "Swaths Not Sprayed");
        EXPECT_EQ(page->GetDlgItemText(DList::kMessage), "Swaths not yet sprayed:");
        auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(DList::kList));
        if (!list)
            return rows;
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetText(i));
        g_Menus.CloseCurrentPage();
        plat::testing::Pump();
        return rows;
    }
};

TEST_F(CSwathingUiTest, SwathListRows)
{
    using Rows = std::vector<std::string>;
    struct Case {
        const char* name;
        int type;
        double cWidths;  // 0: an open pattern
        bool autoRepeat;
        std::vector<int> sprayed;
        Rows rows;
    };
    const Case cases[] = {
        {"two runs", PT_RACETRACK, 5.4, true, {3, 4}, {"   1 - 3", "   6"}},
        {"one swath left", PT_RACETRACK, 5.4, true, {0, 1, 2, 3, 5}, {"   5"}},
        {"left of the line", PT_RACETRACK, -5.4, true, {0, -4, -5}, {"   2 - 4"}},
        {"beyond the pattern", PT_RACETRACK, 5.4, false, {0, 1, 2, 3, 4, 5}, {"   7 - 999"}},
        {"all sprayed", PT_SQUEEZE, 2.4, true, {0, 1, 2}, {"Every swath has been sprayed."}},
        {"skip pattern", PT_BACK_TO_BACK_SKIP, 0.0, true, {}, {"Back_To_Back Skip list not yet avaliable"}},
        {"reverse racetrack", PT_REV_RACETRACK, 3.4, true, {}, {"Reverse RaceTrack list not yet avaliable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Swathing.SetAutoRepeatPattern(c.autoRepeat);
        if (c.cWidths != 0.0)
            CaptureBounded(c.type, c.cWidths);
        else
            CaptureLine(c.type);
        ASSERT_EQ(g_Swathing.GetCaptureState(), CAPTURE_ENGAGED);
        for (int swath : c.sprayed)
            Spray(swath);
        const int pass = g_Swathing.GetPatternSwathNumber();
        g_Swathing.ShowSwathList();
        EXPECT_EQ(ShownRows(), c.rows);
        // Looking at the list leaves the pass being flown alone.
        EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), pass);
    }

    g_Swathing.ResetPattern();
    g_Swathing.ShowSwathList();
    EXPECT_EQ(ShownRows(),
              (Rows{"No A/B Pattern available.", "", "Data cannot be analysed.", "", "Please EXIT."}));
}

TEST_F(CSwathingUiTest, ListScreenReturnsToTheScreenItCameFrom)
{
    CaptureLine(PT_BACK_TO_BACK);
    g_Swathing.ShowSwathList();
    auto* page = g_Menus.m_pPage.load();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(g_Menus.m_nReturnScreen, MENU_NONE);
    // A view-only list: nothing to select, the cancel button goes back.
    EXPECT_FALSE(page->GetDlgItem(DList::kSelectButton)->IsWindowVisible());
    EXPECT_EQ(page->GetDlgItemText(DList::kCancelLabel), "To Go Back");
    EXPECT_TRUE(page->IsWindowEnabled());

    // A second list replaces the first.
    g_Swathing.ShowSwathList();
    EXPECT_NE(g_Menus.m_pPage.load(), nullptr);
    EXPECT_EQ(g_Menus.m_nReturnScreen, MENU_LIST);
    EXPECT_EQ(g_Menus.ShowAsScreen(nullptr), MENUS_NO_PAGE);
}

// The keypad keeps the keys with the map view: the list takes its first focus entry disabled.
TEST_F(CSwathingUiTest, WithTheKeypadTheListWaitsForKeysFromTheMapView)
{
    theApp.InputMode = INPUT_KEYPAD;
    g_Swathing.ShowSwathList();
    SVLDialog* page = g_Menus.m_pPage.load();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsWindowEnabled());

    // Without the map view to keep the keys the pilot is told, and the list is not shown.
    g_pView = nullptr;
    bool told = false;
    plat::testing::OnModal([&](CDialog& box) {
        told = true;
        box.EndDialog(IDOK);
    });
    auto* list = new DList(nullptr);
    EXPECT_EQ(g_Menus.ShowAsScreen(list), MENUS_NO_PAGE);
    plat::testing::OnModal(nullptr);
    EXPECT_TRUE(told);
    g_pView = &view;
    theApp.InputMode = INPUT_TOUCH;
}

// The last point a job boundary holds is taken quietly; past it the pilot is told for three
// seconds, black on the notice colour of the time of day, and the map still counts the points.
TEST_F(CSwathingUiTest, FullBoundaryTellsThePilot)
{
    const struct {
        const char* name;
        int displayMode;
        COLORREF ink;
        COLORREF ground;
    } cases[] = {
        {"boundary_full_by_day", 0, RGB(0, 0, 0), RGB(255, 255, 0)},
        {"boundary_full_by_night", 1, RGB(0, 0, 0), RGB(128, 128, 0)},
    };
    CJob& job = *doc.GetJob();
    for (int i = 0; i < kMaxBoundaryPoints - 1; ++i)
        ASSERT_EQ(job.AddBoundaryPoint(kLat + i * 1e-5, kLon + (i % 2) * 1e-5), 0);
    g_Swathing.SetBoundaryRecording(true);
    {
        TimedMessageSpy spy("boundary_last_point");
        PressAB(At(0.0, 0.0));
        EXPECT_TRUE(spy.shown().empty());
        EXPECT_EQ(job.GetBoundaryPointCount(), kMaxBoundaryPoints);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DisplayMode = c.displayMode;
        TimedMessageSpy spy(c.name);
        PressAB(At(10.0, 0.0));
        ASSERT_EQ(spy.shown().size(), 1u);
        const TimedMessageSpy::Shown& shown = spy.shown()[0];
        EXPECT_EQ(shown.text, Prompt(30416));
        EXPECT_EQ(shown.ms, 3000u);
        EXPECT_EQ(shown.ground, c.ground);
        EXPECT_GT(shown.Pixels(c.ink), 20);
        EXPECT_EQ(shown.size, TimedMessageSpy::PanelSize(shown.text, false));
        EXPECT_EQ(job.GetBoundaryPointCount(), kMaxBoundaryPoints);
        EXPECT_EQ(view.GetStatusMessage().rfind("Boundary points: 1000  ", 0), 0u) << view.GetStatusMessage();
    }
    g_Swathing.SetBoundaryRecording(false);
}

// The remote switches are read on the parallel port's thread; what they do happens on the
// user-interface thread, when its loop takes the message.
TEST_F(CSwathingUiTest, RemoteSwitchesAreHandledOnTheUserInterfaceThread)
{
    FlyTo(At(0.0, 0.0));
    std::thread([] { EXPECT_TRUE(PostRemoteSwitch(REMOTE_AB_KEY)); }).join();
    EXPECT_EQ(g_Swathing.GetCaptureState(), CAPTURE_POINT_A);
    EXPECT_TRUE(plat::testing::RunUntil([] { return g_Swathing.GetCaptureState() == CAPTURE_POINT_B; }, 10000));

    FlyTo(At(500.0, 0.0));
    std::thread([] { EXPECT_TRUE(PostRemoteSwitch(REMOTE_AB_KEY)); }).join();
    EXPECT_TRUE(plat::testing::RunUntil([] { return g_Swathing.GetCaptureState() == CAPTURE_ENGAGED; }, 10000));

    g_Swathing.SetCurrentPass(3);
    std::thread([] { EXPECT_TRUE(PostRemoteSwitch(REMOTE_STEP_KEY)); }).join();
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 3);
    EXPECT_TRUE(plat::testing::RunUntil([] { return g_Swathing.GetPatternSwathNumber() == 2; }, 10000));

    AfxSetMainWnd(nullptr);
    EXPECT_FALSE(PostRemoteSwitch(REMOTE_STEP_KEY));
}

}  // namespace
