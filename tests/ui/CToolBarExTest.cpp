/*
 * Checks that a floating CToolBarEx gets a small frame with no close box, both on its first float
 * and after it is docked and floated again. The toolbar resource is registered at static
 * initialisation, so SetUp can load it into a bar owned by a new frame, dock it and give it 3
 * rows. SmallFrame reaches the floating frame through the parent of the bar's dock bar.
 * CloseBoxInk saves a picture of that frame and counts button-text pixels where a close box would
 * sit.
 */
#include "platform/ui/CDockBar.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/CToolBarEx.h"

namespace {

using plat::testing::Pump;

constexpr unsigned kBar = 9428;
// Registered before any test runs, so LoadToolBar(kBar) in SetUp finds it.
const plat::ToolBarRegistrar s_bar{{kBar, 54, 54, {32805, 32806, 0, 32807, 32808, 0, 32816}}};

class BarFrame : public CFrameWnd {
public:
    CToolBarEx bar;
};

class ToolBarEx : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        frame = new BarFrame;  // deletes itself with its window
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 640, 480,
                                    nullptr, 0));
        ASSERT_TRUE(frame->bar.Create(frame));
        ASSERT_TRUE(frame->bar.LoadToolBar(kBar));
        frame->bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&frame->bar);
        frame->bar.SetRows(3);
    }
    void TearDown() override
    {
        frame->DestroyWindow();
        ToolkitTest::TearDown();
    }
    // Yields null while the bar is docked, so each caller asserts non-null before calling
    // CloseBoxInk.
    CWnd* SmallFrame() const { return frame->bar.IsFloating() ? frame->bar.m_pDockBar->GetParent() : nullptr; }
    // Ink of a close box at the right end of the small frame's caption, inside the frame.
    int CloseBoxInk(const char* name) const
    {
        CRect w;
        SmallFrame()->GetWindowRect(&w);
        // The square is caption-high and ends one dialog-frame edge in from the right, in window
        // coordinates. For a 200 px wide frame with caption 22 and edge 3 it is {175, 3, 197, 24}.
        const int caption = GetSystemMetrics(SM_CYCAPTION), edge = GetSystemMetrics(SM_CXDLGFRAME);
        SavedWindow picture(SmallFrame()->m_hWnd, name);
        EXPECT_TRUE(picture.ok());
        return picture.Count(RECT{w.Width() - edge - caption, edge, w.Width() - edge, edge + caption - 1},
                             ::GetSysColor(COLOR_BTNTEXT));
    }
    BarFrame* frame = nullptr;
};

TEST_F(ToolBarEx, EveryFloatingFrameOfTheBarHasNoCloseBox)
{
    frame->FloatControlBar(&frame->bar, POINT{0, 0});
    Pump();
    ASSERT_NE(SmallFrame(), nullptr);
    EXPECT_FALSE(SmallFrame()->GetStyle() & WS_SYSMENU);
    EXPECT_EQ(CloseBoxInk("toolbarex-first-float"), 0);
    // The first handle is kept so the second float can be shown to build a new frame rather than
    // reuse this one.
    HWND first = SmallFrame()->m_hWnd;

    frame->DockControlBar(&frame->bar);
    frame->FloatControlBar(&frame->bar, POINT{0, 0});
    Pump();
    ASSERT_NE(SmallFrame(), nullptr);
    EXPECT_NE(SmallFrame()->m_hWnd, first) << "a new small frame";
    EXPECT_FALSE(SmallFrame()->GetStyle() & WS_SYSMENU);
    EXPECT_EQ(CloseBoxInk("toolbarex-second-float"), 0);
    // Refloating must still leave the bar itself shown.
    EXPECT_TRUE(frame->bar.IsWindowVisible());
}

}  // namespace
