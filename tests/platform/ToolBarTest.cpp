// Tool bars: buttons that send their commands to the frame, laid out in rows, floating in a
// small frame with a close box that hides them, docked out of sight.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CDockBar.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CMiniFrameWnd.h"
#include "platform/ui/CToolBar.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::Pump;

// The bar's resource id and its square button size in pixels, used by the registrar and by the
// layout checks.
constexpr unsigned kBar = 9427;
constexpr int kButton = 30;
// The zeros in the id list are separators, so the bar gets five buttons, 101 to 105, at indices 0
// to 4.
const plat::ToolBarRegistrar s_bar{{kBar, kButton, kButton, {101, 102, 0, 103, 104, 0, 105}}};

class CommandFrame : public CFrameWnd {
public:
    std::vector<unsigned> commands;
    CToolBar bar;

protected:
    // Ids 101 to 105 all arrive here through the range entry in the message map, so the list
    // records clicks in order.
    void OnCommandButton(uint32_t id) { commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
ON_COMMAND_RANGE(101, 105, OnCommandButton)
END_MESSAGE_MAP()

class ToolBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        frame = new CommandFrame;  // deletes itself with its window
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_CAPTION, 100, 100, 400, 300, nullptr, 0));
        ASSERT_TRUE(frame->bar.Create(frame));
        ASSERT_TRUE(frame->bar.LoadToolBar(kBar));
        frame->bar.EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        // The bar starts docked, which keeps it out of sight; the tests float it before they look
        // at it or click it.
        frame->DockControlBar(&frame->bar);
        frame->ShowWindow(SW_SHOWNORMAL);
        Pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
        Pump();
    }
    // A floating bar's dock bar lives in the small frame, so that frame is the dock bar's parent;
    // null while docked.
    CWnd* SmallFrame() const { return frame->bar.IsFloating() ? frame->bar.m_pDockBar->GetParent() : nullptr; }
    POINT ButtonCentre(int index) const
    {
        RECT r;
        // Item rectangles are in the bar's client coordinates and clicks are given on the screen,
        // hence the conversion.
        frame->bar.GetItemRect(index, &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        frame->bar.ClientToScreen(&p);
        return p;
    }
    CommandFrame* frame = nullptr;
};

TEST_F(ToolBars, ButtonsLaidOutInRowsSendTheirCommandsToTheFrame)
{
    EXPECT_EQ(frame->bar.GetCount(), 5) << "separators are no buttons";
    // Five buttons in three rows need two columns, so the client area is 2 × 30 by 3 × 30 pixels.
    frame->bar.SetRows(3);
    CRect r;
    frame->bar.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 2 * kButton);
    EXPECT_EQ(r.Height(), 3 * kButton);
    frame->FloatControlBar(&frame->bar, POINT{0, 0});
    frame->ShowControlBar(&frame->bar, true, false);
    Pump();
    ASSERT_TRUE(frame->bar.IsWindowVisible());

    // Indices 0, 3 and 4 are the buttons with ids 101, 104 and 105.
    for (int index : {0, 3, 4})
        plat::testing::Click(ButtonCentre(index));
    Pump();
    EXPECT_EQ(frame->commands, (std::vector<unsigned>{101, 104, 105}));
    EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd) << "a tap on the bar leaves the frame active";

    // A press that leaves its button before it ends sends nothing.
    plat::testing::Press(ButtonCentre(1));
    plat::testing::Release(ButtonCentre(2));
    Pump();
    EXPECT_EQ(frame->commands.size(), 3u);
}

TEST_F(ToolBars, AFloatingBarSitsInASmallFrameWhoseCloseBoxHidesIt)
{
    frame->bar.SetRows(3);
    EXPECT_FALSE(frame->bar.IsFloating());
    EXPECT_FALSE(frame->bar.IsWindowVisible()) << "docked bars are kept out of sight";

    frame->FloatControlBar(&frame->bar, POINT{0, 0});
    Pump();
    CWnd* small = SmallFrame();
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)));
    CRect placed;
    small->GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(0, 0));
    EXPECT_TRUE(small->IsWindowVisible());
    EXPECT_TRUE(small->GetStyle() & WS_SYSMENU);

    // The close box is drawn at the right of the caption and a tap on it hides the bar.
    CRect window;
    small->GetWindowRect(&window);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // Half a caption in from the right edge, less 2 pixels, and half a caption down from the top
    // lands on the close box.
    POINT box{window.right - caption / 2 - 2, window.top + caption / 2};
    {
        SavedWindow picture(small->m_hWnd, "toolbar-small-frame");
        ASSERT_TRUE(picture.ok());
        const int edge = GetSystemMetrics(SM_CXDLGFRAME);
        // In window coordinates: a square one caption wide at the right end of the caption, inside
        // the frame edge.
        RECT boxArea{window.Width() - edge - caption, edge, window.Width() - edge, edge + caption - 1};
        // More than 10 pixels in the button text colour in that square show that the cross is
        // drawn.
        EXPECT_GT(picture.Count(boxArea, ::GetSysColor(COLOR_BTNTEXT)), 10) << "the cross of the close box";
    }
    plat::testing::Click(box);
    Pump();
    EXPECT_FALSE(frame->bar.IsWindowVisible());
    EXPECT_FALSE(small->IsWindowVisible());
    EXPECT_TRUE(::IsWindow(frame->bar.m_hWnd)) << "hidden, not destroyed";

    frame->ShowControlBar(&frame->bar, true, false);
    Pump();
    EXPECT_TRUE(frame->bar.IsWindowVisible());

    // Docking drops the small frame; floating again makes a new one.
    HWND first = small->m_hWnd;
    frame->DockControlBar(&frame->bar);
    Pump();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_FALSE(frame->bar.IsFloating());
    frame->FloatControlBar(&frame->bar, POINT{10, 20});
    Pump();
    ASSERT_NE(SmallFrame(), nullptr);
    EXPECT_NE(SmallFrame()->m_hWnd, first);
    EXPECT_TRUE(frame->bar.IsWindowVisible());
}

TEST_F(ToolBars, AFloatingBarGoesWithItsFrame)
{
    frame->FloatControlBar(&frame->bar, POINT{0, 0});
    HWND small = SmallFrame()->m_hWnd;
    HWND bar = frame->bar.m_hWnd;
    frame->DestroyWindow();  // the frame deletes itself, and the bar with it
    // Cleared so that TearDown does not destroy the frame a second time.
    frame = nullptr;
    EXPECT_FALSE(::IsWindow(small));
    EXPECT_FALSE(::IsWindow(bar));
}

}  // namespace
