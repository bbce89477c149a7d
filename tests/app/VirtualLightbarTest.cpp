// The on-screen lightbar in the program's main frame: made and held by the frame, closed with
// it, fed by the lightbar driver (posted from other threads) and flashed by the view's edge
// warning.
#include <gtest/gtest.h>

#include <thread>

#include "devices/SGps.h"
#include "platform/kernel/portio/PortIO.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/SavedWindow.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/DVirtualLightbar.h"
#include "view/EdgeWarningSettings.h"
#include "view/ViewSettings.h"

namespace {

using plat::testing::Pump;

class VirtualLightbar : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_type = theApp.LB_Type;
        theApp.LB_Type = 2;
        ASSERT_EQ(plat::SelectParallelPort(""), "");
        ASSERT_TRUE(OpenFrame(false));
        LB_VBL = 1;
        g_Lightbar.Initialize();
        g_PPIO.SetRunFlagForTest(true);
    }
    void TearDown() override
    {
        if (frame)
            frame->CloseVirtualLightbar();
        g_PPIO.SetRunFlagForTest(false);
        int command = 0, value = 0;
        while (g_PPIO.DequeueCommand(command, value)) {
        }
        g_Lightbar.SetPatternStateIdle();
        LB_VBL = 0;
        theApp.LB_Type = m_type;
        MainFrameFixture::TearDown();
    }

private:
    int m_type = 2;
};

TEST_F(VirtualLightbar, TheFrameHoldsItOverTheMainWindowUntilClosed)
{
    ASSERT_TRUE(frame->ShowVirtualLightbar());
    DVirtualLightbar* bar = frame->GetVirtualLightbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(frame->ShowVirtualLightbar());
    EXPECT_EQ(frame->GetVirtualLightbar(), bar) << "one at a time";
    CRect main, placed;
    frame->GetWindowRect(&main);
    bar->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, main.left + DVirtualLightbar::kOffsetX);
    EXPECT_EQ(placed.top, main.top + DVirtualLightbar::kOffsetY);
    const HWND window = bar->m_hWnd;
    frame->CloseVirtualLightbar();
    EXPECT_EQ(frame->GetVirtualLightbar(), nullptr);
    EXPECT_FALSE(::IsWindow(window));

    // Its window going some other way leaves the frame holding nothing.
    ASSERT_TRUE(frame->ShowVirtualLightbar());
    frame->GetVirtualLightbar()->DestroyWindow();
    EXPECT_EQ(frame->GetVirtualLightbar(), nullptr);

    // The frame's close takes it along.
    ASSERT_TRUE(frame->ShowVirtualLightbar());
    const HWND last = frame->GetVirtualLightbar()->m_hWnd;
    g_PPIO.SetRunFlagForTest(false);  // no I/O thread to wait for
    frame->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(::IsWindow(last));
    frame = nullptr;
}

// The driver's guidance, pattern mark and texts reach the on-screen lightbar: at once on the
// user-interface thread, and posted to it from the I/O thread or any other.
TEST_F(VirtualLightbar, TheDriverFeedsItAndPostsFromOtherThreads)
{
    ASSERT_TRUE(frame->ShowVirtualLightbar());
    DVirtualLightbar* bar = frame->GetVirtualLightbar();
    for (int i = 0; i < CVelmoraView::kLedXTrackCount; ++i)
        g_pView->m_ledXTrack[i] = static_cast<float>(i + 1);
    const struct {
        double crossTrack;
        int index;
    } cases[] = {{0.0, 15}, {-2.5, 13}, {4.0, 18}, {-40.0, 0}, {40.0, 30}};
    for (const auto& c : cases) {
        g_pView->m_crossTrack = c.crossTrack;
        ASSERT_EQ(g_Lightbar.ShowGuidance(c.crossTrack, 0.0, true), 0);
        for (int led = 0; led < DVirtualLightbar::kLedCount; ++led) {
            const bool lit = c.index < 15 ? led >= c.index && led < 15 : c.index == 15 ? led == 15 : led > 15 && led <= c.index;
            EXPECT_EQ(bar->GetLedLit(led), lit ? 1 : 0) << c.crossTrack << " LED " << led;
        }
    }

    std::thread([] { g_Lightbar.SetPatternStatePoint(); }).join();
    EXPECT_FALSE(bar->IsPatternMarkOn()) << "a worker thread never touches the window";
    Pump();
    EXPECT_TRUE(bar->IsPatternMarkOn());
    g_Lightbar.SetPatternStateDone();
    EXPECT_FALSE(bar->IsPatternMarkOn());
    EXPECT_EQ(bar->GetLedLit(15), 1);

    // The Ostra's four characters with their point; the Z3's first six; "----" for nothing.
    g_Lightbar.ShowText(0, "12.5");
    EXPECT_EQ(bar->GetLeftText(), "12.5 ");
    g_Lightbar.ShowText(3, "ABCDEFG");
    EXPECT_EQ(bar->GetRightText(), "ABCD");
    theApp.LB_Type = 1;
    g_Lightbar.ShowText(0, "  ABCDEFGH ");
    EXPECT_EQ(bar->GetLeftText(), "ABCDEF");
    g_Lightbar.ShowText(3, "");
    EXPECT_EQ(bar->GetRightText(), "----");

    // Closed meanwhile: what was posted finds no window and does nothing.
    std::thread([] { g_Lightbar.SetPatternStatePoint(); }).join();
    frame->CloseVirtualLightbar();
    Pump();
}

// While the edge warning holds, the centre LED flashes every 0.1 s whatever the index does;
// when it ends the centre is the index's again.
TEST_F(VirtualLightbar, TheEdgeWarningFlashesTheCentre)
{
    InjectedTick tick;
    ASSERT_TRUE(frame->ShowVirtualLightbar());
    DVirtualLightbar* bar = frame->GetVirtualLightbar();
    const EdgeWarningSettings saved = g_EdgeWarning;
    g_EdgeWarning.SetRange(EdgeWarningSettings::kByTime, 30.0, 5.0);
    theApp.g_pGps.load()->SetFixValid(true);
    g_pView->m_lightbarOutput.flashTimer.Set(-1);
    doc->SetEdgeAheadForTest(100.0, 20.0);
    const struct {
        uint32_t advance;
        bool flash;
    } steps[] = {
        {0, true}, {50, true}, {49, true}, {1, false}, {60, false}, {40, true}, {100, false},
    };
    for (const auto& s : steps) {
        tick.Advance(s.advance);
        g_pView->UpdateLightbar();
        EXPECT_TRUE(bar->IsWarning());
        EXPECT_EQ(bar->GetLedLit(15), s.flash ? 1 : 0) << tick.Get();
    }
    doc->SetEdgeAheadForTest(100.0, 2.0);
    g_pView->m_crossTrack = 0.0;
    g_pView->UpdateLightbar();
    EXPECT_FALSE(bar->IsWarning());

    // Without a warning the fixes leave the centre to the capture blink.
    g_Lightbar.SetPatternStatePoint();
    ASSERT_TRUE(bar->IsPatternMarkOn());
    bar->SendMessage(WM_TIMER, DVirtualLightbar::kPatternMarkTimer, 0);
    for (int fix = 0; fix < 3; ++fix) {
        tick.Advance(100);
        g_pView->UpdateLightbar();
        EXPECT_EQ(bar->GetLedLit(15), 1) << fix;
        EXPECT_EQ(bar->GetLedLit(0), 1) << fix;
    }
    g_EdgeWarning = saved;
    doc->SetEdgeAheadForTest(-1.0, -1.0);
}

}  // namespace
